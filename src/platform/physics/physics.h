#pragma once
// The physics service of an engine, on Bullet: the world every enabled collider is in, the queries
// (ray casts, sphere overlaps), trigger and collision events, rigid bodies and the layer collision
// matrix.
//
// Queries are synchronous and deterministic: colliders moved since the last query are brought up
// to date first. Ray casts ignore trigger colliders unless asked (QueryTriggers::Collide); a ray
// that starts inside a collider does not hit that collider. Sphere overlaps report every collider,
// triggers included, one entry per collider in creation order.
//
// Each fixed step (Phase::Physics, after the fixed steps of the components) the service moves the
// rigid bodies one step of Clock::kFixedDeltaTime (0.02 s), writes their poses back, then raises
// the trigger events (enter, stay each step while overlapping, exit) and the collision events of
// rigid bodies. Events go to every component of the collider's object (and of its rigid body's
// object), disabled ones too, in collider creation order, over a snapshot: a callback may destroy
// or deactivate either side. A collider that leaves play (disabled, deactivated, destroyed) raises
// its exits at once; one whose volume shrinks to zero or moves out raises them at the next step.
// Trigger events need at least one trigger of the pair; any collider kind counts on the other side.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/engine_service.h"
#include "platform/core/ref.h"
#include "platform/physics/collider.h"

namespace grell {

class Camera;
class FixedJoint;
class GameObject;
class Rigidbody;
class Transform;
struct Ray;

// The tag of the physics service's log lines.
inline constexpr std::string_view kPhysicsLogTag = "physics";

// Every layer but layer 2, the layer of trigger volumes and of what rays never hit.
inline constexpr int kDefaultRaycastLayers = -5;
inline constexpr int kAllLayers = -1;
inline constexpr int kIgnoreRaycastLayer = 2;
// How far ahead of a moving collider its box in the broadphase tree reaches, in halves of its own
// size along each axis it moves (Bullet's prediction; none by default, which puts a walking
// character back into the tree at every step). The tree's boxes only steer the walks: every
// answer comes from the colliders' own bounds and shapes.
inline constexpr float kBroadphasePrediction = 3.0f;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    Ref<Collider> collider;

    // The hit collider's own object (a child head collider's object, not its character).
    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

struct ContactPoint {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};  // pointing towards the receiver
};

// What a collision event tells: the other side, the contacts and the relative velocity.
struct Collision {
    Ref<Collider> collider;    // the other collider
    Ref<Rigidbody> rigidbody;  // the other side's body, none for a plain collider
    Vector3 relativeVelocity{0, 0, 0};
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
    Transform* transform() const;
};

class Physics : public EngineService<Physics> {
public:
    explicit Physics(Engine& engine);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    Engine& engine() const { return engine_; }

    Vector3 gravity() const;
    void SetGravity(const Vector3& value);

    // The layer collision matrix: pairs of ignored layers meet neither in trigger events nor in
    // collisions and character moves. Queries use their own masks.
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    bool LayersCollide(int layer1, int layer2) const { return !GetIgnoreLayerCollision(layer1, layer2); }

    // The nearest hit along the ray within maxDistance (the direction need not be unit length; a
    // zero direction hits nothing).
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Math::Infinity,
                 int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Math::Infinity,
                 int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Math::Infinity,
                 int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // The roots of the colliders a ray from `origin` reaching `reach` could meet (those the mask and
    // trigger choice let rays meet whose bounds come that near), each once, into `out`: a caller
    // that wants only the hits of one character's colliders can leave out a ray towards a
    // character not among them.
    void RootsWithinReach(const Vector3& origin, float reach, std::vector<const Transform*>& out,
                          int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // Whether a collider of `object` itself (one in play that the mask and trigger choice let rays
    // meet) has bounds that come within `reach` of `origin`: when none does, no ray from there
    // that long can meet the object. Brings the colliders up to date as a cast would.
    bool CollidersWithinReach(const GameObject& object, const Vector3& origin, float reach,
                              int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider along the ray, nearest first, one entry per collider.
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Math::Infinity,
                                       int layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // Colliders touching or inside the sphere, triggers included, in creation order.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    // Whether the segment between the points crosses a collider.
    bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask = kDefaultRaycastLayers);

    // A cast from the camera through a screen point in pixels (origin bottom left).
    bool ScreenPointCast(const Camera& camera, const Vector3& screenPoint, RaycastHit& hit,
                         float maxDistance = Math::Infinity, int layerMask = kDefaultRaycastLayers);

    // One fixed step of the world and its events; the engine runs it after each fixed step.
    void Simulate();
    // Brings every collider in play up to its object's pose (queries do it when something moved).
    void SyncColliders();
    // How the trigger pass finds each trigger's candidates: kept from pass to pass and updated by
    // the colliders that moved, with quiet pairs left at rest (the default), or asked of the
    // broadphase for every trigger at every pass with every pair told at every pass (the plain
    // way, which tests and benchmarks hold the first to). Both raise the same events.
    enum class TriggerCandidates { Kept, Queried };
    void SetTriggerCandidates(TriggerCandidates how);

    // Plumbing for the physics components.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void ShapeChanged(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // A rebuilt body or collider shape of this object (its filters depend on having a body).
    void BodyChanged(GameObject& object);
    void AddJoint(FixedJoint& joint);
    void RemoveJoint(FixedJoint& joint);
    void* world() const;                            // the Bullet world (btDiscreteDynamicsWorld)
    void* bulletBody(const Rigidbody& body) const;  // its btRigidBody while in play, else none
    // The first solid collider a capsule meets moving from `from` to `to` (centres of the capsule,
    // upright, `radius`, straight part of `straight` length); `self`'s object is passed through,
    // as are surfaces the capsule moves away from. Fraction of the way in `fraction`.
    struct SweepHit {
        float fraction = 1;
        Vector3 normal{0, 1, 0};
        Vector3 point{0, 0, 0};
        Ref<Collider> collider;
    };
    bool SweepCapsule(const GameObject& self, float radius, float straight, const Vector3& from, const Vector3& to,
                      SweepHit& hit);
    int colliderCount() const;

    struct Impl;

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace grell
