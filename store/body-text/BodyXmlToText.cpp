#include "BodyXmlToText.h"

#include "CBodyXmlParser.h"
#include "DecodeXmlEntities.h"

std::wstring BodyXmlToText(std::wstring_view body) {
    CBodyXmlParser parser(body);
    std::wstring text = parser.Parse();
    DecodeXmlEntities(text);
    return text;
}
