#pragma once
// Multicast callbacks: listeners run in the order they were added, over a snapshot taken when the
// event is raised, so a listener may add or remove listeners (itself included) while it runs.
// A listener bound to an object is skipped and dropped once that object is destroyed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/object.h"

namespace grell {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    // A free listener; remove it with the id returned.
    ListenerId Add(Fn fn) { return Push(ObjectId{}, {}, std::move(fn)); }

    // A listener that lives only as long as `owner`.
    ListenerId Add(const Object& owner, Fn fn) { return Push(owner.Id(), {}, std::move(fn)); }

    // A member-function listener. The same (owner, method) pair may be added more than once; it
    // then runs once per addition, and Remove(owner, method) takes back the latest addition.
    template <class T>
    ListenerId Add(T* owner, void (T::*method)(Args...)) {
        return Push(owner->Id(), Identity(method), [owner, method](Args... args) { (owner->*method)(args...); });
    }

    template <class T>
    bool Remove(T* owner, void (T::*method)(Args...)) {
        auto key = Identity(method);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if ((*it)->owner == owner->Id() && (*it)->hasMethod && (*it)->method == key) {
                (*it)->removed = true;
                entries_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }

    bool Remove(ListenerId id) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const auto& e) { return e->id == id; });
        if (it == entries_.end()) return false;
        (*it)->removed = true;
        entries_.erase(it);
        return true;
    }

    void Clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    bool HasListeners() const {
        Prune();
        return !entries_.empty();
    }

    std::size_t ListenerCount() const {
        Prune();
        return entries_.size();
    }

    void Raise(Args... args) const {
        if (entries_.empty()) return;
        Prune();
        auto snapshot = entries_;
        for (const auto& e : snapshot) {
            if (e->bound && Object::Resolve(e->owner) == nullptr) continue;
            e->fn(args...);
        }
    }

    void operator()(Args... args) const { Raise(args...); }

private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Entry {
        ListenerId id;
        ObjectId owner;
        bool bound;
        bool hasMethod;
        MethodKey method;
        Fn fn;
        bool removed = false;
    };

    template <class M>
    static MethodKey Identity(M method) {
        MethodKey key{};
        static_assert(sizeof(M) <= sizeof(MethodKey));
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }

    ListenerId Push(ObjectId owner, std::optional<MethodKey> method, Fn fn) {
        auto e = std::make_shared<Entry>(
            Entry{++nextId_, owner, !owner.IsNone(), method.has_value(), method.value_or(MethodKey{}), std::move(fn)});
        entries_.push_back(std::move(e));
        return nextId_;
    }

    void Prune() const {
        std::erase_if(entries_, [](const auto& e) { return e->bound && Object::Resolve(e->owner) == nullptr; });
    }

    mutable std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId nextId_ = 0;
};

// The event member of a plain record that is copied and compared as data: a copy starts with no
// listeners and a copy assigned over it keeps the ones it had (listeners stay with their record),
// a move takes them along, and two such events always compare equal, so the record's defaulted
// comparison looks at its data alone.
template <class... Args>
class RecordEvent : public Event<Args...> {
public:
    RecordEvent() = default;
    RecordEvent(const RecordEvent&) noexcept {}
    RecordEvent& operator=(const RecordEvent&) noexcept { return *this; }
    RecordEvent(RecordEvent&&) noexcept = default;
    RecordEvent& operator=(RecordEvent&&) noexcept = default;
    bool operator==(const RecordEvent&) const { return true; }
};

}  // namespace grell
