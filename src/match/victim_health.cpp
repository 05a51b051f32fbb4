/*
 * Reaches a character's health through its class registration alone: the component is picked by a
 * method it registers, and its fields pass through their registered save and load as Json. The
 * readers share one pattern, in which a field that is absent or holds another type gives an empty
 * result instead of an error.
 */
#include "match/victim_health.h"

#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell {

Component* VictimHealth::Of(const GameObject& object) {
    for (const auto& c : object.components())
        if (c->GetClass().HasMethod(kJustHited)) return c.get();
    return nullptr;
}

std::optional<int> VictimHealth::IntField(const Component& component, std::string_view field) {
    const FieldInfo* info = component.GetClass().FindField(field);
    if (!info) return std::nullopt;
    SaveContext context;
    const Json value = info->save(component, context);
    if (!value.is_number()) return std::nullopt;
    return value.get<int>();
}

std::optional<std::string> VictimHealth::TextField(const Component& component, std::string_view field) {
    const FieldInfo* info = component.GetClass().FindField(field);
    if (!info) return std::nullopt;
    SaveContext context;
    const Json value = info->save(component, context);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

int VictimHealth::Team(const Component& health) {
    // A stored 0 and an absent or non-numeric field both come out as 0; a caller that must tell
    // them apart needs IntField.
    return IntField(health, kTeamField).value_or(0);
}

int VictimHealth::Health(const Component& health) {
    return IntField(health, kHealthField).value_or(0);
}

void VictimHealth::SetAttacker(Component& health, const std::string& attacker) {
    const FieldInfo* info = health.GetClass().FindField(kAttackerField);
    if (!info) return;
    LoadContext context;
    info->load(health, Json(attacker), context);
}

}  // namespace grell
