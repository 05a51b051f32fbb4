// The game's executable. `grell play` runs the game headless for a number of frames, or a match
// (survival on its own; a deathmatch or team deathmatch hosted on this machine for its bots);
// `grell host` hosts a match registered with the master server and `grell join` joins one;
// `grell` alone or `grell window` opens the game in a window (SDL2, OpenGL);
// `grell content` writes the content assets made from the built-in catalogue and this game's
// choices; `grell classes` prints the index of component classes (docs/classes.md); `grell master`
// runs the master server of hosted games.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <unistd.h>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <tuple>

#include "app/game_info.h"
#include "app/match_command.h"
#include "app/match_session.h"
#include "app/window_game.h"
#include "character/character_templates.h"
#include "combat/projectile_content.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/content_generator.h"
#include "data/helpers.h"
#include "data/map_scenes.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/pick_up_content.h"
#include "menu/menu_canvas.h"
#include "platform/base/log.h"
#include "platform/core/class_index.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/net/master_server.h"
#include "platform/net/network.h"
#include "platform/services/platform_services.h"
#include "platform/storage/settings_store.h"
#include "progression/shop_content.h"
#include "toolkit/sound_content.h"
#include "world/nav_mesh_bake.h"
#include "world/world_content.h"

namespace {

struct PlayOptions {
    int frames = 600;
    grell::MatchOptions match;
    std::string mode = "dm";
    std::string dataDir;
    std::string contentDir = GRELL_CONTENT_DIR;
    std::uint64_t seed = 1;
    // host and join
    grell::SessionRole role = grell::SessionRole::Local;
    grell::SessionOptions session;
    std::string master;   // HOST:PORT
    std::string address;  // HOST:PORT
    std::string playerName;
    int port = 25002;
};

// Seconds a hosted match lasts unless told (the match manager's own end), and the longest a
// joiner waits for the end of the match it joined.
constexpr double kHostedMatchSeconds = 240;
constexpr double kJoinWaitSeconds = 300;

void PrintNotes(grell::MatchSession& session) {
    for (const std::string& note : session.TakeNotes()) std::printf("%s\n", note.c_str());
    std::fflush(stdout);
}

// A hosted match (played alone, hosted or joined) from the menu scene to its end rows. A match with
// peers runs at the frame-rate target in real time; one played alone as fast as it can.
int RunSession(grell::Engine& engine, const grell::SessionOptions& options) {
    using namespace grell;
    MatchSession session(engine, options);
    Status started = session.Start();
    PrintNotes(session);
    if (!started) {
        Log::Error(started.error());
        return 1;
    }
    const bool terminal = isatty(fileno(stdout)) != 0;
    const bool realTime = options.role != SessionRole::Local;
    const auto begin = std::chrono::steady_clock::now();
    std::int64_t frame = 0;
    int shownSecond = -1;
    while (session.Step()) {
        PrintNotes(session);
        if (terminal && session.inMatch() && static_cast<int>(session.matchTime()) != shownSecond) {
            shownSecond = static_cast<int>(session.matchTime());
            std::printf("\r%s",
                        MatchProgressLine(session.mapName(), session.mode(), session.matchTime(), options.match.seconds)
                            .c_str());
            std::fflush(stdout);
        }
        if (realTime) {
            ++frame;
            const double rate = std::max(1.0, static_cast<double>(engine.clock().targetFrameRate()));
            std::this_thread::sleep_until(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(frame / rate)));
        }
    }
    PrintNotes(session);
    if (terminal && shownSecond >= 0) std::printf("\n");
    const SessionEnd& end = session.end();
    if (end.ended || !end.rows.empty()) {
        std::printf("%s%s\n", EndTable(end.rows, ShowsTeams(session.mode())).c_str(),
                    ResultLine(end.rows, session.mode()).c_str());
        std::fflush(stdout);
    }
    if (!end.ended) {
        Log::Error(end.problem);
        return 1;
    }
    return 0;
}

// Opens the match scene of the chosen map with the mode flags set, and runs it for the chosen game
// time at the frame-rate target, with the match clock on one line when the output is a terminal;
// then prints what the player came to (a survival match has no score panel).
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
    SurvivalTally tally;
    Ref<GameManager> manager = engine.scene().FindObjectOfType<GameManager>();
    const double start = engine.clock().time();
    for (int frame = 0; frame < frames && !engine.quitRequested(); ++frame) {
        engine.Step();
        if (const GameManager* gm = manager.Get()) tally.Observe(gm->TempMonsterKills(), gm->iAmDead);
        const int second = static_cast<int>(engine.clock().time());
        if (terminal && second != shownSecond) {
            shownSecond = second;
            std::printf("\r%s", MatchProgressLine(mapName, match.mode, engine.clock().time(), match.seconds).c_str());
            std::fflush(stdout);
        }
    }
    if (terminal) std::printf("\n");
    std::printf("%s\n", SurvivalResultLine(tally, engine.clock().time() - start).c_str());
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
    if (!options.master.empty()) {
        const Result<HostPort> master = ParseHostPort(options.master);
        Constants::MASTER_SERVER_HOST = master.value().host;
        Constants::MASTER_SERVER_PORT = master.value().port;
    }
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
    if (options.role != SessionRole::Local ||
        (!options.match.map.empty() && options.match.mode != MatchMode::Survival)) {
        SessionOptions session = options.session;
        session.role = options.role;
        session.match = options.match;
        session.playerName = options.playerName;
        session.port = static_cast<std::uint16_t>(options.port);
        if (!options.address.empty()) session.address = ParseHostPort(options.address).value();
        if (int played = RunSession(engine, session); played != 0) return played;
    } else if (options.match.map.empty()) {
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

    // The options every command that plays shares; the match options of play and host.
    auto addCommon = [](CLI::App* command, PlayOptions& o) {
        command->add_option("--data-dir", o.dataDir, "Where the settings store lives");
        command->add_option("--content", o.contentDir, "The content folder");
        command->add_option("--seed", o.seed, "Seed of the random generator")
            ->check(WholeNumberIn<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
        command->add_option("--name", o.playerName, "Your player name (stored in your profile)");
    };
    auto addMatch = [](CLI::App* command, PlayOptions& o, const std::string& secondsText) {
        command->add_option("--map", o.match.map, "The map of the game (name or id)");
        command->add_option("--mode", o.mode, "The match's mode: survival, dm, tdm or hunter")
            ->check(CLI::IsMember(grell::MatchModeNames()));
        command
            ->add_option("--enemies", o.match.enemies,
                         "Bots (dm, tdm: instead of the spawner's schedule) or monsters (survival)")
            ->check(WholeNumberIn(0, 64));
        command->add_option("--team", o.match.team, "Your team in a team deathmatch: red (the default) or blue")
            ->transform(CLI::CheckedTransformer(std::map<std::string, int>{{"red", 1}, {"blue", 2}}));
        return command->add_option("--seconds", o.match.seconds, secondsText)->check(CLI::Range(0.0, 24.0 * 3600.0));
    };
    const CLI::Validator hostPort(
        [](std::string& text) -> std::string {
            grell::Result<grell::HostPort> parsed = grell::ParseHostPort(text);
            return parsed ? std::string() : parsed.error();
        },
        "HOST:PORT");

    PlayOptions play;
    CLI::App* playCommand = app.add_subcommand(
        "play", "Run the game headless: the menu for some frames, or a match (dm and tdm hosted here for bots alone)");
    playCommand->add_option("--frames", play.frames, "Frames to run without --map")
        ->check(WholeNumberIn(0, std::numeric_limits<int>::max()));
    addCommon(playCommand, play);
    CLI::Option* playSeconds =
        addMatch(playCommand, play, "Game time of the match in seconds (survival: 60, dm and tdm: 240 unless told)");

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

    PlayOptions host;
    host.role = grell::SessionRole::Host;
    CLI::App* hostCommand = app.add_subcommand(
        "host", "Host a deathmatch or team deathmatch registered with the master server, in real time");
    addCommon(hostCommand, host);
    CLI::Option* hostSeconds = addMatch(hostCommand, host, "Seconds the match lasts (240 unless told)");
    hostCommand->get_option("--map")->required();
    hostCommand->add_option("--port", host.port, "UDP port of the game (0: any free port)")
        ->check(WholeNumberIn(0, 65535));
    hostCommand->add_option("--bind", host.session.bind, "IP address to listen on (default: every interface)");
    hostCommand->add_option("--players", host.session.players, "Players of the game, you included")
        ->check(WholeNumberIn(2, 32));
    hostCommand->add_option("--master", host.master, "The master server (else the deployment's, else the built-in)")
        ->check(hostPort);

    PlayOptions join;
    join.role = grell::SessionRole::Join;
    CLI::App* joinCommand = app.add_subcommand(
        "join", "Join a hosted game: by name, at an address, or the first with room (as the quick match picks)");
    addCommon(joinCommand, join);
    joinCommand->add_option("--map", join.match.map, "Look only for games on this map (name or id)");
    joinCommand->add_option("--mode", join.mode, "Look only for games of this mode: dm or tdm")
        ->check(CLI::IsMember({"dm", "tdm"}));
    joinCommand->add_option("--team", join.match.team, "Your team in a team deathmatch: red (the default) or blue")
        ->transform(CLI::CheckedTransformer(std::map<std::string, int>{{"red", 1}, {"blue", 2}}));
    CLI::Option* joinGame = joinCommand->add_option("--game", join.session.game, "The name of the game to join");
    joinCommand
        ->add_option("--address", join.address,
                     "Join the game at this address (with --map and --mode when "
                     "the master server does not list it)")
        ->check(hostPort)
        ->excludes(joinGame);
    joinCommand->add_option("--master", join.master, "The master server (else the deployment's, else the built-in)")
        ->check(hostPort);
    joinCommand->add_option("--wait", join.session.searchSeconds, "Seconds to keep looking for a game")
        ->check(CLI::Range(0.0, 3600.0));
    CLI::Option* joinSeconds =
        joinCommand
            ->add_option("--seconds", join.match.seconds, "The longest to wait for the end of the match, in seconds")
            ->check(CLI::Range(0.0, 24.0 * 3600.0));

    PlayOptions windowed;
    grell::window::WindowOptions windowOptions;
    bool windowStats = false;
    bool windowMuted = false;
    CLI::App* windowCommand = app.add_subcommand(
        "window", "Open the game in a window (also what grell does without a command); --map and --mode open a match");
    windowCommand->add_option("--width", windowOptions.width, "Width of the window in pixels")
        ->check(WholeNumberIn(160, 16384));
    windowCommand->add_option("--height", windowOptions.height, "Height of the window in pixels")
        ->check(WholeNumberIn(120, 16384));
    windowCommand->add_flag("--fullscreen", windowOptions.fullscreen, "Fill the screen");
    windowCommand->add_flag("--stats", windowStats, "Show the frame counter and frame time");
    windowCommand->add_flag("--no-sound", windowMuted, "Play without sound");
    addCommon(windowCommand, windowed);
    CLI::Option* windowSeconds =
        addMatch(windowCommand, windowed, "Seconds a deathmatch or team deathmatch lasts (240 unless told)");

    // A word where the subcommand goes that names none is kept as an extra and reported as unknown
    // after parsing (a required subcommand would say only that one is required). Set after the
    // subcommands are made, so they still refuse words they do not know.
    app.allow_extras();
    CLI11_PARSE(app, argc, argv);
    const bool noCommand = app.get_subcommands().empty() && app.remaining().empty();
    if (!noCommand && (app.get_subcommands().empty() || !app.remaining().empty())) {
        const std::vector<std::string> extras = app.remaining();
        const std::string unknownCommand = extras.empty() ? std::string() : extras.front();
        const std::string message = unknownCommand.empty() ? std::string("A subcommand is required")
                                                           : fmt::format("Unknown subcommand '{}' (known: {})",
                                                                         unknownCommand, SubcommandNames(app));
        return app.exit(CLI::RequiredError(message, CLI::ExitCodes::RequiredError));
    }
    grell::Log::SetStderrLevel(logLevel);
    if (noCommand || windowCommand->parsed()) {
        grell::WindowGameOptions o;
        o.window = windowOptions;
        o.window.title = std::string(grell::GameTitle());
        o.dataDir = windowed.dataDir;
        o.contentDir = windowed.contentDir;
        o.seed = windowed.seed;
        o.playerName = windowed.playerName;
        o.stats = windowStats;
        o.sound = !windowMuted;
        if (!windowed.match.map.empty()) {
            grell::MatchOptions match = windowed.match;
            match.mode = grell::ParseMatchMode(windowed.mode).value_or(grell::MatchMode::Deathmatch);
            if (windowSeconds->count() == 0)
                match.seconds = match.mode == grell::MatchMode::Survival ? 0 : kHostedMatchSeconds;
            o.match = match;
        }
        grell::WindowGame game(std::move(o));
        if (grell::Status started = game.Start(); !started) {
            std::fprintf(stderr, "grell: %s\n", started.error().c_str());
            return 1;
        }
        return game.Run();
    }
    for (auto [command, options, seconds] :
         {std::tuple{playCommand, &play, playSeconds}, std::tuple{hostCommand, &host, hostSeconds},
          std::tuple{joinCommand, &join, joinSeconds}}) {
        if (!command->parsed()) continue;
        PlayOptions& o = *options;
        o.match.mode = grell::ParseMatchMode(o.mode).value_or(grell::MatchMode::Deathmatch);
        const bool hosted = o.match.mode != grell::MatchMode::Survival;
        if (seconds->count() == 0 && hosted && o.role != grell::SessionRole::Join)
            o.match.seconds = kHostedMatchSeconds;
        if (seconds->count() == 0 && o.role == grell::SessionRole::Join) o.match.seconds = kJoinWaitSeconds;
        if (o.role == grell::SessionRole::Host && !hosted) {
            grell::Log::Error(
                "A hosted game is a deathmatch, team deathmatch or hunter match (--mode dm, tdm or hunter)");
            return 1;
        }
        o.session.mapGiven = !o.match.map.empty();
        o.session.modeGiven = command->get_option("--mode")->count() > 0;
        return Play(o);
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
        if (grell::Status written = grell::WriteMenuContent(scenesDir, contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteSoundContent(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteHudCanvas(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WritePickUpTemplates(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteShopContent(contentOut); !written) {
            grell::Log::Error(written.error());
            return 1;
        }
        if (grell::Status written = grell::WriteProjectileTemplates(contentOut); !written) {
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
