#include "data/achievement_record.h"

#include <array>
#include <string_view>

namespace grell {

std::string AchievementTypeName(AchievementType type) {
    static constexpr std::array<std::string_view, 9> kNames = {"MapPlay",       "MapWin",      "WeaponKill",
                                                               "WeaponUpgrade", "Secret",      "KillsPlayers",
                                                               "KillsMonsters", "Supplements", "Others"};
    const auto number = static_cast<std::int32_t>(type);
    if (number >= 0 && number < static_cast<std::int32_t>(kNames.size())) return std::string(kNames[number]);
    return std::to_string(number);
}

}  // namespace grell
