#pragma once
// The hosting component of the multiplayer game, on the persistent "ServerCore" object (with its
// network view, PlayerDatabase and CommunicationWindow): it finds the master server at start (the
// public IP-echo service, then the server locator), searches, hosts and joins games for the menu,
// runs the after-load steps of a match scene, answers the network's connection events, and carries
// the match-wide relays (clock, hunter clock, match end and restart, chat, loot, invisibility,
// bombs, supplements).
//
// The menu hears of search results by name (`TeamFromGlobalRooms`, `JoinTeam(int)`,
// `AddRoomToListLocal(int)` on the menu manager; the int is the entry's index in `offeredRooms`)
// and through the events below.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue_records.h"
#include "net/match_relays.h"
#include "platform/base/event.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/net/wire.h"

namespace grell {

class CommunicationWindow;
class GameManager;
class NetworkView;

// The master-server names of hosted games.
namespace ServerNames {
// GAME_NAME + "5" + table, or GAME_NAME + "5DM" + table in deathmatch.
std::string PublicGameType(int table, bool deathmatch);
// GAME_NAME + "5coorporate", or GAME_NAME + "5DeathMatch"; a hunting game (Constants::HUNTER)
// adds "Hunter", so a joiner runs the host's mode.
std::string PublicComment(bool deathmatch, bool hunter = false);
std::string GameName(std::string_view playerName);  // + "'s room"
struct GameMode {
    bool deathmatch = false;
    int table = 0;
    bool hunter = false;
    friend bool operator==(const GameMode&, const GameMode&) = default;
};
// The mode and table of a listed public game (from its comment and game type), or of a password
// game (both from its comment, which says nothing of hunting); none when the texts do not have
// the form.
std::optional<GameMode> ParsePublic(std::string_view gameType, std::string_view comment);
std::optional<GameMode> ParsePassword(std::string_view comment);
}  // namespace ServerNames

// The server locator's answer: the master server's host and port.
struct LocatorAnswer {
    std::string host;
    int port = 0;
    friend bool operator==(const LocatorAnswer&, const LocatorAnswer&) = default;
};
// A JSON object with "Name", "ServerUrl" and "ServerPort"; none when it is not one, a key is
// missing, the port is no decimal integer in 1..65535 or the host is empty.
std::optional<LocatorAnswer> ReadLocatorReply(std::string_view body);
// The IP-echo reply trimmed, when it is an IPv4 or IPv6 address literal.
std::optional<std::string> ReadIpEchoReply(std::string_view body);

class ServerControl : public Component {
    GRELL_COMPONENT(ServerControl)
public:
    static constexpr int kMaxConnectTries = 4;
    static constexpr float kGlobalSearchFallbackSeconds = 5.0f;

    std::string myIpAdress;
    Ref<Component> dFGUIManager;  // the menu manager
    Ref<GameManager> gameManager;
    std::optional<net::HostEntry> roomHostData;
    std::string multiplayerWorldID = "talvikVR";
    Ref<CommunicationWindow> chat;
    int numberOfTries = 0;
    bool roomGlobalDelayPassed = false;
    bool roomLocalDelayPassed = false;
    int port = 25001;
    std::string masterIpAddress;
    int natFacilitatorPort = 0;  // carried: connections are direct
    bool alreadyAwaked = false;
    bool canConnect = false;
    // The entries last offered to the menu, which names them by index.
    std::vector<net::HostEntry> offeredRooms;
    // Why the last hosting did not start (the network's reason); empty when it did.
    std::string hostingProblem;
    // The address of the current connection attempt (the listed ones are tried in turn).
    std::string connectingTo;

    // What the menu hears (also sent by name to the menu manager).
    Event<> teamFromGlobalRooms;
    Event<int> joinTeam;            // index in offeredRooms
    Event<int> addRoomToListLocal;  // index in offeredRooms
    // A connection attempt failed: the address tried and the ConnectError.
    Event<std::string, int> joinAttemptFailed;

    // The match manager's loot and supplements as the host answers a joiner, and what a joiner
    // does with the hunter clock's loot table (the match manager sets these).
    std::function<std::vector<MatchRelays::LootState>()> lootsForJoiner;
    std::function<void(const std::vector<MatchRelays::LootState>&)> setLootsFromServer;
    std::function<std::vector<SupplementHelper>()> allSupplementsDroppedEver;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnSceneLoaded(int sceneIndex) override;
    void OnApplicationPause(bool paused) override;

    // --- master server discovery ---
    void ResetIP();
    Routine GetMyIp();
    Routine SetUpMasterServer();
    Routine GeoLocation();

    // --- searching, hosting and joining ---
    void GetActiveRoomsGlobal(int tableNum);
    void CreateGlobalRoomCoopAfterDelay();
    void GetActiveRoomsLocal(const std::string& password);
    void ProcessHostList();
    void CreateOrJoinRoom(const std::vector<net::HostEntry>& hosts);
    void CreateRoomGlobal(const std::string& playerName, int maxPlayers, int tableNumber);
    void CreateRoomLocal(const std::string& password, const std::string& playerName, int maxPlayers, int tableNumber);
    void SetHostData(const net::HostEntry& hData) { roomHostData = hData; }
    void TryToConnect();
    void ShowChat();
    bool DestroyCtrl();

    // --- network events ---
    void OnConnectFailed(int error);
    void OnMasterServerNotice(int notice);
    void OnMasterServerUnreachable(int error);
    void OnConnectedToHost();
    void OnDisconnectedFromHost(int cause);
    void OnPlayerLeft(NetworkPlayer player);

    // --- match relays: sending operations ---
    void GetServerTime();
    void StopGameServer();
    void RestartDMGameOverNetworkServer();
    void SendMessageToOthersServer(const std::string& message);
    // A pick-up of the local player: the hosting machine decides it; a client asks it.
    void CallGameManagerLoot(const std::string& id, const std::string& parentViewID);
    // The hosting machine's decision, to the others.
    void AnnounceLootCarrier(const std::string& id, const std::string& parentViewID);
    void CallAssasinSpecialToOthers(const std::string& id, bool active);
    void CallSetBombOn(const std::string& bombData, const std::string& netId);
    void GetAllActiveSupplements();
    void CallTurnSupplementOverNetwork(int id);
    void GetActiveLoot() {}

    // --- match relays: remote procedures ---
    void ServerTime();
    void ServerTimeHunter();
    void ReturnedTimeFromServer(float serverTime);
    void ReturnedTimeToHunterFromServer(const std::string& serverData);
    void StopGameOverNetwork();
    void RestartDMGameOverNetwork();
    void SendMessageToOthers(const std::string& message);
    // On the hosting machine a client's pick-up request; on a client the host's decision.
    void GMLootTestFunction(const std::string& id, const std::string& parentViewID, const MessageInfo& info);
    void CallAssasinSpecialToOthersNetwork(const std::string& id, bool active);
    void SetBombOnNetwork(const std::string& bombData, const std::string& netId);
    void GiveMeAllSupplements();
    void SendActiveSupplementToOthers(const std::string& response);
    void TurnOffSupplementOverNetwork(int id);

private:
    NetworkView* View() const;
    GameManager* Manager();
    void CallManager(std::string_view method, const Args& args = {});
    void CallMenu(std::string_view method, const Args& args = {});
    // Answers the machine whose question is being handled, and it alone.
    void AnswerAsker(std::string_view method, const Args& args);
    void LeaveToMenu();
    bool sceneLoadedHandler_ = false;
    bool visitedMatch_ = false;
};

}  // namespace grell
