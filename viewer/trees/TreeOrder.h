#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

// Puts items in the order a tree view's sorted insertion would give them
// one by one, so a long list can be appended in one pass instead of
// thousands of sorted inserts. The tree view compares with lstrcmpW: the
// order of lstrcmpiW, texts that differ only in case lower case first,
// equal texts in arrival order.
template <typename T, typename TextOf>
void SortLikeTreeView(std::vector<T>& items, TextOf textOf) {
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return lstrcmpW(textOf(a).c_str(), textOf(b).c_str()) < 0;
    });
}
