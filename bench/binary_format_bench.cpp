// The stored achievements ("NewAchievements") of 100 records in 9 categories, written to and read
// from their Base64 binary form (goal: each way well under 1 ms).
#include <benchmark/benchmark.h>

#include "data/binary_records.h"

namespace grell {
namespace {

// Builds the same 100 records on each call, so writing and reading are timed over equal data. The
// encode benchmark makes its map once and times turning it into text; the decode benchmark makes
// that text once, ahead of its loop, and times reading it back. IDs run from 0 to 99 without a
// repeat, so no record replaces another: category 0 gets 12 and the other eight get 11.
AchievementMap HundredAchievements() {
    AchievementMap map;
    for (int i = 0; i < 100; ++i) {
        const auto type = static_cast<AchievementType>(i % 9);
        Achievement a;
        a.ID = i;
        a.Name = "Achievement " + std::to_string(i);
        a.Description = "Reach _step_ to earn the next rank";
        a.Type = type;
        a.BasePoints = 10;
        a.PictureComplete = "Achivements/Icon" + std::to_string(i);
        a.PictureIncomplete = "Achivements/Icon" + std::to_string(i) + "Locked";
        // Since 3 divides 9, a category has steps in all its records or in none: 0, 3 and 6 have
        // none, and 66 of the 100 records carry a step list.
        a.HasSteps = i % 3 != 0;
        if (a.HasSteps) a.StepList = std::vector<int>{0, 5, 10, 25, 50, 100};
        a.TrackingValue = i * 7 % 60;
        a.CurrentStep = a.HasSteps ? 2 : 0;
        a.PreviousStep = a.CurrentStep;
        a.hasUniques = type == AchievementType::Secret;
        if (a.hasUniques) a.uniqueIDsCollected = std::vector<int>{1, 2};
        map[type].InsertOrAssign(a.ID, a);
    }
    return map;
}

void BM_EncodeAchievements(benchmark::State& state) {
    const AchievementMap map = HundredAchievements();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = SerializeBinaryDataToString(map);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // A plain counter, not a rate: the length of the last text written.
    state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeAchievements)->Unit(benchmark::kMicrosecond);

void BM_DecodeAchievements(benchmark::State& state) {
    const std::string text = SerializeBinaryDataToString(HundredAchievements());
    for (auto _ : state) {
        auto map = DeserializeBinaryDataFromString<AchievementMap>(text);
        if (!map) state.SkipWithError(map.error().c_str());
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_DecodeAchievements)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace grell
