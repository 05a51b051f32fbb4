#pragma once
// One daily quest: what it is about (a gun, a creature or character, a map, and for the map-bound
// kill quests also the map), its progress towards a target and the coins it is worth. The quest
// manager keeps the offers and the active quests; the nine data fields are stored in the order
// declared here, the two events are not stored, not copied with a quest and not compared.
#include <cstdint>
#include <string>

#include "platform/base/event.h"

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

class DailyQuest {
public:
    // (quest id, tracking value after the update)
    using TrackingValueChanged = RecordEvent<int, int>;
    // (type, quest id)
    using QuestCompletedDelegate = RecordEvent<DailyQuestType, int>;

    DailyQuest() = default;
    // uniqueID is taken only with hasUniques.
    DailyQuest(int id, std::string description, int completitionValue, int rewardValue, DailyQuestType type,
               bool hasUniques, int uniqueID);

    int ID = 0;  // gun, creature, character or map id, by type
    DailyQuestType myType = DailyQuestType::xKillsWithWeapon;
    std::string description;
    int trackingValue = 0;
    int completitionValue = 0;  // the target
    bool completed = false;
    TrackingValueChanged onTrackingValueChanged;
    QuestCompletedDelegate onQuestCompleted;
    int reward = 0;  // coins
    bool hasUniques = false;
    int uniqueID = 0;  // the map of the map-bound kinds; 0 otherwise

    // trackingValue += val, then onTrackingValueChanged; reaching the target completes nothing.
    void UpdateTrackingValue(int val);
    // completed, then onQuestCompleted.
    void SetToCompleted();
    bool IsCompleted() const { return completed; }
    int GetRewardValue() const { return reward; }
    DailyQuestType GetMyType() const { return myType; }

    void OnTrackingValueChanged(int id, int value) { onTrackingValueChanged.Raise(id, value); }
    void OnQuestCompleted(DailyQuestType type, int id) { onQuestCompleted.Raise(type, id); }

    bool operator==(const DailyQuest&) const = default;
};

}  // namespace grell
