// Named object pools: hand-out and return, limits, timed returns and the registry of pool names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "toolkit/pool.h"
#include "toolkit/pool_particle.h"

namespace grell {
namespace {

// Counts the pool's messages on a pooled object (and on its child, to see they reach children).
class PoolProbe : public Component {
    GRELL_COMPONENT(PoolProbe)
public:
    void OnSpawn() { ++spawns; }
    void OnDespawn() {
        ++despawns;
        // Sampled while the message is being handled, which tells whether the pool sends it before
        // or after switching the object off. activeInHierarchy also takes the parents into
        // account, so it means the same on the child.
        activeWhenDespawned = gameObject().activeInHierarchy();
    }
    int spawns = 0;
    int despawns = 0;
    bool activeWhenDespawned = false;
};

// Puts the two handlers under their message names; the class name is what the templates below ask
// for in "class".
GRELL_REGISTER(PoolProbe, Component) {
    b.Method("OnSpawn", &PoolProbe::OnSpawn);
    b.Method("OnDespawn", &PoolProbe::OnDespawn);
}

// The fixture registers two templates and keeps the very pointers it registered. Pools name a
// prefab by its path in their options, while Spawn is given the template itself, so both have to
// lead to the same object for the pool to find its entry.
class PoolTest : public ::testing::Test {
protected:
    PoolTest() {
        monster = MakeTemplate("Prefabs/Monster", "Monster");
        bar = MakeTemplate("Prefabs/ProgressBar", "ProgressBar");
    }

    // The path is the key for loading, the name is what the copies are called. Both the root and
    // its child "Body" carry a probe.
    std::shared_ptr<Template> MakeTemplate(const std::string& path, const std::string& name) {
        auto t = std::make_shared<Template>(
            Json{{"name", name},
                 {"components", Json::array({Json{{"class", "PoolProbe"}}})},
                 {"children",
                  Json::array({Json{{"name", "Body"}, {"components", Json::array({Json{{"class", "PoolProbe"}}})}}})}});
        engine.resources().Add(path, t);
        return t;
    }

    // A pool object as a scene holds it.
    Pool* ScenePool(const std::string& name, Json options) {
        Json node = {{"name", name},
                     {"components", Json::array({Json{{"class", "Pool"}, {"fields", {{"_PoolOptions", options}}}}})}};
        // Building the scene node creates the pool together with its preloaded stock, with no call
        // to PoolManager. The result is null if nothing was built.
        auto roots = engine.scene().Build(Json::array({node}), "test");
        return roots.empty() ? nullptr : roots.front()->GetComponent<Pool>();
    }

    // A reference whose object is gone shows as "<gone>", so a comparison fails readably instead
    // of following a null reference.
    static std::vector<std::string> Names(const std::vector<Ref<GameObject>>& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r ? r->name() : "<gone>");
        return out;
    }

    Engine engine;
    std::shared_ptr<Template> monster;
    std::shared_ptr<Template> bar;
};

TEST_F(PoolTest, PreloadsNumberedInactiveObjectsAndHandsThemOutFirstInFirstOut) {
    Pool* pool = ScenePool("Monsters", Json::array({{{"prefab", "Prefabs/Monster"}, {"preLoad", 3}}}));
    ASSERT_NE(pool, nullptr);
    // The pool has registered itself under its object's name.
    ASSERT_EQ(PoolManager::GetPool("Monsters"), pool);
    // A reference into the pool's own list of entries. It stays good here because the test spawns
    // a template that already has an entry, so none is added.
    PoolOptions& entry = pool->_PoolOptions[0];
    EXPECT_EQ(Names(entry.inactive),
              (std::vector<std::string>{"Monster(Clone)001", "Monster(Clone)002", "Monster(Clone)003"}));
    for (const auto& r : entry.inactive) {
        EXPECT_FALSE(r->activeSelf());
        // Waiting objects are kept under the pool's own transform.
        EXPECT_EQ(r->transform().parent(), &pool->transform());
    }

    GameObject* a = pool->Spawn(monster, {1, 2, 3}, Quat::Identity());
    GameObject* b = pool->Spawn(monster, {4, 5, 6}, Quat::Identity());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Monster(Clone)001");
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
    // One hand-out, one message: preloading the object did not count as a spawn.
    EXPECT_EQ(a->GetComponent<PoolProbe>()->spawns, 1);
    EXPECT_EQ(a->transform().Find("Body")->gameObject().GetComponent<PoolProbe>()->spawns, 1);
    // Count covers the objects handed out, not the third one still waiting. Indexing follows the
    // order of hand-out, so [1] is the second object.
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ((*pool)[1], b);

    // Returned objects go to the back of the stock, heard "OnDespawn" while still active.
    pool->Despawn(b);
    // b goes back before a, so behind the untouched 003 the stock reads 002 and then 001, and the
    // next Spawn gives 003.
    pool->Despawn(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(a->GetComponent<PoolProbe>()->activeWhenDespawned);
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(Names(entry.inactive),
              (std::vector<std::string>{"Monster(Clone)003", "Monster(Clone)002", "Monster(Clone)001"}));
    EXPECT_EQ(pool->Spawn(monster, {}, Quat::Identity())->name(), "Monster(Clone)003");
}

TEST_F(PoolTest, UnknownTemplateGetsANewEntryAndStrayReturnsAreIgnored) {
    Pool* pool = ScenePool("Particles", Json::array());
    LogRecorder log;
    // The pool was built without entries, so this call has to create both the entry and the first
    // object. That is logged as an ordinary message, not as an error.
    GameObject* made = pool->Spawn(bar, {}, Quat::Identity());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name(), "ProgressBar(Clone)001");
    EXPECT_TRUE(log.Contains("Prefab not found: ProgressBar added to Pool Particles", LogType::Log));
    ASSERT_EQ(pool->_PoolOptions.size(), 1u);
    EXPECT_FALSE(pool->_PoolOptions[0].limit);

    log.Clear();
    GameObject* stranger = engine.scene().CreateObject("Stranger");
    // The object belongs to no entry of this pool: it must stay active, leave the count at 1 and
    // log nothing.
    pool->Despawn(stranger);
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_EQ(pool->Count(), 1);
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(PoolTest, LimitCapsHandedOutObjects) {
    Pool* pool =
        ScenePool("Monsters", Json::array({{{"prefab", "Prefabs/Monster"}, {"limit", true}, {"maxCount", 2}}}));
    GameObject* a = pool->Spawn(monster, {}, Quat::Identity());
    ASSERT_NE(pool->Spawn(monster, {}, Quat::Identity()), nullptr);
    // At the limit Spawn returns null, so callers of a limited pool have to check the result.
    // totalCount staying at 2 shows that no extra object was made.
    EXPECT_EQ(pool->Spawn(monster, {}, Quat::Identity()), nullptr);
    EXPECT_EQ(pool->Count(), 2);
    EXPECT_EQ(pool->_PoolOptions[0].totalCount(), 2);

    pool->Despawn(a);
    EXPECT_EQ(pool->Spawn(monster, {}, Quat::Identity()), a);  // a waiting object is always handed out
}

TEST_F(PoolTest, ClearingKeepsPreloadedStockAndWarnsOnLargeCounts) {
    Pool* pool = ScenePool("Monsters", Json::array({{{"prefab", "Prefabs/Monster"}, {"preLoad", 4}}}));
    PoolOptions& entry = pool->_PoolOptions[0];
    std::vector<GameObject*> out;
    // The first four come from the stock, the other four are created on demand as 005 to 008.
    // Returning them in the same order leaves the stock sorted from 001 to 008.
    for (int i = 0; i < 8; ++i) out.push_back(pool->Spawn(monster, {}, Quat::Identity()));
    for (GameObject* o : out) pool->Despawn(o);
    ASSERT_EQ(entry.inactive.size(), 8u);

    // With true the stock is cut back to the preload count of 4, and the objects at the back, 005
    // to 008, are the ones that go.
    pool->DestroyUnused(true);
    EXPECT_EQ(Names(entry.inactive), (std::vector<std::string>{"Monster(Clone)001", "Monster(Clone)002",
                                                               "Monster(Clone)003", "Monster(Clone)004"}));
    pool->DestroyPrefabCount(monster, 1);
    // The stock shrinks at once, before any frame is stepped.
    EXPECT_EQ(entry.inactive.size(), 3u);

    LogRecorder log;
    // Three objects are left, so asking for five destroys all three and warns instead of failing.
    pool->DestroyPrefabCount(monster, 5);
    EXPECT_TRUE(
        log.Contains("Destroy Count value: 5 is greater than inactive Count: 3. Destroying all available "
                     "inactive objects of type: Monster. Use ClearUpUnused(false) instead to achieve the same.",
                     LogType::Warning));
    EXPECT_TRUE(entry.inactive.empty());
    // bar has no entry here. Unlike Spawn, which adds one for an unknown template, this call
    // reports an error.
    pool->DestroyPrefabCount(bar, 1);
    EXPECT_TRUE(log.Contains("Prefab to destroy count of Pool Monsters not found: ProgressBar", LogType::Error));
}

TEST_F(PoolTest, TimedReturnAppliesOnlyToTheHandOutItWasMadeFor) {
    Pool* pool = ScenePool("Particles", Json::array({{{"prefab", "Prefabs/Monster"}, {"preLoad", 1}}}));
    GameObject* obj = pool->Spawn(monster, {}, Quat::Identity());
    // The timed return is due after 1 s. Ten frames of 0.02 s later, at 0.2 s, the object goes
    // back by hand and is handed out again, with the first timer still pending.
    pool->Despawn(obj, 1.0f);
    engine.StepFrames(10, 0.02f);
    pool->Despawn(obj);
    ASSERT_EQ(pool->Spawn(monster, {}, Quat::Identity()), obj);  // the same object, handed out again

    // 60 frames are 1.2 s, which brings the total to 1.4 s. The old timer must not take the object
    // back: the pointer is the same, but the hand-out is a new one.
    engine.StepFrames(60, 0.02f);  // well past the first timed return
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_EQ(pool->Count(), 1);

    pool->Despawn(obj, 0.5f);
    // 0.6 s, enough for the 0.5 s timer made for the current hand-out.
    engine.StepFrames(30, 0.02f);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(pool->Count(), 0);
}

TEST_F(PoolTest, RegistryRefusesDuplicatesAndFreesTheNameOfADestroyedPool) {
    Pool* first = ScenePool("Monsters", Json::array());
    LogRecorder log;
    // The second pool object is still created; it is only refused a place in the registry.
    Pool* second = ScenePool("Monsters", Json::array());
    EXPECT_TRUE(log.Contains("Pool Manager already contains Pool: Monsters", LogType::Error));
    EXPECT_EQ(PoolManager::GetPool("Monsters"), first);

    // The refused copy going away leaves the registered pool alone.
    engine.scene().Destroy(&second->gameObject());
    // Destroy is followed by a step because the object goes at the end of the frame, not inside
    // the call.
    engine.Step(0.02f);
    EXPECT_EQ(PoolManager::GetPool("Monsters"), first);

    // The registered pool going away (not through the manager) frees its name.
    engine.scene().Destroy(&first->gameObject());
    engine.Step(0.02f);
    EXPECT_FALSE(PoolManager::ContainsPool("Monsters"));
    log.Clear();
    // Asking for a missing pool returns null and logs an error; ContainsPool is the check to use
    // when a pool may be absent.
    EXPECT_EQ(PoolManager::GetPool("Monsters"), nullptr);
    EXPECT_TRUE(log.Contains("Pool Manager couldn't find Pool to return: Monsters", LogType::Error));

    Pool* third = ScenePool("Monsters", Json::array());
    EXPECT_EQ(PoolManager::GetPool("Monsters"), third);

    // Destroyed through the manager and made again in the same frame: the new pool keeps the name
    // when the old object goes at the end of the frame.
    PoolManager::DestroyPool("Monsters");
    // Two objects preloaded and a limit of 3. The old pool object still exists at this point, so
    // its later removal must compare the registered pool and not just the name.
    PoolManager::CreatePool("Monsters", monster, 2, true, 3);
    Pool* fourth = PoolManager::GetPool("Monsters");
    ASSERT_NE(fourth, nullptr);
    engine.Step(0.02f);
    EXPECT_EQ(PoolManager::GetPool("Monsters"), fourth);
    EXPECT_EQ(fourth->_PoolOptions[0].inactive.size(), 2u);
    EXPECT_TRUE(fourth->_PoolOptions[0].limit);
}

TEST_F(PoolTest, ManagerReturnsAllInstancesAndReportsUnknownNames) {
    PoolManager::CreatePool("ProgressBars", bar, 0, false, 0);
    Pool* pool = PoolManager::GetPool("ProgressBars");
    for (int i = 0; i < 4; ++i) pool->Spawn(bar, {}, Quat::Identity());
    // All four go back to the stock for reuse; none is destroyed.
    PoolManager::DeactivateAllInstances("ProgressBars");
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_EQ(pool->_PoolOptions[0].inactive.size(), 4u);

    LogRecorder log;
    // An unknown name is reported as an error and otherwise left without effect.
    PoolManager::DeactivateAllInstances("Nope");
    PoolManager::DestroyPool("Nope");
    EXPECT_TRUE(log.Contains("Pool Manager couldn't find Pool to deactive instances: Nope", LogType::Error));
    EXPECT_TRUE(log.Contains("Pool Manager couldn't find Pool to destroy: Nope", LogType::Error));

    // The registry is empty as soon as the call returns, with no frame stepped in between.
    PoolManager::DestroyAllPools();
    EXPECT_TRUE(PoolManager::Pools().empty());

    // A manager object going away (its scene unloads) empties the registry, pools still alive or not.
    Pool* kept = ScenePool("Kept", Json::array());
    ASSERT_TRUE(PoolManager::ContainsPool("Kept"));
    GameObject* manager = engine.scene().CreateObject("PoolManager");
    manager->AddComponent<PoolManager>();
    // Only the manager's object is destroyed, not the one that carries "Kept"; even so the
    // registry forgets that pool.
    engine.scene().Destroy(manager);
    engine.Step(0.02f);
    EXPECT_TRUE(PoolManager::Pools().empty());
    EXPECT_NE(kept, nullptr);
}

TEST_F(PoolTest, PooledEffectsPlayForTheirLongestSystemThenGoBack) {
    auto effect = [&](const std::string& path, Json components, Json children) {
        auto t = std::make_shared<Template>(Json{{"name", path}, {"components", components}, {"children", children}});
        engine.resources().Add(path, t);
        return t;
    };
    // Neither looping nor playing on awake, so each system has a fixed length of its delay plus
    // its duration.
    auto system = [](float duration, float delay) {
        return Json{
            {"class", "ParticleSystem"},
            {"fields", {{"duration", duration}, {"startDelay", delay}, {"loop", false}, {"playOnAwake", false}}}};
    };
    const Json particle = Json{{"class", "Pool_Particle"}};
    // A lasts 0.5 + 1.0 = 1.5 s and B lasts 2.0 s, so B decides, although A starts later.
    auto blood = effect("Blood", Json::array({particle}),
                        Json::array({Json{{"name", "A"}, {"components", Json::array({system(1.0f, 0.5f)})}},
                                     Json{{"name", "B"}, {"components", Json::array({system(2.0f, 0)})}}}));
    // The timer of 3 set here wins over the system's own length of 1 s.
    auto smoke =
        effect("Smoke", Json::array({Json{{"class", "Pool_Particle"}, {"fields", {{"customTimer", 3}}}}, system(1, 0)}),
               Json::array());
    // No particle system at all: the emitter's longest lifetime of 1 s has to supply the length.
    auto sparks = effect(
        "Sparks", Json::array({particle, Json{{"class", "LegacyParticleEmitter"}, {"fields", {{"maxLifetime", 1}}}}}),
        Json::array());
    Pool* pool = ScenePool("Particles", Json::array({{{"prefab", "Blood"}, {"preLoad", 1}},
                                                     {{"prefab", "Smoke"}, {"preLoad", 1}},
                                                     {{"prefab", "Sparks"}, {"preLoad", 1}}}));
    // All three are handed out at the same moment, so a single clock can time them.
    GameObject* b = pool->Spawn(blood, {}, Quat::Identity());
    GameObject* s = pool->Spawn(smoke, {}, Quat::Identity());
    GameObject* k = pool->Spawn(sparks, {}, Quat::Identity());
    ASSERT_TRUE(b && s && k);

    struct Check {
        float at;
        bool blood, smoke, sparks;
    };
    float now = 0;
    // The checks bracket each return: Sparks between 1.1 and 1.4 s, Blood between 2.2 and 2.4 s,
    // Smoke between 2.9 and 3.1 s. A computed length gets 0.25 s on top, while the timer set by
    // hand is used as it is.
    for (const Check& c :
         {Check{1.1f, true, true, true}, Check{1.4f, true, true, false}, Check{2.2f, true, true, false},
          Check{2.4f, false, true, false}, Check{2.9f, false, true, false}, Check{3.1f, false, false, false}}) {
        while (now < c.at) {
            engine.Step(0.02f);
            now += 0.02f;
        }
        SCOPED_TRACE(c.at);
        EXPECT_EQ(b->activeSelf(), c.blood);
        EXPECT_EQ(s->activeSelf(), c.smoke);
        EXPECT_EQ(k->activeSelf(), c.sparks);
    }
    EXPECT_EQ(pool->Count(), 0);
    // Blood had no timer of its own: the component stored the computed 2.0 + 0.25 s in
    // customTimer.
    EXPECT_NEAR(b->GetComponent<Pool_Particle>()->customTimer, 2.25f, 1e-6f);
}

}  // namespace
}  // namespace grell
