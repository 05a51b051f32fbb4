// A hosted match with a host and clients in one process: the host's start, a client's join, team
// choice, departures, the shared clock, the end on host and clients, restart, autobalance and
// the chat.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "character/humanoid_controller.h"
#include "combat/health_and_damage.h"
#include "data/binary_records.h"
#include "data/helpers.h"
#include "hosted_match_fixture.h"
#include "match/match_names.h"
#include "net/message_set.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/ui/ui_graphics.h"
#include "progression/achievements.h"
#include "world/enemy_generator.h"
#include "world/world_names.h"

namespace grell::testing {
namespace {

using ::testing::ElementsAre;
namespace Names = MatchNames;

// NetViewID takes no engine argument and reads the engine that is current, so the scope decides
// whose avatar is asked for. Without it, a test with several machines could read another machine's
// id.
std::string AvatarId(Engine& e) {
    Engine::Scope s(e);
    return Helpers::NetViewID();
}

// The host's first roster row has a dash as its second field, because the player is listed before
// it has an avatar. Half a second later kJoinDMGame makes the avatar, and the same row then
// carries its view id. The checks before and after the run pin down that order: clock and end
// first, shooter and HUD afterwards.
TEST_F(HostedMatchTest, TheHostStartsItsClockAndEndAndJoinsHalfASecondLater) {
    Engine& h = Host();
    GameManager& gm = Gm(h);
    EXPECT_TRUE(gm.isInitSupplement);
    EXPECT_TRUE(gm.IsInvoking(Names::kStopGame));
    EXPECT_TRUE(gm.IsInvoking(Names::kJoinDMGame));
    EXPECT_FALSE(Shown(h, "pnlLoading"));
    EXPECT_EQ(gm.tdmTimer, 239);  // the clock's first step runs at once
    EXPECT_THAT(RosterOf(h), ElementsAre("0 - H 0 0/0"));
    EXPECT_FALSE(gm.shooter);

    // The 0.6 s take the clock just past the half second after which the pending join fires, and
    // stay short of the next whole second of the match.
    Run(0.6f, 0.02f);
    ASSERT_TRUE(gm.shooter);
    EXPECT_TRUE(gm.joinedGame);
    EXPECT_TRUE(Shown(h, "hud"));
    EXPECT_TRUE(Constants::CAN_SHOOT.Of(h));
    // The avatar's view id reached the roster and the table of characters present.
    const std::string mine = AvatarId(h);
    // An empty id would make the expected row below wrong in a confusing way, so the test stops
    // here if the avatar has none.
    ASSERT_FALSE(mine.empty());
    EXPECT_THAT(RosterOf(h), ElementsAre("0 " + mine + " H 0 0/0"));
    EXPECT_TRUE(gm.allPlayers.contains(mine));
}

// The client goes through two stages. After Join its record is on both machines while its own
// shooter is still unset; after another 0.6 s the pending join has made the avatar. Both machines
// must then hold the same roster and know both avatars by view id.
TEST_F(HostedMatchTest, AClientJoinsByItselfInDeathmatchAndEveryMachineSeesBoth) {
    Engine& h = Host();
    Run(0.6f, 0.02f);
    Engine& c = Join("C");
    GameManager& cgm = Gm(c);
    // Announced on every machine; admitted only on its own: the join comes 0.5 s later.
    EXPECT_EQ(Db(h).PlayerList.size(), 2u);
    EXPECT_EQ(Db(c).PlayerList.size(), 2u);
    EXPECT_TRUE(cgm.Connected);
    EXPECT_TRUE(cgm.IsInvoking(Names::kJoinDMGame));
    EXPECT_FALSE(cgm.IsInvoking(Names::kStopGame));  // only the host ends the match
    EXPECT_FALSE(Shown(c, "pnlLoading"));
    Run(0.6f, 0.02f);
    ASSERT_TRUE(cgm.shooter);
    const std::string hostAvatar = AvatarId(h);
    const std::string clientAvatar = AvatarId(c);
    EXPECT_NE(hostAvatar, clientAvatar);
    // Each machine lists its own player first, so the rosters hold the same rows in different
    // orders. Sorting copies makes them comparable and leaves the real lists as they are.
    auto sorted = [this](Engine& e) {
        auto roster = RosterOf(e);
        std::sort(roster.begin(), roster.end());
        return roster;
    };
    for (Engine* e : {&h, &c}) {
        EXPECT_EQ(sorted(*e), sorted(h));
        EXPECT_TRUE(Gm(*e).allPlayers.contains(hostAvatar));
        EXPECT_TRUE(Gm(*e).allPlayers.contains(clientAvatar));
    }
    // The client's clock is the host's.
    EXPECT_EQ(cgm.tdmTimer, Gm(h).tdmTimer);
}

// Red is team 1 and blue is team 2. The client passes three states: no team, where JoinGame only
// raises the warning; blue, which reaches both rosters while there is still no avatar; and a
// second JoinGame, which now makes the avatar. Each step is followed by a pump so that its
// messages arrive before the rosters are read.
TEST_F(HostedMatchTest, InTeamDeathmatchAClientChoosesATeamBeforeItsAvatarIsMade) {
    Engine& h = Host({false, 1});
    Run(0.6f, 0.02f);
    ASSERT_TRUE(Gm(h).shooter);
    Engine& c = Join("C", {false, 0});
    GameManager& cgm = Gm(c);
    EXPECT_TRUE(Shown(c, "pnlTeam"));
    // In deathmatch the join is pending at this point. Here nothing is scheduled, because the join
    // waits for the player's choice of a team.
    EXPECT_FALSE(cgm.IsInvoking(Names::kJoinGame));
    {
        Engine::Scope s(c);
        cgm.JoinGame();  // no team yet
    }
    EXPECT_FALSE(cgm.shooter);
    EXPECT_TRUE(Shown(c, "pnlWarning"));
    EXPECT_TRUE(Shown(c, "pnlTeam")) << "the panel stays for the player to pick a team";
    {
        Engine::Scope s(c);
        cgm.AddPlayerToBlueTeam();
    }
    Pump();
    // The choice is kept twice: in the client's own TEAM_PLAYER and in its record on each machine.
    // The loop below checks the second, with the host still on team 1.
    EXPECT_EQ(Constants::TEAM_PLAYER.Of(c), 2);
    for (Engine* e : {&h, &c})
        for (const auto& r : Db(*e).PlayerList) EXPECT_EQ(r.playerTeam, r.playerName == "C" ? 2 : 1);
    {
        Engine::Scope s(c);
        cgm.JoinGame();
    }
    Pump();
    ASSERT_TRUE(cgm.shooter);
    // The lists follow the roster: the host's avatar on red, the client's on blue.
    for (Engine* e : {&h, &c}) {
        Engine::Scope s(*e);
        // The red and blue lists are derived from the roster, so they are rebuilt on each machine
        // before they are compared with the avatar ids.
        Gm(*e).SetTeamMembers();
        EXPECT_THAT(Gm(*e).allRedPlayers, ElementsAre(AvatarId(h)));
        EXPECT_THAT(Gm(*e).allBluePlayers, ElementsAre(AvatarId(c)));
        // Despite its name the call returns both counts, red first and blue second: {1, 1} here,
        // and {2, 0} once the client has gone over to red.
        EXPECT_EQ(Gm(*e).GetRedTeamPlayerCount(), (std::vector<int>{1, 1}));
    }
    // A player who changes team is counted in the new one only.
    {
        Engine::Scope s(c);
        cgm.AddPlayerToRedTeam();
    }
    Pump();
    EXPECT_EQ(Gm(h).GetRedTeamPlayerCount(), (std::vector<int>{2, 0}));
}

// SetTeamMembers builds the labels again on each call. Six or more labels after five extra calls
// would mean that old ones pile up; one player must leave exactly one.
TEST_F(HostedMatchTest, TheTeamPanelKeepsOneLabelPerPlayerHoweverOftenItIsRebuilt) {
    Engine& h = Host({false, 1, false});
    Engine::Scope s(h);
    GameManager& gm = Gm(h);
    for (int i = 0; i < 5; ++i) gm.SetTeamMembers();
    Pump();
    // The children of all three columns are added up, so a label left behind in a column other
    // than the player's own is counted too.
    std::size_t labels = 0;
    for (const char* column : {"spnlRedTeam", "spnlNeutralTeam", "spnlBlueTeam"})
        labels += Hud(h, column)->transform().childCount();
    EXPECT_EQ(labels, 1u);
    ASSERT_TRUE(gm.playerTeam);
    // playerTeam refers to the local player's label. After the rebuilds it must point at the label
    // now standing in the red column, not at one that a later rebuild replaced.
    EXPECT_EQ(gm.playerTeam->parent(), &Hud(h, "spnlRedTeam")->transform());
}

// Each departure does two things whatever the count is: it takes the character out of allPlayers
// and raises enemyDisconnected with its transform. The bot depends on the connections left: 5 and
// 10 bring none, 8 and 9 bring one each, which checks both edges of the range.
TEST_F(HostedMatchTest, ADepartureBringsABotInOnlyWithEightOrNineConnectionsLeft) {
    Engine& h = Host({true, 0, false});
    Engine& c = Join("C", {true, 0, false});
    Engine::Scope s(h);
    GameManager& gm = Gm(h);
    // A character of the leaver in the table.
    GameObject* body = h.scene().CreateObject("Leaver");
    const std::string id = "4242";
    gm.allPlayers[id] = body;
    int departed = 0;
    // The handler counts only calls that carry this body's transform, so the 4 expected at the end
    // means one correct announcement for each of the four cases.
    gm.enemyDisconnected.Add(gm, [&](Transform* t) { departed += t == &body->transform(); });
    auto* spawner = h.scene().FindObjectOfType<EnemyGenerator>();
    ASSERT_NE(spawner, nullptr);
    struct Case {
        int open;
        bool bot;
    };
    for (const Case& k : {Case{5, false}, Case{8, true}, Case{9, true}, Case{10, false}}) {
        // PlayerDisconnected is given just a player number. The path to the character runs from
        // that number to the roster record, from the record to its view id, and from the id to the
        // entry in allPlayers, so the record and the table have to agree on the id.
        Db(h).PlayerList.back().networkViewID = id;  // the leaver's record
        // The previous round took the id out of the table, so it is put back before each
        // departure.
        gm.allPlayers[id] = body;
        // Replaces the count of connections with the case's number, so ten connections can be
        // tried without ten machines. The lambda refers to the loop variable and is replaced in
        // the next round before it is called again.
        gm.openConnections = [&] { return k.open; };
        // Bots from earlier rounds stay in the list, so the check uses the growth during this
        // round and not the total.
        const std::size_t before = spawner->spawned.size();
        gm.PlayerDisconnected(NetworkPlayer{Db(h).PlayerList.back().networkPlayer});
        EXPECT_EQ(spawner->spawned.size() - before, k.bot ? 1u : 0u) << k.open;
        EXPECT_FALSE(gm.allPlayers.contains(id));
    }
    EXPECT_EQ(departed, 4);
    (void)c;
}

// Minutes and seconds are padded to two digits and fractions are cut off, not rounded: 239 is 3 *
// 60 + 59 and gives 03:59, while 59.5 gives 00:59 and not 01:00.
TEST_F(HostedMatchTest, ClockText) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (const Case& k : {Case{239, "03:59"}, Case{65, "01:05"}, Case{59.5f, "00:59"}, Case{0, "00:00"}})
        EXPECT_EQ(GameManager::ClockText(k.seconds), k.text) << k.seconds;
}

// One client's question brings the host's time to all clients. B asks, yet A is corrected as well,
// which shows that the answer is not sent to the asker alone.
TEST_F(HostedMatchTest, EveryClientTakesTheHostsClockWhenAnyClientAsks) {
    Engine& h = Host({true, 0, false});
    Engine& a = Join("A", {true, 0, false});
    Engine& b = Join("B", {true, 0, false});
    auto label = [this](Engine& e) { return Gm(e).lblTime->text; };
    EXPECT_EQ(label(h), "03:59");
    // The first step ran at once, so the clock stands at 239 when the run begins. Thirty-nine more
    // steps give 200, shown as 03:20.
    Run(39.0f);
    EXPECT_EQ(label(h), "03:20");
    EXPECT_EQ(Gm(h).tdmTimer, 200);
    // The two clients get different wrong values, neither near the host's 200, so equal labels
    // afterwards can only come from the host's answer.
    Gm(a).tdmTimer = 17;  // drifted
    Gm(b).tdmTimer = 99;
    {
        Engine::Scope s(b);
        Control(b).GetServerTime();
    }
    Pump(3);
    // A client that takes the host's time steps it straight away: 200 becomes 199, shown as 03:19,
    // one second less than the host shows.
    for (Engine* e : {&a, &b}) EXPECT_EQ(label(*e), "03:19");
    // At the end the label is hidden, one second after it shows 00:00.
    Run(200.0f);
    EXPECT_EQ(label(h), "00:00");
    EXPECT_TRUE(Gm(h).lblTime->gameObject().activeSelf());
    Run(1.1f);
    EXPECT_FALSE(Gm(h).lblTime->gameObject().activeSelf());
}

// A game closed in the middle of a match keeps what the match brought so far.
TEST_F(HostedMatchTest, QuittingInTheMiddleOfAMatchKeepsItsProgress) {
    Engine& h = Host({true, 0, false});
    Run(2.0f);
    Engine::Scope s(h);
    Achivements& achievements = Achivements::Of(h);
    achievements.UpdateAchievementProgress(AchievementType::Others, Names::kTimePlayedId, 3);
    // Compares the stored text with the current achievements serialized anew, so it is true only
    // while the store holds the latest progress. It is a lambda because both sides change and must
    // be read again after the quit.
    const auto saved = [&] {
        return Prefs::GetString(Achivements::kStoreKey) == SerializeBinaryDataToString(achievements.globalAchivements);
    };
    // The change just made must not be in the store yet. Otherwise the same check after Quit would
    // pass without Quit having saved anything.
    EXPECT_FALSE(saved());
    h.Quit();
    EXPECT_TRUE(saved());
    EXPECT_EQ(Prefs::GetFloat(Names::kTimePlayedKey), static_cast<float>(Gm(h).TimePlayedTotal()));
}

// The end is measured from the host's own admission at 0 s. The runs reach 30 s, then 239.5 s,
// where nothing has ended, then 240.5 s, where both machines have ended once. The client has no
// end of its own scheduled and learns of it from the host.
TEST_F(HostedMatchTest, TheMatchEndsOnceOnEveryMachine240SecondsAfterTheHostsAdmission) {
    Engine& h = Host({true, 0, false});
    Engine& c = Join("C", {true, 0, false});
    int hostEnds = 0;
    int clientEnds = 0;
    // The event carries a bool, and adding it counts only the calls that report a finished match.
    Gm(h).onGameIsFinished.Add(Gm(h), [&](bool over) { hostEnds += over; });
    Gm(c).onGameIsFinished.Add(Gm(c), [&](bool over) { clientEnds += over; });
    Run(30.0f);
    {
        // A bot of the host admitted 30 s later schedules the end again.
        Engine::Scope s(h);
        Gm(h).ServerAllowedJoin(NetworkPlayer{0});
    }
    // Notes and analytics from the start of the match are dropped, so the exact lists below hold
    // just what the end brings.
    Effects(h).notes.clear();
    Effects(c).notes.clear();
    AnalyticsOf(c).Clear();
    Run(209.5f);
    EXPECT_EQ(hostEnds, 0);
    Run(1.0f);
    EXPECT_EQ(hostEnds, 1);
    EXPECT_EQ(clientEnds, 1);
    EXPECT_TRUE(Gm(h).IsGameFinished());
    EXPECT_TRUE(Gm(c).IsGameFinished());
    // The achievements are saved once the match's own progress (the map played and won, the time
    // played) is in.
    for (Engine* e : {&h, &c}) {
        Engine::Scope s(*e);
        Achivements& achievements = Achivements::Of(*e);
        EXPECT_GT(achievements.GetAchivementTracker(AchievementType::Others, Names::kTimePlayedId), 0);
        // The store must equal the final achievements. Saving before the map and the time played
        // were added would leave an older text there and fail this comparison.
        EXPECT_EQ(Prefs::GetString(Achivements::kStoreKey),
                  SerializeBinaryDataToString(achievements.globalAchivements));
    }
    // The bot's admission at 30 s would put another end at 30 + 240 = 270 s. No end may still be
    // pending once the match is over, or it would strike a match that has already finished.
    EXPECT_FALSE(Gm(h).IsInvoking(Names::kStopGame));
    // ElementsAre checks the order too. Both machines have the same four effects, but the host
    // sends its score first and the client sends its score last.
    EXPECT_THAT(Effects(h).notes, ElementsAre("SendScoreNow", "AnimateBestGunXP", "MapAchivementsPlayed(1)",
                                              "TrackTimePlayedAchievement"));
    EXPECT_THAT(Effects(c).notes, ElementsAre("AnimateBestGunXP", "MapAchivementsPlayed(1)",
                                              "TrackTimePlayedAchievement", "SendScoreNow"));
    std::vector<std::string> events;
    for (const auto& event : AnalyticsOf(c).designEvents()) events.push_back(event.name);
    EXPECT_THAT(events, ElementsAre("GamePlay:DeathMatch:Kill nr. DM", "GamePlay:DeathMatch:Death Nr. DM",
                                    "GamePlay:Map: Map Arena Played", "GamePlay:DeathMatch:Time Played DM Finished",
                                    "GamePlay:Kills:Bots", "GamePlay:Kills:Players"));
    EXPECT_EQ(AnalyticsOf(h).CountOf("GamePlay:DeathMatch:Kill nr. DM"), 0);  // only clients report
    EXPECT_FALSE(Shown(h, "pnlDeathMatch"));
    EXPECT_FALSE(Shown(c, "hud"));
    Run(20.0f);
    EXPECT_EQ(hostEnds, 1);
}

// The host alone is told to stop and to restart. The client's finished flag, HUD, scores and clock
// have to follow from the messages, which is why each call is followed by pumps before anything on
// the client is read.
TEST_F(HostedMatchTest, ARestartClearsTheScoresEverywhereAndRestartsTheClock) {
    Engine& h = Host({true, 0, false});
    Engine& c = Join("C", {true, 0, false});
    Run(100.0f);
    // The scores are written into each machine's own copy of the roster. Zeros on the client
    // afterwards therefore show that the restart cleared that copy as well.
    for (Engine* e : {&h, &c})
        for (auto& r : Db(*e).PlayerList) {
            r.SetPlayerKills(4);
            r.SetPlayerDead(2);
        }
    {
        Engine::Scope s(h);
        Gm(h).StopGame();
    }
    Pump(3);
    ASSERT_TRUE(Gm(c).IsGameFinished());
    {
        Engine::Scope s(h);
        Gm(h).RestartDMGame();
    }
    Pump(3);
    for (Engine* e : {&h, &c}) {
        EXPECT_FALSE(Gm(*e).IsGameFinished());
        EXPECT_TRUE(Shown(*e, "hud"));
        for (const auto& r : Db(*e).PlayerList) EXPECT_EQ(r.playerKills() + r.playerDead(), 0);
    }
    // The host starts again at 03:59; a client takes the host's time and steps it at once.
    EXPECT_EQ(Gm(h).lblTime->text, "03:59");
    EXPECT_EQ(Gm(c).lblTime->text, "03:58");
    EXPECT_TRUE(Gm(h).IsInvoking(Names::kStopGame));
    EXPECT_EQ(Gm(c).tdmTimer, Gm(h).tdmTimer - 1);
}

// The order matters: the bot dies, the match ends while its return is pending, and the restart
// must then bring it back. A bot whose return was simply lost at the end would stay dead for the
// whole next match.
TEST_F(HostedMatchTest, ABotKilledJustBeforeTheEndComesBackAtTheRestart) {
    Engine& h = Host({true, 0, false});
    Engine::Scope s(h);
    auto* spawner = h.scene().FindObjectOfType<EnemyGenerator>();
    ASSERT_NE(spawner, nullptr);
    GameObject* bot = spawner->MakeBot();
    ASSERT_NE(bot, nullptr);
    // The new bot is given a frame to start before its components are used.
    Pump();
    auto* health = bot->GetComponent<HealthAndDamage>();
    auto* controller = bot->GetComponent<HumanoidController>();
    ASSERT_NE(health, nullptr);
    ASSERT_NE(controller, nullptr);
    // Killed a moment before the end: its return is still pending when the match ends.
    health->myAttacker = "Lava";
    // Twice the maximum health makes the hit fatal whatever the bot's maximum is.
    health->JustHited(health->MaxHealth() * 2, 0, std::string());
    Pump(2);
    // Dead and marked destroyed before StopGame: without this state the later checks would pass
    // for a bot that had never been killed.
    ASSERT_EQ(health->Health(), 0);
    ASSERT_TRUE(controller->destroyed);
    Gm(h).StopGame();
    // Three seconds give the pending return time to fire. Health must stay at zero, as a finished
    // match takes no bot back.
    Run(3.0f, 0.02f);
    EXPECT_EQ(health->Health(), 0) << "no return into a finished match";
    Gm(h).RestartDMGame();
    Pump(3);
    // The return is complete only when health is full and the destroyed flags of both controller
    // and health are cleared.
    EXPECT_EQ(health->Health(), health->MaxHealth());
    EXPECT_FALSE(controller->destroyed);
    EXPECT_FALSE(health->destroyed);
}

// With this many connections a killed bot is removed for good instead of coming back. The test
// follows it in three places: the host's roster, the client's copy of the object, and allPlayers
// on both machines.
TEST_F(HostedMatchTest, PastTheConnectionCapAKilledBotLeavesTheHostsRosterAndEveryMachinesScene) {
    Engine& h = Host({true, 0, false});
    Engine& c = Join("C", {true, 0, false});
    // Six more players joined: seven on the host's roster besides itself, past the cap.
    for (int i = 0; i < 6; ++i) Join("X" + std::to_string(i), {true, 0, false});
    // C and the six others make seven connections; the host does not count as one. The removal
    // below depends on this number, so the test stops if it is different.
    ASSERT_EQ(Network::Of(h).connectionCount(), 7);
    GameObject* bot = nullptr;
    {
        Engine::Scope s(h);
        bot = h.scene().FindObjectOfType<EnemyGenerator>()->MakeBot();
    }
    ASSERT_NE(bot, nullptr);
    Pump();
    // Roster records and allPlayers hold the view id as text, while FindView takes the id itself.
    // Both forms are taken while the bot is alive, because the object may be gone when they are
    // needed.
    const std::string id = ToString(bot->GetComponent<NetworkView>()->viewID());
    auto listed = [&](Engine& e) {
        for (const auto& r : Db(e).PlayerList)
            if (r.networkViewID == id) return true;
        return false;
    };
    ASSERT_TRUE(listed(h));
    const NetworkViewId view = bot->GetComponent<NetworkView>()->viewID();
    // The client must have a copy first, or finding none at the end would prove nothing.
    ASSERT_TRUE(Network::Of(c).FindView(view));
    {
        Engine::Scope s(h);
        auto* health = bot->GetComponent<HealthAndDamage>();
        health->myAttacker = "Lava";
        health->JustHited(health->MaxHealth() * 2, 0, std::string());
    }
    // Long enough for the dead bot's delay to pass, so the test sees the outcome that follows it
    // and not the moment of death.
    Run(3.0f, 0.02f);
    EXPECT_FALSE(listed(h)) << "the host's roster lets it go";
    EXPECT_EQ(Network::Of(c).FindView(view), nullptr) << "its copy is gone";
    for (Engine* e : {&h, &c}) {
        Engine::Scope s(*e);
        // The table is refreshed before the check, so the id must also stay out when the table is
        // brought up to date.
        Gm(*e).RefreshPlayers();
        EXPECT_FALSE(Gm(*e).allPlayers.contains(id));
    }
}

// Ends, restarts, clocks and bot teams are for the host to announce. A, a client, sends all four
// on the match's own view, and host and B must carry on as before. A itself is not checked, being
// the sender.
TEST_F(HostedMatchTest, ForgedEndsRestartsAndClocksFromAClientChangeNothing) {
    Engine& h = Host({true, 0, false});
    Engine& a = Join("A", {true, 0, false});
    Engine& b = Join("B", {true, 0, false});
    Run(10.0f);
    // Read after ten seconds of play, so it differs from the 5 that A sends. The exact comparison
    // at the end works because the three pumps are too short for a clock step.
    const float clock = Gm(b).tdmTimer;
    {
        Engine::Scope s(a);
        NetworkView* core = a.scene().FindWithTag("ServerCore")->GetComponent<NetworkView>();
        core->RPC("StopGameOverNetwork", net::SendMode::Others);
        core->RPC("ReturnedTimeFromServer", net::SendMode::Others, {5.0f});
        core->RPC("ResetKills", net::SendMode::All);
        core->RPC("ChangeBotTeamMember", net::SendMode::All, {std::string("1"), 2});
    }
    Pump(3);
    for (Engine* e : {&h, &b}) EXPECT_FALSE(Gm(*e).IsGameFinished());
    EXPECT_EQ(Gm(b).tdmTimer, clock);
}

// Non-creature roster entries: name, team, kills, deaths, bot, view id.
struct Entry {
    const char* name;
    int team;
    int kills;
    int deaths;
    bool bot;
    const char* view;
};

// Replaces the roster with made-up records and touches nothing else: no avatars or connections
// stand behind them. It suits methods that compute from the roster alone.
void Fill(PlayerDatabase& db, std::initializer_list<Entry> entries) {
    db.PlayerList.clear();
    int player = 0;
    for (const Entry& e : entries) {
        PlayerDataClass r;
        r.playerName = e.name;
        r.playerTeam = e.team;
        r.SetPlayerKills(e.kills);
        r.SetPlayerDead(e.deaths);
        r.isAI = e.bot;
        r.isCharacter = true;
        r.networkViewID = std::string(e.view);
        // People are numbered 0, 1, 2 in the order given, and each bot gets 0, the host's number.
        // The first person listed is therefore the host's own player, and a bot can share that
        // number.
        r.networkPlayer = e.bot ? 0 : player++;
        db.PlayerList.push_back(r);
    }
}

// Deathmatch looks for the best average and team deathmatch compares the kill sums of the teams.
// The cases sit on the ties: equal averages go to the later record, and equal sums go to red.
TEST_F(HostedMatchTest, TheMapIsWonByTheLastOfTheHighestAverageOrByTheTeamWithMoreKills) {
    Engine& h = Host({true, 0, false});
    Engine::Scope s(h);
    GameManager& gm = Gm(h);
    struct Case {
        bool deathmatch;
        int team;
        std::string mine;
        // An initializer_list refers to its entries without owning them, so a case is read in
        // place from the table and must not outlive it.
        std::initializer_list<Entry> roster;
        bool won;
    };
    // In the first case C has the most kills, 9, but also 9 deaths, so its average is below that
    // of A and B with 5 and 1. In the last case blue's 2 + 2 = 4 beats red's 3, which shows that a
    // bot's kills count for its team.
    const Case cases[] = {
        // Two at the same highest average: the later one in the roster wins.
        {true, 0, "11", {{"A", 0, 5, 1, false, "10"}, {"B", 0, 5, 1, false, "11"}, {"C", 0, 9, 9, true, "12"}}, true},
        {true, 0, "10", {{"A", 0, 5, 1, false, "10"}, {"B", 0, 5, 1, false, "11"}}, false},
        // Equal kill sums: red wins.
        {false, 1, "10", {{"A", 1, 3, 0, false, "10"}, {"B", 2, 3, 0, false, "11"}}, true},
        {false, 2, "11", {{"A", 1, 3, 0, false, "10"}, {"B", 2, 3, 0, false, "11"}}, false},
        {false, 2, "11", {{"A", 1, 3, 0, false, "10"}, {"B", 2, 2, 0, false, "11"}, {"Z", 2, 2, 0, true, "12"}}, true},
    };
    for (const Case& k : cases) {
        Constants::DEATHMACH.Of(h) = k.deathmatch;
        Constants::TEAM_PLAYER.Of(h) = k.team;
        // Picks whose record counts as the local player's. The first two cases differ in this id,
        // and so in who has won.
        gm.localViewId = k.mine;
        Fill(Db(h), k.roster);
        Effects(h).notes.clear();
        gm.CheckMapPlayWon();
        // A map played leaves one note in any case and a win adds a second, so the number of notes
        // tells the result.
        EXPECT_EQ(Effects(h).notes.size(), k.won ? 2u : 1u) << k.mine << " " << k.team;
    }
}

// Bots and people are averaged apart, with integer division: the bots' 3 + 4 = 7 over 2 gives 3,
// and the one person's 7 over 1 gives 7.
TEST_F(HostedMatchTest, AverageKillsOfBotsAndPlayers) {
    Engine& h = Host({true, 0, false});
    Engine::Scope s(h);
    GameManager& gm = Gm(h);
    Fill(Db(h), {{"P", 0, 7, 0, false, "1"}, {"B1", 0, 3, 0, true, "2"}, {"B2", 0, 4, 0, true, "3"}});
    EXPECT_EQ(gm.GetBotAvaregeKills(), 3);
    EXPECT_TRUE(log.Contains("bot avg kills = 3 bot count = 2 all bot kills = 7"));
    EXPECT_EQ(gm.GetPlayersAvaregeKills(), 7);
    Fill(Db(h), {{"P", 0, 2, 0, false, "1"}});
    log.Clear();
    // Without bots the result is 0 and the log line is not written, so there is no division by a
    // count of zero.
    EXPECT_EQ(gm.GetBotAvaregeKills(), 0);
    EXPECT_FALSE(log.Contains("bot avg kills"));
    EXPECT_EQ(gm.GetMyKills(), 2);  // the record of this machine's player number
    Fill(Db(h), {{"B1", 0, 3, 0, true, "2"}});
    // The bot's record has player number 0 as well, the number of this machine. The result is
    // still -1, so bots are passed over and -1 means that the player has no record.
    EXPECT_EQ(gm.GetMyKills(), -1);
    EXPECT_EQ(gm.GetMyDeaths(), -1);
}

// The number of bots moved is half the difference, rounded down, and no more than the larger team
// has. 5 against 2 moves 3 / 2 = 1 and gives 4 and 3; 4 against 2 moves 1 and gives 3 and 3; 6
// against 2 would move 2, but red has a single bot, so it ends at 5 and 3. People stay where they
// are.
TEST_F(HostedMatchTest, AutobalanceMovesHalfTheDifferenceInBotsOnEveryMachine) {
    Engine& h = Host({false, 1, false});
    Engine& c = Join("C", {false, 1, false});
    struct Case {
        std::initializer_list<Entry> roster;
        std::size_t red, blue;
    };
    const Case cases[] = {
        {{{"R1", 1, 0, 0, false, "1"},
          {"R2", 1, 0, 0, false, "2"},
          {"b3", 1, 0, 0, true, "3"},
          {"b4", 1, 0, 0, true, "4"},
          {"b5", 1, 0, 0, true, "5"},
          {"B1", 2, 0, 0, false, "6"},
          {"B2", 2, 0, 0, false, "7"}},
         4,
         3},
        {{{"R1", 1, 0, 0, false, "1"},
          {"b2", 1, 0, 0, true, "2"},
          {"b3", 1, 0, 0, true, "3"},
          {"b4", 1, 0, 0, true, "4"},
          {"B1", 2, 0, 0, false, "6"},
          {"B2", 2, 0, 0, false, "7"}},
         3,
         3},
        {{{"R1", 1, 0, 0, false, "1"},
          {"R2", 1, 0, 0, false, "2"},
          {"R3", 1, 0, 0, false, "3"},
          {"R4", 1, 0, 0, false, "4"},
          {"R5", 1, 0, 0, false, "5"},
          {"b6", 1, 0, 0, true, "8"},
          {"B1", 2, 0, 0, false, "6"},
          {"B2", 2, 0, 0, false, "7"}},
         5,
         3},
    };
    for (const Case& k : cases) {
        // Both machines start from the same records in the same order, so their teams can be
        // compared position by position after the moves.
        for (Engine* e : {&h, &c}) Fill(Db(*e), k.roster);
        std::vector<std::string> moved;
        {
            Engine::Scope s(h);
            // The random choice of a bot is fixed to the first candidate, which makes each run
            // repeatable.
            Gm(h).autobalanceDraw = [](int) { return 0; };
            Gm(h).onTeamChanged.Add(
                Gm(h), [&](std::string name, int team) { moved.push_back(name + ">" + std::to_string(team)); });
            Gm(h).TryAutobalance();
            EXPECT_EQ(Gm(h).allRedPlayers.size(), k.red);
            EXPECT_EQ(Gm(h).allBluePlayers.size(), k.blue);
            // The handler holds a reference to `moved`, which ends with this round. Left in place,
            // it would write to a dead vector in the next round and count its moves twice.
            Gm(h).onTeamChanged.Clear();
        }
        Pump(3);
        // The client's roster took the same moves.
        auto teams = [this](Engine& e) {
            std::vector<int> out;
            for (const auto& r : Db(e).PlayerList) out.push_back(r.playerTeam);
            return out;
        };
        EXPECT_EQ(teams(c), teams(h));
        EXPECT_EQ(moved.size(), 1u);
    }
}

// The host's player is on red, so the first bot must go to blue, and from then on the teams may
// differ by one at most. The check runs after each bot, since a wrong choice could be evened out
// by a later one.
TEST_F(HostedMatchTest, InTeamDeathmatchEachNewBotJoinsTheSmallerTeam) {
    Engine& h = Host({false, 1});  // the host's player on red
    Run(0.6f, 0.02f);
    ASSERT_TRUE(Gm(h).shooter);
    Engine::Scope s(h);
    auto* spawner = h.scene().FindObjectOfType<EnemyGenerator>();
    ASSERT_NE(spawner, nullptr);
    for (int bot = 0; bot < 7; ++bot) {
        ASSERT_NE(spawner->MakeBot(), nullptr);
        // The bot has to be in the roster and the team lists before the next one is made, because
        // the choice of a team goes by those lists.
        Pump();
        const int red = static_cast<int>(Gm(h).allRedPlayers.size());
        const int blue = static_cast<int>(Gm(h).allBluePlayers.size());
        // The index starts at 0, so bot + 1 bots exist by now, and the host's player makes it bot
        // + 2.
        EXPECT_EQ(red + blue, bot + 2);
        EXPECT_LE(std::abs(red - blue), 1) << "after bot " << bot << ": " << red << " red, " << blue << " blue";
        // The bot's own team is its record's.
        GameObject* made = spawner->spawned.back().Get();
        ASSERT_NE(made, nullptr);
        const auto* health = made->GetComponent<HealthAndDamage>();
        ASSERT_NE(health, nullptr);
        // New records go to the end of the roster, so the last one belongs to the bot just made.
        // Its team and the one on the character must agree.
        EXPECT_EQ(Db(h).PlayerList.back().playerTeam, health->myTeam);
    }
    // Four on each side, with the host's player.
    EXPECT_EQ(Gm(h).GetRedTeamPlayerCount(), (std::vector<int>{4, 4}));
}

// A line is built by its sender but cleaned by the machine that shows it. The host's own line
// arrives unchanged everywhere; A's line, handed straight to the sending call, keeps the bold
// coloured name and loses the markup in its text.
TEST_F(HostedMatchTest, AChatLineIsShownOnEveryMachineAndAForgedOneLosesItsMarkup) {
    Engine& h = Host({true, 0, false});
    Engine& a = Join("A", {true, 0, false});
    Engine& b = Join("B", {true, 0, false});
    GameObject* avatar = nullptr;
    {
        Engine::Scope s(h);
        // The name in the chat line is that of the shooter object, so the expected line begins
        // with P1 and not with the host's player name H.
        avatar = h.scene().CreateObject("P1");
        Gm(h).shooter = avatar;
        Gm(h).colorChatName = "#FFF";
        Gm(h).SendMessageToEveryone("hello");
    }
    Pump(3);
    const std::string line = "<b><color=#FFF>P1:</color></b> hello \n";
    for (Engine* e : {&h, &a, &b}) EXPECT_EQ(Gm(*e).HudWidget<UiText>("textLabel")->text, line);
    {
        Engine::Scope s(a);
        Control(a).SendMessageToOthersServer("<b><color=#F00>H:</color></b> <size=99>big</size>\nsecond");
    }
    Pump(3);
    // The name part keeps its tags. In the text the angle brackets are removed, which turns
    // <size=99>big</size> into size=99big/size, and all that follows the line break is cut, so one
    // message cannot pass for two lines. The result is added after the earlier line.
    EXPECT_EQ(Gm(b).HudWidget<UiText>("textLabel")->text, line + "<b><color=#F00>H:</color></b> size=99big/size \n");
    // The box keeps its newest lines.
    {
        Engine::Scope s(b);
        for (int i = 0; i < 80; ++i) Gm(b).MessageBox("x");
    }
    const std::string& box = Gm(b).HudWidget<UiText>("textLabel")->text;
    // Each line ends with one line break, so counting the breaks counts the lines. After 80 more
    // messages the count must sit exactly at the limit.
    EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), static_cast<long>(GameManager::kMaxChatLines));
}

// Players of other machines that the roster knows of (announced by the host, as their joins
// would be): the count the bot rules go by.
void AnnouncePlayers(Engine& h, int first, int last) {
    Engine::Scope s(h);
    NetworkView* core = h.scene().FindWithTag("ServerCore")->GetComponent<NetworkView>();
    // Both ends of the range are included: 101 to 108 announces eight players. SendMode::All makes
    // the host handle each message too, so its own roster grows along with those of the clients.
    for (int p = first; p <= last; ++p)
        core->RPC(NetNames::kAddPlayerToList, net::SendMode::All,
                  {NetworkPlayer{p}, fmt::format("P{}", p), 0, 0, 4, true, std::string()});
}

// Three messages about B's avatar come from A, which owns neither that avatar nor the host's. They
// must be dropped with rosters and health unchanged. A hit that A announces as its own comes last,
// to show that the same kind of message still works when the sender is the shooter.
TEST_F(HostedMatchTest, ForgedKillsHealthAndPickUpsFromAClientAreDroppedAndChangeNoRoster) {
    Engine& h = Host();
    Engine& a = Join("A");
    Engine& b = Join("B");
    Run(2.0f);
    for (Engine* e : {&h, &a, &b}) ASSERT_TRUE(Gm(*e).shooter.Get());
    auto viewOf = [&](Engine& e) { return Gm(e).shooter.Get()->GetComponent<NetworkView>()->viewID(); };
    const NetworkViewId hView = viewOf(h), aView = viewOf(a), bView = viewOf(b);
    // A view id is the same on each machine, but each has its own copy of the object. This reads
    // the health in the copy on machine e.
    auto healthOn = [](Engine& e, NetworkViewId id) {
        return Network::Of(e).FindView(id)->gameObject().GetComponent<HealthAndDamage>()->Health();
    };
    const std::vector<std::string> hostRows = RosterOf(h), victimRows = RosterOf(b);
    const int health = healthOn(b, bView);
    // Stays at -1 if the match has no pick-up kinds. The message is refused either way, but for
    // another reason: with a valid kind it is the far-off place, with -1 the kind itself. The
    // expected log line is chosen accordingly.
    int kind = -1;
    {
        Engine::Scope s(h);
        if (!SupplementDrops::Current().kinds.empty()) kind = SupplementDrops::Current().kinds.front().Id();
    }
    log.Clear();
    {
        Engine::Scope s(a);
        NetworkView* victim = Network::Of(a).FindView(bView);
        ASSERT_NE(victim, nullptr);
        // B killed by the host's player, announced by A, which owns neither; B's health record
        // set by A; a pick-up dropped by B far off the map.
        victim->RPC(NetNames::kUpdateMyCurrentAttackerEverywhere, net::SendMode::All,
                    {std::string("H"), 0, 0, ToString(hView), std::string("B"), ToString(bView), 0, false});
        victim->RPC(NetNames::kUpdateMyHealthRecordEverywhere, net::SendMode::All, {1});
        victim->RPC(NetNames::kSpawnSupplementNetwork, net::SendMode::Others, {ToString(bView), kind, 1e30f, 0.0f});
    }
    Pump(4);
    EXPECT_EQ(RosterOf(h), hostRows);
    EXPECT_EQ(RosterOf(b), victimRows);
    EXPECT_EQ(healthOn(h, bView), health);
    EXPECT_EQ(healthOn(b, bView), health);
    // A joined first and therefore has player number 1.
    EXPECT_TRUE(log.Contains("message from player 1 dropped (sender not allowed for this message)"));
    EXPECT_TRUE(log.Contains(kind >= 0 ? "(refused by its handler: a pick-up off the map)"
                                       : "(refused by its handler: a pick-up kind this match does not have)"));

    // A's own hit on B (the shooter's machine decides) still counts everywhere.
    {
        Engine::Scope s(a);
        Network::Of(a).FindView(bView)->RPC(
            NetNames::kUpdateMyCurrentAttackerEverywhere, net::SendMode::All,
            {std::string("A"), health - 10, 0, ToString(aView), std::string("B"), ToString(bView), 0, false});
    }
    Pump(4);
    EXPECT_LT(healthOn(h, bView), health);
    // Lower health on the host alone would not do: B's own copy must have taken the same value.
    EXPECT_EQ(healthOn(h, bView), healthOn(b, bView));
}

// Bots are brought in for players who leave the roster, not for links that close. Nine links are
// held open so that a count of links would fall in the range of eight or nine each time the extra
// one leaves, and yet no bot may appear.
TEST_F(HostedMatchTest, LinksThatGreetAndLeaveWithoutJoiningTheRosterBringNoBots) {
    Engine& h = Host({true, 0, false}, 12);
    Join("C", {true, 0, false});
    auto* spawner = h.scene().FindObjectOfType<EnemyGenerator>();
    ASSERT_NE(spawner, nullptr);
    spawner->StopRoutine(WorldNames::kSpawnMonsters);  // only departures bring bots in here
    const std::size_t bots = spawner->spawned.size();
    // A bare link counts as welcomed only after a greeting, so this one carries the protocol
    // version and method digest of this very program. No engine stands behind it and it asks for
    // no place in the roster.
    const net::Bytes hello =
        net::Encode(net::HelloMessage{net::kProtocolVersion, "test", Network::MethodTableDigest()}).bytes;
    auto greet = [&](net::LoopTransport& link) {
        const net::PeerId peer = link.Connect("loop", Network::Of(h).serverPort()).value();
        link.Send(peer, hello);
        Pump(2);
        return peer;
    };
    // Eight links that greeted and stay, never in the roster: nine welcomed links in all.
    std::vector<std::unique_ptr<net::LoopTransport>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<net::LoopTransport>(loop));
        greet(*held.back());
    }
    ASSERT_EQ(Network::Of(h).connectionCount(), 9);
    // One more greets and leaves, again and again.
    for (int i = 0; i < 20; ++i) {
        net::LoopTransport link(loop);
        const net::PeerId peer = greet(link);
        // The link is closed and the host pumped while the link still exists, so each departure is
        // handled within its own round.
        link.Disconnect(peer);
        Pump(2);
    }
    // Twenty departures without a roster record must leave the number of bots as it was.
    EXPECT_EQ(spawner->spawned.size(), bots);
    AnnouncePlayers(h, 101, 108);  // numbers no link of this test is given
    Pump();
    // A roster player's departure with eight still in the roster brings one in.
    {
        Engine::Scope s(h);
        // C and the eight announced players make nine besides the host. With 101 gone eight are
        // left, which is in the range that brings in one bot.
        Gm(h).PlayerDisconnected(NetworkPlayer{101});
    }
    EXPECT_EQ(spawner->spawned.size(), bots + 1);
}

// The removal of a dead bot has to reach the clients' rosters as well. Afterwards the full records
// and the rows of the score table are compared on all three machines, since a bot left on one of
// them would show there as an extra row.
TEST_F(HostedMatchTest, EveryMachineDropsABotThatDoesNotComeBackAndAllShowTheSameRows) {
    Engine& h = Host({true, 0, false});
    Engine& a = Join("A", {true, 0, false});
    Engine& b = Join("B", {true, 0, false});
    // Nine players of other machines: past the limit up to which a dead bot comes back.
    AnnouncePlayers(h, 101, 107);
    GameObject* bot = nullptr;
    {
        Engine::Scope s(h);
        bot = h.scene().FindObjectOfType<EnemyGenerator>()->MakeBot();
    }
    ASSERT_NE(bot, nullptr);
    Pump();
    const std::string botId = ToString(bot->GetComponent<NetworkView>()->viewID());
    auto hasBot = [&](Engine& e) {
        return std::any_of(Db(e).PlayerList.begin(), Db(e).PlayerList.end(),
                           [&](const PlayerDataClass& r) { return r.networkViewID == botId; });
    };
    // The bot must be listed everywhere first; otherwise its absence later would say nothing about
    // the removal.
    for (Engine* e : {&h, &a, &b}) ASSERT_TRUE(hasBot(*e));
    {
        Engine::Scope s(h);
        auto* health = bot->GetComponent<HealthAndDamage>();
        health->myAttacker = "Lava";
        health->JustHited(health->MaxHealth() * 2, 0, std::string());
    }
    Pump(4);
    for (Engine* e : {&h, &a, &b}) EXPECT_FALSE(hasBot(*e));
    // The same records everywhere (each machine lists its own player first).
    auto sorted = [](std::vector<std::string> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    EXPECT_EQ(sorted(RosterOf(a)), sorted(RosterOf(h)));
    EXPECT_EQ(sorted(RosterOf(b)), sorted(RosterOf(h)));
    auto rows = [&](Engine& e) {
        std::vector<std::string> out;
        // ScoreRows is what the score table shows, so it is compared apart from the roster it is
        // built from. Name, kills and deaths are enough to identify a row, and sorting takes out
        // each machine's own order.
        for (const PlayerDataClass& r : Gm(e).ScoreRows())
            out.push_back(fmt::format("{} {}/{}", r.playerName, r.playerKills(), r.playerDead()));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(rows(a), rows(h));
    EXPECT_EQ(rows(b), rows(h));
}

}  // namespace
}  // namespace grell::testing
