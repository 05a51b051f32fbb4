#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, the renderer that draws the
// engine into it, and the input of the machine fed into the engine's input service.
//
//   auto window = SdlWindow::Open(engine, options);   // an error text without a display
//   while (window->PumpEvents()) { engine.Step(dt); window->Draw(); }
//
// Input: the mouse is the touch screen's one finger (finger 0: a press, drags and the release reach
// the interface and the game as a finger does; the first finger also drives the mouse); SDL touch
// events are further fingers; keys are fed by their lower-case names ("w", "space", "left ctrl",
// "escape") and held until released; the wheel reads on the axis "Mouse ScrollWheel" (0.1 a step)
// for one frame and scrolls the list under the pointer; typed text
// goes to the input field that has the keyboard. The window's pixels map onto the `Display` size,
// which the window keeps at `referenceHeight` units high and the window's shape wide, so the
// game's canvases (made for 1920 x 1080) fill any window; window resizes follow.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/result.h"

typedef struct SDL_Window SDL_Window;
typedef void* SDL_GLContext;
union SDL_Event;

namespace grell {
class Engine;
}

namespace grell::window {

class GlRenderer;

struct WindowOptions {
    int width = 1280;  // pixels of the window
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool hidden = false;  // made but not shown (tests)
    std::string title = "grell";
    // The height of the screen the engine sees, in its units; the width follows the window's shape.
    int referenceHeight = 1080;
};

// Why no window can open here, or empty when one may: no X or Wayland display to open it on.
std::string NoDisplayReason();

class SdlWindow {
public:
    // Opens the window and its context and makes the renderer; an error text (one line) when there is
    // no display, no OpenGL 3.3 or the renderer's shaders do not build.
    static Result<std::unique_ptr<SdlWindow>> Open(Engine& engine, const WindowOptions& options);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Feeds every waiting event to the engine's input; false once the window was closed (or SDL
    // was told to quit: SIGINT, SIGTERM).
    bool PumpEvents();
    bool closeRequested() const { return closeRequested_; }
    // Draws the engine's frame and shows it (waiting for the display's refresh with vsync).
    void Draw();
    // While on, Draw keeps a copy of each frame it shows (tests, screenshots).
    void SetKeepPixels(bool keep) { keepPixels_ = keep; }
    // The pixels of the frame last drawn while kept, bottom row first, four bytes (RGBA) a pixel.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // The colour of one pixel of that frame; (0, 0) is the bottom left.
    Color PixelAt(int x, int y) const;

    // Whether swapping waits for the display's refresh; when not, the caller paces the frames at
    // refreshRate() a second.
    bool vsync() const { return vsync_; }
    int refreshRate() const { return refreshRate_; }

    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Window pixels (top-left origin, as SDL's events give them) of a screen point of the engine.
    Vector2 ToWindow(Vector2 screen) const;
    Vector2 ToScreen(float windowX, float windowY) const;

    GlRenderer& renderer() { return *renderer_; }
    SDL_Window* sdl() const { return window_; }

private:
    SdlWindow(Engine& engine, const WindowOptions& options);
    void Handle(const SDL_Event& event);
    void Resized();

    Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    Vector2 screen_{1920, 1080};
    bool mouseDown_ = false;
    bool keepPixels_ = false;
    bool vsync_ = false;
    int refreshRate_ = 60;
    bool wheelFed_ = false;
    std::vector<std::uint8_t> pixels_;
    bool closeRequested_ = false;
};

}  // namespace grell::window
