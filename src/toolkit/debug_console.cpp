/*
 * Keeps a bounded queue of rich-text entries and rebuilds the panel's text from it after each
 * addition. Entries come in by two paths, the debug log's message event and AddLog, and both end
 * in Append, which trims the queue and calls Show. Awake claims the engine's slot, through which
 * static callers find the console, and OnDestroy gives the slot back.
 */
#include "toolkit/debug_console.h"

#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/transform.h"
#include "platform/ui/rich_text.h"

namespace grell {

namespace {

// The console of one engine (a host and a client in one process each have theirs).
struct ConsoleSlot {
    Ref<DebugConsoleNative> instance;
};

Ref<DebugConsoleNative>& InstanceSlot() {
    return EngineLocal<ConsoleSlot>::Current().instance;
}

Ref<DebugConsoleNative>& InstanceSlot(Engine& engine) {
    return EngineLocal<ConsoleSlot>::Of(engine).instance;
}

}  // namespace

GRELL_REGISTER(DebugConsoleNative, Component) {
    b.Field("maxLines", &DebugConsoleNative::maxLines);
    b.Method("ToggleConsole", &DebugConsoleNative::ToggleConsole);
    b.Method("ClearConsole", &DebugConsoleNative::ClearConsole);
}

DebugConsoleNative* DebugConsoleNative::Instance() {
    return InstanceSlot().Get();
}

void DebugConsoleNative::AddUserLog(const std::string& text, DebugType t) {
    if (DebugConsoleNative* console = Instance()) console->AddLog(text, t);
}

void DebugConsoleNative::Awake() {
    // A second console returns before it subscribes or takes the slot. Its listener id stays 0, so
    // its OnDestroy leaves the event and the first console's slot alone.
    if (DebugConsoleNative* first = InstanceSlot(engine()).Get(); first && first != this) {
        // The console of this run already exists (kept from an earlier scene).
        engine().scene().Destroy(&gameObject());
        return;
    }
    InstanceSlot(engine()) = this;
    engine().scene().KeepAcrossLoads(gameObject());
    logListener_ = ::grell::Log::MessageLogged().Add(this, &DebugConsoleNative::Log);

    Transform& self = transform();
    if (Transform* t = self.Find("Toggle")) toggle = t->gameObject().GetComponent<UiButton>();
    if (Transform* c = self.Find("Clear")) clear = c->gameObject().GetComponent<UiButton>();
    if (Transform* p = self.Find("Console")) {
        panel = &p->gameObject();
        if (Transform* first = p->GetChild(0)) log = first->gameObject().GetComponent<UiText>();
    }
    if (UiButton* button = toggle.Get()) {
        // Listeners already on the button are dropped first: if one click ran ToggleConsole twice,
        // the second call would undo the first.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, &DebugConsoleNative::ToggleConsole);
    }
    if (UiButton* button = clear.Get()) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(this, &DebugConsoleNative::ClearConsole);
    }
    if (GameObject* p = panel.Get()) p->SetActive(false);
}

void DebugConsoleNative::OnDestroy() {
    if (logListener_ != 0) ::grell::Log::MessageLogged().Remove(logListener_);
    // The slot is emptied only by the console that holds it, so the removal of a duplicate does
    // not unregister the first one.
    if (InstanceSlot(engine()).Get() == this) InstanceSlot(engine()).Reset();
}

void DebugConsoleNative::Log(const std::string& logString, const std::string& stackTrace, LogType type) {
    if (type != LogType::Error && type != LogType::Exception) return;
    Append("[dbg] <color='red'>" + RichText::Escape(logString) + " [stack] " + RichText::Escape(stackTrace) +
           "</color> \n");
}

void DebugConsoleNative::AddLog(const std::string& text, DebugType t) {
    const char* color = nullptr;
    switch (t) {
        case DebugType::Log: color = "white"; break;
        case DebugType::Warning: color = "yellow"; break;
        case DebugType::Error: color = "red"; break;
    }
    if (!color) return;
    Append("[usr] <color='" + std::string(color) + "'>" + RichText::Escape(text) + "</color> \n");
}

void DebugConsoleNative::Append(std::string entry) {
    entries_.push_back(std::move(entry));
    // A maxLines of 0 or less counts as 1; cast directly, a negative number would become a huge
    // unsigned cap. With 200, the 201st entry pushes out the oldest.
    const auto cap = static_cast<std::size_t>(std::max(maxLines, 1));
    while (entries_.size() > cap) entries_.pop_front();
    Show();
}

void DebugConsoleNative::Show() {
    UiText* text = log.Get();
    if (!text) return;
    // Each entry ends in its own newline, so plain joining is enough. Entries that arrive while
    // there is no text object stay queued and appear at the first Show that finds one.
    std::string all;
    for (const auto& e : entries_) all += e;
    text->text = std::move(all);
}

void DebugConsoleNative::ToggleConsole() {
    if (GameObject* p = panel.Get()) p->SetActive(!p->activeSelf());
}

void DebugConsoleNative::ClearConsole() {
    entries_.clear();
    if (UiText* text = log.Get()) text->text.clear();
}

}  // namespace grell
