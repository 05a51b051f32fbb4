// Throwables on one machine: the pool, the launch of each kind over one fixed step, timed charges
// and the lightning bolt, stepped on the engine's clock.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "combat/bomb_pool.h"
#include "combat/char_connector.h"
#include "combat/explosive.h"
#include "combat/health_and_damage.h"
#include "combat/throw_hits.h"
#include "combat/thunderbolt.h"
#include "combat/weapon_behaviour.h"
#include "combat/weapon_pos.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "support/matchers.h"
#include "throw_fixture.h"
#include "world/enviromental_damage.h"

namespace grell {
namespace {

using throwtest::HealthProbe;
using throwtest::MakeCharacter;
using throwtest::ProjectileTemplate;

// Fields not set here keep the defaults of GunClass. The damage passed in is the number that the
// blast, zone and hit checks expect later, such as 60 for the dynamite.
GunPtr Gun(int id, int type, const std::string& nameStatic, int damage) {
    auto gun = std::make_shared<GunClass>();
    gun->ID = id;
    gun->Type = type;
    gun->NameStatic = nameStatic;
    gun->Damage = damage;
    return gun;
}

// The constructor fills the resources and the catalogue first, then adds the pool and steps the
// engine once, because the pool matches guns with templates in that first frame. The tests that
// add another gun and template afterwards make a pool of their own and step again instead of
// reusing this one.
class ThrowablesTest : public ::testing::Test {
protected:
    ThrowablesTest() {
        // Constants and GunDefinition are reached by static names, not through the fixture, so
        // they are reset before the test sets its own values and again in the destructor.
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        GunDefinition::Reset();
        auto add = [&](const std::string& path, const Json& t) {
            engine.resources().Add(path, std::make_shared<Template>(t));
        };
        // The last part of each path equals the NameStatic of a gun in the catalogue below, and
        // that ties the two together. Renaming one side alone leaves the gun without a template,
        // which is the state the gun "Missing" is in on purpose.
        add("Weapons/TrowablePrefabs/Star", ProjectileTemplate("Star", WeaponBehaviour::snowball + 0, true));
        add("Weapons/TrowablePrefabs/EggGun", ProjectileTemplate("EggGun", WeaponBehaviour::egg, true));
        add("Weapons/TrowablePrefabs/Dynamite", ProjectileTemplate("Dynamite", WeaponBehaviour::redDynamite, false));
        add("Weapons/El_Swords/FireSword", ProjectileTemplate("FireSword", WeaponBehaviour::fireBallSword, true));
        // Six guns give four kinds: the pistol is not thrown and "Missing" has no template. The
        // tests pass these ids to FindByID and GetThrowableID, so a new gun needs an id of its
        // own.
        GunDefinition::allGuns = std::vector<GunPtr>{Gun(1, GunType::kSingleShot, "Pistol", 10),
                                                     Gun(2, GunType::kThrown, "Star", 20),
                                                     Gun(3, GunType::kEgg, "EggGun", 30),
                                                     Gun(4, GunType::kThrownExplosive, "Dynamite", 60),
                                                     Gun(5, GunType::kElementalSword, "FireSword", 40),
                                                     Gun(6, GunType::kThrown, "Missing", 5)};
        GameObject* poolObject = engine.scene().CreateObject("Bombs");
        pool = poolObject->AddComponent<BombPool>();
        engine.Step(0.02f);  // the pool's first frame
    }
    ~ThrowablesTest() override {
        // The engine is a member, so it still exists while this body runs and is destroyed after
        // the resets.
        GunDefinition::Reset();
        Constants::Reset();
    }

    // Each call adds one more character named "Thrower" to the scene. A test that calls this in a
    // loop has to switch off or destroy the previous one itself.
    CharConnector& Thrower(const GunPtr& gun, const Vector3& at = {0, 0, 0}) {
        GameObject* c = MakeCharacter(engine, "Thrower", at, 1);
        auto* hub = c->GetComponent<CharConnector>();
        hub->gunSelected = gun;
        return *hub;
    }

    Engine engine;
    // Not owned by the fixture: the component sits on the scene object "Bombs" and is valid as
    // long as that object lives.
    BombPool* pool = nullptr;
};

TEST_F(ThrowablesTest, PoolsEachThrowableKindAndMapsEveryGun) {
    EXPECT_EQ(pool->allTrowables.size(), 4u);
    for (auto& [kind, copies] : pool->allTrowables) {
        ASSERT_EQ(copies.size(), 80u) << kind;
        // The suffix has seven characters, so finding it first at size minus 7 shows that the name
        // ends with it and holds it once. In "Star(Clone)", 11 characters long, it starts at 4.
        // The eightieth copy carries it twice, as a clone of a clone does.
        EXPECT_EQ(copies[0]->name().find("(Clone)"), copies[0]->name().size() - 7);
        EXPECT_TRUE(copies[79]->name().ends_with("(Clone)(Clone)"));
        for (auto& copy : copies) EXPECT_FALSE(copy->activeSelf());
    }
    EXPECT_EQ(pool->GetThrowableID(2), WeaponBehaviour::snowball);
    EXPECT_EQ(pool->GetThrowableID(4), WeaponBehaviour::redDynamite);
    EXPECT_EQ(pool->GetThrowableID(1), 0);    // not a throwable
    EXPECT_EQ(pool->GetThrowableID(6), 0);    // template missing
    EXPECT_EQ(pool->GetThrowableID(99), -1);  // not in the catalogue
    // A copy stays free until it is launched.
    GameObject* a = pool->GetBomb(WeaponBehaviour::egg, {1, 1, 1}, {0, 0, 0}, {}, "-1", -1);
    // Two requests with no launch between them hand out the same object, so a caller must launch a
    // copy before asking for the next one of its kind.
    EXPECT_EQ(pool->GetBomb(WeaponBehaviour::egg, {2, 2, 2}, {0, 0, 0}, {}, "-1", -1), a);
}

// Each case takes a copy, launches it and runs exactly one step before reading the velocity, so
// the result holds the push and a single step of gravity. With mass 1 a push of 333 gives 333 *
// 0.02 = 6.66, and 1500 gives 30.
TEST_F(ThrowablesTest, EachKindLeavesWithItsPushOverOneFixedStep) {
    struct Case {
        int kind;
        int gun;
        bool gravity;
        float speed;  // push * 0.02 / mass 1
    };
    const Case cases[] = {{WeaponBehaviour::snowball, 2, true, 333 * 0.02f},
                          {WeaponBehaviour::egg, 3, true, 333 * 0.02f},
                          {WeaponBehaviour::fireBallSword, 5, false, 1500 * 0.02f}};
    for (const Case& c : cases) {
        // The thrower stands 50 units behind the launch point, so its body cannot get in the way
        // of the shot.
        CharConnector& hub = Thrower(GunDefinition::FindByID(c.gun), {0, 0, -50});
        // Facing +X: yaw 90.
        GameObject* bomb = pool->GetBomb(c.kind, {0, 5, 0}, {0, 90, 0}, {}, "-1", -1);
        ASSERT_TRUE(bomb) << c.kind;
        pool->SetupAndShootLocal(bomb, c.kind, -1, &hub);
        auto* body = bomb->GetComponent<Rigidbody>();
        EXPECT_EQ(body->useGravity, c.gravity) << c.kind;
        engine.Step(0.02f);
        const Vector3 v = body->velocity();
        // Yaw 90 turns the forward axis from +Z to +X, so the whole speed must show on x and
        // nothing on z.
        EXPECT_NEAR(v.x, c.speed, 1e-3) << c.kind;
        EXPECT_NEAR(v.z, 0, 1e-3) << c.kind;
        // One step of gravity adds -9.81 * 0.02, about -0.196. The tolerance is a tenth of that,
        // so a kind that wrongly falls, or wrongly does not, still fails.
        EXPECT_NEAR(v.y, c.gravity ? -9.81f * 0.02f : 0, 0.02) << c.kind;
        // The copy and its thrower are switched off so that neither takes part in the next case.
        bomb->SetActive(false);
        hub.gameObject().SetActive(false);
    }
}

// The order of the checks follows the fuse. Both characters are collected shortly after the
// launch, one is moved away while the timer runs, nobody is hurt about one second in, and the
// blast then reaches the one who stayed. Damage therefore depends on who is inside at the end, not
// on who was collected at the start.
TEST_F(ThrowablesTest, ChargeDamagesWhoStillStandsInItsBlastWhenTheTimerEnds) {
    CharConnector& hub = Thrower(GunDefinition::FindByID(4), {0, 0, -20});
    GameObject* near = MakeCharacter(engine, "Near", {1, 0, 10}, 2);
    GameObject* leaver = MakeCharacter(engine, "Leaver", {-1, 0, 10}, 2);
    // A placed charge lies at the aim point.
    GameObject* bomb = pool->GetBomb(WeaponBehaviour::redDynamite, {0, 0, -19}, {0, 0, 0}, {0, 0, 10}, "-1", -1);
    ASSERT_TRUE(bomb);
    pool->SetupAndShootLocal(bomb, WeaponBehaviour::redDynamite, -1, &hub);
    EXPECT_THAT(bomb->transform().position(), testing::Vector3Near({0, 0, 10}, 1e-4f));
    auto* charge = bomb->GetComponent<Explosive>();
    EXPECT_TRUE(charge->timerRunning);
    engine.Step(0.02f);
    engine.Step(0.02f);
    // Both characters stand one unit from the aim point, at x = 1 and x = -1, so both must be
    // collected. Without this check the empty hit list of the leaver could also mean that it was
    // never in range.
    EXPECT_EQ(charge->targetsToDamage.size(), 2u);

    // The move has to come after the count above and before the timer ends, since it shows that a
    // target already collected is dropped when it leaves.
    leaver->transform().SetPosition({30, 0, 10});
    for (int i = 0; i < 20; ++i) engine.Step(0.05f);
    auto& nearHits = near->GetComponent<HealthProbe>()->hits;
    auto& leaverHits = leaver->GetComponent<HealthProbe>()->hits;
    // By now 2 * 0.02 + 20 * 0.05 = 1.04 s have passed since the launch. The next loop adds at
    // most one more second and stops at the first hit.
    EXPECT_TRUE(nearHits.empty());  // not before 2 s
    for (int i = 0; i < 20 && nearHits.empty(); ++i) engine.Step(0.05f);
    ASSERT_EQ(nearHits.size(), 1u);
    // The 60 is the damage of gun 4, which the thrower holds, and the name is that of the
    // thrower's object; the charge's own template supplies neither.
    EXPECT_EQ(nearHits[0].damage, 60);
    EXPECT_EQ(nearHits[0].attackerId, "single");
    EXPECT_EQ(nearHits[0].attacker, "Thrower");
    EXPECT_NEAR(nearHits[0].time, 2.0f, 0.1f);
    EXPECT_TRUE(leaverHits.empty());
    EXPECT_TRUE(bomb->transform().Find("Explosion")->gameObject().activeSelf());
    // 0.7 s later the copy is free again.
    for (int i = 0; i < 15; ++i) engine.Step(0.05f);
    // Fifteen steps of 0.05 s make 0.75 s, just past the 0.7 s for which the explosion stays
    // visible. The copy must then be inactive, since that is how it counts as free for the next
    // request.
    EXPECT_FALSE(bomb->activeSelf());
    EXPECT_EQ(pool->FreeCopy(WeaponBehaviour::redDynamite), bomb);
}

TEST_F(ThrowablesTest, BoltDealsTwoTicksAtLeastPointThreeSecondsApartThenGoesOff) {
    auto gun = std::make_shared<GunClass>();
    gun->Damage = 7;
    // Both children are created before the component is added, so they are already in place when
    // the bolt starts. The emitter begins switched off.
    auto makeBolt = [&](const std::string& name) {
        GameObject* bolt = engine.scene().CreateObject(name);
        engine.scene().CreateObject("Emitter", &bolt->transform())->SetActive(false);
        engine.scene().CreateObject("Target", &bolt->transform());
        return bolt->AddComponent<Thunderbolt>();
    };
    struct Case {
        const char* name;
        float distance;
        bool local;
        std::size_t hits;
    };
    // The first two cases differ in the local flag alone: a bolt that is not local runs its full
    // course without hurting anyone. The third puts the enemy at exactly 10, which is already out
    // of reach. All three must still tick twice and switch themselves off.
    const Case cases[] = {{"InReach", 5, true, 2}, {"ShowOnly", 5, false, 0}, {"AtTheEdge", 10, true, 0}};
    float x = 0;
    for (const Case& c : cases) {
        // Enemies of earlier cases stay in the scene, so the cases lie 100 apart. The enemy left
        // at 105 by the first case is 95 away from the second bolt at 200.
        x += 100;
        Thunderbolt* bolt = makeBolt(c.name);
        bolt->transform().SetPosition({x, 0, 0});
        GameObject* enemy = MakeCharacter(engine, std::string(c.name) + "Enemy", {x + c.distance, 0, 0}, 2);
        bolt->SetEnemy(enemy, gun, c.local);
        std::vector<float> ticks;
        float last = bolt->delayTime;
        for (int i = 0; i < 40 && bolt->gameObject().activeSelf(); ++i) {
            engine.Step(0.05f);
            // A tick is noticed by the change of delayTime, which holds the moment of the next
            // one. Taking timeTrial1 off again gives the time of the tick itself, so bolts that
            // deal no damage can be timed too.
            if (bolt->delayTime != last) ticks.push_back(bolt->delayTime - bolt->timeTrial1), last = bolt->delayTime;
        }
        EXPECT_FALSE(bolt->gameObject().activeSelf()) << c.name;
        ASSERT_EQ(ticks.size(), 2u) << c.name;
        // The clock moves in steps of 0.05 s, so a wait of 0.3 s is noticed between 0.3 and 0.35 s
        // after the previous tick. The 1e-4 absorbs float rounding.
        EXPECT_GE(ticks[1] - ticks[0], 0.3f - 1e-4f) << c.name;
        EXPECT_LT(ticks[1] - ticks[0], 0.35f + 1e-4f) << c.name;
        auto& hits = enemy->GetComponent<HealthProbe>()->hits;
        EXPECT_EQ(hits.size(), c.hits) << c.name;
        for (auto& h : hits) EXPECT_EQ(h.damage, 7);
    }
}

TEST_F(ThrowablesTest, EarthZoneLiftsThePlayersInItAndGivesBackEveryMotorItSwitchedOn) {
    // An earth sword shot: its zone (first child) is off while it flies.
    Json shot = ProjectileTemplate("EarthSword", WeaponBehaviour::earthSword, true);
    shot["tag"] = "Elemental Bullet";
    // The box has no offset and is 6 wide on x, so it reaches 3 to either side. That takes in the
    // copy at x = 2, which the shot itself does not strike.
    shot["children"] = Json::array(
        {Json{{"name", "Zone"},
              {"components", Json::array({Json{{"class", "BoxCollider"},
                                               {"enabled", false},
                                               {"fields", {{"size", {6, 4, 6}}, {"isTrigger", true}}}}})}}});
    engine.resources().Add("Weapons/El_Swords/EarthSword", std::make_shared<Template>(shot));
    GunDefinition::allGuns.Of(engine).push_back(Gun(7, GunType::kElementalSword, "EarthSword", 15));
    GameObject* poolObject = engine.scene().CreateObject("MoreBombs");
    // The fixture's pool had its first frame before this gun and template existed, so a second
    // pool is made and given a frame of its own.
    BombPool* earthPool = poolObject->AddComponent<BombPool>();
    engine.Step(0.02f);
    ASSERT_EQ(earthPool->GetThrowableID(7), WeaponBehaviour::earthSword);

    CharConnector& hub = Thrower(GunDefinition::FindByID(7), {0, 0, -30});
    // A bot and another machine's player, both with their motors off.
    std::vector<GameObject*> players;
    // The bot stands in the shot's way, the copy beside it.
    for (auto [name, x] : {std::pair{"Bot", 0.0f}, std::pair{"Copy", 2.0f}}) {
        GameObject* p = MakeCharacter(engine, name, {x, 0, 10}, 2);
        p->GetComponent<CharConnector>()->isAI = std::string(name) == "Bot";
        // Controller and motor both start switched off, so finding the motor on after the impact
        // shows that the zone did it, and finding both off at the end shows that the zone undid
        // it.
        p->AddComponent<CharacterController>()->SetEnabled(false);
        p->AddComponent<CharacterMotor>()->SetEnabled(false);
        players.push_back(p);
    }
    GameObject* bomb = earthPool->GetBomb(WeaponBehaviour::earthSword, {0, 0, 9}, {0, 0, 0}, {}, "-1", -1);
    ASSERT_TRUE(bomb);
    earthPool->SetupAndShootLocal(bomb, WeaponBehaviour::earthSword, -1, &hub);
    for (int i = 0; i < 5; ++i) engine.Step(0.02f);
    auto* wb = bomb->GetComponent<WeaponBehaviour>();
    GameObject* zone = wb->Zone();
    EXPECT_TRUE(zone->GetComponent<BoxCollider>()->enabled());  // the shot became a zone
    // The shot left with a pitch of 0, so the turn happened on impact. 270 is minus 90 written in
    // the range from 0 to 360.
    EXPECT_EQ(bomb->transform().eulerAngles().x, 270.0f);
    for (GameObject* p : players) {
        auto* motor = p->GetComponent<CharacterMotor>();
        EXPECT_TRUE(motor->enabled()) << p->name();
        EXPECT_TRUE(motor->pushUp) << p->name();
    }
    EXPECT_GE(wb->PlayersInvolved.size(), 2u);  // each contact takes a player in again

    // Six seconds after the last contact (players lifted out fall back in) the zone ends, and
    // both motors are off again.
    for (int i = 0; i < 300 && bomb->activeSelf(); ++i) engine.Step(0.05f);
    // The loop above allows 300 * 0.05 = 15 s, well beyond the six seconds, because each new
    // contact starts the countdown afresh. A zone that never ends fails here instead of hanging
    // the test.
    EXPECT_FALSE(bomb->activeSelf());
    EXPECT_GT(Time::time(), 6.0f);
    for (GameObject* p : players) {
        auto* motor = p->GetComponent<CharacterMotor>();
        EXPECT_FALSE(motor->enabled()) << p->name();
        EXPECT_FALSE(p->GetComponent<CharacterController>()->enabled()) << p->name();
        EXPECT_FALSE(motor->pushUp) << p->name();
    }
}

// A toxic zone hurts a player standing in it every half second with the thrower's gun damage, in
// the thrower's name, until the player walks out or the zone turns off.
TEST_F(ThrowablesTest, ToxicZoneDamagesThePlayerInsideEveryHalfSecondUntilItLeavesOrTheZoneEnds) {
    Json shot = ProjectileTemplate("ToxicSword", WeaponBehaviour::toxicSword, true);
    shot["tag"] = "Elemental Bullet";
    shot["children"] = Json::array(
        {Json{{"name", "Zone"},
              {"components", Json::array({Json{{"class", "BoxCollider"},
                                               {"enabled", false},
                                               {"fields", {{"size", {6, 4, 6}}, {"isTrigger", true}}}}})}}});
    engine.resources().Add("Weapons/El_Swords/ToxicSword", std::make_shared<Template>(shot));
    // With a damage of 4 the first tick takes the health from 100 to 96, the value checked below.
    GunDefinition::allGuns.Of(engine).push_back(Gun(8, GunType::kElementalSword, "ToxicSword", 4));
    BombPool* toxicPool = engine.scene().CreateObject("ToxicBombs")->AddComponent<BombPool>();
    engine.Step(0.02f);
    ASSERT_EQ(toxicPool->GetThrowableID(8), WeaponBehaviour::toxicSword);

    struct Case {
        const char* what;
        float leaveAt;  // seconds after the first tick; never: the zone ends first
        // A player who stays is hit at 0, 0.5 and so on up to 5.5, which makes 12, as the zone is
        // over by 6. One who leaves at 1.2 is hit at 0, 0.5 and 1.0, which makes 3.
        int ticks;
    };
    // The zone lasts 6 s from the detonation: ticks at 0, 0.5, ... while the player stays.
    for (const Case& c : {Case{"stays until the zone ends", 100, 12}, Case{"leaves after 1.2 s", 1.2f, 3}}) {
        SCOPED_TRACE(c.what);
        CharConnector& hub = Thrower(GunDefinition::FindByID(8), {0, 0, -30});
        // This victim is put together by hand with a real HealthAndDamage in place of the
        // recording probe, so the test measures health actually lost.
        GameObject* victim = engine.scene().CreateObject("Victim");
        victim->SetTag("Player");
        victim->transform().SetPosition({0, 0, 10});
        victim->AddComponent<BoxCollider>();
        victim->AddComponent<CharConnector>();
        auto* health = victim->AddComponent<HealthAndDamage>();

        GameObject* bomb = toxicPool->GetBomb(WeaponBehaviour::toxicSword, {0, 0, 9}, {0, 0, 0}, {}, "-1", -1);
        ASSERT_TRUE(bomb);
        toxicPool->SetupAndShootLocal(bomb, WeaponBehaviour::toxicSword, -1, &hub);
        auto* wb = bomb->GetComponent<WeaponBehaviour>();
        for (int i = 0; i < 50 && health->Health() == 100; ++i) engine.Step(0.02f);
        ASSERT_EQ(health->Health(), 96);
        // The loop above ends in the very step in which the health drops, so this is the time of
        // the first tick, and later ticks are measured from it.
        const float first = Time::time();
        auto* zone = dynamic_cast<EnviromentalDamage*>(wb->Zone()->GetComponent("EnviromentalDamage"));
        ASSERT_TRUE(zone);
        EXPECT_EQ(zone->PlayerOwner.Get(), &hub.gameObject());
        EXPECT_EQ(zone->killName, EnviromentalDamage::KillName::Toxic);
        EXPECT_EQ(zone->damageDealt, 4);
        EXPECT_FLOAT_EQ(zone->loopTime, 0.5f);
        EXPECT_EQ(health->myAttacker, "Thrower");

        std::vector<float> ticks{0};
        int last = health->Health();
        while (bomb->activeSelf() && Time::time() - first < 10) {
            if (Time::time() - first >= c.leaveAt) victim->transform().SetPosition({0, 0, 40});
            engine.Step(0.02f);
            if (health->Health() != last) {
                // Each drop must be exactly one tick. Two ticks falling into the same step would
                // show as 8 and fail.
                EXPECT_EQ(last - health->Health(), 4);
                last = health->Health();
                ticks.push_back(Time::time() - first);
            }
        }
        EXPECT_FALSE(bomb->activeSelf());
        // The copy returns to the pool and may be handed out again in the next case, where a
        // leftover component would still act for the old thrower.
        EXPECT_FALSE(wb->Zone()->GetComponent("EnviromentalDamage"));  // the zone's damage is gone with it
        ASSERT_EQ(static_cast<int>(ticks.size()), c.ticks);
        // The tolerance is one step of 0.02 s plus a little for rounding, since a tick can be seen
        // only at the end of a step.
        for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], 0.5f, 0.021f) << i;
        // Nothing more once the zone is off.
        for (int i = 0; i < 100; ++i) engine.Step(0.02f);
        EXPECT_EQ(health->Health(), last);
        // Victim and thrower are destroyed and one more step is run, so the next case does not
        // find a second player standing in its zone.
        engine.scene().Destroy(victim);
        engine.scene().Destroy(&hub.gameObject());
        engine.Step(0.02f);
    }
}

// The launch point at z = 1.8 lies inside the thrower at z = 2. At about 30 units per second the
// 4.2 units to the target take roughly 0.14 s, or seven steps, so the limit of 30 steps leaves
// ample room.
TEST_F(ThrowablesTest, FireBallPassesThroughItsThrowerAndHitsTheNextCharacter) {
    CharConnector& hub = Thrower(GunDefinition::FindByID(5), {0, 0, 2});
    GameObject* target = MakeCharacter(engine, "Target", {0, 0, 6}, 2);
    // Launched from inside the thrower's body, flying +Z through it.
    GameObject* bomb = pool->GetBomb(WeaponBehaviour::fireBallSword, {0, 0, 1.8f}, {0, 0, 0}, {}, "-1", -1);
    ASSERT_TRUE(bomb);
    pool->SetupAndShootLocal(bomb, WeaponBehaviour::fireBallSword, -1, &hub);
    for (int i = 0; i < 30 && bomb->activeSelf(); ++i) engine.Step(0.02f);
    EXPECT_FALSE(bomb->activeSelf());
    EXPECT_TRUE(hub.gameObject().GetComponent<HealthProbe>()->hits.empty());
    auto& hits = target->GetComponent<HealthProbe>()->hits;
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].damage, 40);
    EXPECT_EQ(hits[0].attacker, "Thrower");
}

TEST_F(ThrowablesTest, TeslaGrowsOneBoltPerEnemyInReachAndNeverShrinks) {
    engine.scene().CreateObject("Manager")->AddComponent<GameManager>();
    auto tesla = Gun(20, GunType::kTesla, "Tesla", 5);
    CharConnector& hub = Thrower(tesla);
    GameObject* hand = engine.scene().CreateObject("HandFPS", &hub.transform());
    // The weapon is assembled by hand: the hub points to this hand, the hand holds a model named
    // after the gun, and the WeaponPos of the model points to the muzzle that carries the bolt.
    hub.weaponPosFPS = hand;
    GameObject* model = engine.scene().CreateObject("Tesla", &hand->transform());
    GameObject* muzzle = engine.scene().CreateObject("Muzzle", &model->transform());
    model->AddComponent<WeaponPos>()->vrh = &muzzle->transform();
    engine.scene().CreateObject("Emitter", &muzzle->transform());
    engine.scene().CreateObject("Target", &muzzle->transform());
    muzzle->AddComponent<Thunderbolt>();

    GameObject* first = MakeCharacter(engine, "First", {3, 0, 0}, 2);
    hub.ShootTesla();
    ASSERT_EQ(hub.tesla.size(), 1u);
    EXPECT_EQ(hub.tesla[0]->enemy.Get(), first);
    EXPECT_TRUE(hub.tesla[0]->gameObject().activeSelf());

    GameObject* second = MakeCharacter(engine, "Second", {0, 0, 4}, 2);
    GameObject* third = MakeCharacter(engine, "Third", {-5, 0, 0}, 2);
    MakeCharacter(engine, "Far", {0, 0, 10}, 2);  // the reach is below 10
    hub.ShootTesla();
    ASSERT_EQ(hub.tesla.size(), 3u);
    std::set<GameObject*> aimed;
    for (auto& bolt : hub.tesla) {
        EXPECT_EQ(bolt->transform().parent(), &model->transform());
        aimed.insert(bolt->enemy.Get());
    }
    // A set ignores which bolt took which enemy but still exposes a double: two bolts on the same
    // enemy would leave two entries instead of three.
    EXPECT_EQ(aimed, (std::set<GameObject*>{first, second, third}));

    // Later a single enemy in reach: the list keeps its three bolts, the others untouched.
    const Ref<GameObject> before1 = hub.tesla[1]->enemy, before2 = hub.tesla[2]->enemy;
    second->transform().SetPosition({0, 0, 40});
    third->transform().SetPosition({0, 0, -40});
    hub.ShootTesla();
    ASSERT_EQ(hub.tesla.size(), 3u);
    EXPECT_EQ(hub.tesla[0]->enemy.Get(), first);
    // The test does not fix which bolt aimed at whom after the second shot, so the old targets
    // were read beforehand and are compared here.
    EXPECT_EQ(hub.tesla[1]->enemy, before1);
    EXPECT_EQ(hub.tesla[2]->enemy, before2);
}

// Sides are 45 degrees wide and centred on multiples of 45, and a boundary belongs to the higher
// sector: 22.5 is already side 5. After side 7 the count wraps, so 157.5 gives 0. Negative angles
// are brought into the circle first: -30 equals 330, side 3, and -337.5 equals 22.5, side 5.
TEST(ThunderboltTest, HitSideTable) {
    struct Case {
        float d;
        int side;
    };
    for (Case c : {Case{0, 4},
                   {22.5f, 5},
                   {67.5f, 6},
                   {112.5f, 7},
                   {157.5f, 0},
                   {202.5f, 1},
                   {247.5f, 2},
                   {292.5f, 3},
                   {337.5f, 4},
                   {-30.0f, 3},
                   {-337.5f, 5}})
        EXPECT_EQ(throw_hits::HitSide(c.d), c.side) << c.d;
}

}  // namespace
}  // namespace grell
