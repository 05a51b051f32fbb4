// A host and two clients in one process: a late joiner's roster and buffered calls, forged
// host-only and claimed-identity messages, the relays' modes, supplements and a leaver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "net/message_set.h"
#include "net_machines.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"

namespace grell::nettest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace N = NetNames;
using net::SendMode;

// Each test drives a host and its joiners by hand. An action runs inside Engine::Scope of the
// machine that takes it, because helpers such as Prefs and Helpers take no engine argument, and
// Pump is called before the effect is checked on another machine.
class HostedGameTest : public NetMachines {
protected:
    // The host starts its roster and spawns a bot; C1 joins, announces itself and spawns its avatar.
    void StartGame() {
        Host();
        {
            Engine::Scope s(*host);
            Prefs::SetString("playerName", "Hana");
            Db(*host).InitializeMeAsServer(&ManagerOf(*host));
            // The pointer is the host's own object. Another machine reaches its copy through
            // FindView with the shared view id.
            bot = NetOf(*host).Instantiate("Net/Avatar", {5, 0, 0}, Quat::Identity(), 1);
            // By name, as the spawner announces its bots.
            EXPECT_EQ(Db(*host).Call("AIPlayer", {&ManagerOf(*host), bot, std::string("Botty"), 1, 0, true, 3, true,
                                                  false, std::string()}),
                      CallResult::Ran);
        }
        // This joiner gets player number 1 and the next one 2, and later tests write those numbers
        // out.
        c1 = &JoinAndAnnounce("C1", "Cleo", 2);
    }
    // Joins a machine and takes it to the state of a player in the room: connected, announced,
    // avatar spawned, avatar's view id published. The engine returned must outlive this call,
    // since StartGame keeps its address.
    Engine& JoinAndAnnounce(const std::string& name, const std::string& player, int team) {
        Engine& c = Join(name);
        // The join has to be carried through before the joiner announces itself to the host.
        Pump();
        Engine::Scope s(c);
        Db(c).TellServerIJoined(&ManagerOf(c), player, team, 0, 4, true, "Private");
        GameObject* avatar = NetOf(c).Instantiate("Net/Avatar", {1, 0, 0}, Quat::Identity(), 1);
        // The id is stored before UpdatePlayer is called, and AvatarOf reads it back later.
        Helpers::SetNetViewID(ToString(avatar->GetComponent<NetworkView>()->viewID()));
        Db(c).UpdatePlayer();
        Pump();
        return c;
    }
    // Maps an object of one machine to the view with the same id on another. Callers dereference
    // the result, so the spawn must have been pumped to that machine first.
    NetworkView* FindView(Engine& e, GameObject* object) {
        return NetOf(e).FindView(object->GetComponent<NetworkView>()->viewID());
    }
    // Works for machines set up by JoinAndAnnounce, which stores the id. The scope selects whose
    // id is read.
    std::string AvatarOf(Engine& e) {
        Engine::Scope s(e);
        return Helpers::NetViewID();
    }
    std::string ViewText(GameObject* object) { return ToString(object->GetComponent<NetworkView>()->viewID()); }

    GameObject* bot = nullptr;
    Engine* c1 = nullptr;
};

TEST_F(HostedGameTest, ALateJoinerGetsTheRosterAndTheBufferedCallsInOrder) {
    StartGame();
    GameObject* hostMark = nullptr;
    {
        Engine::Scope s(*host);
        hostMark = NetOf(*host).Instantiate("Net/Marked", {}, Quat::Identity(), 1);
        hostMark->GetComponent<NetworkView>()->RPC("Note", SendMode::AllBuffered, {std::string("a")});
    }
    // C1 needs its copy of the mark before it can look up the view and call on it.
    Pump();
    {
        Engine::Scope s(*c1);
        // This buffered call comes from a machine that did not spawn the object, so the late
        // joiner must receive calls from both senders.
        FindView(*c1, hostMark)->RPC("Note", SendMode::OthersBuffered, {std::string("b")});
        FindView(*c1, hostMark)->RPC("Note", SendMode::Others, {std::string("not kept")});
    }
    // "b" has to reach the host before C2 joins, or it would test ordinary delivery and not the
    // buffer.
    Pump();

    Engine& c2 = JoinAndAnnounce("C2", "Cleo", 1);
    Pump(6);
    // Every machine holds the same records, the second "Cleo" told apart by its number.
    const std::vector<std::string> want = RosterOf(*host);
    // Hana, Botty and the two players named Cleo.
    EXPECT_EQ(want.size(), 4u);
    EXPECT_THAT(want, ::testing::Contains(::testing::HasSubstr(" Cleo 2 1")));
    EXPECT_EQ(RosterOf(*c1), want);
    EXPECT_EQ(RosterOf(c2), want);
    // A count of exactly one also fails if the join data is handed over twice.
    EXPECT_EQ(ProbeOf(c2).Count("DataReceivedFromServerOnJoin"), 1);
    EXPECT_EQ(ProbeOf(c2).Count("JustEnteredRoomOnJoin"), 1);
    // The buffered calls reached it in their order, the unbuffered one did not.
    Ledger* ledger = FindView(c2, hostMark)->gameObject().GetComponent<Ledger>();
    EXPECT_THAT(ledger->notes, ElementsAre("a", "b"));
}

TEST_F(HostedGameTest, ForgedAndClaimedMessagesFromAClientChangeNothingElsewhere) {
    StartGame();
    Engine& c2 = JoinAndAnnounce("C2", "Dora", 1);
    Pump();
    // Three kills and a clock at 100 give the forged resets and the forged time of 999 something
    // visible to change. They are set directly on both machines, as no message should be involved.
    for (Engine* e : {host, &c2}) {
        Engine::Scope s(*e);
        for (auto& r : Db(*e).PlayerList) r.SetPlayerKills(3);
        ManagerOf(*e).tdmTimer = 100;
    }
    const auto hostRoster = RosterOf(*host);
    const auto c2Roster = RosterOf(c2);
    // Clearing here lets the later check for no calls speak of the forged messages alone.
    ProbeOf(*host).calls.clear();
    ProbeOf(c2).calls.clear();
    const std::string botView = ViewText(bot);
    const Vector3 botAt = FindView(c2, bot)->transform().position();

    {
        Engine::Scope s(*c1);
        // The messages go straight out through the core view and not through ServerControl's
        // methods, so the receiving side has to refuse them.
        NetworkView& core = CoreView(*c1);
        core.RPC(N::kStopGameOverNetwork, SendMode::Others);
        core.RPC(N::kRestartDMGameOverNetwork, SendMode::Others);
        core.RPC(N::kResetKills, SendMode::All);
        // Player 2 is C2, which has a real record, so an accepted message would shorten the
        // roster.
        core.RPC(N::kRemovePlayerFromList, SendMode::All, {NetworkPlayer{2}});
        core.RPC(N::kReturnDataToPlayer, SendMode::Others, {NetworkPlayer{2}, std::string("{}"), 0});
        core.RPC(N::kReturnedTimeFromServer, SendMode::Others, {999.0f});
        core.RPC(
            N::kAddAIPlayerToList, SendMode::All,
            {NetworkPlayer{1}, NetworkViewId{77}, std::string("Ghost"), 1, 0, true, 1, true, false, std::string()});
        // Claims to be player 2, or to own what it does not.
        core.RPC(N::kAddPlayerToList, SendMode::All,
                 {NetworkPlayer{2}, std::string("Fake"), 1, 0, 1, true, std::string()});
        core.RPC(N::kChangeTeamMember, SendMode::All, {2, 2});
        // C1 is player 1, so both the player number and the bot's view belong to someone else.
        core.RPC(N::kUpdatePlayerOverNet, SendMode::All, {0, botView});
        core.RPC(N::kEditPlayerListWithNameAndSkin, SendMode::All, {botView, std::string("Pwned"), 1, 1, true});
        // The pose itself is valid, with finite numbers and a unit rotation, so only the ownership
        // of the view can stop it.
        FindView(*c1, bot)->RPC(N::kUpdateMovement, SendMode::Others, {Vector3{50, 0, 50}, Quat::Identity()});
    }
    Pump(6);
    EXPECT_EQ(RosterOf(*host), hostRoster);
    EXPECT_EQ(RosterOf(c2), c2Roster);
    for (Engine* e : {host, &c2}) {
        for (const auto& r : Db(*e).PlayerList) EXPECT_EQ(r.playerKills(), 3);
        EXPECT_EQ(ManagerOf(*e).tdmTimer, 100);
        // Catches forged calls that would leave the roster and clock alone, such as the stop and
        // the restart.
        EXPECT_THAT(ProbeOf(*e).calls, IsEmpty());
    }
    EXPECT_EQ(FindView(c2, bot)->transform().position(), botAt);
    // Unchanged state could also mean that nothing arrived. The log line shows that a sender rule
    // did refuse a message.
    EXPECT_TRUE(log.Contains("sender not allowed"));
}

TEST_F(HostedGameTest, RelaysRunWhereTheirModeSays) {
    StartGame();
    Engine& c2 = JoinAndAnnounce("C2", "Dora", 1);
    const std::string mine = AvatarOf(*c1);
    // One relay: send runs on the sender's ServerControl, seen is the exact probe text, and where
    // names the machines that must record it, in the order H, C1, C2.
    struct Case {
        std::string what;
        bool fromHost;
        std::function<void(ServerControl&)> send;
        std::string seen;
        std::vector<std::string> where;
    };
    // The expected texts also fix what is done to the arguments. The chat line "<b>hi</b>\nmore"
    // arrives as "bhi/b": the angle brackets are gone, and so is everything from the line break
    // on.
    const std::vector<Case> cases = {
        // A pick-up goes to the host, which decides; its decision goes to the others.
        {"loot", false, [&](ServerControl& c) { c.CallGameManagerLoot(mine, "9"); }, "Decide(" + mine + ",9)", {"H"}},
        {"loot carrier",
         true,
         [&](ServerControl& c) { c.AnnounceLootCarrier(mine, "9"); },
         "Attach(" + mine + ",9)",
         {"C1", "C2"}},
        {"invisible",
         false,
         [&](ServerControl& c) { c.CallAssasinSpecialToOthers(mine, true); },
         "Assasin(" + mine + ",true)",
         {"H", "C1", "C2"}},
        {"chat",
         false,
         [](ServerControl& c) { c.SendMessageToOthersServer("<b>hi</b>\nmore"); },
         "SendMessageToOthers(bhi/b)",
         {"H", "C2"}},
        {"supplement",
         false,
         [](ServerControl& c) { c.CallTurnSupplementOverNetwork(4); },
         "TurnOffSupplement(4)",
         {"H", "C2"}},
        {"stop", true, [](ServerControl& c) { c.StopGameServer(); }, "StopGameOverNetwork", {"C1", "C2"}},
        {"restart",
         true,
         [](ServerControl& c) { c.RestartDMGameOverNetworkServer(); },
         "RestartDMGameOverNetwork",
         {"C1", "C2"}},
    };
    for (const Case& c : cases) {
        for (Engine* e : {host, c1, &c2}) ProbeOf(*e).calls.clear();
        Engine& sender = c.fromHost ? *host : *c1;
        {
            Engine::Scope s(sender);
            c.send(Control(sender));
        }
        Pump();
        std::vector<std::string> where;
        // The names are tried in the table's order, so the vectors compare directly. A machine
        // that ran the call twice is left out and fails the case too.
        for (const char* name : {"H", "C1", "C2"})
            if (ProbeOf(ByName(name)).Count(c.seen) == 1) where.push_back(name);
        EXPECT_EQ(where, c.where) << c.what;
    }
}

TEST_F(HostedGameTest, AJoinerAloneGetsTheActiveSupplementsAndTheClockItAskedFor) {
    StartGame();
    Engine& c2 = JoinAndAnnounce("C2", "Dora", 1);
    // One active and one inactive entry: the expected list holds the Bullet and leaves out the
    // Coin.
    Control(*host).allSupplementsDroppedEver = [] {
        return std::vector<SupplementHelper>{{1, true, "Bullet", 1, 0, 2, 8}, {2, false, "Coin", 0, 0, 0, 0}};
    };
    ManagerOf(*host).tdmTimer = 42;
    for (Engine* e : {host, c1, &c2}) ProbeOf(*e).calls.clear();
    {
        Engine::Scope s(c2);
        Control(c2).GetAllActiveSupplements();
        Constants::HUNTER.Of(c2) = false;
        Control(c2).GetServerTime();
    }
    Pump();
    const std::string list =
        R"(Supplements([{"id":1,"isActive":true,"name":"Bullet","x":1.0,"y":0.0,"z":2.0,"timer":8.0}]))";
    EXPECT_EQ(ProbeOf(c2).Count(list), 1) << ::testing::PrintToString(ProbeOf(c2).calls);
    EXPECT_EQ(ProbeOf(*host).Count(list), 0);
    // The answers go to the asker alone: a machine that asked nothing hears neither.
    EXPECT_EQ(ProbeOf(*c1).Count(list), 0);
    EXPECT_EQ(ManagerOf(c2).tdmTimer, 42);
    // Had the host's answer gone to everyone, C1's clock would read 42 as well.
    EXPECT_NE(ManagerOf(*c1).tdmTimer, 42);
}

TEST_F(HostedGameTest, ALeaverIsHeardByTheManagerBeforeItsRecordsGo) {
    StartGame();
    Engine& c2 = JoinAndAnnounce("C2", "Dora", 1);
    // Read while C1 is still connected, for comparison with what the host saw at the moment of
    // leaving.
    const std::string leaverAvatar = AvatarOf(*c1);
    NetOf(*c1).Disconnect();
    Pump(6);
    EXPECT_EQ(ProbeOf(*host).Count("PlayerDisconnected(1)"), 1);
    // The probe notes the list as the manager hears of the leaver. C1's avatar in it shows that
    // the records were still there to be used.
    EXPECT_THAT(ProbeOf(*host).discAtDisconnect, ElementsAre(leaverAvatar));
    EXPECT_TRUE(log.Contains("diskonektovan player"));
    for (Engine* e : {host, &c2})
        for (const auto& r : Db(*e).PlayerList) EXPECT_NE(r.networkPlayer, 1);
    EXPECT_EQ(RosterOf(c2), RosterOf(*host));
}

}  // namespace
}  // namespace grell::nettest

namespace grell::nettest {
namespace {

TEST_F(HostedGameTest, ALongNameIsCutAlikeOnEveryMachine) {
    StartGame();
    // The name is far over the limit and ends in a two-byte UTF-8 character, which lies beyond the
    // cut.
    Engine& c2 = JoinAndAnnounce("C2", std::string(10000, 'n') + "\xC3\xA9", 1);
    const int player = NetOf(c2).player().index;
    // C2 is included, so the sender's own record must be cut to the same length as the copies.
    for (Engine* e : {host, c1, &c2}) {
        int records = 0;
        for (const auto& r : Db(*e).PlayerList) {
            // Bots are passed over by their flag, since the player number alone need not tell them
            // from the human on that machine.
            if (r.isAI || r.networkPlayer != player) continue;
            ++records;
            EXPECT_EQ(r.playerName, std::string(NetNames::kMaxPlayerNameLength, 'n'));
        }
        // Without this count, a machine with no record of the player would pass the loop
        // unchecked.
        EXPECT_EQ(records, 1);
    }
}

}  // namespace
}  // namespace grell::nettest
