// The humanoid controllers' throws: the pooled shot of a thrown or elemental gun, the grenade
// thrown from the hand, and a bot's rest between thunder-sword volleys.
#include <gtest/gtest.h>

#include <memory>

#include "character/humanoid_controller.h"
#include "combat/bomb_pool.h"
#include "combat/char_connector.h"
#include "combat/explosive.h"
#include "combat/weapon_behaviour.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/matchers.h"

namespace grell {
namespace {

// Single-player setting for the throwing tests. Gun definitions and constants are static, so both
// are reset before and after each test. Make builds a bot with a hub and a controller chosen by
// class name.
class HumanoidThrowsTest : public ::testing::Test {
protected:
    HumanoidThrowsTest() {
        Constants::Reset();
        GunDefinition::Reset();
        Constants::IS_SINGLE_PLAYER = true;
    }
    ~HumanoidThrowsTest() override {
        GunDefinition::Reset();
        Constants::Reset();
    }

    // The hub is added before the controller. The fixture's hub pointer moves to the newest
    // character on each call, so anything meant for an earlier one must be attached before Make is
    // called again.
    HumanoidController& Make(std::string_view className, const std::string& name = "Bot") {
        GameObject* object = engine.scene().CreateObject(name);
        hub = object->AddComponent<CharConnector>();
        hub->isAI = true;
        hub->isMine = true;
        return *static_cast<HumanoidController*>(object->AddComponent(className));
    }

    Engine engine;
    CharConnector* hub = nullptr;
};

// The throw is a copy of the grenade in the hand: the held object is switched off and a second one
// with the same name appears at the top level of the scene.
TEST_F(HumanoidThrowsTest, GrenadeLeavesTheHandUnderItsOwnNameWithItsPush) {
    HumanoidController& c = Make("MecanimController");
    GameObject* hand = engine.scene().CreateObject("Frag_Grenade", &hub->transform());
    hand->transform().SetLocalPosition({0, 1, 0.5f});
    // While held, the grenade is a trigger and its WeaponBehaviour is off. The thrown copy must
    // have it switched on.
    hand->AddComponent<BoxCollider>()->SetTrigger(true);
    hand->AddComponent<WeaponBehaviour>()->SetEnabled(false);
    c.bulletSpawn = hand;
    engine.Step(0.02f);

    c.BombShoot();
    EXPECT_FALSE(hand->activeSelf());  // the hand is empty now
    GameObject* thrown = nullptr;
    // Entries in the object list can be empty, hence the null check. The hand is skipped by
    // identity because both objects share the name.
    for (const auto& o : engine.scene().objects())
        if (o && o.get() != hand && o->name() == "Frag_Grenade") thrown = o.get();
    ASSERT_TRUE(thrown);  // the blast radius keys on this name
    EXPECT_TRUE(thrown->activeSelf());
    EXPECT_EQ(thrown->transform().parent(), nullptr);
    auto* wb = thrown->GetComponent<WeaponBehaviour>();
    EXPECT_TRUE(wb->enabled());
    // The copy knows its thrower through this link.
    EXPECT_EQ(wb->charController.Get(), hub);
    engine.Step(0.02f);
    // A force of 900 acting for one step of 0.02 s on a mass of 1 gives 18 units per second. The
    // hand has no Rigidbody here, so the throw supplies it.
    EXPECT_NEAR(thrown->GetComponent<Rigidbody>()->velocity().z, 900 * 0.02f, 1e-3);

    // Thrown grenades do not pile up in the scene.
    Ref<GameObject> kept(thrown);
    // 210 steps of 0.05 s make 10.5 s, enough for the thrown copy to be removed; the reference
    // then reads as empty.
    for (int i = 0; i < 210; ++i) engine.Step(0.05f);
    EXPECT_FALSE(kept);

    // The legacy multiplayer controller throws nothing.
    HumanoidController& legacy = Make("AnimationController", "Other");
    GameObject* otherHand = engine.scene().CreateObject("Frag_Grenade", &hub->transform());
    legacy.bulletSpawn = otherHand;
    legacy.BombShoot();
    EXPECT_TRUE(otherHand->activeSelf());
}

// Two throws with a single bullet check the pool order, the direction and the ammunition count at
// once.
TEST_F(HumanoidThrowsTest, BotThrowsAlongItsFacingFromThePool) {
    Json charge = Json::parse(R"({"name": "Dynamite", "components": [
        {"class": "BoxCollider"}, {"class": "Rigidbody", "fields": {"isKinematic": true}},
        {"class": "WeaponBehaviour", "fields": {"weaponType": 18, "force": true}}, {"class": "Explosive"}],
        "children": [{"name": "Explosion", "active": false}]})");
    // The path ends in the gun's NameStatic. Template and gun list are both in place before the
    // pool is created, so it can fill itself from them.
    engine.resources().Add("Weapons/TrowablePrefabs/Dynamite", std::make_shared<Template>(charge));
    auto gun = std::make_shared<GunClass>();
    gun->ID = 9, gun->Type = GunType::kThrownExplosive, gun->NameStatic = "Dynamite", gun->Damage = 50;
    // One bullet for two throws: the second finds none left, and the count must stop at 0 instead
    // of going to -1.
    gun->BulletsNow = 1;
    GunDefinition::allGuns = std::vector<GunPtr>{gun};
    engine.scene().CreateObject("Bombs")->AddComponent<BombPool>();

    HumanoidController& c = Make("SurvivalPlayer");
    hub->gunSelected = gun;
    hub->transform().SetPosition({2, 0, 3});
    // Turned 90 degrees the bot faces +x, while the target lies towards +z and 6 units higher.
    // Aiming at the target would give a yaw of 0 and an upward pitch, so the two directions cannot
    // be confused.
    hub->transform().SetEulerAngles({0, 90, 0});
    GameObject* target = engine.scene().CreateObject("Target");
    target->transform().SetPosition({2, 6, 20});
    engine.Step(0.02f);
    c.SetPlayer(&target->transform());

    for (int i = 0; i < 2; ++i) c.ParticleShoot();
    auto* pool = engine.scene().FindObjectOfType<BombPool>();
    const auto& copies = pool->allTrowables.at(WeaponBehaviour::redDynamite);
    // Each throw takes the next idle copy, so two throws use copies 0 and 1, and copy 2 is free to
    // show that nothing is thrown without a target.
    ASSERT_TRUE(copies[0]->activeSelf());
    ASSERT_TRUE(copies[1]->activeSelf());
    // Horizontally along the bot's facing, whatever the target's height.
    EXPECT_THAT(copies[0]->transform().position(), testing::Vector3Near({2, 0, 3}, 1e-4f));
    EXPECT_NEAR(copies[0]->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_NEAR(copies[0]->transform().eulerAngles().x, 0, 1e-3);
    auto* armed = copies[0]->GetComponent<Explosive>();
    EXPECT_TRUE(armed->timerRunning);
    EXPECT_EQ(armed->localPlayer.Get(), hub);
    EXPECT_FLOAT_EQ(armed->myDamage, 50);
    EXPECT_EQ(gun->BulletsNow, 0);  // one per throw, never below none

    // No target, no throw.
    c.SetPlayer(nullptr);
    c.ParticleShoot();
    EXPECT_FALSE(copies[2]->activeSelf());
}

// First the rest routine is timed alone, then through a volley. The flag canShootForTesla is true
// when a volley may be fired.
TEST_F(HumanoidThrowsTest, ThunderSwordRestsBetweenVolleys) {
    HumanoidController& c = Make("MecanimController");
    engine.Step(0.02f);
    // The rest on its own: still set during the wait, clear for the rest, then set.
    c.StartRoutine(c.ShootControllerForTesla(2.0f, 0.5f));
    // Runs the engine up to an absolute time and reads the flag. The small margin keeps rounding
    // in the summed time from adding a frame. Time just moves forward, so calls need rising
    // values.
    auto at = [&](float until) {
        while (Time::time() < until - 1e-4f) engine.Step(0.05f);
        return c.canShootForTesla;
    };
    const float t0 = Time::time();
    EXPECT_TRUE(at(t0 + 0.4f));
    EXPECT_FALSE(at(t0 + 0.6f));
    EXPECT_FALSE(at(t0 + 2.4f));
    EXPECT_TRUE(at(t0 + 2.6f));

    // A volley starts the rest at once, and another attack step during the rest fires nothing.
    c.ThunderSwordVolley();
    const float t1 = Time::time();
    EXPECT_FALSE(c.canShootForTesla);
    // The rest is bounded, not timed exactly: still on after 3.2 s and over by 9.1 s, even though
    // a second volley was asked for in between.
    EXPECT_FALSE(at(t1 + 3.2f));
    c.ThunderSwordVolley();
    EXPECT_TRUE(at(t1 + 9.1f));
}

}  // namespace
}  // namespace grell
