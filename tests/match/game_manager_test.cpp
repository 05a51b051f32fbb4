// The match manager: spawn lists and queries, the HUD clock, the time played, health, the chat
// colour, the match events and the order of its creation and start.
#include <gtest/gtest.h>

#include <deque>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/physics/character_controller.h"
#include "support/scene_data.h"
#include "world/enemy_generator.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// An entry with no components, just a name, a position and the active flag. Inactive points serve
// to show that the spawn lists leave them out.
Json Point(const std::string& name, float x, float y, float z, bool active = true) {
    Json point = Obj(name);
    point["position"] = Json::array({x, y, z});
    point["active"] = active;
    return point;
}

// The box is 1 high and centred at y -0.5, so its top lies at y 0. It spans -50 to 50 in x and z,
// which leaves points at x 500 or 600 over nothing.
Json Ground() {
    Json ground = Obj("Ground", Json::array({Comp("BoxCollider", {{"size", {100, 1, 100}}})}));
    ground["position"] = Json::array({0, -0.5, 0});
    return ground;
}

// The red and blue lists become the children of SpawnPos/red and SpawnPos/blue, and extra objects
// go to the root. The manager comes last, after the map objects it looks up.
Json Match(Json red, Json blue, Json extra = Json::array()) {
    Json objects = Json::array({Ground(), Obj("SpawnPos", Json::array(),
                                              Json::array({Obj("red", Json::array(), std::move(red)),
                                                           Obj("blue", Json::array(), std::move(blue))}))});
    for (auto& e : extra) objects.push_back(e);
    objects.push_back(Obj("Manager", Json::array({Comp("GameManager")})));
    return Json{{"name", "Match"}, {"objects", objects}};
}

// The constructor body runs after the engine member is built and the destructor body before it is
// torn down, so the constants are set and reset while an engine exists. A test that needs another
// mode changes them before Load, because the manager's creation steps read them.
class GameManagerTest : public ::testing::Test {
protected:
    GameManagerTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
    }
    ~GameManagerTest() override { Constants::Reset(); }

    // Creation steps such as the spawn lists have run when this returns; the start steps wait for
    // the first Step. The result is dereferenced unchecked, so the scene must hold a GameManager.
    // A second Load replaces gm, and pointers into the old scene must not be used after it.
    GameManager& Load(const Json& scene) {
        engine.LoadSceneFromData(scene, 1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        return *gm;
    }
    // Draws answered from a queue (then 0), recording the bounds asked for.
    void InjectDraws(std::deque<int> draws, std::deque<float> values = {}) {
        // The lambda owns its copy of the queue, so a new InjectDraws call starts afresh and drops
        // what was left of the old one. The recorded bounds are not cleared by it.
        gm->randomRange = [this, draws](int lo, int hi) mutable {
            bounds.emplace_back(lo, hi);
            // The queued number is returned without being checked against lo and hi, so a test
            // must queue indices that fit the list being drawn from.
            int v = draws.empty() ? 0 : draws.front();
            if (!draws.empty()) draws.pop_front();
            return v;
        };
        // With no values given this returns 0, which is not above 0.5 and so picks the blue side
        // in a team 0 query.
        gm->randomValue = [values]() mutable {
            float v = values.empty() ? 0.f : values.front();
            if (!values.empty()) values.pop_front();
            return v;
        };
    }

    Engine engine;
    // Null until Load; the scene owns the component.
    GameManager* gm = nullptr;
    // Grows over the whole test, one (lo, hi) pair per injected integer draw, with hi exclusive.
    std::vector<std::pair<int, int>> bounds;
};

TEST_F(GameManagerTest, SpawnListsSnapPointsToTwoAboveTheGroundAndLeaveOutPointsOverNothing) {
    // Recording has to begin before Load, since the spawn lists are made, and their messages
    // logged, during it.
    LogRecorder log;
    struct Case {
        const char* name;
        float y, x;
        bool kept;
        float keptY;
    };
    // The ground's top is at 0, so a kept point ends at y 2 whether it began at 2.0, 2.5 (lowered)
    // or 0.7 (raised). The void case stays last so that the first three rows line up with
    // redSpawns by index.
    const Case red[] = {{"Exact", 2.0f, 0, true, 2.0f},
                        {"High", 2.5f, 1, true, 2.0f},
                        {"Low", 0.7f, 2, true, 2.0f},
                        {"OverVoid", 150.0f, 500, false, 0}};
    Json redPoints = Json::array();
    for (const Case& c : red) redPoints.push_back(Point(c.name, c.x, c.y, 0));
    // This point is above the ground, so its absence from the kept names comes from its being
    // inactive.
    redPoints.push_back(Point("Hidden", 3, 5, 0, false));
    Load(Match(redPoints, Json::array({Point("B1", 4, 3, 0), Point("Nowhere", 600, 10, 0)})));

    std::vector<std::string> kept;
    for (const auto& t : gm->redSpawns) kept.push_back(t->gameObject().name());
    EXPECT_EQ(kept, (std::vector<std::string>{"Exact", "High", "Low"}));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(gm->redSpawns[i]->position().y, red[i].keptY) << red[i].name;
    ASSERT_EQ(gm->blueSpawns.size(), 1u);
    EXPECT_EQ(gm->blueSpawns[0]->gameObject().name(), "B1");
    EXPECT_TRUE(log.Contains(std::string(MatchNames::kNothingBelowSpawn) + "RED OverVoid"));
    // The two messages are matched exactly: a space stands between RED and the point's name, and
    // none after BLUE.
    EXPECT_TRUE(log.Contains(std::string(MatchNames::kNothingBelowSpawn) + "BLUENowhere"));
}

TEST_F(GameManagerTest, SpawnQueriesDrawOverTheWholeListAndGuardEmptyLists) {
    // The points differ in x alone, so the x of a returned position tells which point was chosen.
    Load(Match(Json::array({Point("R0", 0, 2, 0), Point("R1", 10, 2, 0), Point("R2", 20, 2, 0)}),
               Json::array({Point("B0", -10, 2, 0), Point("B1", -20, 2, 0)})));
    // Draw 2 gives R2 and draw 1 gives B1. The first team 0 query draws B1 and R1, and 0.7 picks
    // R1 at 10; the second draws B1 and R0, and 0.3 picks B1 at -20.
    InjectDraws({2, 1, 1, 1, 1, 0}, {0.7f, 0.3f});
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 20);  // the last red point can be drawn
    EXPECT_EQ(bounds.back(), std::make_pair(0, 3));
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(2).x, -20);
    EXPECT_EQ(bounds.back(), std::make_pair(0, 2));
    // Team 0: blue drawn first, then red; above 0.5 the red one, else the blue one.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(0).x, 10);
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(0).x, -20);

    // Farthest: ties keep the earlier point (red before blue for team 0); blue uses blue only.
    GameObject* player = engine.scene().CreateObject("Player");
    player->transform().SetPosition({0, 2, 0});
    // R2 and B1 are both 20 away, so the order of the lists decides. The player object has no tag
    // here and does not occupy R0.
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&player->transform(), 0).x, 20);
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&player->transform(), 2).x, -20);
    player->transform().SetPosition({-15, 2, 0});
    // From -15 the red points are 15, 25 and 35 away, so R2 wins.
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&player->transform(), 1).x, 20);
    player->transform().SetPosition({0, 2, 0});
    // Both ends are set to exactly 20 from the player, which makes the next comparison a true tie
    // that red must win by order.
    gm->blueSpawns[1]->SetPosition({-20, 2, 0});
    gm->redSpawns[2]->SetPosition({20, 2, 0});
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&player->transform(), 0).x, 20);

    // No red points: blue queries still work and red ones fall back to blue, with no crash.
    gm->redSpawns.clear();
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&player->transform(), 2).x, -20);
    // The queues are spent by now, so draws give 0. The blue points are the ones with negative x,
    // so the sign shows the fallback.
    EXPECT_LT(gm->GetSpawnPosition(1).x, 0);
    EXPECT_LT(gm->GetSpawnPosition(0).x, 0);
    gm->blueSpawns.clear();
    LogRecorder log;
    // With both lists empty, the manager's own position is the last resort for the random and the
    // farthest query alike.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, gm->transform().position().x);
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&player->transform(), 1).x, gm->transform().position().x);
    // This scene has no SniperPos object, so the answer is null and a caller has to check for it.
    EXPECT_EQ(gm->GetSniperPosition(), nullptr);
}

// A point a character stands on is passed for the next free one of its list (wrapping), and for a
// spawn on either side for the other side's; the draws stay those of the plain random choice. With
// every point taken the drawn one is used.
TEST_F(GameManagerTest, APointACharacterStandsOnIsPassedForTheNextFreeOne) {
    Load(Match(Json::array({Point("R0", 0, 2, 0), Point("R1", 10, 2, 0), Point("R2", 20, 2, 0)}),
               Json::array({Point("B0", -10, 2, 0), Point("B1", -20, 2, 0)})));
    auto character = [&](const char* tag, Vector3 at, float radius = -1) {
        GameObject* c = engine.scene().CreateObject(tag);
        c->SetTag(tag);
        c->transform().SetPosition(at);
        // The default radius of -1 leaves the character without a controller; a positive one adds
        // a controller whose radius widens the space it takes.
        if (radius > 0) c->AddComponent<CharacterController>()->radius = radius;
        return c;
    };
    // The first four numbers serve the red queries, one each. The team 0 query takes 1 for blue
    // and 0 for red, with 0.7 choosing red, and the last 1 serves the blue query.
    InjectDraws({1, 1, 2, 1, 1, 0, 1}, {0.7f});
    // About 0.42 away from R1 on the ground plane and 1.8 below it: a point floats two above the
    // ground, so a height difference of this size must still count as standing on it.
    GameObject* onR1 = character("Player", {10.3f, 0.2f, 0.3f});  // standing on R1
    // The draw is 1, R1 is taken, and the next in the list is R2.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 20);
    character("Player", {20, 2, 0});  // just placed on R2
    // Draw 1 again: R1 and R2 are both taken, so the search wraps round to R0.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 0) << "past the end of the list, its start";
    // Draw 2 starts at R2, which is taken, and wraps to R0 as well.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 0);
    // Three queries made three draws. Passing an occupied point must not draw again, or the
    // sequence of random numbers would depend on where characters stand.
    EXPECT_EQ(bounds, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}, {0, 3}}));
    GameObject* onR0 = character("Player", {0, 2, 0});
    // Draw 1 with no free point to pass on to gives R1 itself, so a spawn position is returned
    // even on a full side.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 10) << "every red point taken: the one drawn";
    // Either side: B1 and R0 drawn, red chosen and every red point taken, so blue's.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(0).x, -20);
    // Blue B1 drawn for blue and taken by a wide creature 1.8 m away; B0 is free.
    character("Respawn", {-18.2f, 0, 0}, 1.5f);
    // The radius matters here: a character without a controller leaves a point free at 0.85, as
    // checked below, while this one, 1.5 wide in radius, takes B1 from 1.8 away. The search then
    // wraps from B1 to B0.
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(2).x, -10);
    // Who does not count: someone a body's width away, on a floor far above, or not in the match.
    onR1->transform().SetPosition({10.85f, 0, 0});
    // Right over R0 but 8 above the point, so height separates them although x and z match.
    onR0->transform().SetPosition({0, 10, 0});
    GameObject* gone = character("Player", {20, 2, 0});
    gone->SetActive(false);
    // This switches off the earlier character on R2, which has no variable of its own. The
    // inactive one made just above then stands there alone.
    for (GameObject* c : engine.scene().FindGameObjectsWithTag("Player"))
        if (c != onR1 && c != onR0 && c != gone) c->SetActive(false);
    // Each red point is drawn once and must come back unchanged; one wrongly counted as taken
    // would give its neighbour's x instead.
    InjectDraws({0, 1, 2});
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 0);
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 10);
    EXPECT_FLOAT_EQ(gm->GetSpawnPosition(1).x, 20);
}

// The farthest point: one another character stands on is passed for the next farthest; the asker
// standing on one does not take it from himself; with every point taken, the farthest of all.
TEST_F(GameManagerTest, TheFarthestPointPassesOnesOtherCharactersStandOn) {
    // With no blue points, each answer has to come from the three red ones.
    Load(Match(Json::array({Point("R0", 0, 2, 0), Point("R1", 10, 2, 0), Point("R2", 20, 2, 0)}), Json::array()));
    GameObject* asker = engine.scene().CreateObject("Asker");
    asker->SetTag("Player");
    asker->transform().SetPosition({0, 2, 0});
    // The asker carries the Player tag and stands on R0 from the start; R2 is farthest at 20.
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&asker->transform(), 1).x, 20);
    GameObject* other = engine.scene().CreateObject("Other");
    other->SetTag("Player");
    other->transform().SetPosition({20, 0.2f, 0});
    // R2 is now taken, though the other stands 1.8 below it, which leaves R1 at 10 as the farthest
    // free point.
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&asker->transform(), 1).x, 10);
    asker->transform().SetPosition({10, 2, 0});
    // From R1 both ends are 10 away; R2 is taken, so R0 is the answer.
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&asker->transform(), 1).x, 0);
    GameObject* third = engine.scene().CreateObject("Third");
    third->SetTag("Player");
    third->transform().SetPosition({0, 2, 0});
    // Both ends are taken, and R1 at distance 0 is the one left. Counting the asker himself would
    // make every point taken and give R0.
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&asker->transform(), 1).x, 10) << "his own point is free to him";
    GameObject* fourth = engine.scene().CreateObject("Fourth");
    fourth->SetTag("Player");
    // A second character on the asker's own point makes it taken after all. R0 and R2 tie at 10
    // and R0 comes first in the list.
    fourth->transform().SetPosition({10, 2, 0});
    EXPECT_FLOAT_EQ(gm->GetSpawnPositionAsFarAsCan(&asker->transform(), 1).x, 0)
        << "every point taken: the farthest, the earlier of a tie";
}

TEST_F(GameManagerTest, SniperPositionsAreFoundInMultiplayerAndEveryOneCanBeDrawn) {
    // Must be set before Load, because the sniper positions are looked up among the creation
    // steps, and in multiplayer.
    Constants::IS_SINGLE_PLAYER = false;
    Load(Match(
        Json::array({Point("R0", 0, 2, 0)}), Json::array(),
        Json::array({Obj("SniperPos", Json::array(), Json::array({Obj("S0"), Obj("S1"), Obj("S2"), Obj("S3")}))})));
    ASSERT_TRUE(gm->sniperPositions);
    // 3 is the last index of four, and the bounds (0, 4) checked below show that the exclusive
    // upper end is the full count.
    InjectDraws({3});
    EXPECT_EQ(gm->GetSniperPosition()->gameObject().name(), "S3");
    EXPECT_EQ(bounds.back(), std::make_pair(0, 4));
}

TEST_F(GameManagerTest, HudClockRollsOverSecondsMinutesAndHours) {
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    struct Case {
        int hours, minutes;
        float seconds, step;
        bool reset;
        const char* shown;
    };
    // 59.99 + 0.02 is 60.01, which passes the minute and, at 59 minutes, the hour. 8.52 shows as
    // 08, so seconds are cut, not rounded. With the reset flag 03:07:30 goes to zero whatever the
    // step.
    const Case cases[] = {{0, 0, 59.99f, 0.02f, false, "00:01:00"},
                          {0, 59, 59.99f, 0.02f, false, "01:00:00"},
                          {0, 4, 8.5f, 0.02f, false, "00:04:08"},
                          {9, 59, 59.99f, 0.02f, false, "10:00:00"},
                          {3, 7, 30.0f, 0.02f, true, "00:00:00"}};
    for (const Case& c : cases) {
        gm->hourGui = c.hours;
        gm->minGui = c.minutes;
        // The texts are set along with the counters, so a row without a rollover does not show the
        // hours or minutes of the row before it.
        gm->hours = GameManager::TwoDigits(c.hours);
        gm->minutes = GameManager::TwoDigits(c.minutes);
        gm->timeReset = c.reset;
        // The argument is the new seconds value, the old one plus the step, not the step alone.
        gm->SetTimeSpent(c.seconds + c.step);
        EXPECT_EQ(gm->hours + ":" + gm->minutes + ":" + gm->seconds, c.shown) << c.shown;
    }
    gm->timeReset = false;
    gm->min = 2;
    // 60.01 goes back to exactly 0 and adds a minute: the 0.01 over is dropped, not carried.
    gm->SetTimer(59.99f + 0.02f);
    EXPECT_EQ(gm->Timer(), 0);
    EXPECT_EQ(gm->min, 3);
    gm->timeReset = true;
    // While the reset flag is set the value passed in is ignored, and the minutes are cleared too.
    gm->SetTimer(12);
    EXPECT_EQ(gm->Timer(), 0);
    EXPECT_EQ(gm->min, 0);

    // The physics step drives both while the clock runs.
    gm->timeReset = false;
    gm->secGui = 0;
    gm->sec = 0;
    engine.Step(0.1f);
    // The tolerance is just over one 0.02 physics step, since 0.1 s may hold one step more or
    // fewer.
    EXPECT_NEAR(gm->TimeSpent(), 0.1f, 0.021f);
    EXPECT_NEAR(gm->Timer(), 0.1f, 0.021f);
    gm->timerRunning = false;
    const float held = gm->TimeSpent();
    engine.Step(0.1f);
    EXPECT_EQ(gm->TimeSpent(), held);
}

// A store that counts the writes of the time played, over a memory store.
class CountingStore final : public SettingsStore {
public:
    int GetInt(std::string_view key, int fallback = 0) const override { return inner.GetInt(key, fallback); }
    float GetFloat(std::string_view key, float fallback = 0.0f) const override { return inner.GetFloat(key, fallback); }
    std::string GetString(std::string_view key, std::string_view fallback = "") const override {
        return inner.GetString(key, fallback);
    }
    bool HasKey(std::string_view key) const override { return inner.HasKey(key); }
    Status SetInt(std::string_view key, int value) override { return inner.SetInt(key, value); }
    Status SetFloat(std::string_view key, float value) override {
        // The comparison adds 1 for the time played key and 0 for any other. It counts attempts,
        // before the result of the write is known.
        timePlayedWrites += key == MatchNames::kTimePlayedKey;
        return inner.SetFloat(key, value);
    }
    Status SetString(std::string_view key, std::string_view value) override { return inner.SetString(key, value); }
    Status DeleteKey(std::string_view key) override { return inner.DeleteKey(key); }
    Status DeleteAll() override { return inner.DeleteAll(); }
    // There is nothing to flush for a memory store, so this reports success.
    Status Save() override { return {}; }

    MemorySettingsStore inner;
    int timePlayedWrites = 0;
};

// The time played is stored once it is a second behind, not every frame (a write costs more than
// the rest of a frame), and exactly on pause, at quit and at the end of a match.
TEST_F(GameManagerTest, TheTimePlayedIsStoredOnceASecondAndExactlyOnPauseQuitAndTheEnd) {
    CountingStore store;
    // Set before Load, so the manager finds this store, without the key, when it starts.
    engine.SetSettings(&store);
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    // A step of no length runs the start steps without adding play time.
    engine.Step(0.0f);
    const int atStart = store.timePlayedWrites;  // 0.0 stored at the start when the key is absent
    EXPECT_EQ(atStart, 1);
    for (int i = 0; i < 300; ++i) engine.Step(1.0f / 60.0f);  // 5 s
    const int inPlay = store.timePlayedWrites - atStart;
    // A write comes when the sum is a full second behind, and rounding can delay that by a frame.
    // At 60 frames a write, 300 frames give 5; at 61 they give 4.
    EXPECT_GE(inPlay, 4);
    EXPECT_LE(inPlay, 5);
    const auto stored = [&] { return store.GetFloat(MatchNames::kTimePlayedKey); };
    EXPECT_LT(gm->TimePlayedTotal() - stored(), 1.0);
    // The total is kept in double but stored as a float, so it is narrowed the same way before the
    // exact comparison.
    const auto exact = [&] { return static_cast<float>(gm->TimePlayedTotal()); };
    // This frame, like those before StopGame and Quit, adds time that is not stored yet; without
    // it the exact checks could pass with no write at all.
    engine.Step(1.0f / 60.0f);
    engine.Pause(true);
    EXPECT_EQ(stored(), exact());
    engine.Pause(false);
    engine.Step(1.0f / 60.0f);
    gm->StopGame();
    EXPECT_EQ(stored(), exact());
    engine.Step(1.0f / 60.0f);
    engine.Quit();
    EXPECT_EQ(stored(), exact());
    // Pause, end and quit account for three writes, and the fourth leaves room for a regular one
    // falling due in the frames between.
    EXPECT_LE(store.timePlayedWrites - atStart, inPlay + 4);
    // The store is local to the test while the engine belongs to the fixture and lives longer, so
    // the engine has to let go of it here.
    engine.SetSettings(nullptr);
}

// Leaving the match keeps the time played to the frame; a manager that goes before its start has
// read the stored total writes nothing over it.
TEST_F(GameManagerTest, LeavingTheMatchStoresTheExactTimeAndAnUnstartedManagerKeepsTheStoredOne) {
    const Json other{{"name", "Other"}, {"objects", Json::array({Obj("Empty")})}};
    Prefs::SetFloat(MatchNames::kTimePlayedKey, 1234.0f);
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    // With no Step since Load, the manager has not run its start steps and its total does not
    // include the stored 1234. Storing on the way out would lose that value.
    engine.LoadSceneFromData(other, 2);  // gone before its first frame
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Prefs::GetFloat(MatchNames::kTimePlayedKey), 1234.0f);

    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    // 100 frames are about 1.67 s, so one regular write has happened and about 0.67 s is still
    // unsaved.
    for (int i = 0; i < 100; ++i) engine.Step(1.0f / 60.0f);
    // Read before the next load, because gm belongs to the scene that is about to go.
    const float exact = static_cast<float>(gm->TimePlayedTotal());
    EXPECT_GT(exact, 1235.0f);
    EXPECT_NE(Prefs::GetFloat(MatchNames::kTimePlayedKey), exact);  // a fraction of a second behind
    engine.LoadSceneFromData(other, 2);
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(Prefs::GetFloat(MatchNames::kTimePlayedKey), exact);
}

TEST_F(GameManagerTest, TimePlayedIsSummedInDoubleAndStoredAsAFloat) {
    // Near 600000 neighbouring floats are 0.0625 apart. A frame of 0.0167 is less than half of
    // that, so adding it in float would round back to the same number each time.
    Prefs::SetFloat(MatchNames::kTimePlayedKey, 600000.0f);  // past the point where float sums stall
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    for (int i = 0; i < 120; ++i) engine.Step(1.0f / 60.0f);
    EXPECT_NEAR(gm->TimePlayedTotal(), 600002.0, 0.05);
    EXPECT_NEAR(Prefs::GetFloat(MatchNames::kTimePlayedKey), 600002.0f, 1.0f);  // at most a second behind
    engine.Pause(true);
    // The pause stores the exact total, so what remains is the rounding to a float, at most about
    // 0.03 here.
    EXPECT_NEAR(Prefs::GetFloat(MatchNames::kTimePlayedKey), 600002.0f, 0.1f);

    Engine fresh;
    // Makes the fresh engine the current one, so the Prefs calls below read its settings and not
    // those of the fixture's engine.
    Engine::Scope scope(fresh);
    fresh.LoadSceneFromData(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()), 1);
    fresh.Step(0.0f);
    // The key exists after the first step because a start without a stored time writes 0.
    EXPECT_TRUE(Prefs::HasKey(MatchNames::kTimePlayedKey));
    EXPECT_LT(fresh.scene().FindObjectOfType<GameManager>()->timePlayed, 0.1f);  // from 0, one frame
}

TEST_F(GameManagerTest, HealthOnlyGoesDownAndChatColoursArePaddedWithOnes) {
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    // A value above the current health is ignored, and one below zero ends at 0. SetMaxHealth is
    // the way back up.
    gm->SetHealth(120);
    EXPECT_EQ(gm->Health(), 100);
    gm->SetHealth(80);
    EXPECT_EQ(gm->Health(), 80);
    gm->SetHealth(-5);
    EXPECT_EQ(gm->Health(), 0);
    gm->SetMaxHealth();
    EXPECT_EQ(gm->Health(), 100);
    EXPECT_EQ(gm->TimesDied(), 0);
    gm->SetTimesDied(3);
    EXPECT_EQ(gm->TimesDied(), 3);
    EXPECT_FALSE(gm->LoggedIn());

    // The number is written in upper-case hex and filled on the left with 1 to three digits: 10 is
    // A and becomes 11A, 255 is FF and becomes 1FF, 4094 is FFE and needs no filling.
    const std::pair<int, const char*> colours[] = {{1, "#111"}, {10, "#11A"}, {255, "#1FF"}, {4094, "#FFE"}};
    for (const auto& [value, text] : colours) EXPECT_EQ(GameManager::ChatColor(value), text);
    InjectDraws({10});
    gm->PickChatColor();
    EXPECT_EQ(gm->colorChatName, "#11A");
    // The upper end is exclusive, so the largest draw is 4094, which still fits in three hex
    // digits.
    EXPECT_EQ(bounds.back(), std::make_pair(1, 4095));
}

class Listener : public Component {
    GRELL_COMPONENT(Listener)
public:
    std::vector<bool> heard;
    // Keeps the argument of each call in order, so a test can check both how often and with what
    // value the event was raised.
    void OnFinished(bool finished) { heard.push_back(finished); }
};
GRELL_REGISTER(Listener, Component) {}

TEST_F(GameManagerTest, EventsCallListenersInOrderAndDropThoseOfDestroyedOwners) {
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    auto* a = engine.scene().CreateObject("A")->AddComponent<Listener>();
    auto* b = engine.scene().CreateObject("B")->AddComponent<Listener>();
    std::vector<std::string> order;
    // Listeners are added in three forms: a component with its method, an owner with a function,
    // and a function alone. The first two are tied to the life of their owner.
    gm->onGameIsFinished.Add(a, &Listener::OnFinished);
    gm->onGameIsFinished.Add(*b, [&](bool) {
        order.push_back("b");
        // Added while the event is being raised, so the raise must cope with its list growing.
        // Having no owner, it stays for good, and each further raise adds another.
        gm->onGameIsFinished.Add([&](bool) { order.push_back("late"); });  // not called in this raise
    });
    gm->onGameIsFinished.Add(*a, [&](bool) { order.push_back("a"); });
    gm->SetIsGameFinished(true);
    EXPECT_TRUE(gm->IsGameFinished());
    EXPECT_EQ(a->heard, (std::vector<bool>{true}));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));

    Destroy(&a->gameObject());
    // Destruction is completed by a step, so without this one the object could still be there at
    // the next raise.
    engine.Step(0.0f);
    order.clear();
    gm->SetIsGameFinished(false);
    // The first late listener now runs, after b. In this raise b adds a second one, which is
    // counted below but not called.
    EXPECT_EQ(order, (std::vector<std::string>{"b", "late"}));
    EXPECT_EQ(gm->onGameIsFinished.ListenerCount(), 3u);  // b's and the two late ones; none of a's
}

// The log is compared as a whole, so a step that is added, removed or moved in the manager needs
// the same change in these lists.
TEST_F(GameManagerTest, CreationAndStartRunTheirStepsInOrderForEachMode) {
    const std::vector<std::string> creationSp = {"CollectCoinLabels",
                                                 "LoadCharacterContainer",
                                                 "Initialize",
                                                 "SetKillInfos",
                                                 "SetupDamageDisplay",
                                                 "GetAllQuickBarSlots",
                                                 "SetLoadingPnlImageFromDataContainer",
                                                 "MakeSpawnLists",
                                                 "PoolScoreRows",
                                                 "LoadSkinMaterials",
                                                 "LoadHitAndVisionSkins",
                                                 "ReadPlayerName",
                                                 "FindQuestChick",
                                                 "MakeBulletHoles",
                                                 "SetupSurvivalGame",
                                                 "FindSpinAround",
                                                 "PickChatColor",
                                                 "SetSecretsOnTheMap"};
    const std::vector<std::string> start = {"ReadTimePlayed",      "StartCountTimePlayed", "NoteAchievementStart",
                                            "SetupModeHud",        "FindActiveGuns",       "DeserializeInventoryData",
                                            "TurnOffUnsusedPanels"};
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    engine.Step(0.0f);
    // Creation and start share one log: the creation steps come from Load and the start steps from
    // the Step after it.
    std::vector<std::string> expected = creationSp;
    expected.insert(expected.end(), start.begin(), start.end());
    EXPECT_EQ(gm->lifecycleLog, expected);
    EXPECT_TRUE(gm->timerRunning);
    EXPECT_TRUE(bool(Constants::CAN_SHOOT));

    // Multiplayer hunting: sniper positions and the hidden HUD, no survival set-up, trophy steps.
    Constants::IS_SINGLE_PLAYER = false;
    // Both flags are set before the second Load, which makes a new manager with a log of its own.
    Constants::HUNTER = true;
    Load(Match(Json::array({Point("R0", 0, 2, 0)}), Json::array()));
    engine.Step(0.0f);
    std::vector<std::string> mp = {"CollectCoinLabels",
                                   "LoadCharacterContainer",
                                   "Initialize",
                                   "SetKillInfos",
                                   "SetupDamageDisplay",
                                   "GetAllQuickBarSlots",
                                   "SetLoadingPnlImageFromDataContainer",
                                   "MakeSpawnLists",
                                   "PoolScoreRows",
                                   "FindSniperPositions",
                                   "LoadSkinMaterials",
                                   "LoadHitAndVisionSkins",
                                   "ReadPlayerName",
                                   "FindQuestChick",
                                   "HideHudUntilJoined",
                                   "MakeBulletHoles",
                                   "FindSpinAround",
                                   "PickChatColor",
                                   "SetSecretsOnTheMap",
                                   "LoadAllTrophySprites"};
    mp.insert(mp.end(), start.begin(), start.end());
    mp.push_back("CreateTrophyTimerLabels");
    EXPECT_EQ(gm->lifecycleLog, mp);
    // In this mode shooting is still off after the start, while the single-player start above
    // leaves it on.
    EXPECT_FALSE(bool(Constants::CAN_SHOOT));
}

}  // namespace
}  // namespace grell

namespace grell {
namespace {

TEST(MatchScenesTest, EveryMatchSceneGivesBothTeamsSpawnPointsOnTheGround) {
    Constants::Reset();
    Constants::HUNTER = false;
    Engine engine(EngineOptions{GRELL_CONTENT_DIR});
    // Counting begins at 1, so scene 0 is left out of the check.
    for (int index = 1; index < engine.sceneCount(); ++index) {
        ASSERT_TRUE(engine.LoadSceneNow(index));
        // Created after the map is loaded, so it records what the manager added below logs and not
        // the messages of the load.
        LogRecorder log;
        // Adding the component runs its creation steps at once, so the spawn lists can be checked
        // without a step.
        auto* gm = engine.scene().CreateObject("Manager")->AddComponent<GameManager>();
        EXPECT_FALSE(gm->redSpawns.empty()) << engine.SceneName(index);
        EXPECT_FALSE(gm->blueSpawns.empty()) << engine.SceneName(index);
        EXPECT_FALSE(log.Contains(MatchNames::kNothingBelowSpawn)) << engine.SceneName(index);
    }
    Constants::Reset();
}

// On committed maps with fixed seeds: the survival avatar and the first bot at the start, and a
// burst of bots made in one frame (as a match given its number of bots places them) never stand
// within a body's width of each other.
TEST(MatchScenesTest, NoTwoCharactersStartWithinABodysWidthOfEachOther) {
    struct Case {
        int scene;  // 1 Subway (six points a side), 2 Mansion (four)
        unsigned seed;
        int burst;
    };
    // The avatar, the first bot and the burst stay below the number of points: 8 characters for 12
    // points on scene 1, and at most 6 for 8 on scene 2. A free point is therefore left for each.
    for (const Case& c : {Case{2, 4, 0}, Case{2, 9, 0}, Case{1, 7, 6}, Case{2, 3, 4}}) {
        SCOPED_TRACE(::testing::Message() << "scene " << c.scene << " seed " << c.seed);
        Engine engine{EngineOptions{GRELL_CONTENT_DIR, c.seed}};
        Engine::Scope scope(engine);
        // Requests made while the scene runs are refused, so the outcome does not depend on a
        // network.
        Http::Of(engine).UseBackend<RecordingHttpBackend>().RefuseAll();
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
        Constants::NUMBER_OF_ENEMIES = 5;
        ASSERT_TRUE(engine.LoadSceneNow(c.scene));
        engine.Step(0.02f);  // the spawner's first bot
        auto* spawner = engine.scene().FindObjectOfType<EnemyGenerator>();
        ASSERT_NE(spawner, nullptr);
        // No step runs between the bots, so each one must take account of those placed just before
        // it in the same frame.
        for (int i = 0; i < c.burst; ++i) ASSERT_NE(spawner->MakeBot(), nullptr);
        std::vector<GameObject*> characters = engine.scene().FindGameObjectsWithTag("Player");
        // The avatar, the first bot and the burst. The exact count also keeps the pair check below
        // from passing because too few characters were found.
        EXPECT_EQ(characters.size(), static_cast<std::size_t>(2 + c.burst));
        for (std::size_t a = 0; a < characters.size(); ++a)
            for (std::size_t b = a + 1; b < characters.size(); ++b) {
                Vector3 p = characters[a]->transform().position(), q = characters[b]->transform().position();
                // Heights are set to 0 so that the distance is measured on the ground plane. A
                // body's width is two radii.
                EXPECT_GE(Vec3::Distance(Vector3{p.x, 0, p.z}, Vector3{q.x, 0, q.z}), 2 * MatchNames::kSpawnBodyRadius)
                    << characters[a]->name() << " and " << characters[b]->name();
            }
        // Cleared inside the loop, while this case's engine and scope still exist, so the next
        // case does not start with pointers or settings from this one.
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
}

}  // namespace
}  // namespace grell
