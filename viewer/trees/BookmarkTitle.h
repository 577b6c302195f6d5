#pragma once
#include <string>

// The title a bookmark shows: up to 50 characters whole, a longer text cut
// to 47 followed by "..."; line breaks become dots so it stays one line.
std::wstring MakeBookmarkTitle(const std::wstring& text);
