#include "world/creature_links.h"

#include "combat/char_connector.h"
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

bool FlagOf(const GameObject& object, std::string_view field) {
    std::optional<Json> value = ReadFieldByName(object, W::kHealthClass, field);
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

std::optional<Json> ReadFieldByName(const GameObject& object, std::string_view className, std::string_view field) {
    Component* component = object.GetComponent(className);
    if (!component) return std::nullopt;
    const FieldInfo* info = component->GetClass().FindField(field);
    if (!info || !info->save) return std::nullopt;
    SaveContext context;
    context.root = &object;
    return info->save(*component, context);
}

bool WriteFieldByName(GameObject& object, std::string_view className, std::string_view field, const Json& value) {
    Component* component = object.GetComponent(className);
    if (!component) return false;
    const FieldInfo* info = component->GetClass().FindField(field);
    if (!info || !info->load) return false;
    LoadContext context;
    return info->load(*component, value, context);
}

CreatureLinks::CreatureLinks() {
    health = [](const GameObject& object) -> std::optional<Health> {
        if (!object.GetComponent(W::kHealthClass)) return std::nullopt;
        Health h;
        h.destroyed = FlagOf(object, W::kFieldDestroyed);
        h.isHidden = FlagOf(object, W::kFieldIsHidden);
        h.isCharacter = object.GetComponent<Creature>() == nullptr;
        return h;
    };
    hit = [](GameObject& victim, int damage, int side, const std::string& attackerId, const std::string& attackerName) {
        Component* health = victim.GetComponent(W::kHealthClass);
        if (!health) return;
        WriteFieldByName(victim, W::kHealthClass, W::kFieldMyAttacker, Json(attackerName));
        health->Call(W::kJustHited, {damage, side, attackerId});
    };
    playDeathSound = [](GameObject& creature) {
        if (Component* hub = creature.GetComponent(W::kConnectorClass)) hub->Call(W::kStartPlayDeathSoundCoroutine);
    };
    awakeFromAbove = [](GameObject& character, GameManager* manager, const CharacterData& data, bool isAI) {
        // The hub binds and starts the character and adds its controller.
        if (CharConnector* hub = character.GetComponent<CharConnector>()) {
            hub->AwakeFromAbove(manager, std::make_shared<CharacterData>(data), isAI);
            return;
        }
        const MyAiBehaviour kind =
            Constants::IS_SINGLE_PLAYER.Of(character.scene().engine()) ? data.mySurvivalBehaviour : data.myBehaviour;
        const std::string className = MyAiBehaviourName(kind);
        if (!Registry::Instance().Find(className)) return;
        Component* controller = character.GetComponent(className);
        if (!controller) controller = character.AddComponent(className);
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
