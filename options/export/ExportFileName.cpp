/*
 * Builds the name the save dialog offers for a period export, and makes arbitrary text fit to
 * stand in a file name. MakeSafeFileName swaps forbidden characters for "_", trims trailing dots
 * and blanks, and then guards device names. MakeExportFileName writes the period text and, for a
 * single conversation, puts that conversation's safe display name in front, cut so the whole stays
 * within kMaxDefaultName.
 */
#include "ExportFileName.h"

#include <algorithm>
#include <cwctype>

#include "ConversationStatements.h"
#include "CsvExporter.h"
#include "NumberText.h"

namespace {

// The longest default name the save dialog is offered.
constexpr size_t kMaxDefaultName = 258;

const wchar_t* const kEnglishMonths[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                         L"July",    L"August",   L"September", L"October", L"November", L"December"};

bool IsReservedDeviceName(std::wstring_view name) {
    // The part before the first dot, without trailing blanks, is what counts.
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.remove_suffix(1);
    std::wstring upper;
    for (wchar_t c : name) upper += static_cast<wchar_t>(std::towupper(c));
    static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (const wchar_t* device : kPlain)
        if (upper == device) return true;
    // Only COM1 to COM9 and LPT1 to LPT9 count, so "COM0" and "COM10" are kept.
    if (upper.size() == 4 && (upper.starts_with(L"COM") || upper.starts_with(L"LPT")))
        return upper[3] >= L'1' && upper[3] <= L'9';
    return false;
}

bool IsReservedCharacter(wchar_t c) {
    return c < 0x20 || c == 0x7F || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

// Cuts to `length` characters without splitting a surrogate pair.
void CutTo(std::wstring& text, size_t length) {
    if (text.size() <= length) return;
    // A high surrogate as the last kept unit would be left without its pair, so it goes too:
    // cutting to 5 units where the fifth is a high surrogate keeps 4.
    if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF) --length;
    text.resize(length);
}

}  // namespace

std::wstring MakeSafeFileName(std::wstring_view name) {
    std::wstring safe;
    safe.reserve(name.size() + 1);
    for (wchar_t c : name) safe += IsReservedCharacter(c) ? L'_' : c;
    while (!safe.empty() && (safe.back() == L'.' || safe.back() == L' ')) safe.pop_back();
    // Checked after trimming, so "aux " becomes "aux" and then "_aux".
    if (IsReservedDeviceName(safe)) safe.insert(0, 1, L'_');
    return safe;
}

std::wstring MakeExportFileName(const std::tm& start, const std::vector<int>& conversationIds,
                                ExportPeriodKind kind) {
    std::wstring period;
    // A tm_year of 0 is 1900 and is left out: 1900-03-09 as a Day gives "-March-9".
    if (start.tm_year != 0) period += IntToText(start.tm_year + 1900);
    if (kind == ExportPeriodKind::Month || kind == ExportPeriodKind::Day) {
        period += L"-";
        if (start.tm_mon >= 0 && start.tm_mon < 12) period += kEnglishMonths[start.tm_mon];
    }
    if (kind == ExportPeriodKind::Day) period += L"-" + IntToText(start.tm_mday);
    if (conversationIds.size() != 1) return period;

    std::wstring displayName;
    SelectConversationNames(conversationIds, displayName);
    std::wstring name = MakeSafeFileName(displayName);
    // The 3 is for " - ". With the period "2017-July-5" (11 units) the name gets 244 units, 258 in
    // all. The min keeps room at 0 instead of wrapping when the period alone is longer than 255.
    const size_t room = kMaxDefaultName - std::min(kMaxDefaultName, period.size() + 3);
    CutTo(name, room);
    return name + L" - " + period;
}
