/*
 * Carries motion between the components and their Bullet bodies, and welds bodies together with
 * constraints. While a body is in play its velocity is read from Bullet; otherwise the stored copy
 * answers, so a value set early is not lost. Continuous forces gather in a pending change for the
 * next fixed step, while impulses go straight into the velocity. A joint builds its constraint
 * from the poses of the moment and drops it when it is rebuilt, broken or disabled.
 */
#include "platform/physics/rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/physics/bullet_shapes.h"
#include "platform/physics/physics.h"

namespace grell {
namespace {

// Null means the body is out of play or the engine has no physics service; callers then fall back
// on the stored values.
btRigidBody* BodyOf(const Rigidbody& body) {
    if (!body.isActiveAndEnabled()) return nullptr;
    Physics* physics = body.engine().Service<Physics>();
    return physics ? static_cast<btRigidBody*>(physics->bulletBody(body)) : nullptr;
}

}  // namespace

Vector3 Rigidbody::velocity() const {
    if (btRigidBody* b = BodyOf(*this)) return FromBt(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& value) {
    velocity_ = value;
    // A kinematic body keeps the value in its stored copy only, and Bullet is not told.
    if (btRigidBody* b = BodyOf(*this); b && !isKinematic) b->setLinearVelocity(ToBt(value));
}

Vector3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = BodyOf(*this)) return FromBt(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    angularVelocity_ = value;
    if (btRigidBody* b = BodyOf(*this); b && !isKinematic) b->setAngularVelocity(ToBt(value));
}

void Rigidbody::SetMass(float value) {
    mass = value;
}

void Rigidbody::SetKinematic(bool value) {
    isKinematic = value;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (isKinematic) return;
    // A mass of zero or less becomes a tiny positive one, so nothing below divides by zero.
    const float m = mass > 0 ? mass : 1.0e-7f;
    constexpr float dt = Clock::kFixedDeltaTime;
    switch (mode) {
        // Calls add up until the step takes them: at mass 2, two forces of 10 leave 2 * 10 * 0.02
        // / 2 = 0.2 pending. SetVelocity does not clear this sum.
        case ForceMode::Force: pendingChange_ += force * (dt / m); break;
        case ForceMode::Acceleration: pendingChange_ += force * dt; break;
        case ForceMode::Impulse: SetVelocity(velocity() + force / m); break;
        case ForceMode::VelocityChange: SetVelocity(velocity() + force); break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(transform().TransformDirection(force), mode);
}

namespace {
std::size_t bodyCount = 0;
// Only grows. The live count alone would miss one body destroyed and another made between two
// looks.
std::uint64_t bodiesMade = 0;
}  // namespace

Rigidbody::Rigidbody() {
    ++bodyCount;
    ++bodiesMade;
}
Rigidbody::~Rigidbody() {
    --bodyCount;
}
std::size_t Rigidbody::count() {
    return bodyCount;
}
std::uint64_t Rigidbody::made() {
    return bodiesMade;
}

void Rigidbody::OnEnable() {
    Physics::Of(engine()).AddBody(*this);
}

void Rigidbody::OnDisable() {
    Physics::Of(engine()).RemoveBody(*this);
}

GRELL_REGISTER(Rigidbody, Component) {
    b.Field("mass", &Rigidbody::mass);
    b.Field("drag", &Rigidbody::drag);
    b.Field("angularDrag", &Rigidbody::angularDrag);
    b.Field("useGravity", &Rigidbody::useGravity);
    b.Field("isKinematic", &Rigidbody::isKinematic);
    b.Field("freezeRotation", &Rigidbody::freezeRotation);
}

// --- fixed joint --------------------------------------------------------------------

FixedJoint::FixedJoint() = default;

FixedJoint::~FixedJoint() {
    // The constraint belongs to the world, which drops it on OnDisable.
}

void FixedJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody = body;
    // A disabled joint just remembers the body, and OnEnable builds the constraint later.
    if (isActiveAndEnabled() && !broken_) Rebuild();
}

void FixedJoint::Break() {
    // Nothing in this class clears the flag, so disabling and enabling the joint does not mend it.
    broken_ = true;
    Release();
}

void FixedJoint::OnEnable() {
    Physics::Of(engine()).AddJoint(*this);
    Rebuild();
}

void FixedJoint::OnDisable() {
    Release();
    Physics::Of(engine()).RemoveJoint(*this);
}

void FixedJoint::Release() {
    if (!constraint_) return;
    auto* constraint = static_cast<btTypedConstraint*>(constraint_);
    // The world holds a plain pointer to the constraint, so it must let go before the delete.
    if (Physics* physics = engine().Service<Physics>())
        static_cast<btDiscreteDynamicsWorld*>(physics->world())->removeConstraint(constraint);
    delete constraint;
    constraint_ = nullptr;
}

void FixedJoint::Rebuild() {
    // Comes before the checks, so an early return leaves no constraint to a former body.
    Release();
    if (broken_ || !isActiveAndEnabled()) return;
    Physics& physics = Physics::Of(engine());
    auto* own = gameObject().GetComponent<Rigidbody>();
    if (!own) {
        Log::Error("FixedJoint on '" + name() + "' needs a Rigidbody on its object", kPhysicsLogTag);
        return;
    }
    auto* a = static_cast<btRigidBody*>(physics.bulletBody(*own));
    if (!a) return;
    Rigidbody* other = connectedBody.Get();
    btRigidBody* b = other ? static_cast<btRigidBody*>(physics.bulletBody(*other)) : nullptr;
    // Without this return, a joint whose connected body is out of play would be pinned to the
    // world instead.
    if (other && !b) return;
    // Frames that keep the present relative pose of the objects (a body moved by code this frame
    // has not been told yet).
    auto poseOf = [](const Component& c) {
        return btTransform(ToBt(c.transform().rotation()), ToBt(c.transform().position()));
    };
    btTransform worldA = poseOf(*own);
    btTransform frameInA = btTransform::getIdentity();
    btTypedConstraint* constraint = nullptr;
    if (b) {
        // B's pose times this frame gives A's pose, so the joint starts without a jerk: with A at
        // x = 5 and B at x = 2, both unrotated, the frame sits at x = 3.
        btTransform frameInB = poseOf(*other).inverse() * worldA;
        constraint = new btFixedConstraint(*a, *b, frameInA, frameInB);
    } else {
        constraint = new btFixedConstraint(*a, btTypedConstraint::getFixedBody(), frameInA, worldA);
    }
    // Bullet compares impulses, not forces, so a break force of 100 becomes 100 * 0.02 = 2 per
    // step. The true passed below turns off collisions between the two joined bodies.
    if (breakForce < kUnbreakable) constraint->setBreakingImpulseThreshold(breakForce * Clock::kFixedDeltaTime);
    static_cast<btDiscreteDynamicsWorld*>(physics.world())->addConstraint(constraint, true);
    constraint_ = constraint;
}

bool FixedJoint::CheckBroken() {
    if (!constraint_ || broken_) return broken_;
    // Bullet switches a constraint off once its impulse passes the threshold; that is noticed only
    // when this is called.
    if (!static_cast<btTypedConstraint*>(constraint_)->isEnabled()) Break();
    return broken_;
}

GRELL_REGISTER(FixedJoint, Component) {
    b.Field("connectedBody", &FixedJoint::connectedBody);
    b.Field("breakForce", &FixedJoint::breakForce);
}

}  // namespace grell
