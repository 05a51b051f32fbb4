#pragma once
// Vector, rotation and scalar helpers of the engine, in the game's conventions: left-handed, Y up,
// +Z forward, +X right; angles in degrees; Euler angles applied Z, then X, then Y
// (q = qY * qX * qZ). Everything is single precision on purpose: gameplay numbers such as
// TruncToInt(90 * 1.3f) == 116 depend on it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>

namespace grell {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;  // note: glm::quat(w, x, y, z)

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    friend bool operator==(const Color&, const Color&) = default;

    // Component-wise blend, t clamped to [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t);

    static const Color White;
    static const Color Black;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;
    static const Color Clear;
    static const Color Gray;
};

inline constexpr Color Color::White{1, 1, 1, 1};
inline constexpr Color Color::Black{0, 0, 0, 1};
inline constexpr Color Color::Red{1, 0, 0, 1};
inline constexpr Color Color::Green{0, 1, 0, 1};
inline constexpr Color Color::Blue{0, 0, 1, 1};
inline constexpr Color Color::Yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color Color::Clear{0, 0, 0, 0};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f, 1};

namespace Math {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float: "x < Epsilon" means x is zero or negative.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

inline float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}
inline float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}
// t clamped to [0, 1]
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// t wrapped into [0, length).
float Repeat(float t, float length);
// t bounced back and forth between 0 and length.
float PingPong(float t, float length);
// Shortest signed difference target - current in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float MoveTowards(float current, float target, float maxDelta);
float MoveTowardsAngle(float current, float target, float maxDelta);
float LerpAngle(float a, float b, float t);
// Equal within a relative tolerance of 1e-6 (and an absolute one near zero).
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float value);
// Round to nearest, halves to even: 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
float Round(float value);
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);
int TruncToInt(float value);  // toward zero

}  // namespace Math

namespace Vec3 {

inline constexpr Vector3 Zero{0, 0, 0};
inline constexpr Vector3 One{1, 1, 1};
inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Back{0, 0, -1};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Down{0, -1, 0};
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Left{-1, 0, 0};

inline float SqrMagnitude(const Vector3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
inline float Magnitude(const Vector3& v) {
    return std::sqrt(SqrMagnitude(v));
}
// Unit vector of v; zero when |v| < 1e-5.
inline Vector3 Normalized(const Vector3& v) {
    const float magnitude = Magnitude(v);
    if (magnitude < 1e-5f) return Zero;
    return v / magnitude;
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return Magnitude(a - b);
}
inline float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3 Cross(const Vector3& a, const Vector3& b) {
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Unsigned angle in degrees; 0 when either vector is zero.
float Angle(const Vector3& from, const Vector3& to);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped to [0, 1]
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
inline Vector3 Scale(const Vector3& a, const Vector3& b) {
    return Vector3{a.x * b.x, a.y * b.y, a.z * b.z};
}

}  // namespace Vec3

namespace Quat {

inline Quaternion Identity() {
    return Quaternion{1, 0, 0, 0};
}
// Rotation by Euler angles in degrees: z about Forward, then x about Right, then y about Up.
Quaternion Euler(const Vector3& degrees);
Quaternion Euler(float x, float y, float z);
// The Euler angles of q in degrees, each in [0, 360); Euler(EulerAngles(q)) == q.
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible; identity for
// a zero forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::Up);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);  // t clamped to [0, 1]
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
// Normalised linear blend along the shorter arc, t clamped to [0, 1].
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Inverse(const Quaternion& q);
inline float Dot(const Quaternion& a, const Quaternion& b) {
    return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
}
// Turns from towards to by at most maxDegrees.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
// The shortest rotation taking direction `from` to direction `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
// Unit quaternion of q; identity for a zero quaternion.
inline Quaternion Normalize(const Quaternion& q) {
    const float length = std::sqrt(Dot(q, q));
    if (length < 1e-8f) return Identity();
    return Quaternion{q.w / length, q.x / length, q.y / length, q.z / length};
}

}  // namespace Quat

}  // namespace grell
