#pragma once
// Exploding fuel barrels. One registry per map, `FuelBarrelRPC`, knows its barrels by index (the
// roots listed in `Barrells`, each a child tagged "Barrel" of the registry, whose child 0 carries
// the blast sphere `FuelBarrel` and whose grandchild holds the explosion's particles) and carries
// the network view through which explosions and the hiding and showing of barrels travel.
//
// A shot at a barrel blows it on every machine ("BlowBarrel", all); each machine knocks back and
// hurts the characters it owns inside the blast (the local player; bots on the hosting machine),
// kills pooled monsters at once, and hides the barrel 0.3 s later. A barrel that is not standing
// (blown, or hidden) does not blow again. 59 s after the blow it stands again: at once in single
// player, by the hosting machine's "SetBarrelActive" in a hosted game. A player joining while
// barrels are hidden is told by the hosting machine ("SetBarrelInactive"). Indices from the
// network are checked against the registry.
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class Collider;
class FuelBarrel;
class GameObject;
class SphereCollider;

class FuelBarrelRPC : public Component {
    GRELL_COMPONENT(FuelBarrelRPC)
public:
    // The barrel roots; a barrel's index here is its identity in every message.
    std::vector<Ref<GameObject>> Barrells;

    // A shot hit `Barrel` (a collider tagged "Barrel"): blows every entry that is that object.
    void CheckForBarrel(GameObject* Barrel);
    // The handlers (remote, and run here in single player).
    void BlowBarrel(int i);
    void SetBarrelInactive(int i);
    void SetBarrelActive(int i);
    void RandomTimeExpBarrel(int i, float time);
    // The hosting machine tells every machine which barrels are hidden.
    void CheckInactiveBarrels();
    void RestartAllBarrels();
    void CallRandomTime(GameObject* Barrel, float t);
    // The hosting machine hears of a joiner (by name, from the network).
    void OnPlayerJoined(NetworkPlayer player);

    // Whether barrel i stands (shown and not blown since it last stood up); false out of range.
    bool IsStanding(int i) const;
    // The blast sphere of barrel i, none out of range.
    FuelBarrel* BlastOf(int i) const;

    // Flies a bot with the blast: its motor and character collider go off again after 1.5 s.
    Routine LandBot(Ref<GameObject> bot);

    void Awake() override;

private:
    bool InRange(int i, const char* what) const;
    bool Multiplayer() const;
    void Send(std::string_view method, const Args& args);
    Routine ReturnAfterBlow(int i);
    Routine DetonateAfter(int i, float time);
    std::vector<bool> blown_;
};

class FuelBarrel : public Component {
    GRELL_COMPONENT(FuelBarrel)
public:
    // The objects inside the blast volume, each once.
    std::vector<Ref<GameObject>> inTrigger;
    std::string killName = "Fuel Barrel";
    Ref<GameObject> ParticleExplosion;
    Ref<SphereCollider> coll;
    Vector3 BarrelPos{0, 0, 0};
    float explosionRadius = 0;
    float explosionForce = 3;
    int explosionDamage = 40;

    // The knock-back of a target standing at `target`: a unit direction away from the barrel and
    // its strength, (10 / distance) x force; a target at the centre (nearer than kBlastNearest)
    // flies straight up as if it were that far.
    static std::pair<Vector3, float> KnockBack(const Vector3& barrel, const Vector3& target, float force);

    // The explosion on this machine.
    void BlowBarrel();
    // Hides the barrel root and forgets who was inside.
    void SetInactive();
    void BlowCC(GameObject* target);
    void BlowAI(GameObject* target) { BlowCC(target); }

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Add(GameObject& object);
};

}  // namespace grell
