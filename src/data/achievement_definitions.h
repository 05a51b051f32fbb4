#pragma once
// The achievement definitions of this game, made from its content: for every map of the game a
// MapPlay, a MapWin and a Secret record (each spot counted once), for every gun of the game a
// WeaponKill and a WeaponUpgrade record, KillsPlayers per character (id 4 included, the profile's
// count), KillsMonsters per creature, one Supplements record per pick-up kind and the Others
// records 1 (kills from afar) and 2 (minutes played). Stepped records start at threshold 0 and
// ascend. `grell content` puts them into the content asset as `availableGlobalAchivements` and
// writes the resource "AchievementsSettings" (content/resources/AchievementsSettings.txt) from them.
#include <filesystem>

#include "data/binary_records.h"
#include "data/character.h"
#include "data/data_container.h"
#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

inline constexpr std::string_view kAchievementsSettingsFile = "AchievementsSettings.txt";

AchievementMap MakeAchievementDefinitions(const DataContainer& content, const Characters& characters);

// The JSON form in the content asset: [{"type": 0, "achievements": [record, ...]}, ...].
Json AchievementMapToJson(const AchievementMap& map);
Status AchievementMapFromJson(const Json& json, AchievementMap& out);

// What a content check finds wrong with a set of definitions for this content (empty: none).
std::vector<std::string> CheckAchievementDefinitions(const AchievementMap& map, const DataContainer& content,
                                                     const Characters& characters);

}  // namespace grell
