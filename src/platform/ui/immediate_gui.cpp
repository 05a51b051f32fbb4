/*
 * Records an immediate-mode GUI as a list of items, one list per pass, and answers button and text
 * field calls from queued input. BeginPass resets the drawing state and the layout stack; drawing
 * calls then pass through Ready and append to items_ with Record, and EndPass moves that list to
 * lastPass_ and drops input nobody claimed. GuiLayout keeps a stack of groups above a root group:
 * an automatic item is sized by Place, recorded, then counted by Advance, in that order.
 * CloseGroup may still move recorded items, because flexible spaces get their share only when the
 * group's total is known.
 */
#include "platform/ui/immediate_gui.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/services/device.h"
#include "platform/services/input.h"

namespace grell {
namespace {

constexpr float kSpacing = 4;
constexpr float kWindowPadding = 6;
constexpr float kTitleHeight = 20;

// These three tables are indexed by the enum's numeric value, both when writing and when reading,
// so their order must match GuiAnchor, GuiFontStyle and GuiClipping in the header.
constexpr std::string_view kAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                             "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
constexpr std::string_view kFontStyleNames[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
constexpr std::string_view kClippingNames[] = {"Overflow", "Clip"};

// Looks a name up in a table and stores its index as the enum value. A missing key is a success
// that leaves `out` at its default; a name not in the table, or a key present without readable
// text, is a failure.
template <class E, std::size_t N>
bool ReadName(const Json& j, std::string_view key, const std::string_view (&names)[N], E& out) {
    auto text = GetString(j, key);
    if (!text) return !Find(j, key);
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == *text) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// Cuts UTF-8 text after `limit` characters.
std::string CutToCharacters(std::string_view text, int limit) {
    // A negative limit means no limit.
    if (limit < 0) return std::string(text);
    int characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the bit pattern 10xxxxxx, so only the first byte of a
        // character is counted.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        // The cut falls on the first byte of the character after the limit, so no character is
        // split. With limit 2, "aéb" has its third character at byte 3, and the first 3 bytes,
        // "aé", are returned.
        if (characters == limit) return std::string(text.substr(0, i));
        ++characters;
    }
    return std::string(text);
}

// A rough text size: the GUI draws nothing headless, so the layout needs only plausible sizes.
Vector2 NaturalSize(std::string_view text, const GuiStyle& style) {
    const float size = static_cast<float>(style.effectiveFontSize());
    // The width counts bytes, not characters. Five ASCII letters at size 12 give 5 * 12 * 0.55 + 8
    // = 41 wide and 12 + 8 = 20 high.
    return {static_cast<float>(text.size()) * size * 0.55f + 8, size + 8};
}

}  // namespace

std::string_view GuiItemKindName(GuiItemKind kind) {
    switch (kind) {
        case GuiItemKind::Label: return "label";
        case GuiItemKind::Box: return "box";
        case GuiItemKind::Button: return "button";
        case GuiItemKind::TextField: return "text field";
        case GuiItemKind::Texture: return "texture";
        case GuiItemKind::Window: return "window";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new kind is not handled.
    return "item";
}

void to_json(Json& j, const GuiStyle& style) {
    j = Json::object();
    j["name"] = style.name;
    j["fontSize"] = style.fontSize;
    j["fontStyle"] = kFontStyleNames[static_cast<int>(style.fontStyle)];
    j["textColor"] = Json::array({style.textColor.r, style.textColor.g, style.textColor.b, style.textColor.a});
    j["wordWrap"] = style.wordWrap;
    j["alignment"] = kAnchorNames[static_cast<int>(style.alignment)];
    j["clipping"] = kClippingNames[static_cast<int>(style.clipping)];
}

// Throws on a value that does not fit; the field loader turns that into a logged scene error.
void from_json(const Json& j, GuiStyle& style) {
    if (!j.is_object()) throw std::invalid_argument("a style is an object");
    // Everything is read into a local style and moved over at the end, so a throw halfway leaves
    // the caller's style as it was.
    GuiStyle out;
    out.name = GetString(j, "name").value_or("");
    out.fontSize = GetInt(j, "fontSize").value_or(0);
    out.wordWrap = GetBool(j, "wordWrap").value_or(false);
    if (const Json* color = Find(j, "textColor")) {
        LoadContext none;
        if (!FieldCodec<Color>::Load(*color, out.textColor, none)) throw std::invalid_argument("bad textColor");
    }
    if (!ReadName(j, "fontStyle", kFontStyleNames, out.fontStyle) ||
        !ReadName(j, "alignment", kAnchorNames, out.alignment) ||
        !ReadName(j, "clipping", kClippingNames, out.clipping))
        throw std::invalid_argument("unknown style name");
    style = std::move(out);
}

// --- layout ------------------------------------------------------------------------

void GuiLayout::Reset(Vector2 screen) {
    // The root is a vertical group covering the screen. CloseGroup refuses to pop it, so
    // groups_.back() stays valid for the layout calls.
    groups_.clear();
    Group root;
    root.room = screen;
    root.isArea = true;
    groups_.push_back(root);
}

// Pushes a group without touching its parent: the parent learns the group's size only when
// CloseGroup calls Advance on it.
void GuiLayout::OpenGroup(bool horizontal, GuiOptions options, bool isArea, Rect area) {
    Group g;
    g.horizontal = horizontal;
    g.isArea = isArea;
    // Remembers where the group's items begin, so that the parent can later shift them all as one
    // child.
    g.firstItem = gui_.items_.size();
    if (isArea) {
        // An area sits at the given screen position; neither the enclosing group nor an open
        // window's origin is added.
        g.origin = area.position();
        g.room = area.size();
    } else {
        const Group& parent = groups_.back();
        // The spacing goes between children, not before the first. A parent with 20 pixels used
        // starts its next child at 24.
        const float next = parent.children.empty() ? parent.used : parent.used + kSpacing;
        g.origin = parent.horizontal ? parent.origin + Vector2{next, 0} : parent.origin + Vector2{0, next};
        g.room = parent.room;
        // The group gets what the parent has left along the parent's direction. A room of 0 means
        // unknown and is passed on unchanged instead of being reduced.
        if (parent.horizontal && parent.room.x > 0) g.room.x = std::max(0.0f, parent.room.x - next);
        if (!parent.horizontal && parent.room.y > 0) g.room.y = std::max(0.0f, parent.room.y - next);
    }
    for (const auto& option : options) {
        // A fixed size also becomes the room inside, so full-width items and flexible spaces in
        // the group work with it.
        if (option.kind == GuiOption::Kind::Width) g.fixedWidth = g.room.x = option.value;
        if (option.kind == GuiOption::Kind::Height) g.fixedHeight = g.room.y = option.value;
    }
    groups_.push_back(g);
}

Vector2 GuiLayout::CloseGroup(bool horizontal, bool isArea) {
    const Group& top = groups_.back();
    // A mismatched close is reported and leaves the stack alone, so the group that is really open
    // can still be closed by its own end call.
    if (groups_.size() < 2 || top.horizontal != horizontal || top.isArea != isArea) {
        Log::Error("GUI layout: a group was closed that was not open (the begin and end calls do not match)");
        return {0, 0};
    }
    // Copied because pop_back destroys the group that `top` refers to.
    Group g = top;
    groups_.pop_back();
    const float room = g.horizontal ? g.room.x : g.room.y;
    const auto flexible =
        std::count_if(g.children.begin(), g.children.end(), [](const Child& c) { return c.flexible; });
    if (flexible > 0 && room > g.used) {
        // Leftover room is split equally. In a 300 wide row with a 40 wide label, a flexible space
        // and a 60 wide button, used is 40 + 4 + 0 + 4 + 60 = 108, so the share is 192 and the
        // button moves from x 48 to 240, ending at 300.
        const float share = (room - g.used) / static_cast<float>(flexible);
        int seen = 0;
        for (const auto& child : g.children) {
            if (child.flexible) {
                ++seen;
                continue;
            }
            // A child moves by one share for each flexible space before it; children ahead of the
            // first one stay put.
            const float shift = share * static_cast<float>(seen);
            // The range also covers items drawn by groups nested in this child, so they move along
            // with it.
            for (std::size_t i = child.firstItem; i < child.endItem; ++i) {
                Rect& r = gui_.items_[i].rect;
                (g.horizontal ? r.x : r.y) += shift;
            }
        }
        g.used = room;
    }
    Vector2 size = g.horizontal ? Vector2{g.used, g.cross} : Vector2{g.cross, g.used};
    if (g.fixedWidth) size.x = *g.fixedWidth;
    if (g.fixedHeight) size.y = *g.fixedHeight;
    // The group has been popped, so this counts it as one child of its parent. An area is placed
    // absolutely and takes no room there.
    if (!isArea) Advance(size, g.firstItem, false);
    return size;
}

// Works out where the next item goes without changing the group. The caller must record the item
// and then call Advance with the same size, or the next item lands on top of it.
Rect GuiLayout::Place(Vector2 natural, GuiOptions options, bool expandByDefault) {
    const Group& g = groups_.back();
    bool expand = expandByDefault;
    Vector2 size = natural;
    for (const auto& option : options) {
        switch (option.kind) {
            case GuiOption::Kind::Width:
                size.x = option.value;
                // An explicit width turns expansion off, but options apply in order, so a later
                // ExpandWidth(true) turns it on again.
                expand = false;
                break;
            case GuiOption::Kind::Height: size.y = option.value; break;
            case GuiOption::Kind::ExpandWidth: expand = option.value != 0; break;
        }
    }
    // Only vertical groups stretch items; in a row each item keeps its natural or requested width.
    if (!g.horizontal && expand && g.room.x > 0) size.x = g.room.x;
    const float next = g.children.empty() ? g.used : g.used + kSpacing;
    const Vector2 at = g.horizontal ? g.origin + Vector2{next, 0} : g.origin + Vector2{0, next};
    return Rect{at.x, at.y, size.x, size.y};
}

// Counts a placed child in the innermost group. It must run after the child's items are recorded,
// since items_.size() is taken as the end of the child's range, and its spacing must agree with
// Place.
void GuiLayout::Advance(Vector2 size, std::size_t firstItem, bool flexible) {
    Group& g = groups_.back();
    const float next = g.children.empty() ? g.used : g.used + kSpacing;
    g.used = next + (g.horizontal ? size.x : size.y);
    g.cross = std::max(g.cross, g.horizontal ? size.y : size.x);
    g.children.push_back(Child{firstItem, gui_.items_.size(), flexible, g.horizontal ? size.x : size.y});
}

void GuiLayout::BeginArea(Rect area) {
    if (!gui_.Ready()) return;
    OpenGroup(false, {}, true, area);
}
void GuiLayout::EndArea() {
    if (!gui_.Ready()) return;
    CloseGroup(false, true);
}
void GuiLayout::BeginHorizontal(GuiOptions options) {
    if (!gui_.Ready()) return;
    OpenGroup(true, options, false, {});
}
void GuiLayout::EndHorizontal() {
    if (!gui_.Ready()) return;
    CloseGroup(true, false);
}
void GuiLayout::BeginVertical(GuiOptions options) {
    if (!gui_.Ready()) return;
    OpenGroup(false, options, false, {});
}
void GuiLayout::EndVertical() {
    if (!gui_.Ready()) return;
    CloseGroup(false, false);
}

void GuiLayout::Space(float pixels) {
    if (!gui_.Ready()) return;
    // A space is a child with no items, so the normal spacing still applies on both sides:
    // Space(10) between two items leaves 4 + 10 + 4 = 18 pixels.
    Advance(groups_.back().horizontal ? Vector2{pixels, 0} : Vector2{0, pixels}, gui_.items_.size(), false);
}

void GuiLayout::FlexibleSpace() {
    if (!gui_.Ready()) return;
    // Has no size of its own until CloseGroup hands out the leftover room; if the room is unknown
    // or used up, it adds only the spacing around it.
    Advance({0, 0}, gui_.items_.size(), true);
}

void GuiLayout::Label(std::string_view text, GuiOptions options, std::string_view style) {
    if (!gui_.Ready()) return;
    Rect rect = Place(NaturalSize(text, gui_.Style(style)), options, true);
    const std::size_t first = gui_.items_.size();
    gui_.Record(GuiItemKind::Label, rect, text, gui_.Style(style).name);
    Advance(rect.size(), first, false);
}

void GuiLayout::Label(std::string_view text, const GuiStyle& style, GuiOptions options) {
    if (!gui_.Ready()) return;
    Rect rect = Place(NaturalSize(text, style), options, true);
    const std::size_t first = gui_.items_.size();
    // The style is used as passed and need not be registered; only its name goes into the record.
    gui_.Record(GuiItemKind::Label, rect, text, style.name);
    Advance(rect.size(), first, false);
}

void GuiLayout::Box(std::string_view text, GuiOptions options, std::string_view style) {
    if (!gui_.Ready()) return;
    Rect rect = Place(NaturalSize(text, gui_.Style(style)), options, true);
    const std::size_t first = gui_.items_.size();
    gui_.Record(GuiItemKind::Box, rect, text, gui_.Style(style).name);
    Advance(rect.size(), first, false);
}

bool GuiLayout::Button(std::string_view text, GuiOptions options, std::string_view style) {
    if (!gui_.Ready()) return false;
    Rect rect = Place(NaturalSize(text, gui_.Style(style)), options, true);
    const std::size_t first = gui_.items_.size();
    GuiItem& item = gui_.Record(GuiItemKind::Button, rect, text, gui_.Style(style).name);
    const bool pressed = gui_.TakePress(item);
    gui_.items_[first].pressed = pressed;
    Advance(rect.size(), first, false);
    return pressed;
}

std::string GuiLayout::TextField(std::string_view text, int maxLength, GuiOptions options, std::string_view style) {
    if (!gui_.Ready()) return std::string(text);
    const GuiStyle& s = gui_.Style(style);
    // The starting width is 120 whatever the text, so a field in a row does not change size while
    // its text is edited.
    Rect rect = Place({120, NaturalSize(text, s).y}, options, true);
    const std::size_t first = gui_.items_.size();
    GuiItem& item = gui_.Record(GuiItemKind::TextField, rect, text, s.name);
    // Typed text replaces the passed text entirely, and the limit applies to whichever of the two
    // is used.
    std::string result = CutToCharacters(gui_.TakeTyping(item).value_or(std::string(text)), maxLength);
    gui_.items_[first].text = result;
    Advance(rect.size(), first, false);
    return result;
}

Rect GuiLayout::Window(int id, Rect rect, const std::function<void(int)>& content, std::string_view title,
                       std::string_view style) {
    if (!gui_.Ready()) return rect;
    // The window goes at the caller's rectangle and takes no room in the surrounding group.
    return gui_.DrawWindow(id, rect, content, title, style, true);
}

// --- ImmediateGui ------------------------------------------------------------------

ImmediateGui::ImmediateGui(Engine& engine)
    : engine_(engine), layout_(*this), createdFrame_(engine.clock().frameCount()) {
    for (std::string_view name : {"label", "button", "textfield", "box", "window"}) {
        GuiStyle style;
        style.name = std::string(name);
        if (name != "label") style.alignment = GuiAnchor::MiddleCenter;
        if (name == "textfield") style.alignment = GuiAnchor::MiddleLeft;
        if (name == "label") style.wordWrap = true;
        styles_[style.name] = style;
    }
    // Sets up the root group before the first pass has begun.
    layout_.Reset(Display::Of(engine).size());
    engine.OnPhase(Phase::GuiBegin, [this] { BeginPass(); });
    engine.OnPhase(Phase::GuiEnd, [this] { EndPass(); });
    Log::Info("Immediate GUI: headless; each pass is recorded, nothing is drawn");
}

ImmediateGui::~ImmediateGui() = default;

const GuiStyle& ImmediateGui::Style(std::string_view name) {
    // The map compares string views directly, so a lookup builds no temporary string.
    if (auto it = styles_.find(name); it != styles_.end()) return it->second;
    if (std::find(warnedStyles_.begin(), warnedStyles_.end(), name) == warnedStyles_.end()) {
        warnedStyles_.emplace_back(name);
        Log::Warning(fmt::format("GUI style '{}' does not exist; the label style is used", name));
    }
    // This lookup relies on the constructor having added "label"; styles can be replaced but are
    // not removed.
    return styles_.find("label")->second;
}

void ImmediateGui::SetStyle(GuiStyle style) {
    if (style.name.empty()) {
        Log::Error("A GUI style needs a name");
        return;
    }
    std::string name = style.name;
    styles_[name] = std::move(style);
}

void ImmediateGui::BeginPass() {
    // Ready can open a pass early, so one may still be open here; it is closed properly before its
    // items are cleared.
    if (inPass_) EndPass();
    items_.clear();
    color_ = Color::White;
    enabled_ = true;
    windowId_ = -1;
    windowOrigin_ = {0, 0};
    nextControlName_.clear();
    const Vector2 screen = Display::Of(engine_).size();
    layout_.Reset(screen);
    // A release of the left button clicks whatever button lies under the pointer.
    if (auto* input = engine_.Service<InputService>(); input && input->MouseReleased(0)) {
        Vector3 p = input->mousePosition();
        // The pointer's y is flipped to the GUI's top-left origin: on a 600 high screen, 550
        // becomes 50.
        PressAt({p.x, screen.y - p.y});
    }
    inPass_ = true;
}

void ImmediateGui::EndPass() {
    if (!inPass_) return;
    // Only the root group should remain at this point, hence the count less one in the message.
    if (layout_.openGroups() != 1)
        Log::Error(fmt::format("GUI layout: {} group(s) were left open in this pass", layout_.openGroups() - 1));
    lastPass_ = std::move(items_);
    items_.clear();
    // Input lives for one pass: a press or typed text that no control took is discarded, not saved
    // for a control that appears later.
    presses_.clear();
    typing_.clear();
    inPass_ = false;
    ++passCount_;
    lastClosedFrame_ = engine_.clock().frameCount();
}

// Guards the drawing calls: true while a pass is open. Otherwise the caller returns without
// recording anything.
bool ImmediateGui::Ready() {
    if (inPass_) return true;
    const int frame = engine_.clock().frameCount();
    // Made by a component's first drawing call: this frame's pass had no beginning.
    if (frame == createdFrame_ && lastClosedFrame_ != frame) {
        BeginPass();
        return true;
    }
    // Limits the error to one per frame, however many drawing calls are made.
    if (warnedFrame_ != frame) {
        warnedFrame_ = frame;
        Log::Error("GUI drawing calls work only during the GUI pass (from OnGUI)");
    }
    return false;
}

// Appends an item carrying the current window, colour and enabled state. The rectangle must
// already be in screen pixels. The returned reference holds only until the next Record, which may
// reallocate the list.
GuiItem& ImmediateGui::Record(GuiItemKind kind, Rect rect, std::string_view text, std::string_view style) {
    GuiItem item;
    item.kind = kind;
    item.rect = rect;
    item.text = std::string(text);
    item.style = std::string(style);
    item.windowId = windowId_;
    // The pending name goes to whichever item is recorded next, even a label, and is then cleared
    // so that it names just one.
    item.controlName = std::move(nextControlName_);
    nextControlName_.clear();
    item.color = color_;
    item.enabled = enabled_;
    items_.push_back(std::move(item));
    return items_.back();
}

Rect ImmediateGui::ToScreen(Rect local) const {
    // Outside a window the origin is zero and nothing changes. In a window at (100, 50), a local
    // (10, 30) becomes (110, 80). Layout items skip this step because their groups already hold
    // screen positions.
    return Rect{local.x + windowOrigin_.x, local.y + windowOrigin_.y, local.width, local.height};
}

bool ImmediateGui::TakePress(const GuiItem& button) {
    // A disabled button leaves the press queued, so a later enabled button in the same pass can
    // still take it.
    if (!button.enabled) return false;
    for (auto it = presses_.begin(); it != presses_.end(); ++it) {
        bool hit = it->label ? *it->label == button.text : button.rect.Contains(it->point);
        if (hit) {
            // A press is used up by the first button that matches, so overlapping buttons or equal
            // labels do not all fire from it.
            presses_.erase(it);
            return true;
        }
    }
    return false;
}

std::optional<std::string> ImmediateGui::TakeTyping(const GuiItem& field) {
    if (!field.enabled) return std::nullopt;
    for (auto it = typing_.begin(); it != typing_.end(); ++it) {
        // The field takes the oldest queued entry whose key equals its control name, its style or
        // its current text.
        if ((!field.controlName.empty() && it->key == field.controlName) || it->key == field.style ||
            it->key == field.text) {
            std::string text = std::move(it->text);
            typing_.erase(it);
            return text;
        }
    }
    return std::nullopt;
}

void ImmediateGui::Label(Rect rect, std::string_view text, std::string_view style) {
    if (!Ready()) return;
    Record(GuiItemKind::Label, ToScreen(rect), text, Style(style).name);
}

void ImmediateGui::Label(Rect rect, std::string_view text, const GuiStyle& style) {
    if (!Ready()) return;
    Record(GuiItemKind::Label, ToScreen(rect), text, style.name);
}

void ImmediateGui::Box(Rect rect, std::string_view text, std::string_view style) {
    if (!Ready()) return;
    Record(GuiItemKind::Box, ToScreen(rect), text, Style(style).name);
}

bool ImmediateGui::Button(Rect rect, std::string_view text, std::string_view style) {
    if (!Ready()) return false;
    GuiItem& item = Record(GuiItemKind::Button, ToScreen(rect), text, Style(style).name);
    // The reference from Record is still good here, since TakePress changes only the press queue.
    item.pressed = TakePress(item);
    return item.pressed;
}

std::string ImmediateGui::TextField(Rect rect, std::string_view text, int maxLength, std::string_view style) {
    if (!Ready()) return std::string(text);
    GuiItem& item = Record(GuiItemKind::TextField, ToScreen(rect), text, Style(style).name);
    // TakeTyping runs before the assignment, so a key is compared with the text the caller passed
    // in, not with the result.
    item.text = CutToCharacters(TakeTyping(item).value_or(std::string(text)), maxLength);
    return item.text;
}

void ImmediateGui::DrawTexture(Rect rect, const std::shared_ptr<Texture>& texture) {
    if (!Ready()) return;
    GuiItem& item = Record(GuiItemKind::Texture, ToScreen(rect), {}, {});
    // A null texture is still recorded, with an empty path.
    if (texture) item.texture = texture->path();
}

Rect ImmediateGui::Window(int id, Rect rect, const std::function<void(int)>& content, std::string_view title,
                          std::string_view style) {
    if (!Ready()) return rect;
    return DrawWindow(id, rect, content, title, style, false);
}

Rect ImmediateGui::DrawWindow(int id, Rect rect, const std::function<void(int)>& content, std::string_view title,
                              std::string_view style, bool fitContent) {
    // A windowId_ of -1 means no window is open. A nested window is refused: its content does not
    // run and its rectangle comes back unchanged.
    if (windowId_ != -1) {
        Log::Error(fmt::format("GUI window {} was opened inside window {}; windows do not nest", id, windowId_));
        return rect;
    }
    // An index is kept because the content records more items, which may move the list and break a
    // reference.
    const std::size_t index = items_.size();
    // windowId_ is not set yet, so the item's own id is written over the value Record gave it.
    Record(GuiItemKind::Window, rect, title, Style(style).name).windowId = id;
    windowId_ = id;
    windowOrigin_ = rect.position();
    const std::size_t depth = layout_.openGroups();
    if (fitContent)
        layout_.OpenGroup(false, {}, true,
                          Rect{rect.x + kWindowPadding, rect.y + kTitleHeight, rect.width - 2 * kWindowPadding, 0});
    try {
        if (content) content(id);
    } catch (...) {
        // Without this reset, an exception from the content would make later windows in the pass
        // look nested.
        windowId_ = -1;
        windowOrigin_ = {0, 0};
        throw;
    }
    windowId_ = -1;
    windowOrigin_ = {0, 0};
    // Drops groups the content forgot to close, keeping the fitted content area so that CloseGroup
    // below finds it on top. Items drawn in them stay recorded.
    if (layout_.openGroups() > depth + (fitContent ? 1 : 0)) {
        Log::Error(fmt::format("GUI layout: groups were left open in window {}", id));
        while (layout_.openGroups() > depth + (fitContent ? 1 : 0)) layout_.groups_.pop_back();
    }
    if (fitContent) {
        Vector2 used = layout_.CloseGroup(false, true);
        // The window grows but does not shrink: content 44 high needs 20 + 44 + 6 = 70, so a
        // height of 50 becomes 70 while 100 stays 100.
        rect.height = std::max(rect.height, kTitleHeight + used.y + kWindowPadding);
        items_[index].rect = rect;
    }
    return rect;
}

// Searches the last closed pass, not the one being drawn. The pointer refers into lastPass_ and is
// good until the next EndPass replaces that list.
const GuiItem* ImmediateGui::FindItem(std::string_view text, std::optional<GuiItemKind> kind) const {
    for (const auto& item : lastPass_)
        if (item.text == text && (!kind || item.kind == *kind)) return &item;
    return nullptr;
}

bool ImmediateGui::PressButton(std::string_view label) {
    // Queued before the lookup, so the result is only a hint from the last pass. The point is
    // ignored when a label is set.
    presses_.push_back(Press{std::string(label), {0, 0}});
    const GuiItem* item = FindItem(label, GuiItemKind::Button);
    return item && item->enabled;
}

void ImmediateGui::PressAt(Vector2 point) {
    presses_.push_back(Press{std::nullopt, point});
}

bool ImmediateGui::TypeText(std::string_view key, std::string_view text) {
    // Queued whatever the result; if no field claims it in the next pass, EndPass drops it.
    typing_.push_back(Typing{std::string(key), std::string(text)});
    return std::any_of(lastPass_.begin(), lastPass_.end(), [&](const GuiItem& item) {
        return item.kind == GuiItemKind::TextField && item.enabled &&
               ((!item.controlName.empty() && item.controlName == key) || item.style == key || item.text == key);
    });
}

}  // namespace grell
