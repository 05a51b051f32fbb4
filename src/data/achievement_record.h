#pragma once
// One achievement of the player: its definition (id, category, name, description, pictures,
// points, an optional list of ascending step thresholds) and the player's progress on it (tracking
// value, step reached, completion, the unique ids already counted). It derives its step from the
// tracking value, announces every new step and its completion through onAchievementUpdate, and
// gives its points and the texts and progress values the achievements panel shows.
//
// The achievement tracker holds the records (category, then id), stores the fifteen data fields
// in the order declared here and subscribes to the events anew after every load; the events are
// not stored, not copied with a record and not compared.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/event.h"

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

class Achievement {
public:
    // (name, description for display, picture path, the record's whole points at that moment)
    using AchievementDelegate = RecordEvent<std::string, std::string, std::string, int>;
    using TrackingValueUpdateDelegate = RecordEvent<>;

    static constexpr std::string_view kStepToken = "_step_";
    static constexpr std::string_view kShortStepList = "Step list must have at least 2 elements!";

    Achievement() = default;
    // A stepped record given a list of fewer than 2 thresholds throws std::invalid_argument
    // (kShortStepList); otherwise it keeps its own copy of the list and derives its step silently.
    // Without steps, or without a list, StepList stays absent.
    Achievement(int id, std::string name, std::string description, AchievementType type, int basePoints, bool completed,
                std::string picturePathCompleted, std::string picturePathUncomplete, bool hasSteps,
                std::optional<std::vector<int>> stepList, bool hasUniques);

    int ID = 0;  // identity within its category: the map, gun, character or pick-up kind counted
    std::string Name;
    std::string Description;                          // may hold "_step_", replaced by a threshold when shown
    AchievementType Type = AchievementType::MapPlay;  // read by nothing: the tracker's key counts
    int BasePoints = 0;                               // per step of a stepped record; of a completed unstepped one
    bool Completed = false;                           // set once, never cleared
    std::string PictureComplete;                      // the picture the events and the panel show
    std::string PictureIncomplete;                    // read by nothing
    bool HasSteps = false;
    int CurrentStep = 0;                       // position in StepList of the step reached
    int PreviousStep = 0;                      // the step announced last
    std::optional<std::vector<int>> StepList;  // ascending thresholds from 0; absent for an unstepped one
    int TrackingValue = 0;
    bool hasUniques = false;  // progress counts distinct ids, each once (the secret spots of a map)
    std::optional<std::vector<int>> uniqueIDsCollected;  // absent until the first unique id counts

    // Raised on every new step and on completion.
    AchievementDelegate onAchievementUpdate;
    // Raised after an update changed the tracking value.
    TrackingValueUpdateDelegate onTrackingChanged;

    // TrackingValue += val, the step derived with its announcements, then onTrackingChanged.
    void UpdateTrackingValue(int val);
    // Only with hasUniques, and only for an id not counted yet: the id is kept and the update runs.
    void UpdateUniqueTrackingValue(int val, int id);
    bool ContainsUniqueCollectedID(int id) const;
    // Adds val (like the update) and derives the step silently.
    void SetTrackingValue(int val);
    // The step reached by the tracking value, kept as the step announced too; no event, and the
    // record is not completed even at the last step. Below the first threshold nothing changes.
    void SetInitialCurrentStep();
    // The step reached; a step other than the one announced last is announced, and the last step
    // is announced and then completes the record (a second announcement). A jump over several
    // thresholds announces only the step reached.
    void CheckForNewStep();
    // Completed, then announced.
    void SetToCompleted();

    // Unstepped: BasePoints once completed, else 0. Stepped: CurrentStep x BasePoints; a record
    // whose step lies outside its list (or that has no list) throws UnexpectedExecutionException
    // (its kLogicMessage).
    int GetPoints() const;
    int GetTrackingValue() const { return TrackingValue; }

    // The texts and values of the panel; empty (zero) for a record without steps or list, and for
    // a step outside the list. The next threshold is the one after the step reached, or the last.
    // "3/5": the tracking value held within the first and last thresholds, then the next threshold.
    std::string GetCounterText() const;
    // The description naming the next threshold (what to reach).
    std::string GetDescription() const;
    // The description naming the threshold of the step reached (what was just reached).
    std::string GetDescriptionForDisplay() const;
    // (threshold of the step reached, next threshold, tracking value): the progress bar's minimum,
    // maximum and value.
    std::array<float, 3> GetProgressValues() const;

    void OnAchievementUpdate(const std::string& name, const std::string& description, const std::string& imagePath,
                             int points);
    void OnTrackingChanged();

    bool operator==(const Achievement&) const = default;

private:
    bool Stepped() const { return HasSteps && StepList && StepList->size() >= 2; }
    // The step the tracking value reaches; none below the first threshold.
    std::optional<int> StepReached() const;
    // The threshold after the step reached (or the last), none for a step outside the list.
    std::optional<int> NextThreshold() const;
    void Announce();
};

}  // namespace grell
