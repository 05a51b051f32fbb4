// The game's executable. `grell play` runs the game headless for a number of frames; `grell content`
// writes the content assets made from the built-in catalogue and this game's choices.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

#include "app/game_info.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/content_generator.h"
#include "data/helpers.h"
#include "data/map_scenes.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/services/platform_services.h"
#include "platform/storage/settings_store.h"

namespace {

struct PlayOptions {
    int frames = 600;
    std::string dataDir;
    std::string contentDir = GRELL_CONTENT_DIR;
    std::uint64_t seed = 1;
};

int Play(const PlayOptions& options) {
    using namespace grell;
    const std::filesystem::path dataDir =
        options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    auto store = SqliteSettingsStore::Open(dataDir / "settings.db");
    if (!store) {
        Log::Error(fmt::format("Cannot open the settings store: {}", store.error()));
        return 1;
    }
    Constants::LoadDeployment(dataDir);
    Engine engine({options.contentDir, options.seed});
    engine.SetSettings(store.value().get());
    InstallPlatformServices(engine);
    if (Status content = Helpers::CheckDataCont(); !content) {
        Log::Error(content.error());
        return 1;
    }
    if (engine.sceneCount() == 0 || !engine.LoadSceneNow(0)) {
        Log::Error(fmt::format("No menu scene in {}", options.contentDir));
        return 1;
    }
    RestoreProgressAtStartUp();
    engine.StepFrames(options.frames);
    engine.Quit();
    std::printf("%s\n", fmt::format("grell: {} frames, {:.2f} s of game time, scene {} '{}', {} objects",
                                    engine.clock().frameCount(), engine.clock().time(), engine.activeSceneIndex(),
                                    engine.activeSceneName(), engine.scene().objects().size())
                            .c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"grell: hunt dinosaurs, animals and monsters, alone or against players and bots"};
    app.set_version_flag("--version", std::string(grell::GameTitle()) + " " + std::string(grell::GameVersion()));
    std::string logLevel = "warning";
    app.add_option("--log-level", logLevel, "log, warning, error or none")
        ->check(CLI::IsMember({"log", "warning", "error", "none"}));
    app.require_subcommand(1);

    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand("play", "Run the game headless");
    playCommand->add_option("--frames", play.frames, "Frames to run")->check(CLI::NonNegativeNumber);
    playCommand->add_option("--data-dir", play.dataDir, "Where the settings store lives");
    playCommand->add_option("--content", play.contentDir, "The content folder");
    playCommand->add_option("--seed", play.seed, "Seed of the random generator");

    std::string contentOut = std::string(GRELL_CONTENT_DIR) + "/resources";
    CLI::App* contentCommand = app.add_subcommand("content", "Write the content assets and the match scenes");
    contentCommand->add_option("--out", contentOut, "The resource folder to write into");

    CLI11_PARSE(app, argc, argv);
    grell::Log::SetStderrLevel(logLevel);
    if (playCommand->parsed()) return Play(play);
    if (contentCommand->parsed()) {
        if (grell::Status written = grell::WriteContentAssets(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        // The match scenes sit beside the resource folder.
        auto resourcesDir = std::filesystem::path(contentOut).lexically_normal();
        if (resourcesDir.filename().empty()) resourcesDir = resourcesDir.parent_path();
        auto scenesDir = resourcesDir.parent_path() / "scenes";
        if (grell::Status written = grell::WriteMapScenes(scenesDir); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        return 0;
    }
    return 0;
}
