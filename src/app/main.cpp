// The game's executable. `grell play` runs the game headless for a number of frames, or a match
// (survival on its own; a deathmatch or team deathmatch hosted on this machine for its bots);
// `grell host` hosts a match registered with the master server and `grell join` joins one;
// `grell` alone or `grell window` opens the game in a window (SDL2, OpenGL);
// `grell content` writes the content assets made from the built-in catalogue and this game's
// choices into the checkout it is run from; `grell classes` prints the index of component classes
// (docs/classes.md); `grell master` runs the master server of hosted games.
//
// The commands that play keep their log in the data folder (grell.log, every level); the terminal
// shows the player only what they must know, unless --log-level asks for more.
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
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "app/content_folder.h"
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
#include "match/match_names.h"
#include "match/pick_up_content.h"
#include "menu/menu_canvas.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/class_index.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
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
// Bots of a team deathmatch played alone unless told (the spawner's schedule places none in a
// team match): the game's own number of enemies.
constexpr int kTeamMatchBots = 5;
// The longest the game waits at quit for the HTTP requests still in flight (the score upload).
constexpr auto kQuitHttpWait = std::chrono::seconds(5);
// The log of the commands that play, in the data folder.
constexpr const char* kLogFileName = "grell.log";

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
        Log::Tell(LogType::Error, started.error());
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
        Log::Tell(LogType::Error, end.problem);
        return 1;
    }
    return 0;
}

// Opens the match scene of the chosen map with the mode flags set, and runs survival until the
// game is over (the game-over panel opens after the player's death) or the chosen game time has
// passed, with the match clock on one line when the output is a terminal; then prints what the
// player came to (a survival match has no score panel).
int PlayMatch(grell::Engine& engine, const grell::MatchOptions& match) {
    using namespace grell;
    Result<int> table = MatchTable(*Helpers::DataCont(), match.map);
    if (!table) {
        Log::Tell(LogType::Error, table.error());
        return 1;
    }
    ApplyMatchFlags(match);
    if (!engine.LoadSceneNow(table.value())) {
        Log::Tell(LogType::Error,
                  fmt::format("The scene of map '{}' (table {}) did not load", match.map, table.value()));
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
        const double elapsed = engine.clock().time() - start;
        if (const GameManager* gm = manager.Get()) {
            tally.Observe(gm->TempMonsterKills(), gm->iAmDead, elapsed);
            const GameObject* gameOver = gm->HudObject(MatchNames::kGameOverPanel);
            if (tally.diedAt && (!gameOver || gameOver->activeInHierarchy())) break;
        }
        const int second = static_cast<int>(elapsed);
        if (terminal && second != shownSecond) {
            shownSecond = second;
            std::printf("\r%s", MatchProgressLine(mapName, match.mode, elapsed, match.seconds).c_str());
            std::fflush(stdout);
        }
    }
    if (terminal) std::printf("\n");
    std::printf("%s\n", SurvivalResultLine(tally, engine.clock().time() - start).c_str());
    return 0;
}

// The log of this run in the data folder, every level; a folder where it cannot be made only
// costs the log.
void OpenLogFile(const std::filesystem::path& dataDir) {
    using namespace grell;
    const std::filesystem::path file = dataDir / kLogFileName;
    if (std::string problem = Log::OpenFile(file); !problem.empty())
        Log::Tell(LogType::Warning, fmt::format("The log file {} cannot be written ({}); the game goes on without it",
                                                file.string(), problem));
}

// The engine of a command that has ended, its memory left to the process's end (Play).
grell::Engine* gEngineLeftToExit = nullptr;

int Play(const PlayOptions& options) {
    using namespace grell;
    const std::filesystem::path dataDir =
        options.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.dataDir);
    OpenLogFile(dataDir);
    // The store outlives the engine, which writes to it until it is gone.
    std::unique_ptr<SqliteSettingsStore> settings;
    // The menu scene and the content assets are read and parsed on threads of their own while the
    // store opens and the services are set up.
    auto made = std::make_unique<Engine>(EngineOptions{options.contentDir, options.seed});
    Engine& engine = *made;
    engine.PrefetchScene(0, BinaryCopy::Expected);
    PrefetchContentAssets(engine.resources());
    auto store = SqliteSettingsStore::Open(dataDir / "settings.db");
    if (!store) {
        Log::Tell(LogType::Error, fmt::format("Cannot open the settings store: {}", store.error()));
        return 1;
    }
    settings = std::move(store).value();
    Constants::LoadDeployment(dataDir);
    if (!options.master.empty()) {
        const Result<HostPort> master = ParseHostPort(options.master);
        Constants::MASTER_SERVER_HOST = master.value().host;
        Constants::MASTER_SERVER_PORT = master.value().port;
    }
    engine.SetSettings(settings.get());
    // The profile's name, in every mode (the lobby's profile panel stands behind this).
    if (!options.playerName.empty()) (void)Prefs::SetString(MatchNames::kPlayerNameKey, options.playerName);
    InstallPlatformServices(engine);
    // The menu asks the server for the time as it opens.
    Http::Of(engine).PrepareForRequests();
    Network::Of(engine).SetBuildTag(std::string(GameVersion()));
    Network::Of(engine).SetMasterServer(Constants::MASTER_SERVER_HOST,
                                        static_cast<std::uint16_t>(Constants::MASTER_SERVER_PORT));
    if (Status content = Helpers::CheckDataCont(); !content) {
        Log::Tell(LogType::Error, content.error());
        return 1;
    }
    if (engine.sceneCount() == 0 || !engine.LoadSceneNow(0)) {
        Log::Tell(LogType::Error, fmt::format("No menu scene in {}", options.contentDir));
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
    // The score upload of the match's end may still be on its way.
    Http::Of(engine).SettleAtQuit(kQuitHttpWait);
    std::printf("%s\n", fmt::format("grell: {} frames, {:.2f} s of game time, scene {} '{}', {} objects",
                                    engine.clock().frameCount(), engine.clock().time(), engine.activeSceneIndex(),
                                    engine.activeSceneName(), engine.scene().objects().size())
                            .c_str());
    // The process ends with the command: the engine is taken down (its objects' hooks, its
    // services) and the store closed as ever, but the memory of the scene and of the content loaded
    // is left to the process's end rather than released piece by piece (milliseconds of a cold
    // start). Kept reachable, so a leak checker does not count it.
    engine.Shutdown();
    gEngineLeftToExit = made.release();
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
        grell::Log::Tell(grell::LogType::Error, fmt::format("Cannot write the class index to {}", writeTo));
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

// A number from `lowest` to `highest` (decimal, with a fraction or exponent); "nan" and
// infinities are not numbers.
CLI::Validator NumberIn(double lowest, double highest) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const std::optional<double> value = grell::TryParseDouble(text);
            if (!value || !std::isfinite(*value)) return fmt::format("{} is not a number", text);
            if (*value < lowest || *value > highest)
                return fmt::format("{} is out of range ({} to {})", text, lowest, highest);
            return {};
        },
        fmt::format("number {} to {}", lowest, highest));
}

// A player name as the profile panel takes one: some visible text, at most 40 characters (the
// menu's name field holds no more), UTF-8 without control characters.
CLI::Validator PlayerName() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (!grell::IsValidUtf8(text)) return "the name is not UTF-8 text";
            if (grell::PrintableText(text) != text) return "the name holds control characters";
            if (grell::Trim(text).empty()) return "the name is empty";
            if (const std::size_t length = grell::CodePointCount(text); length > grell::kMaxPlayerNameLength)
                return fmt::format("the name has {} characters; at most {} are allowed", length,
                                   grell::kMaxPlayerNameLength);
            return {};
        },
        fmt::format("at most {} characters", grell::kMaxPlayerNameLength));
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
        Log::Tell(LogType::Error, fmt::format("The master server could not start: {}", started.error()));
        return 1;
    }
    std::signal(SIGINT, StopMaster);
    std::signal(SIGTERM, StopMaster);
    std::printf("%s\n", fmt::format("grell master: listening on port {}", master.port()).c_str());
    std::fflush(stdout);
    master.Run(masterStop);
    return 0;
}

// Writes the content assets and the match scenes into `contentDir`, or, when it is empty, into the
// content folder of the checkout the current folder is in.
int WriteContent(const std::string& contentDir) {
    using namespace grell;
    std::filesystem::path content = contentDir;
    if (content.empty()) {
        Result<std::filesystem::path> found = CheckoutContentFolder(std::filesystem::current_path());
        if (!found) {
            Log::Tell(LogType::Error, found.error());
            return 1;
        }
        content = found.value();
    }
    const std::string resources = (content / "resources").string();
    // Each writer in turn; the match scenes come before their navigation meshes, baked from them.
    const std::vector<std::function<Status()>> writers = {
        [&] { return WriteContentAssets(resources); },
        [&] { return WriteMapScenes(content / "scenes"); },
        [&] { return WriteCharacterContent(resources); },
        [&] { return WriteWorldContent(resources); },
        [&] { return WriteMenuContent(content / "scenes", resources); },
        [&] { return WriteSoundContent(resources); },
        [&] { return WriteHudCanvas(resources); },
        [&] { return WritePickUpTemplates(resources); },
        [&] { return WriteShopContent(resources); },
        [&] { return WriteProjectileTemplates(resources); },
        [&] { return WriteSceneNavMeshes(content.string(), resources); },
    };
    for (const auto& write : writers) {
        if (Status written = write(); !written) {
            Log::Tell(LogType::Error, written.error());
            return 1;
        }
    }
    std::printf("%s\n", fmt::format("grell content: wrote {}", content.string()).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The version alone is answered as the command line below answers it, before that line's
    // commands and options are made (they cost more than the rest of this answer).
    const std::string version = std::string(grell::GameTitle()) + " " + std::string(grell::GameVersion());
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("%s\n", version.c_str());
        return 0;
    }
    CLI::App app{"grell: hunt dinosaurs, animals and monsters, alone or against players and bots"};
    app.set_version_flag("--version", version);
    app.option_defaults()->always_capture_default();
    // What standard error shows; the commands that play write every line to the log file anyway.
    // Taken before or after the subcommand.
    std::string logLevel;
    const std::string logLevelHelp =
        "What the terminal shows: notice (what the player must know; the default of play, host, join and window), "
        "error, warning (the default of the other commands) or log (the game's own texts at that level and "
        "above), or none";
    auto addLogLevel = [&](CLI::App* command) {
        command->add_option("--log-level", logLevel, logLevelHelp)
            ->default_str("")
            ->check(CLI::IsMember(grell::Log::StderrLevelNames(), CLI::ignore_case));
    };
    addLogLevel(&app);
    app.require_subcommand(0, 1);

    const std::string defaultDataDir = grell::DefaultDataDir().string();
    const std::map<std::string, int> teams{{"red", 1}, {"blue", 2}};
    // The options every command that plays shares; the match options of play and host.
    auto addCommon = [&](CLI::App* command, PlayOptions& o) {
        addLogLevel(command);
        command->add_option("--data-dir", o.dataDir, "Where the settings store and the log (grell.log) live")
            ->default_str(defaultDataDir);
        command->add_option("--content", o.contentDir, "The content folder");
        command->add_option("--seed", o.seed, "Seed of the random generator")
            ->check(WholeNumberIn<std::uint64_t>(0, std::numeric_limits<std::uint64_t>::max()));
        command->add_option("--name", o.playerName, "Your player name (stored in your profile)")
            ->default_str("the profile's")
            ->check(PlayerName());
    };
    auto addMatch = [&](CLI::App* command, PlayOptions& o, const std::string& enemiesText,
                        const std::string& secondsText, const std::string& secondsDefault) {
        command
            ->add_option("--map", o.match.map, "The map of the game (name or id; letter case and spaces do not count)")
            ->default_str("the menu for --frames");
        command
            ->add_option("--mode", o.mode, "The match's mode: survival, dm, tdm or hunter (letter case does not count)")
            ->check(CLI::IsMember(grell::MatchModeNames(), CLI::ignore_case));
        command->add_option("--enemies", o.match.enemies, enemiesText)->default_str("")->check(WholeNumberIn(0, 64));
        command->add_option("--team", o.match.team, "Your team in a team deathmatch: red or blue")
            ->default_str("red")
            ->transform(CLI::CheckedTransformer(teams, CLI::ignore_case));
        return command->add_option("--seconds", o.match.seconds, secondsText)
            ->default_str(secondsDefault)
            ->check(NumberIn(0.0, 24.0 * 3600.0));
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
    CLI::Option* playSeconds = addMatch(
        playCommand, play,
        fmt::format("Bots at the start: dm (else the spawner's own schedule), tdm ({} unless told); survival: the "
                    "bots the spawner releases (5 unless told)",
                    kTeamMatchBots),
        "Game time of the match in seconds: survival ends at game over, at the latest then; dm and tdm end then",
        "survival 60, dm and tdm 240");

    std::string contentDir;
    CLI::App* contentCommand = app.add_subcommand(
        "content", "Write the content assets and the match scenes into the content folder of this checkout");
    addLogLevel(contentCommand);
    contentCommand
        ->add_option("--content", contentDir, "The content folder to write into (resources/ and scenes/ in it)")
        ->default_str("content/ of the checkout the current folder is in");

    std::string classesOut;
    CLI::App* classesCommand = app.add_subcommand("classes", "Print the index of component classes");
    addLogLevel(classesCommand);
    classesCommand->add_option("--write", classesOut, "Write it to this file instead (docs/classes.md)")
        ->default_str("");
    int masterPort = grell::net::kDefaultMasterServerPort;
    std::string masterBind;
    CLI::App* masterCommand = app.add_subcommand("master", "Run the master server of hosted games");
    addLogLevel(masterCommand);
    masterCommand->add_option("--port", masterPort, "UDP port to listen on (0: any free port)")
        ->check(WholeNumberIn(0, 65535));
    masterCommand->add_option("--bind", masterBind, "IP address to listen on")->default_str("every interface");

    PlayOptions host;
    host.role = grell::SessionRole::Host;
    CLI::App* hostCommand = app.add_subcommand(
        "host", "Host a deathmatch, team deathmatch or hunter match registered with the master server, in real time");
    addCommon(hostCommand, host);
    CLI::Option* hostSeconds = addMatch(hostCommand, host,
                                        "Bots at the start instead of the spawner's own schedule (dm and hunter: "
                                        "the schedule runs unless told; tdm: none unless told)",
                                        "Seconds the match lasts", "240");
    hostCommand->get_option("--map")->required()->default_str("");
    hostCommand->add_option("--port", host.port, "UDP port of the game (0: any free port)")
        ->check(WholeNumberIn(0, 65535));
    hostCommand->add_option("--bind", host.session.bind, "IP address to listen on")->default_str("every interface");
    hostCommand->add_option("--players", host.session.players, "Players of the game, you included")
        ->check(WholeNumberIn(2, 32));
    hostCommand->add_option("--master", host.master, "The master server")
        ->default_str("the deployment's, else the built-in")
        ->check(hostPort);

    PlayOptions join;
    join.role = grell::SessionRole::Join;
    CLI::App* joinCommand = app.add_subcommand(
        "join", "Join a hosted game: by name, at an address, or the first with room (as the quick match picks)");
    addCommon(joinCommand, join);
    joinCommand->add_option("--map", join.match.map, "Look only for games on this map (name or id)")
        ->default_str("any");
    joinCommand
        ->add_option("--mode", join.mode,
                     "Look only for games of this mode: dm, tdm or hunter (letter case does not count)")
        ->default_str("any")
        ->check(CLI::IsMember({"dm", "tdm", "hunter"}, CLI::ignore_case));
    joinCommand->add_option("--team", join.match.team, "Your team in a team deathmatch: red or blue")
        ->default_str("red")
        ->transform(CLI::CheckedTransformer(teams, CLI::ignore_case));
    CLI::Option* joinGame =
        joinCommand->add_option("--game", join.session.game, "The name of the game to join")->default_str("");
    joinCommand
        ->add_option("--address", join.address,
                     "Join the game at this address (with --map and --mode when "
                     "the master server does not list it)")
        ->default_str("")
        ->check(hostPort)
        ->excludes(joinGame);
    joinCommand->add_option("--master", join.master, "The master server")
        ->default_str("the deployment's, else the built-in")
        ->check(hostPort);
    joinCommand->add_option("--wait", join.session.searchSeconds, "Seconds to keep looking for a game")
        ->check(NumberIn(0.0, 3600.0));
    CLI::Option* joinSeconds =
        joinCommand
            ->add_option("--seconds", join.match.seconds, "The longest to wait for the end of the match, in seconds")
            ->default_str("300")
            ->check(NumberIn(0.0, 24.0 * 3600.0));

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
        addMatch(windowCommand, windowed,
                 "Bots at the start instead of the spawner's own schedule (dm and hunter: the schedule runs "
                 "unless told; tdm: none unless told)",
                 "Seconds a deathmatch or team deathmatch lasts", "240");
    windowCommand->get_option("--map")->default_str("the menu");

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
    const bool plays =
        noCommand || windowCommand->parsed() || playCommand->parsed() || hostCommand->parsed() || joinCommand->parsed();
    grell::Log::SetStderrLevel(logLevel.empty() ? (plays ? "notice" : "warning") : logLevel);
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
        OpenLogFile(o.dataDir.empty() ? grell::DefaultDataDir() : std::filesystem::path(o.dataDir));
        grell::WindowGame game(std::move(o));
        if (grell::Status started = game.Start(); !started) {
            std::fprintf(stderr, "grell: %s\n", started.error().c_str());
            return 1;
        }
        const int played = game.Run();
        grell::Log::CloseFile();
        return played;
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
            grell::Log::Tell(
                grell::LogType::Error,
                "A hosted game is a deathmatch, team deathmatch or hunter match (--mode dm, tdm or hunter)");
            return 1;
        }
        // A team match played alone has bots unless told otherwise: the spawner places none.
        if (o.role == grell::SessionRole::Local && o.match.mode == grell::MatchMode::TeamDeathmatch && !o.match.enemies)
            o.match.enemies = kTeamMatchBots;
        o.session.mapGiven = !o.match.map.empty();
        o.session.modeGiven = command->get_option("--mode")->count() > 0;
        const int played = Play(o);
        grell::Log::CloseFile();
        return played;
    }
    if (classesCommand->parsed()) return Classes(classesOut);
    if (masterCommand->parsed()) return RunMaster(masterPort, masterBind);
    if (contentCommand->parsed()) return WriteContent(contentDir);
    return 0;
}
