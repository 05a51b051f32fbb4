// The join snapshot: slicing, a round trip into a second machine's roster, defaults and failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/join_snapshot.h"
#include "net_machines.h"

namespace grell::nettest {
namespace {

using ::testing::ElementsAre;

TEST(JoinSnapshotTest, SlicesAreNumberedDownToTwoAndTheLastIsZero) {
    struct Case {
        std::size_t length;
        std::vector<int> parts;
        std::size_t lastLength;
    };
    const std::vector<Case> cases = {{100, {0}, 100},          {4050, {0}, 4050},        {4051, {2, 0}, 1},
                                     {12150, {3, 2, 0}, 4050}, {12151, {4, 3, 2, 0}, 1}, {0, {0}, 0}};
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        auto slices = JoinSnapshot::Slice(text);
        std::vector<int> parts;
        std::string joined;
        for (auto& [slice, part] : slices) {
            parts.push_back(part);
            joined += slice;
        }
        EXPECT_EQ(parts, c.parts) << c.length;
        EXPECT_EQ(slices.back().first.size(), c.lastLength) << c.length;
        EXPECT_EQ(joined, text);
    }
}

PlayerDataClass Rec(int player, std::optional<std::string> view, std::string name, bool ai, bool character,
                    int kills = 0, int deaths = 0, int assists = 0, bool destroyed = false) {
    PlayerDataClass r;
    r.networkPlayer = player;
    r.networkViewID = std::move(view);
    r.playerName = std::move(name);
    r.isAI = ai;
    r.isCharacter = character;
    r.isDestroyed = destroyed;
    r.idCharacter = character ? 1 : 9;
    r.playerTeam = player % 3;
    r.skinID = 2;
    r.playerRank = ai ? "" : "Major";
    r.SetPlayerKills(kills);
    r.SetPlayerDead(deaths);
    r.SetPlayerAssists(assists);
    return r;
}

class SnapshotTest : public NetMachines {
protected:
    SnapshotTest() : joiner(Make("J")), scope(joiner), db(Db(joiner)), probe(ProbeOf(joiner)) {}
    // Parts as the host sends them, to this unconnected machine (player -1).
    void Feed(const std::string& text) {
        for (auto& [slice, part] : JoinSnapshot::Slice(text)) db.ReturnDataToPlayer({-1}, slice, part);
    }
    Engine& joiner;
    Engine::Scope scope;
    PlayerDatabase& db;
    Probe& probe;
};

TEST_F(SnapshotTest, ARosterOfEveryKindArrivesWhole) {
    std::vector<PlayerDataClass> live = {
        Rec(0, "1048576", "Host", false, true, 3, 1, 2),
        // Two humans still choosing a team: no avatar, no view id.
        Rec(1, std::nullopt, "One", false, true),
        Rec(2, std::nullopt, "Two", false, true),
        Rec(0, "1048577", "Bot", true, true, 1, 4),
        Rec(0, "1048578", "Raptor", true, false),
    };
    std::vector<PlayerDataClass> dead = {Rec(0, "1048579", "Rex", true, false, 0, 1, 0, true)};
    // A long roster, so the text travels in several parts.
    for (int i = 0; i < 60; ++i)
        live.push_back(Rec(0, std::to_string(1048600 + i), "Bot" + std::to_string(i), true, true));
    const std::string text = JoinSnapshot::Write(live, dead);
    ASSERT_GT(JoinSnapshot::Slice(text).size(), 2u);

    // The joiner already knows the host, with other counts: the snapshot overwrites them.
    db.PlayerList.push_back(Rec(0, "1048576", "Host", false, true, 0, 0, 5));
    Feed(text);
    ASSERT_EQ(db.PlayerList.size(), live.size());
    EXPECT_TRUE(db.PlayerList == live);
    EXPECT_TRUE(db.monsterList == dead);
    EXPECT_EQ(probe.Count("DataReceivedFromServerOnJoin"), 1);
    EXPECT_EQ(probe.Count("MakeTrophyInfoButtons(9)"), 2);  // once per creature record

    // The buffer was emptied: a second snapshot in the same connection reads on its own.
    Feed(text);
    EXPECT_TRUE(db.PlayerList == live);
    EXPECT_EQ(probe.Count("DataReceivedFromServerOnJoin"), 2);
}

TEST_F(SnapshotTest, MissingKeysTakeTheirDefaultsAndABadFlagStopsTheRead) {
    db.PlayerList.push_back(Rec(0, "5", "Old", true, true, 0, 0, 4));
    Feed(R"({"0": {"networkPlayer": "1", "networkViewID": "7", "playerName": "A"},
             "1": {"networkPlayer": "0", "networkViewID": "5", "playerName": "B", "isDestroyed": "false",
                   "playerKills": "2"},
             "2": {"networkPlayer": "0", "networkViewID": "8", "isAI": "Yes"},
             "3": {"networkPlayer": "0", "networkViewID": "9", "isDestroyed": "False"}})");
    // Without "isDestroyed" a record counts as dead; without "isCharacter" as a character.
    ASSERT_EQ(db.monsterList.size(), 1u);
    EXPECT_EQ(db.monsterList[0].networkViewID, "7");
    EXPECT_TRUE(db.monsterList[0].isCharacter);
    EXPECT_FALSE(db.monsterList[0].isAI);
    // An overwrite without assists in the text keeps the record's own.
    ASSERT_EQ(db.PlayerList.size(), 1u);
    EXPECT_EQ(db.PlayerList[0].playerName, "B");
    EXPECT_EQ(db.PlayerList[0].playerKills(), 2);
    EXPECT_EQ(db.PlayerList[0].playerAssists(), 4);
    // "Yes" stopped the read: record 3 never came, and no data-received event.
    EXPECT_EQ(probe.Count("DataReceivedFromServerOnJoin"), 0);
    EXPECT_TRUE(log.Contains("Receiving data proble. ", LogType::Error));

    // Not a JSON object at all: nothing changes.
    probe.calls.clear();
    Feed("[1, 2]");
    EXPECT_EQ(db.PlayerList.size(), 1u);
    EXPECT_EQ(probe.Count("DataReceivedFromServerOnJoin"), 0);

    // Parts for another machine change nothing.
    db.ReturnDataToPlayer({4}, JoinSnapshot::Write({Rec(3, "11", "Other", false, true)}, {}), 0);
    EXPECT_EQ(db.PlayerList.size(), 1u);
}

}  // namespace
}  // namespace grell::nettest
