#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

// Puts items in the order a tree view's sorted insertion would give them
// one by one (case-insensitive text order, equal texts in arrival order), so
// a long list can be appended in one pass instead of thousands of sorted
// inserts.
template <typename T, typename TextOf>
void SortLikeTreeView(std::vector<T>& items, TextOf textOf) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return lstrcmpiW(std::wstring(textOf(a)).c_str(), std::wstring(textOf(b)).c_str()) < 0;
    });
}
