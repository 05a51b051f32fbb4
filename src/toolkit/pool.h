#pragma once
// Named pools of reusable scene objects. A `Pool` sits on a scene object whose name is the pool's
// name; at creation it registers itself with the process-wide `PoolManager` and makes its stock of
// inactive objects from object templates. Code takes an object out with `Spawn` and gives it back
// with `Despawn` instead of creating and destroying objects. The match scenes use the pools
// "Monsters", "ProgressBars" and "Particles".
//
// Pooled objects hear "OnSpawn" after they are handed out and "OnDespawn" before they go back
// (sent to every component of the object and its children; no receiver required).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/routine.h"

namespace grell {

class Pool;

// One object template of a pool with its objects. Used only by `Pool`.
struct PoolOptions {
    std::vector<Ref<GameObject>> active;    // handed out
    std::vector<Ref<GameObject>> inactive;  // waiting, inactive; taken from the front, returned to the back
    std::shared_ptr<Template> prefab;
    int preLoad = 0;
    bool limit = false;
    int maxCount = 0;
    int index = 0;  // running number of the instances made so far

    int totalCount() const { return static_cast<int>(active.size() + inactive.size()); }

    // None when a limit is reached or nothing could be made.
    GameObject* Activate(const Vector3& pos, const Quaternion& rot);
    void Deactivate(GameObject& obj);
    GameObject* PreLoad(const std::shared_ptr<Template>& source, const Vector3& position, const Quaternion& rotation);
    void Rename(GameObject& instance);
    void ClearUp();
    void ClearUpUnused(bool limitToPreLoad);
    void DestroyCount(int count);

    bool HoldsActive(const GameObject& obj) const;
    // Forgets handles whose objects were destroyed from outside the pool.
    void DropDestroyed();
};

// Scene data: {"prefab": "Prefabs/Monster", "preLoad": 4, "limit": true, "maxCount": 6}.
template <>
struct FieldCodec<PoolOptions> {
    static bool Load(const Json& j, PoolOptions& out, LoadContext& ctx);
    static Json Save(const PoolOptions& v, SaveContext& ctx);
};

// The argument of a timed return. `spawn` is the hand-out the return belongs to: once the object
// has been returned and handed out again, the old timed return no longer applies.
struct PoolTimeObject {
    Ref<GameObject> instance;
    float time = 0;
    std::uint64_t spawn = 0;
};

class Pool : public Component {
    GRELL_COMPONENT(Pool)
public:
    Ref<Transform> container;
    std::vector<PoolOptions> _PoolOptions;
    std::vector<Ref<GameObject>> _AllActive;

    GameObject* Spawn(const std::shared_ptr<Template>& prefab, const Vector3& position, const Quaternion& rotation);
    void Despawn(GameObject* instance);
    void Despawn(GameObject* instance, float time);
    void DestroyUnused(bool limitToPreLoad);
    void DestroyPrefabCount(const std::shared_ptr<Template>& prefab, int count);

    // The handed-out objects in the order they were handed out.
    GameObject* operator[](int index) const;
    int Count() const { return static_cast<int>(_AllActive.size()); }

    // Used by PoolManager::CreatePool after the pool has registered itself.
    void PreloadAll();

    void Awake() override;
    void OnDestroy() override;

private:
    Routine DespawnInTime(PoolTimeObject timeObject);
    void ReturnToContainer(GameObject& instance);
    void ReturnFrom(PoolOptions& entry, GameObject& instance);
    void DropFromAllActive(const GameObject& instance);
    std::uint64_t SpawnOf(const GameObject& instance) const;

    // The hand-out number of every object now handed out (key: object id).
    std::map<std::uint64_t, std::uint64_t> spawnOf_;
    std::uint64_t spawnCounter_ = 0;
};

// The registry of pools by name. Its state is one per engine (platform/core/engine_local.h): the
// static calls answer for the engine in use, and a pool registers with its own engine's. A
// PoolManager component in a scene empties its engine's registry when that component is destroyed
// (scene unload).
class PoolManager : public Component {
    GRELL_COMPONENT(PoolManager)
public:
    using PoolMap = std::map<std::string, Ref<Pool>, std::less<>>;

    static void Add(Pool& pool);
    static void CreatePool(const std::string& poolName, const std::shared_ptr<Template>& prefab, int preLoad,
                           bool limit, int maxCount);
    static bool ContainsPool(std::string_view poolName);
    // None (with a logged error) when no pool of that name is registered.
    static Pool* GetPool(std::string_view poolName);
    static void DeactivateAllInstances(std::string_view poolName);
    static void DestroyPool(std::string_view poolName);
    static void DestroyAllPools();
    static void DestroyAllInactive(bool limitToPreLoad);

    // A pool takes its name back when it is destroyed, unless another pool holds the name by then.
    static void Remove(const Pool& pool);
    static const PoolMap& Pools();

    void OnDestroy() override;

private:
    static PoolMap& Registry();
    static PoolMap& RegistryOf(Engine& engine);
    // The live pool under the name; a pool that was destroyed without being removed counts as absent.
    static Pool* Live(std::string_view poolName);
};

// The name a pool's messages and logs use for a template.
std::string TemplateName(const Template* prefab);

}  // namespace grell
