#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Times a piece of work with the performance counter. Start it before the
// work; Print writes "<label> <milliseconds>\n" to standard output (the
// whole 64-bit count) and starts again.
class Stopwatch {
public:
    using Counter = std::function<std::int64_t()>;
    Stopwatch();
    // For tests: a counter and its ticks per second.
    Stopwatch(Counter counter, std::int64_t frequency);

    std::int64_t ElapsedMilliseconds() const;
    void Print(const char* label);
    void Restart();

private:
    Counter m_counter;
    std::int64_t m_frequency;
    std::int64_t m_start;
};
