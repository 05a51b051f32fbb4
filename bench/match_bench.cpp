// A whole deathmatch as `grell play` runs it: hosted on this machine for 10 bots on the largest map
// of the game, 240 s of game time at 60 frames per second. The time is the CPU time of the match's
// frames (the goal: at most 1 s, 240 times faster than real time); the counters break it down by
// part of the frame (physics, navigation, animation, game code, network, input) and give the
// speed-up over real time. Making the engine and opening the scene are not timed. Beside it, the
// same match as the whole `grell play` process (its start, the menu, the match and its end): the
// child's CPU time.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/match_session.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/services/platform_services.h"
#include "spawned_command.h"

namespace grell {
namespace {

constexpr double kMatchSeconds = 240;
constexpr int kBots = 10;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The map of this game with the largest size; the first of them on a tie.
std::string LargestMap() {
    const auto& maps = Helpers::DataCont()->allMapsForGame.MapsForGame();
    const Map* largest = nullptr;
    for (const Map& map : maps)
        if (!largest || static_cast<int>(map.Size()) > static_cast<int>(largest->Size())) largest = &map;
    return largest ? largest->Name() : std::string();
}

void BM_DeathmatchWithTenBots(benchmark::State& state) {
    for (auto _ : state) {
        MemorySettingsStore store;
        Constants::Reset();
        Engine engine({GRELL_CONTENT_DIR, 1});
        engine.SetSettings(&store);
        InstallPlatformServices(engine);
        if (Status content = Helpers::CheckDataCont(); !content || !engine.LoadSceneNow(0)) {
            state.SkipWithError("the content or the menu scene did not load");
            return;
        }
        RestoreProgressAtStartUp();
        SessionOptions options;
        options.role = SessionRole::Local;
        options.match = MatchOptions{LargestMap(), MatchMode::Deathmatch, kBots, 0, kMatchSeconds};
        options.playerName = "Bench";
        options.settleSeconds = 0;
        MatchSession session(engine, options);
        if (Status started = session.Start(); !started) {
            state.SkipWithError(started.error().c_str());
            return;
        }
        engine.SetProfiling(true);
        engine.ResetProfile();
        const double before = CpuSeconds();
        while (session.Step()) {
        }
        const double cpu = CpuSeconds() - before;
        state.SetIterationTime(cpu);
        const FrameProfile& profile = engine.profile();
        using Part = FrameProfile::Part;
        state.counters["cpu_s"] = cpu;
        state.counters["x_real_time"] = kMatchSeconds / cpu;
        state.counters["frames"] = static_cast<double>(profile.frames());
        state.counters["physics_s"] = profile.Seconds(Part::Physics);
        state.counters["navigation_s"] = profile.Seconds(Part::Navigation);
        state.counters["animation_s"] = profile.Seconds(Part::Animation);
        state.counters["game_s"] = profile.Seconds(Part::Game);
        state.counters["network_s"] = profile.Seconds(Part::Network);
        state.counters["input_s"] = profile.Seconds(Part::Input);
        state.counters["rows"] = static_cast<double>(session.end().rows.size());
        state.SetLabel(options.match.map);
        Helpers::SetDataCont(nullptr);
    }
}
// This machine's speed swings from run to run, so the match is played five times: the median is
// the figure, with the fastest and the slowest run beside it. GRELL_MATCH_REPETITIONS asks for
// another count (1 under an instruction counter, where one match tells all).
int MatchRepetitions() {
    const char* asked = std::getenv("GRELL_MATCH_REPETITIONS");
    const int n = asked ? std::atoi(asked) : 0;
    return n > 0 ? n : 5;
}

// One match per run, its CPU time the figure, as many runs as asked.
void MatchRuns(benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(MatchRepetitions())
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DeathmatchWithTenBots)->Apply(MatchRuns);

// The CPU seconds (user and system) of `grell` run with these arguments on a fresh data folder,
// its output thrown away; none when it could not be run or failed.
std::optional<double> ProcessCpuSeconds(std::vector<std::string> arguments) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "grell-match-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::nullopt;
    arguments.insert(arguments.begin(), GRELL_EXE);
    arguments.insert(arguments.end(), {"--data-dir", pattern});
    const std::optional<rusage> usage = RunSpawned(arguments);
    std::error_code ec;
    fs::remove_all(pattern, ec);
    if (!usage) return std::nullopt;
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage->ru_utime) + seconds(usage->ru_stime);
}

void BM_DeathmatchWithTenBotsAsTheWholeProcess(benchmark::State& state) {
    std::string map;
    {
        Engine engine({GRELL_CONTENT_DIR, 1});
        MemorySettingsStore store;
        engine.SetSettings(&store);
        if (Helpers::CheckDataCont()) map = LargestMap();
        Helpers::SetDataCont(nullptr);
    }
    for (auto _ : state) {
        const auto cpu =
            ProcessCpuSeconds({"play", "--map", map, "--mode", "dm", "--enemies", std::to_string(kBots), "--seconds",
                               std::to_string(static_cast<int>(kMatchSeconds)), "--seed", "1"});
        if (!cpu) {
            state.SkipWithError("grell play failed");
            return;
        }
        state.SetIterationTime(*cpu);
        state.counters["cpu_s"] = *cpu;
        state.counters["x_real_time"] = kMatchSeconds / *cpu;
        state.SetLabel(map);
    }
}
BENCHMARK(BM_DeathmatchWithTenBotsAsTheWholeProcess)->Apply(MatchRuns);

}  // namespace
}  // namespace grell
