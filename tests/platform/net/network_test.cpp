// A hosted game in one process: a host and clients over the in-process loop, one test over ENet on
// 127.0.0.1.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net_fixture.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/net/master_server.h"
#include "support/temp_dir.h"

namespace grell::nettest {
namespace {

using net::SendMode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr NetworkViewId kCore{1};

NetworkView* ViewOn(Engine& engine, NetworkViewId id) {
    return Network::Of(engine).FindView(id);
}

// A peer that speaks the wire directly, as a modified client could.
struct RawPeer {
    explicit RawPeer(std::shared_ptr<net::LoopNetwork> loop, std::string address = "127.0.0.1")
        : transport(std::move(loop), std::move(address)) {}
    void Connect(std::uint16_t port) { peer = transport.Connect("loop", port).value(); }
    void Send(const net::Message& m) { transport.Send(peer, net::Encode(m).bytes); }
    void SendBytes(const net::Bytes& bytes) { transport.Send(peer, bytes); }
    void Hello(std::uint32_t version = net::kProtocolVersion) {
        Send(net::HelloMessage{version, "test", Network::MethodTableDigest()});
    }
    std::vector<net::Message> Received() {
        std::vector<net::TransportEvent> events;
        transport.Poll(events);
        for (auto& e : events) {
            if (e.kind == net::TransportEvent::Kind::Disconnected) closed = true;
            if (e.kind == net::TransportEvent::Kind::Received)
                if (auto d = net::Decode(e.data); d.message) got.push_back(*d.message);
        }
        return got;
    }
    bool Closed() {
        Received();
        return closed;
    }
    net::LoopTransport transport;
    net::PeerId peer = 0;
    std::vector<net::Message> got;
    bool closed = false;
};

// Throws what is no standard exception from its handler of "Note".
class NetThrower : public Component {
    GRELL_COMPONENT(NetThrower)
public:
    void Note(const std::string&) { throw 42; }
};
GRELL_REGISTER(NetThrower, Component) {
    b.Method("Note", &NetThrower::Note).Remote();
}

class NetworkTest : public NetMachines {};

TEST_F(NetworkTest, SendModesRunWhereTheyShouldWithTheTrueSender) {
    struct Case {
        SendMode mode;
        bool fromHost;
        std::vector<std::string> host, c1, c2;
        bool sentSynchronously;  // the sender's own copy ran inside the send
        std::size_t backlog;
        std::optional<SendMode> declared = std::nullopt;  // the mode the message is declared with
    };
    const std::vector<Case> cases = {
        {SendMode::Host, true, {"Note m from 0"}, {}, {}, true, 0},
        {SendMode::Host, false, {"Note m from 1"}, {}, {}, false, 0},
        {SendMode::Others, true, {}, {"Note m from 0"}, {"Note m from 0"}, false, 0},
        {SendMode::Others, false, {"Note m from 1"}, {}, {"Note m from 1"}, false, 0},
        {SendMode::All, true, {"Note m from 0"}, {"Note m from 0"}, {"Note m from 0"}, true, 0},
        {SendMode::All, false, {"Note m from 1"}, {"Note m from 1"}, {"Note m from 1"}, true, 0},
        {SendMode::OthersBuffered, false, {"Note m from 1"}, {}, {"Note m from 1"}, false, 1},
        {SendMode::AllBuffered, true, {"Note m from 0"}, {"Note m from 0"}, {"Note m from 0"}, true, 1},
        // A client marks an unbuffered call buffered: relayed as declared, nothing kept for joiners.
        {SendMode::OthersBuffered, false, {"Note m from 1"}, {}, {"Note m from 1"}, false, 0, SendMode::Others},
        // A client sends a call for the host alone to everyone: only the host hears it.
        {SendMode::All, false, {"Note m from 1"}, {"Note m from 1"}, {}, true, 0, SendMode::Host},
    };
    for (const Case& c : cases) {
        RemoteRules::Clear();
        if (c.declared) RemoteRules::DeclareModes({{"Note", *c.declared}});
        Host();
        Engine& c1 = Join("C1");
        Join("C2");
        Journal().clear();
        Engine& sender = c.fromHost ? *host : c1;
        ViewOn(sender, kCore)->RPC("Note", c.mode, {std::string("m")});
        EXPECT_EQ(Journal().size(), c.sentSynchronously ? 1u : 0u) << net::SendModeName(c.mode);
        Pump();
        EXPECT_EQ(LinesOf("H"), c.host) << net::SendModeName(c.mode) << " from host " << c.fromHost;
        EXPECT_EQ(LinesOf("C1"), c.c1) << net::SendModeName(c.mode) << " from host " << c.fromHost;
        EXPECT_EQ(LinesOf("C2"), c.c2) << net::SendModeName(c.mode) << " from host " << c.fromHost;
        EXPECT_EQ(NetOf(*host).backlogSize(), c.backlog);
        while (!engines.empty()) Remove(*engines.back());
    }
}

TEST_F(NetworkTest, AHostAloneRunsItsCallsAndRefusesTheSameOnesAsWithPeers) {
    Host();
    Journal().clear();
    const std::vector<std::pair<SendMode, std::vector<std::string>>> cases = {
        {SendMode::Host, {"Note m from 0"}},        {SendMode::Others, {}},
        {SendMode::All, {"Note m from 0"}},         {SendMode::OthersBuffered, {}},
        {SendMode::AllBuffered, {"Note m from 0"}},
    };
    for (const auto& [mode, lines] : cases) {
        Journal().clear();
        ViewOn(*host, kCore)->RPC("Note", mode, {std::string("m")});
        EXPECT_EQ(LinesOf("H"), lines) << net::SendModeName(mode);
    }
    EXPECT_EQ(NetOf(*host).backlogSize(), 2u);

    // Refused alike: an argument that cannot travel, too many arguments, a message too large.
    Journal().clear();
    ViewOn(*host, kCore)
        ->RPC("Note", SendMode::All, {Value(static_cast<const Object*>(host->scene().Find("ServerCore")))});
    EXPECT_TRUE(log.Contains("remote call Note not sent (argument of a kind that cannot travel)", LogType::Error));
    ViewOn(*host, kCore)->RPC("Note", SendMode::Host, Args(net::kMaxArguments + 1, Value(1)));
    EXPECT_TRUE(log.Contains("remote call Note not sent (too many items)", LogType::Error));
    ViewOn(*host, kCore)->RPC("Note", SendMode::All, {std::string(net::kMaxMessageSize, 'x')});
    EXPECT_TRUE(log.Contains("remote call Note not sent (message too large)", LogType::Error));
    EXPECT_THAT(LinesOf("H"), IsEmpty());
    // Just under the limit still goes.
    ViewOn(*host, kCore)->RPC("Note", SendMode::Host, {std::string(net::kMaxMessageSize - 64, 'y')});
    EXPECT_EQ(LinesOf("H").size(), 1u);

    // A joiner hears the buffered calls made while the host was alone, then the live ones.
    Journal().clear();
    Join("C1");
    ViewOn(*host, kCore)->RPC("Note", SendMode::Others, {std::string("live")});
    Pump();
    EXPECT_THAT(LinesOf("C1"), ElementsAre("connected", "Note m from 0", "Note m from 0", "Note live from 0"));
}

TEST_F(NetworkTest, ACallIsHeardWhenItRunsHereOrSendsBytes) {
    // A host alone hears only the calls that run on it or are kept for joiners; with a joiner, and
    // on a client, every call is heard. A call that would be refused with a warning counts as heard.
    const std::vector<std::pair<SendMode, bool>> alone = {
        {SendMode::Host, true},           {SendMode::Others, false},     {SendMode::All, true},
        {SendMode::OthersBuffered, true}, {SendMode::AllBuffered, true},
    };
    Host();
    for (const auto& [mode, heard] : alone)
        EXPECT_EQ(NetOf(*host).Heard(kCore, mode), heard) << net::SendModeName(mode);
    EXPECT_TRUE(NetOf(*host).Heard(NetworkViewId{999}, SendMode::Others)) << "no such view: warned of";
    Engine& c1 = Join("C1");
    Pump();
    for (const auto& [mode, heard] : alone) {
        EXPECT_TRUE(NetOf(*host).Heard(kCore, mode)) << net::SendModeName(mode);
        EXPECT_TRUE(NetOf(c1).Heard(kCore, mode)) << net::SendModeName(mode);
    }
}

TEST_F(NetworkTest, BacklogIsReplayedToLateJoinersInOrderAndPrunedForALeaver) {
    Host();
    Engine& c1 = Join("C1");
    GameObject* avatar = NetOf(*host).Instantiate("Net/Avatar", {1, 0, 0}, Quat::Identity(), 1);
    ASSERT_NE(avatar, nullptr);
    const NetworkViewId hostAvatar = avatar->GetComponent<NetworkView>()->viewID();
    EXPECT_EQ(hostAvatar.id, Network::kInstantiatedViewBase + 1);
    ViewOn(*host, hostAvatar)->RPC("Note", SendMode::AllBuffered, {std::string("a")});
    Pump();
    GameObject* mine = NetOf(c1).Instantiate("Net/Avatar", {2, 0, 0}, Quat::Identity(), 1);
    const NetworkViewId c1Avatar = mine->GetComponent<NetworkView>()->viewID();
    EXPECT_EQ(c1Avatar.id, 2 * Network::kInstantiatedViewBase + 1);
    ViewOn(c1, c1Avatar)->RPC("Note", SendMode::AllBuffered, {std::string("b")});
    ViewOn(c1, kCore)->RPC("Note", SendMode::OthersBuffered, {std::string("c")});
    Pump();
    EXPECT_EQ(NetOf(*host).backlogSize(), 5u);

    Journal().clear();
    Engine& c2 = Make("C2");
    ASSERT_TRUE(NetOf(c2).Connect("loop", NetOf(*host).serverPort()));
    // C2 greets, the host welcomes it and sends the backlog; a live call follows before C2 has
    // read any of it.
    c2.Step(0.02f);
    host->Step(0.02f);
    ASSERT_EQ(NetOf(*host).connectionCount(), 2);
    ASSERT_THAT(LinesOf("C2"), IsEmpty());
    ViewOn(*host, kCore)->RPC("Note", SendMode::Others, {std::string("live")});
    Pump();
    EXPECT_THAT(LinesOf("C2"),
                ElementsAre("connected", "Note a from 0", "Note b from 1", "Note c from 1", "Note live from 0"));
    ASSERT_NE(ViewOn(c2, c1Avatar), nullptr);
    EXPECT_EQ(ViewOn(c2, c1Avatar)->owner().index, 1);
    EXPECT_FALSE(ViewOn(c2, c1Avatar)->isMine());

    // C1 leaves: its buffered calls and its avatar go before the host hears of it.
    Journal().clear();
    NetOf(c1).Disconnect();
    Pump();
    // (every Recorder of the scene hears it: the core's and the avatars')
    EXPECT_THAT(LinesOf("H"), ::testing::AllOf(::testing::Not(IsEmpty()), ::testing::Each("left 1 backlog 2")));
    EXPECT_THAT(LinesOf("C1"), ::testing::AllOf(::testing::Not(IsEmpty()), ::testing::Each("disconnected 0")));
    EXPECT_EQ(ViewOn(*host, c1Avatar), nullptr);
    EXPECT_EQ(ViewOn(c2, c1Avatar), nullptr);

    Journal().clear();
    Engine& c3 = Join("C3");
    Pump();
    EXPECT_THAT(LinesOf("C3"), ElementsAre("connected", "Note a from 0"));
    EXPECT_EQ(ViewOn(c3, c1Avatar), nullptr);
    // Player numbers are never reused while the game is hosted.
    EXPECT_EQ(NetOf(c3).player().index, 3);
}

TEST_F(NetworkTest, InstantiateThenCallThenDestroyKeepTheirOrder) {
    Host();
    Engine& c1 = Join("C1");
    Engine& c2 = Join("C2");
    Journal().clear();
    // The copy's enable step sends a call before Instantiate returns; the others still make the
    // object first.
    GameObject* made = NetOf(c1).Instantiate("Net/Announced", {0, 0, 5}, Quat::Identity(), 1);
    const NetworkViewId id = made->GetComponent<NetworkView>()->viewID();
    ViewOn(c1, id)->RPC("Team", SendMode::Others, {2});
    NetOf(c1).Destroy(id);
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("Note born from 1", "Team 2 from 1"));
    EXPECT_THAT(LinesOf("C2"), ElementsAre("Note born from 1", "Team 2 from 1"));
    EXPECT_EQ(ViewOn(*host, id), nullptr);
    EXPECT_EQ(ViewOn(c2, id), nullptr);
    EXPECT_EQ(NetOf(*host).backlogSize(), 0u);
    EXPECT_FALSE(log.Contains("dropped"));
}

TEST_F(NetworkTest, DisabledComponentsStillReceiveCalls) {
    Host();
    Engine& c1 = Join("C1");
    Journal().clear();
    ViewOn(*host, kCore)->gameObject().GetComponent("Recorder")->SetEnabled(false);
    ViewOn(c1, kCore)->RPC("Note", SendMode::Host, {std::string("quiet")});
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("Note quiet from 1"));
}

TEST_F(NetworkTest, SenderChecksDropForgedCallsAtTheHost) {
    RemoteRules::Declare(
        {{"Stop", SenderCheck::HostOnly}, {"Claim", SenderCheck::PlayerArgument, 0}, {"Team", SenderCheck::OwnsView}});
    Host();
    Engine& c1 = Join("C1");
    Join("C2");
    Journal().clear();
    ViewOn(c1, kCore)->RPC("Stop", SendMode::Others);
    ViewOn(c1, kCore)->RPC("Claim", SendMode::Others, {NetworkPlayer{2}, std::string("x")});
    ViewOn(c1, kCore)->RPC("Team", SendMode::Others, {1});  // the host owns the scene view
    ViewOn(c1, kCore)->RPC("Claim", SendMode::Others, {NetworkPlayer{1}, std::string("ok")});
    ViewOn(*host, kCore)->RPC("Stop", SendMode::Others);
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("Claim 1 ok from 1"));
    // The host's own call went out at once; C1's were relayed at the host's next dispatch.
    EXPECT_THAT(LinesOf("C2"), ElementsAre("Stop from 0", "Claim 1 ok from 1"));
    EXPECT_EQ(log.Count(LogType::Warning), 3u);
    EXPECT_TRUE(log.Contains("message from player 1 dropped (sender not allowed for this message)"));

    // A client claiming to be the host in the message itself is stamped with its true number.
    RawPeer rogue(loop);
    rogue.Connect(NetOf(*host).serverPort());
    rogue.Hello();
    Pump(1);
    net::RpcMessage forged{1, 0, "Stop", SendMode::Others, 0, {}};
    rogue.Send(forged);
    net::RpcMessage note{1, 0, "Note", SendMode::Others, 0, {Value(std::string("hi"))}};
    rogue.Send(note);
    Journal().clear();
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("Note hi from 3"));
    EXPECT_THAT(LinesOf("C2"), ElementsAre("Note hi from 3"));
}

TEST_F(NetworkTest, MalformedAndMismatchedInputIsDroppedAndLoggedByKind) {
    Host();
    Engine& c1 = Join("C1");
    RawPeer rogue(loop);
    rogue.Connect(NetOf(*host).serverPort());
    rogue.Hello();
    Pump(1);
    Journal().clear();
    log.Clear();
    struct Case {
        net::Bytes bytes;
        std::string logged;
    };
    auto rpc = [](std::uint32_t view, std::string method, Args args) {
        return net::Encode(net::RpcMessage{view, 0, std::move(method), SendMode::All, 0, std::move(args)}).bytes;
    };
    net::Bytes oversized(net::kMaxMessageSize + 8, 0);
    oversized[0] = static_cast<std::uint8_t>(net::MessageKind::Rpc);
    const std::vector<Case> cases = {
        {rpc(999, "Note", {Value(std::string("x"))}), "(unknown view)"},
        {rpc(1, "Note", {Value(5)}), "(arguments do not fit the handler)"},
        {rpc(1, "Note", {}), "(arguments do not fit the handler)"},
        {rpc(1, "Nope", {}), "(unknown method)"},
        // A method callable by name locally, but not marked remote.
        {rpc(1, std::string(NetworkEvents::kConnectedToHost), {}), "(unknown method)"},
        {{6, 1, 0}, "(truncated message)"},
        {{200}, "(unknown message kind)"},
        {oversized, "(message too large)"},
        {net::Encode(net::InstantiateMessage{3 * Network::kInstantiatedViewBase + 1, 0, "../../etc/passwd"}).bytes,
         "(unknown template)"},
        {net::Encode(net::InstantiateMessage{5, 0, "Net/Avatar"}).bytes, "(view id outside the sender's range)"},
        {net::Encode(net::DestroyMessage{1}).bytes, "(sender does not own the view)"},
        {net::Encode(net::StateMessage{1, net::Bytes(4, 0)}).bytes, "(sender does not own the view)"},
        {net::Encode(net::WelcomeMessage{7}).bytes, "(not a message a client sends)"},
    };
    for (const Case& c : cases) {
        rogue.SendBytes(c.bytes);
        Pump(1);
        EXPECT_TRUE(log.Contains(c.logged, LogType::Warning)) << c.logged;
        for (const LogRecord& r : log.Records()) EXPECT_THAT(r.message, ::testing::Not(::testing::HasSubstr("passwd")));
        // Each case in a drop window of its own, where its first drop gets a line.
        for (auto& engine : engines) engine->Step(static_cast<float>(net::DropTally::kWindowSeconds));
        log.Clear();
    }
    EXPECT_THAT(Journal(), IsEmpty());
    // The host is still in business.
    ViewOn(c1, kCore)->RPC("Note", SendMode::Host, {std::string("still")});
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("Note still from 1"));

    // Sending: an argument too large, and no connection at all.
    ViewOn(c1, kCore)->RPC("Note", SendMode::All, {std::string(net::kMaxMessageSize, 'x')});
    EXPECT_TRUE(log.Contains("remote call Note not sent (message too large)", LogType::Error));
    Engine& single = Make("S");
    ViewOn(single, kCore)->RPC("Note", SendMode::All, {std::string("alone")});
    EXPECT_TRUE(log.Contains("remote call Note not sent: no connection", LogType::Warning));
    EXPECT_THAT(LinesOf("S"), IsEmpty());
    EXPECT_TRUE(ViewOn(single, kCore)->isMine());
}

TEST_F(NetworkTest, JoinersAreRefusedWithAReason) {
    Host(1);
    Join("C1");
    Engine& c2 = Make("C2");
    NetOf(c2).Connect("loop", NetOf(*host).serverPort());
    Pump();
    EXPECT_THAT(LinesOf("C2"), ElementsAre("failed ServerFull"));
    EXPECT_FALSE(NetOf(c2).isConnected());
    EXPECT_EQ(NetOf(*host).connectionCount(), 1);

    RawPeer old(loop);
    old.Connect(NetOf(*host).serverPort());
    old.Hello(net::kProtocolVersion + 1);
    Pump();
    auto got = old.Received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<net::RejectMessage>(got[0]).reason, net::RejectReason::Version);
    EXPECT_TRUE(log.Contains("was refused (version)"));

    Engine& c3 = Make("C3");
    NetOf(c3).Connect("loop", 1);  // nobody listens there
    Pump();
    EXPECT_THAT(LinesOf("C3"), ElementsAre("failed ConnectionFailed"));
}

TEST_F(NetworkTest, ALostLinkEndsTheGameOnBothSides) {
    Host();
    Engine& c1 = Join("C1");
    Join("C2");
    Journal().clear();
    loop->SeverListener(NetOf(*host).serverPort());
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("left 1 backlog 0", "left 2 backlog 0"));
    EXPECT_THAT(LinesOf("C1"), ElementsAre("disconnected 1"));
    EXPECT_FALSE(NetOf(c1).isConnected());
    EXPECT_EQ(NetOf(c1).role(), NetworkRole::None);
    // Sending afterwards is a logged no-op.
    ViewOn(c1, kCore)->RPC("Note", SendMode::All, {std::string("late")});
    EXPECT_TRUE(log.Contains("remote call Note not sent: no connection"));
    EXPECT_THAT(LinesOf("C1"), ElementsAre("disconnected 1"));
}

TEST_F(NetworkTest, DispatchWaitsForASceneLoad) {
    testing::TempDir content;
    content.Write("scenes.json", R"(["scenes/match.json"])");
    content.Write("scenes/match.json", R"({"name": "match", "objects": [
        {"name": "ServerCore", "components": [{"class": "NetworkView", "fields": {"viewId": 1}},
                                              {"class": "Recorder"}]}]})");
    contentDir = content.path();
    Host();
    Engine& c1 = Join("C1");
    Journal().clear();
    host->SetAsyncLoadFrames(1);
    host->LoadSceneAsync(0);
    ViewOn(c1, kCore)->RPC("Note", SendMode::Host, {std::string("early")});
    Pump(4);
    // The call waits for the new scene and its scene-loaded steps, and reaches the new object.
    EXPECT_THAT(LinesOf("H"), ElementsAre("scene 0", "Note early from 1"));
    // Held by hand as well.
    Journal().clear();
    NetOf(*host).SetDispatchHeld(true);
    ViewOn(c1, kCore)->RPC("Note", SendMode::Host, {std::string("later")});
    Pump();
    EXPECT_THAT(LinesOf("H"), IsEmpty());
    NetOf(*host).SetDispatchHeld(false);
    Pump(1);
    EXPECT_THAT(LinesOf("H"), ElementsAre("Note later from 1"));
}

TEST_F(NetworkTest, MovementStreamCarriesTheOwnersPose) {
    Host();
    Engine& c1 = Join("C1");
    Engine& c2 = Join("C2");
    GameObject* avatar = NetOf(c1).Instantiate("Net/Avatar", {0, 0, 0}, Quat::Identity(), 1);
    const NetworkViewId id = avatar->GetComponent<NetworkView>()->viewID();
    Pump();
    avatar->transform().SetPosition({3, 1, -2});
    avatar->transform().SetRotation(Quat::Euler(0, 90, 0));
    Pump(10);
    for (Engine* other : {host, &c2}) {
        const Transform& t = ViewOn(*other, id)->transform();
        EXPECT_EQ(t.position(), (Vector3{3, 1, -2}));
        EXPECT_LT(Quat::Angle(t.rotation(), Quat::Euler(0, 90, 0)), 0.05f);
    }
    EXPECT_FALSE(log.Contains("dropped"));
    // A joiner after the avatar stopped gets its pose from the stream's refresh.
    Engine& late = Join("C3");
    ASSERT_NE(ViewOn(late, id), nullptr);
    EXPECT_EQ(ViewOn(late, id)->transform().position(), (Vector3{0, 0, 0}));
    Pump(60);
    EXPECT_EQ(ViewOn(late, id)->transform().position(), (Vector3{3, 1, -2}));
}

TEST_F(NetworkTest, MasterServerListsRegisteredGamesWhileTheirHostsAreLinked) {
    net::MasterServer master(std::make_unique<net::LoopTransport>(loop));
    ASSERT_TRUE(master.Start("", 0));
    auto pumpAll = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            master.Poll();
            Pump(1);
        }
    };
    Host(4);
    NetOf(*host).SetMasterServer("loop", master.port());
    NetOf(*host).RegisterGame("Kelvo153", "Ana's room", "Kelvo15coorporate");
    Engine& seeker = Make("S");
    NetOf(seeker).SetMasterServer("loop", master.port());
    pumpAll(4);
    EXPECT_THAT(LinesOf("H"), ElementsAre("master 0"));
    NetOf(seeker).RequestHostList("Kelvo153");
    NetOf(seeker).RequestHostList("Kelvo15DM3");
    pumpAll(4);
    // The second request (another game type) answered with an empty list.
    EXPECT_THAT(NetOf(seeker).hostList(), IsEmpty());
    NetOf(seeker).RequestHostList("Kelvo153");
    pumpAll(4);
    ASSERT_EQ(NetOf(seeker).hostList().size(), 1u);
    net::HostEntry entry = NetOf(seeker).hostList()[0];
    EXPECT_EQ(entry.gameName, "Ana's room");
    EXPECT_EQ(entry.comment, "Kelvo15coorporate");
    EXPECT_EQ(entry.connectedPlayers, 0);
    EXPECT_EQ(entry.playerLimit, 4);
    EXPECT_EQ(entry.port, NetOf(*host).serverPort());

    // A join updates the count.
    Engine& c1 = Make("C1");
    NetOf(c1).Connect("loop", entry.port);
    pumpAll(4);
    NetOf(seeker).RequestHostList("Kelvo153");
    pumpAll(4);
    EXPECT_EQ(NetOf(seeker).hostList().at(0).connectedPlayers, 1);

    // Bad requests are dropped and logged; the master goes on.
    net::LoopTransport rogue(loop);
    const net::PeerId peer = rogue.Connect("loop", master.port()).value();
    rogue.Send(peer, net::Bytes{37, 0xff, 0xff, 0xff, 0x7f});
    rogue.Send(peer, net::Bytes(net::kMaxMasterRequestSize + 1, 37));
    rogue.Send(peer, net::Encode(net::WelcomeMessage{1}).bytes);
    pumpAll(2);
    EXPECT_TRUE(log.Contains("Master server: request dropped (text too long)"));
    EXPECT_TRUE(log.Contains("Master server: request dropped (message too large)"));
    EXPECT_TRUE(log.Contains("is not a master-server request"));

    // The host's link ends: its entry goes.
    NetOf(*host).SetMasterServer("loop", 1);
    pumpAll(4);
    EXPECT_EQ(master.EntryCount(), 0u);
    NetOf(seeker).ClearHostList();
    NetOf(seeker).RequestHostList("Kelvo153");
    pumpAll(4);
    EXPECT_THAT(NetOf(seeker).hostList(), IsEmpty());
}

// Registers a game of `type` over `link` of `transport`.
void RegisterOver(net::LoopTransport& transport, net::PeerId link, const std::string& type, const std::string& name,
                  std::vector<std::string> claimed = {}) {
    net::HostEntry entry;
    entry.gameType = type;
    entry.gameName = name;
    entry.comment = "Kelvo15DeathMatch";
    entry.port = 25002;
    entry.playerLimit = 9;
    entry.addresses = std::move(claimed);
    transport.Send(link, net::Encode(net::RegisterMessage{entry}).bytes);
}

// What a raw link to the master received: the messages and whether the master closed it.
struct MasterReplies {
    std::vector<net::Message> messages;
    std::size_t bytes = 0;
    bool closed = false;
};
MasterReplies RepliesOn(net::LoopTransport& transport) {
    MasterReplies out;
    std::vector<net::TransportEvent> events;
    transport.Poll(events);
    for (auto& e : events) {
        if (e.kind == net::TransportEvent::Kind::Disconnected) out.closed = true;
        if (e.kind != net::TransportEvent::Kind::Received) continue;
        out.bytes += e.data.size();
        if (auto d = net::Decode(e.data); d.message) out.messages.push_back(*d.message);
    }
    return out;
}

TEST_F(NetworkTest, AFloodedMasterKeepsItsQueueUnderTheCapAndAnswersASecondLink) {
    double now = 0;
    net::MasterServer master(std::make_unique<net::LoopTransport>(loop), [&] { return now; });
    ASSERT_TRUE(master.Start("", 0));
    // 1,000 games of one type, as many from each address as one address may list.
    std::vector<std::unique_ptr<net::LoopTransport>> hosts;
    for (int i = 0; i < 1000; ++i) {
        const int source = i / static_cast<int>(net::MasterServer::kMaxGamesPerAddress);
        hosts.push_back(
            std::make_unique<net::LoopTransport>(loop, fmt::format("10.1.{}.{}", source / 200, source % 200)));
        const net::PeerId link = hosts.back()->Connect("loop", master.port()).value();
        RegisterOver(*hosts.back(), link, "Kelvo15DM1", fmt::format("Room {}", i));
    }
    master.Poll();
    ASSERT_EQ(master.EntryCount(), 1000u);

    // 5,000 requests on one link that reads none of the answers.
    net::LoopTransport flood(loop, "203.0.113.66");
    const net::PeerId floodLink = flood.Connect("loop", master.port()).value();
    const net::Bytes request = net::Encode(net::RequestHostListMessage{"Kelvo15DM1"}).bytes;
    for (int i = 0; i < 5000; ++i) flood.Send(floodLink, request);
    log.Clear();
    master.Poll();

    // A second link is answered: the newest games first, as many as a list holds.
    net::LoopTransport seeker(loop, "198.51.100.1");
    const net::PeerId seekerLink = seeker.Connect("loop", master.port()).value();
    seeker.Send(seekerLink, request);
    master.Poll();
    const MasterReplies got = RepliesOn(seeker);
    ASSERT_EQ(got.messages.size(), 1u);
    const auto& list = std::get<net::HostListMessage>(got.messages[0]).entries;
    ASSERT_EQ(list.size(), net::MasterServer::kMaxListed);
    EXPECT_EQ(list.front().gameName, "Room 999");
    EXPECT_EQ(list.back().gameName, "Room 500");

    // The flooding link holds at most its budget and one list; one request waits, the rest were
    // the same list asked again, logged as a summary.
    EXPECT_LE(master.LargestQueue(), net::MasterServer::kReplyBudget + got.bytes);
    EXPECT_LE(master.WaitingRequests(), 1u);
    EXPECT_LE(log.Count(LogType::Warning), static_cast<std::size_t>(net::DropTally::kLinesPerWindow));
    now += net::DropTally::kWindowSeconds;
    master.Poll();
    EXPECT_TRUE(log.Contains("more requests from 203.0.113.66 dropped"));
    // Once it reads, the waiting answer follows.
    EXPECT_FALSE(RepliesOn(flood).closed);
    master.Poll();
    EXPECT_EQ(master.WaitingRequests(), 0u);
}

TEST_F(NetworkTest, AMasterListsTheObservedAddressFirstAndBoundsEachSource) {
    double now = 0;
    net::MasterServer master(std::make_unique<net::LoopTransport>(loop), [&] { return now; });
    ASSERT_TRUE(master.Start("", 0));
    // A registration that claims another machine's address is listed from where it came.
    net::LoopTransport forger(loop, "198.51.100.7");
    const net::PeerId forgerLink = forger.Connect("loop", master.port()).value();
    RegisterOver(forger, forgerLink, "Kelvo15DM1", "Ana's room", {"203.0.113.9", "198.51.100.7"});
    master.Poll();
    net::LoopTransport seeker(loop, "192.0.2.50");
    const net::PeerId seekerLink = seeker.Connect("loop", master.port()).value();
    seeker.Send(seekerLink, net::Encode(net::RequestHostListMessage{"Kelvo15DM1"}).bytes);
    master.Poll();
    MasterReplies got = RepliesOn(seeker);
    ASSERT_EQ(got.messages.size(), 1u);
    const auto& list = std::get<net::HostListMessage>(got.messages[0]).entries;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_THAT(list[0].addresses, ElementsAre("198.51.100.7", "203.0.113.9"));

    // Games and links per source address.
    std::vector<std::unique_ptr<net::LoopTransport>> more;
    std::vector<net::PeerId> links;
    for (std::size_t i = 0; i < net::MasterServer::kMaxLinksPerAddress; ++i) {
        more.push_back(std::make_unique<net::LoopTransport>(loop, "198.51.100.7"));
        links.push_back(more.back()->Connect("loop", master.port()).value());
    }
    for (std::size_t i = 0; i < net::MasterServer::kMaxGamesPerAddress; ++i)
        RegisterOver(*more[i], links[i], "Kelvo15DM1", fmt::format("More {}", i));
    master.Poll();
    EXPECT_EQ(master.EntryCount(), net::MasterServer::kMaxGamesPerAddress);
    const MasterReplies refused = RepliesOn(*more[net::MasterServer::kMaxGamesPerAddress - 1]);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(std::get<net::RegistrationFailedMessage>(refused.messages[0]).reason, net::RegistrationFailure::NoServer);
    // The forger's link and the others make one more link than an address may have: the last
    // was closed at once.
    EXPECT_TRUE(RepliesOn(*more.back()).closed);
    EXPECT_FALSE(RepliesOn(*more.front()).closed);

    // A link that has registered nothing goes once it has been idle; a registered one stays.
    now += net::MasterServer::kIdleLinkSeconds + 1;
    master.Poll();
    EXPECT_TRUE(RepliesOn(seeker).closed);
    EXPECT_FALSE(RepliesOn(forger).closed);
    EXPECT_EQ(master.EntryCount(), net::MasterServer::kMaxGamesPerAddress);
}

TEST_F(NetworkTest, AHostIsListedAgainWhenTheMasterServerComesBack) {
    auto master = std::make_unique<net::MasterServer>(std::make_unique<net::LoopTransport>(loop));
    ASSERT_TRUE(master->Start("", 0));
    const std::uint16_t port = master->port();
    auto pumpAll = [&](int frames, float dt) {
        for (int i = 0; i < frames; ++i) {
            if (master) master->Poll();
            for (auto& engine : engines) engine->Step(dt);
        }
    };
    Host(4);
    NetOf(*host).SetMasterServer("loop", port);
    NetOf(*host).RegisterGame("Kelvo153", "Ana's room", "Kelvo15coorporate");
    pumpAll(4, 0.02f);
    ASSERT_EQ(master->EntryCount(), 1u);
    EXPECT_TRUE(NetOf(*host).registrationId());

    master.reset();
    pumpAll(2, 0.02f);
    EXPECT_FALSE(NetOf(*host).registrationId());
    master = std::make_unique<net::MasterServer>(std::make_unique<net::LoopTransport>(loop));
    ASSERT_TRUE(master->Start("", port));
    pumpAll(static_cast<int>(Network::kMasterRetrySeconds) + 2, 1.0f);
    EXPECT_EQ(master->EntryCount(), 1u);
    EXPECT_TRUE(NetOf(*host).registrationId());
    EXPECT_THAT(LinesOf("H"), ElementsAre("master 0", "master 0"));
}

TEST_F(NetworkTest, TheHostChecksAClientsCallBeforeItRelaysItAndItsAnswersFollowTheCall) {
    Host();
    Engine& c1 = Join("C1");
    Join("C2");
    Journal().clear();
    ViewOn(c1, kCore)->RPC("Refuse", SendMode::Others, {std::string("lie")});
    ViewOn(c1, kCore)->RPC("Echo", SendMode::Others, {std::string("x")});
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("Refuse lie from 1", "Echo x from 1"));
    // The refused call went no further; the echo's answer came after the echo itself.
    EXPECT_THAT(LinesOf("C2"), ElementsAre("Echo x from 1", "Note echo of x from 0"));
    EXPECT_TRUE(log.Contains("message from player 1 dropped (refused by its handler: a test refusal)"));

    // A text that the message's rule bounds is cut, never inside a character, before it goes on.
    RemoteRules::Declare({{"Note", SenderCheck::TextLimit, 0, 3}});
    Journal().clear();
    ViewOn(c1, kCore)->RPC("Note", SendMode::Others,
                           {std::string("ab\xC3\xA9"
                                        "def")});
    Pump();
    EXPECT_THAT(LinesOf("C2"), ElementsAre("Note ab\xC3\xA9 from 1"));
    EXPECT_EQ(CutText("ab\xC3\xA9"
                      "def",
                      2),
              "ab");
    EXPECT_EQ(CutText("abc", 5), "abc");
}

TEST_F(NetworkTest, SilentLinksLoseTheirSlotsAtTheGreetingDeadline) {
    Host(1);
    // Links that never greet, from as many addresses as the game has slots (the one connection
    // and the spare ones).
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (std::size_t i = 0; i < 1 + Network::kMaxUngreetedPerAddress + 1; ++i) {
        silent.push_back(std::make_unique<RawPeer>(loop, fmt::format("192.0.2.{}", i + 1)));
        silent.back()->Connect(NetOf(*host).serverPort());
    }
    Pump(2);
    Engine& early = Make("E");
    NetOf(early).Connect("loop", NetOf(*host).serverPort());
    Pump(2);
    EXPECT_THAT(LinesOf("E"), ElementsAre("failed ConnectionFailed"));
    // Past the deadline the silent ones are gone, and a joiner is welcomed.
    for (int i = 0; i < 3; ++i) host->Step(static_cast<float>(Network::kGreetingSeconds) / 2);
    EXPECT_TRUE(log.Contains("message from a joiner at 192.0.2.1 dropped (no greeting in time)"));
    Engine& joiner = Join("J");
    EXPECT_TRUE(NetOf(joiner).isConnected());
    EXPECT_EQ(NetOf(*host).connectionCount(), 1);

    // From one address, only a few may wait to greet at once; the next is closed at once.
    Host(4);
    std::vector<std::unique_ptr<RawPeer>> crowd;
    for (std::size_t i = 0; i <= Network::kMaxUngreetedPerAddress; ++i) {
        crowd.push_back(std::make_unique<RawPeer>(loop, "198.51.100.9"));
        crowd.back()->Connect(NetOf(*host).serverPort());
    }
    Pump(1);
    EXPECT_TRUE(log.Contains("dropped (too many joiners from one address waiting to greet)"));
    EXPECT_TRUE(crowd.back()->Closed());
    EXPECT_FALSE(crowd.front()->Closed());
}

TEST_F(NetworkTest, AClientsBufferedCallsAndObjectsAreBoundedAndALeaversObjectsGoWithoutAView) {
    Host();
    Engine& c1 = Join("C1");
    Engine& c2 = Join("C2");
    // A flood of buffered calls: the sender's share is kept, the rest is only relayed (or dropped
    // past the rate), and the log holds a summary, not a line each.
    log.Clear();
    for (int i = 0; i < 5000; ++i) ViewOn(c1, kCore)->RPC("Note", SendMode::OthersBuffered, {std::string("f")});
    Pump();
    EXPECT_EQ(NetOf(*host).backlogSize(), Network::kMaxBufferedCallsPerSender);
    EXPECT_LE(log.Count(LogType::Warning), static_cast<std::size_t>(net::DropTally::kLinesPerWindow));
    for (int i = 0; i < 2; ++i) host->Step(static_cast<float>(net::DropTally::kWindowSeconds));
    EXPECT_TRUE(log.Contains("more messages from player 1 dropped"));

    // A client makes at most a few objects; one without a view goes with its maker.
    Journal().clear();
    GameObject* plain = NetOf(c1).Instantiate("Net/Plain", {0, 0, 0}, Quat::Identity(), 1);
    ASSERT_NE(plain, nullptr);
    NetOf(c1).Instantiate("Net/Avatar", {1, 0, 0}, Quat::Identity(), 1);
    NetOf(c1).Instantiate("Net/Avatar", {2, 0, 0}, Quat::Identity(), 1);
    Pump();
    auto count = [](Engine& e, std::string_view name) {
        int n = 0;
        for (const auto& object : e.scene().objects()) n += object->name().starts_with(name);
        return n;
    };
    EXPECT_EQ(count(*host, "Plain"), 1);
    EXPECT_EQ(count(c2, "Plain"), 1);
    EXPECT_EQ(count(*host, "Avatar"), 1);
    EXPECT_TRUE(log.Contains("(more objects than a client makes)"));
    NetOf(c1).Disconnect();
    Pump();
    EXPECT_EQ(count(*host, "Plain"), 0);
    EXPECT_EQ(count(c2, "Plain"), 0);
    Engine& late = Join("C3");
    Pump();
    EXPECT_EQ(count(late, "Plain"), 0);
    EXPECT_EQ(count(late, "Avatar"), 0);

    // The templates a client may make are the game's to say.
    NetOf(*host).SetClientTemplates([](std::string_view path) { return path == "Net/Avatar"; });
    NetOf(late).Instantiate("Net/Announced", {0, 0, 0}, Quat::Identity(), 1);
    Pump();
    EXPECT_EQ(count(*host, "Announced"), 0);
    EXPECT_TRUE(log.Contains("(a template clients do not make)"));
}

TEST_F(NetworkTest, AnAnswerForOneMachineReachesItAlone) {
    Host();
    Engine& c1 = Join("C1");
    Join("C2");
    Journal().clear();
    NetOf(*host).RpcTo(NetOf(c1).player(), kCore, "Note", {std::string("yours")});
    NetOf(*host).RpcTo(NetOf(*host).player(), kCore, "Note", {std::string("mine")});
    NetOf(c1).RpcTo(NetworkPlayer{2}, kCore, "Note", {std::string("no")});
    Pump();
    EXPECT_THAT(LinesOf("H"), ElementsAre("Note mine from 0"));
    EXPECT_THAT(LinesOf("C1"), ElementsAre("Note yours from 0"));
    EXPECT_THAT(LinesOf("C2"), IsEmpty());
    EXPECT_TRUE(log.Contains("only the hosting machine answers one machine", LogType::Warning));
}

TEST_F(NetworkTest, AThrowingHandlerEndsOnlyItselfAndTheCurrentMessageIsRestored) {
    Host();
    Engine& c1 = Join("C1");
    RemoteRules::Clear();
    Journal().clear();
    // A handler that throws what is no standard exception.
    GameObject* core = host->scene().Find("ServerCore");
    core->AddComponent("NetThrower");
    ViewOn(c1, kCore)->RPC("Note", SendMode::Host, {std::string("boom")});
    Pump();
    EXPECT_TRUE(log.Contains("not a standard exception (in remote call Note)", LogType::Exception));
    // The recorder beside it still heard the call, and no call is current after it.
    EXPECT_THAT(LinesOf("H"), ElementsAre("Note boom from 1"));
    EXPECT_EQ(NetOf(*host).currentMessage(), nullptr);
}

TEST_F(NetworkTest, RemoteCallsOverEnetOnLoopback) {
    Host(4, true);
    ASSERT_NE(NetOf(*host).serverPort(), 0);
    Engine& c1 = Join("C1", true);
    ASSERT_TRUE(NetOf(c1).isConnected());
    Engine& c2 = Join("C2", true);
    ASSERT_TRUE(NetOf(c2).isConnected());
    Journal().clear();
    ViewOn(c1, kCore)->RPC("Note", SendMode::All, {std::string("zzzzz")});
    ViewOn(c1, kCore)->RPC("Note", SendMode::Others, {std::string(200000, 'q')});
    ASSERT_TRUE(PumpUntil([] { return LinesOf("C2").size() == 2; }));
    EXPECT_EQ(LinesOf("C2")[0], "Note zzzzz from 1");
    EXPECT_EQ(LinesOf("C2")[1].size(), std::string("Note  from 1").size() + 200000);
    EXPECT_THAT(LinesOf("H")[0], "Note zzzzz from 1");

    NetOf(c2).Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return NetOf(*host).connectionCount() == 1; }));
    EXPECT_EQ(LinesOf("H").back(), "left 2 backlog 0");
}

}  // namespace
}  // namespace grell::nettest
