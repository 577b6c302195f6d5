/*
 * Turns values into SQL text. MakeIdCondition writes ids through a stream fixed to the classic
 * locale, so no global locale adds digit grouping. QuoteSqlText wraps text as a quoted string
 * literal.
 */
#include "SqlText.h"

#include <cwchar>
#include <locale>

std::wostringstream MakeCLocaleStream() {
    std::wostringstream stream;
    // Without this, a global locale that groups digits could write 1234567 with separators inside
    // the number.
    stream.imbue(std::locale::classic());
    return stream;
}

std::wstring FormatDecimal(int value) {
    wchar_t buffer[64] = {};
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], L"%d", value);
    return buffer;
}

std::wstring MakeIdCondition(const std::vector<int>& ids) {
    if (ids.empty()) return {};
    std::wostringstream text = MakeCLocaleStream();
    if (ids.size() == 1) {
        text << L"=" << ids.front();
        return text.str();
    }
    text << L" in(";
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) text << L",";
        text << ids[i];
    }
    text << L")";
    return text.str();
}

std::wstring QuoteSqlText(const std::wstring& value) {
    std::wstring literal;
    literal.reserve(value.size() + 2);
    literal += L'\'';
    for (wchar_t c : value) {
        // Each quote is written twice, so O'Brien becomes 'O''Brien'.
        if (c == L'\'') literal += L'\'';
        literal += c;
    }
    literal += L'\'';
    return literal;
}
