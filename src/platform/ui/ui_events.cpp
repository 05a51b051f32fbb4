/*
 * Runs calls bound by name in scene data, and turns lists of such calls into JSON and back. When
 * an event fires, UiEvent::Invoke packs its arguments into values and passes them to each call in
 * a copy of its list; the call then resolves its target, picks its arguments and looks for a
 * receiver. A call that cannot be made is logged and dropped, so those after it still get their
 * turn. Loading checks the whole list before it fills any entry.
 */
#include "platform/ui/ui_events.h"

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell {

void UiCall::Invoke(const Args& eventArgs) const {
    GameObject* object = target.Get();
    if (!object) {
        Log::Warning(fmt::format("UI call {}: its target object is gone", method));
        return;
    }
    // Arguments bound in the scene replace the event's own altogether; the two are not merged.
    const Args& given = args.empty() ? eventArgs : args;
    Component* receiver = nullptr;
    CallResult result = CallResult::NoSuchMethod;
    if (!component.empty()) {
        receiver = object->GetComponent(component);
        if (!receiver) {
            Log::Error(fmt::format("UI call {}: {} has no {}", method, object->name(), component));
            return;
        }
        result = receiver->Call(method, given);
    } else {
        // The first component that has the method answers.
        for (std::size_t i = 0; i < object->components().size(); ++i) {
            Component* c = object->components()[i].get();  // the call may add components
            result = c->Call(method, given);
            // A component that has the method but takes other arguments also ends the search, so
            // later components are not tried and the mismatch is logged below.
            if (result != CallResult::NoSuchMethod) {
                receiver = c;
                break;
            }
        }
        if (!receiver) {
            // Showing and hiding panels is bound to buttons directly on the object.
            if (method == "SetActive" && given.size() == 1 && given[0].As<bool>()) {
                object->SetActive(*given[0].As<bool>());
                return;
            }
            Log::Error(fmt::format("UI call {}: {} has no component with that method", method, object->name()));
            return;
        }
    }
    switch (result) {
        case CallResult::Ran: break;
        // Only a call that names its component gets here, since the search above returns when it
        // finds no receiver.
        case CallResult::NoSuchMethod:
            Log::Error(
                fmt::format("UI call {}: {}.{} has no such method", method, object->name(), receiver->ClassName()));
            break;
        case CallResult::ArgumentsDoNotFit:
            Log::Error(
                fmt::format("UI call {}: {}.{} takes other arguments", method, object->name(), receiver->ClassName()));
            break;
    }
}

namespace ui_detail {
namespace {

bool ArgFromJson(const Json& j, Value& out) {
    // Integers are tested before numbers in general because is_number() holds for both: 3 becomes
    // an int, 3.5 a float.
    if (j.is_boolean()) {
        out = j.get<bool>();
    } else if (j.is_number_integer()) {
        out = static_cast<std::int32_t>(j.get<std::int64_t>());
    } else if (j.is_number()) {
        out = j.get<float>();
    } else if (j.is_string()) {
        out = j.get<std::string>();
    } else if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number()) {
        out = Vector3{j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    } else {
        return false;
    }
    return true;
}

Json ArgToJson(const Value& v) {
    switch (v.Kind()) {
        case ValueKind::Int: return *v.As<std::int32_t>();
        case ValueKind::Float: return *v.As<float>();
        case ValueKind::Bool: return *v.As<bool>();
        case ValueKind::Text: return *v.As<std::string>();
        case ValueKind::Vector3: {
            const Vector3& p = *v.As<Vector3>();
            return Json::array({p.x, p.y, p.z});
        }
        default: return nullptr;
    }
}

bool CallShapeFits(const Json& j) {
    if (!j.is_object()) return false;
    auto method = j.find("method");
    // The target is not looked at here; its own codec reports on it during loading.
    if (method == j.end() || !method->is_string() || method->get<std::string>().empty()) return false;
    if (auto c = j.find("component"); c != j.end() && !c->is_string()) return false;
    if (auto a = j.find("args"); a != j.end()) {
        if (!a->is_array()) return false;
        Value probe;
        for (const auto& arg : *a)
            if (!ArgFromJson(arg, probe)) return false;
    }
    return true;
}

}  // namespace

bool LoadCalls(const Json& j, std::vector<UiCall>& out, LoadContext& ctx) {
    // Null stands for an empty list. A value of another wrong shape returns false and leaves `out`
    // as it was.
    if (j.is_null()) {
        out.clear();
        return true;
    }
    if (!j.is_array()) return false;
    // Checked whole before any call is made: the target handles are fixed up later through
    // their addresses, so the list must not change once loading has begun.
    for (const auto& entry : j)
        if (!CallShapeFits(entry)) return false;
    // Emptied first so that resize() builds fresh entries; a kept one would have the new arguments
    // appended to its old ones.
    out.clear();
    out.resize(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const Json& entry = j[i];
        UiCall& call = out[i];
        // Indexing a const object needs the key to exist, which CallShapeFits has made sure of. It
        // has also tried each argument, so the results of ArgFromJson below can be ignored.
        call.method = entry["method"].get<std::string>();
        call.component = entry.value("component", std::string());
        if (auto a = entry.find("args"); a != entry.end()) {
            for (const auto& arg : *a) ArgFromJson(arg, call.args.emplace_back());
        }
        // Load stands to the left of && so that it runs for the remaining targets even after one
        // has failed.
        if (auto t = entry.find("target"); t != entry.end())
            ok = FieldCodec<Ref<GameObject>>::Load(*t, call.target, ctx) && ok;
    }
    return ok;
}

Json SaveCalls(const std::vector<UiCall>& calls, SaveContext& ctx) {
    Json list = Json::array();
    for (const auto& call : calls) {
        Json entry = Json::object();
        entry["target"] = FieldCodec<Ref<GameObject>>::Save(call.target, ctx);
        // An empty component or argument list is left out, and LoadCalls reads the missing key
        // back as empty.
        if (!call.component.empty()) entry["component"] = call.component;
        entry["method"] = call.method;
        if (!call.args.empty()) {
            Json args = Json::array();
            for (const auto& arg : call.args) args.push_back(ArgToJson(arg));
            entry["args"] = std::move(args);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace ui_detail
}  // namespace grell
