/*
 * Drives the stopwatch with a fake counter to check printed 64-bit counts, restarts and truncation
 * at an uneven frequency.
 */
#include "Stopwatch.h"

#include <gtest/gtest.h>

#include <string>

#include "StdoutCapture.h"

namespace {

TEST(Stopwatch, PrintsTheWhole64BitCountAndRestarts) {
    std::int64_t now = 1000;
    Stopwatch watch([&] { return now; }, 1000);  // ticks are milliseconds
    struct Step {
        std::int64_t advance;
        std::int64_t expected;
    };
    // The second span is over 2^32 milliseconds (about 50 days).
    const Step steps[] = {{250, 250}, {5000000000LL, 5000000000LL}, {0, 0}};
    std::string printed;
    {
        testsupport::StdoutCapture capture;
        for (const Step& s : steps) {
            // Each Print restarts the watch, so each count printed is only that step's advance.
            now += s.advance;
            watch.Print("\r\n filter -");
        }
        printed = capture.Text();
    }
    // Standard output is in text mode, so every "\n" comes back as "\r\n" and the label's "\r\n"
    // becomes "\r\r\n". The final 0 shows that Print restarted.
    EXPECT_EQ(printed, "\r\r\n filter - 250\r\n\r\r\n filter - 5000000000\r\n\r\r\n filter - 0\r\n");
}

TEST(Stopwatch, ElapsedTimeWithAnUnevenFrequency) {
    std::int64_t now = 0;
    Stopwatch watch([&] { return now; }, 3579545);
    now = 3579545LL * 7200 + 3579545 / 4;  // two hours and 249.99 ms
    EXPECT_EQ(watch.ElapsedMilliseconds(), 7200249);
}

}  // namespace
