#include "TreeOrder.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// The locale's sort key of the text, which compares byte by byte as
// CompareStringW with the same flags does; false when it cannot be made.
bool SortKey(LCID locale, const std::wstring& text, std::string& key) {
    key.clear();
    if (text.empty()) return true;
    const int length = static_cast<int>(text.size());
    // Most keys fit a small buffer: one call instead of asking the size first.
    std::array<char, 512> buffer;
    const int made = LCMapStringW(locale, LCMAP_SORTKEY, text.c_str(), length, reinterpret_cast<LPWSTR>(buffer.data()),
                                  static_cast<int>(buffer.size()));
    if (made > 0) {
        key.assign(buffer.data(), static_cast<std::size_t>(made));
        return true;
    }
    const int size = LCMapStringW(locale, LCMAP_SORTKEY, text.c_str(), length, nullptr, 0);
    if (size <= 0) return false;
    key.resize(static_cast<std::size_t>(size));
    return LCMapStringW(locale, LCMAP_SORTKEY, text.c_str(), length, reinterpret_cast<LPWSTR>(key.data()), size) ==
           size;
}

}  // namespace

std::vector<std::size_t> TreeViewOrder(const std::vector<std::wstring>& texts) {
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // One key per text instead of a comparison through the locale for each
    // pair (thousands of users).
    const LCID locale = GetThreadLocale();
    std::vector<std::string> keys(texts.size());
    bool keyed = true;
    for (std::size_t i = 0; i < texts.size() && keyed; ++i) keyed = SortKey(locale, texts[i], keys[i]);
    if (keyed) {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return lstrcmpW(texts[a].c_str(), texts[b].c_str()) < 0;
        });
    }
    return order;
}
