// The match manager's vision modes: the HUD's vision buttons, the purchase buttons of the in-match
// shop, and switching night or thermal vision on and off for the local player.
#include <functional>
#include <string>

#include <fmt/format.h>

#include "character/vision_control.h"
#include "combat/char_connector.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"

namespace grell {
namespace {

namespace Names = MatchNames;

// The first component of the class on an active object, in creation order.
Component* FindByClass(Scene& scene, std::string_view className) {
    for (const auto& object : scene.objects())
        if (object && object->activeInHierarchy())
            if (Component* found = object->GetComponent(className)) return found;
    return nullptr;
}

// The hub may sit on the object itself or on one of its parents, so a child of a character also
// resolves to that character's hub. A null character gives null.
CharConnector* HubOf(GameObject* character) {
    if (!character) return nullptr;
    if (auto* hub = character->GetComponent<CharConnector>()) return hub;
    return character->GetComponentInParent<CharConnector>();
}

// The local player's hub: the manager's, else the registered avatar's.
CharConnector* LocalHub(const GameManager& manager) {
    if (CharConnector* hub = manager.character.Get()) return hub;
    return HubOf(Helpers::GetShooter());
}

// The local player's vision effect, on its camera.
VisionControl* LocalVisionControl(const GameManager& manager) {
    // The reference kept on the hub wins. The shooter's children are searched when the hub is
    // missing or holds no control, and the result can still be null, so callers test it.
    if (CharConnector* hub = LocalHub(manager))
        if (VisionControl* control = hub->visionControl.Get()) return control;
    GameObject* shooter = Helpers::GetShooter();
    return shooter ? shooter->GetComponentInChildren<VisionControl>(true) : nullptr;
}

// The icon is the image on the button's first child, so the child order in the HUD layout matters.
// A button without children has no icon.
UiImage* IconOf(GameObject* button) {
    if (!button || button->transform().childCount() == 0) return nullptr;
    return button->transform().GetChild(0)->gameObject().GetComponent<UiImage>();
}

// If either icon is missing, the target keeps the sprite it already shows.
void CopyIcon(GameObject* from, GameObject* to) {
    UiImage* source = IconOf(from);
    UiImage* target = IconOf(to);
    if (source && target) target->sprite = source->sprite;
}

// A missing object, or one without a UiButton, is skipped silently, so callers can pass HUD
// lookups straight in.
void OnClick(GameManager& manager, GameObject* button, std::function<void()> action) {
    if (auto* b = button ? button->GetComponent<UiButton>() : nullptr)
        b->onClick.AddListener(manager, std::move(action));
}

}  // namespace

void GameManager::BindVisionButtons() {
    OnClick(*this, HudObject("btnVision"), [this] { OpenAndClosePnlVisions(); });
    OnClick(*this, HudObject("btnThermalVision"), [this] { TurnVisionOn(static_cast<int>(VisionType::TermalVision)); });
    OnClick(*this, HudObject("btnNightVision"), [this] { TurnVisionOn(static_cast<int>(VisionType::NightVision)); });
    OnClick(*this, HudObject("btnVisionOff"), [this] { TurnOffVision(); });
    SetUpVisionControl();
}

// Decides which vision and purchase buttons show, from the data container's switches and the
// purchases stored in the preferences. Without a data container both modes count as switched off.
void GameManager::SetUpVisionControl() {
    shop = FindByClass(engine().scene(), Names::kShopClass);
    const auto content = Helpers::DataCont();
    const bool useThermal = content && content->useThermal;
    const bool useNightVision = content && content->useNightVision;

    // Handles one mode. A stored value of 1 means bought: the purchase button is hidden and the
    // mode button shown. With 0 the mode button stays hidden and the purchase button gets a buy
    // handler.
    auto setUp = [this](bool use, std::string_view key, std::string_view modeField, std::string_view path,
                        Ref<GameObject>& purchase, std::string_view buy) {
        GameObject* modeButton = HudObject(modeField);
        if (!use) {
            if (modeButton) modeButton->SetActive(false);
            return;
        }
        GameObject* pnlShop = HudObject("pnlShop");
        Transform* found = pnlShop ? pnlShop->transform().Find(path) : nullptr;
        // Assigned even when nothing was found, so a purchase button from an earlier setup is not
        // kept.
        purchase = found ? &found->gameObject() : nullptr;
        if (!found) Log::Warning(fmt::format("No purchase button \"{}\" in the shop", path), "match");
        // Must be read before the 0 is written, because afterwards the key exists and a first run
        // could no longer be told apart below.
        const bool stored = Prefs::HasKey(key);
        if (!stored) Prefs::SetInt(key, 0);
        const int value = Prefs::GetInt(key);
        if (GameObject* button = purchase.Get()) {
            if (value != 1) {
                // The shop is looked up at click time through its reference, so one that has gone
                // since setup is logged instead of called. The handler keeps a view of the method
                // name, whose text must outlive the button; the callers pass constants.
                OnClick(*this, button, [this, buy] {
                    if (Component* s = shop.Get())
                        s->Call(buy);
                    else
                        Log::Error(fmt::format("No shop in this scene for {}", buy), "match");
                });
            }
            // A first run shows the button and a purchase hides it. With a stored 0 its active
            // state is left alone.
            if (!stored)
                button->SetActive(true);
            else if (value == 1)
                button->SetActive(false);
        }
        if (modeButton) modeButton->SetActive(value == 1);
    };
    setUp(useThermal, Names::kThermalVisionKey, "btnThermalVision", Names::kBtnThermalZuiPath, btnThermalZui,
          Names::kBuyThermalVision);
    setUp(useNightVision, Names::kNightVisionKey, "btnNightVision", Names::kBtnNightVisionZuiPath, btnNightVisionZui,
          Names::kBuyNightVision);

    // Read after both setups, which create the keys of the modes in use. One purchase is enough to
    // show the button that opens the panel.
    const bool bought = Prefs::GetInt(Names::kNightVisionKey) == 1 || Prefs::GetInt(Names::kThermalVisionKey) == 1;
    if (GameObject* btnVision = HudObject("btnVision")) btnVision->SetActive((useThermal || useNightVision) && bought);
}

// A plain toggle on the panel's visible state. The on and off methods below call it last to close
// the panel the player clicked in; called while the panel is closed, it would open it.
void GameManager::OpenAndClosePnlVisions() {
    if (GameObject* panel = HudObject("pnlVisions")) panel->SetActive(!panel->activeInHierarchy());
}

void GameManager::TurnVisionOn(int type) {
    const auto vision = static_cast<VisionType>(type);
    Log::Error(std::string(Names::kVisionClick) + std::string(VisionTypeName(vision)));
    VisionControl* control = LocalVisionControl(*this);
    if (control) control->visionType = vision;
    CharConnector* local = LocalHub(*this);
    // The skin change goes to the other players' hubs, and the local one is skipped by pointer
    // comparison. If no local hub is found, nothing is skipped.
    for (const auto& [key, character] : allPlayers) {
        CharConnector* hub = HubOf(character.Get());
        if (hub && hub != local) hub->Call(Names::kSetVisonSkin, {Value(true)});
    }
    // Switching straight from one mode to the other finds the control already enabled. Turning it
    // off here and on again below takes it through a fresh start with the new type already set.
    if (control) control->SetEnabled(false);
    if (vision == VisionType::NightVision)
        CopyIcon(HudObject("btnNightVision"), HudObject("btnVision"));
    else if (vision == VisionType::TermalVision)
        CopyIcon(HudObject("btnThermalVision"), HudObject("btnVision"));
    if (control) control->SetEnabled(true);
    OpenAndClosePnlVisions();
}

// Undoes the skins, the button icon and the effect. The control's visionType keeps its last value,
// which is harmless because turning a mode on sets it again first.
void GameManager::TurnOffVision() {
    CharConnector* local = LocalHub(*this);
    for (const auto& [key, character] : allPlayers) {
        CharConnector* hub = HubOf(character.Get());
        if (hub && hub != local) hub->Call(Names::kSetVisonSkin, {Value(false)});
    }
    CopyIcon(HudObject("btnVisionOff"), HudObject("btnVision"));
    if (VisionControl* control = LocalVisionControl(*this)) control->SetEnabled(false);
    OpenAndClosePnlVisions();
}

}  // namespace grell
