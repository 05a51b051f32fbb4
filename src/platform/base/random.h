#pragma once
// Random numbers of the game. The generator is our own (xoshiro256** seeded through splitmix64) and
// so are the conversions to ranges, so a seed gives the same draws on every platform and compiler;
// the standard distributions are not used because their output differs between libraries.
//
// Ranges follow the game's two rules: integers are drawn from [min, max) with max excluded, floats
// from [min, max] with both ends included.
#include <cstdint>

#include "platform/base/math.h"

namespace grell {

class Rng {
public:
    explicit Rng(std::uint64_t seed = 0) { Seed(seed); }

    void Seed(std::uint64_t seed);
    // The next raw 64 bits.
    std::uint64_t Next();

    // Uniform integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // Uniform float in [min, max], both ends included (also for min > max: between the two).
    float Range(float min, float max);
    // Uniform float in [0, 1], both ends included.
    float Value();
    // Uniform point in the unit ball / disc, and uniform direction.
    Vector3 InsideUnitSphere();
    Vector2 InsideUnitCircle();
    Vector3 OnUnitSphere();

private:
    std::uint64_t state_[4];
};

// The generator in use: each engine has its own (seeded from its options, `Engine::random()`), and
// the static calls answer with the engine in use's. Without an engine they use one process-wide
// generator, which starts from seed 0. Tests seed it to make draws repeatable. Main thread only.
class Random {
public:
    static void Seed(std::uint64_t seed) { Generator().Seed(seed); }
    static Rng& Generator();
    // Where Generator() looks first (the engine installs it); none, or a null answer, means the
    // process-wide generator.
    using Source = Rng* (*)();
    static void SetSource(Source source);

    static int Range(int min, int max) { return Generator().Range(min, max); }
    static float Range(float min, float max) { return Generator().Range(min, max); }
    static float Value() { return Generator().Value(); }
    static Vector3 InsideUnitSphere() { return Generator().InsideUnitSphere(); }
    static Vector2 InsideUnitCircle() { return Generator().InsideUnitCircle(); }
    static Vector3 OnUnitSphere() { return Generator().OnUnitSphere(); }
};

}  // namespace grell
