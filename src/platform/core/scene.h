#pragma once
// Every object in play: the loaded scene's objects and those kept across scene loads. Owns the
// objects, runs their lifecycle and answers scene-wide look-ups.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"

namespace grell {

class Engine;
class Template;

// Runs on the root of a new copy after its tree is built and its references are resolved, before
// any creation step (`Awake`, `OnEnable`): a caller binds what those steps must already see.
using PrepareCopy = std::function<void(GameObject&)>;

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    // A new empty object, active, at the origin (under `parent` when given).
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);

    // Copies of a template or of a live object, named "<name>(Clone)"; `prepare` (when given) runs
    // on the copy's root between building and the creation steps, which then run inside the call;
    // the first-frame step comes before the copy's next per-frame step. None when the copy could
    // not be built or `prepare` destroyed it.
    GameObject* Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr, const PrepareCopy& prepare = {});
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr, const PrepareCopy& prepare = {});
    GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr, const PrepareCopy& prepare = {});
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, const PrepareCopy& prepare = {});

    // Destroying is deferred to the end of the frame (or `delay` seconds of game time later).
    void Destroy(Object* target, float delay = 0.0f);
    void DestroyImmediate(Object* target);
    void KeepAcrossLoads(GameObject& object);

    // Scene-wide look-ups see active objects only, in creation order. `Find` takes a name or a
    // path "a/b" whose first element is a root object.
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const;
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Builds objects from scene data (a list of object trees); returns the roots. `where` names
    // the source in error texts.
    std::vector<GameObject*> Build(const Json& objects, std::string_view where);

    // Lifecycle plumbing used by objects and components.
    void OnActiveChanged(GameObject& object);
    void OnEnabledChanged(Component& component);
    Component* AttachComponent(GameObject& object, std::unique_ptr<Component> component, bool runLifecycle);

    // Frame steps.
    void RunPendingStarts();
    void RunUpdate();
    void RunFixedUpdate();
    void RunLateUpdate();
    void RunGui();
    void RunDestroys();
    void Broadcast(std::uint32_t hook, const std::function<void(Component&)>& call);
    // Destroys every object not kept across loads.
    void UnloadSceneObjects();
    void DestroyEverything();

private:
    friend class GameObject;
    struct HookList {
        std::vector<Component*> items;
        bool dirty = false;
    };

    GameObject* BuildObject(const Json& node, Transform* parent, LoadContext& ctx);
    GameObject* BuildTree(const Json& node, Transform* parent, std::string_view where, bool singleRoot);
    void RunCreation(const std::vector<GameObject*>& roots);
    GameObject* FinishCopy(GameObject* root, const Vector3* position, const Quaternion* rotation,
                           const PrepareCopy& prepare);
    void Awaken(Component& c);
    void EnableIfReady(Component& c);
    void DisableIfEnabled(Component& c);
    void AddToHooks(Component& c);
    void RemoveFromHooks(Component& c);
    void RunList(HookList& list, void (Component::*hook)(), const char* hookName);
    void DestroyObjectNow(GameObject& object);
    void DestroyTree(GameObject& object);
    void DestroyComponentNow(Component& component);
    void DestroyComponent(Component& component);
    void Sweep();
    template <class T>
    void Call(Component& c, T&& fn, const char* hookName);

    Engine& engine_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    HookList hooks_[4];  // update, fixed, late, gui
    std::vector<Ref<Component>> pendingStarts_;
    struct PendingDestroy {
        ObjectId target;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    bool sweepNeeded_ = false;
    int destroyDepth_ = 0;
};

template <class T>
T* Scene::FindObjectOfType() const {
    for (const auto& object : objects_) {
        if (object->destroyed_ || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components()) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& object : objects_) {
        if (object->destroyed_ || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components()) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    return out;
}

}  // namespace grell
