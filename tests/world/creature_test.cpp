// The creature core: the per-frame decision table of the hunting kinds, the deer's flight and the
// guard's follow rule as rows of the same machine, one state per step, the prey search, the wander
// timing and the bite, on a flat navigation mesh with an unreachable island and a fake clock.
#include <gtest/gtest.h>

#include <map>

#include "character/character_templates.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/collider.h"
#include "world/creature.h"
#include "world/creature_links.h"

namespace grell {
namespace {

// One step of the fake clock. Loops written as n * 60 steps of it advance about n seconds, so 11 *
// 60 steps stand for 11 s.
constexpr float kFrame = 1.0f / 60.0f;

// A floor of 80 x 80 m and an island 10 m beyond its edge.
NavMeshPtr Ground() {
    NavMeshInput input;
    // The corners run along z first and then along x, so the cross product of the first two edges
    // points up, along +y.
    auto floor = [&](float x0, float z0, float x1, float z1) {
        input.AddQuad({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0});
    };
    floor(0, 0, 80, 80);
    // The strip from x = 80 to x = 90 has no surface, so no path leads from the floor to the
    // island. The tests use x = 100, the middle of the island, as their unreachable point.
    floor(90, 0, 110, 80);
    auto mesh = NavMesh::Build(input);
    // EXPECT and not ASSERT: an ASSERT returns without a value and cannot be used in a function
    // that returns one. After a failed build the fixture gets a null mesh.
    EXPECT_TRUE(mesh);
    return mesh ? mesh.value() : nullptr;
}

// One bite as the creature reported it. The victim is kept by name, so a record stays readable
// after the object is destroyed.
struct Hit {
    std::string victim;
    int damage;
    int side;
    std::string attackerId;
    std::string attackerName;
};

// Runs creatures in an engine of their own and puts the fixture in place of the combat code. The
// links answer health questions from `health`, collect bites in `hits` and count death sounds, so
// a test scripts a victim by editing the map and reads the outcome from the lists. Most tests call
// Update by hand without stepping the engine: agents then stay where they were placed, and the
// distances a test sets up hold exactly.
class CreatureTest : public ::testing::Test {
protected:
    CreatureTest() {
        // The constants are static and outlive a test, so they are reset here and again in the
        // destructor; otherwise the single-player flag would leak into the next test.
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Navigation::Of(engine).SetNavMesh(Ground());
        CreatureLinks& links = CreatureLinks::Of(engine);
        // Health is looked up by object name on each call, so a change to the map counts from the
        // next question on. A name without an entry answers nullopt, which stands for an object
        // that has no health at all.
        links.health = [this](const GameObject& o) -> std::optional<CreatureLinks::Health> {
            auto it = health.find(o.name());
            if (it == health.end()) return std::nullopt;
            return it->second;
        };
        links.hit = [this](GameObject& v, int damage, int side, const std::string& id, const std::string& name) {
            hits.push_back({v.name(), damage, side, id, name});
        };
        links.playDeathSound = [this](GameObject&) { ++deathSounds; };
    }
    ~CreatureTest() override { Constants::Reset(); }

    // A creature of that kind from its committed template, set up and placed on the mesh.
    template <class Kind>
    Kind& Make(const Vector3& at, const std::string& prefab) {
        auto source = engine.resources().Load<Template>(CharacterTemplatePath(prefab));
        EXPECT_NE(source, nullptr);
        GameObject* object = engine.scene().Instantiate(*source, at, Quat::Identity());
        // The rename comes before the health entry because the map is keyed by name. Two creatures
        // made from one prefab share a name and therefore one entry.
        object->SetName(prefab + "Creature");
        health[object->name()] = {};
        Kind* kind = object->AddComponent<Kind>();
        // The damage the bite test expects to find in its hit record.
        kind->baseAttack = 15;
        Transform* avatar = object->transform().Find("Avatar");
        kind->SetAnimsOnAvatar(avatar ? &avatar->gameObject() : nullptr, nullptr);
        // A step of zero seconds lets navigation take in the new agent without moving it or
        // advancing the clock.
        Navigation::Of(engine).Step(0);
        return *kind;
    }
    // A player or bot: tagged "Player", a body collider on the layer "Default".
    GameObject& Character(const std::string& name, const Vector3& at, CreatureLinks::Health h = {}) {
        GameObject* o = engine.scene().CreateObject(name);
        o->SetTag("Player");
        o->transform().SetPosition(at);
        auto* box = o->AddComponent<BoxCollider>();
        box->size = {0.8f, 1.8f, 0.8f};
        health[name] = h;
        return *o;
    }
    // -99 is a state no test expects, so a creature without an animator fails the comparison
    // instead of passing as idle.
    int StateOf(Creature& c) { return c.anim ? c.anim->GetInteger("State") : -99; }
    // Sets up an engagement without waiting for the prey search. The target and the flag are
    // separate fields and both are needed: a null target with the flag still set is a case of its
    // own, used in the bite test.
    void Engage(Creature& c, GameObject& enemy) {
        c.target = &enemy;
        c.hasEnemyTarget = true;
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    std::map<std::string, CreatureLinks::Health> health;
    std::vector<Hit> hits;
    int deathSounds = 0;
};

TEST_F(CreatureTest, TheKindsShareOneTableOfConstantsAndRules) {
    struct Row {
        CreatureKind kind;
        float run, stand, chase, walk, runSpeed;
        int waitMin, waitMax, chaseState, standState;
        std::string_view message;
    };
    // The bear is the odd row: its two attack ranges are equal, which leaves no band for a running
    // attack, its chase and attack states are 1 and 2, and its message has a different name. A
    // change to the shared rules must keep these differences.
    const Row rows[] = {
        {CreatureKind::Raptor, 3, 2, 20, 3, 6, 10, 20, 2, 3, "SetStateOverTheNetwork"},
        {CreatureKind::Rex, 6, 5, 20, 3, 6, 8, 14, 2, 3, "SetStateOverTheNetwork"},
        {CreatureKind::Triceratops, 5, 4, 20, 3, 6, 20, 30, 2, 3, "SetStateOverTheNetwork"},
        {CreatureKind::Bear, 3, 3, 20, 3, 6, 10, 15, 1, 2, "SetStateOverNetwork"},
        {CreatureKind::Deer, 5, 4, 30, 4, 8, 20, 30, 2, 4, "SetStateOverTheNetwork"},
        {CreatureKind::Guard, 6, 5, 30, 5, 10, 0, 0, 2, 3, "SetStateOverTheNetwork"},
    };
    for (const Row& r : rows) {
        const CreatureRules& rules = RulesOf(r.kind);
        SCOPED_TRACE(std::string(rules.className));
        EXPECT_EQ(rules.attackRangeFromRun, r.run);
        EXPECT_EQ(rules.attackRangeFromStand, r.stand);
        EXPECT_EQ(rules.chaseRange, r.chase);
        EXPECT_EQ(rules.walkSpeed, r.walk);
        EXPECT_EQ(rules.runSpeed, r.runSpeed);
        EXPECT_EQ(rules.wanderWaitMin, r.waitMin);
        EXPECT_EQ(rules.wanderWaitMax, r.waitMax);
        EXPECT_EQ(rules.chaseState, r.chaseState);
        EXPECT_EQ(rules.standAttackState, r.standState);
        EXPECT_EQ(rules.stateMessage, r.message);
    }
    // The controller kinds are the components the characters' controller names select.
    for (const char* name : {"Raptor", "Rex", "Triceratops", "Bear", "Deer", "Guard"})
        EXPECT_NE(Registry::Instance().Find(name), nullptr) << name;
}

TEST_F(CreatureTest, PerFrameDecisionTableOverKindDistanceReachAndState) {
    struct Case {
        const char* what;
        const char* prefab;
        float distance;  // to the enemy along x; 0: no enemy
        bool island;     // the enemy stands on the unreachable island
        // In every row this differs from the expected state, so a step that decides nothing cannot
        // pass.
        int startState;
        int state;    // after one step
        float speed;  // agent speed after the step; 0: not checked
        bool keepsEnemy;
    };
    // The limits are half open. For the raptor, with ranges 2 and 3, a distance below 2 gives
    // state 3, from 2 up to but not including 3 gives state 4, and from 3 on gives the chase,
    // state 2. At 25 m, beyond the chase range of 20, the enemy is dropped and the raptor walks on
    // at 3.
    const Case cases[] = {
        {"raptor chases a far enemy", "Raptor", 10, false, 0, 2, 6, true},
        {"raptor at exactly the run range chases", "Raptor", 3, false, 3, 2, 6, true},
        {"raptor between the ranges attacks running", "Raptor", 2.5f, false, 2, 4, 0, true},
        {"raptor at exactly the standing range attacks running", "Raptor", 2, false, 2, 4, 0, true},
        {"raptor close attacks standing", "Raptor", 1.5f, false, 4, 3, 0, true},
        {"raptor: an enemy beyond the chase range is dropped", "Raptor", 25, false, 2, 1, 3, false},
        {"raptor: an unreachable enemy stops it and is kept", "Raptor", 0, true, 2, 0, 0, true},
        {"rex bites standing below 5", "Trex", 4.5f, false, 2, 3, 0, true},
        {"rex attacks running between 5 and 6", "Trex", 5.5f, false, 2, 4, 0, true},
        {"bear chases walking at run speed", "Bear", 10, false, 0, 1, 6, true},
        {"bear at exactly 3 chases", "Bear", 3, false, 0, 1, 6, true},
        {"bear attacks below 3 at run speed", "Bear", 2.5f, false, 1, 2, 6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Creature* creature = nullptr;
        const Vector3 at{20, 0, 20};
        if (std::string_view(c.prefab) == "Raptor") creature = &Make<Raptor>(at, c.prefab);
        if (std::string_view(c.prefab) == "Trex") creature = &Make<Rex>(at, c.prefab);
        if (std::string_view(c.prefab) == "Bear") creature = &Make<Bear>(at, c.prefab);
        ASSERT_NE(creature, nullptr);
        // Read back after Make and not taken from `at`, since placing the agent on the mesh may
        // shift it; the enemy's distance is then measured from where the creature really stands.
        Vector3 here = creature->transform().position();
        // The island enemy is 80 m away, far beyond the chase range, and is still expected to be
        // kept. Reachability therefore has to be decided before distance; the other order would
        // drop the enemy and end in state 1.
        Vector3 there = c.island ? Vector3{100, here.y, 20} : here + Vector3{c.distance, 0, 0};
        // The case text makes the name unique, so each enemy has its own health entry.
        GameObject& enemy = Character(std::string("Enemy") + c.what, there);
        creature->ChangeAnimatorState(c.startState);
        Engage(*creature, enemy);
        creature->Update();
        // The decision and the animator are checked separately: a state that is chosen but not
        // passed on to the animator fails only the second check.
        EXPECT_EQ(creature->currentState, c.state);
        EXPECT_EQ(StateOf(*creature), c.state);
        EXPECT_EQ(creature->hasEnemyTarget, c.keepsEnemy);
        if (c.speed > 0) {
            EXPECT_FLOAT_EQ(creature->agent->speed, c.speed);
        }
        // Both objects go at once, because the next case puts its creature on the same spot.
        engine.scene().DestroyImmediate(&creature->gameObject());
        engine.scene().DestroyImmediate(&enemy);
    }
}

TEST_F(CreatureTest, WithoutEnemyItWalksToReachableWanderPointsRestsAtThemAndRedrawsUnreachableOnes) {
    Raptor& raptor = Make<Raptor>({20, 0, 20}, "Raptor");
    const Vector3 here = raptor.transform().position();
    // A new creature shows state 0 without writing anything.
    EXPECT_EQ(raptor.currentState, 0);
    EXPECT_EQ(raptor.lastState, 0);

    // Ten metres off and reachable, so the raptor walks there in state 1. The point is written by
    // hand to keep the random draw out of this step.
    raptor.targetPosition = here + Vector3{10, 0, 0};
    raptor.Update();
    EXPECT_EQ(StateOf(raptor), 1);
    EXPECT_EQ(raptor.agent->destination().x, raptor.targetPosition.x);

    // Two metres away already counts as arrived: the state falls to 0 and the agent is stopped.
    raptor.targetPosition = here + Vector3{2, 0, 0};
    raptor.Update();
    EXPECT_EQ(StateOf(raptor), 0);
    EXPECT_TRUE(raptor.agent->isStopped());

    // On the island: a new point is drawn at once, on the floor within the wander range.
    raptor.targetPosition = {100, here.y, 20};
    raptor.Update();
    EXPECT_EQ(raptor.currentState, 1);
    // The floor ends at x = 80; the half metre more is tolerance for snapping to the mesh.
    EXPECT_LT(raptor.targetPosition.x, 80.5f);
    // The redraw also sets a new wait from the raptor's interval of 10 to 20, with the upper end
    // excluded.
    EXPECT_GE(raptor.timeToChangePosiotion, 10);
    EXPECT_LT(raptor.timeToChangePosiotion, 20);
}

TEST_F(CreatureTest, WanderPointsComeTenSecondsAfterSetUpThenAtTheKindsIntervals) {
    Raptor& raptor = Make<Raptor>({40, 0, 40}, "Raptor");
    // Disabling the component stops Update, which would redraw or walk, while the wander routine
    // keeps running.
    raptor.SetEnabled(false);  // only the routine draws
    std::vector<float> draws;
    Vector3 last = raptor.targetPosition;
    for (int i = 0; i < 60 * 60; ++i) {
        engine.Step(kFrame);
        // A draw is noticed by the changed point, at most one frame after it happened.
        if (raptor.targetPosition != last) {
            draws.push_back(Time::time());
            last = raptor.targetPosition;
        }
    }
    // The agent is on and the match goes on: draws at 10 s, then every 10 to 19 s.
    ASSERT_GE(draws.size(), 3u);
    EXPECT_NEAR(draws[0], 10, 0.05);
    // The wait is a whole number from 10 up to but not including 20, so 19 s is the longest gap.
    // The 0.05 s of slack is three frames.
    for (std::size_t i = 1; i < draws.size(); ++i) {
        EXPECT_GE(draws[i] - draws[i - 1], 10 - 0.05);
        EXPECT_LT(draws[i] - draws[i - 1], 19 + 0.05);
    }
}

TEST_F(CreatureTest, NoWanderPointWhileTheAgentIsOffExceptForTheBearAndTheDeer) {
    Raptor& raptor = Make<Raptor>({20, 0, 20}, "Raptor");
    Bear& bear = Make<Bear>({40, 0, 40}, "Bear");
    raptor.agent->SetEnabled(false);
    bear.agent->SetEnabled(false);
    const Vector3 raptorStart = raptor.targetPosition, bearStart = bear.targetPosition;
    // Eleven seconds go one second past the first draw at 10 s and end before a second one could
    // come.
    for (int i = 0; i < 11 * 60; ++i) engine.Step(kFrame);
    EXPECT_EQ(raptor.targetPosition, raptorStart);
    EXPECT_NE(bear.targetPosition, bearStart);
    EXPECT_EQ(bear.currentState, 1);
}

TEST_F(CreatureTest, PreySearchTakesTheNearestEligibleCharacterAndTheFirstOnTies) {
    Raptor& raptor = Make<Raptor>({40, 0, 40}, "Raptor");
    raptor.SetEnabled(false);  // stands still; its search routine goes on
    const Vector3 here = raptor.transform().position();
    // The decoys stand between 2 and 3.8 m away, all nearer than the 6 m of the expected prey. A
    // missing filter would therefore pick one of them.
    Character("Hidden", here + Vector3{2, 0, 0}, {false, true, true});
    Character("Dead", here + Vector3{2.5f, 0, 0}, {true, false, true});
    Character("OtherCreature", here + Vector3{3, 0, 0}, {false, false, false});
    GameObject& untagged = Character("Untagged", here + Vector3{3.5f, 0, 0});
    untagged.SetTag("Untagged");
    Character("NoHealth", here + Vector3{3.8f, 0, 0});
    // Removing the entry makes the health link answer nullopt, so this character is tagged and
    // near but has no health.
    health.erase("NoHealth");
    // First and Second are both exactly 6 m away on opposite sides, so only the order of creation
    // separates them. Replacing a strict comparison with one that accepts equals would choose
    // Second.
    Character("First", here + Vector3{0, 0, 6});
    Character("Second", here + Vector3{0, 0, -6});
    Character("Far", here + Vector3{25, 0, 0});
    // The first search comes 3 s after set-up.
    for (int i = 0; i < 2 * 60; ++i) engine.Step(kFrame);
    EXPECT_FALSE(raptor.hasEnemyTarget);
    // With the 120 frames before, this makes 182 frames or about 3.03 s, just past the first
    // search.
    for (int i = 0; i < 62; ++i) engine.Step(kFrame);
    ASSERT_TRUE(raptor.target);
    EXPECT_EQ(raptor.target->name(), "First");
    EXPECT_EQ(raptor.agent->stoppingDistance, 2);
}

TEST_F(CreatureTest, TheBiteUsesTheStoredDistanceAndIsTheCreaturesOwn) {
    Raptor& raptor = Make<Raptor>({20, 0, 20}, "Raptor");
    // The victim really stands 30 m away. The hits below can only land if the bite reads the
    // stored distance and does not measure again.
    GameObject& victim = Character("Victim", raptor.transform().position() + Vector3{30, 0, 0});
    Engage(raptor, victim);
    struct Case {
        float stored;
        bool lands;
    };
    // The bite includes its limit: a stored 2.0 lands and 2.01 misses. The decision table differs
    // there, as exactly 2 m still gives the running attack.
    for (Case c : {Case{1.0f, true}, Case{2.0f, true}, Case{2.01f, false}}) {
        hits.clear();
        raptor.distanceToTarget = c.stored;
        raptor.Attack();
        ASSERT_EQ(hits.size(), c.lands ? 1u : 0u) << c.stored;
        if (c.lands) {
            EXPECT_EQ(hits[0].victim, "Victim");
            EXPECT_EQ(hits[0].damage, 15);
            EXPECT_EQ(hits[0].attackerName, "RaptorCreature");
            EXPECT_EQ(hits[0].attackerId, raptor.ViewIdText());
        }
    }
    // A dead victim is left alone; without an enemy the bite clears the engagement.
    health["Victim"].destroyed = true;
    hits.clear();
    raptor.distanceToTarget = 1;
    raptor.Attack();
    EXPECT_TRUE(hits.empty());
    // The flag is still set while the target is gone, as when the prey vanishes in mid-attack. The
    // bite has to notice this, clear the flag and go back to walking.
    raptor.target = nullptr;
    raptor.Attack();
    EXPECT_FALSE(raptor.hasEnemyTarget);
    EXPECT_EQ(raptor.currentState, 1);
}

TEST_F(CreatureTest, TheDeerFleesFifteenMetresAwayAndFightsAThreatThatComesClose) {
    Deer& deer = Make<Deer>({40, 0, 40}, "Deer");
    const Vector3 here = deer.transform().position();
    GameObject& threat = Character("Hunter", here + Vector3{-20, 0, 0});
    Engage(deer, threat);
    // The flight point lies on the line away from the threat: the hunter is at -20 on x, so the
    // point is at +15, or x = 55, still on the floor.
    deer.imaginaryTarget = deer.GetTemporaryTarget(false);
    EXPECT_NEAR(deer.imaginaryTarget.x, here.x + 15, 0.6f);
    EXPECT_NEAR(deer.imaginaryTarget.z, here.z, 0.6f);
    deer.Update();
    EXPECT_EQ(StateOf(deer), 2);
    EXPECT_FLOAT_EQ(deer.agent->speed, 8);

    // Close: 4.5 m runs at the threat, 3.5 m attacks; every frame there the state stays 4 and is
    // written once.
    threat.transform().SetPosition(here + Vector3{4.5f, 0, 0});
    deer.Update();
    EXPECT_EQ(StateOf(deer), 2);
    EXPECT_NEAR(deer.agent->destination().x, here.x + 4.5f, 0.5f);
    threat.transform().SetPosition(here + Vector3{3.5f, 0, 0});
    deer.Update();
    EXPECT_EQ(StateOf(deer), 4);
    for (int i = 0; i < 5; ++i) {
        deer.Update();
        EXPECT_EQ(deer.lastState, 4);
    }
    // Beyond 30 m the threat is dropped.
    threat.transform().SetPosition(here + Vector3{31, 0, 0});
    deer.Update();
    EXPECT_FALSE(deer.hasEnemyTarget);
    EXPECT_EQ(StateOf(deer), 1);
    // At a wander point it rests in 5.
    deer.targetPosition = here + Vector3{1, 0, 0};
    deer.Update();
    EXPECT_EQ(StateOf(deer), 5);
}

TEST_F(CreatureTest, TheGuardFollowsItsPlayerStandsByHimAndNeverTurnsOnHim) {
    // The player must exist before the guard, which finds the one to protect during its set-up;
    // the next check comes before any engine step.
    GameObject& guarded = Character("Guarded", {30, 0, 30});
    Guard& guard = Make<Guard>({20, 0, 30}, "Guard");
    ASSERT_EQ(guard.GuardingTarget.Get(), &guarded);
    // At 10 m the guard follows at its walk speed of 5, and at 3 m, further down, it stands.
    guarded.transform().SetPosition(guard.transform().position() + Vector3{10, 0, 0});
    guard.Update();
    EXPECT_EQ(StateOf(guard), 1);
    EXPECT_FLOAT_EQ(guard.agent->speed, 5);
    Vector3 point = guard.GetPositionBehindTarget();
    EXPECT_NEAR(point.x, guarded.transform().position().x - 0.5f, 1e-4);
    EXPECT_NEAR(point.z, guarded.transform().position().z + 0.5f, 1e-4);

    // Standing by him: heading copied, state 0, and nothing more written frame after frame.
    guarded.transform().SetPosition(guard.transform().position() + Vector3{3, 0, 0});
    guarded.transform().SetRotation(Quat::Euler(0, 90, 0));
    guard.Update();
    EXPECT_EQ(StateOf(guard), 0);
    EXPECT_LT(Quat::Angle(guard.transform().rotation(), guarded.transform().rotation()), 0.1f);
    for (int i = 0; i < 3; ++i) {
        guard.Update();
        EXPECT_EQ(guard.lastState, 0);
    }

    // Defending against the guarded player sets no enemy; biting him clears the engagement.
    guard.Deffend("nobody");
    EXPECT_FALSE(guard.hasEnemyTarget);
    // The engagement is forced here because Deffend refuses to make it. The bite is then the
    // second barrier: it must drop the guarded player and report no hit.
    Engage(guard, guarded);
    guard.Attack();
    EXPECT_FALSE(guard.hasEnemyTarget);
    EXPECT_TRUE(hits.empty());
}

TEST_F(CreatureTest, DeathWritesMinusOneOnceStopsAndPlaysTheDeathSound) {
    Raptor& raptor = Make<Raptor>({20, 0, 20}, "Raptor");
    raptor.SomeoneDied("1", "Raptor", "Mika");
    // The second call stands for a repeated death message. The state stays -1, but the sound is
    // counted for each call, hence 2.
    raptor.SomeoneDied("1", "Raptor", "Mika");
    EXPECT_EQ(StateOf(raptor), -1);
    EXPECT_EQ(deathSounds, 2);
    EXPECT_TRUE(raptor.OwnDestroyed());
    // Dead creatures no longer think.
    GameObject& enemy = Character("Late", raptor.transform().position() + Vector3{1, 0, 0});
    Engage(raptor, enemy);
    raptor.Update();
    EXPECT_EQ(raptor.currentState, -1);
    // Created only now, so that whatever Shoot logs is the first thing it can hold.
    LogRecorder log;
    raptor.Shoot();
    EXPECT_FALSE(log.Records().empty());
}

TEST_F(CreatureTest, ACopyThatDoesNotOwnTheCreatureOnlyAppliesTheStatesItReceives) {
    Raptor& raptor = Make<Raptor>({20, 0, 20}, "Raptor");
    GameObject& victim = Character("Victim", raptor.transform().position() + Vector3{1, 0, 0});
    // The owner decides its own state: a received one is ignored there.
    raptor.SetStateOverTheNetwork(3, {});
    EXPECT_EQ(StateOf(raptor), 0);

    CharConnector* hub = raptor.gameObject().GetComponent<CharConnector>();
    ASSERT_NE(hub, nullptr);
    // From here on the hub says that another machine owns the creature. The same call that was
    // ignored above must now reach the animator.
    hub->initialized = true;
    hub->isMine = false;
    raptor.SetStateOverTheNetwork(3, {});
    EXPECT_EQ(StateOf(raptor), 3);
    // No bite, no thinking, no defending here, and no state of its own.
    Engage(raptor, victim);
    // For an owner this bite would land, as 1 is inside the limit of 2; only the ownership check
    // holds it back.
    raptor.distanceToTarget = 1;
    raptor.Attack();
    EXPECT_TRUE(hits.empty());
    raptor.Update();
    // A received state goes to the animator alone. lastState belongs to the creature's own
    // decisions and stays 0 although state 3 is shown.
    EXPECT_EQ(raptor.lastState, 0);  // it decides nothing of its own
    // The engagement is cleared by hand so that the checks below would notice a new one, whether
    // from Deffend or from the search.
    raptor.hasEnemyTarget = false;
    raptor.target = nullptr;
    raptor.Deffend("7");
    EXPECT_FALSE(raptor.hasEnemyTarget);
    // Nor does it search: the victim stands within reach for 4 s.
    raptor.SetEnabled(false);
    // Four seconds cover the first search, which an owner makes at 3 s.
    for (int i = 0; i < 4 * 60; ++i) engine.Step(kFrame);
    EXPECT_FALSE(raptor.hasEnemyTarget);
    EXPECT_EQ(StateOf(raptor), 3);
}

TEST_F(CreatureTest, AChaseInWaterShowsWalkingWithoutFlippingEveryStep) {
    Raptor& raptor = Make<Raptor>({20, 0, 20}, "Raptor");
    GameObject* water = engine.scene().CreateObject("Water");
    auto* volume = water->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    GameObject& enemy = Character("Prey", raptor.transform().position() + Vector3{10, 0, 0});
    Engage(raptor, enemy);
    // Each round is one physics message followed by one frame. The state is checked after both,
    // since a chase that ignored the water would write 2 in Update and the next message would
    // write 1 again, restarting the animation every step.
    for (int i = 0; i < 5; ++i) {
        raptor.OnTriggerStay(*volume);
        EXPECT_EQ(raptor.lastState, 1);
        raptor.Update();
        EXPECT_EQ(raptor.lastState, 1);
        EXPECT_FLOAT_EQ(raptor.agent->speed, 1);  // the raptor wades at its walk speed - 2
    }
    // Leaving the water restores the chase state at once, while the run speed returns only with
    // the next Update.
    raptor.OnTriggerExit(*volume);
    EXPECT_EQ(StateOf(raptor), 2);
    raptor.Update();
    EXPECT_FLOAT_EQ(raptor.agent->speed, 6);
}

TEST_F(CreatureTest, TheHubAddsTheControllerItsRecordNamesAndStartsItWithTheRecordsBite) {
    // Make is not used here because it adds the controller itself, and this test is about the hub
    // doing so.
    auto source = engine.resources().Load<Template>(CharacterTemplatePath("Triceratops"));
    ASSERT_NE(source, nullptr);
    GameObject* object = engine.scene().Instantiate(*source, {30, 0, 30}, Quat::Identity());
    auto record = std::make_shared<CharacterData>();
    record->characterName = "Triceratops";
    record->isCharacter = false;
    // Both behaviours name the same kind, so the result does not depend on which of them the hub
    // reads.
    record->myBehaviour = record->mySurvivalBehaviour = MyAiBehaviour::Triceratops;
    // Different from the 15 that Make sets, so the value can only have come from the record.
    record->baseAttack = 25;
    CharConnector* hub = object->GetComponent<CharConnector>();
    ASSERT_NE(hub, nullptr);
    hub->AwakeFromAbove(nullptr, record, true);
    // One frame lets the added controller run its start before its fields are read.
    engine.Step(kFrame);
    Triceratops* controller = object->GetComponent<Triceratops>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->initialized);
    EXPECT_EQ(controller->baseAttack, 25);
    EXPECT_TRUE(controller->anim);
    EXPECT_TRUE(controller->IsMine());
}

}  // namespace
}  // namespace grell
