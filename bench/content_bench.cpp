// Start-up with the content: the content asset and the character asset loaded cold, and the
// player's stored gun and map progress restored. Goal: the whole process of `grell play --frames 0`
// with stored progress under 30 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/content_assets.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/base/json.h"
#include "platform/core/document_file.h"
#include "platform/core/engine.h"
#include "platform/storage/settings_store.h"
#include "spawned_command.h"

namespace grell {
namespace {

namespace fs = std::filesystem;

// A data folder whose settings store holds the progress of a player who owns every gun of this game
// and has unlocked a map.
class PlayerData {
public:
    // With `progress` false the folder starts empty (the first run makes the store).
    explicit PlayerData(bool progress = true) {
        std::string pattern = (fs::temp_directory_path() / "grell-content-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        if (!progress) return;
        auto store = SqliteSettingsStore::Open(dir_ / "settings.db");
        if (!store) return;
        Engine engine({GRELL_CONTENT_DIR});
        engine.SetSettings(store.value().get());
        if (auto content = Helpers::DataCont()) {
            GunDefinition::SetMyGunsFirstTime();
            for (const GunPtr& gun : GunDefinition::allMyGuns) gun->SetGunLevel(3);
            content->SaveGunDataToPlayerPrefs();
            content->allMapsForGame.mapsForGame.back().unlocked = true;
            content->SaveMapDataToPlayerPrefs(content->allMapsForGame.mapsForGame.back().mapName);
        }
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
    ~PlayerData() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// A command's whole process, started and waited for (goals: `grell play --frames 0` under 30 ms,
// `grell --version` under 8 ms), beside its floors: an empty `main` linked as `grell` is (the
// libraries and the classes that register themselves at start) and `/bin/true`.
bool Run(const std::vector<std::string>& arguments) {
    return RunSpawned(arguments).has_value();
}
void RunCommand(benchmark::State& state, const std::vector<std::string>& arguments) {
    for (auto _ : state) {
        if (!Run(arguments)) state.SkipWithError(arguments.front().c_str());
    }
}
// A player's data folder with no progress stored (the first run makes its store).
void BM_PlayFramesZero(benchmark::State& state) {
    PlayerData data(false);
    RunCommand(state, {GRELL_EXE, "play", "--frames", "0", "--data-dir", data.dir().string()});
}
BENCHMARK(BM_PlayFramesZero)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
// The same start with the stored progress of a player who owns every gun (the file's opening).
void BM_PlayColdStartWithProgress(benchmark::State& state) {
    PlayerData data;
    RunCommand(state, {GRELL_EXE, "play", "--frames", "0", "--data-dir", data.dir().string()});
}
BENCHMARK(BM_PlayColdStartWithProgress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
void BM_Version(benchmark::State& state) {
    RunCommand(state, {GRELL_EXE, "--version"});
}
BENCHMARK(BM_Version)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
// The window's libraries are opened only by the window: a command that ends before it (here
// `grell window` without a display) starts as fast as a headless one.
void BM_WindowWithoutDisplay(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display ? display : "";
    unsetenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string keptWayland = wayland ? wayland : "";
    unsetenv("WAYLAND_DISPLAY");
    for (auto _ : state) {
        if (Run({GRELL_EXE, "window"})) state.SkipWithError("grell window opened without a display");
    }
    if (display) setenv("DISPLAY", kept.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", keptWayland.c_str(), 1);
}
BENCHMARK(BM_WindowWithoutDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
void BM_EmptyMainLinkedAsGrell(benchmark::State& state) {
    RunCommand(state, {GRELL_EMPTY_MAIN_EXE});
}
BENCHMARK(BM_EmptyMainLinkedAsGrell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
void BM_BinTrue(benchmark::State& state) {
    RunCommand(state, {"/bin/true"});
}
BENCHMARK(BM_BinTrue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The content asset's text parsed into a document, beside the JSON library's own parse of it.
std::string ContentText(const char* file = "/resources/dataContainer.asset.json") {
    std::ifstream in(std::string(GRELL_CONTENT_DIR) + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void BM_ParseContentJson(benchmark::State& state) {
    const std::string text = ContentText();
    for (auto _ : state) benchmark::DoNotOptimize(ParseJson(text));
}
BENCHMARK(BM_ParseContentJson)->Unit(benchmark::kMillisecond);
void BM_RawLibraryParseContentJson(benchmark::State& state) {
    const std::string text = ContentText();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_RawLibraryParseContentJson)->Unit(benchmark::kMillisecond);
// The menu scene, the longest parse of a cold start (two thirds of its text is layout).
void BM_ParseMenuSceneJson(benchmark::State& state) {
    const std::string text = ContentText("/scenes/Menu.scene.json");
    for (auto _ : state) benchmark::DoNotOptimize(ParseJson(text));
}
BENCHMARK(BM_ParseMenuSceneJson)->Unit(benchmark::kMillisecond);
void BM_RawLibraryParseMenuSceneJson(benchmark::State& state) {
    const std::string text = ContentText("/scenes/Menu.scene.json");
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
}
BENCHMARK(BM_RawLibraryParseMenuSceneJson)->Unit(benchmark::kMillisecond);
// The same two documents from the binary copies the start-up reads (the text read and hashed too).
void BM_ReadMenuSceneBinaryCopy(benchmark::State& state) {
    const fs::path file = fs::path(GRELL_CONTENT_DIR) / "scenes/Menu.scene.json";
    for (auto _ : state) benchmark::DoNotOptimize(ReadDocumentFile(file, BinaryCopy::Expected));
}
BENCHMARK(BM_ReadMenuSceneBinaryCopy)->Unit(benchmark::kMillisecond);
void BM_ReadContentBinaryCopy(benchmark::State& state) {
    const fs::path file = fs::path(GRELL_CONTENT_DIR) / "resources/dataContainer.asset.json";
    for (auto _ : state) benchmark::DoNotOptimize(ReadDocumentFile(file, BinaryCopy::Expected));
}
BENCHMARK(BM_ReadContentBinaryCopy)->Unit(benchmark::kMillisecond);

// The same work inside one process: fresh resources every time, so both assets are parsed again.
void BM_LoadContentAndRestoreProgress(benchmark::State& state) {
    PlayerData data;
    auto store = SqliteSettingsStore::Open(data.dir() / "settings.db");
    if (!store) {
        state.SkipWithError("no settings store");
        return;
    }
    for (auto _ : state) {
        Engine engine({GRELL_CONTENT_DIR});
        engine.SetSettings(store.value().get());
        benchmark::DoNotOptimize(Helpers::DataCont());
        RestoreProgressAtStartUp();
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
}
BENCHMARK(BM_LoadContentAndRestoreProgress)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grell
