// The damage volume of the map hazards on one machine, stepped on the engine's clock: the kill
// names, the tick loop while a player stands inside, one loop per character (two inside, two
// colliders of one), the thrower's immunity in its own zone, and a monster's death on touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "world/enemy_ai.h"
#include "world/enemy_hp.h"
#include "world/enviromental_damage.h"

namespace grell {
namespace {

using Kill = EnviromentalDamage::KillName;

constexpr float kFrame = 1.0f / 64.0f;  // whole seconds are whole frames
const Vector3 kOutside{30, 0, 0};

TEST(EnviromentalDamageNamesTest, ContainsIsExactAndTheNumbersFollowTheNames) {
    struct Case {
        const char* text;
        bool killer;
    };
    for (const Case& c : {Case{"Water", true}, Case{"Lava", true}, Case{"Ghost", true}, Case{"water", false},
                          Case{"lava", false}, Case{"", false}, Case{"Fuel Barrel", false}, Case{"Water ", false}})
        EXPECT_EQ(EnviromentalDamage::contains(c.text), c.killer) << '"' << c.text << '"';
    EXPECT_EQ(EnviromentalDamage::NameOf(Kill::Ghost), "Ghost");
    EXPECT_EQ(EnviromentalDamage::NameOf(Kill::Toxic), "Toxic");
    EXPECT_EQ(EnviromentalDamage::NameOf(Kill::Lava), "Lava");
    EXPECT_EQ(EnviromentalDamage::NameOf(Kill::Fart), "Fart");
    EXPECT_EQ(EnviromentalDamage::NameOf(Kill::Earth), "Earth");
    EXPECT_EQ(EnviromentalDamage::NameOf(Kill::Water), "Water");
    EXPECT_EQ(EnviromentalDamage::NameOf(static_cast<Kill>(13)), "");
}

class EnviromentalDamageTest : public ::testing::Test {
protected:
    EnviromentalDamageTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        GameObject* hazard = engine.scene().CreateObject("Gas");
        auto* box = hazard->AddComponent<BoxCollider>();
        box->SetSize({4, 4, 4});
        box->SetTrigger(true);
        volume = hazard->AddComponent<EnviromentalDamage>();
        volume->killName = Kill::Gas;
        volume->damageDealt = 10;
        volume->loopTime = 1;
        engine.Step(kFrame);
    }
    ~EnviromentalDamageTest() override { Constants::Reset(); }

    // A character tagged "Player" with a body and a health, standing at `at`.
    HealthAndDamage& Character(const std::string& name, const Vector3& at) {
        GameObject* c = engine.scene().CreateObject(name);
        c->SetTag("Player");
        c->transform().SetPosition(at);
        c->AddComponent<BoxCollider>();
        c->AddComponent<CharConnector>();
        return *c->AddComponent<HealthAndDamage>();
    }
    // Moves a character and runs the frames that hold the next physics step.
    void MoveTo(HealthAndDamage& who, const Vector3& at) {
        who.transform().SetPosition(at);
        engine.StepFrames(2, kFrame);
    }
    // Steps until the game clock has advanced by `seconds`.
    void Run(float seconds) {
        const float until = Time::time() + seconds - kFrame / 2;
        while (Time::time() < until) engine.Step(kFrame);
    }

    Engine engine;
    Engine::Scope scope{engine};
    EnviromentalDamage* volume = nullptr;
};

TEST_F(EnviromentalDamageTest, APlayerInsideLosesTheDamageAtOnceAndEverySecondUntilItLeaves) {
    HealthAndDamage& ana = Character("Ana", kOutside);
    Run(0.1f);
    MoveTo(ana, {0, 0, 0});
    EXPECT_EQ(ana.Health(), 90);
    EXPECT_EQ(ana.myAttacker, "Gas");  // a map hazard names itself
    EXPECT_EQ(volume->player.Get(), &ana.gameObject());
    Run(0.9f);
    EXPECT_EQ(ana.Health(), 90);
    Run(0.1f);
    EXPECT_EQ(ana.Health(), 80);
    Run(2.0f);
    EXPECT_EQ(ana.Health(), 60);

    MoveTo(ana, kOutside);
    EXPECT_FALSE(volume->player);
    EXPECT_FALSE(ana.takEnvDamage);
    Run(3.0f);
    EXPECT_EQ(ana.Health(), 60);

    // Coming back starts over: at once, then every second.
    MoveTo(ana, {0, 0, 0});
    EXPECT_EQ(ana.Health(), 50);
    Run(1.0f);
    EXPECT_EQ(ana.Health(), 40);
}

TEST_F(EnviromentalDamageTest, EachCharacterInsideIsHurtOnItsOwnClockAndALeaveStopsOnlyItsDamage) {
    HealthAndDamage& ana = Character("Ana", {0, 0, 0});
    engine.StepFrames(2, kFrame);
    EXPECT_EQ(ana.Health(), 90);
    HealthAndDamage& bo = Character("Bo", kOutside);
    Run(0.5f);
    MoveTo(bo, {1, 0, 0});
    EXPECT_EQ(bo.Health(), 90);
    EXPECT_EQ(volume->player.Get(), &bo.gameObject());  // the last one in
    Run(1.0f);
    // One loop each: both are hurt once a second, neither twice.
    EXPECT_EQ(ana.Health(), 80);
    EXPECT_EQ(bo.Health(), 80);

    MoveTo(ana, kOutside);
    EXPECT_FALSE(ana.takEnvDamage);
    EXPECT_TRUE(bo.takEnvDamage);
    Run(2.0f);
    EXPECT_EQ(ana.Health(), 80);
    EXPECT_EQ(bo.Health(), 60);  // still inside, still hurt
    EXPECT_EQ(volume->player.Get(), &bo.gameObject());
    MoveTo(bo, kOutside);
    EXPECT_FALSE(volume->player);
    Run(2.0f);
    EXPECT_EQ(bo.Health(), 60);
}

TEST_F(EnviromentalDamageTest, TheThrowerIsNeverHurtByItsOwnZone) {
    HealthAndDamage& thrower = Character("Thrower", kOutside);
    volume->PlayerOwner = &thrower.gameObject();
    volume->killName = Kill::Toxic;
    volume->loopTime = 0.5f;
    Run(0.1f);
    MoveTo(thrower, {0, 0, 0});
    EXPECT_EQ(thrower.Health(), 100);
    EXPECT_FALSE(volume->player);  // the loop ended at its first tick
    Run(2.0f);
    EXPECT_EQ(thrower.Health(), 100);

    // Anyone else is hurt, and the kill would be the thrower's.
    HealthAndDamage& ana = Character("Ana", {0, 0, 1});
    engine.StepFrames(2, kFrame);
    EXPECT_EQ(ana.Health(), 90);
    EXPECT_EQ(ana.myAttacker, "Thrower");
    Run(0.5f);
    EXPECT_EQ(ana.Health(), 80);
}

TEST_F(EnviromentalDamageTest, ACharacterWithTwoCollidersIsHurtOncePerTick) {
    HealthAndDamage& ana = Character("Ana", kOutside);
    ana.gameObject().AddComponent<SphereCollider>();  // a body and a second collider on one object
    Run(0.1f);
    MoveTo(ana, {0, 0, 0});
    EXPECT_EQ(ana.Health(), 90);
    Run(1.0f);
    EXPECT_EQ(ana.Health(), 80);
    MoveTo(ana, kOutside);
    Run(2.0f);
    EXPECT_EQ(ana.Health(), 80);
}

TEST_F(EnviromentalDamageTest, ADeadVictimEndsTheLoop) {
    HealthAndDamage& ana = Character("Ana", kOutside);
    ana.SetHealth(0);
    Run(0.1f);
    MoveTo(ana, {0, 0, 0});
    EXPECT_EQ(ana.Health(), 0);
    EXPECT_FALSE(volume->player);
}

TEST_F(EnviromentalDamageTest, AMonsterTouchingTheVolumeDiesAtOnce) {
    GameObject* monster = engine.scene().CreateObject("Zombie");
    monster->SetTag("Enemy");
    monster->transform().SetPosition(kOutside);
    monster->AddComponent<BoxCollider>();
    monster->AddComponent<EnemyAI>();
    auto* ai = monster->GetComponent<EnemyAI>();
    auto* hp = monster->AddComponent<EnemyHp>();
    Run(0.1f);
    ASSERT_FALSE(ai->destroyed);
    monster->transform().SetPosition({0, 0, 0});
    engine.StepFrames(2, kFrame);
    EXPECT_TRUE(ai->destroyed);
    EXPECT_TRUE(hp->lavaDeath);
    EXPECT_FALSE(hp->killedByWeapon);
}

}  // namespace
}  // namespace grell
