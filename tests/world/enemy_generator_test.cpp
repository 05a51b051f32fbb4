// The spawner: the single-player and hosted schedules on a fake clock, the spawn-step and
// team-balance tables, the raptor pack's places and the bot names.
#include <gtest/gtest.h>

#include <set>

#include "data/constants.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/services/audio.h"
#include "support/scene_data.h"
#include "world/enemy_generator.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// Builds a small match scene from data for each test: a floor, the spawner and a camera that
// listens. The schedules run on the engine's stepped clock, so minutes of play pass in a moment.
class EnemyGeneratorTest : public ::testing::Test {
protected:
    ~EnemyGeneratorTest() override { Constants::Reset(); }
    EnemyGenerator& Load(bool single, int bots) {
        Constants::Reset();
        // The mode and the bot count are set before the scene loads, so the spawner finds them in
        // place when it wakes.
        Constants::IS_SINGLE_PLAYER = single;
        Constants::NUMBER_OF_ENEMIES = bots;
        Json ground = Obj("Ground", Json::array({Comp("BoxCollider", {{"size", {60, 1, 60}}})}));
        // The box is 1 m high, so a centre at -0.5 puts the top of the floor at height 0.
        ground["position"] = Json::array({0, -0.5, 0});
        Json spawner = Obj("EnemyGenerator", Json::array({Comp("EnemyGenerator")}));
        Json ears = Obj("Main Camera", Json::array({Comp("AudioListener")}));
        engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({ground, spawner, ears})}}, 1);
        return *engine.scene().FindObjectOfType<EnemyGenerator>();
    }
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
};

TEST_F(EnemyGeneratorTest, SinglePlayerReleasesItsBotsTenToNineteenSecondsApart) {
    // Zero bots is the edge case: the schedule must release nobody, and the timing loop below then
    // has nothing to check.
    for (int bots : {5, 0}) {
        SCOPED_TRACE(bots);
        EnemyGenerator& gen = Load(true, bots);
        LogRecorder log;
        std::vector<float> times;
        std::size_t seen = 0;
        // Times are taken relative to this, so the second round does not depend on where the clock
        // stands.
        const float start = Time::time();
        // 1500 steps of 0.1 s are 150 s. The four gaps between five bots take at most 4 * 19 = 76
        // s, which leaves ample time to expose a bot too many.
        for (int i = 0; i < 150 * 10; ++i) {
            engine.Step(0.1f);
            if (gen.spawned.size() != seen) {
                seen = gen.spawned.size();
                times.push_back(Time::time() - start);
            }
        }
        ASSERT_EQ(gen.spawned.size(), static_cast<std::size_t>(bots));
        for (std::size_t i = 1; i < times.size(); ++i) {
            // A release is seen only at the end of a step, so a gap can be off by one step of 0.1
            // s; the rest is for rounding.
            EXPECT_GE(times[i] - times[i - 1], 10 - 0.11f);
            EXPECT_LE(times[i] - times[i - 1], 19 + 0.11f);
        }
        for (const auto& bot : gen.spawned) {
            ASSERT_TRUE(bot);
            EXPECT_EQ(bot->tag(), "Player");
        }
        // A bot's camera never listens, not even while it wakes.
        EXPECT_FALSE(log.Contains("More than one audio listener"));
        ASSERT_NE(AudioService::Of(engine).listener(), nullptr);
        EXPECT_EQ(AudioService::Of(engine).listener()->gameObject().name(), "Main Camera");
        // The scene's camera is a root object. Having no parent tells it apart from a camera that
        // hangs below a bot.
        EXPECT_EQ(AudioService::Of(engine).listener()->gameObject().transform().parent(), nullptr);
    }
}

TEST_F(EnemyGeneratorTest, AHostedGameRunsFiveToSevenWavesWhateverTheBotCount) {
    LogRecorder log;
    EnemyGenerator& gen = Load(false, 0);
    gen.SpawnMonstersAsync();
    // 200 s of play, after which the wave count must have settled between 5 and 7.
    for (int i = 0; i < 200 * 10; ++i) engine.Step(0.1f);
    EXPECT_GE(gen.wavesDone, 5);
    EXPECT_LE(gen.wavesDone, 7);
}

TEST(SpawnTablesTest, TheSpawnStepChoiceByModeFlagsAndRoll) {
    EXPECT_EQ(ChooseSpawn(true, true, 0.0f), SpawnChoice::AvailableMonster);
    EXPECT_EQ(ChooseSpawn(true, false, 0.0f), SpawnChoice::AvailableCharacter);
    EXPECT_EQ(ChooseSpawn(false, false, 0.9f), SpawnChoice::FifthCharacter);
    // The limit belongs to the bot: a roll of 0.3 still gives one, and 0.31 gives a monster. With
    // the first argument true, even a roll of 0 gives no bot.
    EXPECT_EQ(ChooseSpawn(false, true, 0.31f), SpawnChoice::AvailableMonster);
    EXPECT_EQ(ChooseSpawn(false, true, 0.3f), SpawnChoice::Bot);
    EXPECT_EQ(ChooseSpawn(false, true, 0.0f), SpawnChoice::Bot);
}

TEST(SpawnTablesTest, TeamBalanceOutsideDeathmatchAndCreaturesInTeamZero) {
    struct Case {
        int random;
        bool deathmatch;
        int red, blue;
        bool character;
        int team;
    };
    // With red 3 and blue 1 a drawn 1 becomes 2, the smaller team. Equal counts and deathmatch
    // keep the draw, and a creature gets 0 whatever the counts are.
    const Case cases[] = {
        {1, false, 3, 1, true, 2}, {2, false, 1, 3, true, 1},  {1, false, 2, 2, true, 1}, {2, false, 2, 2, true, 2},
        {1, true, 3, 1, true, 1},  {2, false, 3, 1, false, 0}, {1, true, 0, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BalanceTeam(c.random, c.deathmatch, c.red, c.blue, c.character), c.team)
            << c.random << " " << c.red << "/" << c.blue;
}

TEST(SpawnTablesTest, ARaptorPackStandsOnFourDifferentPlaces) {
    // Each place is one metre further along x and z at the same height, so the fourth is (10 + 3,
    // 2, 5 + 3).
    auto places = PackPositions({10, 2, 5});
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0], (Vector3{10, 2, 5}));
    EXPECT_EQ(places[1], (Vector3{11, 2, 6}));
    EXPECT_EQ(places[2], (Vector3{12, 2, 7}));
    EXPECT_EQ(places[3], (Vector3{13, 2, 8}));
}

TEST_F(EnemyGeneratorTest, BotNamesAreDrawnOnceEachThenTheFallback) {
    EnemyGenerator& gen = Load(false, 0);
    ASSERT_EQ(BotNames().size(), 87u);
    std::set<std::string> drawn;
    // A set drops duplicates, so 87 entries after 87 draws prove that no name came twice.
    for (int i = 0; i < 87; ++i) drawn.insert(gen.DrawBotName());
    EXPECT_EQ(drawn.size(), 87u);
    EXPECT_TRUE(gen.enemyNames.empty());
    // The 88th draw finds the list empty and must return the fallback name.
    EXPECT_EQ(gen.DrawBotName(), kFallbackBotName);
}

}  // namespace
}  // namespace grell
