#pragma once
// The interface service: routes the pointer to the items of the screen-space canvases, once per
// frame in the input phase. Add it with engine.AddService<UiSystem>().
//
// Hit-testing: the pointer reaches the topmost graphic whose rectangle holds it: of two canvases
// the one of the higher sort order (then the later one), within a canvas the later sibling and
// the deeper child. Inactive objects, disabled graphics, graphics with `takesPointer` off, fade
// groups that are not interactable or do not block the pointer, and points outside a mask above
// are passed over.
//
// Routing, for each pointer (the mouse, every finger) on its own:
//   down     to the nearest receiver of downs from the item hit upwards; that object (or, when
//            there is none, the nearest receiver of clicks) is the pressed object
//   move     past `dragThreshold` pixels from the press point a drag begins on the nearest drag
//            receiver above the item pressed: begin-drag, then drag on every movement, always to
//            that object; a pressed object other than it gets its up at once and no click
//   up       up to the pressed object; a click when the nearest click receiver above the item
//            under the pointer is the pressed object and no drag began; when a drag began, drop
//            to the nearest drop receiver above the item under the pointer, then end-drag
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/ref.h"
#include "platform/ui/ui_events.h"

namespace grell {

class Engine;
class GameObject;
class UiInputField;

// Where the pointer is and whether it is down, as a device reports it.
struct PointerSample {
    Vector2 position{0, 0};
    bool pressed = false;
};

// A device behind the pointer (touch screen, mouse), read once per frame.
class PointerSource {
public:
    virtual ~PointerSource() = default;
    virtual PointerSample Sample() = 0;
};

class UiSystem {
public:
    UiSystem();
    explicit UiSystem(Engine& engine);
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static constexpr int kMouse = -1;

    // Pointer actions of the mouse or of a finger, handled in order in the next input phase. An
    // input service added before this one reaches it in the same frame.
    void PointerDown(Vector2 position, int pointerId = kMouse);
    void PointerMove(Vector2 position, int pointerId = kMouse);
    void PointerUp(Vector2 position, int pointerId = kMouse);
    // The pointer is gone (a touch cancelled): ends its drag, with no click and no drop.
    void PointerCancel(Vector2 position, int pointerId = kMouse);
    // The mouse as a device reads it, every input phase after the actions above; none to stop.
    void SetPointerSource(std::shared_ptr<PointerSource> source) { source_ = std::move(source); }
    // Handles the waiting actions and the device now (the input phase calls it).
    void ProcessPointer();

    // Where the last pointer action happened.
    Vector2 pointerPosition() const { return lastPosition_; }
    bool pointerPressed(int pointerId = kMouse) const;
    bool dragging(int pointerId = kMouse) const;
    float dragThreshold = 10;

    // The item the pointer would reach at a screen point, and every item there, topmost first.
    GameObject* HitTest(Vector2 screen) const;
    std::vector<GameObject*> HitTestAll(Vector2 screen) const;

    // Screen pixels; canvases without a size of their own follow it.
    Vector2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vector2 size);

    // The input field that has the keyboard; typed text goes to it.
    UiInputField* focus() const;
    void SetFocus(UiInputField* field);
    void TypeText(const std::string& text);
    // Ends the edit of the field that has the keyboard.
    void SubmitText();

    // Mouse wheel steps at a screen point: the nearest enabled scroll list above the item there
    // scrolls (UiScrollView::Scroll). False when there is none.
    bool Scroll(Vector2 position, Vector2 steps);

private:
    enum class Action { Down, Move, Up, Cancel };
    struct Queued {
        Action action;
        Vector2 position;
        int pointerId;
    };
    struct Pointer {
        int id = kMouse;
        Vector2 position{0, 0};
        Vector2 previous{0, 0};
        Vector2 pressPosition{0, 0};
        bool pressed = false;
        bool dragging = false;
        bool clickAllowed = false;
        Ref<GameObject> pressHit;     // the item hit at the press
        Ref<GameObject> pressTarget;  // the object that took the press
        Ref<GameObject> dragTarget;   // the object a drag goes to
    };

    void Handle(const Queued& action);
    void Down(Pointer& p, Vector2 position);
    void Move(Pointer& p, Vector2 position);
    void Up(Pointer& p, Vector2 position, bool cancelled);
    PointerEvent MakeEvent(const Pointer& p, PointerKind kind, GameObject* current) const;

    Engine& engine_;
    std::vector<Queued> queue_;
    std::shared_ptr<PointerSource> source_;
    PointerSample lastSample_;
    Vector2 screenSize_{1280, 720};
    std::map<int, Pointer> pointers_;
    Vector2 lastPosition_{0, 0};
    Ref<UiInputField> focus_;
};

}  // namespace grell
