#pragma once
// The on-screen console for testing on the phone: collects the error and exception lines of the
// debug log (with their stack traces) and the lines code adds through AddUserLog, and shows them
// in a text panel that a button toggles. It lives on an interface object with the children
// "Toggle" (button), "Clear" (button) and "Console" (the panel; its first child holds the text).
//
// There is one console for the whole run: it survives scene loads, and a copy in a scene loaded
// later removes itself. It keeps the newest `maxLines` entries. Inserted texts are escaped, so a
// message that holds markup (a player's name, say) shows as written and cannot change the
// console's colours.
#include <deque>
#include <string>

#include "platform/base/log.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

class DebugConsoleNative : public Component {
    GRELL_COMPONENT(DebugConsoleNative)
public:
    enum class DebugType { Log = 0, Warning = 1, Error = 2 };

    Ref<GameObject> panel;
    Ref<UiButton> toggle;
    Ref<UiButton> clear;
    Ref<UiText> log;
    // How many entries the console keeps; the oldest go first.
    int maxLines = 200;

    // Adds a line to the console of the engine in use (one per engine); nothing when there is none.
    static void AddUserLog(const std::string& text, DebugType t);
    static DebugConsoleNative* Instance();

    // Adds a line to this console; a kind outside the three adds nothing.
    void AddLog(const std::string& text, DebugType t);
    // Receiver of the debug log's message event.
    void Log(const std::string& logString, const std::string& stackTrace, LogType type);
    void ToggleConsole();
    void ClearConsole();

    // The entries kept, oldest first.
    const std::deque<std::string>& entries() const { return entries_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Append(std::string entry);
    void Show();

    std::deque<std::string> entries_;
    ListenerId logListener_ = 0;
};

}  // namespace grell
