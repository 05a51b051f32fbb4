#pragma once
// The achievement tracker `Achivements`: one per engine (it outlives the scenes), holding every
// achievement record of the player by category and id. It loads the stored progress
// "NewAchievements", or on a first start the definitions resource "AchievementsSettings"; it takes
// the game's progress reports by (category, id), announces each new step and completion through
// `onAchievementGranted`, sums the points that give the rank and stores everything under
// "NewAchievements".
//
// The granted event has one display listener at a time: the manager of the scene in use calls
// ResetAllGUIEventListeners and then adds its own (the listener is bound to its owner, so it is
// dropped with the scene even when nobody resets it).
#include <string>
#include <string_view>
#include <vector>

#include "data/achievement_record.h"
#include "data/binary_records.h"
#include "platform/base/event.h"

namespace grell {

class Engine;

// Step logic of one record. A step is announced only when the derived step differs from the one
// announced last; reaching the last step also completes the record (announced a second time).
namespace AchievementSteps {
// The step reached by the tracking value without announcing it.
void SetInitialCurrentStep(Achievement& a);
// Derives the step; returns how many announcements it makes (0, 1, or 2 on completion).
int CheckForNewStep(Achievement& a);
// Unstepped: BasePoints once completed. Stepped: CurrentStep x BasePoints; a record whose step
// lies outside its list is worth 0 (with a logged error) rather than stopping the game.
int GetPoints(const Achievement& a);
// The description with "_step_" replaced by the threshold of the step reached.
std::string GetDescriptionForDisplay(const Achievement& a);
}  // namespace AchievementSteps

class Achivements {
public:
    explicit Achivements(Engine& engine) : engine_(engine) {}
    Achivements(const Achivements&) = delete;
    Achivements& operator=(const Achivements&) = delete;

    using AchievementGranted = Event<std::string, std::string, std::string, int>;

    static constexpr std::string_view kStoreKey = "NewAchievements";
    static constexpr std::string_view kDefinitionsResource = "AchievementsSettings";
    static constexpr std::string_view kPointsKey = "AchivementPoints";

    // The tracker of the engine in use, made and loaded on first use.
    static Achivements& singleton();
    static Achivements& Of(Engine& engine);

    // Raised with (name, description, picture path, whole points) on every step and completion.
    AchievementGranted onAchievementGranted;
    AchievementMap globalAchivements;

    // Loads the stored progress, or the definitions when nothing (readable) is stored. An unreadable
    // stored text is reported and left as it is until the next save.
    void SetOrConvertAllAvailableAchivements();
    void SaveAchievements();

    // Drops every listener of onAchievementGranted.
    void ResetAllGUIEventListeners() { onAchievementGranted.Clear(); }

    // Progress reports; a missing category or id is logged and changes nothing.
    void UpdateAchievementProgress(AchievementType type, int id, int trackerValue);
    void UpdateAchievementProgress(AchievementType type, int id, int trackerValue, int idCollected);
    // Completes the record (the way an unstepped achievement is unlocked).
    void UpdateAchievementProgress(AchievementType type, int id, bool completed);

    // The tracking value, or -1 when the record is missing.
    int GetAchivementTracker(AchievementType type, int id);
    bool CheckIfHasUnique(AchievementType type, int id, int uniqueID);
    int GetTotalAchivementPoints() const;

    // The stored "AchivementPoints" (the multiplayer kills uploaded as the score).
    int AchivementPoints() const;
    void SetAchivementPoints(int value);

private:
    Achievement* Find(AchievementType type, int id, std::string_view idWord);
    void Announce(Achievement& a, int count);

    Engine& engine_;
    bool loaded_ = false;
};

}  // namespace grell
