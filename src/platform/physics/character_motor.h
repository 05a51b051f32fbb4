#pragma once
// Turns movement input into walking, jumping, falling and ladder climbing through the object's
// CharacterController, once per frame. Other components write the input (`inputMoveDirection` in
// world space, `inputJump`) and switch `canControl`; hazards add impacts and the push-up.
//
// Per frame: the wanted horizontal velocity is inputMoveDirection x movement.maxForwardSpeed
// (length at most 1; none while !canControl), reached at most at maxGroundAcceleration (on the
// ground) or maxAirAcceleration (in the air) per second. Gravity pulls at movement.gravity up to
// movement.maxFallSpeed. A jump starts on the ground when inputJump is set and jumping.enabled,
// at the speed that reaches jumping.baseHeight. While pushUp is set, 0.3 of that take-off speed is
// added upwards each frame. Impacts decay by 5 per second.
//
// Scene data fields: "canControl", "movement": {"maxForwardSpeed", "gravity", "maxFallSpeed", ...},
// "jumping": {"enabled", "baseHeight"}.
#include "platform/base/json.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class CharacterController;

struct CharacterMotorMovement {
    float maxForwardSpeed = 6.0f;
    float maxGroundAcceleration = 30.0f;
    float maxAirAcceleration = 20.0f;
    float gravity = 20.0f;
    float maxFallSpeed = 20.0f;
};
void to_json(Json& j, const CharacterMotorMovement& m);
void from_json(const Json& j, CharacterMotorMovement& m);

struct CharacterMotorJumping {
    bool enabled = true;
    float baseHeight = 1.0f;
};
void to_json(Json& j, const CharacterMotorJumping& m);
void from_json(const Json& j, CharacterMotorJumping& m);

class CharacterMotor final : public Component {
    GRELL_COMPONENT(CharacterMotor)
public:
    bool canControl = true;
    Vector3 inputMoveDirection{0, 0, 0};
    bool inputJump = false;
    bool grounded = false;
    bool onLadder = false;
    bool pushUp = false;
    CharacterMotorMovement movement;
    CharacterMotorJumping jumping;

    // Whether there is movement input.
    bool HasMoveInput() const { return Vec3::SqrMagnitude(inputMoveDirection) > 1.0e-8f; }
    // A push the character takes over the following frames (a blast).
    void AddImpact(const Vector3& direction, float force);
    Vector3 velocity() const { return velocity_; }
    void SetVelocity(const Vector3& value) { velocity_ = value; }
    bool jumpingNow() const { return jumpingNow_; }
    // The take-off speed of a jump of the base height.
    float JumpSpeed() const;

    void Update() override;

private:
    Vector3 velocity_{0, 0, 0};
    Vector3 impact_{0, 0, 0};
    bool jumpingNow_ = false;
};

}  // namespace grell
