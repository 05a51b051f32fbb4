#pragma once
// The legacy immediate-mode lobby of the first multiplayer version: one table of public games and
// a password screen, with list, join and create buttons. No scene carries it (the menu's lobby is
// the game's), so a lost connection has one handler only, ServerControl's; its routine
// SetupMultiplayerGame is what the match's old team window starts.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/net/wire.h"

namespace grell {

class GUIMain : public Component {
    GRELL_COMPONENT(GUIMain)
public:
    enum class GameState { main = 0, rooms = 1, game = 2, mainLocal = 3 };
    static constexpr std::string_view kPasswordPlaceholder = "enter password";
    static constexpr int kConnections = 5;
    static constexpr int kPort = 25002;
    static constexpr int kMaxNameLength = 40;

    std::string playerName = "imeIgraca";
    int tableNumber = 1;
    std::vector<net::HostEntry> roomsOnThatWorld;
    std::vector<net::HostEntry> roomsOnPasswordWorld;
    std::string localRoomPassword = std::string(kPasswordPlaceholder);
    std::string multiplayerWorldID = "VarnelShooter3d";
    std::string lblEnterPassword = "enter password tofind team mate's";
    bool roomDelayPassed = false;
    GameState gameState = GameState::main;
    int buttonWidth = 100;
    int buttonHeight = 50;

    void OnEnable() override;
    void OnGUI() override;

    void GetActiveRooms();
    void GetActiveRoomsLocal();
    void AutoUpdateList();
    void AutoUpdateListLocal();
    void CreateMultiplayerWorld();
    void CreatePasswordWorld();
    void JoinMultiplayerWorld();
    // Pressing "find room": searches unless the field still holds the placeholder.
    void FindRoom();
    Routine SetupMultiplayerGame();
    void OnPlayerLeft(NetworkPlayer player);

private:
    void Join(const net::HostEntry& entry);
    void Host(const std::string& gameType);
};

}  // namespace grell
