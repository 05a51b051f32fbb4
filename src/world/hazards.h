#pragma once
// The deadly volumes of the maps besides the ticking damage volume (enviromental_damage.h):
// - `LavaDeath`: a lava pit (`holeLava`) that kills the local player on entry, and a lava floor
//   (`lava`) that hurts while one stands in it; its ambience sound is switched by a child volume
//   with `LavaAudioTrigger`, each character's entry toggling it (once, whatever its colliders); the
//   floor takes one point per physics step, not one per collider;
// - `DeathCollider`: an instant-death volume for the local player;
// - `ParticleTrap`: a particle effect that fires every 15 to 25 s, its damage object switched on
//   only while the particles play; `ParticleOnEnter`: particles started by a player walking in;
//   `PlayEffect`: an inert effect holder.
// The pit and the instant-death volume take the local player's whole health through the regular
// death road of the match (in a hosted game announced to every machine as a death of one's own
// doing); monsters tagged "Enemy" touching a pit or a lava floor die or burn.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class Collider;
class GameManager;
class GameObject;
class HealthAndDamage;
class ParticleSystem;

// The local player's death by a map volume: single player through the match manager, a hosted
// game as a hit of the victim's whole health that the victim dealt itself.
void KillLocalPlayerByVolume(HealthAndDamage& victim, GameManager* manager);

class LavaDeath : public Component {
    GRELL_COMPONENT(LavaDeath)
public:
    Ref<GameManager> gManager;
    bool holeLava = true;
    bool lava = false;
    // Whether the ambience plays (the child volume toggles it).
    bool isPlaying = false;

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void PlayHitSound();
    // The floor has hurt the local player in this physics step (a character has several colliders).
    bool hurtThisStep_ = false;
};

class LavaAudioTrigger : public Component {
    GRELL_COMPONENT(LavaAudioTrigger)
public:
    Ref<LavaDeath> lavaDeath;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    // The characters inside and how many of their colliders: a character's entry toggles once,
    // however many colliders it has.
    std::vector<std::pair<Ref<GameObject>, int>> inside_;
};

class DeathCollider : public Component {
    GRELL_COMPONENT(DeathCollider)
public:
    void OnTriggerEnter(Collider& other) override;
};

class ParticleTrap : public Component {
    GRELL_COMPONENT(ParticleTrap)
public:
    Ref<ParticleSystem> partikal;
    // The object carrying the trap's damage volume.
    Ref<GameObject> kockaCollider;

    void Start() override;
    void Update() override;
    // Fires the particles (unless they already play) and arms the next firing.
    void StartParticle();

private:
    void Arm();
};

class ParticleOnEnter : public Component {
    GRELL_COMPONENT(ParticleOnEnter)
public:
    Ref<ParticleSystem> partikal;

    void OnTriggerEnter(Collider& other) override;
};

class PlayEffect : public Component {
    GRELL_COMPONENT(PlayEffect)
public:
    std::string nameAudio;
    Ref<GameManager> gManager;

    void OnEnable() override;
};

}  // namespace grell
