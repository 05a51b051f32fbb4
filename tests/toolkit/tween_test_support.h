#pragma once
// Shared set-up of the tween tests: objects built from scene data, as the game's scenes make them.
#include <memory>
#include <string>

#include "platform/base/event.h"
#include "platform/base/json.h"
#include "platform/core/engine.h"

namespace grell::testing {

// One object with one component of `className` whose fields are `fields`.
inline Json ObjectWith(const std::string& name, const std::string& className, Json fields,
                       Json children = Json::array(), bool active = true) {
    return Json{{"name", name},
                {"active", active},
                {"components", Json::array({Json{{"class", className}, {"fields", std::move(fields)}}})},
                {"children", std::move(children)}};
}

inline GameObject* BuildOne(Engine& engine, const Json& object) {
    auto roots = engine.scene().Build(Json::array({object}), "test");
    return roots.empty() ? nullptr : roots.front();
}

// Counts the raises of an event. The count lives as long as the handler: an engine torn down after
// the test's own variables still raises finished events while it disables its objects.
inline std::shared_ptr<int> CountRaises(Event<>& event) {
    auto count = std::make_shared<int>(0);
    event.Add([count] { ++*count; });
    return count;
}

}  // namespace grell::testing
