// The in-match chat: the line a player sends to every other machine and the chat box that shows
// the lines sent and received.
#include <algorithm>

#include "match/game_manager.h"
#include "match/match_names.h"
#include "net/server_control.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"

namespace grell {

std::string GameManager::ChatLine(const std::string& color, const std::string& name, const std::string& text) {
    return "<b><color=" + color + ">" + name + ":</color></b> " + text;
}

void GameManager::SendMessageToEveryone(const std::string& message) {
    if (!serverCtrl) serverCtrl = engine().scene().FindObjectOfType<ServerControl>();
    GameObject* avatar = shooter.Get();
    const std::string line = ChatLine(colorChatName, avatar ? avatar->name() : playerName, message);
    if (ServerControl* server = serverCtrl.Get()) server->SendMessageToOthersServer(line);
    MessageBox(line);
}

void GameManager::SendMessageToOthers(const std::string& mess) {
    MessageBox(mess);
}

void GameManager::MessageBox(const std::string& text) {
    UiText* box = HudWidget<UiText>("textLabel");
    if (!box) return;
    std::string shown = box->text + text + " \n";
    // The box keeps its newest lines only.
    std::size_t lines = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n'));
    while (lines > kMaxChatLines) {
        shown.erase(0, shown.find('\n') + 1);
        --lines;
    }
    box->text = std::move(shown);
    // The box goes back to its place (a scrolled box shows the newest line again).
    if (auto* rect = box->gameObject().GetComponent<UiRect>()) rect->SetAnchoredPosition({0, 0});
}

}  // namespace grell
