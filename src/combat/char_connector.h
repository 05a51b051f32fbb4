#pragma once
// The hub of every character. Only what the toolkit's audio reads of it is here so far; the full
// class comes with combat.
#include <string>
#include <string_view>
#include <vector>

#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CameraAudio;
class GameObject;
class Thunderbolt;

class CharConnector : public Component {
    GRELL_COMPONENT(CharConnector)
public:
    // The character's selected gun; always set while the avatar exists.
    GunPtr gunSelected;
    // The sound hub on the character's camera, which its controllers report movement to.
    Ref<CameraAudio> cameraAudio;

    // ---- Set-up, controller selection and roles; forwarding to the controller ----

    // ---- Weapon in hand and its replication ----

    // ---- Explosion hits and beam weapons ----
    // (until the hub lands) the roles and parts of the character that throws and beams read.
    bool isMine = true;
    bool isAI = false;
    Ref<GameObject> avatar;
    Ref<CharConnector> MyGuardCharConnector;
    Ref<GameObject> bulletSpawn;
    int animType = 0;

    // The bolts of the beam weapons: entry 0 is the bolt the weapon model carries, the others its
    // copies, one per enemy reached so far (the lists only grow).
    std::vector<Ref<Thunderbolt>> tesla;
    std::vector<Ref<Thunderbolt>> lightning;
    std::vector<Ref<Thunderbolt>> thunderSword;

    // Area damage of an exploding projectile of this character, and the explosion notices.
    void ExplosionPosition(GameObject* goHitPoz);
    void CallReceiveExplosionHit(GameObject* goHitPoz);
    void ReceiveExplosionHit(const std::string& attName, const std::string& bullName, float x, float y, float z,
                             const MessageInfo& info);
    // Beam shots and their replays on the other machines.
    void ShootTesla();
    void ShootLightning();
    void ShootThunderSword();
    void ShootThunderSwordBot();
    void CallTeslaFollow();
    void CallLightningFollow();
    void TeslaFollow(const MessageInfo& info);
    void LightningFollow(const MessageInfo& info);
    // The text of this character's network view id ("-1" without a view).
    std::string ViewIdText() const;
    // The root object of the character's avatar (the hub's own root without avatar).
    GameObject& AvatarRoot() const;
    // Plays this character's shot sound.
    void StartShotSound();

    // The blast radius of an exploding object by its exact name.
    static float ExplosionRadius(std::string_view objectName);
    // The effect other machines show for an exploding object's name (empty: none).
    static std::string_view ExplosionEffect(std::string_view objectName);

    // ---- Kill notices, ranks and nameplates ----
};

}  // namespace grell
