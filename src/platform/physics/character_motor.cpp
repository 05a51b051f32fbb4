/*
 * Steers a stored velocity towards the input each frame, adds gravity, jumps and pushes, and hands
 * the resulting displacement to the CharacterController on the same object. The flags that Move
 * returns then correct that velocity and set `grounded`, which picks the acceleration and allows a
 * jump in the next frame. Input has to be written before Update runs to count in that frame.
 */
#include "platform/physics/character_motor.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"

namespace grell {
namespace {

constexpr float kImpactDecay = 5.0f;
constexpr float kPushUpShare = 0.3f;

}  // namespace

void to_json(Json& j, const CharacterMotorMovement& m) {
    j = Json{{"maxForwardSpeed", m.maxForwardSpeed},
             {"maxGroundAcceleration", m.maxGroundAcceleration},
             {"maxAirAcceleration", m.maxAirAcceleration},
             {"gravity", m.gravity},
             {"maxFallSpeed", m.maxFallSpeed}};
}
// A key that is absent keeps the value already in `m`, so scene data need name only what differs
// from the defaults.
void from_json(const Json& j, CharacterMotorMovement& m) {
    m.maxForwardSpeed = j.value("maxForwardSpeed", m.maxForwardSpeed);
    m.maxGroundAcceleration = j.value("maxGroundAcceleration", m.maxGroundAcceleration);
    m.maxAirAcceleration = j.value("maxAirAcceleration", m.maxAirAcceleration);
    m.gravity = j.value("gravity", m.gravity);
    m.maxFallSpeed = j.value("maxFallSpeed", m.maxFallSpeed);
}
void to_json(Json& j, const CharacterMotorJumping& m) {
    j = Json{{"enabled", m.enabled}, {"baseHeight", m.baseHeight}};
}
void from_json(const Json& j, CharacterMotorJumping& m) {
    m.enabled = j.value("enabled", m.enabled);
    m.baseHeight = j.value("baseHeight", m.baseHeight);
}

// The direction is not normalised, so its length scales the push: (0, 0, 2) with force 3 adds 6
// along z. The sign of the force is dropped, and pushes add up until they decay.
void CharacterMotor::AddImpact(const Vector3& direction, float force) {
    impact_ += direction * std::fabs(force);
}

// From v² = 2gh: the defaults, height 1 and gravity 20, give √40, about 6.32. Negative settings
// count as 0, which keeps the root real.
float CharacterMotor::JumpSpeed() const {
    return std::sqrt(2.0f * std::max(jumping.baseHeight, 0.0f) * std::max(movement.gravity, 0.0f));
}

void CharacterMotor::Update() {
    auto* controller = gameObject().GetComponent<CharacterController>();
    if (!controller || !controller->isActiveAndEnabled()) return;
    const float dt = engine().clock().deltaTime();
    if (dt <= 0) return;

    // Without control the wanted velocity is zero, so the character brakes at the usual
    // acceleration instead of stopping dead.
    Vector3 input = canControl ? Vec3::ClampMagnitude(inputMoveDirection, 1.0f) : Vec3::Zero;
    Vector3 wanted = input * movement.maxForwardSpeed;
    Vector3 horizontal{velocity_.x, 0, velocity_.z};
    float acceleration = grounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration;
    horizontal = Vec3::MoveTowards(horizontal, Vector3{wanted.x, 0, wanted.z}, acceleration * dt);
    float vertical = velocity_.y;

    if (grounded) {
        vertical = std::min(vertical, 0.0f);
        jumpingNow_ = false;
        if (canControl && inputJump && jumping.enabled) {
            vertical = JumpSpeed();
            jumpingNow_ = true;
            // Leaving the ground here lets gravity act in the take-off frame and skips the
            // press-down below, which would cancel the rise.
            grounded = false;
        }
    }
    if (!grounded) vertical = std::max(vertical - movement.gravity * dt, -movement.maxFallSpeed);
    if (pushUp) vertical += kPushUpShare * JumpSpeed();

    velocity_ = {horizontal.x, vertical, horizontal.z};
    Vector3 move = velocity_ * dt + impact_ * dt;
    // Above length 1 the loss is proportional, below it constant, so the impact reaches exactly
    // zero: at dt 0.02 an impact of 10 loses 1, one of 0.5 loses 0.1.
    impact_ = Vec3::MoveTowards(impact_, Vec3::Zero, kImpactDecay * dt * std::max(1.0f, Vec3::Magnitude(impact_)));

    // On the ground the move presses down a little so the controller keeps its footing.
    if (grounded && move.y <= 0) move.y -= controller->stepOffset;
    // On a ladder the climb moves the character up: the move does not keep it to the ground.
    int flags = controller->Move(move, !onLadder);
    if (!onLadder) grounded = (flags & kCollidedBelow) != 0;
    // Hitting a ceiling ends the rise at once; otherwise the character would hang there until
    // gravity had used up the speed.
    if ((flags & kCollidedAbove) && velocity_.y > 0) velocity_.y = 0;
    if (grounded && velocity_.y < 0) velocity_.y = 0;
}

GRELL_REGISTER(CharacterMotor, Component) {
    b.Field("canControl", &CharacterMotor::canControl);
    b.Field("movement", &CharacterMotor::movement);
    b.Field("jumping", &CharacterMotor::jumping);
}

}  // namespace grell
