// The game's executable. `grell play` runs the game headless for a number of frames.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>

#include "app/game_info.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace {

struct PlayOptions {
    int frames = 600;
    std::string dataDir;
    std::string contentDir = GRELL_CONTENT_DIR;
    std::uint64_t seed = 1;
};

int Play(const PlayOptions& options) {
    using namespace grell;
    const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    auto store = SqliteSettingsStore::Open(dataDir / "settings.db");
    if (!store) {
        Log::Error(fmt::format("Cannot open the settings store: {}", store.error()));
        return 1;
    }
    Engine engine({options.contentDir, options.seed});
    engine.SetSettings(store.value().get());
    if (engine.sceneCount() == 0 || !engine.LoadSceneNow(0)) {
        Log::Error(fmt::format("No menu scene in {}", options.contentDir));
        return 1;
    }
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
    app.add_option("--log-level", logLevel, "log, warning, error or none")->check(CLI::IsMember({"log", "warning", "error", "none"}));
    app.require_subcommand(1);

    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand("play", "Run the game headless");
    playCommand->add_option("--frames", play.frames, "Frames to run")->check(CLI::NonNegativeNumber);
    playCommand->add_option("--data-dir", play.dataDir, "Where the settings store lives");
    playCommand->add_option("--content", play.contentDir, "The content folder");
    playCommand->add_option("--seed", play.seed, "Seed of the random generator");

    CLI11_PARSE(app, argc, argv);
    grell::Log::SetStderrLevel(logLevel);
    if (playCommand->parsed()) return Play(play);
    return 0;
}
