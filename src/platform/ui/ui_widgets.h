#pragma once
// Controls: buttons, toggles, sliders, scroll bars, input fields and the pointer trigger.
// Values are changed through setters, which raise the control's change event when the value
// changes; the ...WithoutNotify forms change it quietly.
#include <list>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_graphics.h"

namespace grell {

// The base of the controls. A control takes the press of the pointer on its item (so a list or
// panel above it does not), whether or not it does anything with it.
class UiSelectable : public Component, public PointerDownListener, public PointerUpListener {
    GRELL_COMPONENT(UiSelectable)
public:
    bool interactable = true;
    // Interactable itself, active and enabled, and not locked by a fade group above.
    bool isInteractable() const;

    void OnPointerDown(const PointerEvent&) override {}
    void OnPointerUp(const PointerEvent&) override {}
};

class UiButton final : public UiSelectable, public PointerClickListener {
    GRELL_COMPONENT(UiButton)
public:
    UiEvent<> onClick;

    // A click as the pointer gives it: nothing unless the button is interactable.
    void Press();
    void OnPointerClick(const PointerEvent& event) override;
};

class UiToggle;

// At most one toggle of a group is on; with `allowSwitchOff` false, the one that is on cannot be
// switched off by the pointer or by code, only by turning another one on.
class UiToggleGroup final : public Component {
    GRELL_COMPONENT(UiToggleGroup)
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<UiToggle*> toggles() const;

private:
    friend class UiToggle;
    void Register(UiToggle& toggle);
    void Unregister(UiToggle& toggle);
    void TurnOthersOff(UiToggle& on, bool notify);

    std::vector<Ref<UiToggle>> members_;
};

class UiToggle final : public UiSelectable, public PointerClickListener {
    GRELL_COMPONENT(UiToggle)
public:
    static void Reflect(ClassBuilder<UiToggle>& b);

    UiEvent<bool> onValueChanged;
    // The check mark, shown while the toggle is on.
    Ref<UiGraphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    UiToggleGroup* group() const { return group_.Get(); }
    void SetGroup(UiToggleGroup* group);

    void OnPointerClick(const PointerEvent& event) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiToggleGroup;
    void Set(bool on, bool notify);
    void ShowState();

    bool isOn_ = false;
    Ref<UiToggleGroup> group_;
};

// Which way a slider or scroll bar grows.
enum class UiDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class UiSlider final : public UiSelectable, public DragListener {
    GRELL_COMPONENT(UiSlider)
public:
    static void Reflect(ClassBuilder<UiSlider>& b);

    UiEvent<float> onValueChanged;
    UiDirection direction = UiDirection::LeftToRight;
    // Stretched from the start to the value (the fill), and placed at the value (the handle).
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;

    float value() const { return value_; }
    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    float normalizedValue() const;
    // The value is kept within the range (and whole, when asked); changing the range or the
    // whole-number flag applies that to the current value, raising the event if it changes.
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    void SetMinValue(float value);
    void SetMaxValue(float value);
    void SetWholeNumbers(bool whole);
    void SetNormalizedValue(float t);

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void Awake() override;

private:
    void Set(float value, bool notify);
    float Fit(float value) const;
    void ShowValue();
    void FollowPointer(const PointerEvent& event);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

class UiScrollBar final : public UiSelectable, public DragListener {
    GRELL_COMPONENT(UiScrollBar)
public:
    static void Reflect(ClassBuilder<UiScrollBar>& b);

    UiEvent<float> onValueChanged;
    UiDirection direction = UiDirection::LeftToRight;
    // The handle's share of the bar, 0 to 1.
    float size = 0.2f;

    // 0 to 1.
    float value() const { return value_; }
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }

    void OnPointerDown(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

private:
    void Set(float value, bool notify);
    void FollowPointer(const PointerEvent& event);

    float value_ = 0;
};

// A one-line text box. A click gives it the keyboard (UiSystem::TypeText); pressing elsewhere,
// or EndEdit, ends the edit and raises onEndEdit.
class UiInputField final : public UiSelectable, public PointerClickListener {
    GRELL_COMPONENT(UiInputField)
public:
    static void Reflect(ClassBuilder<UiInputField>& b);

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;
    // The text widget that shows the text, and the hint shown while it is empty.
    Ref<UiText> textComponent;
    Ref<UiGraphic> placeholder;

    const std::string& text() const { return text_; }
    // Cut to the character limit; raises onValueChanged when the text changes.
    void SetText(const std::string& text) { Set(text, true); }
    void SetTextWithoutNotify(const std::string& text) { Set(text, false); }
    // Characters (not bytes) the text may hold; 0 is no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);

    bool isFocused() const { return focused_; }
    void Focus();
    // Adds typed text at the end, as far as the limit allows.
    void Type(const std::string& typed);
    // Raises onEndEdit with the text and gives the keyboard up.
    void EndEdit();

    void OnPointerClick(const PointerEvent& event) override;
    void Awake() override;
    void OnDisable() override;

private:
    void Set(const std::string& text, bool notify);
    void ShowText();

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

// Calls per pointer event of its object: entries of (event, calls). In scene data:
// "entries": [{"event": "PointerDown", "calls": [...]}] with the events PointerDown, PointerUp,
// PointerClick and Drop (drags stay with the scroll lists and sliders above it).
class UiPointerTrigger final : public Component,
                               public PointerDownListener,
                               public PointerUpListener,
                               public PointerClickListener,
                               public DropListener {
    GRELL_COMPONENT(UiPointerTrigger)
public:
    struct Entry {
        PointerKind kind = PointerKind::Down;
        UiEvent<const PointerEvent&> callback;
    };

    // A new entry for `kind`; its callback stays valid while the component lives.
    UiEvent<const PointerEvent&>& AddEntry(PointerKind kind);
    std::list<Entry>& entries() { return entries_; }

    void OnPointerDown(const PointerEvent& event) override { Raise(PointerKind::Down, event); }
    void OnPointerUp(const PointerEvent& event) override { Raise(PointerKind::Up, event); }
    void OnPointerClick(const PointerEvent& event) override { Raise(PointerKind::Click, event); }
    void OnDrop(const PointerEvent& event) override { Raise(PointerKind::Drop, event); }

    static void Reflect(ClassBuilder<UiPointerTrigger>& b);

private:
    void Raise(PointerKind kind, const PointerEvent& event);

    std::list<Entry> entries_;
};

template <>
struct FieldCodec<std::list<UiPointerTrigger::Entry>> {
    static bool Load(const Json& j, std::list<UiPointerTrigger::Entry>& out, LoadContext& ctx);
    static Json Save(const std::list<UiPointerTrigger::Entry>& v, SaveContext& ctx);
};

}  // namespace grell
