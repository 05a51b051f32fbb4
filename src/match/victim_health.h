#pragma once
// The health component of a character as the match's shots and target queries reach it: by the
// names it registers (the component that takes hits by "JustHited", its fields "myTeam",
// "myHealth" and "myAttacker"), so the match needs no more of combat than those names.
#include <optional>
#include <string>
#include <string_view>

namespace grell {

class Component;
class GameObject;

struct VictimHealth {
    static constexpr std::string_view kJustHited = "JustHited";                          // (int, int, text)
    static constexpr std::string_view kJustHitedSinglePlayer = "JustHitedSinglePlayer";  // (int, int)
    static constexpr std::string_view kTeamField = "myTeam";
    static constexpr std::string_view kHealthField = "myHealth";
    static constexpr std::string_view kAttackerField = "myAttacker";

    // The first component of the object that takes hits; none when it has none.
    static Component* Of(const GameObject& object);
    static int Team(const Component& health);
    static int Health(const Component& health);
    static void SetAttacker(Component& health, const std::string& attacker);
    // A whole-number field by its registered name; none when the class has no such field.
    static std::optional<int> IntField(const Component& component, std::string_view field);
    static std::optional<std::string> TextField(const Component& component, std::string_view field);
};

}  // namespace grell
