/*
 * Takes a machine into a networked match and relays small match messages between machines once it
 * is there. At start a chain of routines looks up the machine's internet address, asks a locator
 * service for a master server and then raises canConnect. A search raises one of two flags, which
 * ProcessHostList reads when a host list arrives. Joining walks the addresses in roomHostData
 * through TryToConnect, which the failure events call again until the tries run out. The match
 * relays send a remote call whose handler on the receiving machine passes the values to the match
 * manager, mostly by message name. The object outlives scene loads, so hosting begun in the menu
 * carries on in the match scene, and the ways back to the menu destroy it explicitly.
 */
#include "net/server_control.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "net/communication_window.h"
#include "net/message_set.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/http/http.h"
#include "platform/http/url.h"
#include "platform/net/network.h"
#include "platform/services/device.h"
#include "toolkit/camera_audio.h"

namespace grell {
namespace {

constexpr std::string_view kLogTag = "server";
// The end of a hunting game's comment.
constexpr const char* kHunterMark = "Hunter";

// Name and version are joined without a separator. Game types and comments both start with this
// text, and the parsers below insist on it.
std::string Prefix() {
    return std::string(Constants::GAME_NAME) + std::to_string(Constants::GAME_VERSION);
}

// Accepts nothing but decimal digits after the prefix, so signs and spaces are refused before
// parsing. With prefix "P", "P12" gives 12, while "P", "P-1" and "PDM1" give nothing.
std::optional<int> TableAfter(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = text.substr(prefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return TryParseInt(digits);
}

}  // namespace

// --- names --------------------------------------------------------------------------------------

namespace ServerNames {

// Searching and hosting must build the same text: GetActiveRoomsGlobal asks for this type and
// CreateRoomGlobal registers under it. With P for the prefix, table 3 is "P3", or "PDM3" in
// deathmatch.
std::string PublicGameType(int table, bool deathmatch) {
    return Prefix() + (deathmatch ? "DM" : "") + std::to_string(table);
}

// The hunter mark has to come last, because ParsePublic strips it from the end before comparing
// what is left.
std::string PublicComment(bool deathmatch, bool hunter) {
    return Prefix() + (deathmatch ? "DeathMatch" : "coorporate") + (hunter ? kHunterMark : "");
}

std::string GameName(std::string_view playerName) {
    return std::string(playerName) + "'s room";
}

// The mode comes from the comment and the table from the game type, and the two must agree. "PDM3"
// with "PDeathMatchHunter" loses the mark, matches the deathmatch comment and gives deathmatch,
// table 3, hunter. "PDM3" with any other comment is read as cooperative, and "DM3" then fails the
// digit test, so the result is empty.
std::optional<GameMode> ParsePublic(std::string_view gameType, std::string_view comment) {
    const bool hunter = comment.ends_with(kHunterMark);
    if (hunter) comment.remove_suffix(std::string_view(kHunterMark).size());
    const bool dm = comment == PublicComment(true);
    auto table = TableAfter(gameType, dm ? Prefix() + "DM" : Prefix());
    if (!table) return std::nullopt;
    return GameMode{dm, *table, hunter};
}

// Password games register the password as their game type, so mode and table travel in the comment
// instead, in the PublicGameType form that CreateRoomLocal writes. That form has no hunter mark,
// so hunter is left at its default here.
std::optional<GameMode> ParsePassword(std::string_view comment) {
    if (auto table = TableAfter(comment, Prefix() + "DM")) return GameMode{true, *table};
    if (auto table = TableAfter(comment, Prefix())) return GameMode{false, *table};
    return std::nullopt;
}

}  // namespace ServerNames

// --- replies from the web -----------------------------------------------------------------------

std::optional<LocatorAnswer> ReadLocatorReply(std::string_view body) {
    auto parsed = ParseJson(body);
    // Text that is not JSON, or JSON whose top level is not an object, counts as no answer, and
    // GeoLocation then goes back to the default master server.
    if (!parsed || !parsed.value().is_object()) return std::nullopt;
    const Json& reply = parsed.value();
    const Json* name = Find(reply, "Name");
    const Json* url = Find(reply, "ServerUrl");
    const Json* portValue = Find(reply, "ServerPort");
    if (!name || !url || !portValue) return std::nullopt;
    LocatorAnswer answer;
    // A null address passes this step with the host still empty and is refused by the empty check
    // further down. Any other value that is not text ends the reading here.
    if (url->is_string()) {
        answer.host = std::string(Trim(url->get<std::string>()));
    } else if (!url->is_null()) {
        return std::nullopt;
    }
    // The port may arrive as an integer or as text. A value of another type, or text that does not
    // parse, leaves this empty and the reply is refused.
    std::optional<int> portNumber;
    if (portValue->is_string()) portNumber = TryParseInt(Trim(portValue->get<std::string>()));
    if (portValue->is_number_integer()) portNumber = AsInt(*portValue);
    // The range matters because the port is later cast to 16 bits, where 65537 would silently turn
    // into 1.
    if (!portNumber || *portNumber < 1 || *portNumber > 65535) return std::nullopt;
    // A master host must be a plain host name or address literal.
    if (answer.host.empty() || answer.host.find_first_of(" /?#@\\\t\r\n") != std::string::npos) return std::nullopt;
    answer.port = *portNumber;
    return answer;
}

std::optional<std::string> ReadIpEchoReply(std::string_view body) {
    const std::string text(Trim(body));
    // The longest written form of an IPv6 address has 45 characters, so longer text, such as an
    // error page, is turned away before parsing.
    if (text.empty() || text.size() > 45) return std::nullopt;
    unsigned char buffer[16];
    // inet_pton serves only as a syntax check; the binary result is dropped and the trimmed text
    // returned. The 16 byte buffer fits the larger IPv6 form.
    if (inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1) return text;
    return std::nullopt;
}

// --- the component ------------------------------------------------------------------------------

NetworkView* ServerControl::View() const {
    return gameObject().GetComponent<NetworkView>();
}

// Looks the manager up by tag on first need and keeps the reference. Code that tests gameManager
// directly sees only a manager already bound, and OnSceneLoaded takes an empty reference as the
// sign that its start steps are still to be done.
GameManager* ServerControl::Manager() {
    if (GameManager* known = gameManager.Get()) return known;
    if (GameObject* tagged = engine().scene().FindWithTag(NetNames::kManagerTag))
        gameManager = tagged->GetComponent<GameManager>();
    return gameManager.Get();
}

// Goes by message name to the manager's game object. Without a manager the call is dropped
// silently, and a message nobody there handles is no error.
void ServerControl::CallManager(std::string_view method, const Args& args) {
    if (GameManager* manager = Manager())
        manager->gameObject().SendMessage(method, args, SendOptions::DontRequireReceiver);
}

void ServerControl::CallMenu(std::string_view method, const Args& args) {
    if (Component* menu = dFGUIManager.Get()) menu->Call(method, args);
}

void ServerControl::Awake() {
    DeclareMessageRules();
    // Which character copies are this machine's: those whose network view is ours. The cameras
    // and ears of the others are switched off (CameraAudio); without this answer the local
    // player's own were, in every networked match.
    CameraAudio::belongsToThisMachine.Of(engine()) = [](const GameObject& object) {
        // An object for which no view is found is not counted as this machine's.
        const NetworkView* view = object.GetComponentInParent<NetworkView>();
        return view && view->isMine();
    };
    Scene& scene = engine().scene();
    // Scene 0 is the menu, the one LeaveToMenu loads. There the menu component is looked up by its
    // registered name; in a match scene the match manager is bound instead.
    if (engine().activeSceneIndex() <= 0) {
        for (const auto& object : scene.objects())
            if (Component* menu = object->GetComponent("DfManager")) {
                dFGUIManager = menu;
                break;
            }
    } else {
        // When this finds a manager, OnSceneLoaded sees the reference set and leaves out its host
        // or connect step.
        gameManager = scene.FindObjectOfType<GameManager>();
    }
    engine().clock().SetTargetFrameRate(60);
    chat = gameObject().GetComponent<CommunicationWindow>();
    if (CommunicationWindow* window = chat.Get()) window->SetEnabled(false);
    canConnect = false;
    // Hosting, or the choice of a room, happens before the match scene is loaded, and
    // OnSceneLoaded has to find that state on this same object afterwards.
    scene.KeepAcrossLoads(gameObject());
    if (alreadyAwaked) return;
    alreadyAwaked = true;
    // The defaults go in before the lookup begins, so a master server is set even when the device
    // is offline and no lookup runs.
    ResetIP();
    if (Device::Of(engine()).internetReachability() != InternetReachability::NotReachable)
        StartRoutine(NetNames::kGetMyIp);
}

void ServerControl::OnEnable() {
    Display::Of(engine()).SetSleepTimeout(Display::kNeverSleep);
    // The scene-loaded handler goes with the enabled state, so switching the object off and on
    // again (the menu's survival panel does) keeps the after-load steps.
    sceneLoadedHandler_ = true;
}

// While the flag is down OnSceneLoaded returns at once, so a scene load neither connects nor
// destroys this object.
void ServerControl::OnDisable() {
    sceneLoadedHandler_ = false;
}

// Restores the built-in master server and hands it to the network layer at once. It is both the
// starting state and the way back when GeoLocation gets no usable answer.
void ServerControl::ResetIP() {
    port = Constants::MASTER_SERVER_PORT;
    masterIpAddress = Constants::MASTER_SERVER_HOST;
    natFacilitatorPort = Constants::kNatFacilitatorPort;
    Network::Of(engine()).SetMasterServer(masterIpAddress, static_cast<std::uint16_t>(port));
}

// A failed lookup leaves myIpAdress as it was and does not stop the chain: SetUpMasterServer
// starts in every case, so canConnect is still raised in the end.
Routine ServerControl::GetMyIp() {
    auto request = Http::Of(engine()).Get(Constants::IP_ECHO_URL, {0, "IP echo"});
    co_await request;
    if (!request->ok()) {
        Log::Error("There is an error when trying to get Ip Adress", kLogTag);
    } else if (auto ip = ReadIpEchoReply(request->body)) {
        myIpAdress = *ip;
    } else {
        Log::Error("There is an error when trying to get Ip Adress", kLogTag);
    }
    StartRoutine(NetNames::kSetUpMasterServer);
}

Routine ServerControl::SetUpMasterServer() {
    co_await GeoLocation();
    // By now masterIpAddress and port hold either the locator's answer or the defaults ResetIP put
    // back, so the pair belongs together.
    Network::Of(engine()).SetMasterServer(masterIpAddress, static_cast<std::uint16_t>(port));
    natFacilitatorPort = Constants::kNatFacilitatorPort;
    // Raised last, so code that waits for it finds the master server already set.
    canConnect = true;
}

Routine ServerControl::GeoLocation() {
    // The key travels in the path; the log only ever names the service.
    const std::string url = Constants::URL_GET_SERVER + EscapeQueryValue(myIpAdress) + Constants::SERVER_USER_AND_KEY;
    auto request = Http::Of(engine()).Get(url, {0, "server locator"});
    co_await request;
    if (!request->ok()) {
        Log::Error("GeoLocation url error", kLogTag);
        ResetIP();
        co_return;
    }
    // Host and port are replaced only together, from a reply that passed every check, so a
    // half-read answer never mixes with the defaults.
    auto answer = ReadLocatorReply(request->body);
    if (!answer) {
        Log::Error("GeoLocation catch url error", kLogTag);
        ResetIP();
        co_return;
    }
    masterIpAddress = answer->host;
    port = answer->port;
}

// --- searching, hosting, joining ----------------------------------------------------------------

void ServerControl::GetActiveRoomsGlobal(int tableNum) {
    // Deathmatch and cooperative games of the same table have different types, so a search lists
    // only games of the current mode.
    multiplayerWorldID = ServerNames::PublicGameType(tableNum, Constants::DEATHMACH.Of(engine()));
    Network::Of(engine()).RequestHostList(multiplayerWorldID);
    // One flag up and the other down tells ProcessHostList which kind of search the arriving list
    // belongs to.
    roomGlobalDelayPassed = true;
    roomLocalDelayPassed = false;
    // An empty list is ignored by ProcessHostList, so this timer is what ends a search that finds
    // nothing. CreateOrJoinRoom cancels it once a list with entries arrives.
    Invoke(NetNames::kCreateGlobalRoomCoopAfterDelay, kGlobalSearchFallbackSeconds);
}

// Creates no room itself; it reports that the search found none. The flag goes down first, so a
// list arriving late cannot start a join on top of that report.
void ServerControl::CreateGlobalRoomCoopAfterDelay() {
    roomGlobalDelayPassed = false;
    teamFromGlobalRooms.Raise();
    CallMenu(NetNames::kDfTeamFromGlobalRooms);
}

void ServerControl::GetActiveRoomsLocal(const std::string& password) {
    // The password is the game type, so only games registered under exactly this text are listed.
    // Every one of them is offered to the player, unlike the global search, which picks one.
    multiplayerWorldID = password;
    Network::Of(engine()).RequestHostList(password);
    roomGlobalDelayPassed = false;
    roomLocalDelayPassed = true;
}

void ServerControl::ProcessHostList() {
    Network& net = Network::Of(engine());
    if (roomGlobalDelayPassed && !net.hostList().empty()) {
        // Copied before the clear, since hostList is the network layer's own list and
        // CreateOrJoinRoom still needs the entries.
        const std::vector<net::HostEntry> hosts = net.hostList();
        net.ClearHostList();
        // Lowered before joining, so a second host list cannot start another join.
        roomGlobalDelayPassed = false;
        CreateOrJoinRoom(hosts);
    }
    if (roomLocalDelayPassed && !net.hostList().empty()) {
        // Stored before the events are raised, because they carry only an index into offeredRooms.
        offeredRooms = net.hostList();
        for (int i = 0; i < static_cast<int>(offeredRooms.size()); ++i) {
            addRoomToListLocal.Raise(i);
            CallMenu(NetNames::kDfAddRoomToListLocal, {i});
        }
        net.ClearHostList();
        roomLocalDelayPassed = false;
    }
}

// Takes the first room with a free place, in list order: 4 of 4 players is passed over, 3 of 4 is
// taken. The timer is cancelled first, or it would report an empty search after a room had been
// chosen. If all are full, the same report as the timer's is made.
void ServerControl::CreateOrJoinRoom(const std::vector<net::HostEntry>& hosts) {
    CancelInvoke(NetNames::kCreateGlobalRoomCoopAfterDelay);
    for (const net::HostEntry& entry : hosts) {
        if (entry.connectedPlayers >= entry.playerLimit) continue;
        // The list is cut down to the chosen room so that index 0, sent just below, names it.
        offeredRooms = {entry};
        joinTeam.Raise(0);
        CallMenu(NetNames::kDfJoinTeam, {0});
        return;
    }
    teamFromGlobalRooms.Raise();
    CallMenu(NetNames::kDfTeamFromGlobalRooms);
}

void ServerControl::CreateRoomGlobal(const std::string& playerName, int maxPlayers, int tableNumber) {
    // With both flags down, a host list still on its way can no longer trigger a join while this
    // machine is hosting.
    roomGlobalDelayPassed = false;
    roomLocalDelayPassed = false;
    const bool dm = Constants::DEATHMACH.Of(engine());
    const std::string comment = ServerNames::PublicComment(dm, Constants::HUNTER.Of(engine()));
    multiplayerWorldID = ServerNames::PublicGameType(tableNumber, dm);
    Network& net = Network::Of(engine());
    hostingProblem.clear();
    // The limit counts connections and the host is not one of them, so a game for 4 players allows
    // 3.
    if (Status hosted = net.StartHosting(maxPlayers - 1, static_cast<std::uint16_t>(port), Network::UseNat());
        !hosted) {
        // The reason stays in hostingProblem until the next attempt clears it. Returning here
        // keeps a game that is not running from being registered.
        hostingProblem = hosted.error();
        Log::Error("Server: the game could not be hosted: " + hostingProblem, kLogTag);
        return;
    }
    net.RegisterGame(multiplayerWorldID, ServerNames::GameName(playerName), comment);
}

void ServerControl::CreateRoomLocal(const std::string& password, const std::string& playerName, int maxPlayers,
                                    int tableNumber) {
    // The text that is the game type of a public game serves as the comment here, which is what
    // ParsePassword reads back. The password takes the place of the type, so a joiner finds the
    // game by searching for it.
    const std::string comment = ServerNames::PublicGameType(tableNumber, Constants::DEATHMACH.Of(engine()));
    multiplayerWorldID = password;
    Network& net = Network::Of(engine());
    hostingProblem.clear();
    if (Status hosted = net.StartHosting(maxPlayers - 1, static_cast<std::uint16_t>(port), Network::UseNat());
        !hosted) {
        hostingProblem = hosted.error();
        Log::Error("Server: the game could not be hosted: " + hostingProblem, kLogTag);
        return;
    }
    net.RegisterGame(multiplayerWorldID, ServerNames::GameName(playerName), comment);
}

void ServerControl::TryToConnect() {
    // Two addresses are tried in the order first, second, first, second, and the fifth call goes
    // to the menu. Six addresses get one try each, and 100 are cut to 64 tries.
    const std::size_t addresses = roomHostData ? roomHostData->addresses.size() : 0;
    // At least the usual four attempts, and at least one at each listed address, in list order.
    const int tries = std::max(kMaxConnectTries, static_cast<int>(std::min<std::size_t>(addresses, 64)));
    // Testing for no addresses here, which covers a missing room as well, also keeps the remainder
    // below from dividing by zero.
    if (numberOfTries >= tries || addresses == 0) {
        LeaveToMenu();
        return;
    }
    connectingTo = roomHostData->addresses[static_cast<std::size_t>(numberOfTries) % addresses];
    // Counted before Connect, so a failure reported from inside that call already moves on to the
    // next address.
    ++numberOfTries;
    // A refused start is reported through OnConnectFailed, which makes the next attempt.
    Network::Of(engine()).Connect(connectingTo, roomHostData->port);
}

// Because the object is kept across loads, loading the menu would not remove it; it has to be
// destroyed here to make way for the menu scene's own.
void ServerControl::LeaveToMenu() {
    Destroy(&gameObject());
    engine().LoadScene(0);
}

void ServerControl::ShowChat() {
    if (CommunicationWindow* window = chat.Get()) window->SetEnabled(true);
}

// Unlike LeaveToMenu this closes the network and loads no scene, so the caller decides where to go
// next.
bool ServerControl::DestroyCtrl() {
    Destroy(&gameObject());
    Network::Of(engine()).Disconnect();
    return true;
}

void ServerControl::OnSceneLoaded(int sceneIndex) {
    if (!sceneLoadedHandler_) return;
    if (sceneIndex > 0) {
        visitedMatch_ = true;
        // A single-player match has no network (the menu normally removes this object first).
        if (Constants::IS_SINGLE_PLAYER.Of(engine())) return;
        // An empty reference means the start steps have not run for this match. Hosting began in
        // the menu, so isHost already tells the roles apart; a client connects only now, since
        // OnConnectedToHost needs the match manager to exist.
        if (!gameManager.Get()) {
            Manager();
            if (Network::Of(engine()).isHost()) {
                CallManager(NetNames::kGmInitializeServer);
            } else {
                // Tries used up on an earlier room must not shorten this one.
                numberOfTries = 0;
                TryToConnect();
            }
        }
        GunDefinition::DefaultStats();
        return;
    }
    // Back from a match: the menu scene's own server-core object takes over.
    if (visitedMatch_ && !dFGUIManager.Get()) Destroy(&gameObject());
}

void ServerControl::OnApplicationPause(bool paused) {
    GameManager* manager = gameManager.Get();
    // Only going to the background during a match counts; resuming, the menu and an open shop
    // leave the connection alone.
    if (!manager || !paused || manager->inShop) return;
    Network& net = Network::Of(engine());
    // Read before disconnecting, since the role may be gone once the connection is closed.
    const bool host = net.isHost();
    net.Disconnect();
    // A client hears the closed connection; the host ends its game the same way itself.
    if (host) LeaveToMenu();
}

// --- network events -----------------------------------------------------------------------------

void ServerControl::OnConnectFailed(int error) {
    if (error == static_cast<int>(ConnectError::NatPunchthroughFailed)) {
        Log::Info(" NATPunchthroughFailed", kLogTag);
    } else {
        Log::Info("nije NATPunchthroughFailed ali je failed to connect!!! ", kLogTag);
    }
    // Raised before the next try, because TryToConnect overwrites connectingTo with another
    // address.
    joinAttemptFailed.Raise(connectingTo, error);
    // A full game, or one of another version, answers the same at every address and attempt.
    if (error == static_cast<int>(ConnectError::ServerFull) ||
        error == static_cast<int>(ConnectError::VersionMismatch)) {
        LeaveToMenu();
        return;
    }
    TryToConnect();
}

void ServerControl::OnMasterServerNotice(int notice) {
    // A registration needs nothing more and a host list goes on to ProcessHostList. Every other
    // notice is treated as a failure of the current step.
    switch (static_cast<MasterServerNotice>(notice)) {
        case MasterServerNotice::Registered: return;
        case MasterServerNotice::HostListArrived: ProcessHostList(); return;
        default: break;
    }
    Log::Info("OnMasterServerEvent failed to connect!!! ", kLogTag);
    Network& net = Network::Of(engine());
    if (net.isHost()) {
        // A hosting machine has no game to connect to: it stops hosting and goes back to the menu.
        Log::Error("Server: the game could not be registered with the master server; hosting stopped", kLogTag);
        net.Disconnect();
        LeaveToMenu();
        return;
    }
    // If no room has been chosen, TryToConnect finds no addresses and goes back to the menu.
    TryToConnect();
}

// Only logged: a global search under way is still ended by its own timer.
void ServerControl::OnMasterServerUnreachable(int error) {
    Log::Info("Could not connect to master server: " + std::string(ConnectErrorName(error)), kLogTag);
}

void ServerControl::OnConnectedToHost() {
    if (!Manager()) {
        Log::Info("i dalje nema gameManagera", kLogTag);
        return;
    }
    // The manager hears of the join before the clock is asked for, so its own entry steps are
    // started first.
    CallManager(NetNames::kGmJustEnteredRoomOnJoin);
    GetServerTime();
}

void ServerControl::OnDisconnectedFromHost(int) {
    LeaveToMenu();
}

void ServerControl::OnPlayerLeft(NetworkPlayer player) {
    Network& net = Network::Of(engine());
    if (!net.isHost()) return;
    // Buffered calls are replayed to later joiners, so those of the leaver are removed along with
    // its objects. The manager is told last, when both are gone.
    net.RemoveBufferedCalls(player);
    net.DestroyPlayerObjects(player);
    if (gameManager.Get()) CallManager(NetNames::kGmPlayerDisconnected, {player});
    Log::Info("diskonektovan player", kLogTag);
}

// --- match relays -------------------------------------------------------------------------------

void ServerControl::GetServerTime() {
    // The host owns the match clock and starts it directly. A client asks for it, and its timer
    // starts only when the answer arrives in one of the two handlers below. A hunting match uses
    // its own request because the answer also carries the loot.
    if (Network::Of(engine()).isHost()) {
        CallManager(NetNames::kGmStartMyTDMTimer);
        return;
    }
    if (NetworkView* view = View())
        view->RPC(Constants::HUNTER.Of(engine()) ? NetNames::kServerTimeHunter : NetNames::kServerTime,
                  net::SendMode::Host);
}

// Has to run while the request is being handled, because the asker is read from the message in
// progress. Called outside one, it sends the answer to all other machines.
void ServerControl::AnswerAsker(std::string_view method, const Args& args) {
    NetworkView* view = View();
    if (!view) return;
    Network& net = Network::Of(engine());
    // The asker alone acts on the answer, so only the asker gets it.
    if (const MessageInfo* asked = net.currentMessage()) {
        net.RpcTo(asked->sender, view->viewID(), method, args);
    } else {
        view->RPC(method, net::SendMode::Others, args);
    }
}

void ServerControl::ServerTime() {
    if (!Network::Of(engine()).isHost()) return;
    GameManager* manager = Manager();
    AnswerAsker(NetNames::kReturnedTimeFromServer, {manager ? manager->tdmTimer : -1.0f});
}

void ServerControl::ReturnedTimeFromServer(float serverTime) {
    GameManager* manager = Manager();
    if (!manager) return;
    // Stored before the start message, so the timer starts from the host's value.
    manager->tdmTimer = serverTime;
    CallManager(NetNames::kGmStartMyTDMTimer);
}

void ServerControl::ServerTimeHunter() {
    if (!Network::Of(engine()).isHost()) return;
    GameManager* manager = Manager();
    // Clock and loot travel as one text. With no loot source set the list is empty, and the asker
    // still gets its clock.
    const std::string text = MatchRelays::WriteHunterClock(
        manager ? manager->tdmTimer : -1.0f, lootsForJoiner ? lootsForJoiner() : std::vector<MatchRelays::LootState>{});
    AnswerAsker(NetNames::kReturnedTimeToHunterFromServer, {text});
}

void ServerControl::ReturnedTimeToHunterFromServer(const std::string& serverData) {
    // Unreadable text is dropped as a whole: neither loot nor clock is applied, and the timer is
    // not started by this answer.
    auto clock = MatchRelays::ReadHunterClock(serverData);
    if (!clock) {
        Log::Error("Server: an unreadable hunter clock was dropped", kLogTag);
        return;
    }
    // The match manager takes the loot state of its own join (an empty one included) once.
    if (setLootsFromServer) setLootsFromServer(clock->entries);
    GameManager* manager = Manager();
    if (!manager) return;
    manager->tdmTimer = clock->globalTime;
    CallManager(NetNames::kGmStartMyTDMTimer);
}

// Sent to the others only, so the calling machine has to stop its own match itself. The restart
// and chat relays below work the same way.
void ServerControl::StopGameServer() {
    if (NetworkView* view = View()) view->RPC(NetNames::kStopGameOverNetwork, net::SendMode::Others);
}

void ServerControl::StopGameOverNetwork() {
    CallManager(NetNames::kGmStopGameOverNetwork);
}

void ServerControl::RestartDMGameOverNetworkServer() {
    if (NetworkView* view = View()) view->RPC(NetNames::kRestartDMGameOverNetwork, net::SendMode::Others);
}

void ServerControl::RestartDMGameOverNetwork() {
    CallManager(NetNames::kGmRestartDMGameOverNetwork);
}

void ServerControl::SendMessageToOthersServer(const std::string& message) {
    if (NetworkView* view = View()) view->RPC(NetNames::kSendMessageToOthers, net::SendMode::Others, {message});
}

// Cleaned on arrival rather than only when sent, because the text was written on another machine.
void ServerControl::SendMessageToOthers(const std::string& message) {
    CallManager(NetNames::kGmSendMessageToOthers, {MatchRelays::SanitiseChatLine(message)});
}

void ServerControl::CallGameManagerLoot(const std::string& id, const std::string& parentViewID) {
    // The hosting machine decides who carries a loot, so two players reaching it at once agree.
    if (Network::Of(engine()).isHost()) {
        CallManager(NetNames::kGmDecideLootPickUp, {id, parentViewID});
        return;
    }
    if (NetworkView* view = View()) view->RPC(NetNames::kGMLootTestFunction, net::SendMode::Host, {id, parentViewID});
}

// Tells the other machines the decision through the remote call clients also use for their
// requests. The sender is left out and has to attach the loot itself.
void ServerControl::AnnounceLootCarrier(const std::string& id, const std::string& parentViewID) {
    if (NetworkView* view = View()) view->RPC(NetNames::kGMLootTestFunction, net::SendMode::Others, {id, parentViewID});
}

// One remote call with two meanings, told apart by the receiver's role. On the host it is a
// request to be decided; on a client it is a decision to apply, accepted only from player 0, the
// host.
void ServerControl::GMLootTestFunction(const std::string& id, const std::string& parentViewID,
                                       const MessageInfo& info) {
    if (Network::Of(engine()).isHost()) {
        CallManager(NetNames::kGmDecideLootPickUp, {id, parentViewID});
        return;
    }
    // A client applies the hosting machine's decisions only.
    if (info.sender.index != 0) {
        Log::Warning("Server: a loot pick-up that did not come from the host was dropped", kLogTag);
        return;
    }
    CallManager(NetNames::kGmAttachLootToPlayerWhoPicked, {id, parentViewID});
}

// Sent to all, so the calling machine gets the effect through the same handler as the rest, unlike
// the relays that go to the others only.
void ServerControl::CallAssasinSpecialToOthers(const std::string& id, bool active) {
    if (NetworkView* view = View())
        view->RPC(NetNames::kCallAssasinSpecialToOthersNetwork, net::SendMode::All, {id, active});
}

void ServerControl::CallAssasinSpecialToOthersNetwork(const std::string& id, bool active) {
    CallManager(NetNames::kGmAssasinSpecialOverNetwork, {id, active});
}

void ServerControl::CallSetBombOn(const std::string& bombData, const std::string& netId) {
    if (NetworkView* view = View()) view->RPC(NetNames::kSetBombOnNetwork, net::SendMode::Others, {bombData, netId});
}

void ServerControl::SetBombOnNetwork(const std::string& bombData, const std::string& netId) {
    // The first pool on an active object takes the bomb and the search stops, so the bomb is set
    // once. Pools on inactive objects are passed over, and with none found the call has no effect.
    for (const auto& object : engine().scene().objects()) {
        if (!object->activeInHierarchy()) continue;
        if (Component* pool = object->GetComponent("BombPool")) {
            pool->Call(NetNames::kBombPoolSetBombOn, {bombData, netId});
            return;
        }
    }
}

void ServerControl::GetAllActiveSupplements() {
    if (NetworkView* view = View()) view->RPC(NetNames::kGiveMeAllSupplements, net::SendMode::Host);
}

// With no source set an empty list is still sent, so the asker gets an answer either way.
void ServerControl::GiveMeAllSupplements() {
    if (!Network::Of(engine()).isHost()) return;
    const std::string text = MatchRelays::WriteSupplements(allSupplementsDroppedEver ? allSupplementsDroppedEver()
                                                                                     : std::vector<SupplementHelper>{});
    AnswerAsker(NetNames::kSendActiveSupplementToOthers, {text});
}

// The text is handed on unread; taking it apart is left to the manager.
void ServerControl::SendActiveSupplementToOthers(const std::string& response) {
    CallManager(NetNames::kGmReciveAllActiveSupplements, {response});
}

void ServerControl::CallTurnSupplementOverNetwork(int id) {
    if (NetworkView* view = View()) view->RPC(NetNames::kTurnOffSupplementOverNetwork, net::SendMode::Others, {id});
}

void ServerControl::TurnOffSupplementOverNetwork(int id) {
    CallManager(NetNames::kGmTurnOffSupplementOverNetwork, {id});
}

// Invoke, StartRoutine, network events and remote calls find methods by the names registered here,
// so a name must match the one used at the call. GeoLocation needs no entry because
// SetUpMasterServer awaits it directly.
GRELL_REGISTER(ServerControl, Component) {
    namespace N = NetNames;
    b.Field("port", &ServerControl::port);
    b.Method(std::string(N::kGetMyIp), &ServerControl::GetMyIp);
    b.Method(std::string(N::kSetUpMasterServer), &ServerControl::SetUpMasterServer);
    b.Method(std::string(N::kCreateGlobalRoomCoopAfterDelay), &ServerControl::CreateGlobalRoomCoopAfterDelay);
    b.Method("GetActiveRoomsGlobal", &ServerControl::GetActiveRoomsGlobal);
    b.Method("GetActiveRoomsLocal", &ServerControl::GetActiveRoomsLocal);
    b.Method("CreateRoomGlobal", &ServerControl::CreateRoomGlobal);
    b.Method("CreateRoomLocal", &ServerControl::CreateRoomLocal);
    b.Method("TryToConnect", &ServerControl::TryToConnect);
    b.Method("ResetIP", &ServerControl::ResetIP);
    b.Method("ShowChat", &ServerControl::ShowChat);
    b.Method("GetServerTime", &ServerControl::GetServerTime);
    b.Method("StopGameServer", &ServerControl::StopGameServer);
    b.Method("RestartDMGameOverNetworkServer", &ServerControl::RestartDMGameOverNetworkServer);
    b.Method("SendMessageToOthersServer", &ServerControl::SendMessageToOthersServer);
    b.Method("CallGameManagerLoot", &ServerControl::CallGameManagerLoot);
    b.Method("CallAssasinSpecialToOthers", &ServerControl::CallAssasinSpecialToOthers);
    b.Method("CallSetBombOn", &ServerControl::CallSetBombOn);
    b.Method("GetAllActiveSupplements", &ServerControl::GetAllActiveSupplements);
    b.Method("CallTurnSupplementOverNetwork", &ServerControl::CallTurnSupplementOverNetwork);
    b.Method(std::string(NetworkEvents::kConnectFailed), &ServerControl::OnConnectFailed);
    b.Method(std::string(NetworkEvents::kMasterServerNotice), &ServerControl::OnMasterServerNotice);
    b.Method(std::string(NetworkEvents::kMasterServerUnreachable), &ServerControl::OnMasterServerUnreachable);
    b.Method(std::string(NetworkEvents::kConnectedToHost), &ServerControl::OnConnectedToHost);
    b.Method(std::string(NetworkEvents::kDisconnectedFromHost), &ServerControl::OnDisconnectedFromHost);
    b.Method(std::string(NetworkEvents::kPlayerLeft), &ServerControl::OnPlayerLeft);
    // From here on the entries are marked Remote: they are the receiving halves, whose names the
    // senders pass to RPC or AnswerAsker. A new relay needs its handler listed here in the same
    // way.
    b.Method(std::string(N::kServerTime), &ServerControl::ServerTime).Remote();
    b.Method(std::string(N::kServerTimeHunter), &ServerControl::ServerTimeHunter).Remote();
    b.Method(std::string(N::kReturnedTimeFromServer), &ServerControl::ReturnedTimeFromServer).Remote();
    b.Method(std::string(N::kReturnedTimeToHunterFromServer), &ServerControl::ReturnedTimeToHunterFromServer).Remote();
    b.Method(std::string(N::kStopGameOverNetwork), &ServerControl::StopGameOverNetwork).Remote();
    b.Method(std::string(N::kRestartDMGameOverNetwork), &ServerControl::RestartDMGameOverNetwork).Remote();
    b.Method(std::string(N::kSendMessageToOthers), &ServerControl::SendMessageToOthers).Remote();
    b.Method(std::string(N::kGMLootTestFunction), &ServerControl::GMLootTestFunction).Remote();
    b.Method(std::string(N::kCallAssasinSpecialToOthersNetwork), &ServerControl::CallAssasinSpecialToOthersNetwork)
        .Remote();
    b.Method(std::string(N::kSetBombOnNetwork), &ServerControl::SetBombOnNetwork).Remote();
    b.Method(std::string(N::kGiveMeAllSupplements), &ServerControl::GiveMeAllSupplements).Remote();
    b.Method(std::string(N::kSendActiveSupplementToOthers), &ServerControl::SendActiveSupplementToOthers).Remote();
    b.Method(std::string(N::kTurnOffSupplementOverNetwork), &ServerControl::TurnOffSupplementOverNetwork).Remote();
}

}  // namespace grell
