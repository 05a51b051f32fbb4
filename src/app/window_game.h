#pragma once
// The windowed game (`grell`, `grell window`): the engine with its settings store and content as
// `grell play` sets them up, an SDL2 window with its OpenGL renderer and input, and sound through
// SDL2, running the first scene as the engine loads it (the menu), or a match at once when asked
// (`--map` and `--mode`, as `grell play` stands in for the lobby: survival opens the map's scene with
// the lobby's mode flags; a deathmatch or team deathmatch is hosted on this machine for its bots).
//
//   WindowGame game(options);
//   if (Status started = game.Start(); !started) ...;   // one line: why there is no window
//   return game.Run();                                  // until the window closes; 0
//
// Closing the window (or SIGINT or SIGTERM, which SDL turns into a quit) goes through the game's
// own quit path: the device's quit event, every component's OnApplicationQuit, the store
// checkpointed. Frames are paced by the display (vsync); the engine's fixed step is its own.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/match_command.h"
#include "platform/base/result.h"
#include "platform/window/sdl_window.h"

namespace grell {

class Engine;
class MatchSession;
class SettingsStore;
namespace window {
class SdlMixerAudio;
}

struct WindowGameOptions {
    window::WindowOptions window;
    std::filesystem::path dataDir;  // empty: the default data folder
    std::filesystem::path contentDir;
    std::uint64_t seed = 1;
    std::string playerName;  // stored as the profile's name when given
    bool stats = false;      // the frame counter and frame time over the game
    bool sound = true;
    std::optional<MatchOptions> match;  // a match to open at once
};

class WindowGame {
public:
    explicit WindowGame(WindowGameOptions options);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // The store, the engine, the window and the first scene (and the match asked for).
    Status Start();
    // One frame: the window's events, one engine step of `dt` seconds (0: the frame-rate
    // target's frame; a hosted match steps at that rate), the drawing. False once the window
    // closed; the game has then quit.
    bool Frame(float dt = 0);
    // Frames at the display's pace until the window closes. The exit status (0).
    int Run();
    // The game's quit path, once.
    void Quit();
    bool quit() const { return quit_; }

    Engine& engine() { return *engine_; }
    window::SdlWindow& window() { return *window_; }
    window::SdlMixerAudio* sound() { return sound_; }
    MatchSession* session() { return session_.get(); }

private:
    Status OpenMatch(const MatchOptions& match);

    WindowGameOptions options_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<window::SdlWindow> window_;
    window::SdlMixerAudio* sound_ = nullptr;
    std::unique_ptr<MatchSession> session_;
    bool quit_ = false;
    double lastFrameSeconds_ = 0;
};

// "frame 1234  16.7 ms": the --stats line.
std::string FrameStatsLine(std::int64_t frame, double frameSeconds);

}  // namespace grell
