// Start-up with the content: the content asset and the character asset loaded cold, and the
// player's stored gun and map progress restored. Goal: the whole process of `grell play --frames 0`
// with stored progress under 50 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/content_assets.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/core/engine.h"
#include "platform/storage/settings_store.h"

namespace grell {
namespace {

namespace fs = std::filesystem;

// A data folder whose settings store holds the progress of a player who owns every gun of this game
// and has unlocked a map.
class PlayerData {
public:
    PlayerData() {
        std::string pattern = (fs::temp_directory_path() / "grell-content-bench-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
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

void BM_PlayColdStartWithProgress(benchmark::State& state) {
    PlayerData data;
    const std::string command =
        std::string(GRELL_EXE) + " play --frames 0 --data-dir " + data.dir().string() + " > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("grell play failed");
    }
}
BENCHMARK(BM_PlayColdStartWithProgress)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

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
