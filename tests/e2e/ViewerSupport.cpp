#include "ViewerSupport.h"

#include <algorithm>
#include <iterator>

#include "StepFailure.h"
#include "Wait.h"

namespace e2e {

std::tm LocalTime(std::int64_t unixTime) {
    const __time64_t time = unixTime;
    std::tm local{};
    if (_localtime64_s(&local, &time) != 0) throw StepFailure("no local time for " + std::to_string(unixTime));
    return local;
}

std::int64_t MonthKey(const std::tm& local) { return static_cast<std::int64_t>(local.tm_year) * 12 + local.tm_mon; }

bool SameLocalDay(std::int64_t a, std::int64_t b) {
    const std::tm x = LocalTime(a), y = LocalTime(b);
    return x.tm_year == y.tm_year && x.tm_yday == y.tm_yday;
}

namespace {

constexpr DWORD kCalendarMs = 15000;

}  // namespace

// The calendar's day holding `time`: its year and month items are clicked
// on the way, as a user opens them.
void PickCalendarDay(const HistoryWindow& window, std::int64_t time, const std::vector<std::int64_t>& monthsNewestFirst) {
    const RemoteTreeView& calendar = window.Calendar();
    const std::tm day = LocalTime(time);
    HTREEITEM year = nullptr;
    WaitUntil("the year " + std::to_string(day.tm_year + 1900) + " in the calendar", kCalendarMs,
              [&] { return (year = calendar.FindChild(nullptr, std::to_wstring(day.tm_year + 1900))) != nullptr; });
    calendar.Click(year);
    calendar.Expand(year);
    // Months are named in the user's language and listed newest first under
    // their year: the conversation's months of other years (a run in early
    // January) do not count.
    std::vector<std::int64_t> ofYear;
    std::copy_if(monthsNewestFirst.begin(), monthsNewestFirst.end(), std::back_inserter(ofYear),
                 [&](std::int64_t key) { return key / 12 == day.tm_year; });
    const auto at = std::find(ofYear.begin(), ofYear.end(), MonthKey(day));
    const std::size_t index = static_cast<std::size_t>(at - ofYear.begin());
    HTREEITEM month = nullptr;
    WaitUntil("the months of " + std::to_string(day.tm_year + 1900) + " in the calendar", kCalendarMs, [&] {
        const std::vector<HTREEITEM> months = calendar.Children(year);
        month = index < months.size() && !calendar.Text(months[index]).empty() ? months[index] : nullptr;
        return month != nullptr;
    });
    calendar.Click(month);
    calendar.Expand(month);
    HTREEITEM dayItem = nullptr;
    try {
        WaitUntil("the day " + std::to_string(day.tm_mday) + " in the calendar", kCalendarMs,
                  [&] { return (dayItem = calendar.FindChild(month, std::to_wstring(day.tm_mday))) != nullptr; });
    } catch (const StepFailure& failure) {
        throw StepFailure(failure.what() + ("; the calendar:\n" + Narrow(calendar.Describe())));
    }
    calendar.Click(dayItem);
}

}  // namespace e2e
