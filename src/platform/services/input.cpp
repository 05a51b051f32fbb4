/*
 * Turns queued device changes into one frame's picture of keys, buttons, axes, mouse and touches.
 * The Feed functions only append to one queue; each input step first ages the last frame's edges,
 * then lets due script steps append entries of their own, then applies the queue front to back
 * until it is empty or an entry must wait. Readers look only at the applied state, so nothing fed
 * shows before the next step. The first finger down also drives the mouse position and button 0,
 * so mouse readers work for touch too.
 */
#include "platform/services/input.h"

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"

namespace grell {

// --- InputScript -------------------------------------------------------------------

InputScript& InputScript::AtFrame(int frame, Action action) {
    steps_.push_back(Step{frame, std::nullopt, std::move(action)});
    return *this;
}

InputScript& InputScript::AtTime(double seconds, Action action) {
    steps_.push_back(Step{std::nullopt, seconds, std::move(action)});
    return *this;
}

namespace {

std::optional<Vector2> ReadPoint(const Json& step, std::string_view key) {
    const Json* value = Find(step, key);
    if (!value || !value->is_array() || value->size() != 2) return std::nullopt;
    auto x = AsFloat((*value)[0]);
    auto y = AsFloat((*value)[1]);
    if (!x || !y) return std::nullopt;
    return Vector2{*x, *y};
}

// The kinds are tried in a fixed order and the first that reads wins, so a step with both "key"
// and "axis" feeds only the key. Each action holds copies of its values, since it may run long
// after the JSON is gone.
Result<InputScript::Action> ReadAction(const Json& step) {
    const bool press = GetBool(step, "press").value_or(true);
    if (auto key = GetString(step, "key"))
        return InputScript::Action([k = *key, press](InputService& in) { in.FeedKey(k, press); });
    if (auto button = GetString(step, "button"))
        return InputScript::Action([b = *button, press](InputService& in) { in.FeedButton(b, press); });
    if (auto axis = GetString(step, "axis")) {
        if (GetBool(step, "clear").value_or(false))
            return InputScript::Action([a = *axis](InputService& in) { in.ClearAxis(a); });
        auto value = GetFloat(step, "value");
        if (!value) return Error{"an axis step needs a number \"value\""};
        return InputScript::Action([a = *axis, v = *value](InputService& in) { in.FeedAxis(a, v); });
    }
    if (Find(step, "mouse")) {
        auto point = ReadPoint(step, "mouse");
        if (!point) return Error{"\"mouse\" must be [x, y]"};
        return InputScript::Action([p = *point](InputService& in) { in.FeedMouseMove(p); });
    }
    if (auto button = GetInt(step, "mouseButton"))
        return InputScript::Action([b = *button, press](InputService& in) { in.FeedMouseButton(b, press); });
    if (auto finger = GetInt(step, "touch")) {
        std::string phase = GetString(step, "phase").value_or("");
        auto point = ReadPoint(step, "position");
        // Checked before the phases are told apart, so that the dereferences of the point below
        // hold; up and cancel need no position and ignore one that is given.
        if ((phase == "down" || phase == "move") && !point)
            return Error{"a touch down or move needs \"position\": [x, y]"};
        int id = *finger;
        if (phase == "down")
            return InputScript::Action([id, p = *point](InputService& in) { in.FeedTouchDown(id, p); });
        if (phase == "move")
            return InputScript::Action([id, p = *point](InputService& in) { in.FeedTouchMove(id, p); });
        if (phase == "up") return InputScript::Action([id](InputService& in) { in.FeedTouchUp(id); });
        if (phase == "cancel") return InputScript::Action([id](InputService& in) { in.FeedTouchCancel(id); });
        return Error{"a touch \"phase\" is down, move, up or cancel"};
    }
    return Error{"no key, button, axis, mouse, mouseButton or touch"};
}

}  // namespace

Result<InputScript> InputScript::FromJson(const Json& steps) {
    if (!steps.is_array()) return Error{"an input script is a list of steps"};
    InputScript script;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Json& step = steps[i];
        auto fail = [i](std::string_view why) { return Error{fmt::format("input script step {}: {}", i, why)}; };
        if (!step.is_object()) return fail("not an object");
        auto frame = GetInt(step, "frame");
        auto time = GetDouble(step, "time");
        if (frame.has_value() == time.has_value()) return fail("give either \"frame\" or \"time\"");
        auto action = ReadAction(step);
        if (!action) return fail(action.error());
        script.steps_.push_back(Step{frame, time, std::move(action.value())});
    }
    return script;
}

// --- InputService ------------------------------------------------------------------

InputService::InputService(Engine& engine) : engine_(engine) {
    engine.OnPhase(Phase::Input, [this] { Step(); });
    Log::Info("Input: headless; keys, buttons, axes, the mouse and touches come only from what is fed in");
}

float InputService::Axis(std::string_view name) const {
    // A fed value wins even when it is 0: after FeedAxis("Horizontal", 0) a held "d" has no effect
    // until a ClearAxis is applied.
    if (auto it = axes_.find(name); it != axes_.end()) return it->second;
    auto held = [this](std::string_view a, std::string_view b) { return IsKeyHeld(a) || IsKeyHeld(b); };
    // Keys of one side do not add up: "d" with "right" gives 1, and "d" with "a" gives 1 - 1 = 0.
    if (name == "Horizontal") return (held("d", "right") ? 1.0f : 0.0f) - (held("a", "left") ? 1.0f : 0.0f);
    if (name == "Vertical") return (held("w", "up") ? 1.0f : 0.0f) - (held("s", "down") ? 1.0f : 0.0f);
    if (name == "Mouse X") return mouseDelta_.x * kMouseAxisScale;
    if (name == "Mouse Y") return mouseDelta_.y * kMouseAxisScale;
    return 0.0f;
}

bool InputService::ButtonHeld(std::string_view name) const {
    if (buttons_.contains(name)) return true;
    if (name == "Fire1") return mouseButtons_.contains(0) || keys_.contains("left ctrl");
    if (name == "Jump") return keys_.contains("space");
    return false;
}

bool InputService::ButtonPressed(std::string_view name) const {
    if (buttonsDown_.contains(name)) return true;
    // Each source reports its own edge: pressing "left ctrl" while mouse button 0 is already held
    // makes "Fire1" read as pressed again.
    if (name == "Fire1") return mouseDown_.contains(0) || keysDown_.contains("left ctrl");
    if (name == "Jump") return keysDown_.contains("space");
    return false;
}

bool InputService::ButtonReleased(std::string_view name) const {
    if (buttonsUp_.contains(name)) return true;
    if (name == "Fire1") return mouseUp_.contains(0) || keysUp_.contains("left ctrl");
    if (name == "Jump") return keysUp_.contains("space");
    return false;
}

bool InputService::KeyHeld(std::string_view key) const {
    // Works because FeedKey lower-cases names before they are stored. Button and axis names are
    // matched exactly as given.
    return keys_.contains(ToLower(key));
}
bool InputService::KeyPressed(std::string_view key) const {
    return keysDown_.contains(ToLower(key));
}
bool InputService::KeyReleased(std::string_view key) const {
    return keysUp_.contains(ToLower(key));
}

// Indexes follow the order in which fingers went down and shift when an ended touch is removed, so
// follow a finger by its fingerId, not by its index.
Touch InputService::TouchAt(int index) const {
    if (index < 0 || index >= touchCount()) {
        Log::Error(fmt::format("Touch {} does not exist ({} touches)", index, touchCount()));
        return Touch{};
    }
    return touches_[static_cast<std::size_t>(index)];
}

void InputService::FeedAxis(std::string name, float value) {
    fed_.push_back(Fed{Kind::Axis, std::move(name), 0, true, value, {}});
}
void InputService::ClearAxis(std::string_view name) {
    fed_.push_back(Fed{Kind::Axis, std::string(name), 0, false, 0, {}});
}
void InputService::FeedButton(std::string name, bool pressed) {
    fed_.push_back(Fed{Kind::Button, std::move(name), 0, pressed, 0, {}});
}
void InputService::FeedKey(std::string key, bool pressed) {
    fed_.push_back(Fed{Kind::Key, ToLower(key), 0, pressed, 0, {}});
}
void InputService::FeedMouseMove(Vector2 position) {
    // The pressed flag is false here, yet a move never waits, because PressedThisStep answers
    // false for this kind.
    fed_.push_back(Fed{Kind::MouseMove, {}, 0, false, 0, position});
}
void InputService::FeedMouseButton(int button, bool pressed) {
    fed_.push_back(Fed{Kind::MouseButton, {}, button, pressed, 0, {}});
}
void InputService::FeedTouchDown(int fingerId, Vector2 position) {
    fed_.push_back(Fed{Kind::TouchDown, {}, fingerId, true, 0, position});
}
void InputService::FeedTouchMove(int fingerId, Vector2 position) {
    fed_.push_back(Fed{Kind::TouchMove, {}, fingerId, true, 0, position});
}
void InputService::FeedTouchUp(int fingerId) {
    fed_.push_back(Fed{Kind::TouchUp, {}, fingerId, false, 0, {}});
}
void InputService::FeedTouchCancel(int fingerId) {
    fed_.push_back(Fed{Kind::TouchCancel, {}, fingerId, false, 0, {}});
}

void InputService::RunScript(InputScript script) {
    for (auto& step : script.steps_) script_.push_back(std::move(step));
}

void InputService::Step() {
    // Ageing comes first so that the edges set below last until the next step; done last, it would
    // wipe them before game code could read them. Script steps come before the loop so that what
    // they feed is applied in this same step.
    Age();
    RunDueScriptSteps();
    // Once one entry waits, everything fed after it waits too, so the order is kept.
    while (!fed_.empty()) {
        // Example: "a" down, "a" up and "b" down are fed together. This step applies the first and
        // stops; the next one clears keysDown_, then applies the release and "b".
        if (!Apply(fed_.front())) break;
        fed_.pop_front();
    }
}

void InputService::Age() {
    buttonsDown_.clear();
    buttonsUp_.clear();
    keysDown_.clear();
    keysUp_.clear();
    mouseDown_.clear();
    mouseUp_.clear();
    mouseDelta_ = {0, 0};
    // Ended and canceled touches stay readable for one frame and go here; the others start the
    // step as Stationary until a move is applied.
    std::erase_if(touches_,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& touch : touches_) {
        touch.phase = TouchPhase::Stationary;
        touch.delta = {0, 0};
    }
    touchesBegunThisStep_.clear();
}

void InputService::RunDueScriptSteps() {
    const int frame = engine_.clock().frameCount();
    const double now = engine_.clock().unscaledTimeAsDouble();
    // Due steps are taken out before any action runs, because an action may call RunScript and so
    // change script_ during the walk. Steps added that way wait for the next input step.
    std::vector<InputScript::Step> due;
    std::erase_if(script_, [&](InputScript::Step& step) {
        // Overdue steps count too, so a frame number that was passed over loses nothing. The 1e-9
        // takes up rounding: a clock at 0.9999999999 is only 1e-10 short of 1.0, so a step at 1.0
        // runs.
        bool isDue = (step.frame && *step.frame <= frame) || (step.time && *step.time <= now + 1e-9);
        if (isDue) due.push_back(std::move(step));
        return isDue;
    });
    for (auto& step : due) step.action(*this);
}

// Asks about new presses, not held state: the release of something held since an earlier step goes
// through at once. A cancel waits like a lift, so that Began is seen first.
bool InputService::PressedThisStep(const Fed& fed) const {
    switch (fed.kind) {
        case Kind::Button: return buttonsDown_.contains(fed.name);
        case Kind::Key: return keysDown_.contains(fed.name);
        case Kind::MouseButton: return mouseDown_.contains(fed.id);
        case Kind::TouchUp:
        case Kind::TouchCancel: return touchesBegunThisStep_.contains(fed.id);
        default: return false;
    }
}

bool InputService::Apply(const Fed& fed) {
    if (!fed.pressed && PressedThisStep(fed)) return false;
    switch (fed.kind) {
        case Kind::Axis:
            if (fed.pressed)
                axes_[fed.name] = fed.value;
            else if (auto it = axes_.find(fed.name); it != axes_.end())
                axes_.erase(it);
            break;
        case Kind::Button: ApplyPress(buttons_, buttonsDown_, buttonsUp_, fed.name, fed.pressed); break;
        case Kind::Key: ApplyPress(keys_, keysDown_, keysUp_, fed.name, fed.pressed); break;
        case Kind::MouseMove: MoveMouse(fed.position, true); break;
        case Kind::MouseButton: ApplyMouseButton(fed.id, fed.pressed, true); break;
        case Kind::TouchDown: {
            // FindTouch passes over ended touches, so a finger lifted and set down again in one
            // step gets a second entry rather than this error.
            if (FindTouch(fed.id)) {
                Log::Error(fmt::format("Touch {} went down twice; the second one is ignored", fed.id));
                break;
            }
            touches_.push_back(Touch{fed.id, fed.position, {0, 0}, TouchPhase::Began, 1});
            touchesBegunThisStep_.insert(fed.id);
            pointerInput_.Raise(PointerInput{fed.id, PointerPhase::Down, fed.position, {0, 0}});
            // A finger takes over the mouse only by going down while no other drives it. When the
            // driving finger lifts, those already down do not inherit it.
            if (!mouseFinger_) {
                mouseFinger_ = fed.id;
                // Moved first so that the button goes down at the finger's position. Both calls
                // pass false, as the finger has already raised its own PointerInput.
                MoveMouse(fed.position, false);
                ApplyMouseButton(0, true, false);
            }
            break;
        }
        case Kind::TouchMove: {
            Touch* touch = FindTouch(fed.id);
            if (!touch) {
                Log::Error(fmt::format("Touch {} moved without going down; ignored", fed.id));
                break;
            }
            // Two moves in one step, from x 100 to 110 to 125, raise deltas of 10 and 15, while
            // touch->delta adds up to 25.
            Vector2 delta = fed.position - touch->position;
            touch->delta += delta;
            touch->position = fed.position;
            // Began is kept over Moved, so a finger that lands and slides in one step is still
            // seen landing.
            if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
            pointerInput_.Raise(PointerInput{fed.id, PointerPhase::Move, fed.position, delta});
            if (mouseFinger_ == fed.id) MoveMouse(fed.position, false);
            break;
        }
        case Kind::TouchUp:
        case Kind::TouchCancel: {
            Touch* touch = FindTouch(fed.id);
            if (!touch) {
                Log::Error(fmt::format("Touch {} lifted without going down; ignored", fed.id));
                break;
            }
            const bool cancel = fed.kind == Kind::TouchCancel;
            touch->phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            pointerInput_.Raise(
                PointerInput{fed.id, cancel ? PointerPhase::Cancel : PointerPhase::Up, touch->position, {0, 0}});
            if (mouseFinger_ == fed.id) {
                ApplyMouseButton(0, false, false);
                mouseFinger_.reset();
            }
            break;
        }
    }
    // Ignored entries return true as well, so that they leave the queue and do not block it.
    return true;
}

void InputService::ApplyPress(std::set<std::string, std::less<>>& held, std::set<std::string, std::less<>>& down,
                              std::set<std::string, std::less<>>& up, const std::string& name, bool pressed) {
    if (pressed) {
        // Only a change of state makes an edge: a repeated press while held, or the release of
        // something not held, leaves down and up alone.
        if (held.insert(name).second) down.insert(name);
    } else if (held.erase(name) > 0) {
        up.insert(name);
    }
}

bool InputService::ApplyMouseButton(int button, bool pressed, bool raisePointer) {
    if (pressed) {
        if (!mouseButtons_.insert(button).second) return false;
        mouseDown_.insert(button);
    } else {
        if (mouseButtons_.erase(button) == 0) return false;
        mouseUp_.insert(button);
    }
    if (raisePointer && button == 0)
        pointerInput_.Raise(PointerInput{
            PointerInput::kMouse, pressed ? PointerPhase::Down : PointerPhase::Up, mousePosition_, {0, 0}});
    return true;
}

void InputService::MoveMouse(Vector2 position, bool raisePointer) {
    // The delta runs from the last mouse position, whoever set it: with the mouse at x 100, a
    // driving finger that lands at 400 adds 300 to mouseDelta_.
    Vector2 delta = position - mousePosition_;
    mouseDelta_ += delta;
    mousePosition_ = position;
    if (raisePointer && (delta.x != 0 || delta.y != 0))
        pointerInput_.Raise(PointerInput{PointerInput::kMouse, PointerPhase::Move, position, delta});
}

// The result points into touches_, so it holds only until a touch is added or removed.
Touch* InputService::FindTouch(int fingerId) {
    for (auto& touch : touches_)
        if (touch.fingerId == fingerId && touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled)
            return &touch;
    return nullptr;
}

}  // namespace grell
