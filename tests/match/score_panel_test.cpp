// The score panel's order and colours in deathmatch and team deathmatch, its growing pools, the
// local row found by view id rather than by name, and the rank ladder.
#include <gtest/gtest.h>

#include "match/hud_fixture.h"
#include "platform/ui/ui_graphics.h"

namespace grell {
namespace {

using testing::Hud;
using testing::HudTest;
namespace Names = MatchNames;

// Feeds invented player entries to the score panel and reads the visible rows back as plain
// values. The manager asks a replaceable function for its entries, so a test fills the panel
// without a network, and the local player is fixed as view id "7". Modes are chosen before the
// match is started, and the panel is refreshed after each change of entries. The last test needs
// no entries and walks the rank ladder by points alone.
PlayerDataClass Entry(const std::string& name, int kills, int deaths, int team = 0, std::string viewId = "",
                      bool bot = false) {
    PlayerDataClass p;
    p.playerName = name;
    p.SetPlayerKills(kills);
    p.SetPlayerDead(deaths);
    p.playerTeam = team;
    p.isAI = bot;
    p.networkPlayer = bot ? 0 : 9;
    if (!viewId.empty()) p.networkViewID = viewId;
    return p;
}

class ScorePanelTest : public HudTest {
protected:
    // Set in the constructor so that it is in force before a test calls Start.
    ScorePanelTest() { Constants::IS_SINGLE_PLAYER = false; }

    void Fill(std::vector<PlayerDataClass> entries) {
        // The lambda holds its own copy of the entries, because the manager keeps it after this
        // function has returned.
        gm->scoreEntries = [entries] { return entries; };
        gm->localViewId = "7";
        gm->SetDMPanel();
    }
    // The shown rows of a pool: name, score and whether the row is yellow.
    struct Row {
        std::string name, score;
        bool yellow;
        Color color;
    };
    static std::vector<Row> Rows(const std::vector<Ref<GameObject>>& pool) {
        std::vector<Row> out;
        for (const auto& row : pool) {
            // Unused rows stay in the pool as inactive objects, so they are skipped here and the
            // pool's size says nothing about what is shown.
            if (!row->activeSelf()) continue;
            auto* name = row->transform().Find("Name")->gameObject().GetComponent<UiText>();
            auto* score = row->transform().Find("Score")->gameObject().GetComponent<UiText>();
            // Yellow is recognised by strong red with weak blue. White fails on its blue of 1 and
            // black on its red of 0, so neither passes as the local row.
            out.push_back({name->text, score->text, name->color.b < 0.5f && name->color.r > 0.5f, name->color});
        }
        return out;
    }
};

TEST_F(ScorePanelTest, DeathmatchListsBestFirstWithMoreKillsFirstOnEqualAveragesAndTheLocalRowYellow) {
    Start();
    // A and B both average 1.0; C 2.5. Another player calls himself A, as the local player does.
    Fill({Entry("A", 3, 1, 0, "7"), Entry("B", 2, 0, 0, "8"), Entry("C", 5, 0, 0, "9"), Entry("A", 0, 0, 0, "10"),
          Entry("Bot", 1, 1, 0, "11", true)});
    auto rows = Rows(gm->deathMatchScorePool);
    ASSERT_EQ(rows.size(), 5u);
    // A comes before B on the tie because it has 3 kills against 2.
    EXPECT_EQ(rows[0].name, "C");
    EXPECT_EQ(rows[1].name, "A");
    EXPECT_EQ(rows[1].score, "3/1");
    EXPECT_EQ(rows[2].name, "B");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Only index 1 may be yellow. The other player called A has view id "10", so matching by
        // name would colour two rows.
        EXPECT_EQ(rows[i].yellow, i == 1) << rows[i].name;
        if (i != 1) {
            EXPECT_EQ(rows[i].color, Color::White) << rows[i].name;
        }
    }
    // Three equal averages with 3, 2 and 1 kills, each listed once.
    Fill({Entry("One", 1, 1), Entry("Three", 3, 3), Entry("Two", 2, 2)});
    rows = Rows(gm->deathMatchScorePool);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Three");
    EXPECT_EQ(rows[1].name, "Two");
    EXPECT_EQ(rows[2].name, "One");
}

TEST_F(ScorePanelTest, TwelveEntriesGrowTheDeathmatchPoolAndKeepIt) {
    Start();
    std::vector<PlayerDataClass> entries;
    for (int i = 0; i < 12; ++i) entries.push_back(Entry("P" + std::to_string(i), i, 0));
    Fill(entries);
    // One row per entry, so the pool has grown to hold all twelve.
    EXPECT_EQ(gm->deathMatchScorePool.size(), 12u);
    EXPECT_EQ(Rows(gm->deathMatchScorePool).size(), 12u);
    Fill({Entry("Only", 1, 0)});
    // After a single entry the pool still has its 12 objects but only one is visible. The other 11
    // must be switched off, or old names would stay on the panel.
    EXPECT_EQ(gm->deathMatchScorePool.size(), 12u);
    EXPECT_EQ(Rows(gm->deathMatchScorePool).size(), 1u);
}

TEST_F(ScorePanelTest, TeamDeathmatchListsRedAndBlueWithTeamlessPlayersInBlue) {
    // The mode is changed before Start, so the match begins as a team match.
    Constants::DEATHMACH = false;
    Start();
    // Team 1 is red and team 2 is blue, while team 0 stands for a player without a team. "Nobody"
    // has 2 kills and so is listed above "Me" with none.
    Fill({Entry("Red1", 1, 0, 1, "8"), Entry("Me", 0, 0, 2, "7"), Entry("Nobody", 2, 0, 0, "9")});
    auto red = Rows(gm->redScorePool);
    auto blue = Rows(gm->blueScorePool);
    ASSERT_EQ(red.size(), 1u);
    // Rows of other players are black in the team lists, where the deathmatch list uses white.
    EXPECT_EQ(red[0].color, Color::Black);
    ASSERT_EQ(blue.size(), 2u);
    EXPECT_EQ(blue[0].name, "Nobody");
    EXPECT_EQ(blue[0].color, Color::Black);
    EXPECT_TRUE(blue[1].yellow);
    // The deathmatch list must show nothing in this mode, or the players would be listed twice.
    EXPECT_TRUE(Rows(gm->deathMatchScorePool).empty());
}

TEST_F(ScorePanelTest, TheScoreButtonOpensThePanelAndOnlyItsPressIsCounted) {
    Start();
    // The score button lies inside the HUD, so the HUD has to be active before a click can reach
    // it.
    gm->hud->SetActive(true);
    Fill({Entry("A", 1, 0, 0, "7")});
    ASSERT_TRUE(ui.Click(Hud("pnlHud/btnScore")));
    EXPECT_TRUE(ui.Visible(Hud("pnlDeathMatch")));
    EXPECT_FALSE(ui.Visible(Hud("pnlHud")));
    ASSERT_TRUE(ui.Click(Hud("pnlDeathMatch/btnResumeDMGame")));
    EXPECT_FALSE(ui.Visible(Hud("pnlDeathMatch")));
    EXPECT_TRUE(ui.Visible(Hud("pnlHud")));
    // The panel was opened and closed, yet the count is 1, so the resume button does not send the
    // event.
    EXPECT_EQ(analytics.CountOf(Names::kScoreEvent), 1);
}

TEST_F(HudTest, TheRankLadderGivesTitleAndBadgeWithOnlyTheTopThresholdInclusive) {
    struct Case {
        int points;
        const char* title;
        std::string_view badge;
    };
    // Each rank appears with its first and last tested score: 5 is still "Civilian" and 6 already
    // "Brave citizen". The top differs, since 1799 is below it and 1800 itself already reaches
    // "Annihilator".
    const Case cases[] = {{0, "Civilian", "Rank/Private"},          {5, "Civilian", "Rank/Private"},
                          {6, "Brave citizen", "Rank/Private 2"},   {15, "Brave citizen", "Rank/Private 2"},
                          {16, "Self-defender", "Rank/Specialist"}, {35, "Self-defender", "Rank/Specialist"},
                          {36, "Survivor", "Rank/Corporal"},        {65, "Survivor", "Rank/Corporal"},
                          {66, "Killer", "Rank/Sergeant"},          {130, "Killer", "Rank/Sergeant"},
                          {131, "Exterminator", "Rank/Officer"},    {290, "Exterminator", "Rank/Officer"},
                          {291, "Lieutenant.", "Rank/Lieutenant"},  {550, "Lieutenant.", "Rank/Lieutenant"},
                          {551, "Executioner", "Rank/Captain"},     {1000, "Executioner", "Rank/Captain"},
                          {1001, "Destroyer", "Rank/Major"},        {1350, "Destroyer", "Rank/Major"},
                          {1351, "Destructor", "Rank/Colonel"},     {1799, "Destructor", "Rank/Colonel"},
                          {1800, "Annihilator", "Rank/General"},    {2500, "Annihilator", "Rank/General"}};
    Start();
    for (const Case& c : cases) {
        EXPECT_EQ(GameManager::RankOf(c.points).badge, c.badge) << c.points;
        // This call also writes the title to the panel's label, so it has to come before the check
        // that reads the label.
        EXPECT_EQ(gm->GetRankFromPoints(c.points), c.title) << c.points;
        EXPECT_EQ(ui.Text(Hud("pnlDeathMatch/lblRankName")), c.title) << c.points;
    }
}

}  // namespace
}  // namespace grell
