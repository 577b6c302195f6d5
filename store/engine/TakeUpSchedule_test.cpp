#include "TakeUpSchedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "SeamFakes.h"

namespace {

constexpr std::uint64_t kSecond = 1000;
const std::wstring kKept = L"C:\\history\\tovralin.damaged.db";

// Each failure waits twice as long as the one before, from a minute up to
// twenty: due not a second before, and at once when the time has come.
TEST(TakeUpSchedule, WaitsTwiceAsLongAfterEachFailureUpToTheLongestDelay) {
    const struct {
        int failures;
        std::uint64_t seconds;
    } cases[] = {{1, 60}, {2, 120}, {3, 240}, {4, 480}, {5, 960}, {6, 1200}, {7, 1200}, {40, 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + " failures");
        testsupport::HandTicks ticks;
        TakeUpSchedule schedule;
        EXPECT_TRUE(schedule.Due(kKept));
        for (int i = 0; i < c.failures; ++i) schedule.Failed(kKept);
        EXPECT_FALSE(schedule.Due(kKept));
        ticks.Advance(c.seconds * kSecond - 1);
        EXPECT_FALSE(schedule.Due(kKept)) << "due before its delay";
        ticks.Advance(1);
        EXPECT_TRUE(schedule.Due(kKept)) << "not due once its delay has passed";
        EXPECT_TRUE(schedule.Due(L"C:\\history\\tovralin.damaged-2.db")) << "another kept file waits too";
        schedule.Ended(kKept);
        schedule.Failed(kKept);
        EXPECT_FALSE(schedule.Due(kKept));
        ticks.Advance(60 * kSecond);
        EXPECT_TRUE(schedule.Due(kKept)) << "the failures before a take-over went in still lengthen the wait";
    }
}

// The time of day set back (by the user, or a time server) or forward after
// a failure changes nothing: the next try comes after the delay, and no
// wait is longer than the longest delay.
TEST(TakeUpSchedule, FollowsNoChangeOfTheTimeOfDay) {
    const struct {
        const char* name;
        std::int64_t shift;  // seconds
        int failures;
    } cases[] = {
        {"set back a day after the first failure", -86400, 1},
        {"set back an hour after the longest delay", -3600, 6},
        {"set forward a day after the first failure", 86400, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::HandTicks ticks;
        testsupport::FixedClock timeOfDay(1'700'000'000);
        TakeUpSchedule schedule;
        for (int i = 0; i < c.failures; ++i) schedule.Failed(kKept);
        timeOfDay.Set(1'700'000'000 + c.shift);
        EXPECT_FALSE(schedule.Due(kKept)) << "due at once";
        const std::uint64_t delay = c.failures == 1 ? 60 * kSecond : TakeUpSchedule::kLongestDelay;
        ticks.Advance(delay);
        timeOfDay.Set(1'700'000'000 + c.shift + static_cast<std::int64_t>(delay / kSecond));
        EXPECT_TRUE(schedule.Due(kKept)) << "still waiting after its delay";
    }
}

}  // namespace
