/*
 * Keeps a chat log as one string of limited size with the newest line in front. Both remote
 * procedures only word their line and pass it to Prepend, which cleans it, adds it and trims the
 * log.
 */
#include "net/communication_window.h"

#include "net/match_relays.h"
#include "net/message_set.h"
#include "platform/core/engine.h"
#include "platform/services/device.h"

namespace grell {

void CommunicationWindow::Awake() {
    // Centres the window: on a display 1280 wide, a width of 300 gives 640 - 150 = 490.
    windowLeft = Display::Of(engine()).width() / 2 - windowWidth / 2;
    messageToSend.clear();
}

void CommunicationWindow::Prepend(const std::string& line) {
    communication = MatchRelays::SanitiseChatLine(line) + "\n\n" + communication;
    // The oldest lines go first when the log grows too long (cut at a line break).
    if (communication.size() > kMaxLogLength) {
        // The break may start at byte 8000 itself and is kept, so the trimmed log can reach 8002
        // bytes. Without any break the log is emptied.
        const std::size_t cut = communication.rfind("\n\n", kMaxLogLength);
        communication.resize(cut == std::string::npos ? 0 : cut + 2);
    }
}

void CommunicationWindow::SendMessageToEveryone(const std::string& message, const std::string& pName) {
    Prepend(pName + " : " + message);
}

void CommunicationWindow::TellEveryonePlayerJoined(const std::string& pName) {
    Prepend(pName + " has joined the game.");
}

GRELL_REGISTER(CommunicationWindow, Component) {
    b.Field("playerName", &CommunicationWindow::playerName);
    b.Method(std::string(NetNames::kSendMessageToEveryone), &CommunicationWindow::SendMessageToEveryone).Remote();
    b.Method(std::string(NetNames::kTellEveryonePlayerJoined), &CommunicationWindow::TellEveryonePlayerJoined).Remote();
}

}  // namespace grell
