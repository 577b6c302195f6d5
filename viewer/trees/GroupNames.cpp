/*
 * Converts the settings text of opened groups to a list of names and back, with each name
 * terminated by "!".
 */
#include "GroupNames.h"

std::vector<std::wstring> SplitNames(const std::wstring& text) {
    std::vector<std::wstring> names;
    size_t start = 0;
    // Each "!" ends one name, and text after the last one is never pushed, so "a!b" gives {"a"}.
    for (size_t end = text.find(L'!'); end != std::wstring::npos; end = text.find(L'!', start)) {
        names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::wstring JoinNames(const std::vector<std::wstring>& names) {
    std::wstring text;
    for (const std::wstring& name : names) text += name + L'!';
    return text;
}
