/*
 * Works out whether a particle system plays, emits or is alive without simulating any particle.
 * Play, Stop and Clear only store moments of the game clock, and the queries compare those moments
 * with the current time. A play that ends by itself therefore changes no field, and a new duration
 * or lifetime alters the answers at once.
 */
#include "platform/services/particles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"

namespace grell {

GRELL_REGISTER(ParticleSystem, Component) {
    b.Field("duration", &ParticleSystem::duration);
    b.Field("loop", &ParticleSystem::loop);
    b.Field("startDelay", &ParticleSystem::startDelay);
    b.Field("startLifetime", &ParticleSystem::startLifetime);
    b.Field("playOnAwake", &ParticleSystem::playOnAwake);
}

double ParticleSystem::Now() const {
    return engine().clock().timeAsDouble();
}

double ParticleSystem::EmitEnd() const {
    const double natural = loop ? kNever : EmitStart() + std::max(0.0f, duration);
    return std::min(natural, stoppedAt_);
}

bool ParticleSystem::ParticlesAlive(double now) const {
    if (now < carriedUntil_) return true;
    if (!hasRun_) return false;
    // Particles that count were emitted between first and last. With emission from 10 to 15 and a
    // lifetime of 5 they live until 20, but a Clear at 16 puts first after last and none remain. A
    // Stop during the start delay also leaves last before first.
    const double first = std::max(EmitStart(), clearedAt_);
    const double last = std::min(now, EmitEnd());
    if (last < first || last <= clearedAt_) return false;
    return now < last + std::max(0.0f, startLifetime);
}

bool ParticleSystem::PlayingAt(double now) const {
    if (!played_) return false;
    if (loop) return true;
    // A system that does not loop ends by itself once it has emitted and its particles died.
    return now < EmitStart() + std::max(0.0f, duration) || ParticlesAlive(now);
}

bool ParticleSystem::isPlaying() const {
    return PlayingAt(Now());
}

bool ParticleSystem::isEmitting() const {
    const double now = Now();
    return played_ && now >= EmitStart() && now < EmitEnd();
}

float ParticleSystem::time() const {
    const double now = Now();
    if (!PlayingAt(now) || now < EmitStart()) return 0.0f;
    double t = now - EmitStart();
    // A looping system wraps: 12 seconds into a duration of 5 gives 2. One that does not loop
    // stays at its duration while its last particles die.
    if (loop && duration > 0) t = std::fmod(t, static_cast<double>(duration));
    return static_cast<float>(std::min(t, static_cast<double>(duration)));
}

template <class F>
void ParticleSystem::ForTree(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    // Collected as Refs before f runs on them, and each is resolved again at its turn, so one that
    // no longer resolves is skipped.
    std::vector<Ref<ParticleSystem>> below;
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
        if (p != this) below.emplace_back(p);
    for (const auto& p : below)
        if (ParticleSystem* system = p.Get()) f(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        const double now = p.Now();
        if (p.PlayingAt(now)) return;
        // Particles of the earlier play live out their lifetime.
        double carried = -kNever;
        // Has to be worked out before the fields below are overwritten, as it reads the earlier
        // play. Played at 0, stopped at 2 and played again at 4 with a lifetime of 5, the old
        // particles are carried until 7.
        if (p.ParticlesAlive(now)) {
            const double last = std::min(now, p.EmitEnd());
            carried = std::max(p.carriedUntil_, last + std::max(0.0f, p.startLifetime));
        }
        p.played_ = true;
        p.hasRun_ = true;
        p.playedAt_ = now;
        p.stoppedAt_ = kNever;
        p.clearedAt_ = -kNever;
        p.carriedUntil_ = carried;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        if (!p.played_) return;
        // EmitEnd takes the earlier of this and the natural end, so stopping after emission has
        // ended does not prolong it.
        p.stoppedAt_ = std::min(p.stoppedAt_, p.Now());
        p.played_ = false;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& p) {
        p.clearedAt_ = p.Now();
        p.carriedUntil_ = -kNever;
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    const double now = Now();
    if (PlayingAt(now) || ParticlesAlive(now)) return true;
    if (!withChildren) return false;
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>())
        if (p != this && p->IsAlive(false)) return true;
    return false;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Stop(false);
    Clear(false);
}

GRELL_REGISTER(LegacyParticleEmitter, Component) {
    b.Field("emitting", &LegacyParticleEmitter::emitting);
    b.Field("minLifetime", &LegacyParticleEmitter::minLifetime);
    b.Field("maxLifetime", &LegacyParticleEmitter::maxLifetime);
    b.Field("minRate", &LegacyParticleEmitter::minRate);
    b.Field("maxRate", &LegacyParticleEmitter::maxRate);
}

void LegacyParticleEmitter::Clear() {
    lastCleared_ = engine().clock().timeAsDouble();
}

}  // namespace grell
