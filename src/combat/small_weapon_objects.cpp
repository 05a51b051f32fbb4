/*
 * Runs a bomb that tracks enemies in its trigger, and drives short-lived bullet marks and muzzle
 * flashes. The bomb takes its owner, team and mode from SetBomb, keeps a list of enemy health
 * components as they enter and leave, and hits those still listed when it detonates. Detonation
 * switches the object off, and OnDisable clears the state of that use, so SetBomb is needed again
 * before the next one. Delayed steps are started by method name through Invoke.
 */
#include "combat/small_weapon_objects.h"

#include <algorithm>

#include "combat/combat_names.h"
#include "combat/throw_hits.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace grell {

namespace N = CombatNames;

// Detonate and Throw are registered under the same name constants that Invoke is given below; the
// two must stay equal for the delayed calls to find their methods.
GRELL_REGISTER(BombController, Component) {
    b.Field("isSticky", &BombController::isSticky);
    b.Field("canDetonate", &BombController::canDetonate);
    b.Field("ownerTeam", &BombController::ownerTeam);
    b.Field("bombDamage", &BombController::bombDamage);
    b.Field("strength", &BombController::strength);
    b.Method("SetBomb", &BombController::SetBomb);
    b.Method(std::string(N::kDetonate), &BombController::Detonate);
    b.Method(std::string(N::kThrow), &BombController::Throw);
    b.Method("InvokeMe", &BombController::InvokeMe);
}

GRELL_REGISTER(BulletHole, Component) {
    b.Method(std::string(N::kHideMe), &BulletHole::HideMe);
}

GRELL_REGISTER(MuzzleFlashAnimate, Component) {
    b.Field("scaleParam", &MuzzleFlashAnimate::scaleParam);
    b.Field("scaleVector", &MuzzleFlashAnimate::scaleVector);
}

GRELL_REGISTER(Bullet, Component) {
    b.Field("holle", &Bullet::holle);
}

GRELL_REGISTER(Bomb, Component) {}

void BombController::OnEnable() {
    myRigidbody = gameObject().GetComponent<Rigidbody>();
}

// Call this for each use, since OnDisable puts the team back to -1 and clears both flags and the
// owner. It does not activate the object.
void BombController::SetBomb(Rigidbody* owner, int team, bool sticky, bool detonateByHand) {
    ownerRigidbody = owner;
    ownerTeam = team;
    isSticky = sticky;
    canDetonate = detonateByHand;
}

// Returns the health only for a player-tagged collider whose own object carries one of another
// team. A health without a team reads as -1, so a bomb whose ownerTeam is still -1 ignores it.
Component* BombController::Enemy(Collider& other) const {
    if (!other.CompareTag(N::kTagPlayer)) return nullptr;
    Component* health = throw_hits::HealthOn(other.gameObject());
    if (!health || throw_hits::TeamOf(*health) == ownerTeam) return nullptr;
    return health;
}

void BombController::OnTriggerEnter(Collider& other) {
    Component* health = Enemy(other);
    if (!health) return;
    allEnemiesInRadius.emplace_back(health);
    Log::Error(std::string(N::kLogAddToBombList) + throw_hits::PlayerNameOf(*health));
    // inExplosion lets only one countdown run. If one enemy enters at 0 s and another at 0.4 s,
    // both are due to be hit at 1 s. Leaving the trigger takes an enemy off the list but does not
    // stop the countdown.
    if (!canDetonate && !inExplosion) {
        inExplosion = true;
        Invoke(N::kDetonate, 1.0f);
    }
}

void BombController::OnTriggerExit(Collider& other) {
    Component* health = Enemy(other);
    if (!health) return;
    auto it = std::find(allEnemiesInRadius.begin(), allEnemiesInRadius.end(), health);
    if (it != allEnemiesInRadius.end()) allEnemiesInRadius.erase(it);
    Log::Error(std::string(N::kLogRemoveFromBombList) + throw_hits::PlayerNameOf(*health));
}

void BombController::OnCollisionEnter(const Collision& collision) {
    if (!isSticky) return;
    Rigidbody* other = collision.rigidbody.Get();
    if (!other) {
        Log::Error(std::string(N::kLogNoRigidbody));
        return;
    }
    // The bomb never sticks to the body that threw it.
    if (other == ownerRigidbody.Get()) return;
    auto* joint = gameObject().AddComponent<FixedJoint>();
    if (!joint) return;
    joint->SetConnectedBody(other);
    myJoint = joint;
    GameObject* object = collision.gameObject();
    Log::Error(std::string(N::kLogSticking) + (object ? object->name() : std::string()));
}

void BombController::Detonate() {
    // Through the health's own hit entry, so a lethal blast goes the death road.
    const std::vector<Ref<Component>> targets = allEnemiesInRadius;
    for (const auto& entry : targets)
        if (Component* health = entry.Get()) throw_hits::Hit(*health, bombDamage, 0, std::string());
    Log::Error(std::string(N::kLogDetonating));
    gameObject().SetActive(false);
}

void BombController::Throw() {
    Log::Error(std::string(N::kLogThrowing));
    if (Rigidbody* body = myRigidbody.Get()) body->AddForce({0, 0, strength});
}

void BombController::InvokeMe() {
    Invoke(N::kThrow, 0.5f);
}

// Returns the bomb to its unset state for the next use; bombDamage and strength keep their values.
void BombController::OnDisable() {
    ownerTeam = -1;
    isSticky = false;
    canDetonate = false;
    inExplosion = false;
    ownerRigidbody = nullptr;
    allEnemiesInRadius.clear();
    if (FixedJoint* joint = myJoint.Get()) {
        // The joint lets go of the other body before the component is handed over for destruction.
        joint->Break();
        gameObject().scene().Destroy(joint);
    }
    myJoint = nullptr;
}

// Each time the mark is enabled it starts a new 3 second countdown to HideMe.
void BulletHole::OnEnable() {
    Invoke(N::kHideMe, 3.0f);
}

void BulletHole::HideMe() {
    gameObject().SetActive(false);
}

// The flash begins hidden; other code has to activate the object to show it.
void MuzzleFlashAnimate::Start() {
    gameObject().SetActive(false);
}

void MuzzleFlashAnimate::Update() {
    // One random factor scales all axes, from 10.5 to 31.5 with the default scaleParam. It
    // multiplies the fixed scaleVector, not the current scale, so the size does not drift from
    // frame to frame.
    transform().SetLocalScale(scaleVector * Random::Range(scaleParam, 3 * scaleParam));
    Vector3 angles = transform().localEulerAngles();
    transform().SetLocalEulerAngles({angles.x, angles.y, Random::Range(0.0f, 90.0f)});
}

}  // namespace grell
