/*
 * Keeps a scene's objects and components, runs their hooks, and builds or copies object trees from
 * JSON. BuildObject turns records into linked objects without waking them; once the roots are
 * listed the fixups run, and RunCreation then awakens and enables the components. Enabling puts a
 * component in the hook lists and queues its Start, and RunList passes it over until
 * RunPendingStarts has called that. Destroying has two stages: the hooks run and the handles are
 * retired first, while the memory stays until Release.
 */
#include "platform/core/scene.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {
namespace {

// These values index hooks_, kHookOf and a component's hookSlots_ alike. A further hook needs an
// entry here and in kHookOf, and the loops that count to 4 must grow with it.
enum HookIndex { kUpdate, kFixed, kLate, kGui };
constexpr Hook kHookOf[4] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate, kHookGui};

// Pre-order list of an object and its descendants.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
    // A parent goes in before its children, which OnActiveChanged relies on to read a parent's new
    // state when it comes to the child.
    out.push_back(&root);
    for (std::size_t i = 0; i < root.transform().children().size(); ++i)
        CollectTree(root.transform().children()[i]->gameObject(), out);
}

}  // namespace

// The label, such as "Gun.Update on 'Player'", is passed as a lambda, so its text is put together
// when Guarded asks for it and not on each hook call.
template <class T>
void Scene::Call(Component& c, T&& fn, const char* hookName) {
    Guarded([&] { return fmt::format("{}.{} on '{}'", c.ClassName(), hookName, c.name()); }, fn, "scene");
}

Scene::Scene(Engine& engine) : engine_(engine) {}

// DestroyEverything runs the OnDisable and OnDestroy hooks while the scene's members still exist;
// Release then frees the objects it has doomed.
Scene::~Scene() {
    DestroyEverything();
    dispatchDepth_ = 0;
    Release();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    // DestroyTree lists a subtree before it marks it, so a child added under a marked parent would
    // be missing from that list and outlive its parent.
    if (parent && parent->gameObject().destroyed_) {
        Log::Error(fmt::format("Cannot create '{}' under '{}': the parent is being destroyed", name,
                               parent->gameObject().name_));
        return nullptr;
    }
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* object = objects_.back().get();
    // The slot is the object's index in objects_. Release finds the owning pointer by it, and the
    // tag lists are sorted by it, so whatever moves an object in the list must update it.
    object->sceneSlot_ = objects_.size() - 1;
    if (parent) {
        parent->AddChild(object->transform_);
        // This takes the parent's state in the hierarchy, not its own flag: under a parent that is
        // switched on but sits in an inactive tree, the new object starts inactive.
        object->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    }
    return object;
}

// --- lifecycle -----------------------------------------------------------------

void Scene::Awaken(Component& c) {
    // Awake runs at most once, and not while the object is inactive; such a component stays
    // unawoken until OnActiveChanged comes by. The enabled flag is not looked at, so a disabled
    // component on an active object is awoken too.
    if (c.awoken_ || c.destroying_ || c.gameObject().destroyed_ || !c.gameObject().activeInHierarchy()) return;
    // Set before the call, so an Awake that changes activity and ends up here again does not start
    // a second one.
    c.awoken_ = true;
    Call(
        c, [&] { c.Awake(); }, "Awake");
}

// Needs an earlier Awake, the component's own flag and an active object. enableCalled_ pairs one
// OnEnable with one later OnDisable, however often this is called in between.
void Scene::EnableIfReady(Component& c) {
    if (!c.awoken_ || c.destroying_ || c.enableCalled_ || !c.enabled_ || c.gameObject().destroyed_ ||
        !c.gameObject().activeInHierarchy())
        return;
    // Flag, hook lists and start queue are settled before OnEnable runs, so if OnEnable disables
    // its own component, DisableIfEnabled finds a complete state to undo.
    c.enableCalled_ = true;
    AddToHooks(c);
    // A component disabled and enabled again before its first Start is queued twice;
    // RunPendingStarts drops the second entry because started_ is set by then.
    if (!c.started_) pendingStarts_.emplace_back(&c);
    Call(
        c, [&] { c.OnEnable(); }, "OnEnable");
}

// Returns at once for a component that has had no OnEnable, so callers can pass a whole object's
// components without sorting them first.
void Scene::DisableIfEnabled(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    RemoveFromHooks(c);
    Call(
        c, [&] { c.OnDisable(); }, "OnDisable");
}

void Scene::AddToHooks(Component& c) {
    const ClassInfo& info = c.GetClass();
    for (int h = 0; h < 4; ++h) {
        // A slot of 0 or more means the component is in that list already; -1 means it is not.
        if (!info.Has(kHookOf[h]) || c.hookSlots_[h] >= 0) continue;
        // The slot is the index the next push will fill: with 3 items in the list it is 3.
        c.hookSlots_[h] = static_cast<int>(hooks_[h].items.size());
        hooks_[h].items.push_back(&c);
    }
}

// The entry is blanked and not erased, because RunList may be walking the same list by index and
// an erase would make it skip the following component. RunList squeezes the gaps out when its walk
// is over.
void Scene::RemoveFromHooks(Component& c) {
    for (int h = 0; h < 4; ++h) {
        if (c.hookSlots_[h] < 0) continue;
        hooks_[h].items[static_cast<std::size_t>(c.hookSlots_[h])] = nullptr;
        hooks_[h].dirty = true;
        c.hookSlots_[h] = -1;
    }
}

// Works in two passes over the whole set: the Awake calls come before the OnEnable calls, so an
// OnEnable can use what another component of the same trees set up in its Awake.
void Scene::RunCreation(const std::vector<GameObject*>& roots) {
    DispatchScope dispatch(*this);
    std::vector<GameObject*> all;
    for (GameObject* root : roots) CollectTree(*root, all);
    // Held as references that read as none after destruction, since a hook may destroy a component
    // that is still waiting its turn.
    std::vector<Ref<Component>> components;
    for (GameObject* object : all)
        for (const auto& c : object->components_) components.emplace_back(c.get());
    for (const auto& ref : components)
        if (Component* c = ref.Get()) Awaken(*c);
    for (const auto& ref : components)
        if (Component* c = ref.Get()) EnableIfReady(*c);
}

void Scene::OnActiveChanged(GameObject& object) {
    // Work out the new state of the whole subtree first, then call the hooks, so a hook that
    // changes activity again sees a consistent tree.
    DispatchScope dispatch(*this);
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    std::vector<Ref<GameObject>> activated, deactivated;
    for (GameObject* o : tree) {
        Transform* parent = o->transform_.parent();
        // An object counts as active when its own flag is set and its parent, already worked out
        // in this loop, is active. A root has just its own flag.
        bool now = o->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
        // No change means no hooks: a child switched off by its own flag stays inactive when its
        // parent is switched on, and neither list gets it.
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        (now ? activated : deactivated).emplace_back(o);
    }
    for (const auto& ref : deactivated) {
        GameObject* o = ref.Get();
        if (!o) continue;
        // Routines end when their object is deactivated, but not when a component is merely
        // disabled: DisableIfEnabled leaves the scheduler alone.
        engine_.scheduler().StopAllOnObject(o->Id());
        // Walked by index with the size read on each turn, since an OnDisable may attach a
        // component to this object and so move the vector's storage.
        for (std::size_t i = 0; i < o->components_.size(); ++i) DisableIfEnabled(*o->components_[i]);
    }
    // The same two passes as in RunCreation, after the OnDisable calls. Objects that a hook has
    // destroyed meanwhile drop out through their references.
    std::vector<Ref<Component>> components;
    for (const auto& ref : activated)
        if (GameObject* o = ref.Get())
            for (const auto& c : o->components_) components.emplace_back(c.get());
    for (const auto& ref : components)
        if (Component* c = ref.Get()) Awaken(*c);
    for (const auto& ref : components)
        if (Component* c = ref.Get(); c && c->gameObject().activeInHierarchy_) EnableIfReady(*c);
}

// enabled_ must hold its new value before this is called. On an inactive object Awaken and
// EnableIfReady both return at once, and OnActiveChanged makes up for them when the object is
// switched on.
void Scene::OnEnabledChanged(Component& c) {
    DispatchScope dispatch(*this);
    if (c.enabled_) {
        Awaken(c);
        EnableIfReady(c);
    } else {
        DisableIfEnabled(c);
    }
}

// Takes ownership of the component. With runLifecycle false it is just linked in, which lets
// BuildObject set its flag and fields before Awake; RunCreation has to follow. Gives none when the
// object is being destroyed, or when the component's own Awake or OnEnable destroyed it.
Component* Scene::AttachComponent(GameObject& object, std::unique_ptr<Component> component, bool runLifecycle) {
    if (object.destroyed_) {
        Log::Error(fmt::format("Cannot add component '{}' to '{}': the object is being destroyed",
                               component->ClassName(), object.name_));
        return nullptr;
    }
    component->gameObject_ = &object;
    const ClassInfo& info = component->GetClass();
    component->lineage_ = info.lineage().data();
    component->depth_ = info.depth();
    // The object's class and hook sets only gain entries here. When a component leaves, Release
    // rebuilds them from those that remain.
    object.classes_.Add(info.lineageSet());
    object.hooks_ |= info.hooks();
    Component* c = component.get();
    object.components_.push_back(std::move(component));
    object.ComponentsChanged();
    if (runLifecycle) {
        DispatchScope dispatch(*this);
        Ref<Component> ref(c);
        Awaken(*c);
        // Awake may have destroyed the component, in which case the reference reads as none and
        // OnEnable is skipped.
        if (ref) EnableIfReady(*c);
        return ref.Get();
    }
    return c;
}

// --- frame steps -----------------------------------------------------------------

void Scene::RunPendingStarts() {
    if (pendingStarts_.empty()) return;
    DispatchScope dispatch(*this);
    // The queue is taken over before the first call, so a component enabled by some Start lands in
    // the fresh queue and waits for the next run instead of changing the batch being walked.
    auto batch = std::move(pendingStarts_);
    // A moved-from vector is valid, but its content is not specified, so it is emptied explicitly.
    pendingStarts_.clear();
    for (const auto& ref : batch) {
        Component* c = ref.Get();
        // A component disabled since it was queued is dropped here with started_ still false, so
        // EnableIfReady queues it again when it is next enabled.
        if (!c || c->started_ || !c->enableCalled_ || c->destroying_) continue;
        c->started_ = true;
        Call(
            *c, [&] { c->Start(); }, "Start");
    }
}

// Calls one hook on the listed components in the order they were enabled, then closes the gaps
// that RemoveFromHooks left. `list` must be an element of hooks_, since its hook number is taken
// from its address.
void Scene::RunList(HookList& list, void (Component::*hook)(), const char* hookName) {
    DispatchScope dispatch(*this);
    // The count is fixed at the start: a component enabled by one of these hooks goes to the end
    // and is first called in the next run. Entries are read by index because that growth may move
    // the storage.
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        // Null stands for a component that has left the list; one whose Start has not run yet is
        // passed over.
        if (!c || !c->started_) continue;
        Call(
            *c, [&] { (c->*hook)(); }, hookName);
    }
    if (!list.dirty) return;
    // The distance from the start of hooks_ is the hook number, so &hooks_[kLate] gives 2, which
    // picks the matching entry of hookSlots_ below.
    const int h = static_cast<int>(&list - hooks_);
    std::size_t out = 0;
    for (Component* c : list.items) {
        if (!c) continue;
        // The slot must follow its component: {A, null, B} becomes {A, B}, and B's slot goes from
        // 2 to 1. With the old slot, a later RemoveFromHooks would blank the wrong entry.
        c->hookSlots_[h] = static_cast<int>(out);
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.dirty = false;
}

void Scene::RunUpdate() {
    RunList(hooks_[kUpdate], &Component::Update, "Update");
}
void Scene::RunFixedUpdate() {
    RunList(hooks_[kFixed], &Component::FixedUpdate, "FixedUpdate");
}
void Scene::RunLateUpdate() {
    RunList(hooks_[kLate], &Component::LateUpdate, "LateUpdate");
}
void Scene::RunGui() {
    RunList(hooks_[kGui], &Component::OnGUI, "OnGUI");
}

void Scene::Broadcast(std::uint32_t hook, const std::function<void(Component&)>& call) {
    DispatchScope dispatch(*this);
    // A component disabled (in scene data or since) hears no scene-loaded call; application
    // events reach every awake component.
    const bool enabledOnly = hook == kHookSceneLoaded;
    // Gathered before the first call, because a call may create objects and make objects_ grow
    // under the loop.
    std::vector<Ref<Component>> targets;
    for (const auto& object : objects_) {
        if (!object || object->destroyed_ || !object->activeInHierarchy_) continue;
        for (const auto& c : object->components_)
            if (!c->destroying_ && c->awoken_ && (c->enabled_ || !enabledOnly) &&
                c->GetClass().Has(static_cast<Hook>(hook)))
                targets.emplace_back(c.get());
    }
    // Just destruction is checked again here: a component disabled by an earlier call of this
    // round is still called.
    for (const auto& ref : targets)
        if (Component* c = ref.Get())
            Call(
                *c, [&] { call(*c); }, "event");
}

// --- destroying ------------------------------------------------------------------

Scene* Scene::Of(const Object* target) {
    // A null target fails these casts and so has no scene, as does an object of another kind;
    // callers then carry on in the scene they were called on.
    if (auto* object = dynamic_cast<const GameObject*>(target)) return &object->scene();
    if (auto* component = dynamic_cast<const Component*>(target)) return &component->gameObject().scene();
    if (auto* transform = dynamic_cast<const Transform*>(target)) return &transform->gameObject().scene();
    return nullptr;
}

// Queues the target by id and not by pointer, so it may be destroyed in another way before it is
// due. The hooks run later, in RunDestroys.
void Scene::Destroy(Object* target, float delay) {
    if (!target) return;
    // The request goes to the target's own scene, so that it waits in that scene's queue.
    if (Scene* own = Of(target); own && own != this) {
        own->Destroy(target, delay);
        return;
    }
    // A negative delay counts as 0. With the clock at 10.0 and a delay of 2 the target is due at
    // 12.0 and goes in the first RunDestroys at or after that time.
    pendingDestroys_.push_back(PendingDestroy{target->Id(), engine_.clock().timeAsDouble() + std::max(0.0f, delay)});
    if (auto* object = dynamic_cast<GameObject*>(target)) object->destroyPending_ = true;
}

// Runs OnDisable and OnDestroy before it returns. A Transform is passed on to its scene but
// matches neither cast below, so nothing is destroyed for it.
void Scene::DestroyImmediate(Object* target) {
    if (!target) return;
    if (Scene* own = Of(target); own && own != this) {
        own->DestroyImmediate(target);
        return;
    }
    DispatchScope dispatch(*this);
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        DestroyObjectNow(*object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        DestroyComponentNow(*component);
    }
}

void Scene::RunDestroys() {
    if (pendingDestroys_.empty()) return;
    DispatchScope dispatch(*this);
    const double now = engine_.clock().timeAsDouble();
    // The due ids are moved out before the first hook runs, since an OnDestroy may call Destroy
    // and grow pendingDestroys_. What it adds waits for the next RunDestroys, even without a
    // delay.
    std::vector<ObjectId> due;
    std::erase_if(pendingDestroys_, [&](const PendingDestroy& p) {
        if (p.due > now) return false;
        due.push_back(p.target);
        return true;
    });
    for (ObjectId id : due) {
        // An id queued twice, or destroyed in the meantime, resolves to none here and fails both
        // casts below.
        Object* target = Object::Resolve(id);
        if (Scene* own = Of(target); own && own != this) {
            own->DestroyImmediate(target);
            continue;
        }
        if (auto* object = dynamic_cast<GameObject*>(target))
            DestroyObjectNow(*object);
        else if (auto* component = dynamic_cast<Component*>(target))
            DestroyComponentNow(*component);
    }
}

void Scene::DestroyComponentNow(Component& c) {
    // A component of an object being destroyed goes with its object.
    if (c.destroying_ || c.gameObject().destroyed_) return;
    DispatchScope dispatch(*this);
    DestroyComponent(c);
}

void Scene::DestroyComponent(Component& c) {
    // OnDisable may itself destroy this component. The reference and the flag show that
    // afterwards, and OnDestroy does not run a second time.
    Ref<Component> ref(&c);
    DisableIfEnabled(c);
    if (!ref || c.destroying_) return;
    // Set before OnDestroy, so a request from inside that hook to destroy the same component is
    // turned away in DestroyComponentNow.
    c.destroying_ = true;
    c.gameObject().ComponentsChanged();
    engine_.scheduler().StopAllOf(c);
    engine_.scheduler().CancelInvokes(c);
    // OnDestroy answers Awake: a component whose object was at no time active goes without either
    // call.
    if (c.awoken_)
        Call(
            c, [&] { c.OnDestroy(); }, "OnDestroy");
    // It stays in its object's list, skipped by every look-up, until the memory goes.
    c.Retire();
    // The owner is noted, not the component. If two components of one object go, the owner is
    // listed twice, and the second turn in Release finds nothing left to take out.
    lostComponents_.push_back(&c.gameObject());
}

void Scene::DestroyObjectNow(GameObject& object) {
    if (object.destroyed_) return;
    DispatchScope dispatch(*this);
    DestroyTree(object);
}

// Takes the whole subtree through one step before the next begins: mark, disable, call OnDestroy,
// retire. Hooks anywhere in the tree thus run while the other objects of the tree still have their
// memory and their handles.
void Scene::DestroyTree(GameObject& object) {
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    // Marked before the first hook runs: look-ups then skip the tree, and CreateObject and
    // AttachComponent refuse to add to it.
    for (GameObject* o : tree) o->destroyed_ = true;
    for (GameObject* o : tree) {
        engine_.scheduler().StopAllOnObject(o->Id());
        for (std::size_t i = 0; i < o->components_.size(); ++i) DisableIfEnabled(*o->components_[i]);
    }
    for (GameObject* o : tree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // A component destroyed on its own earlier is still in the list until Release, but has
            // had its OnDestroy.
            if (c.destroying_) continue;
            c.destroying_ = true;
            o->ComponentsChanged();
            engine_.scheduler().StopAllOf(c);
            engine_.scheduler().CancelInvokes(c);
            if (c.awoken_)
                Call(
                    c, [&] { c.OnDestroy(); }, "OnDestroy");
        }
    }
    // The top alone is taken off its parent, which lives on; the links inside the tree go with its
    // memory.
    object.transform_.DetachFromParent();
    // Handles read as none from here on; the memory goes in Release.
    for (GameObject* o : tree) {
        for (auto& c : o->components_) c->Retire();
        o->transform_.Retire();
        o->Retire();
        doomedObjects_.push_back(o);
    }
}

void Scene::Release() {
    // The flag turns away a call that arrives while the destructors further down are running.
    if (releasing_ || (doomedObjects_.empty() && lostComponents_.empty())) return;
    releasing_ = true;
    // Components destroyed on their own leave their objects' lists (an object destroyed since
    // takes them along).
    std::vector<std::unique_ptr<Component>> components;
    for (GameObject* owner : std::exchange(lostComponents_, {})) {
        if (owner->destroyed_) continue;
        auto& list = owner->components_;
        // Stable, so the remaining components keep the order they were added in. Those being
        // destroyed end up behind `keep` and move to the local list, which is emptied after the
        // owners are consistent again.
        auto keep = std::stable_partition(list.begin(), list.end(), [](const auto& c) { return !c->destroying_; });
        std::move(keep, list.end(), std::back_inserter(components));
        list.erase(keep, list.end());
        // A departing component's classes cannot simply be taken out, since another component may
        // share them; both sets start empty and are filled from the components that stay.
        owner->classes_ = {};
        owner->hooks_ = 0;
        for (const auto& c : list) {
            owner->classes_.Add(c->GetClass().lineageSet());
            owner->hooks_ |= c->GetClass().hooks();
        }
        owner->ComponentsChanged();
    }
    std::vector<std::unique_ptr<GameObject>> objects;
    for (GameObject* o : std::exchange(doomedObjects_, {})) {
        // Must come while the object still exists, since it reads the tag and looks for the
        // object's pointer in that tag's list.
        Untag(*o);
        // Leaves a null in the slot, so the other objects keep their index; loops over objects_
        // have to test for it.
        objects.push_back(std::move(objects_[o->sceneSlot_]));
        ++freedSlots_;
    }
    // Every link between the doomed is plain and no destructor follows one, so the order does
    // not matter; components go before their objects.
    components.clear();
    for (auto& o : objects) o->components_.clear();
    objects.clear();
    releasing_ = false;
    // The list keeps creation order; empty slots are squeezed out once they are as many as the
    // objects, so a run of single destroys costs what it destroys.
    if (freedSlots_ > 0 && freedSlots_ >= objects_.size() - freedSlots_) CompactObjects();
}

// Changes the slot numbers but not the order of the objects, so the tag lists, sorted by slot,
// remain sorted.
void Scene::CompactObjects() {
    std::size_t out = 0;
    for (auto& o : objects_) {
        if (!o) continue;
        o->sceneSlot_ = out;
        // `out` does not pass the reading position, so no unread object is overwritten. Before the
        // first gap an object is moved onto itself, which a unique_ptr survives with its pointer
        // intact.
        objects_[out++] = std::move(o);
    }
    objects_.resize(out);
    freedSlots_ = 0;
}

void Scene::UnloadSceneObjects() {
    DispatchScope dispatch(*this);
    // RootObjects returns a list of its own, so the hooks may change objects_ during this walk.
    // The keep flag is read on roots alone; a child goes or stays with its root.
    for (GameObject* root : RootObjects())
        if (!root->keepAcrossLoads_) DestroyObjectNow(*root);
}

void Scene::DestroyEverything() {
    {
        DispatchScope dispatch(*this);
        for (GameObject* root : RootObjects()) DestroyObjectNow(*root);
    }
    // Emptied last, because the hooks that ran above may have queued more.
    pendingDestroys_.clear();
    pendingStarts_.clear();
}

void Scene::KeepAcrossLoads(GameObject& object) {
    // Marks the root, since UnloadSceneObjects looks at no other object: keeping one child keeps
    // its whole tree.
    object.transform_.root().gameObject().keepAcrossLoads_ = true;
}

// --- look-ups ----------------------------------------------------------------------

std::vector<GameObject*> Scene::RootObjects() const {
    // In creation order, with inactive roots included.
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && !o->transform_.parent()) roots.push_back(o.get());
    return roots;
}

// Text with a slash is a path that starts at a root; without one it is a name looked for at any
// depth, in creation order. Inactive objects are not found either way.
GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        std::size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        // "/Level/Door/Knob" gives the root name "Level" and the rest "Door/Knob". "/Level" leaves
        // the rest empty, which picks the root itself.
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (const auto& o : objects_) {
            // Roots may share a name, so when one lacks the rest of the path or the object found
            // is inactive, the next is tried.
            if (!o || o->destroyed_ || o->transform_.parent() || o->name_ != rootName) continue;
            Transform* t = rest.empty() ? &o->transform_ : o->transform_.Find(rest);
            if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
        }
        return nullptr;
    }
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name_ == nameOrPath) return o.get();
    return nullptr;
}

// Tags other than the default have lists of their own, so a search for one does not walk the whole
// scene. Those lists are kept in creation order, and both branches therefore give the earliest
// created active match.
GameObject* Scene::FindWithTag(std::string_view tag) const {
    if (tag != GameObject::kDefaultTag) {
        if (const auto* list = Tagged(tag))
            for (GameObject* o : *list)
                if (!o->destroyed_ && o->activeInHierarchy_) return o;
        return nullptr;
    }
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

// Takes the same two ways as FindWithTag, and the result is in creation order for both.
std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    if (tag != GameObject::kDefaultTag) {
        if (const auto* list = Tagged(tag))
            for (GameObject* o : *list)
                if (!o->destroyed_ && o->activeInHierarchy_) out.push_back(o);
        return out;
    }
    for (const auto& o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

const std::vector<GameObject*>* Scene::Tagged(std::string_view tag) const {
    for (const auto& [name, list] : tagged_)
        if (name == tag) return &list;
    return nullptr;
}

std::vector<GameObject*>* Scene::Tagged(std::string_view tag) {
    // Reuses the const search; the cast takes back only the const that as_const added.
    return const_cast<std::vector<GameObject*>*>(std::as_const(*this).Tagged(tag));
}

// Finds the list by the object's present tag, so it has to run before tag_ changes. It leaves tag_
// itself alone, and objects with the default tag are in no list.
void Scene::Untag(GameObject& object) {
    if (object.tag_ == GameObject::kDefaultTag) return;
    auto* list = Tagged(object.tag_);
    if (!list) return;
    if (auto it = std::find(list->begin(), list->end(), &object); it != list->end()) list->erase(it);
}

void Scene::Retag(GameObject& object, std::string tag) {
    if (object.tag_ == tag) return;
    Untag(object);
    object.tag_ = std::move(tag);
    if (object.tag_ == GameObject::kDefaultTag) return;
    auto* list = Tagged(object.tag_);
    if (!list) list = &tagged_.emplace_back(object.tag_, std::vector<GameObject*>{}).second;
    // Slots grow with creation and keep their order when the list is squeezed.
    auto at = std::upper_bound(list->begin(), list->end(), object.sceneSlot_,
                               [](std::size_t slot, const GameObject* o) { return slot < o->sceneSlot_; });
    // With objects of slots 2 and 7 in the list, one of slot 5 goes between them, although it may
    // have received the tag last.
    list->insert(at, &object);
}

// --- building from data ------------------------------------------------------------------

struct LoadContext::PathIndex {
    // The keys are views of the objects' own names, so no object may be renamed while the index is
    // in use. FinishCopy adds "(Clone)" only after the fixups have run.
    std::unordered_map<std::string_view, std::vector<GameObject*>> roots;  // in order, by name
    // Filled for one parent when a path first passes through it, so many references into a large
    // tree do not scan the same children again.
    std::unordered_map<const Transform*, std::unordered_map<std::string_view, Transform*>> children;

    // As Transform::Find: the first child of each name, level by level.
    Transform* Find(const Transform& from, std::string_view path) {
        const Transform* current = &from;
        while (!path.empty()) {
            std::size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
            // Doubled and trailing slashes give empty parts, which are passed over: "A//B/" reads
            // as "A/B".
            if (part.empty()) continue;
            auto [named, made] = children.try_emplace(current);
            if (made)
                for (Transform* child : current->children())
                    if (!child->gameObject().destroyed()) named->second.try_emplace(child->gameObject().name(), child);
            auto found = named->second.find(part);
            if (found == named->second.end()) return nullptr;
            current = found->second;
        }
        // A path of nothing but slashes does not leave `from`, and counts as not found.
        return current == &from ? nullptr : const_cast<Transform*>(current);
    }
};

GameObject* LoadContext::ResolvePath(std::string_view path) const {
    // BuildTree lists its root after building it, so a path looked up there before the fixups run
    // gets none.
    if (roots.empty()) return nullptr;
    if (path == "." || path.empty()) return roots.front();
    // The index takes the roots as they are at the first path that needs it, and a root listed
    // later would be missed; look-ups belong after the list is complete.
    if (!index) {
        index = std::make_shared<PathIndex>();
        for (GameObject* root : roots) index->roots[root->name()].push_back(root);
    }
    // With a single root the path leaves out the root's own name: "Body/Gun" starts at its child
    // Body. Otherwise the first part names one of the roots.
    if (singleRoot) {
        Transform* t = index->Find(roots.front()->transform(), path);
        return t ? &t->gameObject() : nullptr;
    }
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto named = index->roots.find(rootName);
    if (named == index->roots.end()) return nullptr;
    for (GameObject* root : named->second) {
        if (rest.empty()) return root;
        if (Transform* t = index->Find(root->transform(), rest)) return &t->gameObject();
    }
    return nullptr;
}

void LoadContext::Error(std::string_view field, std::string_view problem) const {
    Log::Error(fmt::format("In {}: {}: {}", where, field, problem));
}

// Writes what ResolvePath reads with a single root: "." for the root itself, child names for what
// lies below it. An object outside the tree has no path.
std::optional<std::string> SaveContext::PathOf(const GameObject& object) const {
    if (!root) return std::nullopt;
    if (&object == root) return std::string(".");
    std::vector<std::string_view> parts;
    // Climbs from the object, so the names come in from the bottom: for Knob in Door under the
    // root, parts is {Knob, Door}, and reading it backwards gives "Door/Knob". The root's own name
    // is not among them.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (&t->gameObject() == root) {
            std::string path;
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
                if (!path.empty()) path += '/';
                path += *it;
            }
            return path;
        }
        parts.push_back(t->gameObject().name());
    }
    return std::nullopt;
}

namespace codec_detail {

GameObject* ObjectFromSavedId(const Json& j) {
    // Accepts the [index, generation] pair that SaveObjectRef writes and gives none for another
    // shape. An id that no longer resolves gives none as well.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_unsigned() || !j[1].is_number_unsigned()) return nullptr;
    ObjectId id{j[0].get<std::uint32_t>(), j[1].get<std::uint32_t>()};
    return dynamic_cast<GameObject*>(Object::Resolve(id));
}

Json SaveObjectRef(const GameObject* object, SaveContext& ctx) {
    if (!object) return nullptr;
    // An object inside the copied tree is written as a path, so the copy refers to its own
    // counterpart and not to the original's part.
    if (auto path = ctx.PathOf(*object)) return Json{{"ref", *path}};
    // An object outside the tree is written by id, so original and copy refer to the same live
    // object.
    return Json{{"object", Json::array({object->Id().index, object->Id().generation})}};
}

}  // namespace codec_detail

namespace {

// Objects nested deeper than this in scene data are refused: building goes one call per level.
constexpr int kMaxObjectDepth = 128;
// Counts BuildObject calls, and a template instance uses one for its own record and one for the
// template's. A template that contains itself therefore stops at the limit instead of recursing
// without end.
int buildDepth = 0;  // main thread only

// Lowers the count again on whichever return BuildObject takes, exceptions included. A copied
// guard would lower it twice, so copying is ruled out.
struct DepthGuard {
    DepthGuard() { ++buildDepth; }
    ~DepthGuard() { --buildDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

// Makes one object with its components and children, running neither Awake nor OnEnable. A faulty
// member, component or child is reported and left out while the rest goes on. The caller must list
// the root in ctx, run the fixups and then see to RunCreation.
GameObject* Scene::BuildObject(const Json& node, Transform* parent, LoadContext& ctx) {
    if (!node.is_object()) {
        ctx.Error("object", "not an object record");
        return nullptr;
    }
    DepthGuard depth;
    // The outermost call counts as 1, so 128 levels are built and the 129th is refused together
    // with what it holds.
    if (buildDepth > kMaxObjectDepth) {
        ctx.Error(parent ? parent->gameObject().name() : std::string("object"),
                  fmt::format("children nested deeper than {} levels are left out", kMaxObjectDepth));
        return nullptr;
    }
    if (auto it = node.find("name"); it != node.end() && !it->is_string())
        ctx.Error("object", "\"name\" is not a text");
    // An instance of a template, with the instance's own name, pose and activity on top.
    GameObject* object = nullptr;
    if (auto it = node.find("template"); it != node.end() && !it->is_string())
        ctx.Error("object", "\"template\" is not a text; a plain object is made");
    if (auto it = node.find("template"); it != node.end() && it->is_string()) {
        auto source = ctx.resources ? ctx.resources->Load<Template>(it->get<std::string>()) : nullptr;
        if (!source) {
            ctx.Error(it->get<std::string>(), "no such template");
            return nullptr;
        }
        // The template gets a context of its own: its paths start at its own root, and its errors
        // name the template. It shares the resources, but neither roots nor fixups, with the
        // record that uses it.
        LoadContext inner{{}, true, ctx.resources, "template " + it->get<std::string>(), {}, {}};
        object = BuildObject(source->data(), parent, inner);
        if (!object) return nullptr;
        inner.roots.push_back(object);
        // Run before the instance's own members are applied, so the template is complete,
        // references included, when the rest of this function changes it.
        for (auto& fix : inner.fixups) fix();
    } else {
        auto name = node.find("name");
        object =
            CreateObject(name != node.end() && name->is_string() ? name->get<std::string>() : "GameObject", parent);
        if (!object) return nullptr;
    }
    if (auto it = node.find("name"); it != node.end() && it->is_string()) object->name_ = it->get<std::string>();
    // A member of the wrong type is left out with a line naming it, as a name or a class is.
    auto wrongType = [&](const char* member, const char* expected) {
        ctx.Error(object->name_, fmt::format("\"{}\" is not {}; it is left out", member, expected));
    };
    // Goes through Retag and not straight to tag_, or the object would be missing from its tag's
    // list.
    if (auto it = node.find("tag"); it != node.end()) {
        if (it->is_string())
            Retag(*object, it->get<std::string>());
        else
            wrongType("tag", "a text");
    }
    if (auto it = node.find("layer"); it != node.end()) {
        if (it->is_number_integer())
            object->SetLayer(it->get<int>());
        else
            wrongType("layer", "a whole number");
    }
    if (auto it = node.find("active"); it != node.end()) {
        if (it->is_boolean()) {
            // Written directly and not through OnActiveChanged, so no hook runs on a half-built
            // object. It comes before "children" because a child takes over its parent's state
            // when it is created.
            object->activeSelf_ = it->get<bool>();
            object->activeInHierarchy_ = object->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
        } else {
            wrongType("active", "true or false");
        }
    }
    if (auto it = node.find("keepAcrossLoads"); it != node.end()) {
        if (it->is_boolean())
            object->keepAcrossLoads_ = it->get<bool>();
        else
            wrongType("keepAcrossLoads", "true or false");
    }
    Transform& t = object->transform_;
    LoadContext& c = ctx;
    // A missing member leaves the value as it is, which for an instance is the one its template
    // gave it.
    if (auto it = node.find("position"); it != node.end() && !FieldCodec<Vector3>::Load(*it, t.localPosition_, c))
        ctx.Error(object->name_, "bad position");
    if (auto it = node.find("rotation"); it != node.end() && !FieldCodec<Quaternion>::Load(*it, t.localRotation_, c))
        ctx.Error(object->name_, "bad rotation");
    if (auto it = node.find("scale"); it != node.end() && !FieldCodec<Vector3>::Load(*it, t.localScale_, c))
        ctx.Error(object->name_, "bad scale");
    // Comes after the last direct write to the local pose, since those writes pass by the
    // transform's setters.
    t.ForgetWorldCopies();

    if (auto it = node.find("components"); it != node.end() && !it->is_array()) wrongType("components", "a list");
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (const auto& entry : *it) {
            if (!entry.is_object()) {
                ctx.Error(object->name_, "a component entry is not an object");
                continue;
            }
            auto classIt = entry.find("class");
            if (classIt == entry.end() || !classIt->is_string()) {
                ctx.Error(object->name_, "a component entry's \"class\" is not a text");
                continue;
            }
            const std::string& className = classIt->get_ref<const std::string&>();
            const ClassInfo* info = Registry::Instance().Find(className);
            if (!info || !info->CanCreate()) {
                ctx.Error(object->name_, fmt::format("unknown component class '{}'", className));
                continue;
            }
            // Attached without its lifecycle, so Awake later sees the enabled flag and the fields
            // set below. On an instance these components are added to those of the template.
            Component* component = AttachComponent(*object, info->Create(), false);
            if (auto e = entry.find("enabled"); e != entry.end()) {
                if (e->is_boolean())
                    component->enabled_ = e->get<bool>();
                else
                    ctx.Error(fmt::format("{}.{}", object->name_, className),
                              "\"enabled\" is not true or false; it is left out");
            }
            if (auto f = entry.find("fields"); f != entry.end() && !f->is_object())
                ctx.Error(fmt::format("{}.{}", object->name_, className),
                          "\"fields\" is not an object; they are left out");
            if (auto f = entry.find("fields"); f != entry.end() && f->is_object()) {
                for (const auto& [fieldName, value] : f->items()) {
                    // A field name the class does not know is reported and the other fields are
                    // still loaded.
                    const FieldInfo* field = info->FindField(fieldName);
                    if (!field) {
                        ctx.Error(fmt::format("{}.{}.{}", object->name_, className, fieldName), "no such field");
                        continue;
                    }
                    if (!field->load(*component, value, ctx))
                        ctx.Error(fmt::format("{}.{}.{}", object->name_, className, fieldName), "value does not fit");
                }
            }
        }
    }
    if (auto it = node.find("children"); it != node.end()) {
        if (it->is_array()) {
            // The result is not needed: a child that cannot be built has been reported, and its
            // siblings are built all the same.
            for (const auto& child : *it) BuildObject(child, &t, ctx);
        } else {
            wrongType("children", "a list");
        }
    }
    return object;
}

GameObject* Scene::BuildTree(const Json& node, Transform* parent, std::string_view where, bool singleRoot) {
    LoadContext ctx{{}, singleRoot, &engine_.resources(), std::string(where), {}, {}};
    GameObject* root = BuildObject(node, parent, ctx);
    if (!root) return nullptr;
    // Must precede the fixups, because ResolvePath answers none while the list of roots is empty.
    ctx.roots.push_back(root);
    for (auto& fix : ctx.fixups) fix();
    return root;
}

std::vector<GameObject*> Scene::Build(const Json& objects, std::string_view where) {
    LoadContext ctx{{}, false, &engine_.resources(), std::string(where), {}, {}};
    if (!objects.is_array()) {
        ctx.Error("objects", "not a list");
        return {};
    }
    // The top-level records are built before the first fixup runs, so a reference may name an
    // object that stands later in the list. A record that fails is left out of the roots.
    for (const auto& node : objects)
        if (GameObject* root = BuildObject(node, nullptr, ctx)) ctx.roots.push_back(root);
    for (auto& fix : ctx.fixups) fix();
    std::vector<GameObject*> roots = ctx.roots;
    RunCreation(roots);
    return roots;
}

// --- copies ------------------------------------------------------------------------

namespace {

// Writes an object in the form BuildObject reads. Its keep-across-loads mark is not written, so a
// copy starts without it.
Json SaveTree(const GameObject& object, SaveContext& ctx) {
    Json node = Json::object();
    node["name"] = object.name();
    node["tag"] = object.tag();
    node["layer"] = object.layer();
    node["active"] = object.activeSelf();
    const Transform& t = object.transform();
    node["position"] = FieldCodec<Vector3>::Save(t.localPosition(), ctx);
    node["rotation"] = FieldCodec<Quaternion>::Save(t.localRotation(), ctx);
    node["scale"] = FieldCodec<Vector3>::Save(t.localScale(), ctx);
    Json components = Json::array();
    for (const auto& c : object.components()) {
        if (!Object::Resolve(c->Id())) continue;  // destroyed, its memory not yet gone
        Json entry = Json::object();
        entry["class"] = c->ClassName();
        entry["enabled"] = c->enabled();
        Json fields = Json::object();
        // Just the fields its class lists are carried over; other members of the new component are
        // as Create made them.
        for (const FieldInfo* f : c->GetClass().AllFields()) fields[f->name] = f->save(*c, ctx);
        entry["fields"] = std::move(fields);
        components.push_back(std::move(entry));
    }
    node["components"] = std::move(components);
    Json children = Json::array();
    for (const Transform* child : t.children())
        if (!child->gameObject().destroyed()) children.push_back(SaveTree(child->gameObject(), ctx));
    node["children"] = std::move(children);
    return node;
}

}  // namespace

// The last steps shared by the Instantiate functions, in a fixed order: name, pose, preparation,
// then Awake and OnEnable. A null position or rotation keeps the pose from the data.
GameObject* Scene::FinishCopy(GameObject* root, const Vector3* position, const Quaternion* rotation,
                              const PrepareCopy& prepare) {
    if (!root) return nullptr;
    DispatchScope dispatch(*this);
    root->name_ += "(Clone)";
    if (position) root->transform_.SetPosition(*position);
    if (rotation) root->transform_.SetRotation(*rotation);
    Ref<GameObject> ref(root);
    // Runs before RunCreation, so values it sets on the built components are there when their
    // Awake reads them.
    if (prepare) {
        Guarded([&] { return fmt::format("the preparation of '{}'", root->name_); }, [&] { prepare(*root); }, "scene");
        // The preparation may destroy the copy, and then nothing is left to bring to life.
        if (!ref || root->destroyed_) return nullptr;
    }
    RunCreation({root});
    // Asked again through the reference, since an Awake or OnEnable may have destroyed the copy.
    return ref.Get();
}

GameObject* Scene::Instantiate(const Template& source, const Vector3& position, const Quaternion& rotation,
                               Transform* parent, const PrepareCopy& prepare) {
    return FinishCopy(BuildTree(source.data(), parent, "template " + source.path(), true), &position, &rotation,
                      prepare);
}

GameObject* Scene::Instantiate(const Template& source, Transform* parent, const PrepareCopy& prepare) {
    return FinishCopy(BuildTree(source.data(), parent, "template " + source.path(), true), nullptr, nullptr, prepare);
}

// Copies a live object by saving it to JSON and building that. Its activity is copied too, so an
// inactive original gives an inactive copy whose Awake waits until it is switched on.
GameObject* Scene::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent, const PrepareCopy& prepare) {
    SaveContext save{&original};
    Json data = SaveTree(original, save);
    return FinishCopy(BuildTree(data, parent, "copy of " + original.name(), true), &position, &rotation, prepare);
}

// Keeps the original's local pose: at (1, 0, 0) under its own parent, the copy sits at (1, 0, 0)
// under the parent given here.
GameObject* Scene::Instantiate(const GameObject& original, Transform* parent, const PrepareCopy& prepare) {
    SaveContext save{&original};
    Json data = SaveTree(original, save);
    return FinishCopy(BuildTree(data, parent, "copy of " + original.name(), true), nullptr, nullptr, prepare);
}

// Calls a method by name on the components of active objects whose class has it, disabled
// components included, and returns how many calls ran.
int Scene::CallOnAll(std::string_view method, const Args& args) {
    DispatchScope dispatch(*this);
    // Collected first: a receiver may create or destroy objects.
    std::vector<Ref<Component>> receivers;
    for (const auto& object : objects()) {
        if (object->destroyed_ || !object->activeInHierarchy()) continue;
        for (const auto& c : object->components())
            if (!c->destroying_ && c->GetClass().HasMethod(method)) receivers.emplace_back(c.get());
    }
    int ran = 0;
    for (const auto& ref : receivers) {
        Component* c = ref.Get();
        // Checked once more because an earlier receiver may have destroyed this one or switched
        // its object off.
        if (!c || c->destroying_ || !c->gameObject().activeInHierarchy()) continue;
        CallResult result = c->Call(method, args);
        if (result == CallResult::Ran) {
            ++ran;
        } else if (result == CallResult::ArgumentsDoNotFit) {
            Log::Error(fmt::format("Call '{}' to {} on '{}': the method takes other arguments", method, c->ClassName(),
                                   c->name()));
        }
    }
    return ran;
}

}  // namespace grell
