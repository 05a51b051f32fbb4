/*
 * Holds small scene components around the match manager: the chat send button and its stored
 * on/off option, the drag cursor's label, the team and respawn window, and the combat log. The two
 * windows are redrawn on every OnGUI pass, so what they show depends on flags that a button press
 * or another component sets and a later pass reads. Choosing a team writes the team number to the
 * shared constants and then starts the lobby's set-up routine on the manager's object. The
 * registrations at the end make fields and methods reachable by their string names.
 */
#include "match/legacy_windows.h"

#include "data/constants.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/services/input.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace Names = MatchNames;

namespace {
void ShowObject(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

// --- chat send control --------------------------------------------------------------------------

void SendMessageToEveryone::OnEnable() {
    // Looked up again each time the control is enabled. If no object carries the tag, gManager
    // keeps the value it already had.
    if (GameObject* manager = engine().scene().FindWithTag(Names::kManagerTag))
        gManager = manager->GetComponent<GameManager>();
}

void SendMessageToEveryone::ClickCall() {
    GameManager* manager = gManager.Get();
    if (!manager) return;
    UiInputField* box = textBox.Get();
    // The text is read before the box is cleared. Without a text box an empty message still goes
    // to the manager, which is left to deal with it.
    manager->SendMessageToEveryone(box ? box->text() : std::string());
    if (box) box->SetText("");
    Analytics::Of(engine()).Design(Names::kChatButtonEvent);
}

// --- chat option --------------------------------------------------------------------------------

void MenuOptions::Start() {
    CheckChat();
}

// Reads the stored choice into showChat and returns it, 0 if nothing is stored. It does not touch
// the chat objects; SetShowChat does that.
int MenuOptions::ShowChat() {
    showChat = Prefs::GetInt(Names::kChatKey, 0);
    return showChat;
}

// Applies a choice to the label, the chat objects and the stored setting together. Only 1 means
// on: a value of 2, for example, gives the label "OFF", hides the objects and stores 0.
void MenuOptions::SetShowChat(int value) {
    showChat = value;
    const bool on = value == 1;
    // Each step of the look-up may fail without stopping the rest, so a menu without this label
    // still switches the chat.
    if (GameObject* button = btnChatShowHide.Get())
        if (Transform* label = button->transform().Find("Label"))
            if (auto* text = label->gameObject().GetComponent<UiText>()) text->text = on ? "ON" : "OFF";
    // The service object is told only when the chat goes on; switching off just hides the controls
    // and stores the choice.
    if (on) {
        if (GameObject* core = engine().scene().FindWithTag(Names::kServerCoreTag))
            core->SendMessage("ShowChat", Args{}, SendOptions::DontRequireReceiver);
    }
    ShowObject(con.Get(), on);
    ShowObject(btnSend.Get(), on);
    ShowObject(tbChat.Get(), on);
    Prefs::SetInt(Names::kChatKey, on ? 1 : 0);
}

// Single player forces the chat off, and a stored choice is applied in full. With no stored
// choice, 0 is stored and the chat objects stay as the scene has them.
void MenuOptions::CheckChat() {
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
        SetShowChat(0);
    } else if (Prefs::HasKey(Names::kChatKey)) {
        SetShowChat(Prefs::GetInt(Names::kChatKey, 0));
    } else {
        Prefs::SetInt(Names::kChatKey, ShowChat());
    }
}

// Toggles from the stored setting, which ShowChat reads afresh, rather than from the showChat
// field. In single player the result is off whatever was stored, and no event is recorded.
void MenuOptions::Show() {
    Analytics& analytics = Analytics::Of(engine());
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
        SetShowChat(0);
    } else if (ShowChat() == 1) {
        SetShowChat(0);
        analytics.Design(Names::kChatOffEvent);
    } else {
        SetShowChat(1);
        analytics.Design(Names::kChatOnEvent);
    }
}

// --- drag cursor --------------------------------------------------------------------------------

Ref<UiText>& Drag_Cursor::Label() {
    // One label is shared by all cursor components; Start fills it, and a later Start replaces it.
    static Ref<UiText> label;
    return label;
}

void Drag_Cursor::Start() {
    // The label is taken before the object is hidden. Until this has run, Show and Hide find no
    // label and do nothing.
    Label() = gameObject().GetComponent<UiText>();
    gameObject().SetActive(false);
}

void Drag_Cursor::Update() {
    UiText* label = Label().Get();
    if (label && label->gameObject().activeSelf()) (void)Input::mousePosition();
}

void Drag_Cursor::Show(Drag_PlayerLabel* item, Vector2 position) {
    (void)position;
    UiText* label = Label().Get();
    if (!label) return;
    label->gameObject().SetActive(true);
    // Without an item the cursor still appears, with the text it had before.
    if (item) label->text = item->lblPlayerName;
}

void Drag_Cursor::Hide() {
    if (UiText* label = Label().Get()) label->gameObject().SetActive(false);
}

// --- team window --------------------------------------------------------------------------------

void SpawnScript::OnGUI() {
    // The window is drawn only while a team choice or a respawn is pending; clearing both flags is
    // what closes it.
    if (!justConnectedToServer && !iAmDestroyed) return;
    // The cursor must be free for the buttons to be clicked, so it is unlocked on each pass that
    // draws the window.
    InputService::Of(engine()).SetCursorLocked(false);
    Display& display = Display::Of(engine());
    // Centres the window from the current display size on each pass, so it follows a resolution
    // change. A 300 wide window on a 1280 wide display starts at 640 - 150 = 490.
    joinTeamLeftIndent = display.width() / 2 - joinTeamWindowWidth / 2;
    joinTeamTopIndent = display.height() / 2 - joinTeamWindowHeight / 2;
    joinTeamRect = Rect{static_cast<float>(joinTeamLeftIndent), static_cast<float>(joinTeamTopIndent),
                        static_cast<float>(joinTeamWindowWidth), static_cast<float>(joinTeamWindowHeight)};
    joinTeamRect = ImmediateGui::Of(engine()).layout().Window(
        0, joinTeamRect, [this](int id) { JoinTeamWindow(id); }, joinTeamWindowTitle);
}

// Draws the buttons and handles them in the same call, since a button returns true on the pass in
// which it is pressed. The chosen team is kept in the two team flags because the respawn button
// later picks the spawn method from them.
void SpawnScript::JoinTeamWindow(int) {
    GuiLayout& layout = ImmediateGui::Of(engine()).layout();
    const float height = static_cast<float>(buttonHeight);
    if (justConnectedToServer) {
        if (layout.Button("Join Red Team", {GuiOption::Height(height)})) {
            justConnectedToServer = false;
            amIOnTheRedTeam = true;
            SpawnRedTeamPlayer();
            firstSpawn = true;
        }
        if (layout.Button("Join Blue Team", {GuiOption::Height(height)})) {
            amIOnTheBlueTeam = true;
            justConnectedToServer = false;
            SpawnBlueTeamPlayer();
            firstSpawn = true;
        }
    }
    if (iAmDestroyed) {
        if (layout.Button("Respawn", {GuiOption::Height(height * 2)})) {
            if (amIOnTheRedTeam) SpawnRedTeamPlayer();
            if (amIOnTheBlueTeam) SpawnBlueTeamPlayer();
            // Ends the respawn state, so the next OnGUI pass returns early unless a team choice is
            // still open.
            iAmDestroyed = false;
        }
    }
}

namespace {
// The legacy lobby's set-up routine on the manager's object, which sets up the avatar.
void StartLobbySetUp(Engine& engine) {
    GameObject* manager = engine.scene().FindWithTag(Names::kManagerTag);
    // The lobby component is found by its registered name, not its type. If the manager's object
    // or the component is absent, no set-up starts, though the callers have already set the team.
    Component* lobby = manager ? manager->GetComponent("GUIMain") : nullptr;
    if (lobby) lobby->StartRoutine("SetupMultiplayerGame");
}
}  // namespace

void SpawnScript::SpawnRedTeamPlayer() {
    // Team 1 is red and team 2 blue. The number is written before the set-up starts, so it is in
    // place whenever the routine runs.
    Constants::TEAM_PLAYER.Of(engine()) = 1;
    StartLobbySetUp(engine());
}

void SpawnScript::SpawnBlueTeamPlayer() {
    Constants::TEAM_PLAYER.Of(engine()) = 2;
    StartLobbySetUp(engine());
}

// --- combat log ---------------------------------------------------------------------------------

void CombatWindow::Start() {
    // The style is built once here and used by CombatWindowFunction each time the log is drawn.
    myStyle.name = "combatLog";
    myStyle.fontStyle = GuiFontStyle::Bold;
    myStyle.fontSize = 11;
    myStyle.textColor = Color{0, 1, 0, 1};
    myStyle.wordWrap = true;
}

void CombatWindow::OnGUI() {
    // While disconnected nothing is drawn and a waiting entry is not consumed; it is added on the
    // first pass after the connection is back.
    if (!Network::Of(engine()).isConnected()) return;
    // Measured from the bottom edge on each pass: a 720 high display puts the top at 370.
    windowTop = Display::Of(engine()).height() - 350;
    windowRect = Rect{static_cast<float>(windowLeft), static_cast<float>(windowTop), static_cast<float>(windowWidth),
                      static_cast<float>(windowHeight)};
    // Another component fills in the two names and raises addNewEntry. The flag is lowered here so
    // that the entry is added once, on top of the older lines.
    if (addNewEntry) {
        const std::string entry = attackerName + " >>> " + destroyedName;
        combatLog = entry + "\n" + combatLog;
        addNewEntry = false;
        nextScrollTime = Time::time() + scrollRate;
        // An overflowing log is not trimmed but restarted with the newest entry alone. With a
        // limit of 100, a log that reaches 110 characters loses all its older lines.
        if (static_cast<int>(combatLog.size()) > characterLimit) combatLog = entry;
    }
    windowRect = ImmediateGui::Of(engine()).Window(
        4, windowRect, [this](int id) { CombatWindowFunction(id); }, "Combat Log");
    // While no new entry arrives, an empty line is put on top once per scrollRate seconds, which
    // pushes the text down one line. A new entry restarts that wait.
    if (Time::time() > nextScrollTime && !addNewEntry) {
        combatLog = "\n" + combatLog;
        nextScrollTime = Time::time() + scrollRate;
    }
}

void CombatWindow::CombatWindowFunction(int) {
    ImmediateGui::Of(engine()).layout().Label(combatLog, myStyle);
}

// --- inert components ---------------------------------------------------------------------------

void TmpGuiHardcodedController::OnDisable() {
    // Calls MoveToVector3ValueStart on each listed tween as the component is disabled; empty or
    // vanished references are skipped.
    for (const Ref<OrvTween>& tween : turnOfTweens)
        if (OrvTween* t = tween.Get()) t->MoveToVector3ValueStart();
}

void ProgressBars::Start() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
}

// In this and the registrations below, the strings are the names used for look-ups. Renaming a C++
// member does not change them, and changing a string breaks whatever refers to the old name.
GRELL_REGISTER(SendMessageToEveryone, Component) {
    b.Field("gManager", &SendMessageToEveryone::gManager);
    b.Field("textBox", &SendMessageToEveryone::textBox);
    b.Method("ClickCall", &SendMessageToEveryone::ClickCall);
}

GRELL_REGISTER(MenuOptions, Component) {
    b.Field("con", &MenuOptions::con);
    b.Field("btnChatShowHide", &MenuOptions::btnChatShowHide);
    b.Field("btnSend", &MenuOptions::btnSend);
    b.Field("tbChat", &MenuOptions::tbChat);
    b.Field("showChat", &MenuOptions::showChat);
    b.Method("CheckChat", &MenuOptions::CheckChat);
    b.Method("Show", &MenuOptions::Show);
    b.Method("ChatActivated", &MenuOptions::ChatActivated);
}

GRELL_REGISTER(Drag_PlayerLabel, Component) {
    b.Field("lblPlayerName", &Drag_PlayerLabel::lblPlayerName);
    b.Field("_label", &Drag_PlayerLabel::_label);
    b.Field("netPlayer", &Drag_PlayerLabel::netPlayer);
    b.Field("canDestroy", &Drag_PlayerLabel::canDestroy);
    b.Method("SetPlayerName", &Drag_PlayerLabel::SetPlayerName);
}

GRELL_REGISTER(Drag_Cursor, Component) {
    b.Method("Hide", &Drag_Cursor::Hide);
}

GRELL_REGISTER(SpawnScript, Component) {
    b.Field("joinTeamWindowTitle", &SpawnScript::joinTeamWindowTitle);
    b.Field("joinTeamWindowWidth", &SpawnScript::joinTeamWindowWidth);
    b.Field("joinTeamWindowHeight", &SpawnScript::joinTeamWindowHeight);
    b.Field("buttonHeight", &SpawnScript::buttonHeight);
    b.Field("iAmDestroyed", &SpawnScript::iAmDestroyed);
    // Registered under the network event's own name instead of the C++ name, so the handler is
    // reached by the event.
    b.Method(std::string(NetworkEvents::kConnectedToHost), &SpawnScript::OnConnectedToHost);
    b.Method("SpawnRedTeamPlayer", &SpawnScript::SpawnRedTeamPlayer);
    b.Method("SpawnBlueTeamPlayer", &SpawnScript::SpawnBlueTeamPlayer);
}

GRELL_REGISTER(CombatWindow, Component) {
    b.Field("attackerName", &CombatWindow::attackerName);
    b.Field("destroyedName", &CombatWindow::destroyedName);
    // Whoever posts an entry should set both names before this flag, since the next connected
    // OnGUI pass reads them together.
    b.Field("addNewEntry", &CombatWindow::addNewEntry);
    b.Field("characterLimit", &CombatWindow::characterLimit);
    b.Field("scrollRate", &CombatWindow::scrollRate);
}

GRELL_REGISTER(TmpGuiHardcodedController, Component) {
    b.Field("turnOfTweens", &TmpGuiHardcodedController::turnOfTweens);
}

GRELL_REGISTER(ProgressBars, Component) {
    b.Field("gManager", &ProgressBars::gManager);
}

GRELL_REGISTER(ShowMenuWindow, Component) {
    b.Field("busy", &ShowMenuWindow::busy);
    b.Field("isVisible", &ShowMenuWindow::isVisible);
}

// No members are exposed; the registration only makes the type itself known by name.
GRELL_REGISTER(StatDisplay, Component) {}

}  // namespace grell
