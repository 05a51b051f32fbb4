#pragma once
// The main menu as content: the canvas "DF2Canvas" with every panel, control and row template the
// menu manager binds or loads, the loading screen and the menu scene itself. One table of the
// bindings (in the order `DfManager::Initialize` makes them) makes both the committed scene
// content/scenes/Menu.scene.json (`grell content`; a test keeps it equal) and the binding.
//
// The canvas follows the screen: every panel covers it and every control is placed by fractions
// of its parent, so the menu fits a 16:9 and a 4:3 screen alike.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// What a binding finds.
enum class MenuKind {
    Object,      // an object shown or hidden
    Node,        // a parent or search root
    Button,      // a button (UiButton)
    Text,        // a text (UiText)
    Image,       // an image (UiImage)
    RawImage,    // a raw image (UiRawImage)
    Slider,      // a slider (UiSlider)
    Toggle,      // a check box (UiToggle)
    InputField,  // an input box (UiInputField)
    TweenPair,   // a node with two tweens: the first is "in", the second "out"
    Snap,        // a snapping list (ScrollRectSnap)
    Template,    // an object template loaded by resource path
    Component,   // a component found by type in the scene
    Step,        // a set-up step without a binding of its own
};

// Where a binding's search starts.
enum class MenuRoot {
    Canvas,        // the canvas "DF2Canvas" (`mainpage`)
    Global,        // the whole scene, active objects only
    Field,         // the object of a field bound earlier
    FirstChildOf,  // the first child of a field's object
    Resource,      // a resource path
    Scene,         // the scene, by type
    None,
};

struct MenuEntry {
    int step;                // the binding step it belongs to (1 to 110)
    std::string_view field;  // the manager's field
    MenuRoot root;
    std::string_view parent;  // the field the search starts from (Field, FirstChildOf)
    std::string_view path;    // child names joined by "/", a resource path or a class name
    MenuKind kind;
    std::string_view field2 = {};  // the "out" tween of a pair
    // Where a global object is made in the scene: a path below the canvas, or a root path ("/X/Y").
    std::string_view home = {};
    bool hunterOnly = false;  // bound only in hunter mode
    bool optional = false;    // a miss is no fault
};

// The cross-promotion step and the bindings it makes itself (`DfManager::OurGamesReferences`).
inline constexpr int kOurGamesStep = 73;
inline constexpr int kOurGamesLastStep = 78;
inline bool IsOurGamesBinding(const MenuEntry& entry) {
    return entry.step > kOurGamesStep && entry.step <= kOurGamesLastStep && entry.kind != MenuKind::Step;
}

// Every binding in the order of the look-ups.
std::span<const MenuEntry> MenuBindingTable();
const MenuEntry* FindMenuEntry(std::string_view field);
// The path of a bound object from the scene's root ("DF2Canvas/pnlMainMenu/btnSurvival"); empty
// for bindings that are no scene object.
std::string MenuObjectPath(std::string_view field);

// A button of the canvas and the manager's operation its click calls (bound in the scene).
struct MenuAction {
    std::string_view path;    // below the canvas
    std::string_view method;  // a registered method of DfManager
};
std::span<const MenuAction> MenuButtonActions();

// The survival panel's controls (below the canvas).
inline constexpr std::string_view kSurvivalStart = "pnlSurvival/btnStart";
inline constexpr std::string_view kSurvivalBack = "pnlSurvival/btnBack";
inline constexpr std::string_view kSurvivalPlus = "pnlSurvival/pnlMaxEnemies/btnPlus";
inline constexpr std::string_view kSurvivalMinus = "pnlSurvival/pnlMaxEnemies/btnMinus";
inline constexpr std::string_view kSurvivalRight = "pnlSurvival/btnSlideRight";
inline constexpr std::string_view kSurvivalLeft = "pnlSurvival/btnSlideLeft";
inline constexpr std::string_view kMainCoins = "pnlMainMenu/lblCoins";
inline constexpr std::string_view kShopCoins = "pnlShop/lblCoins";
inline constexpr std::string_view kOptionsAds = "pnlOptions/btnAds";
inline constexpr std::string_view kOptionsMusic = "pnlOptions/sldMusic";
inline constexpr std::string_view kOptionsEffects = "pnlOptions/sldEffects";
// The loading screen's widgets below its picture.
inline constexpr std::string_view kSplashProgress = "lblProgress";
inline constexpr int kSplashGuns = 3;

// The makers' other games the cross-promotion grid offers: the item's object, the game's name and
// description, and its ids in the Apple store and the two Android stores (empty where it is not).
struct PromotedGame {
    std::string_view object;
    std::string_view name;
    std::string_view description;
    std::string_view appleId;
    std::string_view androidId;
};
std::span<const PromotedGame> PromotedGames();
// The game's picture (a sprite) and the media list of all of them.
std::string PromotedGamePicture(const PromotedGame& game);
Json OurGamesMedia();
inline constexpr std::string_view kOurGamesMediaFile = "OurGames/media.json";

Json MakeMenuCanvas();
Json MakeLoadingScreen();
Json MakeMenuScene();
// The menu scene's file under content/scenes/; the start-up reads its binary copy beside it.
inline constexpr std::string_view kMenuSceneFile = "Menu.scene.json";
// The row templates the menu loads: leaderboard row, achievement row and category button, room
// row, player label, trophy card and the creatures' models it shows, as (resource path, template).
std::span<const std::pair<std::string, Json>> MenuTemplates();
// Writes the menu scene (and its binary copy) into `scenesDir` and the row templates and the promoted games' pictures
// into `resourcesDir`.
Status WriteMenuContent(const std::filesystem::path& scenesDir, const std::filesystem::path& resourcesDir);

}  // namespace grell
