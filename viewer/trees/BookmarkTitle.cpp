#include "BookmarkTitle.h"

std::wstring MakeBookmarkTitle(const std::wstring& text) {
    constexpr size_t kWhole = 50;
    constexpr size_t kCut = 47;
    std::wstring title = text;
    if (title.size() > kWhole) {
        size_t keep = kCut;
        // Never keep half of a character written as a surrogate pair.
        if (title[keep - 1] >= 0xD800 && title[keep - 1] <= 0xDBFF) --keep;
        title = title.substr(0, keep) + L"...";
    }
    for (wchar_t& c : title) {
        if (c == L'\r' || c == L'\n') c = L'.';
    }
    return title;
}
