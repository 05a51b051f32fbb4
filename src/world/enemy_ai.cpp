/*
 * Runs a monster's per-frame decision to stop, chase or attack the local player. Update measures
 * the distance and combines it with iSeeYou, which the separate ISeeYou routine refreshes, so a
 * ranged monster only chases until that routine has been started and has seen the player.
 * ChooseWeapon settles in Start whether the monster fights from range and how much damage it
 * deals. Ranged shots go from AttackNow through ShootOnce to HitEnemy, while a melee attack only
 * plays its clip there and leaves the damage to a separate HitEnemy call. All damage reaches the
 * player as a message carrying the amount and the side.
 */
#include "world/enemy_ai.h"

#include "data/gun.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/services/audio.h"
#include "toolkit/camera_audio.h"
#include "world/creature.h"
#include "world/creature_links.h"
#include "world/enemy_hp.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

GRELL_REGISTER(EnemyAI, Component) {
    b.Field("sparcleEffect", &EnemyAI::sparcleEffect);
    b.Field("Glock", &EnemyAI::Glock);
    b.Field("Lightsaber", &EnemyAI::Lightsaber);
    b.Field("damage", &EnemyAI::damage);
    b.Method(std::string(W::kISeeYou), &EnemyAI::ISeeYou);
    b.Method("ResetMe", &EnemyAI::ResetMe);
    b.Method(std::string(W::kHitEnemy), &EnemyAI::HitEnemy);
    b.Method(std::string(W::kAttackSound), &EnemyAI::AttackSound);
    // One name serves two argument types, so a caller passing a bool and one passing a whole
    // number both reach the sound.
    b.Method(std::string(W::kAttackSound), &EnemyAI::AttackSoundFromClip);
    b.Method(std::string(W::kStopSparcleEffect), &EnemyAI::StopSparcleEffect);
}

GameManager* EnemyAI::Manager() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// The local player, looked up again once the one kept is gone.
Transform* EnemyAI::Target() {
    if (!player) {
        if (GameObject* shooter = Helpers::GetShooter()) player = &shooter->transform();
    }
    return player.Get();
}

void EnemyAI::Start() {
    Manager();
    // This is only one frame's length, so the first attack is not held back by a full repeat time.
    attackTime = Time::deltaTime();
    Target();
    if (!enemyHp) enemyHp = gameObject().GetComponent<EnemyHp>();
    if (!agent) agent = gameObject().GetComponent<NavMeshAgent>();
    ChooseWeapon();
}

void EnemyAI::ChooseWeapon() {
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    // With no guns to draw from, the defaults stay: a melee monster with damage 10 and no
    // onlyWeapon.
    if (!content || content->allGunsAvailable.empty()) return;
    const GunPtr& gun = content->allGunsAvailable[static_cast<std::size_t>(
        Random::Range(0, static_cast<int>(content->allGunsAvailable.size())))];
    damage = gun->Damage;
    range = gun->Type != GunType::kMelee;
    ifOnlyOneShootFromDistance = range;
    GameObject* pose = range ? Glock.Get() : Lightsaber.Get();
    // The holder is found through Glock even for a melee weapon, so without Glock no prefab is
    // instantiated and the pose object itself is used.
    Transform* holder = Glock ? Glock->transform().parent() : nullptr;
    if (holder) {
        // Everything under the holder is hidden first, so that only the weapon switched on at the
        // end shows.
        for (int i = 0; i < holder->childCount(); ++i) holder->GetChild(i)->gameObject().SetActive(false);
    }
    GameObject* weapon = nullptr;
    if (auto prefab = engine().resources().Load<Template>(gun->PathToPrefab); prefab && holder) {
        weapon = engine().scene().Instantiate(*prefab, holder);
    }
    if (!weapon) weapon = pose;
    if (weapon && pose && weapon != pose) {
        // The new weapon takes the local placement of the matching pose object, which serves as
        // the template for how it is held.
        weapon->transform().SetLocalPosition(pose->transform().localPosition());
        weapon->transform().SetLocalRotation(pose->transform().localRotation());
    }
    onlyWeapon = weapon;
    if (weapon) weapon->SetActive(true);
}

Routine EnemyAI::ISeeYou() {
    co_await WaitSeconds{kSightPeriod};
    // The routine ends for good once destroyed is set; clearing the flag later does not revive it,
    // so a reused monster needs it started again.
    while (!destroyed) {
        if (Transform* t = Target()) {
            Vector3 from = transform().position() + Vec3::Up * kEyeHeight;
            Vector3 dir = t->position() + Vec3::Up * kEyeHeight - from;
            RaycastHit seen;
            if (Physics::Of(engine()).Raycast(from, Vec3::Normalized(dir), seen, kRayLength, kDefaultRaycastLayers)) {
                // Whatever the ray meets first decides: a wall in between clears the flag, and the
                // player's tag sets it.
                iSeeYou = seen.collider && seen.collider->CompareTag(W::kPlayerTag);
            }
        }
        co_await WaitSeconds{kSightPeriod};
    }
}

void EnemyAI::StopAgent() {
    if (agent && agent->enabled()) agent->Stop();
}

void EnemyAI::Turn(const Vector3& towards) {
    Vector3 dir = towards - transform().position();
    // A direction of almost no length, under 0.0001 units, has no heading to turn to.
    if (Vec3::SqrMagnitude(dir) < 1e-8f) return;
    Quaternion look = Quat::LookRotation(dir);
    // Keeping only w and y leaves the turn about the vertical axis, so the monster stays upright
    // when the player is above or below; dropping the other parts shortens the quaternion, hence
    // the normalizing.
    look = Quat::Normalize(Quaternion(look.w, 0, look.y, 0));
    // With damping 6 and a frame of 0.02 s, the turn covers 0.12 of the remaining angle.
    transform().SetRotation(Quat::Slerp(transform().rotation(), look, Time::deltaTime() * damping));
}

void EnemyAI::Chase() {
    if (Animation* clips = gameObject().GetComponent<Animation>()) clips->Play(W::kClipWalk);
    Transform* t = Target();
    if (agent && agent->enabled() && t) {
        // The destination is set again on each call because the player moves, and Resume undoes an
        // earlier StopAgent.
        agent->SetDestination(t->position());
        agent->Resume();
    }
}

void EnemyAI::AttackNow() {
    // An attack at 10.0 s with a repeat time of 1 moves attackTime to 11.0, and the next needs a
    // time strictly after that.
    if (Time::time() <= attackTime) return;
    ++attacksMade;
    if (range) {
        ShootOnce();
        attackTime = Time::time() + static_cast<float>(rangeAttackRepeatTime);
        AttackSound(false);
        return;
    }
    if (Animation* clips = gameObject().GetComponent<Animation>()) clips->Play(W::kClipAttack);
    attackTime = Time::time() + static_cast<float>(meleeAttackRepeatTime);
}

void EnemyAI::ShootOnce() {
    if (sparcleEffect) {
        sparcleEffect->SetActive(true);
        // The effect is switched off by a delayed call by name, so StopSparcleEffect must stay
        // registered under this constant.
        Invoke(W::kStopSparcleEffect, W::kSparcleTime);
    }
    Transform* t = Target();
    if (!t) return;
    Vector3 from = transform().position() + Vec3::Up * kEyeHeight;
    Vector3 dir = t->position() + Vec3::Up * kEyeHeight - from;
    // The shot casts its own ray instead of relying on iSeeYou, which may be up to a sight period
    // old, so cover reached since then blocks it.
    if (Physics::Of(engine()).Raycast(from, Vec3::Normalized(dir), hit, kRayLength, kDefaultRaycastLayers) &&
        hit.collider && hit.collider->CompareTag(W::kPlayerTag)) {
        HitEnemy();
    }
}

void EnemyAI::StopSparcleEffect() {
    CancelInvoke(W::kStopSparcleEffect);
    if (sparcleEffect) sparcleEffect->SetActive(false);
}

void EnemyAI::HitEnemy() {
    Transform* t = Target();
    GameManager* gm = Manager();
    if (!t || (gm && gm->iAmDead)) return;
    GameObject* local = Helpers::GetShooter();
    // With no local shooter to measure against, side 4 is sent.
    int side = local ? GameManager::GetHited(transform(), local->transform()) : 4;
    std::optional<CreatureLinks::Health> h = CreatureLinks::Of(engine()).health(t->gameObject());
    // Only a health component that reports destroyed stops the hit; a target without one still
    // gets the message.
    if (h && h->destroyed) return;
    t->gameObject().SendMessage(W::kGetDamaged, {damage, side}, SendOptions::DontRequireReceiver);
}

void EnemyAI::AttackSound(bool melee) {
    AudioSource* source = gameObject().GetComponent<AudioSource>();
    if (!source) return;
    if (GameManager* gm = Manager(); gm && gm->cAudio) source->volume = gm->cAudio->SoundEffects();
    // Range(0, 4) + 1 gives 1 to 4, so a melee sound is one of four numbered clips.
    std::string path =
        melee ? std::string(W::kZombieSound) + std::to_string(Random::Range(0, 4) + 1) : std::string(W::kGlockSound);
    source->clip = engine().resources().Load<AudioClip>(path);
    if (source->clip) source->Play();
}

void EnemyAI::ResetMe() {
    if (Animation* clips = gameObject().GetComponent<Animation>()) {
        clips->Stop();
        for (std::string_view name : {W::kClipDeath, W::kClipAttack, W::kClipWalk}) {
            if (AnimationState* s = clips->State(name)) {
                // Each clip's state is rewound and put back to normal speed, so a reused monster
                // starts its clips from the beginning. Weapon, damage and attackTime are not
                // touched.
                s->time = 0;
                s->speed = 1;
            }
        }
    }
    destroyed = false;
    iSeeYou = false;
}

void EnemyAI::Update() {
    GameManager* gm = Manager();
    Transform* t = Target();
    if (destroyed || (gm && gm->iAmDead) || !t) {
        StopAgent();
        return;
    }
    const float d = Vec3::Distance(transform().position(), t->position());
    distancePlayer = d;
    chaseRange = d + 2;
    Turn(t->position());
    const bool paused = gm && gm->paused;
    const bool inShop = gm && gm->inShop;
    // Decisions are skipped only when paused outside the shop. Inside the shop they still run, but
    // the last line of Update stops the agent again, so the monster does not walk.
    if (!(paused && !inShop)) {
        if (range) {
            if (d < attackFromRange && iSeeYou) {
                StopAgent();
                // This second turn in the frame makes a shooting monster aim faster: two steps of
                // 0.12 cover about 0.23 of the angle.
                Turn(t->position());
                AttackNow();
            } else if (d > attackFromRange || !iSeeYou) {
                // Stopping and chasing in one frame is a chase: the agent is resumed at once, so it
                // keeps its speed instead of starting again from standing every frame.
                Chase();
            }
        } else if (d < attackFromMelee) {
            AttackNow();
        } else {
            Chase();
        }
    }
    if (inShop || paused) StopAgent();
}

}  // namespace grell
