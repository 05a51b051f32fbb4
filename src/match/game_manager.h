#pragma once
// The manager of a match, one per match scene, found by type: the local player's avatar and HUD
// health, the characters present, the spawn points, the HUD clock and the time played, and the ten
// match events other components listen to. Its creation and start run in fixed orders of named
// steps; the steps that belong to later parts of the match (kill feed, quick bar, survival set-up,
// trophies, ...) are hooks of the same name that do nothing yet.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/binary_records.h"
#include "data/character.h"
#include "data/data_container.h"
#include "data/player_data.h"
#include "net/match_relays.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/base/ordered_map.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "progression/shop_scene.h"

namespace grell {

class ActiveGuns;
class RadarZui;
class HttpRequest;
class Camera;
class CameraAudio;
class CameraOptions;
class CharConnector;
struct RaycastHit;
class InventoryItem;
class JoystickZui;
class OrvTweenQueue;
class PlayerDatabase;
class ServerControl;
class SkinnedMeshRenderer;
class Sprite;
class Template;
class Material;
class GameObject;
class Transform;
class DinoButtonInfo;
class RaidLoot;
class UiButton;
class UiRawImage;
class UiSlider;
class UiText;

class GameManager : public Component, public ShopSceneManager {
    GRELL_COMPONENT(GameManager)
public:
    // The ten match events. Listeners added with an owner (`Add(this, &T::Method)` or
    // `Add(owner, fn)`) are dropped once the owner is destroyed.
    using GameIsFinished = Event<bool>;
    using ShooterCreated = Event<>;
    using NewEnemyArived = Event<Transform*>;
    using EnemyDisconnected = Event<Transform*>;
    using ShootEnabled = Event<bool>;
    using HitEventHandler = Event<int>;
    using DataReceivedFromServer = Event<>;
    using InventoryDataLoaded = Event<>;
    using GetTimeReceived = Event<std::string>;
    using TeamChanged = Event<std::string, int>;

    GameIsFinished onGameIsFinished;
    ShooterCreated shooterCreated;
    NewEnemyArived enemyArrived;
    EnemyDisconnected enemyDisconnected;
    ShootEnabled shootEnabled;
    HitEventHandler HitEvent;
    DataReceivedFromServer onServerDataReceived;
    InventoryDataLoaded onInventoryDataLoaded;
    GetTimeReceived onTimeReceived;
    TeamChanged onTeamChanged;

    // Local player.
    Ref<GameObject> shooter;
    Ref<CameraAudio> cAudio;
    std::string playerName;
    std::string colorChatName = "#FFF";
    bool iAmDead = false;
    int maxHealth = 100;
    int myHealth = 100;
    int maxMana = 100;
    int myMana = 0;
    int myExperience = 0;

    // Characters present: in multiplayer by network view id text, in single player by position;
    // walked in the order they were found (the tag search's order).
    OrderedMap<std::string, Ref<GameObject>> allPlayers;
    std::vector<std::string> allRedPlayers;
    std::vector<std::string> allBluePlayers;

    // Spawn points.
    std::vector<Ref<Transform>> redSpawns;
    std::vector<Ref<Transform>> blueSpawns;
    Ref<Transform> sniperPositions;
    std::vector<Ref<GameObject>> bulletHolePool;

    // Clock, counters and flags.
    float timePlayed = -1;
    float timerForAchievementStart = 0;
    bool timerRunning = false;
    float secGui = 0;
    int minGui = 0;
    int hourGui = 0;
    std::string seconds = "00";
    std::string minutes = "00";
    std::string hours = "00";
    float sec = 0;
    int min = 0;
    bool timeReset = false;
    float tdmTimer = -1;
    int tempMonstersKilled = 0;
    std::map<int, int> weaponKillsPerMatch;
    bool paused = false;
    bool inShop = false;
    bool weaponsActive = false;
    bool joined = false;
    int indexOfSuplement = 1;

    // HUD references (bound by `Initialize`).
    Ref<GameObject> hud;
    Ref<GameObject> pnlOptions;
    Ref<UiSlider> playerProgressBar;
    Ref<UiText> lblHealth;
    Ref<UiText> lblTime;
    Ref<GameObject> btnScore;
    Ref<GameObject> ChatInMenuOptions;
    Ref<GameObject> lblMonstersKilled;
    Ref<GameObject> sprtMonsters;
    Ref<GameObject> sprtTime;
    Ref<UiRawImage> questChick;
    Ref<Transform> HudParent;
    Ref<Transform> pnlFirst;
    // Every object of the HUD binding by the manager's field name (hud_canvas.h).
    std::map<std::string, Ref<GameObject>, std::less<>> hudObjects;
    GameObject* HudObject(std::string_view field) const;

    // Random draws of the spawn queries and the chat colour: an integer in [min, max) and a float
    // in [0, 1]. Unset, the engine's generator answers.
    std::function<int(int, int)> randomRange;
    std::function<float()> randomValue;

    // The names of the creation and start steps as they ran, in order.
    std::vector<std::string> lifecycleLog;

    // Properties.
    bool IsGameFinished() const { return isGameFinished_; }
    void SetIsGameFinished(bool finished);
    int Health() const { return myHealth; }
    // Only lowers the HUD health (never below 0); raising goes through SetMaxHealth.
    void SetHealth(int value);
    int MaxHealth() const { return maxHealth; }
    void SetMaxHealthValue(int value) { maxHealth = value; }
    int Mana() const { return myMana; }
    void SetMana(int value);
    int Experience() const { return myExperience; }
    void SetExperience(int value);
    float TimeSpent() const { return secGui; }
    // The HUD clock step with the new seconds value.
    void SetTimeSpent(float value);
    float Timer() const { return sec; }
    // The single-player seconds counter with the new value.
    void SetTimer(float value);
    bool LoggedIn();
    int TimesDied();
    void SetTimesDied(int value);
    bool GuiHudActivated() const { return true; }

    // Operations.
    void SetMaxHealth();
    void SetHealthSlider();
    Vector3 GetSpawnPosition(int team);
    Vector3 GetSpawnPositionAsFarAsCan(Transform* playerTransform, int teamId);
    Transform* GetSniperPosition();
    void RefreshPlayersSinglePlayer();
    Transform* GetSeekerPos() { return &transform(); }
    void GameStopStart(bool isFinished) { onGameIsFinished.Raise(isFinished); }
    void ShooterIsCreated() { shooterCreated.Raise(); }
    void SetMaxMana() { myMana = maxMana; }
    // Builds the red then the blue spawn list from the children of "SpawnPos".
    void MakeSpawnLists();
    // "#" and the upper-case hexadecimal of `value`, padded in front with "1" to three digits.
    static std::string ChatColor(int value);
    // Two digits below 10, else the plain decimal.
    static std::string TwoDigits(int value);
    // The time played, summed in double; `timePlayed` and the stored key hold it as a float. The
    // stored value is written once it is a second or more behind, and exactly on pause, at quit, at
    // the end of a match and when the match is left (StoreTimePlayed).
    double TimePlayedTotal() const { return timePlayedTotal_; }
    Routine CountTimePlayed();
    void StoreTimePlayed();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    // Creation steps, in order (see Awake).
    void CollectCoinLabels();
    void LoadCharacterContainer();
    void Initialize();
    void SetKillInfos();
    void SetupDamageDisplay();
    void GetAllQuickBarSlots();
    void SetLoadingPnlImageFromDataContainer();
    void PoolScoreRows();
    void FindSniperPositions();
    void LoadSkinMaterials();
    void LoadHitAndVisionSkins();
    void ReadPlayerName();
    void FindQuestChick();
    void HideHudUntilJoined();
    void MakeBulletHoles();
    void SetupSurvivalGame();
    void FindSpinAround();
    void PickChatColor();
    void SetSecretsOnTheMap();
    void LoadAllTrophySprites();
    // Binding steps and the delayed call the binding schedules.
    void SetFacebookVisibility();
    void GetAvailableCollectableSuplements();
    // Start steps, in order (see Start).
    void ReadTimePlayed();
    void StartCountTimePlayed();
    void NoteAchievementStart();
    void SetupModeHud();
    void FindActiveGuns();
    void DeserializeInventoryData();
    void TurnOffUnsusedPanels();
    void CreateTrophyTimerLabels();

    // ---- HUD binding and panels, notifications, quick bar, hit feedback, score panel ----
    // The HUD's movement joystick (on "Left Thumbstick") and the options' look-sensitivity slider.
    Ref<JoystickZui> joystick;
    Ref<CameraOptions> camOptions;
    // Lists the HUD's look area in the slider component's touch areas, with the stored sensitivity.
    void BindLookArea();
    void BindHudComponents();
    // Skins of the avatars ("AvatarSkins", in folder order), loaded at creation.
    std::vector<std::shared_ptr<Material>> skinMaterial;
    // The hit-flash and vision-mode skins, loaded at creation when the scene gives none.
    std::shared_ptr<Material> hitedSkin;
    std::shared_ptr<Material> visionSkin;
    // Trophy countdown labels queued while the HUD is still hidden; WaitForPnlHud starts them.
    std::vector<Ref<Component>> tmpStartupTimers;
    // The local avatar's hub (set with the avatar).
    Ref<CharConnector> character;

    // Every HUD field the binding found, as its own handle.
    GameObject* HudField(std::string_view field) const { return HudObject(field); }
    template <class T>
    T* HudWidget(std::string_view field) const {
        GameObject* object = HudObject(field);
        return object ? object->GetComponent<T>() : nullptr;
    }
    // The HUD buttons' actions: each button of the table calls the manager's method of that name.
    void BindHudButtons();

    // Options menu and its confirmation window. The options button (MenuOptionsShow) records the
    // analytics event; the avatar set-ups open the menu with OpenMenuOptions, which does not.
    void MenuOptionsShow();
    void OpenMenuOptions();
    void MenuOptionsHide();
    void OpenConformationWindow();
    void CloseConfirmationWindow();
    // Loading overlay, time scale 1, the time-played achievement, in multiplayer the match-time
    // analytics event and the disconnect, then the menu scene.
    void BackToMainMenu();
    void DisableVRCamera();
    void SetSkinOfAvatarFPS(GameObject* avatarFPS, int skinID);
    void SetSkinOfSpecificAvatar(GameObject* avatar, int skinID);
    void SetMapSpecific();
    // Waits until the HUD is shown, then starts each queued timer with the time waited taken off.
    Routine WaitForPnlHud();
    void ToggleCamera();
    // Makes this manager the only display listener of the achievement tracker.
    void ListenToAchievements();

    // --- notifications, shop panel, achievement toast, quick bar (hud_notifications.cpp) ---
    Ref<OrvTweenQueue> chickShow;
    // Every coin label of the scene (collected at creation).
    std::vector<Ref<UiText>> allCoinsFromGame;
    // The quick-bar slots in slot order, and the stored layout: slot object name -> gun.
    std::vector<Ref<InventoryItem>> allQuickBarSlots;
    InventorySlots invetoryGuns;

    // The panel with a title: "Warrning" without the gift for the team warning, else
    // "Congratulations" with it.
    void Notification(const std::string& message);
    void NotificationVisibility();
    // The short toast; lost while the HUD is hidden.
    void ChickNotification(const std::string& message);
    void ChickNotification(const std::string& message, bool booleanVal);
    void HideNotificationOnDisable();
    // The central message, green for good news and red for bad.
    void GlobalNotification(const std::string& message, bool good) override;
    void GlobalNotificationVisibility();
    void UpdateAllCoinsTextValues(int currentCoins) override;
    void DisplayAchievement(std::string name, std::string description, std::string imagePath, int points);
    void StopAchievementsDisplayAnimation();
    Routine AnimateAchievementDisplay();

    void ShopShow();
    void ShopHide();
    void ShopFromHud();
    void HudFromShop();
    // Opens or closes the weapon list; closing gives the motor and the fire gate back only to a
    // living player who is not reloading.
    void WeaponsFromHud();
    void SetWeaponsScrollRect();
    void SlideWeaponRight();
    void SlideWeaponLeft();
    // Set while the local player reloads (the shooting part keeps it).
    bool isReloading = false;

    // Slot order "First", "Two", "Three", "Four", "Seven", "Eight", "Nine", "Five", "Six".
    // The local player's skin shown or hidden on every machine: sends the avatar's view id text
    // and `active` as "CallAssasinSpecialToOthersNetwork" through the network service object.
    void AssasinSpecial(bool active);
    // On every machine: hidden (active) only on the owner's machine, shown everywhere else.
    void AssasinSpecialOverNetwork(const std::string& id, bool active);
    static void SkinAction(const std::vector<SkinnedMeshRenderer*>& renderers, bool active);
    static const std::vector<std::string_view>& QuickBarSlotOrder();
    // The stored layout, or the default guns when nothing usable is stored.
    void SetDefaultGuns();
    void SerializeInvontoryData();
    void RefreshQuickBarSlots() override;

    // --- hit feedback (hit_feedback.cpp) ---
    std::vector<Ref<GameObject>> statsPool;
    std::vector<Ref<GameObject>> damageDisplayPool;
    std::shared_ptr<Template> killStatsPrefab;
    std::shared_ptr<Template> damageDisplayPrefab;
    // The last attacker of the local player, set just before ShowHitIndicator.
    Ref<Transform> tmpTrackedPlayer;

    // The side a hit came from as the victim sees it, 0 front to 7 front left.
    static int GetHited(const Transform& myCamera, const Transform& hitedMan);
    static int GetHitedFromYaws(float attackerYaw, float victimYaw);
    void ShowHitedEffect(int effectOnScreen);
    void ShowHitCrossLocally(Transform* mPoint, int damage);
    void DisplayDamageAtPoint(Transform* mPoint, int damage);
    // A kill-feed row: attacker, weapon icon, victim (names shown as plain text).
    void SetNewKillInfo(const std::string& attacker, std::shared_ptr<Sprite> weapon, const std::string& target);
    void ShowHitIndicator();
    void ResetLayoutAdjustingKillInfo();
    void SetImageRotation(Transform* trs);
    Routine AnimateHitCross();
    Routine HitIndicatiorCoroutine();

    // --- score panel and rank ladder (score_panel.cpp) ---
    std::vector<Ref<GameObject>> deathMatchScorePool;
    std::vector<Ref<GameObject>> redScorePool;
    std::vector<Ref<GameObject>> blueScorePool;
    std::shared_ptr<Template> lblPNameDM;
    // The roster rows the panel lists: players and bots, no creatures, in roster order. Unset, the
    // roster on the object tagged "ServerCore" answers (none in single player).
    std::function<std::vector<PlayerDataClass>()> scoreEntries;
    std::vector<PlayerDataClass> ScoreRows();
    // The local player's network player number (-1: this machine's) and avatar view id text
    // (empty: the one the helpers hold); the local row is found by these, never by name.
    int localNetworkPlayer = -1;
    std::string localViewId;

    struct RankStep {
        std::string_view badge;  // sprite path
        std::string title;
    };
    // The rank title of these achievement points; shows the badge and title on the panels.
    std::string GetRankFromPoints(int points);
    static RankStep RankOf(int points);
    void SetDMPanel();
    void ScorePanelCheck();
    void TurnOffAllScoreElements();
    GameObject* GetFreeDeathMatchScore();
    GameObject* GetFreeRedScore();
    GameObject* GetFreeBlueScore();
    void PoolDeathMatchScore();
    void PoolRedTeamScore();
    void PoolBlueTeamScore();
    void PoolScores();
    void OpenDeathMatchPanel();
    // The score button: records the analytics event, then shows the panel.
    void ShowScoreDeathMatchPanel();
    void HideScoreDeathMatchPanel();
    void LeaveDeathMatch();
    // Whether the record is the local player's (not a bot; same view id or network player).
    bool IsLocalRecord(const PlayerDataClass& record) const;
    // The local player's own roster record, none when absent.
    std::optional<PlayerDataClass> GetMyData();

    // ---- Shooting and weapon handling, target queries ----
    // The selected gun of the local player; none before one is chosen. Its ammunition counters
    // change in place.
    GunPtr gunSelected;
    const GunPtr& GunSelected() const { return gunSelected; }
    // Stores the gun, sends "GamePlay:Weapon used <Name>", then ChangeWeapon.
    void SetGunSelected(GunPtr gun);
    // Aiming spread in screen pixels and its routine's state.
    float accuracyIncrementor = 0;
    bool accuracyOn = false;
    bool accDirection = false;   // false: growing, true: shrinking back to 0
    bool sniperClicked = false;  // the player wants the scope back after each sniper reload
    Ref<ActiveGuns> aGuns;
    // The scene's spinning decoration, found at creation and only kept.
    Ref<Component> sAround;
    // A uniform float in [min, max] for the aim points. Unset, the engine's generator answers.
    std::function<float(float, float)> randomSpread;

    void ChangeWeapon();
    void Shoot();
    void StopShoot();
    void BtnAttackReleased(bool val);
    void AutomaticShootFromCharacter();
    void CallCanShootFromCharacter();
    void NowCanShoot();
    void CallCanShootAfterReload();
    void CanShootAfterReload();
    void ReloadWeapon();
    void ShowBullets();
    // The label only, when the name is the selected gun's (the shop's gun card after an upgrade).
    void ShowBullets(const std::string& gunNameStatic) override;
    ActiveGuns* GetActiveGuns();
    Vector2 GetSpotByAccuracy();
    Vector2 GetSpotByAccuracyVR();
    Vector2 GetSpotByAccuracyShotgun();
    void Sniper();
    void ShowOptics();
    void IsSniperVisible();
    void HideSniper();
    void SniperHide();
    bool IsSniperVisibleForSparkle() const;
    void ToggleAim();
    void ScaleCrossUp();
    void ScaleCrossDown();
    void JumpUp();
    void JumpDown();
    void BombFlashbang() {}
    Routine ZoomInCameraBlack(Ref<Camera> camera);
    Routine ChangeAccuracy();

    // Target queries for bots and beam weapons.
    Transform* GetEnemyForMe();
    // A random opponent for a bot; never `enemy` nor the guard partner; none when no draw succeeds.
    Transform* GetEnemyForMeExclude(Transform* enemy, CharConnector* myGuard, int team);
    std::vector<GameObject*> GetEnemiesForTeslaExcludeMe(Transform* me, CharConnector* myGuard, int team);
    std::vector<GameObject*> GetEnemiesForTeslaExcludeMeSinglePlayer(Transform* me, CharConnector* myGuard);
    // `team` filters the targets in team games (0: any).
    GameObject* GetMeEnemyforSniper(GameObject* whoAsks, int team = 0);
    GameObject* GetMeEnemyInFront(GameObject* whoAsks);
    GameObject* GetMeEnemyInFrontTeam(GameObject* whoAsks, int team);
    Transform* GetPlayerFromNetViewID(const std::string& netviewId);
    void RefreshNamePlatesAndRank();
    // Whether a hub is the local player's own: only its weapon steps move the fire gate and end
    // held fire (a bot's or a copy's never do).
    bool IsLocalCharacter(const CharConnector* hub) const;
    static void RegisterShooting(ClassBuilder<GameManager>& b);
    // Steps of the shot (public for the tests that drive them).
    void ShootRay();
    void ShootPellet();
    void HitByShot(const RaycastHit& hit, bool pellet);
    // The damage rules; true when damage was dealt.
    bool DamageVictim(GameObject& victim, const RaycastHit& hit, int damage, GameObject* me);
    void MakeBulletHole(const RaycastHit& hit);
    void CountLongRangeKill(GameObject& victim, GameObject& me, int before, int after);
    std::optional<int> MonsterHealth(GameObject& monster) const;
    GameObject* LocalPlayer() const;
    float DrawSpread(float min, float max);
    int DrawIndex(int minInclusive, int maxExclusive);
    void OpenScope();
    void CloseScope();

    // ---- Survival, local death, vision, radar, rewards, score upload, supplements ----

    // Survival and the local death (game_manager_survival.cpp).
    // The local player's character and the character asset it came from.
    CharacterPtr charData;
    std::shared_ptr<Characters> charContainer;
    // The camera of the avatar's child "Main Camera".
    Ref<Camera> mainCamera;
    // The secret spots placed in this match, by their ids (none where a spot is already found).
    std::vector<Ref<GameObject>> secretSpots;
    // The single-player avatar at a red-team spawn point, its camera, skins and the HUD.
    // (SetupSurvivalGame and SetSecretsOnTheMap are creation steps, declared with them above.)
    // The character of a survival match: with MORE_CHARACTERS the stored "AvatarSkin" is a
    // character id; without it the fifth character. Falls back to the first available one.
    CharacterPtr SurvivalCharacter(int storedSkin) const;
    // The local player's death, in every mode; a second call while dead does nothing.
    void IamDead();
    void MovePlayerToStartingPos();
    void GameOver();
    void Restart();
    void Reincarnate();
    void ResetTimer();
    void TrackTimePlayedAchievement();
    // The achievement progress of the match is stored also when the match is left (the scene goes,
    // whichever way), when the game is paused or quits, and at single-player game over, besides
    // the end of a multiplayer match; so is the time played (StoreTimePlayed).
    void SaveAchievementProgress();
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // Whole minutes of a span of seconds, halves to the even neighbour (89 -> 1, 90 -> 2, 150 -> 2).
    static int MinutesPlayed(double seconds);
    static void RegisterSurvival(ClassBuilder<GameManager>& b);

    // Supplements in the match (supplements.cpp). The kinds and the record of every drop are the
    // match's SupplementDrops (combat/health_and_damage.h), which the drop code also reads.
    std::vector<Ref<GameObject>> allSupplementsInGame;
    bool isInitSupplement = false;
    std::vector<std::shared_ptr<Material>> allMaterialForEggs;
    bool PoolIsCreated() const;
    void MakePollOfSupplements(const CollectableSuplements& supplement);
    GameObject* GetAvailableSupplement(const std::string& name);
    // The pick-up of that match-wide id, none when no pool has it.
    GameObject* SupplementById(int id);
    void CallTurnSupplementOverNetwork(int id);
    void TurnOffSupplementOverNetwork(int id);
    // Marks every record of that instance inactive (the collector's own machine too).
    void MarkSupplementRecordsInactive(int id);
    void ReciveAllActiveSupplements(const std::string& response);
    void PickedUpFullHealth();
    std::shared_ptr<Material> RandomEggMaterial(int index);
    static void RegisterSupplements(ClassBuilder<GameManager>& b);

    // End-of-match rewards and gun experience (match_rewards.cpp).
    // Gun ids in the order of each gun's first kill in this match (weaponKillsPerMatch counts them).
    std::vector<int> weaponKillOrder;
    float preLerpValue = 0;
    float postLerpValue = 0;
    // The amount of the last award as the panel shows it (before a boost) and as it was paid.
    int lastAwardShown = 0;
    int lastAwardPaid = 0;
    // The reward draw: a float in [min, max]. Unset, the engine's generator answers.
    std::function<float(float, float)> randomReward;
    // Boosts asked for before any server time was known: (gun id, bActive), started by the reply.
    std::vector<std::pair<int, bool>> pendingBoosts;
    int TempMonsterKills() const { return tempMonstersKilled; }
    void SetTempMonsterKills(int value);
    // The coin balance through the hook the shop fills (match_rewards.h); false when none is there.
    bool AddCoins(int amount);
    void RewardKills();
    void RewardVictorious();
    void RewardVictoriousTeam();
    void IncreaseWeaponKills();
    void AddThisMatchWeaponKill(int gunID);
    int GetWeaponWithMostKills() const;
    void UpdateTreasureChestInfoMonsterKills() {}
    void AnimateBestGunXP();
    // (step, next step, step of the next level) of the gun's experience.
    static std::array<float, 3> GetStepForGun(const GunClass& gun, std::vector<int>& steps);
    std::array<float, 3> GetStepForGun(const GunClass& gun);
    void AnimateSliderXPGunReward();
    Routine AnimateGunXPRewardValues();
    void AutoRestartAllGunsMaxLevel();
    void CloseXPRewardPanel();
    void SetBoosterActivated(int gunID, bool bActive) override;
    // Starts the boost on the gun against the stored server time and saves the gun progress.
    void ApplyBoost(GunClass& gun, bool bActive);
    // The boosts waiting for a server time: started once one is known, else refunded (the shop
    // took their coins before asking) with a red message.
    void SettlePendingBoosts(bool timeKnown);
    void IncreaseSuplemetsPickup(int id);
    void MapAchivementsPlayed(int mapNum);
    void MapAchivementsWon(int mapNum);
    void onMediaFinished(bool viewCompleted);
    void onModuleClosedEvent(const std::string& placement);
    void onModuleLoadedEvent(const std::string& placement);
    void onModuleCachedEvent(const std::string& placement);
    void onModuleFailedEvent(const std::string& placement, const std::string& error, bool cached);
    static void RegisterRewards(ClassBuilder<GameManager>& b);

    // Score upload and server time (score_upload.cpp).
    bool hadResponse = false;
    void SendScoreNow();
    Routine SendScore();
    // The payload of a web-service reply; none (logged) for a reply that is not XML or lacks it.
    static std::optional<std::string> GetStringForResponse(const std::string& text);
    void CallGetTimeDate() override;
    bool HasServerTime() const override { return hadResponse; }
    Routine GetTimeDate(bool Now);
    // The score upload's address for this record (public for the tests).
    static std::string ScoreUrl(const std::string& base, const std::string& nickname, const std::string& email,
                                int score, const std::string& udid);
    static void RegisterScoreUpload(ClassBuilder<GameManager>& b);

    // Radar (radar.cpp): this match's radar and the HUD object "Radar".
    Ref<RadarZui> myRadar;

    // Vision modes (game_manager_vision.cpp). The purchase buttons of the in-match shop, found by
    // the set-up, and the scene's shop that their listeners buy through.
    Ref<GameObject> btnThermalZui;
    Ref<GameObject> btnNightVisionZui;
    Ref<Component> shop;
    // The vision buttons' listeners, then SetUpVisionControl (run by Initialize).
    void BindVisionButtons();
    void SetUpVisionControl();
    void OpenAndClosePnlVisions();
    // `type` is a VisionType.
    void TurnVisionOn(int type);
    void TurnOffVision();

    // ---- Multiplayer join and teams, match clock, end and restart, legacy windows and chat ----

    // Multiplayer join and teams (game_manager_multiplayer.cpp). The network service object's
    // roster and hosting component are looked up on "ServerCore" on first need.
    bool Connected = false;
    // Set when the local avatar set-up starts; stops a further delayed join. Never cleared.
    bool joinedGame = false;
    // The pick-up supplements are known on this machine (host: at its start; client: the reply).
    Ref<PlayerDatabase> pDatabase;
    Ref<ServerControl> serverCtrl;
    // The local player's label on the team panel, which the team buttons move between columns.
    Ref<Transform> playerTeam;
    // Health bars handed out by EnableProgresBar.
    std::vector<Ref<GameObject>> bars;
    // The host's open connections (unset: the players of other machines left in the roster); a
    // departure of a roster player with 8 or 9 left brings a bot in.
    std::function<int()> openConnections;

    PlayerDatabase* Roster();
    ServerControl* Server();
    // The engine's connection callbacks.
    void OnConnectFailed(int error);
    void OnConnectedToHost();
    void OnDisconnectedFromHost(int cause);
    void JustEnteredRoomOnJoin();
    void InitializeServer();
    void ServerAllowedJoin(NetworkPlayer netPlayer);
    // The team lists rebuilt from the roster, and the team panel's labels (one per player or bot).
    void SetTeamMembers();
    void RefreshPlayers();
    // Whether the player table is what a refresh (single-player or multiplayer) would make of the
    // characters in play now: same characters, keys and order, no character left out for want of a
    // network view. A target draw then leaves the table, and the radar and nameplates that follow
    // it, as they are.
    bool PlayersTableCurrent(bool single) const;
    void PlayerArrived(const std::string& netViewID);
    void NewEnemyArrived(Transform* newEnemy);
    void PlayerDisconnected(NetworkPlayer discoPlayer);
    void PlayerLeaved(Transform* enemy);
    void SetupMultiplayerGame();
    void SetupDMGame();
    void JoinGame();
    void JoinDMGame();
    // {red, blue} sizes of the team lists.
    std::vector<int> GetRedTeamPlayerCount();
    void ChangeTeam(int player, int stop);
    void AddPlayerToRedTeam();
    void AddPlayerToBlueTeam();
    void AddPlayerToNeutralTeam();
    void OpenTeamPanel();
    void LeaveSelectTeam();
    void ClearTeamPanel();
    GameObject* EnableProgresBar(GameObject* target);

    // A late join (game_manager_join.cpp): the host's roster reached this machine; the characters
    // already in the match take their records (raises onServerDataReceived).
    void DataReceivedFromServerOnJoin();
    // The host's roster has reached this joining machine (a hub starting later need not wait).
    bool serverDataReceived = false;
    static void RegisterJoin(ClassBuilder<GameManager>& b);

    // Match clock, end and restart (game_manager_clock.cpp).
    static constexpr float kMatchSeconds = 240.0f;
    // "mm:ss" of whole minutes and seconds.
    static std::string ClockText(float seconds);
    void StartMyTDMTimer();
    Routine StartTDMTimer();
    void DrawTimer(float time);
    void StopGame();
    void StopGameOverNetwork();
    void CloseWithoutDMPanelClose();
    void CheckMapPlayWon();
    int GetMyKills();
    int GetMyDeaths();
    int GetBotAvaregeKills();
    int GetPlayersAvaregeKills();
    void RestartDMGame();
    void RestartDMGameOverNetwork();
    // Moves half the difference in bots (rounded down) from the larger team to the smaller one,
    // on every machine.
    void TryAutobalance();
    void UpdateAllPlayersList(const std::vector<PlayerDataClass>& blue, const std::vector<PlayerDataClass>& red);
    // The draw of a bot to move among `count` (unset: the engine's generator).
    std::function<int(int)> autobalanceDraw;

    // Chat (game_manager_chat.cpp). The chat box keeps its newest kMaxChatLines lines.
    static constexpr std::size_t kMaxChatLines = 50;
    // "<b><color=" colour ">" name ":</color></b> " text.
    static std::string ChatLine(const std::string& color, const std::string& name, const std::string& text);
    void SendMessageToEveryone(const std::string& message);
    void SendMessageToOthers(const std::string& mess);
    // Appends a line and " \n" to the chat box.
    void MessageBox(const std::string& text);
    // The scene's radar, when there is one (the one that made itself known at its creation).
    Component* Radar();
    Ref<Component> radarLink_;
    static void RegisterMultiplayer(ClassBuilder<GameManager>& b);
    static void RegisterClock(ClassBuilder<GameManager>& b);

    // ---- Hunter trophies and loot (game_manager_trophies.cpp, match/trophies.h) ----
    // Loot in play, by the view id text of its creature.
    std::map<std::string, Ref<RaidLoot>> lootList;
    // The hunt panels (one per creature kind, named with its character id) and the caught panels.
    std::vector<Ref<Transform>> trophyPanelList;
    std::shared_ptr<Template> trophyPanelPrefab;
    std::vector<Ref<Transform>> trophyCatchedPanelList;
    Ref<Transform> dinoInfoPanel;
    std::vector<std::shared_ptr<Sprite>> trophySprites;
    // Every countdown label made, the template and the pool object that holds the free ones.
    std::vector<Ref<GameObject>> trophyTimerLbls;
    std::shared_ptr<Template> trophyTimerLblPrefab;
    Ref<Transform> trophyTimerLblParent;

    // Registers a dead creature's loot (the creature's hub, by name, at its death).
    void AddLoot(const std::string& creatureViewId, GameObject* loot);
    void SetTrophyData();
    void MakeTrophyInfoButtons(int id);
    void RemoveTrophyInfoButtons(int id);
    std::shared_ptr<Sprite> GetTrophyImageSprite(const std::string& name, const std::string& state) const;
    void ClickTrophyButton(UiButton* btn, DinoButtonInfo* dbi);
    void ShowTrophyDetailsPanel();
    void HideTrophyDetailsPanel();
    GameObject* GetFirstAvailableTrophyTimer(const std::string& name);
    void AddTrophyToCatchedList(int id);
    // The local player's pick-up (picker and creature view id texts), for the host to decide.
    void ServerControlLootTest(const std::string& id, const std::string& parentViewID);
    // The hosting machine: the first player asking for a lying loot carries it; every machine is
    // told. A loot carried already or a picker or creature not in play changes nothing.
    void DecideLootPickUp(const std::string& id, const std::string& parentViewID);
    // Applies a carry on this machine (from the hosting machine's decision).
    void AttachLootToPlayerWhoPicked(const std::string& id, const std::string& parentViewID);
    // The loot in play as the host tells a joiner, and a joiner taking it (once per match).
    std::vector<MatchRelays::LootState> LootsForJoiner() const;
    void SetLootsFromServer(const std::vector<MatchRelays::LootState>& loots);
    // Entries of the join state whose creature was not known yet, tried again (the roster's join
    // snapshot calls it once it is in).
    void ApplyPendingLootState();
    void SetTimeForNetViewID(const std::string& netId, float timeOnServer);
    // The hosting machine releases what a leaving player's characters carry before they go.
    void ReleaseLootOf(NetworkPlayer leaver);
    // Releases the loot `go` carries (the local player's object when none).
    void ClearAllTrophyIfIHave(GameObject* go);
    void ClearAllTrophyIfIHave();
    // The hunt panel, or caught panel, named with the creature's character id; none when absent.
    Transform* HuntPanel(int id) const;
    Transform* CaughtPanel(int id) const;
    static void RegisterTrophies(ClassBuilder<GameManager>& b);

private:
    bool ApplyLootState(const MatchRelays::LootState& entry);
    bool lootStateReceived_ = false;
    std::vector<MatchRelays::LootState> pendingLootState_;
    void Step(std::string_view name, void (GameManager::*step)());
    void MakeSpawnList(std::string_view team, std::string_view logPrefix, std::vector<Ref<Transform>>& list);
    // Whether a character other than `except` stands on the point (kSpawnBodyRadius).
    bool SpawnPointTaken(const Vector3& point, const GameObject* except = nullptr) const;
    // The entry at `start`, or the first after it in list order (wrapping) that is not taken; none
    // when every entry is taken.
    Transform* FreeSpawn(const std::vector<Transform*>& list, std::size_t start) const;
    int Draw(int minInclusive, int maxExclusive);
    float DrawValue();

    bool isGameFinished_ = false;
    double timePlayedTotal_ = 0;
    double storedTimePlayed_ = 0;  // the total as last stored
    bool timePlayedRead_ = false;  // the start has read the stored total
};

}  // namespace grell
