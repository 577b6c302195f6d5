#pragma once
#include <string>
#include <string_view>

// The key under which a tree item is found by its place: the parent's text
// and the item's own text joined by a NUL character, which no item text can
// hold, so "ab" + "c" and "a" + "bc" stay apart. A root item's key is its
// text alone. The multi-select tree and the users tree share this one rule.
std::wstring TreeItemPath(const std::wstring* parentText, std::wstring_view itemText);
