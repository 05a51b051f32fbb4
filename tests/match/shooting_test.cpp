// The local player's shot: ammunition and reload, the dispatch by gun type, the hits by collider
// tag with the damage rules, bullet holes, the spread and the sniper scope.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "match/shooting_fixture.h"
#include "platform/base/log.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/services/camera.h"
#include "progression/achievements.h"
#include "support/scene_data.h"
#include "support/temp_dir.h"

namespace grell::shottest {
namespace {

using testing::Comp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Obj;

// Takes the object by value and returns the changed copy, so calls can be nested inside a scene
// description. The position is relative to the parent when the object is used as a child.
Json Tagged(Json object, const std::string& tag, float x, float y, float z) {
    object["tag"] = tag;
    object["position"] = {x, y, z};
    return object;
}

Json Box() {
    return Comp("BoxCollider", {{"size", {1, 1, 1}}});
}

// A character with a body and a head, `z` units in front of the camera.
Json Character(const std::string& name, float z, int team, int health = 100) {
    Json head = Tagged(Obj(name + "Head", Json::array({Box()})), "TemeColider", 0, 1, 0);
    head.erase("position");
    head["position"] = {0, 1, 0};
    return Tagged(Obj(name, Json::array({Comp("ScriptedHealth", {{"myTeam", team}, {"myHealth", health}}), Box()}),
                      Json::array({head})),
                  "Player", 0, 0, z);
}

// A wide wall `z` units in front of the camera, tagged nothing.
Json Wall(float z) {
    // The box is one unit deep and centred on `z`, so a ray meets it half a unit earlier: Wall(20)
    // is hit at 19.5. Its width and height leave no way around it for a shot along +Z.
    Json wall = Obj("Wall", Json::array({Comp("BoxCollider", {{"size", {200, 200, 1}}})}));
    wall["position"] = {0, 0, z};
    return wall;
}

// Makes a hit without casting a ray, so a test can pick the collider whatever stands in front of
// it. The point is the object's centre, not its surface, and the normal faces back towards the
// camera. The object must exist and carry a collider.
RaycastHit HitOn(GameObject* object) {
    RaycastHit hit;
    hit.collider = object->GetComponent<Collider>();
    hit.point = object->transform().position();
    hit.normal = {0, 0, -1};
    return hit;
}

// Holes are pooled and switched on and off, so the pool's size says nothing about how many are
// showing. Empty entries are skipped.
int ActiveHoles(const GameManager& gm) {
    int n = 0;
    for (const auto& hole : gm.bulletHolePool)
        if (hole && hole->activeSelf()) ++n;
    return n;
}

// Reads the flag that lets the next shot through: a shot that closes it leaves it false until a
// reload, a re-arm or a release opens it.
bool Gate(Engine& engine) {
    return Constants::CAN_SHOOT.Of(engine);
}

// The three cases cover the ways a trigger pull can end: a reload, a report that the gun is spent,
// and a real shot. The last goes from 3 to 2 bullets and leaves the spare 10 alone, hence "2/10".
TEST_F(ShootingTest, AnEmptyClipReloadsFromSpareBulletsOrReportsTheGunSpent) {
    Load(Json::array({Wall(20)}));
    struct Case {
        int now, spare;
        std::vector<std::string> heard;
        std::string label;
        bool gate;
    };
    const Case cases[] = {
        {0, 5, {"ReloadWeapon"}, "RELOADING", false},  // no bullet spent, no ray
        {0, 0, {}, "Out of ammo!", true},
        {3, 10, {"Shoot"}, "2/10", false},
    };
    for (const Case& c : cases) {
        // The list and the gate are set again for each case, because the case before may have
        // closed the gate and a closed gate would swallow the shot.
        Heard().clear();
        Constants::CAN_SHOOT.Of(engine) = true;
        gm->gunSelected = Gun(GunType::kAutomatic, 20, c.now, c.spare);
        gm->Shoot();
        EXPECT_EQ(Heard(), c.heard) << c.now << "/" << c.spare;
        EXPECT_EQ(Label(), c.label) << c.now << "/" << c.spare;
        EXPECT_EQ(Gate(engine), c.gate) << c.now << "/" << c.spare;
        // An empty clip must stay at 0 and not go to -1, which is what the max stands for.
        EXPECT_EQ(gm->gunSelected->BulletsNow, std::max(0, c.now - 1));
    }
    // A closed gate or no gun: nothing at all.
    Heard().clear();
    // The gun from the last case still holds 2 bullets, so the closed gate alone explains the
    // silence. After that the gate is opened and the gun removed, which tests the other condition
    // by itself.
    Constants::CAN_SHOOT.Of(engine) = false;
    gm->Shoot();
    gm->gunSelected = nullptr;
    Constants::CAN_SHOOT.Of(engine) = true;
    gm->Shoot();
    EXPECT_THAT(Heard(), IsEmpty());
}

// The clip takes what it lacks or what is left, whichever is smaller. With 3 of 20 loaded it lacks
// 17: 10 spare give 13 and 0, while 30 spare give 20 and 13. The AWP is filled to 1 whatever its
// clip size, and the M24 of the same type fills all 5, so the name decides and not the type.
TEST_F(ShootingTest, ReloadMovesSpareBulletsIntoTheClipAndTheOneRoundRifleTakesOne) {
    Load();
    struct Case {
        int type;
        const char* name;
        int clip, now, spare, wantNow, wantSpare;
    };
    const Case cases[] = {
        {3, "AK", 20, 3, 10, 13, 0}, {3, "AK", 20, 3, 30, 20, 13}, {3, "AK", 20, 3, 0, 3, 0},
        {4, "AWP", 10, 0, 1, 1, 0},  {4, "AWP", 10, 0, 6, 1, 5},   {4, "AWP", 10, 1, 6, 1, 6},
        {4, "M24", 5, 0, 6, 5, 1},
    };
    for (const Case& c : cases) {
        // The gate starts closed so that the check below proves the reload opened it.
        Constants::CAN_SHOOT.Of(engine) = false;
        gm->gunSelected = Gun(c.type, c.clip, c.now, c.spare, 10, c.name);
        gm->CanShootAfterReload();
        EXPECT_EQ(gm->gunSelected->BulletsNow, c.wantNow) << c.name << " " << c.now << "/" << c.spare;
        EXPECT_EQ(gm->gunSelected->BulletsMax, c.wantSpare) << c.name << " " << c.now << "/" << c.spare;
        EXPECT_TRUE(Gate(engine));
    }
    // The reload itself: gate closed, label, the controller's reload, the label again 0.5 s later.
    gm->gunSelected = Gun(3, 20, 0, 30, 10, "AK");
    Heard().clear();
    gm->ReloadWeapon();
    EXPECT_FALSE(Gate(engine));
    EXPECT_EQ(Label(), "RELOADING");
    EXPECT_THAT(Heard(), ElementsAre("ReloadWeapon"));
    // After 0.3 s the label still says RELOADING, and at 0.6 s the half second has passed. It then
    // reads "0/30" and not "20/10", because the recorder's ReloadWeapon only writes a line and
    // nothing has called CanShootAfterReload to move the bullets.
    engine.Step(0.3f);
    EXPECT_EQ(Label(), "RELOADING");
    engine.Step(0.3f);
    EXPECT_EQ(Label(), "0/30");
}

// Every row starts with 5 of 10 bullets, an open gate and no visible holes, and fires once at a
// wall 20 units away. Type 2 leaves six holes for one bullet. Type 17 spends a bullet but keeps
// the gate open and calls a different step on the hub.
TEST_F(ShootingTest, EachGunTypeSpendsClosesCallsAndCastsAsItsRowSays) {
    Load(Json::array({Wall(20)}));
    struct Row {
        int type;
        bool spent, gateClosed;
        const char* call;  // the hub's step, "" for none
        int holes;         // rays that reached the wall
    };
    const Row rows[] = {
        {1, true, true, "Shoot", 1},
        {2, true, true, "Shoot", 6},
        {3, true, true, "Shoot", 1},
        {4, true, true, "Shoot", 1},
        {5, true, true, "Shoot", 0},
        {6, false, false, "Shoot", 0},
        {7, true, true, "Shoot", 1},
        {8, true, true, "Shoot", 0},
        {9, true, true, "Shoot", 1},
        {10, false, false, "Shoot", 0},
        {11, true, true, "Shoot", 1},
        {12, true, true, "Shoot", 1},
        {13, true, true, "Shoot", 1},
        {14, true, true, "Shoot", 1},
        {15, true, true, "Shoot", 0},
        {16, false, false, "Shoot", 0},
        {17, true, false, "ElementalShoot", 0},
        {18, true, true, "Shoot", 0},
        {19, true, true, "Shoot", 0},
        {20, false, false, "Shoot", 0},
        {21, false, false, "Shoot", 0},
    };
    for (const Row& r : rows) {
        // Holes of the row before stay active in the pool, so they are switched off or they would
        // be counted again here.
        for (const auto& hole : gm->bulletHolePool) hole->SetActive(false);
        Heard().clear();
        Constants::CAN_SHOOT.Of(engine) = true;
        // Spread built up by one row must not carry over into the aim of the next.
        gm->accuracyIncrementor = 0;
        gm->gunSelected = Gun(r.type, 10, 5, 5);
        gm->Shoot();
        EXPECT_EQ(gm->gunSelected->BulletsNow, r.spent ? 4 : 5) << "type " << r.type;
        EXPECT_EQ(Gate(engine), !r.gateClosed) << "type " << r.type;
        EXPECT_THAT(Heard(), ElementsAre(r.call)) << "type " << r.type;
        EXPECT_EQ(ActiveHoles(*gm), r.holes) << "type " << r.type;
    }
    // A dead player hands nothing to the hub (and casts nothing), but still spends the bullet.
    gm->iAmDead = true;
    Heard().clear();
    Constants::CAN_SHOOT.Of(engine) = true;
    gm->gunSelected = Gun(3, 10, 5, 5);
    gm->Shoot();
    EXPECT_THAT(Heard(), IsEmpty());
    EXPECT_EQ(gm->gunSelected->BulletsNow, 4);
}

TEST_F(ShootingTest, RaysReachOneHundredUnitsAndPelletsFifty) {
    struct Case {
        int type;
        float wall;
        int holes;
    };
    // The wall's near face is half a unit closer than its position. Walls at 99 and 101 have faces
    // at 98.5 and 100.5, either side of the 100 limit, and walls at 49 and 51 have faces at 48.5
    // and 50.5, either side of 50.
    const Case cases[] = {{3, 99, 1}, {3, 101, 0}, {2, 49, 6}, {2, 51, 0}};
    for (const Case& c : cases) {
        // Loading again for each case gives a new wall and a new pool, so holes do not add up
        // between cases.
        Load(Json::array({Wall(c.wall)}));
        Constants::CAN_SHOOT.Of(engine) = true;
        gm->gunSelected = Gun(c.type, 10, 5, 5);
        gm->Shoot();
        EXPECT_EQ(ActiveHoles(*gm), c.holes) << "type " << c.type << " wall at " << c.wall;
    }
}

TEST_F(ShootingTest, HitsAreDecidedByTheTagOfTheColliderHit) {
    // The listener sits on the barrel's parent, and the barrel itself carries just a box and its
    // tag.
    Json rack = Obj("Rack", Json::array({Comp("ShotListener")}),
                    Json::array({Tagged(Obj("Barrel", Json::array({Box()})), "Barrel", 5, 0, 10)}));
    Load(Json::array({Character("Foe", 10, 2), Character("Far", 30, 2, 10),
                      Tagged(Obj("Monster", Json::array({Comp("ScriptedMonster"), Box()})), "Enemy", -5, 0, 10), rack,
                      Wall(40)}));
    gm->gunSelected = Gun(3, 10, 5, 5, 75);
    struct Case {
        const char* object;
        std::vector<std::string> heard;
    };
    // The order matters for Foe's health: the body hit takes it from 100 to 25, so it is still
    // alive when the head hit takes 97 more. A head has no health component of its own, so its
    // damage is recorded under the parent's name.
    const Case cases[] = {
        {"Me", {}},
        {"MeHead", {}},
        {"Foe", {"HitCross Foe 75", "JustHitedSinglePlayer Foe 75 1 by Me"}},
        // The head takes 75 x 1.3 = 97; the hit cross shows the gun's own damage.
        {"FoeHead", {"HitCross FoeHead 75", "JustHitedSinglePlayer Foe 97 1 by Me", "Toast You hit his head! Foe"}},
        {"Monster", {"GetDamaged Monster 75"}},
        {"Barrel", {"CheckForBarrel Barrel"}},
    };
    for (const Case& c : cases) {
        Heard().clear();
        gm->HitByShot(HitOn(Find(c.object)), false);
        EXPECT_EQ(Heard(), c.heard) << c.object;
    }
    // A kill from beyond 15 units counts once in the distance-kill achievement: a body already
    // dead counts no more.
    Achivements& achievements = Achivements::Of(engine);
    // The count is compared with its value before the shots, so the test does not depend on where
    // the tracker starts. A negative value would mean the content lacks the achievement.
    const int before = achievements.GetAchivementTracker(AchievementType::Others, MatchNames::kLongRangeKillId);
    ASSERT_GE(before, 0) << "the content has the distance-kill achievement";
    // Far stands at 30 with 10 health, so the first shot of 75 takes it to -65 and counts. The
    // second finds it already dead, and the tracker must still read one more than before.
    for (int shot = 0; shot < 2; ++shot) {
        gm->HitByShot(HitOn(Find("Far")), false);
        EXPECT_EQ(achievements.GetAchivementTracker(AchievementType::Others, MatchNames::kLongRangeKillId), before + 1)
            << "shot " << shot;
    }
    EXPECT_EQ(ActiveHoles(*gm), 0);
    // Anything else gets a hole 0.01 off the surface, its back along the normal; never more than 35.
    for (int i = 0; i < 36; ++i) gm->HitByShot(HitOn(Find("Wall")), false);
    // The 36 hits before this are one more than the limit, so a pool without a limit would show 36
    // here.
    EXPECT_EQ(ActiveHoles(*gm), 35);
    GameObject* hole = gm->bulletHolePool[0].Get();
    // HitOn uses the wall's centre as the hit point, so the surface is at 40 here and not at 39.5.
    // Moving 0.01 along the normal, which is -Z, gives 39.99, and the hole's forward axis points
    // the opposite way to the normal.
    EXPECT_NEAR(hole->transform().position().z, 40 - 0.01f, 1e-4f);
    EXPECT_NEAR(hole->transform().forward().z, 1.0f, 1e-4f);
}

// A character whose body is a trigger box, as a hub makes every character's box (a bot's and a
// remote player's only body collider); its head stays solid.
Json TriggerBodied(const std::string& name, float z) {
    // The box is the second component in Character's list, after the health, so this index has to
    // change if that order does.
    Json character = Character(name, z, 2);
    character["components"][1]["fields"]["isTrigger"] = true;
    return character;
}

// A trigger volume that is no body: a pick-up (tagged, no health) or a zone (untagged).
Json Volume(const std::string& name, const std::string& tag, float z) {
    // An empty tag leaves the key out of the data altogether, which makes the volume untagged.
    Json volume = Obj(name, Json::array({Comp("BoxCollider", {{"size", {4, 4, 1}}, {"isTrigger", true}})}));
    if (!tag.empty()) volume["tag"] = tag;
    volume["position"] = {0, 0, z};
    return volume;
}

// Fires real rays through the scene, unlike the tests that hand HitByShot a made-up hit, because
// what is tested is which collider a ray settles on. The bot must be hit through a pick-up, a zone
// and the shooter's own box, while a solid wall in front of it stops the shot.
TEST_F(ShootingTest, TheShotMeetsTriggerBodiesAndPassesOtherTriggersAndTheShootersOwnBody) {
    const std::vector<std::string> botHit = {"HitCross Bot 75", "JustHitedSinglePlayer Bot 75 1 by Me"};
    struct Case {
        const char* what;
        Json objects;
        bool ownBodyInFront;
        std::vector<std::string> heard;
        int holes;
    };
    const std::vector<Case> cases = {
        {"a trigger body", Json::array({TriggerBodied("Bot", 10), Wall(40)}), false, botHit, 0},
        {"a pick-up and a zone in front of it",
         Json::array({Volume("Medkit", "Loot", 4), Volume("Lava", "", 7), TriggerBodied("Bot", 10), Wall(40)}), false,
         botHit, 0},
        {"the shooter's own trigger body in front", Json::array({TriggerBodied("Bot", 10), Wall(40)}), true, botHit, 0},
        {"a zone before a wall", Json::array({Volume("Lava", "", 5), Wall(20)}), false, {}, 1},
        {"a wall before the body", Json::array({Wall(8), TriggerBodied("Bot", 10)}), false, {}, 1},
    };
    for (const Case& c : cases) {
        Load(c.objects);
        if (c.ownBodyInFront) {
            GameObject* self = Find("Me");
            // At 3 the player's own box lies between the camera and the bot at 10. A shot that
            // stopped at the shooter would record no hit on the bot.
            self->transform().SetPosition({0, 0, 3});
            self->GetComponent<BoxCollider>()->SetTrigger(true);
        }
        Constants::CAN_SHOOT.Of(engine) = true;
        gm->gunSelected = Gun(3, 10, 5, 5, 75);
        Heard().clear();
        gm->Shoot();
        std::vector<std::string> heard;
        // Every shot records the hub's "Shoot" step as well, so it is filtered out to leave the
        // effects of the hit alone.
        for (const std::string& line : Heard())
            if (line != "Shoot") heard.push_back(line);
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(ActiveHoles(*gm), c.holes) << c.what;
        // Tells the wall's hole from one left on the zone. Wall(8) has its face at 7.5 and its
        // hole near 7.49, while the zone at 5 has its face at 4.5, so a hole on it would fall
        // below 7.
        if (c.holes == 1) {
            EXPECT_GT(gm->bulletHolePool[0].Get()->transform().position().z, 7.0f) << c.what;
        }
    }
    // Each pellet meets the body too.
    Load(Json::array({Volume("Medkit", "Loot", 4), TriggerBodied("Bot", 10)}));
    Constants::CAN_SHOOT.Of(engine) = true;
    gm->gunSelected = Gun(2, 10, 5, 5, 10);
    Heard().clear();
    gm->Shoot();
    // Each pellet delivers its own hit of the gun's full 10, so one shot gives six lines and not
    // one of 60.
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "JustHitedSinglePlayer Bot 10 1 by Me"), 6);
}

// The shooter is on team 1, so Mate shares the team and Foe does not. Single player and deathmatch
// both let Mate be hit, through different calls on the health component, and a team game spares
// him. Mate and Foe stand in the same place, which does no harm because the hits are made directly
// from their colliders.
TEST_F(ShootingTest, DamageRulesFollowTheModeAndSinglePlayerAlwaysUsesItsOwn) {
    Load(Json::array({Character("Mate", 10, 1), Character("Foe", 10, 2)}));
    gm->gunSelected = Gun(3, 10, 5, 5, 20);
    struct Case {
        bool single, deathmatch;
        const char* target;
        bool pellet;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        // Single player takes its own rule even with the team flag left over from a team game.
        {true, false, "Mate", false, {"HitCross Mate 20", "JustHitedSinglePlayer Mate 20 1 by Me"}},
        {false, true, "Mate", false, {"HitCross Mate 20", "JustHited Mate 20 4 7 by Me"}},
        {false, false, "Mate", false, {}},
        {false, false, "Foe", false, {"HitCross Foe 20", "JustHited Foe 20 4 7 by Me"}},
        // A pellet on a team mate's head: the notice, no damage.
        {false, false, "MateHead", true, {"Toast You hit his head! Mate"}},
        {false, false, "MateHead", false, {}},
    };
    Constants::TEAM_PLAYER.Of(engine) = 1;
    for (const Case& c : cases) {
        // Both flags are written for every case, so no mode is left over from the row before.
        Constants::IS_SINGLE_PLAYER.Of(engine) = c.single;
        Constants::DEATHMACH.Of(engine) = c.deathmatch;
        Heard().clear();
        gm->HitByShot(HitOn(Find(c.target)), c.pellet);
        EXPECT_EQ(Heard(), c.heard) << c.target << " single " << c.single << " dm " << c.deathmatch;
    }
    // The guard partner is never hit.
    Constants::IS_SINGLE_PLAYER.Of(engine) = true;
    GameObject* mate = Find("Mate");
    // Mate could be hit in single player in the first case above, so the silence that follows
    // comes from this link and not from his team. The cast holds because the component was just
    // created under that class name.
    me->MyGuardCharConnector = static_cast<CharConnector*>(mate->AddComponent("CharConnector"));
    Heard().clear();
    gm->HitByShot(HitOn(mate), false);
    EXPECT_THAT(Heard(), IsEmpty());
}

// The spread rises by 12.5 a second while firing and falls at the same rate after release. One
// second gives 12.5, ten more would give 137.5 but stop at 100, and four seconds after release
// leave 50. The clip of 1000 keeps a reload out of the way.
TEST_F(ShootingTest, TheSpreadGrowsWhileFiringShrinksAfterReleaseAndASniperShotIsExact) {
    Load(Json::array({Wall(20)}));
    gm->gunSelected = Gun(GunType::kAutomatic, 1000, 1000, 0);
    gm->Shoot();
    EXPECT_TRUE(gm->accuracyOn);
    for (int i = 0; i < 100; ++i) engine.Step(0.01f);
    EXPECT_NEAR(gm->accuracyIncrementor, 12.5f, 0.2f);  // 12.5 a second
    // Firing again keeps it growing; it never passes 100.
    for (int i = 0; i < 1000; ++i) engine.Step(0.01f);
    EXPECT_FLOAT_EQ(gm->accuracyIncrementor, 100.0f);
    gm->StopShoot();
    EXPECT_TRUE(Gate(engine));
    // Four seconds in small steps, 4 x 12.5 = 50 taken off the full 100. The tolerance covers the
    // rounding that 400 additions build up.
    for (int i = 0; i < 400; ++i) engine.Step(0.01f);
    EXPECT_NEAR(gm->accuracyIncrementor, 50.0f, 0.5f);
    Constants::CAN_SHOOT.Of(engine) = true;
    gm->Shoot();  // a shot while it shrinks keeps it shrinking
    for (int i = 0; i < 100; ++i) engine.Step(0.01f);
    EXPECT_LT(gm->accuracyIncrementor, 50.0f);
    // Six seconds in all since the shot could take off 75, more than the 50 that were left, so the
    // spread has run out. The last step may go slightly below 0, hence the check for at most 0.
    for (int i = 0; i < 500; ++i) engine.Step(0.01f);
    EXPECT_FALSE(gm->accuracyOn);
    EXPECT_LE(gm->accuracyIncrementor, 0.0f);
    // A sniper shot sets it to 0 at once.
    gm->accuracyIncrementor = 40;
    // The spread is put at 40 first, so a reading of 0 straight after the shot, with no step in
    // between, can only come from the shot itself.
    Constants::CAN_SHOOT.Of(engine) = true;
    gm->gunSelected = Gun(GunType::kSniper, 10, 5, 5);
    gm->Shoot();
    EXPECT_FLOAT_EQ(gm->accuracyIncrementor, 0.0f);
    EXPECT_FALSE(gm->accuracyOn);
}

// The recorder's Shoot does not re-arm the gun, so the test calls AutomaticShootFromCharacter
// where the controller would. The clip goes from 3 to 2 with the first shot and to 1 with the
// repeat, so one bullet is left when the trigger is released.
TEST_F(ShootingTest, HeldFireRepeatsAfterThePauseUntilReleasedAndAnEmptyClipStillFinishesIt) {
    Load(Json::array({Wall(20)}));
    gm->gunSelected = Gun(GunType::kAutomatic, 10, 3, 5);
    gm->Shoot();
    gm->AutomaticShootFromCharacter();  // the controller re-arms
    EXPECT_TRUE(Gate(engine));
    Heard().clear();
    engine.Step(0.11f);
    EXPECT_THAT(Heard(), ElementsAre("Shoot"));
    gm->AutomaticShootFromCharacter();
    gm->StopShoot();  // released with bullets left: the next shot is cancelled
    Heard().clear();
    // Twice the pause, so a shot that had not been cancelled would have been recorded by now.
    engine.Step(0.2f);
    EXPECT_THAT(Heard(), IsEmpty());
    // Released with an empty clip: the pending shot runs and starts the reload.
    gm->gunSelected->BulletsNow = 0;
    gm->AutomaticShootFromCharacter();
    gm->StopShoot();
    engine.Step(0.11f);
    // With 0 in the clip and 5 spare the pending shot turns into a reload. "Shoot" is absent
    // because an empty clip never reaches the hub's shooting step.
    EXPECT_THAT(Heard(), ElementsAre("ReloadWeapon"));
}

// Two things are kept apart here: whether the scope is showing, and whether the player wants it
// open. A reload changes the first and not the second, which is why the scope can come back by
// itself.
TEST_F(ShootingTest, TheScopeOpensClosesForReloadsAndComesBackAfterTheOneRoundReload) {
    Load();
    // Looks the object up by its HUD field name and does not check for null, so a name the manager
    // does not know would crash the test.
    auto shown = [&](const char* field) { return gm->HudObject(field)->activeSelf(); };
    gm->gunSelected = Gun(GunType::kSniper, 10, 0, 6, 10, "AWP");
    gm->ChangeWeapon();
    EXPECT_TRUE(shown("btnSniper"));
    EXPECT_FALSE(shown("btnReload"));  // the one-round rifle reloads by itself
    gm->Sniper();
    EXPECT_TRUE(gm->IsSniperVisibleForSparkle());
    EXPECT_FALSE(shown("cross"));
    EXPECT_FLOAT_EQ(Helpers::GetMainCamera()->fieldOfView, Constants::FIELD_OF_SNIPER);
    gm->ReloadWeapon();
    EXPECT_FALSE(gm->IsSniperVisibleForSparkle());
    EXPECT_FLOAT_EQ(Helpers::GetMainCamera()->fieldOfView, Constants::FIELD_OF_VEW);
    gm->CanShootAfterReload();
    EXPECT_TRUE(gm->IsSniperVisibleForSparkle());  // the player had it open
    gm->Sniper();
    EXPECT_FALSE(gm->IsSniperVisibleForSparkle());
    // The same call that reopened the scope a moment ago. The player has closed it since, so it
    // must now leave it closed.
    gm->CanShootAfterReload();
    EXPECT_FALSE(gm->IsSniperVisibleForSparkle());  // closed by the player: stays closed
    // Other types: no sniper button; reload hidden for 5, 6 and 10; no cross-hair for 6.
    for (int type : {1, 5, 6, 10}) {
        // The gun is replaced before ChangeWeapon runs, because the buttons shown are those of the
        // gun selected at that moment.
        gm->gunSelected = Gun(type, 10, 5, 5);
        gm->ChangeWeapon();
        EXPECT_FALSE(shown("btnSniper")) << type;
        EXPECT_EQ(shown("btnReload"), type == 1) << type;
        EXPECT_EQ(shown("cross"), type != 6) << type;
    }
}

TEST_F(ShootingTest, TheCommittedBulletHoleIsTheGeneratedOneAndHidesItselfAfterThreeSeconds) {
    const std::filesystem::path file = std::filesystem::path(GRELL_CONTENT_DIR) / "resources" /
                                       (std::string(MatchNames::kBulletHoleTemplate) + ".template.json");
    // The text is compared in full, so a change to the generator without writing the file again
    // fails here, as does an edit made to the file by hand.
    EXPECT_EQ(testing::ReadFile(file), HudCanvasText(MakeBulletHoleTemplate())) << file << " is out of date";
    // A separate engine that has never been through Load, so the template comes from the content
    // directory and not from the bare one that Load registers.
    Engine game(EngineOptions{GRELL_CONTENT_DIR});
    Engine::Scope scope(game);
    auto hole = game.resources().Load<Template>(MatchNames::kBulletHoleTemplate);
    ASSERT_TRUE(hole);
    GameObject* made = game.scene().Instantiate(*hole);
    // Switched off and on again as a pooled hole is when it is reused, so the timer is tested on a
    // hole that has been shown before.
    made->SetActive(false);
    made->SetActive(true);
    // Still visible at 2.9 s and gone at 3.1 s, which places the hiding on either side of the
    // three seconds.
    game.Step(2.9f);
    EXPECT_TRUE(made->activeSelf());
    game.Step(0.2f);
    EXPECT_FALSE(made->activeSelf());
}

}  // namespace
}  // namespace grell::shottest
