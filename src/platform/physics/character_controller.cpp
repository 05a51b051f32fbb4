/*
 * Moves an upright capsule through the world by sweeping it up, across and then down, sliding
 * along what it meets. Move works on the capsule's centre and writes the transform once, at the
 * end, together with the flags, ground normal and velocity of the move. Whether the capsule ended
 * on ground is remembered between calls: the next Move needs it to snap downhill, and SimpleMove
 * to decide whether the fall speed grows or restarts at zero.
 */
#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace grell {
namespace {

// Bounds the sliding in a corner where each surface pushes towards the other; motion left after
// the last round is dropped.
constexpr int kSlideIterations = 4;
constexpr float kTiny = 1.0e-5f;

}  // namespace

// shape() reads the fields afresh, so each setter stores its value before calling ShapeChanged.
void CharacterController::SetCenter(const Vector3& value) {
    center = value;
    ShapeChanged();
}
void CharacterController::SetHeight(float value) {
    height = value;
    ShapeChanged();
}
void CharacterController::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

ShapeSpec CharacterController::shape() const {
    ShapeSpec s;
    s.kind = ShapeKind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = 1;
    return s;
}

Vector3 CharacterController::WorldCenter() const {
    return transform().TransformPoint(center);
}

// `displacement` is the distance for this call in world axes, not a speed. A move that is too
// short or made while inactive clears the velocity and flags but leaves grounded_ and the ground
// normal as they were.
int CharacterController::Move(const Vector3& displacement, bool snapToGround) {
    Transform& t = transform();
    const float dt = engine().clock().deltaTime();
    if (Vec3::Magnitude(displacement) < minMoveDistance || !isActiveAndEnabled()) {
        velocity_ = {0, 0, 0};
        return flags_ = kCollidedNone;
    }
    Physics& physics = Physics::Of(engine());
    Vector3 scale = t.lossyScale();
    // The same scaling as the capsule case of MakeBulletShape: the wider of x and z for the
    // radius, y for the height. Change both together, or the swept capsule will differ from the
    // built one.
    float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
    float r = radius * across;
    float length = std::max(height * std::fabs(scale.y), 2 * r);
    float straight = length - 2 * r;
    float skin = std::max(skinWidth, 0.001f);
    // Slopes are compared by the upward part of their normal: a limit of 45 degrees gives about
    // 0.707, and a normal with a smaller y is too steep.
    float cosLimit = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * Math::Deg2Rad);
    const GameObject& self = gameObject();

    // Advances `at` as far as the way is free and returns true only on contact; a motion below
    // kTiny does nothing, which also keeps the division by distance sound.
    auto sweep = [&](Vector3& at, const Vector3& motion, Physics::SweepHit& hit) {
        float distance = Vec3::Magnitude(motion);
        if (distance < kTiny) return false;
        Vector3 dir = motion / distance;
        // Sweep a little further so a surface within the skin is found too.
        Vector3 to = at + dir * (distance + skin);
        if (!physics.SweepCapsule(self, r, straight, at, to, hit)) {
            at += motion;
            return false;
        }
        // The fraction covers the lengthened path, so the skin is taken off again: distance 1,
        // skin 0.1 and a hit at 0.5 give 0.55 - 0.1 = 0.45. The lower clamp stops a capsule
        // already within the skin from being pushed backwards.
        float travel = std::clamp(hit.fraction * (distance + skin) - skin, 0.0f, distance);
        at += dir * travel;
        hit.fraction = travel / distance;
        return true;
    };

    // One full try at the move. Flags are only added to, so the caller must pass them cleared;
    // `ground` and `grounded` are set afresh.
    auto attempt = [&](bool allowStep, Vector3& at, int& flags, Vector3& ground, bool& grounded) {
        Vector3 start = at;
        Vector3 horizontal{displacement.x, 0, displacement.z};
        bool moving = Vec3::Magnitude(horizontal) > kTiny;
        float rise = std::max(displacement.y, 0.0f);
        float step = (allowStep && moving && displacement.y <= kTiny) ? std::max(stepOffset, 0.0f) : 0.0f;
        Physics::SweepHit hit;
        // Up: the rise of the move, plus the step height when walking.
        float climbed = 0;
        if (rise + step > kTiny) {
            Vector3 before = at;
            // Only a ceiling that cuts short the requested rise counts as a hit above; one that
            // merely limits the step does not. The height beyond the rise goes into `climbed`, to
            // be given back on the way down.
            if (sweep(at, Vec3::Up * (rise + step), hit) && at.y - before.y < rise - kTiny) flags |= kCollidedAbove;
            climbed = std::max(0.0f, at.y - before.y - rise);
        }
        // Across, sliding along what is met.
        Vector3 remaining = horizontal;
        for (int i = 0; i < kSlideIterations && Vec3::Magnitude(remaining) > kTiny; ++i) {
            Vector3 before = at;
            if (!sweep(at, remaining, hit)) break;
            remaining -= at - before;
            Vector3 n = hit.normal;
            if (n.y >= cosLimit) {
                // A slope that may be walked: follow it.
                remaining -= n * Vec3::Dot(remaining, n);
            } else {
                // Too steep to walk, so the surface is treated as an upright wall: with its normal
                // flattened, sliding cannot gain height.
                Vector3 side = Vec3::Normalized(Vector3{n.x, 0, n.z});
                remaining -= side * Vec3::Dot(remaining, side);
                remaining.y = 0;
                flags |= kCollidedSides;
            }
        }
        // Down: the fall of the move, the step climbed, and a snap to the ground when walking on it.
        float fall = std::max(-displacement.y, 0.0f);
        // grounded_ is still the result of the previous move here, so a capsule already in the air
        // is not snapped, nor is one moving upwards.
        float snap = (snapToGround && grounded_ && displacement.y <= kTiny) ? std::max(stepOffset, 0.0f) : 0.0f;
        float down = climbed + fall + snap;
        grounded = false;
        ground = Vec3::Up;
        if (down > kTiny) {
            Vector3 before = at;
            if (sweep(at, Vec3::Down * down, hit)) {
                // The small slack keeps rounding from rejecting ground exactly at the slope limit.
                if (hit.normal.y >= cosLimit - kTiny) {
                    grounded = true;
                    ground = hit.normal;
                    flags |= kCollidedBelow;
                } else {
                    flags |= kCollidedSides;
                }
            } else {
                // Nothing below within reach: the snap does not pull the capsule down.
                at = before + Vec3::Down * (climbed + fall);
            }
        } else {
            // Standing still: look for the ground within the skin.
            Vector3 probe = at;
            // A copy is swept, so looking for ground does not move the capsule.
            if (sweep(probe, Vec3::Down * skin, hit) && hit.normal.y >= cosLimit - kTiny) {
                grounded = true;
                ground = hit.normal;
                flags |= kCollidedBelow;
            }
        }
        return at.y - start.y;
    };

    Vector3 start = WorldCenter();
    Vector3 at = start;
    int flags = kCollidedNone;
    Vector3 ground;
    bool grounded = false;
    attempt(true, at, flags, ground, grounded);
    // Retries only when no rise was asked for, yet the capsule ended higher, without ground and
    // after touching a side. Position and flags are reset so that nothing of the first try
    // remains.
    if (!grounded && (flags & kCollidedBelow) == 0 && at.y > start.y + kTiny && displacement.y <= kTiny &&
        (flags & kCollidedSides)) {
        // The step led onto something too steep to stand on: move without stepping.
        at = start;
        flags = kCollidedNone;
        attempt(false, at, flags, ground, grounded);
    }
    // Only the difference is applied, which keeps the offset between the object's position and the
    // capsule's centre.
    t.SetPosition(t.position() + (at - start));
    grounded_ = grounded;
    groundNormal_ = ground;
    flags_ = flags;
    // Velocity comes from the distance really covered, so a blocked move reports less than was
    // asked; a zero time step gives zero.
    velocity_ = dt > 0 ? (at - start) / dt : Vector3{0, 0, 0};
    return flags_;
}

bool CharacterController::SimpleMove(const Vector3& speed) {
    const float dt = engine().clock().deltaTime();
    float g = Vec3::Magnitude(Physics::Of(engine()).gravity());
    if (grounded_)
        fallSpeed_ = 0;
    else
        fallSpeed_ += g * dt;
    Move(Vector3{speed.x * dt, -fallSpeed_ * dt, speed.z * dt});
    return grounded_;
}

// Only the settings are registered; the results of a move and the fall speed are not.
GRELL_REGISTER(CharacterController, Collider) {
    b.Field("center", &CharacterController::center);
    b.Field("height", &CharacterController::height);
    b.Field("radius", &CharacterController::radius);
    b.Field("slopeLimit", &CharacterController::slopeLimit);
    b.Field("stepOffset", &CharacterController::stepOffset);
    b.Field("skinWidth", &CharacterController::skinWidth);
    b.Field("minMoveDistance", &CharacterController::minMoveDistance);
}

}  // namespace grell
