#pragma once
// How component fields read from and write to scene data (JSON). A field holds plain values,
// lists, records with JSON forms of their own, resource paths, or handles to other objects of the
// same tree, written {"ref": "child/path"} (a path from the tree's root; "." is the root itself).
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/base/json.h"

#include "platform/base/math.h"
#include "platform/base/rect.h"
#include "platform/core/ref.h"

namespace grell {

class GameObject;
class Resources;

// While a tree is being built: where references resolve and which fix-ups are left.
struct LoadContext {
    // A template or cloned tree has one root; a scene has several, addressed by name.
    std::vector<GameObject*> roots;
    bool singleRoot = true;
    Resources* resources = nullptr;
    std::string where;  // for error texts: "scene Menu", "template Prefabs/Player"
    std::vector<std::function<void()>> fixups;
    // Names of roots and children, made on the first look-up so a tree whose objects refer to
    // one another resolves in time that grows with the tree, not with its square.
    struct PathIndex;
    mutable std::shared_ptr<PathIndex> index;

    GameObject* ResolvePath(std::string_view path) const;
    void Error(std::string_view field, std::string_view problem) const;
};

struct SaveContext {
    const GameObject* root = nullptr;
    // The path of `object` from the root, or none when it lies outside the tree.
    std::optional<std::string> PathOf(const GameObject& object) const;
};

template <class T, class = void>
struct FieldCodec;

namespace codec_detail {
template <class T>
bool LoadNumber(const Json& j, T& out) {
    if (!j.is_number() && !j.is_boolean()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        out = j.get<T>();
    } else {
        double d = j.get<double>();
        if (!std::isfinite(d)) return false;
        out = static_cast<T>(d);
    }
    return true;
}
template <int N, class V>
bool LoadFloats(const Json& j, V& out) {
    if (!j.is_array() || j.size() != N) return false;
    for (int i = 0; i < N; ++i)
        if (!j[i].is_number()) return false;
    for (int i = 0; i < N; ++i) out[i] = j[i].get<float>();
    return true;
}
GameObject* ObjectFromSavedId(const Json& j);
Json SaveObjectRef(const GameObject* object, SaveContext& ctx);
Object* ComponentOrObject(GameObject* object, const std::function<Object*(GameObject*)>& pick);
}  // namespace codec_detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static bool Load(const Json& j, T& out, LoadContext&) { return codec_detail::LoadNumber(j, out); }
    static Json Save(const T& v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<bool> {
    static bool Load(const Json& j, bool& out, LoadContext&) {
        if (j.is_boolean())
            out = j.get<bool>();
        else if (j.is_number())
            out = j.get<double>() != 0;
        else
            return false;
        return true;
    }
    static Json Save(const bool& v, SaveContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static bool Load(const Json& j, T& out, LoadContext&) {
        if (!j.is_number_integer()) return false;
        out = static_cast<T>(j.get<std::underlying_type_t<T>>());
        return true;
    }
    static Json Save(const T& v, SaveContext&) { return static_cast<std::underlying_type_t<T>>(v); }
};

template <>
struct FieldCodec<std::string> {
    static bool Load(const Json& j, std::string& out, LoadContext&) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    }
    static Json Save(const std::string& v, SaveContext&) { return v; }
};

template <>
struct FieldCodec<Vector2> {
    static bool Load(const Json& j, Vector2& out, LoadContext&) { return codec_detail::LoadFloats<2>(j, out); }
    static Json Save(const Vector2& v, SaveContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct FieldCodec<Vector3> {
    static bool Load(const Json& j, Vector3& out, LoadContext&) { return codec_detail::LoadFloats<3>(j, out); }
    static Json Save(const Vector3& v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct FieldCodec<Vector4> {
    static bool Load(const Json& j, Vector4& out, LoadContext&) { return codec_detail::LoadFloats<4>(j, out); }
    static Json Save(const Vector4& v, SaveContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Quaternions as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> {
    static bool Load(const Json& j, Quaternion& out, LoadContext&) {
        Vector3 euler;
        if (!codec_detail::LoadFloats<3>(j, euler)) return false;
        out = Quat::Euler(euler);
        return true;
    }
    static Json Save(const Quaternion& q, SaveContext&) {
        Vector3 e = Quat::EulerAngles(q);
        return Json::array({e.x, e.y, e.z});
    }
};
// Colours as [r, g, b] or [r, g, b, a], components 0 to 1.
template <>
struct FieldCodec<Color> {
    static bool Load(const Json& j, Color& out, LoadContext&) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
        for (const auto& c : j)
            if (!c.is_number()) return false;
        out = Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
        return true;
    }
    static Json Save(const Color& c, SaveContext&) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Load(const Json& j, std::vector<T>& out, LoadContext& ctx) {
        if (!j.is_array()) return false;
        std::vector<T> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<T>::Load(j[i], items[i], ctx)) return false;
        out = std::move(items);
        return true;
    }
    static Json Save(const std::vector<T>& v, SaveContext& ctx) {
        Json a = Json::array();
        for (const auto& item : v) a.push_back(FieldCodec<T>::Save(item, ctx));
        return a;
    }
};

// Handles: {"ref": "path"} inside the tree being built; null for none. The object is looked up
// once the whole tree exists; a handle to a component takes the first component of that type.
template <class T>
struct FieldCodec<Ref<T>> {
    static bool Load(const Json& j, Ref<T>& out, LoadContext& ctx);
    static Json Save(const Ref<T>& v, SaveContext& ctx);
};

// Records with JSON forms of their own (to_json/from_json).
template <class T>
struct FieldCodec<T, std::enable_if_t<!std::is_arithmetic_v<T> && !std::is_enum_v<T> &&
                                      nlohmann::detail::is_compatible_type<Json, T>::value &&
                                      nlohmann::detail::has_from_json<Json, T>::value>> {
    static bool Load(const Json& j, T& out, LoadContext&) {
        try {
            out = j.get<T>();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    static Json Save(const T& v, SaveContext&) { return Json(v); }
};

// Scene data: [x, y, width, height].
template <>
struct FieldCodec<Rect> {
    static bool Load(const Json& j, Rect& out, LoadContext&) {
        Vector4 v;
        if (!codec_detail::LoadFloats<4>(j, v)) return false;
        out = Rect{v.x, v.y, v.z, v.w};
        return true;
    }
    static Json Save(const Rect& r, SaveContext&) { return Json::array({r.x, r.y, r.width, r.height}); }
};

}  // namespace grell
