#pragma once
// Every object in play: the loaded scene's objects and those kept across scene loads. Owns the
// objects, runs their lifecycle and answers scene-wide look-ups.
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/engine_scope.h"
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
    // Every object in play in creation order; slots of freed objects are skipped (and compacted
    // away later).
    class ObjectList {
    public:
        using Items = std::vector<std::unique_ptr<GameObject>>;
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = std::unique_ptr<GameObject>;
            using difference_type = std::ptrdiff_t;
            using pointer = const value_type*;
            using reference = const value_type&;
            iterator() = default;
            iterator(Items::const_iterator at, Items::const_iterator end) : at_(at), end_(end) { Skip(); }
            const std::unique_ptr<GameObject>& operator*() const { return *at_; }
            const std::unique_ptr<GameObject>* operator->() const { return &*at_; }
            iterator& operator++() {
                ++at_;
                Skip();
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }

        private:
            void Skip() {
                while (at_ != end_ && !*at_) ++at_;
            }
            Items::const_iterator at_, end_;
        };
        ObjectList(const Items& items, std::size_t count) : items_(items), count_(count) {}
        iterator begin() const { return {items_.begin(), items_.end()}; }
        iterator end() const { return {items_.end(), items_.end()}; }
        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        const std::unique_ptr<GameObject>& front() const { return *begin(); }

    private:
        const Items& items_;
        std::size_t count_;
    };

    // Held while engine code runs game code (hooks, messages, routines, delayed calls, service
    // callbacks). Hooks run and handles read as none at once, but the memory of what is destroyed
    // goes only when the outermost scope ends, never under a running callback.
    // The scene's engine is the engine in use meanwhile (several engines in one process).
    class DispatchScope {
    public:
        explicit DispatchScope(Scene& scene) : engineInUse_(scene.engine_), scene_(scene) { ++scene_.dispatchDepth_; }
        ~DispatchScope() {
            if (--scene_.dispatchDepth_ == 0) scene_.Release();
        }
        DispatchScope(const DispatchScope&) = delete;
        DispatchScope& operator=(const DispatchScope&) = delete;

    private:
        EngineScope engineInUse_;
        Scene& scene_;
    };
    bool dispatching() const { return dispatchDepth_ > 0; }

    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    // A new empty object, active, at the origin (under `parent` when given). None (and an error)
    // under a parent that is being destroyed.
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

    // Destroying is deferred to the end of the frame (or `delay` seconds of game time later). A
    // target of another scene (another engine's) is handed to its own scene, on its own clock.
    void Destroy(Object* target, float delay = 0.0f);
    void DestroyImmediate(Object* target);
    // The scene `target` (an object, component or transform) belongs to; none for anything else.
    static Scene* Of(const Object* target);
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
    // Calls `method` by name on every component that has it, on objects active in the hierarchy,
    // in creation order of the objects and then component order (disabled components included, as
    // for messages). Silent where the method is missing; logs a method that takes other arguments.
    // Returns how many calls ran.
    int CallOnAll(std::string_view method, const Args& args = {});
    ObjectList objects() const { return {objects_, objects_.size() - freedSlots_}; }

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
    void Release();
    void CompactObjects();
    // Objects by tag.
    void Retag(GameObject& object, std::string tag);
    void Untag(GameObject& object);
    const std::vector<GameObject*>* Tagged(std::string_view tag) const;
    std::vector<GameObject*>* Tagged(std::string_view tag);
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
    int dispatchDepth_ = 0;
    bool releasing_ = false;
    // Destroyed and waiting for the memory to go: objects, and objects that lost components.
    std::vector<GameObject*> doomedObjects_;
    std::vector<GameObject*> lostComponents_;
    std::size_t freedSlots_ = 0;  // empty slots in objects_
    // The objects of each tag but the default one, in creation order (the order of objects_),
    // until their memory goes; the look-ups by tag walk these instead of every object.
    std::vector<std::pair<std::string, std::vector<GameObject*>>> tagged_;
};

template <class T>
T* Scene::FindObjectOfType() const {
    for (const auto& object : objects_) {
        if (!object || object->destroyed_ || !object->activeInHierarchy() || !object->MayHold<T>()) continue;
        for (const auto& c : object->components()) {
            if (c->destroying_) continue;
            if (auto* t = ComponentCast<T>(c.get())) return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& object : objects_) {
        if (!object || object->destroyed_ || !object->activeInHierarchy() || !object->MayHold<T>()) continue;
        for (const auto& c : object->components()) {
            if (c->destroying_) continue;
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
    }
    return out;
}

}  // namespace grell
