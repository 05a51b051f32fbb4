// The game's executable. `grell play` runs the game headless for a number of frames; `grell content`
// writes the content assets made from the built-in catalogue and this game's choices; `grell
// classes` prints the index of component classes (docs/classes.md); `grell master` runs the master
// server of hosted games.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <atomic>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>

#include "app/game_info.h"
#include "app/match_command.h"
#include "character/character_templates.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/content_generator.h"
#include "data/helpers.h"
#include "data/map_scenes.h"
#include "match/hud_canvas.h"
#include "platform/base/log.h"
#include "platform/core/class_index.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/master_server.h"
#include "platform/net/network.h"
#include "platform/services/platform_services.h"
#include "platform/storage/settings_store.h"
#include "world/nav_mesh_bake.h"
#include "world/world_content.h"

namespace {

struct PlayOptions {
    int frames = 600;
    grell::MatchOptions match;
    std::string mode = "dm";
    bool secondsGiven = false;
    std::string dataDir;
    std::string contentDir = GRELL_CONTENT_DIR;
    std::uint64_t seed = 1;
};

// Opens the match scene of the chosen map with the mode flags set, and runs it for the chosen game
// time at the frame-rate target, with the match clock on one line when the output is a terminal.
int PlayMatch(grell::Engine& engine, const grell::MatchOptions& match) {
    using namespace grell;
    Result<int> table = MatchTable(*Helpers::DataCont(), match.map);
    if (!table) {
        Log::Error(table.error());
        return 1;
    }
    ApplyMatchFlags(match);
    if (!engine.LoadSceneNow(table.value())) {
        Log::Error(fmt::format("The scene of map '{}' (table {}) did not load", match.map, table.value()));
        return 1;
    }
    const std::string mapName = Helpers::DataCont()->allMapsForGame.MapsForGame()[table.value() - 1].Name();
    const bool terminal = isatty(fileno(stdout)) != 0;
    const int frames = static_cast<int>(std::ceil(match.seconds * engine.clock().targetFrameRate()));
    int shownSecond = -1;
    for (int frame = 0; frame < frames && !engine.quitRequested(); ++frame) {
        engine.Step();
        const int second = static_cast<int>(engine.clock().time());
        if (terminal && second != shownSecond) {
            shownSecond = second;
            std::printf("\r%s", MatchProgressLine(mapName, match.mode, engine.clock().time(), match.seconds).c_str());
            std::fflush(stdout);
        }
    }
    if (terminal) std::printf("\n");
    return 0;
}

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
    Network::Of(engine).SetBuildTag(std::string(GameVersion()));
    Network::Of(engine).SetMasterServer(Constants::MASTER_SERVER_HOST,
                                        static_cast<std::uint16_t>(Constants::MASTER_SERVER_PORT));
    if (Status content = Helpers::CheckDataCont(); !content) {
        Log::Error(content.error());
        return 1;
    }
    if (engine.sceneCount() == 0 || !engine.LoadSceneNow(0)) {
        Log::Error(fmt::format("No menu scene in {}", options.contentDir));
        return 1;
    }
    RestoreProgressAtStartUp();
    if (options.match.map.empty()) {
        engine.StepFrames(options.frames);
    } else if (int played = PlayMatch(engine, options.match); played != 0) {
        return played;
    }
    engine.Quit();
    std::printf("%s\n", fmt::format("grell: {} frames, {:.2f} s of game time, scene {} '{}', {} objects",
                                    engine.clock().frameCount(), engine.clock().time(), engine.activeSceneIndex(),
                                    engine.activeSceneName(), engine.scene().objects().size())
                            .c_str());
    return 0;
}

int Classes(const std::string& writeTo) {
    const std::string index = grell::ClassIndex(grell::Registry::Instance());
    if (writeTo.empty()) {
        std::fwrite(index.data(), 1, index.size(), stdout);
        return 0;
    }
    std::ofstream out(writeTo, std::ios::binary | std::ios::trunc);
    out << index;
    out.close();
    if (!out) {
        grell::Log::Error(fmt::format("Cannot write the class index to {}", writeTo));
        return 1;
    }
    return 0;
}

// A whole number from `lowest` to `highest`, written in decimal digits with an optional sign.
// "abc" is not a number; "-5" and 2^64 for an unsigned value are out of range.
template <class T>
CLI::Validator WholeNumberIn(T lowest, T highest) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            std::string_view digits = text;
            if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
            T value{};
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (error == std::errc{} && end == digits.data() + digits.size() && value >= lowest && value <= highest) {
                text = std::string(digits);
                return {};
            }
            std::string_view unsigned_part = digits;
            if (!unsigned_part.empty() && unsigned_part.front() == '-') unsigned_part.remove_prefix(1);
            const bool whole =
                !unsigned_part.empty() && unsigned_part.find_first_not_of("0123456789") == std::string::npos;
            if (whole) return fmt::format("{} is out of range ({} to {})", text, lowest, highest);
            char* rest = nullptr;
            std::strtod(text.c_str(), &rest);
            if (!text.empty() && rest == text.c_str() + text.size())
                return fmt::format("{} is not a whole number ({} to {})", text, lowest, highest);
            return fmt::format("{} is not a number", text);
        },
        fmt::format("whole number {} to {}", lowest, highest));
}

// The names of the subcommands `app` knows, for the message about one it does not.
std::string SubcommandNames(CLI::App& app) {
    std::string names;
    for (const CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; }))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

std::atomic<bool> masterStop{false};

extern "C" void StopMaster(int) {
    masterStop = true;
}

// The master server of hosted games, until interrupted.
int RunMaster(int port, const std::string& bind) {
    using namespace grell;
    net::MasterServer master(std::make_unique<net::EnetTransport>());
    if (Status started = master.Start(bind, static_cast<std::uint16_t>(port)); !started) {
        Log::Error(fmt::format("The master server could not start: {}", started.error()));
        return 1;
    }
    std::signal(SIGINT, StopMaster);
    std::signal(SIGTERM, StopMaster);
    std::printf("%s\n", fmt::format("grell master: listening on port {}", master.port()).c_str());
    std::fflush(stdout);
    master.Run(masterStop);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"grell: hunt dinosaurs, animals and monsters, alone or against players and bots"};
    app.set_version_flag("--version", std::string(grell::GameTitle()) + " " + std::string(grell::GameVersion()));
    std::string logLevel = "warning";
    app.add_option("--log-level", logLevel, "log, warning, error or none")
        ->check(CLI::IsMember({"log", "warning", "error", "none"}));
    app.require_subcommand(0, 1);

    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand("play", "Run the game headless");
    playCommand->add_option("--frames", play.frames, "Frames to run")
        ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
    playCommand->add_option("--data-dir", play.dataDir, "Where the settings store lives");
    playCommand->add_option("--content", play.contentDir, "The content folder");
    playCommand->add_option("--seed", play.seed, "Seed of the random generator")
        ->check(WholeNumberIn<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
    playCommand->add_option("--map", play.match.map, "Play a match on this map of the game (name or id)");
    playCommand->add_option("--mode", play.mode, "The match's mode: survival, dm, tdm or hunter")
        ->check(CLI::IsMember(grell::MatchModeNames()));
    playCommand->add_option("--enemies", play.match.enemies, "Bots or monsters in the match")
        ->check(WholeNumberIn(0, 64));
    playCommand->add_option("--team", play.match.team, "Your team in a team deathmatch: red or blue")
        ->transform(CLI::CheckedTransformer(std::map<std::string, int>{{"red", 1}, {"blue", 2}}));
    playCommand->add_option("--seconds", play.match.seconds, "Game time the match runs, in seconds")
        ->check(CLI::Range(0.0, 24.0 * 3600.0));

    std::string contentOut = std::string(GRELL_CONTENT_DIR) + "/resources";
    CLI::App* contentCommand = app.add_subcommand("content", "Write the content assets and the match scenes");
    contentCommand->add_option("--out", contentOut, "The resource folder to write into");
    std::string sceneSource = GRELL_CONTENT_DIR;
    contentCommand->add_option("--scenes", sceneSource, "The content folder whose match scenes get navigation meshes");

    std::string classesOut;
    CLI::App* classesCommand = app.add_subcommand("classes", "Print the index of component classes");
    classesCommand->add_option("--write", classesOut, "Write it to this file instead (docs/classes.md)");
    int masterPort = grell::net::kDefaultMasterServerPort;
    std::string masterBind;
    CLI::App* masterCommand = app.add_subcommand("master", "Run the master server of hosted games");
    masterCommand->add_option("--port", masterPort, "UDP port to listen on (0: any free port)")
        ->check(WholeNumberIn(0, 65535));
    masterCommand->add_option("--bind", masterBind, "IP address to listen on (default: every interface)");

    // A word where the subcommand goes that names none is kept as an extra and reported as unknown
    // after parsing (a required subcommand would say only that one is required). Set after the
    // subcommands are made, so they still refuse words they do not know.
    app.allow_extras();
    CLI11_PARSE(app, argc, argv);
    if (app.get_subcommands().empty() || !app.remaining().empty()) {
        const std::vector<std::string> extras = app.remaining();
        const std::string unknownCommand = extras.empty() ? std::string() : extras.front();
        const std::string message = unknownCommand.empty() ? std::string("A subcommand is required")
                                                           : fmt::format("Unknown subcommand '{}' (known: {})",
                                                                         unknownCommand, SubcommandNames(app));
        return app.exit(CLI::RequiredError(message, CLI::ExitCodes::RequiredError));
    }
    grell::Log::SetStderrLevel(logLevel);
    if (playCommand->parsed()) {
        play.match.mode = grell::ParseMatchMode(play.mode).value_or(grell::MatchMode::Deathmatch);
        return Play(play);
    }
    if (classesCommand->parsed()) return Classes(classesOut);
    if (masterCommand->parsed()) return RunMaster(masterPort, masterBind);
    if (contentCommand->parsed()) {
        if (grell::Status written = grell::WriteContentAssets(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        // The match scenes sit beside the resource folder; their navigation meshes are baked from them.
        auto resourcesDir = std::filesystem::path(contentOut).lexically_normal();
        if (resourcesDir.filename().empty()) resourcesDir = resourcesDir.parent_path();
        auto scenesDir = resourcesDir.parent_path() / "scenes";
        if (grell::Status written = grell::WriteMapScenes(scenesDir); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteCharacterContent(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteWorldContent(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteHudCanvas(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteSceneNavMeshes(sceneSource, contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        return 0;
    }
    return 0;
}
