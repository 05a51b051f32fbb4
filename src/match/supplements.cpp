// Supplements in the match: the pools of pick-ups with match-wide ids, their removal on the other
// machines when one is collected, the late joiner's state of the pick-ups lying around, the full
// health of a medical kit and the egg materials.
#include <fmt/format.h>

#include <cmath>

#include "combat/health_and_damage.h"
#include "combat/player_health.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "match/pick_up_content.h"
#include "net/match_relays.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "world/pick_ups.h"

namespace grell {

namespace Names = MatchNames;

namespace {
constexpr std::string_view kTag = "match";
}  // namespace

void GameManager::RegisterSupplements(ClassBuilder<GameManager>& b) {
    b.Method(std::string(Names::kGetAvailableCollectableSuplements), &GameManager::GetAvailableCollectableSuplements);
    b.Method(std::string(Names::kCallTurnSupplementOverNetwork), &GameManager::CallTurnSupplementOverNetwork);
    b.Method("TurnOffSupplementOverNetwork", &GameManager::TurnOffSupplementOverNetwork);
    b.Method("ReciveAllActiveSupplements", &GameManager::ReciveAllActiveSupplements);
    b.Method("PickedUpFullHealth", &GameManager::PickedUpFullHealth);
}

// Both halves are needed. The flag sits in the shared SupplementDrops and may still be set from an
// earlier match, while the list of pick-ups belongs to this manager.
bool GameManager::PoolIsCreated() const {
    return SupplementDrops::Current().poolIsCreated && !allSupplementsInGame.empty();
}

void GameManager::GetAvailableCollectableSuplements() {
    SupplementDrops& drops = SupplementDrops::Current();
    // Built once per match: the drop code may have asked before the delayed call came.
    if (!allSupplementsInGame.empty()) {
        drops.poolIsCreated = true;
        return;
    }
    // What an earlier match of this engine left behind is not this match's.
    drops.kinds.clear();
    drops.droppedEver.clear();
    if (auto content = Helpers::DataCont()) {
        for (const CollectableSuplements& kind : content->collectableSuplemetsList) {
            // A locked kind uses up no ids: the next unlocked kind takes the range right after the
            // previous one.
            if (!kind.UnLocked()) continue;
            drops.kinds.push_back(kind);
            MakePollOfSupplements(kind);
        }
    }
    // Set even when there was no content or no unlocked kind. The list is then still empty, so
    // PoolIsCreated keeps answering false and a later call tries the build again.
    drops.poolIsCreated = true;
    // The hosting machine answers a late joiner with the records of this match.
    if (auto* server = engine().scene().FindObjectOfType<ServerControl>())
        server->allSupplementsDroppedEver = [] { return SupplementDrops::Current().droppedEver; };
}

// Makes the pool of one kind: a parent object named after it, holding inactive pick-ups with
// consecutive ids. With a count of 5 per kind, for example, the first kind gets the ids 1 to 5 and
// the second 6 to 10.
void GameManager::MakePollOfSupplements(const CollectableSuplements& supplement) {
    const int start = indexOfSuplement <= 1 ? 1 : indexOfSuplement;
    Scene& scene = engine().scene();
    const std::string poolName = supplement.Name() + std::string(Names::kPoolSuffix);
    GameObject* pool = scene.CreateObject(poolName);
    auto pickUpTemplate = engine().resources().Load<Template>(supplement.PrefabPath());
    if (!pickUpTemplate)
        Log::Warning(fmt::format("No pick-up template \"{}\"; plain pick-ups stand in", supplement.PrefabPath()), kTag);
    for (int i = 0; i < Names::kSupplementsPerKind; ++i) {
        GameObject* pickUp =
            pickUpTemplate ? scene.Instantiate(*pickUpTemplate, Vector3{0, 0, 0}, Quat::Identity(), &pool->transform())
                           : scene.CreateObject(supplement.Name(), &pool->transform());
        // The id comes from the loop index, so a copy that could not be made leaves a gap and does
        // not shift the ids after it.
        if (!pickUp) continue;
        auto* component = pickUp->GetComponent<Supplement>();
        // A template that brings its own Supplement keeps the type set there; the type is derived
        // from the kind's id only for a component added here.
        if (!component) {
            component = pickUp->AddComponent<Supplement>();
            component->suplementType = SupplementTypeOf(supplement.Id());
        }
        // Without any collider the pick-up could not be touched; as a trigger the sphere reports
        // the contact without blocking the player.
        if (!pickUp->GetComponent<Collider>()) {
            auto* volume = pickUp->AddComponent<SphereCollider>();
            volume->isTrigger = true;
        }
        component->myParent = poolName;
        component->id = start + i;
        component->baseID = supplement.Id();
        // This list, not the pool's children, is what SupplementById searches, so a pick-up is
        // still found by its id after it has been taken out of its pool.
        allSupplementsInGame.emplace_back(pickUp);
        pickUp->SetActive(false);
    }
    // Moves on by the full count even if some copies failed, so the ranges of two kinds never
    // overlap.
    indexOfSuplement = start + Names::kSupplementsPerKind;
}

// Takes the kind's name without the pool suffix and returns the first inactive child of its pool,
// or null when there is no pool or every child is active. Nothing is reserved: until the caller
// activates the pick-up or moves it out of the pool, the next call returns the same one.
GameObject* GameManager::GetAvailableSupplement(const std::string& name) {
    GameObject* pool = engine().scene().Find(name + std::string(Names::kPoolSuffix));
    if (!pool) {
        Log::Warning(fmt::format("No pick-up pool for \"{}\"", name), kTag);
        return nullptr;
    }
    for (Transform* child : pool->transform().children())
        if (!child->gameObject().activeSelf()) return &child->gameObject();
    return nullptr;
}

// Finds active and inactive pick-ups alike and skips entries whose object is gone. Callers must
// handle null for an id outside the pools.
GameObject* GameManager::SupplementById(int id) {
    for (const auto& ref : allSupplementsInGame) {
        GameObject* pickUp = ref.Get();
        if (!pickUp) continue;
        if (auto* s = pickUp->GetComponent<Supplement>(); s && s->id == id) return pickUp;
    }
    return nullptr;
}

void GameManager::CallTurnSupplementOverNetwork(int id) {
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) return;
    if (GameObject* core = engine().scene().FindWithTag(Names::kServerCoreTag))
        core->SendMessage(Names::kCallTurnSupplementOverNetwork, Args{Value(id)}, SendOptions::DontRequireReceiver);
}

// Goes on after the first match, so every record of a pick-up that was dropped more than once is
// switched off. The records stay in the list; ReciveAllActiveSupplements skips the inactive ones.
void GameManager::MarkSupplementRecordsInactive(int id) {
    for (SupplementHelper& record : SupplementDrops::Current().droppedEver)
        if (record.id == id) record.isActive = false;
}

// Switches the pick-up off on this machine and marks its records, so that a joiner who is handed
// this machine's list does not place it again.
void GameManager::TurnOffSupplementOverNetwork(int id) {
    GameObject* pickUp = SupplementById(id);
    if (!pickUp) {
        Log::Warning(fmt::format("No pick-up with id {} to turn off", id), kTag);
        return;
    }
    if (auto* s = pickUp->GetComponent<Supplement>()) s->Deactivate();
    MarkSupplementRecordsInactive(id);
}

// Places the host's pick-ups once. An unreadable reply leaves isInitSupplement unset, so a later
// one can still be used, whereas a readable list counts as done even if it is empty.
void GameManager::ReciveAllActiveSupplements(const std::string& response) {
    if (isInitSupplement) return;
    auto records = MatchRelays::ReadSupplements(response);
    if (!records) {
        Log::Error("The host's list of pick-ups could not be read; none are placed", kTag);
        return;
    }
    // Has to come before the loop: building the pools clears droppedEver, which would lose the
    // records added below, and without pools no id can be found.
    if (!PoolIsCreated()) GetAvailableCollectableSuplements();
    SupplementDrops& drops = SupplementDrops::Current();
    for (const SupplementHelper& record : *records) {
        // One that has run out would only vanish at once.
        if (!record.isActive || !(record.timer > 0)) continue;
        // Keeps NaN and infinity out of the transform. The negated comparison in the check above
        // does the same for the timer, since NaN > 0 is false.
        if (!std::isfinite(record.x) || !std::isfinite(record.y) || !std::isfinite(record.z)) continue;
        // Every machine numbers its pools alike, so the host's id names the same pick-up here.
        GameObject* pickUp = SupplementById(record.id);
        auto* s = pickUp ? pickUp->GetComponent<Supplement>() : nullptr;
        // A pick-up that is already active keeps its place and timer, so of two records with the
        // same id only the first one counts.
        if (!s || pickUp->activeSelf()) continue;
        // The id alone could name another kind's pick-up, so the pool's name must match the
        // record's as well. A pick-up without a parent has no pool to compare and passes.
        if (GameObject* pool = pickUp->transform().parent() ? &pickUp->transform().parent()->gameObject() : nullptr;
            pool && pool->name() != record.name + std::string(Names::kPoolSuffix)) {
            Log::Warning(fmt::format("Pick-up {} is not a \"{}\"", record.id, record.name), kTag);
            continue;
        }
        // Once out of the pool it is no longer among the children that GetAvailableSupplement
        // hands out.
        pickUp->transform().SetParent(nullptr);
        pickUp->transform().SetPosition({record.x, record.y, record.z});
        pickUp->SetActive(true);
        // Kept here too, so that MarkSupplementRecordsInactive finds the record when the pick-up
        // is collected.
        drops.droppedEver.push_back(record);
        s->StartTimer(record.timer);
    }
    isInitSupplement = true;
}

void GameManager::PickedUpFullHealth() {
    GameObject* avatar = shooter ? shooter.Get() : Helpers::GetShooter();
    if (!avatar) return;
    if (auto* health = avatar->GetComponent<HealthAndDamage>())
        health->SetMaxHealth();
    else
        SetMaxHealth();
    // Stands outside the choice above: an avatar with PlayerHealth gets 100 there whichever way
    // its maximum was restored.
    if (auto* own = avatar->GetComponent<PlayerHealth>()) own->SetHealth(100);
}

// The caller chooses the index; nothing is drawn at random here. The materials are loaded on first
// use, and again on each call for as long as none are found. With 3 materials, 0 to 2 are valid
// and 3 gives null.
std::shared_ptr<Material> GameManager::RandomEggMaterial(int index) {
    if (allMaterialForEggs.empty()) allMaterialForEggs = engine().resources().LoadAll<Material>(Names::kEggMaterials);
    if (index < 0 || index >= static_cast<int>(allMaterialForEggs.size())) {
        Log::Warning(fmt::format("No egg material {} of {}", index, allMaterialForEggs.size()), kTag);
        return nullptr;
    }
    return allMaterialForEggs[static_cast<std::size_t>(index)];
}

}  // namespace grell
