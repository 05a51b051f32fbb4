#pragma once
// What the creatures and the pooled monsters reach of a character's hub and health, of the roster
// and of the match, where those are not typed members yet: each entry has a default that works by
// class, field and method name (a character without the named component answers "no health", a
// call to a missing method does nothing). One table per engine; tests replace single entries.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/json.h"

namespace grell {

class CharacterData;
class Engine;
class GameManager;
class GameObject;

struct CreatureLinks {
    // A character's health as a creature sees it.
    struct Health {
        bool destroyed = false;
        bool isHidden = false;
        bool isCharacter = true;  // a player or bot, never a creature
    };
    // None when the object has no health component.
    std::function<std::optional<Health>(const GameObject&)> health;
    // A bite: the victim's last attacker becomes `attackerName`, then the victim's health takes
    // the hit (damage, screen side 0..7, attacker's network object id as text).
    std::function<void(GameObject& victim, int damage, int side, const std::string& attackerId,
                       const std::string& attackerName)>
        hit;
    // The creature's death sound (through its hub).
    std::function<void(GameObject& creature)> playDeathSound;
    // Binds a freshly made bot or creature to its character record and starts it (the hub's
    // set-up): the default adds the controller the record names, unless the object has it, and
    // starts a creature controller with the avatar.
    std::function<void(GameObject& character, GameManager* manager, const CharacterData& data, bool isAI)>
        awakeFromAbove;
    // Puts skin material n on the character's avatar.
    std::function<void(GameObject& character, int skin)> applySkin;

    CreatureLinks();
    static CreatureLinks& Current();
    static CreatureLinks& Of(Engine& engine);
};

// A registered field of the first component of class `className` on the object, as scene data
// writes it; none when the object has no such component or the class no such field.
std::optional<Json> ReadFieldByName(const GameObject& object, std::string_view className, std::string_view field);
// Writes a registered field the same way; false when there is no such component or field.
bool WriteFieldByName(GameObject& object, std::string_view className, std::string_view field, const Json& value);

}  // namespace grell
