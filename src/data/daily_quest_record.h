#pragma once
// The stored daily quest record, with the fields in the order in which they are stored. Plain data;
// progress events and the quest manager come with the quests themselves.
#include <cstdint>
#include <string>

namespace grell {

// Kind of a daily quest; the numbers are stored.
enum class DailyQuestType : std::int32_t {
    xKillsWithWeapon = 0,
    xKillsWithWeaponOnXMap = 1,
    xKillsWithWeaponInOneGame = 2,
    xKillsWithWeaponOnXMapInOneGame = 3,
    killXMonsters = 4,
    killXPlayers = 5,
    PlayXMapXTimes = 6,
    WinXMapXTimes = 7,
};

struct DailyQuest {
    int ID = 0;  // gun, creature, character or map id, by type
    DailyQuestType myType = DailyQuestType::xKillsWithWeapon;
    std::string description;
    int trackingValue = 0;
    int completitionValue = 0;
    bool completed = false;
    int reward = 0;
    bool hasUniques = false;
    int uniqueID = 0;  // the map of the map-bound kinds; 0 otherwise

    bool operator==(const DailyQuest&) const = default;
};

}  // namespace grell
