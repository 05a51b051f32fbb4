/*
 * Builds the menu as data, from one table of the fields the menu manager binds and one of the
 * buttons and the methods they call. MakeMenuCanvas walks the first table in order into a tree of
 * Node objects, adds the button calls and the hand-made parts, and then has NodeJson turn the tree
 * into JSON. MenuObjectPath works out the same places from the same table, so a search by path
 * meets what was built. MakeMenuScene joins the canvas with the loading screen, the sound and the
 * server core, and WriteMenuContent writes scene, templates and media list to disk.
 */
#include "menu/menu_canvas.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "data/content_generator.h"
#include "data/map_scenes.h"
#include "menu/menu_names.h"
#include "platform/base/math.h"
#include "platform/core/document_file.h"
#include "progression/progression_names.h"
#include "progression/shop_content.h"

namespace grell {

namespace {

using K = MenuKind;
using R = MenuRoot;
namespace N = MenuNames;

// The bindings of the menu manager, step by step.
constexpr MenuEntry kTable[] = {
    {1, "allCoinsFromMain", R::None, "", "", K::Step},
    {2, "mainpage", R::Global, "", "DF2Canvas", K::Node},
    {3, "pnlLeaderBoard", R::Canvas, "", "pnlLeaderboard", K::Object},
    {4, "spnlLeaderboard", R::Field, "pnlLeaderBoard",
     "scrlPnlLeaderboardContainer/scrlPnlLeaderboardContainer/scrlPnlLeaderboard", K::Node},
    {5, "playerLeaderBoard", R::Resource, "", N::kLeaderboardRow, K::Template},
    {6, "dfbtnLeftArrowTDM", R::Global, "", "btnRedTeam", K::Button, {}, "pnlTeam/btnRedTeam"},
    {7, "dfbtnRightArrowTDM", R::Global, "", "btnBlueTeam", K::Button, {}, "pnlTeam/btnBlueTeam"},
    {8, "dfbtnLeftArrowProfile", R::Global, "", "btnLevaStrelica", K::Button, {}, "pnlProfile/btnLevaStrelica"},
    {9, "dfbtnRightArrowProfile", R::Global, "", "btnDesnaStrelica", K::Button, {}, "pnlProfile/btnDesnaStrelica"},
    {10, "pnlShop", R::Canvas, "", "pnlShop", K::Object},
    {11, "shop", R::Scene, "", N::kShopClass, K::Component},
    {12, "visionButtons", R::None, "", "", K::Step},
    {13, "pnlGlobalRooms", R::Canvas, "", "pnlGlobalRooms", K::Object},
    {14, "pnlLocalRooms", R::Canvas, "", "pnlLocalRooms", K::Object},
    {15, "pnlAvatar", R::Canvas, "", "pnlProfile", K::Object},
    {16, "pnlMain", R::Canvas, "", "pnlMainMenu", K::Object},
    {17, "pnlMultiplayer", R::Canvas, "", "pnlMultiplayer", K::Object},
    {18, "pnlSelectTeam", R::Canvas, "", "pnlTeam", K::Object},
    {19, "pnlOptions", R::Canvas, "", "pnlOptions", K::Object},
    {20, "pnlGlobalNotification", R::Canvas, "", "pnlGNotification", K::Object},
    {21, "lblGNotificationText", R::Field, "pnlGlobalNotification", "lblGNotificationText", K::Text},
    {22, "pnlSurvival", R::Canvas, "", "pnlSurvival", K::Object},
    {23, "pnlAds", R::Field, "pnlOptions", "pnlAds", K::Object},
    {24, "btnBuyAdsControl", R::Field, "pnlAds", "btnAdsControl", K::Button},
    {25, "pnlRateUs", R::Canvas, "", "pnlRateUs", K::Object},
    {26, "twnRateContainerIn", R::Field, "pnlRateUs", "pnlRateContainer", K::TweenPair, "twnRateContainerOut"},
    {27, "btnRate", R::Field, "twnRateContainerIn", "btnRate", K::Button},
    {28, "btnRateLater", R::Field, "twnRateContainerIn", "btnRateLater", K::Button},
    {29, "btnRateNever", R::Field, "twnRateContainerIn", "btnRateNever", K::Button},
    {30, "txtRateText", R::Field, "twnRateContainerIn", "RateQuestion", K::Text},
    {31, "btnTrophyRoom", R::Field, "pnlMain", "btnTrophyRoom", K::Button},
    {32, "pnlTrophyRoom", R::Canvas, "", "pnlTrophyRoom", K::Object},
    {33, "btnBackTrophyRoom", R::Field, "pnlTrophyRoom", "btnBack", K::Button},
    {34, "txtTrophyRoomInfo", R::Field, "pnlTrophyRoom", "txtTrophyRoomInfo", K::Text},
    {35, "pnlTrophyDetails", R::Canvas, "", "pnlTrophyDetails", K::Object},
    {36, "btnBackFromTrophyInfo", R::Field, "pnlTrophyDetails", "btnBack", K::Button},
    {37, "btnFacebook", R::Field, "pnlMain", "btnFBProfile", K::Button},
    {38, "btnSurvival", R::Field, "pnlMain", "btnSurvival", K::Button},
    {39, "imgTrophyDetails", R::FirstChildOf, "pnlTrophyDetails", "Image", K::RawImage, {}, {}, true},
    {39, "m_nameTrophyDetails", R::FirstChildOf, "pnlTrophyDetails", "Name", K::Text, {}, {}, true},
    {39, "descTrophyDetails", R::FirstChildOf, "pnlTrophyDetails", "Desc", K::Text, {}, {}, true},
    {40, "cbxAds", R::Field, "pnlAds", "CheckboxAds", K::Toggle},
    {41, "pnlRewards", R::Field, "pnlMain", "pnlReward", K::Object},
    {42, "RewardsScroller", R::Field, "pnlRewards", "Scroller", K::Snap},
    {43, "pnlAchivements", R::Canvas, "", "pnlAchievements", K::Object},
    {44, "spnlAchivements", R::Field, "pnlAchivements",
     "pnlAchievementsChild/scrlPnlAchievementsContainer/scrlPnlAchievements", K::Node},
    {45, "AchivementPrefab", R::Resource, "", N::kAchievementRow, K::Template},
    {46, "AchiCategoryBtnPrefab", R::Resource, "", N::kAchievementCategoryButton, K::Template},
    {47, "lblCurrentRank", R::Field, "pnlAchivements", "pnlExpirience/lblCurrentRankExp", K::Text},
    {47, "lblFutureRank", R::Field, "pnlAchivements", "pnlExpirience/lblFutureRank", K::Text},
    {47, "sprtRankAchivements", R::Field, "pnlAchivements", "pnlExpirience/sprtRankAchivements", K::Image},
    {48, "btnWeaponsAch", R::Field, "pnlAchivements", "pnlCategories/btnWeapons", K::Button},
    {48, "btnMapsAch", R::Field, "pnlAchivements", "pnlCategories/btnMaps", K::Button},
    {48, "btnExplorationAch", R::Field, "pnlAchivements", "pnlCategories/btnExploration", K::Button},
    {48, "btnKills", R::Field, "pnlAchivements", "pnlCategories/btnKills", K::Button},
    {48, "btnOther", R::Field, "pnlAchivements", "pnlCategories/btnOther", K::Button},
    {49, "maxEnemiesTexBox", R::Field, "pnlSurvival", "pnlMaxEnemies/tbMaxEnemies", K::InputField},
    {50, "btnMultiplayer", R::Field, "pnlMain", "btnMultiplayer", K::Button},
    {50, "btnAvatar", R::Field, "pnlMain", "btnProfile", K::Button},
    {50, "btnOptions", R::Field, "pnlMain", "btnOptions", K::Button},
    {50, "btnShop", R::Field, "pnlMain", "btnShop", K::Button},
    {50, "btnLeaderboard", R::Field, "pnlMain", "btnLeaderboard", K::Button},
    {51, "spnlNeutralTeam", R::Field, "pnlSelectTeam", "spnlNeutralTeamContainer/spnlNeutralTeam", K::Node},
    {51, "spnlRedTeam", R::Field, "pnlSelectTeam", "spnlRedTeamContainer/spnlRedTeam", K::Node},
    {51, "spnlBlueTeam", R::Field, "pnlSelectTeam", "spnlBlueTeamContainer/spnlBlueTeam", K::Node},
    {52, "maxPlayersTexBox", R::Field, "pnlSelectTeam", "pnlMaxPlayers/tbMaxPlayers", K::InputField},
    {53, "btnCreateGameGlobal", R::Field, "pnlSelectTeam", "btnCreateGameG", K::Button},
    {53, "btnCreateGameLocal", R::Field, "pnlSelectTeam", "btnCreateGameL", K::Button},
    {54, "avatarPosition", R::Field, "pnlAvatar", "pnlLookAvatar/zombie/AvatarPos", K::Node},
    {55, "btnBackProfile", R::Field, "pnlAvatar", "btnBackProfile", K::Button},
    {56, "lblrankValue", R::Field, "pnlAvatar", "pnlRankingSurvival/lblScoreValue", K::Text},
    {56, "lblkillsEnemiesValue", R::Field, "pnlAvatar", "pnlRankingSurvival/lblKillsSurvivalValue", K::Text},
    {57, "lblkillsPlayersValue", R::Field, "pnlAvatar", "pnlRankingMultiplayer/lblKillsPlayersValue", K::Text},
    {58, "lblYourRank", R::Field, "pnlAvatar", "pnlRank/lblCurrentRank", K::Text},
    {58, "sprtRank", R::Field, "pnlAvatar", "pnlRank/sprtRank", K::Image},
    {59, "cbxDeathmatch", R::Field, "pnlMultiplayer", "pnlTeamDeath/cbxDeathmatch", K::Toggle},
    {60, "coverflowMaps", R::Field, "pnlMultiplayer", "TablesContainer/TablesSmallContainer/TablesG", K::Node},
    {61, "coverflowMapsSurvival", R::Field, "pnlSurvival", "TablesContainer/TablesSmallContainer/Tables", K::Node},
    {62, "txtNick", R::Field, "pnlAvatar", "txtbPlayerName", K::InputField},
    {62, "txtEmail", R::Field, "pnlAvatar", "txtbEmail", K::InputField},
    {62, "cbxLogin", R::Field, "pnlAvatar", "Checkbox", K::Toggle},
    {62, "lblEmail", R::Field, "pnlAvatar", "lblEmail", K::Text},
    {62, "lblWarningAvatar", R::Field, "pnlAvatar", "lblWarningAvatar", K::Text},
    {63, "serverCtrl", R::Scene, "", "ServerControl", K::Component},
    {64, "scrollPanelGlobal", R::Field, "pnlGlobalRooms", "PnlGlobal/scrlPnlGlobal", K::Node},
    {65, "scrollPanelLocal", R::Field, "pnlLocalRooms", "PnlLocal/scrlPnlLocal", K::Node},
    {66, "roomItemPrefab", R::Resource, "", N::kRoomRow, K::Template},
    {67, "lblPN", R::Resource, "", N::kPlayerLabel, K::Template},
    {68, "playerNameTextBox", R::Field, "pnlAvatar", "txtbPlayerName", K::InputField},
    {69, "passwordTextBox", R::Field, "pnlLocalRooms", "tbPassword", K::InputField},
    {70, "nameOfTheSkin", R::Field, "pnlAvatar", "lblNameOfTheSkin", K::Text},
    {71, "splash", R::Global, "", N::kSplashPicture, K::RawImage, {}, "/SplashScreen/Backgroundtexture"},
    {72, "imgGameName", R::Global, "", N::kImgGameName, K::Image, {}, "ImgGameName", false, true},
    {73, "ourGamesReferences", R::None, "", "", K::Step},
    {74, "btnOurGames", R::Field, "pnlMain", "btnOurGames", K::Button},
    {75, "btnBackFromOurGames", R::Global, "", "btnBackOurGames", K::Button, {}, "pnlOurGames/btnBackOurGames"},
    {76, "pnlOurGames", R::Global, "", "pnlOurGames", K::Object, {}, "pnlOurGames"},
    {76, "btnGoToLink", R::Global, "", "btnGoToLink", K::Button, {}, "pnlGamePreview/btnGoToLink"},
    {76, "imgGameIcon", R::Global, "", "imgGameIcon", K::Image, {}, "pnlGamePreview/imgGameIcon"},
    {76, "lblOurGameTitle", R::Global, "", "lblOurGameTitle", K::Text, {}, "pnlGamePreview/lblOurGameTitle"},
    {76,
     "lblOurGameDescription",
     R::Global,
     "",
     "lblOurGameDescription",
     K::Text,
     {},
     "pnlGamePreview/lblOurGameDescription"},
    {77, "btnBackToOurGames", R::Global, "", "btnBackToOurGames", K::Button, {}, "pnlGamePreview/btnBackToOurGames"},
    {78, "pnlGamePreview", R::Global, "", "pnlGamePreview", K::Object, {}, "pnlGamePreview"},
    {79, "pnlChest", R::Canvas, "", "pnlMainMenu/pnlChest", K::Object},
    {80, "pnlChestPrize", R::Field, "pnlChest", "pnlChestPrize", K::Object},
    {81, "prizeCard", R::Field, "pnlChestPrize", "GunCard", K::Object},
    {82, "pnlOpenChestBeforeTimer", R::Field, "pnlMain", "pnlOpenChestBeforeTimer", K::Node},
    {83, "btnYesOpenBeforeTime", R::Field, "pnlOpenChestBeforeTimer", "btnYesOpenBeforeTime", K::Button},
    {83, "btnNoOpenBeforeTime", R::Field, "pnlOpenChestBeforeTimer", "btnNoOpenBeforeTime", K::Button},
    {83, "txtOpenBeforeTime", R::Field, "pnlOpenChestBeforeTimer", "txtOpenBeforeTime", K::Text},
    {84, "pnlBtnMasterNotificationsContainer", R::Canvas, "", "pnlMainMenu/pnlBtnMasterNotificationsContainer",
     K::Object},
    {85, "btnMasterNotifications", R::Field, "pnlBtnMasterNotificationsContainer", "btnMasterNotifications", K::Button},
    {86, "txtNotificationsUnread", R::Field, "pnlBtnMasterNotificationsContainer", "imgDot/txtNotificationsCount",
     K::Text},
    {87, "pnlMasterNotifications", R::Canvas, "", "pnlMasterNotifications", K::Object},
    {88, "twnPnlSideBarNotificationsSlideIn", R::Field, "pnlMasterNotifications", "pnlSideBarNotifications",
     K::TweenPair, "twnPnlSideBarNotificationsSlideOut"},
    {89, "twnPnlContentNotificationSlideIn", R::Field, "pnlMasterNotifications", "pnlContent", K::TweenPair,
     "twnPnlContentNotificationSlideOut"},
    {90, "btnCloseMasterNotifications", R::Field, "pnlMasterNotifications", "btnCloseNotificationsWindow", K::Button},
    {91, "parentMasterNotificationsSidebar", R::Field, "twnPnlSideBarNotificationsSlideIn",
     "pnlSideBarNotificationsContainer", K::Node},
    {92, "btnPrefabMasterNotification", R::Field, "twnPnlSideBarNotificationsSlideIn",
     "pnlSideBarNotificationsContainer/btnPrefabMasterNotification", K::Button},
    {93, "imgMasterNotification", R::Field, "twnPnlContentNotificationSlideIn", "imgIcon", K::RawImage},
    {93, "txtMasterNotificationTitle", R::Field, "twnPnlContentNotificationSlideIn", "txtTitle", K::Text},
    {93, "txtMasterNotificationDescription", R::Field, "twnPnlContentNotificationSlideIn", "txtDescription", K::Text},
    {93, "btnMasterNotificationLink", R::Field, "twnPnlContentNotificationSlideIn", "btnMasterNotificationLink",
     K::Button},
    {94, "pnlMasterNotificationPopups", R::Canvas, "", "pnlMasterNotificationsPopup", K::Object},
    {95, "twnMasterNotificationPopupsContentScaleIn", R::Field, "pnlMasterNotificationPopups", "pnlContent",
     K::TweenPair, "twnMasterNotificationPopupsContentSlideOut"},
    {96, "btnCloseMasterNotificationPopup", R::Field, "pnlMasterNotificationPopups", "btnClose", K::Button},
    {97, "txtMasterNotificationPopupTitle", R::Field, "twnMasterNotificationPopupsContentScaleIn", "txtTitle", K::Text},
    {97, "txtMasterNotificationPopupDescription", R::Field, "twnMasterNotificationPopupsContentScaleIn",
     "txtDescription", K::Text},
    {97, "imgMasterNotificationPopupIcon", R::Field, "twnMasterNotificationPopupsContentScaleIn", "imgIcon",
     K::RawImage},
    {97, "btnPopupNotificationLink", R::Field, "twnMasterNotificationPopupsContentScaleIn", "btnPopupNotificationLink",
     K::Button},
    {98, "sessionCount", R::None, "", "", K::Step},
    {99, "pnlAchievementDisplay", R::Canvas, "", "pnlDisplayAchievements/sldAchievement", K::Slider},
    {100, "txtAchievementDisplayName", R::Field, "pnlAchievementDisplay",
     "Fill Area/Fill/pnlAchievementSldDisplay/txtName", K::Text},
    {100, "txtAchievementDisplayDescription", R::Field, "pnlAchievementDisplay",
     "Fill Area/Fill/pnlAchievementSldDisplay/txtDescription", K::Text},
    {100, "imgAchievementDisplay", R::Field, "pnlAchievementDisplay", "Fill Area/Fill/pnlAchievementSldDisplay/imgIcon",
     K::RawImage},
    {100, "txtAchievementDisplayPoints", R::Field, "pnlAchievementDisplay",
     "Fill Area/Fill/pnlAchievementSldDisplay/imgPoints/Text", K::Text},
    {101, "achivementsPool", R::None, "", "", K::Step},
    {102, "loginControls", R::None, "", "", K::Step},
    {103, "trophyPrefab", R::Resource, "", N::kTrophyModel, K::Template},
    {104, "trophyRoomParent", R::Field, "pnlTrophyRoom", "Panel/Panel", K::Node},
    {105, "pnlScrollerGuns", R::Field, "pnlShop", "ScrollerGunsContainer/ScrollerGuns", K::Object},
    {106, "backgroundFront", R::Canvas, "", "BackgroundFront", K::Object},
    {107, "pnlParticles", R::Canvas, "", "Particles", K::Object},
    {108, "pnlDoublePrice", R::Field, "pnlMain", "pnlDoublePrice", K::Object},
    {109, "allCoinsFromMain", R::None, "", "", K::Step},
    {110, "trophyRoom", R::None, "", "", K::Step},
};

// Buttons bound in the scene to the manager's operations.
constexpr MenuAction kActions[] = {
    // The survival entry: the table's "btnSurvival" is hidden at start, "btnPlay" is the player's.
    {"pnlMainMenu/btnPlay", "SurvivalFromMainMenu"},
    {"pnlMainMenu/btnSurvival", "SurvivalFromMainMenu"},
    {"pnlMainMenu/btnOptions", "OptionsFromMain"},
    {"pnlMainMenu/btnShop", "ShopFromMain"},
    {"pnlOptions/btnBack", "MainFromOptions"},
    {"pnlShop/btnBack", "MainFromShop"},
    {"pnlShop/btnSlideRight", "SlideWeaponRight"},
    {"pnlShop/btnSlideLeft", "SlideWeaponLeft"},
    {"pnlSurvival/btnBack", "MainMenuFromSurvival"},
    {"pnlSurvival/btnStart", "StartSurvival"},
    {"pnlSurvival/pnlMaxEnemies/btnPlus", "IncreaseEnemies"},
    {"pnlSurvival/pnlMaxEnemies/btnMinus", "DecreaseEnemies"},
    {"pnlSurvival/btnSlideRight", "SlideMapSinglePlayerRight"},
    {"pnlSurvival/btnSlideLeft", "SlideMapSinglePlayerLeft"},
    {"pnlTeam/btnBack", "LeaveSelectTeam"},
    {"pnlGNotification/btnClose", "HideGlobalNotification"},
    {"pnlOptions/btnAds", "ShowAdsOptions"},
    {"pnlOptions/pnlAds/btnBack", "HideAdsOptions"},
    {"pnlSurvival/btnBuyMap", "BuyMap"},
    // The profile, the leaderboard and the multiplayer road.
    {"pnlMainMenu/btnProfile", "AvatarFromMain"},
    {"pnlMainMenu/btnLeaderboard", "LeaderboardFormMain"},
    {"pnlMainMenu/btnMultiplayer", "MultiplayerFromMain"},
    {"pnlProfile/btnBackProfile", "MainFromAvatar"},
    {"pnlProfile/btnLogin", "LoginNow"},
    {"pnlProfile/btnLevaStrelica", "SkinSelectedIndexDown"},
    {"pnlProfile/btnDesnaStrelica", "SkinSelectedIndexUp"},
    {"pnlLeaderboard/btnBack", "MainFromLeaderboard"},
    {"pnlLeaderboard/btnRefresh", "GetTop"},
    {"pnlMultiplayer/btnBack", "MainFromMultiplayer"},
    {"pnlMultiplayer/btnQuickMatch", "StartMultiplayer"},
    {"pnlMultiplayer/btnRandomMap", "StartMultiplayerRandomMap"},
    {"pnlMultiplayer/btnSlideLeft", "SlideMapLeft"},
    {"pnlMultiplayer/btnSlideRight", "SlideMapRight"},
    {"pnlMultiplayer/btnBuyMap", "BuyMap"},
    {"pnlMultiplayer/btnPasswordGames", "LocalRoomsFromMultiplayer"},
    {"pnlMultiplayer/pnlTeamDeath/btnTeamfight", "CheckedTeamfight"},
    {"pnlMultiplayer/pnlTeamDeath/btnDeathmatch", "CheckedDeathmatch"},
    {"pnlGlobalRooms/btnBack", "MultiplayerFromGlobalRooms"},
    {"pnlLocalRooms/btnBack", "MultiplayerFromLocalRooms"},
    {"pnlLocalRooms/btnSearch", "SearchForLocalRooms"},
    {"pnlLocalRooms/btnCreate", "TeamFromLocalRooms"},
    {"pnlTeam/btnNeutralTeam", "AddPlayerToNeutralTeam"},
    {"pnlTeam/btnRedTeam", "AddPlayerToRedTeam"},
    {"pnlTeam/btnBlueTeam", "AddPlayerToBlueTeam"},
    {"pnlTeam/pnlMaxPlayers/btnPlus", "IncreasePlayers"},
    {"pnlTeam/pnlMaxPlayers/btnMinus", "DecreasePlayers"},
    {"pnlTeam/btnCreateGameG", "CreateRoomGlobal"},
    {"pnlTeam/btnCreateGameL", "CreateRoomLocal"},
    {"pnlTeam/btnBackToLocal", "LocalRoomsFromTeam"},
    // The achievements panel and its category pages.
    {"pnlMainMenu/btnAchievements", "AchivementsFromMain"},
    {"pnlAchievements/btnBack", "MainFromAchivements"},
    {"pnlAchievements/pnlCategories/btnWeapons", "WeaponAchivements"},
    {"pnlAchievements/pnlCategories/btnMaps", "MapAchivements"},
    {"pnlAchievements/pnlCategories/btnExploration", "ExplorationAchivements"},
    {"pnlAchievements/pnlCategories/btnKills", "KillsAchivements"},
    {"pnlAchievements/pnlCategories/btnOther", "OtherAchivements"},
    // The double-reward offer's video and the daily prize.
    {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice/btnWatch", "WatchVideoForDoubleReward"},
    {"pnlMainMenu/pnlReward/btnClaim", "ClaimYourPrize"},
    // The trophy room.
    {"pnlMainMenu/btnTrophyRoom", "TrophyRoomFromMain"},
};

// A rectangle by fractions of its parent (stretching with it), or a fixed size at an anchor.
struct Place {
    // Fractions of the parent, with x counted from the left edge and y from the bottom, so y0 is
    // the lower side and y1 the upper. {0.3, 0.84, 0.7, 0.97} is a band over the middle 40 % of
    // the width, close to the top. StretchRect turns the four numbers into the two anchors. A
    // fixed size at an anchor comes from FixedRect instead, which takes no Place.
    float x0, y0, x1, y1;
};

// Where the controls sit, by their path below the canvas (or by name, for every object of that
// name). Everything else is stacked in its panel by the default layout.
const std::map<std::string_view, Place>& Places() {
    // Built once, on the first call, and shared after that. RectFor looks up the whole path below
    // the canvas: "ImgGameName" matches because that object lies directly on the canvas, and
    // "pnlShop/btnBack" places the shop's back button but no other panel's. A key has to be
    // spelled as the object is, "pnlExpirience" included. A path missing here is no error; the
    // object falls to the covering or the stacked layout.
    static const std::map<std::string_view, Place> places = {
        {"ImgGameName", {0.3f, 0.84f, 0.7f, 0.97f}},
        // The main panel: the play buttons in the middle, the profile's column on the left, coins
        // and chests on the right.
        // The middle column stops above the chest strip (the lowest 30 % of a 1080-high screen).
        {"pnlMainMenu/btnSurvival", {0.36f, 0.66f, 0.64f, 0.77f}},
        {"pnlMainMenu/btnPlay", {0.36f, 0.66f, 0.64f, 0.77f}},
        {"pnlMainMenu/btnMultiplayer", {0.36f, 0.54f, 0.64f, 0.65f}},
        {"pnlMainMenu/btnShop", {0.36f, 0.42f, 0.64f, 0.53f}},
        {"pnlMainMenu/btnOptions", {0.36f, 0.30f, 0.64f, 0.41f}},
        {"pnlMainMenu/btnProfile", {0.03f, 0.74f, 0.22f, 0.86f}},
        {"pnlMainMenu/btnLeaderboard", {0.03f, 0.60f, 0.22f, 0.72f}},
        {"pnlMainMenu/btnTrophyRoom", {0.03f, 0.46f, 0.22f, 0.58f}},
        {"pnlMainMenu/btnOurGames", {0.03f, 0.32f, 0.22f, 0.44f}},
        {"pnlMainMenu/btnFBProfile", {0.03f, 0.18f, 0.22f, 0.30f}},
        {"pnlMainMenu/btnAchievements", {0.03f, 0.04f, 0.22f, 0.16f}},
        {"pnlMainMenu/lblCoins", {0.76f, 0.86f, 0.97f, 0.96f}},
        // Below the message band's close button, the unread count beside the button.
        {"pnlMainMenu/pnlBtnMasterNotificationsContainer", {0.76f, 0.60f, 0.97f, 0.72f}},
        {"pnlMainMenu/pnlBtnMasterNotificationsContainer/btnMasterNotifications", {0.0f, 0.0f, 0.8f, 1.0f}},
        {"pnlMainMenu/pnlBtnMasterNotificationsContainer/imgDot", {0.82f, 0.25f, 1.0f, 0.75f}},
        {"pnlMainMenu/pnlReward", {0.2f, 0.15f, 0.8f, 0.85f}},
        {"pnlMainMenu/pnlDoublePrice", {0.2f, 0.15f, 0.8f, 0.85f}},
        {"pnlMainMenu/pnlOpenChestBeforeTimer", {0.2f, 0.25f, 0.8f, 0.75f}},
        // The survival panel: the map list in the middle with its arrows, the enemy count below.
        {"pnlSurvival/TablesContainer", {0.15f, 0.3f, 0.85f, 0.85f}},
        {"pnlSurvival/btnSlideLeft", {0.03f, 0.45f, 0.13f, 0.7f}},
        {"pnlSurvival/btnSlideRight", {0.87f, 0.45f, 0.97f, 0.7f}},
        {"pnlSurvival/pnlMaxEnemies", {0.3f, 0.14f, 0.7f, 0.27f}},
        {"pnlSurvival/pnlMaxEnemies/btnMinus", {0.0f, 0.0f, 0.25f, 1.0f}},
        {"pnlSurvival/pnlMaxEnemies/tbMaxEnemies", {0.3f, 0.0f, 0.7f, 1.0f}},
        {"pnlSurvival/pnlMaxEnemies/btnPlus", {0.75f, 0.0f, 1.0f, 1.0f}},
        // The box's caption, above it rather than over its number.
        {"pnlSurvival/pnlMaxEnemies/lblEnemies", {0.3f, 1.05f, 0.7f, 1.45f}},
        {"pnlSurvival/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlSurvival/btnStart", {0.72f, 0.02f, 0.97f, 0.12f}},
        {"pnlSurvival/btnBuyMap", {0.03f, 0.02f, 0.28f, 0.12f}},
        // The profile: the account on the left, the avatar with its arrows in the middle, the
        // numbers on the right, all below the message panel's band.
        {"pnlProfile/btnBackProfile", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlProfile/txtbPlayerName", {0.03f, 0.62f, 0.24f, 0.7f}},
        {"pnlProfile/Checkbox", {0.03f, 0.52f, 0.07f, 0.59f}},
        {"pnlProfile/lblEmail", {0.08f, 0.52f, 0.24f, 0.59f}},
        {"pnlProfile/txtbEmail", {0.03f, 0.42f, 0.24f, 0.5f}},
        {"pnlProfile/btnLogin", {0.03f, 0.3f, 0.24f, 0.38f}},
        {"pnlProfile/lblWarningAvatar", {0.03f, 0.2f, 0.24f, 0.28f}},
        {"pnlProfile/pnlLookAvatar", {0.36f, 0.3f, 0.64f, 0.74f}},
        {"pnlProfile/btnLevaStrelica", {0.27f, 0.45f, 0.34f, 0.6f}},
        {"pnlProfile/btnDesnaStrelica", {0.66f, 0.45f, 0.73f, 0.6f}},
        {"pnlProfile/lblNameOfTheSkin", {0.36f, 0.22f, 0.64f, 0.29f}},
        {"pnlProfile/pnlRankingSurvival", {0.77f, 0.56f, 0.97f, 0.72f}},
        {"pnlProfile/pnlRankingMultiplayer", {0.77f, 0.4f, 0.97f, 0.54f}},
        {"pnlProfile/pnlRank", {0.77f, 0.24f, 0.97f, 0.38f}},
        // The multiplayer panel: the map list as on the survival panel, the mode above it, the
        // roads into a match below it.
        {"pnlMultiplayer/TablesContainer", {0.15f, 0.3f, 0.85f, 0.85f}},
        {"pnlMultiplayer/btnSlideLeft", {0.03f, 0.45f, 0.13f, 0.7f}},
        {"pnlMultiplayer/btnSlideRight", {0.87f, 0.45f, 0.97f, 0.7f}},
        {"pnlMultiplayer/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlMultiplayer/pnlTeamDeath", {0.3f, 0.87f, 0.7f, 0.97f}},
        {"pnlMultiplayer/pnlTeamDeath/cbxDeathmatch", {0.0f, 0.1f, 0.12f, 0.9f}},
        {"pnlMultiplayer/pnlTeamDeath/btnTeamfight", {0.16f, 0.0f, 0.56f, 1.0f}},
        {"pnlMultiplayer/pnlTeamDeath/btnDeathmatch", {0.6f, 0.0f, 1.0f, 1.0f}},
        {"pnlMultiplayer/btnQuickMatch", {0.72f, 0.02f, 0.97f, 0.12f}},
        {"pnlMultiplayer/btnRandomMap", {0.72f, 0.14f, 0.97f, 0.24f}},
        {"pnlMultiplayer/btnBuyMap", {0.03f, 0.02f, 0.28f, 0.12f}},
        {"pnlMultiplayer/btnPasswordGames", {0.03f, 0.14f, 0.28f, 0.24f}},
        // The room lists, the password and its buttons.
        {"pnlGlobalRooms/PnlGlobal", {0.1f, 0.1f, 0.9f, 0.8f}},
        {"pnlGlobalRooms/PnlGlobal/scrlPnlGlobal", {0, 0, 1, 1}},
        {"pnlGlobalRooms/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlLocalRooms/PnlLocal", {0.1f, 0.08f, 0.9f, 0.48f}},
        {"pnlLocalRooms/PnlLocal/scrlPnlLocal", {0, 0, 1, 1}},
        {"pnlLocalRooms/tbPassword", {0.1f, 0.64f, 0.6f, 0.74f}},
        {"pnlLocalRooms/btnSearch", {0.65f, 0.64f, 0.9f, 0.74f}},
        {"pnlLocalRooms/btnCreate", {0.65f, 0.52f, 0.9f, 0.62f}},
        {"pnlLocalRooms/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        // The leaderboard.
        {"pnlLeaderboard/scrlPnlLeaderboardContainer", {0.1f, 0.08f, 0.9f, 0.82f}},
        {"pnlLeaderboard/scrlPnlLeaderboardContainer/scrlPnlLeaderboardContainer", {0, 0, 1, 1}},
        {"pnlLeaderboard/scrlPnlLeaderboardContainer/scrlPnlLeaderboardContainer/scrlPnlLeaderboard", {0, 0, 1, 1}},
        {"pnlLeaderboard/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlLeaderboard/btnRefresh", {0.8f, 0.87f, 0.97f, 0.97f}},
        // The team choice: three lists side by side with their buttons, the count and the create.
        {"pnlTeam/spnlNeutralTeamContainer", {0.04f, 0.3f, 0.32f, 0.64f}},
        {"pnlTeam/spnlRedTeamContainer", {0.36f, 0.3f, 0.64f, 0.64f}},
        {"pnlTeam/spnlBlueTeamContainer", {0.68f, 0.3f, 0.96f, 0.64f}},
        {"pnlTeam/spnlNeutralTeamContainer/spnlNeutralTeam", {0, 0, 1, 1}},
        {"pnlTeam/spnlRedTeamContainer/spnlRedTeam", {0, 0, 1, 1}},
        {"pnlTeam/spnlBlueTeamContainer/spnlBlueTeam", {0, 0, 1, 1}},
        {"pnlTeam/btnNeutralTeam", {0.04f, 0.66f, 0.32f, 0.75f}},
        {"pnlTeam/btnRedTeam", {0.36f, 0.66f, 0.64f, 0.75f}},
        {"pnlTeam/btnBlueTeam", {0.68f, 0.66f, 0.96f, 0.75f}},
        {"pnlTeam/pnlMaxPlayers", {0.3f, 0.14f, 0.7f, 0.26f}},
        {"pnlTeam/pnlMaxPlayers/btnMinus", {0.0f, 0.0f, 0.25f, 1.0f}},
        {"pnlTeam/pnlMaxPlayers/tbMaxPlayers", {0.3f, 0.0f, 0.7f, 1.0f}},
        {"pnlTeam/pnlMaxPlayers/btnPlus", {0.75f, 0.0f, 1.0f, 1.0f}},
        {"pnlTeam/btnCreateGameG", {0.72f, 0.02f, 0.97f, 0.12f}},
        {"pnlTeam/btnCreateGameL", {0.72f, 0.02f, 0.97f, 0.12f}},
        {"pnlTeam/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlTeam/btnBackToLocal", {0.03f, 0.02f, 0.28f, 0.12f}},
        // Options: the two volume sliders, the ads panel's button and the way back.
        {"pnlOptions/sldMusic", {0.25f, 0.62f, 0.75f, 0.7f}},
        {"pnlOptions/sldEffects", {0.25f, 0.48f, 0.75f, 0.56f}},
        {"pnlOptions/btnAds", {0.36f, 0.3f, 0.64f, 0.4f}},
        {"pnlOptions/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlOptions/pnlAds", {0.2f, 0.15f, 0.8f, 0.85f}},
        // The shop: its gun list with arrows, its functions below, its coins and the way back.
        {"pnlShop/ScrollerGunsContainer", {0.12f, 0.3f, 0.88f, 0.85f}},
        {"pnlShop/btnSlideLeft", {0.02f, 0.45f, 0.1f, 0.7f}},
        {"pnlShop/btnSlideRight", {0.9f, 0.45f, 0.98f, 0.7f}},
        {"pnlShop/scrlPnlFunctionalityContainer", {0.2f, 0.05f, 0.8f, 0.25f}},
        {"pnlShop/lblCoins", {0.76f, 0.87f, 0.97f, 0.97f}},
        {"pnlShop/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        // The achievements: the categories on the left, the rows beside them, the rank above.
        {"pnlAchievements/pnlCategories", {0.02f, 0.08f, 0.22f, 0.82f}},
        {"pnlAchievements/pnlAchievementsChild", {0.24f, 0.02f, 0.98f, 0.82f}},
        {"pnlAchievements/pnlAchievementsChild/scrlPnlAchievementsContainer", {0, 0, 1, 1}},
        {"pnlAchievements/pnlAchievementsChild/scrlPnlAchievementsContainer/scrlPnlAchievements", {0, 0, 1, 1}},
        {"pnlAchievements/pnlExpirience", {0.24f, 0.84f, 0.98f, 0.98f}},
        {"pnlAchievements/pnlExpirience/sprtRankAchivements", {0.0f, 0.0f, 0.1f, 1.0f}},
        {"pnlAchievements/pnlExpirience/lblCurrentRankExp", {0.12f, 0.5f, 0.5f, 1.0f}},
        {"pnlAchievements/pnlExpirience/lblFutureRank", {0.52f, 0.5f, 0.9f, 1.0f}},
        {"pnlAchievements/pnlExpirience/expBar", {0.12f, 0.05f, 0.9f, 0.4f}},
        {"pnlAchievements/btnBack", {0.02f, 0.86f, 0.2f, 0.97f}},
        // The double-reward offer.
        {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice", {0, 0, 1, 1}},
        {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice/btnClose", {0.88f, 0.62f, 0.99f, 0.74f}},
        {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice/lblGunName", {0.05f, 0.7f, 0.85f, 0.85f}},
        {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice/lblExp", {0.3f, 0.5f, 0.7f, 0.65f}},
        {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice/imgGun", {0.35f, 0.2f, 0.65f, 0.48f}},
        {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice/imgCoin", {0.35f, 0.2f, 0.65f, 0.48f}},
        {"pnlMainMenu/pnlDoublePrice/pnlDoublePrice/btnWatch", {0.3f, 0.03f, 0.7f, 0.17f}},
        {"pnlMainMenu/pnlReward/btnClaim", {0.3f, 0.03f, 0.7f, 0.17f}},
        // The message panel along the top, the toast under it.
        // Between the title and the middle column, clear of the side columns.
        {"pnlGNotification", {0.235f, 0.775f, 0.755f, 0.838f}},
        {"pnlGNotification/lblGNotificationText", {0.02f, 0.05f, 0.88f, 0.95f}},
        {"pnlGNotification/btnClose", {0.9f, 0.1f, 0.99f, 0.9f}},
        {"pnlDisplayAchievements", {0.25f, 0.62f, 0.75f, 0.76f}},
        {"pnlRateUs/pnlRateContainer", {0.2f, 0.2f, 0.8f, 0.8f}},
        {"pnlMasterNotificationsPopup/pnlContent", {0.2f, 0.15f, 0.8f, 0.85f}},
        // The trophy room: its cards in rows below the way back, or the empty room's text; the
        // details: the live view on the left, the name and the description on the right.
        {"pnlTrophyRoom/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlTrophyRoom/txtTrophyRoomInfo", {0.1f, 0.4f, 0.9f, 0.6f}},
        {"pnlTrophyRoom/Panel", {0.03f, 0.03f, 0.97f, 0.84f}},
        {"pnlTrophyRoom/Panel/Panel", {0, 0, 1, 1}},
        {"pnlTrophyDetails/btnBack", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlTrophyDetails/pnlTrophyInfo", {0.05f, 0.05f, 0.95f, 0.84f}},
        {"pnlTrophyDetails/pnlTrophyInfo/Image", {0.02f, 0.04f, 0.5f, 0.96f}},
        {"pnlTrophyDetails/pnlTrophyInfo/Name", {0.53f, 0.8f, 0.98f, 0.96f}},
        {"pnlTrophyDetails/pnlTrophyInfo/Desc", {0.53f, 0.04f, 0.98f, 0.76f}},
        // The cross-promotion page (its grid is placed with it) and the preview of one game.
        {"pnlOurGames/btnBackOurGames", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlGamePreview/btnBackToOurGames", {0.03f, 0.87f, 0.18f, 0.97f}},
        {"pnlGamePreview/imgGameIcon", {0.1f, 0.3f, 0.4f, 0.8f}},
        {"pnlGamePreview/lblOurGameTitle", {0.45f, 0.68f, 0.92f, 0.8f}},
        {"pnlGamePreview/lblOurGameDescription", {0.45f, 0.36f, 0.92f, 0.66f}},
        {"pnlGamePreview/btnGoToLink", {0.55f, 0.14f, 0.85f, 0.26f}},
    };
    return places;
}

// Panels that cover their parent (the screen), each drawn with a background.
bool Covers(std::string_view path) {
    // A slash means the object lies inside a panel, so "pnlOptions/pnlAds" does not cover although
    // its own name begins like a panel's. The canvas itself has the empty path, which has no slash
    // but fails the tests below, so it does not count as a covering panel either.
    if (path.find('/') != std::string_view::npos) return false;
    // NodeJson asks this a second time for the panel colour, apart from the rectangle.
    // "pnlGNotification" has a narrow place of its own, yet it passes here and so gets a
    // background, over its band alone. The three names without the "pnl" prefix have to be listed
    // singly.
    return path.starts_with("pnl") || path == "Background" || path == "BackgroundFront" || path == "Particles";
}

// Objects made hidden (the manager's start hides the panels it must; these are hidden by content).
bool StartsHidden(std::string_view path) {
    // Full paths are compared. The outer "pnlMainMenu/pnlDoublePrice" starts hidden, while the
    // panel of the same name inside it stays active and so appears together with the outer one. A
    // hidden object is still written to the scene, marked as inactive.
    static const std::string_view hidden[] = {
        "pnlMainMenu/pnlDoublePrice", "pnlOptions/pnlAds",           "pnlRateUs",
        "pnlMasterNotifications",     "pnlMasterNotificationsPopup", "pnlDisplayAchievements",
        "pnlMainMenu/pnlReward"};
    return std::find(std::begin(hidden), std::end(hidden), path) != std::end(hidden);
}

// One object of the canvas while it is being built. The tree is kept in this form and not as JSON
// so that later steps can come back to an object by its path and add to it: the binding table
// makes "pnlMainMenu/btnShop", the button table gives it its call, and AddWidgetParts gives it a
// label. NodeJson then reads the finished tree without changing it.
struct Node {
    std::string name;
    // Can hold the same kind more than once, since both tables may name one object:
    // "pnlMainMenu/btnShop" gets Button from each of them. KindComponents works on a copy without
    // the repeats.
    std::vector<MenuKind> kinds;
    // Held by pointer so that a Node keeps its address when the vector grows or is reordered.
    // MakeMenuCanvas depends on this, because its field map and its local pointers stay in use
    // while more children are added. The order here becomes the order of the written children, and
    // later ones draw over earlier ones.
    std::vector<std::unique_ptr<Node>> children;
    // Ready-made components, written after those that follow from the kinds. A "UiRect" in this
    // array takes the place of the rectangle RectFor would have given.
    Json extra = Json::array();
    bool active = true;
    std::string caption;  // a button's label
    Json onClick;         // calls bound in the scene
    Json onValueChanged;  // a toggle's calls bound in the scene
    std::string source;   // made from this template (its own children and components)

    // Finds the child of that name or makes it at the end of the list. Asking twice gives the same
    // object, so a step can name an object without knowing whether an earlier step made it. It
    // follows that siblings need distinct names, and that a misspelled name makes a new object
    // instead of failing. The result is never null.
    Node* Child(std::string_view childName) {
        for (auto& c : children)
            if (c->name == childName) return c.get();
        children.push_back(std::make_unique<Node>());
        children.back()->name = std::string(childName);
        return children.back().get();
    }
    // Walks down the tree one name at a time and makes what is not there yet. "a/b" takes
    // Child("a"), goes on with "b", takes Child("b") and stops at the empty rest; an empty path
    // gives this node itself. Since missing parents are made too, a table row may name a deep
    // object before its panel has a row: "pnlTeam/btnRedTeam" comes in step 6 and "pnlTeam" in
    // step 18.
    Node* Path(std::string_view path) {
        Node* at = this;
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            at = at->Child(path.substr(0, slash));
            // Without a slash the last name has been taken, and the rest must be set to empty
            // here. The general form would not do: npos + 1 wraps round to 0, substr(0) would give
            // the same name again, and the loop would not end.
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return at;
    }
    void AddKind(MenuKind kind) { kinds.push_back(kind); }
    void Add(Json component) { extra.push_back(std::move(component)); }
};

// A component in the form the scene holds it: its class and, when there are any, its fields. Empty
// fields are left out, so Comp("UiButton") holds the class name and nothing more. NodeJson reads
// "class" back to find out whether a node brings its own rectangle, so the key has to be the same
// in both places.
Json Comp(std::string_view cls, Json fields = Json::object()) {
    Json c{{"class", std::string(cls)}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// Names another object by its path from the top of the scene. An object on the canvas therefore
// needs the canvas's name in front, while "MenuAudio", a top object itself, stands alone. Nothing
// is checked here: the object has to be made elsewhere under exactly this path.
Json Ref(const std::string& path) {
    return Json{{"ref", path}};
}

Json Rgba(Color c) {
    return Json::array({c.r, c.g, c.b, c.a});
}

// The opacity of 0.96 lets 4 % of what lies underneath show through a panel.
const Color kPanel{0.07f, 0.09f, 0.14f, 0.96f};
const Color kButton{0.85f, 0.45f, 0.1f, 1};
const Color kSecondButton{0.2f, 0.42f, 0.7f, 1};
const Color kField{0.16f, 0.2f, 0.28f, 1};
// A trophy card's size in canvas units.
const Vector2 kTrophyCard{300, 380};

// A button's label from its name: "btnSurvival" reads "Survival".
std::string Caption(std::string_view name) {
    // The keys are bare names without their panel, so a "btnBack" reads the same wherever it lies.
    // The texts are fixed: the 30 in the label of the map button is typed here and does not follow
    // a price set elsewhere. Two names may share one text, as the two sets of arrows do.
    static const std::map<std::string_view, std::string_view> words = {
        {"btnSurvival", "Survival"},
        {"btnPlay", "Play survival"},
        {"btnMultiplayer", "Multiplayer"},
        {"btnShop", "Shop"},
        {"btnOptions", "Options"},
        {"btnProfile", "Profile"},
        {"btnLeaderboard", "Leaderboard"},
        {"btnTrophyRoom", "Trophy room"},
        {"btnAchievements", "Achievements"},
        {"btnWatch", "Watch video"},
        {"btnClaim", "Claim"},
        {"btnWeapons", "Weapons"},
        {"btnMaps", "Maps"},
        {"btnExploration", "Exploration"},
        {"btnKills", "Kills"},
        {"btnOther", "Other"},
        {"btnOurGames", "Our games"},
        {"btnFBProfile", "Social"},
        {"btnBack", "Back"},
        {"btnStart", "Start"},
        {"btnPlus", "+"},
        {"btnMinus", "-"},
        {"btnSlideLeft", "<"},
        {"btnSlideRight", ">"},
        {"btnAds", "Ads"},
        {"btnClose", "X"},
        {"btnAdsControl", "Ads control"},
        {"btnThermalZui", "Thermal vision"},
        {"btnNightVisionZui", "Night vision"},
        {"btnRate", "Rate"},
        {"btnRateLater", "Later"},
        {"btnRateNever", "Never"},
        {"btnLogin", "Confirm"},
        {"btnBackProfile", "Back"},
        {"btnLevaStrelica", "<"},
        {"btnDesnaStrelica", ">"},
        {"btnRefresh", "Refresh"},
        {"btnQuickMatch", "Quick match"},
        {"btnRandomMap", "Random map"},
        {"btnBuyMap", "Buy map (30)"},
        {"btnPasswordGames", "Password games"},
        {"btnTeamfight", "Team match"},
        {"btnDeathmatch", "Deathmatch"},
        {"btnSearch", "Search"},
        {"btnCreate", "Create"},
        {"btnNeutralTeam", "No team"},
        {"btnRedTeam", "Red team"},
        {"btnBlueTeam", "Blue team"},
        {"btnCreateGameG", "Create game"},
        {"btnCreateGameL", "Create game"},
        {"btnBackToLocal", "Password games"},
        {"btnBackOurGames", "Back"},
        {"btnBackToOurGames", "Back"},
        {"btnGoToLink", "Visit Store"},
        {"btnMasterNotifications", "Notifications"},
        {"btnCloseNotificationsWindow", "X"},
        {"btnMasterNotificationLink", "Open"},
        {"btnPopupNotificationLink", "Open"},
        // A side-bar entry shows its notification's title in its own text.
        {"btnPrefabMasterNotification", ""},
        {"btnYesOpenBeforeTime", "Yes"},
        {"btnNoOpenBeforeTime", "No"},
    };
    if (auto it = words.find(name); it != words.end()) return std::string(it->second);
    // A name that is not listed loses its "btn", so "btnHelp" would read "Help"; a name without
    // that prefix is used as it stands. A new button thus has a label before it gets an entry
    // above. A name listed with an empty text has already returned and does not come here.
    std::string_view rest = name.starts_with("btn") ? name.substr(3) : name;
    return std::string(rest);
}

// Takes the pointer unless the caller says otherwise. Text laid over a button passes false, so
// that the letters do not claim a press meant for the button behind them. An empty text gives a
// label that has its size and colour but no words yet.
Json TextComp(std::string text, int fontSize, Color color = Color::White, bool takesPointer = true) {
    return Comp(
        "UiText",
        {{"text", std::move(text)}, {"fontSize", fontSize}, {"color", Rgba(color)}, {"takesPointer", takesPointer}});
}

// With a size difference of zero the rectangle is exactly the area between its two anchors and
// follows its parent's size. Fractions below 0 or above 1 reach outside the parent: the caption of
// the enemy box uses 1.05 to 1.45 to stand above the box, and the captions of the volume sliders
// start at -0.45 to stand to their left.
Json StretchRect(Place p) {
    return Comp("UiRect", {{"anchorMin", {p.x0, p.y0}}, {"anchorMax", {p.x1, p.y1}}, {"sizeDelta", {0, 0}}});
}

// With both anchors on one point there is nothing to stretch between, so the size is the object's
// own and the position counts from that point. The viewport of a map list made this way stays 420
// by 300 whatever its parent measures.
Json FixedRect(Vector2 anchor, Vector2 position, Vector2 size) {
    return Comp("UiRect", {{"anchorMin", {anchor.x, anchor.y}},
                           {"anchorMax", {anchor.x, anchor.y}},
                           {"anchoredPosition", {position.x, position.y}},
                           {"sizeDelta", {size.x, size.y}}});
}

// A placed rectangle, or the default: covering panels stretch over their parent; everything else
// is stacked down its parent, row by row.
Json RectFor(const std::string& path, std::string_view name, int index, int count) {
    // A listed place is looked up before the covering rule, and the order matters:
    // "pnlGNotification" and "pnlDisplayAchievements" pass Covers as well and would fill the
    // screen if that were asked first.
    auto& places = Places();
    if (auto it = places.find(path); it != places.end()) return StretchRect(it->second);
    if (Covers(path)) return StretchRect({0, 0, 1, 1});
    // The rows share 90 % of the height. There are at least six, so a panel with few children does
    // not get huge ones: three children give h = 0.9 / 6 = 0.15, ten give 0.09. Index and count
    // include siblings that have a listed place, so the row such a sibling would have had stays
    // free.
    const float rows = static_cast<float>(std::max(count, 6));
    const float h = 0.9f / rows;
    // The first row starts at 0.95 and each next one lies h lower, with a tenth of h left free as
    // a gap. With h = 0.15, index 0 spans 0.815 to 0.95 and index 1 spans 0.665 to 0.8. The last
    // of ten rows, with h = 0.09, starts at 0.14 and ends at 0.059, still inside the parent.
    const float top = 0.95f - h * static_cast<float>(index);
    (void)name;
    return StretchRect({0.1f, top - h * 0.9f, 0.9f, top});
}

// The components of a node from its kinds.
void KindComponents(const Node& node, const std::string& path, Json& out) {
    // Sorting brings equal kinds side by side, which unique needs to drop the repeats. Without
    // that, a button named by both tables would get two images and two "UiButton" components.
    // Sorting also means that components come out in the order in which MenuKind declares its
    // values, not in the order of the table rows.
    std::vector<MenuKind> kinds = node.kinds;
    std::sort(kinds.begin(), kinds.end());
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    for (MenuKind kind : kinds) {
        switch (kind) {
            // These kinds say what a field refers to, not what the object draws, so they add
            // nothing here. Such an object still gets a rectangle from NodeJson, and the panel
            // colour where it covers.
            case K::Object:
            case K::Node:
            case K::Template:
            case K::Component:
            case K::Step: break;
            case K::Button:
                // A find result of 0 means that the path begins with "pnlMainMenu/btn". So
                // "pnlMainMenu/btnShop" turns blue, while the three excluded play buttons keep the
                // orange. Buttons deeper down, such as "pnlMainMenu/pnlReward/btnClaim", and those
                // of the other panels do not match the beginning and stay orange as well.
                out.push_back(Comp("UiImage", {{"color", Rgba(path.find("pnlMainMenu/btn") == 0 &&
                                                                      path.find("btnSurvival") == std::string::npos &&
                                                                      path.find("btnPlay") == std::string::npos &&
                                                                      path.find("btnMultiplayer") == std::string::npos
                                                                  ? kSecondButton
                                                                  : kButton)}}));
                // The call list stays null for a button that has no row in the button table, such
                // as "btnRate". The field is then left out instead of being written as null.
                out.push_back(node.onClick.is_null() ? Comp("UiButton")
                                                     : Comp("UiButton", {{"onClick", node.onClick}}));
                break;
            case K::Text: out.push_back(TextComp("", 28)); break;
            case K::Image: out.push_back(Comp("UiImage")); break;
            case K::RawImage: out.push_back(Comp("UiRawImage")); break;
            case K::Slider: out.push_back(Comp("UiSlider")); break;
            case K::Toggle:
                // The image is the empty box, and the mark in it is a child of its own. The
                // reference below names a "Checkmark" that AddWidgetParts makes, so that step has
                // to run before the tree is written, or the toggle would refer to an object that
                // does not exist.
                out.push_back(Comp("UiImage", {{"color", Rgba(kField)}}));
                if (node.onValueChanged.is_null())
                    out.push_back(Comp("UiToggle", {{"graphic", Ref("DF2Canvas/" + path + "/Checkmark")}}));
                else
                    out.push_back(Comp("UiToggle", {{"graphic", Ref("DF2Canvas/" + path + "/Checkmark")},
                                                    {"onValueChanged", node.onValueChanged}}));
                break;
            case K::InputField:
                out.push_back(Comp("UiImage", {{"color", Rgba(kField)}}));
                // As with the toggle, the "Text" child comes from AddWidgetParts. References count
                // from the scene's top, and the canvas name is typed out here, so it has to agree
                // with the name MakeMenuCanvas gives the root.
                out.push_back(Comp("UiInputField", {{"textComponent", Ref("DF2Canvas/" + path + "/Text")}}));
                break;
            case K::TweenPair:
                // A pair row gives one object two field names, as "twnRateContainerIn" and
                // "twnRateContainerOut" do, and so one kind brings two tweens. Both are written
                // without settings of their own.
                out.push_back(Comp("OrvTween"));
                out.push_back(Comp("OrvTween"));
                break;
            case K::Snap:
                // Up and down movement is off, so the list scrolls sideways.
                out.push_back(Comp("UiScrollView", {{"vertical", false}}));
                out.push_back(Comp("ScrollRectSnap"));
                break;
        }
    }
}

// The children a widget draws with: a button's label, a box's text, a check mark.
void AddWidgetParts(Node& node) {
    for (MenuKind kind : node.kinds) {
        // The check on the caption keeps a second Button entry from adding a second label.
        // "pnlMainMenu/btnShop" has two entries: the first sets the caption to "Shop", and the
        // second then finds it filled.
        if (kind == K::Button && node.caption.empty()) {
            node.caption = Caption(node.name);
            Node* label = node.Child("Label");
            label->Add(StretchRect({0, 0, 1, 1}));
            label->Add(TextComp(node.caption, 30, Color::White, false));
        } else if (kind == K::InputField) {
            // The name "Text" is part of the reference that KindComponents writes for the box, so
            // the two have to change together. The text keeps 5 % of the width free on either side
            // and leaves the pointer to the box behind it.
            Node* text = node.Child("Text");
            text->Add(StretchRect({0.05f, 0, 0.95f, 1}));
            text->Add(TextComp("", 30, Color::White, false));
        } else if (kind == K::Toggle) {
            // The mark covers the middle 60 % of the box in both directions, from 0.2 to 0.8. It
            // does not take the pointer, so a press on the mark is still a press on the box.
            Node* mark = node.Child("Checkmark");
            mark->Add(StretchRect({0.2f, 0.2f, 0.8f, 0.8f}));
            mark->Add(Comp("UiImage", {{"color", Rgba(kButton)}, {"takesPointer", false}}));
        }
    }
    // Runs after the node's own parts are made, so it visits them too; they have no kinds and get
    // nothing more. One call on the root thus reaches buttons and boxes at any depth, provided
    // that their kinds were added before. Widgets added as plain components, such as the buttons
    // of the promoted games, have no kind and bring their own label.
    for (auto& c : node.children) AddWidgetParts(*c);
}

// Writes one object and, by recursion, what lies below it. The path starts below the canvas, as
// the place list and the hidden list expect: the root has the empty path and its children have
// just their names. Index and count tell where the node stands among its siblings and how many
// there are, which RectFor needs for the stacked layout.
Json NodeJson(const Node& node, const std::string& path, int index, int count) {
    // An object made from a template is written as its name and a pointer to the template.
    // Components and children of the node are left out, because the template brings its own. The
    // table rows for the chest's prize panel and card still make nodes, so that one field can
    // start from another, but those nodes end here.
    if (!node.source.empty()) {
        Json out{{"name", node.name}, {"template", node.source}};
        if (!node.active || StartsHidden(path)) out["active"] = false;
        return out;
    }
    Json components = Json::array();
    // A rectangle among the node's own components wins over the computed one. Without this check
    // the viewport of a map list, for example, would carry two rectangles, its fixed one and a
    // stacked one.
    bool hasRect = false;
    for (const auto& c : node.extra)
        if (c.value("class", "") == "UiRect") hasRect = true;
    if (!hasRect) components.push_back(RectFor(path, node.name, index, count));
    // The colour goes in before the node's own components. The particles and the front picture
    // cover the screen too but are left out, as the nearly opaque colour would lie over the
    // background. "Background" does get the colour here, but MakeMenuCanvas replaces that object's
    // components afterwards.
    if (Covers(path) && path != "Particles" && path != "BackgroundFront")
        components.push_back(Comp("UiImage", {{"color", Rgba(kPanel)}}));
    KindComponents(node, path, components);
    for (const auto& c : node.extra) components.push_back(c);
    Json children = Json::array();
    int i = 0;
    const int n = static_cast<int>(node.children.size());
    // The index counts each child, whether it has a listed place or not. Adding a child or moving
    // one therefore shifts the default rows of the siblings behind it, and a seventh child begins
    // to make the rows lower.
    for (const auto& child : node.children) {
        const std::string childPath = path.empty() ? child->name : path + "/" + child->name;
        children.push_back(NodeJson(*child, childPath, i++, n));
    }
    Json out{{"name", node.name}, {"components", std::move(components)}};
    // Two things can hide an object: the flag set while the tree was built, and the list of paths.
    // Active is the default and is not written, so the key appears just for hidden objects.
    if (!node.active || StartsHidden(path)) out["active"] = false;
    if (!children.empty()) out["children"] = std::move(children);
    return out;
}

// A map list: "TablesContainer/TablesSmallContainer/<list>", one card per map of this game. The
// viewport (the list's parent) snaps to the card on its centre mark; the list slides card by card.
void AddMapList(Node& panel, std::string_view list, const std::string& panelPath, const DataContainer& content) {
    // The viewport is exactly one card in size, so one map shows at a time. The list's width, the
    // grid's cells and the centre mark are all worked out from these two numbers and follow when
    // they change.
    constexpr float kCardWidth = 420, kCardHeight = 300;
    // The table rows for the two map lists have already made these objects, and Child finds them
    // again. The names here and the list name passed in must therefore match the paths in the
    // table; with another spelling the cards would end up in a second list that no field refers
    // to.
    Node* container = panel.Child("TablesContainer");
    Node* viewport = container->Child("TablesSmallContainer");
    // Starts with the canvas name, unlike the paths used on the tree, because it goes into
    // references, and those count from the scene's top.
    const std::string viewportPath = panelPath + "/TablesContainer/TablesSmallContainer";
    viewport->Add(FixedRect({0.5f, 0.5f}, {0, 0}, {kCardWidth, kCardHeight}));
    viewport->Add(Comp("UiMask"));
    viewport->Add(Comp("UiScrollView", {{"content", Ref(viewportPath + "/" + std::string(list))},
                                        {"vertical", false},
                                        {"movementType", 0},
                                        {"inertia", false}}));
    viewport->Add(Comp("ScrollRectSnap", {{"holder", Ref(viewportPath + "/" + std::string(list))},
                                          {"centerOfTheScreen", Ref(viewportPath + "/Center")}}));
    Node* cards = viewport->Child(list);
    const auto& maps = content.allMapsForGame.MapsForGame();
    // Fixed to the viewport's left edge, as high as the viewport and as wide as its cards side by
    // side: five maps would give 5 * 420 = 2100 units. Without maps the width is 0 and the list
    // stays empty.
    cards->Add(Comp("UiRect", {{"anchorMin", {0, 0}},
                               {"anchorMax", {0, 1}},
                               {"pivot", {0, 0.5f}},
                               {"sizeDelta", {kCardWidth * static_cast<float>(maps.size()), 0}}}));
    cards->Add(
        Comp("UiGridLayout", {{"cellSize", {kCardWidth, kCardHeight}}, {"constraint", 2}, {"constraintCount", 1}}));
    cards->Add(Comp("SimpleSlideshow"));
    for (const Map& map : maps) {
        // The map's name serves as the name of the card's object. Maps need distinct names for
        // this, since Child would give two maps of one name the same card and add the parts to it
        // twice.
        Node* card = cards->Child(map.Name());
        card->Add(Comp("UiRect"));
        card->Add(Comp("UiImage", {{"color", Rgba(kField)}}));
        Node* picture = card->Child("imgMap");
        picture->Add(StretchRect({0.05f, 0.25f, 0.95f, 0.95f}));
        picture->Add(Comp("UiRawImage", {{"takesPointer", false}}));
        Node* name = card->Child("lblName");
        name->Add(StretchRect({0.05f, 0.05f, 0.95f, 0.22f}));
        name->Add(TextComp(map.Name(), 30, Color::White, false));
        for (std::string_view label : {N::kCardSize, N::kCardEnvironment}) {
            Node* l = card->Child(label);
            // Two lines of text over the upper left part of the picture: the size from 0.8 to 0.9
            // of the card's height and the environment right below it from 0.7 to 0.8. Both are
            // made empty.
            l->Add(
                StretchRect({0.05f, label == N::kCardSize ? 0.8f : 0.7f, 0.6f, label == N::kCardSize ? 0.9f : 0.8f}));
            l->Add(TextComp("", 22, Color::White, false));
        }
        // The padlock buys its own card's map.
        Node* locked = card->Child(N::kCardLocked);
        // Made after the picture and the labels, so it draws over them, and its black at 60 %
        // opacity darkens the card. It fills the card completely, so while it shows, a press
        // anywhere on the card lands on its button.
        locked->Add(StretchRect({0, 0, 1, 1}));
        locked->Add(Comp("UiImage", {{"color", Rgba(Color{0, 0, 0, 0.6f})}}));
        // Unlike the calls in the button table, this one carries an argument, the map's name,
        // which tells the method whose card was pressed. The target and the component have to name
        // the object and the class that MakeMenuScene gives the manager.
        locked->Add(Comp("UiButton", {{"onClick", Json::array({Json{{"target", Ref(std::string(N::kManagerObject))},
                                                                    {"component", std::string(N::kManagerClass)},
                                                                    {"method", "BuyMap"},
                                                                    {"args", Json::array({map.Name()})}}})}}));
        Node* padlock = locked->Child("lblLocked");
        padlock->Add(StretchRect({0.1f, 0.4f, 0.9f, 0.6f}));
        padlock->Add(TextComp("Locked", 34, Color{1, 0.8f, 0.2f, 1}, false));
    }
    Node* mark = viewport->Child("Center");
    // Half a card from the viewport's left edge, 420 * 0.5 = 210, at half its height. As the
    // viewport is one card wide, this is its centre, and a card whose middle rests on the mark
    // fills the view.
    mark->Add(FixedRect({0, 0.5f}, {kCardWidth * 0.5f, 0}, {4, 4}));
}

// The makers' other games, one item each under "GamesScroller" (a fixed width the manager lays
// the items out in), in a scrolling container. Each item is a button with its picture first and
// the game's name below it; the manager sizes and places them.
constexpr PromotedGame kPromotedGames[] = {
    {"RaptorRush", "Raptor Rush", "Outrun a pack of raptors across the jungle in this endless runner.", "1100000001",
     "org.grell.raptorrush"},
    {"TundraTracks", "Tundra Tracks", "Follow the mammoth herds over the ice and photograph every one of them.",
     "1100000002", "org.grell.tundratracks"},
    {"SwampSiege", "Swamp Siege", "Hold the river fort against the swamp's creatures, night after night.", "",
     "org.grell.swampsiege"},
    {"CanyonRacer", "Canyon Racer", "Race buggies down the red canyons and jump the gaps.", "1100000004", ""},
    {"StarMiners", "Star Miners", "Dig for crystals on asteroids and build the biggest mining fleet.", "1100000005",
     "org.grell.starminers"},
    {"DeepReef", "Deep Reef", "Dive the reef, meet its fish and find the sunken ships.", "1100000006",
     "org.grell.deepreef"},
};

// Sets the width of the grid and also its first height, which comes to 2 * 1000 / 5 = 400.
constexpr float kOurGamesGridWidth = 1000;

void AddPromotedGames(Node& page) {
    Node* container = page.Child("GamesScrollerContainer");
    container->Add(StretchRect({0.1f, 0.08f, 0.9f, 0.76f}));
    // Sideways scrolling is off, since the grid keeps its fixed width. The reference spells out
    // the page and the container, so a new name for either has to be entered here too.
    container->Add(Comp("UiScrollView", {{"content", Ref("DF2Canvas/pnlOurGames/GamesScrollerContainer/" +
                                                         std::string(N::kGamesScroller))},
                                         {"horizontal", false},
                                         {"movementType", 2}}));
    Node* grid = container->Child(N::kGamesScroller);
    // Hung from the middle of the container's top edge, with the pivot at the grid's own top. When
    // the height changes, the lower edge moves and the first row stays where it is.
    grid->Add(Comp("UiRect", {{"anchorMin", {0.5f, 1}},
                              {"anchorMax", {0.5f, 1}},
                              {"pivot", {0.5f, 1}},
                              {"anchoredPosition", {0, 0}},
                              {"sizeDelta", {kOurGamesGridWidth, 2 * kOurGamesGridWidth / 5}}}));
    Json scaler = Comp("GridChildrenScaler");
    // This switch stands beside "class" and not among the fields: it turns off the component as a
    // whole, so it has to be set on the finished component and cannot go through Comp.
    scaler["enabled"] = false;
    grid->Add(scaler);
    for (const PromotedGame& game : kPromotedGames) {
        Node* item = grid->Child(game.object);
        // A starting rectangle in the parent's top left corner, used for the item and again for
        // its picture. The 100 by 100 is provisional and does not depend on the number of games.
        const Json corner{{"anchorMin", {0, 1}}, {"anchorMax", {0, 1}}, {"pivot", {0, 1}}, {"sizeDelta", {100, 100}}};
        item->Add(Comp("UiRect", corner));
        item->Add(Comp("UiImage", {{"color", Rgba(kField)}}));
        item->Add(Comp("UiButton"));
        // Keeps the game's data on its own item, so the data can be reached from the object that
        // was pressed. A store id may be empty: "SwampSiege" has none for iTunes and "CanyonRacer"
        // none for Android, and the empty text is written as it is.
        item->Add(Comp("VarnelGameBinder", {{"gameName", std::string(game.name)},
                                            {"gameDescription", std::string(game.description)},
                                            {"iTunesStore", std::string(game.appleId)},
                                            {"androidBundleStore", std::string(game.androidId)},
                                            {"image", PromotedGamePicture(game)},
                                            {"visible", true}}));
        // The order of these two children matters: the label is made second and so draws over the
        // lower part of the picture.
        Node* picture = item->Child("Picture");
        picture->Add(Comp("UiRect", corner));
        picture->Add(Comp("UiRawImage", {{"texture", PromotedGamePicture(game)}, {"takesPointer", false}}));
        Node* name = item->Child("Label");
        name->Add(StretchRect({0.04f, 0.02f, 0.96f, 0.22f}));
        name->Add(TextComp(std::string(game.name), 22, Color::White, false));
    }
}

}  // namespace

// A view of the fixed table. It stays valid for the life of the program, and the caller has
// nothing to free.
std::span<const PromotedGame> PromotedGames() {
    return kPromotedGames;
}

// The one rule for a picture's name. The item's data, its image and the key in the media list are
// all formed here, so they agree even when the folder changes.
std::string PromotedGamePicture(const PromotedGame& game) {
    return std::string(N::kOurGamesFolder) + std::string(game.object);
}

// Declares a picture of 256 by 256 for each promoted game, under the same name its item uses. The
// names are keys of one object, so two games with the same object name would share an entry.
Json OurGamesMedia() {
    Json sprites = Json::object();
    for (const PromotedGame& game : kPromotedGames)
        sprites[PromotedGamePicture(game)] = Json{{"width", 256}, {"height", 256}};
    return Json{{"sprites", std::move(sprites)}};
}

// The rows come in binding order, and several may share a step number. A row that starts from
// another field stands below that field's own row. MakeMenuCanvas depends on this, so a new row
// has to go beneath its parent's.
std::span<const MenuEntry> MenuBindingTable() {
    return kTable;
}

// Searches from the top, and the first match wins, which matters for a field listed in two steps,
// such as "allCoinsFromMain". Either name of a pair leads to the same row. The pointer goes into
// the fixed table and stays valid; an unknown field gives null, which the caller has to test for.
const MenuEntry* FindMenuEntry(std::string_view field) {
    // The second name is compared just where a row has one. Without that test, a search for an
    // empty name would match the first row that has no second name.
    for (const MenuEntry& e : kTable)
        if (e.field == field || (!e.field2.empty() && e.field2 == field)) return &e;
    return nullptr;
}

// The paths in these rows start below the canvas, without its name, and the methods belong to the
// manager's class. MakeMenuCanvas turns each row into a button with one call and no arguments.
std::span<const MenuAction> MenuButtonActions() {
    return kActions;
}

// Works out where a field's object lies by the same rules by which MakeMenuCanvas builds it, so a
// change to one of the two switches needs the same change in the other. The result is empty for an
// unknown field and for rows without an object on the canvas: plain steps, resource templates and
// components searched for in the scene.
std::string MenuObjectPath(std::string_view field) {
    const MenuEntry* e = FindMenuEntry(field);
    if (!e) return {};
    const std::string canvas(N::kCanvas);
    switch (e->root) {
        case R::Canvas: return canvas + "/" + std::string(e->path);
        case R::Global:
            // The canvas itself has no home text. Without this line it would come out as the
            // canvas name with a slash hanging on its end.
            if (e->field == "mainpage") return canvas;
            // A home with a leading slash lies outside the canvas and already counts from the
            // scene's top, so the slash is cut and nothing put in front:
            // "/SplashScreen/Backgroundtexture" gives "SplashScreen/Backgroundtexture".
            if (e->home.starts_with("/")) return std::string(e->home.substr(1));
            return canvas + "/" + std::string(e->home);
        case R::Field: {
            // Climbs by recursion until it meets a row that needs no parent. "btnRate" asks for
            // "twnRateContainerIn", which asks for "pnlRateUs", so the result is the canvas name
            // followed by "/pnlRateUs/pnlRateContainer/btnRate". An empty parent path is passed on
            // as empty, so half a path does not come out. The chain of parents must not form a
            // ring, since nothing here would stop it.
            const std::string parent = MenuObjectPath(e->parent);
            return parent.empty() ? std::string() : parent + "/" + std::string(e->path);
        }
        case R::FirstChildOf: {
            // The name of the panel's first child is put in by hand, the same name MakeMenuCanvas
            // uses for it. "descTrophyDetails" thus ends in
            // "/pnlTrophyDetails/pnlTrophyInfo/Desc".
            const std::string parent = MenuObjectPath(e->parent);
            return parent.empty() ? std::string() : parent + "/pnlTrophyInfo/" + std::string(e->path);
        }
        default: return {};
    }
}

// The order of the work matters. The table rows come first, because later steps reach objects
// through byField. AddWidgetParts comes after the last AddKind, or a late button would have no
// label. NodeJson comes after that, since changes to the tree have no effect once it has run, and
// what remains is done on the JSON itself.
Json MakeMenuCanvas() {
    DataContainer content;
    // The content is needed here for its list of maps, from which AddMapList makes the cards.
    MakeContentAsset(content);
    Node root;
    root.name = std::string(N::kCanvas);
    // Drawn first: the background, the front picture and the particles behind the panels.
    root.Child("Background");
    // Making these objects before the table is read fixes their place at the front of the
    // children. "Background" has to stay the very first, because the end of this function reaches
    // it by index 0.
    root.Child("BackgroundFront");
    root.Child("Particles");
    // Leads from a field's name to its object, for rows and steps that start from another field.
    // The pointers do not own anything; the tree does, and they stay valid as long as root lives,
    // even when children are added or reordered. The keys are views of the table's fixed texts.
    // Fields without an object on the canvas do not get in.
    std::map<std::string_view, Node*> byField;
    for (const MenuEntry& e : kTable) {
        Node* at = nullptr;
        switch (e.root) {
            case R::Canvas: at = root.Path(e.path); break;
            // at throws std::out_of_range when the parent has no entry. A row placed above its
            // parent's row therefore stops the build here instead of putting its object in a wrong
            // place.
            case R::Field: at = byField.at(e.parent)->Path(e.path); break;
            case R::FirstChildOf: {
                Node* parent = byField.at(e.parent);
                // The back button of the trophy details comes from step 36 and this child from
                // step 39, so the child is added second and has to be moved to the front. The
                // partition is stable and leaves the other children in their order. For the two
                // further rows of the same step the child already stands first and nothing moves.
                Node* first = parent->Child("pnlTrophyInfo");
                // The details card is the panel's first child.
                std::stable_partition(parent->children.begin(), parent->children.end(),
                                      [](const std::unique_ptr<Node>& c) { return c->name == "pnlTrophyInfo"; });
                at = first->Path(e.path);
                break;
            }
            case R::Global:
                if (e.field == "mainpage") {
                    at = &root;
                } else if (!e.home.starts_with("/")) {
                    // Uses the home and not the path: in these rows the path is the bare name to
                    // search the scene for, and the home says where below the canvas the object
                    // belongs. A home with a leading slash leaves the pointer null, because the
                    // object is not on this canvas; the splash picture is built by
                    // MakeLoadingScreen.
                    at = root.Path(e.home);
                }
                break;
            default: break;
        }
        // Plain steps, resource templates, scene components and the splash picture end here. They
        // have no object on the canvas, so no later row may use them as its parent.
        if (!at) continue;
        at->AddKind(e.kind);
        byField[e.field] = at;
        // Both names of a pair lead to the same object, so a later row or step can start from
        // either.
        if (!e.field2.empty()) byField[e.field2] = at;
    }
    // The game's title, a child the start step shows with the animated texture, the UI camera.
    root.Child(N::kImgGameName)->Add(TextComp("GRELL", 64, Color{1, 0.85f, 0.3f, 1}, false));
    root.Child(N::kAnimZraci)->active = false;
    root.Child(N::kUiCamera)->Add(FixedRect({0, 0}, {0, 0}, {0, 0}));
    AddPromotedGames(*root.Path("pnlOurGames"));
    // The double-reward offer's parts.
    {
        // The offer's panel lies in a panel of the same name. The outer one is the bound field and
        // starts hidden; this inner one fills it, holds the parts and appears and disappears with
        // it.
        Node* offer = root.Path("pnlMainMenu/pnlDoublePrice/pnlDoublePrice");
        offer->Child("btnClose")->AddKind(K::Button);
        offer->Child("lblGunName")->AddKind(K::Text);
        offer->Child("lblExp")->AddKind(K::Text);
        offer->Child("imgGun")->AddKind(K::RawImage);
        offer->Child("imgCoin")->AddKind(K::Image);
    }
    // The rank's progress bar, found by name, over the whole ladder.
    Node* expBar = root.Path("pnlAchievements/pnlExpirience/" + std::string(N::kExpBar));
    // With interactable off the slider serves as a display, and the player cannot drag it.
    expBar->Add(Comp("UiSlider", {{"maxValue", 1800}, {"interactable", false}}));
    // Buttons bound in the scene.
    for (const MenuAction& action : kActions) {
        // Finds the button the table made or makes one that has no table row, such as
        // "pnlMainMenu/btnPlay". The call list below is assigned and not added to, so if two rows
        // named the same path, the later one's call alone would remain.
        Node* button = root.Path(action.path);
        button->AddKind(K::Button);
        button->onClick = Json::array({Json{{"target", Ref(std::string(N::kManagerObject))},
                                            {"component", std::string(N::kManagerClass)},
                                            {"method", std::string(action.method)}}});
    }
    // The chest strip with its prize panel and card is the shop's template.
    byField.at("pnlChest")->source = std::string(ProgressionNames::kChestStripTemplate);
    // The shop: its coin balance and label, the vision purchases and the gun list's place.
    Node* shop = byField.at("pnlShop");
    // The table's "shop" row refers to a component in the scene, so the loop above made no object
    // for it. This line puts a component of that class on the shop's panel.
    shop->Add(Comp(N::kShopClass));
    for (std::string_view coins : {std::string_view("pnlShop/lblCoins"), std::string_view("pnlMainMenu/lblCoins")}) {
        // The coin balance shows on two panels. Neither label is a bound field, so each is made
        // here by path and carries a coin component of its own.
        Node* label = root.Path(coins);
        label->AddKind(K::Text);
        label->Add(Comp(N::kCoinsControlClass));
    }
    for (std::string_view name : {"btnThermalZui", "btnNightVisionZui"})
        shop->Path("scrlPnlFunctionalityContainer/scrlPnlFunctionality/" + std::string(name))->AddKind(K::Button);
    // The options: the menu's volume sliders over the menu's sound hub.
    for (auto [path, background] : {std::pair{kOptionsMusic, true}, std::pair{kOptionsEffects, false}}) {
        // The two sliders differ in the background flag and the caption. Both refer to the sound
        // object that MakeMenuScene names "MenuAudio", so that name has to stay the same in both
        // places.
        Node* slider = root.Path(path);
        slider->AddKind(K::Slider);
        slider->Add(Comp("ControlSoundMainManu", {{"cameraAudio", Ref("MenuAudio")}, {"background", background}}));
        Node* label = slider->Child("Label");
        // The negative fractions put the caption outside the slider, to its left. For a slider
        // from 0.25 to 0.75 of its panel, which is half the panel wide, the caption runs from 0.25
        // - 0.45 * 0.5 = 0.025 to 0.25 - 0.02 * 0.5 = 0.24.
        label->Add(StretchRect({-0.45f, 0, -0.02f, 1}));
        label->Add(TextComp(background ? "Music" : "Effects", 28, Color::White, false));
    }
    root.Path(kOptionsAds)->AddKind(K::Button);
    // The message panel's and its text's tween: the panel shows itself, the text fades in.
    // (The panel's tween grows it to its own size; a position tween would take it off the screen.)
    byField.at("pnlGlobalNotification")
        ->Add(Comp("OrvTween", {{"type", 0},
                                {"transformEdit", 4},
                                {"vector3ValueStart", {0.8f, 0.8f, 1}},
                                {"vector3ValueEnd", {1, 1, 1}},
                                {"timeDuration", 0.3f}}));
    byField.at("lblGNotificationText")
        ->Add(Comp(
            "OrvTween",
            {{"type", 2}, {"timeDuration", 0.5f}, {"colorValueStart", {0, 1, 0, 0}}, {"colorValueEnd", {0, 1, 0, 1}}}));
    // The map lists of the survival and multiplayer panels.
    AddMapList(*byField.at("pnlSurvival"), "Tables", "DF2Canvas/pnlSurvival", content);
    // The list is called "TablesG" here and "Tables" on the survival panel, as in the two rows
    // that bind them.
    AddMapList(*byField.at("pnlMultiplayer"), "TablesG", "DF2Canvas/pnlMultiplayer", content);
    root.Path("pnlSurvival/pnlMaxEnemies/lblEnemies")->Add(TextComp("Enemies", 26, Color::White, false));
    // The lists the menu fills: one row under another.
    for (auto [field, cell] :
         {std::pair{"spnlLeaderboard", Vector2{800, 60}}, std::pair{"scrollPanelGlobal", Vector2{800, 60}},
          std::pair{"scrollPanelLocal", Vector2{800, 60}}, std::pair{"spnlNeutralTeam", Vector2{300, 50}},
          std::pair{"spnlRedTeam", Vector2{300, 50}}, std::pair{"spnlBlueTeam", Vector2{300, 50}},
          std::pair{"spnlAchivements", Vector2{800, 60}}})
        byField.at(field)->Add(
            Comp("UiGridLayout", {{"cellSize", {cell.x, cell.y}}, {"constraint", 1}, {"constraintCount", 1}}));
    // The trophy cards side by side, row under row.
    byField.at("trophyRoomParent")
        ->Add(Comp("UiGridLayout", {{"cellSize", {kTrophyCard.x, kTrophyCard.y}}, {"spacing", {24, 24}}}));
    // The log-in box shows the e-mail box when it is ticked.
    byField.at("cbxLogin")->onValueChanged = Json::array({Json{{"target", Ref(std::string(N::kManagerObject))},
                                                               {"component", std::string(N::kManagerClass)},
                                                               {"method", "CheckLogin"}}});
    // The main panel's dialogs draw over its buttons.
    {
        // Later children draw over earlier ones, so the three dialogs have to go to the end. The
        // partition is stable: the buttons keep their order, and so do the dialogs among
        // themselves. It has to come after the steps that add children to the main panel, since an
        // object added later would lie over an open dialog.
        auto& children = root.Path("pnlMainMenu")->children;
        std::stable_partition(children.begin(), children.end(), [](const std::unique_ptr<Node>& c) {
            return c->name != "pnlOpenChestBeforeTimer" && c->name != "pnlDoublePrice" && c->name != "pnlReward";
        });
    }
    AddWidgetParts(root);

    // The root has the empty path and counts as the only child. It gets a stacked rectangle that
    // means nothing for a canvas, but its components are replaced below. Nothing is lost by that,
    // as the root has no drawing kind and no components of its own.
    Json canvas = NodeJson(root, "", 0, 1);
    // Takes the finished JSON and not the tree, so it has to come after NodeJson.
    AddGunListToCanvas(canvas);
    // The canvas follows the screen.
    canvas["components"] = Json::array({Comp("UiRect"), Comp("UiCanvas")});
    // The whole-screen background, first and under everything.
    canvas["children"][0]["components"] =
        Json::array({StretchRect({0, 0, 1, 1}), Comp("UiImage", {{"color", Rgba(Color{0.1f, 0.13f, 0.2f, 1})}})});
    return canvas;
}

// Built straight as JSON, without the Node tree, so no default layout applies and each rectangle
// is given by hand. The references spell out the way from the scene's top: the root, the picture,
// "Guns", the gun and its part. Renaming one of these objects means changing the references to it
// too.
Json MakeLoadingScreen() {
    // The root is a canvas of its own over the menu's; it survives the load of the match scene.
    Json guns = Json::array();
    Json icons = Json::array(), names = Json::array();
    // The table's "splash" row gives this same object as its home, typed out there with a leading
    // slash, so the two have to agree.
    const std::string picture = std::string(N::kSplashRoot) + "/" + std::string(N::kSplashPicture);
    for (int i = 0; i < kSplashGuns; ++i) {
        const std::string gun = "Gun" + std::to_string(i + 1);
        // The cards stand side by side, each 0.24 wide with a gap of 0.04: the first spans 0.1 to
        // 0.34, the second 0.38 to 0.62, the third 0.66 to 0.9. A fourth would start at 0.94 and
        // run off the screen, so a larger kSplashGuns needs narrower steps here.
        const float x0 = 0.1f + 0.28f * static_cast<float>(i);
        guns.push_back(Json{
            {"name", gun},
            {"components", Json::array({StretchRect({x0, 0.12f, x0 + 0.24f, 0.42f}),
                                        Comp("UiImage", {{"color", Rgba(Color{0, 0, 0, 0.5f})}})})},
            {"children",
             Json::array(
                 {Json{{"name", "Icon"},
                       {"components", Json::array({StretchRect({0.1f, 0.3f, 0.9f, 0.95f}), Comp("UiRawImage")})}},
                  Json{{"name", "Name"},
                       {"components", Json::array({StretchRect({0.05f, 0.02f, 0.95f, 0.28f}), TextComp("", 26)})}}})}});
        // The two lists are filled in the same order, so entry i of each belongs to the same card.
        // The splash component receives them as its pictures and its names.
        icons.push_back(Ref(picture + "/Guns/" + gun + "/Icon"));
        names.push_back(Ref(picture + "/Guns/" + gun + "/Name"));
    }
    Json progress{{"name", std::string(kSplashProgress)},
                  {"components", Json::array({StretchRect({0.4f, 0.02f, 0.6f, 0.1f}), TextComp("", 40)})}};
    Json title{{"name", "lblTitle"},
               {"components", Json::array({StretchRect({0.2f, 0.45f, 0.8f, 0.55f}),
                                           TextComp("Recommended guns", 34, Color{1, 0.85f, 0.3f, 1})})}};
    Json pictureObject{
        {"name", std::string(N::kSplashPicture)},
        {"components",
         Json::array({StretchRect({0, 0, 1, 1}), Comp("UiRawImage", {{"color", Rgba(Color{0.35f, 0.38f, 0.45f, 1})}}),
                      Comp(N::kSplashClass, {{"lblProgress", Ref(picture + "/" + std::string(kSplashProgress))},
                                             {"splash", Ref(picture)},
                                             {"gunImages", icons},
                                             {"gunNames", names}})})},
        {"children",
         Json::array(
             {title,
              Json{{"name", "Guns"}, {"components", Json::array({StretchRect({0, 0, 1, 1})})}, {"children", guns}},
              progress})}};
    return Json{{"name", std::string(N::kSplashRoot)},
                {"components", Json::array({Comp("UiRect"), Comp("UiCanvas", {{"sortOrder", 10}})})},
                {"children", Json::array({pictureObject})}};
}

// Puts the scene's top objects together. The canvas refers to two of them by name: its buttons
// call the manager object, and its volume sliders use "MenuAudio". The server core carries the
// "ServerControl" component that the table's "serverCtrl" row names, and it is marked to be kept
// when another scene loads.
Json MakeMenuScene() {
    Json manager{{"name", std::string(N::kManagerObject)}, {"components", Json::array({Comp(N::kManagerClass)})}};
    Json audio{{"name", "MenuAudio"}, {"components", Json::array({Comp("AudioSource"), Comp("CameraAudioMainMenu")})}};
    Json core{{"name", std::string(N::kServerCore)},
              {"tag", "ServerCore"},
              {"keepAcrossLoads", true},
              {"components", Json::array({Comp("NetworkView", {{"viewId", 1}}), Comp("ServerControl"),
                                          Comp("PlayerDatabase"), Comp("CommunicationWindow")})}};
    return Json{{"name", "Menu"},
                {"objects", Json::array({audio, MakeMenuCanvas(), MakeLoadingScreen(), core, manager})}};
}

namespace {

// The common shape of a list row: a root with a fixed rectangle and one child per part, written in
// the given order. The 800 by 60 is also the cell size of the leaderboard, room and achievement
// lists, and the offset of -30 is half that height, measured from the parent's top edge. The extra
// components follow the rectangle; without them the row has neither a background nor a button of
// its own.
Json Row(std::string name, std::vector<std::pair<std::string, Json>> parts, Json rootExtra = Json::array()) {
    Json children = Json::array();
    for (auto& [child, components] : parts) children.push_back(Json{{"name", child}, {"components", components}});
    Json components = Json::array({FixedRect({0.5f, 1}, {0, -30}, {800, 60})});
    for (auto& c : rootExtra) components.push_back(c);
    return Json{{"name", std::move(name)}, {"components", components}, {"children", children}};
}

// A trophy card: the live view of the creature ("imgModel", whose camera looks at the model on
// "CameraAndModel/PlaceForModel") and the name on the button that opens the details.
Json TrophyCard() {
    // The card brings its own camera, placed beside the mount and set to a plain dark background.
    // The view carries both below its image, so each card has a camera and a model place of its
    // own.
    Json camera{
        {"name", "Camera"},
        {"components", Json::array({Comp("Camera", {{"orthographic", true},
                                                    {"clearFlags", 1},
                                                    {"depth", -10},
                                                    {"backgroundColor", Rgba(Color{0.1f, 0.12f, 0.16f, 1})}})})}};
    // The mount is a name and nothing else, without components or children. The template leaves it
    // empty; the model for it is a template of its own.
    Json mount{{"name", "PlaceForModel"}};
    Json view{
        {"name", "imgModel"},
        {"components",
         Json::array({StretchRect({0.05f, 0.22f, 0.95f, 0.96f}), Comp("UiRawImage", {{"takesPointer", false}})})},
        {"children", Json::array({Json{{"name", "CameraAndModel"}, {"children", Json::array({camera, mount})}}})}};
    // The name fills the button it lies on and leaves the pointer to it, so a press on the letters
    // opens the details as well.
    Json name{{"name", "txtDinoName"},
              {"components", Json::array({StretchRect({0, 0, 1, 1}), TextComp("", 28, Color::White, false)})}};
    Json info{{"name", "imageDinoInfo"},
              {"components", Json::array({StretchRect({0.05f, 0.03f, 0.95f, 0.19f}),
                                          Comp("UiImage", {{"color", Rgba(kButton)}}), Comp("UiButton")})},
              {"children", Json::array({name})}};
    // Placed from the parent's top left corner by half its own size, 300 / 2 = 150 to the right
    // and 380 / 2 = 190 down. The grid in the trophy room takes its cell size from the same
    // constant, so card and cell change together. The card has a button of its own besides the one
    // that carries the name.
    return Json{{"name", "DinoModel"},
                {"components", Json::array({FixedRect({0, 1}, {kTrophyCard.x / 2, -kTrophyCard.y / 2}, kTrophyCard),
                                            Comp("UiImage", {{"color", Rgba(kField)}}), Comp("UiButton")})},
                {"children", Json::array({view, info})}};
}

// A creature's model in the menu: its body without the match's parts.
Json CreatureModel(const CharacterData& creature) {
    // Named by the prefab path, the same text that MenuTemplates puts behind the characters'
    // folder to form the template's key. The renderer is written without fields, so neither a mesh
    // nor a material is chosen here.
    return Json{{"name", creature.PrefabPath()},
                {"children",
                 Json::array({Json{{"name", "Avatar"}, {"components", Json::array({Comp("SkinnedMeshRenderer")})}}})}};
}

}  // namespace

std::span<const std::pair<std::string, Json>> MenuTemplates() {
    // Built once by the lambda, on the first call; the language makes sure that two threads do not
    // both build it. The returned span looks into this vector, which is not changed afterwards and
    // lives until the program ends. Each entry pairs a resource path with the object to be made
    // from it.
    static const std::vector<std::pair<std::string, Json>> templates = [] {
        std::vector<std::pair<std::string, Json>> out;
        // The name takes 0 to 0.7 of the row's width and the score 0.7 to 1, so the two meet
        // without overlapping. On the 800 wide row that is 560 and 240 units.
        out.emplace_back(
            N::kLeaderboardRow,
            Row("lblPlayerLeaderboardZui",
                {{"name", Json::array({StretchRect({0, 0, 0.7f, 1}), TextComp("", 28, Color::White, false)})},
                 {"score", Json::array({StretchRect({0.7f, 0, 1, 1}), TextComp("", 28, Color::White, false)})}}));
        // From left to right: the picture up to 0.12, the name above the description from 0.14 to
        // 0.6, the progress bar from 0.62 to 0.88 and the counter from 0.9 to the edge. On the 800
        // wide row the picture is 0.12 * 800 = 96 units wide. A longer name has to stay left of
        // 0.62 or it would run into the bar.
        out.emplace_back(N::kAchievementRow,
                         Row("AchivementPrefabZui",
                             {{"AchivementPicture", Json::array({StretchRect({0, 0, 0.12f, 1}), Comp("UiRawImage")})},
                              {"lblName", Json::array({StretchRect({0.14f, 0.5f, 0.6f, 1}), TextComp("", 26)})},
                              {"lblDescription", Json::array({StretchRect({0.14f, 0, 0.6f, 0.5f}), TextComp("", 20)})},
                              {"Progress", Json::array({StretchRect({0.62f, 0.3f, 0.88f, 0.7f}), Comp("UiSlider")})},
                              {"lblCounter", Json::array({StretchRect({0.9f, 0, 1, 1}), TextComp("", 24)})}}));
        out.emplace_back(
            N::kAchievementCategoryButton,
            Row("AchivementsBtnPrefab", {{"Label", Json::array({StretchRect({0, 0, 1, 1}), TextComp("", 26)})}},
                Json::array({Comp("UiImage"), Comp("UiButton")})));
        // A found password game: pressed, it is joined.
        out.emplace_back(
            N::kRoomRow,
            Row("lblOneRoom",
                {{"Text", Json::array({StretchRect({0, 0, 1, 1}), TextComp("", 26, Color::White, false)})}},
                Json::array({Comp("UiImage", {{"color", Rgba(kField)}}), Comp("UiButton")})));
        // Looks like the room row but has no button, and neither the background nor the text takes
        // the pointer, so the label does not answer to a press.
        out.emplace_back(
            N::kPlayerLabel,
            Row("lblPNZui", {{"Text", Json::array({StretchRect({0, 0, 1, 1}), TextComp("", 26, Color::White, false)})}},
                Json::array({Comp("UiImage", {{"color", Rgba(kField)}, {"takesPointer", false}})})));
        // The profile's avatar without character mode: one skinned mesh taking the skins.
        out.emplace_back(
            N::kAvatarTemplate,
            Json{{"name", "Zombie1"},
                 {"components", Json::array({Comp("AvatarCustomSkin", {{"avatarMesh", Json::array({Ref("Body")})}})})},
                 {"children",
                  Json::array({Json{{"name", "Body"}, {"components", Json::array({Comp("SkinnedMeshRenderer")})}}})}});
        out.emplace_back(N::kTrophyModel, TrophyCard());
        // The creatures' models the trophy cards show (placeholders with the creature's name).
        DataContainer content;
        // The content has to be filled first, because the characters are made from it. Both are
        // local to the lambda, which is enough: CreatureModel puts what it needs into the JSON,
        // and nothing in the result points back to them.
        MakeContentAsset(content);
        Characters characters;
        MakeCharactersAsset(content, characters);
        // A null creature is skipped, and so is one without a prefab path. With an empty path the
        // key would be the bare folder, which leaves no file name for WriteMenuContent.
        for (const CharacterPtr& creature : characters.allMonsters)
            if (creature && !creature->PrefabPath().empty())
                out.emplace_back(std::string(N::kCharactersFolder) + creature->PrefabPath(), CreatureModel(*creature));
        return out;
    }();
    return templates;
}

// Writes the scene, its binary copy, the templates and the media list, in that order. The first
// step that fails ends the work and its status goes back to the caller; files written before it
// stay on disk, so after a failure the two folders can hold a mix of new and old content.
Status WriteMenuContent(const std::filesystem::path& scenesDir, const std::filesystem::path& resourcesDir) {
    // The start-up reads the menu scene from its binary copy.
    const std::filesystem::path scene = scenesDir / kMenuSceneFile;
    if (Status s = WriteContentFile(scene, SceneText(MakeMenuScene())); !s) return s;
    // Receives the path of the file just written, so it has to come after the line above. A
    // changed scene without a new copy would leave the start-up with the previous one.
    if (Status s = WriteBinaryCopy(scene); !s) return s;
    for (const auto& [path, made] : MenuTemplates()) {
        // The template's key is its path below the resources folder, and the ending is added to
        // it: a key "Rows/Name" would become "Rows/Name.template.json" there.
        const std::filesystem::path file = resourcesDir / (std::string(path) + ".template.json");
        if (Status s = WriteContentFile(file, AssetText(made)); !s) return s;
    }
    // The status of this last write is the result of the whole, so success here means that the
    // steps before it succeeded too.
    return WriteContentFile(resourcesDir / kOurGamesMediaFile, AssetText(OurGamesMedia()));
}

}  // namespace grell
