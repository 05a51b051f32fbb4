/*
 * Writes handle fields as path records and reads them back. Loading has two steps: the JSON is
 * checked at once, while the path look-up is queued in the context's fix-ups, since the object it
 * names may not be built yet. Saving goes from the target to its object, lets SaveObjectRef write
 * that, and adds an index when the component is not the first match there.
 */
#pragma once
// Loading and saving handle fields (see field_codec.h).
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"

namespace grell {

template <class T>
bool FieldCodec<Ref<T>>::Load(const Json& j, Ref<T>& out, LoadContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    // {"ref": "path", "index": n}: the n-th component of that type on the object (0 unless given).
    const std::size_t index =
        j.is_object() && j.contains("index") && j["index"].is_number_unsigned() ? j["index"].get<std::size_t>() : 0;
    auto pick = [index](GameObject* object) -> T* {
        if (!object) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return object;
        } else if constexpr (std::is_same_v<T, Transform>) {
            return &object->transform();
        } else {
            if (index == 0) return object->GetComponent<T>();
            auto all = object->GetComponents<T>();
            // With three matches, index 3 gives none, and the fix-up below then reports a missing
            // component.
            return index < all.size() ? all[index] : nullptr;
        }
    };
    // This form needs no path, so it resolves at once without a fix-up; if no object comes back,
    // the handle is none and the field still counts as loaded.
    if (j.is_object() && j.contains("object")) {  // a live object outside a cloned tree
        out = pick(codec_detail::ObjectFromSavedId(j["object"]));
        return true;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) return false;
    std::string path = j["ref"].get<std::string>();
    Ref<T>* target = &out;
    LoadContext* context = &ctx;
    // The fix-up keeps bare pointers to the field and the context, so both must stay at their
    // addresses until it has run.
    ctx.fixups.push_back([target, context, path, pick] {
        GameObject* object = context->ResolvePath(path);
        T* found = pick(object);
        if (!found) context->Error(path, object ? "the object has no such component" : "no object at this path");
        *target = found;
    });
    return true;
}

template <class T>
Json FieldCodec<Ref<T>>::Save(const Ref<T>& v, SaveContext& ctx) {
    T* target = v.Get();
    if (!target) return nullptr;
    const GameObject* object = nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
        object = target;
    } else if constexpr (std::is_same_v<T, Transform>) {
        object = &target->gameObject();
    } else {
        auto* component = dynamic_cast<const Component*>(target);
        if (!component) return nullptr;
        object = &component->gameObject();
        auto all = const_cast<GameObject*>(object)->GetComponents<T>();
        // The first match is saved without an index, which loads as 0; the third gets index 2.
        for (std::size_t i = 1; i < all.size(); ++i)
            if (all[i] == target) {
                Json saved = codec_detail::SaveObjectRef(object, ctx);
                if (saved.is_object()) saved["index"] = i;
                return saved;
            }
    }
    return codec_detail::SaveObjectRef(object, ctx);
}

}  // namespace grell
