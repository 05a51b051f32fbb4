/*
 * Builds the match HUD as a tree of named nodes, turns it into JSON and writes it to disk with the
 * small templates for the kill feed, damage numbers, score rows and bullet holes. MakeHudCanvas
 * first walks the binding table, so that each bound field has a node, and records those nodes in a
 * field-to-node map. The Add helpers then hang further children and components on them through
 * that map, so they must run after the table walk. NodeJson converts the finished tree, looking up
 * places, covering and hidden state by node name; changes to nodes after that have no effect.
 */
#include "match/hud_canvas.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "data/content_generator.h"
#include "match/match_names.h"
#include "progression/progression_names.h"
#include "progression/shop_content.h"

namespace grell {

namespace {

using K = HudKind;

// A row gives the field, the field it hangs under (empty for the canvas itself), the path below
// that parent, the kind, and whether child 0 of that path is meant. A parent must stand above its
// children, because MakeHudCanvas looks it up among the rows already walked. Row order also sets
// the order of new siblings, and a later sibling is drawn over an earlier one. Example: "btnShop"
// hangs under "spnlWeapons", which hangs under "hud", so its node is pnlHud/pnlWeapons/btnShop.
constexpr HudEntry kTable[] = {
    {"pnlGameOver", "", "pnlGameOver", K::Object},
    {"hud", "", "pnlHud", K::Object},
    {"pnlOptions", "", "pnlMenuOptions", K::Object},
    {"pnlShop", "", "pnlShop", K::Object},
    {"pnlAchievementDisplay", "", "pnlDisplayAchievements/sldAchievement", K::Slider},
    {"pnlLoading", "", "pnlLoading", K::Object},
    {"pnlTeam", "", "pnlTeam", K::Object},
    {"pnlDeathMatch", "", "pnlDeathMatch", K::Object},
    {"pnlWarning", "", "pnlWarning", K::Object},
    {"pnlGlobalNotification", "", "pnlGNotification", K::Object},
    {"pnlGunXPReward", "", "pnlGunXPReward", K::Object},
    {"btnFacebook", "hud", "btnFacebook", K::Button},
    {"scrollerGuns", "pnlShop", "ScrollerGunsContainer", K::Object, true},
    {"pnlGunScroller", "pnlShop", "ScrollerGunsContainer", K::Object, true},
    {"killStatsParent", "hud", "KillContainer/KillStatistics", K::Object},
    {"pnlHitted", "hud", "HitPanel", K::Object},
    {"btnFullAmmo", "hud", "btnFulAmmo", K::Button},
    {"btnVision", "hud", "btnVision", K::Button},
    {"pnlVisions", "hud", "pnlVisions", K::Object},
    {"btnVisionOff", "pnlVisions", "btnVisionOff", K::Button},
    {"btnThermalVision", "pnlVisions", "btnTermalVision", K::Button},
    {"btnNightVision", "pnlVisions", "btnNightVision", K::Button},
    {"btnFullHP", "hud", "btnHealthMax", K::Button},
    {"hitDirectionRotator", "hud", "hitDirectionRotator", K::FadeGroup},
    {"lblItemName", "hud", "lblItemName", K::Text},
    {"lblHealth", "hud", "lblHealth", K::Text},
    {"pnlHitFlash", "hud", "HitFlash", K::Image},
    {"pnlDeathEffects", "hud", "DeathEffects", K::Object},
    {"iDied", "pnlDeathEffects", "IDied", K::Object},
    {"iReincarnate", "pnlDeathEffects", "IReincarnate", K::Object},
    {"lblMonstersKilled", "hud", "lblMonstersKilled", K::Text},
    {"sprtMonsters", "hud", "sprtMonsters", K::Image},
    {"lblTime", "hud", "lblTime", K::Text},
    {"sprtTime", "hud", "sprtTime", K::Image},
    {"txtAchievementDisplayName", "pnlAchievementDisplay", "Fill Area/Fill/pnlAchievementSldDisplay/txtName", K::Text},
    {"txtAchievementDisplayDescription", "pnlAchievementDisplay",
     "Fill Area/Fill/pnlAchievementSldDisplay/txtDescription", K::Text},
    {"imgAchievementDisplay", "pnlAchievementDisplay", "Fill Area/Fill/pnlAchievementSldDisplay/imgIcon", K::RawImage},
    {"txtAchievementDisplayPoints", "pnlAchievementDisplay", "Fill Area/Fill/pnlAchievementSldDisplay/imgPoints/Text",
     K::Text},
    {"btnSniper", "hud", "btnSniper", K::Button},
    {"btnReload", "hud", "btnReload", K::Button},
    {"pnlJoystick", "hud", "Left Thumbstick", K::Image},
    {"btnShoot", "hud", "btnAttack", K::Button},
    {"btnJump", "hud", "btnJump", K::Button},
    {"btnScore", "hud", "btnScore", K::Button},
    {"btnMenu", "hud", "btnMenu", K::Button},
    {"spnlWeapons", "hud", "pnlWeapons", K::Object},
    {"btnShop", "spnlWeapons", "btnShop", K::Button},
    {"pnlOptionsMenuOptions", "pnlOptions", "Options", K::Object},
    {"pnlMenuItems", "pnlOptionsMenuOptions", "Menu Items", K::Object},
    {"camOptions", "pnlMenuItems", "Sensitivity/Slider", K::Slider},
    {"ChatInMenuOptions", "pnlMenuItems", "Chat1", K::Object},
    {"btnChatShowHide", "pnlMenuItems", "Chat1/btnShowChat", K::Button},
    {"pnlChat", "hud", "Chat", K::Object},
    {"textLabel", "pnlChat", "Messages/MessageBox", K::Text},
    {"tbChat", "pnlChat", "TextPanel/TextBox", K::InputField},
    {"btnSend", "pnlChat", "TextPanel/Send", K::Button},
    {"lblControls", "pnlOptionsMenuOptions", "lblControls", K::Text},
    {"pnlConfirmExit", "pnlOptions", "pnlConfirmExit", K::Object},
    {"spnlNeutralTeam", "pnlTeam", "spnlNeutralTeamContainer/spnlNeutralTeam", K::Object},
    {"spnlRedTeam", "pnlTeam", "spnlRedTeamContainer/spnlRedTeam", K::Object},
    {"spnlBlueTeam", "pnlTeam", "spnlBlueTeamContainer/spnlBlueTeam", K::Object},
    {"playerInTeam", "pnlTeam", "pnlPlayerInTeam", K::Object},
    {"barRed", "pnlTeam", "spnlRedTeamContainer/scrlBarRedTeam", K::Object},
    {"barBlue", "pnlTeam", "spnlBlueTeamContainer/scrlBarBlueTeam", K::Object},
    {"lblPName", "pnlTeam", "lblPlayerName", K::Text},
    {"btnBack", "pnlDeathMatch", "btnExitDMTeam", K::Button},
    {"bntJoinDMGame", "pnlDeathMatch", "bntJoinDMGame", K::Button},
    {"bntRestartDMGame", "pnlDeathMatch", "bntRestartDMGame", K::Button},
    {"btnResumeGame", "pnlDeathMatch", "btnResumeDMGame", K::Button},
    {"lblRankName", "pnlDeathMatch", "lblRankName", K::Text},
    {"txtSpriteBackground", "pnlDeathMatch", "Texture Sprite", K::RawImage},
    {"lblScoreTitle", "pnlDeathMatch", "lblScore", K::Text},
    {"spnlDeathMatch", "pnlDeathMatch", "spnlDeathMatchContainer/spnlDeathMatch", K::Object},
    {"spnlScoreRed", "pnlDeathMatch", "spnlScoreRedContainer/spnlScoreRed", K::Object},
    {"spnlScoreBlue", "pnlDeathMatch", "spnlScoreBlueContainer/spnlScoreBlue", K::Object},
    {"barDM", "pnlDeathMatch", "scrlBarDeathMatch", K::Object},
    {"giftSprite", "pnlWarning", "sprGift1", K::Image},
    {"lblWarningText", "pnlWarning", "lblWarningText", K::Text},
    {"lblWarningTitle", "pnlWarning", "lblWarning", K::Text},
    {"lblGNotificationText", "pnlGlobalNotification", "lblGNotificationText1", K::Text},
    {"playerProgressBar", "hud", "Health", K::Slider},
    {"radarMain", "hud", "Radar", K::Image},
    {"pnlCrossSniper", "hud", "CrossSniper", K::Object},
    {"sniper", "pnlCrossSniper", "Sniper", K::Image},
    {"cross", "pnlCrossSniper", "Cross", K::Image},
    {"hitCross", "pnlCrossSniper", "HitCross", K::FadeGroup},
    {"dinoInfoPanel", "hud", "DinoPanelDetails", K::Object},
    {"panelDino", "dinoInfoPanel", "", K::Object, true},
    {"imgDinoDetails", "panelDino", "Image", K::Image},
    {"m_nameDinoDetails", "panelDino", "Name", K::Text},
    {"descDinoDetails", "panelDino", "Desc", K::Text},
    {"trophyPanelContainer", "hud", "DinoPanelContainer", K::Object},
    {"trophyPanelContainerCatched", "hud", "DinoPanelContainerCatched", K::Object},
    {"btnCloseXPRewardPanel", "pnlGunXPReward", "btnCloseXPRewardPanel", K::Button},
    {"xpGunPanelTween", "pnlGunXPReward", "Gun", K::Tween},
    {"xpGunImage", "xpGunPanelTween", "gunImage", K::RawImage},
    {"xpGunName", "xpGunPanelTween", "gunName", K::Text},
    {"xpGunSlider", "xpGunPanelTween", "gunXPSlider", K::Slider},
    {"xpGunXPText", "xpGunPanelTween", "gunXPText", K::Text},
    {"xpGunRandomAmmount", "xpGunPanelTween", "gunRandomXPAmmount", K::Text},
    {"pnlScrollerGuns", "pnlShop", "ScrollerGunsContainer", K::Object, true},
    {"damageDisplayParent", "hud", "pnlDamagePoolContainer", K::Object},
};

// Button paths under the canvas and the manager's methods they call.
constexpr HudAction kActions[] = {
    {"pnlHud/btnMenu", "MenuOptionsShow"},
    {"pnlMenuOptions/Options/btnResume", "MenuOptionsHide"},
    {"pnlMenuOptions/Options/btnExit", "OpenConformationWindow"},
    {"pnlMenuOptions/pnlConfirmExit/btnYes", "BackToMainMenu"},
    {"pnlMenuOptions/pnlConfirmExit/btnNo", "CloseConfirmationWindow"},
    {"pnlWarning/btnOk", "NotificationVisibility"},
    {"pnlGNotification/btnClose", "GlobalNotificationVisibility"},
    {"pnlHud/btnWeapons", "WeaponsFromHud"},
    {"pnlHud/pnlWeapons/btnShop", "ShopFromHud"},
    {"pnlShop/btnBackToHud", "HudFromShop"},
    {"pnlShop/btnSlideRight", "SlideWeaponRight"},
    {"pnlShop/btnSlideLeft", "SlideWeaponLeft"},
    {"pnlHud/btnScore", "ShowScoreDeathMatchPanel"},
    {"pnlDeathMatch/btnResumeDMGame", "HideScoreDeathMatchPanel"},
    {"pnlDeathMatch/btnExitDMTeam", "LeaveDeathMatch"},
    {"pnlDeathMatch/bntJoinDMGame", "JoinDMGame"},
    {"pnlDeathMatch/bntRestartDMGame", "RestartDMGame"},
    // Fire is held: a shot as the finger goes down (an automatic gun goes on firing), the stop as
    // it lifts. Jump the same way.
    {"pnlHud/btnAttack", "Shoot", HudTouch::Press},
    {"pnlHud/btnAttack", "StopShoot", HudTouch::Release},
    {"pnlHud/btnJump", "JumpUp", HudTouch::Press},
    {"pnlHud/btnJump", "JumpDown", HudTouch::Release},
    {"pnlHud/btnReload", "ReloadWeapon"},
    // The team panel of a team match: a column to stand in, then join (or leave for the menu).
    {"pnlTeam/btnRedTeam", "AddPlayerToRedTeam"},
    {"pnlTeam/btnBlueTeam", "AddPlayerToBlueTeam"},
    {"pnlTeam/btnNeutralTeam", "AddPlayerToNeutralTeam"},
    {"pnlTeam/btnJoinGame", "JoinGame"},
    {"pnlTeam/btnLeaveTeam", "LeaveSelectTeam"},
    {"pnlHud/btnSniper", "Sniper"},
    // The single-player game-over panel's way back into the match, and out to the menu.
    {"pnlGameOver/btnRestart", "Restart"},
    {"pnlGameOver/btnMainMenu", "BackToMainMenu"},
};

// The name of the object made as child 0 where the binding takes the first child.
std::string_view FirstChildName(std::string_view field) {
    // Among the rows with the first-child flag, "panelDino" is the one that does not mean the gun
    // scroller, so the rest share one answer. A new flagged row for something else needs its own
    // case here, or its child will be called "ScrollerGuns".
    return field == "panelDino" ? "Panel" : "ScrollerGuns";
}

// Anchors run from 0 to 1 across the parent, with y pointing up. "Health" {0, 1, 230, -50, 380,
// 36} hangs from the parent's top left corner, 230 units right and 50 down, 380 wide and 36 high.
// The function Rect near the end of the file hides this type's name from there on, and it takes
// its numbers in another order.
struct Rect {
    float ax, ay, x, y, w, h;  // anchor (both corners), position at the anchor, size
};

// Where the main HUD items sit on a 16:9 phone screen (1920 x 1080 canvas units); everything else
// is centred in its parent, and the panels cover their parent.
const std::map<std::string_view, Rect>& Places() {
    // The key is the bare node name, not its path, so an entry applies to every node of that name:
    // "Texture Sprite" serves both the score panel and the game-over panel. Renaming a node
    // without renaming its key drops it to the default place. Should a key appear twice, the map
    // keeps the first. The map is built on the first call and kept for the rest of the run.
    static const std::map<std::string_view, Rect> places = {
        {"Health", {0, 1, 230, -50, 380, 36}},
        {"lblHealth", {0, 1, 230, -95, 200, 40}},
        {"sprtTime", {0.5f, 1, -110, -45, 48, 48}},
        {"lblTime", {0.5f, 1, 20, -45, 180, 48}},
        {"sprtMonsters", {1, 1, -330, -45, 48, 48}},
        {"lblMonstersKilled", {1, 1, -250, -45, 100, 48}},
        {"btnScore", {1, 1, -170, -60, 96, 96}},
        {"btnMenu", {1, 1, -60, -60, 96, 96}},
        {"KillContainer", {1, 1, -280, -250, 500, 260}},
        {"Radar", {0, 1, 130, -240, 220, 220}},
        {"btnFacebook", {0, 1, 60, -330, 80, 80}},
        {"Left Thumbstick", {0, 0, 230, 230, 320, 320}},
        {"Knob", {0.5f, 0.5f, 0, 0, 130, 130}},
        {"btnAttack", {1, 0, -190, 190, 220, 220}},
        {"btnJump", {1, 0, -430, 120, 140, 140}},
        {"btnReload", {1, 0, -190, 430, 130, 130}},
        {"btnSniper", {1, 0, -430, 330, 130, 130}},
        {"lblItemName", {1, 0, -190, 520, 260, 50}},
        {"btnFulAmmo", {1, 0, -600, 120, 110, 110}},
        {"btnHealthMax", {1, 0, -720, 120, 110, 110}},
        {"btnVision", {0, 0.5f, 80, 120, 110, 110}},
        {"pnlVisions", {0, 0.5f, 300, 120, 320, 120}},
        {"pnlWeapons", {0.5f, 0, 0, 90, 900, 150}},
        {"QuickBar", {0.5f, 0, 0, 250, 1000, 110}},
        {"Guns", {0.5f, 0.5f, 0, 0, 900, 150}},
        {"btnShop", {0, 0.5f, -80, 0, 140, 80}},
        {"Content", {0.5f, 0.5f, 0, 0, 900, 130}},
        {"DragCursor", {0.5f, 0.5f, 0, 0, 100, 100}},
        {"dotContainer", {0.5f, 0.5f, 0, 0, 220, 220}},
        {"Dot", {0.5f, 0.5f, 0, 0, 8, 8}},
        {"btnRadarZui", {0.5f, 0.5f, 0, -120, 280, 100}},
        {"btnRedTeam", {0.5f, 0, -460, 200, 300, 90}},
        {"btnNeutralTeam", {0.5f, 0, 0, 200, 300, 90}},
        {"btnBlueTeam", {0.5f, 0, 460, 200, 300, 90}},
        {"btnJoinGame", {0.5f, 0, 200, 80, 300, 90}},
        {"btnLeaveTeam", {0.5f, 0, -200, 80, 300, 90}},
        {"spnlRedTeamContainer", {0.5f, 0.5f, -460, 100, 420, 500}},
        {"spnlNeutralTeamContainer", {0.5f, 0.5f, 0, 100, 420, 500}},
        {"spnlBlueTeamContainer", {0.5f, 0.5f, 460, 100, 420, 500}},
        {"spnlRedTeam", {0.5f, 0.5f, 0, 0, 400, 480}},
        {"spnlNeutralTeam", {0.5f, 0.5f, 0, 0, 400, 480}},
        {"spnlBlueTeam", {0.5f, 0.5f, 0, 0, 400, 480}},
        {"Chat", {0, 0.5f, 270, -60, 500, 320}},
        {"DinoPanelContainer", {0, 1, 330, -420, 600, 140}},
        {"DinoPanelContainerCatched", {1, 0.5f, -330, 200, 600, 140}},
        {"DinoPanelDetails", {0.5f, 0.5f, 0, 0, 900, 600}},
        {"hitDirectionRotator", {0.5f, 0.5f, 0, 0, 400, 400}},
        {"Sniper", {0.5f, 0.5f, 0, 0, 1080, 1080}},
        {"Cross", {0.5f, 0.5f, 0, 0, 64, 64}},
        {"HitCross", {0.5f, 0.5f, 0, 0, 64, 64}},
        {"pnlDisplayAchievements", {0.5f, 1, 0, -160, 700, 140}},
        {"pnlGNotification", {0.5f, 1, 0, -260, 900, 90}},
        {"pnlWarning", {0.5f, 0.5f, 0, 0, 900, 520}},
        {"pnlGunXPReward", {0.5f, 0.5f, 0, 0, 1000, 640}},
        // The toast waits above the screen; its tweens slide it in and out again.
        {"QuestPicoka", {0.5f, 1, 0, 200, 700, 80}},
        {"scrlPnlFunctionalityContainer", {0.5f, 0, 0, 120, 700, 140}},
        {"scrlPnlFunctionality", {0.5f, 0.5f, 0, 0, 700, 140}},
        {"btnThermalZui", {0.5f, 0.5f, -160, 0, 280, 100}},
        {"btnNightVisionZui", {0.5f, 0.5f, 160, 0, 280, 100}},
        {"btnWeapons", {1, 0.5f, -80, 0, 110, 110}},
        {"Menu Items", {0.5f, 0.5f, 0, 250, 800, 300}},
        {"lblControls", {0.5f, 0, 0, 60, 600, 50}},
        {"btnResume", {0.5f, 0.5f, 0, 40, 340, 90}},
        {"btnRestart", {0.5f, 0.5f, 0, -120, 340, 90}},
        {"btnMainMenu", {0.5f, 0.5f, 0, -230, 340, 90}},
        {"btnExit", {0.5f, 0.5f, 0, -80, 340, 90}},
        {"btnYes", {0.5f, 0.5f, -190, -100, 340, 90}},
        {"btnNo", {0.5f, 0.5f, 190, -100, 340, 90}},
        {"btnOk", {0.5f, 0, 0, 70, 240, 80}},
        {"btnClose", {1, 1, -40, -40, 60, 60}},
        {"btnBackToHud", {0, 1, 90, -60, 140, 90}},
        {"btnSlideRight", {1, 0.5f, -60, 0, 90, 140}},
        {"btnSlideLeft", {0, 0.5f, 60, 0, 90, 140}},
        {"ScrollerGunsContainer", {0.5f, 0.5f, 0, 0, 1500, 700}},
        {"btnExitDMTeam", {0, 1, 90, -60, 140, 90}},
        {"bntJoinDMGame", {0.5f, 0, 0, 80, 300, 90}},
        {"bntRestartDMGame", {0.5f, 0, 340, 80, 300, 90}},
        {"btnResumeDMGame", {0.5f, 0, -340, 80, 300, 90}},
        {"lblRankName", {0.5f, 1, 0, -60, 600, 60}},
        {"lblScore", {0.5f, 1, 0, -130, 600, 60}},
        {"Texture Sprite", {0.5f, 0.5f, 0, 40, 1700, 700}},
        {"spnlDeathMatchContainer", {0.5f, 0.5f, 0, 40, 900, 700}},
        {"spnlScoreRedContainer", {0.5f, 0.5f, -460, 40, 880, 700}},
        {"spnlScoreBlueContainer", {0.5f, 0.5f, 460, 40, 880, 700}},
        {"scrlBarDeathMatch", {1, 0.5f, -40, 40, 30, 700}},
        {"rankImage", {0, 0.5f, 30, 0, 48, 48}},
        {"pnlDamagePoolContainer", {0.5f, 0.5f, 0, 0, 1920, 1080}},
        {"textureSprite", {0.5f, 0.5f, 0, 0, 90, 90}},
        {"Picture", {0.5f, 0.5f, 0, 0, 90, 90}},
        {"imgBoost", {0, 1, 16, -16, 28, 28}},
        {"txtLevel", {1, 0, -22, 18, 40, 30}},
        {"Messages", {0.5f, 1, 0, -120, 500, 240}},
        {"MessageBox", {0.5f, 0.5f, 0, 0, 480, 230}},
        {"TextPanel", {0.5f, 0, 0, 40, 500, 70}},
        {"TextBox", {0, 0.5f, 190, 0, 370, 60}},
        {"Send", {1, 0.5f, -60, 0, 110, 60}},
        {"Sensitivity", {0.5f, 0.5f, 0, 60, 600, 80}},
        {"Chat1", {0.5f, 0.5f, 0, -60, 600, 90}},
        {"btnShowChat", {1, 0.5f, -80, 0, 140, 80}},
        {"lblName", {0.5f, 0.5f, 0, 0, 380, 50}},
        {"pnlPlayerInTeam", {0.5f, 1, 0, -30, 400, 56}},
        {"imgBackground", {0.5f, 0.5f, 0, 0, 1920, 1080}},
    };
    return places;
}

// Panels that cover their parent.
bool Covers(std::string_view name) {
    // RectJson asks this before it looks in Places, so a name listed here fills its parent even if
    // it also has a place there.
    static const std::string_view covering[] = {"pnlGameOver",    "pnlHud",       "pnlMenuOptions", "pnlShop",
                                                "pnlLoading",     "pnlTeam",      "pnlDeathMatch",  "HitFlash",
                                                "HitPanel",       "DeathEffects", "CrossSniper",    "Options",
                                                "pnlConfirmExit", "pnlTouchLook", "IDied",          "IReincarnate"};
    return std::find(std::begin(covering), std::end(covering), name) != std::end(covering);
}

// Panels that start hidden (the manager's start hides the rest it needs hidden).
bool StartsHidden(std::string_view name) {
    // Matching is by bare name anywhere in the tree. That is how the templates "Item" and "Dot"
    // stay out of sight while copies are made from them; under another name they would show up as
    // stray items on the HUD.
    static const std::string_view hidden[] = {
        "pnlGunXPReward", "DinoPanelDetails", "hitDirectionRotator", "pnlConfirmExit", "pnlPlayerInTeam", "Item", "Dot",
        "imgBoost"};
    return std::find(std::begin(hidden), std::end(hidden), name) != std::end(hidden);
}

// One object of the canvas while it is being built. A node owns its children through unique_ptr,
// so its address stays the same when the parent's list grows or is reordered. The field map in
// MakeHudCanvas depends on that: it holds plain pointers into the tree, and they stay good as long
// as the root lives.
struct Node {
    std::string name;
    // May hold the same kind several times, since table rows and button actions each add theirs
    // without checking. NodeJson removes the repeats.
    std::vector<HudKind> kinds;
    std::vector<std::unique_ptr<Node>> children;
    Json extra = Json::array();  // components beyond the kinds

    // Finds the child by name or makes it, so callers can ask for the same child repeatedly and
    // share one node. A new child goes to the end of the list, above its siblings on screen; code
    // that needs it at the bottom has to move it afterwards.
    Node* Child(std::string_view childName) {
        for (auto& c : children)
            if (c->name == childName) return c.get();
        children.push_back(std::make_unique<Node>(Node{std::string(childName), {}, {}, Json::array()}));
        return children.back().get();
    }
    // Takes one name at a time up to the next slash and steps into that child, making what is
    // missing. For "pnlHud/btnMenu" it steps into "pnlHud", then into "btnMenu". At the last name
    // find gives npos, substr(0, npos) takes the rest, and the emptied path ends the loop. An
    // empty path returns this node.
    Node* Path(std::string_view path) {
        Node* at = this;
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            at = at->Child(path.substr(0, slash));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return at;
    }
};

// A colour tween of a text or image: `delay` s, then `seconds` s from one colour to the other.
Json ColorTween(float seconds, float delay, Color from, Color to) {
    // Type 2 goes with the colour keys here, as type 0 goes with the vector keys in MoveTween.
    // Colours are written as four numbers in the order red, green, blue, alpha.
    return Json{{"class", "OrvTween"},
                {"fields",
                 {{"type", 2},
                  {"tweens", 0},
                  {"timeDuration", seconds},
                  {"timeDelay", delay},
                  {"colorValueStart", {from.r, from.g, from.b, from.a}},
                  {"colorValueEnd", {to.r, to.g, to.b, to.a}}}}};
}

// A tween of the object's scale or anchored position (`edit`): `seconds` s from one value to the
// other after `delay` s.
Json MoveTween(int edit, float seconds, float delay, Vector3 from, Vector3 to) {
    // Start and end are vectors of three numbers even for an anchored position, where the callers
    // leave z at 0. The same function serves both uses, and `edit` alone tells the tween which
    // property to change.
    return Json{{"class", "OrvTween"},
                {"fields",
                 {{"type", 0},
                  {"tweens", 0},
                  {"transformEdit", edit},
                  {"timeDuration", seconds},
                  {"timeDelay", delay},
                  {"vector3ValueStart", {from.x, from.y, from.z}},
                  {"vector3ValueEnd", {to.x, to.y, to.z}}}}};
}
// These two numbers go into the JSON as they are, under "transformEdit", so they must agree with
// what OrvTween reads there.
constexpr int kEditScale = 4;
constexpr int kEditAnchoredPosition = 5;

// A graphic that shows but lets the finger through to what lies under it.
Json Passive(const char* cls, Json fields = Json::object()) {
    // The flag is set last, so it wins over a "takesPointer" the caller may have put in the
    // fields. Use this for icons and labels that lie on a slot or button, and for overlays that
    // cover the screen; otherwise they would catch touches meant for what is below.
    fields["takesPointer"] = false;
    return Json{{"class", cls}, {"fields", std::move(fields)}};
}

// Chooses the place in three steps: a covering panel stretches from corner to corner, a name in
// Places gets its entry, and the rest get the default. The first case uses anchors (0, 0) and (1,
// 1) with no extra size, so the panel follows its parent's size. In the other two both anchors are
// one point, so the size is fixed.
Json RectJson(std::string_view name, int index) {
    // The default is a box of 240 x 60 in the middle of the parent. A new HUD item without an
    // entry in Places turns up there, on top of or below others in the same position.
    Rect r{0.5f, 0.5f, 0, 0, 240, 60};
    if (Covers(name))
        return Json{{"class", "UiRect"},
                    {"fields", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}}};
    (void)index;
    // For "btnMenu" the entry {1, 1, -60, -60, 96, 96} gives both anchors as (1, 1), so the 96 x
    // 96 button sits 60 units left of and below the top right corner.
    if (auto it = Places().find(name); it != Places().end()) r = it->second;
    return Json{{"class", "UiRect"},
                {"fields",
                 {{"anchorMin", {r.ax, r.ay}},
                  {"anchorMax", {r.ax, r.ay}},
                  {"anchoredPosition", {r.x, r.y}},
                  {"sizeDelta", {r.w, r.h}}}}};
}

// Translates a kind into the components it stands for, in the order they are to be attached.
// Button and InputField bring a UiImage of their own, so a table row needs no second kind for the
// picture. Object adds nothing, which leaves the node with its rect and its extras.
Json KindComponents(HudKind kind) {
    Json out = Json::array();
    // Leaves out the "fields" key when there is nothing to set, so the component keeps its own
    // defaults.
    auto add = [&out](const char* cls, Json fields = Json::object()) {
        Json c{{"class", cls}};
        if (!fields.empty()) c["fields"] = std::move(fields);
        out.push_back(std::move(c));
    };
    switch (kind) {
        case K::Object: break;
        case K::Button:
            add("UiImage");
            add("UiButton");
            break;
        case K::Text: add("UiText", {{"text", ""}, {"fontSize", 28}}); break;
        case K::Image: add("UiImage"); break;
        case K::RawImage: add("UiRawImage"); break;
        case K::Slider: add("UiSlider"); break;
        case K::FadeGroup: add("UiFadeGroup"); break;
        case K::InputField:
            add("UiImage");
            add("UiInputField");
            break;
        case K::Tween: add("OrvTween"); break;
    }
    return out;
}

// Writes a node and, by calling itself, everything below it. Components come out as the rect
// first, then the kinds, then the extras in the order they were added. `index` is the node's
// position among its siblings and `parent` the name of the node above; the quick bar's slots get
// their place from these two.
Json NodeJson(const Node& node, int index, std::string_view parent) {
    Json components = Json::array({RectJson(node.name, index)});
    // Slots are placed by number instead of by name: x is -440 + 110 * index. Slot 0 lies at -440,
    // slot 4 at 0 and slot 8 at 440, so nine slots of 100 with gaps of 10 are centred in the bar.
    // This replaces the fields of component 0, which therefore has to be the rect. Another child
    // of "QuickBar" would also take a place in this row.
    if (parent == "QuickBar")
        components[0]["fields"] = {{"anchorMin", {0.5f, 0.5f}},
                                   {"anchorMax", {0.5f, 0.5f}},
                                   {"anchoredPosition", {-440.0f + 110.0f * static_cast<float>(index), 0.0f}},
                                   {"sizeDelta", {100, 100}}};
    // Works on a copy, sorted because unique drops only equal neighbours. The fire button collects
    // Button three times, once from the table and once each for press and release, yet must end up
    // with one UiButton. Only equal kinds merge: Image and Button on the same node would still
    // give two UiImage components.
    std::vector<HudKind> kinds = node.kinds;
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    for (HudKind kind : kinds)
        for (auto& c : KindComponents(kind)) components.push_back(std::move(c));
    // Extras are not checked for repeats, because some nodes need two of a class, such as the two
    // tweens on the crosshair. Code that adds an extra in a loop has to do its own check.
    for (const auto& c : node.extra) components.push_back(c);
    Json children = Json::array();
    int i = 0;
    // Children keep the order of the list, which decides both what is drawn on top and which one
    // is child 0.
    for (const auto& child : node.children) children.push_back(NodeJson(*child, i++, node.name));
    Json out{{"name", node.name}, {"components", std::move(components)}};
    // The key is written just for hidden nodes; for the others it is left out, as is "children"
    // when there are none.
    if (StartsHidden(node.name)) out["active"] = false;
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

// The touch controls of the match: the movement joystick on "Left Thumbstick" with its knob as
// child 0, the look area under everything else on the HUD (a drag anywhere that no other control
// takes turns the view), and the look-sensitivity component on the options slider.
void AddTouchControls(const std::map<std::string_view, Node*>& byField) {
    // `at` throws when the field is not in the binding table, so renaming a row there without
    // changing the names used in these helpers stops the canvas from being made.
    Node* stick = byField.at("pnlJoystick");
    stick->extra.push_back(Json{{"class", std::string(kJoystickClass)}});
    Node* knob = stick->Child(kJoystickKnob);
    knob->kinds.push_back(K::Image);
    // The knob is the stick's first child.
    std::stable_partition(stick->children.begin(), stick->children.end(),
                          [](const std::unique_ptr<Node>& c) { return c->name == kJoystickKnob; });

    Node* hud = byField.at("hud");
    Node* look = hud->Child(kLookArea);
    // White with alpha 0 cannot be seen, but unlike the graphics made by Passive this one keeps
    // taking the finger, which the look area needs to notice a drag.
    look->extra.push_back(Json{{"class", "UiImage"}, {"fields", {{"color", {1, 1, 1, 0}}}}});
    // The pitch the look area tilts the camera by, within -90 to 90 degrees.
    look->extra.push_back(Json{{"class", std::string(kPitchClass)}});
    look->extra.push_back(Json{{"class", std::string(kLookClass)}});
    // The first child lies under the other HUD items, so they take their own touches.
    std::stable_partition(hud->children.begin(), hud->children.end(),
                          [](const std::unique_ptr<Node>& c) { return c->name == kLookArea; });

    // The match's HUD binding lists the look area in the slider component's `controles`.
    byField.at("camOptions")->extra.push_back(Json{{"class", std::string(kLookOptionsClass)}});
}

// The quick bar (nine slots above the weapon list, each with its icon, boost badge and level) and
// the weapon list on "pnlWeapons" (its first child, before the shop button): a row of items made
// from the hidden template "Item" by `ActiveGuns`.
void AddQuickBarAndWeaponList(const std::map<std::string_view, Node*>& byField) {
    // The order of kQuickBarSlots is the order of the slots on screen, since NodeJson places them
    // by their index in this node's children.
    Node* bar = byField.at("hud")->Child("QuickBar");
    for (std::string_view slot : kQuickBarSlots) {
        Node* item = bar->Child(slot);
        // The slot's own image takes the touch. The icon, badge and level on it are passive, so a
        // finger on them still reaches the slot. They are added in that order, so the badge is
        // drawn over the icon and the level over both.
        item->kinds.push_back(K::Image);
        item->extra.push_back(Json{{"class", "InventoryItem"}, {"fields", {{"fromScrollerBar", true}}}});
        item->Child(ProgressionNames::kSlotTextureChild)->extra.push_back(Passive("UiRawImage"));
        item->Child(ProgressionNames::kSlotBoostChild)
            ->extra.push_back(Passive("UiImage", {{"color", {1, 0.8f, 0, 1}}}));
        item->Child(ProgressionNames::kSlotLevelChild)
            ->extra.push_back(Passive("UiText", {{"text", ""}, {"fontSize", 24}}));
    }
    Node* weapons = byField.at("spnlWeapons");
    Node* content = weapons->Child("Guns")->Child("Content");
    // A row of 110-unit cells with gaps of 10: seven items take 7 * 110 + 6 * 10 = 830 of the 900
    // units that Places gives "Content", while eight would take 950.
    content->extra.push_back(
        Json{{"class", "UiGridLayout"},
             {"fields", {{"cellSize", {110, 110}}, {"spacing", {10, 0}}, {"constraint", 2}, {"constraintCount", 1}}}});
    content->extra.push_back(Json{{"class", "ActiveGuns"}});
    // The template is built like a quick-bar slot but without badge and level, and its
    // `fromScrollerBar` is false, which tells the two sorts of item apart.
    Node* item = content->Child("Item");
    item->kinds.push_back(K::Image);
    item->extra.push_back(Json{{"class", "InventoryItem"}, {"fields", {{"fromScrollerBar", false}}}});
    item->Child(ProgressionNames::kSlotTextureChild)->extra.push_back(Passive("UiRawImage"));
    // The table walk has already made "btnShop" here, so "Guns" was appended after it and has to
    // be moved to the front. The stable version keeps the others in their order.
    std::stable_partition(weapons->children.begin(), weapons->children.end(),
                          [](const std::unique_ptr<Node>& c) { return c->name == "Guns"; });
}

// The chat's send control and on/off switch (bound to their buttons by the match), the radar with its dot
// template and purchase button, and the HUD's animations: the death and re-entry overlays, the
// empty-gun flash and the crosshair's two scale tweens.
void AddChatRadarAndAnimations(Node& root, const std::map<std::string_view, Node*>& byField) {
    byField.at("btnSend")->extra.push_back(Json{{"class", "SendMessageToEveryone"}});
    byField.at("ChatInMenuOptions")->extra.push_back(Json{{"class", "MenuOptions"}});
    byField.at("btnChatShowHide")->Child("Label")->kinds.push_back(K::Text);

    Node* radar = byField.at("radarMain");
    radar->extra.push_back(Json{{"class", "RadarZui"}});
    radar->extra.push_back(Json{{"class", "RadarMain"}});
    radar->Child("dotContainer")->Child("Dot")->kinds.push_back(K::Image);
    // The path starts at the canvas root and not at the radar, so this goes through Path on the
    // root, which also makes any node on the way that is not there yet.
    Node* buy = root.Path(kRadarButtonPath);
    buy->kinds.push_back(K::Button);
    buy->extra.push_back(Json{{"class", "RadarControl"}});

    byField.at("playerInTeam")->Child("lblName")->kinds.push_back(K::Text);
    // The loading overlay's picture (child 0): the game's background, set at the match's creation.
    Node* loading = byField.at("pnlLoading");
    loading->Child("imgBackground")->extra.push_back(Passive("UiRawImage"));
    std::stable_partition(loading->children.begin(), loading->children.end(),
                          [](const std::unique_ptr<Node>& c) { return c->name == "imgBackground"; });

    // The two overlays mirror each other. On death the red rises from alpha 0 to 0.6 in 1 s, and
    // on re-entry it falls from 0.6 to 0 in 1 s, so the second begins where the first ended. Their
    // images start with alpha 0 so that nothing shows before a tween plays, and they are passive
    // because they cover the whole HUD.
    const Color deathRed{0.6f, 0, 0, 0};
    Color deathShown = deathRed;
    deathShown.a = 0.6f;
    byField.at("iDied")->extra.push_back(Passive("UiImage", {{"color", {0, 0, 0, 0}}}));
    byField.at("iDied")->extra.push_back(ColorTween(1.0f, 0, deathRed, deathShown));
    byField.at("iReincarnate")->extra.push_back(Passive("UiImage", {{"color", {0, 0, 0, 0}}}));
    byField.at("iReincarnate")->extra.push_back(ColorTween(1.0f, 0, deathShown, deathRed));
    // Starts at full red and ends at white, which leaves the button's picture in its own colours
    // once the 0.6 s are over.
    byField.at("btnFullAmmo")->extra.push_back(ColorTween(0.6f, 0, Color{1, 0, 0, 1}, Color::White));
    Node* cross = byField.at("cross");
    // The first tween grows the crosshair from 1 to 1.4, about 90 units for its 64, and the second
    // brings it back to 1. The end of one has to equal the start of the other, or the crosshair
    // would jump or stay enlarged.
    cross->extra.push_back(MoveTween(kEditScale, 0.1f, 0, {1, 1, 1}, {1.4f, 1.4f, 1}));
    cross->extra.push_back(MoveTween(kEditScale, 0.1f, 0, {1.4f, 1.4f, 1}, {1, 1, 1}));
}

}  // namespace

// The span looks into a constant table that lasts for the whole run, so callers may keep it and
// the entries it refers to.
std::span<const HudEntry> HudBindingTable() {
    return kTable;
}

// One path may appear in two rows, as fire and jump do with press and release, so a caller has to
// bind row by row and not expect one action per button.
std::span<const HudAction> HudButtonActions() {
    return kActions;
}

// Searches the table from the top and returns a pointer into it, which the caller must not free. A
// field that is not in the table gives null.
const HudEntry* FindHudEntry(std::string_view field) {
    for (const HudEntry& e : kTable)
        if (e.field == field) return &e;
    return nullptr;
}

// Works in stages: nodes for the table's fields, then the parts the table does not bind, then
// JSON, then the shop's content and the canvas's own components. The order counts where siblings
// overlap, because Child appends at the end.
Json MakeHudCanvas() {
    Node root{std::string(MatchNames::kHudCanvas), {}, {}, Json::array()};
    std::map<std::string_view, Node*> byField;
    for (const HudEntry& e : kTable) {
        // The parent's row must already have been walked; otherwise `at` throws std::out_of_range
        // here.
        Node* at = e.parent.empty() ? &root : byField.at(e.parent);
        std::string_view path = e.path;
        // An empty path leaves `at` on the parent, as for "panelDino", whose node is child 0 of
        // "dinoInfoPanel" itself.
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            at = at->Child(path.substr(0, slash));
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        // Three fields name the first child of "ScrollerGunsContainer". The first of them makes
        // the node and the other two find it there, so all three refer to the same object.
        if (e.firstChild) at = at->children.empty() ? at->Child(FirstChildName(e.field)) : at->children.front().get();
        at->kinds.push_back(e.kind);
        byField[e.field] = at;
    }
    AddQuickBarAndWeaponList(byField);
    // The buttons whose actions the manager binds; a held control reports its press and release.
    for (const HudAction& action : kActions) {
        // Where the table already has the button, the path leads to that same node:
        // "pnlHud/btnAttack" is the node of the field "btnShoot". A button without a field, such
        // as "pnlMenuOptions/Options/btnResume", is made here.
        Node* button = root.Path(action.path);
        button->kinds.push_back(K::Button);
        const bool held = action.touch != HudTouch::Click;
        // Fire and jump come by twice, for press and for release. The check leaves them with one
        // trigger component, which serves both rows.
        const bool hasTrigger = std::any_of(button->extra.begin(), button->extra.end(),
                                            [](const Json& c) { return c["class"] == "UiPointerTrigger"; });
        if (held && !hasTrigger) button->extra.push_back(Json{{"class", "UiPointerTrigger"}});
    }
    for (std::string_view name : kTeamButtons) {
        Node* label = byField.at("pnlTeam")->Child(name)->Child("Text");
        label->kinds.push_back(K::Text);
    }
    AddChatRadarAndAnimations(root, byField);
    // The game-over panel's picture: the loading screen hands it the map's picture.
    Node* gameOver = byField.at("pnlGameOver");
    // The action loop has already put the restart and menu buttons on this panel, so the picture
    // is appended after them and would be drawn over them if it were not moved to the front.
    gameOver->Child("Texture Sprite")->kinds.push_back(K::RawImage);
    // Behind the panel's buttons.
    std::stable_partition(gameOver->children.begin(), gameOver->children.end(),
                          [](const std::unique_ptr<Node>& c) { return c->name == "Texture Sprite"; });
    // The shop's purchase buttons of the vision modes.
    for (std::string_view path : {MatchNames::kBtnThermalZuiPath, MatchNames::kBtnNightVisionZuiPath})
        byField.at("pnlShop")->Path(path)->kinds.push_back(K::Button);
    // The shop panel holds the coin balance of the match and shows it.
    Node* shop = byField.at("pnlShop");
    shop->extra.push_back(Json{{"class", std::string(MatchNames::kShopClass)}});
    Node* coins = shop->Child(MatchNames::kCoinsLabel);
    coins->kinds.push_back(K::Text);
    coins->extra.push_back(Json{{"class", std::string(MatchNames::kCoinsControlClass)}});
    // The toast: a picture with its text, played by a tween queue that slides it down into view
    // and, 2 s later, back up.
    Node* toast = byField.at("hud")->Child("QuestPicoka");
    // At rest the toast sits at y = 200 from the top edge, the place given in Places, and the
    // first tween starts from that same point; change one and the other has to follow. It slides
    // to -160 in 0.4 s. The second tween's delay of 2 s counts from the end of the first because a
    // queue plays them, so the whole run takes 0.4 + 2 + 0.4 = 2.8 s.
    toast->kinds.push_back(K::RawImage);
    toast->extra.push_back(MoveTween(kEditAnchoredPosition, 0.4f, 0, {0, 200, 0}, {0, -160, 0}));
    toast->extra.push_back(MoveTween(kEditAnchoredPosition, 0.4f, 2, {0, -160, 0}, {0, 200, 0}));
    // Its queue plays the two (the match hands them to it).
    toast->extra.push_back(Json{{"class", "OrvTweenQueue"}});
    toast->Child("Text")->kinds.push_back(K::Text);
    // The central message fades in, stays 2 s and fades out.
    Node* message = byField.at("lblGNotificationText");
    // There is no queue here, so the second delay includes the first tween: 0.3 s to fade in plus
    // 2 s to stay gives 2.3 s, and the message is gone after 2.8 s. If the fade-in is made longer,
    // the 2.3 must grow with it.
    message->extra.push_back(ColorTween(0.3f, 0, Color{1, 1, 1, 0}, Color::White));
    message->extra.push_back(ColorTween(0.5f, 2.3f, Color::White, Color{1, 1, 1, 0}));
    // The eight hit-side flashes, one per side code.
    Node* hits = byField.at("pnlHitted");
    // The number in the node's name and the `side` field come from the same counter, 0 to 7, so
    // the two agree. Each flash goes from red at alpha 0.8 to nothing in 0.4 s.
    for (int side = 0; side < 8; ++side) {
        Node* flash = hits->Child("HitSide" + std::to_string(side));
        flash->kinds.push_back(K::Image);
        flash->extra.push_back(ColorTween(0.4f, 0, Color{1, 0, 0, 0.8f}, Color{1, 0, 0, 0}));
        flash->extra.push_back(Json{{"class", "ShowHit"}, {"fields", {{"side", side}}}});
    }
    // The rank badge on the score button and the score panel's resume button.
    for (std::string_view field : {"btnScore", "btnResumeGame"})
        byField.at(field)->Child("rankImage")->kinds.push_back(K::Image);
    // The kill feed sizes its rows while they are first laid out.
    Node* feed = byField.at("killStatsParent");
    // The cell size repeats the 500 x 44 of the row in MakeKillInfoRow, so change both together.
    // In one column, five rows take 220 of the 260 units of "KillContainer"; a sixth would need
    // 264.
    feed->extra.push_back(Json{{"class", "UiGridLayout"},
                               {"fields", {{"cellSize", {500, 44}}, {"constraint", 1}, {"constraintCount", 1}}}});
    feed->extra.push_back(Json{{"class", "GridChildrenScaler"}, {"fields", {{"isGrid", true}}}});
    // The table made "KillContainer" as a step on the way to "KillStatistics" and gave it no
    // field, so it is fetched by name. The scroll view goes on this outer node, with the feed as
    // its content, and does not move sideways.
    byField.at("hud")
        ->Child("KillContainer")
        ->extra.push_back(Json{{"class", "UiScrollView"}, {"fields", {{"horizontal", false}}}});
    AddTouchControls(byField);
    // The drag cursor of the quick bar: last on the HUD panel, so drawn over everything; the finger
    // goes through it to the slot below.
    Node* cursor = byField.at("hud")->Child("DragCursor");
    // Nothing may be added to the HUD node after this block, or it would be drawn over the cursor.
    // The cursor's own image has alpha 0; what can be seen of a dragged item is the "Picture"
    // child.
    cursor->extra.push_back(Passive("UiImage", {{"color", {1, 1, 1, 0}}}));
    cursor->extra.push_back(Json{{"class", "InventoryDragCursor"}});
    cursor->Child("Picture")->extra.push_back(Passive("UiRawImage"));

    Json canvas = NodeJson(root, 0, "");
    // Works on the JSON, not on the nodes, so what it adds cannot be reached through the field map
    // and has to come after the conversion.
    AddShopToHudCanvas(canvas);
    // Replaces the root's whole component list, including the default rect that NodeJson gave it.
    // A component put on the root node earlier would be lost here. The size of 1920 x 1080 is the
    // unit system in which the numbers in Places are given.
    canvas["components"] =
        Json::array({Json{{"class", "UiRect"}}, Json{{"class", "UiCanvas"}, {"fields", {{"size", {1920, 1080}}}}}});
    return canvas;
}

std::string HudCanvasText(const Json& canvas) {
    return AssetText(canvas);
}

namespace {
// Takes anchor, size and then position, whereas the struct of the same name has the position
// before the size; numbers copied from Places have to be swapped. Both anchors are set to the one
// point, so the size stays fixed.
Json Rect(float ax, float ay, float w, float h, float x = 0, float y = 0) {
    return Json{
        {"class", "UiRect"},
        {"fields",
         {{"anchorMin", {ax, ay}}, {"anchorMax", {ax, ay}}, {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}}}};
}
// A text 40 units high, hung from the middle of the row's left edge; `x` is counted from that
// edge. The text is empty until a row is filled in.
Json Label(std::string name, float x, float w, int fontSize) {
    return Json{
        {"name", std::move(name)},
        {"components", Json::array({Rect(0, 0.5f, w, 40, x, 0),
                                    Json{{"class", "UiText"}, {"fields", {{"text", ""}, {"fontSize", fontSize}}}}})}};
}
}  // namespace

// Taking x as the middle of each piece, the first name covers 5 to 205, the weapon icon 210 to 290
// and the second name 295 to 495, which fills the 500 units with gaps of 5. Widening one piece
// means moving the others. The row has its own UiFadeGroup because FadeKillInfo works through one,
// so a row can fade without its neighbours.
Json MakeKillInfoRow() {
    Json icon{{"name", "weapon"},
              {"components", Json::array({Rect(0, 0.5f, 80, 40, 250, 0), Json{{"class", "UiImage"}}})}};
    return Json{{"name", "KillInfo"},
                {"components", Json::array({Rect(0, 1, 500, 44, 250, -22), Json{{"class", "UiFadeGroup"}},
                                            Json{{"class", "FadeKillInfo"}}})},
                {"children", Json::array({Label("txtAssasin", 105, 200, 24), icon, Label("txtTarget", 395, 200, 24)})}};
}

// Anchored at the parent's bottom left corner, so its position is counted from there and is not
// negative inside the parent. The position given here is just a start, as DamageGUIFollow moves
// the number along with its character.
Json MakeDamageNumber() {
    return Json{
        {"name", "txtDamage"},
        {"components", Json::array({Rect(0, 0, 60, 60), Json{{"class", "UiText"}, {"fields", {{"fontSize", 32}}}},
                                    Json{{"class", "DamageGUIFollow"}}})}};
}

// The name covers 10 to 490 and the score 550 to 750 of the row's 800 units, with x as the middle
// of each. The offset of -24 is half the height of 48, so the row's top edge touches the top of
// its parent.
Json MakeScoreRow() {
    return Json{{"name", "dmScoreZui"},
                {"components", Json::array({Rect(0.5f, 1, 800, 48, 0, -24)})},
                {"children", Json::array({Label("Name", 250, 480, 28), Label("Score", 650, 200, 28)})}};
}

// The five contents are made before the first file is written, so an exception while building
// leaves the files on disk as they were. Writing stops at the first failure and returns its
// status; files written before that stay. The pairs in the list must have the same type, so a
// further template needs a path of the same type as the others and a Json.
Status WriteHudCanvas(const std::filesystem::path& resourcesDir) {
    for (const auto& [path, made] :
         {std::pair{kHudCanvasTemplate, MakeHudCanvas()}, std::pair{MatchNames::kKillInfoTemplate, MakeKillInfoRow()},
          std::pair{MatchNames::kDamageTemplate, MakeDamageNumber()},
          std::pair{MatchNames::kScoreRowTemplate, MakeScoreRow()},
          std::pair{MatchNames::kBulletHoleTemplate, MakeBulletHoleTemplate()}}) {
        // The template's name may contain folders; it is joined to the resources directory and the
        // ending is added here, so the constants carry no ending.
        const std::filesystem::path file = resourcesDir / (std::string(path) + ".template.json");
        if (Status s = WriteContentFile(file, HudCanvasText(made)); !s) return s;
    }
    return {};
}

}  // namespace grell
