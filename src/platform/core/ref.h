/*
 * Stores an object's id instead of its address and looks it up on each use, so a destroyed target
 * need not tell its handles. Get does the look-up, and the tests and comparisons rest on it, so a
 * handle can turn to none between two uses.
 */
#pragma once
// Handles to scene objects and components. A handle reads as none once its target is destroyed,
// so components keep other objects only through these.
#include <cstddef>
#include <type_traits>

#include "platform/base/object.h"

namespace grell {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(IdOf(target)) {}
    // Converting goes through the live pointer, so a handle whose target is gone yields one with
    // an empty id.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const {
        Object* object = Object::Resolve(id_);
        if (!object) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<T*>(object);
        } else {
            // T may be an interface outside Object's bases, which only a dynamic_cast can reach.
            return dynamic_cast<T*>(object);
        }
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNone() const { return Get() == nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    // Handles to two different destroyed objects are equal, since both read as none.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    static ObjectId IdOf(T* target) {
        if (!target) return {};
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(target)->Id();
        } else {
            auto* object = dynamic_cast<const Object*>(target);
            return object ? object->Id() : ObjectId{};
        }
    }

    ObjectId id_;
};

}  // namespace grell
