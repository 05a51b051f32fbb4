#include "toolkit/tween_controller.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "toolkit/orv_tween_queue.h"

namespace grell {

GRELL_REGISTER(TweenController, Component) {
    b.Method("PlayTweens", &TweenController::PlayTweens);
}

void TweenController::Start() {
    Collect(gameObject());
    for (const auto& tween : tweenObjects_) {
        const int group = tween->QueType;
        if (std::find(queTypes_.begin(), queTypes_.end(), group) == queTypes_.end()) queTypes_.push_back(group);
    }
    StartRoutine(PlayTweens());
}

// A parent before its children, children in order; inactive objects and what lies under them
// are left out.
void TweenController::Collect(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    if (object.GetComponent<UiRect>()) {
        if (auto* tween = object.GetComponent<OrvTween>()) tweenObjects_.emplace_back(tween);
    }
    for (Transform* child : object.transform().children()) Collect(child->gameObject());
}

Routine TweenController::PlayTweens() {
    // The groups that exist, lowest number first: a group's number need not match its place.
    std::vector<int> groups = queTypes_;
    std::sort(groups.begin(), groups.end());
    for (const int group : groups) {
        float delay = 0;
        float duration = 0;
        for (const auto& ref : tweenObjects_) {
            OrvTween* tween = ref.Get();
            if (!tween || tween->QueType != group) continue;
            if (auto* queue = tween->gameObject().GetComponent<OrvTweenQueue>()) {
                queue->PlayQueue();
                delay = std::max(delay, queue->delay);
            } else {
                tween->Play();
                delay = std::max(delay, tween->timeDelay);
            }
            duration = tween->timeDuration;
        }
        co_await WaitSeconds{delay + duration};
    }
}

}  // namespace grell
