/*
 * Turns one element span cut from a body into text. pugixml parses the span, and the top-level
 * element picks a renderer for quotes, contact lists, shared files or call participants. Any other
 * element falls back to the texts collected by simple_walker, and a span that does not parse
 * renders as nothing. Values carry only pugixml's single layer of entity decoding, and the caller
 * decodes the rest. Quotes run their quoted text through a fresh CBodyXmlParser, so quotes nested
 * in quotes recurse.
 */
#include "RenderBodyElement.h"

#include <pugixml.hpp>

#include "CBodyXmlParser.h"
#include "FileSizeAttribute.h"
#include "SimpleWalker.h"

namespace {

std::wstring ConvertNested(std::wstring_view text) {
    CBodyXmlParser parser(text);
    return parser.Parse();
}

// Newer clients put links inside a quote; then the quoted text is taken raw
// from between the two legacy quote markers so its markup is converted too.
std::wstring QuotedBodyWithMarkup(const pugi::xml_node& quote, std::wstring_view raw) {
    // Only an <a> directly inside the quote switches to the raw slice.
    if (!quote.child(L"a")) {
        return {};
    }
    constexpr std::wstring_view kHeaderEnd = L"</legacyquote>";
    constexpr std::wstring_view kFooterStart = L"<legacyquote>";
    // The first "</legacyquote>" ends the header, and the next "<legacyquote>" starts the footer;
    // without either one the caller falls back.
    const std::size_t headerEnd = raw.find(kHeaderEnd);
    if (headerEnd == std::wstring_view::npos) {
        return {};
    }
    const std::size_t bodyStart = headerEnd + kHeaderEnd.size();
    const std::size_t footerStart = raw.find(kFooterStart, bodyStart);
    if (footerStart == std::wstring_view::npos) {
        return {};
    }
    // An empty slice also comes back empty, so the caller falls back to the quote's first text.
    return ConvertNested(raw.substr(bodyStart, footerStart - bodyStart));
}

std::wstring RenderQuote(const pugi::xml_node& quote, std::wstring_view raw) {
    const std::wstring quotedBody = QuotedBodyWithMarkup(quote, raw);
    const pugi::xml_node header = quote.child(L"legacyquote");

    // A missing header is pugixml's null node, whose value is an empty string, so the text still
    // starts with "\n".
    std::wstring text = header.first_child().value();
    text += L'\n';
    if (!quotedBody.empty()) {
        text += quotedBody;
    } else {
        // pugixml has already decoded this text once, so markup escaped in it is converted as
        // markup here.
        text += ConvertNested(quote.text().get());
    }
    text += L' ';
    text += header.next_sibling(L"legacyquote").first_child().value();
    text += L'\n';
    return text;
}

std::wstring RenderContacts(const pugi::xml_node& contacts) {
    std::wstring text = contacts.attribute(L"alt").value();
    for (const pugi::xml_node& contact : contacts.children()) {
        if (contact.type() != pugi::node_element) {
            continue;
        }
        if (const pugi::xml_attribute name = contact.attribute(L"s")) {
            text += name.value();
            text += L'\n';
        }
    }
    return text;
}

// One line per file: "name (size Kb) status". Built by appending rather
// than in a fixed buffer because the file name is the sender's choice and
// may be of any length.
std::wstring RenderFiles(const pugi::xml_node& files) {
    std::wstring text = files.attribute(L"alt").value();
    for (const pugi::xml_node& file : files.children()) {
        if (file.type() != pugi::node_element) {
            continue;
        }
        const pugi::xml_attribute size = file.attribute(L"size");
        // A missing size shows 0 Kb, while an empty or unreadable size shows 1 Kb.
        const long long kilobytes = size ? FileSizeInKilobytes(size.value()) : 0;
        text += file.text().get();
        text += L" (";
        text += std::to_wstring(kilobytes);
        text += L" Kb) ";
        text += file.attribute(L"status").value();
        text += L'\n';
    }
    return text;
}

std::wstring RenderCallParticipants(const pugi::xml_node& partlist) {
    std::wstring text = L"Call ";
    text += partlist.attribute(L"type").value();
    text += L":\n";
    for (const pugi::xml_node& part : partlist.children()) {
        if (part.type() != pugi::node_element) {
            continue;
        }
        text += L"\n\t";
        if (const pugi::xml_node name = part.child(L"name")) {
            text += name.text().get();
        }
        if (const pugi::xml_node duration = part.child(L"duration")) {
            text += L" Duration: ";
            text += duration.text().get();
            text += L"c ";
        }
    }
    return text;
}

std::wstring RenderElementTexts(pugi::xml_document& document) {
    std::wstring text;
    simple_walker walker(text);
    document.traverse(walker);
    return text;
}

}  // namespace

std::wstring RenderBodyElement(std::wstring_view input, std::size_t start, std::size_t end) {
    const std::wstring_view raw = input.substr(start, end - start);
    pugi::xml_document document;
    if (!document.load_buffer(raw.data(), raw.size() * sizeof(wchar_t), pugi::parse_default,
                              pugi::encoding_auto)) {
        return {};
    }
    // Only the top-level element is checked, so a known kind nested inside another element falls
    // through to RenderElementTexts.
    if (const pugi::xml_node quote = document.child(L"quote")) {
        return RenderQuote(quote, raw);
    }
    if (const pugi::xml_node contacts = document.child(L"contacts")) {
        return RenderContacts(contacts);
    }
    if (const pugi::xml_node files = document.child(L"files")) {
        return RenderFiles(files);
    }
    if (const pugi::xml_node partlist = document.child(L"partlist")) {
        return RenderCallParticipants(partlist);
    }
    return RenderElementTexts(document);
}
