/*
 * Holds the behaviour of the controls that receive pointer events. Clicks, presses and drags are
 * turned into calls of each control's setter, which fits the new value, stops if nothing changed,
 * updates the linked graphics where the control has them, and then raises the change event if
 * asked to. Toggles settle their state with their group before they announce it, and input fields
 * share the keyboard focus with UiSystem, each side calling the other. The pointer trigger instead
 * passes events to lists of calls that can be loaded from and saved to JSON.
 */
#include "platform/ui/ui_widgets.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_system.h"

namespace grell {

namespace {

bool Horizontal(UiDirection d) {
    return d == UiDirection::LeftToRight || d == UiDirection::RightToLeft;
}
// Local coordinates grow to the right and upwards, so these two directions count from the far end
// of the axis.
bool Reversed(UiDirection d) {
    return d == UiDirection::RightToLeft || d == UiDirection::TopToBottom;
}

// Where the pointer lies along a control's rectangle, 0 at its start and 1 at its end; none when
// the control has no rectangle on a screen canvas.
std::optional<float> PointerFraction(const Component& control, UiDirection direction, const PointerEvent& event) {
    auto* rect = control.gameObject().GetComponent<UiRect>();
    Vector2 local;
    if (!rect || !rect->ScreenPointToLocal(event.position, local)) return std::nullopt;
    UiBox box = rect->rect();
    const int axis = Horizontal(direction) ? 0 : 1;
    float extent = box.size()[axis];
    // An empty rectangle has no fraction, and the division below would be by zero.
    if (extent <= 0) return std::nullopt;
    // With a box from -50 to 150, a pointer at 0 gives 50/200 = 0.25, or 0.75 when reversed.
    // Clamping keeps a drag that leaves the rectangle at the nearest end.
    float t = Math::Clamp01((local[axis] - box.min()[axis]) / extent);
    return Reversed(direction) ? 1 - t : t;
}

// The first `limit` characters of UTF-8 text (all of it for 0).
std::string CutToCharacters(const std::string& text, int limit) {
    if (limit <= 0) return text;
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the cut never
        // splits a character. "aé" is the bytes 61 C3 A9; at limit 1 the C3 is the second start,
        // and the first byte alone is returned.
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > limit) return text.substr(0, i);
    }
    return text;
}

}  // namespace

// --- UiSelectable, UiButton ---------------------------------------------------------

GRELL_REGISTER(UiSelectable, Component) {
    b.Field("interactable", &UiSelectable::interactable);
}

bool UiSelectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && UiFadeGroup::InteractableAt(gameObject());
}

GRELL_REGISTER(UiButton, UiSelectable) {
    b.Field("onClick", &UiButton::onClick);
}

void UiButton::Press() {
    if (isInteractable()) onClick.Invoke();
}

void UiButton::OnPointerClick(const PointerEvent&) {
    Press();
}

// --- UiToggleGroup, UiToggle --------------------------------------------------------

GRELL_REGISTER(UiToggleGroup, Component) {
    b.Field("allowSwitchOff", &UiToggleGroup::allowSwitchOff);
}

// Builds a new list, so members_ may change while a caller walks the result, as when a handler
// disables a toggle.
std::vector<UiToggle*> UiToggleGroup::toggles() const {
    std::vector<UiToggle*> out;
    for (const auto& member : members_)
        if (UiToggle* t = member.Get()) out.push_back(t);
    return out;
}

bool UiToggleGroup::AnyTogglesOn() const {
    auto all = toggles();
    return std::any_of(all.begin(), all.end(), [](UiToggle* t) { return t->isOn(); });
}

void UiToggleGroup::Register(UiToggle& toggle) {
    // OnEnable() and SetGroup() both register, so a toggle already listed is left alone.
    for (const auto& member : members_)
        if (member.Get() == &toggle) return;
    members_.emplace_back(&toggle);
}

void UiToggleGroup::Unregister(UiToggle& toggle) {
    std::erase_if(members_, [&](const Ref<UiToggle>& m) { return m.Get() == &toggle || m.IsNone(); });
}

// The toggle passed in must already be on and registered. Otherwise, with allowSwitchOff false,
// the others would find no toggle on in Set() and turn themselves back on.
void UiToggleGroup::TurnOthersOff(UiToggle& on, bool notify) {
    for (UiToggle* t : toggles())
        if (t != &on && t->isOn()) t->Set(false, notify);
}

// Private fields can be named only from inside the class or a friend, so a static member does the
// registering and the macro block calls it.
void UiToggle::Reflect(ClassBuilder<UiToggle>& b) {
    b.Field("isOn", &UiToggle::isOn_);
    b.Field("group", &UiToggle::group_);
    b.Field("graphic", &UiToggle::graphic);
    b.Field("onValueChanged", &UiToggle::onValueChanged);
}

GRELL_REGISTER(UiToggle, UiSelectable) {
    UiToggle::Reflect(b);
}

void UiToggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    const bool before = isOn_;
    // Written before the group is asked, because AnyTogglesOn() and TurnOthersOff() must see the
    // new state.
    isOn_ = on;
    UiToggleGroup* g = group_.Get();
    // A disabled toggle is not in the group's list, so it changes without regard to the others;
    // OnEnable() settles the conflict later.
    if (g && isActiveAndEnabled()) {
        // Entered when turning on, or when the last toggle on may not go off. In the second case
        // isOn_ goes true, false, true, equals before, and the method ends without an event.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff)) {
            isOn_ = true;
            g->TurnOthersOff(*this, notify);
        }
    }
    if (isOn_ == before) return;
    ShowState();
    // The toggles turned off have raised their events by now, so listeners hear of them before
    // this one.
    if (notify) onValueChanged.Invoke(isOn_);
}

void UiToggle::SetGroup(UiToggleGroup* group) {
    if (UiToggleGroup* old = group_.Get()) old->Unregister(*this);
    group_ = group;
    // The group is remembered even while the toggle is inactive; OnEnable() then joins it.
    if (!group || !isActiveAndEnabled()) return;
    group->Register(*this);
    if (isOn_) group->TurnOthersOff(*this, true);
}

void UiToggle::ShowState() {
    if (UiGraphic* mark = graphic.Get()) mark->SetEnabled(isOn_);
}

void UiToggle::OnPointerClick(const PointerEvent&) {
    if (isInteractable()) SetIsOn(!isOn_);
}

void UiToggle::Awake() {
    ShowState();
}

void UiToggle::OnEnable() {
    if (UiToggleGroup* g = group_.Get()) {
        g->Register(*this);
        // Quiet, unlike joining through SetGroup(). If two toggles are stored as on, the one
        // enabled later wins and the other goes off with no event.
        if (isOn_) g->TurnOthersOff(*this, false);
    }
}

void UiToggle::OnDisable() {
    // group_ itself is kept, so enabling the toggle again puts it back in the same group.
    if (UiToggleGroup* g = group_.Get()) g->Unregister(*this);
}

// --- UiSlider -----------------------------------------------------------------------

void UiSlider::Reflect(ClassBuilder<UiSlider>& b) {
    b.Field("minValue", &UiSlider::minValue_);
    b.Field("maxValue", &UiSlider::maxValue_);
    b.Field("wholeNumbers", &UiSlider::wholeNumbers_);
    b.Field("value", &UiSlider::value_);
    b.Field("direction", &UiSlider::direction);
    b.Field("fillRect", &UiSlider::fillRect);
    b.Field("handleRect", &UiSlider::handleRect);
    b.Field("onValueChanged", &UiSlider::onValueChanged);
}

GRELL_REGISTER(UiSlider, UiSelectable) {
    UiSlider::Reflect(b);
}

// Works for a range given backwards too, since the bounds are sorted first. In a whole-number
// range of 0 to 10, 12.3 becomes 10 and 3.7 becomes 4.
float UiSlider::Fit(float value) const {
    float lo = std::min(minValue_, maxValue_);
    float hi = std::max(minValue_, maxValue_);
    float v = Math::Clamp(value, lo, hi);
    return wholeNumbers_ ? Math::Round(v) : v;
}

void UiSlider::Set(float value, bool notify) {
    float v = Fit(value);
    if (v == value_) return;
    value_ = v;
    ShowValue();
    if (notify) onValueChanged.Invoke(value_);
}

float UiSlider::normalizedValue() const {
    // A range of no width would make the fraction a division by zero, so it counts as the start.
    if (Math::Approximately(minValue_, maxValue_)) return 0;
    return Math::InverseLerp(minValue_, maxValue_, value_);
}

void UiSlider::SetNormalizedValue(float t) {
    // For a range of 2 to 6, 0.25 gives 3. SetValue() then rounds if whole numbers are asked for,
    // so the handle may settle beside the pointer.
    SetValue(Math::LerpUnclamped(minValue_, maxValue_, Math::Clamp01(t)));
}

void UiSlider::SetMinValue(float value) {
    if (value == minValue_) return;
    minValue_ = value;
    Set(value_, true);
    ShowValue();
}

void UiSlider::SetMaxValue(float value) {
    if (value == maxValue_) return;
    maxValue_ = value;
    Set(value_, true);
    // Needed even when the value stays, because Set() then returns early while the fraction has
    // moved: value 0.5 in 0 to 1 sits at 0.5, but at 0.25 once the maximum is 2.
    ShowValue();
}

void UiSlider::SetWholeNumbers(bool whole) {
    if (whole == wholeNumbers_) return;
    wholeNumbers_ = whole;
    Set(value_, true);
    ShowValue();
}

// Only the anchors along the slider's axis change. At t = 0.25 the fill spans 0 to 0.25 and the
// handle sits at 0.25; reversed, the fill spans 0.75 to 1 and the handle sits at 0.75.
void UiSlider::ShowValue() {
    const float t = normalizedValue();
    const int axis = Horizontal(direction) ? 0 : 1;
    const bool reversed = Reversed(direction);
    if (UiRect* fill = fillRect.Get()) {
        Vector2 lo = fill->anchorMin();
        Vector2 hi = fill->anchorMax();
        lo[axis] = reversed ? 1 - t : 0;
        hi[axis] = reversed ? 1 : t;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (UiRect* handle = handleRect.Get()) {
        Vector2 lo = handle->anchorMin();
        Vector2 hi = handle->anchorMax();
        lo[axis] = hi[axis] = reversed ? 1 - t : t;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void UiSlider::FollowPointer(const PointerEvent& event) {
    if (!isInteractable()) return;
    if (auto t = PointerFraction(*this, direction, event)) SetNormalizedValue(*t);
}

// The value jumps to the pointer at the press, before any drag begins.
void UiSlider::OnPointerDown(const PointerEvent& event) {
    FollowPointer(event);
}

void UiSlider::OnDrag(const PointerEvent& event) {
    FollowPointer(event);
}

void UiSlider::Awake() {
    // Stored data may lie outside the range, so it is fitted here without raising the event.
    value_ = Fit(value_);
    ShowValue();
}

// --- UiScrollBar --------------------------------------------------------------------

void UiScrollBar::Reflect(ClassBuilder<UiScrollBar>& b) {
    b.Field("value", &UiScrollBar::value_);
    b.Field("size", &UiScrollBar::size);
    b.Field("direction", &UiScrollBar::direction);
    b.Field("onValueChanged", &UiScrollBar::onValueChanged);
}

GRELL_REGISTER(UiScrollBar, UiSelectable) {
    UiScrollBar::Reflect(b);
}

// Only the value is kept and announced; unlike the slider, no linked rectangle is moved.
void UiScrollBar::Set(float value, bool notify) {
    float v = Math::Clamp01(value);
    if (v == value_) return;
    value_ = v;
    if (notify) onValueChanged.Invoke(value_);
}

void UiScrollBar::FollowPointer(const PointerEvent& event) {
    if (!isInteractable()) return;
    if (auto t = PointerFraction(*this, direction, event)) SetValue(*t);
}

void UiScrollBar::OnPointerDown(const PointerEvent& event) {
    FollowPointer(event);
}

void UiScrollBar::OnDrag(const PointerEvent& event) {
    FollowPointer(event);
}

// --- UiInputField -------------------------------------------------------------------

void UiInputField::Reflect(ClassBuilder<UiInputField>& b) {
    b.Field("text", &UiInputField::text_);
    b.Field("characterLimit", &UiInputField::characterLimit_);
    b.Field("textComponent", &UiInputField::textComponent);
    b.Field("placeholder", &UiInputField::placeholder);
    b.Field("onValueChanged", &UiInputField::onValueChanged);
    b.Field("onEndEdit", &UiInputField::onEndEdit);
}

GRELL_REGISTER(UiInputField, UiSelectable) {
    UiInputField::Reflect(b);
}

void UiInputField::Set(const std::string& text, bool notify) {
    std::string cut = CutToCharacters(text, characterLimit_);
    // Compared after the cut, so typing into a full field does nothing: at limit 3, "abc" plus "d"
    // is cut back to "abc" and no event is raised.
    if (cut == text_) return;
    text_ = std::move(cut);
    ShowText();
    if (notify) onValueChanged.Invoke(text_);
}

void UiInputField::SetCharacterLimit(int limit) {
    characterLimit_ = std::max(0, limit);
    Set(text_, true);
}

void UiInputField::ShowText() {
    if (UiText* shown = textComponent.Get()) shown->text = text_;
    if (UiGraphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
}

void UiInputField::Focus() {
    if (focused_ || !isInteractable()) return;
    // The previous field's onEndEdit runs inside this call, before this field counts as focused.
    if (auto* ui = engine().Service<UiSystem>()) ui->SetFocus(this);
    focused_ = true;
}

void UiInputField::Type(const std::string& typed) {
    if (!isInteractable()) return;
    SetText(text_ + typed);
}

void UiInputField::EndEdit() {
    if (!focused_) return;
    // Cleared first, since SetFocus(nullptr) calls EndEdit() on a field that still says it is
    // focused, and the event would be raised twice.
    focused_ = false;
    // If another field has already taken the keyboard, as when SetFocus() ends this edit, its
    // focus must not be cleared.
    if (auto* ui = engine().Service<UiSystem>(); ui && ui->focus() == this) ui->SetFocus(nullptr);
    onEndEdit.Invoke(text_);
}

void UiInputField::OnPointerClick(const PointerEvent&) {
    Focus();
}

void UiInputField::Awake() {
    text_ = CutToCharacters(text_, characterLimit_);
    ShowText();
}

void UiInputField::OnDisable() {
    // A panel closing under the field drops the keyboard without ending the edit.
    if (!focused_) return;
    // Must come before SetFocus(nullptr), which would otherwise end the edit and raise onEndEdit.
    focused_ = false;
    if (auto* ui = engine().Service<UiSystem>(); ui && ui->focus() == this) ui->SetFocus(nullptr);
}

// --- UiPointerTrigger ---------------------------------------------------------------

namespace {
// The names used in scene data, looked up in both directions. Renaming one makes Load() reject
// data saved under the old name.
constexpr std::array<std::pair<PointerKind, std::string_view>, 4> kTriggerKinds{{
    {PointerKind::Down, "PointerDown"},
    {PointerKind::Up, "PointerUp"},
    {PointerKind::Click, "PointerClick"},
    {PointerKind::Drop, "Drop"},
}};
}  // namespace

void UiPointerTrigger::Reflect(ClassBuilder<UiPointerTrigger>& b) {
    b.Field("entries", &UiPointerTrigger::entries_);
}

GRELL_REGISTER(UiPointerTrigger, Component) {
    UiPointerTrigger::Reflect(b);
}

UiEvent<const PointerEvent&>& UiPointerTrigger::AddEntry(PointerKind kind) {
    entries_.push_back(Entry{kind, {}});
    // A std::list never moves its elements, so this reference survives later additions; a vector
    // would break it.
    return entries_.back().callback;
}

void UiPointerTrigger::Raise(PointerKind kind, const PointerEvent& event) {
    // Matches are gathered first, so an entry that a callback adds is not called for the event
    // under way.
    std::vector<Entry*> matching;
    for (auto& entry : entries_)
        if (entry.kind == kind) matching.push_back(&entry);
    for (Entry* entry : matching) entry->callback.Invoke(event);
}

bool FieldCodec<std::list<UiPointerTrigger::Entry>>::Load(const Json& j, std::list<UiPointerTrigger::Entry>& out,
                                                          LoadContext& ctx) {
    if (!j.is_array()) return false;
    // All entries are checked before out is touched, so a malformed item or unknown event name
    // leaves the old list as it was.
    std::vector<PointerKind> kinds;
    for (const auto& item : j) {
        if (!item.is_object() || !item.contains("event") || !item["event"].is_string()) return false;
        auto name = item["event"].get<std::string>();
        auto it =
            std::find_if(kTriggerKinds.begin(), kTriggerKinds.end(), [&](const auto& k) { return k.second == name; });
        if (it == kTriggerKinds.end()) return false;
        kinds.push_back(it->first);
    }
    out.clear();
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Entries stay once made: their calls may already wait for their targets.
        out.push_back(UiPointerTrigger::Entry{kinds[i], {}});
        const Json calls = j[i].value("calls", Json::array());
        // LoadCalls() stands left of the &&, so the remaining entries are still loaded after one
        // has failed; the result is then false but the list is filled.
        ok = ui_detail::LoadCalls(calls, out.back().callback.sceneCalls(), ctx) && ok;
    }
    return ok;
}

Json FieldCodec<std::list<UiPointerTrigger::Entry>>::Save(const std::list<UiPointerTrigger::Entry>& v,
                                                          SaveContext& ctx) {
    Json list = Json::array();
    for (const auto& entry : v) {
        auto it = std::find_if(kTriggerKinds.begin(), kTriggerKinds.end(),
                               [&](const auto& k) { return k.first == entry.kind; });
        // AddEntry() accepts kinds without a name here, such as Drag; these are left out of the
        // saved data.
        if (it == kTriggerKinds.end()) continue;
        list.push_back(Json{{"event", std::string(it->second)},
                            {"calls", ui_detail::SaveCalls(entry.callback.sceneCalls(), ctx)}});
    }
    return list;
}

}  // namespace grell
