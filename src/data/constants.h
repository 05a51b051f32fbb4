#pragma once
// The static settings of the whole game: fixed values (texts, prices, paths, angles) and the mode
// state (mode flags, the local player's team, the fire gate, the rank ladder, rewards, chest
// timings). Read and assign the members directly (`->` for a member call); nothing here is stored.
//
// The settable values are per engine (a host and a client in one process each have their own, see
// platform/core/engine_local.h): each engine starts with the initial values, and Reset() puts back
// those of the engine in use (tests, a fresh match in the same process). The deployment settings
// (web addresses, the server locator's account, the advertising ids) are process-wide: they start
// at built-in defaults and are replaced by LoadDeployment(); Reset() leaves them alone.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_local.h"

namespace grell {

// Game-variant family of the content asset; only the shooter exists.
enum class Gameplay : int { Shooter = 0, HideAndSeek = 1, Tag = 2 };

// "Shooter", "HideAndSeek", "Tag", or the number for a value with no member.
std::string GameplayName(Gameplay gameplay);

// One rung of the rank ladder: the rank's badge and network name, where it begins in total
// achievement points, and the title shown to the player.
struct RankStep {
    std::string_view rankName;
    int threshold = 0;  // Private has no threshold of its own: it holds below every other one, from 0
    std::string title;
};

// clang-format off
// The settable values in declaration order: (type, name, initial value).
#define GRELL_CONSTANTS_SETTABLE(X)                                                       \
    X(Gameplay, GAMEPLAY, Gameplay::Shooter)                                              \
    X(std::string, GAME_NAME, "Kelvo1")                                                   \
    X(bool, IS_SINGLE_PLAYER, false)                                                      \
    X(bool, IS_LOCAL_GAME, false)                                                         \
    X(bool, SPLASH_VIDEO_PLAYED, false)                                                   \
    X(int, LEVEL_NUMBER, 1)                                                               \
    X(bool, CHAT_START, true)                                                             \
    X(int, LEVEL_NUMBER_FROM_SCENES, 1)                                                   \
    X(int, DIFICULTY, 1)                                                                  \
    X(int, NUMBER_OF_ENEMIES, 5)                                                          \
    X(bool, PAID, true)                                                                   \
    X(bool, DEATHMACH, true)                                                              \
    X(int, GAMESTATE, 0)                                                                  \
    X(bool, CAN_SHOOT, true)                                                              \
    X(bool, AUTOMATIC_LOAD_SCENE, false)                                                  \
    X(int, REWARD_HOWMUCH_KILLS, 200)                                                     \
    X(int, TO_NEXT_LEVEL, 200)                                                            \
    X(int, TO_PRIVATE2, 5)                                                                \
    X(int, TO_SPECIALIST, 15)                                                             \
    X(int, TO_CORPORAL, 35)                                                               \
    X(int, TO_SERGEANT, 65)                                                               \
    X(int, TO_OFFICER, 130)                                                               \
    X(int, TO_LIEUTENANT, 290)                                                            \
    X(int, TO_CAPTAIN, 550)                                                               \
    X(int, TO_MAJOR, 1000)                                                                \
    X(int, TO_COLONEL, 1350)                                                              \
    X(int, TO_GENERAL, 1800)                                                              \
    X(int, REWARD_FOR_KILLS, 15)                                                          \
    X(int, REWARD_VICTORIOUS, 3)                                                          \
    X(int, REWARD_VICTORIOUS_TEAM, 1)                                                     \
    X(int, DAILY_PLAYER_PRIZE, 3)                                                         \
    X(std::string, TO_PRIVATE_STRING, "Civilian")                                         \
    X(std::string, TO_PRIVATE2_STRING, "Brave citizen")                                   \
    X(std::string, TO_SPECIALIST_STRING, "Self-defender")                                 \
    X(std::string, TO_CORPORAL_STRING, "Survivor")                                        \
    X(std::string, TO_SERGEANT_STRING, "Killer")                                          \
    X(std::string, TO_OFFICER_STRING, "Exterminator")                                     \
    X(std::string, TO_LIEUTENANT_STRING, "Lieutenant.")                                   \
    X(std::string, TO_CAPTAIN_STRING, "Executioner")                                      \
    X(std::string, TO_MAJOR_STRING, "Destroyer")                                          \
    X(std::string, TO_COLONEL_STRING, "Destructor")                                       \
    X(std::string, TO_GENERAL_STRING, "Annihilator")                                      \
    X(std::string, TO_OVERGENERAL_STRING, "General!")                                     \
    X(int, TEAM_PLAYER, 0)                                                                \
    X(std::string, sharedScreenshot, "Share a Screenshot.")                               \
    X(std::string, GAMEPLAY_NAME, "Shooter")                                              \
    X(bool, HAS_CHEST, true)                                                              \
    X(int, BOOST_ACTIVE_DAYS, 3)                                                          \
    X(float, CHEST_SILVER_DELAY, 3.0f)                                                    \
    X(float, CHEST_GOLD_DELAY, 9.0f)                                                      \
    X(bool, MORE_CHARACTERS, false)                                                       \
    X(bool, HUNTER, true)                                                                 \
    X(bool, TPS_CAMERA, false)                                                            \
    X(bool, IS_AIMING, false)                                                             \
    X(int, SILVER_CHEST_COST_BEFORE_TIME, 60)                                             \
    X(int, GOLD_CHEST_COST_BEFORE_TIME, 90)                                               \
    X(bool, POPUPS_FOR_THIS_SESSION_SHOWN, false)                                         \
    X(int, CURRENT_SESSION, 0)                                                            \
    X(std::string, RATE_US_TEXT, "If you like our game, \n take a second to rate it. \n"  \
                                 " Your support is very much appreciated. \n THANK YOU!") \
    X(bool, RATE_US_SHOWN_FOR_THIS_SESSION, false)                                        \
    X(float, SUPPLEMENT_DEACTIVATION_TIME, 10.0f)                                         \
    X(std::string, RESTART_TEXT, "Game will restart in few seconds")                      \
    X(bool, VIDEO_REWARD_GIVEN, false)
// clang-format on

// The settable values of one engine.
struct ConstantsState {
#define GRELL_CONSTANTS_STATE(Type, Name, Initial) Type Name = Initial;
    GRELL_CONSTANTS_SETTABLE(GRELL_CONSTANTS_STATE)
#undef GRELL_CONSTANTS_STATE
};

struct Constants {
#define GRELL_CONSTANTS_DECLARE(Type, Name, Initial) \
    static constexpr EngineLocalField<ConstantsState, Type, &ConstantsState::Name> Name{};
    GRELL_CONSTANTS_SETTABLE(GRELL_CONSTANTS_DECLARE)
#undef GRELL_CONSTANTS_DECLARE

    // Puts every settable value above back to its initial value (in the engine in use).
    static void Reset();

    // --- fixed values ---------------------------------------------------------------------------
    static constexpr int GAME_VERSION = 5;
    static constexpr float GAME_DURATION_DM = 4.0f;     // minutes
    static constexpr float GAME_DURATION_TEAMS = 4.0f;  // minutes
    static constexpr float FIELD_OF_VEW = 60.0f;
    static constexpr float FIELD_OF_SNIPER = 20.0f;
    static constexpr float TESLA_DISTANCE = 10.0f;
    static constexpr float HEAD_SHOT_INCREMENT = 1.3f;
    static inline const std::string HEAD_SHOT = "You hit his head!";
    static constexpr int MAP_COST = 30;
    static constexpr int DEFAULT_COINS = 50;
    static constexpr int THERMALVISION = 35;
    static constexpr int NIGHTVISION = 35;
    static constexpr int ADSCONTROL_COST = 200;
    static constexpr int GAME_ID = 4043;  // the application id of every web-service request
    static inline const std::string CONFIRM_DIALOG = "Are you sure? ";
    static inline const std::string CONFIRM_DIALOG_UPDATE = "Are you sure you want to update {0} to level {1}?";
    static inline const std::string CONFIRM_BUYING = "You have purchased ";
    static inline const std::string CONFIRM_UPDATE = "You have updated {0} to level {1} ";
    static inline const std::string NOMORE_UPDATE = "Max Level!";
    static inline const std::string NOT_MONEY = "You don't have enough Coins. Get some more!";
    static inline const std::string NEED_TO_CHOOSE_TEAM = "You need to choose a Team!";
    static inline const std::string REWARD_VICTORIOUS_NOTIFICATION = "You are the best player!";
    static inline const std::string REWARD_VICTORIOUS_TEAM_NOTIFICATION = "You team is Victorious!";
    // The pattern a login e-mail must match.
    static inline const std::string MATCHEMAILPATTERN =
        R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}$)";
    static inline const std::string ENEMIES_RANDOM_SKINS = "avatar i teksture/Materials/skin";
    static inline const std::string MUSIC_BACKGROUND_MAIN = "Audio/muzika/PellMusicMain";
    static inline const std::string MUSIC_BACKGROUND_MAIN_HUNT = "Audio/AudioMaps/Nature/ambient_huntmusic";
    static inline const std::string MUSIC_BACKGROUND_NEW = "Audio/muzika/Dovuzid_Main";
    static inline const std::string MUSIC_BUTTON_CLICK = "Audio/muzika/Button 1";
    static inline const std::string MUSIC_HIT = "Bol 2";
    static inline const std::string MUSIC_HIT1 = "Bol 1";
    static inline const std::string MUSIC_HIT3 = "Bol 3";
    static inline const std::string MUSIC_TELEPORT = "teleport";
    static inline const std::string MUSIC_BETON = "Audio/muzika/Beton 1";
    static inline const std::string MUSIC_METAL = "Audio/muzika/Metal 1";
    static inline const std::string MUSIC_PESAK = "Audio/muzika/Pesak (dirt) 1";
    static inline const std::string MUSIC_SNEG = "Audio/muzika/Sneg 1";
    static inline const std::string MUSIC_TRAVA = "Audio/muzika/Trava 1";
    static inline const std::string MUSIC_VODA = "Audio/muzika/Voda 1";
    static inline const std::string MUSIC_DASKE = "Audio/muzika/Daske 1";
    static inline const std::string ZOMBIE = "Audio/Kripovi/Zombie";
    static inline const std::string ZOMBIE1 = "Audio/Kripovi/Zombie1";
    static inline const std::string ZOMBIE2 = "Audio/Kripovi/Zombie2";

    static constexpr bool WITH_ADS = false;
    static constexpr bool FOR_MAC = false;
    static constexpr bool IS_GAME_RESTARTING = false;
    static constexpr bool HAS_SINGLE_PLAYER = false;
    static constexpr bool IS_VIDEO_ON_START = true;
    static constexpr int DEFAULT_BONES = 50000;
    static constexpr int RADAR = 35;
    static constexpr float SPAWN_TO_GROUND_DISTANCE = 2.0f;
    static constexpr float TROPHY_REMAINING_TIME = 10.0f;
    static constexpr int DINO_RAPTOR_NUMBER = 5;
    static constexpr int DINO_TRIC_NUMBER = 1;
    static constexpr int DINO_TREX_NUMBER = 1;
    static constexpr int SHOP_HEALTH_MAX = 1;
    static constexpr int SHOP_AMMO_MAX = 1;

    static inline const std::string SPLASH_CONTINUE = "Click to continue!";
    static inline const std::string BOOST_ACTIVE = "Boost is already active!";
    static inline const std::string REWARD_KILLS_NOTIFICATION = "You are rewarded for the kill's!";
    static inline const std::string REWARD_KILLS_OTHER_NOTIFICATION = " is rewarded for the kill's!";
    static inline const std::string AVATAR_SKIN_HTTED = "AvatarSkins/skinHited";

    // --- deployment settings --------------------------------------------------------------------
    // Each has a built-in default; LoadDeployment replaces it from "deployment.json" in the data
    // folder (an object of text members named like the settings below) and then from the
    // environment variable GRELL_<NAME>. Values are checked, never logged.
    static constexpr std::string_view kDefaultWebServiceUrl = "https://service.grell.example";
    static constexpr std::string_view kDefaultServerLocatorUrl = "https://locator.grell.example";
    static constexpr std::string_view kDefaultServerUser = "GRELL0USER01";     // upper-case letters and digits
    static constexpr std::string_view kDefaultServerKey = "GRELL0KEY0000001";  // upper-case letters and digits
    static constexpr std::string_view kDefaultAdsAndroidAppId = "GrellAndroidApp00000000000000001";
    static constexpr std::string_view kDefaultAdsIosAppId = "GrellIosApp000000000000000000001";
    static constexpr std::string_view kDefaultAdsPublisherKey = "0123456789abcdef0123456789abcdef";
    static constexpr std::string_view kDefaultMasterServerHost = "master.grell.example";
    // A public service whose GET reply is the caller's public IP address as plain text.
    static constexpr std::string_view kDefaultIpEchoUrl = "https://ip.grell.example";
    static constexpr int kDefaultMasterServerPort = 23466;
    static constexpr int kNatFacilitatorPort = 50005;

    static constexpr std::string_view kTopTenPath = "/Service/UserService/GetTop/";
    static constexpr std::string_view kScorePath = "/Service/UserService/SetScore?ht=";
    static constexpr std::string_view kLoginPath = "/Service/UserService/Login?ht=";
    static constexpr std::string_view kPlayerScorePath = "/Service/UserService/GetPlayerScore?ht=";
    static constexpr std::string_view kTimeDatePath = "/Service/UserService/GetTimeAndDate";
    static constexpr std::string_view kServerPath = "/api/server/ip/";

    // Web-service requests: the base address + the service path.
    static inline std::string URL_TOP_TEN = std::string(kDefaultWebServiceUrl).append(kTopTenPath);  // + app id
    static inline std::string URL_SCORE = std::string(kDefaultWebServiceUrl).append(kScorePath);     // + JSON
    static inline std::string URL_LOGIN = std::string(kDefaultWebServiceUrl).append(kLoginPath);
    static inline std::string URL_GET_PLAYER_SCORE = std::string(kDefaultWebServiceUrl).append(kPlayerScorePath);
    static inline std::string URL_GET_TIME_DATE = std::string(kDefaultWebServiceUrl).append(kTimeDatePath);
    // Master-server lookup: URL_GET_SERVER + SERVER_USER_AND_KEY.
    static inline std::string URL_GET_SERVER = std::string(kDefaultServerLocatorUrl).append(kServerPath);
    static inline std::string SERVER_USER_AND_KEY =
        std::string("/user/").append(kDefaultServerUser).append("/key/").append(kDefaultServerKey);
    // The advertising service's application ids and publisher key; the game itself reads none.
    static inline std::string ADS_ANDROID_APP_ID = std::string(kDefaultAdsAndroidAppId);
    static inline std::string ADS_IOS_APP_ID = std::string(kDefaultAdsIosAppId);
    static inline std::string ADS_PUBLISHER_KEY = std::string(kDefaultAdsPublisherKey);
    // The master server of hosted games (host name or IP address, and UDP port).
    static inline std::string MASTER_SERVER_HOST = std::string(kDefaultMasterServerHost);
    static inline int MASTER_SERVER_PORT = kDefaultMasterServerPort;
    static inline std::string IP_ECHO_URL = std::string(kDefaultIpEchoUrl);

    // Names of the deployment settings (JSON members; environment GRELL_ + name).
    static constexpr std::string_view kWebServiceUrlSetting = "WEB_SERVICE_URL";
    static constexpr std::string_view kServerLocatorUrlSetting = "SERVER_LOCATOR_URL";
    static constexpr std::string_view kServerUserSetting = "SERVER_USER";
    static constexpr std::string_view kServerKeySetting = "SERVER_KEY";
    static constexpr std::string_view kAdsAndroidAppIdSetting = "ADS_ANDROID_APP_ID";
    static constexpr std::string_view kAdsIosAppIdSetting = "ADS_IOS_APP_ID";
    static constexpr std::string_view kAdsPublisherKeySetting = "ADS_PUBLISHER_KEY";
    static constexpr std::string_view kMasterServerHostSetting = "MASTER_SERVER_HOST";
    static constexpr std::string_view kMasterServerPortSetting = "MASTER_SERVER_PORT";
    static constexpr std::string_view kIpEchoUrlSetting = "IP_ECHO_URL";

    // Starts every deployment setting from its default, then applies `dataDir`/deployment.json when
    // it exists and then the environment. A missing file is normal; an unreadable or malformed file,
    // or a value of the wrong form, is logged by setting name and ignored.
    static void LoadDeployment(const std::filesystem::path& dataDir);
    // Every deployment setting back to its built-in default.
    static void ResetDeployment();

    // --- derived forms ---------------------------------------------------------------------------
    // Master-server game type of a map table: GAME_NAME + GAME_VERSION + ("DM" in deathmatch) + table.
    static std::string GameTypeName(int mapTable, bool deathmatch);
    // The ranks from Private to General with the current thresholds and titles, thresholds ascending.
    static std::vector<RankStep> RankLadder();
};

}  // namespace grell
