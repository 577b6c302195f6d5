#include "BodyXmlToText.h"

#include "CBodyXmlParser.h"
#include "DecodeXmlEntities.h"

std::wstring BodyXmlToText(std::wstring_view body) {
    CBodyXmlParser parser(body);
    std::wstring text = parser.Parse();
    DecodeXmlEntities(text);
    return text;
}

bool IsPlainBodyText(std::wstring_view body) {
    // Without "<" the parser copies the body whole; without "&" no entity is
    // decoded.
    return body.find_first_of(L"<&") == std::wstring_view::npos;
}
