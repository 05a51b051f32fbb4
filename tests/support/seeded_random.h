#pragma once
// A small seeded generator for tests that walk many generated cases: the same seed gives the same
// cases on every machine and compiler (a linear congruential step whose low bits are dropped).
#include <cstddef>
#include <cstdint>

namespace grell::testing {

struct SeededRandom {
    std::uint32_t state;

    explicit SeededRandom(std::uint32_t seed) : state(seed) {}
    // 24 fresh bits.
    std::uint32_t Bits() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // In [0, 1).
    float Next() { return static_cast<float>(Bits()) / static_cast<float>(1u << 24); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
    // In [0, n).
    std::size_t Below(std::size_t n) { return Bits() % n; }
};

}  // namespace grell::testing
