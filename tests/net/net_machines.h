#pragma once
// Machines of a hosted game in one process over the in-process loop: each has the "ServerCore"
// object (scene view 1: ServerControl, PlayerDatabase, CommunicationWindow) and a match manager
// tagged "manager" (a QuietManager) beside a Probe that records what the network code asks of the manager.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match/game_manager.h"
#include "net/player_database.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/net/network.h"

namespace grell::nettest {

// Records every manager operation called by name, with its arguments, on its machine.
class Probe : public Component {
    GRELL_COMPONENT(Probe)
public:
    std::vector<std::string> calls;
    // What the roster held for the leaver when the manager heard of it.
    std::vector<std::string> discAtDisconnect;
    void Note(const std::string& what) { calls.push_back(what); }
    int Count(const std::string& what) const;

    void ServerAllowedJoin(NetworkPlayer n);
    void SetDMPanel() { Note("SetDMPanel"); }
    void SetTeamMembers() { Note("SetTeamMembers"); }
    void PlayerArrived(const std::string& id) { Note("PlayerArrived(" + id + ")"); }
    void MakeTrophyInfoButtons(int id);
    void RemoveTrophyInfoButtons(int id);
    void DataReceivedFromServerOnJoin() { Note("DataReceivedFromServerOnJoin"); }
    void StartMyTDMTimer() { Note("StartMyTDMTimer"); }
    void InitializeServer() { Note("InitializeServer"); }
    void JustEnteredRoomOnJoin() { Note("JustEnteredRoomOnJoin"); }
    void PlayerDisconnected(NetworkPlayer player);
    void StopGameOverNetwork() { Note("StopGameOverNetwork"); }
    void RestartDMGameOverNetwork() { Note("RestartDMGameOverNetwork"); }
    void SendMessageToOthers(const std::string& m) { Note("SendMessageToOthers(" + m + ")"); }
    void AttachLootToPlayerWhoPicked(const std::string& a, const std::string& c) {
        Note("Attach(" + a + "," + c + ")");
    }
    void DecideLootPickUp(const std::string& a, const std::string& c) { Note("Decide(" + a + "," + c + ")"); }
    void AssasinSpecialOverNetwork(const std::string& a, bool on);
    void ReciveAllActiveSupplements(const std::string& text) { Note("Supplements(" + text + ")"); }
    void TurnOffSupplementOverNetwork(int id);
};

// The match manager with its network-facing operations silenced, so that these tests see the
// network code alone (the Probe beside it records what it is asked); the match's own tests drive
// the real operations.
class QuietManager : public GameManager {
    GRELL_COMPONENT(QuietManager)
public:
    void Quiet() {}
    void QuietPlayer(NetworkPlayer) {}
    void QuietText(const std::string&) {}
    void QuietPair(const std::string&, const std::string&) {}
};

// Records the notes it receives, for buffered-call order.
class Ledger : public Component {
    GRELL_COMPONENT(Ledger)
public:
    std::vector<std::string> notes;
    void Note(const std::string& text) { notes.push_back(text); }
};

class NetMachines : public ::testing::Test {
protected:
    NetMachines();
    ~NetMachines() override;

    Engine& Make(const std::string& name);
    Engine& Host(int connections = 8);
    Engine& Join(const std::string& name);
    void Pump(int frames = 4);
    bool PumpUntil(const std::function<bool()>& done, int cap = 2000);

    Network& NetOf(Engine& e) { return Network::Of(e); }
    PlayerDatabase& Db(Engine& e);
    ServerControl& Control(Engine& e);
    Probe& ProbeOf(Engine& e);
    GameManager& ManagerOf(Engine& e);
    Engine& ByName(const std::string& name);
    NetworkView& CoreView(Engine& e);
    // The roster as (player, view id, name, team) texts in a stable order, for comparing machines.
    std::vector<std::string> RosterOf(Engine& e);

    // What each machine is made with (a fixture that needs the game's content sets its folder).
    EngineOptions options;
    std::shared_ptr<net::LoopNetwork> loop = std::make_shared<net::LoopNetwork>();
    std::vector<std::unique_ptr<Engine>> engines;
    std::vector<std::string> names;
    Engine* host = nullptr;
    LogRecorder log;
};

}  // namespace grell::nettest
