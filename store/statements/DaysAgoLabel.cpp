#include "DaysAgoLabel.h"

#include "DateText.h"
#include "Seams.h"

std::wstring DaysAgoLabel(std::int64_t days) {
    if (days <= 0) return L"Today";
    if (days == 1) return L"Yesterday";
    if (days <= 7) return FormatLongDate(seams::CurrentUnixTime() - days * 86400);
    if (days <= 30) return L"Older than 1 week";
    if (days <= 365) return L"Older than 1 month";
    return L"Older than 1 year";
}
