// The match of the command line: which scene a map names, the mode flags the lobby would write, the
// clock line, and a short match run end to end.
#include "app/match_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_grell.h"
#include "data/constants.h"
#include "support/content_fixture.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

class MatchCommandTest : public testing::ContentTest {};

TEST_F(MatchCommandTest, AMapIsNamedByNameOrIdAndGivesItsTable) {
    content->allMapsEver.push_back(testing::MakeMap(27, "Dino World", mapSize::Large));
    content->allMapsForGame.mapsForGame.push_back(content->allMapsEver.back());
    struct Case {
        std::string given;
        int table;  // 0: refused
    };
    const std::vector<Case> cases = {
        {"Alpha", 1}, {"beta", 2}, {"11", 2},    {"dinoworld", 3}, {"DINO world", 3},
        {"27", 3},    {"12", 0},   {"Gamma", 0}, {"", 0},          {"-10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Result<int> table = MatchTable(*content, c.given);
        if (c.table == 0) {
            ASSERT_FALSE(table);
            EXPECT_NE(table.error().find("Alpha (10), Beta (11), Dino World (27)"), std::string::npos) << table.error();
        } else {
            ASSERT_TRUE(table) << table.error();
            EXPECT_EQ(table.value(), c.table);
        }
    }
}

TEST_F(MatchCommandTest, TheModeWritesTheLobbysFlags) {
    struct Case {
        MatchMode mode;
        int team;
        bool single, deathmatch, hunter;
        int teamPlayer;
    };
    const std::vector<Case> cases = {
        {MatchMode::Survival, 1, true, true, false, 0},         {MatchMode::Deathmatch, 2, false, true, false, 0},
        {MatchMode::TeamDeathmatch, 2, false, false, false, 2}, {MatchMode::TeamDeathmatch, 1, false, false, false, 1},
        {MatchMode::Hunter, 0, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Constants::Reset();
        Constants::IS_LOCAL_GAME = true;
        ApplyMatchFlags(MatchOptions{"Alpha", c.mode, 7, c.team, 10});
        EXPECT_EQ(Constants::IS_SINGLE_PLAYER, c.single);
        EXPECT_EQ(Constants::DEATHMACH, c.deathmatch);
        EXPECT_EQ(Constants::HUNTER, c.hunter);
        EXPECT_EQ(Constants::TEAM_PLAYER, c.teamPlayer);
        EXPECT_FALSE(Constants::IS_LOCAL_GAME);
        EXPECT_EQ(Constants::NUMBER_OF_ENEMIES, 7);
    }
    Constants::Reset();
    ApplyMatchFlags(MatchOptions{"Alpha", MatchMode::Survival, std::nullopt, 0, 10});
    EXPECT_EQ(Constants::NUMBER_OF_ENEMIES, 5) << "without --enemies the game's default stays";
}

TEST(MatchProgressTest, ShowsTheClockInMinutesAndSeconds) {
    EXPECT_EQ(MatchProgressLine("Subway", MatchMode::Deathmatch, 65.9, 240), "Subway  deathmatch  01:05 / 04:00");
    EXPECT_EQ(MatchProgressLine("Mars", MatchMode::TeamDeathmatch, 0, 5), "Mars  team deathmatch  00:00 / 00:05");
    EXPECT_EQ(ParseMatchMode("tdm"), MatchMode::TeamDeathmatch);
    EXPECT_FALSE(ParseMatchMode("TDM"));
}

TEST(SurvivalResultTest, CountsTheKillsOfEveryLifeAndEachDeathOnce) {
    SurvivalTally tally;
    // (kills of this life, dead) frame by frame: two kills, a death held for frames, a new life
    // whose counter starts again, one more kill.
    const std::pair<int, bool> frames[] = {{0, false}, {1, false}, {2, false}, {2, true},
                                           {2, true},  {0, false}, {1, false}};
    for (auto [kills, dead] : frames) tally.Observe(kills, dead);
    EXPECT_EQ(tally.monstersKilled, 3);
    EXPECT_EQ(tally.deaths, 1);
    EXPECT_EQ(SurvivalResultLine(tally, 61), "Result: you killed 3 monsters and died 1 time in 01:01");
    SurvivalTally one;
    one.Observe(1, false);
    EXPECT_EQ(SurvivalResultLine(one, 5), "Result: you killed 1 monster and died 0 times in 00:05");
}

TEST(MatchRunTest, OpensTheMapsSceneAndRunsItsGameTime) {
    testing::TempDir data;
    testing::GrellRun run = testing::RunGrell("play --map mansion --mode survival --enemies 3 --seconds 2 --data-dir " +
                                              data.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("120 frames, 2.00 s of game time, scene 2 'Mansion'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Result: you killed 0 monsters and died 0 times in 00:02"), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace grell
