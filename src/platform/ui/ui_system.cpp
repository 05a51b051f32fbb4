/*
 * Turns raw pointer actions into events on game objects. Pushed actions wait in a queue until the
 * input phase, when ProcessPointer() replays them and then compares the device's sample with the
 * previous one; both routes end in Handle(), which picks the pointer's state by id and runs Down,
 * Move or Up. Those hit-test the canvases, climb from the hit object to a receiver and send it the
 * event. The press decides which objects own the gesture, and its state is cleared only after the
 * release events have gone out. Keyboard focus, wheel scrolling and the screen size are handled
 * here too.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

namespace {

template <class Listener>
bool Receives(const GameObject& object) {
    for (const auto& c : object.components())
        if (c->isActiveAndEnabled() && dynamic_cast<Listener*>(c.get())) return true;
    return false;
}

// The nearest object, from `from` upwards, with an active receiver of this kind.
template <class Listener>
GameObject* FindReceiver(GameObject* from) {
    for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent())
        if (Receives<Listener>(t->gameObject())) return &t->gameObject();
    return nullptr;
}

// Gives the event to every active receiver of this kind on `target`; a receiver that throws is
// logged and the others still get it.
template <class Listener, class Call>
void Send(GameObject* target, Call call) {
    if (!target) return;
    // Receivers are collected as references before the first call, because a handler may add or
    // destroy components and so change the list being walked.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components())
        if (dynamic_cast<Listener*>(c.get())) receivers.emplace_back(c.get());
    for (const auto& ref : receivers) {
        Component* c = ref.Get();
        // Checked again just before the call: an earlier receiver may have destroyed or disabled
        // this one.
        if (!c || !c->isActiveAndEnabled()) continue;
        Guarded([&] { return fmt::format("a pointer event of {}", target->name()); },
                [&] { call(*dynamic_cast<Listener*>(c)); }, "ui");
    }
}

// True drops the object together with its whole subtree, since CollectHits() returns before it
// visits the children.
bool PassesPointerThrough(const GameObject& object) {
    for (auto* group : object.GetComponents<UiFadeGroup>())
        if (group->enabled() && (!group->interactable || !group->blocksPointer)) return true;
    for (auto* canvas : object.GetComponents<UiCanvas>())
        if (!canvas->enabled()) return true;
    return false;
}

bool TakesPointerAt(const GameObject& object, Vector2 screen) {
    for (auto* graphic : object.GetComponents<UiGraphic>()) {
        // The first graphic that is enabled and takes the pointer settles the answer; without a
        // UiRect on the object the answer is no.
        if (!graphic->enabled() || !graphic->takesPointer) continue;
        auto* rect = object.GetComponent<UiRect>();
        return rect && rect->ContainsScreenPoint(screen);
    }
    return false;
}

// Drawing order: an object, then its children in order.
void CollectHits(const GameObject& object, Vector2 screen, std::vector<GameObject*>& hits) {
    if (!object.activeInHierarchy() || PassesPointerThrough(object)) return;
    if (auto* mask = object.GetComponent<UiMask>(); mask && mask->enabled()) {
        auto* rect = object.GetComponent<UiRect>();
        // A point outside the mask also rules out the children, even those whose own rectangles
        // hold it.
        if (!rect || !rect->ContainsScreenPoint(screen)) return;
    }
    // The parent goes in before its children, so the last hit is the topmost; HitTestAll()
    // reverses the list.
    if (TakesPointerAt(object, screen)) hits.push_back(const_cast<GameObject*>(&object));
    for (Transform* child : object.transform().children()) CollectHits(child->gameObject(), screen, hits);
}

}  // namespace

UiSystem::UiSystem() : UiSystem(Engine::Current()) {}

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
    engine_.OnPhase(Phase::Input, [this] { ProcessPointer(); });
}

void UiSystem::PointerDown(Vector2 position, int pointerId) {
    queue_.push_back({Action::Down, position, pointerId});
}
void UiSystem::PointerMove(Vector2 position, int pointerId) {
    queue_.push_back({Action::Move, position, pointerId});
}
void UiSystem::PointerUp(Vector2 position, int pointerId) {
    queue_.push_back({Action::Up, position, pointerId});
}
void UiSystem::PointerCancel(Vector2 position, int pointerId) {
    queue_.push_back({Action::Cancel, position, pointerId});
}

bool UiSystem::pointerPressed(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.pressed;
}

bool UiSystem::dragging(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.dragging;
}

void UiSystem::ProcessPointer() {
    // The queue is moved out first, so an action that a handler pushes during the loop lands in
    // the emptied queue and waits for the next call.
    auto queued = std::move(queue_);
    queue_.clear();
    for (const auto& q : queued) Handle(q);
    if (!source_) return;
    PointerSample sample = source_->Sample();
    // The move goes first, so a press or release happens where the pointer already is. From (0,0)
    // released to (50,20) pressed gives a Move to (50,20), then a Down there whose delta is zero.
    if (sample.position != lastSample_.position) Handle({Action::Move, sample.position, kMouse});
    if (sample.pressed && !lastSample_.pressed) Handle({Action::Down, sample.position, kMouse});
    if (!sample.pressed && lastSample_.pressed) Handle({Action::Up, sample.position, kMouse});
    lastSample_ = sample;
}

void UiSystem::Handle(const Queued& q) {
    // Creates a default state the first time an id is seen.
    Pointer& p = pointers_[q.pointerId];
    p.id = q.pointerId;
    lastPosition_ = q.position;
    switch (q.action) {
        case Action::Down: Down(p, q.position); break;
        case Action::Move: Move(p, q.position); break;
        case Action::Up: Up(p, q.position, false); break;
        case Action::Cancel: Up(p, q.position, true); break;
    }
    // Fingers are forgotten once lifted; the mouse stays.
    if (!p.pressed && q.pointerId != kMouse) pointers_.erase(q.pointerId);
}

// Reads the pointer's state as it stands, so callers must update position, previous, pressHit and
// dragging before they call it.
PointerEvent UiSystem::MakeEvent(const Pointer& p, PointerKind kind, GameObject* current) const {
    PointerEvent e;
    e.kind = kind;
    e.pointerId = p.id;
    e.position = p.position;
    e.delta = p.position - p.previous;
    e.pressPosition = p.pressPosition;
    e.pressed = p.pressHit.Get();
    e.current = current;
    e.dragging = p.dragging;
    return e;
}

void UiSystem::Down(Pointer& p, Vector2 position) {
    if (p.pressed) Up(p, p.position, false);  // a second press without a release ends the first
    p.previous = p.position;
    p.position = position;
    p.pressed = true;
    p.pressPosition = position;
    p.dragging = false;
    p.clickAllowed = true;
    GameObject* hit = HitTest(position);
    p.pressHit = hit;
    // Ends the edit before the down is sent, so onEndEdit handlers run ahead of it. A press that
    // hits nothing counts as off the field.
    if (UiInputField* field = focus()) {
        const bool onField = hit && hit->transform().IsChildOf(field->transform());
        if (!onField) field->EndEdit();
    }
    GameObject* downTarget = FindReceiver<PointerDownListener>(hit);
    PointerEvent e = MakeEvent(p, PointerKind::Down, hit);
    Send<PointerDownListener>(downTarget, [&](PointerDownListener& l) { l.OnPointerDown(e); });
    // A nearer receiver of downs takes the press even if it has no click receiver. With a slider
    // inside a button, the slider's object is the pressed one, so Up() finds the button as click
    // receiver, sees the mismatch and sends no click.
    p.pressTarget = downTarget ? downTarget : FindReceiver<PointerClickListener>(hit);
    p.dragTarget = FindReceiver<DragListener>(hit);
}

void UiSystem::Move(Pointer& p, Vector2 position) {
    p.previous = p.position;
    p.position = position;
    if (!p.pressed) return;
    GameObject* drag = p.dragTarget.Get();
    // With no drag receiver the threshold is not looked at and clickAllowed stays true, so a click
    // still works however far the pointer strayed before coming back.
    if (!drag) return;
    GameObject* current = HitTest(position);
    if (!p.dragging) {
        Vector2 moved = position - p.pressPosition;
        // Squared lengths are compared, which spares the square root. At a threshold of 10, a move
        // of (6,8) gives 100 and begins the drag, while (6,7) gives 85 and does not.
        if (glm::dot(moved, moved) < dragThreshold * dragThreshold) return;
        p.dragging = true;
        p.clickAllowed = false;
        if (GameObject* press = p.pressTarget.Get(); press && press != drag) {
            PointerEvent up = MakeEvent(p, PointerKind::Up, current);
            Send<PointerUpListener>(press, [&](PointerUpListener& l) { l.OnPointerUp(up); });
            // Cleared so that Up() does not send this object a second up.
            p.pressTarget = nullptr;
        }
        PointerEvent begin = MakeEvent(p, PointerKind::BeginDrag, current);
        Send<BeginDragListener>(drag, [&](BeginDragListener& l) { l.OnBeginDrag(begin); });
    }
    // A repeated position sends no drag. The move that began the drag normally passes this test,
    // so begin-drag and the first drag come from the same action.
    if (p.position == p.previous) return;
    PointerEvent e = MakeEvent(p, PointerKind::Drag, current);
    // Read again rather than reusing drag, since a begin-drag handler may have destroyed the
    // object; Send() ignores null.
    Send<DragListener>(p.dragTarget.Get(), [&](DragListener& l) { l.OnDrag(e); });
}

void UiSystem::Up(Pointer& p, Vector2 position, bool cancelled) {
    p.previous = p.position;
    p.position = position;
    if (!p.pressed) return;
    GameObject* hit = HitTest(position);
    GameObject* press = p.pressTarget.Get();
    PointerEvent up = MakeEvent(p, PointerKind::Up, hit);
    // Sent on a cancel as well, so the pressed object still learns that the press is over.
    Send<PointerUpListener>(press, [&](PointerUpListener& l) { l.OnPointerUp(up); });
    if (!cancelled && press && p.clickAllowed && FindReceiver<PointerClickListener>(hit) == press) {
        PointerEvent click = MakeEvent(p, PointerKind::Click, hit);
        Send<PointerClickListener>(press, [&](PointerClickListener& l) { l.OnPointerClick(click); });
    }
    if (p.dragging) {
        if (!cancelled) {
            PointerEvent drop = MakeEvent(p, PointerKind::Drop, hit);
            Send<DropListener>(FindReceiver<DropListener>(hit), [&](DropListener& l) { l.OnDrop(drop); });
        }
        // A cancelled drag also gets its end, which lets the receiver undo what it set up at
        // begin-drag.
        PointerEvent end = MakeEvent(p, PointerKind::EndDrag, hit);
        Send<EndDragListener>(p.dragTarget.Get(), [&](EndDragListener& l) { l.OnEndDrag(end); });
    }
    // Reset last, because the events above and handlers that ask pointerPressed() or dragging()
    // rely on the old state. Handle() forgets a finger once pressed is false.
    p.pressed = false;
    p.dragging = false;
    p.clickAllowed = false;
    p.pressHit = nullptr;
    p.pressTarget = nullptr;
    p.dragTarget = nullptr;
}

std::vector<GameObject*> UiSystem::HitTestAll(Vector2 screen) const {
    std::vector<UiCanvas*> canvases;
    // Nested canvases are left out here because CollectHits() reaches them through their root;
    // listing them would report their items twice.
    for (UiCanvas* canvas : engine_.scene().FindObjectsOfType<UiCanvas>())
        if (canvas->enabled() && !canvas->worldSpace && canvas->isRoot()) canvases.push_back(canvas);
    // Stable, so canvases of equal order keep the order they were found in. Orders A=5, B=0, C=5
    // sort to B, A, C, and after the reversal C's items come first.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const UiCanvas* a, const UiCanvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<GameObject*> hits;
    for (UiCanvas* canvas : canvases) CollectHits(canvas->gameObject(), screen, hits);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

bool UiSystem::Scroll(Vector2 position, Vector2 steps) {
    // If nothing above the topmost item is an enabled list, the items beneath it are tried in
    // turn.
    for (GameObject* hit : HitTestAll(position)) {
        for (Transform* t = &hit->transform(); t; t = t->parent()) {
            UiScrollView* list = t->gameObject().GetComponent<UiScrollView>();
            if (!list || !list->isActiveAndEnabled()) continue;
            list->Scroll(steps);
            return true;
        }
    }
    return false;
}

GameObject* UiSystem::HitTest(Vector2 screen) const {
    auto hits = HitTestAll(screen);
    return hits.empty() ? nullptr : hits.front();
}

void UiSystem::SetScreenSize(Vector2 size) {
    screenSize_ = size;
    for (UiCanvas* canvas : engine_.scene().FindObjectsOfType<UiCanvas>()) canvas->Apply();
}

UiInputField* UiSystem::focus() const {
    return focus_.Get();
}

void UiSystem::SetFocus(UiInputField* field) {
    UiInputField* old = focus();
    if (old == field) return;
    // Switched before the old field's EndEdit(), which gives up the keyboard only while it still
    // holds it; in the other order it would pass through a state with no focus.
    focus_ = field;
    if (old && old->isFocused()) old->EndEdit();
}

void UiSystem::TypeText(const std::string& text) {
    if (UiInputField* field = focus()) field->Type(text);
}

void UiSystem::SubmitText() {
    if (UiInputField* field = focus()) field->EndEdit();
}

}  // namespace grell
