/*
 * Every draw comes from Next(), which steps the four words that Seed() fills; integers use its top
 * 32 bits, floats its top 24. Some methods redraw until a value fits, so the number and order of
 * calls decide what a seed yields afterwards. The static Random side asks the installed source for
 * a generator at each call and falls back to one of its own.
 */
#include "platform/base/random.h"

#include <cmath>

namespace grell {
namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// `k` must be 1 to 63, since a shift by 64 is undefined.
std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// A coordinate in [-1, 1], both ends included.
float Signed(Rng& rng) {
    return rng.Value() * 2.0f - 1.0f;
}

}  // namespace

void Rng::Seed(std::uint64_t seed) {
    std::uint64_t mix = seed;
    // The mix is one-to-one and its four inputs differ, so at most one word is zero. An all-zero
    // state would make Next() return 0 for ever.
    for (std::uint64_t& word : state_) word = SplitMix64(mix);
}

std::uint64_t Rng::Next() {
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

int Rng::Range(int min, int max) {
    // An empty range takes no draw, so the sequence does not advance.
    if (max <= min) return min;
    // Span is at most 2^32 - 1, so a 32-bit draw times the span fits in 64 bits. Draws that would
    // make the low part biased are thrown away (multiply-and-reject, no modulo bias).
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // The high half is the offset: for span 6, a draw of 2^31 gives 3 * 2^32, so offset 3.
    std::uint64_t product = (Next() >> 32) * span;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < span) {
        // This is 2^32 mod span, 4 for span 6. It is below span, so the division is needed only
        // when low < span.
        const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
        while (low < threshold) {
            product = (Next() >> 32) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32));
}

float Rng::Range(float min, float max) {
    const float t = Value();
    // The ends are returned as given, because the formula below may round to a neighbour of max.
    if (t == 0.0f) return min;
    if (t == 1.0f) return max;
    const float value = min + (max - min) * t;
    // Rounding must not carry a draw past either end.
    return min <= max ? Math::Clamp(value, min, max) : Math::Clamp(value, max, min);
}

float Rng::Value() {
    constexpr float kSteps = 16777215.0f;  // 2^24 - 1: every step is exact in a float
    return static_cast<float>(Next() >> 40) / kSteps;
}

Vector3 Rng::InsideUnitSphere() {
    for (;;) {
        // Braces fix the evaluation order, so x, y and z take their draws in that order.
        const Vector3 p{Signed(*this), Signed(*this), Signed(*this)};
        if (Vec3::SqrMagnitude(p) <= 1.0f) return p;
    }
}

Vector2 Rng::InsideUnitCircle() {
    for (;;) {
        const Vector2 p{Signed(*this), Signed(*this)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}

Vector3 Rng::OnUnitSphere() {
    for (;;) {
        const Vector3 p = InsideUnitSphere();
        const float sqr = Vec3::SqrMagnitude(p);
        // Very short vectors are redrawn, which avoids dividing by zero or by a poorly rounded
        // length.
        if (sqr > 1e-6f) return p / std::sqrt(sqr);
    }
}

namespace {

Random::Source& SourceSlot() {
    static Random::Source source = nullptr;
    return source;
}

}  // namespace

void Random::SetSource(Source source) {
    SourceSlot() = source;
}

Rng& Random::Generator() {
    if (Source source = SourceSlot())
        if (Rng* rng = source()) return *rng;
    static Rng processWide(0);
    return processWide;
}

}  // namespace grell
