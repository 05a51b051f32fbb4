#pragma once
// Input: named axes and buttons, keys, the mouse and touches.
//
// The service keeps one frame's view of every device. Values are fed in through the Feed
// functions (tests, an `InputScript`, or a windowed front end reading real devices) and take effect
// at the next input step of the engine (Phase::Input), in the order they were fed. A release fed
// in the same step as its press is held back one step, so that a press is always seen for at least
// one frame. Screen positions are pixels with the origin at the bottom left.
//
// Every pointer change (mouse button 0 and every touch) is also raised as a `PointerInput` on
// pointerInput(), which the retained interface listens to for its pointer routing.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/event.h"
#include "platform/base/json.h"
#include "platform/base/math.h"
#include "platform/base/result.h"
#include "platform/core/engine_service.h"

namespace grell {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
};

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerInput {
    static constexpr int kMouse = -1;  // the mouse's left button; touches use their finger id
    int pointerId = kMouse;
    PointerPhase phase = PointerPhase::Down;
    Vector2 position{0, 0};
    Vector2 delta{0, 0};
};

class InputService;

// Feed steps due at a frame number (the engine's frame count, 1 for the first frame) or at a time
// (unscaled seconds since start). A due step runs at the input step of that frame, after what was
// fed before that step. Scene-independent; made in code or from JSON:
//   [{"frame": 3, "key": "space", "press": true},
//    {"frame": 3, "button": "Fire1", "press": false},
//    {"time": 1.5, "axis": "Horizontal", "value": 1},
//    {"frame": 4, "mouse": [100, 200]}, {"frame": 4, "mouseButton": 0, "press": true},
//    {"frame": 5, "touch": 0, "phase": "down", "position": [640, 360]}]   (phases down, move, up, cancel)
class InputScript {
public:
    using Action = std::function<void(InputService&)>;
    InputScript& AtFrame(int frame, Action action);
    InputScript& AtTime(double seconds, Action action);
    static Result<InputScript> FromJson(const Json& steps);

    bool empty() const { return steps_.empty(); }

private:
    friend class InputService;
    struct Step {
        std::optional<int> frame;
        std::optional<double> time;
        Action action;
    };
    std::vector<Step> steps_;
};

class InputService : public EngineService<InputService> {
public:
    explicit InputService(Engine& engine);

    // --- reading -------------------------------------------------------------------
    // A fed value of the axis when there is one; otherwise the built-in axes: "Horizontal"
    // (keys d/right minus a/left), "Vertical" (w/up minus s/down), "Mouse X" and "Mouse Y" (the
    // mouse movement of this frame times kMouseAxisScale); any other name reads 0. No smoothing.
    static constexpr float kMouseAxisScale = 0.1f;
    float Axis(std::string_view name) const;
    float AxisRaw(std::string_view name) const { return Axis(name); }
    // Named buttons: fed ones, plus "Fire1" (mouse button 0 or key "left ctrl") and "Jump" (key
    // "space").
    bool ButtonHeld(std::string_view name) const;
    bool ButtonPressed(std::string_view name) const;
    bool ButtonReleased(std::string_view name) const;
    // Keys by lower-case name ("space", "escape", "a", "left ctrl"); names are matched without
    // regard to case.
    bool KeyHeld(std::string_view key) const;
    bool KeyPressed(std::string_view key) const;
    bool KeyReleased(std::string_view key) const;
    bool anyHeld() const { return !keys_.empty() || !buttons_.empty() || !mouseButtons_.empty(); }
    bool anyPressed() const { return !keysDown_.empty() || !buttonsDown_.empty() || !mouseDown_.empty(); }

    // The mouse; on a touch screen the first finger moves it and holds button 0.
    Vector3 mousePosition() const { return {mousePosition_.x, mousePosition_.y, 0}; }
    Vector2 mouseDelta() const { return mouseDelta_; }
    bool MouseHeld(int button) const { return mouseButtons_.contains(button); }
    bool MousePressed(int button) const { return mouseDown_.contains(button); }
    bool MouseReleased(int button) const { return mouseUp_.contains(button); }

    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Out of range gives an empty touch and a logged error.
    Touch TouchAt(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }
    bool touchSupported() const { return touchSupported_; }
    void SetTouchSupported(bool supported) { touchSupported_ = supported; }

    bool cursorLocked() const { return cursorLocked_; }
    void SetCursorLocked(bool locked) { cursorLocked_ = locked; }

    Event<const PointerInput&>& pointerInput() { return pointerInput_; }

    // --- feeding -------------------------------------------------------------------
    void FeedAxis(std::string name, float value);  // held until changed or cleared
    void ClearAxis(std::string_view name);
    void FeedButton(std::string name, bool pressed);
    void FeedKey(std::string key, bool pressed);
    void FeedMouseMove(Vector2 position);
    void FeedMouseButton(int button, bool pressed);
    void FeedTouchDown(int fingerId, Vector2 position);
    void FeedTouchMove(int fingerId, Vector2 position);
    void FeedTouchUp(int fingerId);
    void FeedTouchCancel(int fingerId);
    // Adds the steps of a script; steps whose frame or time has passed run at the next step.
    void RunScript(InputScript script);

    // The input step (Phase::Input); public for front ends that drive the service themselves.
    void Step();

private:
    enum class Kind { Axis, Button, Key, MouseMove, MouseButton, TouchDown, TouchMove, TouchUp, TouchCancel };
    struct Fed {
        Kind kind;
        std::string name;
        int id = 0;
        bool pressed = false;
        float value = 0;
        Vector2 position{0, 0};
    };

    void Age();
    void RunDueScriptSteps();
    // False when the entry must wait for the next step.
    bool Apply(const Fed& fed);
    void ApplyPress(std::set<std::string, std::less<>>& held, std::set<std::string, std::less<>>& down,
                    std::set<std::string, std::less<>>& up, const std::string& name, bool pressed);
    bool ApplyMouseButton(int button, bool pressed, bool raisePointer);
    void MoveMouse(Vector2 position, bool raisePointer);
    Touch* FindTouch(int fingerId);
    bool PressedThisStep(const Fed& fed) const;
    bool IsKeyHeld(std::string_view key) const { return keys_.contains(key); }

    Engine& engine_;
    std::deque<Fed> fed_;
    std::vector<InputScript::Step> script_;
    std::map<std::string, float, std::less<>> axes_;
    std::set<std::string, std::less<>> buttons_, buttonsDown_, buttonsUp_;
    std::set<std::string, std::less<>> keys_, keysDown_, keysUp_;
    std::set<int> mouseButtons_, mouseDown_, mouseUp_;
    Vector2 mousePosition_{0, 0};
    Vector2 mouseDelta_{0, 0};
    std::vector<Touch> touches_;
    std::set<int> touchesBegunThisStep_;
    std::optional<int> mouseFinger_;  // the touch that drives the mouse
    bool touchSupported_ = true;
    bool cursorLocked_ = false;
    Event<const PointerInput&> pointerInput_;
};

// The input of the engine in use, for game code.
class Input {
public:
    static float Axis(std::string_view name) { return InputService::Current().Axis(name); }
    static float AxisRaw(std::string_view name) { return InputService::Current().AxisRaw(name); }
    static bool ButtonHeld(std::string_view name) { return InputService::Current().ButtonHeld(name); }
    static bool ButtonPressed(std::string_view name) { return InputService::Current().ButtonPressed(name); }
    static bool ButtonReleased(std::string_view name) { return InputService::Current().ButtonReleased(name); }
    static bool KeyHeld(std::string_view key) { return InputService::Current().KeyHeld(key); }
    static bool KeyPressed(std::string_view key) { return InputService::Current().KeyPressed(key); }
    static bool KeyReleased(std::string_view key) { return InputService::Current().KeyReleased(key); }
    static Vector3 mousePosition() { return InputService::Current().mousePosition(); }
    static bool MouseHeld(int button) { return InputService::Current().MouseHeld(button); }
    static bool MousePressed(int button) { return InputService::Current().MousePressed(button); }
    static bool MouseReleased(int button) { return InputService::Current().MouseReleased(button); }
    static int touchCount() { return InputService::Current().touchCount(); }
    static Touch TouchAt(int index) { return InputService::Current().TouchAt(index); }
};

}  // namespace grell
