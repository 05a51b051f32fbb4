/*
 * Draws the room menu and starts or joins a network match from it. OnGUI switches on gameState: a
 * button asks for a host list, a delayed call copies the list into a member, and setting
 * roomDelayPassed lets the rooms be drawn. The global and the password branch run alike but keep
 * separate lists and ask for different game types. Hosting and joining both lead to the state
 * game, in which this menu draws nothing.
 */
#include "net/gui_main.h"

#include <fmt/format.h>

#include "data/constants.h"
#include "net/message_set.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/base/rect.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/net/network.h"
#include "platform/services/device.h"
#include "platform/ui/immediate_gui.h"

namespace grell {
namespace {

// The casts are needed because brace initialisation does not allow an int variable to narrow to
// float.
Rect R(int x, int y, int w, int h) {
    return Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace

void GUIMain::OnEnable() {
    // A stored password replaces the current text only when there is one, so the field's initial
    // text survives a first run.
    if (const std::string stored = Prefs::GetString("localRoomPassword"); !stored.empty()) localRoomPassword = stored;
    gameState = GameState::main;
    const int width = Display::Of(engine()).width();
    // A display 1200 wide gives buttons of 400 by 80; both sizes come from the width.
    buttonWidth = width / 3;
    buttonHeight = width / 15;
}

void GUIMain::GetActiveRooms() {
    Network::Of(engine()).RequestHostList(multiplayerWorldID);
    // The request is not waited for. After 2.5 s AutoUpdateList takes whatever hosts have arrived
    // by then.
    Invoke(NetNames::kAutoUpdateList, 2.5f);
}

void GUIMain::GetActiveRoomsLocal() {
    Network::Of(engine()).RequestHostList(localRoomPassword);
    Invoke(NetNames::kAutoUpdateListLocal, 2.5f);
}

void GUIMain::AutoUpdateList() {
    Network& net = Network::Of(engine());
    // The list is copied before the network's own one is cleared. The flag below is set even for
    // an empty list, since the page with its "create" button would otherwise stay hidden.
    roomsOnThatWorld = net.hostList();
    if (!roomsOnThatWorld.empty()) net.ClearHostList();
    roomDelayPassed = true;
}

void GUIMain::AutoUpdateListLocal() {
    Network& net = Network::Of(engine());
    roomsOnPasswordWorld = net.hostList();
    if (!roomsOnPasswordWorld.empty()) net.ClearHostList();
    // Also set when nothing was found; OnGUI then offers to create the room.
    roomDelayPassed = true;
}

void GUIMain::Host(const std::string& gameType) {
    Constants::GAMESTATE.Of(engine()) = 2;
    gameState = GameState::game;
    Network& net = Network::Of(engine());
    // The game is announced under its type only if the server has started. That type is what the
    // host list requests ask for, so a password room is found by those who enter the same
    // password.
    if (net.StartHosting(kConnections, kPort, Network::UseNat()))
        net.RegisterGame(gameType, ServerNames::GameName(playerName), "shooter 3d");
    StartRoutine(NetNames::kSetupMultiplayerGameRoutine);
}

void GUIMain::CreateMultiplayerWorld() {
    Host(multiplayerWorldID);
}

void GUIMain::CreatePasswordWorld() {
    Host(localRoomPassword);
}

void GUIMain::JoinMultiplayerWorld() {
    Constants::GAMESTATE.Of(engine()) = 2;
    gameState = GameState::game;
    StartRoutine(NetNames::kSetupMultiplayerGameRoutine);
}

void GUIMain::FindRoom() {
    // The placeholder counts as no password, so it is never sent as a game type; the hint appears
    // in the label of the local page instead.
    if (localRoomPassword != kPasswordPlaceholder) {
        GetActiveRoomsLocal();
    } else {
        lblEnterPassword = "you must enter password";
    }
}

void GUIMain::Join(const net::HostEntry& entry) {
    Constants::GAMESTATE.Of(engine()) = 2;
    gameState = GameState::game;
    std::string addresses = "[";
    for (const std::string& address : entry.addresses) addresses += fmt::format("{}:{} ", address, entry.port);
    Log::Info(addresses + "]");
    // The log names all of the host's addresses, but only the first is tried. The check guards
    // front(), which is undefined on an empty list.
    if (!entry.addresses.empty()) Network::Of(engine()).Connect(entry.addresses.front(), entry.port);
}

// Started by its registered name. The manager is looked up by name on the same object, and without
// one only the wait remains. The co_await is also what makes this body a coroutine, as the Routine
// return type requires.
Routine GUIMain::SetupMultiplayerGame() {
    if (Component* manager = gameObject().GetComponent("GameManager")) manager->Call(NetNames::kGmSetupMultiplayerGame);
    co_await WaitSeconds{0.2f};
}

void GUIMain::OnPlayerLeft(NetworkPlayer player) {
    Network& net = Network::Of(engine());
    // Removing the objects alone would leave the calls buffered for the departed player in place.
    net.RemoveBufferedCalls(player);
    net.DestroyPlayerObjects(player);
}

void GUIMain::OnGUI() {
    ImmediateGui& gui = ImmediateGui::Of(engine());
    const int W = Display::Of(engine()).width();
    const int w = buttonWidth;
    const int h = buttonHeight;
    switch (gameState) {
        case GameState::main:
            if (gui.Button(R(W / 3, 30, w, h), "tabla 1 Global")) {
                // Cleared before the request, so a list from an earlier visit is not shown while
                // the new one is on its way.
                roomDelayPassed = false;
                tableNumber = 1;
                GetActiveRooms();
                gameState = GameState::rooms;
            }
            if (gui.Button(R(W / 3, h + 60, w, h), "tabla 1 Local")) {
                roomDelayPassed = false;
                tableNumber = 1;
                // No request is sent yet, as the password has to be entered first; "find room"
                // does that.
                gameState = GameState::mainLocal;
            }
            break;
        case GameState::rooms: {
            if (!roomDelayPassed) break;
            // Counting from 1 leaves the top row free: with a button height of 80 the rooms start
            // at y = 110 and 190.
            for (std::size_t k = 1; k <= roomsOnThatWorld.size(); ++k) {
                const net::HostEntry entry = roomsOnThatWorld[k - 1];
                if (gui.Button(R(W / 3, h * static_cast<int>(k) + 30, w, h), entry.gameName)) {
                    Prefs::SetString("playerName", playerName);
                    Join(entry);
                    // Ends this pass at once, since Join has already changed the state; the name
                    // field and "create" are not drawn any more.
                    return;
                }
            }
            playerName = gui.TextField(R(W - 150, h + 60, 150, h), playerName, kMaxNameLength, "playerNameTextF");
            if (gui.Button(R(2 * W / 3, 30, w, h), "create")) {
                Prefs::SetString("playerName", playerName);
                CreateMultiplayerWorld();
                roomsOnThatWorld.clear();
            }
            break;
        }
        case GameState::game: break;
        case GameState::mainLocal: {
            gui.Label(R(W / 3, 30, w, h), "local main page");
            gui.Label(R(W / 6, 50, w, h), lblEnterPassword);
            localRoomPassword = gui.TextField(R(W / 6, 65, 150, h), localRoomPassword, -1, "passwordTextF");
            if (gui.Button(R(w + W / 6, 50, w, h), "find room")) FindRoom();
            // The password field and the search button above stay usable while the list is
            // awaited; only the results depend on the flag.
            if (!roomDelayPassed) break;
            // Creating is offered only when the search found no room for this password, whereas
            // the global page shows "create" beside its rooms.
            if (!roomsOnPasswordWorld.empty()) {
                for (std::size_t k = 1; k <= roomsOnPasswordWorld.size(); ++k) {
                    const net::HostEntry entry = roomsOnPasswordWorld[k - 1];
                    if (gui.Button(R(W / 3, h * static_cast<int>(k) + 30, w, h), entry.gameName)) {
                        // The password is stored only on joining or creating, so one that was
                        // merely typed is not brought back by OnEnable.
                        Prefs::SetString("localRoomPassword", localRoomPassword);
                        Join(entry);
                        return;
                    }
                }
            } else if (gui.Button(R(2 * W / 3, 30, w, h), "create")) {
                Prefs::SetString("localRoomPassword", localRoomPassword);
                CreatePasswordWorld();
            }
            break;
        }
    }
}

// Invoke and StartRoutine refer to these methods by name, so each name used there needs its entry
// here.
GRELL_REGISTER(GUIMain, Component) {
    b.Method(std::string(NetNames::kAutoUpdateList), &GUIMain::AutoUpdateList);
    b.Method(std::string(NetNames::kAutoUpdateListLocal), &GUIMain::AutoUpdateListLocal);
    b.Method(std::string(NetNames::kSetupMultiplayerGameRoutine), &GUIMain::SetupMultiplayerGame);
    b.Method(std::string(NetworkEvents::kPlayerLeft), &GUIMain::OnPlayerLeft);
}

}  // namespace grell
