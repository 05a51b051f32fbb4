/*
 * Runs several networked engines in one process and gathers what happens on them into one shared
 * journal. Make names an engine, gives it a backend and loads the ServerCore scene; Host and Join
 * then open or enter a game, and Pump steps the engines so that messages flow. Test components
 * turn remote calls and network events into Note lines, which LinesOf filters by machine. The
 * journal and the name table are static and outlive a fixture, so they are emptied between tests.
 * Host comes before Join, which reads the host's port.
 */
#include "net_fixture.h"

#include <fmt/format.h>

#include <map>

#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"

namespace grell::nettest {
namespace {

std::map<const Engine*, std::string>& MachineNames() {
    static std::map<const Engine*, std::string> names;
    return names;
}

// Empty when no message is being handled, so a remote call reads "Note m from 1" and a local event
// plain "connected".
std::string SenderText(const Component& c) {
    const MessageInfo* info = Network::Of(c.engine()).currentMessage();
    return info ? fmt::format(" from {}", info->sender.index) : std::string();
}

// Records remote calls and network events on its machine.
class Recorder : public Component {
    GRELL_COMPONENT(Recorder)
public:
    // Registered as "Note" below; a member function of that name would hide the free function Note
    // called here.
    void Said(const std::string& text) { Note(*this, "Note " + text + SenderText(*this)); }
    void Team(int team) { Note(*this, fmt::format("Team {}{}", team, SenderText(*this))); }
    void Claim(NetworkPlayer player, const std::string& text) {
        Note(*this, fmt::format("Claim {} {}{}", player.index, text, SenderText(*this)));
    }
    void Stop() { Note(*this, "Stop" + SenderText(*this)); }
    // A handler that finds the call false: the hosting machine relays nothing of it.
    void Refuse(const std::string& text) {
        // Noted before the refusal, so the journal shows that the handler ran even though the call
        // goes no further.
        Note(*this, "Refuse " + text + SenderText(*this));
        Network::Of(engine()).RefuseCurrent("a test refusal");
    }
    // A handler that answers at once: on the host, its answer follows the relayed call.
    void Echo(const std::string& text) {
        Note(*this, "Echo " + text + SenderText(*this));
        Network& net = Network::Of(engine());
        // Without this check, clients that got the relayed Echo would send answers of their own.
        if (net.isHost())
            gameObject().GetComponent<NetworkView>()->RPC("Note", net::SendMode::Others, {"echo of " + text});
    }
    void Connected() { Note(*this, "connected"); }
    void Failed(int error) { Note(*this, fmt::format("failed {}", ConnectErrorName(error))); }
    void Disconnected(int cause) { Note(*this, fmt::format("disconnected {}", cause)); }
    void Joined(NetworkPlayer p) { Note(*this, fmt::format("joined {}", p.index)); }
    void Left(NetworkPlayer p) {
        // The backlog is read at the moment of the event, which shows whether the leaver's
        // buffered calls were already gone.
        Note(*this, fmt::format("left {} backlog {}", p.index, Network::Of(engine()).backlogSize()));
    }
    void Master(int notice) { Note(*this, fmt::format("master {}", notice)); }
    void OnSceneLoaded(int index) override { Note(*this, fmt::format("scene {}", index)); }
};
GRELL_REGISTER(Recorder, Component) {
    b.Method("Note", &Recorder::Said).Remote();
    b.Method("Team", &Recorder::Team).Remote();
    b.Method("Claim", &Recorder::Claim).Remote();
    b.Method("Stop", &Recorder::Stop).Remote();
    b.Method("Refuse", &Recorder::Refuse).Remote();
    b.Method("Echo", &Recorder::Echo).Remote();
    // The events below lack Remote: they can be called by name locally, but a peer's call to one
    // is dropped as an unknown method.
    b.Method(std::string(NetworkEvents::kConnectedToHost), &Recorder::Connected);
    b.Method(std::string(NetworkEvents::kConnectFailed), &Recorder::Failed);
    b.Method(std::string(NetworkEvents::kDisconnectedFromHost), &Recorder::Disconnected);
    b.Method(std::string(NetworkEvents::kPlayerJoined), &Recorder::Joined);
    b.Method(std::string(NetworkEvents::kPlayerLeft), &Recorder::Left);
    b.Method(std::string(NetworkEvents::kMasterServerNotice), &Recorder::Master);
}

// An avatar's pose on the movement stream.
class Mover : public Component {
    GRELL_COMPONENT(Mover)
public:
    void Awake() override {
        auto* view = gameObject().GetComponent<NetworkView>();
        // The view keeps a lambda holding `this`, so the Mover has to live as long as the view may
        // call it. The object needs a NetworkView, as there is no null check.
        view->serialise = [this](net::StateStream& s) {
            // One function serves both directions: when writing, the current pose goes out; when
            // reading, p and q are overwritten. Their order is the stream's format.
            Vector3 p = transform().position();
            Quaternion q = transform().rotation();
            s.Serialize(p);
            s.Serialize(q);
            // A failed read leaves the pose as it was instead of applying half of it.
            if (!s.isWriting() && s.ok()) {
                transform().SetPosition(p);
                transform().SetRotation(q);
            }
        };
    }
};
GRELL_REGISTER(Mover, Component) {}

// Announces itself from its enable step, as a replicated character does.
class Announcer : public Component {
    GRELL_COMPONENT(Announcer)
public:
    void OnEnable() override {
        auto* view = gameObject().GetComponent<NetworkView>();
        // The copies on other machines run this step too; isMine keeps them from announcing the
        // same object again.
        if (view && view->isMine()) view->RPC("Note", net::SendMode::Others, {std::string("born")});
    }
};
GRELL_REGISTER(Announcer, Component) {}

const Json& ServerCoreScene() {
    static const Json scene = Json::parse(R"({"name": "match", "objects": [
        {"name": "ServerCore", "components": [
            {"class": "NetworkView", "fields": {"viewId": 1}},
            {"class": "Recorder"}]}]})");
    return scene;
}

}  // namespace

std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

void Note(const Component& c, const std::string& what) {
    auto it = MachineNames().find(&c.engine());
    Journal().push_back((it == MachineNames().end() ? "?" : it->second) + ":" + what);
}

std::vector<std::string> LinesOf(const std::string& machine) {
    std::vector<std::string> out;
    // The colon is part of the prefix, so "C1" does not match lines of "C10".
    const std::string prefix = machine + ":";
    for (const std::string& line : Journal())
        if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
    return out;
}

NetMachines::NetMachines() {
    Journal().clear();
}

NetMachines::~NetMachines() {
    while (!engines.empty()) Remove(*engines.back());
    // Rules are shared by the whole process; left in place, they would govern the next test.
    RemoteRules::Clear();
    Journal().clear();
}

// The returned reference survives later calls, because the vector holds pointers and its growth
// does not move the engines. With ENet, `address` is unused.
Engine& NetMachines::Make(const std::string& name, bool enet, const std::string& address) {
    engines.push_back(std::make_unique<Engine>(EngineOptions{contentDir}));
    Engine& engine = *engines.back();
    names.push_back(name);
    // Must precede the scene load: otherwise the Recorder's line would read "?:scene 1" and the
    // erase at the end would miss it.
    MachineNames()[&engine] = name;
    Network& net = Network::Of(engine);
    if (enet) {
        net.UseBackend<EnetNetworkBackend>();
        net.SetBindAddress("127.0.0.1");
    } else {
        net.UseBackend<LoopNetworkBackend>(loop, address);
    }
    engine.resources().Add("Net/Avatar", std::make_shared<Template>(Json::parse(R"({"name": "Avatar", "components": [
        {"class": "NetworkView"}, {"class": "Recorder"}, {"class": "Mover"}]})")));
    engine.resources().Add("Net/Announced", std::make_shared<Template>(Json::parse(R"({"name": "Announced",
        "components": [{"class": "NetworkView"}, {"class": "Recorder"}, {"class": "Announcer"}]})")));
    // An object without a network view.
    engine.resources().Add("Net/Plain", std::make_shared<Template>(Json::parse(R"({"name": "Plain",
        "components": [{"class": "Recorder"}]})")));
    engine.LoadSceneFromData(ServerCoreScene(), 1);
    std::erase_if(Journal(), [&](const std::string& line) { return line == name + ":scene 1"; });
    return engine;
}

Engine& NetMachines::Host(int connections, bool enet) {
    host = &Make("H", enet);
    // A second call moves `host` to a new machine, also named "H"; the earlier one stays in
    // `engines` and is still pumped.
    EXPECT_TRUE(NetOf(*host).StartHosting(connections, 0, false));
    return *host;
}

Engine& NetMachines::Join(const std::string& name, bool enet) {
    Engine& client = Make(name, enet);
    EXPECT_TRUE(NetOf(client).Connect("127.0.0.1", NetOf(*host).serverPort()));
    // The other machines are stepped as well while this waits. Running into the cap is not
    // reported, so a test that depends on the link checks isConnected itself.
    PumpUntil([&] { return NetOf(client).isConnected(); });
    return client;
}

void NetMachines::Pump(int frames) {
    for (int i = 0; i < frames; ++i)
        for (auto& engine : engines) engine->Step(0.02f);
}

bool NetMachines::PumpUntil(const std::function<bool()>& done, int cap) {
    for (int i = 0; i < cap; ++i) {
        // Checked before stepping, so a condition that already holds costs no frame; the check
        // after the loop catches what the last step brought.
        if (done()) return true;
        Pump(1);
    }
    return done();
}

void NetMachines::Remove(Engine& engine) {
    for (std::size_t i = 0; i < engines.size(); ++i) {
        if (engines[i].get() != &engine) continue;
        // The name goes before the engine does, so no dead pointer stays in the table; anything
        // noted during the engine's destruction is filed under "?".
        MachineNames().erase(&engine);
        if (host == &engine) host = nullptr;
        // `engines` and `names` run in parallel, so both lose the same index. The caller's
        // reference is dead from here on.
        engines.erase(engines.begin() + static_cast<std::ptrdiff_t>(i));
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

}  // namespace grell::nettest
