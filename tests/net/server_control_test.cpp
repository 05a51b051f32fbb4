// ServerControl: master-server names, the web replies, discovery, search, joining attempts, the
// scene-loaded steps, pausing; the chat log and the legacy lobby's password prompt.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/constants.h"
#include "match/game_manager.h"
#include "net/communication_window.h"
#include "net/gui_main.h"
#include "net/match_relays.h"
#include "net_machines.h"
#include "platform/core/game_object.h"
#include "platform/http/http.h"
#include "platform/net/master_server.h"
#include "platform/services/device.h"

namespace grell::nettest {
namespace {

using ::testing::ElementsAre;

// Checks writing and reading against each other, since a joiner learns table and mode only from
// these texts.
TEST(ServerNamesTest, GameTypesCommentsAndTheirReading) {
    struct Case {
        int table;
        bool dm;
        std::string type, comment;
    };
    // The table number ends the type directly, after "DM" in a deathmatch: table 12 gives
    // "Kelvo1512" or "Kelvo15DM12".
    const std::vector<Case> cases = {{3, false, "Kelvo153", "Kelvo15coorporate"},
                                     {3, true, "Kelvo15DM3", "Kelvo15DeathMatch"},
                                     {12, true, "Kelvo15DM12", "Kelvo15DeathMatch"},
                                     {12, false, "Kelvo1512", "Kelvo15coorporate"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ServerNames::PublicGameType(c.table, c.dm), c.type);
        EXPECT_EQ(ServerNames::PublicComment(c.dm), c.comment);
        EXPECT_EQ(ServerNames::ParsePublic(c.type, c.comment), (ServerNames::GameMode{c.dm, c.table})) << c.type;
        // A password game carries the public game type as its comment.
        EXPECT_EQ(ServerNames::ParsePassword(c.type), (ServerNames::GameMode{c.dm, c.table})) << c.type;
    }
    // A hunting game carries it in its comment, so a joiner runs the host's mode.
    EXPECT_EQ(ServerNames::PublicComment(true, true), "Kelvo15DeathMatchHunter");
    EXPECT_EQ(ServerNames::ParsePublic("Kelvo15DM3", "Kelvo15DeathMatchHunter"),
              (ServerNames::GameMode{true, 3, true}));
    EXPECT_EQ(ServerNames::ParsePublic("Kelvo153", "Kelvo15coorporateHunter"), (ServerNames::GameMode{false, 3, true}));
    // The hunting suffix alone names no mode. What remains after removing it must still be one of
    // the known comments.
    EXPECT_EQ(ServerNames::ParsePublic("Kelvo15DM3", "Kelvo15Hunter"), std::nullopt);
    EXPECT_EQ(ServerNames::GameName("Ana"), "Ana's room");
    EXPECT_EQ(ServerNames::ParsePublic("Kelvo15x", "Kelvo15coorporate"), std::nullopt);
    EXPECT_EQ(ServerNames::ParsePassword("secret"), std::nullopt);
}

// Replies come from outside the program, so a malformed one has to give nullopt rather than a
// half-filled answer.
TEST(WebRepliesTest, LocatorRepliesAndIpEchoReplies) {
    struct Case {
        std::string body;
        std::optional<LocatorAnswer> want;
    };
    // The port may be a number or a text, and surrounding spaces are dropped from both fields.
    // Refused are a missing or null field, a port that is not a number or is out of range (70000
    // exceeds 65535), and a host containing path or query characters.
    const std::vector<Case> cases = {
        {R"({"Name": "eu", "ServerUrl": " m.example ", "ServerPort": " 24000 "})", LocatorAnswer{"m.example", 24000}},
        {R"({"Name": "eu", "ServerUrl": "m.example", "ServerPort": 24000})", LocatorAnswer{"m.example", 24000}},
        {R"({"Name": "eu", "ServerUrl": "m.example", "ServerPort": "abc"})", std::nullopt},
        {R"({"Name": "eu", "ServerUrl": "m.example"})", std::nullopt},
        {R"({"Name": "eu", "ServerUrl": null, "ServerPort": "24000"})", std::nullopt},
        {R"({"Name": "eu", "ServerUrl": "m.example", "ServerPort": "70000"})", std::nullopt},
        {R"({"Name": "eu", "ServerUrl": "m.example", "ServerPort": "-5"})", std::nullopt},
        {R"({"Name": "eu", "ServerUrl": "a/b?c", "ServerPort": "24000"})", std::nullopt},
        {"not json", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLocatorReply(c.body), c.want) << c.body;

    // Only a bare IPv4 or IPv6 address is accepted after trimming. The result becomes part of the
    // locator's URL, so slashes, queries, inner line breaks and even plain host names are refused.
    EXPECT_EQ(ReadIpEchoReply(" 203.0.113.9\n"), "203.0.113.9");
    EXPECT_EQ(ReadIpEchoReply("2001:db8::1"), "2001:db8::1");
    for (const char* bad : {"1.2.3.4/x", "1.2.3.4?k=1", "a b", "", "1.2.3.4\r\nHost: x", "example.com"})
        EXPECT_EQ(ReadIpEchoReply(bad), std::nullopt) << bad;
}

TEST(ChatTextTest, LinesAreOneLineOfLimitedLengthWithoutMarkup) {
    using MatchRelays::SanitiseChatLine;
    // A colour tag around the sender's name at the start is the one piece of markup kept.
    EXPECT_EQ(SanitiseChatLine("<color=#FF0>Ana</color>: hi"), "<color=#FF0>Ana</color>: hi");
    // The tag inside the name spoils the prefix, so the line has no valid one and loses its angle
    // brackets throughout, the colour tag's included.
    EXPECT_EQ(SanitiseChatLine("<color=#FF0>A<b>na</color>: <size=90>hi"), "color=#FF0Abna/color: size=90hi");
    // The text ends at the first line break; the rest is dropped, not joined on.
    EXPECT_EQ(SanitiseChatLine("one\ntwo"), "one");
    EXPECT_EQ(SanitiseChatLine(std::string(300, 'x')).size(), MatchRelays::kMaxChatLength);
    // A cut never splits a character.
    const std::string accents = std::string(199, 'x') + "\xC3\xA9";
    // The accented letter takes two bytes, numbers 200 and 201. A cut at 200 would keep half of
    // it, so the result stops at 199.
    EXPECT_EQ(SanitiseChatLine(accents), std::string(199, 'x'));
    // A colour prefix longer than the limit is no prefix: cut, it would leave its tag open.
    const std::string longName = "<color=#FFF>" + std::string(250, 'a') + "</color>: hi";
    const std::string cleaned = SanitiseChatLine(longName);
    // With the brackets gone, "color=#FFF" takes 10 characters and leaves room for 190 of the
    // name, 200 in all.
    EXPECT_EQ(cleaned, "color=#FFF" + std::string(190, 'a'));
    // Cleaning a cleaned line changes nothing, so it does no harm to clean the same line at more
    // than one stage.
    EXPECT_EQ(SanitiseChatLine(cleaned), cleaned);
}

// Writes the clock and loot state as text, reads it back, then feeds the reader texts it must
// refuse.
TEST(HunterClockTest, TheJoinersLootTable) {
    using namespace MatchRelays;
    auto none = ReadHunterClock(WriteHunterClock(120.5f, {}));
    ASSERT_TRUE(none);
    EXPECT_FLOAT_EQ(none->globalTime, 120.5f);
    EXPECT_TRUE(none->loots.empty());

    const LootState carried{"5", 9, "07", "3145728", std::nullopt};
    const LootState lying{"6", 2, std::nullopt, std::nullopt, Vector3{1.5f, 0, -2}};
    // The third entry repeats id "5" and is dropped in favour of the first.
    auto clock = ReadHunterClock(WriteHunterClock(30, {carried, lying, {"5", 3, "01", std::nullopt, std::nullopt}}));
    ASSERT_TRUE(clock);
    // Values are normalised on the way: the time "07" reads back as "7", and a loot with no time
    // gets "-1" in the table.
    EXPECT_EQ(clock->loots, (LootTable{{"5", {"9", "7"}}, {"6", {"2", "-1"}}}));
    // The whole entries: the carrier of a carried loot, where a lying one lies.
    ASSERT_EQ(clock->entries.size(), 2u);
    EXPECT_EQ(clock->entries[0].carrier, carried.carrier);
    EXPECT_EQ(clock->entries[0].time, std::optional<std::string>("7"));
    // A lying loot has no carrier or time but has a position, and comes back equal to what was
    // written.
    EXPECT_EQ(clock->entries[1], lying);
    // One bad part refuses the whole text, not just the entry holding it. The bad parts include a
    // text where a number belongs, a carrier that is not a text, a position of two numbers, and
    // 1e300, which is beyond the range of a float.
    EXPECT_FALSE(ReadHunterClock("{"));
    EXPECT_FALSE(ReadHunterClock(R"({"globalTime": "soon"})"));
    EXPECT_FALSE(ReadHunterClock(R"({"globalTime": 1, "loots": {"0": {"id": "5", "characterId": "x"}}})"));
    EXPECT_FALSE(ReadHunterClock(R"({"loots": {"0": {"id": "5", "carrier": 7}}})"));
    EXPECT_FALSE(ReadHunterClock(R"({"loots": {"0": {"id": "5", "position": [1, 2]}}})"));
    EXPECT_FALSE(ReadHunterClock(R"({"loots": {"0": {"id": "5", "position": [1, 2, 1e300]}}})"));
}

// Adds menu machines with a recorded web backend to the shared loop. Nothing is really sent to the
// web: a test reads the requested URLs and supplies the replies itself.
class ServerControlTest : public NetMachines {
protected:
    // A menu-like scene holding only the server-core object.
    Engine& Menu(bool internet) {
        // Built without Make, because this scene must have no match manager. Default options are
        // used, not the fixture's. Every menu is named "M", so ByName would find only the first.
        engines.push_back(std::make_unique<Engine>(EngineOptions{}));
        Engine& e = *engines.back();
        names.push_back("M");
        Engine::Scope s(e);
        Network::Of(e).UseBackend<LoopNetworkBackend>(loop);
        // Points at the newest menu's backend; a test with several menus loses the earlier ones.
        http = &Http::Of(e).UseBackend<RecordingHttpBackend>();
        // Must be set before the scene loads, so that ServerControl finds the network reachable
        // when it starts.
        if (internet)
            static_cast<HeadlessDevice&>(Device::Of(e).backend())
                .SetInternetReachability(InternetReachability::LocalNetwork);
        e.LoadSceneFromData(Json::parse(R"({"name": "menu", "objects": [{"name": "ServerCore", "tag": "ServerCore",
            "components": [{"class": "NetworkView", "fields": {"viewId": 1}}, {"class": "ServerControl"},
            {"class": "PlayerDatabase"}, {"class": "CommunicationWindow"}]}]})"),
                            0);
        return e;
    }
    // This scene has the real GameManager and no ServerCore of its own. A ServerCore found
    // afterwards is therefore the one carried over from the menu.
    void LoadMatch(Engine& e) {
        Engine::Scope s(e);
        e.LoadSceneFromData(Json::parse(R"({"name": "match", "objects": [{"name": "Manager", "tag": "manager",
            "components": [{"class": "GameManager"}, {"class": "Probe"}]}]})"),
                            1);
    }
    // Steps this one engine only. Where another machine has to answer, use Pump, which steps them
    // all.
    void StepSeconds(Engine& e, float seconds) {
        for (float t = 0; t < seconds; t += 0.02f) e.Step(0.02f);
    }
    RecordingHttpBackend* http = nullptr;
};

// Follows the whole discovery: ask for the own address, pass it to the locator, take the master
// server from the answer.
TEST_F(ServerControlTest, DiscoveryAsksTheEchoThenTheLocatorAndNeverLogsTheKey) {
    Engine& e = Menu(true);
    ServerControl& sc = Control(e);
    // Stays false until the locator has answered, so no search can start against an address not
    // yet known.
    EXPECT_FALSE(sc.canConnect);
    e.Step(0.02f);
    ASSERT_EQ(http->urls().size(), 1u);
    EXPECT_EQ(http->urls()[0], Constants::IP_ECHO_URL);
    http->Reply(200, "2001:db8::1\n");
    StepSeconds(e, 0.1f);
    ASSERT_EQ(http->urls().size(), 2u);
    // The colons of the IPv6 address must be percent-encoded to stand in the URL, and the line
    // break from the echo is gone.
    EXPECT_EQ(http->urls()[1], Constants::URL_GET_SERVER + "2001%3Adb8%3A%3A1" + Constants::SERVER_USER_AND_KEY);
    http->Reply(200, R"({"Name": "eu", "ServerUrl": "m.example", "ServerPort": "24000"})");
    StepSeconds(e, 0.1f);
    EXPECT_TRUE(sc.canConnect);
    EXPECT_EQ(NetOf(e).masterServerHost(), "m.example");
    EXPECT_EQ(NetOf(e).masterServerPort(), 24000);
    // The key is part of the URL just requested, so a log line quoting that URL would fail here.
    EXPECT_FALSE(log.Contains(Constants::kDefaultServerKey));
}

// Neither failure blocks the player: discovery carries on to the end and connecting is allowed.
TEST_F(ServerControlTest, ABadEchoLeavesTheAddressOutAndABadLocatorReplyTheDefaults) {
    Engine& e = Menu(true);
    e.Step(0.02f);
    http->Reply(200, "1.2.3.4/../admin?x=");
    StepSeconds(e, 0.1f);
    ASSERT_EQ(http->urls().size(), 2u);
    // The refused address is left out entirely, so the URL has nothing between its two fixed
    // parts.
    EXPECT_EQ(http->urls()[1], Constants::URL_GET_SERVER + Constants::SERVER_USER_AND_KEY);
    EXPECT_TRUE(log.Contains("There is an error when trying to get Ip Adress", LogType::Error));
    http->Reply(200, R"({"Name": "eu", "ServerUrl": "m.example", "ServerPort": "abc"})");
    StepSeconds(e, 0.1f);
    EXPECT_TRUE(log.Contains("GeoLocation catch url error", LogType::Error));
    // Set although the reply was unusable, since the default host and port remain in force.
    EXPECT_TRUE(Control(e).canConnect);
    EXPECT_EQ(NetOf(e).masterServerHost(), Constants::MASTER_SERVER_HOST);
    EXPECT_EQ(NetOf(e).masterServerPort(), 23466);
}

TEST_F(ServerControlTest, WithoutInternetNothingIsAskedAndSearchingWaitsForAnAddress) {
    Engine& e = Menu(false);
    StepSeconds(e, 1);
    EXPECT_TRUE(http->urls().empty());
    EXPECT_FALSE(Control(e).canConnect);
}

// A search ends in one of three ways: a game with room is joined, a list with only full games
// leads to creating one, and silence does the same after five seconds.
TEST_F(ServerControlTest, APublicSearchJoinsTheFirstGameWithRoomOrFallsBackAfterFiveSeconds) {
    Engine& e = Menu(false);
    Engine::Scope s(e);
    ServerControl& sc = Control(e);
    int creates = 0;
    std::vector<int> joins;
    sc.teamFromGlobalRooms.Add([&] { ++creates; });
    sc.joinTeam.Add([&](int i) { joins.push_back(i); });

    sc.GetActiveRoomsGlobal(3);
    // The mode was not set here, and its starting value is deathmatch, hence "DM" in the type. The
    // scope decides whose setting is read.
    EXPECT_EQ(sc.multiplayerWorldID, "Kelvo15DM3");
    // 4.9 and then 0.2 seconds bracket the five-second limit: nothing before it, one create after
    // it.
    StepSeconds(e, 4.9f);
    EXPECT_EQ(creates, 0);
    StepSeconds(e, 0.2f);
    EXPECT_EQ(creates, 1);

    // 9 of 9 connected makes this one full; the copy below has 3 of 9 and so has room.
    net::HostEntry full{"Kelvo15DM3", "A's room", "Kelvo15DeathMatch", 9, 9, {"10.0.0.1"}, 25001};
    net::HostEntry room = full;
    room.gameName = "B's room";
    room.connectedPlayers = 3;
    sc.GetActiveRoomsGlobal(3);
    sc.CreateOrJoinRoom({full, room});
    // The index refers to offeredRooms, not to the list passed in. The full game was filtered out,
    // so the second entry given is offered as number 0.
    ASSERT_EQ(joins, std::vector<int>{0});
    EXPECT_EQ(sc.offeredRooms[0].gameName, "B's room");
    sc.GetActiveRoomsGlobal(3);
    // With no room anywhere the create comes at once, making 2, without waiting for the timer.
    sc.CreateOrJoinRoom({full});
    EXPECT_EQ(creates, 2);
    // Both fallbacks were cancelled.
    StepSeconds(e, 6);
    EXPECT_EQ(creates, 2);
}

// Runs a real master server on the loop with two hosts and a seeker, so registration, listing and
// filtering are tested together.
TEST_F(ServerControlTest, HostedGamesAreFoundThroughTheMasterServer) {
    net::MasterServer master(std::make_unique<net::LoopTransport>(loop));
    ASSERT_TRUE(master.Start("", 0));
    // The master is no engine and Pump does not know it, so it has to be polled by hand in each
    // frame.
    auto pump = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            master.Poll();
            Pump(1);
        }
    };
    // Team mode is set per engine, and the port must differ per menu because all three share one
    // loop.
    auto menu = [&](int port) -> Engine& {
        Engine& e = Menu(false);
        Engine::Scope s(e);
        Constants::DEATHMACH.Of(e) = false;
        NetOf(e).SetMasterServer("loop", master.port());
        Control(e).port = port;
        return e;
    };
    Engine& ana = menu(23470);
    Engine& bo = menu(23471);
    Engine& seeker = menu(23472);
    {
        Engine::Scope s(ana);
        Control(ana).CreateRoomGlobal("Ana", 2, 3);  // a team match for 2 takes 1 connection
    }
    {
        Engine::Scope s(bo);
        Control(bo).CreateRoomLocal("tiger", "Bo", 6, 3);
    }
    pump(4);
    ServerControl& sc = Control(seeker);
    std::vector<int> joins, listed;
    int creates = 0;
    sc.joinTeam.Add([&](int i) { joins.push_back(i); });
    sc.addRoomToListLocal.Add([&](int i) { listed.push_back(i); });
    sc.teamFromGlobalRooms.Add([&] { ++creates; });
    {
        Engine::Scope s(seeker);
        sc.GetActiveRoomsGlobal(3);
    }
    pump(4);
    // Bo's password game is registered by now too, yet only Ana's is offered in a public search.
    ASSERT_EQ(joins, std::vector<int>{0});
    EXPECT_EQ(sc.offeredRooms[0].gameName, "Ana's room");
    // The menu of this content plays hunts (it has creatures), and its games say so.
    EXPECT_EQ(sc.offeredRooms[0].comment, "Kelvo15coorporateHunter");
    EXPECT_EQ(sc.offeredRooms[0].playerLimit, 1);
    {
        Engine::Scope s(seeker);
        // The same password Bo used finds his game and nothing else, and it is listed for the
        // player instead of joined automatically.
        sc.GetActiveRoomsLocal("tiger");
    }
    pump(4);
    ASSERT_EQ(listed, std::vector<int>{0});
    EXPECT_EQ(sc.offeredRooms[0].gameName, "Bo's room");
    // The comment of a password game holds its public type, which is how a joiner learns table and
    // mode.
    EXPECT_EQ(ServerNames::ParsePassword(sc.offeredRooms[0].comment), (ServerNames::GameMode{false, 3}));

    // Once Ana's game is full, a search goes straight to the create path.
    Engine& joiner = Make("J");
    // Takes the single connection Ana's game allows.
    ASSERT_TRUE(NetOf(joiner).Connect("loop", 23470));
    pump(6);
    ASSERT_TRUE(NetOf(joiner).isConnected());
    {
        Engine::Scope s(seeker);
        sc.GetActiveRoomsGlobal(3);
    }
    pump(4);
    // Four frames are 0.08 seconds, far short of the five-second fallback, so this create comes
    // from the master's answer.
    EXPECT_EQ(creates, 1);
    EXPECT_EQ(joins.size(), 1u);
}

// Two ways a join can fail: with no game chosen, and with a game that nobody is hosting. Both end
// with the ServerCore removed.
TEST_F(ServerControlTest, AJoinMakesAtMostFourAttemptsThenReturnsToTheMenu) {
    Engine& e = Menu(false);
    LoadMatch(e);  // a joiner with no chosen game gives up at once
    e.Step(0.02f);
    EXPECT_EQ(e.scene().FindWithTag("ServerCore"), nullptr);

    Engine& f = Menu(false);
    Control(f).SetHostData(net::HostEntry{"t", "n", "c", 0, 4, {"loop"}, 1});  // nobody listens there
    LoadMatch(f);
    StepSeconds(f, 1);
    int failures = 0;
    // The log covers both machines, so a total of 4 also means that the first, which had no game
    // to try, logged no failed connection.
    for (const auto& r : log.Records())
        failures += r.message == "nije NATPunchthroughFailed ali je failed to connect!!! ";
    EXPECT_EQ(failures, 4);
    EXPECT_EQ(f.scene().FindWithTag("ServerCore"), nullptr);
}

// The host allows one connection: the first joiner takes it, and the second meets a full game.
TEST_F(ServerControlTest, AJoinerTriesEachListedAddressInTurnAndStopsAtOnceWhenTheGameIsFull) {
    Host(1);
    auto attempt = [&](std::vector<std::string> addresses) {
        Engine& e = Menu(false);
        // The listener lives as long as its engine, which outlasts this lambda, so the list is
        // shared rather than a local captured by reference.
        auto failed = std::make_shared<std::vector<std::string>>();
        Control(e).joinAttemptFailed.Add([failed](std::string address, int error) {
            failed->push_back(address + " " + std::string(ConnectErrorName(error)));
        });
        Control(e).SetHostData(net::HostEntry{"t", "n", "c", 0, 1, std::move(addresses), NetOf(*host).serverPort()});
        LoadMatch(e);
        // Pump steps the host as well, which has to answer the attempts; StepSeconds on the joiner
        // alone would leave it silent.
        for (int i = 0; i < 20; ++i) Pump(1);
        return std::pair<Engine*, std::shared_ptr<std::vector<std::string>>>{&e, failed};
    };
    // Nobody at the first address (the one the master saw), the game at the second.
    auto [first, firstFailed] = attempt({"192.0.2.99", "127.0.0.1"});
    EXPECT_THAT(*firstFailed, ElementsAre("192.0.2.99 ConnectionFailed"));
    EXPECT_TRUE(NetOf(*first).isConnected());
    // The game is full now: the next joiner hears so once, and goes back to the menu at once.
    auto [second, secondFailed] = attempt({"127.0.0.1", "127.0.0.1"});
    EXPECT_THAT(*secondFailed, ElementsAre("127.0.0.1 ServerFull"));
    EXPECT_EQ(second->scene().FindWithTag("ServerCore"), nullptr);
}

// Disabling ServerControl must stop its work after a scene load, and enabling it again must bring
// it back exactly once.
TEST_F(ServerControlTest, TheAfterLoadStepsFollowTheEnabledState) {
    for (bool enabledAgain : {true, false}) {
        Engine& e = Menu(false);
        Engine::Scope s(e);
        ServerControl& sc = Control(e);
        sc.SetEnabled(false);
        if (enabledAgain) sc.SetEnabled(true);
        ASSERT_TRUE(NetOf(e).StartHosting(3, 0, false));
        LoadMatch(e);
        // One call, not two, after disabling and enabling again, and none while disabled. The
        // probe is new with the scene, so earlier calls cannot be counted.
        EXPECT_EQ(ProbeOf(e).Count("InitializeServer"), enabledAgain ? 1 : 0);
        NetOf(e).Disconnect();
    }
}

// Events can arrive when there is nobody to pass them to; the machine must log this and carry on.
TEST_F(ServerControlTest, ConnectionEventsWithoutAManagerOrARegistration) {
    Host();
    // Connected in a scene with no match manager: logged, and nothing is called on none.
    Engine& lost = Menu(false);
    ASSERT_TRUE(NetOf(lost).Connect("127.0.0.1", NetOf(*host).serverPort()));
    ASSERT_TRUE(PumpUntil([&] { return NetOf(lost).isConnected(); }));
    Pump();
    EXPECT_TRUE(log.Contains("i dalje nema gameManagera"));
    // This line would mean the steps that need a manager had run without one.
    EXPECT_FALSE(log.Contains("ServerTime"));

    // A hosting machine whose game the master refused stops hosting and goes back to the menu.
    {
        Engine::Scope s(*host);
        // The notice is passed in directly, so no master server is needed to produce the refusal.
        Control(*host).OnMasterServerNotice(static_cast<int>(MasterServerNotice::RefusedNoServer));
    }
    Pump();
    EXPECT_TRUE(log.Contains("OnMasterServerEvent failed to connect!!! "));
    EXPECT_FALSE(NetOf(*host).isHost());
    EXPECT_EQ(host->scene().FindWithTag("ServerCore"), nullptr);
}

// The same pause event is sent twice, and only the inShop flag differs, so the flag alone decides
// whether the client stays connected.
TEST_F(ServerControlTest, PausingInTheCoinShopKeepsTheConnection) {
    Host();
    Engine& c = Join("C1");
    {
        Engine::Scope s(c);
        ManagerOf(c).inShop = true;
        Device::Of(c).SendPause(true);
    }
    // Frames are run before checking, so that a disconnection would have had time to take effect.
    Pump();
    EXPECT_TRUE(NetOf(c).isConnected());
    {
        Engine::Scope s(c);
        ManagerOf(c).inShop = false;
        Device::Of(c).SendPause(true);
    }
    Pump();
    EXPECT_FALSE(NetOf(c).isConnected());
}

// The window starts disabled and ShowChat turns it on.
TEST_F(ServerControlTest, TheChatLogReadsNewestFirst) {
    Engine& e = Make("A");
    Engine::Scope s(e);
    auto* chat = e.scene().FindWithTag("ServerCore")->GetComponent<CommunicationWindow>();
    EXPECT_FALSE(chat->enabled());
    Control(e).ShowChat();
    EXPECT_TRUE(chat->enabled());
    chat->TellEveryonePlayerJoined("Ana");
    chat->SendMessageToEveryone("hi", "Bo");
    // New entries are put in front: "hi" was sent after the join message and stands before it.
    // Each entry ends with a blank line.
    EXPECT_EQ(chat->communication, "Bo : hi\n\nAna has joined the game.\n\n");
}

TEST_F(ServerControlTest, FindRoomWithThePlaceholderAsksForAPassword) {
    Engine& e = Make("A");
    Engine::Scope s(e);
    // The lobby component is attached to the manager object, which is simply an object already in
    // the scene.
    GameObject* lobby = e.scene().FindWithTag("manager");
    auto* gui = lobby->AddComponent<GUIMain>();
    // The password field has not been touched, so it still holds its placeholder, which counts as
    // no password.
    gui->FindRoom();
    EXPECT_EQ(gui->lblEnterPassword, "you must enter password");
    EXPECT_FALSE(gui->IsInvoking("AutoUpdateListLocal"));
    gui->localRoomPassword = "tiger";
    gui->FindRoom();
    // With a real password the room list is refreshed by a scheduled call; its presence shows that
    // the search began.
    EXPECT_TRUE(gui->IsInvoking("AutoUpdateListLocal"));
}

}  // namespace
}  // namespace grell::nettest
