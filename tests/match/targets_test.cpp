// The match manager's target queries for bots and beam weapons, with injected draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// A cube centred on its object, so its faces lie half of size away: 0.5 by default.
Json Box(float size = 1) {
    return Comp("BoxCollider", {{"size", {size, size, size}}});
}

// A character: body tagged "Player", a head collider and the head point "Teme" one unit up.
Json Character(const std::string& name, float x, float z, int viewId = 0) {
    // The 0.5 cube puts the head's front face 0.25 nearer than the character's z, which the sight
    // distances below count on.
    Json head = Obj(name + "Head", Json::array({Box(0.5f)}));
    head["tag"] = "TemeColider";
    head["position"] = {0, 1, 0};
    Json point = Obj("Teme");
    point["position"] = {0, 1, 0};
    // The body box has to stay second: the sight test replaces it by its index, 1.
    Json components = Json::array({Comp("CharConnector"), Box()});
    // View id 0 means no NetworkView at all, as the single-player scenes need none.
    if (viewId) components.push_back(Comp("NetworkView", {{"viewId", viewId}}));
    Json body = Obj(name, components, Json::array({head, point}));
    body["tag"] = "Player";
    body["position"] = {x, 0, z};
    return body;
}

// Each test calls Load() to build a scene and find its manager, then may call Draws() to script
// the random picks. Draws() writes into the manager, so it must follow Load(); a new Load() finds
// a new manager without the script. Constants are reset before and after, so no mode flag leaks
// into another test.
class TargetsTest : public ::testing::Test {
protected:
    TargetsTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER.Of(engine) = true;
        Constants::HUNTER.Of(engine) = false;
    }
    ~TargetsTest() override { Constants::Reset(); }

    // Characters are added after the manager in the order given. That order decides their
    // single-player table keys: the first is "0", the next "1".
    void Load(Json characters) {
        Json objects = Json::array({Obj("SpawnPos", Json::array(), Json::array({Obj("red"), Obj("blue")})),
                                    Obj("Manager", Json::array({Comp("GameManager")}))});
        for (auto& c : characters) objects.push_back(c);
        engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", objects}}, 1);
        engine.Step(0.02f);
        gm = engine.scene().FindObjectOfType<GameManager>();
    }
    // Replaces the random source with a fixed list and logs the bounds of each call, so a test can
    // check both the pick and the number of draws.
    void Draws(std::deque<int> draws) {
        bounds.clear();
        gm->randomRange = [this, draws](int lo, int hi) mutable {
            bounds.emplace_back(lo, hi);
            // Once the list is used up, the low bound is returned. Scripted values are not
            // clamped, so they must fit the range asked for.
            int v = draws.empty() ? lo : draws.front();
            if (!draws.empty()) draws.pop_front();
            return v;
        };
    }
    GameObject* Find(const std::string& name) { return engine.scene().Find(name); }
    Transform* T(const std::string& name) { return &Find(name)->transform(); }
    CharConnector* Hub(const std::string& name) { return Find(name)->GetComponent<CharConnector>(); }
    std::vector<std::string> Names(const std::vector<GameObject*>& objects) {
        std::vector<std::string> out;
        for (GameObject* o : objects) out.push_back(o->name());
        return out;
    }

    Engine engine;
    GameManager* gm = nullptr;
    std::vector<std::pair<int, int>> bounds;
};

TEST_F(TargetsTest, ADeathmatchEnemyIsNeverTheAskerNorItsGuard) {
    Load(Json::array({Character("Bot", 0, 0), Character("Guard", 2, 0), Character("Foe", 4, 0)}));
    // Table keys "0", "1", "2" in scene order: the asker and its guard are drawn first.
    Draws({0, 1, 0, 2});
    // Draws 0, 1 and 0 hit Bot, Guard and Bot again and are rejected; draw 2 gives Foe. The bounds
    // (0, 3) show that the upper one is exclusive for three entries.
    EXPECT_EQ(gm->GetEnemyForMeExclude(T("Bot"), Hub("Guard"), 0), T("Foe"));
    EXPECT_EQ(bounds.front(), std::make_pair(0, 3));
    // Nobody else to pick: none after ten draws, never the asker itself.
    Draws({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2});
    // The eleventh scripted value would give Foe, so the null shows that the search stopped before
    // reaching it.
    EXPECT_EQ(gm->GetEnemyForMeExclude(T("Bot"), Hub("Guard"), 0), nullptr);
    EXPECT_EQ(bounds.size(), 10u);
    // Single player draws from the whole table even with the team flag left over.
    Constants::DEATHMACH.Of(engine) = false;
    Draws({2});
    EXPECT_EQ(gm->GetEnemyForMeExclude(T("Bot"), nullptr, 1), T("Foe"));
}

TEST_F(TargetsTest, ATeamEnemyComesFromTheOtherListAndTheGuardGivesWayToItsNeighbour) {
    Constants::IS_SINGLE_PLAYER.Of(engine) = false;
    Constants::DEATHMACH.Of(engine) = false;
    Load(Json::array({Character("R1", 0, 5, 11), Character("R2", 0, 6, 12), Character("Guard", 0, 7, 13)}));
    // The table is filled by hand with view ids as keys, because the team lists below hold those
    // ids and not objects.
    gm->allPlayers = {{"11", Find("R1")}, {"12", Find("R2")}, {"13", Find("Guard")}};
    gm->allRedPlayers = {"11", "12", "13"};
    struct Case {
        std::deque<int> draws;
        const char* want;
    };
    // Index 2 is the guard "13", which has no entry after it, so "12" is taken instead. Indexes 1
    // and 0 are used as they stand.
    const Case cases[] = {
        {{2}, "R2"},  // the guard's id last: the entry before it
        {{1}, "R2"},
        {{0}, "R1"},
    };
    for (const Case& c : cases) {
        Draws(c.draws);
        EXPECT_EQ(gm->GetEnemyForMeExclude(T("Guard"), Hub("Guard"), 2), T(c.want)) << c.draws.front();
        EXPECT_EQ(bounds.front(), std::make_pair(0, 3));
    }
    // The guard's id anywhere else: the entry after it. Ids the table lost are passed over.
    gm->allRedPlayers = {"13", "99", "11"};
    // Index 0 is the guard, and its neighbour "99" is not in the table; index 1 is "99" itself.
    // Only "11" leads to a character, R1.
    Draws({0, 1, 2});
    EXPECT_EQ(gm->GetEnemyForMeExclude(T("R2"), Hub("Guard"), 2), T("R1"));
    gm->allBluePlayers.clear();
    EXPECT_EQ(gm->GetEnemyForMeExclude(T("R2"), nullptr, 1), nullptr);  // team 1 draws from blue: empty
}

TEST_F(TargetsTest, BeamTargetsAreEveryoneWithinTenButTheShooterAndItsGuard) {
    // View ids equal to the positions, so the multiplayer table keys them as the single-player one.
    Load(Json::array({Character("Me", 0, 0), Character("Near", 0, 5, 1), Character("Guard", 3, 0, 2),
                      Character("Edge", 0, -10, 3), Character("Close", -9.99f, 0, 4), Character("Away", 30, 0, 5)}));
    // Near is 5 away and Close 9.99. Edge, at exactly 10, is left out, so the limit itself does
    // not count; Away is at 30.
    EXPECT_EQ(Names(gm->GetEnemiesForTeslaExcludeMeSinglePlayer(T("Me"), Hub("Guard"))),
              (std::vector<std::string>{"Near", "Close"}));
    Constants::IS_SINGLE_PLAYER.Of(engine) = false;
    Constants::DEATHMACH.Of(engine) = false;
    // The result follows this list, not the table: Away is too far, then come Close, Near and
    // Guard, Edge is out, and "77" has no entry. Guard is included now because no guard is passed.
    gm->allRedPlayers = {"5", "4", "1", "2", "3", "77"};  // positions in the table above
    EXPECT_EQ(Names(gm->GetEnemiesForTeslaExcludeMe(T("Me"), nullptr, 2)),
              (std::vector<std::string>{"Close", "Near", "Guard"}));
}

TEST_F(TargetsTest, TheEnemyInFrontLiesWithinFiftyDegreesOnAClearLine) {
    const float r = 10;
    // A point on a circle of radius 10 around the asker, with the angle measured from straight
    // ahead (+z). 49 degrees gives about x 7.55, z 6.56.
    auto at = [r](float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        return std::make_pair(r * std::sin(a), r * std::cos(a));
    };
    auto [x49, z49] = at(49);
    auto [x50, z50] = at(-50.5f);
    Json eye = Obj("Bot");
    // Wide comes first in the scene, so a scan without the angle check would meet it before
    // Inside.
    Load(Json::array({eye, Character("Wide", x50, z50), Character("Inside", x49, z49)}));
    gm->RefreshPlayersSinglePlayer();
    EXPECT_EQ(gm->GetMeEnemyInFront(Find("Bot")), Find("Inside"));
    // Wide is still active, so the null below also confirms that 50.5 degrees to the left is
    // outside the view.
    Find("Inside")->SetActive(false);
    gm->RefreshPlayersSinglePlayer();
    EXPECT_EQ(gm->GetMeEnemyInFront(Find("Bot")), nullptr);
    EXPECT_EQ(gm->GetMeEnemyInFrontTeam(Find("Bot"), 0), nullptr);  // no team: none
}

TEST_F(TargetsTest, TheEnemyInFrontIsSeenWhileItsCollidersComeWithinTheSight) {
    // Straight ahead of the asker; a deep body reaches nearer than its head.
    auto deep = [](const std::string& name, float z) {
        Json c = Character(name, 0, z);
        // Half the depth of 6 brings the front face 3 units nearer. At height 3 the box reaches up
        // to 1.5, above the head point at 1, so a line to the head meets the body first.
        c["components"][1] = Comp("BoxCollider", {{"size", {1, 3, 6}}});
        return c;
    };
    struct Case {
        const char* what;
        Json character;
        bool seen;
    };
    // Nearest faces in order: 29.75, 49.85, 50.1, 49 and 50.6. What is seen at 49.85 is missed at
    // 50.1, so the limit lies between them. In the fourth case the head's own face, at 51.75, is
    // out of reach.
    const Case cases[] = {
        {"well within the sight", Character("Foe", 0, 30), true},
        {"its head's face just within the sight", Character("Foe", 0, 50.1f), true},
        {"its head and body beyond the sight", Character("Foe", 0, 50.6f), false},
        {"its head beyond the sight, its deep body within", deep("Foe", 52), true},
        {"wholly beyond the sight", deep("Foe", 53.6f), false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh scene, so the manager, Bot and Foe are all looked up again
        // afterwards.
        Load(Json::array({Obj("Bot"), c.character}));
        gm->RefreshPlayersSinglePlayer();
        EXPECT_EQ(gm->GetMeEnemyInFront(Find("Bot")), c.seen ? Find("Foe") : nullptr) << c.what;
    }
}

TEST_F(TargetsTest, TwelveSinglePlayerCharactersAreScannedInTheOrderTheyWereFound) {
    // Keys "0" to "11": sorted as text, "10" and "11" would come before "2".
    Json characters = Json::array({Obj("Bot")});
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        // Half-unit steps keep even C11, at x 5.5, within the beam's reach of 10, so a missing
        // name can only come from the scan.
        characters.push_back(Character("C" + std::to_string(i), static_cast<float>(i) * 0.5f, 1));
        expected.push_back("C" + std::to_string(i));
    }
    Load(characters);
    EXPECT_EQ(Names(gm->GetEnemiesForTeslaExcludeMeSinglePlayer(T("Bot"), nullptr)), expected);
    std::vector<std::string> keys;
    for (const auto& [key, object] : gm->allPlayers) keys.push_back(key);
    EXPECT_EQ(keys.front(), "0");
    // With text sorting the last key would be "9".
    EXPECT_EQ(keys.back(), "11");
}

TEST_F(TargetsTest, TheSniperSeesAHeadDropsLostEntriesAndSkipsTeamMates) {
    Load(Json::array({Obj("Bot"), Character("Target", 0, 20, 21), Character("Mate", 0, 30, 22)}));
    GameObject* gone = engine.scene().CreateObject("Gone");
    gm->allPlayers = {{"20", gone}, {"21", Find("Target")}, {"22", Find("Mate")}};
    // Destroyed after the table was filled, which leaves a lost entry under "20".
    engine.scene().DestroyImmediate(gone);
    Draws({0, 0});
    // The first draw of 0 hits the lost "20", which is removed. The second 0 then lands on "21",
    // now the first entry.
    EXPECT_EQ(gm->GetMeEnemyforSniper(Find("Bot")), Find("Target"));
    EXPECT_EQ(gm->allPlayers.count("20"), 0u);
    // A team game: the mate (red, like the asker) is no target; the blue one is.
    Constants::IS_SINGLE_PLAYER.Of(engine) = false;
    Constants::DEATHMACH.Of(engine) = false;
    gm->allRedPlayers = {"22"};
    gm->allBluePlayers = {"21"};
    // Index 1 is Mate each time. A further draw would fall back to the low bound and could reach
    // Target, so the null shows that the search gives up within these five.
    Draws({1, 1, 1, 1, 1});
    EXPECT_EQ(gm->GetMeEnemyforSniper(Find("Bot"), 1), nullptr);
    // One refused team mate does not end the search: the next draw, 0, is Target.
    Draws({1, 0});
    EXPECT_EQ(gm->GetMeEnemyforSniper(Find("Bot"), 1), Find("Target"));
    EXPECT_EQ(gm->GetPlayerFromNetViewID("21"), T("Target"));
    EXPECT_EQ(gm->GetPlayerFromNetViewID("99"), nullptr);
}

}  // namespace
}  // namespace grell
