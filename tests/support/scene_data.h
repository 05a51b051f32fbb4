#pragma once
// Scene data for tests: objects with components, children and fields, in the JSON form the game's
// scenes and templates use, built into an engine's scene as a scene load builds them.
//
//   Build(engine, Obj("Player", {Comp("Mover", {{"speed", 3}})}, {Obj("Gun")}));
//   Build(engine, ObjectWith("Panel", "OrvTween", {{"duration", 1}}));
#include <string>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/core/engine.h"

namespace grell::testing {

// {"class": name, "fields": {...}}
inline Json Comp(const std::string& className, Json fields = Json::object()) {
    return Json{{"class", className}, {"fields", std::move(fields)}};
}

// An object with its components and children.
inline Json Obj(const std::string& name, Json components = Json::array(), Json children = Json::array()) {
    return Json{{"name", name}, {"components", std::move(components)}, {"children", std::move(children)}};
}

// An object with one component of `className`.
inline Json ObjectWith(const std::string& name, const std::string& className, Json fields = Json::object(),
                       Json children = Json::array(), bool active = true) {
    Json object = Obj(name, Json::array({Comp(className, std::move(fields))}), std::move(children));
    object["active"] = active;
    return object;
}

// `object`, inactive in the scene data.
inline Json Inactive(Json object) {
    object["active"] = false;
    return object;
}

inline Json Xy(float x, float y) {
    return Json::array({x, y});
}

// A UI rectangle with its anchors at one point, and its place and size there.
inline Json AnchoredRect(Json anchor, Json position, Json size) {
    return Comp("UiRect", {{"anchorMin", anchor},
                           {"anchorMax", anchor},
                           {"anchoredPosition", std::move(position)},
                           {"sizeDelta", std::move(size)}});
}

// The fields of a UI rectangle anchored at its canvas's lower-left corner, pivot there too: the
// rectangle is (x, y, w, h) in canvas units.
inline Json CornerRectFields(float x, float y, float w, float h) {
    return Json{{"anchorMin", {0, 0}},
                {"anchorMax", {0, 0}},
                {"pivot", {0, 0}},
                {"anchoredPosition", {x, y}},
                {"sizeDelta", {w, h}}};
}

// A UI item: its rectangle (fields of a UiRect) first, then the other components.
inline Json UiItem(const std::string& name, Json rectFields, Json components = Json::array(),
                   Json children = Json::array()) {
    components.insert(components.begin(), Comp("UiRect", std::move(rectFields)));
    return Obj(name, std::move(components), std::move(children));
}

// A canvas of `width` x `height` holding `children`.
inline Json CanvasOf(Json children, float width = 800, float height = 600) {
    return Obj("Canvas", Json::array({Comp("UiCanvas", {{"size", {width, height}}})}), std::move(children));
}

// Builds `objects` (an array) into the engine's scene; the roots in order.
inline std::vector<GameObject*> BuildAll(Engine& engine, const Json& objects) {
    return engine.scene().Build(objects, "test");
}

// Builds one object tree; its root, or none when it could not be built.
inline GameObject* Build(Engine& engine, const Json& object) {
    auto roots = BuildAll(engine, Json::array({object}));
    return roots.empty() ? nullptr : roots.front();
}

// Loads a scene made of `objects` as the scene with `index`.
inline void LoadScene(Engine& engine, Json objects, int index = 0, const std::string& name = "Test") {
    engine.LoadSceneFromData(Json{{"name", name}, {"objects", std::move(objects)}}, index);
}

}  // namespace grell::testing
