/*
 * Turns widget paths into pointer events on the UI system and steps the engine after each event.
 * Find resolves a path; the widget actions then check what the pointer would hit, mostly through
 * Reachable, before PressAt, MoveTo and ReleaseAt send the events. Those actions report failure in
 * the returned AssertionResult, while reading methods such as Text and CenterOf add a test failure
 * themselves and return an empty or zero value.
 */
#include "support/ui_driver.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace grell::testing {

namespace {

// A UiSystem that the engine already has is reused, so a driver can be made after the test has set
// up the interface itself.
UiSystem& EnsureUi(Engine& engine) {
    if (auto* ui = engine.Service<UiSystem>()) return *ui;
    return engine.AddService<UiSystem>(engine);
}

// Walks up the parents and puts each name in front, which gives the same root-first form that Find
// takes.
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Goes depth first, an object's own texts before those of its children. An inactive object ends
// its whole branch, while a text that is not shown is only left out and the children are still
// visited.
void CollectTexts(const GameObject& object, std::vector<std::string>& out) {
    if (!object.activeInHierarchy()) return;
    for (auto* text : object.GetComponents<UiText>())
        if (text->isShown()) out.push_back(text->plainText());
    for (Transform* child : object.transform().children()) CollectTexts(child->gameObject(), out);
}

}  // namespace

UiDriver::UiDriver(Engine& engine, float frameTime) : engine_(engine), ui_(EnsureUi(engine)), frameTime_(frameTime) {}

// "A/B/C" is split into the root name "A" and the rest "B/C". Roots may share a name: one that
// lacks the rest of the path is passed over and the search goes on with the next.
GameObject* UiDriver::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto& object : engine_.scene().objects()) {
        if (object->destroyed() || object->transform().parent() || object->name() != rootName) continue;
        if (slash == std::string_view::npos) return object.get();
        if (Transform* found = object->transform().Find(path.substr(slash + 1))) return &found->gameObject();
    }
    return nullptr;
}

GameObject* UiDriver::Require(std::string_view path) const {
    GameObject* object = Find(path);
    if (!object) ADD_FAILURE() << "ui: nothing at " << path;
    return object;
}

::testing::AssertionResult UiDriver::Reachable(std::string_view path, Vector2& center) const {
    GameObject* object = Find(path);
    if (!object) return ::testing::AssertionFailure() << "nothing at " << path;
    if (!object->activeInHierarchy()) return ::testing::AssertionFailure() << path << " is not active";
    auto* rect = object->GetComponent<UiRect>();
    if (!rect) return ::testing::AssertionFailure() << path << " has no layout rectangle";
    center = rect->screenRect().center();
    GameObject* hit = ui_.HitTest(center);
    if (!hit) return ::testing::AssertionFailure() << "the pointer reaches nothing at the middle of " << path;
    // A hit on a descendant counts as reaching the widget, since a button's label or icon may lie
    // over its middle.
    if (!hit->transform().IsChildOf(object->transform()))
        return ::testing::AssertionFailure() << path << " is covered by " << PathOf(*hit);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::Click(std::string_view path) {
    Vector2 center;
    if (auto reachable = Reachable(path, center); !reachable) return reachable;
    // The middle was measured before the press, so the release lands on the same point even if the
    // press makes the widget move.
    PressAt(center);
    ReleaseAt(center);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::Drag(std::string_view from, std::string_view to, int steps) {
    Vector2 start;
    if (auto reachable = Reachable(from, start); !reachable) return reachable;
    GameObject* target = Find(to);
    // Only the start has to be reachable. The target needs just a rectangle, so a drop on a
    // covered or inactive widget is still sent.
    if (!target || !target->GetComponent<UiRect>()) return ::testing::AssertionFailure() << "no widget at " << to;
    Vector2 end = target->GetComponent<UiRect>()->screenRect().center();
    PressAt(start);
    // At least one move is made. With 4 steps the moves go to 1/4, 2/4, 3/4 and the full distance,
    // so the pointer is already over the target when it is released.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i)
        MoveTo(start + (end - start) * (static_cast<float>(i) / static_cast<float>(steps)));
    ReleaseAt(end);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::DragThrough(const std::vector<std::string>& widgets, int steps) {
    if (widgets.empty()) return ::testing::AssertionFailure() << "a drag needs a widget to start on";
    Vector2 at;
    if (auto reachable = Reachable(widgets.front(), at); !reachable) return reachable;
    // The points to pass are all found before the press, so a wrong path fails without leaving the
    // pointer down. With a single widget the list stays empty and the drag becomes a plain click.
    std::vector<Vector2> points;
    for (std::size_t i = 1; i < widgets.size(); ++i) {
        GameObject* target = Find(widgets[i]);
        if (!target || !target->GetComponent<UiRect>())
            return ::testing::AssertionFailure() << "no widget at " << widgets[i];
        points.push_back(target->GetComponent<UiRect>()->screenRect().center());
    }
    PressAt(at);
    steps = std::max(1, steps);
    for (Vector2 next : points) {
        // Each leg is divided from its own starting point, so `from` stays fixed while the moves
        // run and `at` advances only when the leg is done.
        const Vector2 from = at;
        for (int i = 1; i <= steps; ++i)
            MoveTo(from + (next - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        at = next;
    }
    ReleaseAt(at);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::Press(std::string_view path) {
    Vector2 center;
    if (auto reachable = Reachable(path, center); !reachable) return reachable;
    // Lift has no path to go by, so the point is kept here for it.
    held_ = center;
    PressAt(center);
    return ::testing::AssertionSuccess();
}

void UiDriver::Lift() {
    ReleaseAt(held_);
}

::testing::AssertionResult UiDriver::Hold(std::string_view path, float seconds) {
    if (auto pressed = Press(path); !pressed) return pressed;
    // The press took one frame; the rest of the time the finger stays.
    const int frames = static_cast<int>(seconds / frameTime_ + 0.5f) - 1;
    // With frames of 0.02 s, one second is 50 frames: one went to the press and 49 follow here. A
    // hold of one frame or less adds none.
    if (frames > 0) Frames(frames);
    Lift();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::Swipe(std::string_view path, Vector2 from, Vector2 offset, int steps) {
    GameObject* object = Find(path);
    auto* rect = object ? object->GetComponent<UiRect>() : nullptr;
    if (!rect) return ::testing::AssertionFailure() << "no widget at " << path;
    // `from` counts from the middle: an area centred on (640, 360) with `from` (100, 0) is touched
    // at (740, 360).
    const Vector2 start = rect->screenRect().center() + from;
    // The hit test is made at the touch point and not at the middle as in Reachable, since a large
    // area can be covered in part.
    GameObject* hit = ui_.HitTest(start);
    if (!hit || !hit->transform().IsChildOf(object->transform()))
        return ::testing::AssertionFailure() << path << " is not what the finger touches there ("
                                             << (hit ? PathOf(*hit) : std::string("nothing")) << ")";
    PressAt(start);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) MoveTo(start + offset * (static_cast<float>(i) / static_cast<float>(steps)));
    ReleaseAt(start + offset);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::SetText(std::string_view path, const std::string& text) {
    auto* field = Find(path) ? Find(path)->GetComponent<UiInputField>() : nullptr;
    if (!field) return ::testing::AssertionFailure() << "no input field at " << path;
    if (auto clicked = Click(path); !clicked) return clicked;
    // A click can reach the field and still not give it focus; the text is then left alone, as the
    // player could not have typed it.
    if (!field->isFocused()) return ::testing::AssertionFailure() << path << " did not take the keyboard";
    field->SetText(text);
    ui_.SubmitText();
    Frames();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::SetToggle(std::string_view path, bool on) {
    auto* toggle = Find(path) ? Find(path)->GetComponent<UiToggle>() : nullptr;
    if (!toggle) return ::testing::AssertionFailure() << "no toggle at " << path;
    // A toggle already in the wanted state succeeds without a click, even when it is covered or
    // locked.
    if (toggle->isOn() == on) return ::testing::AssertionSuccess();
    if (auto clicked = Click(path); !clicked) return clicked;
    // The click only shows that the pointer got there, so the state is read again to see whether
    // the toggle accepted it.
    if (toggle->isOn() != on) return ::testing::AssertionFailure() << path << " did not change (locked, or its group)";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult UiDriver::SetSlider(std::string_view path, float value) {
    auto* slider = Find(path) ? Find(path)->GetComponent<UiSlider>() : nullptr;
    if (!slider) return ::testing::AssertionFailure() << "no slider at " << path;
    Vector2 center;
    if (auto reachable = Reachable(path, center); !reachable) return reachable;
    // The value is set directly and no pointer event is sent, so what would stop a real drag has
    // to be checked here first.
    if (!slider->isInteractable()) return ::testing::AssertionFailure() << path << " is not interactable";
    slider->SetValue(value);
    Frames();
    return ::testing::AssertionSuccess();
}

void UiDriver::PressAt(Vector2 screen) {
    ui_.PointerDown(screen);
    Frames();
}

void UiDriver::MoveTo(Vector2 screen) {
    ui_.PointerMove(screen);
    Frames();
}

void UiDriver::ReleaseAt(Vector2 screen) {
    ui_.PointerUp(screen);
    Frames();
}

// Pointer actions end here, so two events in a row are at least one frame apart and the engine
// runs between them.
void UiDriver::Frames(int count) {
    engine_.StepFrames(count, frameTime_);
}

std::string UiDriver::Text(std::string_view path) const {
    GameObject* object = Require(path);
    auto* text = object ? object->GetComponentInChildren<UiText>(true) : nullptr;
    // Require has already reported a missing object; checking `object` again keeps one wrong path
    // from giving two failures.
    if (object && !text) ADD_FAILURE() << "ui: no text at " << path;
    return text ? text->plainText() : std::string();
}

std::string UiDriver::Markup(std::string_view path) const {
    GameObject* object = Require(path);
    auto* text = object ? object->GetComponentInChildren<UiText>(true) : nullptr;
    if (object && !text) ADD_FAILURE() << "ui: no text at " << path;
    return text ? text->text : std::string();
}

std::vector<std::string> UiDriver::Texts(std::string_view path) const {
    std::vector<std::string> out;
    // An inactive object gives an empty list without a failure; only a path with nothing at it
    // fails the test.
    if (GameObject* object = Require(path)) CollectTexts(*object, out);
    return out;
}

Color UiDriver::ColorOf(std::string_view path) const {
    auto* graphic = Get<UiGraphic>(path);
    // A missing object or graphic has already failed the test in Get, and the clear color only
    // lets the caller go on.
    return graphic ? graphic->color : Color::Clear;
}

bool UiDriver::Visible(std::string_view path) const {
    GameObject* object = Find(path);
    if (!object || !object->activeInHierarchy()) return false;
    // A disabled canvas on the object or on any of its ancestors hides it, so the walk goes right
    // up to the root.
    for (const Transform* t = &object->transform(); t; t = t->parent())
        for (auto* canvas : t->gameObject().GetComponents<UiCanvas>())
            if (!canvas->enabled()) return false;
    auto graphics = object->GetComponents<UiGraphic>();
    // An object without a graphic draws nothing itself, so the alpha of its fade groups decides.
    // With several graphics, one that is shown is enough.
    if (graphics.empty()) return UiFadeGroup::AlphaAt(*object) > 0;
    for (auto* graphic : graphics)
        if (graphic->isShown()) return true;
    return false;
}

// Makes no reach check, so it also gives the middle of a covered or inactive widget, for use with
// the raw pointer actions.
Vector2 UiDriver::CenterOf(std::string_view path) const {
    GameObject* object = Require(path);
    auto* rect = object ? object->GetComponent<UiRect>() : nullptr;
    if (object && !rect) ADD_FAILURE() << "ui: " << path << " has no layout rectangle";
    return rect ? rect->screenRect().center() : Vector2{0, 0};
}

}  // namespace grell::testing
