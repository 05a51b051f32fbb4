#pragma once
// Plays a list of tweens one after another, with a fixed pause before each, once or endlessly,
// and tells listeners when the queue starts, when each item starts and finishes and when the
// queue finishes.
#include <functional>
#include <vector>

#include "platform/base/event.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "toolkit/orv_tween.h"

namespace grell {

// The add and remove side of an event whose raising stays with its owner.
template <class... A>
class EventAccess {
public:
    explicit EventAccess(Event<A...>& event) : event_(event) {}
    ListenerId Add(std::function<void(A...)> fn) { return event_.Add(std::move(fn)); }
    ListenerId Add(const Object& owner, std::function<void(A...)> fn) { return event_.Add(owner, std::move(fn)); }
    template <class T>
    ListenerId Add(T* owner, void (T::*method)(A...)) {
        return event_.Add(owner, method);
    }
    bool Remove(ListenerId id) { return event_.Remove(id); }
    template <class T>
    bool Remove(T* owner, void (T::*method)(A...)) {
        return event_.Remove(owner, method);
    }

private:
    Event<A...>& event_;
};

class OrvTweenQueue : public Component {
    GRELL_COMPONENT(OrvTweenQueue)
public:
    using QueueFinished = Event<>;
    using QueueNextItemStarted = Event<>;
    using QueueStarted = Event<>;
    using QueueNextItemFinished = Event<>;

    float delay = 0;  // pause before each item, seconds
    bool playOnStart = false;
    bool loopQueue = false;
    std::vector<Ref<OrvTween>> tweens;  // the items, in play order

    void Start() override;

    // Restarts the queue from its first item (the routine named "PlayQueueC"); nothing on an
    // object that is not active in the hierarchy. Items already playing go on.
    void PlayQueue();
    Routine PlayQueueC();

    EventAccess<> onQueueFinished() { return EventAccess<>(onQueueFinished_); }
    EventAccess<> onQueueNextItemStarted() { return EventAccess<>(onQueueNextItemStarted_); }
    EventAccess<> onQueueStarted() { return EventAccess<>(onQueueStarted_); }
    EventAccess<> onQueueNextItemFinished() { return EventAccess<>(onQueueNextItemFinished_); }

    void ClearAllTweenStartingEvents();
    void ClearAllFinishEvents();
    // Bound by name as "OnQueueТweenFinished" (the T is the Cyrillic capital Te), as the scenes spell it.
    void OnQueueTweenFinished();
    void OnQueueItemStarted();
    void OnQueueStartedE();
    void OnQueueNextItemFinishedE();

private:
    QueueFinished onQueueFinished_;
    QueueNextItemStarted onQueueNextItemStarted_;
    QueueStarted onQueueStarted_;
    QueueNextItemFinished onQueueNextItemFinished_;
};

}  // namespace grell
