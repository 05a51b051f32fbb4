#pragma once
// The immediate-mode GUI of the few old windows (the team window, the combat log, the legacy
// lobby, name labels over characters).
//
// Once per frame the engine runs a GUI pass: Phase::GuiBegin opens it, every component's OnGUI
// draws through `ImmediateGui`, Phase::GuiEnd closes it. Drawing calls take rectangles in screen
// pixels with the origin at the TOP left (y grows downwards). The layout calls (`layout()`)
// place their items themselves, one after another in vertical and horizontal groups.
//
// Headless, a pass draws nothing: it records every item (kind, rectangle, text, style, window)
// and `lastPass()` holds the items of the last closed pass. Input reaches the GUI in two ways: a
// release of mouse button 0 (from the input service) presses the button under the pointer in the
// next pass, and tests (or a front end) press a button by its label or type into a text field with
// PressButton / TypeText. Either is seen by the next pass's call of that control.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/math.h"
#include "platform/base/rect.h"
#include "platform/core/engine_service.h"

namespace grell {

class Engine;
class Texture;

enum class GuiAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class GuiFontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class GuiClipping { Overflow, Clip };

// How a control's text looks. In scene data an object with any of: "name", "fontSize",
// "fontStyle" ("Normal", "Bold", "Italic", "BoldAndItalic"), "textColor" [r, g, b(, a)],
// "wordWrap", "alignment" ("UpperLeft" ... "LowerRight"), "clipping" ("Overflow", "Clip").
struct GuiStyle {
    std::string name;
    int fontSize = 0;  // 0: the default size, 12
    GuiFontStyle fontStyle = GuiFontStyle::Normal;
    Color textColor = Color::White;
    bool wordWrap = false;
    GuiAnchor alignment = GuiAnchor::UpperLeft;
    GuiClipping clipping = GuiClipping::Clip;

    int effectiveFontSize() const { return fontSize > 0 ? fontSize : 12; }
    friend bool operator==(const GuiStyle&, const GuiStyle&) = default;
};
void to_json(Json& j, const GuiStyle& style);
void from_json(const Json& j, GuiStyle& style);

enum class GuiItemKind { Label, Box, Button, TextField, Texture, Window };
std::string_view GuiItemKindName(GuiItemKind kind);

// One item drawn in a pass.
struct GuiItem {
    GuiItemKind kind = GuiItemKind::Label;
    Rect rect;          // screen pixels, top-left origin
    std::string text;   // label, button or window title, or a field's text after the call
    std::string style;  // the style's name
    int windowId = -1;  // the window it was drawn in; for a window item, its own id
    std::string controlName;
    std::string texture;  // the texture's path for texture items
    Color color = Color::White;
    bool enabled = true;
    bool pressed = false;  // a button that reported a press in this pass
};

// Sizes asked for by a layout item.
struct GuiOption {
    enum class Kind { Width, Height, ExpandWidth };
    Kind kind;
    float value;
    static GuiOption Width(float pixels) { return {Kind::Width, pixels}; }
    static GuiOption Height(float pixels) { return {Kind::Height, pixels}; }
    static GuiOption ExpandWidth(bool expand) { return {Kind::ExpandWidth, expand ? 1.0f : 0.0f}; }
};
using GuiOptions = std::initializer_list<GuiOption>;

class ImmediateGui;

// Automatic layout. Items go down a vertical group (the screen, an area or a window's content)
// or along a horizontal one; a vertical group's items take its full width unless they ask for a
// width. A flexible space takes whatever room its group has left, shared with the other flexible
// spaces of the group, when the group's room is known (a horizontal group's width; a vertical
// group's height inside an area or a window).
class GuiLayout {
public:
    explicit GuiLayout(ImmediateGui& gui) : gui_(gui) {}

    void BeginArea(Rect area);
    void EndArea();
    void BeginHorizontal(GuiOptions options = {});
    void EndHorizontal();
    void BeginVertical(GuiOptions options = {});
    void EndVertical();
    void Space(float pixels);
    void FlexibleSpace();

    void Label(std::string_view text, GuiOptions options = {}, std::string_view style = "label");
    void Label(std::string_view text, const GuiStyle& style, GuiOptions options = {});
    void Box(std::string_view text, GuiOptions options = {}, std::string_view style = "box");
    bool Button(std::string_view text, GuiOptions options = {}, std::string_view style = "button");
    std::string TextField(std::string_view text, int maxLength = -1, GuiOptions options = {},
                          std::string_view style = "textfield");
    // A window whose content is laid out automatically: it grows to fit its content and returns
    // the rectangle it took.
    Rect Window(int id, Rect rect, const std::function<void(int)>& content, std::string_view title,
                std::string_view style = "window");

private:
    friend class ImmediateGui;
    struct Child {
        std::size_t firstItem, endItem;  // the items it drew
        bool flexible;
        float size;  // along the group
    };
    struct Group {
        bool horizontal = false;
        Vector2 origin{0, 0};
        Vector2 room{0, 0};  // 0 along an axis: unknown
        float used = 0;      // along the group
        float cross = 0;     // the largest size across
        std::vector<Child> children;
        std::optional<float> fixedWidth, fixedHeight;
        bool isArea = false;
        std::size_t firstItem = 0;
    };

    void Reset(Vector2 screen);
    void OpenGroup(bool horizontal, GuiOptions options, bool isArea, Rect area);
    Vector2 CloseGroup(bool horizontal, bool isArea);  // the closed group's size
    Rect Place(Vector2 natural, GuiOptions options, bool expandByDefault);
    void Advance(Vector2 size, std::size_t firstItem, bool flexible);
    std::size_t openGroups() const { return groups_.size(); }

    ImmediateGui& gui_;
    std::vector<Group> groups_;
};

class ImmediateGui : public EngineService<ImmediateGui> {
public:
    explicit ImmediateGui(Engine& engine);
    ~ImmediateGui();

    // --- drawing (inside OnGUI) ----------------------------------------------------
    void Label(Rect rect, std::string_view text, std::string_view style = "label");
    void Label(Rect rect, std::string_view text, const GuiStyle& style);
    void Box(Rect rect, std::string_view text = {}, std::string_view style = "box");
    // True in the pass that sees a press of this button.
    bool Button(Rect rect, std::string_view text, std::string_view style = "button");
    // The field's text after this pass: `text`, or what was typed into it, cut to maxLength
    // characters (-1: no limit).
    std::string TextField(Rect rect, std::string_view text, int maxLength = -1, std::string_view style = "textfield");
    void DrawTexture(Rect rect, const std::shared_ptr<Texture>& texture);
    // Runs `content(id)` with rectangles relative to the window's top-left corner (the title bar
    // is part of the window); returns the window's rectangle.
    Rect Window(int id, Rect rect, const std::function<void(int)>& content, std::string_view title,
                std::string_view style = "window");
    // Names the next control, for TypeText and the records.
    void NameNextControl(std::string name) { nextControlName_ = std::move(name); }
    Color color() const { return color_; }
    void SetColor(Color color) { color_ = color; }
    // Disabled controls are drawn but take no presses or typing.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    GuiLayout& layout() { return layout_; }

    // --- styles ----------------------------------------------------------------------
    // Named styles; "label", "button", "textfield", "box" and "window" always exist. An unknown
    // name draws with "label" and logs one warning per name.
    const GuiStyle& Style(std::string_view name);
    void SetStyle(GuiStyle style);

    // --- passes and input --------------------------------------------------------------
    void BeginPass();
    void EndPass();
    bool inPass() const { return inPass_; }
    const std::vector<GuiItem>& lastPass() const { return lastPass_; }
    int passCount() const { return passCount_; }
    // The first item of the last pass with this text (of this kind when given); none on a miss.
    const GuiItem* FindItem(std::string_view text, std::optional<GuiItemKind> kind = std::nullopt) const;
    // Presses the next pass's first enabled button with this label. False when the last pass drew
    // no such button (the press is still queued: the button may appear).
    bool PressButton(std::string_view label);
    // A press at a screen point (top-left origin), as a front end's click would be.
    void PressAt(Vector2 point);
    // Replaces the text of the next pass's first enabled field named `key`, drawn with the style
    // named `key`, or holding the text `key`, in that order. False when the last pass had none.
    bool TypeText(std::string_view key, std::string_view text);

private:
    friend class GuiLayout;
    struct Press {
        std::optional<std::string> label;
        Vector2 point{0, 0};
    };
    struct Typing {
        std::string key;
        std::string text;
    };

    bool Ready();
    GuiItem& Record(GuiItemKind kind, Rect rect, std::string_view text, std::string_view style);
    bool TakePress(const GuiItem& button);
    std::optional<std::string> TakeTyping(const GuiItem& field);
    Rect ToScreen(Rect local) const;
    Rect DrawWindow(int id, Rect rect, const std::function<void(int)>& content, std::string_view title,
                    std::string_view style, bool fitContent);

    Engine& engine_;
    GuiLayout layout_;
    std::map<std::string, GuiStyle, std::less<>> styles_;
    std::vector<std::string> warnedStyles_;
    std::vector<GuiItem> items_;
    std::vector<GuiItem> lastPass_;
    std::vector<Press> presses_;
    std::vector<Typing> typing_;
    std::string nextControlName_;
    Color color_ = Color::White;
    bool enabled_ = true;
    bool inPass_ = false;
    int passCount_ = 0;
    int createdFrame_;
    int lastClosedFrame_ = -1;
    int warnedFrame_ = -1;
    int windowId_ = -1;
    Vector2 windowOrigin_{0, 0};
};

}  // namespace grell
