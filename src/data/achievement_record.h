#pragma once
// The stored achievement record: the definition of one achievement and the player's progress on it,
// with the fields in the order in which they are stored. Plain data; the step logic, points and
// display texts belong to the achievement tracker.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grell {

// Category of an achievement; the numbers are stored.
enum class AchievementType : std::int32_t {
    MapPlay = 0,
    MapWin = 1,
    WeaponKill = 2,
    WeaponUpgrade = 3,
    Secret = 4,
    KillsPlayers = 5,
    KillsMonsters = 6,
    Supplements = 7,
    Others = 8,
};

// The member's name ("Others"), or the number for a value that names no member.
std::string AchievementTypeName(AchievementType type);

struct Achievement {
    int ID = 0;
    std::string Name;
    std::string Description;  // may hold "_step_", replaced by a threshold when shown
    AchievementType Type = AchievementType::MapPlay;
    int BasePoints = 0;
    bool Completed = false;
    std::string PictureComplete;
    std::string PictureIncomplete;
    bool HasSteps = false;
    int CurrentStep = 0;
    int PreviousStep = 0;
    std::optional<std::vector<int>> StepList;  // ascending thresholds; absent for an unstepped one
    int TrackingValue = 0;
    bool hasUniques = false;
    std::optional<std::vector<int>> uniqueIDsCollected;  // absent until the first unique id counts

    bool operator==(const Achievement&) const = default;
};

}  // namespace grell
