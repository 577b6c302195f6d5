#pragma once
#include <cstdint>

// When something that keeps failing is tried again: after each failure the
// next try waits longer, from `first` doubling up to `longest` (milliseconds),
// measured on seams::TickCount, a clock that does not go back with the time
// of day. Not locked: its owner guards it.
class GrowingDelay {
public:
    GrowingDelay(std::uint64_t first, std::uint64_t longest) : m_first(first), m_longest(longest) {}

    // Whether a try is due now: never failed, or its delay has passed since
    // the last failure (or the clock is found behind that failure).
    bool Due() const;
    // A try failed now.
    void Failed();
    // A try went through: the next failure waits the first delay again.
    void Reset() { m_count = 0; }
    bool Failing() const { return m_count > 0; }

private:
    std::uint64_t m_first;
    std::uint64_t m_longest;
    int m_count = 0;
    std::uint64_t m_failedAt = 0;
    std::uint64_t m_delay = 0;
};
