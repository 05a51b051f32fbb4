#pragma once
// The base of every behaviour attached to a scene object. The engine calls the hooks below; a
// class that declares a hook gets it called (the class registry notes which hooks a class has, so
// the frame loop visits only components that do work in that step).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/object.h"
#include "platform/core/value.h"

namespace grell {

class ClassInfo;
struct MethodInfo;
class Collider;
struct Collision;
class Engine;
class GameObject;
class Routine;
class RoutineHandle;
class Transform;

// Why a call by name did or did not run.
enum class CallResult { Ran, NoSuchMethod, ArgumentsDoNotFit };

namespace registry_detail {
// The registry's checks on a class (see GRELL_COMPONENT in registry.h): every registered class
// declares a hidden friend `GrellNearestClass(Self*, NotSelf<Self>)`. Asked with an `Excluding<T>`,
// overload resolution skips T's own and picks the nearest registered ancestor of T.
template <class T>
struct Excluding {};
template <class T>
struct NotSelf {
    template <class U>
    requires(!std::is_same_v<T, U>) NotSelf(Excluding<U>) {}
};

// A registered class and its place in its line of registered classes (the root, Component, is
// at depth 0), so "is this component one of those" is one comparison; and its bit in a ClassSet.
struct ClassKey {
    const ClassInfo* info;
    std::uint32_t depth;
    std::uint32_t word;
    std::uint64_t bit;
    std::uint32_t ordinal;  // the order the class was made in
};
ClassKey KeyFor(const ClassInfo& info);

// Registered classes, one bit each (past the first 256 classes bits are shared), so a set may
// answer "perhaps" for a class it lacks but never "no" for one it has. An object keeps the set of
// its components' classes and their bases, and a look-up by class skips an object whose set
// says no.
struct ClassSet {
    static constexpr std::uint32_t kWords = 4;
    std::uint64_t words[kWords] = {};
    void Add(const ClassSet& other) {
        for (std::uint32_t i = 0; i < kWords; ++i) words[i] |= other.words[i];
    }
    void Add(const ClassKey& key) { words[key.word] |= key.bit; }
    bool MayHold(const ClassKey& key) const { return (words[key.word] & key.bit) != 0; }
};
}  // namespace registry_detail

class Component : public Object {
public:
    Component() : Object(ObjectKind::Component) {}
    ~Component() override = default;

    using GrellSelf = Component;
    friend Component* GrellNearestClass(Component*, registry_detail::NotSelf<Component>) { return nullptr; }
    static const ClassInfo& StaticClass();
    virtual const ClassInfo& GetClass() const = 0;
    const std::string& ClassName() const;

    GameObject& gameObject() const { return *gameObject_; }
    // These read the object (defined in game_object.h).
    inline Transform& transform() const;
    inline Engine& engine() const;
    inline const std::string& name() const;
    inline const std::string& tag() const;
    inline bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    inline bool isActiveAndEnabled() const;

    // Whether this component's class is the registered class `key` names or derives from it.
    bool IsA(const registry_detail::ClassKey& key) const {
        return lineage_ && depth_ >= key.depth && lineage_[key.depth] == key.info;
    }
    // Set when the component joins an object, from its class's line of registered classes.
    bool knowsClass() const { return lineage_ != nullptr; }

    // Calls by name through the class registry: the overload that fits best (see
    // ClassInfo::FindMethod); a routine method's routine is started.
    CallResult Call(std::string_view method, const Args& args = {});
    // The same with the strict look-up (exact kinds or whole numbers widened, no fallback to the
    // overload without parameters), as calls from another machine are made; `info` reaches a
    // method that takes the message info (a default one when null).
    CallResult CallStrict(std::string_view method, const Args& args, const MessageInfo* info = nullptr);
    // Runs a method of this component's class that was looked up already.
    CallResult Run(const MethodInfo& method, const Args& args, const MessageInfo* info = nullptr);

    // Delayed calls by method name, on scaled time.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float rate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Timed routines. The first segment runs inside the start call.
    RoutineHandle StartRoutine(Routine routine);
    RoutineHandle StartRoutine(std::string_view method, const Args& args = {});
    void StopRoutine(const RoutineHandle& handle);
    void StopRoutine(std::string_view method);
    void StopAllRoutines();

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnSceneLoaded(int /*sceneIndex*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend class Scheduler;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    // Lifecycle state kept by the scene.
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroying_ = false;
    int hookSlots_[4] = {-1, -1, -1, -1};  // positions in the scene's per-step lists
    // The registered classes from Component down to this one's own (set on joining an object).
    const ClassInfo* const* lineage_ = nullptr;
    std::uint32_t depth_ = 0;
};

namespace registry_detail {

// A class that declares GRELL_COMPONENT itself, reached from Component by a plain cast.
template <class T>
concept ExactlyRegistered = requires {
    typename T::GrellSelf;
}
&&std::is_same_v<typename T::GrellSelf, T>&& requires(Component* c) {
    static_cast<T*>(c);
};

// Filled on the first look-up of T (main thread). A zero-initialised static needs no guard, so the
// look-ups after that read it with one test.
template <class T>
struct KeyCache {
    static inline ClassKey key{};
};
template <class T>
inline const ClassKey& KeyOf() {
    ClassKey& key = KeyCache<T>::key;
    if (!key.info) [[unlikely]]
        key = KeyFor(T::StaticClass());
    return key;
}

// Whether an object whose components' classes are `set` may hold a T: for a registered class its
// bit says, for anything else (an interface) perhaps.
template <class T>
bool MayHold(const ClassSet& set) {
    if constexpr (ExactlyRegistered<T>) {
        return set.MayHold(KeyOf<T>());
    } else {
        return true;
    }
}

}  // namespace registry_detail

// `c` as a T when it is one, else none: for a registered class through the class registry's
// lines (no run-time type query), for anything else (an interface) by dynamic_cast.
template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    if constexpr (registry_detail::ExactlyRegistered<T>) {
        if (c->knowsClass()) return c->IsA(registry_detail::KeyOf<T>()) ? static_cast<T*>(c) : nullptr;
    }
    return dynamic_cast<T*>(c);
}
template <class T>
const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

}  // namespace grell
