/*
 * Opens an SDL window with an OpenGL context, turns SDL events into the engine's input and shows
 * the frames the renderer draws. Each frame the caller runs PumpEvents(), which passes the waiting
 * events to Handle(), then steps the engine and calls Draw(). Three measures meet here: window
 * coordinates from SDL, drawable pixels for rendering and the engine's screen units. Resized()
 * refreshes the stored pixel and screen sizes, and the conversions and Draw() rely on them. The
 * table of touch fingers belongs to the process, not to one window, and is emptied when a window
 * is destroyed.
 */
#include "platform/window/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/services/device.h"
#include "platform/services/input.h"
#include "platform/ui/ui_system.h"
#include "platform/window/gl.h"
#include "platform/window/gl_renderer.h"
#include "platform/window/window_libraries.h"

namespace grell::window {
namespace {

// The finger the mouse stands for; SDL's touch fingers are numbered after it.
constexpr int kMouseFinger = 0;
// The axis of the mouse wheel, and what one step of it reads.
constexpr std::string_view kWheelAxis = "Mouse ScrollWheel";
constexpr float kWheelAxisStep = 0.1f;

// Maps SDL's finger ids to the engine's finger numbers. An entry lives from the finger's press to
// its release.
std::map<SDL_FingerID, int>& Fingers() {
    static std::map<SDL_FingerID, int> fingers;
    return fingers;
}

// Gives the engine's number of a touch, or -1 for an unknown one when make is false. A new touch
// gets one more than the highest number held: with 1 and 2 down and 1 then lifted, the next is 3,
// so a number in use is never given twice. Once all are lifted, numbering starts again at 1.
int FingerOf(SDL_FingerID id, bool make) {
    auto& fingers = Fingers();
    if (auto it = fingers.find(id); it != fingers.end()) return it->second;
    if (!make) return -1;
    int next = kMouseFinger + 1;
    for (const auto& [sdlId, finger] : fingers) next = std::max(next, finger + 1);
    fingers[id] = next;
    return next;
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return value && *value;
}

}  // namespace

std::string NoDisplayReason() {
    // SDL picks its own video driver when told to (SDL_VIDEODRIVER); otherwise an X or Wayland
    // display is what a window opens on.
    if (Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return {};
    return "no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not set); `grell play` runs the game "
           "headless";
}

SdlWindow::SdlWindow(Engine& engine, const WindowOptions& options) : engine_(engine), options_(options) {}

Result<std::unique_ptr<SdlWindow>> SdlWindow::Open(Engine& engine, const WindowOptions& options) {
    if (std::string reason = NoDisplayReason(); !reason.empty()) return Error{reason};
    if (Status libraries = OpenWindowLibraries(); !libraries) return Error{libraries.error()};
    // The mouse stands for a finger of its own; touches must not move it a second time.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return Error{fmt::format("the window cannot open: {}", SDL_GetError())};
    // From here on a failing return destroys this object, and the destructor undoes whatever was
    // made so far. The error text is built before that happens.
    std::unique_ptr<SdlWindow> window(new SdlWindow(engine, options));
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // With high DPI allowed, the drawable can have more pixels than the window's size says, which
    // is why Resized() asks for both.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(1, options.width), std::max(1, options.height), flags);
    if (!window->window_) return Error{fmt::format("the window cannot open: {}", SDL_GetError())};
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) return Error{fmt::format("the window has no OpenGL 3.3 core context: {}", SDL_GetError())};
    // The glGetString calls below need a current context, and libOpenGL sends each GL call to the
    // one that is current.
    SDL_GL_MakeCurrent(window->window_, window->context_);
    // True only when vsync was asked for and the driver accepted it; callers use it to decide
    // whether to pace frames themselves.
    window->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode{};
    // A failed display lookup is negative and falls back to display 0. A rate of 0 means SDL does
    // not know it, so the default of 60 stays.
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window->window_)), &mode) == 0 &&
        mode.refresh_rate > 0)
        window->refreshRate_ = mode.refresh_rate;
    if (options.vsync && !window->vsync_)
        Log::Info(fmt::format("Window: no vsync here ({}); frames are paced by the clock at {} a second",
                              SDL_GetError(), window->refreshRate_),
                  "window");
    window->renderer_ = std::make_unique<GlRenderer>(engine);
    if (!window->renderer_->ready())
        return Error{fmt::format("the window cannot draw: {}", window->renderer_->error())};
    Log::Info(fmt::format("Window: {} x {} on OpenGL {} ({})", options.width, options.height,
                          reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER))),
              "window");
    // The pixel size is still 0 x 0 here; this sets it and the engine's display size before the
    // first frame.
    window->Resized();
    // Makes SDL send SDL_TEXTINPUT events, which carry typed text as opposed to single keys.
    SDL_StartTextInput();
    return window;
}

SdlWindow::~SdlWindow() {
    // The members may be null when Open() gave up halfway. The context is made current so that GL
    // calls made while the renderer is destroyed reach it, then renderer, context and window go in
    // that order.
    if (context_ && window_) SDL_GL_MakeCurrent(window_, context_);
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // A release may never arrive for fingers still down; clearing them lets a later window number
    // from 1.
    Fingers().clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // What SDL still holds (its message bus link) goes with the last of its parts.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlWindow::Resized() {
    SDL_GL_GetDrawableSize(window_, &pixelWidth_, &pixelHeight_);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // A zero size would divide by zero below.
    w = std::max(1, w);
    h = std::max(1, h);
    const float height = static_cast<float>(std::max(1, options_.referenceHeight));
    // The height is fixed and the width follows the window's shape: with a reference height of
    // 1080, a 1280 x 720 window gives 1920 x 1080 and a square one 1080 x 1080.
    screen_ = {std::round(height * static_cast<float>(w) / static_cast<float>(h)), height};
    Display::Of(engine_).SetSize(static_cast<int>(screen_.x), static_cast<int>(screen_.y));
}

// Scales window coordinates to screen units and flips y, since SDL counts from the top and the
// engine from the bottom. In a 1280 x 720 window with a 1920 x 1080 screen, (320, 180) becomes
// (480, 1080 - 270) = (480, 810).
Vector2 SdlWindow::ToScreen(float windowX, float windowY) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const float sx = screen_.x / static_cast<float>(std::max(1, w));
    const float sy = screen_.y / static_cast<float>(std::max(1, h));
    return {windowX * sx, screen_.y - windowY * sy};
}

// The inverse of ToScreen(): with the same sizes, (480, 810) gives (320, 180) again.
Vector2 SdlWindow::ToWindow(Vector2 screen) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {screen.x / screen_.x * static_cast<float>(w), (screen_.y - screen.y) / screen_.y * static_cast<float>(h)};
}

void SdlWindow::Handle(const SDL_Event& event) {
    InputService& input = InputService::Of(engine_);
    switch (event.type) {
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                // SDL sends this event for size changes made by the program as well as by the
                // user.
                case SDL_WINDOWEVENT_SIZE_CHANGED: Resized(); break;
                case SDL_WINDOWEVENT_MINIMIZED: Device::Of(engine_).SendPause(true); break;
                case SDL_WINDOWEVENT_RESTORED:
                    // Restoring also follows a maximized window, where no pause was sent, so only
                    // an actual pause is ended.
                    if (Device::Of(engine_).paused()) Device::Of(engine_).SendPause(false);
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse events that SDL makes from touches are skipped, as the touch itself is fed
            // below. mouseDown_ keeps presses and releases paired.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
            mouseDown_ = true;
            input.FeedTouchDown(kMouseFinger,
                                ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
            mouseDown_ = false;
            // FeedTouchUp() takes no position, so the finger is first moved to where the button
            // was released.
            input.FeedTouchMove(kMouseFinger,
                                ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            input.FeedTouchUp(kMouseFinger);
            break;
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            const Vector2 at = ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            // With the button held, motion is a drag of the mouse's finger; otherwise it only
            // moves the pointer.
            if (mouseDown_)
                input.FeedTouchMove(kMouseFinger, at);
            else
                input.FeedMouseMove(at);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            // The wheel's axis for one frame (the weapon list reads it), and the list under the pointer.
            input.FeedAxis(std::string(kWheelAxis), static_cast<float>(event.wheel.y) * kWheelAxisStep);
            // Tells the next PumpEvents() to clear the axis.
            wheelFed_ = true;
            int x = 0, y = 0;
            // The pointer's position comes in window coordinates, as ToScreen() expects.
            SDL_GetMouseState(&x, &y);
            if (UiSystem* ui = engine_.Service<UiSystem>())
                ui->Scroll(ToScreen(static_cast<float>(x), static_cast<float>(y)),
                           Vector2{static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives touches as fractions of the window from the top left, so they scale by the
            // screen size directly: (0.25, 0.25) on 1920 x 1080 is (480, 810).
            const Vector2 at{event.tfinger.x * screen_.x, (1 - event.tfinger.y) * screen_.y};
            // Only a press may add a finger; a motion or release without a known press gives -1
            // and is dropped.
            const int finger = FingerOf(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (finger < 0) break;
            if (event.type == SDL_FINGERDOWN) input.FeedTouchDown(finger, at);
            if (event.type == SDL_FINGERMOTION) input.FeedTouchMove(finger, at);
            if (event.type == SDL_FINGERUP) {
                input.FeedTouchMove(finger, at);
                input.FeedTouchUp(finger);
                // Erased last, after the release was fed under this number.
                Fingers().erase(event.tfinger.fingerId);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The key is already held, so the system's repeats would feed further presses.
            if (event.key.repeat) break;
            const std::string name = ToLower(SDL_GetKeyName(event.key.keysym.sym));
            // SDL names unknown keys with an empty string.
            if (name.empty()) break;
            input.FeedKey(name, event.type == SDL_KEYDOWN);
            // Enter still reaches the game as a key; it also submits the text when an input field
            // has the focus.
            if (event.type == SDL_KEYDOWN && (name == "return" || name == "keypad enter"))
                if (UiSystem* ui = engine_.Service<UiSystem>(); ui && ui->focus()) ui->SubmitText();
            break;
        }
        case SDL_TEXTINPUT:
            if (UiSystem* ui = engine_.Service<UiSystem>(); ui && ui->focus()) ui->TypeText(event.text.text);
            break;
        default: break;
    }
}

bool SdlWindow::PumpEvents() {
    // Cleared before polling, so last frame's wheel value has lasted through one engine step and a
    // new one fed below is not wiped.
    if (wheelFed_) {
        InputService::Of(engine_).ClearAxis(kWheelAxis);
        wheelFed_ = false;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    // The queue is emptied even after a close request. Nothing resets the flag, so the result
    // stays false from then on.
    return !closeRequested_;
}

void SdlWindow::Draw() {
    // Another context may have been made current since the last frame.
    SDL_GL_MakeCurrent(window_, context_);
    renderer_->Render(pixelWidth_, pixelHeight_);
    if (keepPixels_) {
        // Read before the swap: what the back buffer holds afterwards is undefined.
        pixels_.resize(static_cast<std::size_t>(pixelWidth_) * static_cast<std::size_t>(pixelHeight_) * 4);
        glReadBuffer(GL_BACK);
        // Rows are packed without padding, the layout PixelAt() counts on.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixelWidth_, pixelHeight_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    }
    SDL_GL_SwapWindow(window_);
}

Color SdlWindow::PixelAt(int x, int y) const {
    // Points outside the window, or a call before any frame was kept, give transparent black.
    if (x < 0 || y < 0 || x >= pixelWidth_ || y >= pixelHeight_ || pixels_.empty()) return Color{0, 0, 0, 0};
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth_) + static_cast<std::size_t>(x)) * 4;
    // pixels_ has the size of the frame it was read from, while the pixel size follows the window,
    // so the index is checked against the buffer too. At a width of 1280, pixel (2, 1) starts at
    // (1280 + 2) * 4 = 5128.
    if (at + 3 >= pixels_.size()) return Color{0, 0, 0, 0};
    return Color{pixels_[at] / 255.0f, pixels_[at + 1] / 255.0f, pixels_[at + 2] / 255.0f, pixels_[at + 3] / 255.0f};
}

}  // namespace grell::window
