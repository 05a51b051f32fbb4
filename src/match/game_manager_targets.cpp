// The questions bots and beam weapons ask the match manager about the other characters: a random
// enemy, every enemy within a beam's reach, a target a sniper can see, the enemy in front, the
// character of a network view id; and the refresh of ranks and nameplates.
#include <algorithm>
#include <iterator>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "match/victim_health.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace grell {

namespace Names = MatchNames;

namespace {

// The view id text of a character object, the key of the players' table; empty without a view.
std::string KeyOf(const GameObject* object) {
    const NetworkView* view = object ? object->GetComponent<NetworkView>() : nullptr;
    return view ? ToString(view->viewID()) : std::string();
}

GameObject* GuardObject(CharConnector* myGuard) {
    return myGuard ? &myGuard->gameObject() : nullptr;
}

// The character an asker belongs to: bots ask with their camera object, a child of their body.
GameObject* RootOf(GameObject* object) {
    return object ? &object->transform().root().gameObject() : nullptr;
}

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A character hidden in a bush: bots neither pick nor see it.
bool Hidden(const GameObject* character) {
    const auto* health = character ? character->GetComponent<HealthAndDamage>() : nullptr;
    return health && health->isHidden;
}

}  // namespace

int GameManager::DrawIndex(int minInclusive, int maxExclusive) {
    return randomRange ? randomRange(minInclusive, maxExclusive) : Random::Range(minInclusive, maxExclusive);
}

Transform* GameManager::GetEnemyForMe() {
    if (allPlayers.empty()) return nullptr;
    auto it = allPlayers.begin();
    std::advance(it, DrawIndex(0, static_cast<int>(allPlayers.size())));
    return it->second ? &it->second->transform() : nullptr;
}

Transform* GameManager::GetEnemyForMeExclude(Transform* enemy, CharConnector* myGuard, int team) {
    Engine& e = engine();
    const bool single = Constants::IS_SINGLE_PLAYER.Of(e);
    if (single)
        RefreshPlayersSinglePlayer();
    else
        RefreshPlayers();
    GameObject* guard = GuardObject(myGuard);
    // Single player has no teams, whatever the deathmatch flag was left at.
    if (single || Constants::DEATHMACH.Of(e)) {
        for (int i = 0; i < Names::kEnemyDraws; ++i) {
            Transform* drawn = GetEnemyForMe();
            if (!drawn || drawn == enemy || Hidden(&drawn->gameObject())) continue;
            if (guard && drawn == &guard->transform()) continue;
            return drawn;
        }
        return nullptr;  // never the asker nor its guard, even when nobody else is there
    }
    const std::vector<std::string>& list = team == 1 ? allBluePlayers : allRedPlayers;
    const std::string guardId = KeyOf(guard);
    for (int i = 0; i < Names::kEnemyDraws; ++i) {
        if (list.empty()) return nullptr;
        int p = DrawIndex(0, static_cast<int>(list.size()));
        if (guard && list[p] == guardId) {
            p = p == static_cast<int>(list.size()) - 1 ? p - 1 : p + 1;
            if (p < 0) continue;
        }
        auto it = allPlayers.find(list[p]);
        if (it == allPlayers.end() || !it->second) continue;
        Transform* found = &it->second->transform();
        if (found == enemy || Hidden(it->second.Get())) continue;
        return found;
    }
    return nullptr;
}

std::vector<GameObject*> GameManager::GetEnemiesForTeslaExcludeMe(Transform* me, CharConnector* myGuard, int team) {
    RefreshPlayers();
    GameObject* guard = GuardObject(myGuard);
    std::vector<GameObject*> out;
    auto consider = [&](GameObject* candidate) {
        if (!candidate || !me || candidate == &me->gameObject() || candidate == guard) return;
        if (Vec3::Distance(candidate->transform().position(), me->position()) < Constants::TESLA_DISTANCE)
            out.push_back(candidate);
    };
    if (Constants::DEATHMACH.Of(engine())) {
        for (const auto& [key, object] : allPlayers) consider(object.Get());
    } else {
        for (const std::string& id : team == 1 ? allBluePlayers : allRedPlayers) {
            auto it = allPlayers.find(id);
            if (it != allPlayers.end()) consider(it->second.Get());
        }
    }
    return out;
}

std::vector<GameObject*> GameManager::GetEnemiesForTeslaExcludeMeSinglePlayer(Transform* me, CharConnector* myGuard) {
    RefreshPlayersSinglePlayer();
    GameObject* guard = GuardObject(myGuard);
    std::vector<GameObject*> out;
    if (!me) return out;
    for (const auto& [key, ref] : allPlayers) {
        GameObject* candidate = ref.Get();
        if (!candidate || candidate == &me->gameObject() || candidate == guard) continue;
        if (Vec3::Distance(candidate->transform().position(), me->position()) < Constants::TESLA_DISTANCE)
            out.push_back(candidate);
    }
    return out;
}

GameObject* GameManager::GetMeEnemyforSniper(GameObject* whoAsks, int team) {
    if (!whoAsks) return nullptr;
    Engine& e = engine();
    if (allPlayers.empty()) {
        if (Constants::IS_SINGLE_PLAYER.Of(e))
            RefreshPlayersSinglePlayer();
        else
            RefreshPlayers();
    }
    GameObject* self = RootOf(whoAsks);
    // In team games only the other team's members are targets.
    const bool teams = !Constants::IS_SINGLE_PLAYER.Of(e) && !Constants::DEATHMACH.Of(e) && (team == 1 || team == 2);
    const std::vector<std::string>& enemies = team == 1 ? allBluePlayers : allRedPlayers;
    for (int attempt = 0; attempt < Names::kSniperDraws; ++attempt) {
        if (allPlayers.empty()) return nullptr;
        auto it = allPlayers.begin();
        std::advance(it, DrawIndex(0, static_cast<int>(allPlayers.size())));
        GameObject* drawn = it->second.Get();
        if (!drawn) {
            allPlayers.erase(it);
            continue;
        }
        if (drawn == self || Hidden(drawn) || (teams && !Contains(enemies, it->first))) continue;
        Transform* head = drawn->transform().Find(Names::kHeadPoint);
        if (!head) continue;
        const Vector3 from = whoAsks->transform().position();
        RaycastHit hit;
        if (!Physics::Of(e).Raycast(from, head->position() - from, hit, Names::kSniperSight, kDefaultRaycastLayers))
            continue;
        GameObject* hitObject = hit.gameObject();
        if (!hitObject || hitObject->tag() != Names::kHeadColliderTag) continue;
        Transform* parent = hitObject->transform().parent();
        if (!parent || &parent->gameObject() == self) continue;
        if (teams && !Contains(enemies, KeyOf(&parent->gameObject()))) continue;
        return &parent->gameObject();
    }
    return nullptr;
}

namespace {

// The characters whose colliders come within the in-front ray's reach of the asker, found at the
// first candidate that needs them: nothing moves while the candidates are looked at.
struct InReach {
    bool found = false;
    std::vector<const Transform*> roots;
};

// The in-front test of one candidate: within the angle, the head reached by a ray that hits the
// candidate itself. The answer is the hit body or the head's character.
GameObject* InFront(Physics& physics, GameObject& whoAsks, GameObject* self, GameObject* candidate, InReach& reach) {
    if (!candidate || candidate == self || Hidden(candidate)) return nullptr;
    const Vector3 from = whoAsks.transform().position();
    if (Vec3::Angle(candidate->transform().position() - from, whoAsks.transform().forward()) >= Names::kInFrontAngle)
        return nullptr;
    Transform* head = candidate->transform().Find(Names::kHeadPoint);
    if (!head) return nullptr;
    // Only the candidate's own colliders count: none within the ray's reach, nothing to cast.
    if (!reach.found) {
        physics.RootsWithinReach(from, Names::kInFrontSight, reach.roots, kDefaultRaycastLayers);
        reach.found = true;
    }
    if (std::find(reach.roots.begin(), reach.roots.end(), &candidate->transform()) == reach.roots.end()) return nullptr;
    RaycastHit hit;
    if (!physics.Raycast(from, head->position() - from, hit, Names::kInFrontSight, kDefaultRaycastLayers))
        return nullptr;
    GameObject* hitObject = hit.gameObject();
    if (!hitObject || &hitObject->transform().root().gameObject() != candidate) return nullptr;
    if (hitObject->tag() == Names::kPlayerTag && hitObject != self) return hitObject;
    if (hitObject->tag() == Names::kHeadColliderTag) {
        Transform* parent = hitObject->transform().parent();
        return parent ? &parent->gameObject() : nullptr;
    }
    return nullptr;
}

}  // namespace

GameObject* GameManager::GetMeEnemyInFront(GameObject* whoAsks) {
    if (!whoAsks) return nullptr;
    if (allPlayers.empty()) RefreshPlayers();
    GameObject* self = RootOf(whoAsks);
    Physics& physics = Physics::Of(engine());
    InReach reach;
    for (const auto& [key, ref] : allPlayers)
        if (GameObject* found = InFront(physics, *whoAsks, self, ref.Get(), reach)) return found;
    return nullptr;
}

GameObject* GameManager::GetMeEnemyInFrontTeam(GameObject* whoAsks, int team) {
    if (!whoAsks || (team != 1 && team != 2)) return nullptr;
    if (allPlayers.empty()) RefreshPlayers();
    GameObject* self = RootOf(whoAsks);
    Physics& physics = Physics::Of(engine());
    InReach reach;
    for (const std::string& id : team == 1 ? allBluePlayers : allRedPlayers) {
        auto it = allPlayers.find(id);
        if (it == allPlayers.end()) continue;
        if (GameObject* found = InFront(physics, *whoAsks, self, it->second.Get(), reach)) return found;
    }
    return nullptr;
}

Transform* GameManager::GetPlayerFromNetViewID(const std::string& netviewId) {
    auto it = allPlayers.find(netviewId);
    if (it == allPlayers.end() || !it->second) return nullptr;
    return &it->second->transform();
}

void GameManager::RefreshNamePlatesAndRank() {
    auto content = Helpers::DataCont();
    if (!content || !content->useNameplates) return;
    for (const auto& [key, ref] : allPlayers) {
        GameObject* object = ref.Get();
        CharConnector* hub = object ? object->GetComponent<CharConnector>() : nullptr;
        if (!hub) continue;
        // Called directly, not by name: this runs with every refresh of the table.
        if (hub->isAI && hub->myRank.empty()) {
            hub->SetRandomAIRank();
        } else {
            const std::string rank = hub->myRank;
            hub->SetPlayerRank(rank);
        }
        hub->SetMyNameplates();
    }
}

}  // namespace grell
