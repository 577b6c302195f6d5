#include "DaysAgoLabel.h"

#include "DateText.h"
#include "LocalDates.h"
#include "Seams.h"

std::wstring DaysAgoLabel(std::int64_t days) {
    if (days <= 0) return L"Today";
    if (days == 1) return L"Yesterday";
    // Calendar days back, not 24-hour steps: across a clock change those
    // land on the wrong date in the hour next to midnight.
    if (days <= 7) return FormatLongDate(AddLocalDays(seams::CurrentUnixTime(), -static_cast<int>(days)));
    if (days <= 30) return L"Older than 1 week";
    if (days <= 365) return L"Older than 1 month";
    return L"Older than 1 year";
}
