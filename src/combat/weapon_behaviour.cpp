/*
 * Drives projectiles after launch: direct hits, elemental zones, effects and switching off.
 * Contacts arrive in OnTriggerEnter, which damages a character directly or, for earth, air, toxic
 * and water shots, calls Detonate to stop the shot and open the zone in its first child. A lifting
 * zone pushes players up while they stay inside and remembers which motors it switched on;
 * ExitSecureWeb gives them back. Damage is dealt only on the machine that owns the thrower. Timed
 * calls end a shot by deactivating it, and TurnOff resets the zone so that Detonate can open it
 * again.
 */
#include "combat/weapon_behaviour.h"

#include <algorithm>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/throw_hits.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/particles.h"
#include "world/enviromental_damage.h"

namespace grell {

namespace N = CombatNames;

namespace {

// The damage volume class of the map hazards, added to a zone by name.
constexpr std::string_view kZoneDamageClass = EnviromentalDamageNames::kClass;
// Seconds between two damage ticks of a zone.
constexpr float kZoneLoopTime = 0.5f;
// Hazard kill names of the zones (the volume's kill-name numbering).
constexpr int kKillFart = 10;
constexpr int kKillEarth = 11;
constexpr int kKillWater = 12;
constexpr int kKillToxic = 8;

// Accepts null and objects without particles, so callers can pass on whatever child or effect they
// found.
void PlayParticles(GameObject* object) {
    if (!object) return;
    if (auto* ps = object->GetComponent<ParticleSystem>()) ps->Play();
}

// Switches both together, so a player is not left with a running motor and a disabled controller;
// either component may be absent.
void SetMotorAndCollider(GameObject& player, bool on) {
    if (auto* motor = player.GetComponent<CharacterMotor>()) motor->SetEnabled(on);
    if (auto* cc = player.GetComponent<CharacterController>()) cc->SetEnabled(on);
}

}  // namespace

GRELL_REGISTER(WeaponBehaviour, Component) {
    b.Field("explosionPrefab", &WeaponBehaviour::explosionPrefab);
    b.Field("charController", &WeaponBehaviour::charController);
    b.Field("explosion", &WeaponBehaviour::explosion);
    b.Field("partikliExplozija", &WeaponBehaviour::partikliExplozija);
    b.Field("partikliDim", &WeaponBehaviour::partikliDim);
    b.Field("partikliKomadici", &WeaponBehaviour::partikliKomadici);
    b.Field("force", &WeaponBehaviour::force);
    b.Field("allEnviromental", &WeaponBehaviour::allEnviromental);
    b.Field("playerIschanged", &WeaponBehaviour::playerIschanged);
    b.Field("weaponType", &WeaponBehaviour::weaponType);
    b.Field("tragRakete", &WeaponBehaviour::tragRakete);
    b.Field("collSizeElementalGejzir", &WeaponBehaviour::collSizeElementalGejzir);
    b.Field("PlayersInvolved", &WeaponBehaviour::PlayersInvolved);
    b.Method("SetAnimController", &WeaponBehaviour::SetAnimController);
    b.Method("SetEnviroLocal", &WeaponBehaviour::SetEnviroLocal);
    b.Method(std::string(N::kDetonate), &WeaponBehaviour::Detonate);
    b.Method(std::string(N::kTurnOff), &WeaponBehaviour::TurnOff);
    b.Method(std::string(N::kStartStoppingParticles), &WeaponBehaviour::StartStoppingParticles);
    b.Method(std::string(N::kExitSecureWeb), &WeaponBehaviour::ExitSecureWeb);
    b.Method(std::string(N::kStopUpdate), &WeaponBehaviour::StopUpdate);
}

// Needed before the shot touches anything: without a thrower OnTriggerEnter returns at once, and
// DirectHit deals nothing.
void WeaponBehaviour::SetAnimController(CharConnector* animCtrl) {
    charController = animCtrl;
}

void WeaponBehaviour::SetEnviroLocal(bool isMine) {
    for (const auto& object : allEnviromental)
        if (object) object->SetActive(isMine);
}

// The zone is by convention the first child, so the order of the children in a template matters.
GameObject* WeaponBehaviour::Zone() const {
    Transform* child = transform().GetChild(0);
    return child ? &child->gameObject() : nullptr;
}

// Detonate and the flight timers apply only to objects with this tag; having an elemental
// weaponType is not enough.
bool WeaponBehaviour::IsElementalBullet() const {
    return CompareTag(N::kTagElementalBullet);
}

void WeaponBehaviour::Start() {
    if (IsLiftingZone() && IsElementalBullet()) {
        // Remembers the zone's full size before it is first shrunk: TurnOff sets the box to zero,
        // and Detonate restores it from here.
        if (GameObject* zone = Zone())
            if (auto* box = zone->GetComponent<BoxCollider>()) collSizeElementalGejzir = box->size;
    }
    // An explosion that is already assigned is kept. Otherwise one is made from the prefab as a
    // child of this object and held inactive until a hit shows it.
    if (!explosion && explosionPrefab) {
        GameObject* made = gameObject().scene().Instantiate(*explosionPrefab, transform().position(),
                                                            transform().rotation(), &transform());
        if (made) {
            made->SetActive(false);
            explosion = made;
            // Finds a part of the effect by name, switches it off and returns it, or null when the
            // effect has no such part.
            auto child = [&](std::string_view name) -> GameObject* {
                Transform* t = made->transform().Find(name);
                if (!t) return nullptr;
                t->gameObject().SetActive(false);
                return &t->gameObject();
            };
            partikliExplozija = child(N::kChildBlast);
            partikliDim = child(N::kChildSmoke);
            partikliKomadici = child(N::kChildDebris);
        }
    }
    if (weaponType == rocket) {
        if (Transform* trail = transform().Find(N::kChildRocketTrail)) tragRakete = &trail->gameObject();
    }
}

// Limits the flight of a shot that hits nothing: 6 seconds for fire and magic balls, 10 for air
// and toxic shots. The earlier TurnOff is cancelled first, so a timer left from a previous use
// cannot end the new flight too soon. Other kinds get no timer here.
void WeaponBehaviour::OnEnable() {
    if (!IsElementalBullet()) return;
    if (weaponType == fireBallSword || weaponType == magicBallSword) {
        CancelInvoke(N::kTurnOff);
        Invoke(N::kTurnOff, 6.0f);
    } else if (weaponType == airSword || weaponType == toxicSword) {
        CancelInvoke(N::kTurnOff);
        Invoke(N::kTurnOff, 10.0f);
    }
}

void WeaponBehaviour::FixedUpdate() {
    // Ends a projectile that fell below the world and would otherwise go on falling.
    if (transform().position().y < kLostBelow) gameObject().SetActive(false);
}

// A player-tagged collider counts whoever it belongs to, so callers rule out the thrower first. A
// head counts only if its own object has a CharConnector other than the thrower's.
bool WeaponBehaviour::HitsCharacter(Collider& other) const {
    if (other.CompareTag(N::kTagPlayer)) return true;
    if (!other.CompareTag(N::kTagHead)) return false;
    auto* hub = other.gameObject().GetComponent<CharConnector>();
    return hub && hub != charController.Get();
}

bool WeaponBehaviour::DealsDamageHere() const {
    return throw_hits::DealsDamageHere(charController.Get());
}

void WeaponBehaviour::DirectHit(Collider& other) {
    CharConnector* thrower = charController.Get();
    if (!thrower || !DealsDamageHere()) return;
    // The collider may be a head or another part, while the health sits on the root of the
    // character.
    Component* victim = throw_hits::HealthOn(other.transform().root().gameObject());
    if (!victim) return;
    const int damage = throw_hits::ThrowerDamage(*thrower);
    const std::string& throwerName = thrower->gameObject().name();
    // Single player uses its own hit entry with side 0 and returns before the hit cross and the
    // network view id come into play.
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
        throw_hits::SetAttacker(*victim, throwerName);
        throw_hits::HitSinglePlayer(*victim, damage, 0);
        return;
    }
    // Only the player sitting at this machine sees the hit cross; a bot simulated here deals its
    // damage without one.
    if (throw_hits::IsLocalPlayer(*thrower)) {
        if (GameManager* gm = throw_hits::Manager(engine())) gm->ShowHitCrossLocally(&other.transform(), damage);
    }
    throw_hits::SetAttacker(*victim, throwerName);
    throw_hits::Hit(*victim, damage, throw_hits::HitSide(thrower->transform(), other.transform()),
                    thrower->ViewIdText());
}

void WeaponBehaviour::OnTriggerEnter(Collider& other) {
    CharConnector* thrower = charController.Get();
    if (!thrower) return;
    // Hits and detonations run other code that may remove the thrower. The Ref is tested again
    // before later use, where the raw pointer could be stale.
    Ref<CharConnector> keep(thrower);
    // Comparing roots makes each collider of the thrower's avatar count as the thrower, whichever
    // limb was touched.
    const bool fromThrower = &other.transform().root() == &thrower->AvatarRoot().transform().root();
    if (!fromThrower) {
        // These four open their zone on the first contact with anything but the thrower, a wall as
        // well as a player.
        if ((weaponType == earthSword || weaponType == airSword || weaponType == toxicSword ||
             weaponType == waterSword) &&
            IsElementalBullet()) {
            Detonate();
        } else if (weaponType == snowball || weaponType == egg) {
            thrower->StartShotSound();
            // A star or egg that touches something else makes its sound but stays active; an egg
            // then breaks in OnCollisionEnter.
            if (HitsCharacter(other)) {
                DirectHit(other);
                gameObject().SetActive(false);
            }
        }
    }
    if (weaponType == rocket && tragRakete) tragRakete->SetActive(false);
    if (!keep) return;
    if ((weaponType == fireBallSword || weaponType == magicBallSword) && !fromThrower) {
        // A fire or magic ball passes through its own thrower.
        if (HitsCharacter(other)) DirectHit(other);
        if (explosion) {
            // The effect is a child of the ball, so it is detached with its world position kept;
            // otherwise deactivating the ball below would hide it too.
            explosion->transform().SetParent(nullptr, true);
            explosion->SetActive(true);
            PlayParticles(explosion.Get());
        }
        gameObject().SetActive(false);
    }
    // Every player who enters is listed, the thrower included. Each entry also schedules
    // ExitSecureWeb 4 seconds later, which releases all listed players together and not only the
    // one who entered.
    if (IsLiftingZone() && other.CompareTag(N::kTagPlayer)) {
        playerIschanged = true;
        PlayersInvolved.emplace_back(&other.gameObject());
        Invoke(N::kExitSecureWeb, 4.0f);
    }
    // Reached also when the shot was switched off above and when the contact was the thrower's own
    // body.
    if (keep) keep->ExplosionPosition(&gameObject());
}

void WeaponBehaviour::OnCollisionEnter(const Collision& /*collision*/) {
    if (weaponType != egg) return;
    if (CharConnector* thrower = charController.Get()) thrower->StartShotSound();
    gameObject().SetActive(false);
}

// Turns a flying elemental shot into a standing zone: stop the shot, start the particles and the
// end timer, set up the damage, then open the trigger. Untagged objects and other kinds return
// before anything is changed.
void WeaponBehaviour::Detonate() {
    if (!IsElementalBullet()) return;
    int children = 0;
    int killName = 0;
    // `children` is how many of the zone's children have particles to start: 3 for earth, 2 for
    // water. Air and toxic shots leave it at 0, as they play the particles on the shot itself.
    switch (weaponType) {
        case earthSword: children = 3, killName = kKillEarth; break;
        case waterSword: children = 2, killName = kKillWater; break;
        case airSword: killName = kKillFart; break;
        case toxicSword: killName = kKillToxic; break;
        default: return;
    }
    // With its own box off, the shot causes no further contacts of its own; with no velocity and
    // no gravity it stays where it hit.
    if (auto* box = gameObject().GetComponent<BoxCollider>()) box->SetEnabled(false);
    if (auto* body = gameObject().GetComponent<Rigidbody>()) {
        body->SetVelocity({0, 0, 0});
        body->useGravity = false;
    }
    // Gives the zone the same orientation whatever direction the shot was flying in.
    transform().SetEulerAngles({-90, 0, 0});

    GameObject* zone = Zone();
    if (IsLiftingZone()) {
        if (zone) {
            // The second bound keeps a zone with fewer children than expected from being read past
            // its end.
            for (int i = 0; i < children && i < zone->transform().childCount(); ++i)
                PlayParticles(&zone->transform().GetChild(i)->gameObject());
            if (auto* box = zone->GetComponent<BoxCollider>()) box->SetSize(collSizeElementalGejzir);
        }
        // Replaces any pending TurnOff, so the zone stands for a full 6 seconds from the hit.
        CancelInvoke(N::kTurnOff);
        Invoke(N::kTurnOff, 6.0f);
    } else {
        if (weaponType == toxicSword) Log::Info(std::string(N::kLogElemental));
        PlayParticles(&gameObject());
        // Particles run for 5 seconds; StartStoppingParticles then stops them and sets TurnOff for
        // one second later.
        Invoke(N::kStartStoppingParticles, 5.0f);
    }
    if (!zone) return;
    // The zone's damage counts on the thrower's machine only; the others show the zone.
    CharConnector* thrower = charController.Get();
    // The damage class is added by name, so it is looked up first; where it is not registered the
    // zone still opens, but without damage.
    if (thrower && DealsDamageHere() && Registry::Instance().Find(kZoneDamageClass)) {
        // A volume already on the zone is reused, so a zone never carries two that would both deal
        // damage.
        Component* damage = zone->GetComponent(kZoneDamageClass);
        if (!damage) damage = zone->AddComponent(kZoneDamageClass);
        if (auto* volume = dynamic_cast<EnviromentalDamage*>(damage)) {
            volume->isSetByPlayer = true;
            // The thrower's character object: never hurt by its own zone, named as the attacker.
            GameObject* avatar = thrower->avatar.Get();
            volume->PlayerOwner =
                avatar ? &avatar->transform().root().gameObject() : &thrower->transform().root().gameObject();
            volume->killName = static_cast<EnviromentalDamage::KillName>(killName);
            volume->damageDealt = throw_hits::ThrowerDamage(*thrower);
            volume->loopTime = kZoneLoopTime;
        }
    }
    // Opened last, so that the first body inside meets a volume that already knows its owner,
    // damage and interval. It opens on machines that deal no damage as well, because the lifting
    // depends on it.
    if (auto* box = zone->GetComponent<BoxCollider>()) box->SetEnabled(true);
}

void WeaponBehaviour::StartStoppingParticles() {
    if (auto* ps = gameObject().GetComponent<ParticleSystem>()) ps->Stop();
    // Drops the timer still pending from OnEnable, leaving this one second as the only wait before
    // the shot goes off.
    CancelInvoke(N::kTurnOff);
    Invoke(N::kTurnOff, 1.0f);
}

// Closes the zone before the shot goes off. The box is disabled first, the damage volume is
// removed, and a lifting zone releases its players while its lists are still filled. It also runs
// for a shot that hit nothing, where these steps find little to undo.
void WeaponBehaviour::TurnOff() {
    if (GameObject* zone = Zone()) {
        if (auto* box = zone->GetComponent<BoxCollider>()) box->SetEnabled(false);
        // Removed at once, so that the next Detonate does not find a volume that is still waiting
        // to be destroyed.
        if (Component* damage = zone->GetComponent(kZoneDamageClass)) gameObject().scene().DestroyImmediate(damage);
        if (IsLiftingZone()) {
            ExitSecureWeb();
            if (auto* box = zone->GetComponent<BoxCollider>()) box->SetSize({0, 0, 0});
        }
    }
    gameObject().SetActive(false);
}

void WeaponBehaviour::OnTriggerStay(Collider& other) {
    if (!IsLiftingZone() || !other.CompareTag(N::kTagPlayer)) return;
    auto* motor = other.gameObject().GetComponent<CharacterMotor>();
    if (!motor) return;
    // Only a motor found switched off is turned on and recorded. A player whose motor already ran
    // is not recorded, so the zone will not switch it off later.
    if (!motor->enabled()) {
        playerIschanged = true;
        SetMotorAndCollider(other.gameObject(), true);
        motorsSwitchedOn_.emplace_back(&other.gameObject());
    }
    // Set again on every stay, so the lift holds for as long as the player is inside; clearing
    // `grounded` keeps the motor from treating the player as standing.
    motor->pushUp = true;
    motor->grounded = false;
}

void WeaponBehaviour::OnTriggerExit(Collider& other) {
    if (!IsLiftingZone() || !other.CompareTag(N::kTagPlayer)) return;
    // The iterator stays valid through RestoreMotor, which changes only motorsSwitchedOn_; the
    // entry itself is erased last.
    auto it = std::find(PlayersInvolved.begin(), PlayersInvolved.end(), &other.gameObject());
    if (playerIschanged && it != PlayersInvolved.end()) {
        playerIschanged = false;
        RestoreMotor(other.gameObject());
    }
    if (auto* motor = other.gameObject().GetComponent<CharacterMotor>()) motor->pushUp = false;
    if (it != PlayersInvolved.end()) PlayersInvolved.erase(it);
}

void WeaponBehaviour::ExitSecureWeb() {
    // Every player whose motor the zone switched on gets it switched off again (a bot, a copy of
    // another machine's player), not only the first; all lose the push-up; the list stays.
    for (const auto& entry : PlayersInvolved) {
        GameObject* player = entry.Get();
        if (!player) continue;
        RestoreMotor(*player);
        if (auto* motor = player->GetComponent<CharacterMotor>()) motor->pushUp = false;
    }
    // Catches players whose motor was switched on in OnTriggerStay but who are not in
    // PlayersInvolved, so no motor is left running.
    for (const auto& entry : motorsSwitchedOn_)
        if (GameObject* player = entry.Get()) SetMotorAndCollider(*player, false);
    motorsSwitchedOn_.clear();
    playerIschanged = false;
}

// Does nothing for a player the zone did not switch on. Erasing the record also makes a second
// call harmless, for example when ExitSecureWeb runs after the player has already left.
void WeaponBehaviour::RestoreMotor(GameObject& player) {
    auto it = std::find(motorsSwitchedOn_.begin(), motorsSwitchedOn_.end(), &player);
    if (it == motorsSwitchedOn_.end()) return;
    SetMotorAndCollider(player, false);
    motorsSwitchedOn_.erase(it);
}

void WeaponBehaviour::StopUpdate() {
    // Drops a StopUpdate still pending, so that a direct call is not followed by a late one that
    // would switch off a reused object.
    CancelInvoke(N::kStopUpdate);
    for (const auto& effect : {partikliExplozija, partikliDim, partikliKomadici})
        if (effect) effect->SetActive(false);
    // A smoke grenade keeps its gravity setting; for other kinds it is turned off and has to be
    // set again if the next use should fall.
    if (weaponType != smokeGrenade)
        if (auto* body = gameObject().GetComponent<Rigidbody>()) body->useGravity = false;
    gameObject().SetActive(false);
}

}  // namespace grell
