/*
 * Compares vectors and rotations within a tolerance and prints both values when they differ. The
 * Near functions and SameRotation fill in a default tolerance and hand over to the matchers made
 * by the macros, which print through the Describe overloads.
 */
#pragma once
// GoogleMock matchers for the engine's vectors and rotations:
//   EXPECT_THAT(t.position(), Vector3Near({1, 2, 3}));
//   EXPECT_THAT(t.rotation(), SameRotation(Quat::Euler(0, 90, 0)));
// A failure says both values.
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/base/math.h"

namespace grell::testing {

inline std::string Describe(const Vector2& v) {
    return fmt::format("({}, {})", v.x, v.y);
}
inline std::string Describe(const Vector3& v) {
    return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}
inline std::string Describe(const Quaternion& q) {
    return fmt::format("(w {}, x {}, y {}, z {})", q.w, q.x, q.y, q.z);
}

MATCHER_P2(Vector2NearBy, expected, tolerance,
           fmt::format("is within {} of {}", tolerance, ::grell::testing::Describe(expected))) {
    *result_listener << "is " << ::grell::testing::Describe(arg);
    // Each axis is tested by itself, not the distance: with a tolerance of 0.1, an offset of
    // (0.09, 0.09) passes. A NaN fails, because its comparison is false.
    return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance;
}

MATCHER_P2(Vector3NearBy, expected, tolerance,
           fmt::format("is within {} of {}", tolerance, ::grell::testing::Describe(expected))) {
    *result_listener << "is " << ::grell::testing::Describe(arg);
    return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance &&
           std::fabs(arg.z - expected.z) <= tolerance;
}

// q and -q turn alike: the same rotation has an absolute dot product of 1.
MATCHER_P2(SameRotationBy, expected, tolerance,
           fmt::format("is the rotation {} (within {})", ::grell::testing::Describe(expected), tolerance)) {
    *result_listener << "is " << ::grell::testing::Describe(arg);
    // For a unit q against -q the dot product is -1; its absolute value less 1 is 0, a match. A
    // tolerance of 1e-5 lets two unit rotations differ by about half a degree. Length counts as
    // well: twice q gives 2 - 1 = 1 and fails.
    return std::fabs(std::fabs(::grell::Quat::Dot(arg, expected)) - 1.0f) <= tolerance;
}

// Each component within `tolerance` of `expected`.
inline auto Vector2Near(const Vector2& expected, float tolerance = 1e-4f) {
    return Vector2NearBy(expected, tolerance);
}
inline auto Vector3Near(const Vector3& expected, float tolerance = 1e-4f) {
    return Vector3NearBy(expected, tolerance);
}
inline auto SameRotation(const Quaternion& expected, float tolerance = 1e-5f) {
    return SameRotationBy(expected, tolerance);
}

}  // namespace grell::testing
