#pragma once
// Small, older components of the match scene: the chat send control and the chat option, the team
// panel's label and drag cursor, the immediate-mode team window and combat log, and a few
// components and records that keep data but do little or nothing.
#include <string>
#include <vector>

#include "platform/base/rect.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/immediate_gui.h"

namespace grell {

class GameManager;
class GameObject;
class OrvTween;
class UiButton;
class UiInputField;
class UiText;

// The chat send control: its button calls ClickCall, which hands the input's text to the match
// manager (found by the tag "manager" when enabled).
class SendMessageToEveryone : public Component {
    GRELL_COMPONENT(SendMessageToEveryone)
public:
    Ref<GameManager> gManager;
    Ref<UiInputField> textBox;

    void OnEnable() override;
    void ClickCall();
};

// The chat option of the options menu; "Chat" in the settings store is 1 when the chat is shown.
class MenuOptions : public Component {
    GRELL_COMPONENT(MenuOptions)
public:
    Ref<GameObject> con;              // the chat box
    Ref<GameObject> btnChatShowHide;  // its child "Label" shows ON or OFF
    Ref<GameObject> btnSend;
    Ref<GameObject> tbChat;
    int showChat = 0;

    void Start() override;
    void CheckChat();
    int ShowChat();
    void SetShowChat(int value);
    // The chat on/off button.
    void Show();
    void ChatActivated(const std::string& sender, const std::string& args) {
        (void)sender;
        (void)args;
    }
};

// A label of the team panel.
class Drag_PlayerLabel : public Component {
    GRELL_COMPONENT(Drag_PlayerLabel)
public:
    std::string lblPlayerName;
    Ref<UiText> _label;
    Ref<GameManager> gManager;
    int netPlayer = 0;
    bool canDestroy = true;

    void SetPlayerName(GameManager* agameManager, const std::string& playerName, int aNetPlayer) {
        (void)agameManager;
        (void)playerName;
        (void)aNetPlayer;
    }
};

// The drag cursor of the team panel; its label is one for the whole process.
class Drag_Cursor : public Component {
    GRELL_COMPONENT(Drag_Cursor)
public:
    static Ref<UiText>& Label();

    void Start() override;
    void Update() override;
    void Show(Drag_PlayerLabel* item, Vector2 position);
    void Hide();
    void SetPosition(Vector2 position) { (void)position; }
};

// The immediate-mode team window: shown from the connection until a team is chosen.
class SpawnScript : public Component {
    GRELL_COMPONENT(SpawnScript)
public:
    bool justConnectedToServer = false;
    bool amIOnTheRedTeam = false;
    bool amIOnTheBlueTeam = false;
    bool iAmDestroyed = false;
    bool firstSpawn = false;
    Rect joinTeamRect;
    std::string joinTeamWindowTitle = "Team Selection";
    int joinTeamWindowWidth = 330;
    int joinTeamWindowHeight = 100;
    int joinTeamLeftIndent = 0;
    int joinTeamTopIndent = 0;
    int buttonHeight = 40;
    Ref<Transform> redTeamPlayer;
    Ref<Transform> blueTeamPlayer;
    int redTeamGroup = 0;
    int blueTeamGroup = 1;

    void OnConnectedToHost() { justConnectedToServer = true; }
    void OnGUI() override;
    void JoinTeamWindow(int windowID);
    void SpawnRedTeamPlayer();
    void SpawnBlueTeamPlayer();
};

// The immediate-mode combat log, shown while this machine is in a network game.
class CombatWindow : public Component {
    GRELL_COMPONENT(CombatWindow)
public:
    std::string attackerName;
    std::string destroyedName;
    bool addNewEntry = false;
    std::string combatLog;
    int characterLimit = 10000;
    Rect windowRect;
    int windowLeft = 10;
    int windowTop = 150;
    int windowWidth = 300;
    int windowHeight = 150;
    GuiStyle myStyle;
    float nextScrollTime = 0;
    float scrollRate = 12;

    void Start() override;
    void OnGUI() override;
    void CombatWindowFunction(int windowID);
};

// Puts its tweens back to their start when disabled.
class TmpGuiHardcodedController : public Component {
    GRELL_COMPONENT(TmpGuiHardcodedController)
public:
    std::vector<Ref<OrvTween>> turnOfTweens;

    void OnDisable() override;
};

class ProgressBars : public Component {
    GRELL_COMPONENT(ProgressBars)
public:
    Ref<GameManager> gManager;

    void Start() override;
    void SetProgressBars(GameObject* goPosition) { (void)goPosition; }
};

class ShowMenuWindow : public Component {
    GRELL_COMPONENT(ShowMenuWindow)
public:
    bool busy = false;
    bool isVisible = false;
};

class StatDisplay : public Component {
    GRELL_COMPONENT(StatDisplay)
};

class TheManager {
public:
    enum class SingleManager { CollectableManager, InteractableManager, HideAndSeekGameplay, ShooterGameplay };
    std::vector<std::string> allManagers;

    TheManager() { Initialize(); }
    void Initialize() {
        allManagers = {"CollectableManager", "InteractableManager", "HideAndSeekGameplay", "ShooterGameplay"};
    }
    void ChangeOrderAll(const std::vector<std::string>& newArangedList) { (void)newArangedList; }
};

struct GUITemplate {
    int id = 0;
    std::string templateName;
    std::string texturePath;

    int ID() const { return id; }
    void SetID(int value) { id = value; }
    const std::string& Name() const { return templateName; }
    void SetName(std::string value) { templateName = std::move(value); }
    const std::string& TexturePath() const { return texturePath; }
    void SetTexturePath(std::string value) { texturePath = std::move(value); }
};

}  // namespace grell
