#pragma once
// A scene object: a name, one tag, a layer, an active flag, a transform and its components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"

namespace grell {

class Scene;

enum class SendOptions { RequireReceiver, DontRequireReceiver };

class GameObject final : public Object {
public:
    static constexpr std::string_view kDefaultTag = "Untagged";

    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    // The scene keeps its objects by tag (other than the default one) for the look-ups by tag.
    void SetTag(std::string tag);
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Layers are 0 to 31; other values are clamped.
    void SetLayer(int layer);
    // Counts every layer written to any object, in every engine.
    static std::uint64_t layerChanges() { return layerChanges_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }
    Engine& engine() const { return *engine_; }

    // Kept when the scene is switched (applies to the object's whole tree; set on a root).
    bool keepAcrossLoads() const;
    bool destroyed() const { return destroyed_; }
    // Where the object stands in the scene's creation order, the order scene-wide look-ups follow
    // (the number changes when the scene squeezes its list; the order never does).
    std::size_t creationOrder() const { return sceneSlot_; }

    // Components.
    template <class T>
    T* AddComponent();
    // By registered class name; none (and an error) for an unknown or abstract class.
    Component* AddComponent(std::string_view className);
    Component* AddComponent(const ClassInfo& info);
    template <class T>
    T* GetComponent() const;
    Component* GetComponent(std::string_view className) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // This object and its descendants, depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // False when no component here is (or derives from) the registered class T; true when one
    // may be.
    template <class T>
    bool MayHold() const {
        return registry_detail::MayHold<T>(classes_);
    }
    // False when no component here has any of the hooks in `hooks` (Hook bits, registry.h); a
    // component destroyed alone counts until its memory goes. Senders of hook calls skip such an
    // object without looking at its components.
    bool MayHaveHook(std::uint32_t hooks) const { return (hooks_ & hooks) != 0; }

    // Messages by method name to every component of this object (only when active).
    void SendMessage(std::string_view method, const Args& args = {},
                     SendOptions options = SendOptions::RequireReceiver);
    void SendMessage(std::string_view method, const Value& arg, SendOptions options = SendOptions::RequireReceiver) {
        SendMessage(method, Args{arg}, options);
    }
    void SendMessage(std::string_view method, SendOptions options) { SendMessage(method, Args{}, options); }
    // The same, to this object and every active descendant.
    void BroadcastMessage(std::string_view method, const Args& args = {},
                          SendOptions options = SendOptions::RequireReceiver);
    void BroadcastMessage(std::string_view method, const Value& arg,
                          SendOptions options = SendOptions::RequireReceiver) {
        BroadcastMessage(method, Args{arg}, options);
    }
    void BroadcastMessage(std::string_view method, SendOptions options) { BroadcastMessage(method, Args{}, options); }
    // The same, to this object and then each of its parents up to the root.
    void SendMessageUpwards(std::string_view method, const Args& args = {},
                            SendOptions options = SendOptions::RequireReceiver);
    void SendMessageUpwards(std::string_view method, const Value& arg,
                            SendOptions options = SendOptions::RequireReceiver) {
        SendMessageUpwards(method, Args{arg}, options);
    }
    void SendMessageUpwards(std::string_view method, SendOptions options) {
        SendMessageUpwards(method, Args{}, options);
    }

private:
    friend class Scene;
    friend class Transform;

    // One message to the components of this object, when it is active; true when one received it.
    bool DeliverHere(std::string_view method, const Args& args);
    // The message to each of `targets` still alive, then the missing-receiver error if asked for.
    void DeliverToEach(const std::vector<Ref<GameObject>>& targets, std::string_view method, const Args& args,
                       SendOptions options);
    void ReportUnreceived(std::string_view method, bool received, SendOptions options) const;

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    template <class T>
    T* FirstOf() const;
    // After a component joined, or one started being destroyed, or the list was squeezed.
    void ComponentsChanged() { ++componentsVersion_; }

    Scene* scene_;
    Engine* engine_;  // the scene's, which never changes
    std::string name_;
    std::string tag_{kDefaultTag};
    int layer_ = 0;
    static inline std::uint64_t layerChanges_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keepAcrossLoads_ = false;
    bool destroyed_ = false;
    bool destroyPending_ = false;
    std::size_t sceneSlot_ = 0;  // position in the scene's object list
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // The classes of the components (with their bases), a component destroyed alone counted until
    // its memory goes: what MayHold answers from.
    registry_detail::ClassSet classes_;
    // The hooks of those components' classes, together (what MayHaveHook answers from).
    std::uint32_t hooks_ = 0;
    // The latest answers of GetComponent for a few registered classes (by the class's number),
    // each good while the components have not changed since.
    struct FoundComponent {
        const ClassInfo* cls = nullptr;
        Component* found = nullptr;
        std::uint64_t version = 0;
    };
    static constexpr std::size_t kFoundSlots = 4;
    mutable FoundComponent found_[kFoundSlots];
    std::uint64_t componentsVersion_ = 1;
};

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(T::StaticClass()));
}

template <class T>
T* GameObject::FirstOf() const {
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = ComponentCast<T>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponent() const {
    if constexpr (registry_detail::ExactlyRegistered<T>) {
        const registry_detail::ClassKey& key = registry_detail::KeyOf<T>();
        if (!classes_.MayHold(key)) return nullptr;
        FoundComponent& slot = found_[key.ordinal % kFoundSlots];
        if (slot.cls == key.info && slot.version == componentsVersion_) return static_cast<T*>(slot.found);
        T* found = FirstOf<T>();
        slot = {key.info, found, componentsVersion_};
        return found;
    } else {
        return FirstOf<T>();
    }
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    if (!MayHold<T>()) return out;
    for (const auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    if (MayHold<T>()) {
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = ComponentCast<T>(c.get())) {
                out.push_back(t);
                if (firstOnly) return;
            }
        }
    }
    for (Transform* child : transform_.children()) {
        child->gameObject().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
        if (T* found = t->gameObject().GetComponent<T>()) return found;
    }
    return nullptr;
}

inline Transform& Component::transform() const {
    return gameObject_->transform();
}
inline Engine& Component::engine() const {
    return gameObject_->engine();
}
inline const std::string& Component::name() const {
    return gameObject_->name();
}
inline const std::string& Component::tag() const {
    return gameObject_->tag();
}
inline bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_->activeInHierarchy();
}

}  // namespace grell
