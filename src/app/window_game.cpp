#include "app/window_game.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "app/game_info.h"
#include "app/match_session.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/net/network.h"
#include "platform/services/audio.h"
#include "platform/services/device.h"
#include "platform/services/platform_services.h"
#include "platform/storage/settings_store.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/sdl_audio.h"

namespace grell {
namespace {

// Seconds a deathmatch hosted for bots lasts: the match manager's own end.
constexpr double kHostedMatchSeconds = 240;
// The longest step one frame takes, so that a stall (a dragged window) does not run the game on.
constexpr float kLongestFrame = 0.1f;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string FrameStatsLine(std::int64_t frame, double frameSeconds) {
    return fmt::format("frame {}  {:.1f} ms", frame, frameSeconds * 1000);
}

WindowGame::WindowGame(WindowGameOptions options) : options_(std::move(options)) {}

WindowGame::~WindowGame() {
    if (engine_ && !quit_) Quit();
    session_.reset();
    if (engine_) AudioService::Of(*engine_).SetBackend(nullptr);
    window_.reset();
    engine_.reset();
}

Status WindowGame::Start() {
    // Whether a window can open at all is known before anything is made or stored.
    if (std::string reason = window::NoDisplayReason(); !reason.empty()) return Error{reason};
    const std::filesystem::path dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    auto store = SqliteSettingsStore::Open(dataDir / "settings.db");
    if (!store) return Error{fmt::format("Cannot open the settings store: {}", store.error())};
    store_ = std::move(store).value();
    Constants::LoadDeployment(dataDir);
    engine_ = std::make_unique<Engine>(EngineOptions{options_.contentDir, options_.seed});
    // The menu scene and the content assets are read and parsed on threads of their own while the
    // services are set up.
    engine_->PrefetchScene(0, BinaryCopy::Expected);
    PrefetchContentAssets(engine_->resources());
    engine_->SetSettings(store_.get());
    InstallPlatformServices(*engine_);
    // The menu asks the server for the time as it opens.
    Http::Of(*engine_).PrepareForRequests();
    Network::Of(*engine_).SetBuildTag(std::string(GameVersion()));
    Network::Of(*engine_).SetMasterServer(Constants::MASTER_SERVER_HOST,
                                          static_cast<std::uint16_t>(Constants::MASTER_SERVER_PORT));
    if (Status content = Helpers::CheckDataCont(); !content) return content;

    auto opened = window::SdlWindow::Open(*engine_, options_.window);
    if (!opened) return Error{opened.error()};
    window_ = std::move(opened).value();
    if (options_.sound) {
        if (auto sound = window::SdlMixerAudio::Open(*engine_)) {
            sound_ = sound.value().get();
            AudioService::Of(*engine_).SetBackend(std::move(sound).value());
        } else {
            Log::Warning(fmt::format("Window: {}; the game plays without sound", sound.error()), "window");
        }
    }

    if (engine_->sceneCount() == 0 || !engine_->LoadSceneNow(0))
        return Error{fmt::format("No menu scene in {}", options_.contentDir.string())};
    RestoreProgressAtStartUp();
    if (!options_.playerName.empty())
        if (Status stored = Prefs::SetString(MatchNames::kPlayerNameKey, options_.playerName); !stored) return stored;
    if (options_.match && !options_.match->map.empty())
        if (Status opened = OpenMatch(*options_.match); !opened) return opened;
    lastFrameSeconds_ = 0;
    return {};
}

Status WindowGame::OpenMatch(const MatchOptions& match) {
    if (match.mode == MatchMode::Survival) {
        Result<int> table = MatchTable(*Helpers::DataCont(), match.map);
        if (!table) return Error{table.error()};
        ApplyMatchFlags(match);
        if (!engine_->LoadSceneNow(table.value()))
            return Error{fmt::format("The scene of map '{}' (table {}) did not load", match.map, table.value())};
        return {};
    }
    SessionOptions session;
    session.role = SessionRole::Local;
    session.match = match;
    if (session.match.seconds <= 0) session.match.seconds = kHostedMatchSeconds;
    session.playerName = options_.playerName;
    session_ = std::make_unique<MatchSession>(*engine_, session);
    if (Status started = session_->Start(); !started) return started;
    for (const std::string& note : session_->TakeNotes()) Log::Info(note, "window");
    return {};
}

bool WindowGame::Frame(float dt) {
    if (quit_) return false;
    const double begin = Now();
    if (!window_->PumpEvents()) {
        Quit();
        return false;
    }
    // A hosted match runs its frames itself, at the frame-rate target; once it is over the scene
    // it left goes on in the window.
    if (session_ && !session_->Step()) {
        for (const std::string& note : session_->TakeNotes()) Log::Info(note, "window");
        session_.reset();
    } else if (!session_) {
        engine_->Step(std::min(dt, kLongestFrame));
    }
    if (engine_->quitRequested()) {
        // The game quit itself (its own exit button).
        quit_ = true;
        return false;
    }
    if (sound_) sound_->Update();
    if (options_.stats)
        window_->renderer().SetOverlay(FrameStatsLine(engine_->clock().frameCount(), lastFrameSeconds_));
    window_->Draw();
    lastFrameSeconds_ = Now() - begin;
    return true;
}

int WindowGame::Run() {
    double last = Now();
    for (;;) {
        const double now = Now();
        const auto dt = static_cast<float>(now - last);
        last = now;
        if (!Frame(dt)) break;
        // Without vsync (a virtual display) the clock keeps the display's pace.
        if (!window_->vsync()) {
            const double next = now + 1.0 / std::max(1, window_->refreshRate());
            if (const double wait = next - Now(); wait > 0)
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        }
    }
    return 0;
}

void WindowGame::Quit() {
    if (quit_ || !engine_) return;
    quit_ = true;
    Device::Of(*engine_).SendQuit();
}

}  // namespace grell
