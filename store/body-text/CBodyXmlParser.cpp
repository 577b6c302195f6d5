/*
 * Scans the body for "<" and copies the text between elements into output_. Each span from an
 * opening tag to the first matching closing tag goes to RenderBodyElement. An element without that
 * closing tag ends the output. TagNameAt caches its scan, so a run of nameless "<" costs one pass.
 */
#include "CBodyXmlParser.h"

#include "RenderBodyElement.h"

namespace {

// Characters that end a tag name besides ">": XML's white space.
constexpr std::wstring_view kTagNameEnds = L" \t\r\n>";

}  // namespace

CBodyXmlParser::CBodyXmlParser(std::wstring_view input) : input_(input) {}

std::wstring_view CBodyXmlParser::TagNameAt(std::size_t nameStart) {
    // The cached end holds when this scan starts at or after the cached start and no later than
    // the found end: the first end past the old start is then also the first past this one.
    const bool cacheAnswers = nameEndCacheValid_ && nameStart >= nameEndScanFrom_ &&
        (nameEndCache_ == std::wstring_view::npos || nameEndCache_ >= nameStart);
    if (!cacheAnswers) {
        nameEndScanFrom_ = nameStart;
        nameEndCache_ = input_.find_first_of(kTagNameEnds, nameStart);
        nameEndCacheValid_ = true;
    }
    if (nameEndCache_ == std::wstring_view::npos) {
        return {};
    }
    return input_.substr(nameStart, nameEndCache_ - nameStart);
}

const std::wstring& CBodyXmlParser::Parse() {
    position_ = 0;
    pendingStart_ = 0;
    output_.clear();
    nameEndCacheValid_ = false;

    while (position_ < input_.size()) {
        const std::size_t open = input_.find(L'<', position_);
        if (open == std::wstring_view::npos) {
            output_.append(input_.substr(pendingStart_));
            break;
        }
        if (pendingStart_ != open) {
            output_.append(input_.substr(pendingStart_, open - pendingStart_));
        }
        pendingStart_ = open;
        position_ = open + 1;

        const std::wstring_view name = TagNameAt(position_);
        if (name.empty()) {
            // A lone "<" (as in "a < b") is dropped and the scan goes on.
            pendingStart_ = position_;
            continue;
        }

        std::wstring closingTag = L"</";
        closingTag.append(name);
        closingTag.push_back(L'>');
        // The search starts at the "<", so "<b>1<b>2</b>" stops at the first "</b>" and that span
        // then fails to parse.
        const std::size_t closing = input_.find(closingTag, pendingStart_);
        if (closing == std::wstring_view::npos) {
            break;
        }
        const std::size_t elementEnd = closing + closingTag.size();
        output_.append(RenderBodyElement(input_, pendingStart_, elementEnd));
        position_ = pendingStart_ = elementEnd;
    }
    return output_;
}
