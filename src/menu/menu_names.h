/*
 * Holds the menu's shared strings and numbers as compile-time constants, so that the code that
 * registers, looks up, stores or logs a name uses the same text as the code on the other side.
 * They are grouped by use: scene objects, classes, settings keys, methods called by name, resource
 * paths, texts and limits. Some are aliases of names owned by the progression and match headers
 * and follow any change made there. The loading screen and the button binder take their object
 * names, method names, delays and gun lists from here.
 */
#pragma once
// Names of the main menu that cross subsystems or are stored: settings keys, classes, methods called
// by name, resource paths, scene objects and the texts the menu logs or shows. Callers, handlers and
// tests use these.
#include <string_view>

#include "match/match_names.h"
#include "progression/progression_names.h"

namespace grell::MenuNames {

// --- scene objects ---------------------------------------------------------------------------
inline constexpr std::string_view kCanvas = "DF2Canvas";
// `EventBinderDefaultGUI::Awake` compares the receiver's object name with this and, on a match,
// looks the manager up afresh in the scene. The class name further down has the same text but is a
// separate constant, so renaming the object does not rename the class.
inline constexpr std::string_view kManagerObject = "DfManager";
inline constexpr std::string_view kServerCore = "ServerCore";
// The loading screen: its root (a canvas of its own above the menu's), the picture carrying
// `SplashScreen`, found by a global search.
inline constexpr std::string_view kSplashRoot = "SplashScreen";
// This names the picture inside the loading screen, while the constant above names its root, which
// shares its text with the class `kSplashClass`.
inline constexpr std::string_view kSplashPicture = "Backgroundtexture";
inline constexpr std::string_view kImgGameName = "ImgGameName";
inline constexpr std::string_view kGamesScroller = "GamesScroller";
inline constexpr std::string_view kExpBar = "expBar";
inline constexpr std::string_view kAnimZraci = "animZraci";
inline constexpr std::string_view kUiCamera = "UI Camera";
// Map card children (one card per map, named like the map).
inline constexpr std::string_view kCardLocked = "pnlLocked";
// Like the lock panel above, this is a child's name within one card and not a path from the
// canvas; since each map has a card, the name is only unique below a given card.
inline constexpr std::string_view kCardSize = "lblSize";
inline constexpr std::string_view kCardEnvironment = "lblEnvironment";
// The match's game-over picture the loading screen hands its map picture to.
inline constexpr std::string_view kGameOverPicture = "Texture Sprite";

// --- classes ---------------------------------------------------------------------------------
inline constexpr std::string_view kManagerClass = "DfManager";
inline constexpr std::string_view kSplashClass = "SplashScreen";
// These four are aliases, so the progression header stays the one place where the text is set.
inline constexpr std::string_view kShopClass = ProgressionNames::kShopClass;
inline constexpr std::string_view kCoinsControlClass = ProgressionNames::kCoinsControlClass;
inline constexpr std::string_view kSetGunsModuleClass = ProgressionNames::kSetGunsModuleClass;
inline constexpr std::string_view kGunCardClass = ProgressionNames::kGunCardClass;

// --- settings keys ---------------------------------------------------------------------------
inline constexpr std::string_view kLoggedInKey = "LoggedIn";
// The text is the key itself, capitals and spelling included. Changing any letter of a stored key
// makes the value saved under the old text unreachable, so a setting would read as if it had never
// been written.
inline constexpr std::string_view kEnableAdsKey = "EnableAds";
inline constexpr std::string_view kTeamDeathKey = "TeamDeath";
inline constexpr std::string_view kAchivementPointsKey = "AchivementPoints";
inline constexpr std::string_view kAllEnemiesKillsKey = "allEnemiesKills";
inline constexpr std::string_view kPlayerNameKey = "playerName";
inline constexpr std::string_view kAdsControlKey = "AdsControlEnabled";
inline constexpr std::string_view kAvatarSkinKey = "AvatarSkin";
inline constexpr std::string_view kGunWithMostKillsKey = "GunWithMostKills";
inline constexpr std::string_view kCollectedCoinsKey = "CollectedCoins";
inline constexpr std::string_view kThermalVisionKey = "ThermalVision";
inline constexpr std::string_view kNightVisionKey = "NightVision";
inline constexpr std::string_view kRateUsKey = "rateUs";
inline constexpr std::string_view kCurrentSessionKey = "CurrentSession";
// An alias, so that the menu and the match read and write the same entry.
inline constexpr std::string_view kLastPlayedDateTimeKey = MatchNames::kLastPlayedDateTimeKey;

// --- methods called by name ------------------------------------------------------------------
inline constexpr std::string_view kGlobalNotification = "GlobalNotification";
// A method called by name is matched by its text at run time, so the compiler does not notice a
// mismatch. The text has to equal the name the method is registered under.
inline constexpr std::string_view kCheckDailyPrice = "CheckDailyPrice";
inline constexpr std::string_view kCheckDaysPlayed = "CheckDaysPlayed";
inline constexpr std::string_view kEnableMoveMaps = "EnableMoveMaps";
inline constexpr std::string_view kEnableMoveMapsSP = "EnableMoveMapsSP";
inline constexpr std::string_view kEnableMoveWeapons = "EnableMoveWeapons";
// `SplashScreen` registers its method with this constant and `StartAsync` schedules it with the
// same one, so both sides change together.
inline constexpr std::string_view kStartLevel = "StartLevel";
inline constexpr std::string_view kOpenOurGames = "OpenOurGames";
inline constexpr std::string_view kCloseOurGames = "CloseOurGames";
inline constexpr std::string_view kCloseGamesPreview = "CloseGamesPreview";
inline constexpr std::string_view kOurGamesReferences = "OurGamesReferences";
inline constexpr std::string_view kRescaleOurGamesItems = "RescaleOurGamesItems";
// A cross-promotion item's press and its preview's link, on the item's `VarnelGameBinder`.
inline constexpr std::string_view kCallMe = "CallMe";
inline constexpr std::string_view kOpenURL = "OpenURL";
inline constexpr float kArmDelay = 0.5f;

// The cross-promotion grid: square cells, this many to a row, each this much narrower than a
// fifth of the grid.
inline constexpr int kOurGamesPerRow = 5;
// For a grid 1000 units wide a cell is 1000 / 5 - 5 = 195 wide; five of them take 975 and leave 25
// for the gaps in the row.
inline constexpr float kOurGamesCellShrink = 5;

// --- resources -------------------------------------------------------------------------------
inline constexpr std::string_view kLeaderboardRow = "ZuiPrefabs/lblPlayerLeaderboardZui";
// Resource paths are written with forward slashes and without a file extension.
inline constexpr std::string_view kAchievementRow = "ZuiPrefabs/AchivementPrefabZui";
inline constexpr std::string_view kAchievementCategoryButton = "AchivementsBtnPrefab";
inline constexpr std::string_view kRoomRow = "prefabs/lblOneRoom";
inline constexpr std::string_view kPlayerLabel = "ZuiPrefabs/lblPNZui";
inline constexpr std::string_view kTrophyModel = "Trophies/Prefabs/DinoModel";
inline constexpr std::string_view kAvatarSkinsFolder = "AvatarSkins";
// The trophy room: a card's parts, its live view and the room's panels.
inline constexpr std::string_view kTrophyCardName = "imageDinoInfo/txtDinoName";
// The parent of the name text above, whose path starts with this same object name; renaming the
// object means changing both constants.
inline constexpr std::string_view kTrophyCardInfo = "imageDinoInfo";
inline constexpr std::string_view kTrophyCardImage = "imgModel";
inline constexpr std::string_view kTrophyCardCamera = "CameraAndModel/Camera";
// The mount and the camera are both children of `CameraAndModel`, so the two paths have to keep
// the same first part.
inline constexpr std::string_view kTrophyCardMount = "CameraAndModel/PlaceForModel";
inline constexpr std::string_view kTrophyDetailsPanel = "pnlTrophyDetails";
inline constexpr int kTrophyPoolSize = 10;
inline constexpr int kTrophyViewSize = 1024;
inline constexpr int kTrophyViewDepthBits = 24;
inline constexpr float kTrophyMountYaw = 164.3f;
inline constexpr std::string_view kEmptyTrophyRoom = "You have not collected any trophies, your trophy room is empty.";
// Ends in a slash, so a name can be appended directly; `kAvatarSkinsFolder` above has none and
// needs a separator before a name.
inline constexpr std::string_view kCharactersFolder = "Characters/";
inline constexpr std::string_view kParticlesFolder = "Particles/";
inline constexpr std::string_view kVarnelGamesSprite = "btn_varnelgames";
inline constexpr std::string_view kQuorelSprite = "btn_quorels";
// The pictures of the promoted games.
inline constexpr std::string_view kOurGamesFolder = "OurGames/";

// --- texts -----------------------------------------------------------------------------------
inline constexpr std::string_view kChestOn = "chest treba da je ukljucen";
// Serbian for "the chest should be switched off", the counterpart of the text above, which says it
// should be switched on.
inline constexpr std::string_view kChestOff = "chest treba da je iskljucen";
inline constexpr std::string_view kParticlePathMissing = "Particle prefab path is missing!!!";
// Serbian for "mName is empty". The trailing space matters because `EventBinderDefaultGUI::Awake`
// appends the button object's name straight after it.
inline constexpr std::string_view kEmptyMethodName = "mName je prazan ";
// Partly Serbian: "found img name".
inline constexpr std::string_view kFoundImgName = "nasao img name";
// Serbian for "path". `CallAdsController::Awake` appends the folder with nothing between, so a
// folder "/game" is logged as "put/game".
inline constexpr std::string_view kAdsDataPath = "put";
inline constexpr std::string_view kLockedMap = "You need to unlock this map";
inline constexpr std::string_view kCheatGold = "Adding 999999 gold";
// The message above spells out the same amount, so the number and the text have to be changed
// together.
inline constexpr int kCheatGoldCoins = 999999;
inline constexpr std::string_view kSessionLog = "Current Session: ";
// Serbian for "local time for analytics", with a trailing space so that a value can follow.
inline constexpr std::string_view kLocalHourLog = "Lokalno vreme za analitiku ";

// The cross-promotion preview's link button.
inline constexpr std::string_view kVisitStore = "Visit Store";
inline constexpr std::string_view kIosOnly = "iOS Only";
inline constexpr std::string_view kAndroidOnly = "Android Only";
inline constexpr std::string_view kNotInWindows = "Not Available in Windows";
// Ends in a space, ready for the address to be appended.
inline constexpr std::string_view kOpeningUrl = "Opening URL: ";
inline constexpr std::string_view kGameClickLog = "GameClickHandler -------------------------- bg.Name = ";
// The second half of the message begun above: the name goes after the first part and the
// description after this one. The two leading spaces keep the name and this label apart.
inline constexpr std::string_view kGameClickDescriptionLog = "  bg.Description = ";

// The web service and the profile.
inline constexpr std::string_view kUserEmailKey = "userEmail";
// The stored text has nothing in common with the constant's name; look for saved data under the
// text on the right.
inline constexpr std::string_view kTimePlayedKey = "myHollenScore";
inline constexpr std::string_view kNoInternet = "There is no internet connection!";
inline constexpr std::string_view kNoPlayerName = "You must enter player's name!";
inline constexpr std::string_view kNoCredentials = "You must enter account credentials!";
inline constexpr std::string_view kEnterNick = "Enter your nick name!";
inline constexpr std::string_view kGoodToGo = "You are good to GO!";
// Names of this form are levels joined by colons, from the general area to the single action. This
// one and the next differ only in the last word, which gives the new state.
inline constexpr std::string_view kCompeteOn = "UI:Menu:Profile:Compete_with_others on";
inline constexpr std::string_view kCompeteOff = "UI:Menu:Profile:Compete_with_others off";
inline constexpr std::string_view kAchievementClick = "UI:Menu:Achievements:Achievement_click";
inline constexpr std::string_view kAchievementWeapon = "UI:Menu:Achievement:Achievement_weapon";
inline constexpr std::string_view kAchievementMaps = "UI:Menu:Achievement:Achievement_maps";
inline constexpr std::string_view kAchievementExplore = "UI:Menu:Achievement:Achievement_Explore";
inline constexpr std::string_view kAchievementKills = "UI:Menu:Achievement:Achievement_Kills";
inline constexpr std::string_view kAchievementOther = "UI:Menu:Achievement:Achievement_other";
inline constexpr std::string_view kOpenSmallChest = "Player:Open Small Chest";
inline constexpr std::string_view kOpenBigChest = "Player:Open Big Chest";
inline constexpr std::string_view kOpeningEarlyCosts = "Opening the chest before time runs out costs!";
inline constexpr std::string_view kOpenDoublePricePanel = "OpenDoublePricePanel";
// The "{}" is a slot in the style of `fmt::format` for the word that is doubled. A new wording has
// to keep exactly one slot, since a format call silently drops an argument that has no place; the
// coins offer below has none.
inline constexpr std::string_view kDoubleExpOffer = "Watch video and make double your {} expirience!";
inline constexpr std::string_view kDoubleCoinsOffer = "Make double of collected coins!";
inline constexpr std::string_view kCoinsSprite = "Inapp/Coins 3";
inline constexpr std::string_view kNoVideo = "There is no video to watch right now, please try again later";
inline constexpr std::string_view kFirstTimePlayingKey = "firstTimePlaying";
inline constexpr std::string_view kDaysPlayedKey = "daysPlayed";
inline constexpr std::string_view kNowPlayAdsKey = "NowPlayAds";
inline constexpr std::string_view kSetUnreadMasterNotifications = "SetUnreadMasterNotifications";
inline constexpr std::string_view kClickOnNotifications = "UI:Menu:Click on notifications";
// This and the next end in a space because the name of the promotion is meant to follow.
inline constexpr std::string_view kPromoShowed = "UI:Marketing:Promo Showed ";
inline constexpr std::string_view kPromoVisited = "UI:Marketing:Promo Visited ";
inline constexpr std::string_view kRateUsShown = "UI:Marketing:RateUs shown";
inline constexpr std::string_view kRateUsRate = "UI:Marketing:RateUs Rate";
inline constexpr std::string_view kRateUsLater = "UI:Marketing:RateUs Later";
inline constexpr std::string_view kRateUsNever = "UI:Marketing:RateUs Never";
inline constexpr std::string_view kRateNeverKey = "RateNever";
// The three store links are prefixes: the text stops at "=" or "id", so an app's id goes directly
// on the end with no separator. `PromotedGame` keeps one id for the Apple store and one shared by
// the two Android stores.
inline constexpr std::string_view kAmazonLink = "amzn://apps/android?p=";
inline constexpr std::string_view kAppStoreLink = "itms-apps://itunes.apple.com/app/id";
inline constexpr std::string_view kGooglePlayLink = "market://details?id=";
inline constexpr std::string_view kAnimateAchievementDisplay = "AnimateAchievementDisplay";
inline constexpr std::string_view kLeaderboardFromMain = "UI:Menu:Leaderboard from Main";
inline constexpr std::string_view kGoToSurvival = "Survival";
inline constexpr std::string_view kGoToMultiplayer = "Multiplayer";
inline constexpr std::string_view kAvatarTemplate = "Multiplayer/Zombie1";
// The request names the log shows (never the address: it carries the player's e-mail).
inline constexpr std::string_view kLoginLogName = "user service: login";
inline constexpr std::string_view kPlayerScoreLogName = "user service: player score";
inline constexpr std::string_view kTopTenLogName = "user service: top ten";
// The lobby and hosting.
inline constexpr std::string_view kNoInternetForMultiplayer =
    "You must be connected to internet to play with other players!";
// The same sentence as the one above without its exclamation mark. They are separate constants, so
// rewording one leaves the other as it was.
inline constexpr std::string_view kNoInternetForPublicGame =
    "You must be connected to internet to play with other players";
inline constexpr std::string_view kSearchingServers = "Searching for available servers, please try again";
inline constexpr std::string_view kEnterPassword = "You must enter password!";
inline constexpr std::string_view kPasswordPlaceholder = "Enter password";
// Differs from the placeholder above only in its first letter, so a comparison of the exact text
// tells the two apart.
inline constexpr std::string_view kPasswordPlaceholderLower = "enter password";
inline constexpr std::string_view kPasswordPlaceholderWarning = "you must enter password !";
inline constexpr std::string_view kMapUnlocked = "Map Unlocked";
inline constexpr std::string_view kNoPlayerCount = "You must to set number of players!";
// The limits are written out in the text and do not follow `kMinPlayers` and `kMaxPlayers`; change
// all three together.
inline constexpr std::string_view kPlayerCountRange = "Number of players must be in range of 2-22!";
inline constexpr std::string_view kChooseTeam = "You need to choose Team!";
inline constexpr std::string_view kNotHosted = "The game could not be started, please try again";
inline constexpr int kMapPrice = 30;
inline constexpr int kDeathmatchPlayers = 10;
// The lower limit is itself allowed, as is the upper one below: the message above gives the range
// as 2-22.
inline constexpr int kMinPlayers = 2;
inline constexpr int kMaxPlayers = 22;

// The recommended guns of the loading screen by map size (small, medium, large, extra large).
inline constexpr int kGunsForSmallMap[] = {2, 8, 9, 10, 11, 12, 13};
// The numbers are gun IDs, not positions in the gun list: `SplashScreen::HighlightedWeapons`
// compares them with each gun's `ID` and passes over those no gun has. This list equals the one
// for small maps but is separate, so either can change alone.
inline constexpr int kGunsForMediumMap[] = {2, 8, 9, 10, 11, 12, 13};
inline constexpr int kGunsForLargeMap[] = {11, 35, 46, 68, 20};
// Also serves as the fallback, because `SplashScreen::GunsForMapSize` returns this list for every
// size other than 1, 2 and 3.
inline constexpr int kGunsForExtraLargeMap[] = {54, 23, 36, 47, 21};
// Seconds the loading screen waits before the load, and after it before the hand-over.
inline constexpr float kSplashLoadDelay = 1.0f;
// Added after the load reports that it is done, so with the delay above the screen stays for at
// least 1.5 seconds plus the load time.
inline constexpr float kSplashHandOverDelay = 0.5f;
// At most this many recommended guns are drawn.
inline constexpr int kSplashPicks = 3;

}  // namespace grell::MenuNames
