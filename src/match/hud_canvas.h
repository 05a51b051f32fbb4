#pragma once
// The in-match HUD canvas "DF2Canvas_Game": the table of objects the match manager binds by name or
// path, and the canvas template made from it. `grell content` writes the template as
// content/resources/Hud/DF2Canvas_Game.template.json; a test keeps the committed file equal to what
// this makes; the row templates beside it the same way.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// What a bound object carries, besides its rectangle.
enum class HudKind { Object, Button, Text, Image, RawImage, Slider, FadeGroup, InputField, Tween };

struct HudEntry {
    std::string_view field;   // the manager's field
    std::string_view parent;  // the field the path is relative to; empty: the canvas
    std::string_view path;    // child names joined by "/"
    HudKind kind;
    bool firstChild = false;  // the entry is child 0 of the object at `path`
};

// When a HUD control calls its method: at a click (press and release on it), as the finger
// goes down on it, or as it lifts (held controls: fire, jump).
enum class HudTouch { Click, Press, Release };

// A HUD control and the manager's method it calls.
struct HudAction {
    std::string_view path;    // under the canvas
    std::string_view method;  // registered method of the match manager
    HudTouch touch = HudTouch::Click;
};

// Every object of the binding, parents before their children, in the order of the look-ups.
std::span<const HudEntry> HudBindingTable();
const HudEntry* FindHudEntry(std::string_view field);
std::span<const HudAction> HudButtonActions();

inline constexpr std::string_view kHudCanvasTemplate = "Hud/DF2Canvas_Game";
// The quick-bar slots, found by name in the whole scene ("First" is also `pnlFirst`).
inline constexpr std::string_view kQuickBarSlots[] = {"First", "Two",   "Three", "Four", "Five",
                                                      "Six",   "Seven", "Eight", "Nine"};

// The touch controls: the movement joystick on "Left Thumbstick" (its knob is child 0), the look
// area (first child of the HUD panel, so under the other controls) and the look-sensitivity
// component on the options slider ("Sensitivity/Slider"); the match's HUD binding hands the look
// area to that component.
inline constexpr std::string_view kJoystickClass = "JoystickZui";
inline constexpr std::string_view kJoystickKnob = "Knob";
inline constexpr std::string_view kLookArea = "pnlTouchLook";
inline constexpr std::string_view kLookAreaPath = "pnlHud/pnlTouchLook";
inline constexpr std::string_view kLookClass = "CameraControl";
inline constexpr std::string_view kLookOptionsClass = "CameraOptions";
// The vertical look limits of the look area (the scene's pitch holder sits on it).
inline constexpr std::string_view kPitchClass = "ControlY";

// The weapon list on "pnlWeapons": its list panel (child 0) holds the `ActiveGuns` content, whose
// first child is the item template; the drag cursor of the quick bar sits last on the HUD panel.
inline constexpr std::string_view kWeaponListPath = "pnlHud/pnlWeapons/Guns/Content";
inline constexpr std::string_view kDragCursorPath = "pnlHud/DragCursor";
inline constexpr std::string_view kQuickBarPath = "pnlHud/QuickBar";
// The team panel's buttons and the radar purchase button in the shop.
inline constexpr std::string_view kTeamButtons[] = {"btnRedTeam", "btnBlueTeam", "btnNeutralTeam", "btnJoinGame",
                                                    "btnLeaveTeam"};
inline constexpr std::string_view kRadarButtonPath =
    "pnlShop/scrlPnlFunctionalityContainer/scrlPnlFunctionality/btnRadarZui";
// The chat's on/off button in the options menu and the chat's send button.
inline constexpr std::string_view kChatToggleName = "btnShowChat";

Json MakeHudCanvas();
// The bullet-hole mark of the shots, "Weapons/BulletHole" (made in game_manager_shooting.cpp).
Json MakeBulletHoleTemplate();
// The HUD's row templates: a kill-feed row ("KillInfoPrefab"), a damage number
// ("txtDamagePrefab") and a score row ("ZuiPrefabs/dmScoreZui").
Json MakeKillInfoRow();
Json MakeDamageNumber();
Json MakeScoreRow();
std::string HudCanvasText(const Json& canvas);
Status WriteHudCanvas(const std::filesystem::path& resourcesDir);

}  // namespace grell
