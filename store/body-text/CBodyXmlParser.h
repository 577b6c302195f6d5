#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Converts one body text: scans it for elements, renders each complete
// element by kind and keeps the text between elements unchanged. Entities
// are left for the caller to decode once over the whole result.
class CBodyXmlParser {
public:
    // The input is referenced, not copied: it must outlive the parser.
    explicit CBodyXmlParser(std::wstring_view input);
    virtual ~CBodyXmlParser() = default;

    CBodyXmlParser(const CBodyXmlParser&) = delete;
    CBodyXmlParser& operator=(const CBodyXmlParser&) = delete;

    // Starts over on every call; the text stays valid until the parser is
    // destroyed or parses again. Malformed markup ends the text early: a
    // closing tag before any opening one, or an element whose closing tag
    // never comes, ends it just before that tag.
    virtual const std::wstring& Parse();

private:
    std::wstring_view TagNameAt(std::size_t nameStart);

    std::wstring_view input_;
    std::size_t position_ = 0;
    std::size_t pendingStart_ = 0;
    std::wstring output_;
    // First blank or ">" at or after nameEndScanFrom_, found by the last
    // tag-name scan; it stays the answer for every later scan that starts
    // between the two, which keeps a body full of "<" linear.
    std::size_t nameEndScanFrom_ = 0;
    std::size_t nameEndCache_ = 0;
    bool nameEndCacheValid_ = false;
};
