#include "TreeItemPath.h"

std::wstring TreeItemPath(const std::wstring* parentText, const std::wstring& itemText) {
    if (!parentText) return itemText;
    std::wstring path = *parentText;
    path += L'\0';
    path += itemText;
    return path;
}
