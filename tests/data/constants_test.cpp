/*
 * Checks the process-wide constants, which are mutable statics that menus, matches and these tests
 * all write to. Because the state is shared, tests put it back with a reset, and a reader table
 * compares current values with those of a fresh process. Rank and game type tests then show that
 * derived results follow the current values. The last group loads deployment settings in layers,
 * defaults first, then deployment.json, then environment variables, and checks that a bad value
 * leaves the default in place and is logged by name without its content.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "data/constants.h"
#include "platform/base/log.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using Value = std::variant<bool, int, float, std::string>;

// One constant to check. The reader is a function and not a stored value, so the constant is read
// when the test runs and not when the table is built. The comparison covers the type as well: a
// variant holding int 3 is not equal to one holding float 3.0, so a constant that changes type
// fails here.
struct Expected {
    const char* name;
    Value (*read)();
    Value initial;
};

// The lambda captures nothing, which is what lets it convert to the plain function pointer in the
// table. The macro is needed because the member name has to be pasted into the body of a separate
// function per row.
#define READ(member) [] { return Value(Constants::member); }

// What a new process starts with, whatever the menus chose in the last run.
const std::vector<Expected> kInitialValues = {
    {"DEATHMACH", READ(DEATHMACH), true},
    {"HUNTER", READ(HUNTER), true},
    {"CAN_SHOOT", READ(CAN_SHOOT), true},
    {"IS_SINGLE_PLAYER", READ(IS_SINGLE_PLAYER), false},
    {"TEAM_PLAYER", READ(TEAM_PLAYER), 0},
    {"NUMBER_OF_ENEMIES", READ(NUMBER_OF_ENEMIES), 5},
    {"GAME_NAME", READ(GAME_NAME), std::string("Kelvo1")},
    {"IS_LOCAL_GAME", READ(IS_LOCAL_GAME), false},
    {"LEVEL_NUMBER_FROM_SCENES", READ(LEVEL_NUMBER_FROM_SCENES), 1},
    {"DIFICULTY", READ(DIFICULTY), 1},
    {"GAMESTATE", READ(GAMESTATE), 0},
    {"REWARD_FOR_KILLS", READ(REWARD_FOR_KILLS), 15},
    {"REWARD_VICTORIOUS", READ(REWARD_VICTORIOUS), 3},
    {"REWARD_VICTORIOUS_TEAM", READ(REWARD_VICTORIOUS_TEAM), 1},
    {"DAILY_PLAYER_PRIZE", READ(DAILY_PLAYER_PRIZE), 3},
    {"GAMEPLAY_NAME", READ(GAMEPLAY_NAME), std::string("Shooter")},
    {"BOOST_ACTIVE_DAYS", READ(BOOST_ACTIVE_DAYS), 3},
    {"CHEST_SILVER_DELAY", READ(CHEST_SILVER_DELAY), 3.0f},
    {"CHEST_GOLD_DELAY", READ(CHEST_GOLD_DELAY), 9.0f},
    {"MORE_CHARACTERS", READ(MORE_CHARACTERS), false},
    {"TPS_CAMERA", READ(TPS_CAMERA), false},
    {"IS_AIMING", READ(IS_AIMING), false},
    {"SILVER_CHEST_COST_BEFORE_TIME", READ(SILVER_CHEST_COST_BEFORE_TIME), 60},
    {"GOLD_CHEST_COST_BEFORE_TIME", READ(GOLD_CHEST_COST_BEFORE_TIME), 90},
    {"POPUPS_FOR_THIS_SESSION_SHOWN", READ(POPUPS_FOR_THIS_SESSION_SHOWN), false},
    {"CURRENT_SESSION", READ(CURRENT_SESSION), 0},
    {"RATE_US_TEXT", READ(RATE_US_TEXT),
     std::string("If you like our game, \n take a second to rate it. \n Your support is very much appreciated. \n "
                 "THANK YOU!")},
    {"RATE_US_SHOWN_FOR_THIS_SESSION", READ(RATE_US_SHOWN_FOR_THIS_SESSION), false},
    {"SUPPLEMENT_DEACTIVATION_TIME", READ(SUPPLEMENT_DEACTIVATION_TIME), 10.0f},
    {"RESTART_TEXT", READ(RESTART_TEXT), std::string("Game will restart in few seconds")},
    {"TO_GENERAL", READ(TO_GENERAL), 1800},
    {"TO_OVERGENERAL_STRING", READ(TO_OVERGENERAL_STRING), std::string("General!")},
};

#undef READ

// Goes through the whole table without stopping, so one run names every constant that differs. A
// constant added to the reset should get a row, or nothing here notices when it is not restored.
void ExpectInitialValues() {
    for (const Expected& expected : kInitialValues) {
        EXPECT_EQ(expected.read(), expected.initial) << expected.name;
    }
    // Checked apart from the table because the variant has no alternative for this enum.
    EXPECT_EQ(Constants::GAMEPLAY, Gameplay::Shooter);
}

TEST(ConstantsTest, ResetRestoresTheValuesOfANewProcess) {
    // Other tests in the same process may have run before and changed the statics, so the starting
    // point is set explicitly before the first check.
    Constants::Reset();
    ExpectInitialValues();

    // A match and the menus write these.
    Constants::DEATHMACH = false;
    Constants::HUNTER = false;
    Constants::CAN_SHOOT = false;
    Constants::IS_SINGLE_PLAYER = true;
    Constants::TEAM_PLAYER = 2;
    Constants::NUMBER_OF_ENEMIES = 11;
    Constants::GAME_NAME = "Other";
    // Changes the text in place and does not assign a new one. The reset must bring back the
    // content itself, whichever way it was altered.
    Constants::RATE_US_TEXT->clear();
    Constants::CHEST_GOLD_DELAY = 0.5f;
    Constants::TO_GENERAL = 1;
    Constants::GAMEPLAY = Gameplay::Tag;

    // This second reset is the real test: after the writes above, a constant the reset misses
    // still holds its changed value and is reported by name.
    Constants::Reset();
    ExpectInitialValues();
}

// The ladder pairs a rank name with the score at which it starts and the title shown for it. It
// begins at 0, so a player without any score has a rank too.
TEST(ConstantsTest, RankLadderRisesFromCivilianToAnnihilator) {
    Constants::Reset();
    struct Rung {
        std::string_view rankName;
        int threshold;
        std::string title;
    };
    const std::vector<Rung> expected = {
        {"Private", 0, "Civilian"},         {"Private 2", 5, "Brave citizen"}, {"Specialist", 15, "Self-defender"},
        {"Corporal", 35, "Survivor"},       {"Sergeant", 65, "Killer"},        {"Officer", 130, "Exterminator"},
        {"Lieutenant", 290, "Lieutenant."}, {"Captain", 550, "Executioner"},   {"Major", 1000, "Destroyer"},
        {"Colonel", 1350, "Destructor"},    {"General", 1800, "Annihilator"},
    };

    const std::vector<RankStep> ladder = Constants::RankLadder();
    // Has to be an assertion that stops the test, because the loop below uses the same index for
    // both lists.
    ASSERT_EQ(ladder.size(), expected.size());
    for (std::size_t i = 0; i < ladder.size(); ++i) {
        EXPECT_EQ(ladder[i].rankName, expected[i].rankName);
        EXPECT_EQ(ladder[i].threshold, expected[i].threshold) << expected[i].rankName;
        EXPECT_EQ(ladder[i].title, expected[i].title) << expected[i].rankName;
        // Thresholds must rise strictly. Two equal ones would leave a rank that no score falls
        // into, for example a range from 550 up to but not including 550.
        if (i > 0) {
            EXPECT_LT(ladder[i - 1].threshold, ladder[i].threshold);
        }
        // The text for players beyond the top rank is kept apart from the ladder's titles, so it
        // can't be mistaken for one of the steps.
        EXPECT_NE(ladder[i].title, Constants::TO_OVERGENERAL_STRING);
    }
}

TEST(ConstantsTest, RankLadderFollowsChangedThresholds) {
    // The ladder is built from the current constants on each call and not cached. Index 8 is
    // Major, and 999 still lies between its neighbours 550 and 1350, so the order of the ladder
    // holds while it is changed.
    Constants::TO_MAJOR = 999;
    EXPECT_EQ(Constants::RankLadder()[8].threshold, 999);
    Constants::Reset();
    EXPECT_EQ(Constants::RankLadder()[8].threshold, 1000);
}

TEST(ConstantsTest, GameTypeJoinsNameVersionModeAndTable) {
    Constants::Reset();
    struct Case {
        int table;
        bool deathmatch;
        const char* gameType;
    };
    // The parts are joined without separators: "Kelvo1", then "5", then "DM" for a deathmatch,
    // then the table number. Table 12 in a deathmatch gives "Kelvo15DM12". The name comes from a
    // mutable constant, which is why the test resets first.
    for (const Case& c : {Case{3, false, "Kelvo153"}, Case{3, true, "Kelvo15DM3"}, Case{12, true, "Kelvo15DM12"},
                          Case{0, false, "Kelvo150"}}) {
        EXPECT_EQ(Constants::GameTypeName(c.table, c.deathmatch), c.gameType);
    }
}

TEST(ConstantsTest, GameplayNames) {
    EXPECT_EQ(GameplayName(Gameplay::Shooter), "Shooter");
    EXPECT_EQ(GameplayName(Gameplay::HideAndSeek), "HideAndSeek");
    // A value outside the enum falls back to its number as text, so a name can still be shown or
    // logged for it.
    EXPECT_EQ(GameplayName(static_cast<Gameplay>(7)), "7");
}

// --- deployment settings -------------------------------------------------------------------------

class DeploymentTest : public ::testing::Test {
protected:
    // Cleared before the test as well as after it, because variables set in the developer's shell
    // would otherwise override the files written here.
    void SetUp() override { ClearEnvironment(); }
    void TearDown() override {
        ClearEnvironment();
        // Deployment values are static and have a reset of their own. Without this call the
        // addresses and keys loaded by one test would still be set in the next.
        Constants::ResetDeployment();
    }
    static void ClearEnvironment() {
        // Must list every variable that the tests set or that could change what they expect.
        // Removing a variable that is not set is harmless, so no check is needed first.
        for (const char* name : {"GRELL_WEB_SERVICE_URL", "GRELL_SERVER_LOCATOR_URL", "GRELL_SERVER_USER",
                                 "GRELL_SERVER_KEY", "GRELL_ADS_ANDROID_APP_ID", "GRELL_ADS_IOS_APP_ID",
                                 "GRELL_ADS_PUBLISHER_KEY", "GRELL_MASTER_SERVER_HOST", "GRELL_MASTER_SERVER_PORT"}) {
            unsetenv(name);
        }
    }
    // No logged line carries any of the given texts.
    static void ExpectNotLogged(const LogRecorder& log, const std::vector<std::string>& secrets) {
        // Searches the records of all levels for each text as a case-sensitive substring. The
        // texts must not be empty, since an empty one is found in any message. They also must not
        // occur in a setting's name: "ios1" is fine because the names are in capitals.
        for (const LogRecord& record : log.Records()) {
            for (const std::string& secret : secrets) {
                EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
            }
        }
    }

    testing::TempDir dir_;
};

TEST_F(DeploymentTest, DefaultsWithoutFileOrEnvironment) {
    LogRecorder log;
    Constants::LoadDeployment(dir_.path());

    // Full addresses are assembled while loading, from a base address and a fixed path. A test on
    // the finished address therefore shows both that the right base was chosen and that the two
    // were joined correctly.
    EXPECT_EQ(Constants::URL_TOP_TEN, std::string(Constants::kDefaultWebServiceUrl) + "/Service/UserService/GetTop/");
    EXPECT_EQ(Constants::URL_SCORE,
              std::string(Constants::kDefaultWebServiceUrl) + "/Service/UserService/SetScore?ht=");
    EXPECT_EQ(Constants::URL_GET_TIME_DATE,
              std::string(Constants::kDefaultWebServiceUrl) + "/Service/UserService/GetTimeAndDate");
    EXPECT_EQ(Constants::URL_GET_SERVER, std::string(Constants::kDefaultServerLocatorUrl) + "/api/server/ip/");
    EXPECT_EQ(Constants::SERVER_USER_AND_KEY, "/user/GRELL0USER01/key/GRELL0KEY0000001");
    EXPECT_EQ(Constants::ADS_PUBLISHER_KEY, Constants::kDefaultAdsPublisherKey);
    // A missing file is a normal case and must not be logged as a problem, not even as a warning.
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(DeploymentTest, FileThenEnvironmentReplaceDefaults) {
    dir_.Write("deployment.json", R"({"WEB_SERVICE_URL": "https://accounts.test/",
        "SERVER_USER": "FILEUSER0001", "SERVER_KEY": "FILEKEY000000001", "ADS_IOS_APP_ID": "iosFromFile000000000000000000001"})");
    // The key is given in both places to show the order: the environment wins over the file. A
    // variable is the setting's name with GRELL_ in front, and the last argument lets the call
    // replace an existing value.
    setenv("GRELL_SERVER_KEY", "ENVKEY0000000001", 1);
    setenv("GRELL_SERVER_LOCATOR_URL", "http://locator.test:8080", 1);
    LogRecorder log;

    Constants::LoadDeployment(dir_.path());

    // The base address in the file ends with a slash and the path begins with one. The result has
    // a single slash between them, so the loader trims the end of the base. A port, as in the
    // locator address below, is kept.
    EXPECT_EQ(Constants::URL_LOGIN, "https://accounts.test/Service/UserService/Login?ht=");
    EXPECT_EQ(Constants::URL_GET_SERVER, "http://locator.test:8080/api/server/ip/");
    // Settings are replaced one by one. This value mixes a user from the file with a key from the
    // environment, and the Android id, given in neither place, keeps its default.
    EXPECT_EQ(Constants::SERVER_USER_AND_KEY, "/user/FILEUSER0001/key/ENVKEY0000000001");
    EXPECT_EQ(Constants::ADS_IOS_APP_ID, "iosFromFile000000000000000000001");
    EXPECT_EQ(Constants::ADS_ANDROID_APP_ID, Constants::kDefaultAdsAndroidAppId);
    EXPECT_TRUE(log.Records().empty());

    // Loading again without the file and the environment goes back to the defaults.
    ClearEnvironment();
    std::filesystem::remove(dir_.path() / "deployment.json");
    // Each load starts again from the defaults and not from the values of the previous load. A
    // setting that was removed therefore really disappears.
    Constants::LoadDeployment(dir_.path());
    EXPECT_EQ(Constants::SERVER_USER_AND_KEY, "/user/GRELL0USER01/key/GRELL0KEY0000001");
}

TEST_F(DeploymentTest, ValuesOfTheWrongFormAreRefusedWithoutShowingThem) {
    // A user or key that would change the request path, a base address with a query, a key that is
    // not hexadecimal, and a setting that is not text.
    dir_.Write("deployment.json", R"({"SERVER_USER": "ab/../x", "WEB_SERVICE_URL": "https://h.test/?q=secretq",
        "ADS_PUBLISHER_KEY": "xyz-secret-key", "SERVER_KEY": 1234567, "NO_SUCH": "v"})");
    setenv("GRELL_SERVER_LOCATOR_URL", "ftp://secret-locator", 1);
    LogRecorder log;

    Constants::LoadDeployment(dir_.path());

    // Refusal is per setting: the bad value is dropped, its default stays, and loading goes on
    // with the next one. That is why all of them can be tested with a single load.
    EXPECT_EQ(Constants::SERVER_USER_AND_KEY, "/user/GRELL0USER01/key/GRELL0KEY0000001");
    EXPECT_EQ(Constants::URL_LOGIN, std::string(Constants::kDefaultWebServiceUrl) + "/Service/UserService/Login?ht=");
    EXPECT_EQ(Constants::URL_GET_SERVER, std::string(Constants::kDefaultServerLocatorUrl) + "/api/server/ip/");
    EXPECT_EQ(Constants::ADS_PUBLISHER_KEY, Constants::kDefaultAdsPublisherKey);
    for (const char* name : {"SERVER_USER", "WEB_SERVICE_URL", "ADS_PUBLISHER_KEY", "SERVER_KEY"}) {
        EXPECT_TRUE(log.Contains(name, LogType::Error)) << name;
    }
    // An error about an environment variable gives its full name with the prefix, so the reader of
    // the log knows where to look. An unknown setting in the file does no damage and is only a
    // warning.
    EXPECT_TRUE(log.Contains("GRELL_SERVER_LOCATOR_URL", LogType::Error));
    EXPECT_TRUE(log.Contains("NO_SUCH", LogType::Warning));
    ExpectNotLogged(log, {"ab/../x", "secretq", "xyz-secret-key", "1234567", "secret-locator"});
}

TEST_F(DeploymentTest, ValuesOfTheWrongLengthAreRefusedByName) {
    struct Case {
        std::string_view setting;
        std::string value;
    };
    // The lengths are exact, so values one character short and one too long are both refused. The
    // last row has 1,048,576 characters that are all valid hexadecimal digits, which leaves the
    // length as the one reason to refuse it.
    const Case cases[] = {
        {Constants::kServerUserSetting, "SHORTUSER01"},                              // 11 of 12
        {Constants::kServerUserSetting, "LONGUSER00001"},                            // 13 of 12
        {Constants::kServerKeySetting, "KEY000000000001"},                           // 15 of 16
        {Constants::kAdsAndroidAppIdSetting, "app0000000000000000000000000000001"},  // 34 of 32
        {Constants::kAdsIosAppIdSetting, "ios1"},
        {Constants::kAdsPublisherKeySetting, "0123456789abcdef0123456789abcde"},  // 31 of 32
        {Constants::kAdsPublisherKeySetting, std::string(1 << 20, 'a')},
    };
    for (const Case& c : cases) {
        // Identifies the row by setting and length. Printing the value would put a megabyte of
        // text into the failure output for the last row.
        SCOPED_TRACE(std::string(c.setting) + " of " + std::to_string(c.value.size()));
        // Clears what the previous row may have left, so the default values expected below can't
        // be the result of an earlier pass.
        Constants::ResetDeployment();
        dir_.Write("deployment.json", WriteJson(Json{{std::string(c.setting), c.value}}));
        LogRecorder log;
        Constants::LoadDeployment(dir_.path());
        // All settings are checked on every pass and not just the one in the row, so a bad value
        // that spills over into another setting is caught too.
        EXPECT_EQ(Constants::SERVER_USER_AND_KEY, "/user/GRELL0USER01/key/GRELL0KEY0000001");
        EXPECT_EQ(Constants::ADS_ANDROID_APP_ID, Constants::kDefaultAdsAndroidAppId);
        EXPECT_EQ(Constants::ADS_IOS_APP_ID, Constants::kDefaultAdsIosAppId);
        EXPECT_EQ(Constants::ADS_PUBLISHER_KEY, Constants::kDefaultAdsPublisherKey);
        EXPECT_TRUE(log.Contains(std::string(c.setting), LogType::Error));
        ExpectNotLogged(log, {c.value});
    }
}

TEST_F(DeploymentTest, MasterServerAddressFromSettingsWithChecks) {
    Constants::LoadDeployment(dir_.path());
    EXPECT_EQ(Constants::MASTER_SERVER_HOST, Constants::kDefaultMasterServerHost);
    EXPECT_EQ(Constants::MASTER_SERVER_PORT, 23466);

    struct Case {
        const char* host;
        const char* port;
        std::string wantHost;
        int wantPort;
    };
    const std::string defaultHost(Constants::kDefaultMasterServerHost);
    // The first rows hold a name, an IPv4 and an IPv6 address, the latter without brackets, with
    // ports at both ends of the range 1 to 65535. In the others both values are bad: ports just
    // outside the range, a negative one, and "12ab", which shows that the whole text has to be a
    // number.
    const std::vector<Case> cases = {
        {"master.example.test", "24000", "master.example.test", 24000},
        {"192.0.2.10", "1", "192.0.2.10", 1},
        {"2001:db8::7", "65535", "2001:db8::7", 65535},
        {"evil host", "0", defaultHost, 23466},
        {"-x", "65536", defaultHost, 23466},
        {"a/b", "-5", defaultHost, 23466},
        {"", "12ab", defaultHost, 23466},
    };
    for (const Case& c : cases) {
        setenv("GRELL_MASTER_SERVER_HOST", c.host, 1);
        setenv("GRELL_MASTER_SERVER_PORT", c.port, 1);
        // The previous row's variables are overwritten and the load starts from the defaults. An
        // accepted host from the row before must not survive when the next one is refused.
        Constants::LoadDeployment(dir_.path());
        EXPECT_EQ(Constants::MASTER_SERVER_HOST, c.wantHost) << c.host;
        EXPECT_EQ(Constants::MASTER_SERVER_PORT, c.wantPort) << c.port;
    }
}

TEST_F(DeploymentTest, MalformedFileKeepsDefaultsAndDoesNotQuoteIt) {
    // The stray word and the absent closing brace make the file unreadable as JSON. The setting
    // before the error is well formed but is not used: the file counts as a whole or not at all.
    dir_.Write("deployment.json", R"({"SERVER_KEY": "TOPSECRET0000001" oops)");
    LogRecorder log;

    Constants::LoadDeployment(dir_.path());

    EXPECT_EQ(Constants::SERVER_USER_AND_KEY, "/user/GRELL0USER01/key/GRELL0KEY0000001");
    EXPECT_TRUE(log.Contains("deployment.json", LogType::Error));
    // Parser messages often quote the text around the error, which could put a key into the log.
    // The entry may name the file but must not pass on any of its text.
    ExpectNotLogged(log, {"TOPSECRET", "oops"});
}

}  // namespace
}  // namespace grell
