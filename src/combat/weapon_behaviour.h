#pragma once
// The behaviour of every thrown, fired or elemental projectile: bound to the hub of whoever
// launched it, it makes direct hits on characters, asks the thrower's hub for the area hit around
// it, and turns four elemental sword shots into damage zones that stay a few seconds (earth and
// water zones also lift the players standing in them).
//
// Damage is dealt only on the machine that owns the thrower; the other machines show the
// projectile and its zone. A fire or magic ball never hits its own thrower.
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {

class CharConnector;
class Collider;
class GameObject;

class WeaponBehaviour : public Component {
    GRELL_COMPONENT(WeaponBehaviour)
public:
    // The projectile kind; also the pool key and the bomb record's "type".
    enum WeaponType {
        snowball = 0,
        fragGrenade = 1,
        explodingMine = 2,
        fireBallSword = 3,
        magicBallSword = 4,
        earthSword = 5,
        airSword = 6,
        IceSword = 7,
        thunderSword = 8,
        toxicSword = 9,
        waterSword = 10,
        rocket = 11,
        mineThrower = 12,
        smokeGrenade = 13,
        poisonGrenade = 14,
        geysirGrenade = 15,
        airGrenade = 16,
        egg = 17,
        redDynamite = 18,
        purpleDynamite = 19,
        blueDynamite = 20,
        threeBlueDynamite = 21,
        greenDynamite = 22,
        yellowDynamite = 23,
        m24 = 24,
    };
    static bool IsCharge(int kind) { return kind >= redDynamite && kind <= m24; }

    std::shared_ptr<Template> explosionPrefab;
    Ref<CharConnector> charController;
    Ref<GameObject> explosion;
    Ref<GameObject> partikliExplozija;
    Ref<GameObject> partikliDim;
    Ref<GameObject> partikliKomadici;
    bool force = true;
    std::vector<Ref<GameObject>> allEnviromental;
    bool playerIschanged = false;
    int weaponType = snowball;
    Ref<GameObject> tragRakete;
    Vector3 collSizeElementalGejzir{0, 0, 0};
    std::vector<Ref<GameObject>> PlayersInvolved;

    void SetAnimController(CharConnector* animCtrl);
    void SetEnviroLocal(bool isMine);
    void Detonate();
    void TurnOff();
    void StartStoppingParticles();
    void ExitSecureWeb();
    void StopUpdate();

    // A projectile that fell this far below the world's origin has left the map (nothing of a map
    // lies below its fall-out volume): it ends, freeing its pooled copy, rather than falling on.
    static constexpr float kLostBelow = -30.0f;

    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnCollisionEnter(const Collision& collision) override;

    // The zone of an elemental shot: this object's first child.
    GameObject* Zone() const;

private:
    bool IsElementalBullet() const;
    bool IsLiftingZone() const { return weaponType == earthSword || weaponType == waterSword; }
    // The character hit through `other`, when `other` is a body or another character's head.
    bool HitsCharacter(Collider& other) const;
    void DirectHit(Collider& other);
    // True on the machine whose damage counts: the thrower's owner.
    bool DealsDamageHere() const;
    // Switches off again the motor and character collider of a player this zone switched on.
    void RestoreMotor(GameObject& player);

    std::vector<Ref<GameObject>> motorsSwitchedOn_;
};

}  // namespace grell
