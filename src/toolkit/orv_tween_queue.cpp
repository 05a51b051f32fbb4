/*
 * Plays a list of tweens in order, once or in a loop, and raises events around the queue and its
 * items. PlayQueue starts PlayQueueC by its registered name, and that routine paces the items by
 * time, without listening to their finished events.
 */
#include "toolkit/orv_tween_queue.h"

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/game_object.h"

namespace grell {

GRELL_REGISTER(OrvTweenQueue, Component) {
    b.Field("delay", &OrvTweenQueue::delay);
    b.Field("playOnStart", &OrvTweenQueue::playOnStart);
    b.Field("loopQueue", &OrvTweenQueue::loopQueue);
    b.Field("tweens", &OrvTweenQueue::tweens);
    b.Method("PlayQueue", &OrvTweenQueue::PlayQueue);
    b.Method("PlayQueueC", &OrvTweenQueue::PlayQueueC);
    b.Method("ClearAllTweenStartingEvents", &OrvTweenQueue::ClearAllTweenStartingEvents);
    b.Method("ClearAllFinishEvents", &OrvTweenQueue::ClearAllFinishEvents);
    // The T in this name is the Cyrillic letter U+0422, so a by-name call spelled with a Latin T
    // does not match.
    b.Method("OnQueue\u0422weenFinished", &OrvTweenQueue::OnQueueTweenFinished);
    b.Method("OnQueueItemStarted", &OrvTweenQueue::OnQueueItemStarted);
    b.Method("OnQueueStartedE", &OrvTweenQueue::OnQueueStartedE);
    b.Method("OnQueueNextItemFinishedE", &OrvTweenQueue::OnQueueNextItemFinishedE);
}

void OrvTweenQueue::Start() {
    if (playOnStart) PlayQueue();
}

void OrvTweenQueue::PlayQueue() {
    if (!gameObject().activeInHierarchy()) return;
    // Restarts the queue from its first item; a tween the old run had started plays on.
    StopRoutine("PlayQueueC");
    StartRoutine("PlayQueueC");
}

Routine OrvTweenQueue::PlayQueueC() {
    const bool looping = loopQueue;
    while (true) {
        OnQueueStartedE();
        // By index: a listener may change the list while the queue runs.
        for (std::size_t i = 0; i < tweens.size(); ++i) {
            if (!looping) OnQueueItemStarted();
            co_await WaitSeconds{delay};
            // The list may have shrunk during the delay; the finished event is still raised.
            if (i >= tweens.size()) break;
            OrvTween* item = tweens[i].Get();
            if (!item) {
                Log::Error(fmt::format("OrvTweenQueue on '{}': item {} is not set", name(), i));
                continue;
            }
            item->Play();
            // Waits timeDuration alone, not counting the item's own timeDelay.
            co_await WaitSeconds{item->timeDuration};
            OnQueueNextItemFinishedE();
        }
        OnQueueTweenFinished();
        if (!looping) co_return;
        // Without this wait, looping over an empty list would never let the frame end.
        co_await EndOfFrame{};
    }
}

void OrvTweenQueue::ClearAllTweenStartingEvents() {
    onQueueNextItemStarted_.Clear();
}
void OrvTweenQueue::ClearAllFinishEvents() {
    onQueueFinished_.Clear();
}
void OrvTweenQueue::OnQueueTweenFinished() {
    onQueueFinished_.Raise();
}
void OrvTweenQueue::OnQueueItemStarted() {
    onQueueNextItemStarted_.Raise();
}
void OrvTweenQueue::OnQueueStartedE() {
    onQueueStarted_.Raise();
}
void OrvTweenQueue::OnQueueNextItemFinishedE() {
    onQueueNextItemFinished_.Raise();
}

}  // namespace grell
