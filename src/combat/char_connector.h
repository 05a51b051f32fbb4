#pragma once
// The hub of every character. Only what the toolkit's audio reads of it is here so far; the full
// class comes with combat.
#include <functional>
#include <string>
#include <vector>

#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Animation;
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

    // ---- Weapon in hand and its replication ----
    // Hub fields the weapon uses (until the hub's set-up lands).
    bool isAI = false;
    bool isMine = true;
    int networkPlayerID = 0;
    std::vector<GunPtr> weapons;
    Ref<CharConnector> MyGuardCharConnector;
    Ref<Camera> cameraFPS;
    bool Jump = false;

    // The hand points: third person (bots, creatures, copies) and first person (the local player).
    Ref<Transform> weaponPos;
    Ref<Transform> weaponPosFPS;
    Ref<GameObject> weaponInHand;
    Ref<GameObject> bulletSpawn;  // the muzzle of the model in hand
    Ref<GameObject> sparcleEffect;
    Ref<Animation> animWeapon;  // the clip player of the model in hand
    int animType = 0;           // the gun type of the model in hand
    Ref<grell::WeaponAudio> weaponAudio;
    // The weapon sound player of this character (looked up on the object when missing).
    grell::WeaponAudio* WeaponAudio();

    GameObject* CheckHand(const std::string& searchedWeapon);
    GameObject* CheckHandOthers(const std::string& searchedWeapon);
    void ChangeWeapon(GunPtr gundef);
    void ChangeWeaponLocal();
    void ChangeWeaponOthers();
    // Remote calls of the weapon; the real sender comes with the message info.
    void ChangeWeaponOnRoomLevel(int gunID, int level, int netViewID, const MessageInfo& info);
    void AskForMyWeapon(NetworkViewId netID);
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
    GameObject* MakeModel(Transform& hand);
    void EnsureSparkle(bool named);
    bool remaking_ = false;  // the switch runs again once after making a model

    // ---- Explosion hits and beam weapons ----

    // ---- Kill notices, ranks and nameplates ----
};

}  // namespace grell
