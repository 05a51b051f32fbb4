#include "platform/core/scene.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {
namespace {

enum HookIndex { kUpdate, kFixed, kLate, kGui };
constexpr Hook kHookOf[4] = {kHookUpdate, kHookFixedUpdate, kHookLateUpdate, kHookGui};

// Pre-order list of an object and its descendants.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (std::size_t i = 0; i < root.transform().children().size(); ++i)
        CollectTree(root.transform().children()[i]->gameObject(), out);
}

}  // namespace

template <class T>
void Scene::Call(Component& c, T&& fn, const char* hookName) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Exception(fmt::format("{} (in {}.{} on '{}')", e.what(), c.ClassName(), hookName, c.name()));
    } catch (...) {
        Log::Exception(fmt::format("unknown error (in {}.{} on '{}')", c.ClassName(), hookName, c.name()));
    }
}

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() {
    DestroyEverything();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* object = objects_.back().get();
    if (parent) {
        object->transform_.parent_ = parent;
        parent->children_.push_back(&object->transform_);
        object->activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    }
    return object;
}

// --- lifecycle -----------------------------------------------------------------

void Scene::Awaken(Component& c) {
    if (c.awoken_ || c.destroying_ || !c.gameObject().activeInHierarchy()) return;
    c.awoken_ = true;
    Call(
        c, [&] { c.Awake(); }, "Awake");
}

void Scene::EnableIfReady(Component& c) {
    if (!c.awoken_ || c.destroying_ || c.enableCalled_ || !c.enabled_ || !c.gameObject().activeInHierarchy()) return;
    c.enableCalled_ = true;
    AddToHooks(c);
    if (!c.started_) pendingStarts_.emplace_back(&c);
    Call(
        c, [&] { c.OnEnable(); }, "OnEnable");
}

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
        if (!info.Has(kHookOf[h]) || c.hookSlots_[h] >= 0) continue;
        c.hookSlots_[h] = static_cast<int>(hooks_[h].items.size());
        hooks_[h].items.push_back(&c);
    }
}

void Scene::RemoveFromHooks(Component& c) {
    for (int h = 0; h < 4; ++h) {
        if (c.hookSlots_[h] < 0) continue;
        hooks_[h].items[static_cast<std::size_t>(c.hookSlots_[h])] = nullptr;
        hooks_[h].dirty = true;
        c.hookSlots_[h] = -1;
    }
}

void Scene::RunCreation(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> all;
    for (GameObject* root : roots) CollectTree(*root, all);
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
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    std::vector<Ref<GameObject>> activated, deactivated;
    for (GameObject* o : tree) {
        Transform* parent = o->transform_.parent();
        bool now = o->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
        if (now == o->activeInHierarchy_) continue;
        o->activeInHierarchy_ = now;
        (now ? activated : deactivated).emplace_back(o);
    }
    for (const auto& ref : deactivated) {
        GameObject* o = ref.Get();
        if (!o) continue;
        engine_.scheduler().StopAllOnObject(o->Id());
        for (std::size_t i = 0; i < o->components_.size(); ++i) DisableIfEnabled(*o->components_[i]);
    }
    std::vector<Ref<Component>> components;
    for (const auto& ref : activated)
        if (GameObject* o = ref.Get())
            for (const auto& c : o->components_) components.emplace_back(c.get());
    for (const auto& ref : components)
        if (Component* c = ref.Get()) Awaken(*c);
    for (const auto& ref : components)
        if (Component* c = ref.Get(); c && c->gameObject().activeInHierarchy_) EnableIfReady(*c);
}

void Scene::OnEnabledChanged(Component& c) {
    if (c.enabled_) {
        Awaken(c);
        EnableIfReady(c);
    } else {
        DisableIfEnabled(c);
    }
}

Component* Scene::AttachComponent(GameObject& object, std::unique_ptr<Component> component, bool runLifecycle) {
    component->gameObject_ = &object;
    Component* c = component.get();
    object.components_.push_back(std::move(component));
    if (runLifecycle) {
        Ref<Component> ref(c);
        Awaken(*c);
        if (ref) EnableIfReady(*c);
        return ref.Get();
    }
    return c;
}

// --- frame steps -----------------------------------------------------------------

void Scene::RunPendingStarts() {
    if (pendingStarts_.empty()) return;
    auto batch = std::move(pendingStarts_);
    pendingStarts_.clear();
    for (const auto& ref : batch) {
        Component* c = ref.Get();
        if (!c || c->started_ || !c->enableCalled_ || c->destroying_) continue;
        c->started_ = true;
        Call(
            *c, [&] { c->Start(); }, "Start");
    }
}

void Scene::RunList(HookList& list, void (Component::*hook)(), const char* hookName) {
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        if (!c || !c->started_) continue;
        Call(
            *c, [&] { (c->*hook)(); }, hookName);
    }
    if (!list.dirty) return;
    const int h = static_cast<int>(&list - hooks_);
    std::size_t out = 0;
    for (Component* c : list.items) {
        if (!c) continue;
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
    std::vector<Ref<Component>> targets;
    for (const auto& object : objects_) {
        if (object->destroyed_ || !object->activeInHierarchy_) continue;
        for (const auto& c : object->components_)
            if (!c->destroying_ && c->awoken_ && c->GetClass().Has(static_cast<Hook>(hook)))
                targets.emplace_back(c.get());
    }
    for (const auto& ref : targets)
        if (Component* c = ref.Get())
            Call(
                *c, [&] { call(*c); }, "event");
}

// --- destroying ------------------------------------------------------------------

void Scene::Destroy(Object* target, float delay) {
    if (!target) return;
    pendingDestroys_.push_back(PendingDestroy{target->Id(), engine_.clock().timeAsDouble() + std::max(0.0f, delay)});
    if (auto* object = dynamic_cast<GameObject*>(target)) object->destroyPending_ = true;
}

void Scene::DestroyImmediate(Object* target) {
    if (!target) return;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        DestroyObjectNow(*object);
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        DestroyComponentNow(*component);
    }
    Sweep();
}

void Scene::RunDestroys() {
    const double now = engine_.clock().timeAsDouble();
    std::vector<ObjectId> due;
    std::erase_if(pendingDestroys_, [&](const PendingDestroy& p) {
        if (p.due > now) return false;
        due.push_back(p.target);
        return true;
    });
    for (ObjectId id : due) {
        Object* target = Object::Resolve(id);
        if (auto* object = dynamic_cast<GameObject*>(target))
            DestroyObjectNow(*object);
        else if (auto* component = dynamic_cast<Component*>(target))
            DestroyComponentNow(*component);
    }
    Sweep();
}

void Scene::DestroyComponentNow(Component& c) {
    // A component of an object being destroyed goes with its object.
    if (c.destroying_ || c.gameObject().destroyed_) return;
    ++destroyDepth_;
    DestroyComponent(c);
    --destroyDepth_;
}

void Scene::DestroyComponent(Component& c) {
    Ref<Component> ref(&c);
    DisableIfEnabled(c);
    if (!ref) return;
    c.destroying_ = true;
    engine_.scheduler().StopAllOf(c);
    engine_.scheduler().CancelInvokes(c);
    if (c.awoken_)
        Call(
            c, [&] { c.OnDestroy(); }, "OnDestroy");
    GameObject& owner = c.gameObject();
    auto it =
        std::find_if(owner.components_.begin(), owner.components_.end(), [&](const auto& p) { return p.get() == &c; });
    if (it == owner.components_.end()) return;
    std::unique_ptr<Component> doomed = std::move(*it);
    owner.components_.erase(it);
    doomed->Retire();
}

void Scene::DestroyObjectNow(GameObject& object) {
    if (object.destroyed_) return;
    ++destroyDepth_;
    DestroyTree(object);
    --destroyDepth_;
}

void Scene::DestroyTree(GameObject& object) {
    std::vector<GameObject*> tree;
    CollectTree(object, tree);
    for (GameObject* o : tree) o->destroyed_ = true;
    for (GameObject* o : tree) {
        engine_.scheduler().StopAllOnObject(o->Id());
        for (std::size_t i = 0; i < o->components_.size(); ++i) DisableIfEnabled(*o->components_[i]);
    }
    for (GameObject* o : tree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroying_) continue;
            c.destroying_ = true;
            engine_.scheduler().StopAllOf(c);
            engine_.scheduler().CancelInvokes(c);
            if (c.awoken_)
                Call(
                    c, [&] { c.OnDestroy(); }, "OnDestroy");
        }
    }
    object.transform_.DetachFromParent();
    // Handles read as none from here on; the memory goes in Sweep.
    for (GameObject* o : tree) {
        for (auto& c : o->components_) c->Retire();
        o->transform_.Retire();
        o->Retire();
    }
    sweepNeeded_ = true;
}

void Scene::Sweep() {
    // A destroy step may destroy other objects at once; the memory goes when the outermost is done.
    if (!sweepNeeded_ || destroyDepth_ > 0) return;
    sweepNeeded_ = false;
    // Components are torn down before their objects, children before parents do not matter:
    // every link between them is plain and no destructor follows one.
    std::vector<std::unique_ptr<GameObject>> doomed;
    auto keep = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return !o->destroyed_; });
    std::move(keep, objects_.end(), std::back_inserter(doomed));
    objects_.erase(keep, objects_.end());
    for (auto& o : doomed) o->components_.clear();
}

void Scene::UnloadSceneObjects() {
    for (GameObject* root : RootObjects())
        if (!root->keepAcrossLoads_) DestroyObjectNow(*root);
    Sweep();
}

void Scene::DestroyEverything() {
    for (GameObject* root : RootObjects()) DestroyObjectNow(*root);
    Sweep();
    pendingDestroys_.clear();
    pendingStarts_.clear();
}

void Scene::KeepAcrossLoads(GameObject& object) {
    object.transform_.root().gameObject().keepAcrossLoads_ = true;
}

// --- look-ups ----------------------------------------------------------------------

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->transform_.parent()) roots.push_back(o.get());
    return roots;
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        while (!path.empty() && path.front() == '/') path.remove_prefix(1);
        std::size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (const auto& o : objects_) {
            if (o->destroyed_ || o->transform_.parent() || o->name_ != rootName) continue;
            Transform* t = rest.empty() ? &o->transform_ : o->transform_.Find(rest);
            if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
        }
        return nullptr;
    }
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->name_ == nameOrPath) return o.get();
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// --- building from data ------------------------------------------------------------------

GameObject* LoadContext::ResolvePath(std::string_view path) const {
    if (roots.empty()) return nullptr;
    if (path == "." || path.empty()) return roots.front();
    if (singleRoot) {
        Transform* t = roots.front()->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* root : roots) {
        if (root->name() != rootName) continue;
        if (rest.empty()) return root;
        if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
    }
    return nullptr;
}

void LoadContext::Error(std::string_view field, std::string_view problem) const {
    Log::Error(fmt::format("In {}: {}: {}", where, field, problem));
}

std::optional<std::string> SaveContext::PathOf(const GameObject& object) const {
    if (!root) return std::nullopt;
    if (&object == root) return std::string(".");
    std::vector<std::string_view> parts;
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
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_unsigned() || !j[1].is_number_unsigned()) return nullptr;
    ObjectId id{j[0].get<std::uint32_t>(), j[1].get<std::uint32_t>()};
    return dynamic_cast<GameObject*>(Object::Resolve(id));
}

Json SaveObjectRef(const GameObject* object, SaveContext& ctx) {
    if (!object) return nullptr;
    if (auto path = ctx.PathOf(*object)) return Json{{"ref", *path}};
    return Json{{"object", Json::array({object->Id().index, object->Id().generation})}};
}

}  // namespace codec_detail

GameObject* Scene::BuildObject(const Json& node, Transform* parent, LoadContext& ctx) {
    if (!node.is_object()) {
        ctx.Error("object", "not an object record");
        return nullptr;
    }
    // An instance of a template, with the instance's own name, pose and activity on top.
    GameObject* object = nullptr;
    if (auto it = node.find("template"); it != node.end() && it->is_string()) {
        auto source = ctx.resources ? ctx.resources->Load<Template>(it->get<std::string>()) : nullptr;
        if (!source) {
            ctx.Error(it->get<std::string>(), "no such template");
            return nullptr;
        }
        LoadContext inner{{}, true, ctx.resources, "template " + it->get<std::string>(), {}};
        object = BuildObject(source->data(), parent, inner);
        if (!object) return nullptr;
        inner.roots.push_back(object);
        for (auto& fix : inner.fixups) fix();
    } else {
        object = CreateObject(node.value("name", std::string("GameObject")), parent);
    }
    if (auto it = node.find("name"); it != node.end() && it->is_string()) object->name_ = it->get<std::string>();
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) object->tag_ = it->get<std::string>();
    if (auto it = node.find("layer"); it != node.end() && it->is_number_integer()) object->SetLayer(it->get<int>());
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) {
        object->activeSelf_ = it->get<bool>();
        object->activeInHierarchy_ = object->activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    }
    if (auto it = node.find("keepAcrossLoads"); it != node.end() && it->is_boolean())
        object->keepAcrossLoads_ = it->get<bool>();
    Transform& t = object->transform_;
    LoadContext& c = ctx;
    if (auto it = node.find("position"); it != node.end() && !FieldCodec<Vector3>::Load(*it, t.localPosition_, c))
        ctx.Error(object->name_, "bad position");
    if (auto it = node.find("rotation"); it != node.end() && !FieldCodec<Quaternion>::Load(*it, t.localRotation_, c))
        ctx.Error(object->name_, "bad rotation");
    if (auto it = node.find("scale"); it != node.end() && !FieldCodec<Vector3>::Load(*it, t.localScale_, c))
        ctx.Error(object->name_, "bad scale");

    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (const auto& entry : *it) {
            std::string className = entry.value("class", std::string());
            const ClassInfo* info = Registry::Instance().Find(className);
            if (!info || !info->CanCreate()) {
                ctx.Error(object->name_, fmt::format("unknown component class '{}'", className));
                continue;
            }
            Component* component = AttachComponent(*object, info->Create(), false);
            if (auto e = entry.find("enabled"); e != entry.end() && e->is_boolean())
                component->enabled_ = e->get<bool>();
            if (auto f = entry.find("fields"); f != entry.end() && f->is_object()) {
                for (const auto& [fieldName, value] : f->items()) {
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
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const auto& child : *it) BuildObject(child, &t, ctx);
    }
    return object;
}

GameObject* Scene::BuildTree(const Json& node, Transform* parent, std::string_view where, bool singleRoot) {
    LoadContext ctx{{}, singleRoot, &engine_.resources(), std::string(where), {}};
    GameObject* root = BuildObject(node, parent, ctx);
    if (!root) return nullptr;
    ctx.roots.push_back(root);
    for (auto& fix : ctx.fixups) fix();
    return root;
}

std::vector<GameObject*> Scene::Build(const Json& objects, std::string_view where) {
    LoadContext ctx{{}, false, &engine_.resources(), std::string(where), {}};
    if (!objects.is_array()) {
        ctx.Error("objects", "not a list");
        return {};
    }
    for (const auto& node : objects)
        if (GameObject* root = BuildObject(node, nullptr, ctx)) ctx.roots.push_back(root);
    for (auto& fix : ctx.fixups) fix();
    std::vector<GameObject*> roots = ctx.roots;
    RunCreation(roots);
    return roots;
}

// --- copies ------------------------------------------------------------------------

namespace {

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
        Json entry = Json::object();
        entry["class"] = c->ClassName();
        entry["enabled"] = c->enabled();
        Json fields = Json::object();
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

GameObject* Scene::FinishCopy(GameObject* root, const Vector3* position, const Quaternion* rotation,
                              const PrepareCopy& prepare) {
    if (!root) return nullptr;
    root->name_ += "(Clone)";
    if (position) root->transform_.SetPosition(*position);
    if (rotation) root->transform_.SetRotation(*rotation);
    Ref<GameObject> ref(root);
    if (prepare) {
        try {
            prepare(*root);
        } catch (const std::exception& e) {
            Log::Exception(fmt::format("{} (in the preparation of '{}')", e.what(), root->name_));
        } catch (...) {
            Log::Exception(fmt::format("unknown error (in the preparation of '{}')", root->name_));
        }
        if (!ref || root->destroyed_) return nullptr;
    }
    RunCreation({root});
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

GameObject* Scene::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent, const PrepareCopy& prepare) {
    SaveContext save{&original};
    Json data = SaveTree(original, save);
    return FinishCopy(BuildTree(data, parent, "copy of " + original.name(), true), &position, &rotation, prepare);
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent, const PrepareCopy& prepare) {
    SaveContext save{&original};
    Json data = SaveTree(original, save);
    return FinishCopy(BuildTree(data, parent, "copy of " + original.name(), true), nullptr, nullptr, prepare);
}

}  // namespace grell
