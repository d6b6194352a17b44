#pragma once
// How the engine turns its generator's 64-bit words into numbers. The words of std::mt19937_64
// are the same with every standard library, but its distributions are not, so the mapping is
// ours: the same seed gives the same run (and the same recorded solution) everywhere.
#include <cstdint>

namespace eng::random_draw {

// [0, 1], both ends included: the top 24 bits (a float's precision) over 2^24 - 1.
inline float UnitFloat(uint64_t word) {
    return static_cast<float>(word >> 40) / 16777215.0f;
}

// [min, maxExclusive) without bias: the top 32 bits scaled by multiply-and-shift, redrawing the
// few words that would favour the low values. `next` yields a fresh 64-bit word.
template <class NextWord>
int IntInRange(int min, int maxExclusive, NextWord&& next) {
    if (maxExclusive <= min) return min;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - min);
    uint64_t scaled = (next() >> 32) * span;
    uint32_t low = static_cast<uint32_t>(scaled);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            scaled = (next() >> 32) * span;
            low = static_cast<uint32_t>(scaled);
        }
    }
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(scaled >> 32));
}

}  // namespace eng::random_draw
