#pragma once
#include <cstdint>

namespace maindbgen {

// A small seeded generator (SplitMix64) whose sequence is the same on every
// compiler, so a seed names one database exactly.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound); 0 when bound is not positive.
    std::int64_t Below(std::int64_t bound) {
        return bound > 0 ? static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(bound)) : 0;
    }
    std::int64_t Between(std::int64_t low, std::int64_t high) { return low + Below(high - low + 1); }
    // True with the given chance out of 1000.
    bool PerMille(int chance) { return Below(1000) < chance; }
    // In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }

private:
    std::uint64_t m_state;
};

}  // namespace maindbgen
