/*
 * Builds a table of replaceable callbacks whose defaults reach a character's health, hub and
 * renderers through component lookups on the object passed in. The constructor installs the
 * defaults, and callers fetch the table with Of or Current and invoke an entry, so replacing one
 * entry changes what later callers of that table get. The defaults keep no state between calls:
 * they search the object anew and quietly do nothing, or answer none, when a component they need
 * is absent.
 */
#include "world/creature_links.h"

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/character.h"
#include "data/constants.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/services/render.h"
#include "world/creature.h"
#include "world/world_names.h"

namespace grell {
namespace {

namespace W = WorldNames;

}  // namespace

CreatureLinks::CreatureLinks() {
    health = [](const GameObject& object) -> std::optional<Health> {
        const HealthAndDamage* hd = object.GetComponent<HealthAndDamage>();
        if (!hd) return std::nullopt;
        Health h;
        h.destroyed = hd->destroyed;
        h.isHidden = hd->isHidden;
        // The hub's record decides when there is one; without it, an object counts as a character
        // unless it carries a Creature component.
        if (const CharConnector* hub = object.GetComponent<CharConnector>(); hub && hub->character)
            h.isCharacter = hub->character->isCharacter;
        else
            h.isCharacter = object.GetComponent<Creature>() == nullptr;
        return h;
    };
    hit = [](GameObject& victim, int damage, int side, const std::string& attackerId, const std::string& attackerName) {
        HealthAndDamage* hd = victim.GetComponent<HealthAndDamage>();
        if (!hd) return;
        // The name is stored before JustHited runs, so anything the hit sets off can already read
        // who struck.
        hd->myAttacker = attackerName;
        hd->JustHited(damage, side, attackerId);
    };
    playDeathSound = [](GameObject& creature) {
        if (CharConnector* hub = creature.GetComponent<CharConnector>()) hub->StartPlayDeathSoundCoroutine();
    };
    awakeFromAbove = [](GameObject& character, GameManager* manager, const CharacterData& data, bool isAI) {
        // The hub binds and starts the character and adds its controller.
        if (CharConnector* hub = character.GetComponent<CharConnector>()) {
            // The hub gets its own heap copy of the record, so it never depends on how long the
            // caller's data lives.
            hub->AwakeFromAbove(manager, std::make_shared<CharacterData>(data), isAI);
            return;
        }
        const MyAiBehaviour kind =
            Constants::IS_SINGLE_PLAYER.Of(character.scene().engine()) ? data.mySurvivalBehaviour : data.myBehaviour;
        const std::string className = MyAiBehaviourName(kind);
        // A behaviour with no registered class ends here, before AddComponent is asked for a name
        // it can't resolve.
        if (!Registry::Instance().Find(className)) return;
        Component* controller = character.GetComponent(className);
        if (!controller) controller = character.AddComponent(className);
        // A controller that is not a Creature is still added, but gets neither record nor avatar.
        if (auto* creature = dynamic_cast<Creature*>(controller)) {
            creature->SetCharacterData(data);
            Transform* avatar = character.transform().Find(W::kAvatar);
            creature->SetAnimsOnAvatar(avatar ? &avatar->gameObject() : nullptr, nullptr);
        }
    };
    applySkin = [](GameObject& character, int skin) {
        auto material =
            character.scene().engine().resources().Load<Material>(std::string(W::kSkinMaterial) + std::to_string(skin));
        if (!material) return;
        if (Transform* avatar = character.transform().Find(W::kAvatar))
            for (SkinnedMeshRenderer* r : avatar->gameObject().GetComponentsInChildren<SkinnedMeshRenderer>(true))
                r->SetMaterial(material);
    };
}

CreatureLinks& CreatureLinks::Current() {
    return EngineLocal<CreatureLinks>::Current();
}

CreatureLinks& CreatureLinks::Of(Engine& engine) {
    return EngineLocal<CreatureLinks>::Of(engine);
}

}  // namespace grell
