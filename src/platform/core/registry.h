#pragma once
// The class registry: one entry per component class, serving everything the game does by name:
// adding a component by class name, loading fields from scene data, calls and messages by method
// name, delayed calls and routines by name, remote procedures and button bindings.
//
// In the class:            class Door : public Component { GRELL_COMPONENT(Door) ... };
// In its source file:      GRELL_REGISTER(Door, Component) {
//                              b.Field("speed", &Door::speed);
//                              b.Method("Open", &Door::Open);
//                              b.Method("Knock", &Door::Knock).Remote();
//                          }
// GRELL_REGISTER checks at compile time that the class declares GRELL_COMPONENT itself and that
// the base named is its direct base (a wrong base would hide the base's methods from calls by
// name).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace grell {

class GameObject;
class Transform;

enum Hook : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookGui = 1u << 3,
    kHookSceneLoaded = 1u << 4,
    kHookPause = 1u << 5,
    kHookQuit = 1u << 6,
    kHookTriggerEnter = 1u << 7,
    kHookTriggerStay = 1u << 8,
    kHookTriggerExit = 1u << 9,
};

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, LoadContext&)> load;
    std::function<Json(const Component&, SaveContext&)> save;
};

struct MethodInfo {
    std::string name;
    // The argument kinds; a trailing message-info parameter is not among them.
    std::vector<ValueKind> params;
    bool returnsRoutine = false;
    // The method takes the message info as its last parameter.
    bool takesMessageInfo = false;
    // Marked as callable from another machine.
    bool remote = false;
    // Whether arguments of the right kinds also refer to what the method wants (a component
    // handle to a live component of the wanted class); null when kinds alone decide.
    bool (*handlesFit)(const Args& args) = nullptr;
    // Returns the routine for routine methods; the arguments already fit `params`. A null `info`
    // reaches the method as a default message info.
    std::function<Routine(Component&, const Args&, const MessageInfo*)> invoke;
};

class ClassInfo {
public:
    ClassInfo(std::string name, const ClassInfo* base, std::string file = {})
        : name_(std::move(name)), base_(base), file_(std::move(file)) {
        if (base_) lineage_ = base_->lineage_;
        lineage_.push_back(this);
        const std::uint32_t ordinal = NextOrdinal();
        key_ = {this, depth(), 0, 0, ordinal};
        key_.word = (ordinal / 64) % registry_detail::ClassSet::kWords;
        key_.bit = std::uint64_t{1} << (ordinal % 64);
        if (base_) lineageSet_ = base_->lineageSet_;
        lineageSet_.Add(key_);
    }
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::string& name() const { return name_; }
    const ClassInfo* base() const { return base_; }
    // The registered classes from Component down to this one; its depth is the last place.
    const std::vector<const ClassInfo*>& lineage() const { return lineage_; }
    std::uint32_t depth() const { return static_cast<std::uint32_t>(lineage_.size() - 1); }
    const registry_detail::ClassKey& key() const { return key_; }
    // This class and every registered base, as a set.
    const registry_detail::ClassSet& lineageSet() const { return lineageSet_; }
    // The source file that registers the class, from the source root ("src/...").
    const std::string& file() const { return file_; }
    bool IsA(const ClassInfo& other) const;
    bool CanCreate() const { return static_cast<bool>(factory_); }
    std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }
    std::uint32_t hooks() const { return hooks_; }
    bool Has(Hook hook) const { return (hooks_ & hook) != 0; }

    // Own fields first, then the base class's, in declaration order.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view name) const;
    // The methods registered on this class itself, in registration order.
    const std::vector<MethodInfo>& OwnMethods() const { return methods_; }
    const std::vector<FieldInfo>& OwnFields() const { return fields_; }
    // Own methods first, then the base class's, in registration order.
    std::vector<const MethodInfo*> AllMethods() const;

    // The overload of `name` that takes these arguments: exact kinds first, then with whole
    // numbers widened to floats, then a method of that name without parameters. Derived classes
    // are searched before their bases.
    const MethodInfo* FindMethod(std::string_view name, const Args& args) const;
    // The same without the fallback to the method without parameters: exact kinds, or whole
    // numbers widened to floats. Calls from another machine use it.
    const MethodInfo* FindMethodStrict(std::string_view name, const Args& args) const;
    bool HasMethod(std::string_view name) const;
    // Every method of that name, own first and then the bases', in registration order; none
    // when the class has no method of that name.
    const std::vector<const MethodInfo*>* MethodsNamed(std::string_view name) const;

private:
    template <class T>
    friend class ClassBuilder;
    friend class Registry;

    std::string name_;
    const ClassInfo* base_;
    std::string file_;
    std::function<std::unique_ptr<Component>()> factory_;
    std::uint32_t hooks_ = 0;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::vector<const ClassInfo*> lineage_;
    registry_detail::ClassKey key_{};
    registry_detail::ClassSet lineageSet_;
    // Classes are numbered in the order they are made (static initialisation), for their bits.
    static std::uint32_t NextOrdinal();
    // The methods of each name, own first and then the bases', in registration order (what a
    // look-up by name goes through); made once the class's registration is complete.
    std::unordered_map<std::string_view, std::vector<const MethodInfo*>> methodsByName_;
    void IndexMethods();
};

namespace registry_detail {

// How a parameter type is carried: its value kind and how it is read from a Value of that kind.
// A trait with `Fits` also checks the value itself (a handle that must resolve).
template <class A, class = void>
struct ArgTraits;

#define GRELL_ARG_TRAITS(Type, KindName, Expr)                 \
    template <>                                                \
    struct ArgTraits<Type> {                                   \
        static constexpr ValueKind kind = ValueKind::KindName; \
        static Type From(const Value& v) { return Expr; }      \
    };
GRELL_ARG_TRAITS(int, Int, *v.As<std::int32_t>())
GRELL_ARG_TRAITS(bool, Bool, *v.As<bool>())
GRELL_ARG_TRAITS(std::string, Text, *v.As<std::string>())
GRELL_ARG_TRAITS(std::string_view, Text, *v.As<std::string>())
GRELL_ARG_TRAITS(Vector3, Vector3, *v.As<Vector3>())
GRELL_ARG_TRAITS(Quaternion, Quaternion, *v.As<Quaternion>())
GRELL_ARG_TRAITS(NetworkPlayer, NetworkPlayer, *v.As<NetworkPlayer>())
GRELL_ARG_TRAITS(NetworkViewId, NetworkViewId, *v.As<NetworkViewId>())
#undef GRELL_ARG_TRAITS

template <>
struct ArgTraits<float> {
    static constexpr ValueKind kind = ValueKind::Float;
    static float From(const Value& v) {
        if (const auto* i = v.As<std::int32_t>()) return static_cast<float>(*i);
        return *v.As<float>();
    }
};

// Enumerations travel as whole numbers.
template <class E>
struct ArgTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr ValueKind kind = ValueKind::Int;
    static E From(const Value& v) { return static_cast<E>(*v.As<std::int32_t>()); }
};

GameObject* ResolveGameObject(ObjectId id);
// The transform of an object handle, or the transform a handle names; `fits` is false for a
// handle to anything else.
Transform* ResolveTransform(ObjectId id, bool& fits);
Component* ResolveComponent(ObjectId id);

// An object handle; reads as none once the object is gone.
template <>
struct ArgTraits<GameObject*> {
    static constexpr ValueKind kind = ValueKind::Object;
    static GameObject* From(const Value& v) { return ResolveGameObject(v.As<ObjectHandle>()->id); }
};

// An object or transform handle; reads as none once it is gone.
template <>
struct ArgTraits<Transform*> {
    static constexpr ValueKind kind = ValueKind::Object;
    static bool Fits(const Value& v) {
        bool fits = true;
        ResolveTransform(v.As<ObjectHandle>()->id, fits);
        return fits;
    }
    static Transform* From(const Value& v) {
        bool fits = true;
        return ResolveTransform(v.As<ObjectHandle>()->id, fits);
    }
};

// A component handle: a none handle passes as null; one whose component is gone or of another
// class does not fit.
template <class T>
struct ArgTraits<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr ValueKind kind = ValueKind::Component;
    static bool Fits(const Value& v) {
        ObjectId id = v.As<ComponentHandle>()->id;
        return id.IsNone() || ComponentCast<T>(ResolveComponent(id)) != nullptr;
    }
    static T* From(const Value& v) { return ComponentCast<T>(ResolveComponent(v.As<ComponentHandle>()->id)); }
};

// A handle parameter: carried as the pointer of the same target is, and kept as a handle, so a
// routine that waits reads it as none once its target is gone.
template <class T>
struct ArgTraits<Ref<T>, std::void_t<decltype(ArgTraits<T*>::kind)>> {
    static constexpr ValueKind kind = ArgTraits<T*>::kind;
    static bool Fits(const Value& v) {
        if constexpr (requires { ArgTraits<T*>::Fits(v); })
            return ArgTraits<T*>::Fits(v);
        else
            return true;
    }
    static Ref<T> From(const Value& v) { return Ref<T>(ArgTraits<T*>::From(v)); }
};

template <class A>
using Arg = ArgTraits<std::remove_cvref_t<A>>;

// A raw pointer to an object, a transform or a component.
template <class A>
inline constexpr bool kObjectPointer = [] {
    using P = std::remove_cvref_t<A>;
    if constexpr (std::is_pointer_v<P>)
        return std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<P>>>;
    else
        return false;
}();

template <class A>
concept CheckedArg = requires(const Value& v) {
    Arg<A>::Fits(v);
};

template <class... A>
struct ParamList {
    static constexpr std::size_t kCount = sizeof...(A);
    template <std::size_t I>
    using At = std::tuple_element_t<I, std::tuple<A...>>;
    // A trailing MessageInfo parameter is filled by dispatch, not by the arguments.
    static constexpr bool kTakesInfo = [] {
        if constexpr (kCount == 0)
            return false;
        else
            return std::is_same_v<std::remove_cvref_t<At<kCount - 1>>, MessageInfo>;
    }();
    static constexpr std::size_t kArgs = kCount - (kTakesInfo ? 1 : 0);

    template <std::size_t... I>
    static std::vector<ValueKind> Kinds(std::index_sequence<I...>) {
        return {Arg<At<I>>::kind...};
    }
    template <std::size_t... I>
    static constexpr bool Checked(std::index_sequence<I...>) {
        return (CheckedArg<At<I>> || ...);
    }
    template <std::size_t... I>
    static bool HandlesFit(const Args& args, std::index_sequence<I...>) {
        auto fits = []<class P>(std::type_identity<P>, const Value& v) {
            if constexpr (CheckedArg<P>)
                return Arg<P>::Fits(v);
            else
                return true;
        };
        return (fits(std::type_identity<At<I>>{}, args[I]) && ...);
    }
};

template <class R, class M, class Target, class... A, std::size_t... I>
Routine CallWith(Target& target, M method, const Args& args, const MessageInfo* info, std::index_sequence<I...>) {
    using List = ParamList<A...>;
    auto call = [&]() -> R {
        if constexpr (List::kTakesInfo) {
            MessageInfo given = info ? *info : MessageInfo{};
            return std::invoke(method, target, Arg<typename List::template At<I>>::From(args[I])..., given);
        } else {
            (void)info;
            (void)args;
            return std::invoke(method, target, Arg<typename List::template At<I>>::From(args[I])...);
        }
    };
    if constexpr (std::is_same_v<R, Routine>) {
        return call();
    } else {
        call();
        return Routine{};
    }
}

}  // namespace registry_detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // A field loaded from scene data and copied when an object is cloned.
    template <class F>
    ClassBuilder& Field(std::string name, F T::*member) {
        info_.fields_.push_back(FieldInfo{std::move(name),
                                          [member](Component& c, const Json& j, LoadContext& ctx) {
                                              return FieldCodec<F>::Load(j, static_cast<T&>(c).*member, ctx);
                                          },
                                          [member](const Component& c, SaveContext& ctx) {
                                              return FieldCodec<F>::Save(static_cast<const T&>(c).*member, ctx);
                                          }});
        return *this;
    }

    // A method callable by name. Pick one overload with static_cast<void (T::*)(int)>(&T::F).
    // A last parameter of type MessageInfo (by value or const reference) gets the message info.
    template <class R, class... A>
    ClassBuilder& Method(std::string name, R (T::*method)(A...)) {
        return Add<R, T, A...>(std::move(name), method);
    }
    template <class R, class... A>
    ClassBuilder& Method(std::string name, R (T::*method)(A...) const) {
        return Add<R, const T, A...>(std::move(name), method);
    }
    // A method callable by name from another machine as well.
    template <class M>
    ClassBuilder& RemoteMethod(std::string name, M method) {
        return Method(std::move(name), method).Remote();
    }
    // Marks the method registered last as callable from another machine.
    ClassBuilder& Remote() {
        if (!info_.methods_.empty()) info_.methods_.back().remote = true;
        return *this;
    }

private:
    template <class R, class Target, class... A, class M>
    ClassBuilder& Add(std::string name, M method) {
        using List = registry_detail::ParamList<A...>;
        static_assert(std::is_void_v<R> || std::is_same_v<R, Routine>, "methods by name return nothing or a Routine");
        if constexpr (std::is_same_v<R, Routine>) {
            // The arguments are gone when the routine's first segment ends; it must own copies.
            static_assert((!std::is_reference_v<A> && ...), "a routine by name takes its parameters by value");
            static_assert((!std::is_same_v<std::remove_cv_t<A>, std::string_view> && ...),
                          "a routine by name takes texts as std::string");
            // A pointer kept across a wait would dangle once its target goes.
            static_assert((!registry_detail::kObjectPointer<A> && ...),
                          "a routine by name takes objects, transforms and components as handles (Ref<T>)");
        }
        using Seq = std::make_index_sequence<List::kArgs>;
        MethodInfo m;
        m.name = std::move(name);
        m.params = List::Kinds(Seq{});
        m.returnsRoutine = std::is_same_v<R, Routine>;
        m.takesMessageInfo = List::kTakesInfo;
        if constexpr (List::Checked(Seq{}))
            m.handlesFit = [](const Args& args) { return List::HandlesFit(args, Seq{}); };
        m.invoke = [method](Component& c, const Args& args, const MessageInfo* info) {
            return registry_detail::CallWith<R, M, Target, A...>(static_cast<Target&>(c), method, args, info, Seq{});
        };
        info_.methods_.push_back(std::move(m));
        return *this;
    }

    ClassInfo& info_;
};

class Registry {
public:
    static Registry& Instance();

    const ClassInfo* Find(std::string_view name) const;
    // Every registered class, sorted by name.
    std::vector<const ClassInfo*> All() const;

    // A number for each method name, the same on every machine running the same build: the
    // position of the name in the sorted set of all registered method names.
    std::optional<std::uint16_t> MethodId(std::string_view method) const;
    std::optional<std::string_view> MethodName(std::uint16_t id) const;

    template <class T>
    static ClassInfo& Define(std::string name, const ClassInfo& (*base)(), void (*reflect)(ClassBuilder<T>&),
                             std::string_view file) {
        ClassInfo& info = Instance().Add(std::move(name), &base(), file);
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.factory_ = [] { return std::unique_ptr<Component>(new T()); };
        }
        info.hooks_ = HooksOf<T>() | info.base()->hooks_;
        ClassBuilder<T> builder(info);
        reflect(builder);
        info.IndexMethods();
        return info;
    }

private:
    ClassInfo& Add(std::string name, const ClassInfo* base, std::string_view file);
    const std::vector<std::string>& MethodNames() const;

    template <class T>
    static std::uint32_t HooksOf() {
        std::uint32_t hooks = 0;
#define GRELL_HOOK(Fn, Bit) \
    if constexpr (!std::is_same_v<decltype(&T::Fn), decltype(&Component::Fn)>) hooks |= Bit;
        GRELL_HOOK(Update, kHookUpdate)
        GRELL_HOOK(FixedUpdate, kHookFixedUpdate)
        GRELL_HOOK(LateUpdate, kHookLateUpdate)
        GRELL_HOOK(OnGUI, kHookGui)
        GRELL_HOOK(OnSceneLoaded, kHookSceneLoaded)
        GRELL_HOOK(OnApplicationPause, kHookPause)
        GRELL_HOOK(OnApplicationQuit, kHookQuit)
        GRELL_HOOK(OnTriggerEnter, kHookTriggerEnter)
        GRELL_HOOK(OnTriggerStay, kHookTriggerStay)
        GRELL_HOOK(OnTriggerExit, kHookTriggerExit)
#undef GRELL_HOOK
        return hooks;
    }

    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
    // The same by name for look-ups (the keys are the map's).
    std::unordered_map<std::string_view, const ClassInfo*> byName_;
    // Sorted method names, made on first use after the classes registered themselves.
    mutable std::vector<std::string> methodNames_;
    mutable std::size_t methodNamesOf_ = 0;  // how many classes methodNames_ was made from
};

namespace registry_detail {

// The nearest registered ancestor of T: the base GRELL_REGISTER(T, Base) must name.
template <class T>
using RegisteredBaseOf = std::remove_pointer_t<decltype(GrellNearestClass(static_cast<T*>(nullptr), Excluding<T>{}))>;

// Checks GRELL_REGISTER makes at compile time.
template <class T, class Base>
struct RegistrationChecks {
    static_assert(std::is_base_of_v<Component, T>, "a registered class is a component");
    static_assert(std::is_same_v<typename T::GrellSelf, T>,
                  "GRELL_COMPONENT(Type) is missing in the class (or names another class)");
    static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>, "the base named is not a base of the class");
    static_assert(std::is_same_v<RegisteredBaseOf<T>, Base>,
                  "the base named is not the class's direct base (the nearest registered class it derives from)");
    static constexpr bool kOk = true;
};

}  // namespace registry_detail

}  // namespace grell

// In the class body: declares the class's own registry entry. The hidden friend lets GRELL_REGISTER
// find the nearest registered base at compile time.
#define GRELL_COMPONENT(Type)                                                        \
public:                                                                              \
    using GrellSelf = Type;                                                          \
    friend Type* GrellNearestClass(Type*, ::grell::registry_detail::NotSelf<Type>) { \
        return nullptr;                                                              \
    }                                                                                \
    static const ::grell::ClassInfo& StaticClass();                                  \
    const ::grell::ClassInfo& GetClass() const override {                            \
        return StaticClass();                                                        \
    }                                                                                \
                                                                                     \
private:

// In the class's source file, with the direct base: GRELL_REGISTER(Door, Component) { ... }.
#define GRELL_REGISTER(Type, Base)                                                                      \
    static_assert(::grell::registry_detail::RegistrationChecks<Type, Base>::kOk);                       \
    static void GrellReflect_##Type(::grell::ClassBuilder<Type>&);                                      \
    const ::grell::ClassInfo& Type::StaticClass() {                                                     \
        static const ::grell::ClassInfo& info =                                                         \
            ::grell::Registry::Define<Type>(#Type, &Base::StaticClass, &GrellReflect_##Type, __FILE__); \
        return info;                                                                                    \
    }                                                                                                   \
    [[maybe_unused]] static const bool grellRegistered_##Type = (Type::StaticClass(), true);            \
    static void GrellReflect_##Type([[maybe_unused]] ::grell::ClassBuilder<Type>& b)

#include "platform/core/field_refs.h"
