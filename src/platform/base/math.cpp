#include "platform/base/math.h"

#include <algorithm>
#include <climits>

namespace grell {

Color Color::Lerp(const Color& from, const Color& to, float t) {
    t = Math::Clamp01(t);
    return Color{Math::LerpUnclamped(from.r, to.r, t), Math::LerpUnclamped(from.g, to.g, t),
                 Math::LerpUnclamped(from.b, to.b, t), Math::LerpUnclamped(from.a, to.a, t)};
}

namespace Math {
namespace {

// Float to int conversion that saturates instead of being undefined: out-of-range values give the
// nearest int limit, NaN gives 0.
int SaturatingInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value < -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

bool Approximately(float a, float b) {
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float Sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

// nearbyint uses the current rounding mode, which is round-half-to-even unless someone changes it.
float Round(float value) {
    return std::nearbyint(value);
}

int RoundToInt(float value) {
    return SaturatingInt(std::nearbyint(value));
}

int FloorToInt(float value) {
    return SaturatingInt(std::floor(value));
}

int CeilToInt(float value) {
    return SaturatingInt(std::ceil(value));
}

int TruncToInt(float value) {
    return SaturatingInt(value);
}

}  // namespace Math

namespace Vec3 {

float Angle(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denominator < 1e-15f) return 0.0f;
    const float cosine = Math::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * Math::Rad2Deg;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Math::Clamp01(t));
}

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    const Vector3 difference = target - current;
    const float distance = Magnitude(difference);
    if (distance <= maxDelta || distance == 0.0f) return target;
    return current + difference / distance * maxDelta;
}

Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqr = SqrMagnitude(v);
    if (sqr <= maxLength * maxLength) return v;
    return v / std::sqrt(sqr) * maxLength;
}

Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    const float sqr = SqrMagnitude(planeNormal);
    if (sqr < std::numeric_limits<float>::epsilon()) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqr);
}

}  // namespace Vec3

namespace Quat {
namespace {

float WrapDegrees(float degrees) {
    float wrapped = Math::Repeat(degrees, 360.0f);
    // Repeat can land on 360 itself when a tiny negative angle rounds up.
    if (wrapped >= 360.0f) wrapped = 0.0f;
    return wrapped;
}

}  // namespace

Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

namespace {

// glm::angleAxis for a unit axis, without the sine and cosine of a zero angle: those are the
// zero itself (of its sign) and one, so the result is the same bit for bit. Most turns the game
// asks for are about one axis.
Quaternion AxisTurn(float radians, const Vector3& axis) {
    const float half = radians * 0.5f;
    if (half == 0.0f) return Quaternion(1.0f, axis * half);
    return Quaternion(std::cos(half), axis * std::sin(half));
}

}  // namespace

Quaternion Euler(float x, float y, float z) {
    // The axes are unit vectors already: AngleAxis would hand them on unchanged.
    return AxisTurn(y * Math::Deg2Rad, Vec3::Up) * AxisTurn(x * Math::Deg2Rad, Vec3::Right) *
           AxisTurn(z * Math::Deg2Rad, Vec3::Forward);
}

// With R = Ry * Rx * Rz the columns of R are the rotated axes:
//   forward = (cos x sin y, -sin x, cos x cos y), right.y = sin z cos x, up.y = cos z cos x.
// When forward is straight up or down (cos x = 0) only y - z (or y + z) is defined; z is then 0
// and y comes from the right axis, (cos y, 0, -sin y).
Vector3 EulerAngles(const Quaternion& q) {
    const glm::mat3 m = glm::mat3_cast(Normalize(q));
    const Vector3 right = m[0];
    const Vector3 up = m[1];
    const Vector3 forward = m[2];
    const float horizontal = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    const float x = std::atan2(-forward.y, horizontal);
    float y;
    float z;
    if (horizontal > 1e-6f) {
        y = std::atan2(forward.x, forward.z);
        z = std::atan2(right.y, up.y);
    } else {
        y = std::atan2(-right.z, right.x);
        z = 0.0f;
    }
    return Vector3{WrapDegrees(x * Math::Rad2Deg), WrapDegrees(y * Math::Rad2Deg), WrapDegrees(z * Math::Rad2Deg)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 unit = Vec3::Normalized(axis);
    if (unit == Vec3::Zero) return Identity();
    return glm::angleAxis(degrees * Math::Deg2Rad, unit);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 z = Vec3::Normalized(forward);
    if (z == Vec3::Zero) return Identity();
    const Vector3 x = Vec3::Normalized(Vec3::Cross(up, z));
    // An up parallel to forward leaves the roll undefined: take the shortest turn to forward.
    if (x == Vec3::Zero) return FromToRotation(Vec3::Forward, z);
    const Vector3 y = Vec3::Cross(z, x);
    return Normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
    // Rounding leaves the dot of two equal rotations just under 1, which acos would turn into a
    // few hundredths of a degree.
    if (dot > 1.0f - 1e-6f) return 0.0f;
    return 2.0f * std::acos(dot) * Math::Rad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Math::Clamp01(t));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // glm::slerp takes the shorter arc and falls back to a linear blend for nearly equal inputs.
    return Normalize(glm::slerp(Normalize(a), Normalize(b), t));
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Math::Clamp01(t);
    const Quaternion target = Dot(a, b) < 0.0f ? -b : b;
    return Normalize(a * (1.0f - t) + target * t);
}

Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 f = Vec3::Normalized(from);
    const Vector3 t = Vec3::Normalized(to);
    if (f == Vec3::Zero || t == Vec3::Zero) return Identity();
    const float cosine = Vec3::Dot(f, t);
    if (cosine >= 1.0f - 1e-6f) return Identity();
    if (cosine <= -1.0f + 1e-6f) {
        // Opposite directions: half a turn about any axis perpendicular to from.
        Vector3 axis = Vec3::Cross(Vec3::Up, f);
        if (Vec3::SqrMagnitude(axis) < 1e-6f) axis = Vec3::Cross(Vec3::Right, f);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 axis = Vec3::Cross(f, t);
    return Normalize(Quaternion{1.0f + cosine, axis.x, axis.y, axis.z});
}

}  // namespace Quat

}  // namespace grell
