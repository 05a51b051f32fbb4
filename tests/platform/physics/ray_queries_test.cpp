// Ray casts over large meshes: the column bounds that spare a ray the mesh's tree never hide a hit
// Bullet would find, and a cast gives Bullet's own hit; the broadphase walk of a cast is Bullet's.
// A capsule sweep asked again among moved colliders gives Bullet's own answer.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/bullet_shapes.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/ray_queries.h"
#include "support/seeded_random.h"

namespace grell {
namespace {

// The cases' generator, seeded as the walks below need.
struct Random : testing::SeededRandom {
    Random() : SeededRandom(4242) {}
};

// Rolling ground of 24 x 24 cells two units wide, with upright and leaning walls on it.
struct Terrain {
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    explicit Terrain(Random& random) {
        const int n = 25;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                const float fx = 2.0f * x - 24, fz = 2.0f * z - 24;
                vertices.push_back({fx, std::sin(fx * 0.3f) * std::cos(fz * 0.2f) + random.Range(-0.3f, 0.3f), fz});
            }
        for (int z = 0; z + 1 < n; ++z)
            for (int x = 0; x + 1 < n; ++x) {
                int a = z * n + x, b = a + 1, c = a + n, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        for (int w = 0; w < 12; ++w) {
            int base = static_cast<int>(vertices.size());
            float x = random.Range(-20, 20), z = random.Range(-20, 20), lean = random.Range(-1, 1);
            vertices.push_back({x, -1, z});
            vertices.push_back({x + 3, -1, z + 0.7f});
            vertices.push_back({x + lean, 3, z});
            vertices.push_back({x + 3 + lean, 3, z + 0.7f});
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 1, base + 3, base + 2});
        }
    }
};

struct Segment {
    btVector3 from, to;
};

Segment RandomSegment(Random& random) {
    const btVector3 from(random.Range(-32, 32), random.Range(-3, 5), random.Range(-32, 32));
    // Mostly level, some steep, a few straight down.
    btVector3 dir(random.Range(-1, 1), random.Range(-0.4f, 0.2f), random.Range(-1, 1));
    if (random.Next() < 0.15f) dir = btVector3(random.Range(-0.05f, 0.05f), -1, 0);
    if (dir.length2() < 1.0e-4f) dir = btVector3(1, 0, 0);
    return {from, from + dir.normalized() * random.Range(0.5f, 45)};
}

// The terrain as one scaled mesh, its column bounds, and Bullet's own cast of a segment at it.
struct TerrainMesh {
    explicit TerrainMesh(Random& random)
        : terrain(random), mesh(Shape(terrain)), bounds(mesh.meshVertices, mesh.meshIndices) {
        object.setCollisionShape(mesh.shape.get());
    }
    btCollisionWorld::ClosestRayResultCallback BulletCast(const Segment& s) {
        btCollisionWorld::ClosestRayResultCallback closest(s.from, s.to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), s.from),
                                        btTransform(btQuaternion::getIdentity(), s.to), &object, mesh.shape.get(),
                                        btTransform::getIdentity(), closest);
        return closest;
    }
    static BulletShape Shape(const Terrain& terrain) {
        ShapeSpec spec;
        spec.kind = ShapeKind::Mesh;
        spec.vertices = &terrain.vertices;
        spec.triangles = &terrain.triangles;
        return MakeBulletShape(spec, {1.5f, 1.2f, 0.8f});
    }
    Terrain terrain;
    BulletShape mesh;
    MeshRayBounds bounds;
    btCollisionObject object;
};

TEST(MeshRayBoundsTest, ASegmentTheBoundsLetPassMeetsNoTriangle) {
    Random random;
    TerrainMesh ground(random);
    int passed = 0, hits = 0;
    for (int i = 0; i < 6000; ++i) {
        const Segment s = RandomSegment(random);
        const auto closest = ground.BulletCast(s);
        hits += closest.hasHit();
        if (ground.bounds.MayMeet(s.from, s.to)) continue;
        ++passed;
        EXPECT_FALSE(closest.hasHit()) << "segment " << i;
    }
    // Both kinds are well represented: the bounds spare many rays and Bullet still finds many hits.
    EXPECT_GT(passed, 1500);
    EXPECT_GT(hits, 1500);
}

TEST(MeshRayBoundsTest, BulletsHitLiesInTheStretchTheBoundsLeaveOpen) {
    Random random;
    TerrainMesh ground(random);
    int hits = 0;
    float open = 0, whole = 0;
    for (int i = 0; i < 6000; ++i) {
        const Segment s = RandomSegment(random);
        btScalar first = -1, last = -1;
        const bool may = ground.bounds.MayMeet(s.from, s.to, first, last);
        EXPECT_EQ(may, ground.bounds.MayMeet(s.from, s.to)) << "segment " << i;
        const auto closest = ground.BulletCast(s);
        if (!may) continue;
        ASSERT_LE(0, first) << "segment " << i;
        ASSERT_LE(first, last) << "segment " << i;
        ASSERT_LE(last, 1) << "segment " << i;
        open += last - first;
        whole += 1;
        if (!closest.hasHit()) continue;
        ++hits;
        EXPECT_GE(closest.m_closestHitFraction, first) << "segment " << i;
        EXPECT_LE(closest.m_closestHitFraction, last) << "segment " << i;
    }
    EXPECT_GT(hits, 1500);
    // The stretch left open is well short of the whole segment on the whole.
    EXPECT_LT(open, 0.8f * whole);
}

TEST(MeshRayBoundsTest, CastsOverALargeMeshGiveBulletsOwnHits) {
    Engine engine;
    Random random;
    Terrain terrain(random);
    GameObject* ground = engine.scene().CreateObject("Ground");
    ground->transform().SetPosition({3, -1, 2});
    ground->transform().SetRotation(Quat::Euler(8, 30, -5));
    ground->transform().SetLocalScale({1.3f, 1, 0.9f});
    ground->AddComponent<MeshCollider>()->SetMesh(terrain.vertices, terrain.triangles);
    Physics& physics = Physics::Of(engine);
    physics.SyncColliders();
    auto* world = static_cast<btCollisionWorld*>(physics.world());
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        const Segment s = RandomSegment(random);
        const Vector3 origin = FromBt(s.from), direction = FromBt(s.to - s.from);
        const float length = Vec3::Magnitude(direction);
        RaycastHit hit;
        const bool ours = physics.Raycast(origin, direction, hit, length);
        // Bullet's own cast along the very same segment, over every solid collider.
        const btVector3 from = ToBt(origin), to = from + ToBt(direction / length) * length;
        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        closest.m_collisionFilterGroup = 2;
        world->rayTest(from, to, closest);
        ASSERT_EQ(ours, closest.hasHit()) << "ray " << i;
        if (!ours) continue;
        ++hits;
        EXPECT_EQ(hit.distance, closest.m_closestHitFraction * length) << "ray " << i;
        EXPECT_EQ(hit.normal, FromBt(closest.m_hitNormalWorld.normalized())) << "ray " << i;
    }
    EXPECT_GT(hits, 800);
}

// Records the leaves a walk hands over, in order.
struct LeafOrder : btBroadphaseRayCallback {
    LeafOrder(const btVector3& unit, btScalar length) {
        for (int a = 0; a < 3; ++a) {
            m_rayDirectionInverse[a] = unit[a] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / unit[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        leaves.push_back(proxy);
        return true;
    }
    std::vector<const btBroadphaseProxy*> leaves;
};

TEST(RayWalkTest, TheWalkHandsOverBulletsLeavesInBulletsOrder) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    world.setForceUpdateAllAabbs(false);
    Random random;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    for (int i = 0; i < 300; ++i) {
        shapes.push_back(std::make_unique<btBoxShape>(
            btVector3(random.Range(0.2f, 3), random.Range(0.2f, 3), random.Range(0.2f, 3))));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shapes.back().get());
        object->setWorldTransform(
            btTransform(btQuaternion(random.Range(0, 6), random.Range(0, 6), random.Range(0, 6)),
                        btVector3(random.Range(-60, 60), random.Range(-5, 10), random.Range(-60, 60))));
        world.addCollisionObject(object.get());
        object->setActivationState(ISLAND_SLEEPING);
        objects.push_back(std::move(object));
    }
    // Resting colliders move to the broadphase's second set; a few then move and come back.
    for (int step = 0; step < 4; ++step) world.performDiscreteCollisionDetection();
    for (int i = 0; i < 40; ++i) {
        btCollisionObject& object = *objects[static_cast<std::size_t>(i * 7)];
        object.getWorldTransform().setOrigin(btVector3(random.Range(-60, 60), 0, random.Range(-60, 60)));
        world.updateSingleAabb(&object);
    }
    ASSERT_GT(broadphase.m_sets[0].m_leaves, 0);
    ASSERT_GT(broadphase.m_sets[1].m_leaves, 0);
    int handed = 0;
    for (int i = 0; i < 2000; ++i) {
        btVector3 from(random.Range(-70, 70), random.Range(-2, 8), random.Range(-70, 70));
        btVector3 unit(random.Range(-1, 1), random.Range(-0.3f, 0.3f), random.Range(-1, 1));
        if (i % 50 == 0) unit = btVector3(0, -1, 0);  // straight down: two inverse lengths are huge
        unit.normalize();
        if (i % 10 == 3) {
            // Level along x or z, in the plane of a leaf box's top or bottom (and side): the ray
            // only grazes it.
            const auto* proxy = static_cast<const btDbvtProxy*>(
                objects[static_cast<std::size_t>(i) % objects.size()]->getBroadphaseHandle());
            const btVector3& lo = proxy->leaf->volume.Mins();
            const btVector3& hi = proxy->leaf->volume.Maxs();
            from.setY(i % 20 == 3 ? hi.y() : lo.y());
            unit = i % 40 < 20 ? btVector3(1, 0, 0) : btVector3(0, 0, -1);
            if (i % 40 < 20) from.setZ(hi.z());
        }
        if (i % 10 == 7) {
            // Through a leaf box's edge: it leaves the box's x at the very distance it enters its y.
            const auto* proxy = static_cast<const btDbvtProxy*>(
                objects[static_cast<std::size_t>(i) % objects.size()]->getBroadphaseHandle());
            const btVector3& lo = proxy->leaf->volume.Mins();
            const btVector3& hi = proxy->leaf->volume.Maxs();
            from = btVector3(hi.x() - 1, lo.y() - 1, (lo.z() + hi.z()) / 2);
            unit = btVector3(1, 1, 0).normalized();
        }
        const btScalar length = random.Range(1, 120);
        LeafOrder bullet(unit, length), ours(unit, length), nearestFirst(unit, length);
        broadphase.rayTest(from, from + unit * length, bullet);
        WalkRay(broadphase, from, ours);
        ASSERT_EQ(ours.leaves, bullet.leaves) << "ray " << i;
        handed += static_cast<int>(ours.leaves.size());
        // Nearest first, with the ray's end kept, the same leaves in another order.
        WalkRayNearestFirst(broadphase, from, nearestFirst);
        std::sort(bullet.leaves.begin(), bullet.leaves.end());
        std::sort(nearestFirst.leaves.begin(), nearestFirst.leaves.end());
        ASSERT_EQ(nearestFirst.leaves, bullet.leaves) << "ray " << i;
    }
    EXPECT_GT(handed, 1500);
}

// A nearest cast passes over the colliders entered beyond its nearest hit so far: its hit is still
// the first of every hit along the ray, over primitives of every kind, turned, and a large mesh.
TEST(RayWalkTest, ANearestCastGivesTheFirstOfEveryHit) {
    Engine engine;
    Random random;
    Terrain terrain(random);
    GameObject* ground = engine.scene().CreateObject("Ground");
    ground->transform().SetPosition({0, -1, 0});
    ground->AddComponent<MeshCollider>()->SetMesh(terrain.vertices, terrain.triangles);
    for (int i = 0; i < 240; ++i) {
        GameObject* object = engine.scene().CreateObject("Thing");
        object->transform().SetPosition({random.Range(-30, 30), random.Range(-1, 4), random.Range(-30, 30)});
        object->transform().SetRotation(Quat::Euler(random.Range(0, 360), random.Range(0, 360), random.Range(0, 360)));
        switch (i % 3) {
            case 0:
                object->AddComponent<BoxCollider>()->SetSize(
                    {random.Range(0.2f, 3), random.Range(0.2f, 3), random.Range(0.2f, 3)});
                break;
            case 1: object->AddComponent<SphereCollider>()->SetRadius(random.Range(0.1f, 1.5f)); break;
            default: {
                auto* capsule = object->AddComponent<CapsuleCollider>();
                capsule->SetRadius(random.Range(0.1f, 0.8f));
                capsule->SetHeight(random.Range(1.0f, 4.0f));
            }
        }
    }
    Physics& physics = Physics::Of(engine);
    int hits = 0, behind = 0;
    for (int i = 0; i < 3000; ++i) {
        const Segment s = RandomSegment(random);
        const Vector3 origin = FromBt(s.from), direction = FromBt(s.to - s.from);
        const float length = Vec3::Magnitude(direction);
        RaycastHit hit;
        const bool found = physics.Raycast(origin, direction, hit, length);
        const std::vector<RaycastHit> all = physics.RaycastAll(origin, direction, length);
        ASSERT_EQ(found, !all.empty()) << "ray " << i;
        if (!found) continue;
        ++hits;
        behind += static_cast<int>(all.size()) - 1;
        // A mesh's hit is measured along the part of the ray still open when the mesh is met: its
        // distance may differ in the last bits.
        EXPECT_EQ(hit.collider.Get(), all.front().collider.Get()) << "ray " << i;
        EXPECT_NEAR(hit.distance, all.front().distance, 1.0e-5f * (1 + length)) << "ray " << i;
        EXPECT_NEAR(Vec3::Distance(hit.normal, all.front().normal), 0, 1.0e-4f) << "ray " << i;
    }
    EXPECT_GT(hits, 1000);
    EXPECT_GT(behind, 300);
}

TEST(SweepTest, AnAlikeSweepAmongMovedCollidersGivesBulletsOwnAnswer) {
    Engine engine;
    Random random;
    Terrain terrain(random);
    engine.scene().CreateObject("Ground")->AddComponent<MeshCollider>()->SetMesh(terrain.vertices, terrain.triangles);
    // Balls and crates that wander about the probes, one or two at a time.
    std::vector<GameObject*> movers;
    for (int i = 0; i < 6; ++i) {
        GameObject* object = engine.scene().CreateObject(fmt::format("Mover{}", i));
        if (i % 2)
            object->AddComponent<SphereCollider>()->SetRadius(random.Range(0.2f, 0.8f));
        else
            object->AddComponent<BoxCollider>()->SetSize({random.Range(0.3f, 1.5f), random.Range(0.3f, 1.5f), 1});
        movers.push_back(object);
    }
    // Probes down onto the ground and steps across it, as few as the sweeps remember.
    struct Question {
        Vector3 from, to;
    };
    std::vector<Question> questions;
    for (int i = 0; i < 4; ++i) {
        const Vector3 at{random.Range(-6, 6), 3, random.Range(-6, 6)};
        const Vector3 toward = i % 2 ? Vector3{0, -random.Range(3, 5), 0}
                                     : Vector3{random.Range(-3, 3), random.Range(-2, 0), random.Range(-3, 3)};
        questions.push_back({at, at + toward});
    }
    for (std::size_t i = 0; i < movers.size(); ++i)
        movers[i]->transform().SetPosition(Vec3::Lerp(questions[i % 4].from, questions[i % 4].to, 0.7f));
    GameObject* probe = engine.scene().CreateObject("Probe");
    Physics& physics = Physics::Of(engine);
    auto* world = static_cast<btCollisionWorld*>(physics.world());
    btCapsuleShape capsule(0.4f, 1.0f);
    int groundHits = 0, moverHits = 0, missed = 0;
    for (int round = 0; round < 600; ++round) {
        // Mostly a nudge that keeps a mover in the way of the sweeps it was in, now and then a jump
        // to the path of another.
        const int moving = round % 3 ? 1 : 2;
        for (int m = 0; m < moving; ++m) {
            GameObject* mover = movers[static_cast<std::size_t>(random.Range(0, 5.99f))];
            Vector3 at = mover->transform().position() +
                         Vector3{random.Range(-0.2f, 0.2f), random.Range(-0.2f, 0.2f), random.Range(-0.2f, 0.2f)};
            if (round % 7 == 0) {
                const Question& q = questions[static_cast<std::size_t>(random.Range(0, 3.99f))];
                at = random.Next() < 0.5f ? Vec3::Lerp(q.from, q.to, random.Range(0.3f, 1.2f))
                                          : Vector3{random.Range(-7, 7), random.Range(0, 3), random.Range(-7, 7)};
            }
            mover->transform().SetPosition(at);
            mover->transform().SetRotation(Quat::Euler(random.Range(0, 90), random.Range(0, 90), 0));
        }
        for (const Question& q : questions) {
            Physics::SweepHit hit;
            const bool ours = physics.SweepCapsule(*probe, 0.4f, 1.0f, q.from, q.to, hit);
            NearestFacingSweep bullet;  // Bullet's whole sweep, kept as the controller keeps it
            bullet.m_collisionFilterGroup = 2;
            bullet.direction = ToBt(q.to) - ToBt(q.from);
            world->convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), ToBt(q.from)),
                                   btTransform(btQuaternion::getIdentity(), ToBt(q.to)), bullet, 0);
            ASSERT_EQ(ours, bullet.found) << "round " << round;
            if (!ours) {
                ++missed;
                continue;
            }
            (hit.collider->name() == "Ground" ? groundHits : moverHits) += 1;
            EXPECT_EQ(hit.fraction, bullet.m_closestHitFraction) << "round " << round;
            EXPECT_EQ(hit.normal, FromBt(bullet.normal.normalized())) << "round " << round;
            EXPECT_EQ(hit.point, FromBt(bullet.point)) << "round " << round;
        }
    }
    EXPECT_GT(groundHits, 400);
    EXPECT_GT(moverHits, 1000);
    EXPECT_GT(missed, 300);
}

// A cube collider of the given edge, named and placed.
GameObject* CubeAt(Engine& engine, const std::string& name, const Vector3& at, float size, Transform* parent) {
    GameObject* object = engine.scene().CreateObject(name, parent);
    object->transform().SetPosition(at);
    object->AddComponent<BoxCollider>()->SetSize({size, size, size});
    return object;
}

TEST(RootsWithinReachTest, TheCharactersWhoseCollidersComeNearAreListedOnce) {
    Engine engine;
    auto box = [&](const std::string& name, const Vector3& at, float size, Transform* parent = nullptr) {
        return CubeAt(engine, name, at, size, parent);
    };
    GameObject* near = box("Near", {0, 0, 5}, 1);
    box("NearHead", {0, 1, 5}, 0.5f, &near->transform());
    GameObject* edge = box("Edge", {0, 0, 50.9f}, 2);  // its near face 49.9 away
    box("Far", {0, 0, 52}, 2);
    GameObject* volume = box("Volume", {3, 0, 0}, 1);
    volume->GetComponent<BoxCollider>()->SetTrigger(true);
    box("Ignored", {0, 0, 2}, 1)->SetLayer(kIgnoreRaycastLayer);
    Physics& physics = Physics::Of(engine);
    std::vector<const Transform*> roots;
    physics.RootsWithinReach({0, 0, 0}, 50, roots);
    EXPECT_EQ(roots, (std::vector<const Transform*>{&near->transform(), &edge->transform()}));
    physics.RootsWithinReach({0, 0, 0}, 50, roots, kDefaultRaycastLayers, QueryTriggers::Collide);
    EXPECT_EQ(roots, (std::vector<const Transform*>{&near->transform(), &edge->transform(), &volume->transform()}));
    physics.RootsWithinReach({0, 0, 0}, 4, roots);
    EXPECT_EQ(roots, (std::vector<const Transform*>{&near->transform()}));
}

TEST(CollidersWithinReachTest, OnlyAnObjectsOwnCollidersThatARayCouldMeetCount) {
    Engine engine;
    auto box = [&](const std::string& name, const Vector3& at, float size, Transform* parent = nullptr) {
        return CubeAt(engine, name, at, size, parent);
    };
    GameObject* body = box("Body", {0, 0, 10}, 2);  // its near face 9 away
    box("Head", {0, 0, 3}, 1, &body->transform());  // a child: not the body's own
    GameObject* volume = box("Volume", {0, 0, 5}, 2);
    volume->GetComponent<BoxCollider>()->SetTrigger(true);
    GameObject* ignored = box("Ignored", {0, 0, 5}, 2);
    ignored->SetLayer(kIgnoreRaycastLayer);
    GameObject* off = box("Off", {0, 0, 5}, 2);
    off->GetComponent<BoxCollider>()->SetEnabled(false);
    Physics& physics = Physics::Of(engine);
    const struct {
        const GameObject* object;
        float reach;
        QueryTriggers triggers;
        bool within;
    } cases[] = {
        {body, 12, QueryTriggers::Ignore, true},
        {body, 8.6f, QueryTriggers::Ignore, true},  // short of it, within the room for rounded corners
        {body, 8.4f, QueryTriggers::Ignore, false},
        {body, 4, QueryTriggers::Ignore, false},
        {volume, 10, QueryTriggers::Ignore, false},
        {volume, 10, QueryTriggers::Collide, true},
        {volume, 3, QueryTriggers::Collide, false},
        {ignored, 10, QueryTriggers::Collide, false},
        {off, 10, QueryTriggers::Collide, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(physics.CollidersWithinReach(*c.object, {0, 0, 0}, c.reach, kDefaultRaycastLayers, c.triggers),
                  c.within)
            << c.object->name() << " " << c.reach;
    // It follows a move made after the last query, as a cast does.
    body->transform().SetPosition({0, 0, 60});
    EXPECT_FALSE(physics.CollidersWithinReach(*body, {0, 0, 0}, 12));
    EXPECT_TRUE(physics.CollidersWithinReach(*body, {0, 0, 0}, 59));
}

}  // namespace
}  // namespace grell
