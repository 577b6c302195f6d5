/*
 * Turns Unix seconds into an automation DATE with a fixed day offset.
 */
#include "OleDate.h"

namespace {
constexpr double kEpochOffset = 25569.125;
constexpr std::int64_t kSecondsPerDay = 86400;
}  // namespace

DATE UnixTimeToDate(std::int64_t seconds) {
    if (seconds == 0) return kEpochOffset;
    // Example: 90000 seconds gives 1 + 3600/86400 days, then the offset.
    return static_cast<double>(seconds / kSecondsPerDay) +
           static_cast<double>(seconds % kSecondsPerDay) / static_cast<double>(kSecondsPerDay) + kEpochOffset;
}
