// The match manager's messages to the player (notification panel, toast, central message), the
// coin labels, the achievement toast, the shop panel and weapon list, and the quick bar with its
// stored layout.
#include <fmt/format.h>

#include <algorithm>

#include "combat/char_connector.h"
#include "data/binary_records.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/net/network.h"
#include "platform/physics/character_motor.h"
#include "platform/services/analytics.h"
#include "platform/services/render.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_widgets.h"
#include "progression/inventory_item.h"
#include "toolkit/grid_children_scaler.h"
#include "toolkit/orv_tween.h"
#include "toolkit/orv_tween_queue.h"
#include "toolkit/scroll_list.h"

namespace grell {

namespace Names = MatchNames;

namespace {
// A null object is accepted, so results of HudObject go straight in and a HUD that lacks the
// object simply shows no change.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
void SetText(UiText* label, std::string text) {
    if (label) label->text = std::move(text);
}
}  // namespace

// --- messages -----------------------------------------------------------------------------------

void GameManager::Notification(const std::string& message) {
    Show(HudObject("pnlWarning"), true);
    // The whole text is compared, so only the exact choose-team message gets the warning title.
    // For it the gift picture is hidden; any other message is titled as a congratulation and shows
    // the gift.
    const bool warning = message == Names::kChooseTeamWarning;
    SetText(HudWidget<UiText>("lblWarningTitle"),
            std::string(warning ? Names::kWarningTitle : Names::kCongratulationsTitle));
    Show(HudObject("giftSprite"), !warning);
    SetText(HudWidget<UiText>("lblWarningText"), message);
}

void GameManager::NotificationVisibility() {
    Show(HudObject("pnlWarning"), false);
}

// Puts the text on the quest chick's toast and plays its tween queue. The queue component is
// looked up at the first call that needs it and kept in chickShow; without one the text still
// changes but nothing is played.
void GameManager::ChickNotification(const std::string& message) {
    if (!questChick) return;
    if (!chickShow) chickShow = questChick->gameObject().GetComponent<OrvTweenQueue>();
    GameObject& toast = questChick->gameObject();
    // The toast also counts as inactive when only a parent is hidden. Its own flag is then cleared
    // too, so showing the parent again does not bring the toast up by itself.
    if (!toast.activeInHierarchy()) {
        toast.SetActive(false);
        return;
    }
    if (auto* text = toast.GetComponentInChildren<UiText>(true)) text->text = message;
    if (!chickShow) return;
    chickShow->ClearAllTweenStartingEvents();
    chickShow->onQueueNextItemStarted().Add(*this, [this] { HideNotificationOnDisable(); });
    chickShow->PlayQueue();
}

void GameManager::ChickNotification(const std::string&, bool) {}

// Does nothing while the queue's object is still active in the hierarchy. Otherwise it moves the
// toast straight to the local position of the end object of the second tween, which is why fewer
// than two tweens, or an empty second one, ends it early.
void GameManager::HideNotificationOnDisable() {
    if (!chickShow || chickShow->gameObject().activeInHierarchy()) return;
    if (chickShow->tweens.size() < 2 || !chickShow->tweens[1]) return;
    GameObject* end = chickShow->tweens[1]->gameObjectEnd.Get();
    if (end && questChick) questChick->transform().SetLocalPosition(end->transform().localPosition());
}

// Colours the message green or red and gives the label's tweens matching colours: the first fades
// from transparent to the colour, the second from the colour back to transparent. With only one
// tween there is a fade in and no fade out set here.
void GameManager::GlobalNotification(const std::string& message, bool good) {
    auto* label = HudWidget<UiText>("lblGNotificationText");
    if (!label) return;
    const Color c = good ? Color::Green : Color::Red;
    label->color = c;
    std::vector<OrvTween*> fades = label->gameObject().GetComponents<OrvTween>();
    Color clear = c;
    // Only the alpha changes, so the fade keeps its hue all the way instead of passing through
    // another colour.
    clear.a = 0;
    if (fades.size() >= 1) {
        fades[0]->colorValueStart = clear;
        fades[0]->colorValueEnd = c;
    }
    if (fades.size() >= 2) {
        fades[1]->colorValueStart = c;
        fades[1]->colorValueEnd = clear;
    }
    Show(HudObject("pnlGlobalNotification"), true);
    label->text = message;
    // Plays every OrvTween on the label, including any beyond the two whose colours were set
    // above.
    for (OrvTween* fade : fades) fade->Play();
}

void GameManager::GlobalNotificationVisibility() {
    Show(HudObject("pnlGlobalNotification"), false);
}

void GameManager::UpdateAllCoinsTextValues(int currentCoins) {
    for (const auto& label : allCoinsFromGame)
        if (label) label->text = std::to_string(currentCoins);
}

// --- the achievement toast ----------------------------------------------------------------------

void GameManager::DisplayAchievement(std::string name, std::string description, std::string imagePath, int points) {
    SetText(HudWidget<UiText>("txtAchievementDisplayName"), std::move(name));
    SetText(HudWidget<UiText>("txtAchievementDisplayDescription"), std::move(description));
    // An empty path clears the texture, otherwise the picture of the previous achievement would
    // stay beside the new text.
    if (auto* image = HudWidget<UiRawImage>("imgAchievementDisplay"))
        image->texture = imagePath.empty() ? nullptr : engine().resources().Load<Texture>(imagePath);
    SetText(HudWidget<UiText>("txtAchievementDisplayPoints"), std::to_string(points));
    // The running animation is stopped before a new one starts. An achievement that arrives during
    // another one therefore restarts the display, and two routines never move the same slider
    // against each other.
    StopAchievementsDisplayAnimation();
    StartRoutine(Names::kAnimateAchievementDisplay);
}

void GameManager::StopAchievementsDisplayAnimation() {
    // A routine stopped halfway leaves the slider where it was, so the slider is put back to its
    // minimum here.
    if (auto* slider = HudWidget<UiSlider>("pnlAchievementDisplay")) slider->SetValue(slider->minValue());
    StopRoutine(Names::kAnimateAchievementDisplay);
}

// Runs the toast for about 3.9 seconds: the slider opens in 1 s while the icon spins and grows,
// the icon swells and shrinks for 0.2 s each, everything holds for 2 s, then the slider closes in
// 0.5 s. DisplayAchievement fills in the texts and starts it by name.
Routine GameManager::AnimateAchievementDisplay() {
    // One routine with its own loops, so stopping it by name stops every part of the animation.
    const Ref<UiSlider> bar = HudWidget<UiSlider>("pnlAchievementDisplay");
    // Both objects are held as Ref because they can disappear while the routine waits between
    // frames; they are tested again after it resumes.
    const Ref<GameObject> icon = HudObject("imgAchievementDisplay");
    if (!bar) co_return;
    // A missing icon is skipped rather than ending the routine, so the slider still opens and
    // closes without it.
    auto setIcon = [&icon](float angle, float scale) {
        if (!icon) return;
        icon->transform().SetLocalRotation(Quat::Euler(0, 0, angle));
        icon->transform().SetLocalScale({scale, scale, scale});
    };
    const float lo = bar->minValue(), hi = bar->maxValue();
    bar->SetValue(lo);
    for (float t = 0; t < 1.0f; t += Time::deltaTime()) {
        if (!bar) co_return;
        bar->SetValue(lo + (hi - lo) * t);
        // 1440 degrees is four full turns. At t = 0.5 the icon has turned 720 degrees, stands at
        // half size, and the slider is halfway between its limits.
        setIcon(1440 * t, t);
        co_await NextFrame{};
    }
    // The loop leaves once t reaches 1 without drawing that step, so the final slider value, angle
    // and scale are set exactly here.
    if (bar) bar->SetValue(hi);
    setIcon(0, 1);
    for (float t = 0; t < 0.2f; t += Time::deltaTime()) {
        setIcon(0, 1 + t);
        co_await NextFrame{};
    }
    for (float t = 0; t < 0.2f; t += Time::deltaTime()) {
        // Continues from the size the loop before ended near: at t = 0.1 that one gives 1.1 on the
        // way up, and this one gives 1.1 on the way down.
        setIcon(0, 1.2f - t);
        co_await NextFrame{};
    }
    setIcon(0, 1);
    co_await WaitSeconds{2.0f};
    for (float t = 0; t < 0.5f; t += Time::deltaTime()) {
        if (!bar) co_return;
        // Runs from hi back to lo. With limits 0 and 1, t = 0.25 gives 1 + (0 - 1) * 0.5 = 0.5.
        bar->SetValue(hi + (lo - hi) * (t / 0.5f));
        co_await NextFrame{};
    }
    if (bar) bar->SetValue(lo);
}

// --- shop panel and weapon list -----------------------------------------------------------------

namespace {
// The gun cards are switched by a message sent by method name; DontRequireReceiver lets a scroller
// without such a method pass quietly.
void GunCards(GameObject* scroller, bool shown) {
    if (scroller) scroller->SendMessage("SetGunPrefabOnOff", Value(shown), SendOptions::DontRequireReceiver);
}
}  // namespace

// Unlike ShopFromHud, this way into the shop also closes the options and death-match panels and
// clears the pause flag, and it records no analytics event.
void GameManager::ShopShow() {
    Show(HudObject("pnlShop"), true);
    GunCards(HudObject("scrollerGuns"), true);
    Show(hud.Get(), false);
    Show(pnlOptions.Get(), false);
    Show(HudObject("pnlDeathMatch"), false);
    paused = false;
    inShop = true;
}

void GameManager::ShopHide() {
    Show(HudObject("pnlShop"), false);
    GunCards(HudObject("scrollerGuns"), false);
    Show(hud.Get(), true);
    // Only this way out of the shop calls ReturnFromOptions on the character; HudFromShop swaps
    // the panels and leaves the character and the pause flag alone.
    if (character) character->Call("ReturnFromOptions");
    paused = false;
    inShop = false;
}

void GameManager::ShopFromHud() {
    Analytics::Of(engine()).Design(Names::kShopEvent);
    inShop = true;
    Show(hud.Get(), false);
    Show(HudObject("pnlShop"), true);
    GunCards(HudObject("scrollerGuns"), true);
    if (GameObject* grid = HudObject("pnlGunScroller"))
        if (auto* scaler = grid->GetComponent<GridChildrenScaler>()) scaler->SetEnabled(true);
}

void GameManager::HudFromShop() {
    inShop = false;
    Show(HudObject("pnlShop"), false);
    GunCards(HudObject("scrollerGuns"), false);
    Show(hud.Get(), true);
}

// A toggle driven by weaponsActive, not by the panel's own state. Opening the list stops the
// player's movement and closes the shooting gate; closing it gives both back under the conditions
// below. Without a shooter or motor the panel and the shooting gate still change.
void GameManager::WeaponsFromHud() {
    CharacterMotor* motor = shooter ? shooter->GetComponent<CharacterMotor>() : nullptr;
    if (!weaponsActive) {
        Analytics::Of(engine()).Design(Names::kWeaponsEvent);
        Show(HudObject("spnlWeapons"), true);
        weaponsActive = true;
        if (motor) motor->canControl = false;
        Constants::CAN_SHOOT.Of(engine()) = false;
        return;
    }
    Show(HudObject("spnlWeapons"), false);
    weaponsActive = false;
    // A dead player stays still and a reloading one keeps the gate closed until the reload ends.
    if (iAmDead) return;
    if (motor) motor->canControl = true;
    if (!isReloading) Constants::CAN_SHOOT.Of(engine()) = true;
}

void GameManager::SetWeaponsScrollRect() {
    GameObject* list = HudObject("spnlWeapons");
    if (!list) return;
    auto* view = list->GetComponentInChildren<UiScrollView>(true);
    auto* bar = list->GetComponentInChildren<UiScrollBar>(true);
    // Copies one way, from the bar to the view; nothing happens unless the list holds both.
    if (view && bar) view->SetVerticalNormalizedPosition(bar->value());
}

void GameManager::SlideWeaponRight() {
    GameObject* guns = HudObject("pnlScrollerGuns");
    if (auto* slides = guns ? guns->GetComponent<SimpleSlideshow>() : nullptr) slides->Next();
}

void GameManager::SlideWeaponLeft() {
    GameObject* guns = HudObject("pnlScrollerGuns");
    if (auto* slides = guns ? guns->GetComponent<SimpleSlideshow>() : nullptr) slides->Prev();
}

// --- skin visibility over the network -----------------------------------------------------------

void GameManager::AssasinSpecial(bool active) {
    // The switch is not sent from here directly: the object with the service tag receives the
    // message with the view id and the flag. If the scene has no such object, an error is logged
    // and nobody is told.
    GameObject* server = engine().scene().FindWithTag(Names::kServerCoreTag);
    if (!server) {
        Log::Error("No network service object to send the skin switch", "match");
        return;
    }
    server->SendMessage("CallAssasinSpecialToOthers", {Value(Helpers::NetViewID()), Value(active)},
                        SendOptions::DontRequireReceiver);
}

void GameManager::SkinAction(const std::vector<SkinnedMeshRenderer*>& renderers, bool active) {
    for (SkinnedMeshRenderer* renderer : renderers)
        if (renderer) renderer->SetEnabled(active);
}

// Handles a skin switch for the player stored under this id. Switching off turns the renderers
// back on and drops the table entry; switching on hides the skin only on the player's own machine
// and shows it for the others. An id that is not in the table is ignored.
void GameManager::AssasinSpecialOverNetwork(const std::string& id, bool active) {
    if (!active) {
        auto it = allPlayers.find(id);
        if (it == allPlayers.end()) return;
        if (GameObject* player = it->second.Get())
            SkinAction(player->GetComponentsInChildren<SkinnedMeshRenderer>(), true);
        // The next refresh of the player table adds it again.
        allPlayers.erase(it);
        return;
    }
    // The table is refreshed first because an earlier switch-off may have erased this player, and
    // the look-up below would then miss.
    Call("RefreshPlayers");
    auto it = allPlayers.find(id);
    // An entry can exist while its object is already gone, so both the entry and the reference are
    // checked.
    GameObject* player = it == allPlayers.end() ? nullptr : it->second.Get();
    if (!player) return;
    auto* view = player->GetComponent<NetworkView>();
    // A player without a NetworkView is treated like somebody else's, so its renderers are turned
    // on.
    if (view && view->isMine())
        SkinAction(player->GetComponentsInChildren<SkinnedMeshRenderer>(), false);
    else
        SkinAction(player->GetComponentsInChildren<SkinnedMeshRenderer>(true), true);
}

// --- quick bar ----------------------------------------------------------------------------------

const std::vector<std::string_view>& GameManager::QuickBarSlotOrder() {
    // The order decides which slot gets which default gun, because SetDefaultGuns pairs by index.
    // With all nine slots present the fifth gun goes to "Seven"; where "Seven", "Eight" and "Nine"
    // are absent it goes to "Five".
    static const std::vector<std::string_view> order = {"First", "Two",  "Three", "Four", "Seven",
                                                        "Eight", "Nine", "Five",  "Six"};
    return order;
}

// Rebuilds the slot list and subscribes each slot's item to onInventoryDataLoaded. It has to run
// before DeserializeInventoryData, which reaches the slots only through that event or, for the
// default guns, through this list.
void GameManager::GetAllQuickBarSlots() {
    allQuickBarSlots.clear();
    Scene& scene = engine().scene();
    for (std::string_view name : QuickBarSlotOrder()) {
        GameObject* slot = scene.Find(name);
        if (!slot) {
            // "Seven", "Eight" and "Nine" are optional and never reported; the other six are
            // reported only in a scene that has a HUD parent.
            if (HudParent && name != "Seven" && name != "Eight" && name != "Nine")
                Log::Warning(fmt::format("No quick-bar slot \"{}\" in this scene", name), "match");
            continue;
        }
        auto* item = slot->GetComponent<InventoryItem>();
        // An object without the item component takes no place in the list, so the slots after it
        // move up one index.
        if (!item) continue;
        allQuickBarSlots.push_back(item);
        onInventoryDataLoaded.Add(*item, [this, item] { item->LoadMe(invetoryGuns); });
    }
}

// Restores the stored quick bar. A missing key, an empty text and an unreadable text all end in
// the default guns; those paths neither change invetoryGuns here nor raise the loaded event.
void GameManager::DeserializeInventoryData() {
    if (!Prefs::HasKey(Names::kInventorySaveKey)) {
        SetDefaultGuns();
        return;
    }
    const std::string text = Prefs::GetString(Names::kInventorySaveKey);
    if (text.empty()) {
        // An empty layout would leave the bar empty: the default guns stand in.
        SetDefaultGuns();
        return;
    }
    auto layout = DeserializeBinaryDataFromString<InventorySlots>(text);
    if (!layout) {
        // The stored text stays until the quick bar saves itself again.
        Log::Error(fmt::format("Stored \"{}\" cannot be read ({}); the quick bar takes the default guns",
                               Names::kInventorySaveKey, layout.error()),
                   "match");
        SetDefaultGuns();
        return;
    }
    // The layout must be in place before the event is raised, because each slot's handler reads
    // invetoryGuns.
    invetoryGuns = std::move(layout).value();
    onInventoryDataLoaded.Raise();
}

void GameManager::SetDefaultGuns() {
    const auto guns = GunDefinition::AllActivateGuns();
    // The shorter list sets the limit: with six slots and four guns the first four slots are
    // filled and the last two are not touched.
    const std::size_t n = std::min(allQuickBarSlots.size(), guns.size());
    for (std::size_t i = 0; i < n; ++i) {
        InventoryItem* slot = allQuickBarSlots[i].Get();
        // A missing slot or gun leaves its index unfilled; later guns keep their own slots instead
        // of moving up.
        if (!slot || !guns[i]) continue;
        slot->fromScrollerBar = true;
        slot->Set({guns[i]->Name, guns[i]->PathToIcon, guns[i]->ID});
    }
}

// The counterpart of DeserializeInventoryData: the same key and the same layout type. A change to
// how the layout is written must keep already stored texts readable, or players fall back to the
// default guns.
void GameManager::SerializeInvontoryData() {
    Prefs::SetString(Names::kInventorySaveKey, SerializeBinaryDataToString(invetoryGuns));
}

void GameManager::RefreshQuickBarSlots() {
    for (const auto& slot : allQuickBarSlots)
        if (slot) slot->Refresh();
}

}  // namespace grell
