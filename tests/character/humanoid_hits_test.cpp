// The humanoid controllers' hit rule, head damage, and a bot's death and return.
#include <gtest/gtest.h>

#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// Every spawn marker is put 2 units up, so tests compare just x and z when they ask which marker
// was picked.
Json Point(const std::string& name, float x, float z) {
    Json point = Obj(name);
    point["position"] = Json::array({x, 2.0f, z});
    return point;
}

// Shared ground for the hit and death tests: a loaded match scene, its GameManager and a roster.
// Characters come from Make, which wires hub, health and controller by hand, so a rule can be
// called directly without running a frame first.
class HumanoidHitsTest : public ::testing::Test {
protected:
    // The order matters: constants are reset before the two match flags are set, the scene must be
    // loaded before the manager can be looked up in it, and the spawn lists are made from markers
    // that have to exist by then.
    HumanoidHitsTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Constants::DEATHMACH = false;
        // A box 1 high centred at y -0.5 puts the walking surface at y 0.
        Json ground = Obj("Ground", Json::array({Comp("BoxCollider", {{"size", {100, 1, 100}}})}));
        ground["position"] = Json::array({0, -0.5, 0});
        // Red holds three markers and blue one. The tests' team 1 returns at red markers, and the
        // blue one lies farther away, so a pick that ignored teams would show.
        Json spawns = Obj("SpawnPos", Json::array(),
                          Json::array({Obj("red", Json::array(),
                                           Json::array({Point("r0", 5, 0), Point("r1", -20, 3), Point("r2", 10, 0)})),
                                       Obj("blue", Json::array(), Json::array({Point("b0", 30, 30)}))}));
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({ground, spawns, Obj("Manager", Json::array({Comp("GameManager")}))})}},
            1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        gm->MakeSpawnLists();
        // The link holds the address of the vector, not of its records, so characters added by
        // Make later are seen and growth of the vector does no harm.
        RosterLink::Current().records = &roster;
    }
    // The constants are static and would otherwise carry this match's settings into the next test.
    ~HumanoidHitsTest() override { Constants::Reset(); }

    struct Character {
        CharConnector* hub;
        HealthAndDamage* health;
        HumanoidController* controller;
    };
    Character Make(const std::string& name, int team) {
        // View ids count from 1 in the order of the Make calls; the hit table relies on this when
        // it passes "1" for the first character made.
        const int viewId = ++views;
        GameObject* object = engine.scene().Build(
            Json::array({Obj(name, Json::array({Comp("NetworkView", {{"viewId", viewId}}), Comp("CharConnector"),
                                                Comp("HealthAndDamage"), Comp("AnimationController")}))}),
            "test")[0];
        auto* hub = object->GetComponent<CharConnector>();
        // The character is set up as a bot owned by this side, with its hub marked as ready.
        hub->initialized = true;
        hub->isMine = true;
        hub->isAI = true;
        auto* health = object->GetComponent<HealthAndDamage>();
        health->connector = hub;
        hub->hDamage = health;
        health->myTeam = team;
        auto* controller = object->GetComponent<HumanoidController>();
        controller->connector = hub;
        controller->hDamage = health;
        controller->gManager = gm;
        // The roster record ties the view id, as text, to the name. That is how a hit given as
        // coming from "1" can end up recorded under "Attacker".
        PlayerDataClass record;
        record.networkViewID = std::to_string(viewId);
        record.playerName = name;
        roster.push_back(record);
        return {hub, health, controller};
    }

    Engine engine;
    // Declared after the engine because it is built from it; members are destroyed in reverse, so
    // the scope ends while the engine still exists.
    Engine::Scope scope{engine};
    GameManager* gm = nullptr;
    std::vector<PlayerDataClass> roster;
    int views = 0;
    LogRecorder log;
};

// The float nearest to 1.3 lies slightly below it. Times 10 the product rounds in single precision
// to exactly 13, while in double it would stay below and truncate to 12. Times 90 it stays just
// under 117 even in single precision, hence 116. Changing the type or rounding the result breaks
// one of these rows.
TEST(HeadDamage, SinglePrecisionTimesOnePointThreeTruncated) {
    const std::pair<int, int> cases[] = {{10, 13}, {15, 19}, {25, 32}, {90, 116}, {0, 0}};
    for (auto [damage, head] : cases) EXPECT_EQ(HumanoidController::HeadDamage(damage), head) << damage;
}

// Who may hurt whom: teams outside deathmatch, and never the guard partner.
TEST_F(HumanoidHitsTest, HitRuleTable) {
    // Made first, so it has view id 1, the id passed to HitRule below.
    Character attacker = Make("Attacker", 1);
    Character mate = Make("Mate", 1);
    Character foe = Make("Foe", 2);
    // The guard is on the attacker's own team. In the deathmatch row the team does not protect it,
    // as the team-mate row shows, so what spares it there is the link from the attacker's hub.
    Character guard = Make("Guard", 1);
    struct Case {
        const char* what;
        bool deathmatch;
        Character* victim;
        bool guardLinked;
        bool hurt;
    };
    const Case cases[] = {
        {"team-mate in a team match", false, &mate, false, false},
        {"team-mate in a deathmatch", true, &mate, false, true},
        {"opponent", false, &foe, false, true},
        {"own bodyguard, deathmatch", true, &guard, true, false},
        {"anyone else with a bodyguard", true, &foe, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Constants::DEATHMACH = c.deathmatch;
        // Set for each row, to null as well, so no row inherits the guard of the one before.
        attacker.hub->MyGuardCharConnector = c.guardLinked ? guard.hub : nullptr;
        // The mate and the foe each appear in two rows. Without refilling health and clearing the
        // attacker's name, a second hit would start from 70 and an old name could pass for a new
        // one.
        c.victim->health->SetMaxHealth();
        c.victim->health->myAttacker.clear();
        // A hit that counts takes 30 from 100 and leaves 70. The return value, the health and the
        // recorded attacker must agree: a refused hit changes none of them.
        const bool dealt = attacker.controller->HitRule(*c.victim->health, 30, 0, "1");
        EXPECT_EQ(dealt, c.hurt);
        EXPECT_EQ(c.victim->health->Health(), c.hurt ? 70 : 100);
        EXPECT_EQ(c.victim->health->myAttacker, c.hurt ? "Attacker" : "");
    }
}

// A dead bot hides, goes to its team's spawn point farthest from where it fell and comes back
// 1.5 s later with full health; not when the match ended meanwhile.
TEST_F(HumanoidHitsTest, DeadBotReturnsAtTheFarthestSpawnPoint) {
    Character bot = Make("Bot", 1);
    // From x 8 the red markers are 3, about 28.2 and 2 units away, so r1 at (-20, 3) wins. It is
    // neither first nor last in the list. The blue marker is about 37.2 away but belongs to the
    // other team.
    bot.hub->transform().SetPosition({8, 0, 0});
    bot.health->SetHealth(0);
    bot.controller->MovePlayerToStartingPos();
    EXPECT_TRUE(bot.controller->destroyed);
    // Read before any frame has run: the move happens inside the call, and just the return is
    // delayed.
    const Vector3 at = bot.hub->transform().position();
    EXPECT_FLOAT_EQ(at.x, -20.0f);
    EXPECT_FLOAT_EQ(at.z, 3.0f);
    // 70 frames of 0.02 s make 1.4 s, still short of the 1.5 s wait; the next 10 bring it to 1.6
    // s.
    engine.StepFrames(70, 0.02f);
    EXPECT_TRUE(bot.controller->destroyed);
    engine.StepFrames(10, 0.02f);
    EXPECT_FALSE(bot.controller->destroyed);
    EXPECT_EQ(bot.health->Health(), bot.health->MaxHealth());

    // Second death, with the match ending during the wait. The 2 s that follow are longer than the
    // wait, so a return that ignored the finished match would be caught.
    bot.controller->MovePlayerToStartingPos();
    gm->SetIsGameFinished(true);
    engine.StepFrames(100, 0.02f);
    EXPECT_TRUE(bot.controller->destroyed);
}

// A death reaches every controller in play, in the order their objects were made (one that woke
// late included, one switched off left out); those chasing the dead pick another target.
TEST_F(HumanoidHitsTest, ADeathRetargetsTheControllersInPlayThatChaseTheDead) {
    GameObject* late = engine.scene().CreateObject("Late");
    // Switched off before the controller is added, so the controller does not wake until the
    // object is switched on, after the four others were made. It must still come first in the
    // list, since its object is the oldest.
    late->SetActive(false);
    auto* lateController = static_cast<HumanoidController*>(late->AddComponent("AnimationController"));
    ASSERT_NE(lateController, nullptr);
    Character a = Make("A", 1), b = Make("B", 2), c = Make("C", 1), dead = Make("D", 2);
    late->SetActive(true);
    EXPECT_EQ(
        HumanoidController::InPlay(engine),
        (std::vector<HumanoidController*>{lateController, a.controller, b.controller, c.controller, dead.controller}));
    // The tags are in place before the manager refreshes its players, so the refresh can take them
    // into account.
    for (Character* ch : {&a, &b, &c, &dead}) ch->hub->gameObject().SetTag("Player");
    gm->RefreshPlayers();
    Transform* victim = &dead.hub->transform();
    // A and C chase the dead character and B chases A. This separates those who must pick again
    // from one whose target is still alive.
    a.controller->player = victim;
    b.controller->player = &a.hub->transform();
    c.controller->player = victim;
    c.hub->gameObject().SetActive(false);
    EXPECT_EQ(HumanoidController::InPlay(engine),
              (std::vector<HumanoidController*>{lateController, a.controller, b.controller, dead.controller}));
    // Called on the dead character's own controller, yet A's target changes: the call passes the
    // news on to the other controllers. The id is given as text.
    dead.controller->SomeoneDied(ToString(dead.hub->gameObject().GetComponent<NetworkView>()->viewID()), "D", "A");
    // Which target A picks is left open; it just may not be the dead one.
    EXPECT_NE(a.controller->player.Get(), victim);
    EXPECT_EQ(b.controller->player.Get(), &a.hub->transform());
    // Switched off, it heard nothing, as a scene-wide look-up would not have found it.
    EXPECT_EQ(c.controller->player.Get(), victim);
    // Destroyed at once, with no frame in between, so the list has to drop the controller straight
    // away and keep the order of the rest.
    engine.scene().DestroyImmediate(late);
    EXPECT_EQ(HumanoidController::InPlay(engine),
              (std::vector<HumanoidController*>{a.controller, b.controller, dead.controller}));
}

// The victim comes first in the call and the killer first in the text. Equal names mean suicide; a
// killer that is no player, such as "Lava", is treated like any other name.
TEST(KillNotice, NamesKillerAndVictimOrASuicide) {
    EXPECT_EQ(HumanoidController::KillNoticeText("Ana", "Bot"), "Bot killed Ana");
    EXPECT_EQ(HumanoidController::KillNoticeText("Ana", "Ana"), "Ana suicide");
    EXPECT_EQ(HumanoidController::KillNoticeText("Ana", "Lava"), "Lava killed Ana");
}

}  // namespace
}  // namespace grell
