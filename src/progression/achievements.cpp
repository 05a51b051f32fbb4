#include "progression/achievements.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/resources.h"
#include "platform/core/settings.h"

namespace grell {

namespace AchievementSteps {

namespace {
bool Stepped(const Achievement& a) {
    return a.HasSteps && a.StepList && a.StepList->size() >= 2;
}

// The position i with list[i] <= value < list[i + 1]; the last position at or past the last
// threshold; none below the first.
std::optional<int> StepOf(const Achievement& a) {
    const std::vector<int>& list = *a.StepList;
    const int last = static_cast<int>(list.size()) - 1;
    for (int i = 0; i < last; ++i)
        if (list[static_cast<std::size_t>(i)] <= a.TrackingValue &&
            a.TrackingValue < list[static_cast<std::size_t>(i) + 1])
            return i;
    if (a.TrackingValue >= list.back()) return last;
    return std::nullopt;
}

void ReplaceAll(std::string& text, std::string_view token, const std::string& with) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + with.size()))
        text.replace(at, token.size(), with);
}
}  // namespace

void SetInitialCurrentStep(Achievement& a) {
    if (!Stepped(a)) return;
    if (auto step = StepOf(a)) a.CurrentStep = a.PreviousStep = *step;
}

int CheckForNewStep(Achievement& a) {
    if (!Stepped(a)) return 0;
    auto step = StepOf(a);
    if (!step) return 0;
    a.CurrentStep = *step;
    if (*step == a.PreviousStep) return 0;
    a.PreviousStep = *step;
    if (*step == static_cast<int>(a.StepList->size()) - 1) {
        a.Completed = true;
        return 2;
    }
    return 1;
}

int GetPoints(const Achievement& a) {
    if (!a.HasSteps) return a.Completed ? a.BasePoints : 0;
    if (!a.StepList || a.StepList->empty() || a.CurrentStep < 0 ||
        a.CurrentStep >= static_cast<int>(a.StepList->size())) {
        Log::Error(fmt::format("Achievement {} \"{}\" has step {} outside its step list; it counts 0 points", a.ID,
                               a.Name, a.CurrentStep),
                   "achievements");
        return 0;
    }
    return a.CurrentStep * a.BasePoints;
}

std::string GetDescriptionForDisplay(const Achievement& a) {
    if (!a.HasSteps || !a.StepList) return "";
    if (a.CurrentStep < 0 || a.CurrentStep >= static_cast<int>(a.StepList->size())) return "";
    std::string text = a.Description;
    ReplaceAll(text, "_step_", std::to_string((*a.StepList)[static_cast<std::size_t>(a.CurrentStep)]));
    return text;
}

}  // namespace AchievementSteps

Achivements& Achivements::singleton() {
    return Of(Engine::Current());
}

Achivements& Achivements::Of(Engine& engine) {
    Achivements& tracker = EngineLocal<Achivements>::Of(engine);
    if (!tracker.loaded_) {
        tracker.loaded_ = true;
        tracker.SetOrConvertAllAvailableAchivements();
    }
    return tracker;
}

void Achivements::SetOrConvertAllAvailableAchivements() {
    loaded_ = true;
    globalAchivements.clear();
    if (Prefs::HasKey(kStoreKey)) {
        auto stored = DeserializeBinaryDataFromString<AchievementMap>(Prefs::GetString(kStoreKey));
        if (stored) {
            globalAchivements = std::move(stored).value();
            return;
        }
        // The stored text stays as it is until the next save; the definitions stand in meanwhile.
        Log::Error(fmt::format("Stored \"{}\" cannot be read ({}); starting from the achievement definitions",
                               kStoreKey, stored.error()),
                   "achievements");
    }
    auto definitions = engine_.resources().Load<TextAsset>(kDefinitionsResource);
    if (!definitions) {
        Log::Error(fmt::format("No achievement definitions \"{}\"", kDefinitionsResource), "achievements");
        return;
    }
    auto read = DeserializeBinaryDataFromString<AchievementMap>(definitions->text());
    if (!read) {
        Log::Error(
            fmt::format("The achievement definitions \"{}\" cannot be read: {}", kDefinitionsResource, read.error()),
            "achievements");
        return;
    }
    globalAchivements = std::move(read).value();
    if (!Prefs::HasKey(kStoreKey)) SaveAchievements();
}

void Achivements::SaveAchievements() {
    Prefs::SetString(kStoreKey, SerializeBinaryDataToString(globalAchivements));
}

Achievement* Achivements::Find(AchievementType type, int id, std::string_view idWord) {
    auto category = globalAchivements.find(type);
    if (category == globalAchivements.end()) {
        Log::Error(fmt::format("Type {} doesn't exist.", AchievementTypeName(type)), "achievements");
        return nullptr;
    }
    auto record = category->second.find(id);
    if (record == category->second.end()) {
        Log::Error(fmt::format("{} {} doesn't exist", idWord, id), "achievements");
        return nullptr;
    }
    return &record->second;
}

void Achivements::Announce(Achievement& a, int count) {
    for (int i = 0; i < count; ++i)
        onAchievementGranted.Raise(a.Name, AchievementSteps::GetDescriptionForDisplay(a), a.PictureComplete,
                                   AchievementSteps::GetPoints(a));
}

void Achivements::UpdateAchievementProgress(AchievementType type, int id, int trackerValue) {
    Achievement* a = Find(type, id, "id");
    if (!a) return;
    a->TrackingValue += trackerValue;
    Announce(*a, AchievementSteps::CheckForNewStep(*a));
}

void Achivements::UpdateAchievementProgress(AchievementType type, int id, int trackerValue, int idCollected) {
    Achievement* a = Find(type, id, "id");
    if (!a || !a->hasUniques) return;
    if (!a->uniqueIDsCollected) a->uniqueIDsCollected.emplace();
    auto& ids = *a->uniqueIDsCollected;
    if (std::find(ids.begin(), ids.end(), idCollected) != ids.end()) return;
    ids.push_back(idCollected);
    a->TrackingValue += trackerValue;
    Announce(*a, AchievementSteps::CheckForNewStep(*a));
}

void Achivements::UpdateAchievementProgress(AchievementType type, int id, bool /*completed*/) {
    Achievement* a = Find(type, id, "id");
    if (!a) return;
    a->Completed = true;
    Announce(*a, 1);
}

int Achivements::GetAchivementTracker(AchievementType type, int id) {
    Achievement* a = Find(type, id, "id");
    return a ? a->TrackingValue : -1;
}

bool Achivements::CheckIfHasUnique(AchievementType type, int id, int uniqueID) {
    auto category = globalAchivements.find(type);
    if (category == globalAchivements.end()) {
        Log::Error(fmt::format("Type {} doesn't exist.", AchievementTypeName(type)), "achievements");
        return false;
    }
    auto record = category->second.find(id);
    if (record == category->second.end()) {
        Log::Error(fmt::format("ID {} doesn't exist.", id), "achievements");
        return false;
    }
    const Achievement& a = record->second;
    if (!a.hasUniques || !a.uniqueIDsCollected) return false;
    const auto& ids = *a.uniqueIDsCollected;
    return std::find(ids.begin(), ids.end(), uniqueID) != ids.end();
}

int Achivements::GetTotalAchivementPoints() const {
    int total = 0;
    for (const auto& [type, records] : globalAchivements)
        for (const auto& [id, a] : records) total += AchievementSteps::GetPoints(a);
    return total;
}

int Achivements::AchivementPoints() const {
    return Prefs::GetInt(kPointsKey, 0);
}

void Achivements::SetAchivementPoints(int value) {
    Prefs::SetInt(kPointsKey, value);
}

}  // namespace grell
