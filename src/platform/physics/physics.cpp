#include "platform/physics/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>

#include <fmt/format.h>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/bullet_shapes.h"
#include "platform/physics/overlap_tests.h"
#include "platform/physics/ray_queries.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/camera.h"

namespace grell {

// --- hits and collisions ----------------------------------------------------------

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}
Transform* RaycastHit::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}
Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.Get();
    return c ? c->attachedRigidbody() : nullptr;
}
GameObject* Collision::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    Collider* c = collider.Get();
    return c ? &c->transform() : nullptr;
}

// --- the world --------------------------------------------------------------------

namespace {

constexpr int kGroupCollider = 1;
constexpr int kGroupBody = 2;
constexpr int kKindCollider = 1;
constexpr int kKindBody = 2;
// Bullet cannot take an endless ray.
constexpr float kLongestRay = 1.0e6f;
// How far past its broadphase box a ray can meet a collider, with room to spare.
constexpr float kRayBoxRoom = 0.5f;
// How far past the swept bounds a remembered capsule sweep still looks for colliders that changed.
constexpr float kSweepBoundsPad = 0.01f;
// How far around a trigger's bounds the colliders near it are kept (a walking character's body
// volume finds them again about every tenth step).
constexpr float kTriggerRegionPad = 1.0f;
// Up to this many colliders whose bounds moved since the last pass, a still trigger looks at each
// of them, four at a time; past it (a crowd on the move) it looks only at those whose bounds reach
// across its region's stretch of the x axis, found in the moved colliders sorted by their lowest x.
constexpr std::size_t kMovedForMask = 64;
static_assert(kMovedForMask <= 64 && kMovedForMask % 4 == 0,
              "the trigger pass marks the near ones in one 64-bit word, four at a time");
// How deep two shapes must meet for a trigger pair to count: touching faces do not overlap.
constexpr float kOverlapDepth = 1.0e-4f;
// A trigger pair's answer that holds as well at this much less and this much more depth is steady:
// it stays while the pair keeps its shapes and its relative pose moves no point of them by half as
// much (a character's body volume and its own head collider move as one). Far above the rounding of
// the poses, far below anything a player could see.
constexpr float kSteadyAnswerMargin = 1.0e-3f;

using PairKey = std::pair<std::uint64_t, std::uint64_t>;

PairKey KeyOf(std::uint64_t a, std::uint64_t b) {
    return a < b ? PairKey{a, b} : PairKey{b, a};
}

// Bullet's world, whose step looks at its bodies alone where Bullet's own walks over every
// collision object: the bounds of the active ones are brought up to date (colliders never are
// active: they sleep from the moment they join the world and their bounds are kept as they move),
// and the kinematic ones keep their state for their velocities. The bodies are met in the order of
// the world's own list, as Bullet's walk meets them. Kinematic bodies are static by Bullet's lists
// (a body of no mass), so the bodies are kept here.
class BodiesWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body) override {
        btDiscreteDynamicsWorld::addRigidBody(body);
        bodies_.push_back(body);
    }
    void addRigidBody(btRigidBody* body, int group, int mask) override {
        btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
        bodies_.push_back(body);
    }
    void removeRigidBody(btRigidBody* body) override {
        std::erase(bodies_, body);
        btDiscreteDynamicsWorld::removeRigidBody(body);
    }
    void updateAabbs() override {
        if (m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
        InWorldOrder();
        for (btRigidBody* body : ordered_)
            if (body->isActive()) updateSingleAabb(body);
    }
    void saveKinematicState(btScalar timeStep) override {
        InWorldOrder();
        for (btRigidBody* body : ordered_)
            if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
                body->saveKinematicState(timeStep);
    }

private:
    void InWorldOrder() {
        ordered_ = bodies_;
        std::sort(ordered_.begin(), ordered_.end(), [](const btRigidBody* a, const btRigidBody* b) {
            return a->getWorldArrayIndex() < b->getWorldArrayIndex();
        });
    }
    std::vector<btRigidBody*> bodies_, ordered_;
};

// Every event call runs under the engine's guard: a throw ends only that call.
template <class Fn>
void CallHook(Component& c, const char* hook, Fn&& fn) {
    Guarded([&] { return fmt::format("{}.{} on '{}'", c.ClassName(), hook, c.name()); }, std::forward<Fn>(fn));
}

}  // namespace

struct ColliderRecord {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's own, for its whole life
    std::uint64_t order = 0;
    btCollisionObject object;
    BulletShape shape;
    ShapeSpec spec;
    Vector3 scale{1, 1, 1};
    bool built = false;
    bool inWorld = false;
    bool trigger = false;
    bool ownedByBody = false;
    // Whether its broadphase bounds were last found from its pose as it is placed now (a sphere
    // turning about its centre keeps them), not only given when it came into play.
    bool boundsAtCentre = false;
    std::uint64_t stamp = 0;  // the transform's world pose stamp when last synced
    // The same as the look for moved colliders last saw it (never newer than `stamp`: at worst one
    // more refresh), the root it is filed under for that look, and whether that look has it
    // already.
    std::uint64_t seenStamp = 0;
    const Transform* filedRoot = nullptr;
    bool queued = false;
    Vector3 position{0, 0, 0};  // the object's world pose last written to Bullet
    Quaternion rotation{1, 0, 0, 0};
    // When the shape, pose or filtering last changed (a number of the world's change counter).
    std::uint64_t changed = 0;
    // The same, leaving out the turns of a sphere about its centre, which change none of its
    // overlaps (a spinning pick-up on the ground).
    std::uint64_t overlapChanged = 0;
    // When the shape was last built, and how far any point of its core lies from the origin of
    // its frame (endless for a mesh, whose trigger answers never count as steady).
    std::uint64_t shapeChanged = 0;
    btScalar coreReach = 0;
    // A trigger's candidates: every other collider in play whose broadphase bounds meet the
    // trigger's bounds, each with its overlap test by the overlap change numbers of both (a pair
    // where neither side changed keeps its answer: static volumes on static geometry cost nothing
    // after the first test). Not yet tested while `tested` is false.
    struct PairAnswer {
        ColliderRecord* other = nullptr;
        std::uint64_t selfChanged = 0;
        std::uint64_t otherChanged = 0;
        bool overlaps = false;
        bool tested = false;
        // The shapes and the other's pose in the trigger's frame the answer was found for, and
        // whether it was steady there.
        std::uint64_t selfShape = 0, otherShape = 0;
        btTransform relative = btTransform::getIdentity();
        bool steady = false;
        // A primitive against a mesh: the mesh's triangles near the primitive, for the mesh shape
        // built at `nearbyMesh`.
        std::shared_ptr<NearbyTriangles> nearby = nullptr;
        std::uint64_t nearbyMesh = 0;
        // A pair nobody can hear (`Silent`) is passed over untested, keeping the poses of the pass
        // that last did: should it be heard again, or leave play, whether it met then is found
        // from them (or was found before a shape of it was rebuilt: `pendingResolved`).
        bool pending = false;
        bool pendingResolved = false;
        bool pendingMet = false;
        btTransform pendingSelf = btTransform::getIdentity(), pendingOther = btTransform::getIdentity();
        // A pair at rest: told of its enter, met at the last pass as at the one before, with nobody
        // on either side to hear its stays (a rain volume over the map's still geometry). It is
        // left out of the pass's list of pairs and of its events while that holds; the pass that
        // finds it no longer does puts it back on the last pass's list first (`Wake`), so the
        // events from there on are those of a pair that was never left out.
        bool still = false;
        // The other side of a pair at rest is moved by a body of another object, or not, as found
        // for this world pose stamp of it (a new parent shows there) while the bodies were these.
        std::uint64_t unheardStamp = ~0ull, unheardMade = 0;
        std::size_t unheardBodies = 0;
        // The pass's `restSeal` when the pair at rest was last looked at whole.
        std::uint64_t restSeal = 0;
    };
    std::vector<PairAnswer> pairAnswers;
    // The colliders near a trigger are those whose broadphase bounds meet a region around the
    // trigger's bounds; its candidates are those among them whose bounds meet its own. The near
    // ones are kept from pass to pass, updated by the colliders whose bounds moved, while the
    // trigger stays inside the region: the pass and world's candidate epoch they are as of, and
    // the region.
    std::uint64_t candidatesPass = ~0ull;
    std::uint64_t candidatesEpoch = ~0ull;
    btVector3 regionMin{0, 0, 0}, regionMax{0, 0, 0};
    // The trigger's own bounds, for its overlap change number `boundsFor`.
    std::uint64_t boundsFor = ~0ull;
    btVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
    // Whether it is on the world's list of colliders whose bounds moved since the last pass, and
    // its bounds at that pass (none if it was not in play).
    bool boundsMoved = false;
    bool hadBounds = false;
    btVector3 lastMin{0, 0, 0}, lastMax{0, 0, 0};
    // Its collider's attached body as found for this line of ancestors (parent first) while no
    // body was made since `bodyMade`: the answer holds while the line is the same (a new object
    // in it could only bring a body made later) and the body found still is.
    bool bodyKnown = false;
    bool hadBody = false;
    Ref<Rigidbody> body;
    std::uint64_t bodyMade = 0;
    std::vector<const Transform*> line;
    // Whether a body moves it, as of a bodies version and a world pose stamp.
    bool ownedNow = false;
    std::uint64_t ownedAsOf = ~0ull;
    std::uint64_t ownedStamp = ~0ull;

    int layer() const { return collider->gameObject().layer(); }
};

struct BodyRecord {
    Rigidbody* body = nullptr;
    std::unique_ptr<btRigidBody> rigid;
    BulletShape shape;
    std::unique_ptr<btCompoundShape> compound;
    Ref<Collider> shapeSource;
    ShapeSpec spec;
    Vector3 scale{1, 1, 1};
    bool hasSource = false;
    Vector3 writtenPosition{0, 0, 0};
    Quaternion writtenRotation{1, 0, 0, 0};
    bool kinematic = false;
    float mass = 1;
    bool dirty = true;

    int layer() const { return body->gameObject().layer(); }
};

struct Physics::Impl {
    explicit Impl(Physics& owner) : owner(owner) {
        dispatcher = std::make_unique<btCollisionDispatcher>(&configuration);
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<BodiesWorld>(dispatcher.get(), broadphase.get(), solver.get(), &configuration);
        world->setGravity(btVector3(0, -9.81f, 0));
        world->setForceUpdateAllAabbs(false);
        // Colliders never pair with colliders (see their masks): without bodies there is nothing
        // for the broadphase to pair at each move.
        broadphase->m_deferedcollide = true;
        // A moving collider's box in the broadphase tree reaches ahead of it (see the constant): it is
        // put back into the tree every few steps, not at each step.
        broadphase->m_prediction = kBroadphasePrediction;
        filter.impl = this;
        world->getPairCache()->setOverlapFilterCallback(&filter);
        for (auto& row : layerMasks) row = ~0u;
    }
    ~Impl() {
        for (auto& [order, record] : colliders)
            if (record->inWorld) world->removeCollisionObject(&record->object);
        for (auto& [body, record] : bodies)
            if (record->rigid) world->removeRigidBody(record->rigid.get());
        world.reset();
    }

    struct LayerFilter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
            if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
                !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
                return false;
            return impl->LayersMeet(static_cast<const btCollisionObject*>(a->m_clientObject),
                                    static_cast<const btCollisionObject*>(b->m_clientObject));
        }
    };

    static int LayerOf(const btCollisionObject* object) {
        if (object->getUserIndex() == kKindCollider)
            return static_cast<const ColliderRecord*>(object->getUserPointer())->layer();
        return static_cast<const BodyRecord*>(object->getUserPointer())->layer();
    }
    bool LayersMeet(const btCollisionObject* a, const btCollisionObject* b) const {
        int la = LayerOf(a), lb = LayerOf(b);
        return (layerMasks[la] >> lb) & 1u;
    }

    // --- colliders --------------------------------------------------------------------

    void Add(Collider& c) {
        if (byCollider.count(&c)) return;
        auto record = std::make_unique<ColliderRecord>();
        record->collider = &c;
        record->transform = &c.transform();
        record->order = c.creationOrder();
        record->object.setUserPointer(record.get());
        record->object.setUserIndex(kKindCollider);
        ColliderRecord* raw = record.get();
        byCollider[&c] = raw;
        auto at =
            std::upper_bound(ordered.begin(), ordered.end(), raw,
                             [](const ColliderRecord* x, const ColliderRecord* y) { return x->order < y->order; });
        // Seen stamp 0: the next look at moves refreshes it (a no-op once it is up to date).
        ordered.insert(at, raw);
        File(*raw);
        colliders[record->order] = std::move(record);
        Refresh(*raw, true);
        ++version;
    }

    void Remove(Collider& c) {
        auto it = byCollider.find(&c);
        if (it == byCollider.end()) return;
        ColliderRecord* record = it->second;
        ++removals;
        if (record->inWorld) {
            world->removeCollisionObject(&record->object);
            ++candidatesEpoch;
        }
        if (record->boundsMoved) std::erase(boundsMovedList, record);
        byCollider.erase(it);
        std::uint64_t order = record->order;
        auto at = std::find(ordered.begin(), ordered.end(), record);
        if (at != ordered.end()) ordered.erase(at);
        Unfile(*record);
        // Exits at once, while the collider still exists: of its pairs, and of its pending pairs
        // that met at their last pass (found while both records are there).
        std::vector<std::pair<PairKey, std::pair<Ref<Collider>, Ref<Collider>>>> exitsByKey;
        auto endPending = [&](ColliderRecord& self, ColliderRecord::PairAnswer& answer) {
            if (const auto met = EndPendingMet(self, answer))
                exitsByKey.push_back(
                    {KeyOf(met->first->order, met->second->order), {met->first->collider, met->second->collider}});
        };
        // A pair at rest is on no list: its exit comes from its answer.
        auto endStill = [&](ColliderRecord& self, ColliderRecord::PairAnswer& answer) {
            if (!answer.still) return;
            answer.still = false;
            const auto [first, second] = InOrder(self, *answer.other);
            exitsByKey.push_back({KeyOf(first->order, second->order), {first->collider, second->collider}});
        };
        for (ColliderRecord::PairAnswer& answer : record->pairAnswers) {
            endPending(*record, answer);
            endStill(*record, answer);
        }
        for (ColliderRecord* q : ordered)
            for (ColliderRecord::PairAnswer& answer : q->pairAnswers)
                if (answer.other == record) {
                    endPending(*q, answer);
                    endStill(*q, answer);
                }
        colliders.erase(order);
        ++version;
        std::erase_if(triggerPairs, [&](const KeyedTriggerPair& p) {
            if (p.first.first != order && p.first.second != order) return false;
            // A pair whose enter has not been told yet leaves without a word.
            if (p.second.announced) exitsByKey.push_back({p.first, {p.second.a, p.second.b}});
            return true;
        });
        std::sort(exitsByKey.begin(), exitsByKey.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
        for (auto& [key, pair] : exitsByKey) exits.push_back(std::move(pair));
        std::vector<std::pair<PairKey, CollisionPair>> collisionExits;
        for (auto p = collisionPairs.begin(); p != collisionPairs.end();) {
            if (p->first.first == order || p->first.second == order) {
                collisionExits.emplace_back(p->first, p->second);
                p = collisionPairs.erase(p);
            } else {
                ++p;
            }
        }
        for (auto& [a, b] : exits) SendTrigger(TriggerEvent::Exit, a, b);
        for (auto& [key, pair] : collisionExits) SendCollision(false, pair);
    }

    // Builds the shape when its description or the scale changed, and sets the world pose.
    void Refresh(ColliderRecord& r, bool force) {
        Collider& c = *r.collider;
        Transform& t = *r.transform;
        bool trigger = c.isTrigger;
        // Whether a body moves the collider changes with the bodies in play or the hierarchy (a new
        // parent is a new world pose).
        const std::uint64_t poseStamp = t.worldPoseStamp();
        // The description as it was last built, unless it changed since.
        const bool sameShape = r.built && c.ShapeIs(r.spec);
        // Nothing along its line of ancestors changed (pose, scale or parent) since the last time:
        // only the description, the trigger flag or the bodies in play can differ.
        if (!force && sameShape && poseStamp == r.stamp && r.ownedAsOf == bodiesVersion && r.ownedStamp == poseStamp &&
            trigger == r.trigger && r.ownedNow == r.ownedByBody)
            return;
        const ShapeSpec spec = sameShape ? r.spec : c.shape();
        Vector3 scale = t.lossyScale();
        if (force || !r.built || r.ownedAsOf != bodiesVersion || r.ownedStamp != poseStamp) {
            r.ownedNow = MovedByBody(c);
            r.ownedAsOf = bodiesVersion;
            r.ownedStamp = poseStamp;
        }
        bool owned = r.ownedNow;
        bool rebuild = force || !sameShape || scale != r.scale;
        bool refilter = rebuild || trigger != r.trigger || owned != r.ownedByBody;
        if (rebuild) {
            if (r.built) ResolvePendingOf(r);
            if (r.inWorld) {
                world->removeCollisionObject(&r.object);
                r.inWorld = false;
                ++candidatesEpoch;
            }
            r.spec = spec;
            r.scale = scale;
            r.shape = MakeBulletShape(spec, scale);
            r.built = true;
            if (r.shape.badTriangles > 0)
                Log::Error(
                    fmt::format("Mesh of '{}' has {} triangles with a vertex index out of range; they are left out",
                                c.name(), r.shape.badTriangles),
                    kPhysicsLogTag);
            if (spec.triangles && spec.triangles->size() % 3 != 0)
                Log::Error(
                    fmt::format("Mesh of '{}' has {} triangle indices, not a multiple of 3; the rest is left out",
                                c.name(), spec.triangles->size()),
                    kPhysicsLogTag);
            if (r.shape.shape) r.object.setCollisionShape(r.shape.shape.get());
        }
        r.stamp = poseStamp;
        Vector3 position = t.position();
        Quaternion rotation = t.rotation();
        bool moved = rebuild || position != r.position || rotation != r.rotation;
        const btVector3 centreBefore = r.object.getWorldTransform().getOrigin();
        if (moved) {
            r.position = position;
            r.rotation = rotation;
            r.object.setWorldTransform(btTransform(ToBt(rotation), ToBt(position + rotation * (r.shape.offset))));
        }
        if (rebuild || moved || refilter) r.changed = ++changeCounter;
        if (rebuild) {
            r.shapeChanged = r.changed;
            r.coreReach = CoreReach(r.shape);
        }
        const bool turnedOnly =
            r.shape.kind == ShapeKind::Sphere && r.object.getWorldTransform().getOrigin() == centreBefore;
        if (rebuild || refilter || (moved && !turnedOnly)) r.overlapChanged = r.changed;
        if (refilter) {
            if (r.inWorld) {
                world->removeCollisionObject(&r.object);
                r.inWorld = false;
                ++candidatesEpoch;
            }
            r.trigger = trigger;
            r.ownedByBody = owned;
            if (r.shape.shape) {
                int flags = btCollisionObject::CF_STATIC_OBJECT;
                if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                r.object.setCollisionFlags(flags);
                int mask = (trigger || owned) ? 0 : kGroupBody;
                world->addCollisionObject(&r.object, kGroupCollider, mask);
                r.object.setActivationState(ISLAND_SLEEPING);
                r.inWorld = true;
                r.boundsAtCentre = false;
                NoteBoundsMoved(r, nullptr, nullptr);
            }
        } else if (r.inWorld && moved) {
            btBroadphaseProxy* proxy = r.object.getBroadphaseHandle();
            const btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
            if (turnedOnly && r.boundsAtCentre) {
                // A sphere's bounds are its centre's: the broadphase is told the ones it has.
                broadphase->setAabb(proxy, lo, hi, dispatcher.get());
                return;
            }
            // A trigger or a collider a body moves meets nothing in the broadphase (its mask is
            // none): the search for its new pairs would find none.
            const bool searched = broadphase->m_deferedcollide;
            if (proxy->m_collisionFilterMask == 0) broadphase->m_deferedcollide = true;
            world->updateSingleAabb(&r.object);
            broadphase->m_deferedcollide = searched;
            r.boundsAtCentre = true;
            proxy = r.object.getBroadphaseHandle();
            if (proxy->m_aabbMin != lo || proxy->m_aabbMax != hi) NoteBoundsMoved(r, &lo, &hi);
        }
    }

    // The collider's bounds in the broadphase changed, or it came into play: the triggers that
    // did not move look at it at the next pass. (One leaving play renews every trigger's
    // candidates: `candidatesEpoch`.)
    void NoteBoundsMoved(ColliderRecord& r, const btVector3* lo, const btVector3* hi) {
        if (r.boundsMoved) return;
        r.boundsMoved = true;
        r.hadBounds = lo != nullptr;
        if (lo) {
            r.lastMin = *lo;
            r.lastMax = *hi;
        }
        boundsMovedList.push_back(&r);
    }

    // Whether a refresh would leave the collider as it is: Refresh's own first look, without the rest.
    bool Unchanged(const ColliderRecord& r) const {
        const std::uint64_t poseStamp = r.transform->worldPoseStamp();
        return r.built && poseStamp == r.stamp && r.ownedAsOf == bodiesVersion && r.ownedStamp == poseStamp &&
               r.collider->isTrigger == r.trigger && r.ownedNow == r.ownedByBody && r.collider->ShapeIs(r.spec);
    }

    // Every collider against its description and pose (shapes written to directly are found too).
    void Sync() {
        for (ColliderRecord* r : ordered) {
            if (!Unchanged(*r)) Refresh(*r, false);
            r->seenStamp = r->stamp;
        }
        // Every move so far is seen.
        if (!Transform::ReadPoseChanges(poseReader, [](const Transform&) {})) FileAll();
        syncedPoses = Transform::poseChanges();
        syncedVersion = version;
    }
    // Before a query: a changed shape syncs all; moves sync only the colliders whose transform or
    // an ancestor moved since: those filed under the roots of the transforms the core lists as
    // changed, in creation order (each in turn as the look over every collider would).
    void SyncIfMoved() {
        if (syncedVersion != version) return Sync();
        if (syncedPoses == Transform::poseChanges()) return;
        std::vector<ColliderRecord*>& moved = scratchMoved;
        moved.clear();
        const bool listed = Transform::ReadPoseChanges(poseReader, [&](const Transform& t) {
            const Transform* root = &t;
            while (root->parent()) root = root->parent();
            auto it = byRoot.find(root);
            if (it == byRoot.end()) return;
            for (ColliderRecord* r : it->second)
                if (!r->queued) {
                    r->queued = true;
                    moved.push_back(r);
                }
        });
        for (ColliderRecord* r : moved) r->queued = false;
        if (listed) {
            std::sort(moved.begin(), moved.end(),
                      [](const ColliderRecord* x, const ColliderRecord* y) { return x->order < y->order; });
        } else {
            // The tree changed (or the list was dropped): every collider is looked at.
            FileAll();
            moved = ordered;
        }
        for (ColliderRecord* r : moved) {
            if (r->transform->worldPoseStamp() <= r->seenStamp) continue;
            Refresh(*r, false);
            r->seenStamp = r->stamp;
        }
        syncedPoses = Transform::poseChanges();
    }

    // The look for moved colliders finds a collider by the root of its transform.
    void File(ColliderRecord& r) {
        const Transform* root = r.transform;
        while (root->parent()) root = root->parent();
        r.filedRoot = root;
        byRoot[root].push_back(&r);
    }
    void Unfile(ColliderRecord& r) {
        auto it = byRoot.find(r.filedRoot);
        if (it == byRoot.end()) return;
        std::erase(it->second, &r);
        if (it->second.empty()) byRoot.erase(it);
    }
    // Anew, keeping the lists' room (a new object under a character changes the tree).
    void FileAll() {
        for (auto& [root, records] : byRoot) records.clear();
        for (ColliderRecord* r : ordered) File(*r);
        std::erase_if(byRoot, [](const auto& entry) { return entry.second.empty(); });
    }

    // Whether a body in play moves the collider (one on its object or on an ancestor).
    bool MovedByBody(const Collider& c) const {
        // The bodies in play are few: each is looked for on the collider's line of ancestors.
        for (const auto& [body, record] : bodies)
            for (const Transform* t = &c.transform(); t; t = t->parent())
                if (t == &body->transform()) return true;
        return false;
    }

    // --- bodies -------------------------------------------------------------------------

    Collider* ShapeSourceOf(Rigidbody& body) {
        for (Collider* c : body.gameObject().GetComponents<Collider>())
            if (c->isActiveAndEnabled() && !c->isTrigger) return c;
        return nullptr;
    }

    void AddBody(Rigidbody& body) {
        if (bodies.count(&body)) return;
        auto record = std::make_unique<BodyRecord>();
        record->body = &body;
        BodyRecord* raw = record.get();
        bodies[&body] = std::move(record);
        bodyOrder.push_back(&body);
        // Bodies pair with colliders: from now on pairs are found at each move and at each new proxy.
        broadphase->m_deferedcollide = false;
        ++bodiesVersion;
        RebuildBody(*raw);
        ++version;
    }

    void RemoveBody(Rigidbody& body) {
        auto it = bodies.find(&body);
        if (it == bodies.end()) return;
        BodyRecord& r = *it->second;
        ReleaseJointsOf(body);
        if (r.rigid) {
            body.StoreVelocities(FromBt(r.rigid->getLinearVelocity()), FromBt(r.rigid->getAngularVelocity()));
            world->removeRigidBody(r.rigid.get());
        }
        bodies.erase(it);
        ++bodiesVersion;
        std::erase(bodyOrder, &body);
        broadphase->m_deferedcollide = bodies.empty();
        ++version;
    }

    void RebuildBody(BodyRecord& r) {
        Rigidbody& body = *r.body;
        Vector3 linear = body.storedVelocity(), angular = body.storedAngularVelocity();
        if (r.rigid) {
            linear = FromBt(r.rigid->getLinearVelocity());
            angular = FromBt(r.rigid->getAngularVelocity());
            ReleaseJointsOf(body);
            world->removeRigidBody(r.rigid.get());
            r.rigid.reset();
        }
        Collider* source = ShapeSourceOf(body);
        r.shapeSource = source;
        r.hasSource = source != nullptr;
        r.scale = body.transform().lossyScale();
        r.compound = std::make_unique<btCompoundShape>();
        if (source) {
            r.spec = source->shape();
            ShapeSpec solid = r.spec;
            if (solid.kind == ShapeKind::Mesh) solid = MeshBounds(solid);
            r.shape = MakeBulletShape(solid, r.scale);
            if (r.shape.shape)
                r.compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(r.shape.offset)),
                                          r.shape.shape.get());
        }
        r.kinematic = body.isKinematic;
        r.mass = std::max(body.mass, 1.0e-7f);
        btScalar mass = r.kinematic ? 0 : r.mass;
        btVector3 inertia(0, 0, 0);
        if (!r.kinematic && r.compound->getNumChildShapes() > 0) r.compound->calculateLocalInertia(mass, inertia);
        if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (mass * 0.1f);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, r.compound.get(), inertia);
        info.m_friction = 0.5f;
        info.m_restitution = 0.0f;
        r.rigid = std::make_unique<btRigidBody>(info);
        r.rigid->setUserPointer(&r);
        r.rigid->setUserIndex(kKindBody);
        Transform& t = body.transform();
        r.writtenPosition = t.position();
        r.writtenRotation = t.rotation();
        r.rigid->setWorldTransform(btTransform(ToBt(r.writtenRotation), ToBt(r.writtenPosition)));
        if (r.kinematic) {
            r.rigid->setCollisionFlags(r.rigid->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            r.rigid->setLinearVelocity(ToBt(linear));
            r.rigid->setAngularVelocity(ToBt(angular));
        }
        r.rigid->setActivationState(DISABLE_DEACTIVATION);
        r.rigid->setDamping(0, 0);
        r.rigid->setAngularFactor(body.freezeRotation ? 0.0f : 1.0f);
        world->addRigidBody(r.rigid.get(), kGroupBody, kGroupCollider | kGroupBody);
        r.rigid->setGravity(body.useGravity && !r.kinematic ? world->getGravity() : btVector3(0, 0, 0));
        r.dirty = false;
        // The colliders it moves stop meeting other bodies: the body meets them instead.
        for (auto& [order, record] : colliders)
            if (record->collider->transform().IsChildOf(body.transform())) Refresh(*record, false);
        RebuildJointsOf(body);
    }

    BodyRecord* RecordOf(const Rigidbody& body) {
        auto it = bodies.find(const_cast<Rigidbody*>(&body));
        return it == bodies.end() ? nullptr : it->second.get();
    }

    void BeforeStep() {
        const float dt = Clock::kFixedDeltaTime;
        for (Rigidbody* body : bodyOrder) {
            BodyRecord& r = *bodies[body];
            Collider* source = ShapeSourceOf(*body);
            bool sourceChanged = source != r.shapeSource.Get() || (source && !source->ShapeIs(r.spec)) ||
                                 body->transform().lossyScale() != r.scale;
            if (r.dirty || sourceChanged || body->isKinematic != r.kinematic ||
                (!r.kinematic && std::max(body->mass, 1.0e-7f) != r.mass))
                RebuildBody(r);
            Transform& t = body->transform();
            Vector3 position = t.position();
            Quaternion rotation = t.rotation();
            btTransform pose(ToBt(rotation), ToBt(position));
            if (r.kinematic) {
                r.rigid->setWorldTransform(pose);
                r.rigid->setInterpolationWorldTransform(pose);
            } else {
                if (position != r.writtenPosition || rotation != r.writtenRotation) {
                    // Moved by code since the last step: the body goes there.
                    r.rigid->setWorldTransform(pose);
                    r.rigid->setInterpolationWorldTransform(pose);
                }
                btVector3 v = r.rigid->getLinearVelocity();
                Vector3 change;
                body->TakePendingChange(change);
                v += ToBt(change);
                v *= std::clamp(1.0f - body->drag * dt, 0.0f, 1.0f);
                r.rigid->setLinearVelocity(v);
                btVector3 w = r.rigid->getAngularVelocity();
                w *= std::clamp(1.0f - body->angularDrag * dt, 0.0f, 1.0f);
                if (body->freezeRotation) w.setZero();
                r.rigid->setAngularVelocity(w);
                r.rigid->setAngularFactor(body->freezeRotation ? 0.0f : 1.0f);
                r.rigid->setGravity(body->useGravity ? world->getGravity() : btVector3(0, 0, 0));
            }
        }
    }

    void AfterStep() {
        for (Rigidbody* body : bodyOrder) {
            BodyRecord& r = *bodies[body];
            if (r.kinematic) continue;
            const btTransform& pose = r.rigid->getWorldTransform();
            Transform& t = body->transform();
            t.SetPosition(FromBt(pose.getOrigin()));
            if (!body->freezeRotation) t.SetRotation(FromBt(pose.getRotation()));
            r.writtenPosition = t.position();
            r.writtenRotation = t.rotation();
        }
    }

    // --- joints -------------------------------------------------------------------------

    std::vector<FixedJoint*> joints;

    void ReleaseJointsOf(Rigidbody& body) {
        for (FixedJoint* joint : joints) {
            auto* self = joint->gameObject().GetComponent<Rigidbody>();
            if (self == &body || joint->connectedBody.Get() == &body) joint->Release();
        }
    }
    void RebuildJointsOf(Rigidbody& body) {
        for (FixedJoint* joint : joints) {
            auto* self = joint->gameObject().GetComponent<Rigidbody>();
            if (self == &body || joint->connectedBody.Get() == &body) joint->Rebuild();
        }
    }

    // --- events -------------------------------------------------------------------------

    enum class TriggerEvent { Enter, Stay, Exit };
    struct TriggerPair {
        Ref<Collider> a, b;  // a made first
        bool announced = false;
        bool still = false;  // came to rest at this pass: leaves the list without an exit
        // Their records: a pair leaves the list when either side leaves play, so while it is on it
        // both are there.
        ColliderRecord* recordA = nullptr;
        ColliderRecord* recordB = nullptr;
    };
    using KeyedTriggerPair = std::pair<PairKey, TriggerPair>;
    struct PendingTrigger {
        TriggerEvent kind;
        PairKey key;
        Ref<Collider> a, b;
        ColliderRecord *recordA, *recordB;
    };

    static std::vector<Ref<Component>> Receivers(Collider& c) {
        std::vector<Ref<Component>> out;
        for (const auto& comp : c.gameObject().components()) out.emplace_back(comp.get());
        if (Rigidbody* body = c.attachedRigidbody(); body && &body->gameObject() != &c.gameObject())
            for (const auto& comp : body->gameObject().components()) out.emplace_back(comp.get());
        return out;
    }

    static Hook HookOf(TriggerEvent kind) {
        switch (kind) {
            case TriggerEvent::Enter: return kHookTriggerEnter;
            case TriggerEvent::Stay: return kHookTriggerStay;
            case TriggerEvent::Exit: break;
        }
        return kHookTriggerExit;
    }

    // The collider's attached body (`Collider::attachedRigidbody`), remembered for a collider in play.
    Rigidbody* AttachedBody(Collider& c) {
        if (Rigidbody::count() == 0) return nullptr;
        auto it = byCollider.find(&c);
        if (it == byCollider.end()) return c.attachedRigidbody();
        return AttachedBody(*it->second);
    }
    Rigidbody* AttachedBody(ColliderRecord& r) {
        if (Rigidbody::count() == 0) return nullptr;
        Collider& c = *r.collider;
        const Transform* t = r.transform->parent();
        if (r.bodyKnown && r.bodyMade == Rigidbody::made()) {
            std::size_t k = 0;
            while (t && k < r.line.size() && t == r.line[k]) {
                t = t->parent();
                ++k;
            }
            if (!t && k == r.line.size()) {
                if (!r.hadBody) return nullptr;
                if (Rigidbody* body = r.body.Get()) return body;
            }
            t = r.transform->parent();
        }
        r.line.clear();
        for (; t; t = t->parent()) r.line.push_back(t);
        Rigidbody* body = c.attachedRigidbody();
        r.body = body;
        r.hadBody = body != nullptr;
        r.bodyMade = Rigidbody::made();
        r.bodyKnown = true;
        return body;
    }

    // A collider without a parent is moved by a body of its own object or by none: only that object
    // can hear of it, and none of its components may have the hook.
    static bool Unheard(const ColliderRecord& r, Hook hook) {
        return !r.transform->parent() && !r.collider->gameObject().MayHaveHook(hook);
    }

    // Whether an event of the collider would find nobody to tell: none of its object's components
    // may have the hook and no body of another object moves it (a character's head collider, a
    // child of a character without a body, hears nothing of its stays).
    bool NobodyHears(ColliderRecord& r, Hook hook) {
        if (r.collider->gameObject().MayHaveHook(hook)) return false;
        if (!r.transform->parent()) return true;
        const Rigidbody* body = AttachedBody(r);
        return !body || &body->gameObject() == &r.collider->gameObject();
    }

    // `NobodyHears` for the stays of the other side of a pair at rest, with what it found about the
    // bodies kept in the answer.
    bool StaysUnheard(ColliderRecord& r, ColliderRecord::PairAnswer& answer) {
        if (r.collider->gameObject().MayHaveHook(kHookTriggerStay)) return false;
        if (!r.transform->parent()) return true;
        const std::uint64_t stamp = r.transform->worldPoseStamp();
        if (answer.unheardStamp == stamp && answer.unheardMade == Rigidbody::made() &&
            answer.unheardBodies == Rigidbody::count())
            return true;
        if (!NobodyHears(r, kHookTriggerStay)) return false;
        answer.unheardStamp = stamp;
        answer.unheardMade = Rigidbody::made();
        answer.unheardBodies = Rigidbody::count();
        return true;
    }

    void SendTriggerTo(TriggerEvent kind, Collider& self, const Ref<Collider>& other, ColliderRecord* known = nullptr) {
        // Only the classes that have the hook hear of it (a volume on the ground stays touching it
        // every fixed step: most of those events have nobody to hear them).
        const Hook hook = HookOf(kind);
        ColliderRecord* record = known;
        if (!record) {
            auto found = byCollider.find(&self);
            record = found == byCollider.end() ? nullptr : found->second;
        }
        if (record && Unheard(*record, hook)) return;
        Rigidbody* body = record ? AttachedBody(*record) : AttachedBody(self);
        GameObject* bodyObject = body && &body->gameObject() != &self.gameObject() ? &body->gameObject() : nullptr;
        if (!bodyObject && !self.gameObject().MayHaveHook(hook)) return;
        // The receivers are taken first; an object has one or two, kept on the stack (a longer
        // list goes on in a vector).
        constexpr std::size_t kFew = 4;
        Ref<Component> few[kFew];
        std::vector<Ref<Component>> more;
        std::size_t count = 0;
        auto add = [&](GameObject& object) {
            if (!object.MayHaveHook(hook)) return;
            for (const auto& comp : object.components()) {
                if (!comp->GetClass().Has(hook)) continue;
                if (count < kFew)
                    few[count] = comp.get();
                else
                    more.emplace_back(comp.get());
                ++count;
            }
        };
        add(self.gameObject());
        if (bodyObject) add(*bodyObject);
        for (std::size_t i = 0; i < count; ++i) {
            Component* comp = (i < kFew ? few[i] : more[i - kFew]).Get();
            Collider* o = other.Get();
            if (!o) return;
            if (!comp) continue;
            switch (kind) {
                case TriggerEvent::Enter: CallHook(*comp, "OnTriggerEnter", [&] { comp->OnTriggerEnter(*o); }); break;
                case TriggerEvent::Stay: CallHook(*comp, "OnTriggerStay", [&] { comp->OnTriggerStay(*o); }); break;
                case TriggerEvent::Exit: CallHook(*comp, "OnTriggerExit", [&] { comp->OnTriggerExit(*o); }); break;
            }
        }
    }

    // The records of the sides may be given when they are known to be still there.
    void SendTrigger(TriggerEvent kind, const Ref<Collider>& a, const Ref<Collider>& b,
                     ColliderRecord* recordA = nullptr, ColliderRecord* recordB = nullptr) {
        if (Collider* ca = a.Get(); ca && b) SendTriggerTo(kind, *ca, b, recordA);
        if (Collider* cb = b.Get(); cb && a) SendTriggerTo(kind, *cb, a, removals == sendingSince ? recordB : nullptr);
    }

    // Whether two colliders meet deeper than the overlap depth: primitives and meshes by our own
    // exact tests, the rest (box against box) by Bullet's contact test.
    bool PairOverlaps(ColliderRecord& self, ColliderRecord& other, NearbyTriangles* nearby = nullptr) {
        OverlapAnswer answer = ShapesOverlap(self.shape, self.object.getWorldTransform(), other.shape,
                                             other.object.getWorldTransform(), kOverlapDepth, nearby);
        if (answer != OverlapAnswer::Unknown) return answer == OverlapAnswer::Yes;
        struct Found : btCollisionWorld::ContactResultCallback {
            bool hit = false;
            bool needsCollision(btBroadphaseProxy*) const override { return true; }
            btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                if (point.getDistance() <= -kOverlapDepth) hit = true;
                return 0;
            }
        } found;
        world->contactPairTest(&self.object, &other.object, found);
        return found.hit;
    }

    // Whether the trigger pass looks at the pair from `self` (a trigger): not itself, not its own
    // object, a pair of triggers from the older one only, and layers that meet.
    // How far any point of a shape's core lies from its frame's origin (none for a mesh: its
    // answers never count as steady).
    static btScalar CoreReach(const BulletShape& shape) {
        if (!shape.shape) return BT_LARGE_FLOAT;
        switch (shape.kind) {
            case ShapeKind::Sphere: return 0;
            case ShapeKind::Capsule: return shape.halfLength;
            case ShapeKind::Box:
                return static_cast<const btBoxShape*>(shape.shape.get())->getHalfExtentsWithoutMargin().length();
            case ShapeKind::Mesh: break;
        }
        return BT_LARGE_FLOAT;
    }

    // Whether moving from pose `a` to pose `b` moves no point within `reach` of the origin by half
    // the steady margin.
    static bool WithinSteadyMargin(const btTransform& a, const btTransform& b, btScalar reach) {
        btScalar along = 0, turn = 0;
        for (int i = 0; i < 3; ++i) {
            along = std::max(along, std::fabs(a.getOrigin()[i] - b.getOrigin()[i]));
            for (int j = 0; j < 3; ++j) turn = std::max(turn, std::fabs(a.getBasis()[i][j] - b.getBasis()[i][j]));
        }
        // |d| <= sqrt(3) max|d_i|; a matrix's norm is at most 3 times its largest entry.
        return 1.7321f * along + 3 * turn * reach < kSteadyAnswerMargin / 2;
    }

    // The triangles kept for a primitive against a mesh, made anew for a rebuilt mesh.
    static NearbyTriangles* NearbyFor(const ColliderRecord& self, const ColliderRecord& other,
                                      ColliderRecord::PairAnswer& answer) {
        const std::uint64_t mesh = self.shape.kind == ShapeKind::Mesh ? self.shapeChanged : other.shapeChanged;
        if (!answer.nearby || answer.nearbyMesh != mesh) {
            answer.nearby = std::make_shared<NearbyTriangles>();
            answer.nearbyMesh = mesh;
        }
        return answer.nearby.get();
    }

    // Pairs of a primitive and a mesh where neither side has a parent nor a trigger hook: nobody
    // hears their events (most are characters' body volumes on the ground), so they are not
    // tested while that lasts.
    static bool Silent(const ColliderRecord& r) {
        return !r.transform->parent() &&
               !r.collider->gameObject().MayHaveHook(kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit);
    }
    // Whether a pending pair met at the pass that passed it over.
    static bool PendingMet(ColliderRecord& self, ColliderRecord::PairAnswer& answer) {
        if (answer.pendingResolved) return answer.pendingMet;
        ColliderRecord& other = *answer.other;
        return ShapesOverlap(self.shape, answer.pendingSelf, other.shape, answer.pendingOther, kOverlapDepth,
                             NearbyFor(self, other, answer)) == OverlapAnswer::Yes;
    }
    // Ends a pending pair: one that met is as it would have been had it been tested, a pair of the
    // last pass (told of its enter), into `revived`.
    void EndPending(ColliderRecord& self, ColliderRecord::PairAnswer& answer) {
        if (const auto met = EndPendingMet(self, answer))
            revived.push_back(
                {KeyOf(met->first->order, met->second->order),
                 TriggerPair{met->first->collider, met->second->collider, true, false, met->first, met->second}});
    }
    // Ends a pending pair; one that met gives its two records, the first of the pass first.
    static std::optional<std::pair<ColliderRecord*, ColliderRecord*>> EndPendingMet(
        ColliderRecord& self, ColliderRecord::PairAnswer& answer) {
        if (!answer.pending) return std::nullopt;
        const bool met = PendingMet(self, answer);
        answer.pending = false;
        if (!met) return std::nullopt;
        ColliderRecord* other = answer.other;
        if (self.order < other->order) return std::pair{&self, other};
        return std::pair{other, &self};
    }
    // The two records of a pair, the one made first first.
    static std::pair<ColliderRecord*, ColliderRecord*> InOrder(ColliderRecord& self, ColliderRecord& other) {
        if (self.order < other.order) return {&self, &other};
        return {&other, &self};
    }
    // A pair at rest that no longer is: back on the last pass's list, told of its enter, for the
    // pass to find again or to see leave.
    void Wake(ColliderRecord& self, ColliderRecord::PairAnswer& answer) {
        if (!answer.still) return;
        answer.still = false;
        const auto [first, second] = InOrder(self, *answer.other);
        revived.push_back({KeyOf(first->order, second->order),
                           TriggerPair{first->collider, second->collider, true, false, first, second}});
    }

    // Before a shape of the collider is rebuilt: the pending pairs it is in find whether they met.
    void ResolvePendingOf(const ColliderRecord& r) {
        for (ColliderRecord* q : ordered)
            for (ColliderRecord::PairAnswer& answer : q->pairAnswers)
                if (answer.pending && !answer.pendingResolved && (q == &r || answer.other == &r)) {
                    answer.pendingMet = PendingMet(*q, answer);
                    answer.pendingResolved = true;
                }
    }

    // The pair's answer where either side moved: kept while it is steady and the pair moved as one,
    // else tested again (and checked for steadiness when the pair seems to move as one).
    void Retest(ColliderRecord& self, ColliderRecord& other, ColliderRecord::PairAnswer& answer) {
        const btTransform& poseA = self.object.getWorldTransform();
        const btTransform& poseB = other.object.getWorldTransform();
        if (other.coreReach >= BT_LARGE_FLOAT) {
            answer.steady = false;
            const bool selfMesh = self.shape.kind == ShapeKind::Mesh, otherMesh = other.shape.kind == ShapeKind::Mesh;
            if (selfMesh == otherMesh) {
                answer.overlaps = PairOverlaps(self, other);
                return;
            }
            answer.overlaps = PairOverlaps(self, other, NearbyFor(self, other, answer));
            return;
        }
        const btTransform relative = poseA.inverseTimes(poseB);
        const bool asOne = answer.tested && answer.selfShape == self.shapeChanged &&
                           answer.otherShape == other.shapeChanged &&
                           WithinSteadyMargin(relative, answer.relative, other.coreReach);
        if (asOne && answer.steady) return;
        answer.selfShape = self.shapeChanged;
        answer.otherShape = other.shapeChanged;
        answer.relative = relative;
        const OverlapAnswer found = ShapesOverlap(self.shape, poseA, other.shape, poseB, kOverlapDepth);
        answer.overlaps = found == OverlapAnswer::Unknown ? PairOverlaps(self, other) : found == OverlapAnswer::Yes;
        answer.steady =
            asOne && found != OverlapAnswer::Unknown &&
            ShapesOverlap(self.shape, poseA, other.shape, poseB, kOverlapDepth - kSteadyAnswerMargin) == found &&
            ShapesOverlap(self.shape, poseA, other.shape, poseB, kOverlapDepth + kSteadyAnswerMargin) == found;
    }

    bool TriggerMeets(const ColliderRecord& self, const btBroadphaseProxy* proxy) const {
        if (!(proxy->m_collisionFilterGroup & kGroupCollider)) return false;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* other = static_cast<const ColliderRecord*>(object->getUserPointer());
        if (other == &self || &other->collider->gameObject() == &self.collider->gameObject()) return false;
        if (other->trigger && other->order < self.order) return false;
        return LayersMeet(&self.object, object);
    }

    static bool BoundsMeet(const btVector3& a, const btVector3& b, const btVector3& lo, const btVector3& hi) {
        return a.x() <= hi.x() && b.x() >= lo.x() && a.y() <= hi.y() && b.y() >= lo.y() && a.z() <= hi.z() &&
               b.z() >= lo.z();
    }
    static bool BoundsMeet(const btBroadphaseProxy* proxy, const btVector3& lo, const btVector3& hi) {
        return BoundsMeet(proxy->m_aabbMin, proxy->m_aabbMax, lo, hi);
    }

    // The colliders in play (bodies left out) whose broadphase bounds meet the trigger's, in the
    // broadphase's order.
    void QueryCandidates(const ColliderRecord& self, const btVector3& lo, const btVector3& hi,
                         std::vector<ColliderRecord*>& out) {
        struct Candidates : btBroadphaseAabbCallback {
            const btBroadphaseProxy* own = nullptr;
            btVector3 lo, hi;
            std::vector<ColliderRecord*>* out = nullptr;
            bool process(const btBroadphaseProxy* proxy) override {
                // The broadphase's tree holds grown bounds: the proxy's own decide.
                if (proxy != own && (proxy->m_collisionFilterGroup & kGroupCollider) && BoundsMeet(proxy, lo, hi))
                    out->push_back(static_cast<ColliderRecord*>(
                        static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()));
                return true;
            }
        } candidates;
        candidates.own = self.object.getBroadphaseHandle();
        candidates.lo = lo;
        candidates.hi = hi;
        candidates.out = &out;
        out.clear();
        world->getBroadphase()->aabbTest(lo, hi, candidates);
    }

    static bool Inside(const btVector3& lo, const btVector3& hi, const btVector3& outerLo, const btVector3& outerHi) {
        return lo.x() >= outerLo.x() && lo.y() >= outerLo.y() && lo.z() >= outerLo.z() && hi.x() <= outerHi.x() &&
               hi.y() <= outerHi.y() && hi.z() <= outerHi.z();
    }

    // The moved colliders whose bounds now or at the last pass may meet the trigger's region: all of
    // them looked at in one sweep over the packed bounds (no more than `kMovedForMask`), one bit each.
    std::uint64_t NearMovedMask(const ColliderRecord& self) const {
        const std::size_t count = movedBounds.size();
        std::uint64_t near = 0;
        const float rlx = self.regionMin.x(), rly = self.regionMin.y(), rlz = self.regionMin.z();
        const float rhx = self.regionMax.x(), rhy = self.regionMax.y(), rhz = self.regionMax.z();
#if defined(__SSE__)
        // Four at a time; the lanes past the last one are dropped below.
        const __m128 lx = _mm_set1_ps(rlx), ly = _mm_set1_ps(rly), lz = _mm_set1_ps(rlz);
        const __m128 hx = _mm_set1_ps(rhx), hy = _mm_set1_ps(rhy), hz = _mm_set1_ps(rhz);
        for (std::size_t k = 0; k < count; k += 4) {
            __m128 meets = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(&movedAny.loX[k]), hx),
                                      _mm_cmpge_ps(_mm_load_ps(&movedAny.hiX[k]), lx));
            meets = _mm_and_ps(meets, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(&movedAny.loY[k]), hy),
                                                 _mm_cmpge_ps(_mm_load_ps(&movedAny.hiY[k]), ly)));
            meets = _mm_and_ps(meets, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(&movedAny.loZ[k]), hz),
                                                 _mm_cmpge_ps(_mm_load_ps(&movedAny.hiZ[k]), lz)));
            near |= static_cast<std::uint64_t>(_mm_movemask_ps(meets)) << k;
        }
        if (count < 64) near &= (std::uint64_t{1} << count) - 1;
#else
        for (std::size_t k = 0; k < count; ++k) {
            const bool meets = (movedAny.loX[k] <= rhx) & (movedAny.hiX[k] >= rlx) & (movedAny.loY[k] <= rhy) &
                               (movedAny.hiY[k] >= rly) & (movedAny.loZ[k] <= rhz) & (movedAny.hiZ[k] >= rlz);
            near |= std::uint64_t{meets} << k;
        }
#endif
        return near;
    }

    // The same for a crowd, into `out` in the moved colliders' order: only those whose lowest x
    // (now or then) lies from the region's lowest x less the widest of them up to its highest x can
    // reach across its stretch of the axis; of them, those whose bounds meet the region.
    void NearMovedSorted(const ColliderRecord& self, std::vector<std::uint32_t>& out) const {
        out.clear();
        const btVector3& lo = self.regionMin;
        const btVector3& hi = self.regionMax;
        // In doubles, with room: a moved collider reaching the region's lowest x starts no lower.
        const double from = static_cast<double>(lo.x()) - movedWidestX * (1 + 1e-6);
        const auto first = std::lower_bound(movedLowX.begin(), movedLowX.end(), from,
                                            [](float x, double key) { return static_cast<double>(x) < key; });
        const auto last = std::upper_bound(first, movedLowX.end(), hi.x());
        for (auto at = first; at != last; ++at) {
            const std::uint32_t k = movedByLowX[static_cast<std::size_t>(at - movedLowX.begin())];
            const MovedBounds& m = movedBounds[k];
            if (BoundsMeet(m.anyLo, m.anyHi, lo, hi)) out.push_back(k);
        }
        std::sort(out.begin(), out.end());
    }

    // Brings the colliders near a trigger up to this pass: found afresh when it left its region
    // (or after a collider left play), else the last pass's, updated by the colliders whose bounds
    // moved since.
    void UpdateCandidates(ColliderRecord& self) {
        if (self.boundsFor != self.overlapChanged) {
            self.object.getCollisionShape()->getAabb(self.object.getWorldTransform(), self.boundsMin, self.boundsMax);
            self.boundsFor = self.overlapChanged;
        }
        const bool kept = self.candidatesPass + 1 == triggerPasses && self.candidatesEpoch == candidatesEpoch &&
                          !queryEveryPass && Inside(self.boundsMin, self.boundsMax, self.regionMin, self.regionMax);
        if (kept) {
            // Most moved colliders are far away: neither their bounds now nor then meet the region.
            // Those that may are found first (a superset, in their order), and each is then looked at.
            auto look = [&](const MovedBounds& m) {
                const bool meets = BoundsMeet(m.lo, m.hi, self.regionMin, self.regionMax);
                // Near at the last pass exactly when its bounds then met the region.
                const bool met = m.hadBounds && BoundsMeet(m.lastLo, m.lastHi, self.regionMin, self.regionMax);
                if (meets == met || m.record == &self) return;
                ColliderRecord* moved = m.record;
                if (meets) {
                    self.pairAnswers.push_back(ColliderRecord::PairAnswer{.other = moved});
                } else {
                    auto at = std::find_if(self.pairAnswers.begin(), self.pairAnswers.end(),
                                           [&](const ColliderRecord::PairAnswer& a) { return a.other == moved; });
                    if (at != self.pairAnswers.end()) {
                        EndPending(self, *at);
                        Wake(self, *at);
                        self.pairAnswers.erase(at);
                    }
                }
            };
            if (movedBounds.size() <= kMovedForMask) {
                for (std::uint64_t near = NearMovedMask(self); near != 0; near &= near - 1)
                    look(movedBounds[static_cast<std::size_t>(std::countr_zero(near))]);
            } else {
                NearMovedSorted(self, scratchNear);
                for (const std::uint32_t k : scratchNear) look(movedBounds[k]);
            }
        } else {
            const btVector3 pad(kTriggerRegionPad, kTriggerRegionPad, kTriggerRegionPad);
            self.regionMin = self.boundsMin - pad;
            self.regionMax = self.boundsMax + pad;
            QueryCandidates(self, self.regionMin, self.regionMax, scratchCandidates);
            std::vector<ColliderRecord::PairAnswer>& answers = scratchAnswers;
            answers.clear();
            // The last pass's answers come in nearly the same order: look from where the previous
            // one was found.
            const std::size_t count = self.pairAnswers.size();
            std::vector<char>& taken = scratchTaken;
            taken.assign(count, 0);
            for (ColliderRecord* other : scratchCandidates) {
                ColliderRecord::PairAnswer answer{.other = other};
                for (std::size_t k = 0, at = answers.size(); k < count; ++k) {
                    const std::size_t from = (at + k) % count;
                    const ColliderRecord::PairAnswer& old = self.pairAnswers[from];
                    if (old.other != other) continue;
                    answer = old;
                    taken[from] = 1;
                    break;
                }
                answers.push_back(answer);
            }
            // A pending pair or a pair at rest no longer near ends here.
            for (std::size_t k = 0; k < count; ++k) {
                ColliderRecord::PairAnswer& old = self.pairAnswers[k];
                if (taken[k]) continue;
                Wake(self, old);
                if (!old.pending) continue;
                // The same collider twice keeps the one answer taken.
                const bool kept = std::any_of(answers.begin(), answers.end(), [&](const ColliderRecord::PairAnswer& a) {
                    return a.other == old.other;
                });
                if (!kept) EndPending(self, old);
            }
            self.pairAnswers.swap(answers);
            self.candidatesEpoch = candidatesEpoch;
        }
        self.candidatesPass = triggerPasses;
#ifndef NDEBUG
        // Debug builds hold the candidates to a fresh query's.
        QueryCandidates(self, self.boundsMin, self.boundsMax, scratchCandidates);
        std::vector<const ColliderRecord*> fresh(scratchCandidates.begin(), scratchCandidates.end()), held;
        for (const ColliderRecord::PairAnswer& a : self.pairAnswers)
            if (BoundsMeet(a.other->object.getBroadphaseHandle(), self.boundsMin, self.boundsMax))
                held.push_back(a.other);
        std::sort(fresh.begin(), fresh.end());
        std::sort(held.begin(), held.end());
        if (fresh != held) {
            Log::Error(fmt::format("Trigger '{}' kept {} candidates where the broadphase has {}", self.collider->name(),
                                   held.size(), fresh.size()),
                       kPhysicsLogTag);
            std::abort();
        }
#endif
    }

    // Sorts the pass's pairs by key, one entry per pair. A pass finds the same pairs in the same
    // order as the last one, step after step: while the keys come as they came then, the order
    // found then is the order (any entry of a pair serves), so only a new list of keys is sorted.
    void InPairOrder(std::vector<KeyedTriggerPair>& found) {
        const std::size_t count = found.size();
        bool same = count == foundKeys.size();
        for (std::size_t i = 0; same && i < count; ++i) same = found[i].first == foundKeys[i];
        if (!same) {
            foundKeys.resize(count);
            foundOrder.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                foundKeys[i] = found[i].first;
                foundOrder[i] = static_cast<std::uint32_t>(i);
            }
            std::sort(foundOrder.begin(), foundOrder.end(),
                      [&](std::uint32_t x, std::uint32_t y) { return foundKeys[x] < foundKeys[y]; });
            foundOrder.erase(
                std::unique(foundOrder.begin(), foundOrder.end(),
                            [&](std::uint32_t x, std::uint32_t y) { return foundKeys[x] == foundKeys[y]; }),
                foundOrder.end());
            foundInOrder = foundOrder.size() == count;
            for (std::size_t i = 0; foundInOrder && i < count; ++i) foundInOrder = foundOrder[i] == i;
        }
        // Found in pair order already, one entry per pair (the usual pass): nothing to move.
        if (foundInOrder) return;
        sortedPairs.clear();
        for (const std::uint32_t i : foundOrder) sortedPairs.push_back(std::move(found[i]));
        found.swap(sortedPairs);
    }

    // The moved colliders in order of their lowest x now or then (those with bounds that are no
    // number meet nothing and are left out), and the widest of them along x.
    void SortMovedByLowX() {
        movedByLowX.clear();
        movedWidestX = 0;
        for (std::size_t k = 0; k < movedBounds.size(); ++k) {
            const MovedBounds& m = movedBounds[k];
            if (std::isnan(m.anyLo.x())) continue;
            movedByLowX.push_back(static_cast<std::uint32_t>(k));
            const double width = static_cast<double>(m.anyHi.x()) - static_cast<double>(m.anyLo.x());
            if (width > movedWidestX) movedWidestX = width;
        }
        std::sort(movedByLowX.begin(), movedByLowX.end(), [&](std::uint32_t a, std::uint32_t b) {
            return movedBounds[a].anyLo.x() < movedBounds[b].anyLo.x();
        });
        movedLowX.clear();
        for (const std::uint32_t k : movedByLowX) movedLowX.push_back(movedBounds[k].anyLo.x());
    }

    // Whether the pair of the last pass under `key` was told of its enter: it then leaves the list
    // without an exit, to rest.
    bool ComesToRest(const PairKey& key) {
        const auto it = std::lower_bound(triggerPairs.begin(), triggerPairs.end(), key,
                                         [](const KeyedTriggerPair& p, const PairKey& k) { return p.first < k; });
        if (it == triggerPairs.end() || it->first != key || !it->second.announced) return false;
        it->second.still = true;
        return true;
    }

    void TriggerPass() {
        ++triggerPasses;
        // What a pair at rest depends on beyond its two sides: a new seal when any of it changed.
        const std::array<std::uint64_t, 5> restKeys{GameObject::layerChanges(), Transform::parentChanges(),
                                                    Rigidbody::made(), Rigidbody::count(), layerMatrixChanges};
        if (restKeys != restSealKeys) {
            restSealKeys = restKeys;
            ++restSeal;
        }
        // The moved colliders' bounds now and at the last pass, side by side for the still triggers.
        movedBounds.clear();
        for (ColliderRecord* moved : boundsMovedList) {
            if (!moved->inWorld) continue;
            const btBroadphaseProxy* proxy = moved->object.getBroadphaseHandle();
            MovedBounds m{proxy->m_aabbMin, proxy->m_aabbMax, moved->lastMin, moved->lastMax,
                          proxy->m_aabbMin, proxy->m_aabbMax, moved,          moved->hadBounds};
            if (m.hadBounds) {
                m.anyLo.setMin(m.lastLo);
                m.anyHi.setMax(m.lastHi);
            }
            movedBounds.push_back(m);
        }
        // Their bounds now and then together for the still triggers' first look: packed while they are
        // few enough to be looked at one by one, else sorted by their lowest x.
        if (movedBounds.size() <= kMovedForMask) {
            for (std::size_t k = 0; k < movedBounds.size(); ++k) {
                const MovedBounds& m = movedBounds[k];
                movedAny.loX[k] = m.anyLo.x();
                movedAny.loY[k] = m.anyLo.y();
                movedAny.loZ[k] = m.anyLo.z();
                movedAny.hiX[k] = m.anyHi.x();
                movedAny.hiY[k] = m.anyHi.y();
                movedAny.hiZ[k] = m.anyHi.z();
            }
        } else {
            SortMovedByLowX();
        }
        std::vector<KeyedTriggerPair>& now = scratchPairs;
        now.clear();
        revived.clear();
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            ColliderRecord& self = *ordered[i];
            if (!self.trigger || !self.inWorld) {
                // One that stopped being a trigger or left the world ends its pending pairs, and its
                // pairs at rest go back on the list to leave it.
                for (ColliderRecord::PairAnswer& answer : self.pairAnswers) {
                    EndPending(self, answer);
                    Wake(self, answer);
                }
                continue;
            }
            UpdateCandidates(self);
            const bool selfSilent = Silent(self);
            // Pairs of a trigger whose side hears no stays may rest (never on the plain way).
            const bool restful = !queryEveryPass && NobodyHears(self, kHookTriggerStay);
            const ColliderRecord* last = nullptr;
            for (ColliderRecord::PairAnswer& answer : self.pairAnswers) {
                ColliderRecord* other = answer.other;
                const btBroadphaseProxy* proxy = other->object.getBroadphaseHandle();
                // Neither side changed since the answer was found.
                const bool same = answer.tested && answer.selfChanged == self.overlapChanged &&
                                  answer.otherChanged == other->overlapChanged;
                // At rest, and nothing it was found at rest for can have changed since it was last
                // looked at whole: neither side's pose, shape or bounds, no layer, parent or body
                // anywhere, and no new stay listener on the other side (this side's are looked at
                // above; without a parent or listener change, a side cannot become one nobody hears).
                if (answer.still && same && restful && !selfSilent && other != last && !other->boundsMoved &&
                    answer.restSeal == restSeal && !other->collider->gameObject().MayHaveHook(kHookTriggerStay)) {
                    last = other;
                    continue;
                }
                const auto silentNow = [&] {
                    return selfSilent && Silent(*other) &&
                           PrimitiveMeshAnswered(self.shape, other->shape, kOverlapDepth);
                };
                if (answer.still) {
                    // At rest while nothing of it changed: the same answer, still heard by nobody.
                    if (same && restful && other != last && BoundsMeet(proxy, self.boundsMin, self.boundsMax) &&
                        TriggerMeets(self, proxy) && !silentNow() && StaysUnheard(*other, answer)) {
                        answer.restSeal = restSeal;
                        last = other;
                        continue;
                    }
                    Wake(self, answer);
                }
                const bool silent = silentNow();
                if (!silent) EndPending(self, answer);
                const bool meets = BoundsMeet(proxy, self.boundsMin, self.boundsMax) && TriggerMeets(self, proxy);
                if (!meets) {
                    // Not a pair at this pass: nothing to find later.
                    answer.pending = false;
                    continue;
                }
                if (silent) {
                    answer.pending = true;
                    answer.pendingResolved = false;
                    answer.pendingSelf = self.object.getWorldTransform();
                    answer.pendingOther = other->object.getWorldTransform();
                    continue;
                }
                if (!same) {
                    answer.selfChanged = self.overlapChanged;
                    answer.otherChanged = other->overlapChanged;
                    Retest(self, *other, answer);
                    answer.tested = true;
                }
                if (!answer.overlaps || other == last) continue;
                last = other;
                PairKey key = KeyOf(self.order, other->order);
                // Met as at the last pass with nobody to hear its stay: it comes to rest.
                if (same && restful && StaysUnheard(*other, answer) && ComesToRest(key)) {
                    answer.still = true;
                    answer.restSeal = restSeal;
                    continue;
                }
                ColliderRecord* first = self.order < other->order ? &self : other;
                ColliderRecord* second = first == &self ? other : &self;
                now.push_back({key, TriggerPair{first->collider, second->collider, false, false, first, second}});
            }
        }
        // Pending pairs that met at their last pass count as pairs of the last pass.
        if (!revived.empty()) {
            triggerPairs.insert(triggerPairs.end(), revived.begin(), revived.end());
            std::sort(triggerPairs.begin(), triggerPairs.end(),
                      [](const KeyedTriggerPair& x, const KeyedTriggerPair& y) { return x.first < y.first; });
            triggerPairs.erase(
                std::unique(triggerPairs.begin(), triggerPairs.end(),
                            [](const KeyedTriggerPair& x, const KeyedTriggerPair& y) { return x.first == y.first; }),
                triggerPairs.end());
            revived.clear();
        }
        // Moves from here on (game code in the events below) count for the next pass.
        for (ColliderRecord* moved : boundsMovedList) moved->boundsMoved = false;
        boundsMovedList.clear();
        // One entry per pair, in pair order (the entries of a pair are alike: any one serves).
        InPairOrder(now);
        // The list of the last pass, kept for its room (taken out while the events go, should one
        // of them come back here).
        std::vector<PendingTrigger> events;
        events.swap(scratchEvents);
        events.clear();
        events.reserve(now.size() + triggerPairs.size());
        auto old = triggerPairs.begin();
        auto cur = now.begin();
        while (old != triggerPairs.end() || cur != now.end()) {
            if (cur == now.end() || (old != triggerPairs.end() && old->first < cur->first)) {
                if (old->second.announced && !old->second.still)
                    events.push_back({TriggerEvent::Exit, old->first, old->second.a, old->second.b, old->second.recordA,
                                      old->second.recordB});
                ++old;
            } else if (old == triggerPairs.end() || cur->first < old->first) {
                events.push_back({TriggerEvent::Enter, cur->first, cur->second.a, cur->second.b, cur->second.recordA,
                                  cur->second.recordB});
                ++cur;
            } else {
                // Still together; one never told of its enter hears it now.
                events.push_back({old->second.announced ? TriggerEvent::Stay : TriggerEvent::Enter, cur->first,
                                  cur->second.a, cur->second.b, cur->second.recordA, cur->second.recordB});
                ++old;
                ++cur;
            }
        }
        triggerPairs.swap(now);
        // The events are already in pair order (both lists are). The records are good until a
        // collider leaves play.
        sendingSince = removals;
        // Until one does, the pairs are as they were made, in the events' order: each is found
        // on from the last.
        std::size_t at = 0;
        for (const PendingTrigger& e : events) {
            // A side that left play meanwhile has had its exit already.
            if (e.kind != TriggerEvent::Exit) {
                KeyedTriggerPair* pair = nullptr;
                if (removals == sendingSince) {
                    while (at < triggerPairs.size() && triggerPairs[at].first < e.key) ++at;
                    if (at < triggerPairs.size() && triggerPairs[at].first == e.key) pair = &triggerPairs[at];
                } else {
                    auto it =
                        std::lower_bound(triggerPairs.begin(), triggerPairs.end(), e.key,
                                         [](const KeyedTriggerPair& p, const PairKey& key) { return p.first < key; });
                    if (it != triggerPairs.end() && it->first == e.key) pair = &*it;
                }
                if (!pair) continue;
                pair->second.announced = true;
            }
            if (removals != sendingSince) {
                SendTrigger(e.kind, e.a, e.b);
                continue;
            }
            const Hook hook = HookOf(e.kind);
            if (NobodyHears(*e.recordA, hook) && NobodyHears(*e.recordB, hook)) continue;
            SendTrigger(e.kind, e.a, e.b, e.recordA, e.recordB);
        }
        events.swap(scratchEvents);
    }

    struct CollisionPair {
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        Vector3 relativeVelocity{0, 0, 0};
        std::vector<ContactPoint> contacts;  // normals towards a
    };

    void SendCollision(bool enter, const CollisionPair& pair) {
        auto send = [&](const Ref<Collider>& self, const Ref<Collider>& other, const Ref<Rigidbody>& otherBody,
                        Vector3 relative, bool flip) {
            Collider* s = self.Get();
            if (!s || !other) return;
            Collision collision;
            collision.collider = other;
            collision.rigidbody = otherBody;
            collision.relativeVelocity = relative;
            for (ContactPoint p : pair.contacts) {
                if (flip) p.normal = -p.normal;
                collision.contacts.push_back(p);
            }
            for (const Ref<Component>& ref : Receivers(*s)) {
                Component* comp = ref.Get();
                if (!comp) continue;
                if (enter)
                    CallHook(*comp, "OnCollisionEnter", [&] { comp->OnCollisionEnter(collision); });
                else
                    CallHook(*comp, "OnCollisionExit", [&] { comp->OnCollisionExit(collision); });
            }
        };
        send(pair.a, pair.b, pair.bodyB, pair.relativeVelocity, false);
        send(pair.b, pair.a, pair.bodyA, -pair.relativeVelocity, true);
    }

    // The collider standing for one side of a contact: a plain collider, or a body's shape.
    ColliderRecord* SideOf(const btCollisionObject* object, BodyRecord*& body) {
        body = nullptr;
        if (object->getUserIndex() == kKindCollider) return static_cast<ColliderRecord*>(object->getUserPointer());
        body = static_cast<BodyRecord*>(object->getUserPointer());
        Collider* source = body->shapeSource.Get();
        if (!source) return nullptr;
        auto it = byCollider.find(source);
        return it == byCollider.end() ? nullptr : it->second;
    }

    void CollisionPass() {
        std::map<PairKey, CollisionPair> now;
        int manifolds = dispatcher->getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            int touching = 0;
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (m->getContactPoint(p).getDistance() <= 0.01f) ++touching;
            if (touching == 0) continue;
            BodyRecord *bodyA, *bodyB;
            ColliderRecord* a = SideOf(m->getBody0(), bodyA);
            ColliderRecord* b = SideOf(m->getBody1(), bodyB);
            if (!a || !b || (!bodyA && !bodyB)) continue;
            if (a->order > b->order) {
                std::swap(a, b);
                std::swap(bodyA, bodyB);
            }
            PairKey key{a->order, b->order};
            if (now.count(key)) continue;
            CollisionPair pair;
            pair.a = a->collider;
            pair.b = b->collider;
            if (bodyA) pair.bodyA = bodyA->body;
            if (bodyB) pair.bodyB = bodyB->body;
            Vector3 va = bodyA ? FromBt(bodyA->rigid->getLinearVelocity()) : Vector3{0, 0, 0};
            Vector3 vb = bodyB ? FromBt(bodyB->rigid->getLinearVelocity()) : Vector3{0, 0, 0};
            pair.relativeVelocity = va - vb;
            bool aIsBody0 = (bodyA ? static_cast<const btCollisionObject*>(bodyA->rigid.get())
                                   : static_cast<const btCollisionObject*>(&a->object)) == m->getBody0();
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& point = m->getContactPoint(p);
                if (point.getDistance() > 0.01f) continue;
                // Bullet's normal points from body 1 to body 0.
                Vector3 normal = FromBt(point.m_normalWorldOnB);
                pair.contacts.push_back({FromBt(point.getPositionWorldOnB()), aIsBody0 ? normal : -normal});
            }
            now.emplace(key, std::move(pair));
        }
        std::vector<std::pair<bool, CollisionPair>> events;
        for (auto& [key, pair] : now)
            if (!collisionPairs.count(key)) events.emplace_back(true, pair);
        for (auto& [key, pair] : collisionPairs)
            if (!now.count(key)) events.emplace_back(false, pair);
        collisionPairs = std::move(now);
        for (auto& [enter, pair] : events) SendCollision(enter, pair);
    }

    // --- capsule sweeps -----------------------------------------------------------------

    // Whether a character's sweep looks at the collider: solid, not its own object nor one of its
    // children, and of a layer its layer meets.
    bool SweepMeets(const GameObject& self, const btBroadphaseProxy* proxy) const {
        if (!(proxy->m_collisionFilterGroup & kGroupCollider)) return false;
        auto* r = static_cast<const ColliderRecord*>(
            static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (r->trigger) return false;
        const GameObject& other = r->collider->gameObject();
        if (&other == &self || other.transform().IsChildOf(self.transform())) return false;
        return (layerMasks[self.layer()] >> other.layer()) & 1u;
    }

    // A sweep's question and answer. The answer holds while the sweep is the same and so are the
    // colliders it may meet: the same ones (by creation order) with the same change numbers. Those
    // are every collider the sweep looks at whose bounds meet the swept bounds, a superset of what
    // Bullet's sweep tests, so a collider moving in, out or within, changing shape, filtering or
    // layer, or leaving play makes the sweep run again.
    // What one sweep meets of one collider, swept against it alone: the nearest hit Bullet's sweep
    // reports of it (the first of equals) whose normal faces the sweep.
    struct SweepPart {
        std::uint64_t order = 0, changed = 0;
        bool found = false;
        btScalar fraction = 1;
        btVector3 normal{0, 1, 0}, point{0, 0, 0};
    };
    struct SweepMemo {
        btScalar radius = 0, straight = 0;
        btVector3 from{0, 0, 0}, to{0, 0, 0};
        std::vector<std::pair<std::uint64_t, std::uint64_t>> candidates;  // (order, change number)
        bool answered = false;
        bool found = false;
        float fraction = 1;
        Vector3 normal{0, 1, 0}, point{0, 0, 0};
        std::uint64_t hitOrder = 0;              // the collider met, by creation order
        const ColliderRecord* record = nullptr;  // read only once the order finds it again
        // What the sweep meets of each collider Bullet's walk handed it, alone: kept from sweep to
        // sweep of this question while the collider keeps its change number.
        std::vector<SweepPart> parts;
    };
    static constexpr std::size_t kSweepMemos = 4;
    SweepMemo sweepMemos[kSweepMemos];
    std::size_t nextSweepMemo = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> sweepCandidates;

    // The memo that answers this sweep (answered), or the one to fill in after sweeping.
    SweepMemo* RecallSweep(const GameObject& self, const btCapsuleShape& capsule, btScalar radius, btScalar straight,
                           const btVector3& from, const btVector3& to) {
        btVector3 minA, maxA, minB, maxB;
        capsule.getAabb(btTransform(btQuaternion::getIdentity(), from), minA, maxA);
        capsule.getAabb(btTransform(btQuaternion::getIdentity(), to), minB, maxB);
        minA.setMin(minB);
        maxA.setMax(maxB);
        // A margin for the rounding of Bullet's own cull.
        const btVector3 pad(kSweepBoundsPad, kSweepBoundsPad, kSweepBoundsPad);
        struct Candidates : btBroadphaseAabbCallback {
            const Impl* impl;
            const GameObject* self;
            std::vector<std::pair<std::uint64_t, std::uint64_t>>* out;
            bool process(const btBroadphaseProxy* proxy) override {
                if (!impl->SweepMeets(*self, proxy)) return true;
                auto* r = static_cast<const ColliderRecord*>(
                    static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
                out->emplace_back(r->order, r->changed);
                return true;
            }
        } candidates;
        candidates.impl = this;
        candidates.self = &self;
        candidates.out = &sweepCandidates;
        sweepCandidates.clear();
        world->getBroadphase()->aabbTest(minA - pad, maxA + pad, candidates);
        std::sort(sweepCandidates.begin(), sweepCandidates.end());
        for (SweepMemo& memo : sweepMemos) {
            if (!memo.answered || memo.radius != radius || memo.straight != straight || memo.from != from ||
                memo.to != to || memo.candidates != sweepCandidates)
                continue;
            if (memo.found) {
                auto it = colliders.find(memo.hitOrder);
                if (it == colliders.end()) continue;
                memo.record = it->second.get();
            }
            return &memo;
        }
        // The same question asked among changed colliders keeps its slot and the parts of those
        // that did not change.
        for (SweepMemo& memo : sweepMemos) {
            if (!memo.answered || memo.radius != radius || memo.straight != straight || memo.from != from ||
                memo.to != to)
                continue;
            memo.answered = false;
            memo.candidates.swap(sweepCandidates);
            return &memo;
        }
        SweepMemo& memo = sweepMemos[nextSweepMemo];
        nextSweepMemo = (nextSweepMemo + 1) % kSweepMemos;
        memo.parts.clear();
        memo.answered = false;
        memo.radius = radius;
        memo.straight = straight;
        memo.from = from;
        memo.to = to;
        memo.candidates.swap(sweepCandidates);
        return &memo;
    }

    void Remember(SweepMemo& memo, const ColliderRecord* record, const Physics::SweepHit& hit) {
        memo.answered = true;
        memo.found = record != nullptr;
        memo.hitOrder = record ? record->order : 0;
        memo.record = record;
        memo.fraction = hit.fraction;
        memo.normal = hit.normal;
        memo.point = hit.point;
    }

    Physics& owner;
    btDefaultCollisionConfiguration configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    LayerFilter filter;
    std::uint32_t layerMasks[32];
    std::map<std::uint64_t, std::unique_ptr<ColliderRecord>> colliders;
    std::unordered_map<const Collider*, ColliderRecord*> byCollider;
    std::unordered_map<Rigidbody*, std::unique_ptr<BodyRecord>> bodies;
    std::vector<Rigidbody*> bodyOrder;
    std::vector<ColliderRecord*> ordered;  // the colliders in play, in creation order
    // The transforms moved since the look for moved colliders last looked, and the colliders it
    // finds from them: those under each root (a root's line of colliders in creation order).
    PoseChangeReader poseReader;
    std::unordered_map<const Transform*, std::vector<ColliderRecord*>> byRoot;
    std::vector<ColliderRecord*> scratchMoved;
    std::vector<KeyedTriggerPair> triggerPairs;  // in pair order
    // Lists the trigger pass reuses from step to step.
    std::vector<KeyedTriggerPair> scratchPairs, sortedPairs;
    bool foundInOrder = true;  // InPairOrder's order of the kept keys is the order they came in
    // The keys of the last pass's pairs as found, and their order by key, one per pair.
    std::vector<PairKey> foundKeys;
    std::vector<std::uint32_t> foundOrder;
    std::vector<ColliderRecord*> scratchCandidates;
    std::vector<ColliderRecord::PairAnswer> scratchAnswers;
    std::vector<KeyedTriggerPair> revived;  // pending pairs found to have met, for the pass
    std::vector<char> scratchTaken;
    std::vector<PendingTrigger> scratchEvents;
    // The colliders whose broadphase bounds moved since the last trigger pass, and what renews
    // every trigger's candidates (a collider leaving play, the layer matrix).
    std::vector<ColliderRecord*> boundsMovedList;
    struct MovedBounds {
        btVector3 lo, hi, lastLo, lastHi;
        btVector3 anyLo, anyHi;  // the bounds holding both
        ColliderRecord* record;
        bool hadBounds;
    };
    std::vector<MovedBounds> movedBounds;
    struct PackedBounds {
        alignas(16) std::array<float, kMovedForMask> loX, loY, loZ, hiX, hiY, hiZ;
    };
    PackedBounds movedAny{};
    // Past `kMovedForMask` of them: their indexes by lowest x, those lowest x, the widest along x,
    // and the near ones of one trigger.
    std::vector<std::uint32_t> movedByLowX;
    std::vector<float> movedLowX;
    double movedWidestX = 0;
    std::vector<std::uint32_t> scratchNear;
    // The seal of the pairs at rest and what it was made for (layers, parents, bodies, the layer
    // matrix: `TriggerPass`).
    std::uint64_t restSeal = 1;
    std::array<std::uint64_t, 5> restSealKeys{};
    std::uint64_t layerMatrixChanges = 0;
    // Every trigger asks the broadphase for its candidates at every pass (`TriggerCandidates::Queried`).
    bool queryEveryPass = false;
    std::uint64_t candidatesEpoch = 0;
    std::uint64_t triggerPasses = 0;
    // Colliders that left play, and how many had when the trigger events began to go out.
    std::uint64_t removals = 0;
    std::uint64_t sendingSince = 0;
    std::map<PairKey, CollisionPair> collisionPairs;
    std::uint64_t version = 0;
    std::uint64_t changeCounter = 0;
    std::uint64_t bodiesVersion = 0;  // bodies added or removed
    std::uint64_t syncedVersion = ~0ull;
    std::uint64_t syncedPoses = ~0ull;
};

// --- the service -------------------------------------------------------------------

Physics::Physics(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {
    engine.OnPhase(Phase::Physics, [this] { Simulate(); });
}

Physics::~Physics() = default;

Vector3 Physics::gravity() const {
    return FromBt(impl_->world->getGravity());
}
void Physics::SetGravity(const Vector3& value) {
    impl_->world->setGravity(ToBt(value));
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Error(fmt::format("Layers {} and {} are not both in 0..31", layer1, layer2), kPhysicsLogTag);
        return;
    }
    auto set = [&](int a, int b) {
        if (ignore)
            impl_->layerMasks[a] &= ~(1u << b);
        else
            impl_->layerMasks[a] |= 1u << b;
    };
    set(layer1, layer2);
    set(layer2, layer1);
    // Pairs already found by the broadphase are checked again (with new proxies).
    ++impl_->candidatesEpoch;
    ++impl_->layerMatrixChanges;
    for (auto& [order, record] : impl_->colliders)
        if (record->inWorld) impl_->world->refreshBroadphaseProxy(&record->object);
    for (auto& [body, record] : impl_->bodies)
        if (record->rigid) impl_->world->refreshBroadphaseProxy(record->rigid.get());
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !((impl_->layerMasks[layer1] >> layer2) & 1u);
}

void Physics::Add(Collider& collider) {
    impl_->Add(collider);
}
void Physics::Remove(Collider& collider) {
    impl_->Remove(collider);
}
void Physics::ShapeChanged(Collider& collider) {
    (void)collider;
    ++impl_->version;
}
void Physics::AddBody(Rigidbody& body) {
    impl_->AddBody(body);
}
void Physics::RemoveBody(Rigidbody& body) {
    impl_->RemoveBody(body);
}
void Physics::BodyChanged(GameObject& object) {
    for (auto& [body, record] : impl_->bodies)
        if (&body->gameObject() == &object) record->dirty = true;
    ++impl_->version;
}
void* Physics::world() const {
    return impl_->world.get();
}
int Physics::colliderCount() const {
    return static_cast<int>(impl_->colliders.size());
}

void Physics::AddJoint(FixedJoint& joint) {
    if (std::find(impl_->joints.begin(), impl_->joints.end(), &joint) == impl_->joints.end())
        impl_->joints.push_back(&joint);
}
void Physics::RemoveJoint(FixedJoint& joint) {
    std::erase(impl_->joints, &joint);
}
void* Physics::bulletBody(const Rigidbody& body) const {
    BodyRecord* r = impl_->RecordOf(body);
    return r ? r->rigid.get() : nullptr;
}

bool Physics::SweepCapsule(const GameObject& self, float radius, float straight, const Vector3& from, const Vector3& to,
                           SweepHit& hit) {
    impl_->SyncIfMoved();
    btVector3 a = ToBt(from), b = ToBt(to);
    hit = SweepHit{};
    if ((b - a).length2() < 1.0e-12f) return false;
    const btScalar r = std::max(radius, 1.0e-3f), h = std::max(straight, 0.0f);
    btCapsuleShape capsule(r, h);
    btTransform start(btQuaternion::getIdentity(), a), end(btQuaternion::getIdentity(), b);
    // The same sweep among the same colliders, unchanged, has the same answer: a character standing
    // still probes the ground with it every frame.
    Impl::SweepMemo* memo = impl_->RecallSweep(self, capsule, r, h, a, b);
    if (memo->answered) {
        if (!memo->found) return false;
        hit.fraction = memo->fraction;
        hit.normal = memo->normal;
        hit.point = memo->point;
        hit.collider = memo->record->collider;
        return true;
    }
    // Bullet's walk hands over the colliders in its order; each is swept against alone (or its part
    // of the last alike sweep is taken, where it did not change) and the nearest kept, the first of
    // equals, as Bullet's sweep of them all would keep it: each collider's own hits do not depend on
    // those met before it, which only pass over the farther ones.
    struct Sweep : btCollisionWorld::ConvexResultCallback {
        Impl* impl;
        const GameObject* self;
        const btCapsuleShape* capsule;
        const btTransform *start, *end;
        btVector3 direction;
        std::vector<Impl::SweepPart>* last;
        std::vector<Impl::SweepPart> parts;
        const ColliderRecord* record = nullptr;
        btVector3 normal{0, 1, 0};
        btVector3 point{0, 0, 0};
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!impl->SweepMeets(*self, proxy)) return false;
            auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
            const auto* r = static_cast<const ColliderRecord*>(object->getUserPointer());
            auto& sweep = const_cast<Sweep&>(*this);
            const Impl::SweepPart* part = nullptr;
            for (const Impl::SweepPart& p : *last)
                if (p.order == r->order && p.changed == r->changed) {
                    part = &p;
                    break;
                }
            if (!part) {
                NearestFacingSweep alone;
                alone.direction = direction;
                btCollisionWorld::objectQuerySingle(capsule, *start, *end, object, object->getCollisionShape(),
                                                    object->getWorldTransform(), alone, 0);
                sweep.parts.push_back(
                    {r->order, r->changed, alone.found, alone.m_closestHitFraction, alone.normal, alone.point});
            } else {
                sweep.parts.push_back(*part);
            }
            const Impl::SweepPart& met = sweep.parts.back();
            if (met.found && met.fraction < m_closestHitFraction) {
                sweep.m_closestHitFraction = met.fraction;
                sweep.record = r;
                sweep.normal = met.normal;
                sweep.point = met.point;
            }
            // Swept here: Bullet need not.
            return false;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult&, bool) override { return m_closestHitFraction; }
    } sweep;
    sweep.impl = impl_.get();
    sweep.self = &self;
    sweep.capsule = &capsule;
    sweep.start = &start;
    sweep.end = &end;
    sweep.direction = b - a;
    sweep.last = &memo->parts;
    impl_->world->convexSweepTest(&capsule, start, end, sweep, 0);
    memo->parts.swap(sweep.parts);
    if (!sweep.record) {
        impl_->Remember(*memo, nullptr, hit);
        return false;
    }
    hit.fraction = sweep.m_closestHitFraction;
    btVector3 n = sweep.normal;
    if (n.length2() > 0) n.normalize();
    hit.normal = FromBt(n);
    hit.point = FromBt(sweep.point);
    hit.collider = sweep.record->collider;
    impl_->Remember(*memo, sweep.record, hit);
    return true;
}

void Physics::SetTriggerCandidates(TriggerCandidates how) {
    impl_->queryEveryPass = how == TriggerCandidates::Queried;
}

void Physics::SyncColliders() {
    impl_->Sync();
}

void Physics::Simulate() {
    impl_->Sync();
    impl_->BeforeStep();
    // The step's own pair search only tends the broadphase trees (found pairs come from the moves
    // and new proxies, never from a deferred search of the whole trees).
    const bool deferred = impl_->broadphase->m_deferedcollide;
    impl_->broadphase->m_deferedcollide = false;
    if (impl_->bodies.empty() && impl_->joints.empty())
        // Nothing to move or solve: the broadphase is tended as a step would.
        impl_->broadphase->calculateOverlappingPairs(impl_->dispatcher.get());
    else
        impl_->world->stepSimulation(Clock::kFixedDeltaTime, 0, Clock::kFixedDeltaTime);
    impl_->broadphase->m_deferedcollide = deferred;
    impl_->AfterStep();
    for (FixedJoint* joint : std::vector<FixedJoint*>(impl_->joints)) joint->CheckBroken();
    // No game code ran since the sync above: only the bodies' poses are new.
    impl_->SyncIfMoved();
    impl_->TriggerPass();
    impl_->CollisionPass();
}

// --- queries -----------------------------------------------------------------------

namespace {

struct QueryFilter {
    int layerMask;
    bool triggers;
    bool Accepts(const btBroadphaseProxy* proxy) const {
        if (!(proxy->m_collisionFilterGroup & kGroupCollider)) return false;
        auto* record = static_cast<const ColliderRecord*>(
            static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        if (!((static_cast<std::uint32_t>(layerMask) >> record->layer()) & 1u)) return false;
        return triggers || !record->trigger;
    }
};

// The column bounds of a mesh large enough to have them, made at its first cast.
const MeshRayBounds* RayBoundsOf(const BulletShape& shape) {
    if (!shape.rayBounds && shape.meshIndices.size() / 3 >= MeshRayBounds::kFewestTriangles)
        shape.rayBounds = std::make_shared<const MeshRayBounds>(shape.meshVertices, shape.meshIndices);
    return shape.rayBounds.get();
}

// How far beyond the stretch of a ray its column heights leave open the mesh's tree is walked.
constexpr btScalar kMeshStretchRoom = 0.25f;

// A ray against a large mesh with Bullet's own triangle test, given the whole segment as the ray
// test of one object gives it (in the mesh's frame, turned as Bullet turns it), so each triangle
// answers with the same fraction and normal. Bullet's tree is walked only along the stretch of
// the segment (grown by kMeshStretchRoom) where the column heights leave a triangle possible: every
// triangle the whole segment meets lies there, its box in the tree with it, and those met are
// reached in the tree's own order, the nearest kept as Bullet keeps it.
bool RayMeshStretch(const btBvhTriangleMeshShape& mesh, const btTransform& pose, const btVector3& from,
                    const btVector3& to, btScalar limit, btScalar first, btScalar last, btScalar& t,
                    btVector3& normal) {
    struct Nearest : btTriangleRaycastCallback {
        using btTriangleRaycastCallback::btTriangleRaycastCallback;
        btVector3 normalLocal{0, 0, 0};
        bool found = false;
        btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
            normalLocal = n;
            found = true;
            return fraction;
        }
    };
    const btTransform toLocal = pose.inverse();
    const btVector3 a = toLocal * from, b = toLocal * to;
    Nearest nearest(a, b, 0);
    const btScalar room = limit > 0 ? kMeshStretchRoom / limit : btScalar(1);
    const btScalar lo = first - room, hi = last + room;
    const btVector3 walkFrom = lo <= 0 ? a : a + (b - a) * lo;
    const btVector3 walkTo = hi >= 1 ? b : a + (b - a) * hi;
    const_cast<btBvhTriangleMeshShape&>(mesh).performRaycast(&nearest, walkFrom, walkTo);
    if (!nearest.found) return false;
    t = nearest.m_hitFraction * limit;
    normal = pose.getBasis() * nearest.normalLocal;
    return true;
}

// Where a ray (unit direction, from `from`) first enters the collider within `limit`; a ray that
// starts inside a primitive does not hit it. Primitives are solved exactly; meshes go to Bullet.
bool RayCollider(const ColliderRecord& r, const btVector3& from, const btVector3& dir, btScalar limit, btScalar& t,
                 btVector3& normal) {
    const btTransform& pose = r.object.getWorldTransform();
    const btMatrix3x3& basis = pose.getBasis();
    const BulletShape& shape = r.shape;
    btVector3 o = pose.invXform(from);
    btVector3 d = dir * basis;  // the transposed basis turns it into the shape's frame
    auto sphere = [&](const btVector3& center, btScalar radius, btScalar& hitT, btVector3& n) {
        btVector3 oc = o - center;
        btScalar b = oc.dot(d), c = oc.length2() - radius * radius;
        if (c < 0) return false;
        btScalar disc = b * b - c;
        if (disc < 0) return false;
        btScalar tt = -b - std::sqrt(disc);
        if (tt < 0 || tt > limit) return false;
        hitT = tt;
        n = (oc + d * tt) / radius;
        return true;
    };
    btVector3 n;
    switch (shape.kind) {
        case ShapeKind::Box: {
            const btScalar h[3] = {shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z};
            if (std::fabs(o.x()) < h[0] && std::fabs(o.y()) < h[1] && std::fabs(o.z()) < h[2]) return false;
            btScalar lo = 0, hi = limit;
            int axis = -1;
            btScalar side = 0;
            for (int a = 0; a < 3; ++a) {
                if (std::fabs(d[a]) < 1.0e-12f) {
                    if (std::fabs(o[a]) > h[a]) return false;
                    continue;
                }
                btScalar inv = 1 / d[a];
                btScalar t1 = (-h[a] - o[a]) * inv, t2 = (h[a] - o[a]) * inv;
                btScalar s = -1;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    s = 1;
                }
                if (t1 > lo) {
                    lo = t1;
                    axis = a;
                    side = s;
                }
                hi = std::min(hi, t2);
                if (lo > hi) return false;
            }
            if (axis < 0) return false;
            n.setZero();
            n[axis] = side;
            t = lo;
            normal = basis * n;
            return true;
        }
        case ShapeKind::Sphere:
            if (!sphere(btVector3(0, 0, 0), shape.radius, t, n)) return false;
            normal = basis * n;
            return true;
        case ShapeKind::Capsule: {
            btVector3 a(0, 0, 0);
            a[shape.axis] = 1;
            btScalar hl = shape.halfLength, radius = shape.radius;
            btScalar along = std::clamp<btScalar>(o.dot(a), -hl, hl);
            if ((o - a * along).length2() < radius * radius) return false;
            bool found = false;
            btScalar best = limit;
            btVector3 op = o - a * o.dot(a), dp = d - a * d.dot(a);
            btScalar A = dp.length2();
            if (A > 1.0e-12f) {
                btScalar B = op.dot(dp), C = op.length2() - radius * radius;
                btScalar disc = B * B - A * C;
                if (disc >= 0) {
                    btScalar tt = (-B - std::sqrt(disc)) / A;
                    btVector3 p = o + d * tt;
                    if (tt >= 0 && tt <= best && std::fabs(p.dot(a)) <= hl) {
                        best = tt;
                        n = (p - a * p.dot(a)) / radius;
                        found = true;
                    }
                }
            }
            for (btScalar end : {-hl, hl}) {
                btScalar tt;
                btVector3 nn;
                if (sphere(a * end, radius, tt, nn) && tt <= best) {
                    best = tt;
                    n = nn;
                    found = true;
                }
            }
            if (!found) return false;
            t = best;
            normal = basis * n;
            return true;
        }
        case ShapeKind::Mesh: {
            btVector3 to = from + dir * limit;
            if (const MeshRayBounds* bounds = RayBoundsOf(shape)) {
                btScalar first, last;
                if (!bounds->MayMeet(pose.invXform(from), pose.invXform(to), first, last)) return false;
                if (shape.shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
                    return RayMeshStretch(static_cast<const btBvhTriangleMeshShape&>(*shape.shape), pose, from, to,
                                          limit, first, last, t, normal);
            }
            btCollisionWorld::ClosestRayResultCallback closest(from, to);
            btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
            auto* object = const_cast<btCollisionObject*>(&r.object);
            btCollisionWorld::rayTestSingle(fromT, toT, object, shape.shape.get(), pose, closest);
            if (!closest.hasHit()) return false;
            t = closest.m_closestHitFraction * limit;
            normal = closest.m_hitNormalWorld;
            return true;
        }
    }
    return false;
}

// The broadphase walk of a cast: every collider whose box the ray crosses is tested in turn.
struct RayHitFound {
    const ColliderRecord* record;
    btScalar t;
    btVector3 normal;
};

struct RayCaster : btBroadphaseRayCallback {
    RayCaster(const btVector3& from, const btVector3& unit, btScalar length, QueryFilter filter,
              std::vector<RayHitFound>* all)
        : from(from), dir(unit), length(length), filter(filter), all(all), best(length) {
        for (int a = 0; a < 3; ++a) {
            m_rayDirectionInverse[a] = unit[a] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / unit[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.Accepts(proxy)) return true;
        auto* r = static_cast<const ColliderRecord*>(
            static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
        btScalar t;
        btVector3 n;
        if (!RayCollider(*r, from, dir, all ? length : best, t, n)) return true;
        if (all) {
            all->push_back({r, t, n});
        } else if (t <= best) {
            if (t == best && record && record->order < r->order) return true;
            best = t;
            record = r;
            normal = n;
            // A collider whose box the ray enters beyond the room past the nearest hit holds no
            // hit as near: the walk passes over it.
            m_lambda_max = std::min(length, best + kRayBoxRoom);
        }
        return true;
    }
    btVector3 from, dir;
    btScalar length;
    QueryFilter filter;
    std::vector<RayHitFound>* all;  // every hit, or none for the nearest only
    btScalar best;
    const ColliderRecord* record = nullptr;
    btVector3 normal{0, 0, 0};
};

RaycastHit MakeHit(const ColliderRecord& record, const btVector3& from, const btVector3& unit, btScalar distance,
                   const btVector3& normal) {
    RaycastHit hit;
    btVector3 n = normal;
    if (n.length2() > 0) n.normalize();
    hit.point = FromBt(from + unit * distance);
    hit.normal = FromBt(n);
    hit.distance = distance;
    hit.collider = record.collider;
    return hit;
}

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggers triggers) {
    float length = Vec3::Magnitude(direction);
    if (length < 1.0e-6f || !(maxDistance > 0)) return false;
    impl_->SyncIfMoved();
    float reach = std::min(maxDistance, kLongestRay);
    btVector3 from = ToBt(origin), unit = ToBt(direction / length);
    RayCaster caster(from, unit, reach, {layerMask, triggers == QueryTriggers::Collide}, nullptr);
    // The nearest hit, ties to the earliest made, whatever order the colliders are met in.
    WalkRayNearestFirst(*impl_->broadphase, from, caster);
    if (!caster.record) return false;
    hit = MakeHit(*caster.record, from, unit, caster.best, caster.normal);
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggers triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

void Physics::RootsWithinReach(const Vector3& origin, float reach, std::vector<const Transform*>& out, int layerMask,
                               QueryTriggers triggers) {
    out.clear();
    // Brought up to date as a cast would be.
    impl_->SyncIfMoved();
    const QueryFilter filter{layerMask, triggers == QueryTriggers::Collide};
    const btVector3 o = ToBt(origin);
    // A hit lies on the shape, which its broadphase box holds but for a turned box's rounded
    // corners; the room covers those.
    const btScalar within = std::min(reach, kLongestRay) + kRayBoxRoom;
    for (const ColliderRecord* r : impl_->ordered) {
        const btBroadphaseProxy* proxy = r->inWorld ? r->object.getBroadphaseHandle() : nullptr;
        if (!proxy) continue;
        btScalar d2 = 0;
        for (int a = 0; a < 3; ++a) {
            const btScalar v = std::clamp(o[a], proxy->m_aabbMin[a], proxy->m_aabbMax[a]) - o[a];
            d2 += v * v;
        }
        if (d2 > within * within || !filter.Accepts(proxy)) continue;
        const Transform* root = &r->transform->root();
        if (std::find(out.begin(), out.end(), root) == out.end()) out.push_back(root);
    }
}

bool Physics::CollidersWithinReach(const GameObject& object, const Vector3& origin, float reach, int layerMask,
                                   QueryTriggers triggers) {
    impl_->SyncIfMoved();
    const QueryFilter filter{layerMask, triggers == QueryTriggers::Collide};
    const btVector3 o = ToBt(origin);
    // The room for a turned box's rounded corners, as for the roots above.
    const btScalar within = std::min(reach, kLongestRay) + kRayBoxRoom;
    for (const auto& component : object.components()) {
        const auto* collider = ComponentCast<Collider>(component.get());
        if (!collider) continue;
        const auto it = impl_->byCollider.find(collider);
        if (it == impl_->byCollider.end()) continue;
        const ColliderRecord& r = *it->second;
        const btBroadphaseProxy* proxy = r.inWorld ? r.object.getBroadphaseHandle() : nullptr;
        if (!proxy || !filter.Accepts(proxy)) continue;
        btScalar d2 = 0;
        for (int a = 0; a < 3; ++a) {
            const btScalar v = std::clamp(o[a], proxy->m_aabbMin[a], proxy->m_aabbMax[a]) - o[a];
            d2 += v * v;
        }
        if (d2 <= within * within) return true;
    }
    return false;
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    float length = Vec3::Magnitude(direction);
    if (length < 1.0e-6f || !(maxDistance > 0)) return out;
    impl_->SyncIfMoved();
    float reach = std::min(maxDistance, kLongestRay);
    btVector3 from = ToBt(origin), unit = ToBt(direction / length);
    // Casts run no game code: one list serves them all.
    static thread_local std::vector<RayHitFound> hits;
    hits.clear();
    RayCaster caster(from, unit, reach, {layerMask, triggers == QueryTriggers::Collide}, &hits);
    // The same leaves as Bullet's own walk; the hits are sorted below, whatever their order.
    WalkRay(*impl_->broadphase, from, caster);
    // Nearest first, ties in creation order.
    std::sort(hits.begin(), hits.end(), [](const RayHitFound& a, const RayHitFound& b) {
        if (a.t != b.t) return a.t < b.t;
        return a.record->order < b.record->order;
    });
    out.reserve(hits.size());
    for (const RayHitFound& h : hits) out.push_back(MakeHit(*h.record, from, unit, h.t, h.normal));
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggers triggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    if (!(radius >= 0)) return out;
    impl_->SyncIfMoved();
    btSphereShape sphere(std::max(radius, 1.0e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    struct Found : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* probe;
        std::vector<const ColliderRecord*> hits;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            if (point.getDistance() > 0) return 0;
            const btCollisionObject* other =
                a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
            hits.push_back(static_cast<const ColliderRecord*>(other->getUserPointer()));
            return 0;
        }
    } found;
    found.filter = {layerMask, triggers == QueryTriggers::Collide};
    found.probe = &probe;
    impl_->world->contactTest(&probe, found);
    std::sort(found.hits.begin(), found.hits.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->order < b->order; });
    found.hits.erase(std::unique(found.hits.begin(), found.hits.end()), found.hits.end());
    for (const ColliderRecord* r : found.hits) out.push_back(r->collider);
    return out;
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, int layerMask) {
    Vector3 d = end - start;
    return Raycast(start, d, hit, Vec3::Magnitude(d), layerMask);
}

bool Physics::ScreenPointCast(const Camera& camera, const Vector3& screenPoint, RaycastHit& hit, float maxDistance,
                              int layerMask) {
    return Raycast(camera.RayThroughScreenPoint(screenPoint), hit, maxDistance, layerMask);
}

}  // namespace grell
