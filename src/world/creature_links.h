#pragma once
// What the creatures and the pooled monsters ask of a character's hub and health: each entry's
// default goes to the character's `HealthAndDamage` and `CharConnector` (a character without a
// health component answers "no health"). One table per engine; tests replace single entries.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace grell
