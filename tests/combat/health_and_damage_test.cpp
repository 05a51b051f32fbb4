// Health and damage intake on one machine: the hit decision table, hazards and elemental zones,
// the health setter, the death marker and the supplement draw.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "net/player_database.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/services/render.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// Records the death announcements that reach its character.
class AnnouncementRecorder : public Component {
    // Sits on the same object as the character under test, so a remote call made by name on that
    // object reaches it beside the real components.
    GRELL_COMPONENT(AnnouncementRecorder)
public:
    // One announcement as received. Only the four arguments that the tables check are kept.
    struct Seen {
        std::string attacker;
        int health;
        int effect;
        std::string attackerViewId;
    };
    std::vector<Seen> seen;
    // The parameter list has to match the arguments of the remote call. The last four are left
    // unnamed because no test looks at them.
    void Heard(const std::string& attacker, int curHealth, int effect, const std::string& attackerViewID,
               const std::string&, const std::string&, int, bool) {
        seen.push_back({attacker, curHealth, effect, attackerViewID});
    }
};
// Binds Heard to the remote method name that the damage code announces with, so a test can count
// and read announcements without a second machine.
GRELL_REGISTER(AnnouncementRecorder, Component) {
    b.Method(std::string(CombatNames::kUpdateMyCurrentAttackerEverywhere), &AnnouncementRecorder::Heard).Remote();
}

// One hosting machine with one character (scene view 7) in its roster.
class HealthTest : public ::testing::Test {
protected:
    // Sets up in order: global switches, hosting over the in-memory loop network, the death marker
    // template, the scene, and last the links between character and roster.
    HealthTest() {
        Engine::Scope scope(engine);
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Constants::HUNTER = false;
        Network::Of(engine).UseBackend<LoopNetworkBackend>(loop);
        EXPECT_TRUE(Network::Of(engine).StartHosting(4, 0, false));
        // The marker template is in place before the character starts, as the tests require
        // health->RIP to be set afterwards.
        engine.resources().Add(CombatNames::kRipTemplate,
                               std::make_shared<Template>(Json::parse(R"({"name": "RIP"})")));
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects",
                  Json::array({Obj("Victim", Json::array({Comp("NetworkView", {{"viewId", 7}}), Comp("CharConnector"),
                                                          Comp("HealthAndDamage"), Comp("AnnouncementRecorder")}))})}},
            1);
        GameObject* victim = engine.scene().Find("Victim");
        health = victim->GetComponent<HealthAndDamage>();
        hub = victim->GetComponent<CharConnector>();
        recorder = victim->GetComponent<AnnouncementRecorder>();
        // These flags make the character an AI one owned by this machine, and they are set before
        // the start call so that it already sees them.
        hub->isMine = true;
        hub->isAI = true;
        // The record's id is the text form of scene view 7, which is what ties the roster entry to
        // this character.
        roster.push_back(Record("7", "Victim"));
        // The link holds a pointer to the fixture's vector, not a copy, so a test that clears or
        // refills the roster changes what the damage code looks up.
        RosterLink::Current().records = &roster;
        health->StartFromCharConnector(hub);
    }
    // Constants are static and outlive the fixture; without this reset the switches set by one
    // test would carry over into the next.
    ~HealthTest() override {
        Engine::Scope scope(engine);
        Constants::Reset();
    }
    // Builds a roster record with just id, name and AI flag filled in; the other fields keep their
    // defaults.
    static PlayerDataClass Record(const std::string& view, const std::string& name, bool ai = false) {
        PlayerDataClass r;
        r.networkViewID = view;
        r.playerName = name;
        r.isAI = ai;
        return r;
    }

    // Declaration order matters here: members are destroyed in reverse, so the scope closes before
    // the engine goes, and the fixture's hold on the loop network is released after both.
    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    Engine engine;
    Engine::Scope scope{engine};
    std::vector<PlayerDataClass> roster;
    HealthAndDamage* health = nullptr;
    CharConnector* hub = nullptr;
    AnnouncementRecorder* recorder = nullptr;
    LogRecorder log;
};

// Values outside the range are not refused but pulled to the nearer end: 150 becomes 100 and -20
// becomes 0.
TEST_F(HealthTest, HealthSetterClampsIntoRange) {
    health->SetHealth(150);
    EXPECT_EQ(health->Health(), 100);
    health->SetHealth(-20);
    EXPECT_EQ(health->Health(), 0);
}

// The multiplayer hit entry: which hits apply, what they announce and when the death marker shows.
TEST_F(HealthTest, JustHitedDecisionTable) {
    struct Case {
        const char* what;
        int health;
        bool inRoster;
        const char* attacker;
        bool destroyed;
        int damage;
        int healthAfter;
        int announcements;
        bool markerShown;
        bool destroyedAfter;
    };
    // A lethal hit ends at exactly 0, not below: 20 health less 30 damage gives 0, and 0 is also
    // the value announced. The roster column decides whether an ordinary attacker can hurt; a
    // hazard's name gets through without a record.
    const Case cases[] = {
        {"non-lethal hit announces the new health", 100, true, "Rex", false, 30, 70, 1, false, false},
        {"lethal hit dies and announces 0", 20, true, "Rex", false, 30, 0, 1, true, true},
        {"self-kill: no death marker, still announced", 20, true, "Victim", false, 30, 0, 1, false, true},
        {"already at 0: nothing at all", 0, true, "Rex", false, 30, 0, 0, false, false},
        {"no roster record: only the flash", 100, false, "Rex", false, 30, 100, 0, false, false},
        {"no roster record but a hazard: applied once", 100, false, "Lava", false, 30, 70, 1, false, false},
        {"destroyed: nothing applied", 100, true, "Rex", true, 30, 100, 0, false, true},
    };
    // The rows share one character, so each pass first sets back everything an earlier row may
    // have changed: roster, health, destroyed flag, marker and recorder.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        roster.clear();
        if (c.inRoster) roster.push_back(Record("7", "Victim"));
        health->SetMaxHealth();
        // Set after SetMaxHealth, so that the row's own health is the one in force when the hit
        // arrives.
        health->SetHealth(c.health);
        health->destroyed = c.destroyed;
        // The lethal row leaves the marker showing, and no frames run here to time it out. Without
        // hiding it, the self-kill row would find a marker it did not cause.
        if (GameObject* rip = health->RIP.Get()) rip->SetActive(false);
        recorder->seen.clear();
        // The attacker's name travels in this field and not as an argument. The view id is "9" in
        // each row, so the self-kill is told apart by name alone: "Victim" is the character's own.
        health->myAttacker = c.attacker;
        health->JustHited(c.damage, 3, "9");
        EXPECT_EQ(health->Health(), c.healthAfter);
        // An assertion that stops the test, because seen[0] is read next and would be out of
        // bounds on an empty list. No frame is stepped first, so the announcement must arrive
        // within the call.
        ASSERT_EQ(static_cast<int>(recorder->seen.size()), c.announcements);
        if (c.announcements) {
            EXPECT_EQ(recorder->seen[0].health, c.healthAfter);
            EXPECT_EQ(recorder->seen[0].attacker, c.attacker);
            EXPECT_EQ(recorder->seen[0].effect, 3);
            EXPECT_EQ(recorder->seen[0].attackerViewId, "9");
        }
        // The marker object has to exist even in rows that never show it; the next line
        // dereferences it.
        ASSERT_TRUE(health->RIP);
        EXPECT_EQ(health->RIP->activeSelf(), c.markerShown);
        EXPECT_EQ(health->destroyed, c.destroyedAfter);
    }
}

// Hazards and elemental zones: who is named and credited (the zone's thrower by its view id, or
// nobody; never this machine's own player), the pass through 1 health, one announcement.
TEST_F(HealthTest, EnvironmentDamageTable) {
    // Here name is the hazard or zone, attacker and attackerId are its thrower if there is one,
    // and named is what myAttacker must hold afterwards.
    struct Case {
        const char* what;
        int health;
        const char* name;
        const char* attacker;
        const char* attackerId;
        int damage;
        const char* named;
        int healthAfter;
        int announcements;
    };
    // Non-lethal damage is applied silently, while a kill sends one announcement. With 5 health
    // and 10 damage the result stops at 0. A thrower's name replaces the zone's, so Toxic thrown
    // by Cole reads "Cole".
    const Case cases[] = {
        {"hazard hurts, nothing sent", 100, "Cactus", "", "", 10, "Cactus", 90, 0},
        {"lava kills through 300 with effect 6, crediting nobody", 5, "Lava", "", "", 10, "Lava", 0, 1},
        {"elemental zone names its thrower", 100, "Toxic", "Cole", "7", 10, "Cole", 90, 0},
        {"elemental zone's kill is its thrower's", 5, "Toxic", "Cole", "7", 10, "Cole", 0, 1},
        {"a fire without a thrower names itself", 5, "Fire", "", "", 10, "Fire", 0, 1},
        {"already dead: nothing", 0, "Lava", "", "", 10, "", 0, 0},
    };
    // Gives the local player an id that no row uses, so a kill wrongly credited to this machine
    // would show up as "3" instead of "7" or an empty id.
    Helpers::SetNetViewID("3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        health->SetMaxHealth();
        health->SetHealth(c.health);
        // Emptied for each row so the last one can prove that a dead character's attacker is not
        // even renamed.
        health->myAttacker.clear();
        recorder->seen.clear();
        health->GetDamagedEnviroment(c.damage, c.name, c.attacker, c.attackerId);
        EXPECT_EQ(health->Health(), c.healthAfter);
        EXPECT_EQ(health->myAttacker, c.named);
        ASSERT_EQ(static_cast<int>(recorder->seen.size()), c.announcements);
        if (c.announcements) {
            // Announcements come from kills alone in this table, hence the fixed 0 for health.
            EXPECT_EQ(recorder->seen[0].health, 0);
            EXPECT_EQ(recorder->seen[0].attacker, c.named);
            EXPECT_EQ(recorder->seen[0].effect, 6);
            EXPECT_EQ(recorder->seen[0].attackerViewId, c.attackerId);
        }
    }
}

TEST_F(HealthTest, ElementalNamesAndReservedNames) {
    // The comparison is exact and case-sensitive: "Fire" is an elemental weapon, "fire" is not.
    // Lava is a hazard but does not belong to this group.
    for (const char* name : {"Fart", "Earth", "Fire", "Toxic", "Water"})
        EXPECT_TRUE(HealthAndDamage::FromElementalWeapons(name)) << name;
    for (const char* name : {"Lava", "", "fire", "Gas"})
        EXPECT_FALSE(HealthAndDamage::FromElementalWeapons(name)) << name;
    // A taken name gets the first free number, counting from 2: with "Ana" and "Ana (2)" in use
    // the result is "Ana (3)". Hazard names and the empty name fall back to "Player", which is
    // then numbered in the same way, because a player called "Lava" would be treated as a hazard
    // by the damage code.
    EXPECT_EQ(UniquePlayerName("Ana", {"Bo"}), "Ana");
    EXPECT_EQ(UniquePlayerName("Ana", {"Ana", "Ana (2)"}), "Ana (3)");
    EXPECT_EQ(UniquePlayerName("Lava", {}), "Player");
    EXPECT_EQ(UniquePlayerName("", {"Player"}), "Player (2)");
}

// Without lists installed by hand the roster component of "ServerCore" answers.
TEST(RosterLinkTest, ReadsAndChangesTheRosterComponent) {
    Engine engine;
    Engine::Scope scope(engine);
    engine.LoadSceneFromData(
        Json{{"name", "Match"},
             {"objects", Json::array({Obj("ServerCore", Json::array({Comp("NetworkView", {{"viewId", 1}}),
                                                                     Comp("PlayerDatabase")}))})}},
        1);
    // No records pointer is set on the link in this test, so what it finds can only come from this
    // component.
    auto* roster = engine.scene().FindObjectOfType<PlayerDatabase>();
    ASSERT_NE(roster, nullptr);
    PlayerDataClass rex;
    rex.networkViewID = "7";
    rex.playerName = "Rex";
    roster->PlayerList.push_back(rex);
    RosterLink& link = RosterLink::Current();
    ASSERT_NE(link.Find("7"), nullptr);
    EXPECT_EQ(link.Find("7")->playerName, "Rex");
    // An empty id finds nobody, which matters because damage without a thrower carries an empty
    // id.
    EXPECT_EQ(link.Find(""), nullptr);
    // Deleting moves the record rather than dropping it: it leaves PlayerList and turns up in
    // monsterList marked as destroyed.
    link.DeleteCharacter("7");
    EXPECT_TRUE(roster->PlayerList.empty());
    ASSERT_EQ(roster->monsterList.size(), 1u);
    EXPECT_TRUE(roster->monsterList[0].isDestroyed);
}

// The drop draw: the value nearest to r, a later value winning a tie, the first kind with it.
TEST(SupplementDraw, WeightedChoiceTable) {
    struct Case {
        std::vector<float> chances;
        float r;
        int index;
    };
    // In the first row 0.62 lies 0.12 from 0.5, 0.08 from 0.7 and 0.32 from 0.3, so index 1 wins.
    // For 0.5 between 0.25 and 0.75 both distances are exactly 0.25 and the later value wins. Two
    // equal chances of 0.6 give the first index, and an empty list gives -1.
    const Case cases[] = {
        {{0.5f, 0.7f, 0.3f}, 0.62f, 1},
        {{0.5f, 0.7f, 0.3f}, 0.45f, 0},
        {{0.5f, 0.7f, 0.3f}, 0.2f, 2},
        {{0.25f, 0.75f}, 0.5f, 1},
        {{0.4f}, 0.95f, 0},
        {{0.6f, 0.6f}, 0.1f, 0},
        {{}, 0.5f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(HealthAndDamage::PickSupplementIndex(c.chances, c.r), c.index) << c.r;
}

// A death drops the drawn kind next to the character; a second death within 0.1 s drops nothing.
TEST_F(HealthTest, DeathDropsTheDrawnSupplementOnce) {
    // Both pooled coins start inactive, so finding coin0 active later shows that the drop took it
    // from the pool.
    Json pool =
        Obj("CoinPool", Json::array(), Json::array({testing::Inactive(Obj("coin0")), testing::Inactive(Obj("coin1"))}));
    engine.scene().Build(Json::array({pool}), "test");
    SupplementDrops& drops = SupplementDrops::Current();
    drops.kinds = {CollectableSuplements(0, "Bullets", 0.5f, "", true, "", ""),
                   CollectableSuplements(1, "Coin", 0.7f, "", true, "", "")};
    // One value for each of the two deaths that should drop. A draw of 0.62 is nearer to 0.7 than
    // to 0.5, so it picks the coin. If the suppressed death drew too, the last one would find the
    // queue empty.
    std::deque<float> draws = {0.62f, 0.62f};
    drops.draw = [&] {
        float r = draws.front();
        draws.pop_front();
        return r;
    };
    // A fixed direction makes the drop position predictable: x becomes 10 + 0.6, while the height
    // is 2 + 0.5 and does not use the 0.8.
    drops.onUnitSphere = [] { return Vector3{0.6f, 0.8f, 0.0f}; };
    health->transform().SetPosition({10, 2, 5});
    health->Die();
    GameObject* coin = engine.scene().Find("coin0");
    ASSERT_NE(coin, nullptr);
    EXPECT_TRUE(coin->activeSelf());
    EXPECT_EQ(coin->transform().position(), (Vector3{10.6f, 2.5f, 5.0f}));
    ASSERT_EQ(drops.droppedEver.size(), 1u);
    EXPECT_EQ(drops.droppedEver[0].name, "Coin");
    EXPECT_FLOAT_EQ(drops.droppedEver[0].y, 0.5f);
    // No time has passed since the first death, so this one falls inside the 0.1 s window.
    health->Die();
    EXPECT_EQ(drops.droppedEver.size(), 1u);
    // Ten frames of 0.02 s make 0.2 s, enough to leave the window.
    engine.StepFrames(10, 0.02f);
    health->Die();
    EXPECT_EQ(drops.droppedEver.size(), 2u);
    // The death marker went off 1 s after it was shown.
    EXPECT_TRUE(health->RIP->activeSelf());
    // Sixty frames are 1.2 s, past the marker's 1 s even when counted from the latest death.
    engine.StepFrames(60, 0.02f);
    EXPECT_FALSE(health->RIP->activeSelf());
}

TEST_F(HealthTest, LavaRoutineDealsFiveAtOnceThenEverySecondAndStartsOnce) {
    Constants::IS_SINGLE_PLAYER = true;
    health->SetMaxHealth();
    health->DmGByLava();
    // The second start must be ignored while the routine runs; if it were not, health would be 90
    // here instead of 95.
    health->DmGByLava();
    EXPECT_EQ(health->Health(), 95);
    EXPECT_TRUE(log.Contains(CombatNames::kStartedLava));
    // 55 frames are 1.1 s, which covers exactly one further tick of 5, at the 1 s mark.
    engine.StepFrames(55, 0.02f);
    EXPECT_EQ(health->Health(), 90);
    health->StopDmgByLava();
    // Two more seconds would bring two more ticks if the routine were still running.
    engine.StepFrames(100, 0.02f);
    EXPECT_EQ(health->Health(), 90);
    EXPECT_TRUE(log.Contains(CombatNames::kStoppedLava));
}

// A character with a nameplate and a team marker, on a machine of its own.
class NameplateTest : public ::testing::Test {
protected:
    // Builds the object tree by hand with the names and nesting that the nameplate lookup expects.
    // There is no network or roster here.
    NameplateTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Json fill = Obj("Fill Area", Json::array(), Json::array({Obj("Fill", Json::array({Comp("UiImage")}))}));
        Json canvas = Obj(
            "pCanvas", Json::array(),
            Json::array({Obj("pRank", Json::array({Comp("UiText")})), Obj("pRankImage", Json::array({Comp("UiImage")})),
                         Obj("pHealth", Json::array({Comp("UiSlider")}), Json::array({fill})),
                         Obj("pName", Json::array({Comp("UiText")}))}));
        Json marker = Obj("TeamMarker", Json::array({Comp("MeshRenderer")}));
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({Obj("Hero", Json::array({Comp("CharConnector"), Comp("HealthAndDamage")}),
                                              Json::array({canvas, marker}))})}},
            1);
        GameObject* hero = engine.scene().Find("Hero");
        hub = hero->GetComponent<CharConnector>();
        health = hero->GetComponent<HealthAndDamage>();
        // StartFromCharConnector is not called in this fixture, so the links it would need are set
        // directly, before the lookup and the tests use them.
        health->connector = hub;
        health->teamColor = engine.scene().Find("Hero/TeamMarker");
        // Needs the loaded scene, since it resolves the nameplate parts that the tests later read
        // through the hub.
        hub->FindNamePlateIndicatorReferences();
    }
    ~NameplateTest() override { Constants::Reset(); }
    Engine engine;
    Engine::Scope scope{engine};
    CharConnector* hub = nullptr;
    HealthAndDamage* health = nullptr;
};

// The team marker's colour and the nameplate fill by team, mode and kind of character.
TEST_F(NameplateTest, ColoursByTeamTable) {
    const Color red{1, 0, 0, 1};
    const Color blue{0, 0, 1, 1};
    struct Case {
        int team;
        bool deathmatch;
        bool bot;
        std::optional<Color> marker;  // none: left as it was
        bool markerActive;
        bool redFill;
    };
    // In team play team 1 gets the red fill and the others green. Deathmatch hides the marker and
    // makes the fill red whatever the team, though a non-bot's marker is still coloured. Bots
    // never have their marker recoloured, and team 3 has no marker colour.
    const Case cases[] = {
        {1, false, false, red, true, true},  {2, false, false, blue, true, false}, {3, false, false, {}, true, false},
        {2, true, false, blue, false, true}, {1, false, true, {}, true, true},     {2, true, true, {}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "team " << c.team << " dm " << c.deathmatch << " bot " << c.bot);
        Constants::DEATHMACH = c.deathmatch;
        hub->isAI = c.bot;
        GameObject* marker = health->teamColor.Get();
        // Shown again and stripped of materials for each row, as a deathmatch row leaves it hidden
        // and a coloured row leaves a material behind. A missing material afterwards then proves
        // that it was not touched.
        marker->SetActive(true);
        auto* renderer = marker->GetComponent<Renderer>();
        renderer->materials.clear();
        health->UpdateMyTeamEverywhere(c.team);
        EXPECT_EQ(health->myTeam, c.team);
        if (c.marker) {
            ASSERT_TRUE(renderer->material());
            EXPECT_EQ(renderer->material()->shader, "Diffuse");
            EXPECT_EQ(renderer->material()->color, *c.marker);
        } else {
            EXPECT_FALSE(renderer->material());
        }
        EXPECT_EQ(marker->activeSelf(), c.markerActive);
        EXPECT_EQ(hub->sliderColorReference->color, c.redFill ? hub->colorRedTeam : hub->colorGreenTeam);
    }
    // Pins the two fill colours themselves, since the table compares against the hub's fields and
    // would pass with any values in them.
    EXPECT_EQ(hub->colorRedTeam, (Color{1.0f, 47.0f / 255.0f, 0.0f, 1.0f}));
    EXPECT_EQ(hub->colorGreenTeam, (Color{0.0f, 1.0f, 97.0f / 255.0f, 1.0f}));
}

TEST_F(NameplateTest, RanksAndNameplateVisibility) {
    hub->SetPlayerRank("Civilian");
    EXPECT_EQ(hub->myRank, "Civilian");
    EXPECT_EQ(hub->worldPlayerRank->text, "<Civilian>");
    // A title that is not accepted changes nothing, so the previous rank stays.
    hub->SetPlayerRank("General!");
    EXPECT_EQ(hub->myRank, "Civilian");
    ASSERT_EQ(hub->rankList.size(), 11u);
    // Every draw gives one of the eleven titles; the last draw is the last title.
    int asked = -1;
    // Stands in for the random draw and notes the upper bound. The bound is exclusive: with 11
    // titles, max - 1 is index 10, the last one.
    hub->rankDraw = [&](int, int max) {
        asked = max;
        return max - 1;
    };
    hub->SetRandomAIRank();
    EXPECT_EQ(asked, 11);
    EXPECT_EQ(hub->myRank, "Annihilator");
    EXPECT_EQ(hub->worldPlayerRank->text, "<Annihilator>");

    GameObject* canvas = engine.scene().Find("Hero/pCanvas");
    hub->DisableNameplates(hub, true);
    EXPECT_FALSE(canvas->activeSelf());
    hub->DisableNameplates(hub, false);
    EXPECT_TRUE(canvas->activeSelf());
    // Single player ignores the request to hide, so the canvas shown just above stays visible.
    Constants::IS_SINGLE_PLAYER = true;
    hub->DisableNameplates(hub, true);
    EXPECT_TRUE(canvas->activeSelf());
}

// Two rounds with different values show that a refresh writes the current name and health again,
// not just the first time.
TEST_F(NameplateTest, RefreshesWriteTheNameplateAndFindAReplacedPart) {
    health->playerName = "Rook";
    health->SetHealth(40);
    hub->SetMyNameplates();
    EXPECT_EQ(hub->worldPlayerName->text, "Rook");
    EXPECT_EQ(hub->worldPlayerHealth->value(), 40);
    health->playerName = "Rook 2";
    health->SetHealth(25);
    hub->SetMyNameplates();
    EXPECT_EQ(hub->worldPlayerName->text, "Rook 2");
    EXPECT_EQ(hub->worldPlayerHealth->value(), 25);

    // A part made anew at its place is the one the next refresh writes.
    GameObject* canvas = engine.scene().Find("Hero/pCanvas");
    // The frame after this lets the removal finish before a new part of the same name is created;
    // the hub's old reference then no longer points at a live part.
    engine.scene().Destroy(engine.scene().Find("Hero/pCanvas/pName"));
    engine.StepFrames(1, 0.02f);
    auto* fresh = engine.scene().CreateObject("pName", &canvas->transform())->AddComponent<UiText>();
    // Switched on by hand so that finding it off at the end proves the refresh cleared it on the
    // new part as well.
    fresh->richText = true;
    hub->SetMyNameplates();
    // Compares the objects, not just the text, to show that the hub now refers to the new part.
    EXPECT_EQ(hub->worldPlayerName.Get(), fresh);
    EXPECT_EQ(fresh->text, "Rook 2");
    EXPECT_FALSE(fresh->richText);  // names from other machines are plain text
}

}  // namespace
}  // namespace grell
