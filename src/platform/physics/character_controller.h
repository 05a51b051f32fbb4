#pragma once
// The capsule humanoids and the player move with. It is an upright capsule collider (others meet
// it like any solid collider) that moves only when told: Move slides along what it meets (static
// and dynamic colliders alike), climbs steps up to `stepOffset`, walks slopes up to `slopeLimit`
// degrees and stays on the ground going down them. It is not pushed by gravity unless SimpleMove
// is used.
//
// Scene data fields: "center" [0, 0, 0], "height" (2), "radius" (0.5), "slopeLimit" (45),
// "stepOffset" (0.3), "skinWidth" (0.08), "minMoveDistance" (0), "isTrigger" is ignored.
#include "platform/physics/collider.h"

namespace grell {

// Where the last Move met something.
enum CollisionFlags : int {
    kCollidedNone = 0,
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4,
};

class CharacterController : public Collider {
    GRELL_COMPONENT(CharacterController)
public:
    Vector3 center{0, 0, 0};
    float height = 2.0f;
    float radius = 0.5f;
    float slopeLimit = 45.0f;
    float stepOffset = 0.3f;
    float skinWidth = 0.08f;
    float minMoveDistance = 0.0f;

    void SetCenter(const Vector3& value);
    void SetHeight(float value);
    void SetRadius(float value);

    // Moves by the displacement (world space), sliding along what it meets. Returns the flags.
    // A move without a fall that starts on the ground keeps to the ground (down by up to the step
    // offset) unless `snapToGround` is false (a character climbing a ladder).
    int Move(const Vector3& displacement, bool snapToGround = true);
    // Moves at the speed for this frame (its y is ignored) with gravity; true when grounded.
    bool SimpleMove(const Vector3& speed);

    bool isGrounded() const { return grounded_; }
    int collisionFlags() const { return flags_; }
    // The speed of the last move.
    Vector3 velocity() const { return velocity_; }
    // The normal of the ground under the capsule after the last move.
    Vector3 groundNormal() const { return groundNormal_; }

    ShapeSpec shape() const override;

private:
    // The capsule's centre in world space.
    Vector3 WorldCenter() const;

    bool grounded_ = false;
    int flags_ = kCollidedNone;
    Vector3 velocity_{0, 0, 0};
    Vector3 groundNormal_{0, 1, 0};
    float fallSpeed_ = 0;
};

}  // namespace grell
