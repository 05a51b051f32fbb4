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

void AnimationService::Step(float dt) {
    // Players made during this step (by an event handler) start with the next one.
    std::erase_if(players_, [](const Ref<Animation>& r) { return r.IsNone(); });
    std::erase_if(animators_, [](const Ref<Animator>& r) { return r.IsNone(); });
    const std::size_t playerCount = players_.size();
    const std::size_t animatorCount = animators_.size();
    for (std::size_t i = 0; i < playerCount; ++i)
        if (Animation* player = players_[i].Get(); player && player->isActiveAndEnabled()) player->Step(dt);
    for (std::size_t i = 0; i < animatorCount; ++i)
        if (Animator* animator = animators_[i].Get(); animator && animator->isActiveAndEnabled()) animator->Step(dt);

    // Delivery: a handler may fire more events (by playing clips); those wait for the next step.
    std::vector<Pending> due;
    due.swap(pending_);
    for (Pending& event : due) {
        GameObject* target = event.target.Get();
        if (!target || target->destroyed()) continue;
        ++delivered_;
        target->SendMessage(event.function, event.args, SendOptions::DontRequireReceiver);
    }
}

}  // namespace grell
