/*
 * Plays an effect's particle systems at each hand-out and gives the effect back when its time is
 * up. Prepare does its work once, from Start or the first play, whichever comes first, and
 * supplies the systems and the timer that PlayAndReturn uses.
 */
#include "toolkit/pool_particle.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "toolkit/pool.h"

namespace grell {

GRELL_REGISTER(Pool_Particle, Component) {
    b.Field("customTimer", &Pool_Particle::customTimer);
    b.Method("OnSpawn", &Pool_Particle::OnSpawn);
}

void Pool_Particle::Start() {
    Prepare();
}

void Pool_Particle::Prepare() {
    if (prepared_) return;
    prepared_ = true;
    pSys.clear();
    for (ParticleSystem* system : gameObject().GetComponentsInChildren<ParticleSystem>()) pSys.emplace_back(system);
    // A timer set in the scene data is kept; the systems were still collected above, because
    // playing needs them.
    if (customTimer != 0) return;
    if (!pSys.empty()) {
        float longest = 0;
        // Systems of 1 s after a 0.5 s delay and 2 s without delay give 2, so customTimer becomes
        // 2.25.
        for (const auto& system : pSys) longest = std::max(longest, system->duration + system->startDelay);
        customTimer = longest + kTail;
    } else if (auto* emitter = gameObject().GetComponent<LegacyParticleEmitter>()) {
        customTimer = emitter->maxLifetime + kTail;
    } else {
        Log::Warning("Particle effect: " + name() + " has no particle system attached!");
    }
}

void Pool_Particle::OnSpawn() {
    StartRoutine(PlayAndReturn());
}

Routine Pool_Particle::PlayAndReturn() {
    co_await EndOfFrame{};
    // A preloaded effect can be handed out before its first frame has come.
    Prepare();
    for (const auto& system : pSys)
        if (system) system->Play();
    co_await WaitSeconds{customTimer};
    for (const auto& system : pSys)
        if (system) system->Clear(true);
    if (Pool* particles = PoolManager::GetPool("Particles")) particles->Despawn(&gameObject());
}

}  // namespace grell
