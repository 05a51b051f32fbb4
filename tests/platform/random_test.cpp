/*
 * Checks whole-number and float ranges, repeatable draws from a seed, and points drawn in or on
 * unit shapes. The loops run on fixed seeds, so their outcome is the same on every run. Exact
 * float ends are too rare to wait for, so two seeds with a known first draw reach them directly.
 * Each draw moves a generator on, so comparisons between two generators hold only while both make
 * the same calls in the same order.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "platform/base/random.h"

namespace grell {
namespace {

// Seeds whose first draw of Value() is exactly 0 and exactly 1 (found by search, fixed by the
// generator's definition on every platform).
constexpr std::uint64_t kSeedFirstValueZero = 15115159;
constexpr std::uint64_t kSeedFirstValueOne = 8280086;

TEST(RandomTest, IntegerRangesExcludeMaxAndCoverTheRest) {
    Rng rng(1);
    std::array<int, 3> counts{};
    for (int i = 0; i < 30000; ++i) {
        const int value = rng.Range(0, 3);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 3);
        ++counts[static_cast<std::size_t>(value)];
    }
    // Each value is due 30000 / 3 = 10000 times. The standard deviation is about 82, so 500 leaves
    // room for roughly six of them.
    for (int count : counts) EXPECT_NEAR(count, 10000, 500);

    struct Case {
        int min, max, expected;
    };
    // An empty or inverted range answers min: 5 to 5 and 5 to 3 both give 5.
    for (const Case& c : {Case{5, 5, 5}, Case{5, 3, 5}, Case{-2, -1, -2}, Case{7, 8, 7}})
        EXPECT_EQ(rng.Range(c.min, c.max), c.expected) << c.min << ".." << c.max;

    for (int i = 0; i < 1000; ++i) {
        // The width of this range, 4294967295, does not fit in an int.
        EXPECT_LT(rng.Range(INT_MIN, INT_MAX), INT_MAX);
        const int negative = rng.Range(-10, 0);
        EXPECT_TRUE(negative >= -10 && negative < 0) << negative;
    }
}

TEST(RandomTest, FloatRangesIncludeBothEnds) {
    EXPECT_EQ(Rng(kSeedFirstValueZero).Value(), 0.0f);
    EXPECT_EQ(Rng(kSeedFirstValueOne).Value(), 1.0f);
    EXPECT_EQ(Rng(kSeedFirstValueZero).Range(0.1f, 0.7f), 0.1f);
    // The upper end must come back exactly, although min + (max - min) can round to a neighbouring
    // float.
    EXPECT_EQ(Rng(kSeedFirstValueOne).Range(0.1f, 0.7f), 0.7f);
    EXPECT_EQ(Rng(kSeedFirstValueOne).Range(-3.3f, 1e30f), 1e30f);

    Rng rng(2);
    for (int i = 0; i < 10000; ++i) {
        const float value = rng.Range(0.1f, 0.7f);
        ASSERT_GE(value, 0.1f);
        ASSERT_LE(value, 0.7f);
        const float inverted = rng.Range(2.0f, 1.0f);
        ASSERT_GE(inverted, 1.0f);
        ASSERT_LE(inverted, 2.0f);
    }
    EXPECT_EQ(rng.Range(4.5f, 4.5f), 4.5f);
}

TEST(RandomTest, SeedsRepeatAcrossGeneratorsAndPlatforms) {
    // The first raw draw of seed 42 is fixed by the algorithm; a different number here means
    // saved replays and seeded tests would change.
    EXPECT_EQ(Rng(42).Next(), 1546998764402558742ull);

    Rng a(99), b(99), c(100);
    std::vector<int> drawsA, drawsB, drawsC;
    for (int i = 0; i < 50; ++i) {
        drawsA.push_back(a.Range(0, 1000));
        drawsB.push_back(b.Range(0, 1000));
        drawsC.push_back(c.Range(0, 1000));
    }
    EXPECT_EQ(drawsA, drawsB);
    EXPECT_NE(drawsA, drawsC);

    Random::Seed(7);
    Rng reference(7);
    EXPECT_EQ(Random::Range(0, 1000), reference.Range(0, 1000));
    EXPECT_EQ(Random::Value(), reference.Value());
    EXPECT_EQ(Random::InsideUnitSphere(), reference.InsideUnitSphere());
    Random::Seed(7);
    EXPECT_EQ(Random::Generator().Next(), Rng(7).Next());
}

TEST(RandomTest, GeometricDraws) {
    Rng rng(3);
    for (int i = 0; i < 2000; ++i) {
        EXPECT_LE(Vec3::Magnitude(rng.InsideUnitSphere()), 1.0f + 1e-6f);
        EXPECT_NEAR(Vec3::Magnitude(rng.OnUnitSphere()), 1.0f, 1e-5f);
        const Vector2 p = rng.InsideUnitCircle();
        EXPECT_LE(p.x * p.x + p.y * p.y, 1.0f + 1e-6f);
    }
}

}  // namespace
}  // namespace grell
