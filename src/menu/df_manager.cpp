/*
 * Runs the main menu scene from creation to quit: it installs the content, restores stored
 * settings and progress, and prepares the panels, avatars and offers. Awake comes first, because
 * the start steps look objects up by field name in the shared menuObjects map. Settings live in
 * Prefs, and several members are copies refreshed when their getter runs. Server time arrives
 * through the GetTimeDate routine, which settles the boosts queued in pendingBoosts before it
 * updates the gun list and raises onTimeReceived.
 */
#include "menu/df_manager.h"

#include <fmt/format.h>

#include "data/avatar_custom_skin.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/data_container.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "menu/menu_names.h"
#include "menu/splash_screen.h"
#include "menu/user_service.h"
#include "net/server_control.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/http/http.h"
#include "platform/services/device.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "progression/chest_item.h"
#include "progression/daily_quests.h"
#include "progression/guns_module.h"
#include "progression/prize_card.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "toolkit/menu_audio.h"
#include "toolkit/orv_tween_queue.h"
#include "toolkit/scroll_list.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";
constexpr std::string_view kNoInternet = "There is no internet connection!";

// Operations of the menu still to come (profile, notifications, rewards, cross-promotion): called by name once they are
// there, silently passed over until then.
constexpr std::string_view kIsLoggedIn = "IsLoggedIn";
constexpr std::string_view kRescaleOurGamesItems = N::kRescaleOurGamesItems;
constexpr std::string_view kUpdateUnreadBadge = N::kSetUnreadMasterNotifications;
}  // namespace

// The strings are the names by which members are reached at run time, as in Call, HasMethod and
// StartRoutine. A C++ member can be renamed freely, but changing its string cuts off whoever uses
// that name, so even the spelling of "HideOpenChestBeforeTIme" has to stay as it is.
GRELL_REGISTER(DfManager, Component) {
    b.Field("shop", &DfManager::shop);
    b.Field("mainpage", &DfManager::mainpage);
    b.Field("scrollerGuns", &DfManager::scrollerGuns);
    b.Field("tableNumber", &DfManager::tableNumber);
    b.Field("DeleteAll", &DfManager::DeleteAll);
    b.Field("enableAds", &DfManager::enableAds);
    b.Field("daysPlayed", &DfManager::daysPlayed);
    b.Field("expiration", &DfManager::expiration);
    b.Field("daysActivated", &DfManager::daysActivated);
    b.Field("cbxAds", &DfManager::cbxAds);
    b.Field("btnBuyAdsControl", &DfManager::btnBuyAdsControl);
    b.Field("skinId", &DfManager::skinId);
    b.Field("skinMaterial", &DfManager::skinMaterial);
    b.Field("pnlGlobalNotification", &DfManager::pnlGlobalNotification);
    b.Field("lblGNotificationText", &DfManager::lblGNotificationText);
    b.Field("rewardsSelectedIndex", &DfManager::rewardsSelectedIndex);
    b.Field("consecutiveDays", &DfManager::consecutiveDays);
    b.Field("hadResponse", &DfManager::hadResponse);
    b.Field("pnlMain", &DfManager::pnlMain);
    b.Field("pnlSurvival", &DfManager::pnlSurvival);
    b.Field("pnlOptions", &DfManager::pnlOptions);
    b.Field("pnlShop", &DfManager::pnlShop);
    b.Field("pnlChest", &DfManager::pnlChest);
    b.Field("btnThermalZui", &DfManager::btnThermalZui);
    b.Field("btnNightVisionZui", &DfManager::btnNightVisionZui);
    b.Field("achivementPoints", &DfManager::achivementPoints);
    b.Field("maxEnemies", &DfManager::maxEnemies);
    b.Field("maxEnemiesTexBox", &DfManager::maxEnemiesTexBox);
    b.Field("storeLink", &DfManager::storeLink);
    b.Field("cm", &DfManager::cm);
    b.Field("teamDeath", &DfManager::teamDeath);
    b.Field("coverflowMaps", &DfManager::coverflowMaps);
    b.Field("coverflowMapsSurvival", &DfManager::coverflowMapsSurvival);
    b.Field("loggedIn", &DfManager::loggedIn);
    b.Field("serverCtrl", &DfManager::serverCtrl);
    b.Field("playerName", &DfManager::playerName);
    b.Field("password", &DfManager::password);
    b.Field("maxPlayers", &DfManager::maxPlayers);
    b.Field("splash", &DfManager::splash);
    b.Field("goToPanel", &DfManager::goToPanel);
    b.Field("canMoveMaps", &DfManager::canMoveMaps);
    b.Field("canMoveWeapons", &DfManager::canMoveWeapons);
    b.Field("canMoveMapsSP", &DfManager::canMoveMapsSP);
    b.Field("maxGifts", &DfManager::maxGifts);
    b.Field("nowGift", &DfManager::nowGift);
    b.Field("prizeCard", &DfManager::prizeCard);
    b.Field("pnlOpenChestBeforeTimer", &DfManager::pnlOpenChestBeforeTimer);
    b.Field("btnYesOpenBeforeTime", &DfManager::btnYesOpenBeforeTime);
    b.Field("btnNoOpenBeforeTime", &DfManager::btnNoOpenBeforeTime);
    b.Field("txtOpenBeforeTime", &DfManager::txtOpenBeforeTime);
    b.Method("Initialize", &DfManager::Initialize);
    b.Method("FindAllCoins", &DfManager::FindAllCoins);
    b.Method("MakeParticles", &DfManager::MakeParticles);
    b.Method("SetFacebookVisibility", &DfManager::SetFacebookVisibility);
    b.Method("RemoveAllLocksForMaps", &DfManager::RemoveAllLocksForMaps);
    b.Method("ReadjustScrollingSideAchivements", &DfManager::ReadjustScrollingSideAchivements);
    b.Method(std::string(N::kGlobalNotification), &DfManager::GlobalNotification);
    b.Method("HideGlobalNotification", &DfManager::HideGlobalNotification);
    b.Method("MenuInteractive", &DfManager::MenuInteractive);
    b.Method("OptionsFromMain", &DfManager::OptionsFromMain);
    b.Method("MainFromOptions", &DfManager::MainFromOptions);
    b.Method("ShopFromMain", &DfManager::ShopFromMain);
    b.Method("MainFromShop", &DfManager::MainFromShop);
    b.Method("LeaveSelectTeam", &DfManager::LeaveSelectTeam);
    b.Method("ShowAdsOptions", &DfManager::ShowAdsOptions);
    b.Method("HideAdsOptions", &DfManager::HideAdsOptions);
    b.Method("CheckAds", &DfManager::CheckAds);
    b.Method("SetUpVisionControl", &DfManager::SetUpVisionControl);
    b.Method(std::string(N::kEnableMoveWeapons), &DfManager::EnableMoveWeapons);
    b.Method(std::string(N::kEnableMoveMaps), &DfManager::EnableMoveMaps);
    b.Method(std::string(N::kEnableMoveMapsSP), &DfManager::EnableMoveMapsSP);
    b.Method("OpenRateLink", &DfManager::OpenRateLink);
    b.Method("CreateVRCamera", &DfManager::CreateVRCamera);
    b.Method("SetChestVisibility", &DfManager::SetChestVisibility);
    b.Method("SurvivalFromMainMenu", &DfManager::SurvivalFromMainMenu);
    b.Method("MainMenuFromSurvival", &DfManager::MainMenuFromSurvival);
    b.Method("StartSurvival", &DfManager::StartSurvival);
    b.Method("IncreaseEnemies", &DfManager::IncreaseEnemies);
    b.Method("DecreaseEnemies", &DfManager::DecreaseEnemies);
    b.Method("SlideMapSinglePlayerRight", &DfManager::SlideMapSinglePlayerRight);
    b.Method("SlideMapSinglePlayerLeft", &DfManager::SlideMapSinglePlayerLeft);
    b.Method("SlideMapRight", &DfManager::SlideMapRight);
    b.Method("SlideMapLeft", &DfManager::SlideMapLeft);
    b.Method("SlideWeaponRight", &DfManager::SlideWeaponRight);
    b.Method("SlideWeaponLeft", &DfManager::SlideWeaponLeft);
    b.Method(std::string(N::kStartLevel), &DfManager::StartLevel);
    b.Method("BackFromGame", &DfManager::BackFromGame);
    b.Method("SetPlayerTimePlayed", &DfManager::SetPlayerTimePlayed);
    b.Method("SetRankingOnAvatarPanel", &DfManager::SetRankingOnAvatarPanel);
    b.Method("DisplayAchievement", &DfManager::DisplayAchievement);
    b.Method("SetBoosterActivated", &DfManager::SetBoosterActivated);
    b.Method("CallGetTimeDate", &DfManager::CallGetTimeDate);
    b.Method(std::string(MatchNames::kGetTimeDate), &DfManager::GetTimeDate);
    b.Method("UpdateAllCoinsTextValues", &DfManager::UpdateAllCoinsTextValues);
    b.Method("GivePrize", &DfManager::GivePrize);
    b.Method("NextPrize", &DfManager::NextPrize);
    b.Method("ChestGifts", &DfManager::ChestGifts);
    b.Method("GetRandomGunBoost", &DfManager::GetRandomGunBoost);
    b.Method("GetRandomGunExp", &DfManager::GetRandomGunExp);
    b.Method("GetRandomCoins", &DfManager::GetRandomCoins);
    b.Method("UnlockGun", &DfManager::UnlockGun);
    b.Method("UnlockMap", &DfManager::UnlockMap);
    b.Method("OpenChestBeforeTime", &DfManager::OpenChestBeforeTime);
    b.Method("SetAndOpenChestBeforeTime", &DfManager::SetAndOpenChestBeforeTime);
    b.Method("HideOpenChestBeforeTIme", &DfManager::HideOpenChestBeforeTIme);
    // These add further groups of operations to the same class builder. CallIfBuilt and the daily
    // routines in StartSteps test for registered names, so an operation that is not registered is
    // passed over there without a message.
    DfManager::RegisterProfile(b);
    DfManager::RegisterLobby(b);
    DfManager::RegisterAchievements(b);
    DfManager::RegisterRewards(b);
    DfManager::RegisterNotifications(b);
    DfManager::RegisterOurGames(b);
    DfManager::RegisterTrophyRoom(b);
}

namespace {

// Null is accepted, so callers can pass a panel the canvas lacks without checking it first.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Calls an operation of the manager by name when its class has it.
void CallIfBuilt(Component& manager, std::string_view method, const Args& args = {}) {
    if (manager.GetClass().HasMethod(method)) manager.Call(method, args);
}

}  // namespace

// --- store-backed properties --------------------------------------------------------------------

int DfManager::LoggedIn() {
    loggedIn = Prefs::GetInt(N::kLoggedInKey, 0);
    return loggedIn;
}

void DfManager::SetLoggedIn(int value) {
    loggedIn = value;
    // Just the value 1 is stored as logged in; 2 or -1 is stored as 0.
    Prefs::SetInt(N::kLoggedInKey, value == 1 ? 1 : 0);
}

int DfManager::EnableAds() {
    // With nothing stored the answer is 1, so ads count as enabled until a choice is saved.
    // SetEnableAds writes the store alone, and the enableAds member catches up at the next call
    // here.
    enableAds = Prefs::GetInt(N::kEnableAdsKey, 1);
    return enableAds;
}

void DfManager::SetEnableAds(int value) {
    Prefs::SetInt(N::kEnableAdsKey, value == 1 ? 1 : 0);
}

int DfManager::TeamDeath() {
    teamDeath = Prefs::GetInt(N::kTeamDeathKey, 1);
    return teamDeath;
}

void DfManager::SetTeamDeath(int value) {
    // Unlike the login and ads setters, which accept just 1, any value other than 0 is stored as 1
    // here, so 2 is stored as 1.
    Prefs::SetInt(N::kTeamDeathKey, value != 0 ? 1 : 0);
}

int DfManager::AchivementPoints() {
    // The total is asked of the tracker on each call and not read from Prefs, so the member is no
    // more than a copy of the last answer.
    achivementPoints = Achivements::Of(engine()).GetTotalAchivementPoints();
    return achivementPoints;
}

void DfManager::SetAchivementPoints(int value) {
    achivementPoints = value;
    Prefs::SetInt(N::kAchivementPointsKey, value);
}

// In character mode skinId is a place in the list of available characters, while Prefs holds the
// character's id. A character at place 2 with id 14 leaves skinId at 2 and stores 14; SetUpAvatars
// turns the 14 back into a place at the next start. The id survives a reordering of the list,
// which a stored place would not.
void DfManager::SetSkin(int value) {
    skinId = value;
    // In character mode the stored value is the character's id (-1 for no character there),
    // otherwise the skin's index.
    int stored = value;
    if (Constants::MORE_CHARACTERS.Of(engine()) && charContainer) {
        const auto& available = charContainer->allCharactersAvailable;
        const bool inList = value >= 0 && value < static_cast<int>(available.size());
        characterData = inList ? available[static_cast<std::size_t>(value)] : nullptr;
        stored = charContainer->GetCharacterForPositionInAvailableList(value).value_or(-1);
        // The shop offers the chosen character's guns.
        if (characterData)
            if (SetGunsModule* guns = GetSetGunsModule()) guns->RegenerateData(characterData->weapons);
    }
    Prefs::SetInt(N::kAvatarSkinKey, stored);
    // This comes last because it shows the avatar for the skinId set above.
    SetSkin();
}

void DfManager::SetRewardsSelectedIndex(int value) {
    rewardsSelectedIndex = value;
    if (auto* scroller = MenuWidget<ScrollRectSnap>("RewardsScroller")) scroller->currentSelectedIndex = value;
}

GameObject* DfManager::MenuObject(std::string_view field) const {
    // The map is declared with std::less<>, so the string_view is looked up without building a
    // std::string.
    auto it = menuObjects.find(field);
    return it == menuObjects.end() ? nullptr : it->second.Get();
}

SplashScreen* DfManager::Splash() const {
    UiRawImage* picture = splash.Get();
    // The loading screen's component is expected on the same object as the splash picture, so a
    // missing picture also means no SplashScreen.
    return picture ? picture->gameObject().GetComponent<SplashScreen>() : nullptr;
}

// --- creation -----------------------------------------------------------------------------------

void DfManager::Awake() {
    Engine& e = engine();
    ConnectExplosionEffect();
    // Content that is already installed is kept. This has to precede the steps below that read it,
    // such as the test of useChest.
    if (!Helpers::DataCont()) Helpers::SetDataCont(LoadDataContainerAsset(e.resources()));
    // Zero is written just when the key is absent, so a kill count from earlier sessions is not
    // reset.
    if (!Prefs::HasKey(N::kAllEnemiesKillsKey)) Prefs::SetInt(N::kAllEnemiesKillsKey, 0);
    // The trophy list's set-up decides hunter mode first.
    SetTrophiesFromMonsterList();
    Initialize();
    const bool chests = Helpers::DataCont() && Helpers::DataCont()->useChest;
    Show(pnlChest.Get(), chests);
    Log::Info(chests ? N::kChestOn : N::kChestOff, kTag);
    if (!Constants::SPLASH_VIDEO_PLAYED.Of(e)) Constants::SPLASH_VIDEO_PLAYED.Of(e) = true;
}

void DfManager::ConnectExplosionEffect() {
    // The decorative explosions are scene content the menu does not have yet; with any of the
    // three missing nothing is subscribed.
    auto* first = MenuWidget<OrvTweenQueue>("Explosion1");
    auto* second = MenuWidget<OrvTweenQueue>("Explosion2");
    auto* after = MenuWidget<OrvTween>("AfterEffect");
    if (!first || !second || !after) return;
    // Both queues' handlers hold this Ref instead of a raw pointer, and ask it for the tween each
    // time a queue starts; when it gives none, nothing is played.
    Ref<OrvTween> glow = after;
    for (OrvTweenQueue* queue : {first, second})
        queue->onQueueStarted().Add(*this, [glow] {
            if (OrvTween* t = glow.Get()) t->Play();
        });
}

void DfManager::FindAllCoins() {
    // Clearing first keeps a second call from listing the same labels twice. Objects with a
    // CoinsControl but no UiText are left out, since there would be no text to write.
    allCoinsFromMain.clear();
    for (CoinsControl* label : engine().scene().FindObjectsOfType<CoinsControl>())
        if (UiText* text = label->gameObject().GetComponent<UiText>()) allCoinsFromMain.emplace_back(text);
}

void DfManager::SetFacebookVisibility() {
    const bool shown = Helpers::DataCont() && Helpers::DataCont()->useFacebook;
    if (UiButton* button = btnFacebook.Get()) button->gameObject().SetActive(shown);
}

void DfManager::MakeParticles() {
    auto content = Helpers::DataCont();
    if (!content || !content->gameType) return;
    // The template's path is the particles folder followed directly by the game type's prefab
    // path, with no separator added here. If the template or the parent panel is missing, the menu
    // goes on without particles.
    auto source =
        engine().resources().Load<Template>(std::string(N::kParticlesFolder) + content->gameType->particlePrefabPath);
    GameObject* parent = pnlParticles.Get();
    if (!source || !parent) return;
    if (GameObject* made = engine().scene().Instantiate(*source, &parent->transform()))
        made->transform().SetLocalPosition({0, 0, 84.77f});
}

// Earlier listeners are removed before the new one is added, so binding a button twice still gives
// one call per click, and the last binding wins. The component is held by Ref, and a click after
// it is gone does nothing.
void DfManager::ScriptBinder(UiButton* button, Component* component, const std::string& methodName) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    Ref<Component> target = component;
    button->onClick.AddListener(*button, [target, methodName] {
        if (Component* c = target.Get()) c->Call(methodName);
    });
}

// --- start --------------------------------------------------------------------------------------

void DfManager::Start() {
    StartSteps();
}

// The order matters because later steps use what earlier ones set. The characters loaded in step 5
// are needed for the avatars of step 16, and the tracker prepared in step 8 supplies the points
// for the rank in step 10. The store wipe stands before the steps that restore maps, name, ads and
// avatar, so after a wipe these start from their defaults.
void DfManager::StartSteps() {
    Engine& e = engine();
    // 1. The leaderboard's rows.
    leaderboardPool.clear();
    if (auto row = menuTemplates.find("playerLeaderBoard"); row != menuTemplates.end() && row->second)
        if (GameObject* parent = MenuObject("spnlLeaderboard"))
            for (std::size_t i = 0; i < UserService::kTopTenRows; ++i)
                if (GameObject* made = e.scene().Instantiate(*row->second, &parent->transform())) {
                    // Rows start hidden and wait in leaderboardPool. A missing row template or a
                    // missing "spnlLeaderboard" leaves the pool empty.
                    made->SetActive(false);
                    leaderboardPool.emplace_back(made);
                }
    // 2. No anti-aliasing in the menu.
    if (Display::Of(e).antiAliasing() > 0) Display::Of(e).SetAntiAliasing(0);
    // 3. The loading screen's headset camera (nothing to start).
    if (SplashScreen* screen = Splash()) screen->StartVRCamera();
        // 4. The store wipe of a development build.
#ifndef NDEBUG
    if (DeleteAll) Prefs::DeleteAll();
#else
    if (DeleteAll) Log::Warning("The store wipe at start is for development builds only", kTag);
#endif
    // 5. The characters of character mode.
    if (Constants::MORE_CHARACTERS.Of(e) && !charContainer) charContainer = LoadCharactersAsset(e.resources());
    // 6. The maps' progress.
    if (auto content = Helpers::DataCont()) content->LoadMapData();
    // 7. The shop's gun list.
    scrollerGuns = e.scene().FindObjectOfType<SetGunsModule>();
    // 8. The engine's achievement tracker, made once; this menu's toast is its only display.
    Achivements& tracker = Achivements::Of(e);
    // The reset has to come before the Add below; the other way round it would drop this menu's
    // own toast as well.
    tracker.ResetAllGUIEventListeners();
    tracker.onAchievementGranted.Add(this, &DfManager::DisplayAchievement);
    // 9. The daily quests manager, made once with the character catalogue and left dormant.
    if (!e.FindState<DailyQuestsManager>()) DailyQuestsManager::Of(e).Initialize(LoadCharactersAsset(e.resources()));
    // 10. The rank ladder.
    SetRankProgressAchievements(AchivementPoints());
    // 11. The menu's sound hub.
    cm = e.scene().FindObjectOfType<CameraAudioMainMenu>();
    // 12. The profile's name.
    playerName = Prefs::GetString(N::kPlayerNameKey, "");
    // 13. The ads control.
    if (Prefs::HasKey(N::kAdsControlKey)) {
        // The mere presence of the ads-control key decides this branch, whatever value it holds:
        // the checkbox appears and the buy button stops reacting. Without the key the checkbox is
        // hidden and the buy button is shown.
        if (UiToggle* box = cbxAds.Get()) box->gameObject().SetActive(true);
        if (UiButton* buy = btnBuyAdsControl.Get()) buy->interactable = false;
    } else {
        if (UiToggle* box = cbxAds.Get()) box->gameObject().SetActive(false);
        if (UiButton* buy = btnBuyAdsControl.Get()) buy->gameObject().SetActive(true);
    }
    // The tick is restored without notifying the toggle's listeners, so restoring a setting is not
    // handled like a click by the player.
    if (EnableAds() == 1)
        if (UiToggle* box = cbxAds.Get()) box->SetIsOnWithoutNotify(true);
    // 14. The daily routines.
    for (std::string_view routine : {N::kCheckDailyPrice, N::kCheckDaysPlayed})
        if (GetClass().HasMethod(routine)) StartRoutine(routine);
    // 15. The avatar skins.
    skinMaterial = e.resources().LoadAll<Material>(N::kAvatarSkinsFolder);
    // 16. The avatars.
    SetUpAvatars();
    // 17-20. Music and buttons, login boxes, cross-promotion layout, the profile's numbers.
    MenuInteractive();
    // This and the next operation are called by name and skipped when the class has not registered
    // them.
    CallIfBuilt(*this, kIsLoggedIn);
    CallIfBuilt(*this, kRescaleOurGamesItems);
    SetPlayerTimePlayed();
    SetRankingOnAvatarPanel();
    // 21. Only the main panel.
    HidePanelsAtStart();
    auto content = Helpers::DataCont();
    // 22. The unread notifications.
    if (content && content->useMasterNotifications) CallIfBuilt(*this, kUpdateUnreadBadge);
    // 23. The particles.
    if (content && content->gameType && content->gameType->useParticleInMain) {
        // An empty path is reported here because MakeParticles would otherwise try to load the
        // bare folder name and return without a message.
        if (content->gameType->particlePrefabPath.empty())
            Log::Error(N::kParticlePathMissing, kTag);
        else
            MakeParticles();
    }
    // 24. The animated rays.
    if (GameObject* canvas = mainpage.Get())
        if (Transform* rays = canvas->transform().Find(N::kAnimZraci))
            rays->gameObject().SetActive(content && content->gameType && content->gameType->useAnimatedTexture);
    // 25. The double-reward offer of the last match, filled in and opened when it left one.
    if (content) {
        // The content remembers which kind of reward the last match offered, and Prefs holds its
        // details. An Exp offer is pending when the gun's name is not empty, a Coins offer as soon
        // as its key exists, even with the amount 0. The panel is filled before it is opened: 150
        // stored coins lead to DisplayCoinsRewardInfo(150, 2) and then the opening. With nothing
        // pending the same call closes the panel.
        switch (content->videoRewardType) {
            case videoReward::Exp: {
                const bool pending = !Prefs::GetString(N::kGunWithMostKillsKey).empty();
                if (pending) PopulateDoublePriceGunInfo();
                OpenDoublePricePanel(pending, 0);
                break;
            }
            case videoReward::Coins: {
                const bool pending = Prefs::HasKey(N::kCollectedCoinsKey);
                if (pending) DisplayCoinsRewardInfo(Prefs::GetInt(N::kCollectedCoinsKey, 0), 2);
                OpenDoublePricePanel(pending, 0);
                break;
            }
            default: break;
        }
    }
}

// Outside character mode the stored value is the skin's index and is taken over as it stands. In
// character mode the avatars' models are made first, hidden, and then the stored id is translated
// into a place in the list. With no id stored the first character is chosen and saved.
void DfManager::SetUpAvatars() {
    Engine& e = engine();
    if (!Constants::MORE_CHARACTERS.Of(e)) {
        if (Prefs::HasKey(N::kAvatarSkinKey))
            skinId = Prefs::GetInt(N::kAvatarSkinKey, 0);
        else
            SetSkin(0);
        return;
    }
    avatars.clear();
    Transform* place = avatarPosition.Get();
    // Just a display of exactly 480 by 320 counts as small. It gets models at half scale, and the
    // row is raised by 0.15 to go with them.
    const bool smallScreen = Display::Of(e).width() == 480 && Display::Of(e).height() == 320;
    if (charContainer && place) {
        for (const CharacterPtr& character : charContainer->allCharactersAvailable) {
            auto source = e.resources().Load<Template>(std::string(N::kCharactersFolder) + character->PrefabPath());
            if (!source) continue;
            GameObject* made = e.scene().Instantiate(*source, place->position(), place->rotation(), place);
            if (!made) continue;
            made->transform().SetLocalScale(smallScreen ? Vector3{0.5f, 0.5f, 0.5f} : Vector3{1, 1, 1});
            made->SetActive(false);
            avatars.emplace_back(made);
        }
        // The small screen's offset, once for the whole row.
        if (smallScreen) place->SetPosition(place->position() + Vector3{0, 0.15f, 0});
    }
    const auto& available = charContainer ? charContainer->allCharactersAvailable : std::vector<CharacterPtr>{};
    if (Prefs::HasKey(N::kAvatarSkinKey)) {
        // The stored value is a character's id: its place in the list is the avatar shown.
        const int id = Prefs::GetInt(N::kAvatarSkinKey, 0);
        skinId = 0;
        bool found = false;
        // With characters of ids 3, 8 and 14 and a stored 8, the loop stops at i = 1, so skinId
        // becomes 1. An id found nowhere leaves the 0 set above, which selects the first character
        // and logs the mismatch; the stored id itself is not rewritten here.
        for (std::size_t i = 0; i < available.size(); ++i)
            if (available[i]->ID() == id) {
                skinId = static_cast<int>(i);
                found = true;
                break;
            }
        if (!found && !available.empty())
            Log::Error(fmt::format("The stored avatar {} is no character of this game; the first is shown", id), kTag);
        characterData = available.empty() ? nullptr : available[static_cast<std::size_t>(skinId)];
    } else {
        skinId = 0;
        characterData = charContainer && !available.empty() ? charContainer->GetFirstCharacter() : nullptr;
        // The id is saved right away, so later starts go through the stored-avatar branch above.
        if (characterData) Prefs::SetInt(N::kAvatarSkinKey, characterData->ID());
        // The shop's gun list is rebuilt for that character's guns.
        if (characterData)
            if (SetGunsModule* guns = GetSetGunsModule()) guns->RegenerateData(characterData->weapons);
    }
    // The range is checked against avatars and not the character list, because avatars stays empty
    // when there is no avatarPosition to place models at. In that case avatar keeps its earlier
    // value.
    if (skinId >= 0 && skinId < static_cast<int>(avatars.size())) avatar = avatars[static_cast<std::size_t>(skinId)];
}

void DfManager::HidePanelsAtStart() {
    // The panels are named by field and looked up in menuObjects, and names without a bound object
    // are passed over. "pnlMain" is deliberately absent from the list, since it is the panel that
    // stays visible. A new panel that should start closed has to be added here.
    for (std::string_view field :
         {"pnlLeaderBoard", "pnlShop", "pnlLocalRooms", "pnlMultiplayer", "pnlOptions", "pnlSelectTeam",
          "pnlGlobalRooms", "pnlAvatar", "pnlGlobalNotification", "pnlSurvival", "pnlAchivements", "pnlOurGames",
          "pnlGamePreview", "pnlRewards", "pnlTrophyRoom", "pnlTrophyDetails", "btnSurvival"})
        Show(MenuObject(field), false);
}

// --- quit ---------------------------------------------------------------------------------------

void DfManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    // IfMade gives the tracker just when it already exists, so pausing does not create one merely
    // to save it. Coming back from a pause does nothing.
    if (Achivements* tracker = Achivements::IfMade(engine())) tracker->SaveAchievements();
}

void DfManager::OnApplicationQuit() {
    if (Achivements* tracker = Achivements::IfMade(engine())) tracker->SaveAchievements();
    // The last-played time is written at once (the device's clock); the server's reply, when it
    // comes before the process ends, puts the server's time in its place.
    Prefs::SetString(N::kLastPlayedDateTimeKey, DateTime::Now().ToString());
    // The argument false files the reply under the last-played key. The request is made with
    // awaitAtQuit off, so it does not hold up the quit, and the device time written above stands
    // if no reply arrives.
    StartRoutine(GetTimeDate(false));
    // A double-reward offer does not outlast the session. One key at most is removed per quit, the
    // gun's before the coins'.
    if (Prefs::HasKey(N::kGunWithMostKillsKey))
        Prefs::DeleteKey(N::kGunWithMostKillsKey);
    else if (Prefs::HasKey(N::kCollectedCoinsKey))
        Prefs::DeleteKey(N::kCollectedCoinsKey);
}

// --- the shop's manager --------------------------------------------------------------------------

Shop* DfManager::GetShop() {
    // The search runs on first use and the result is kept. While the scene has no Shop the answer
    // is null and each call searches again, so callers have to test it.
    if (!shop) shop = engine().scene().FindObjectOfType<Shop>();
    return shop.Get();
}

SetGunsModule* DfManager::GetSetGunsModule() {
    if (!scrollerGuns) scrollerGuns = engine().scene().FindObjectOfType<SetGunsModule>();
    return scrollerGuns.Get();
}

void DfManager::UpdateAllCoinsTextValues(int currentCoins) {
    // The labels are collected once, on first use. Labels created after that are not updated until
    // FindAllCoins runs again, and a scene without labels is searched on each call.
    if (allCoinsFromMain.empty()) FindAllCoins();
    for (const auto& label : allCoinsFromMain)
        if (label) label->text = std::to_string(currentCoins);
}

// --- server time and boosts -----------------------------------------------------------------------

void DfManager::CallGetTimeDate() {
    // The routine is started by its registered name, so this depends on the kGetTimeDate entry in
    // the registration. The argument true files the reply as the current server time.
    StartRoutine(MatchNames::kGetTimeDate, {true});
}

// Code after the co_await runs once the request has finished. A failed request tells the player
// there is no connection, while a payload that is not a date goes to the log alone. Both end like
// a reply without a payload: pending boosts are settled as not started, and listeners get the
// machine's time so they are not left waiting.
Routine DfManager::GetTimeDate(bool Now) {
    auto request =
        Http::Of(engine()).Get(Constants::URL_GET_TIME_DATE,
                               HttpOptions{.logName = std::string(MatchNames::kTimeLogName), .awaitAtQuit = false});
    co_await request;
    std::optional<DateTime> time;
    if (request->ok()) {
        std::optional<std::string> payload = GameManager::GetStringForResponse(request->body);
        time = payload ? Helpers::TryGetTimeFromString(*payload) : std::nullopt;
        if (payload && !time) Log::Error(fmt::format("The server's time \"{}\" is not a date", *payload), kTag);
    } else {
        GlobalNotification(std::string(kNoInternet), false);
        Log::Error(kNoInternet, kTag);
    }
    if (!time) {
        // The chests go on by the machine's clock; a boost never takes it for the server's.
        SettlePendingBoosts(false);
        onTimeReceived.Raise(DateTime::Now().ToString());
        co_return;
    }
    hadResponse = true;
    const std::string text = time->ToString();
    // With Now true this must be stored before the boosts are settled, because ApplyBoost reads
    // the time back from Prefs instead of receiving it as an argument.
    Prefs::SetString(Now ? MatchNames::kTimeAndDateNowKey : MatchNames::kLastPlayedDateTimeKey, text);
    // The boosts that waited start before the gun list reads the boosts.
    SettlePendingBoosts(true);
    if (SetGunsModule* guns = GetSetGunsModule()) guns->SetBoosterDataAftherGetTimeResponce(text);
    onTimeReceived.Raise(text);
}

// A fresh time is requested on each call, even for a gun that is not owned. Once hadResponse is
// true the boost is applied with the time already stored; before that it is queued, and the
// reply's handler applies or refunds it.
void DfManager::SetBoosterActivated(int gunID, bool bActive) {
    StartRoutine(GetTimeDate(true));
    if (!GunDefinition::FindMyByID(gunID)) {
        Log::Error(fmt::format("No owned gun {} to boost", gunID), kTag);
        return;
    }
    if (!hadResponse) {
        pendingBoosts.emplace_back(gunID, bActive);
        return;
    }
    ApplyBoost(gunID, bActive);
}

void DfManager::ApplyBoost(int gunID, bool bActive) {
    GunPtr gun = GunDefinition::FindMyByID(gunID);
    // Ownership is looked up again because a queued boost may be applied well after it was asked
    // for.
    if (!gun) return;
    const std::string stored = Prefs::GetString(MatchNames::kTimeAndDateNowKey);
    const DateTime now = Helpers::GetTimeFromString(stored);
    if (bActive) {
        // Three days from the server's time, as a whole date so the end holds across New Year.
        Prefs::SetString(MatchNames::kBoostActivatedKey, stored);
        const int days = Constants::BOOST_ACTIVE_DAYS.Of(engine());
        // Two ends are kept: boostExpiration is a plain date, while the gun's own end keeps the
        // time of day. With 3 days and a server time of 30 December 14:00 they are 2 January and 2
        // January 14:00.
        boostExpiration = now.Date().AddDays(days);
        gun->boostEndTime = now.AddDays(days).ToString();
        gun->BoostActive = true;
    } else {
        // Deactivating ends the boost, whatever was activated before.
        gun->boostEndTime.clear();
        gun->BoostActive = false;
    }
    // Activation and deactivation both change just the gun in memory, so the save follows either
    // branch.
    if (auto content = Helpers::DataCont()) content->SaveGunDataToPlayerPrefs();
}

void DfManager::SettlePendingBoosts(bool timeKnown) {
    // The queue is emptied before the loop, so no entry can be settled twice, and a boost queued
    // while the loop runs waits for the next reply instead of disturbing the iteration.
    auto pending = std::exchange(pendingBoosts, {});
    for (const auto& [gunID, bActive] : pending) {
        if (timeKnown) {
            ApplyBoost(gunID, bActive);
            continue;
        }
        GunPtr gun = GunDefinition::FindMyByID(gunID);
        Shop* menuShop = GetShop();
        // Each waiting entry is refunded and announced separately: two boosts costing 50 and 80
        // bring two AddCoins calls, 130 coins in total, and two messages.
        if (gun && menuShop) menuShop->AddCoins(gun->BoostCost);
        GlobalNotification(std::string(ProgressionNames::kBoostRefunded), false);
    }
}

// --- chests -------------------------------------------------------------------------------------

void DfManager::SetAndOpenChestBeforeTime(ChestItem* item, bool silver) {
    Show(pnlOpenChestBeforeTimer.Get(), true);
    Ref<ChestItem> chest(item);
    if (UiButton* yes = btnYesOpenBeforeTime.Get()) {
        // The same panel serves every chest, so the previous chest's listener has to go first;
        // otherwise one press of yes would also open the chest asked about before.
        yes->onClick.RemoveAllListeners();
        yes->onClick.AddListener(*this, [chest] {
            if (ChestItem* c = chest.Get()) c->OpenChestBeforeTime();
        });
    }
    if (UiButton* no = btnNoOpenBeforeTime.Get()) {
        no->onClick.RemoveAllListeners();
        no->onClick.AddListener(*this, [this] { HideOpenChestBeforeTIme(); });
    }
    // The price chosen here just fills the question's text. The yes button passes no amount on,
    // and simply calls the chest's own OpenChestBeforeTime.
    const int price = silver ? Constants::SILVER_CHEST_COST_BEFORE_TIME.Of(engine())
                             : Constants::GOLD_CHEST_COST_BEFORE_TIME.Of(engine());
    if (UiText* text = txtOpenBeforeTime.Get())
        text->text = fmt::format(
            "Are you sure you want to open this chest before time runs out for <color=red>{}</color> "
            "<color=yellow>coins</color>?",
            price);
}

void DfManager::HideOpenChestBeforeTIme() {
    // The sound hub is optional: without one the panel still closes, silently.
    if (CameraAudioMainMenu* hub = cm.Get()) hub->Play();
    Show(pnlOpenChestBeforeTimer.Get(), false);
}

}  // namespace grell
