/*
 * Calls by name look the method up in the component's class and end in Run, which checks the
 * method and its arguments once more before it invokes anything. Delayed calls and routines are
 * kept by the engine's scheduler, with this component passed along as their owner. Run, SetEnabled
 * and the scheduler calls reach the scene or engine through the object, so the component must have
 * joined one first.
 */
#include "platform/core/component.h"

#include <functional>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

#include <fmt/format.h>

namespace grell {

const std::string& Component::ClassName() const {
    return GetClass().name();
}

// The flag changes before the scene is told, so whatever the scene does in response already reads
// the new state. Setting the present value again returns early and the scene hears nothing.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    gameObject_->scene().OnEnabledChanged(*this);
}

// A failed look-up is told apart afterwards: ArgumentsDoNotFit when the class has the name but no
// overload for these arguments, NoSuchMethod when the name is unknown.
CallResult Component::Call(std::string_view method, const Args& args) {
    const ClassInfo& cls = GetClass();
    if (const MethodInfo* m = cls.FindMethod(method, args)) return Run(*m, args);
    return cls.HasMethod(method) ? CallResult::ArgumentsDoNotFit : CallResult::NoSuchMethod;
}

CallResult Component::CallStrict(std::string_view method, const Args& args, const MessageInfo* info) {
    const ClassInfo& cls = GetClass();
    if (const MethodInfo* m = cls.FindMethodStrict(method, args)) return Run(*m, args, info);
    return cls.HasMethod(method) ? CallResult::ArgumentsDoNotFit : CallResult::NoSuchMethod;
}

CallResult Component::Run(const MethodInfo& m, const Args& args, const MessageInfo* info) {
    Scene::DispatchScope dispatch(gameObject_->scene());  // the method may destroy this at once
    // A method without parameters also answers calls that carry arguments (the look-up's last
    // choice); any other must be given arguments that fit.
    // A method of another class would be run on an object of the wrong type.
    bool own = false;
    // The walk goes from the component's own class up through its bases and asks whether the
    // address of `m` lies inside that class's method array. This compares addresses, not names, so
    // a copy of a MethodInfo is answered with NoSuchMethod even when its contents match.
    for (const ClassInfo* c = &GetClass(); c && !own; c = c->base()) {
        const auto& methods = c->OwnMethods();
        std::less<const MethodInfo*> before;  // a total order across arrays
        own = !before(&m, methods.data()) && before(&m, methods.data() + methods.size());
    }
    if (!own) return CallResult::NoSuchMethod;
    // Static, because `given` below is a reference and must not outlive what it names. With no
    // parameters, three arguments become none and the count check compares 0 with 0.
    static const Args kNone;
    const Args& given = m.params.empty() ? kNone : args;
    if (given.size() != m.params.size()) return CallResult::ArgumentsDoNotFit;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // The one widening allowed is whole number to Float: an Int 3 fits a Float parameter,
        // while a Float 3.0 does not fit an Int one.
        ValueKind have = given[i].Kind();
        if (have != m.params[i] && !(have == ValueKind::Int && m.params[i] == ValueKind::Float))
            return CallResult::ArgumentsDoNotFit;
    }
    if (m.handlesFit && !m.handlesFit(given)) return CallResult::ArgumentsDoNotFit;
    // Methods of either sort hand back a Routine here; it is started when the method is marked as
    // returning one and dropped otherwise.
    Routine routine = m.invoke(*this, given, info);
    if (m.returnsRoutine) StartRoutine(std::move(routine));
    return CallResult::Ran;
}

void Component::Invoke(std::string_view method, float delay) {
    engine().scheduler().Invoke(*this, method, delay);
}
void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    engine().scheduler().Invoke(*this, method, delay, rate);
}
void Component::CancelInvoke(std::string_view method) {
    engine().scheduler().CancelInvoke(*this, method);
}
void Component::CancelInvoke() {
    engine().scheduler().CancelInvokes(*this);
}
bool Component::IsInvoking(std::string_view method) const {
    return engine().scheduler().IsInvoking(*this, method);
}
bool Component::IsInvoking() const {
    return engine().scheduler().IsInvoking(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return engine().scheduler().Start(*this, std::move(routine));
}

// Both failures are logged and give an empty handle. The look-up is the lenient one that Call
// uses, and the name travels with the routine to the scheduler, which StopRoutine later asks by
// name.
RoutineHandle Component::StartRoutine(std::string_view method, const Args& args) {
    const MethodInfo* m = GetClass().FindMethod(method, args);
    if (!m || !m->returnsRoutine) {
        Log::Error(fmt::format("No routine '{}' on {} ('{}')", method, ClassName(), name()));
        return {};
    }
    // Tested before the method is invoked, so a start refused for an inactive object runs none of
    // the method.
    if (!gameObject_->activeInHierarchy()) {
        Log::Error(fmt::format("Routine '{}' not started: object '{}' is inactive", method, name()));
        return {};
    }
    static const Args kNone;
    Routine routine = m->invoke(*this, m->params.empty() ? kNone : args, nullptr);
    return engine().scheduler().Start(*this, std::move(routine), std::string(method), true);
}

void Component::StopRoutine(const RoutineHandle& handle) {
    engine().scheduler().Stop(handle);
}
void Component::StopRoutine(std::string_view method) {
    engine().scheduler().StopByName(*this, method);
}
void Component::StopAllRoutines() {
    engine().scheduler().StopAllOf(*this);
}

namespace routine_detail {
// The nested routine gets the same owner as its parent. The owner is resolved anew because it may
// be gone by now, and its kind is tested before the cast; a parent without state or without a
// living component gives an empty handle and starts nothing.
RoutineHandle StartNested(Routine::promise_type& parent, Routine nested) {
    if (!parent.state) return {};
    Object* object = Object::Resolve(parent.state->owner);
    auto* owner = object && object->kind() == ObjectKind::Component ? static_cast<Component*>(object) : nullptr;
    if (!owner) return {};
    return owner->engine().scheduler().Start(*owner, std::move(nested));
}
}  // namespace routine_detail

}  // namespace grell
