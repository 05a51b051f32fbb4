/*
 * Runs several engines inside one test process, joined by a single loop network, and records which
 * manager operations the network code calls by name. Make builds a machine and loads its match
 * scene; Host and Join build on it and then open or reach a game. Nothing moves between machines
 * until Pump or PumpUntil steps them. Host has to come before Join, because Join reads the port
 * from the machine Host stored. The lookup helpers expect the tagged objects to be in the scene
 * still, so they suit a machine that has not gone back to the menu.
 */
#include "net_machines.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"

namespace grell::nettest {

// Compares whole notes, arguments included: after a call noted as "ServerAllowedJoin(3)", asking
// for "ServerAllowedJoin" counts 0.
int Probe::Count(const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
}

void Probe::ServerAllowedJoin(NetworkPlayer n) {
    Note(fmt::format("ServerAllowedJoin({})", n.index));
}
void Probe::MakeTrophyInfoButtons(int id) {
    Note(fmt::format("MakeTrophyInfoButtons({})", id));
}
void Probe::RemoveTrophyInfoButtons(int id) {
    Note(fmt::format("RemoveTrophyInfoButtons({})", id));
}
// Copies the leaver's view ids at the moment of the call, since the roster may drop them right
// after. With no ServerCore or no database the value from an earlier call stays.
void Probe::PlayerDisconnected(NetworkPlayer player) {
    Note(fmt::format("PlayerDisconnected({})", player.index));
    if (auto* core = engine().scene().FindWithTag("ServerCore"))
        if (auto* db = core->GetComponent<PlayerDatabase>()) discAtDisconnect = db->GetAllDiscPlayers(player);
}
// The note is shorter than the method name, and a bool prints as a word: "Assasin(5,true)". Tests
// must count that text.
void Probe::AssasinSpecialOverNetwork(const std::string& a, bool on) {
    Note(fmt::format("Assasin({},{})", a, on));
}
void Probe::TurnOffSupplementOverNetwork(int id) {
    Note(fmt::format("TurnOffSupplement({})", id));
}

// The strings are the names callers use, so renaming a method here without its callers leaves the
// call unrecorded.
GRELL_REGISTER(Probe, Component) {
    b.Method("ServerAllowedJoin", &Probe::ServerAllowedJoin);
    b.Method("SetDMPanel", &Probe::SetDMPanel);
    b.Method("SetTeamMembers", &Probe::SetTeamMembers);
    b.Method("PlayerArrived", &Probe::PlayerArrived);
    b.Method("MakeTrophyInfoButtons", &Probe::MakeTrophyInfoButtons);
    b.Method("RemoveTrophyInfoButtons", &Probe::RemoveTrophyInfoButtons);
    b.Method("DataReceivedFromServerOnJoin", &Probe::DataReceivedFromServerOnJoin);
    b.Method("StartMyTDMTimer", &Probe::StartMyTDMTimer);
    b.Method("InitializeServer", &Probe::InitializeServer);
    b.Method("JustEnteredRoomOnJoin", &Probe::JustEnteredRoomOnJoin);
    b.Method("PlayerDisconnected", &Probe::PlayerDisconnected);
    b.Method("StopGameOverNetwork", &Probe::StopGameOverNetwork);
    b.Method("RestartDMGameOverNetwork", &Probe::RestartDMGameOverNetwork);
    b.Method("SendMessageToOthers", &Probe::SendMessageToOthers);
    b.Method("AttachLootToPlayerWhoPicked", &Probe::AttachLootToPlayerWhoPicked);
    b.Method("DecideLootPickUp", &Probe::DecideLootPickUp);
    b.Method("AssasinSpecialOverNetwork", &Probe::AssasinSpecialOverNetwork);
    b.Method("ReciveAllActiveSupplements", &Probe::ReciveAllActiveSupplements);
    b.Method("TurnOffSupplementOverNetwork", &Probe::TurnOffSupplementOverNetwork);
}

// Names are grouped by parameter list, and each handler takes the same arguments as the Probe
// method of that name. A name moved to another group would be bound to a handler of the wrong
// shape.
GRELL_REGISTER(QuietManager, GameManager) {
    for (const char* name : {"JustEnteredRoomOnJoin", "InitializeServer", "StartMyTDMTimer", "StopGameOverNetwork",
                             "RestartDMGameOverNetwork", "SetTeamMembers"})
        b.Method(name, &QuietManager::Quiet);
    for (const char* name : {"ServerAllowedJoin", "PlayerDisconnected"}) b.Method(name, &QuietManager::QuietPlayer);
    for (const char* name : {"PlayerArrived", "SendMessageToOthers"}) b.Method(name, &QuietManager::QuietText);
    for (const char* name : {"AttachLootToPlayerWhoPicked", "DecideLootPickUp"})
        b.Method(name, &QuietManager::QuietPair);
}

GRELL_REGISTER(Ledger, Component) {
    b.Method("Note", &Ledger::Note).Remote();
}

NetMachines::NetMachines() = default;

// Destroys the newest machine first. Doing it in the body also matters: log is declared after
// engines, so member destruction alone would end the log while the engines were still alive.
NetMachines::~NetMachines() {
    while (!engines.empty()) engines.pop_back();
}

// engines and names grow together, one entry each, because ByName pairs them by index. The scope
// ends on return, so a caller that needs this engine current opens its own.
Engine& NetMachines::Make(const std::string& name) {
    engines.push_back(std::make_unique<Engine>(options));
    Engine& engine = *engines.back();
    names.push_back(name);
    Engine::Scope scope(engine);
    // Sharing one loop object is what lets the machines reach one another.
    Network::Of(engine).UseBackend<LoopNetworkBackend>(loop);
    engine.resources().Add("Net/Avatar", std::make_shared<Template>(Json::parse(R"({"name": "Avatar",
        "components": [{"class": "NetworkView"}, {"class": "MovementUpdate"}]})")));
    engine.resources().Add("Net/Marked", std::make_shared<Template>(Json::parse(R"({"name": "Marked",
        "components": [{"class": "NetworkView"}, {"class": "Ledger"}]})")));
    // Parsed once and reused. The ServerCore view has the same id, 1, on each machine loaded from
    // it.
    static const Json scene = Json::parse(R"({"name": "match", "objects": [
        {"name": "ServerCore", "tag": "ServerCore", "components": [
            {"class": "NetworkView", "fields": {"viewId": 1}}, {"class": "ServerControl"},
            {"class": "PlayerDatabase"}, {"class": "CommunicationWindow"}]},
        {"name": "Manager", "tag": "manager", "components": [{"class": "QuietManager"}, {"class": "Probe"}]}]})");
    engine.LoadSceneFromData(scene, 1);
    return engine;
}

// The stored pointer stays valid as more machines are added, because the vector holds unique_ptrs
// and the engines themselves do not move.
Engine& NetMachines::Host(int connections) {
    host = &Make("H");
    EXPECT_TRUE(NetOf(*host).StartHosting(connections, 0, false));
    return *host;
}

Engine& NetMachines::Join(const std::string& name) {
    Engine& client = Make(name);
    EXPECT_TRUE(NetOf(client).Connect("127.0.0.1", NetOf(*host).serverPort()));
    // Connecting needs frames on both sides, so the whole set is stepped, host included. A failed
    // expectation does not stop here; the unconnected client is still returned.
    EXPECT_TRUE(PumpUntil([&] { return NetOf(client).isConnected(); }));
    return client;
}

void NetMachines::Pump(int frames) {
    for (int i = 0; i < frames; ++i)
        for (auto& engine : engines) engine->Step(0.02f);
}

// Tests the condition before the first frame, so one that already holds costs no steps. The
// default cap of 2000 frames is 40 simulated seconds.
bool NetMachines::PumpUntil(const std::function<bool()>& done, int cap) {
    for (int i = 0; i < cap; ++i) {
        if (done()) return true;
        Pump(1);
    }
    // The loop ends on a pump, so the result of the last frame still has to be looked at.
    return done();
}

PlayerDatabase& NetMachines::Db(Engine& e) {
    return *e.scene().FindWithTag("ServerCore")->GetComponent<PlayerDatabase>();
}
ServerControl& NetMachines::Control(Engine& e) {
    return *e.scene().FindWithTag("ServerCore")->GetComponent<ServerControl>();
}
Probe& NetMachines::ProbeOf(Engine& e) {
    return *e.scene().FindWithTag("manager")->GetComponent<Probe>();
}
GameManager& NetMachines::ManagerOf(Engine& e) {
    return *e.scene().FindWithTag("manager")->GetComponent<GameManager>();
}
NetworkView& NetMachines::CoreView(Engine& e) {
    return *e.scene().FindWithTag("ServerCore")->GetComponent<NetworkView>();
}

// A record without an avatar shows "-", as in "3 - Ann 1". Sorting is by text, so player 10 comes
// before player 2; that is enough for comparing two machines.
std::vector<std::string> NetMachines::RosterOf(Engine& e) {
    std::vector<std::string> out;
    for (const auto& r : Db(e).PlayerList)
        out.push_back(
            fmt::format("{} {} {} {}", r.networkPlayer, r.networkViewID.value_or("-"), r.playerName, r.playerTeam));
    std::sort(out.begin(), out.end());
    return out;
}

// Returns the first match, so machines sharing a name cannot be told apart here.
Engine& NetMachines::ByName(const std::string& name) {
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return *engines[i];
    throw std::runtime_error("no machine " + name);
}

}  // namespace grell::nettest
