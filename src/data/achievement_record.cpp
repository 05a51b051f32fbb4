/*
 * Advances an achievement's counter and turns it into a step index, points and panel texts. An
 * update adds to the counter, looks up the step whose interval contains it, and announces that
 * step only when it differs from PreviousStep. The constructor and SetTrackingValue take a silent
 * path that writes CurrentStep and PreviousStep together, so progress already present is not
 * announced by a later update. The text and progress getters share NextThreshold as their guard
 * and index StepList only after it has returned a value.
 */
#include "data/achievement_record.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "data/catalogue_records.h"

namespace grell {

std::string AchievementTypeName(AchievementType type) {
    // The names stand in the order of the enum's numbers, because the number is used as the index.
    static constexpr std::array<std::string_view, 9> kNames = {"MapPlay",       "MapWin",      "WeaponKill",
                                                               "WeaponUpgrade", "Secret",      "KillsPlayers",
                                                               "KillsMonsters", "Supplements", "Others"};
    const auto number = static_cast<std::int32_t>(type);
    if (number >= 0 && number < static_cast<std::int32_t>(kNames.size())) return std::string(kNames[number]);
    return std::to_string(number);
}

namespace {

// A counter that would run past the int range stops at its end.
int SaturatingAdd(int value, int add) {
    // The sum is formed in 64 bits because overflowing a signed int is undefined: 2147483647 + 5
    // is held exactly, then clamped back to 2147483647.
    const long long sum = static_cast<long long>(value) + add;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string ReplaceStep(std::string text, int threshold) {
    const std::string with = std::to_string(threshold);
    // The search resumes behind the inserted digits, so each token is replaced once and the loop
    // ends.
    for (std::size_t at = text.find(Achievement::kStepToken); at != std::string::npos;
         at = text.find(Achievement::kStepToken, at + with.size()))
        text.replace(at, Achievement::kStepToken.size(), with);
    return text;
}

}  // namespace

Achievement::Achievement(int id, std::string name, std::string description, AchievementType type, int basePoints,
                         bool completed, std::string picturePathCompleted, std::string picturePathUncomplete,
                         bool hasSteps, std::optional<std::vector<int>> stepList, bool hasUniques)
    : ID(id),
      Name(std::move(name)),
      Description(std::move(description)),
      Type(type),
      BasePoints(basePoints),
      Completed(completed),
      PictureComplete(std::move(picturePathCompleted)),
      PictureIncomplete(std::move(picturePathUncomplete)),
      HasSteps(hasSteps),
      hasUniques(hasUniques) {
    // The size check comes after this return, so a one-element list passed with hasSteps false is
    // dropped without an exception.
    if (!hasSteps || !stepList) return;
    if (stepList->size() < 2) throw std::invalid_argument(std::string(kShortStepList));
    StepList = std::move(stepList);
    SetInitialCurrentStep();
}

// Needs a non-empty StepList, which both callers ensure through Stepped(). With {0, 10, 50}, a
// value of 10 or 49 gives 1, 50 or more gives 2, and -1 gives none.
std::optional<int> Achievement::StepReached() const {
    const std::vector<int>& list = *StepList;
    const int last = static_cast<int>(list.size()) - 1;
    for (int i = 0; i < last; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (list[at] <= TrackingValue && TrackingValue < list[at + 1]) return i;
    }
    if (TrackingValue >= list.back()) return last;
    return std::nullopt;
}

std::optional<int> Achievement::NextThreshold() const {
    if (!HasSteps || !StepList || StepList->empty()) return std::nullopt;
    const int count = static_cast<int>(StepList->size());
    if (CurrentStep < 0 || CurrentStep >= count) return std::nullopt;
    // The last step has no successor and names itself: with {0, 10, 50}, step 0 gives 10 and step
    // 2 gives 50.
    const int next = CurrentStep == count - 1 ? CurrentStep : CurrentStep + 1;
    return (*StepList)[static_cast<std::size_t>(next)];
}

void Achievement::UpdateTrackingValue(int val) {
    TrackingValue = SaturatingAdd(TrackingValue, val);
    CheckForNewStep();
    onTrackingChanged.Raise();
}

void Achievement::UpdateUniqueTrackingValue(int val, int id) {
    if (!hasUniques) return;
    if (!uniqueIDsCollected) uniqueIDsCollected.emplace();
    if (std::find(uniqueIDsCollected->begin(), uniqueIDsCollected->end(), id) != uniqueIDsCollected->end()) return;
    // The id is kept before the update runs, so a subscriber that asks ContainsUniqueCollectedID
    // already finds it.
    uniqueIDsCollected->push_back(id);
    UpdateTrackingValue(val);
}

bool Achievement::ContainsUniqueCollectedID(int id) const {
    if (!hasUniques || !uniqueIDsCollected) return false;
    return std::find(uniqueIDsCollected->begin(), uniqueIDsCollected->end(), id) != uniqueIDsCollected->end();
}

void Achievement::SetTrackingValue(int val) {
    TrackingValue = SaturatingAdd(TrackingValue, val);
    SetInitialCurrentStep();
}

void Achievement::SetInitialCurrentStep() {
    if (!Stepped()) return;
    if (std::optional<int> step = StepReached()) CurrentStep = PreviousStep = *step;
}

void Achievement::CheckForNewStep() {
    if (!Stepped()) return;
    std::optional<int> step = StepReached();
    if (!step) return;
    // CurrentStep must be set before Announce, whose description and points are computed from it.
    CurrentStep = *step;
    if (*step == PreviousStep) return;
    // Set before the event is raised, so an update made from within a subscriber does not announce
    // the same step again.
    PreviousStep = *step;
    Announce();
    if (*step == static_cast<int>(StepList->size()) - 1) SetToCompleted();
}

void Achievement::SetToCompleted() {
    Completed = true;
    Announce();
}

void Achievement::Announce() {
    // The arguments are computed before the event is raised, so when GetPoints throws for a
    // stepped record without a usable list, no subscriber is called.
    onAchievementUpdate.Raise(Name, GetDescriptionForDisplay(), PictureComplete, GetPoints());
}

int Achievement::GetPoints() const {
    if (!HasSteps) return Completed ? BasePoints : 0;
    if (!StepList || StepList->empty() || CurrentStep < 0 || CurrentStep >= static_cast<int>(StepList->size()))
        throw UnexpectedExecutionException(std::string(UnexpectedExecutionException::kLogicMessage));
    // Step 0 earns nothing; with 25 base points, step 2 gives 50 in total.
    return CurrentStep * BasePoints;
}

std::string Achievement::GetCounterText() const {
    std::optional<int> next = NextThreshold();
    if (!next) return "";
    const int low = StepList->front();
    const int high = StepList->back();
    // With {0, 10, 50}, a value of 73 at step 2 reads "50/50".
    const int shown = std::max(low, std::min(TrackingValue, high));
    return std::to_string(shown) + "/" + std::to_string(*next);
}

std::string Achievement::GetDescription() const {
    std::optional<int> next = NextThreshold();
    return next ? ReplaceStep(Description, *next) : "";
}

std::string Achievement::GetDescriptionForDisplay() const {
    // NextThreshold serves only as the guard here. At step 1 of {0, 10, 50} this text names 10,
    // while GetDescription names 50.
    if (!NextThreshold()) return "";
    return ReplaceStep(Description, (*StepList)[static_cast<std::size_t>(CurrentStep)]);
}

std::array<float, 3> Achievement::GetProgressValues() const {
    std::optional<int> next = NextThreshold();
    if (!next) return {0, 0, 0};
    // The tracking value is passed unclamped, unlike in the counter text, so it can exceed the
    // maximum.
    return {static_cast<float>((*StepList)[static_cast<std::size_t>(CurrentStep)]), static_cast<float>(*next),
            static_cast<float>(TrackingValue)};
}

void Achievement::OnAchievementUpdate(const std::string& name, const std::string& description,
                                      const std::string& imagePath, int points) {
    onAchievementUpdate.Raise(name, description, imagePath, points);
}

void Achievement::OnTrackingChanged() {
    onTrackingChanged.Raise();
}

}  // namespace grell
