// The menu manager's navigation between its panels, the message panel, the options and the vision
// purchases, and the survival road of the lobby up to the loading screen.
#include <charconv>

#include <fmt/format.h>

#include "data/constants.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "menu/menu_names.h"
#include "menu/splash_screen.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/base/math.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "progression/guns_module.h"
#include "progression/shop.h"
#include "toolkit/grid_children_scaler.h"
#include "toolkit/menu_audio.h"
#include "toolkit/orv_tween.h"
#include "toolkit/scroll_list.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";
constexpr std::string_view kClearTeamPanels = "ClearTeamPanels";

// A null object is skipped, so callers can pass the result of Get() straight in without a check of
// their own.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void EnableGridScaler(GameObject* list) {
    if (auto* scaler = list ? list->GetComponent<GridChildrenScaler>() : nullptr) scaler->SetEnabled(true);
}

// Sizes count from 1; 0 or a number above 4 gives an empty string, so the card's size label is
// then blank.
std::string_view SizeName(int size) {
    switch (size) {
        case 1: return "Small";
        case 2: return "Medium";
        case 3: return "Large";
        case 4: return "ExtraLarge";
        default: return "";
    }
}

// Unlike the sizes, environments count from 0: 0 gives "Urban", 9 gives "Medieval", and 10 or a
// negative number gives an empty string. The bound of 10 must change together with the table, or
// the lookup would miss new names or read past the end.
std::string_view EnvironmentName(int environment) {
    static constexpr std::string_view names[] = {"Urban", "Rural", "Desert", "Snow",  "Nature",
                                                 "Scifi", "Ocean", "Space",  "Hills", "Medieval"};
    return environment >= 0 && environment < 10 ? names[environment] : "";
}

}  // namespace

// --- the switching rule -------------------------------------------------------------------------

void DfManager::Click() {
    if (CameraAudioMainMenu* hub = cm.Get()) hub->Play();
}

void DfManager::ShowTitle(bool shown) {
    if (UiImage* title = imgGameName.Get()) title->gameObject().SetActive(shown);
}

// True needs the content, its game type and a non-empty front background entry; with any of them
// absent the menu counts as having none.
bool DfManager::HasFrontBackground() const {
    auto content = Helpers::DataCont();
    return content && content->gameType && !content->gameType->backgroundFront.empty();
}

// This can hide as well as show: a game type without a front background switches the object off.
// The methods that return to the main panel call it to undo their counterparts' hiding.
void DfManager::ShowFrontBackground() {
    Show(backgroundFront.Get(), HasFrontBackground());
}

// The chest panel follows the main panel, and it reads the main panel's state at the moment of the
// call. Each transition must therefore switch pnlMain first and call this afterwards; the other
// way round the chests would reflect the panel being left.
void DfManager::SetChestVisibility() {
    const bool chests = Helpers::DataCont() && Helpers::DataCont()->useChest;
    GameObject* main = pnlMain.Get();
    Show(pnlChest.Get(), chests && main && main->activeInHierarchy());
}

// The music and the buttons are handled independently, and an unset button is passed over without
// keeping the rest from being shown.
void DfManager::MenuInteractive() {
    if (CameraAudioMainMenu* hub = cm.Get()) hub->PlayBackgroundMusicMain();
    for (const Ref<UiButton>* button : {&btnMultiplayer, &btnAvatar, &btnOptions, &btnLeaderboard, &btnShop})
        if (UiButton* b = button->Get()) b->gameObject().SetActive(true);
}

// Besides the main panel this closes the avatar, leaderboard, multiplayer and ads panels, so the
// options come up alone whichever of them was open. MainFromOptions brings back only the main
// panel with its title, chests and front background.
void DfManager::OptionsFromMain() {
    Click();
    Show(backgroundFront.Get(), false);
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    SetChestVisibility();
    Show(pnlAvatar.Get(), false);
    Show(avatar.Get(), false);
    Show(pnlLeaderBoard.Get(), false);
    Show(pnlMultiplayer.Get(), false);
    Show(pnlOptions.Get(), true);
    Show(pnlAds.Get(), false);
    Show(backgroundFront.Get(), false);
}

void DfManager::MainFromOptions() {
    Click();
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    SetChestVisibility();
    Show(pnlOptions.Get(), false);
    ShowFrontBackground();
}

void DfManager::ShopFromMain() {
    Click();
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    SetChestVisibility();
    if (SetGunsModule* list = scrollerGuns.Get())
        if (auto* scaler = list->gameObject().GetComponent<GridChildrenScaler>()) scaler->SetEnabled(true);
    Show(pnlShop.Get(), true);
    // The gun prefabs are switched on with the shop and off again in MainFromShop, so the two
    // methods must stay a pair.
    if (SetGunsModule* list = scrollerGuns.Get()) list->SetGunPrefabOnOff(true);
    Show(backgroundFront.Get(), false);
}

void DfManager::MainFromShop() {
    Click();
    Show(pnlShop.Get(), false);
    if (SetGunsModule* list = scrollerGuns.Get()) list->SetGunPrefabOnOff(false);
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    ShowFrontBackground();
    SetChestVisibility();
}

// Leaving the team choice also gives up the network connection, after the multiplayer panel is
// back and the player limit is reset to 6 with an empty box.
void DfManager::LeaveSelectTeam() {
    Click();
    // The method is looked up by its name at run time, so a class without it simply skips the
    // step. Renaming the method without changing kClearTeamPanels would silently drop the
    // clearing.
    if (GetClass().HasMethod(kClearTeamPanels)) Call(kClearTeamPanels);
    if (UiInputField* box = MenuWidget<UiInputField>("maxPlayersTexBox")) box->SetText("");
    maxPlayers = 6;
    Show(pnlSelectTeam.Get(), false);
    Show(pnlMultiplayer.Get(), true);
    Network::Of(engine()).Disconnect();
}

void DfManager::ShowAdsOptions() {
    Click();
    Show(pnlAds.Get(), true);
}

void DfManager::HideAdsOptions() {
    Click();
    Show(pnlAds.Get(), false);
}

// A missing checkbox counts as unticked, so SetEnableAds receives 0 in that case.
void DfManager::CheckAds() {
    UiToggle* box = cbxAds.Get();
    SetEnableAds(box && box->isOn() ? 1 : 0);
}

// --- the message panel --------------------------------------------------------------------------

void DfManager::GlobalNotification(const std::string& message, bool good) {
    GameObject* panel = pnlGlobalNotification.Get();
    UiText* text = lblGNotificationText.Get();
    if (!text) {
        Log::Info(message, kTag);
        Show(panel, true);
        return;
    }
    OrvTween* panelTween = panel ? panel->GetComponent<OrvTween>() : nullptr;
    OrvTween* textTween = text->gameObject().GetComponent<OrvTween>();
    const Color colour = good ? Color{0, 1, 0, 1} : Color{1, 0, 0, 1};
    text->color = colour;
    if (textTween) {
        // Start and end share the message's red, green and blue and differ only in alpha, 0 to 1,
        // so the text fades in without changing hue. Both are set on each call because the
        // previous message may have had the other colour.
        textTween->colorValueStart = Color{colour.r, colour.g, colour.b, 0};
        textTween->colorValueEnd = Color{colour.r, colour.g, colour.b, 1};
    }
    // The text is replaced before the panel is shown, so the previous message does not appear in
    // the new one's place.
    text->text = message;
    Show(panel, true);
    if (panelTween) panelTween->Play();
    if (textTween) textTween->Play();
}

void DfManager::HideGlobalNotification() {
    Show(pnlGlobalNotification.Get(), false);
}

// --- the vision purchases -----------------------------------------------------------------------

void DfManager::BindVisionButton(std::string_view path, std::string_view key, bool thermal, Ref<GameObject>& field) {
    GameObject* shopPanel = pnlShop.Get();
    if (!shopPanel) shopPanel = MenuObject("pnlShop");
    Transform* found = shopPanel ? shopPanel->transform().Find(path) : nullptr;
    if (!found) {
        Log::Error(fmt::format("Menu: \"pnlShop/{}\" not found", path), kTag);
        return;
    }
    field = &found->gameObject();
    // The lambda holds found by reference, which works because it runs only inside this call. The
    // click listener outlives the call, so it captures just the manager's Ref and the flag, and
    // looks up manager and shop at the time of the click.
    auto bindBuy = [this, &found, thermal] {
        if (auto* button = found->gameObject().GetComponent<UiButton>()) {
            Ref<DfManager> self = this;
            button->onClick.AddListener(*this, [self, thermal] {
                DfManager* m = self.Get();
                Shop* s = m ? m->shop.Get() : nullptr;
                if (!s) return;
                if (thermal)
                    s->BuyThermalVision();
                else
                    s->BuyNightVision();
            });
        }
    };
    // The key has three cases. Absent: it is saved as 0 and the button is bound and shown. 1: the
    // button is hidden and gets no listener. Any other value, such as the 0 saved by an earlier
    // run: the button is bound and its visibility is left as it stands.
    if (!Prefs::HasKey(key)) {
        Prefs::SetInt(key, 0);
        bindBuy();
        found->gameObject().SetActive(true);
    } else if (Prefs::GetInt(key, 0) == 1) {
        found->gameObject().SetActive(false);
    } else {
        bindBuy();
    }
}

// Each vision is set up only if the content enables it; a disabled one leaves its button and its
// saved key untouched.
void DfManager::SetUpVisionControl() {
    auto content = Helpers::DataCont();
    if (!content) return;
    if (content->useThermal)
        BindVisionButton("scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnThermalZui", N::kThermalVisionKey, true,
                         btnThermalZui);
    if (content->useNightVision)
        BindVisionButton("scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnNightVisionZui", N::kNightVisionKey,
                         false, btnNightVisionZui);
}

// --- links, layout and the headset view ---------------------------------------------------------

void DfManager::OpenRateLink() {
    // The key is saved as -1 before the link opens, so the mark is set whether or not the page can
    // be shown.
    Prefs::SetInt(N::kRateUsKey, -1);
    Device::Of(engine()).OpenUrl(storeLink);
}

// A width or height of -1 keeps that axis: on a rect whose size reads 200 by 80, a call with 300
// and -1 gives 300 by 80. The anchors are drawn together at the top left while the size is read
// and written, then put back.
void DfManager::ChangeRectSize(UiRect* rect, float width, float height) {
    if (!rect) return;
    const Vector2 min = rect->anchorMin(), max = rect->anchorMax();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    // The size is read after the anchors have moved, so a kept axis is in the same terms as a
    // newly given one.
    const Vector2 size = rect->sizeDelta();
    rect->SetSizeDelta({width == -1 ? size.x : width, height == -1 ? size.y : height});
    rect->SetAnchorMin(min);
    rect->SetAnchorMax(max);
}

// Works like ChangeRectSize, with -1 keeping the coordinate; an actual position of -1 can
// therefore not be requested on either axis.
void DfManager::ChangeRectPosition(UiRect* rect, float x, float y) {
    if (!rect) return;
    const Vector2 min = rect->anchorMin(), max = rect->anchorMax();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    const Vector2 at = rect->anchoredPosition();
    rect->SetAnchoredPosition({x == -1 ? at.x : x, y == -1 ? at.y : y});
    rect->SetAnchorMin(min);
    rect->SetAnchorMax(max);
}

// The source camera is found from the main panel: up to its parent, then down to the child named
// by kUiCamera. If any link of that chain is missing, nothing is created and the existing view
// stays whole.
void DfManager::CreateVRCamera() {
    GameObject* main = pnlMain.Get();
    Transform* canvas = main ? main->transform().parent() : nullptr;
    Transform* holder = canvas ? canvas->Find(N::kUiCamera) : nullptr;
    Camera* first = holder ? holder->gameObject().GetComponent<Camera>() : nullptr;
    if (!first) return;
    GameObject* copy = engine().scene().CreateObject("VRCamera", first->transform().parent());
    if (!copy) return;
    copy->transform().SetPosition(first->transform().position());
    Camera* second = copy->AddComponent<Camera>();
    // The settings are copied while the first camera still has its full view, and both view rects
    // are assigned afterwards, so the copying cannot overwrite the second camera's own.
    second->CopyFrom(*first);
    first->rect = {0, 0, 0.5f, 1};
    second->rect = {0.5f, 0, 1, 1};
}

// Works only in builds without NDEBUG and needs both keys held. In the other builds the body is
// empty, and the casts to void keep the unused parameters from raising warnings.
void DfManager::CheatGold(bool shiftHeld, bool gHeld) {
#ifndef NDEBUG
    if (!shiftHeld || !gHeld) return;
    Log::Error(N::kCheatGold, kTag);
    if (Shop* s = shop.Get()) s->SetCoins(N::kCheatGoldCoins);
#else
    (void)shiftHeld;
    (void)gHeld;
#endif
}

// --- the sliders --------------------------------------------------------------------------------

void DfManager::Slide(GameObject* list, bool& armed, std::string_view armMethod, bool next) {
    if (!armed) {
        Invoke(armMethod, N::kArmDelay);
        return;
    }
    auto* show = list ? list->GetComponent<SimpleSlideshow>() : nullptr;
    if (!show) return;
    if (next)
        show->Next();
    else
        show->Prev();
}

// Multiplayer maps, survival maps and weapons each have their own list, flag and arming method, so
// arming one slider leaves the other two as they are. Both directions of a slider share the same
// flag.
void DfManager::SlideMapRight() {
    Slide(coverflowMaps.Get(), canMoveMaps, N::kEnableMoveMaps, true);
}
void DfManager::SlideMapLeft() {
    Slide(coverflowMaps.Get(), canMoveMaps, N::kEnableMoveMaps, false);
}
void DfManager::SlideMapSinglePlayerRight() {
    Slide(coverflowMapsSurvival.Get(), canMoveMapsSP, N::kEnableMoveMapsSP, true);
}
void DfManager::SlideMapSinglePlayerLeft() {
    Slide(coverflowMapsSurvival.Get(), canMoveMapsSP, N::kEnableMoveMapsSP, false);
}
void DfManager::SlideWeaponRight() {
    Slide(pnlScrollerGuns.Get(), canMoveWeapons, N::kEnableMoveWeapons, true);
}
void DfManager::SlideWeaponLeft() {
    Slide(pnlScrollerGuns.Get(), canMoveWeapons, N::kEnableMoveWeapons, false);
}

// Turns the zero-based selection into a table number counted from 1: index 2 becomes table 3. The
// snap component sits on the list's parent, and without it the answer is table 1.
int DfManager::SelectedTable(GameObject* list) const {
    Transform* parent = list ? list->transform().parent() : nullptr;
    auto* snap = parent ? parent->gameObject().GetComponent<ScrollRectSnap>() : nullptr;
    return (snap ? snap->currentSelectedIndex : 0) + 1;
}

// Cards are matched to maps by the child's name, so a card must be named exactly as its map; a map
// without a card is passed over.
void DfManager::RefreshMapCards(GameObject* list) {
    auto content = Helpers::DataCont();
    if (!list || !content) return;
    for (const Map& map : content->allMapsForGame.MapsForGame()) {
        Transform* card = list->transform().Find(map.Name());
        if (!card) continue;
        for (auto [child, text] :
             {std::pair{N::kCardSize, SizeName(static_cast<int>(map.Size()))},
              std::pair{N::kCardEnvironment, EnvironmentName(static_cast<int>(map.Environment()))}})
            if (Transform* label = card->Find(child)) {
                if (auto* t = label->gameObject().GetComponent<UiText>()) t->text = std::string(text);
                // The label receives its text but is left hidden, so whatever wants to show it has
                // only to activate it.
                label->gameObject().SetActive(false);
            }
        // The lock is only ever taken away here; a map that is still locked keeps its card as it
        // was.
        if (Transform* locked = card->Find(N::kCardLocked);
            locked && map.Unlocked() && locked->gameObject().activeSelf())
            locked->gameObject().SetActive(false);
    }
}

// --- the survival road --------------------------------------------------------------------------

void DfManager::SurvivalFromMainMenu() {
    if (!CheckPlayerName()) {
        goToPanel = std::string(N::kGoToSurvival);
        return;
    }
    Click();
    Engine& e = engine();
    // The found object is kept in serverCtrl, because MainMenuFromSurvival wakes the same one
    // through it, and later visits need no new search.
    if (!serverCtrl) serverCtrl = e.scene().FindObjectOfType<ServerControl>();
    if (ServerControl* server = serverCtrl.Get()) server->gameObject().SetActive(false);
    Constants::IS_SINGLE_PLAYER.Of(e) = true;
    EnableGridScaler(coverflowMapsSurvival.Get());
    Show(pnlSurvival.Get(), true);
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    SetChestVisibility();
    if (UiInputField* box = maxEnemiesTexBox.Get()) box->SetText(std::to_string(maxEnemies));
    RefreshMapCards(coverflowMapsSurvival.Get());
    Show(backgroundFront.Get(), false);
}

// Undoes SurvivalFromMainMenu: the single player flag must be cleared and the server control
// woken, or the menu would stay in the survival state after returning.
void DfManager::MainMenuFromSurvival() {
    Click();
    Constants::IS_SINGLE_PLAYER.Of(engine()) = false;
    if (ServerControl* server = serverCtrl.Get()) server->gameObject().SetActive(true);
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    SetChestVisibility();
    Show(pnlSurvival.Get(), false);
    ShowFrontBackground();
}

// Checks the chosen map first and changes the game's state only afterwards. A missing map list, a
// table out of range or a locked map ends the call with the survival panel still open.
void DfManager::StartSurvival() {
    Click();
    Engine& e = engine();
    tableNumber = SelectedTable(coverflowMapsSurvival.Get());
    auto content = Helpers::DataCont();
    const auto* maps = content ? &content->allMapsForGame.MapsForGame() : nullptr;
    if (!maps || tableNumber < 1 || tableNumber > static_cast<int>(maps->size())) return;
    // Tables count from 1 and the list from 0, so with four maps table 4 reads element 3, and
    // table 5 has already been turned away.
    if (!(*maps)[static_cast<std::size_t>(tableNumber - 1)].Unlocked()) {
        GlobalNotification(std::string(N::kLockedMap), false);
        return;
    }
    // The server control is destroyed, not just put to sleep, and only once the map has been
    // accepted: after a refusal the player may still go back to the main menu, which needs it.
    if (ServerControl* server = serverCtrl.Get()) Destroy(&server->gameObject());
    // The box holds what the count buttons wrote; anything else keeps the count they left.
    int enemies = maxEnemies;
    if (UiInputField* box = maxEnemiesTexBox.Get()) {
        const std::string& text = box->text();
        int parsed = 0;
        // The whole text must be a number that fits an int. "7" gives 7; "7x" stops before the end
        // and is rejected, as are an empty box, a leading space and a number too large. The parsed
        // value goes to NUMBER_OF_ENEMIES without changing maxEnemies.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc{} && end == text.data() + text.size())
            enemies = parsed;
        else
            Log::Error(fmt::format("The enemy count \"{}\" is no whole number; {} it is", text, maxEnemies), kTag);
    }
    Constants::NUMBER_OF_ENEMIES.Of(e) = enemies;
    StartLevel(tableNumber);
}

// The count rises only from 2 to 9, so 9 becomes 10 and 10 stays. The box is rewritten even at the
// limit, which replaces anything typed there with the current count.
void DfManager::IncreaseEnemies() {
    Click();
    if (maxEnemies >= 2 && maxEnemies <= 9) Constants::NUMBER_OF_ENEMIES.Of(engine()) = ++maxEnemies;
    if (UiInputField* box = maxEnemiesTexBox.Get()) box->SetText(std::to_string(maxEnemies));
}

// The mirror of IncreaseEnemies: 3 becomes 2, the lowest count the button reaches, and 2 stays.
void DfManager::DecreaseEnemies() {
    Click();
    if (maxEnemies >= 3 && maxEnemies <= 10) Constants::NUMBER_OF_ENEMIES.Of(engine()) = --maxEnemies;
    if (UiInputField* box = maxEnemiesTexBox.Get()) box->SetText(std::to_string(maxEnemies));
}

// The table number doubles as the scene number. The splash screen, when there is one, is handed
// the level instead of the scene being loaded here; without it the scene is loaded directly.
void DfManager::StartLevel(int level) {
    // Only a map's scene is a match: the menu's own scene (a table never chosen) is none.
    if (!MapOfTable(level)) {
        Log::Error(fmt::format("Scene {} is no map of this game; no match is started", level), kTag);
        return;
    }
    SplashScreen* screen = Splash();
    if (!screen) {
        Log::Error(fmt::format("The menu has no loading screen; scene {} opens at once", level), kTag);
        engine().LoadScene(level);
        return;
    }
    // The splash screen's parent is activated before StartSplash, since a child of an inactive
    // object would stay out of sight.
    if (Transform* root = screen->transform().parent()) root->gameObject().SetActive(true);
    screen->StartSplash(level);
}

// Scene 0 is the menu's own, which is why the tables of the maps count from 1.
void DfManager::BackFromGame() {
    engine().LoadScene(0);
}

// --- the profile's numbers ----------------------------------------------------------------------

void DfManager::SetPlayerTimePlayed() {
    UiText* label = MenuWidget<UiText>("lblrankValue");
    if (!label) return;
    constexpr std::string_view kTimePlayedKey = "myHollenScore";
    if (!Prefs::HasKey(kTimePlayedKey)) {
        label->text = "---";
        return;
    }
    label->text = fmt::format("{} min", Math::RoundToInt(Prefs::GetFloat(kTimePlayedKey, 0) / 60.0f));
}

// The two counts come from different places: enemy kills from the saved preferences, with 0 when
// none are stored, and player kills from the achievement tracker. Each label is filled on its own,
// so one missing does not affect the other.
void DfManager::SetRankingOnAvatarPanel() {
    if (UiText* kills = MenuWidget<UiText>("lblkillsEnemiesValue"))
        kills->text = std::to_string(Prefs::GetInt(N::kAllEnemiesKillsKey, 0));
    if (UiText* players = MenuWidget<UiText>("lblkillsPlayersValue"))
        players->text =
            std::to_string(Achivements::Of(engine()).GetAchivementTracker(AchievementType::KillsPlayers, 4));
}

}  // namespace grell
