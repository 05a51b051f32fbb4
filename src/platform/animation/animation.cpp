/*
 * Keeps one playback state per clip name. Play, CrossFade and Stop only set flags, times and
 * weights; Step later moves the playheads, applies the fades, passes clip events to the service
 * and retires clips that ended or faded out. A count of the playing states lets an idle player
 * return at once, and starting a clip wakes the player in the service if it is registered there
 * but not awake.
 */
#include "platform/animation/animation.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/animation/animation_service.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace grell {

GRELL_REGISTER(Animation, Component) {
    b.Field("clips", &Animation::clips);
    b.Field("clip", &Animation::clip);
    b.Field("playAutomatically", &Animation::playAutomatically);
    // Stop is overloaded, so the cast picks the version without arguments.
    b.Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
}

// Passes add up on a looping clip, so time 5 in a 2 second clip gives 2.5, not 0.5.
float AnimationState::normalizedTime() const {
    return clip_->length > 0 ? time / clip_->length : 0.0f;
}

void AnimationState::SetNormalizedTime(float value) {
    time = value * clip_->length;
}

// A replaced clip keeps its state object: time, weight, layer and playing flag carry over to the
// new clip. A null clip is ignored.
void Animation::AddClip(ClipPtr added, std::string_view name) {
    if (!added) return;
    const std::string key = name.empty() ? added->name : std::string(name);
    for (auto& state : states_) {
        if (state->name_ == key) {
            state->clip_ = std::move(added);
            return;
        }
    }
    auto state = std::make_unique<AnimationState>();
    state->name_ = key;
    state->clip_ = std::move(added);
    states_.push_back(std::move(state));
}

void Animation::RemoveClip(std::string_view name) {
    std::erase_if(states_, [&](const auto& s) {
        if (s->name_ != name) return false;
        // Stopping the state before it is erased keeps `playing_` in step with the list.
        SetPlaying(*s, false);
        return true;
    });
}

void Animation::SetPlaying(AnimationState& state, bool on) {
    // Repeated starts or stops return here, so a state is never counted twice.
    if (state.enabled_ == on) return;
    state.enabled_ = on;
    playing_ += on ? 1 : -1;
    // Before registration there is nothing to wake; OnEnable makes up for clips started earlier.
    if (on && added_ && !awake_) AnimationService::Of(engine()).Wake(*this);
}

const AnimationState* Animation::Find(std::string_view name) const {
    for (const auto& state : states_)
        if (state->name_ == name) return state.get();
    return nullptr;
}

AnimationState* Animation::State(std::string_view name) {
    return const_cast<AnimationState*>(Find(name));
}

AnimationState* Animation::Require(std::string_view name, std::string_view action) {
    AnimationState* state = State(name);
    if (!state)
        Log::Warning(fmt::format("Animation on '{}': cannot {} '{}', there is no clip of that name",
                                 gameObject().name(), action, name));
    return state;
}

bool Animation::Play() {
    if (clip.empty()) return false;
    return Play(clip);
}

bool Animation::Play(std::string_view name) {
    AnimationState* target = Require(name, "play");
    if (!target) return false;
    for (auto& state : states_) {
        if (state.get() == target || state->layer != target->layer) continue;
        SetPlaying(*state, false);
        state->weight = 0;
        state->time = 0;
        state->fadeRate_ = 0;
    }
    // A clip that is already playing carries on from its current time; only a stopped one starts
    // from 0.
    if (!target->enabled_) target->time = 0;
    SetPlaying(*target, true);
    target->weight = 1;
    target->targetWeight_ = 1;
    target->fadeRate_ = 0;
    target->stopWhenFaded_ = false;
    return true;
}

void Animation::CrossFade(std::string_view name, float fadeLength) {
    if (fadeLength <= 0) {
        Play(name);
        return;
    }
    AnimationState* target = Require(name, "cross-fade to");
    if (!target) return;
    // The rate is for a full 0 to 1 change: a 0.5 s fade gives 2 per second, so a clip at weight
    // 0.4 is silent after 0.2 s.
    const float rate = 1.0f / fadeLength;
    // Only playing clips fade out: none other plays when the target is the one playing.
    const bool othersPlay = playing_ > (target->enabled_ ? 1 : 0);
    for (std::size_t i = 0; othersPlay && i < states_.size(); ++i) {
        AnimationState* state = states_[i].get();
        if (state == target || state->layer != target->layer || !state->enabled_) continue;
        state->targetWeight_ = 0;
        state->fadeRate_ = rate;
        state->stopWhenFaded_ = true;
    }
    // A target that is still playing, perhaps while fading out, keeps its time and rises from its
    // present weight.
    if (!target->enabled_) {
        target->time = 0;
        target->weight = 0;
        SetPlaying(*target, true);
    }
    target->targetWeight_ = 1;
    target->fadeRate_ = rate;
    target->stopWhenFaded_ = false;
}

void Animation::Stop() {
    for (auto& state : states_) {
        SetPlaying(*state, false);
        state->weight = 0;
        state->time = 0;
        state->fadeRate_ = 0;
    }
}

// Unlike Play, an unknown name is passed over without a warning.
void Animation::Stop(std::string_view name) {
    if (AnimationState* state = State(name)) {
        SetPlaying(*state, false);
        state->weight = 0;
        state->time = 0;
        state->fadeRate_ = 0;
    }
}

bool Animation::IsPlaying(std::string_view name) const {
    const AnimationState* state = Find(name);
    return state && state->enabled_;
}

void Animation::Step(float dt) {
    if (playing_ > 0) Step(dt, AnimationService::Of(engine()));
}

void Animation::Step(float dt, AnimationService& service) {
    if (playing_ == 0) return;
    GameObject& target = gameObject();
    // States are stepped by index: an event handler runs later, so the list cannot change here.
    for (auto& state : states_) {
        if (!state->enabled_) continue;
        // Speed scales the playhead only; the fade below uses plain dt, so its duration does not
        // depend on the clip's speed.
        PlayheadStep step = AdvancePlayhead(*state->clip_, state->wrapMode, state->time, dt * state->speed,
                                            [&](const ClipEvent& e) { service.Fire(target, e); });
        state->time = step.time;
        if (state->fadeRate_ > 0) {
            // The min and max stop exactly at the target weight, which makes the equality test
            // below reliable.
            state->weight = state->weight < state->targetWeight_
                                ? std::min(state->targetWeight_, state->weight + state->fadeRate_ * dt)
                                : std::max(state->targetWeight_, state->weight - state->fadeRate_ * dt);
            if (state->weight == state->targetWeight_) {
                state->fadeRate_ = 0;
                if (state->stopWhenFaded_ && state->weight <= 0) {
                    SetPlaying(*state, false);
                    state->time = 0;
                }
            }
        }
        // This may follow a fade that finished in the same step; the second SetPlaying then
        // changes nothing.
        if (step.ended) {
            SetPlaying(*state, false);
            state->weight = 0;
            state->time = 0;
            state->fadeRate_ = 0;
        }
    }
}

void Animation::LoadClipSet() {
    if (loaded_) return;
    // Set before loading, so a failed load is not tried again when OnEnable follows Awake.
    loaded_ = true;
    if (clips.empty()) return;
    if (auto set = ::grell::LoadClipSet(engine().resources(), clips))
        for (const ClipPtr& c : set->clips)
            if (!HasClip(c->name)) AddClip(c);
}

void Animation::Awake() {
    LoadClipSet();
}

void Animation::OnEnable() {
    // Must come before the automatic start below, which needs the clips to be there.
    LoadClipSet();
    if (!added_) {
        added_ = true;
        AnimationService::Of(engine()).Add(*this);
        if (playing_ > 0) AnimationService::Of(engine()).Wake(*this);
    }
    // HasClip avoids the missing-clip warning, and a clip that is already playing is not
    // interrupted by the default one.
    if (playAutomatically && !clip.empty() && HasClip(clip) && !isPlaying()) Play(clip);
}

// States and registration are left alone, so a clip still marked as playing keeps the default from
// starting on the next enable.
void Animation::OnDisable() {}

}  // namespace grell
