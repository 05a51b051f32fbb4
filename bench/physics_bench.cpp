// Physics on a match scene, beside raw Bullet on the very same world: ray casts (goal: at most 1.5x
// the raw rayTest), a thousand casts in one frame on the largest map (goal: under 1 ms), 100 moves
// each followed by a cast (beside raw Bullet with its pair search at each move), the trigger
// bookkeeping of a fixed step with 100 moving characters, a standing character's ground
// sweep beside raw Bullet's convex sweep (alone and with a ball moving beside it), and moving trigger boxes over the
// ground mesh beside raw Bullet's contact tests; a region-wide trigger over walking boxes beside raw Bullet's
// contact test of the region; sight rays at body height over open ground beside raw Bullet's cast.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "data/map_scenes.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace grell {
namespace {

// Dino World Valley: an extra large map with a terrain mesh, rocks and trees.
constexpr int kLargestMapScene = 7;
constexpr int kRayCount = 1024;

struct Shot {
    Vector3 origin, direction;
};

std::vector<Shot> Shots(float width) {
    // Fixed numbers: eye height over the map, looking level or a little down, 100 units long.
    std::vector<Shot> shots;
    std::uint32_t state = 7;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kRayCount; ++i) {
        Vector3 origin{(next() - 0.5f) * width * 0.8f, 12 + next() * 6, (next() - 0.5f) * width * 0.8f};
        Vector3 direction = Quat::Euler(next() * 30, next() * 360, 0) * Vec3::Forward;
        shots.push_back({origin, direction});
    }
    return shots;
}

struct MatchWorld {
    MatchWorld() : engine(EngineOptions{GRELL_CONTENT_DIR}) {
        engine.LoadSceneNow(kLargestMapScene);
        physics = &Physics::Of(engine);
        physics->SyncColliders();
        shots = Shots(MapWidth(4));
    }
    Engine engine;
    Physics* physics = nullptr;
    std::vector<Shot> shots;
};

void BM_RaycastMatchScene(benchmark::State& state) {
    MatchWorld world;
    std::size_t i = 0;
    int hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Shot& s = world.shots[i++ % world.shots.size()];
        hits += world.physics->Raycast(s.origin, s.direction, hit, 100);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastMatchScene);

void BM_RawBulletRayTestMatchScene(benchmark::State& state) {
    MatchWorld world;
    auto* bullet = static_cast<btCollisionWorld*>(world.physics->world());
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Shot& s = world.shots[i++ % world.shots.size()];
        btVector3 from(s.origin.x, s.origin.y, s.origin.z);
        Vector3 end = s.origin + s.direction * 100.0f;
        btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        // The filter group solid colliders accept (the one rigid bodies use): every solid collider,
        // no triggers, as the game's casts.
        callback.m_collisionFilterGroup = 2;
        bullet->rayTest(from, to, callback);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawBulletRayTestMatchScene);

// Goal: under 1 ms for the thousand.
void BM_ThousandCastsPerFrameLargestMap(benchmark::State& state) {
    MatchWorld world;
    RaycastHit hit;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            const Shot& s = world.shots[static_cast<std::size_t>(i)];
            benchmark::DoNotOptimize(world.physics->Raycast(s.origin, s.direction, hit, 100));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(BM_ThousandCastsPerFrameLargestMap)->Unit(benchmark::kMicrosecond);

// A frame of 100 bots that each move and then cast: every cast follows a move, so each one brings
// the colliders up to date first.
void BM_MoveThenCast100Bots(benchmark::State& state) {
    MatchWorld world;
    std::vector<GameObject*> bots;
    for (int i = 0; i < 100; ++i) {
        GameObject* c = world.engine.scene().CreateObject("Bot" + std::to_string(i));
        c->transform().SetPosition(world.shots[static_cast<std::size_t>(i)].origin);
        c->AddComponent<CharacterController>();
        bots.push_back(c);
    }
    RaycastHit hit;
    for (auto _ : state) {
        for (std::size_t i = 0; i < bots.size(); ++i) {
            bots[i]->transform().Translate({0, 0, 0.01f}, true);
            const Shot& s = world.shots[i];
            benchmark::DoNotOptimize(world.physics->Raycast(s.origin + Vector3{0, 1, 0}, s.direction, hit, 100));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100);
}
BENCHMARK(BM_MoveThenCast100Bots)->Unit(benchmark::kMicrosecond);

// The same frame on raw Bullet: 100 capsules in the match's world, each moved (its bounds brought
// up to date, with Bullet's usual pair search at each move) and then a cast.
void BM_RawBulletMoveThenCast100(benchmark::State& state) {
    MatchWorld world;
    auto* bullet = static_cast<btCollisionWorld*>(world.physics->world());
    auto* broadphase = static_cast<btDbvtBroadphase*>(bullet->getBroadphase());
    const bool deferred = broadphase->m_deferedcollide;
    broadphase->m_deferedcollide = false;
    btCapsuleShape shape(0.5f, 1.0f);
    std::vector<std::unique_ptr<btCollisionObject>> bots;
    std::vector<btVector3> at;
    for (int i = 0; i < 100; ++i) {
        auto bot = std::make_unique<btCollisionObject>();
        bot->setCollisionShape(&shape);
        bot->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        const Vector3& o = world.shots[static_cast<std::size_t>(i)].origin;
        at.emplace_back(o.x, o.y, o.z);
        bot->setWorldTransform(btTransform(btQuaternion::getIdentity(), at.back()));
        // As a solid collider: its own group, meeting bodies only.
        bullet->addCollisionObject(bot.get(), 1, 2);
        bots.push_back(std::move(bot));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < bots.size(); ++i) {
            at[i] += btVector3(0, 0, 0.01f);
            bots[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), at[i]));
            bullet->updateSingleAabb(bots[i].get());
            const Shot& s = world.shots[i];
            btVector3 from(s.origin.x, s.origin.y + 1, s.origin.z);
            Vector3 end = s.origin + Vector3{0, 1, 0} + s.direction * 100.0f;
            btVector3 to(end.x, end.y, end.z);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            callback.m_collisionFilterGroup = 2;
            bullet->rayTest(from, to, callback);
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        }
    }
    for (auto& bot : bots) bullet->removeCollisionObject(bot.get());
    broadphase->m_deferedcollide = deferred;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100);
}
BENCHMARK(BM_RawBulletMoveThenCast100)->Unit(benchmark::kMicrosecond);

// One fixed step with 100 characters moved by code, each a controller capsule with a trigger box
// (the body volume shots and pick-ups look for), walking through the map's volumes and each other.
// Beside it the same step with every trigger asking the broadphase for its candidates at every
// pass (the plain way the kept candidates are held to).
void TriggerStep100Characters(benchmark::State& state, Physics::TriggerCandidates how) {
    MatchWorld world;
    world.physics->SetTriggerCandidates(how);
    std::vector<GameObject*> characters;
    for (int i = 0; i < 100; ++i) {
        GameObject* c = world.engine.scene().CreateObject("Bot" + std::to_string(i));
        c->SetTag("Player");
        c->transform().SetPosition({static_cast<float>(i % 10) * 3 - 15, 16, static_cast<float>(i / 10) * 3 - 15});
        c->AddComponent<CharacterController>();
        auto* box = c->AddComponent<BoxCollider>();
        box->SetSize({1, 2, 1});
        box->SetTrigger(true);
        characters.push_back(c);
    }
    world.engine.Step(0.02f);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            float wobble = static_cast<float>((frame + static_cast<int>(i)) % 20) * 0.05f;
            characters[i]->transform().Translate({wobble - 0.5f, 0, 0.1f}, true);
        }
        world.engine.Step(0.02f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 100);
}
void BM_TriggerStep100Characters(benchmark::State& state) {
    TriggerStep100Characters(state, Physics::TriggerCandidates::Kept);
}
BENCHMARK(BM_TriggerStep100Characters)->Unit(benchmark::kMicrosecond);
void BM_TriggerStep100CharactersQueried(benchmark::State& state) {
    TriggerStep100Characters(state, Physics::TriggerCandidates::Queried);
}
BENCHMARK(BM_TriggerStep100CharactersQueried)->Unit(benchmark::kMicrosecond);

// A character standing still on the ground mesh probes it with the same capsule sweep every frame
// (the idle player of a match), beside raw Bullet's convex sweep of that capsule.
struct IdleSweep {
    explicit IdleSweep(MatchWorld& world) {
        Vector3 at{3, 60, -4};
        RaycastHit ground;
        if (world.physics->Raycast(at, Vec3::Down, ground, 200)) at.y = ground.point.y + 1.0f + 0.08f;
        // The sweeping object itself has no collider here, so both sides meet the same ones.
        character = world.engine.scene().CreateObject("Idle");
        character->transform().SetPosition(at);
        from = at;
        to = at + Vector3{0, -0.38f, 0};
    }
    GameObject* character = nullptr;
    Vector3 from, to;
};

void BM_IdleCharacterSweep(benchmark::State& state) {
    MatchWorld world;
    IdleSweep idle(world);
    Physics::SweepHit hit;
    int hits = 0;
    for (auto _ : state) {
        hits += world.physics->SweepCapsule(*idle.character, 0.5f, 1.0f, idle.from, idle.to, hit);
        benchmark::DoNotOptimize(hit.fraction);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleCharacterSweep);

void BM_RawBulletIdleCharacterSweep(benchmark::State& state) {
    MatchWorld world;
    IdleSweep idle(world);
    world.physics->SyncColliders();
    auto* bullet = static_cast<btCollisionWorld*>(world.physics->world());
    btCapsuleShape capsule(0.5f, 1.0f);
    btTransform from(btQuaternion::getIdentity(), btVector3(idle.from.x, idle.from.y, idle.from.z));
    btTransform to(btQuaternion::getIdentity(), btVector3(idle.to.x, idle.to.y, idle.to.z));
    int hits = 0;
    for (auto _ : state) {
        btCollisionWorld::ClosestConvexResultCallback callback(from.getOrigin(), to.getOrigin());
        // Solid colliders only, as the game's sweeps.
        callback.m_collisionFilterGroup = 2;
        bullet->convexSweepTest(&capsule, from, to, callback, 0);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawBulletIdleCharacterSweep);

// The same sweep with a ball swaying at its side every frame (a bot crowding the idle player):
// only the ball is swept against again; beside raw Bullet's sweep of them all, its own ball moved
// in its world.
constexpr float kBallRadius = 0.3f;
Vector3 BallAt(const IdleSweep& idle, int frame) {
    return idle.to + Vector3{0.65f + 0.05f * static_cast<float>(frame % 8), 0.2f, 0};
}

void BM_CrowdedCharacterSweep(benchmark::State& state) {
    MatchWorld world;
    IdleSweep idle(world);
    GameObject* ball = world.engine.scene().CreateObject("Ball");
    ball->AddComponent<SphereCollider>()->SetRadius(kBallRadius);
    Physics::SweepHit hit;
    int hits = 0, frame = 0;
    for (auto _ : state) {
        ball->transform().SetPosition(BallAt(idle, frame++));
        hits += world.physics->SweepCapsule(*idle.character, 0.5f, 1.0f, idle.from, idle.to, hit);
        benchmark::DoNotOptimize(hit.fraction);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrowdedCharacterSweep);

void BM_RawBulletCrowdedCharacterSweep(benchmark::State& state) {
    MatchWorld world;
    IdleSweep idle(world);
    world.physics->SyncColliders();
    auto* bullet = static_cast<btCollisionWorld*>(world.physics->world());
    btSphereShape ballShape(kBallRadius);
    btCollisionObject ball;
    ball.setCollisionShape(&ballShape);
    ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1000, 0)));
    // A solid collider, as the game's colliders join the world.
    bullet->addCollisionObject(&ball, 1, 2);
    btCapsuleShape capsule(0.5f, 1.0f);
    btTransform from(btQuaternion::getIdentity(), btVector3(idle.from.x, idle.from.y, idle.from.z));
    btTransform to(btQuaternion::getIdentity(), btVector3(idle.to.x, idle.to.y, idle.to.z));
    int hits = 0, frame = 0;
    for (auto _ : state) {
        const Vector3 at = BallAt(idle, frame++);
        ball.getWorldTransform().setOrigin(btVector3(at.x, at.y, at.z));
        bullet->updateSingleAabb(&ball);
        btCollisionWorld::ClosestConvexResultCallback callback(from.getOrigin(), to.getOrigin());
        callback.m_collisionFilterGroup = 2;
        bullet->convexSweepTest(&capsule, from, to, callback, 0);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
    }
    bullet->removeCollisionObject(&ball);
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawBulletCrowdedCharacterSweep);

// Trigger boxes walking over the map's ground mesh, half sunk in it, moved by code every step: the
// trigger pass of one fixed step, beside raw Bullet asking its world for each box's contacts.
constexpr int kWalkingBoxes = 24;

struct WalkingBoxes {
    explicit WalkingBoxes(MatchWorld& world) {
        for (int i = 0; i < kWalkingBoxes; ++i) {
            Vector3 at{static_cast<float>(i % 6) * 7 - 20, 60, static_cast<float>(i / 6) * 7 - 12};
            RaycastHit ground;
            if (world.physics->Raycast(at, Vec3::Down, ground, 200)) at.y = ground.point.y + 0.6f;
            starts.push_back(at);
        }
    }
    Vector3 At(int frame, int i) const {
        float wobble = static_cast<float>((frame + i) % 40) * 0.05f - 1.0f;
        return starts[static_cast<std::size_t>(i)] + Vector3{wobble, 0, wobble * 0.5f};
    }
    std::vector<Vector3> starts;
};

void BM_TriggerBoxesOverMeshStep(benchmark::State& state) {
    MatchWorld world;
    WalkingBoxes walk(world);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < kWalkingBoxes; ++i) {
        GameObject* c = world.engine.scene().CreateObject("Walker" + std::to_string(i));
        c->transform().SetPosition(walk.At(0, i));
        auto* box = c->AddComponent<BoxCollider>();
        box->SetSize({1, 2, 1});
        box->SetTrigger(true);
        boxes.push_back(c);
    }
    world.engine.Step(0.02f);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kWalkingBoxes; ++i)
            boxes[static_cast<std::size_t>(i)]->transform().SetPosition(walk.At(frame, i));
        world.physics->Simulate();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWalkingBoxes);
}
BENCHMARK(BM_TriggerBoxesOverMeshStep)->Unit(benchmark::kMicrosecond);

void BM_RawBulletTriggerBoxesOverMeshStep(benchmark::State& state) {
    MatchWorld world;
    WalkingBoxes walk(world);
    auto* bullet = static_cast<btCollisionWorld*>(world.physics->world());
    btBoxShape shape(btVector3(0.5f, 1, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (int i = 0; i < kWalkingBoxes; ++i) {
        auto box = std::make_unique<btCollisionObject>();
        box->setCollisionShape(&shape);
        box->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        Vector3 at = walk.At(0, i);
        box->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        // Its own group meets nothing in the world's pairs; the contact test below asks for colliders.
        bullet->addCollisionObject(box.get(), 0, 0);
        boxes.push_back(std::move(box));
    }
    struct Contacts : btCollisionWorld::ContactResultCallback {
        int found = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_collisionFilterGroup & 1; }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            found += point.getDistance() <= -1.0e-4f;
            return 0;
        }
    };
    int frame = 0, found = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kWalkingBoxes; ++i) {
            btCollisionObject& box = *boxes[static_cast<std::size_t>(i)];
            Vector3 at = walk.At(frame, i);
            box.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            bullet->updateSingleAabb(&box);
            Contacts contacts;
            bullet->contactTest(&box, contacts);
            found += contacts.found > 0;
        }
    }
    for (auto& box : boxes) bullet->removeCollisionObject(box.get());
    state.counters["touching share"] =
        static_cast<double>(found) / static_cast<double>(state.iterations() * kWalkingBoxes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWalkingBoxes);
}
BENCHMARK(BM_RawBulletTriggerBoxesOverMeshStep)->Unit(benchmark::kMicrosecond);

// A trigger box over the whole region (a rain volume) with 24 box colliders walking inside it, moved
// by code every step: the trigger pass of one fixed step, beside raw Bullet asking its world for the
// volume's contacts. Each walker lies wholly inside the volume, the case the pass answers without
// the separating-axis walk.
void BM_RegionTriggerOverWalkersStep(benchmark::State& state) {
    MatchWorld world;
    WalkingBoxes walk(world);
    GameObject* region = world.engine.scene().CreateObject("Region");
    region->SetLayer(2);
    auto* volume = region->AddComponent<BoxCollider>();
    volume->SetSize({400, 400, 400});
    volume->SetTrigger(true);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < kWalkingBoxes; ++i) {
        GameObject* c = world.engine.scene().CreateObject("Walker" + std::to_string(i));
        c->transform().SetPosition(walk.At(0, i) + Vector3{0, 5, 0});
        c->AddComponent<BoxCollider>()->SetSize({1, 2, 1});
        boxes.push_back(c);
    }
    world.engine.Step(0.02f);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kWalkingBoxes; ++i)
            boxes[static_cast<std::size_t>(i)]->transform().SetPosition(walk.At(frame, i) + Vector3{0, 5, 0});
        world.physics->Simulate();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWalkingBoxes);
}
BENCHMARK(BM_RegionTriggerOverWalkersStep)->Unit(benchmark::kMicrosecond);

void BM_RawBulletRegionTriggerOverWalkersStep(benchmark::State& state) {
    MatchWorld world;
    WalkingBoxes walk(world);
    auto* bullet = static_cast<btCollisionWorld*>(world.physics->world());
    btBoxShape regionShape(btVector3(200, 200, 200));
    btCollisionObject region;
    region.setCollisionShape(&regionShape);
    region.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    bullet->addCollisionObject(&region, 0, 0);
    btBoxShape shape(btVector3(0.5f, 1, 0.5f));
    std::vector<std::unique_ptr<btCollisionObject>> boxes;
    for (int i = 0; i < kWalkingBoxes; ++i) {
        auto box = std::make_unique<btCollisionObject>();
        box->setCollisionShape(&shape);
        box->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        Vector3 at = walk.At(0, i) + Vector3{0, 5, 0};
        box->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        // Group 2 alone: the contact test below asks for these walkers only, not the map.
        bullet->addCollisionObject(box.get(), 2, 0);
        boxes.push_back(std::move(box));
    }
    struct Contacts : btCollisionWorld::ContactResultCallback {
        int found = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_collisionFilterGroup & 2; }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            found += point.getDistance() <= -1.0e-4f;
            return 0;
        }
    };
    int frame = 0, found = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kWalkingBoxes; ++i) {
            btCollisionObject& box = *boxes[static_cast<std::size_t>(i)];
            Vector3 at = walk.At(frame, i) + Vector3{0, 5, 0};
            box.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            bullet->updateSingleAabb(&box);
        }
        Contacts contacts;
        bullet->contactTest(&region, contacts);
        found += contacts.found;
    }
    for (auto& box : boxes) bullet->removeCollisionObject(box.get());
    bullet->removeCollisionObject(&region);
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWalkingBoxes);
}
BENCHMARK(BM_RawBulletRegionTriggerOverWalkersStep)->Unit(benchmark::kMicrosecond);

// Sight rays of characters on foot: from one point at body height over the ground to another 5 to
// 40 units away, as bots look at each other (most pass over open ground), beside raw Bullet's
// nearest-hit cast along the same segment.
struct SightRays {
    explicit SightRays(MatchWorld& world) {
        for (std::size_t i = 0; i + 1 < world.shots.size(); i += 2) {
            Vector3 a = world.shots[i].origin;
            Vector3 b = a + Quat::Euler(0, static_cast<float>(i) * 37.0f, 0) * Vec3::Forward *
                                (5.0f + static_cast<float>(i % 36));
            RaycastHit ground;
            if (!world.physics->Raycast(a + Vector3{0, 60, 0}, Vec3::Down, ground, 200)) continue;
            a.y = ground.point.y + 1.2f;
            if (!world.physics->Raycast(b + Vector3{0, 60, 0}, Vec3::Down, ground, 200)) continue;
            b.y = ground.point.y + 1.2f;
            rays.push_back({a, b - a});
        }
    }
    std::vector<Shot> rays;
};

void BM_SightRaysMatchScene(benchmark::State& state) {
    MatchWorld world;
    SightRays sight(world);
    std::size_t i = 0;
    int hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        const Shot& s = sight.rays[i++ % sight.rays.size()];
        hits += world.physics->Raycast(s.origin, s.direction, hit, Vec3::Magnitude(s.direction));
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SightRaysMatchScene);

void BM_RawBulletSightRaysMatchScene(benchmark::State& state) {
    MatchWorld world;
    SightRays sight(world);
    auto* bullet = static_cast<btCollisionWorld*>(world.physics->world());
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        const Shot& s = sight.rays[i++ % sight.rays.size()];
        btVector3 from(s.origin.x, s.origin.y, s.origin.z);
        Vector3 end = s.origin + s.direction;
        btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        callback.m_collisionFilterGroup = 2;  // solid colliders, as the game's casts
        bullet->rayTest(from, to, callback);
        hits += callback.hasHit();
        benchmark::DoNotOptimize(callback.m_hitPointWorld);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawBulletSightRaysMatchScene);

}  // namespace
}  // namespace grell
