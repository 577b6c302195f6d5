#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The positions of `texts` in the order a tree view's sorted insertion would
// give them one by one. The tree view compares with lstrcmpW: the order of
// lstrcmpiW, texts that differ only in case lower case first, equal texts in
// arrival order.
std::vector<std::size_t> TreeViewOrder(const std::vector<std::wstring>& texts);

// Puts items in that order, so a long list can be appended in one pass
// instead of thousands of sorted inserts.
template <typename T, typename TextOf>
void SortLikeTreeView(std::vector<T>& items, TextOf textOf) {
    std::vector<std::wstring> texts;
    texts.reserve(items.size());
    for (const T& item : items) texts.push_back(textOf(item));
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t position : TreeViewOrder(texts)) sorted.push_back(std::move(items[position]));
    items = std::move(sorted);
}
