#pragma once
// Particle effects, kept as state that follows the engine's game clock (so they slow down and
// pause with the time scale). Nothing is drawn; what matters to the game is when a system plays,
// emits and still has live particles.
//
// A system that is played waits its start delay, then emits for its duration (without end when it
// loops); each particle lives startLifetime seconds. It counts as playing from Play until Stop, or
// for a system that does not loop, until its last particle has died; it is alive while it plays
// or while particles it made still live. Clear removes the live particles and leaves the emission
// as it was. Deactivating the object stops and clears the system; activating it again plays it
// when playOnAwake is set.
#include <limits>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {

class ParticleSystem final : public Component {
    GRELL_COMPONENT(ParticleSystem)
public:
    float duration = 5;
    bool loop = true;
    float startDelay = 0;
    float startLifetime = 5;
    bool playOnAwake = true;

    // Each acts on this system and, withChildren, on every system of the active objects below.
    // Play does nothing to a system that is already playing.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    bool IsAlive(bool withChildren = true) const;

    bool isPlaying() const;
    bool isEmitting() const;
    bool isStopped() const { return !IsAlive(false); }
    // Seconds into the current emission cycle; 0 when not playing.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    double Now() const;
    double EmitStart() const { return playedAt_ + startDelay; }
    double EmitEnd() const;  // when emission ends (or ended), Stop included
    bool ParticlesAlive(double now) const;
    bool PlayingAt(double now) const;
    template <class F>
    void ForTree(bool withChildren, F&& f);

    bool played_ = false;  // Play was called and Stop has not been since
    bool hasRun_ = false;  // Play was called at least once
    double playedAt_ = 0;
    double stoppedAt_ = kNever;
    double clearedAt_ = -kNever;
    double carriedUntil_ = -kNever;  // particles of an earlier play that still live
};

// The older kind of emitter, kept for the effects made with it: what the game reads of it is the
// maximum lifetime of its particles.
class LegacyParticleEmitter final : public Component {
    GRELL_COMPONENT(LegacyParticleEmitter)
public:
    bool emitting = true;
    float minLifetime = 3;  // particle lifetime range, seconds
    float maxLifetime = 3;
    float minRate = 50;  // particles per second
    float maxRate = 50;

    void Clear();
    // Game time of the last Clear; negative when never cleared.
    double lastCleared() const { return lastCleared_; }

private:
    double lastCleared_ = -1;
};

}  // namespace grell
