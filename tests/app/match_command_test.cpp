// The match of the command line: which scene a map names, the mode flags the lobby would write, the
// clock line, and a short match run end to end.
#include "app/match_command.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/run_grell.h"
#include "data/constants.h"
#include "support/content_fixture.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

// The tests check how command-line options become a match, first in-process and then through the
// executable. Map names are resolved against the fixture's content, mode flags are read back from
// the static `Constants`, and the clock and result lines are compared as text. The flags outlive a
// call, so the flag test resets them before each use. The last tests run whole matches in a
// temporary data directory, which two runs share where a setting must last from one to the next.
class MatchCommandTest : public testing::ContentTest {};

TEST_F(MatchCommandTest, AMapIsNamedByNameOrIdAndGivesItsTable) {
    content->allMapsEver.push_back(testing::MakeMap(27, "Dino World", mapSize::Large));
    // The new map comes third in the list for the game, so table 3 is expected for it although its
    // id is 27.
    content->allMapsForGame.mapsForGame.push_back(content->allMapsEver.back());
    struct Case {
        std::string given;
        int table;  // 0: refused
    };
    // A map is found by id ("11" gives Beta, table 2) or by name, where neither letter case nor
    // spaces count. "12" matches no id, and "-10" is refused although 10 is Alpha's id.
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
    // The team asked for matters only in team deathmatch: plain deathmatch with team 2 still
    // expects `TEAM_PLAYER` 0. Survival and hunter expect the deathmatch flag as well as their
    // own.
    const std::vector<Case> cases = {
        {MatchMode::Survival, 1, true, true, false, 0},         {MatchMode::Deathmatch, 2, false, true, false, 0},
        {MatchMode::TeamDeathmatch, 2, false, false, false, 2}, {MatchMode::TeamDeathmatch, 1, false, false, false, 1},
        {MatchMode::Hunter, 0, false, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Constants::Reset();
        // Set to true beforehand, so that the check below proves the call clears it.
        Constants::IS_LOCAL_GAME = true;
        ApplyMatchFlags(MatchOptions{"Alpha", c.mode, 7, c.team, 10});
        EXPECT_EQ(Constants::IS_SINGLE_PLAYER, c.single);
        EXPECT_EQ(Constants::DEATHMACH, c.deathmatch);
        EXPECT_EQ(Constants::HUNTER, c.hunter);
        EXPECT_EQ(Constants::TEAM_PLAYER, c.teamPlayer);
        EXPECT_FALSE(Constants::IS_LOCAL_GAME);
        EXPECT_EQ(Constants::NUMBER_OF_ENEMIES, 7);
    }
    // Without this reset the 7 enemies of the last case would remain and hide the default.
    Constants::Reset();
    ApplyMatchFlags(MatchOptions{"Alpha", MatchMode::Survival, std::nullopt, 0, 10});
    EXPECT_EQ(Constants::NUMBER_OF_ENEMIES, 5) << "without --enemies the game's default stays";
}

TEST(MatchProgressTest, ShowsTheClockInMinutesAndSeconds) {
    // The fraction is cut, not rounded: 65.9 s counts as 65, which is 1 minute and 5 seconds.
    EXPECT_EQ(MatchProgressLine("Subway", MatchMode::Deathmatch, 65.9, 240), "Subway  deathmatch  01:05 / 04:00");
    EXPECT_EQ(MatchProgressLine("Mars", MatchMode::TeamDeathmatch, 0, 5), "Mars  team deathmatch  00:00 / 00:05");
    EXPECT_EQ(ParseMatchMode("tdm"), MatchMode::TeamDeathmatch);
    EXPECT_EQ(ParseMatchMode("TDM"), MatchMode::TeamDeathmatch);  // letter case does not count, as for maps
    EXPECT_EQ(ParseMatchMode("Hunter"), MatchMode::Hunter);
    EXPECT_FALSE(ParseMatchMode("ctf"));
}

TEST(SurvivalResultTest, CountsTheKillsAndTellsWhenThePlayerDied) {
    SurvivalTally tally;
    // (kills of this life, dead, game time) frame by frame: two kills, then a death held for
    // frames; the time of death is the first frame that shows it.
    const std::tuple<int, bool, double> frames[] = {
        {0, false, 0.5}, {1, false, 20}, {2, false, 71.9}, {2, true, 72.4}, {2, true, 72.5}};
    for (auto [kills, dead, at] : frames) tally.Observe(kills, dead, at);
    EXPECT_EQ(tally.monstersKilled, 2);
    EXPECT_EQ(tally.diedAt, 72.4);
    // The line shows the time of death, 72.4 s as 01:12, and not the 73.5 s at which the match
    // ended. The survivor below has no such time, so the match's 60 s is shown.
    EXPECT_EQ(SurvivalResultLine(tally, 73.5), "Result: you killed 2 monsters and died at 01:12");
    SurvivalTally alive;
    alive.Observe(1, false, 5);
    EXPECT_EQ(SurvivalResultLine(alive, 60), "Result: you killed 1 monster and survived 01:00");
}

TEST(MatchRunTest, OpensTheMapsSceneAndRunsItsGameTime) {
    testing::TempDir data;
    testing::GrellRun run = testing::RunGrell("play --map mansion --mode survival --enemies 3 --seconds 2 --data-dir " +
                                              data.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    // Two seconds of game time make 120 frames, so each frame advances the game by 1/60 s.
    EXPECT_NE(run.output.find("120 frames, 2.00 s of game time, scene 2 'Mansion'"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Result: you killed 0 monsters and survived 00:02"), std::string::npos) << run.output;
}

// Survival ends at game over, a second after the player dies, and tells when that was; the name
// given is the profile's in survival as in every mode.
TEST(MatchRunTest, SurvivalEndsAtGameOverAndKeepsTheNameGiven) {
    testing::TempDir data;
    const testing::GrellRun run = testing::RunGrell(
        "play --map 27 --mode survival --enemies 8 --seconds 600 --name Ana "
        "--data-dir " +
        data.path().string());
    ASSERT_EQ(run.status, 0) << run.output;
    const auto died = run.output.find("Result: you killed ");
    ASSERT_NE(died, std::string::npos) << run.output;
    // The search starts at the result line, so earlier output cannot satisfy it.
    EXPECT_NE(run.output.find(" and died at ", died), std::string::npos) << run.output;
    const auto frames = run.output.find(" s of game time");
    ASSERT_NE(frames, std::string::npos) << run.output;
    // The number lies between the last ", " before the marker and the marker itself: "120 frames,
    // 2.00 s of game time" would give "2.00".
    const auto from = run.output.rfind(", ", frames) + 2;
    EXPECT_LT(std::stod(run.output.substr(from, frames - from)), 600.0) << "the match ended at game over";

    // This run gives no `--name` but uses the same data directory, so a row that starts with Ana
    // shows that the first run stored the name.
    const testing::GrellRun next =
        testing::RunGrell("play --map Subway --mode dm --enemies 0 --seconds 1 --data-dir " + data.path().string());
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("\nAna "), std::string::npos) << next.output;
}

}  // namespace
}  // namespace grell
