/*
 * Checks scalar, vector, quaternion and colour helpers against values worked out by hand, with
 * angles in degrees. Each test builds its own inputs and shares no state with the others, so they
 * can run in any order. Vectors and rotations mostly go through two small helpers that compare
 * within a tolerance, while plain equality is kept for results that must come out exact. Much of
 * the coverage is edge input: zero vectors, opposite directions, steps past the target and blend
 * factors above one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/math.h"
#include "support/matchers.h"

namespace grell {
namespace {

// The default tolerance suits vectors with components near one. Angles read back in degrees carry
// larger rounding errors, so those callers pass a wider one.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_THAT(actual, testing::Vector3Near(expected, tolerance));
}

// Same rotation (q and -q are the same rotation).
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_THAT(actual, testing::SameRotation(expected, 1e-5f));
}

TEST(MathTest, ScalarHelpersFollowGameConventions) {
    struct Case {
        const char* what;
        float actual;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Integer results are cast to float so one table holds every case. 1.3f lies just below 1.3,
    // so 90 * 1.3f gives about 116.99999 and truncates to 116. Angle differences wrap to above
    // -180 and up to 180: 10 to 350 is 340, hence -20. LerpAngle adds half of the 20 degree turn
    // to 350 and leaves 360 unwrapped, yet MoveTowardsAngle returns the target 10 itself once the
    // step covers the turn.
    const Case cases[] = {
        {"RoundToInt(2.5) halves to even", float(Math::RoundToInt(2.5f)), 2},
        {"RoundToInt(3.5)", float(Math::RoundToInt(3.5f)), 4},
        {"RoundToInt(-2.5)", float(Math::RoundToInt(-2.5f)), -2},
        {"RoundToInt(-3.5)", float(Math::RoundToInt(-3.5f)), -4},
        {"RoundToInt(0.5)", float(Math::RoundToInt(0.5f)), 0},
        {"RoundToInt(2.6)", float(Math::RoundToInt(2.6f)), 3},
        {"Round(1.5)", Math::Round(1.5f), 2},
        {"Round(0.5)", Math::Round(0.5f), 0},
        {"TruncToInt(90 * 1.3f) in single precision", float(Math::TruncToInt(90 * 1.3f)), 116},
        {"TruncToInt(-2.7)", float(Math::TruncToInt(-2.7f)), -2},
        {"FloorToInt(-0.5)", float(Math::FloorToInt(-0.5f)), -1},
        {"CeilToInt(-0.5)", float(Math::CeilToInt(-0.5f)), 0},
        {"CeilToInt(1.01)", float(Math::CeilToInt(1.01f)), 2},
        {"Repeat(-1, 360)", Math::Repeat(-1, 360), 359},
        {"Repeat(370, 360)", Math::Repeat(370, 360), 10},
        {"Repeat(720, 360)", Math::Repeat(720, 360), 0},
        {"PingPong(3, 2)", Math::PingPong(3, 2), 1},
        {"PingPong(5, 2)", Math::PingPong(5, 2), 1},
        {"PingPong(0.5, 2)", Math::PingPong(0.5f, 2), 0.5f},
        {"DeltaAngle(10, 350)", Math::DeltaAngle(10, 350), -20},
        {"DeltaAngle(350, 10)", Math::DeltaAngle(350, 10), 20},
        {"DeltaAngle(0, 180)", Math::DeltaAngle(0, 180), 180},
        {"DeltaAngle(0, -540)", Math::DeltaAngle(0, -540), 180},
        {"LerpAngle(350, 10, 0.5) goes the short way", Math::LerpAngle(350, 10, 0.5f), 360},
        {"MoveTowardsAngle(350, 10, 5)", Math::MoveTowardsAngle(350, 10, 5), 355},
        {"MoveTowardsAngle(350, 10, 50) arrives", Math::MoveTowardsAngle(350, 10, 50), 10},
        {"MoveTowards(0, 10, 3)", Math::MoveTowards(0, 10, 3), 3},
        {"MoveTowards(0, -10, 3)", Math::MoveTowards(0, -10, 3), -3},
        {"MoveTowards(9, 10, 3) does not overshoot", Math::MoveTowards(9, 10, 3), 10},
        {"Lerp clamps t", Math::Lerp(0, 10, 1.5f), 10},
        {"LerpUnclamped", Math::LerpUnclamped(0, 10, 1.5f), 15},
        {"InverseLerp", Math::InverseLerp(10, 20, 15), 0.5f},
        {"InverseLerp of an empty range", Math::InverseLerp(5, 5, 7), 0},
        {"InverseLerp clamps", Math::InverseLerp(10, 20, 30), 1},
        {"Clamp01", Math::Clamp01(-2), 0},
        {"Clamp(int)", float(Math::Clamp(7, 0, 5)), 5},
        {"Sign(0) is 1", Math::Sign(0), 1},
        {"Sign(-0.1)", Math::Sign(-0.1f), -1},
        {"TruncToInt saturates", float(Math::TruncToInt(1e10f)), float(INT_MAX)},
        {"FloorToInt saturates", float(Math::FloorToInt(-1e10f)), float(INT_MIN)},
        {"RoundToInt of NaN", float(Math::RoundToInt(nan)), 0},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.actual, c.expected) << c.what;

    // The second value is the very next float above 1. Two zeros must also match, although a
    // purely relative tolerance shrinks to nothing there.
    EXPECT_TRUE(Math::Approximately(1.0f, 1.0000001f));
    EXPECT_TRUE(Math::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Math::Approximately(1.0f, 1.001f));
    EXPECT_FLOAT_EQ(Math::Deg2Rad * 180.0f, Math::PI);
}

TEST(MathTest, VectorHelpers) {
    // Left-handed axes: up x forward = right.
    ExpectNear(Vec3::Cross(Vec3::Up, Vec3::Forward), Vec3::Right);
    ExpectNear(Vec3::Cross(Vec3::Forward, Vec3::Right), Vec3::Up);

    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::Right, Vec3::Up), 90.0f);
    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::Right, Vec3::Left), 180.0f);
    // A zero vector has no direction; the angle is defined as 0 instead of the NaN that dividing
    // by its length would give.
    EXPECT_FLOAT_EQ(Vec3::Angle(Vec3::Zero, Vec3::Up), 0.0f);
    EXPECT_FLOAT_EQ(Vec3::Angle(Vector3{3, 0, 0}, Vector3{5, 0, 0}), 0.0f);

    // Compared exactly: a vector this short becomes the zero vector, so callers cannot count on a
    // result of length one.
    EXPECT_EQ(Vec3::Normalized(Vector3{1e-6f, 0, 0}), Vec3::Zero);
    ExpectNear(Vec3::Normalized(Vector3{0, 3, 4}), Vector3{0, 0.6f, 0.8f});
    EXPECT_FLOAT_EQ(Vec3::Magnitude(Vector3{0, 3, 4}), 5.0f);
    EXPECT_FLOAT_EQ(Vec3::Distance(Vector3{1, 1, 1}, Vector3{1, 4, 5}), 5.0f);

    ExpectNear(Vec3::MoveTowards(Vec3::Zero, Vector3{10, 0, 0}, 3), Vector3{3, 0, 0});
    // The target is 1 away and the step is 3, so the move must stop on the target.
    ExpectNear(Vec3::MoveTowards(Vec3::Zero, Vector3{1, 0, 0}, 3), Vector3{1, 0, 0});
    ExpectNear(Vec3::Lerp(Vec3::Zero, Vec3::One, 2.0f), Vec3::One);
    ExpectNear(Vec3::LerpUnclamped(Vec3::Zero, Vec3::One, 2.0f), Vector3{2, 2, 2});
    ExpectNear(Vec3::ClampMagnitude(Vector3{0, 3, 4}, 1), Vector3{0, 0.6f, 0.8f});
    ExpectNear(Vec3::ClampMagnitude(Vector3{0, 0.3f, 0.4f}, 1), Vector3{0, 0.3f, 0.4f});
    // The normal need not have length one: the dot product 10 over the squared length 25 gives
    // 0.4, and 0.4 times the normal removes (0, 2, 0). A zero normal would divide by zero, so the
    // vector comes back unchanged.
    ExpectNear(Vec3::ProjectOnPlane(Vector3{1, 2, 3}, Vector3{0, 5, 0}), Vector3{1, 0, 3});
    ExpectNear(Vec3::ProjectOnPlane(Vector3{1, 2, 3}, Vec3::Zero), Vector3{1, 2, 3});
    ExpectNear(Vec3::Scale(Vector3{1, 2, 3}, Vector3{2, 3, 4}), Vector3{2, 6, 12});
}

TEST(MathTest, EulerAnglesRotateInGameAxes) {
    // Positive yaw turns forward to the right, positive pitch looks down, positive roll turns
    // right to up; roll is applied first, then pitch, then yaw.
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3::Forward, Vec3::Right);
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3::Forward, Vec3::Down);
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3::Right, Vec3::Up);
    // This pins the order. Roll takes up to left, then yaw takes left to forward; with yaw first,
    // up would stay put and end at left.
    ExpectNear(Quat::Euler(0, 90, 90) * Vec3::Up, Vec3::Forward);
    ExpectNear(Quat::Euler(90, 90, 0) * Vec3::Right, Vec3::Back);

    const Vector3 roundTrips[][2] = {
        {{0, 0, 0}, {0, 0, 0}},           {{30, 45, 60}, {30, 45, 60}},   {{-30, 10, 350}, {330, 10, 350}},
        {{10, -90, -10}, {10, 270, 350}}, {{85, 200, 20}, {85, 200, 20}}, {{0, 720, 0}, {0, 0, 0}},
        {{90, 30, 0}, {90, 30, 0}},    // looking straight down: roll folds into yaw
        {{-90, 30, 0}, {270, 30, 0}},  // straight up
    };
    for (const auto& [input, expected] : roundTrips) {
        const Vector3 angles = Quat::EulerAngles(Quat::Euler(input));
        ExpectNear(angles, expected, 2e-3f);
        // The upper bound is strict because adding 360 to a tiny negative angle can round to
        // exactly 360.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(angles[i], 0.0f);
            EXPECT_LT(angles[i], 360.0f);
        }
        ExpectSameRotation(Quat::Euler(angles), Quat::Euler(input));
    }
    // A roll that cannot be told from yaw still rebuilds the same rotation.
    ExpectSameRotation(Quat::Euler(Quat::EulerAngles(Quat::Euler(90, 30, 40))), Quat::Euler(90, 30, 40));
}

// Turns about one or two axes (zeros of either sign elsewhere) are those of the three axis turns
// composed, bit for bit.
TEST(MathTest, EulerWithZeroAnglesIsTheComposedTurnBitForBit) {
    // Each row is pitch, yaw, roll. The 1e-30f is there because an angle that small still leaves a
    // nonzero sine, so it must not be treated as zero.
    const float angles[][3] = {{0, 0, 0},        {-0.0f, 0, 0},       {0, -0.0f, 0}, {0, 0, -0.0f},
                               {0, 37.5f, 0},    {0, -0.0f, 12},      {-45, 0, 0},   {0, 0, 200},
                               {30, -0.0f, -60}, {-0.0f, 90, 1e-30f}, {10, 20, 30},  {180, 0, 0}};
    for (const auto& a : angles) {
        // The rightmost factor acts first, so this reads roll, then pitch, then yaw.
        const Quaternion composed = glm::angleAxis(a[1] * Math::Deg2Rad, Vec3::Up) *
                                    glm::angleAxis(a[0] * Math::Deg2Rad, Vec3::Right) *
                                    glm::angleAxis(a[2] * Math::Deg2Rad, Vec3::Forward);
        const Quaternion q = Quat::Euler(a[0], a[1], a[2]);
        // Compares bytes because == takes 0 and -0 as equal and would miss a flipped sign.
        EXPECT_EQ(std::memcmp(&q, &composed, sizeof q), 0) << a[0] << " " << a[1] << " " << a[2];
    }
}

TEST(MathTest, LookRotationBuildsBasisFromForwardAndUp) {
    ExpectSameRotation(Quat::LookRotation(Vec3::Right), Quat::Euler(0, 90, 0));
    ExpectNear(Quat::EulerAngles(Quat::LookRotation(Vec3::Right)), Vector3{0, 90, 0}, 1e-3f);
    ExpectSameRotation(Quat::LookRotation(Vec3::Back), Quat::Euler(0, 180, 0));
    ExpectSameRotation(Quat::LookRotation(Vec3::Zero), Quat::Identity());

    const Vector3 forward = Vec3::Normalized(Vector3{1, -1, 2});
    const Quaternion look = Quat::LookRotation(Vector3{1, -1, 2}, Vec3::Up);
    ExpectNear(look * Vec3::Forward, forward);
    // Up is only a hint: the result's up axis is tilted to be square to forward, and a positive y
    // shows it was not turned upside down.
    EXPECT_NEAR(Vec3::Dot(look * Vec3::Up, forward), 0.0f, 1e-5f);
    EXPECT_GT((look * Vec3::Up).y, 0.0f);

    // Up parallel to forward: still faces forward.
    ExpectNear(Quat::LookRotation(Vec3::Up) * Vec3::Forward, Vec3::Up);
}

TEST(MathTest, RotationBlendsAndAngles) {
    const Quaternion yaw90 = Quat::Euler(0, 90, 0);
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), yaw90), 90.0f, 1e-3f);
    // Exactly zero, not merely near: a dot product one float step below 1 would give about 0.04
    // degrees through the arccosine.
    EXPECT_EQ(Quat::Angle(yaw90, yaw90), 0.0f);
    EXPECT_EQ(Quat::Angle(yaw90, -yaw90), 0.0f);
    // A yaw of 270 is 90 degrees the other way, and the shorter turn is reported.
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Euler(0, 270, 0)), 90.0f, 1e-3f);

    ExpectSameRotation(Quat::Slerp(Quat::Identity(), yaw90, 0.5f), Quat::Euler(0, 45, 0));
    ExpectSameRotation(Quat::Slerp(Quat::Identity(), yaw90, 2.0f), yaw90);
    ExpectSameRotation(Quat::SlerpUnclamped(Quat::Identity(), yaw90, 2.0f), Quat::Euler(0, 180, 0));
    ExpectSameRotation(Quat::Lerp(Quat::Identity(), -yaw90, 1.0f), yaw90);
    // Halfway is where a normalized straight blend agrees with the spherical one by symmetry; at
    // other fractions between the ends the two drift apart.
    EXPECT_NEAR(Quat::Angle(Quat::Lerp(Quat::Identity(), yaw90, 0.5f), Quat::Euler(0, 45, 0)), 0.0f, 1e-2f);

    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::RotateTowards(Quat::Identity(), yaw90, 30)), 30.0f, 1e-2f);
    ExpectSameRotation(Quat::RotateTowards(Quat::Identity(), yaw90, 200), yaw90);

    ExpectSameRotation(Quat::Inverse(yaw90) * yaw90, Quat::Identity());
    // The axis has length 5 and must be normalized first; a zero axis gives the identity.
    ExpectNear(Quat::AngleAxis(90, Vector3{0, 5, 0}) * Vec3::Forward, Vec3::Right);
    ExpectSameRotation(Quat::AngleAxis(90, Vec3::Zero), Quat::Identity());
    ExpectSameRotation(Quat::Normalize(Quaternion{0, 0, 0, 0}), Quat::Identity());

    // For opposite directions the cross product vanishes and many half turns qualify, so only
    // where `from` lands is checked, not which rotation was chosen. The last pair has lengths
    // other than one.
    const Vector3 pairs[][2] = {
        {Vec3::Forward, Vec3::Right}, {Vec3::Right, Vec3::Up}, {Vec3::Forward, Vec3::Back},
        {Vec3::Up, Vec3::Down},       {Vec3::Up, Vec3::Up},    {{1, 2, 3}, {-3, 0.5f, 2}},
    };
    for (const auto& [from, to] : pairs)
        ExpectNear(Quat::FromToRotation(from, to) * Vec3::Normalized(from), Vec3::Normalized(to));
}

TEST(MathTest, ColorLerpClampsAndCompares) {
    EXPECT_EQ(Color::Lerp(Color::Black, Color::White, 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
    // A factor of 3 is held to 1, so the result must equal the end colour exactly.
    EXPECT_EQ(Color::Lerp(Color::Black, Color::Red, 3.0f), Color::Red);
    EXPECT_EQ(Color{}, Color::White);
    EXPECT_FALSE(Color::Clear == Color::Black);
}

}  // namespace
}  // namespace grell
