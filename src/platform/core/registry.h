#pragma once
// The class registry: one entry per component class, serving everything the game does by name:
// adding a component by class name, loading fields from scene data, calls and messages by method
// name, delayed calls and routines by name, remote procedures and button bindings.
//
// In the class:            class Door : public Component { GRELL_COMPONENT(Door) ... };
// In its source file:      GRELL_REGISTER(Door, Component) {
//                              b.Field("speed", &Door::speed);
//                              b.Method("Open", &Door::Open);
//                          }
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/routine.h"
#include "platform/core/value.h"

namespace grell {

class GameObject;

enum Hook : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookFixedUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookGui = 1u << 3,
    kHookSceneLoaded = 1u << 4,
    kHookPause = 1u << 5,
    kHookQuit = 1u << 6,
};

struct FieldInfo {
    std::string name;
    std::function<bool(Component&, const Json&, LoadContext&)> load;
    std::function<Json(const Component&, SaveContext&)> save;
};

struct MethodInfo {
    std::string name;
    std::vector<ValueKind> params;
    bool returnsRoutine = false;
    // Returns the routine for routine methods; the arguments already fit `params`.
    std::function<Routine(Component&, const Args&)> invoke;
};

class ClassInfo {
public:
    ClassInfo(std::string name, const ClassInfo* base) : name_(std::move(name)), base_(base) {}

    const std::string& name() const { return name_; }
    const ClassInfo* base() const { return base_; }
    bool IsA(const ClassInfo& other) const;
    bool CanCreate() const { return static_cast<bool>(factory_); }
    std::unique_ptr<Component> Create() const { return factory_ ? factory_() : nullptr; }
    std::uint32_t hooks() const { return hooks_; }
    bool Has(Hook hook) const { return (hooks_ & hook) != 0; }

    // Own fields first, then the base class's, in declaration order.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view name) const;

    // The overload of `name` that takes these arguments: exact kinds first, then with whole
    // numbers widened to floats, then a method of that name without parameters. Derived classes
    // are searched before their bases.
    const MethodInfo* FindMethod(std::string_view name, const Args& args) const;
    bool HasMethod(std::string_view name) const;

private:
    template <class T>
    friend class ClassBuilder;
    friend class Registry;

    std::string name_;
    const ClassInfo* base_;
    std::function<std::unique_ptr<Component>()> factory_;
    std::uint32_t hooks_ = 0;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

namespace registry_detail {

template <class A>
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

GameObject* ResolveGameObject(ObjectId id);

template <>
struct ArgTraits<GameObject*> {
    static constexpr ValueKind kind = ValueKind::Object;
    static GameObject* From(const Value& v) { return ResolveGameObject(v.As<ObjectHandle>()->id); }
};

template <class T, class R, class... A, std::size_t... I>
Routine CallWith(T& target, R (T::*method)(A...), const Args& args, std::index_sequence<I...>) {
    static constexpr bool kNoArgs = sizeof...(A) == 0;
    if constexpr (std::is_same_v<R, Routine>) {
        if constexpr (kNoArgs)
            return (target.*method)();
        else
            return (target.*method)(ArgTraits<std::decay_t<A>>::From(args[I])...);
    } else {
        if constexpr (kNoArgs)
            (target.*method)();
        else
            (target.*method)(ArgTraits<std::decay_t<A>>::From(args[I])...);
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
    template <class R, class... A>
    ClassBuilder& Method(std::string name, R (T::*method)(A...) const) {
        return Method(std::move(name), reinterpret_cast<R (T::*)(A...)>(method));
    }
    template <class R, class... A>
    ClassBuilder& Method(std::string name, R (T::*method)(A...)) {
        static_assert(std::is_void_v<R> || std::is_same_v<R, Routine>, "methods by name return nothing or a Routine");
        MethodInfo m;
        m.name = std::move(name);
        m.params = {registry_detail::ArgTraits<std::decay_t<A>>::kind...};
        m.returnsRoutine = std::is_same_v<R, Routine>;
        m.invoke = [method](Component& c, const Args& args) {
            return registry_detail::CallWith(static_cast<T&>(c), method, args, std::index_sequence_for<A...>{});
        };
        info_.methods_.push_back(std::move(m));
        return *this;
    }

private:
    ClassInfo& info_;
};

class Registry {
public:
    static Registry& Instance();

    const ClassInfo* Find(std::string_view name) const;
    std::vector<const ClassInfo*> All() const;

    template <class T>
    static ClassInfo& Define(std::string name, const ClassInfo& (*base)(), void (*reflect)(ClassBuilder<T>&)) {
        ClassInfo& info = Instance().Add(std::move(name), &base());
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.factory_ = [] { return std::unique_ptr<Component>(new T()); };
        }
        info.hooks_ = HooksOf<T>() | info.base()->hooks_;
        ClassBuilder<T> builder(info);
        reflect(builder);
        return info;
    }

private:
    ClassInfo& Add(std::string name, const ClassInfo* base);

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
#undef GRELL_HOOK
        return hooks;
    }

    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
};

}  // namespace grell

#define GRELL_COMPONENT(Type)                             \
public:                                                   \
    static const ::grell::ClassInfo& StaticClass();       \
    const ::grell::ClassInfo& GetClass() const override { \
        return StaticClass();                             \
    }                                                     \
                                                          \
private:

#define GRELL_REGISTER(Type, Base)                                                            \
    static void GrellReflect_##Type(::grell::ClassBuilder<Type>&);                            \
    const ::grell::ClassInfo& Type::StaticClass() {                                           \
        static const ::grell::ClassInfo& info =                                               \
            ::grell::Registry::Define<Type>(#Type, &Base::StaticClass, &GrellReflect_##Type); \
        return info;                                                                          \
    }                                                                                         \
    [[maybe_unused]] static const bool grellRegistered_##Type = (Type::StaticClass(), true);  \
    static void GrellReflect_##Type([[maybe_unused]] ::grell::ClassBuilder<Type>& b)

#include "platform/core/field_refs.h"
