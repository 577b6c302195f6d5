#pragma once
#include <string>
#include <vector>

// The list of opened groups as the settings file keeps it: every name
// followed by "!". Text after the last "!" is not a name.
std::vector<std::wstring> SplitNames(const std::wstring& text);
std::wstring JoinNames(const std::vector<std::wstring>& names);
