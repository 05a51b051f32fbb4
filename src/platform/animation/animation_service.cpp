#include "platform/animation/animation_service.h"

#include <algorithm>

#include "platform/animation/animation.h"
#include "platform/animation/animator.h"

namespace grell {

AnimationService::AnimationService(Engine& engine) : engine_(engine) {
    engine.OnPhase(Phase::Animation, [this] { Step(engine_.clock().deltaTime()); });
}

void AnimationService::Add(Animation& player) {
    player.addedAs_ = added_++;
}

void AnimationService::Wake(Animation& player) {
    if (player.awake_) return;
    player.awake_ = true;
    // Mostly the newest at the back; else its place by the order of adding.
    auto at = std::upper_bound(awake_.begin(), awake_.end(), player.addedAs_,
                               [](std::uint64_t order, const Awake& a) { return order < a.order; });
    awake_.insert(at, Awake{player.addedAs_, Ref<Animation>(&player)});
}

void AnimationService::Add(Animator& animator) {
    animators_.emplace_back(&animator);
}

void AnimationService::Fire(GameObject& target, const ClipEvent& event) {
    pending_.push_back(Pending{Ref<GameObject>(&target), event.function, event.args});
}

namespace {

// Steps the live players of `list` that are active and enabled, dropping the gone ones in the same
// pass. Stepping runs no game code (events are only queued), so the list cannot change meanwhile.
template <class Player>
void StepAll(std::vector<Ref<Player>>& list, float dt, AnimationService& events) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Player* player = list[i].Get();
        if (!player) continue;
        if (kept != i) list[kept] = list[i];
        ++kept;
        if (player->isActiveAndEnabled()) player->Step(dt, events);
    }
    list.resize(kept);
}

}  // namespace

void AnimationService::Step(float dt) {
    // Players made during this step (by an event handler) start with the next one. Clip players
    // playing nothing are not looked at: those that stopped leave the list here (one that plays
    // again is woken into its place).
    std::size_t kept = 0;
    for (std::size_t i = 0; i < awake_.size(); ++i) {
        Animation* player = awake_[i].player.Get();
        if (!player) continue;
        if (!player->isPlaying()) {
            player->awake_ = false;
            continue;
        }
        if (kept != i) awake_[kept] = awake_[i];
        ++kept;
        if (player->isActiveAndEnabled()) player->Step(dt, *this);
    }
    awake_.resize(kept);
    StepAll(animators_, dt, *this);

    // Delivery: a handler may fire more events (by playing clips); those wait for the next step.
    std::vector<Pending> due;
    due.swap(pending_);
    for (Pending& event : due) {
        GameObject* target = event.target.Get();
        if (!target || target->destroyed()) continue;
        ++delivered_;
        target->SendMessage(event.function, event.args, SendOptions::DontRequireReceiver);
    }
    // The queue keeps its storage for the next step unless a handler queued more.
    due.clear();
    if (pending_.empty()) pending_.swap(due);
}

}  // namespace grell
