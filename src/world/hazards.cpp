/*
 * Applies map dangers to whoever touches them: lava that kills or burns, a volume of instant
 * death, and particle traps that hurt while they play. Trigger callbacks sort players from
 * monsters by tag, and the game mode then picks the route, with single player calling health or
 * the game manager directly and a network game acting for the local player's own character. Both
 * kinds of deadly volume share KillLocalPlayerByVolume for the network case. The lava sound and
 * the traps are driven apart from this, by entry counts and by a repeating random timer.
 */
#include "world/hazards.h"

#include <algorithm>

#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/services/audio.h"
#include "platform/services/particles.h"
#include "toolkit/camera_audio.h"
#include "world/enemy_hp.h"
#include "world/enviromental_damage.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

namespace {

// Compares object identity, so other players' characters, which carry the same tag, do not pass.
bool IsLocalPlayer(const GameObject& object) {
    return &object == Helpers::GetShooter();
}

bool SinglePlayer(const Component& c) {
    return Constants::IS_SINGLE_PLAYER.Of(c.engine());
}

// Accepts a null manager and one without camera audio; both just stay silent.
void HitSound(GameManager* manager) {
    if (CameraAudio* audio = manager ? manager->cAudio.Get() : nullptr) audio->PlayReciveHit();
}

}  // namespace

// Single player ends through the manager, once, guarded by iAmDead. In a network game a victim at
// 73 health is dealt 73 by itself, and one already at zero or destroyed is left alone so the death
// is not announced twice.
void KillLocalPlayerByVolume(HealthAndDamage& victim, GameManager* manager) {
    if (Constants::IS_SINGLE_PLAYER.Of(victim.engine())) {
        if (manager && !manager->iAmDead) manager->IamDead();
        return;
    }
    // Announced as every other death: the whole health, dealt by the victim itself, credits nobody.
    if (victim.Health() <= 0 || victim.destroyed) return;
    victim.myAttacker = victim.gameObject().name();
    victim.JustHited(std::max(victim.Health(), 1), 6, victim.ViewIdText());
}

// --- lava ---------------------------------------------------------------------------------------

GRELL_REGISTER(LavaDeath, Component) {
    b.Field("gManager", &LavaDeath::gManager);
    b.Field("holeLava", &LavaDeath::holeLava);
    b.Field("lava", &LavaDeath::lava);
    b.Field("isPlaying", &LavaDeath::isPlaying);
}

void LavaDeath::Start() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
}

void LavaDeath::FixedUpdate() {
    // Reopens the one-hit allowance that OnTriggerStay uses up. Without this reset the lava would
    // hurt the local player a single time and then never again.
    hurtThisStep_ = false;
}

void LavaDeath::PlayHitSound() {
    HitSound(gManager.Get());
}

void LavaDeath::OnTriggerEnter(Collider& other) {
    // holeLava and lava are separate switches: the first makes entering deadly, the second makes
    // staying painful. A volume may have either or both.
    if (!holeLava) return;
    GameObject& entering = other.gameObject();
    if (other.CompareTag(W::kPlayerTag) && IsLocalPlayer(entering)) {
        Log::Info(W::kLavaPitLog, "world");
        PlayHitSound();
        GameManager* manager = gManager.Get();
        // A missing manager does not spare the player: the kill still goes through the health
        // component. The manager is called directly just when there is no health component.
        if (!manager || !manager->iAmDead) {
            if (auto* health = entering.GetComponent<HealthAndDamage>())
                KillLocalPlayerByVolume(*health, manager);
            else if (manager)
                manager->IamDead();
        }
    }
    if (other.CompareTag(W::kEnemyTag))
        if (auto* monster = entering.GetComponent<EnemyHp>()) monster->DeathByLava();
}

void LavaDeath::OnTriggerStay(Collider& other) {
    if (!lava) return;
    GameObject& standing = other.gameObject();
    if (other.CompareTag(W::kPlayerTag)) {
        auto* health = standing.GetComponent<HealthAndDamage>();
        if (SinglePlayer(*this)) {
            // DmGByLava is paired with StopDmgByLava in OnTriggerExit. The network branch has no
            // such pair, since it takes its damage step by step and ends when the stay callbacks
            // end.
            if (health) health->DmGByLava();
            PlayHitSound();
        } else if (IsLocalPlayer(standing) && health && !hurtThisStep_) {
            // One health point per physics step, named after the lava, however many colliders stay.
            hurtThisStep_ = true;
            PlayHitSound();
            health->GetDamagedEnviroment(1, gameObject().name(), std::string());
        }
    }
    if (other.CompareTag(W::kEnemyTag))
        if (auto* monster = standing.GetComponent<EnemyHp>()) monster->DmGByLava();
}

void LavaDeath::OnTriggerExit(Collider& other) {
    if (!lava) return;
    GameObject& leaving = other.gameObject();
    // Limited to single player because that is the one mode in which OnTriggerStay called
    // DmGByLava on a player.
    if (other.CompareTag(W::kPlayerTag) && SinglePlayer(*this))
        if (auto* health = leaving.GetComponent<HealthAndDamage>()) health->StopDmgByLava();
    if (other.CompareTag(W::kEnemyTag))
        if (auto* monster = leaving.GetComponent<EnemyHp>()) monster->StopDmgByLava();
}

GRELL_REGISTER(LavaAudioTrigger, Component) {
    b.Field("lavaDeath", &LavaAudioTrigger::lavaDeath);
}

void LavaAudioTrigger::Start() {
    Transform* parent = transform().parent();
    // The trigger must be a direct child of the lava object; otherwise entries are still counted
    // but no sound is switched.
    lavaDeath = parent ? parent->gameObject().GetComponent<LavaDeath>() : nullptr;
}

// Works as a toggle: one arrival starts the lava sound and the next arrival stops it, while
// leaving changes nothing audible. isPlaying lives on the LavaDeath, so several triggers under one
// lava flip the same state.
void LavaAudioTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return;
    // Drops visitors whose object is gone, for whom no exit would bring the count down.
    std::erase_if(inside_, [](const auto& entry) { return !entry.first; });
    GameObject* who = &other.gameObject();
    auto it = std::find_if(inside_.begin(), inside_.end(), [&](const auto& entry) { return entry.first.Get() == who; });
    if (it != inside_.end()) {
        // Counts colliders per object so a player with two of them toggles once: the entries give
        // 1 then 2, the exits 1 then 0, and at 0 the next entry is an arrival again.
        ++it->second;
        return;
    }
    inside_.emplace_back(who, 1);
    LavaDeath* lavaVolume = lavaDeath.Get();
    if (!lavaVolume) return;
    auto* source = lavaVolume->gameObject().GetComponent<AudioSource>();
    if (lavaVolume->isPlaying) {
        if (source) source->Stop();
        lavaVolume->isPlaying = false;
    } else {
        if (source) source->Play();
        lavaVolume->isPlaying = true;
    }
}

// Needs no tag test, because just objects that entered as players are in the list.
void LavaAudioTrigger::OnTriggerExit(Collider& other) {
    GameObject* who = &other.gameObject();
    auto it = std::find_if(inside_.begin(), inside_.end(), [&](const auto& entry) { return entry.first.Get() == who; });
    if (it != inside_.end() && --it->second <= 0) inside_.erase(it);
}

// --- the instant-death volume -------------------------------------------------------------------

GRELL_REGISTER(DeathCollider, Component) {}

// Single player takes the damage route with at least 1 point, so the call is made even at zero
// health. The network route goes through the shared helper, which skips a victim that is already
// dead.
void DeathCollider::OnTriggerEnter(Collider& other) {
    GameObject& entering = other.gameObject();
    if (!other.CompareTag(W::kPlayerTag) || !IsLocalPlayer(entering)) return;
    auto* health = entering.GetComponent<HealthAndDamage>();
    if (!health) return;
    // The victim's whole health, so no maximum survives the volume.
    if (SinglePlayer(*this))
        health->GetDamagedEnvirement(std::max(health->Health(), 1));
    else
        KillLocalPlayerByVolume(*health, engine().scene().FindObjectOfType<GameManager>());
}

// --- particles ----------------------------------------------------------------------------------

GRELL_REGISTER(ParticleTrap, Component) {
    b.Field("partikal", &ParticleTrap::partikal);
    b.Field("kockaCollider", &ParticleTrap::kockaCollider);
    b.Method(std::string(W::kStartParticle), &ParticleTrap::StartParticle);
}

void ParticleTrap::Start() {
    partikal = gameObject().GetComponent<ParticleSystem>();
    Arm();
}

// Draws a fresh delay each time, so the trap has no fixed rhythm. StartParticle arms again at its
// end, which keeps the trap going.
void ParticleTrap::Arm() {
    Invoke(W::kStartParticle, engine().random().Range(W::kTrapMinDelay, W::kTrapMaxDelay));
}

void ParticleTrap::Update() {
    GameObject* damage = kockaCollider.Get();
    if (!damage) return;
    ParticleSystem* particles = partikal.Get();
    // A missing particle system counts as not playing, so the damage object is switched off rather
    // than left on.
    const bool playing = particles && particles->isPlaying();
    // Compared first so SetActive is called just on a change, not every frame.
    if (damage->activeSelf() != playing) damage->SetActive(playing);
}

void ParticleTrap::StartParticle() {
    // A burst still playing is not restarted; the timer is set again all the same.
    if (ParticleSystem* particles = partikal.Get(); particles && !particles->isPlaying()) particles->Play();
    // The damage comes with the particles, not a frame later.
    Update();
    Arm();
}

GRELL_REGISTER(ParticleOnEnter, Component) {
    b.Field("partikal", &ParticleOnEnter::partikal);
}

void ParticleOnEnter::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return;
    // Entering during a burst does not restart it, and neither the owner of the character nor the
    // game mode matters.
    if (ParticleSystem* particles = partikal.Get(); particles && !particles->isPlaying()) particles->Play();
}

GRELL_REGISTER(PlayEffect, Component) {
    b.Field("nameAudio", &PlayEffect::nameAudio);
    b.Field("gManager", &PlayEffect::gManager);
}

void PlayEffect::OnEnable() {
    // Looked up at every enable, so an object switched off and on again picks up the manager then
    // in the scene.
    gManager = engine().scene().FindObjectOfType<GameManager>();
}

}  // namespace grell
