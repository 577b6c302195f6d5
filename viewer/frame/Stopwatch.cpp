/*
 * Turns counter ticks into milliseconds. The default constructor uses the system performance
 * counter, and tests inject a counter and its frequency.
 */
#include "Stopwatch.h"

#include <windows.h>

#include <cstdio>

namespace {

std::int64_t PerformanceCount() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::int64_t PerformanceFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // A zero frequency becomes 1, so ElapsedMilliseconds never divides by zero.
    return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
}

}  // namespace

Stopwatch::Stopwatch() : Stopwatch(PerformanceCount, PerformanceFrequency()) {}

Stopwatch::Stopwatch(Counter counter, std::int64_t frequency)
    : m_counter(std::move(counter)), m_frequency(frequency > 0 ? frequency : 1), m_start(m_counter()) {}

std::int64_t Stopwatch::ElapsedMilliseconds() const {
    const std::int64_t ticks = m_counter() - m_start;
    // Whole seconds first, so a long count cannot overflow the product.
    return ticks / m_frequency * 1000 + ticks % m_frequency * 1000 / m_frequency;
}

void Stopwatch::Print(const char* label) {
    std::printf("%s %lld\n", label, static_cast<long long>(ElapsedMilliseconds()));
    std::fflush(stdout);
    // The counter is read again here, so the time spent printing falls into neither span.
    Restart();
}

void Stopwatch::Restart() { m_start = m_counter(); }
