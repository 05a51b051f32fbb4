#pragma once
// The main menu's manager, one per menu scene, found by type. Its creation step installs the
// content, creates "allEnemiesKills", binds every panel and control of the canvas "DF2Canvas" by
// child name (`Initialize`, menu_canvas.h holds the table) and sets the chest strip; its start
// step restores the maps, makes the engine's achievement tracker once, restores the profile and
// shows only the main panel. Navigation between the panels follows one rule (`XFromY`: click,
// hide the source, show the target, the title and the chest strip follow the main panel).
//
// Every bound object is kept in `menuObjects` by field name; the ones the menu's own operations
// use are also typed fields. A child missing from the canvas is logged with its path and the menu
// goes on without it.
//
// The engine's achievement tracker and daily quests manager are made on the first entry into the
// menu and kept across scenes; every entry drops the tracker's display listeners and adds this
// menu's achievement toast, so only the scene in use shows achievements. For the shop's pieces the
// menu is the scene's `ShopSceneManager`: messages, coin labels, server time, boosts and the
// chests' early opening.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/binary_records.h"
#include "data/character.h"
#include "data/data_container.h"
#include "platform/base/date_time.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"
#include "progression/shop_scene.h"

namespace grell {

class AvatarCustomSkin;
class Map;
class CameraAudioMainMenu;
class ChestItem;
class DetailsButtonTrophyRoom;
class GameObject;
class GunCard;
class OrvTween;
class ServerControl;
class SetGunsModule;
class Shop;
class SplashScreen;
class Transform;
class UiButton;
class UiImage;
class UiInputField;
class UiRawImage;
class UiRect;
class UiText;
class UiToggle;
class VarnelGameBinder;
struct MenuEntry;
struct VarnelGame;
struct MasterNotification;
enum class AchievementType : std::int32_t;
namespace net {
struct HostEntry;
}

// One row of the rank ladder: the current title, the next one and the rank's picture.
struct MenuRank {
    std::string current;
    std::string next;
    std::string picture;
};

class DfManager : public Component, public ShopSceneManager {
    GRELL_COMPONENT(DfManager)
public:
    using GetTimeReceived = Event<std::string>;

    // --- data (declaration order of the menu's fields) ----------------------------------------
    GetTimeReceived onTimeReceived;
    Ref<Shop> shop;
    std::vector<Ref<UiText>> allCoinsFromMain;
    std::vector<Ref<GameObject>> leaderboardPool;
    Ref<GameObject> mainpage;
    // The shop's gun list; none when the scene has none.
    Ref<SetGunsModule> scrollerGuns;
    int tableNumber = 0;
    // Wipes the settings store at start; honoured in debug builds only.
    bool DeleteAll = false;
    int enableAds = 1;
    int daysPlayed = 0;
    int expiration = 0;
    int daysActivated = 0;
    Ref<UiToggle> cbxAds;
    Ref<UiButton> btnBuyAdsControl;
    int skinId = 0;
    std::vector<std::shared_ptr<Material>> skinMaterial = std::vector<std::shared_ptr<Material>>(3);
    Ref<GameObject> pnlGlobalNotification;
    Ref<UiText> lblGNotificationText;
    int rewardsSelectedIndex = 0;
    int consecutiveDays = 0;
    bool hadResponse = false;
    Ref<GameObject> pnlGlobalRooms, pnlLocalRooms, pnlAvatar, pnlMain, pnlMultiplayer, pnlSelectTeam, pnlOptions,
        pnlShop;
    Ref<GameObject> pnlSurvival, pnlAds, pnlRateUs;
    Ref<GameObject> pnlChestPrize, pnlChest;
    Ref<GameObject> btnThermalZui, btnNightVisionZui;
    Ref<GameObject> btnSurvival;
    Ref<GameObject> pnlAchivements;
    int achivementPoints = 0;
    int maxEnemies = 7;
    Ref<UiInputField> maxEnemiesTexBox;
    std::string storeLink;
    Ref<CameraAudioMainMenu> cm;
    std::shared_ptr<Characters> charContainer;
    Ref<UiButton> btnMultiplayer, btnAvatar, btnOptions, btnShop, btnLeaderboard;
    Ref<Transform> avatarPosition;
    Ref<GameObject> avatar;
    std::vector<Ref<GameObject>> avatars;
    CharacterPtr characterData;
    Ref<GameObject> pnlLeaderBoard;
    int teamDeath = 1;
    Ref<GameObject> coverflowMaps, coverflowMapsSurvival;
    int loggedIn = 0;
    Ref<ServerControl> serverCtrl;
    std::string playerName;
    std::string password;
    int maxPlayers = 6;
    std::vector<Ref<GameObject>> achivementsPool;
    Ref<UiRawImage> splash;
    Ref<UiImage> imgGameName;
    // The stored trophies (creature id -> count), read when the trophy room is filled.
    TrophyCounts trophy;
    // The trophy room's cards made so far.
    std::vector<Ref<GameObject>> trophyRoomPool;
    Ref<GameObject> pnlOpenChestBeforeTimer;
    Ref<UiButton> btnYesOpenBeforeTime, btnNoOpenBeforeTime;
    Ref<UiText> txtOpenBeforeTime;
    Ref<GameObject> pnlBtnMasterNotificationsContainer;
    Ref<UiButton> btnFacebook;
    Ref<GameObject> pnlScrollerGuns;
    Ref<GameObject> backgroundFront;
    bool useParticleInMain = false;
    Ref<GameObject> pnlParticles;
    std::string goToPanel;
    bool canMoveMaps = false, canMoveWeapons = false, canMoveMapsSP = false;
    Ref<GameObject> pnlDoublePrice;
    int maxGifts = 2;
    int nowGift = 0;
    // The chest prize panel's card.
    Ref<GunCard> prizeCard;
    // Paid boosts waiting for a server time: (gun id, bActive).
    std::vector<std::pair<int, bool>> pendingBoosts;
    // Every object the binding found, by field name (tween pairs under both fields), and the row
    // templates it loaded.
    std::map<std::string, Ref<GameObject>, std::less<>> menuObjects;
    std::map<std::string, std::shared_ptr<Template>, std::less<>> menuTemplates;
    // The bindings that found nothing, by field.
    std::vector<std::string> missingBindings;

    // --- store-backed properties --------------------------------------------------------------
    int LoggedIn();
    void SetLoggedIn(int value);
    int EnableAds();
    void SetEnableAds(int value);
    int TeamDeath();
    void SetTeamDeath(int value);
    int AchivementPoints();
    void SetAchivementPoints(int value);
    int Skin() const { return skinId; }
    void SetSkin(int value);
    int RewardsSelectedIndex() const { return rewardsSelectedIndex; }
    void SetRewardsSelectedIndex(int value);

    // --- creation and start -------------------------------------------------------------------
    void Awake() override;
    void Start() override;
    // Achievement progress reported in the menu (the shop's upgrades) is stored at pause and quit.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void Initialize();
    void ConnectExplosionEffect();
    void FindAllCoins();
    Shop* GetShop();
    SetGunsModule* GetSetGunsModule();
    void MakeParticles();
    void SetFacebookVisibility();
    // Binds a button's click to a method of `component` by name, looked up at each click.
    static void ScriptBinder(UiButton* button, Component* component, const std::string& methodName);
    // A control made from `source` under `parent`: its first component of exactly type T.
    template <class T>
    T* AddControl(Transform* parent, const Template& source);
    void Update() override {}
    void RemoveAllLocksForMaps() {}
    void ChangeDFButtonImages(UiButton*, UiText*) {}
    void ReadjustScrollingSideAchivements() {}

    // The object bound for a field (none when the binding found nothing).
    GameObject* MenuObject(std::string_view field) const;
    template <class T>
    T* MenuWidget(std::string_view field) const;
    // A field takes what the binding found for it; one it found nothing for keeps what the scene
    // gave it.
    void TakeField(std::string_view field, Ref<GameObject>& out) const {
        if (GameObject* found = MenuObject(field)) out = found;
    }
    template <class T>
    void TakeField(std::string_view field, Ref<T>& out) const {
        if (T* found = MenuWidget<T>(field)) out = found;
    }

    // --- navigation, messages and options -----------------------------------------------------
    // ShopSceneManager.
    void GlobalNotification(const std::string& message, bool good) override;
    // The boost starts from "timeAndDateNow" (3 days) when a server time is known; a paid boost
    // asked for before one waits for the reply of the request this starts, and is refunded when
    // none comes. An unowned gun is logged and left alone.
    void SetBoosterActivated(int gunID, bool bActive) override;
    void CallGetTimeDate() override;
    bool HasServerTime() const override { return hadResponse; }
    void UpdateAllCoinsTextValues(int currentCoins) override;
    void HideGlobalNotification();
    void MenuInteractive();
    void OptionsFromMain();
    void MainFromOptions();
    void ShopFromMain();
    void MainFromShop();
    void LeaveSelectTeam();
    void ShowAdsOptions();
    void HideAdsOptions();
    void CheckAds();
    void SetUpVisionControl();
    void EnableMoveWeapons() { canMoveWeapons = true; }
    void EnableMoveMaps() { canMoveMaps = true; }
    void EnableMoveMapsSP() { canMoveMapsSP = true; }
    void OpenRateLink();
    static void ChangeRectSize(UiRect* rect, float width, float height);
    static void ChangeRectPosition(UiRect* rect, float x, float y);
    void CreateVRCamera();
    void CheatGold(bool shiftHeld, bool gHeld);
    void SetChestVisibility();

    // --- the survival road of the lobby and the loading screen ----------------------------------
    void SurvivalFromMainMenu();
    void MainMenuFromSurvival();
    void StartSurvival();
    void IncreaseEnemies();
    void DecreaseEnemies();
    void SlideMapSinglePlayerRight();
    void SlideMapSinglePlayerLeft();
    void SlideMapRight();
    void SlideMapLeft();
    void SlideWeaponRight();
    void SlideWeaponLeft();
    // Shows the loading screen's root and starts loading scene `level`.
    void StartLevel(int level);
    void BackFromGame();
    void SetPlayerTimePlayed();
    void SetRankingOnAvatarPanel();

    // --- the web service (user_service.h) -----------------------------------------------------
    // The top ten into the leaderboard's rows; the login (the stored e-mail, name and login state
    // change only on the service's answer); the player's score (asked, not shown).
    Routine GetTopTen();
    Routine Login();
    Routine GetPlayerScore();
    // The reply's payload: none when the body is no XML or has no "string" element.
    static std::optional<std::string> GetStringForResponse(const std::string& text);
    static bool IsEmail(const std::string& email);
    void ClearListLeaderboard();

    // --- the profile, avatar, login and leaderboard panels ------------------------------------
    // The name gate: true with a stored name, else the profile opens with its way back closed.
    bool CheckPlayerName();
    void AvatarFromMain();
    void MainFromAvatar();
    void SetPlayerName();
    void SearchForAvatar();
    void HideAvatar();
    void GetScore();
    // The avatar shown for `skinId`: a character's model, or the skin material on the avatar.
    void SetSkin();
    void SkinSelectedIndexUp();
    void SkinSelectedIndexDown();
    void SkinSelected(int skinIndex) { SetSkin(skinIndex); }
    void CheckLogin();
    void LoginNow();
    void IsLoggedIn();
    void GoToPanel(const std::string& panel);
    void LeaderboardFormMain();
    void GetTop();
    void MainFromLeaderboard();
    // The skinned meshes of the profile's avatar.
    std::vector<Ref<AvatarCustomSkin>> avatarMeshes;
    // The next leaderboard row's position.
    int leaderboardPosition = 1;

    // --- the lobby: multiplayer panel, quick match, password games, maps -----------------------
    void MultiplayerFromMain();
    void CheckedTeamfight();
    void CheckedDeathmatch();
    void MainFromMultiplayer();
    void StartMultiplayer();
    void StartMultiplayerRandomMap();
    void GlobalRoomsFromTable();
    void RefreshRoomsListGlobal();
    void ClearListGlobal();
    void ClearListLocal();
    // ServerControl's answers to a public search (the index is into its offeredRooms).
    void JoinTeam(int room);
    void TeamFromGlobalRooms();
    void AddRoomToListLocal(int room);
    void AddRoomToListGlobal(int room);
    void JoinTeamLocal(int room);
    void MultiplayerFromGlobalRooms();
    void LocalRoomsFromMultiplayer();
    void MultiplayerFromLocalRooms();
    void SearchForLocalRooms();
    // Buys the centred map of the panel in use, or the map of the card whose padlock was pressed.
    void BuyMap();
    void BuyMap(const std::string& mapName);
    GameObject* GetPnlLockedForTransform(Transform* node) const;
    GameObject* GetMapSize(Transform* node) const;
    GameObject* GetMapEnvironment(Transform* node) const;

    // --- the team-choice panel and hosting ------------------------------------------------------
    void PlayerOnStartTeamPanel();
    void AddPlayerToRedTeam();
    void AddPlayerToBlueTeam();
    void AddPlayerToNeutralTeam();
    void CheckTeam();
    void ClearTeamPanels();
    void IncreasePlayers();
    void DecreasePlayers();
    void CreateRoomGlobal();
    void CreateRoomLocal();
    void CreateDeathMatch();
    void CreateDeathMatchLocal();
    void TeamFromLocalRooms();
    void LocalRoomsFromTeam();
    void OpenTeamPanel();
    void JustEnteredRoom();
    // The player's label on the team-choice panel.
    Ref<GameObject> player;
    // Registration of the profile's and the lobby's operations (df_manager_profile.cpp, _lobby.cpp).
    static void RegisterProfile(ClassBuilder<DfManager>& b);
    static void RegisterLobby(ClassBuilder<DfManager>& b);
    // --- server time and chests ----------------------------------------------------------------
    // The server-time request: stores the reply under "timeAndDateNow" (Now) or
    // "lastPlayedDateTime", hands it to the shop's gun list and raises onTimeReceived. Without a
    // readable reply the machine's time is raised instead and nothing is stored.
    Routine GetTimeDate(bool Now);
    // The chests: the prize cards of an opened chest (the prize panel comes with the chest
    // prizes), and the confirmation of an early opening for coins.
    // Opens a chest's prize sequence (2 cards silver, 3 gold) from slot 0; the panel's next
    // button passes card by card and closes it after the last.
    void GivePrize(bool silverChest);
    void NextPrize();
    // The card of the slot `nowGift`, drawn with one number in [0, 100].
    void ChestGifts();
    enum class ChestGift { None, Experience, Boost, LowCoins, HighCoins };
    static ChestGift ChestGiftFor(int gifts, int slot, float r);
    void GetRandomGunBoost();
    void GetRandomGunExp();
    void GetRandomCoins(bool low);
    void UnlockGun();
    void UnlockMap();
    void BuyMapFromCard(const Map& newMapUnlocked);
    void OpenChestBeforeTime();
    void SetAndOpenChestBeforeTime(ChestItem* item, bool silver);
    void HideOpenChestBeforeTIme();

    // --- the achievements panel, the rank ladder and the toast ----------------------------------
    void AchivementsFromMain();
    void MainFromAchivements();
    void WeaponAchivements();
    void MapAchivements();
    void ExplorationAchivements();
    void KillsAchivements();
    void OtherAchivements();
    // The categories of a page (0 weapons, 1 maps, 2 exploration, 3 kills, 4 other).
    std::vector<AchievementType> AchievementPage(int page) const;
    void GetAchievements(std::vector<AchievementType> categories);
    void ClearAchivementsList();
    GameObject* GetFreeAchivementPrefab();
    static MenuRank RankFor(Engine& engine, int points);
    void SetRankProgressAchievements(int points);
    // The achievement toast (the tracker's granted event): a new grant restarts it.
    void DisplayAchievement(std::string name, std::string description, std::string imagePath, int points);
    void StopAchievementsDisplayAnimation();
    Routine AnimateAchievementDisplay();
    // --- rewards: the rewarded video, the double-reward offer, boosts, daily play -----------------
    void onMediaFinished(bool viewCompleted);
    void onModuleClosedEvent(const std::string& placement);
    void onModuleFailedEvent(const std::string& placement, const std::string& error, bool cached);
    void onModuleLoadedEvent(const std::string& placement);
    void onModuleCachedEvent(const std::string& placement);
    // Shows or closes the offer; closing drops its pending data ("GunWithMostKills" first).
    void OpenDoublePricePanel(bool open, int amount);
    void PopulateDoublePriceGunInfo();
    void DisplayCoinsRewardInfo(int amount, int times);
    // The offer's watch button: a rewarded video when one is ready.
    void WatchVideoForDoubleReward();
    // A boost's end by the catalogue gun's name, on full dates.
    void CheckDaysActivated(const std::string& gunName, bool bActive);
    // Consecutive playing days, on full dates; nothing before a server time is known.
    Routine CheckDaysPlayed();
    Routine CheckDailyPrice();
    void ClaimYourPrize();
    // The last day of the boost activated in this menu.
    std::optional<DateTime> boostExpiration;
    static void RegisterRewards(ClassBuilder<DfManager>& b);
    // --- the makers' notifications, the start-up pop-ups and rate-us --------------------------
    void SetMasterNotificationsSidebar();
    void PopulateOnlyPopups();
    void SetUnreadMasterNotifications();
    void OpenMasterNotifications();
    void SetMasterNotificationData(std::size_t index);
    void CloseMasterNotifications();
    void ResetAllNotificationTimesIfExpired(const std::string& time);
    // The next pop-up that may show; with none (left) the run's pop-ups are done.
    void OpenMasterPopup();
    void ShowMasterPopup(std::size_t index);
    void CloseMasterPopup();
    void CheckRateUs();
    void OpenRateUs();
    void RateUsRate();
    void RateUsLater();
    void RateUsNever();
    void CloseRateUs();
    void OpenRateUsURL();
    static std::string StoreLink(DataContainer::RatingPlatform platform, const std::string& id);
    void OpenInAppStore(DataContainer::RatingPlatform platform, const std::string& id);
    // The run's notifications (master_notification.h) and the pop-ups among them, by position.
    std::vector<MasterNotification>& Notifications();
    std::vector<std::size_t> allPopupNotifications;
    bool notificationTimesChecked = false;
    bool openingPopup = false;
    static void RegisterNotifications(ClassBuilder<DfManager>& b);
    // --- the trophy room (hunter mode): a card with a live view per creature hunted ------------
    Ref<GameObject> btnTrophyRoom, pnlTrophyRoom, pnlTrophyDetails;
    Ref<UiButton> btnBackTrophyRoom, btnBackFromTrophyInfo;
    Ref<UiText> txtTrophyRoomInfo, m_nameTrophyDetails, descTrophyDetails;
    Ref<UiRawImage> imgTrophyDetails;
    // Only an older layout of fixed places used these.
    std::vector<Ref<Transform>> placeForTrophy;
    std::vector<CharacterPtr> charse;
    std::vector<std::shared_ptr<Sprite>> trophySprites;
    std::shared_ptr<Template> trophyPrefab;
    // The cards' container ("Panel/Panel" of the room); its parent is the card list.
    Ref<Transform> trophyRoomParent;
    // Hunter mode: the game has monsters and the character asset at least one to hunt.
    void SetTrophiesFromMonsterList();
    void GetAllPoinstForTrophy();
    void LoadAllTrophySprites();
    void PoolTrophyRoom();
    // One card per hunted creature of the asset's list, in its order; the empty-room text when
    // nothing is stored or the stored text cannot be read.
    void SetTrophyRoomInfo();
    void DeserializeTrophyData();
    GameObject* GetTrophyItem();
    // The creature's model under the card's mount, seen by the card's camera through its own
    // render texture; its name; its view offsets ("x;y;z", default when unreadable).
    void SetupTrophyButton(GameObject& card, const CharacterData& creature);
    void SubscribeTrophyButtonEvent(UiButton* button, UiRawImage* image, const std::string& name,
                                    const std::string& description);
    void TrophyDescriptionFromTrophyRoom(UiRawImage* image, const std::string& name, const std::string& description);
    void TrophyRoomFromMain();
    void MainFromTrophyRoom();
    void TrophyRoomFromTrophyInfo();
    void ClickDetailButton(UiButton* button, DetailsButtonTrophyRoom* details);
    void HideDinoDetailsPanel();
    void ShowTrophyoDetailsPanel();
    // The sprite named name + "_" + state among the trophy sprites, the first in their order.
    std::shared_ptr<Sprite> GetTrophyImageSprite(const std::string& name, const std::string& state) const;
    static std::string FirstCharUpperCase(const std::string& text);
    // The mount's position from "x;y;z" (decimal points); none unless three numbers lead it.
    static std::optional<Vector3> TrophyOffset(std::string_view text);
    static void RegisterTrophyRoom(ClassBuilder<DfManager>& b);
    // --- the cross-promotion page: the makers' other games (df_manager_our_games.cpp) ----------
    Ref<GameObject> pnlOurGames, pnlGamePreview;
    Ref<UiButton> btnOurGames, btnBackFromOurGames, btnBackToOurGames, btnGoToLink;
    Ref<UiImage> imgGameIcon;
    Ref<UiText> lblOurGameTitle, lblOurGameDescription;
    // Binds the page's controls (the binding steps after the cross-promotion step).
    void OurGamesReferences();
    // Lays the items of "GamesScroller" out as square cells, five to a row, from its top left.
    void RescaleOurGamesItems();
    // The size delta read with the anchors at the top left (the size when the anchors meet).
    static Vector2 GetRectSize(UiRect* rect);
    void OpenOurGames();
    void CloseOurGames();
    void CloseGamesPreview();
    // The preview of a pressed item: picture, name, description and the link button, which opens
    // the game's page in this build's store or, without a store id here, nothing.
    void GameClickHandler(const VarnelGame& game, VarnelGameBinder* binder);
    void EventSubscriberURL(UiButton* button, Component* component);
    void EventSubscriber(UiButton* button);
    GameObject* InstantiateRef(Transform* node, const Template& source);
    static void RegisterOurGames(ClassBuilder<DfManager>& b);
    // The rank picture shown (its resource path).
    std::string rankPicture;
    static void RegisterAchievements(ClassBuilder<DfManager>& b);

    // Loading screen of this menu.
    SplashScreen* Splash() const;

private:
    void Bind(const MenuEntry& entry);
    void RunBindingStep(int step);
    void AfterBinding(const MenuEntry& entry, GameObject& found);
    void TakeTypedFields();
    void StartSteps();
    void SetUpAvatars();
    void HidePanelsAtStart();
    void Click();
    void ShowTitle(bool shown);
    void ShowFrontBackground();
    bool HasFrontBackground() const;
    void RefreshMapCards(GameObject* list);
    void Slide(GameObject* list, bool& armed, std::string_view armMethod, bool next);
    int SelectedTable(GameObject* list) const;
    // The lobby's steps shared by its roads.
    void JoinEntry(const net::HostEntry& entry, bool password);
    void AddRoomRow(GameObject* list, const net::HostEntry& entry, bool password);
    void MoveLabelTo(std::string_view list, int team);
    void EnableTeamScalers(bool enabled);
    bool CreateGame(bool password, int players);
    void CreateRoom(bool passwordGame, std::string_view noInternet);
    void BuyMapAt(int table);
    const Map* MapOfTable(int table) const;
    void BindVisionButton(std::string_view path, std::string_view key, bool thermal, Ref<GameObject>& field);
    void ShowAchievementPage(int page, bool sendEvent);
    GameObject* DoublePricePart(std::string_view child) const;
    void SetNotificationLink(UiButton* button, std::size_t index);
    void ApplyBoost(int gunID, bool bActive);
    void SettlePendingBoosts(bool timeKnown);
    void TakeTrophyRoomFields();
};

template <class T>
T* DfManager::MenuWidget(std::string_view field) const {
    GameObject* object = MenuObject(field);
    return object ? object->template GetComponent<T>() : nullptr;
}

template <class T>
T* DfManager::AddControl(Transform* parent, const Template& source) {
    GameObject* made = engine().scene().Instantiate(source, parent);
    if (!made) return nullptr;
    for (const auto& c : made->components())
        if (c && &c->GetClass() == &T::StaticClass()) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace grell
