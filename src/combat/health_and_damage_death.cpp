// The death marker, the single-player return of bots and the supplement drop of a death.
#include <fmt/format.h>

#include <cmath>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "world/pick_ups.h"

namespace grell {

namespace Names = CombatNames;

SupplementDrops& SupplementDrops::Current() {
    return EngineLocal<SupplementDrops>::Current();
}

namespace {

// The first inactive pick-up under the kind's pool object, or none.
GameObject* FreePickUp(Scene& scene, const std::string& kind) {
    // A match that has not built this kind's pool has no such object, and the callers then leave
    // the drop out.
    GameObject* pool = scene.Find(kind + "Pool");
    if (!pool) return nullptr;
    // Inactive children are the free ones. Both drop paths detach a pick-up before showing it, so
    // one in use has normally left this list; when nothing inactive remains, the kind has run dry.
    for (Transform* child : pool->transform().children())
        if (!child->gameObject().activeSelf()) return &child->gameObject();
    return nullptr;
}

void StartPickUpTimer(GameObject& pickUp) {
    const float lifetime = Constants::SUPPLEMENT_DEACTIVATION_TIME;
    pickUp.SendMessage("StartTimer", Args{Value(lifetime)}, SendOptions::DontRequireReceiver);
}

// The pick-up's match-wide id, which its record and the network messages carry.
int PickUpId(GameObject& pickUp) {
    if (auto* supplement = pickUp.GetComponent<Supplement>()) return supplement->id;
    return pickUp.transform().GetSiblingIndex();
}

}  // namespace

// Finds the nearest chance value first, then the first index holding it, so of two kinds with
// equal chances the earlier is returned. With chances 0.2, 0.5, 0.8 and r = 0.6 the distances are
// 0.4, 0.1 and 0.2, which gives index 1. An empty list gives -1.
int HealthAndDamage::PickSupplementIndex(const std::vector<float>& chances, float r) {
    if (chances.empty()) return -1;
    float best = chances.front();
    for (std::size_t i = 1; i < chances.size(); ++i) {
        // The negated test lets a tie replace the current best: for 0.25 and 0.75 with r = 0.5
        // both lie 0.25 away and 0.75 wins. A plain "closer than" test would keep the earlier
        // value.
        if (!(std::fabs(best - r) < std::fabs(chances[i] - r))) best = chances[i];
    }
    for (std::size_t i = 0; i < chances.size(); ++i)
        if (chances[i] == best) return static_cast<int>(i);
    // Reached only when the value kept is NaN, which equals nothing, itself included. The caller
    // takes -1 as no drop.
    return -1;
}

void HealthAndDamage::Die() {
    GameObject* shooter = Helpers::GetShooter();
    if (shooter != &gameObject()) {
        // A marker still showing from an earlier death stays where it is, and its running timer is
        // not doubled.
        if (GameObject* rip = RIP.Get(); rip && !rip->activeSelf()) {
            rip->transform().SetPosition(transform().position());
            rip->transform().SetRotation(transform().rotation());
            rip->SetActive(true);
            Invoke(Names::kTurnOffRip, Names::kTurnOffRipSeconds);
        }
        if (Constants::IS_SINGLE_PLAYER) {
            gameObject().SetActive(false);
            // The body has just been switched off, so the return depends on Invoke still firing
            // for an inactive object.
            Invoke(Names::kRespawnAIPlayer, Names::kRespawnAIPlayerSeconds);
        }
    } else if (Constants::IS_SINGLE_PLAYER) {
        if (GameManager* gm = Manager()) gm->Call(Names::kIamDead);
    }
    // Applies to both branches above. The flag is also raised by a drop announced from another
    // machine, so a copy that has already shown that drop does not draw a second one for the same
    // death.
    if (!SupplementDrops::Current().kinds.empty() && !isSpawned) SpawnSupplement();
}

void HealthAndDamage::TurnOffRip() {
    if (GameObject* rip = RIP.Get()) rip->SetActive(false);
}

void HealthAndDamage::RespawnAIPlayer() {
    GameObject& body = connector ? connector->gameObject() : gameObject();
    if (Component* survival = body.GetComponent("SurvivalPlayer")) survival->Call("RespawnPlayer");
    // The marker goes as soon as the bot is back, without waiting for its own timer; switching it
    // off twice does no harm.
    TurnOffRip();
}

// Draws the kind and the place on this machine, shows the pick-up here, then sends the result, so
// the other machines repeat the outcome and do not draw their own.
void HealthAndDamage::SpawnSupplement() {
    SupplementDrops& drops = SupplementDrops::Current();
    std::vector<float> chances;
    for (const auto& kind : drops.kinds) chances.push_back(kind.Chance());
    const float r = drops.draw ? drops.draw() : engine().random().Range(0.1f, 1.0f);
    const int index = PickSupplementIndex(chances, r);
    if (index < 0) return;
    const CollectableSuplements kind = drops.kinds[static_cast<std::size_t>(index)];
    // Raised before a pick-up is looked for, so a dry pool still uses up this character's drop
    // until the timer clears the flag.
    isSpawned = true;
    Invoke(Names::kTurnOffSpawnedSupplement, Names::kTurnOffSpawnedSupplementSeconds);

    GameObject* pickUp = FreePickUp(engine().scene(), kind.Name());
    // Leaving here also skips the message, so the other machines show nothing either.
    if (!pickUp) return;
    const Vector3 u = drops.onUnitSphere ? drops.onUnitSphere() : engine().random().OnUnitSphere();
    const Vector3 p = transform().position();
    // Only the sideways part of the unit vector is used. From (10, 2, 5) with u = (0.6, 0.8, 0)
    // the pick-up lands at x 10.6 and z 5, at height 2 + kDropHeight.
    const Vector3 at{p.x + u.x, p.y + Names::kDropHeight, p.z + u.z};
    pickUp->transform().SetParent(nullptr);
    pickUp->transform().SetPosition(at);
    pickUp->transform().SetRotation(transform().rotation());
    pickUp->SetActive(true);
    // Only the host keeps the record. A drop drawn on another machine enters it through
    // SpawnSupplementNetwork.
    if (Network::Of(engine()).isHost()) {
        drops.droppedEver.push_back(SupplementHelper{PickUpId(*pickUp), true, kind.Name(), at.x, Names::kDropHeight,
                                                     at.z, Constants::SUPPLEMENT_DEACTIVATION_TIME});
    }
    StartPickUpTimer(*pickUp);
    // Goes to the others only, as this machine has already placed its pick-up. The height is not
    // sent; each receiver works it out from its own copy of the dropper.
    if (!Constants::IS_SINGLE_PLAYER) {
        if (auto* view = gameObject().GetComponent<NetworkView>())
            view->RPC(Names::kSpawnSupplementNetwork, net::SendMode::Others, {ViewIdText(), kind.Id(), at.x, at.z});
    }
}

void HealthAndDamage::SpawnSupplementNetwork(const std::string& id, int supplementId, float xPos, float zPos) {
    SupplementDrops& drops = SupplementDrops::Current();
    GameManager* gm = Manager();
    // The message can arrive before this machine has built its kinds, and the id below could then
    // match nothing.
    if (!drops.poolIsCreated && gm) gm->Call(Names::kGetAvailableCollectableSuplements);
    const CollectableSuplements* kind = nullptr;
    for (const auto& k : drops.kinds) {
        if (k.Id() == supplementId) {
            kind = &k;
            break;
        }
    }
    if (!kind) {
        Log::Warning(fmt::format("Supplement kind {} dropped by {} is not one of this match", supplementId, id),
                     Names::kLogTag);
        Network::Of(engine()).RefuseCurrent("a pick-up kind this match does not have");
        return;
    }
    // Checked before any flag or transform is touched, so a NaN or infinite coordinate never
    // reaches a position. Height is passed as 0 because the message carries none.
    if (!std::isfinite(xPos) || !std::isfinite(zPos) || !WithinMapReach({xPos, 0.0f, zPos})) {
        Log::Warning(fmt::format("Supplement dropped by {} has no place on the map", id), Names::kLogTag);
        Network::Of(engine()).RefuseCurrent("a pick-up off the map");
        return;
    }
    const std::string kindName = kind->Name();
    GameObject* pickUp = FreePickUp(engine().scene(), kindName);
    // Raised even if no pick-up can be shown below, as on the sending machine, so this copy's own
    // Die does not add a drop.
    isSpawned = true;
    Invoke(Names::kTurnOffSpawnedSupplement, Names::kTurnOffSpawnedSupplementSeconds);
    if (!pickUp || !gm) return;
    auto it = gm->allPlayers.find(id);
    GameObject* dropper = it == gm->allPlayers.end() ? nullptr : it->second.Get();
    // The dropper supplies the height and the rotation, so without it there is no place to put the
    // pick-up.
    if (!dropper) return;
    pickUp->transform().SetParent(nullptr);
    pickUp->transform().SetPosition({xPos, dropper->transform().position().y + Names::kDropHeight, zPos});
    pickUp->transform().SetRotation(dropper->transform().rotation());
    pickUp->SetActive(true);
    if (Network::Of(engine()).isHost()) {
        drops.droppedEver.push_back(SupplementHelper{PickUpId(*pickUp), true, kindName, xPos, Names::kDropHeight, zPos,
                                                     Constants::SUPPLEMENT_DEACTIVATION_TIME});
    }
    StartPickUpTimer(*pickUp);
}

// The names are taken by value because the routine outlives the call that started it; references
// could dangle after the wait.
Routine HealthAndDamage::TurnOffActiveSupplement(std::string suplName, std::string name) {
    GameObject* pool = engine().scene().Find(suplName + "Pool");
    // Held as Refs across the wait, since a scene change or a destroy in the meantime would leave
    // raw pointers dangling.
    Ref<GameObject> poolRef = pool;
    Ref<GameObject> target = engine().scene().Find(name);
    co_await WaitSeconds{Constants::SUPPLEMENT_DEACTIVATION_TIME};
    GameObject* object = target.Get();
    if (!object) co_return;
    // Being back under the pool and inactive is what FreePickUp looks for, so these two steps make
    // the pick-up available again.
    if (GameObject* holder = poolRef.Get()) object->transform().SetParent(&holder->transform());
    object->SetActive(false);
}

void HealthAndDamage::TurnOffMeshAfter() {
    gameObject().SetActive(false);
}

void HealthAndDamage::DropAllActiveTrophy() {
    if (GameManager* gm = Manager()) gm->Call(Names::kIamDead);
    // Collected first and messaged afterwards, because a ParentDied handler may detach its item
    // and so change the child list during the walk.
    std::vector<GameObject*> loot;
    for (Transform* child : transform().children())
        if (child->gameObject().CompareTag(Names::kLootTag) && child->gameObject().activeInHierarchy())
            loot.push_back(&child->gameObject());
    for (GameObject* item : loot)
        item->SendMessage("ParentDied", {false, std::string()}, SendOptions::DontRequireReceiver);
}

}  // namespace grell
