// One frame drawn by the window's renderer into an offscreen 1280 x 720 frame buffer (EGL, no
// display; Mesa's software renderer here), beside a plain OpenGL loop that clears and draws the
// same triangles (the renderer's own, taken from the same frame, in one draw call with a flat
// colour). Two frames: the menu scene as the engine loads it, and a deathmatch hosted for 10 bots on
// Subway a few seconds in. The time is the drawing and glFinish, not the engine's step. Goal: the
// game's frame at most 2x the plain loop's, and inside 16.7 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/match_session.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/services/device.h"
#include "platform/services/platform_services.h"
#include "platform/window/gl.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/offscreen_gl.h"

namespace grell {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

window::OffscreenGl* Offscreen() {
    static std::unique_ptr<window::OffscreenGl> gl = [] {
        auto opened = window::OffscreenGl::Open(kWidth, kHeight);
        return opened ? std::move(opened).value() : nullptr;
    }();
    return gl.get();
}

// An engine on an in-memory store with the menu scene loaded and the screen the window gives a
// 16:9 window (1920 x 1080 units).
struct Game {
    MemorySettingsStore store;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<MatchSession> session;
    std::string error;

    explicit Game(bool deathmatch) {
        Constants::Reset();
        engine = std::make_unique<Engine>(EngineOptions{GRELL_CONTENT_DIR, 1});
        engine->SetSettings(&store);
        InstallPlatformServices(*engine);
        Display::Of(*engine).SetSize(1920, 1080);
        if (Status content = Helpers::CheckDataCont(); !content || !engine->LoadSceneNow(0)) {
            error = "the content or the menu scene did not load";
            return;
        }
        RestoreProgressAtStartUp();
        if (!deathmatch) {
            engine->StepFrames(10);
            return;
        }
        SessionOptions options;
        options.role = SessionRole::Local;
        options.match = MatchOptions{"Subway", MatchMode::Deathmatch, 10, 0, 240};
        options.playerName = "Bench";
        session = std::make_unique<MatchSession>(*engine, options);
        if (Status started = session->Start(); !started) {
            error = started.error();
            return;
        }
        // A few seconds in: every bot placed and moving.
        for (int frame = 0; frame < 180 && session->Step(); ++frame) {
        }
    }
    ~Game() { Helpers::SetDataCont(nullptr); }
};

// Clears and draws `corners` (clip-space x, y, z, w each) in one draw call.
class PlainLoop {
public:
    explicit PlainLoop(const std::vector<float>& corners) : count_(static_cast<GLsizei>(corners.size() / 4)) {
        const char* vertex = "#version 330 core\nlayout(location = 0) in vec4 p;\nvoid main() { gl_Position = p; }\n";
        const char* fragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.6, 0.6, 0.6, 1.0); }\n";
        program_ = glCreateProgram();
        for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
            GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program_);
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &buffer_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(float)), corners.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindVertexArray(0);
    }
    ~PlainLoop() {
        glDeleteBuffers(1, &buffer_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }
    void Draw() {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.1f, 0.1f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(program_);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, count_);
        glBindVertexArray(0);
    }

private:
    GLuint program_ = 0, vao_ = 0, buffer_ = 0;
    GLsizei count_ = 0;
};

void Frame(benchmark::State& state, bool deathmatch, bool plain) {
    window::OffscreenGl* gl = Offscreen();
    if (!gl) {
        state.SkipWithError("no offscreen OpenGL 3.3 context (EGL surfaceless on Mesa)");
        return;
    }
    gl->Bind();
    Game game(deathmatch);
    if (!game.error.empty()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    window::GlRenderer renderer(*game.engine);
    if (!renderer.ready()) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    // One frame to warm the caches (meshes, texts) and to take the triangles.
    renderer.SetCapture(true);
    renderer.Render(kWidth, kHeight);
    renderer.SetCapture(false);
    gl->Finish();
    const window::FrameStats stats = renderer.stats();
    const std::size_t triangles = renderer.captured().size() / 12;
    std::unique_ptr<PlainLoop> loop;
    if (plain) loop = std::make_unique<PlainLoop>(renderer.captured());
    for (auto _ : state) {
        if (loop)
            loop->Draw();
        else
            renderer.Render(kWidth, kHeight);
        gl->Finish();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["draw_calls"] = plain ? 1 : stats.drawCalls;
    state.counters["shapes"] = stats.shapes;
    state.counters["ui_quads"] = stats.uiQuads;
}

void BM_MenuFrame(benchmark::State& state) {
    Frame(state, false, false);
}
void BM_MenuFramePlainLoop(benchmark::State& state) {
    Frame(state, false, true);
}
void BM_DeathmatchFrame(benchmark::State& state) {
    Frame(state, true, false);
}
void BM_DeathmatchFramePlainLoop(benchmark::State& state) {
    Frame(state, true, true);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuFramePlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathmatchFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeathmatchFramePlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace grell
