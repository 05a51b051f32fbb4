#pragma once
// The manager of a match, one per match scene, found by type: the local player's avatar and HUD
// health, the characters present, the spawn points, the HUD clock and the time played, and the ten
// match events other components listen to. Its creation and start run in fixed orders of named
// steps; the steps that belong to later parts of the match (kill feed, quick bar, survival set-up,
// trophies, ...) are hooks of the same name that do nothing yet.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_container.h"
#include "platform/base/event.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class ActiveGuns;
class Camera;
class CameraAudio;
class CharConnector;
struct RaycastHit;
class GameObject;
class Transform;
class UiRawImage;
class UiSlider;
class UiText;

class GameManager : public Component {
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

    // Characters present: in multiplayer by network view id text, in single player by position.
    std::map<std::string, Ref<GameObject>> allPlayers;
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
    // The time played, summed in double; `timePlayed` and the stored key hold it as a float.
    double TimePlayedTotal() const { return timePlayedTotal_; }
    Routine CountTimePlayed();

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

    // ---- Shooting and weapon handling, target queries ----
    // The local player's hub (until the match set-up that creates the avatar lands).
    Ref<CharConnector> character;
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
    bool jump = false;
    Ref<ActiveGuns> aGuns;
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
    void ShowBullets(const std::string& gunNameStatic);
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
    void JumpUp() { jump = true; }
    void JumpDown() { jump = false; }
    void BombFlashbang() {}
    Routine ZoomInCameraBlack(Camera* camera);
    Routine ChangeAccuracy();
    // The screen side 0..7 a hit came from, seen by the victim.
    static int HitSide(const Transform& myCamera, const Transform& hitedMan);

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

    // ---- Multiplayer join and teams, match clock, end and restart, legacy windows and chat ----

private:
    void Step(std::string_view name, void (GameManager::*step)());
    void MakeSpawnList(std::string_view team, std::string_view logPrefix, std::vector<Ref<Transform>>& list);
    int Draw(int minInclusive, int maxExclusive);
    float DrawValue();

    bool isGameFinished_ = false;
    double timePlayedTotal_ = 0;
};

}  // namespace grell
