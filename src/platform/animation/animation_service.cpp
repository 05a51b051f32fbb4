#include "platform/animation/animation_service.h"

#include "platform/animation/animation.h"
#include "platform/animation/animator.h"

namespace grell {

AnimationService::AnimationService(Engine& engine) : engine_(engine) {
    engine.OnPhase(Phase::Animation, [this] { Step(engine_.clock().deltaTime()); });
}

void AnimationService::Add(Animation& player) {
    players_.emplace_back(&player);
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
void StepAll(std::vector<Ref<Player>>& list, float dt) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Player* player = list[i].Get();
        if (!player) continue;
        if (kept != i) list[kept] = list[i];
        ++kept;
        if (player->isActiveAndEnabled()) player->Step(dt);
    }
    list.resize(kept);
}

}  // namespace

void AnimationService::Step(float dt) {
    // Players made during this step (by an event handler) start with the next one.
    StepAll(players_, dt);
    StepAll(animators_, dt);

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
