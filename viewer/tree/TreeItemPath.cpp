/*
 * Builds an item's lookup key: its text alone at the root, else parent text, NUL, own text.
 */
#include "TreeItemPath.h"

std::wstring TreeItemPath(const std::wstring* parentText, std::wstring_view itemText) {
    if (!parentText) return std::wstring(itemText);
    std::wstring path;
    path.reserve(parentText->size() + 1 + itemText.size());
    path += *parentText;
    path += L'\0';
    path += itemText;
    return path;
}
