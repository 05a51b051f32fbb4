// The match manager's HUD panels: the button actions, the options menu and its confirmation
// window, the way back to the menu, skins, map specifics, the first/third-person swap, the wait for
// the HUD and the exclusive achievement listener.
#include <fmt/format.h>

#include "combat/char_connector.h"
#include "data/avatar_custom_skin.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/physics/character_motor.h"
#include "platform/services/analytics.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "toolkit/camera_audio.h"

namespace grell {

namespace Names = MatchNames;

namespace {
// Takes a null object quietly, so callers can pass a look-up result straight in and a panel
// missing from the HUD is skipped.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

// Binds each row of the action table to a control found by its path under HudParent. The listeners
// reach the manager through Call with the method's name, not a function pointer, so a name in the
// table must match one registered for this class. A missing control is logged and skipped, and the
// rows after it are still bound.
void GameManager::BindHudButtons() {
    if (!HudParent) return;
    for (const HudAction& action : HudButtonActions()) {
        Transform* found = HudParent->Find(action.path);
        // The listeners capture this string by value, so each owns the name it calls later.
        const std::string method(action.method);
        if (action.touch != HudTouch::Click) {
            // A held control: the finger going down, or lifting.
            auto* trigger = found ? found->gameObject().GetComponent<UiPointerTrigger>() : nullptr;
            if (!trigger) {
                Log::Error(fmt::format("No HUD control \"{}\" for {}", action.path, action.method), "match");
                continue;
            }
            const PointerKind kind = action.touch == HudTouch::Press ? PointerKind::Down : PointerKind::Up;
            trigger->AddEntry(kind).AddListener(*this, [this, method](const PointerEvent&) { Call(method); });
            continue;
        }
        UiButton* button = found ? found->gameObject().GetComponent<UiButton>() : nullptr;
        if (!button) {
            Log::Error(fmt::format("No HUD button \"{}\" for {}", action.path, action.method), "match");
            continue;
        }
        button->onClick.AddListener(*this, [this, method] { Call(method); });
    }
}

// The reset comes before the Add; the other way round it would act on the subscription just made
// here.
void GameManager::ListenToAchievements() {
    Achivements& tracker = Achivements::Of(engine());
    tracker.ResetAllGUIEventListeners();
    tracker.onAchievementGranted.Add(this, &GameManager::DisplayAchievement);
}

// --- options menu -------------------------------------------------------------------------------

void GameManager::MenuOptionsShow() {
    Analytics::Of(engine()).Design(Names::kSettingsEvent);
    OpenMenuOptions();
}

// Swaps the HUD for the options panel, marks the match paused and takes control from the avatar's
// motor. MenuOptionsHide reverses these steps, so a state added here needs its counterpart there.
// Before the avatar exists the motor step is skipped.
void GameManager::OpenMenuOptions() {
    Show(pnlOptions.Get(), true);
    Show(hud.Get(), false);
    paused = true;
    if (GameObject* avatar = shooter.Get())
        if (auto* motor = avatar->GetComponent<CharacterMotor>()) motor->canControl = false;
    HideNotificationOnDisable();
}

void GameManager::MenuOptionsHide() {
    Show(pnlOptions.Get(), false);
    Show(hud.Get(), true);
    // The character is told after the HUD is back but while paused is still true; the flag and the
    // motor's control follow.
    if (character) character->Call("ReturnFromOptions");
    paused = false;
    if (GameObject* avatar = shooter.Get())
        if (auto* motor = avatar->GetComponent<CharacterMotor>()) motor->canControl = true;
}

// The confirmation replaces the option buttons inside the options menu; CloseConfirmationWindow
// swaps them back. Neither touches paused.
void GameManager::OpenConformationWindow() {
    Show(HudObject("pnlOptionsMenuOptions"), false);
    Show(HudObject("pnlConfirmExit"), true);
}

void GameManager::CloseConfirmationWindow() {
    Show(HudObject("pnlOptionsMenuOptions"), true);
    Show(HudObject("pnlConfirmExit"), false);
}

void GameManager::BackToMainMenu() {
    Show(HudObject("pnlLoading"), true);
    // The clock returns to normal speed before the scene changes, so the menu does not start with
    // a slowed or stopped one.
    Time::SetTimeScale(1);
    Call("TrackTimePlayedAchievement");
    if (!Constants::IS_SINGLE_PLAYER.Of(engine())) {
        // Both modes report the same timer, tdmTimer; the deathmatch flag picks just the event
        // name. The report goes out before the link closes and the scene is replaced.
        Analytics::Of(engine()).Design(
            Constants::DEATHMACH.Of(engine()) ? Names::kTimePlayedDMEvent : Names::kTimePlayedTDMEvent, tdmTimer);
        Network::Of(engine()).Disconnect();
    }
    engine().LoadScene(0);
}

// --- avatar presentation ------------------------------------------------------------------------

void GameManager::DisableVRCamera() {
    // Works from shooter, so it has an effect only once the avatar has been stored there. A
    // missing step in the chain ends it without a log entry.
    GameObject* avatar = shooter.Get();
    Transform* camera = avatar ? avatar->transform().Find("Main Camera") : nullptr;
    Transform* second = camera ? camera->Find("SecondCamera") : nullptr;
    if (second) second->gameObject().SetActive(false);
}

namespace {
// Valid ids are positions in the list: with 4 skins, 0 to 3 return a material, while -1 and 4 are
// logged and give null. An empty list refuses every id.
std::shared_ptr<Material> SkinAt(const std::vector<std::shared_ptr<Material>>& skins, int skinID) {
    if (skinID < 0 || skinID >= static_cast<int>(skins.size())) {
        Log::Error(fmt::format("No avatar skin {} (there are {})", skinID, skins.size()), "match");
        return nullptr;
    }
    return skins[static_cast<std::size_t>(skinID)];
}
}  // namespace

void GameManager::SetSkinOfAvatarFPS(GameObject* avatarFPS, int skinID) {
    // With more characters the stored number is a character id (see PickCharacter), not a position
    // in skinMaterial, so no skin is applied.
    if (Constants::MORE_CHARACTERS.Of(engine()) || !avatarFPS) return;
    auto* custom = avatarFPS->GetComponent<AvatarCustomSkin>();
    if (!custom) return;
    if (auto skin = SkinAt(skinMaterial, skinID)) custom->SetMaterial(skin);
}

void GameManager::SetSkinOfSpecificAvatar(GameObject* avatar, int skinID) {
    if (Constants::MORE_CHARACTERS.Of(engine()) || !avatar) return;
    Transform* body = avatar->transform().Find("avatar");
    auto* renderer = body ? body->gameObject().GetComponent<SkinnedMeshRenderer>() : nullptr;
    if (!renderer) return;
    if (auto skin = SkinAt(skinMaterial, skinID)) renderer->SetMaterial(skin);
}

void GameManager::SetMapSpecific() {
    Camera* camera = Helpers::GetMainCamera();
    // This happens on any map, before the checks below, which concern the grass map alone.
    if (camera) camera->backgroundColor = RenderService::Of(engine()).ambientLight();
    auto content = Helpers::DataCont();
    if (!content) return;
    // Scene 0 is not a map, so the list is shifted by one: scene 1 is map 0 and scene 3 is map 2.
    // Scene 0 itself gives -1 and is turned away by the range check.
    const int position = engine().activeSceneIndex() - 1;
    const auto& maps = content->allMapsForGame.MapsForGame();
    if (position < 0 || position >= static_cast<int>(maps.size())) return;
    if (maps[static_cast<std::size_t>(position)].ID() != Names::kGrassMapId) return;
    GameObject* cameraObject = camera ? &camera->gameObject() : Helpers::GetMainCameraGO();
    if (!cameraObject) return;
    if (auto* audio = cameraObject->GetComponent<CameraAudio>()) audio->ChangeWalk(std::string(Names::kGrassSurface));
}

Routine GameManager::WaitForPnlHud() {
    const float noted = Time::timeSinceLevelLoad();
    for (;;) {
        // Read afresh on each frame, so a HUD that is assigned late or replaced is still noticed.
        GameObject* shownHud = hud.Get();
        if (shownHud && shownHud->activeInHierarchy()) break;
        co_await EndOfFrame{};
    }
    const float waited = Time::timeSinceLevelLoad() - noted;
    // The list is moved out before the calls, so a timer that adds another to tmpStartupTimers
    // does not disturb this loop. Each timer gets the time waited: noted at 2.0 and shown at 5.5,
    // it receives 3.5.
    auto timers = std::move(tmpStartupTimers);
    tmpStartupTimers.clear();
    for (const auto& timer : timers)
        if (timer) timer->Call(Names::kStartAfterWait, {Value(waited)});
}

void GameManager::ToggleCamera() {
    GameObject* avatar = shooter.Get();
    Transform* main = avatar ? avatar->transform().Find("Main Camera") : nullptr;
    if (!main) {
        Log::Error("No \"Main Camera\" under the local avatar", "match");
        return;
    }
    // A reference to the setting itself, so the assignment at the end stores the new view. From
    // first person (false) t is true: the body and Camera_TPS go on, the main camera and
    // Camera_FPS go off.
    auto& tps = Constants::TPS_CAMERA.Of(engine());
    const bool t = !tps;
    if (Transform* body = avatar->transform().Find("avatar")) body->gameObject().SetActive(t);
    if (Transform* third = main->Find("Camera_TPS")) third->gameObject().SetActive(t);
    // Just the component is switched, not its object: Camera_TPS is a child of that object and
    // would go inactive with it.
    if (auto* camera = main->gameObject().GetComponent<Camera>()) camera->SetEnabled(!t);
    if (Transform* first = main->Find("Camera_FPS")) first->gameObject().SetActive(!t);
    tps = t;
}

void GameManager::LoadSkinMaterials() {
    skinMaterial = engine().resources().LoadAll<Material>(Names::kAvatarSkins);
}

void GameManager::LoadHitAndVisionSkins() {
    // Each material is loaded once and kept; one that failed to load is tried again on the next
    // call.
    if (!hitedSkin) hitedSkin = engine().resources().Load<Material>(Names::kHitedSkin);
    if (!visionSkin) visionSkin = engine().resources().Load<Material>(Names::kVisionSkin);
}

}  // namespace grell
