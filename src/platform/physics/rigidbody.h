#pragma once
// Rigid bodies moved by the physics service, and fixed joints between them.
//
// A body takes its shape from the first enabled, non-trigger collider on its own object (none: it
// moves but touches nothing). Each fixed step lasts Clock::kFixedDeltaTime = 0.02 s; the force
// modes change the velocity as follows (m = mass):
//   Force          dv = F * 0.02 / m, on the next fixed step
//   Acceleration   dv = F * 0.02,     on the next fixed step
//   Impulse        dv = F / m,        at once
//   VelocityChange dv = F,            at once
// Launch speeds of thrown things depend on these constants; they do not change.
//
// Scene data fields: "mass" (1), "drag" (0), "angularDrag" (0.05), "useGravity" (true),
// "isKinematic" (false), "freezeRotation" (false). FixedJoint: "connectedBody" (a reference),
// "breakForce" (never breaks: the largest float).
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Collider;

inline constexpr float kUnbreakable = std::numeric_limits<float>::max();

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody final : public Component {
    GRELL_COMPONENT(Rigidbody)
public:
    Rigidbody();
    ~Rigidbody() override;
    // How many bodies exist, in play or not, in every engine: with none, no collider has one.
    static std::size_t count();
    // How many bodies were ever made, in every engine: while it stays, no collider gained one.
    static std::uint64_t made();

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& value);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& value);
    void SetMass(float value);
    void SetKinematic(bool value);

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

    // Plumbing for the physics service: the velocities kept while the body is out of play, and
    // the velocity change waiting for the next fixed step.
    void StoreVelocities(const Vector3& linear, const Vector3& angular) {
        velocity_ = linear;
        angularVelocity_ = angular;
    }
    Vector3 storedVelocity() const { return velocity_; }
    Vector3 storedAngularVelocity() const { return angularVelocity_; }
    void TakePendingChange(Vector3& velocityChange) {
        velocityChange = pendingChange_;
        pendingChange_ = {0, 0, 0};
    }

private:
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
    Vector3 pendingChange_{0, 0, 0};
};

// Holds its body to the connected body (or to its place in the world when none) until broken.
class FixedJoint final : public Component {
    GRELL_COMPONENT(FixedJoint)
public:
    FixedJoint();
    ~FixedJoint() override;

    Ref<Rigidbody> connectedBody;
    float breakForce = kUnbreakable;

    void SetConnectedBody(Rigidbody* body);
    // Releases the bodies; the joint stays as a component but holds nothing.
    void Break();
    bool broken() const { return broken_; }

    void OnEnable() override;
    void OnDisable() override;

    // Plumbing for the physics service: builds or drops the Bullet constraint.
    void Rebuild();
    void Release();
    bool CheckBroken();

private:
    void* constraint_ = nullptr;
    bool broken_ = false;
};

}  // namespace grell
