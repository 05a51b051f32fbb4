#pragma once
// Scene data for the toolkit's tests: objects with components, built the way the game's scenes are.
#include <string>
#include <utility>

#include "platform/base/json.h"
#include "platform/core/engine.h"

namespace grell::testing {

// {"class": name, "fields": {...}}
inline Json Comp(const std::string& className, Json fields = Json::object()) {
    return Json{{"class", className}, {"fields", std::move(fields)}};
}

inline Json Obj(const std::string& name, Json components = Json::array(), Json children = Json::array()) {
    return Json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

inline Json Xy(float x, float y) {
    return Json::array({x, y});
}

// A rectangle with its anchors at one point, and its place and size there.
inline Json Rect(Json anchor, Json position, Json size) {
    return Comp("UiRect", {{"anchorMin", anchor},
                           {"anchorMax", anchor},
                           {"anchoredPosition", std::move(position)},
                           {"sizeDelta", std::move(size)}});
}

inline GameObject* Build(Engine& engine, const Json& object) {
    auto roots = engine.scene().Build(Json::array({object}), "test");
    return roots.empty() ? nullptr : roots.front();
}

}  // namespace grell::testing
