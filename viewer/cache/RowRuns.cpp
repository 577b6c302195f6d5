#include "RowRuns.h"

#include <ctime>

#include "DateFormatter.h"
#include "GridRows.h"

namespace {

// Rows keep the local date their time text shows; a time the C library
// cannot place has none, and such rows of one conversation share a run.
bool SameDay(bool aDated, const std::tm& a, bool bDated, const std::tm& b) {
    if (aDated != bDated) return false;
    return !aDated || (a.tm_year == b.tm_year && a.tm_yday == b.tm_yday);
}

}  // namespace

bool SameRun(const DG_ROW& row, int conversationId, std::int64_t time) {
    if (row.conversationId != conversationId) return false;
    std::tm local{};
    const bool dated = ToLocalTime(time, local);
    return SameDay(row.hasLocalTime, row.localTime, dated, local);
}

bool SameRun(const DG_ROW& a, const DG_ROW& b) {
    return a.conversationId == b.conversationId && SameDay(a.hasLocalTime, a.localTime, b.hasLocalTime, b.localTime);
}
