#pragma once
// The hub of every character: the local player, the copies of the other players, bots and
// creatures. It binds the character to its roster record and definition, adds the controller named
// by the character's `MyAiBehaviour` and drives it by operation name, configures the object for its
// role on this machine, holds the weapons in hand, the nameplate and the beams, and replicates
// weapon changes and shots. Each subject has its section below (and its own source file).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/character.h"
#include "data/data_container.h"
#include "platform/base/math.h"
#include "platform/base/ordered_map.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "platform/services/notifications.h"

namespace grell {

class Animation;
class AudioClip;
class Material;
class Camera;
class CameraAudio;
class CharacterMotor;
class GameManager;
class GameObject;
class HealthAndDamage;
class IAnimConnector;
class PlayerDatabase;
class PlayerDataClass;
class RaidLoot;
class SkinnedMeshRenderer;
class Thunderbolt;
class Transform;
class UiImage;
class UiSlider;
class UiText;
class VisionControl;
class Camera;
class CameraAudio;
class GameObject;
class Transform;
class WeaponAudio;

class CharConnector : public Component {
    GRELL_COMPONENT(CharConnector)
public:
    // The character's selected gun; always set while the avatar exists.
    GunPtr gunSelected;
    // The sound hub on the character's camera, which its controllers report movement to.
    Ref<CameraAudio> cameraAudio;

    // ---- Set-up, controller selection and roles; forwarding to the controller ----
    // Fields of the set-up (the template's object references are set by its scene data).
    CharacterPtr character;        // definition; empty until AwakeFromAbove or StopMonstersFromServer
    Ref<WeaponAudio> weaponAudio;  // read through GetWeaponAudio (looked up when empty)
    Ref<GameManager> gManager;
    Ref<HealthAndDamage> hDamage;
    Ref<VisionControl> visionControl;         // of the child "Main Camera"
    bool isMine = false;                      // this machine drives the character
    int myTeam = 0;                           // unused slot (the team is the health component's)
    int animType = 0;                         // gun type of the weapon in hand
    bool isAI = false;                        // driven by its controller, not by this machine's input
    Ref<CharConnector> MyGuardCharConnector;  // the guard link (both ways)
    bool initialized = false;                 // AwakeFromAbove has run
    int prefabID = -1;
    bool isMonster = false;
    Ref<IAnimConnector> animCtrl;  // read through AnimCtrl (selects while empty)
    Ref<GameObject> avatar;        // third-person model (template)
    Ref<GameObject> avatarFPS;     // first-person arms (template)
    Ref<GameObject> weaponPos;     // third-person hand point (template)
    Ref<GameObject> weaponPosFPS;  // first-person hand point (template)
    Ref<GameObject> weaponInHand;
    Ref<GameObject> bulletSpawn;
    Ref<GameObject> sparcleEffect;
    std::vector<Ref<Thunderbolt>> tesla;  // the three beam weapons' bolts, made on first use
    std::vector<Ref<Thunderbolt>> lightning;
    std::vector<Ref<Thunderbolt>> thunderSword;
    int networkPlayerID = 0;
    Ref<Animation> animWeapon;  // clip player of the weapon model in hand
    Ref<Camera> cameraFPS;      // (template)
    Ref<Camera> cameraFPSVR;    // (template) headset camera slot
    Ref<Camera> cameraTPS;      // (template)
    std::vector<Ref<SkinnedMeshRenderer>> avatarMeshes;
    std::array<GunPtr, 3> weapons{};  // a bot's: [0] melee, [1] pistol, [2] main weapon
    Ref<GameObject> myLoot;           // a hunted creature's loot, released at its death
    // Hunted creatures' death sounds; none (no list) unless made in hunting mode.
    std::optional<std::vector<std::shared_ptr<AudioClip>>> monstersDeathAudioClips;
    std::shared_ptr<AudioClip> DeathSound;
    Ref<UiText> worldPlayerRank;
    Ref<UiImage> worldPlayerRankImage;
    Ref<UiText> worldPlayerName;
    Ref<UiSlider> worldPlayerHealth;
    Ref<UiImage> sliderColorReference;
    Color colorGreenTeam{0.0f, 255.0f / 255.0f, 97.0f / 255.0f, 1.0f};
    Color colorRedTeam{1.0f, 47.0f / 255.0f, 0.0f, 1.0f};
    std::string myRank;
    // Rank title -> the name of its sprite under "Rank/", in rank order.
    OrderedMap<std::string, std::string> rankList;
    Ref<CharacterMotor> playerMotor;  // read and written through Get/SetPlayerMotor

    // Set-up. The first-frame set-up (also the delayed call CombatNames::kFirstFrameSetUp).
    void Start() override;
    void FirstFrameSetUp();
    // The manager's `onServerDataReceived`: the host's roster arrived after joining.
    void DataReceved();
    // Binds and starts the hub (match set-up, spawner, late-join paths).
    void AwakeFromAbove(GameManager* gMan, CharacterPtr charData, bool isThisAI);
    // Controller selection by the `MyAiBehaviour` name; none (logged) for a name with no class.
    void SetAnimationVar();
    IAnimConnector* AnimCtrl();
    void SetAnimCtrl(IAnimConnector* controller);
    // Configuration for the role on this machine (bot, local player, remote copy).
    void Initialize();
    void HideMonster();
    // The manager's `enemyArrived` while this character waits hidden.
    void EnemyJoined(Transform* enemy);
    void SetDataOnServerResponce(const PlayerDataClass* pData);
    void StopMonstersFromServer(const PlayerDataClass* pData);
    void StopMonsterCharacter();
    void FPS(GameManager* gMan);
    CharacterMotor* GetPlayerMotor() const;
    void SetPlayerMotor(CharacterMotor* motor);
    WeaponAudio* GetWeaponAudio();
    void SetWeaponAudio(WeaponAudio* audio);
    // The character's network view id as text ("0" without a view).
    std::string ViewIdText() const;

    // Forwarding to the controller by operation name (missing operations are ignored).
    void Shoot();
    void ElementalShoot();
    void ReloadWeapon();
    void ExecuteDeffend(std::string attackerViewId);
    void Move(float hTmp, float vTmp);
    void MakeDamageWithDamage();
    void CameraOnOff(bool camBool);
    void HitByMelee();
    void EndShoot();
    void SetShooter();
    void ChangeWeaponWhenHit(std::string attackerNetViewID);
    void MovePlayerToStartingPos();
    // Forwards, then the kill notice.
    void SomeoneDied(std::string netviewId, std::string destroyedPlayer, std::string attacker,
                     std::string attackerViewID);
    void BombShoot();
    void ParticleShoot();
    void NowCallChangeWeapon();
    // Accessors for avatar, skin, motor and camera.
    bool Jump() const;
    void SetJump(bool jump);
    GameObject* GetSkinMeshFPS() const { return avatarFPS.Get(); }
    GameObject* GetSkinMeshAvatar() const { return avatar.Get(); }
    void SetMySkin(const std::shared_ptr<Material>& mat);
    void SetSkinOfSpecificAvatar(int IDOfSkin);
    void SetVisonSkin(bool isVision);
    void EndOfGunReload();
    void DieDinosaur();
    void DestroyDelay();
    void HideAvatar();
    void UnhideAvatar();
    // The skin materials the hub puts on its avatar (the match's skins, hit flash and vision
    // material, given by the match set-up).
    struct SkinMaterials {
        std::vector<std::shared_ptr<Material>> skinMaterial;
        std::shared_ptr<Material> hitedSkin;
        std::shared_ptr<Material> visionSkin;
    };
    SkinMaterials skinMaterials;
    // The skins as drawn: `skinMaterials`, where empty filled from the match manager's skins.
    const SkinMaterials& Skins();

    // Steps of the set-up shared by its paths.
    GameManager* SceneManager();  // gManager, found in the scene when empty
    void TakeRecordName(const PlayerDataClass& record);
    void Revive(CharacterPtr definition, bool isThisAI);
    void Forward(std::string_view operation, const Args& args = {});

    // The guard link: this character's bodyguard bot (set by the guard's controller).
    void SetMyGuard(CharConnector* guard) { MyGuardCharConnector = guard; }

    // ---- Weapon in hand and its replication ----
    // The hand points hold one model per gun, named after its NameStatic; the sparkle is one
    // object moved between muzzles.
    GameObject* CheckHand(const std::string& searchedWeapon);
    GameObject* CheckHandOthers(const std::string& searchedWeapon);
    void ChangeWeapon(GunPtr gundef);
    void ChangeWeaponLocal();
    void ChangeWeaponOthers();
    // Remote calls of the weapon; the real sender comes with the message info.
    void ChangeWeaponOnRoomLevel(int gunID, int level, int netViewID, const MessageInfo& info);
    void AskForMyWeapon(NetworkViewId netID, const MessageInfo& info);
    void YourWeaponIs(NetworkViewId netID, int yourWeaponId, const MessageInfo& info);
    void NetworkShoot();
    void ShootOverNetwork();
    void AnimShootOthers();
    void StopSparcleEffect();
    void ShootAudio();
    void ReturnFromOptions();
    void StopWeaponAudioFromGM();
    void RefreshWeaponSound();
    void ShootEmptyWeaponSound();
    void SwordSound();
    void AddBullets(int gunID);
    bool AddSupplement(int gunId);
    bool AddSupplement();
    // Draws of the ammunition pick-up: an integer in [min, max). Unset, the engine's generator.
    std::function<int(int, int)> randomRange;
    static void RegisterWeapon(ClassBuilder<CharConnector>& b);
    // Steps of the switch: a new model of the selected gun under the hand (named after the gun),
    // and the sparkle made once.
    GameObject* MakeModel(GameObject& hand);
    void EnsureSparkle(bool named);
    bool remaking_ = false;  // the switch runs again once after making a model
    // A copy holds the gun its owner told it (its owner's change, or the answer to its question);
    // a set-up after that keeps it rather than drawing one.
    bool ownersGunKnown = false;
    // Asked by a copy of a character the hosting machine does not own: the owner tells every copy
    // its gun.
    void AskOwnerForMyWeapon(NetworkViewId netID, const MessageInfo& info);

    // ---- Explosion hits and beam weapons ----
    // Area damage of an exploding projectile of this character, and the explosion notices.
    void ExplosionPosition(GameObject* goHitPoz);
    void CallReceiveExplosionHit(GameObject* goHitPoz);
    void ReceiveExplosionHit(const std::string& attName, const std::string& bullName, float x, float y, float z,
                             const MessageInfo& info);
    // The survival controller's own beams: the bolt list of the tesla (or of force lightning) made
    // on the weapon in hand, and one bolt at each enemy (damage on this machine).
    void PrepareBeam(bool teslaBeam);
    void BeamAt(bool teslaBeam, const std::vector<GameObject*>& enemies);
    // Beam shots and their replays on the other machines.
    void ShootTesla();
    void ShootLightning();
    void ShootThunderSword();
    void ShootThunderSwordBot();
    void CallTeslaFollow();
    void CallLightningFollow();
    void TeslaFollow(const MessageInfo& info);
    void LightningFollow(const MessageInfo& info);
    // The root object of the character's avatar (the hub's own root without avatar).
    GameObject& AvatarRoot() const;
    // Plays this character's shot sound.
    void StartShotSound();

    // The blast radius of an exploding object by its exact name.
    static float ExplosionRadius(std::string_view objectName);
    // The effect other machines show for an exploding object's name (empty: none).
    static std::string_view ExplosionEffect(std::string_view objectName);

    // ---- Kill notices, ranks and nameplates ----
    // Finds the nameplate parts by path under the character and rebuilds the rank table.
    void FindNamePlateIndicatorReferences();
    void PopulateRanksToList();
    void SetPlayerRank(const std::string& rank);
    void SetRandomAIRank();
    // The draw of the bot rank: an integer in [min, max). Unset, the engine's generator.
    std::function<int(int, int)> rankDraw;
    void SetMyNameplates();
    void DisableNameplatesForMyself();
    void DisableNameplates(CharConnector* target, bool disabled);
    // After the controller's reaction to a death: the kill-feed row and a hunted creature's loot.
    void KillNotice(const std::string& netviewId, const std::string& destroyedPlayer, const std::string& attacker,
                    const std::string& attackerViewID);
    void StartPlayDeathSoundCoroutine();
    Routine PlayDeathSoundCoroutine();
};

}  // namespace grell
