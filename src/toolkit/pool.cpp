/*
 * Hands scene objects out of per-template stocks, takes them back, and keeps a per-engine table
 * that finds pools by name. Spawn picks or adds the PoolOptions entry of the template, whose
 * Activate reuses a waiting object or makes one; Pool then lists it in _AllActive and numbers the
 * hand-out. A return runs through ReturnFrom, which undoes this. A handed-out object is thus held
 * in the entry's active list, in _AllActive and in spawnOf_, and these have to change together.
 * Awake registers the pool before stocking it, and OnDestroy drops the handles before the name is
 * released.
 */
#include "toolkit/pool.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/registry.h"

namespace grell {

namespace {

constexpr std::string_view kEmptyPrefab = "Prefab in pool empty! Please check references.";

// Packs the id into one map key, index in the upper half and generation in the lower: index 2 with
// generation 5 gives 0x200000005.
std::uint64_t KeyOf(const Object& object) {
    const ObjectId id = object.Id();
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

bool Holds(const std::vector<Ref<GameObject>>& list, const GameObject& obj) {
    return std::any_of(list.begin(), list.end(), [&](const Ref<GameObject>& r) { return r.Get() == &obj; });
}

// Removes the first match and keeps the order of the rest, which _AllActive needs for its
// indexing. An object that is not listed changes nothing.
void Erase(std::vector<Ref<GameObject>>& list, const GameObject& obj) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Ref<GameObject>& r) { return r.Get() == &obj; });
    if (it != list.end()) list.erase(it);
}

void DestroyObject(GameObject* obj) {
    if (obj) Destroy(obj);
}

}  // namespace

// A string under "name" in the template data wins over the template's own name. Null gives an
// empty string, so log messages can pass prefab.get() unchecked.
std::string TemplateName(const Template* prefab) {
    if (!prefab) return "";
    if (auto it = prefab->data().find("name"); it != prefab->data().end() && it->is_string())
        return it->get<std::string>();
    return prefab->name();
}

// --- PoolOptions -------------------------------------------------------------------

bool PoolOptions::HoldsActive(const GameObject& obj) const {
    return Holds(active, obj);
}

void PoolOptions::DropDestroyed() {
    auto gone = [](const Ref<GameObject>& r) { return r.IsNone(); };
    std::erase_if(active, gone);
    std::erase_if(inactive, gone);
}

// The suffix comes from index + 1, so the first instance gets PadInt(1, 3). Nothing here lowers
// index, so numbers are not used again after instances are destroyed.
void PoolOptions::Rename(GameObject& instance) {
    instance.SetName(instance.name() + PadInt(index + 1, 3));
    ++index;
}

// Does not look at limit or maxCount: the stock is as large as preLoad asks. The object is
// switched off before it joins the waiting list.
GameObject* PoolOptions::PreLoad(const std::shared_ptr<Template>& source, const Vector3& position,
                                 const Quaternion& rotation) {
    if (!source) {
        Log::Warning(kEmptyPrefab);
        return nullptr;
    }
    GameObject* obj = Instantiate(*source, position, rotation);
    if (!obj) return nullptr;
    Rename(*obj);
    obj->SetActive(false);
    inactive.push_back(obj);
    return obj;
}

GameObject* PoolOptions::Activate(const Vector3& pos, const Quaternion& rot) {
    // Destroyed objects must leave the lists first, or they would count against maxCount and the
    // front of inactive could be a dead handle.
    DropDestroyed();
    GameObject* obj = nullptr;
    // The limit matters only when a new object would have to be made. With maxCount 6, six active
    // and none waiting, the result is null; with one waiting, that one is handed out.
    if (!inactive.empty()) {
        obj = inactive.front().Get();
        inactive.erase(inactive.begin());
    } else if (limit && static_cast<int>(active.size()) >= maxCount) {
        return nullptr;
    } else {
        if (!prefab) {
            Log::Warning(kEmptyPrefab);
            return nullptr;
        }
        obj = Instantiate(*prefab, pos, rot);
        if (!obj) return nullptr;
        Rename(*obj);
    }
    // Placed before it is activated, so that it does not become active at its old position and
    // OnSpawn handlers find it already in place.
    obj->transform().SetPosition(pos);
    obj->transform().SetRotation(rot);
    active.push_back(obj);
    obj->SetActive(true);
    obj->BroadcastMessage("OnSpawn", SendOptions::DontRequireReceiver);
    return obj;
}

// The lists change before the broadcast, so an OnDespawn handler that calls Despawn on the same
// object finds it no longer active, and nothing happens twice. The object is switched off last, so
// handlers still run on an active one.
void PoolOptions::Deactivate(GameObject& obj) {
    Erase(active, obj);
    inactive.push_back(&obj);
    obj.BroadcastMessage("OnDespawn", SendOptions::DontRequireReceiver);
    obj.SetActive(false);
}

// Forgets the handles only; the objects themselves are not destroyed here.
void PoolOptions::ClearUp() {
    active.clear();
    inactive.clear();
}

void PoolOptions::ClearUpUnused(bool limitToPreLoad) {
    DropDestroyed();
    if (!limitToPreLoad) {
        for (auto& r : inactive) DestroyObject(r.Get());
        inactive.clear();
        return;
    }
    // A negative preLoad has to become 0 before the cast, or it would turn into a huge size and
    // nothing would be destroyed. With preLoad 4 and seven waiting, the three returned last go;
    // active objects are not counted.
    const auto keep = static_cast<std::size_t>(std::max(preLoad, 0));
    while (inactive.size() > keep) {
        DestroyObject(inactive.back().Get());
        inactive.pop_back();
    }
}

// Touches waiting objects only. Asking for 5 with 3 waiting logs a warning and destroys all 3;
// this check also keeps the loop below from popping an empty list. Zero or a negative count
// destroys nothing.
void PoolOptions::DestroyCount(int count) {
    DropDestroyed();
    const int available = static_cast<int>(inactive.size());
    if (count > available) {
        Log::Warning(
            fmt::format("Destroy Count value: {} is greater than inactive Count: {}. Destroying all available "
                        "inactive objects of type: {}. Use ClearUpUnused(false) instead to achieve the same.",
                        count, available, TemplateName(prefab.get())));
        ClearUpUnused(false);
        return;
    }
    for (int i = 0; i < count; ++i) {
        DestroyObject(inactive.back().Get());
        inactive.pop_back();
    }
}

bool FieldCodec<PoolOptions>::Load(const Json& j, PoolOptions& out, LoadContext& ctx) {
    if (!j.is_object()) return false;
    // Filled aside and moved over at the end, so a field that fails to load leaves `out` as it
    // was. Absent keys keep their defaults.
    PoolOptions options;
    if (auto it = j.find("prefab");
        it != j.end() && !FieldCodec<std::shared_ptr<Template>>::Load(*it, options.prefab, ctx))
        return false;
    if (auto it = j.find("preLoad"); it != j.end() && !FieldCodec<int>::Load(*it, options.preLoad, ctx)) return false;
    if (auto it = j.find("limit"); it != j.end() && !FieldCodec<bool>::Load(*it, options.limit, ctx)) return false;
    if (auto it = j.find("maxCount"); it != j.end() && !FieldCodec<int>::Load(*it, options.maxCount, ctx)) return false;
    out = std::move(options);
    return true;
}

// Only the settings are written; the object lists and the running number are runtime state.
Json FieldCodec<PoolOptions>::Save(const PoolOptions& v, SaveContext& ctx) {
    return Json{{"prefab", FieldCodec<std::shared_ptr<Template>>::Save(v.prefab, ctx)},
                {"preLoad", v.preLoad},
                {"limit", v.limit},
                {"maxCount", v.maxCount}};
}

// --- Pool ----------------------------------------------------------------------------

GRELL_REGISTER(Pool, Component) {
    b.Field("_PoolOptions", &Pool::_PoolOptions);
}

// The container must be set before PreloadAll, which parents the stock to it. If the name is
// already taken, Add logs an error, yet this pool still fills itself and can be used through a
// direct pointer.
void Pool::Awake() {
    PoolManager::Add(*this);
    container = &transform();
    PreloadAll();
}

// Counts active and waiting objects together, so a repeated call only fills the gap: preLoad 4
// with one active and one waiting makes two more. The break is vital, because a failed attempt
// does not raise totalCount and the loop would never end.
void Pool::PreloadAll() {
    for (auto& entry : _PoolOptions) {
        while (entry.totalCount() < entry.preLoad) {
            GameObject* obj = entry.PreLoad(entry.prefab, Vec3::Zero, Quat::Identity());
            if (!obj) break;  // an empty template slot (warned) or a template that could not be made
            obj->transform().SetParent(container.Get());
        }
    }
}

void Pool::OnDestroy() {
    _AllActive.clear();
    for (auto& entry : _PoolOptions) entry.ClearUp();
    spawnOf_.clear();
    PoolManager::Remove(*this);
}

GameObject* Pool::operator[](int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return _AllActive[static_cast<std::size_t>(index)].Get();
}

// Brings back an instance that was moved under another parent while in use. Without a live
// container the parent is left alone.
void Pool::ReturnToContainer(GameObject& instance) {
    Transform* home = container.Get();
    if (home && instance.transform().parent() != home) instance.transform().SetParent(home);
}

GameObject* Pool::Spawn(const std::shared_ptr<Template>& prefab, const Vector3& position, const Quaternion& rotation) {
    // Entries match by template pointer, not by name. An unknown template gets an entry with
    // default settings: no preloading and no limit.
    auto entry = std::find_if(_PoolOptions.begin(), _PoolOptions.end(),
                              [&](const PoolOptions& o) { return o.prefab == prefab; });
    if (entry == _PoolOptions.end()) {
        Log::Info("Prefab not found: " + TemplateName(prefab.get()) + " added to Pool " + name());
        PoolOptions added;
        added.prefab = prefab;
        _PoolOptions.push_back(std::move(added));
        // push_back may have moved the entries, so the old iterator can no longer be used.
        entry = std::prev(_PoolOptions.end());
    }
    GameObject* obj = entry->Activate(position, rotation);
    if (!obj) return nullptr;
    // Activate has already sent OnSpawn by now, so during that message the object is neither in
    // _AllActive nor numbered.
    _AllActive.push_back(obj);
    ReturnToContainer(*obj);
    // Numbers start at 1, which leaves 0 free for SpawnOf to mean "not handed out".
    spawnOf_[KeyOf(*obj)] = ++spawnCounter_;
    return obj;
}

void Pool::DropFromAllActive(const GameObject& instance) {
    Erase(_AllActive, instance);
    spawnOf_.erase(KeyOf(instance));
}

void Pool::ReturnFrom(PoolOptions& entry, GameObject& instance) {
    ReturnToContainer(instance);
    entry.Deactivate(instance);
    DropFromAllActive(instance);
}

// An object that is foreign to this pool or already returned matches no entry and is left
// untouched.
void Pool::Despawn(GameObject* instance) {
    if (!instance) return;
    for (auto& entry : _PoolOptions) {
        if (entry.HoldsActive(*instance)) {
            ReturnFrom(entry, *instance);
            return;
        }
    }
}

std::uint64_t Pool::SpawnOf(const GameObject& instance) const {
    auto it = spawnOf_.find(KeyOf(instance));
    return it == spawnOf_.end() ? 0 : it->second;
}

// Notes the hand-out number now, to be compared when the time is up. If the object leaves as
// number 7, is returned early and goes out again as 9, the old timer sees 9 instead of 7 and does
// nothing.
void Pool::Despawn(GameObject* instance, float time) {
    if (!instance) return;
    StartRoutine(DespawnInTime(PoolTimeObject{instance, time, SpawnOf(*instance)}));
}

Routine Pool::DespawnInTime(PoolTimeObject timeObject) {
    co_await WaitSeconds{timeObject.time};
    GameObject* instance = timeObject.instance.Get();
    // Returned and handed out again meanwhile: this return belonged to the earlier hand-out.
    if (!instance || SpawnOf(*instance) != timeObject.spawn) co_return;
    // An object that was not handed out passes the check above with 0 on both sides, but then no
    // entry holds it as active.
    for (auto& entry : _PoolOptions) {
        if (entry.HoldsActive(*instance)) ReturnFrom(entry, *instance);
    }
}

void Pool::DestroyUnused(bool limitToPreLoad) {
    for (auto& entry : _PoolOptions) entry.ClearUpUnused(limitToPreLoad);
}

void Pool::DestroyPrefabCount(const std::shared_ptr<Template>& prefab, int count) {
    for (auto& entry : _PoolOptions) {
        if (entry.prefab == prefab) {
            entry.DestroyCount(count);
            return;
        }
    }
    Log::Error("Prefab to destroy count of Pool " + name() + " not found: " + TemplateName(prefab.get()));
}

// --- PoolManager ---------------------------------------------------------------------

GRELL_REGISTER(PoolManager, Component) {}

namespace {

// The pools of one engine by name.
struct PoolRegistry {
    PoolManager::PoolMap pools;
};

}  // namespace

PoolManager::PoolMap& PoolManager::Registry() {
    return EngineLocal<PoolRegistry>::Current().pools;
}

// For calls that come from a component: its own engine need not be the one currently in use.
PoolManager::PoolMap& PoolManager::RegistryOf(Engine& engine) {
    return EngineLocal<PoolRegistry>::Of(engine).pools;
}

// Drops dead entries before returning. The result refers to the live table, so later registrations
// and removals show through it.
const PoolManager::PoolMap& PoolManager::Pools() {
    std::erase_if(Registry(), [](const auto& item) { return item.second.IsNone(); });
    return Registry();
}

// Erases a dead entry on the way, which frees the name for a new pool. Iterators into the table
// may therefore not be valid after this call.
Pool* PoolManager::Live(std::string_view poolName) {
    auto& pools = Registry();
    auto it = pools.find(poolName);
    if (it == pools.end()) return nullptr;
    Pool* pool = it->second.Get();
    if (!pool) pools.erase(it);
    return pool;
}

void PoolManager::Add(Pool& pool) {
    const std::string& poolName = pool.gameObject().name();
    // Must come before Live and Registry, which answer for the current engine; the scope makes
    // that the pool's own.
    Engine::Scope scope(pool.engine());
    if (Live(poolName)) {
        Log::Error("Pool Manager already contains Pool: " + poolName);
        return;
    }
    Registry()[poolName] = &pool;
}

// Searches by id, not by name, so a renamed pool is still found and a pool refused as a duplicate
// does not remove the one holding the name.
void PoolManager::Remove(const Pool& pool) {
    auto& pools = RegistryOf(pool.engine());
    for (auto it = pools.begin(); it != pools.end(); ++it) {
        if (it->second.Id() == pool.Id()) {
            pools.erase(it);
            return;
        }
    }
}

void PoolManager::CreatePool(const std::string& poolName, const std::shared_ptr<Template>& prefab, int preLoad,
                             bool limit, int maxCount) {
    if (Live(poolName)) {
        Log::Error("Pool Manager already contains Pool: " + poolName);
        return;
    }
    // The holder needs its name before the component is added, since registration reads it. Awake
    // has no entries to stock at that point, hence the explicit PreloadAll once the entry is in
    // place.
    GameObject* holder = Engine::Current().scene().CreateObject(poolName);
    Pool* pool = holder->AddComponent<Pool>();
    if (!pool) return;
    PoolOptions entry;
    entry.prefab = prefab;
    entry.preLoad = preLoad;
    entry.limit = limit;
    entry.maxCount = maxCount;
    pool->_PoolOptions.push_back(std::move(entry));
    pool->PreloadAll();
}

bool PoolManager::ContainsPool(std::string_view poolName) {
    return Live(poolName) != nullptr;
}

Pool* PoolManager::GetPool(std::string_view poolName) {
    Pool* pool = Live(poolName);
    if (!pool) Log::Error(fmt::format("Pool Manager couldn't find Pool to return: {}", poolName));
    return pool;
}

void PoolManager::DeactivateAllInstances(std::string_view poolName) {
    Pool* pool = Live(poolName);
    if (!pool) {
        Log::Error(fmt::format("Pool Manager couldn't find Pool to deactive instances: {}", poolName));
        return;
    }
    for (auto& entry : pool->_PoolOptions) {
        entry.DropDestroyed();
        const auto handedOut = entry.active;  // Despawn changes the list
        for (const auto& r : handedOut) pool->Despawn(r.Get());
    }
}

void PoolManager::DestroyPool(std::string_view poolName) {
    Pool* pool = Live(poolName);
    if (!pool) {
        Log::Error(fmt::format("Pool Manager couldn't find Pool to destroy: {}", poolName));
        return;
    }
    Destroy(&pool->gameObject());
    Registry().erase(Registry().find(poolName));
}

void PoolManager::DestroyAllPools() {
    for (const auto& [poolName, ref] : Registry()) {
        if (Pool* pool = ref.Get()) Destroy(&pool->gameObject());
    }
    Registry().clear();
}

void PoolManager::DestroyAllInactive(bool limitToPreLoad) {
    const auto pools = Pools();  // a copy: destroying may not change it, but stay safe
    for (const auto& [poolName, ref] : pools) {
        if (Pool* pool = ref.Get()) pool->DestroyUnused(limitToPreLoad);
    }
}

// Only the names go; the pools and their objects are not destroyed here.
void PoolManager::OnDestroy() {
    RegistryOf(engine()).clear();
}

}  // namespace grell
