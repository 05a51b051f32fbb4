// The menu's requests to the game's web service against a loopback server: each request's path
// and arguments (hostile nicknames included), the login's answers, the top ten on the leaderboard,
// and the e-mail check.
#include <gtest/gtest.h>

#include "data/constants.h"
#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "menu/user_service.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "platform/ui/ui_graphics.h"
#include "support/test_server.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
using testing::StepUntilReplied;
using testing::TestServer;
namespace N = MenuNames;

// The paths are spelled out as the server sees them, not taken from Constants, so a changed path
// constant leaves the prepared answers unmatched and the tests fail. The 4043 that ends the
// top-ten path is also the number each login must carry as "appid".
constexpr const char* kLogin = "/Service/UserService/Login";
constexpr const char* kPlayerScore = "/Service/UserService/GetPlayerScore";
constexpr const char* kTopTen = "/Service/UserService/GetTop/4043";

// The web service is the loopback server, and so is every other address the menu may ask.
class WebServiceTest : public MenuTest {
protected:
    // With the backend cleared, requests go out to the loopback server. A test that wants to
    // script its answers installs a RecordingHttpBackend afterwards, which then stands in for the
    // server.
    WebServiceTest() {
        Http::Of(engine).SetBackend(nullptr);
        const std::string base = server.BaseUrl();
        // These addresses are static and must be set before a test enters the menu, because the
        // menu's start already sends requests.
        Constants::URL_LOGIN = base + std::string(Constants::kLoginPath);
        Constants::URL_GET_PLAYER_SCORE = base + std::string(Constants::kPlayerScorePath);
        Constants::URL_TOP_TEN = base + std::string(Constants::kTopTenPath);
        Constants::URL_GET_TIME_DATE = base + std::string(Constants::kTimeDatePath);
        Constants::URL_SCORE = base + std::string(Constants::kScorePath);
        Constants::URL_GET_SERVER = base + std::string(Constants::kServerPath);
        Constants::IP_ECHO_URL = server.Url("/ip");
    }
    // The addresses outlive the fixture, so without the reset a later test in the same process
    // would still hold this server's address.
    ~WebServiceTest() override {
        server.Release();
        Constants::ResetDeployment();
    }
    // Steps until every request of the menu has its reply, then a frame more.
    void Settle() {
        // A wait that runs out marks the test as failed but does not stop it, so the caller still
        // goes on to its own checks.
        EXPECT_TRUE(StepUntilReplied(engine, [&] { return Http::Of(engine).inFlight() == 0; }));
        ui.Frames(1);
    }
    // Opens the profile, ticks the log-in box and confirms the nick and e-mail typed.
    void LogIn(const std::string& nick, const std::string& email) {
        // A failed ASSERT returns from this helper only, not from the test. A caller that needs
        // the login to have been sent must check HasFatalFailure afterwards. The box and both
        // texts are set before the click, since the click sends what they hold at that moment.
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
        ASSERT_TRUE(ui.SetToggle(Menu("pnlProfile/Checkbox"), true));
        ASSERT_TRUE(ui.SetText(Menu("pnlProfile/txtbPlayerName"), nick));
        ASSERT_TRUE(ui.SetText(Menu("pnlProfile/txtbEmail"), email));
        ASSERT_TRUE(ui.Click(Menu("pnlProfile/btnLogin")));
        Settle();
    }
    // Matches on the path alone, whatever the query, and covers everything the server has received
    // since the fixture was made, the requests of the menu's start included.
    std::vector<TestServer::Request> RequestsOf(const std::string& path) const {
        std::vector<TestServer::Request> out;
        for (const auto& r : server.Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    std::string Message() { return ui.Text(Menu("pnlGNotification/lblGNotificationText")); }

    TestServer server;
    // Records from before the menu is entered, so it also holds what the start logs. A test that
    // counts messages makes a second recorder at the point where its count begins.
    LogRecorder log;
};

// The "ht" argument: one JSON object, keys in the service's order, numbers as numbers, typed text
// kept whole however hostile.
TEST_F(WebServiceTest, EachRequestCarriesItsArgumentsAsOneOrderedObject) {
    // The handler sends back the e-mail it was sent, which is what a good login answer looks like.
    // An argument that does not parse gives an empty element instead, which logs nobody in, and
    // the check of the stored nick below then fails.
    server.Answer(
        kLogin, TestServer::Handler([](const TestServer::Request& r) {
            auto ht = ParseJson(r.Param("ht"));
            return TestServer::Reply{200, "<string>" + (ht ? ht.value().value("email", "") : "") + "</string>"};
        }));
    server.Answer(kPlayerScore, {200, "<string>42</string>"});
    Named();
    Enter();
    const std::string email = "ana.b@example.com";
    // Each nick breaks a different shortcut. Pasted into JSON unescaped, the third would close the
    // nickname string and add "score", a second "appid" and "y". Put into the address unescaped,
    // the sixth would start a second parameter at "&", turn "+" and "%20" into spaces and lose all
    // after "#". The checks for one parameter, three keys and an equal nickname catch these.
    for (const std::string& nick :
         {std::string("Ana"), std::string("a\"b"), std::string("x\",\"score\":999,\"appid\":1,\"y\":\""),
          std::string("back\\slash"), std::string("Ünï cødé 猫"), std::string("a&b+c d=e?f#g%20"),
          std::string("<color=red>R</color>")}) {
        SCOPED_TRACE(nick);
        // The server's list grows from nick to nick, so only what arrives after this point belongs
        // to the present login.
        const std::size_t before = server.Requests().size();
        LogIn(nick, email);
        ASSERT_FALSE(HasFatalFailure());
        // One copy of the list, so that both iterators below point into the same vector.
        const std::vector<TestServer::Request> all = server.Requests();
        const std::vector<TestServer::Request> made(all.begin() + static_cast<long>(before), all.end());
        // The login, and the score asked with it (the one asked as the profile opened carries
        // what the boxes held then).
        std::vector<TestServer::Request> checked;
        int logins = 0, scores = 0;
        for (const auto& r : made) {
            if (r.path == kLogin) {
                ++logins;
                checked.push_back(r);
            }
            // The counter rises only for score requests, because the path is compared first. The
            // first one counts but is not checked: from score, login, score, the login and the
            // second score end up in "checked".
            if (r.path == kPlayerScore && ++scores >= 2) checked.push_back(r);
        }
        for (const auto& r : checked) {
            ASSERT_EQ(r.query.size(), 1u) << "one parameter only";
            auto ht = ParseJson(r.Param("ht"));
            ASSERT_TRUE(ht) << r.Param("ht");
            const Json& record = ht.value();
            ASSERT_EQ(record.size(), 3u);
            std::vector<std::string> keys;
            // The expected order is not the alphabetical one, so this check also relies on a Json
            // type that keeps keys in the order they were read; a sorting one would give "appid"
            // first.
            for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
            EXPECT_EQ(keys, (std::vector<std::string>{"nickname", "email", "appid"}));
            EXPECT_EQ(record["nickname"], nick);
            EXPECT_EQ(record["email"], email);
            EXPECT_TRUE(record["appid"].is_number_integer());
            EXPECT_EQ(record["appid"], 4043);
        }
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(scores, 2) << "the score is asked when the profile opens and at the login";
        EXPECT_EQ(Prefs::GetString(N::kPlayerNameKey), nick);
    }
    // The server time, as the shop's gun list and the chests ask for it, carries none either.
    server.Answer("/Service/UserService/GetTimeAndDate", {200, "<string>3/15/2024 2:05:09 PM</string>"});
    DfManager* menu = engine.scene().FindObjectOfType<DfManager>();
    // Asked once more because the start's own request was settled before the answer above was
    // prepared. The path's list below therefore holds both requests, and neither may have a query.
    menu->Call("CallGetTimeDate");
    Settle();
    auto time = RequestsOf("/Service/UserService/GetTimeAndDate");
    ASSERT_FALSE(time.empty()) << "the menu's start asks for it too";
    for (const auto& r : time) EXPECT_TRUE(r.query.empty());
    EXPECT_TRUE(menu->hadResponse);
    EXPECT_FALSE(Prefs::GetString("timeAndDateNow").empty());
    // The top ten carries no argument.
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnLeaderboard")));
    Settle();
    auto top = RequestsOf(kTopTen);
    // One request over the whole test: neither the start nor the seven logins ask for the list,
    // only opening the leaderboard does.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(top[0].query.empty());
    // The log names the requests, never their addresses or the player's e-mail.
    for (const auto& r : log.Records()) EXPECT_EQ(r.message.find(email), std::string::npos) << r.message;
}

// What the login stores for each answer: only a good one logs the player in. The answers come
// from a recording backend, at once: the login's, and "not found" to every other request.
TEST_F(WebServiceTest, OnlyAGoodAnswerLogsInAndNothingElseTouchesTheStoredAccount) {
    // With status 0 the body is ignored and only the failure counts; with any other status it is
    // the other way round.
    struct Case {
        const char* what;
        int status;  // 0: the request fails with `failure`
        std::string body;
        HttpFailure failure;
        bool good;
        std::string_view message;
    };
    // Two kinds of refusal are told apart by their message: an answer that arrived but holds no
    // usable string, and a request that failed or came back with an error status. The 500 case
    // carries a perfectly good body, so it shows that the status decides before the body is read.
    const Case cases[] = {
        {"valid", 200,
         R"(<?xml version="1.0" encoding="utf-8"?><string xmlns="http://tempuri.org/">ana@example.com</string>)",
         HttpFailure::None, true, N::kGoodToGo},
        {"empty payload", 200, "<string />", HttpFailure::None, false, N::kNoCredentials},
        {"empty body", 200, "", HttpFailure::None, false, N::kNoCredentials},
        {"not XML", 200, "<<<oops", HttpFailure::None, false, N::kNoCredentials},
        {"no string element", 200, "<int>5</int>", HttpFailure::None, false, N::kNoCredentials},
        {"HTTP error", 500, "<string>ana@example.com</string>", HttpFailure::None, false, N::kNoInternet},
        {"time-out", 0, "", HttpFailure::TimedOut, false, N::kNoInternet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so no request left from the case before can be answered or
        // counted in this one.
        auto& http = Http::Of(engine).UseBackend<RecordingHttpBackend>();
        int logins = 0;
        // Answers until no request waits, including any that a reply sets off. Each pass must
        // reply or fail, since that is what takes the request from the queue; otherwise the loop
        // would see the same address for ever. The login is recognised by how its address starts,
        // because its argument follows.
        auto answer = [&] {
            for (std::string url = http.nextUrl(); !url.empty(); url = http.nextUrl()) {
                if (!url.starts_with(Constants::URL_LOGIN)) {
                    http.Reply(404, "not found");
                    continue;
                }
                ++logins;
                if (c.status == 0) {
                    http.Fail(c.failure, "timed out");
                } else {
                    http.Reply(c.status, c.body);
                }
            }
        };
        // An account is stored but not logged in, and both its values differ from those typed
        // below. An answer that changed only the nick or only the e-mail would therefore show.
        Prefs::SetString(N::kPlayerNameKey, "Old");
        Prefs::SetString(N::kUserEmailKey, "old@example.com");
        Prefs::SetInt(N::kLoggedInKey, 0);
        Enter();
        // The start's requests are answered before the profile opens. A login sent by the start
        // would be counted too, and the check for exactly one would fail.
        answer();
        ui.Frames(1);
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
        ASSERT_TRUE(ui.SetToggle(Menu("pnlProfile/Checkbox"), true));
        ASSERT_TRUE(ui.SetText(Menu("pnlProfile/txtbPlayerName"), "Ana"));
        ASSERT_TRUE(ui.SetText(Menu("pnlProfile/txtbEmail"), "ana@example.com"));
        ASSERT_TRUE(ui.Click(Menu("pnlProfile/btnLogin")));
        // Replies and frames take turns, so a request that goes out only in a later frame still
        // gets its answer.
        for (int frame = 0; frame < 3; ++frame) {
            answer();
            ui.Frames(1);
        }
        EXPECT_EQ(logins, 1);
        // The default of -1 is neither outcome, so a key that was removed fails the check as well.
        EXPECT_EQ(Prefs::GetInt(N::kLoggedInKey, -1), c.good ? 1 : 0);
        EXPECT_EQ(Prefs::GetString(N::kUserEmailKey), c.good ? "ana@example.com" : "old@example.com");
        EXPECT_EQ(Prefs::GetString(N::kPlayerNameKey), c.good ? "Ana" : "Old");
        EXPECT_EQ(Message(), c.message);
        // The text is checked at once, but the colour and the panels only after forty more frames,
        // by which time they must have reached their final state.
        ui.Frames(40);
        EXPECT_EQ(ui.ColorOf(Menu("pnlGNotification/lblGNotificationText")),
                  c.good ? (Color{0, 1, 0, 1}) : (Color{1, 0, 0, 1}));
        EXPECT_EQ(ui.Visible(Menu("pnlMainMenu")), c.good) << "the profile closes on a login only";
        EXPECT_EQ(ui.Visible(Menu("pnlProfile")), !c.good);
    }
}

// The stored account is set before the menu is entered. Two entries in the list are called "b",
// but only the second has the stored e-mail, so marking by nick alone would wrongly colour the
// fourth row too.
TEST_F(WebServiceTest, TheTopTenFillsRowsInOrderAndMarksOnlyTheOwnRow) {
    Prefs::SetString(N::kPlayerNameKey, "b");
    Prefs::SetString(N::kUserEmailKey, "b@x.com");
    // XML-escaped JSON, as the service sends it.
    server.Answer(kTopTen, {200,
                            "<string>[{&quot;Nick&quot;:&quot;a&quot;,&quot;Email&quot;:&quot;a@x.com&quot;,"
                            "&quot;Score&quot;:10},{&quot;Nick&quot;:&quot;b&quot;,&quot;Email&quot;:"
                            "&quot;b@x.com&quot;,&quot;Score&quot;:8},{&quot;Nick&quot;:&quot; &lt;b&gt;c"
                            "&lt;/b&gt; &quot;,&quot;Email&quot;:null},{&quot;Nick&quot;:&quot;b&quot;,"
                            "&quot;Email&quot;:&quot;other@x.com&quot;,&quot;Score&quot;:&quot;3&quot;}]"
                            "</string>"});
    DfManager* menu = Enter();
    // The rows exist before any answer has come. The test stops here if there are fewer than ten,
    // because the lambdas below index the pool without a range check.
    ASSERT_EQ(menu->leaderboardPool.size(), 10u);
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnLeaderboard")));
    Settle();
    ASSERT_TRUE(ui.Visible(Menu("pnlLeaderboard")));
    const Color yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    // Both lambdas look the row up at each call, so they also show what later refills have done to
    // it.
    auto row = [&](std::size_t i) { return menu->leaderboardPool[i].Get(); };
    auto text = [&](std::size_t i, const char* child) {
        return row(i)->transform().Find(child)->gameObject().GetComponent<UiText>();
    };
    // The third nick arrives with spaces around it and its tags escaped: unescaping restores the
    // tags, trimming removes the spaces, and the tags stay visible as text. Its missing score
    // gives an empty text, while the fourth score, sent as the text "3", is shown like a number.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"1 - a", "10"}, {"2 - b", "8"}, {"3 - <b>c</b>", ""}, {"4 - b", "3"}};
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Rows past the end of the list are switched off themselves. A check of activeInHierarchy
        // would prove less here, as a hidden parent would satisfy it too; for the filled rows it
        // proves more, since the panel must be open.
        if (i >= expected.size()) {
            EXPECT_FALSE(row(i)->activeSelf());
            continue;
        }
        EXPECT_TRUE(row(i)->activeInHierarchy());
        EXPECT_EQ(text(i, "name")->plainText(), expected[i].first) << "a nick is never markup";
        EXPECT_EQ(text(i, "score")->text, expected[i].second);
        EXPECT_EQ(text(i, "name")->color, i == 1 ? yellow : Color::White) << "own only with nick and e-mail";
    }
    for (const auto& r : log.Records()) EXPECT_EQ(r.message.find("a@x.com"), std::string::npos) << r.message;

    // A refill reuses the rows: the own row moves, the old one loses its colour. CDATA is read too.
    server.Answer(kTopTen, {200, R"(<string><![CDATA[[{"Nick":"b","Email":"b@x.com","Score":11},)"
                                 R"({"Nick":"a","Email":"a@x.com","Score":10}]]]></string>)"});
    ASSERT_TRUE(ui.Click(Menu("pnlLeaderboard/btnRefresh")));
    Settle();
    // Before the refill the first row was "a" in white and the second was the own row in yellow,
    // so the colour must be set both ways. Two entries now replace four, and the third row must go
    // off.
    EXPECT_EQ(text(0, "name")->text, "1 - b");
    EXPECT_EQ(text(0, "name")->color, yellow);
    EXPECT_EQ(text(1, "name")->color, Color::White);
    EXPECT_FALSE(row(2)->activeSelf());

    // No answer, or one that is no list: no rows.
    for (const TestServer::Reply& reply :
         {TestServer::Reply{500, "<string>[]</string>"}, TestServer::Reply{200, "<string>{\"Nick\":1}</string>"}}) {
        server.Answer(kTopTen, reply);
        ASSERT_TRUE(ui.Click(Menu("pnlLeaderboard/btnRefresh")));
        Settle();
        // The refill left two rows on, so the first round shows that a failed request clears them;
        // the second shows that an object in place of a list fills none.
        for (std::size_t i = 0; i < 10; ++i) EXPECT_FALSE(row(i)->activeSelf()) << i;
    }
    ASSERT_TRUE(ui.Click(Menu("pnlLeaderboard/btnBack")));
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
}

// A hostile service's top ten, through the leaderboard: the board's ten rows and no more, each
// value shown safely, and the own row still found by a long name.
TEST_F(WebServiceTest, AHostileTopTenFillsOnlyTheBoardsRowsWithSafeTexts) {
    // Five letters longer than the row shows, so the own row must be found although its shown text
    // differs from the stored name.
    const std::string ownName(45, 'y');
    Prefs::SetString(N::kPlayerNameKey, ownName);
    Prefs::SetString(N::kUserEmailKey, "me@x.com");
    Json list = Json::array({Json{{"Nick", std::string(100000, 'x')}, {"Score", 1}},
                             Json{{"Nick", "words"}, {"Score", "<b>lots</b>"}},
                             Json{{"Nick", Json::array({"a"})}, {"Email", {{"e", 1}}}, {"Score", true}},
                             Json{{"Nick", ownName}, {"Email", "me@x.com"}, {"Score", 4}}});
    // Starting at 4 makes each name and score equal the entry's index: "n4" fills row 5 and "n9"
    // row 10. That makes 5000 entries in all, of which ten are read and 4990 are reported in the
    // warning below.
    for (int i = 4; i < 5000; ++i) list.push_back(Json{{"Nick", "n" + std::to_string(i)}, {"Score", i}});
    auto& http = Http::Of(engine).UseBackend<RecordingHttpBackend>();
    DfManager* menu = Enter();
    // Refuses all that the start asked; Reply returns false once nothing waits, which ends the
    // loop.
    while (http.Reply(404, "not found")) {
    }
    ui.Frames(1);
    // Begins only now, so whatever the refused requests of the start logged does not enter the
    // count of errors.
    LogRecorder seen;
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnLeaderboard")));
    ASSERT_EQ(http.nextUrl(), UserService::TopTenUrl());
    // Inside CDATA the quotes and tags of the JSON need no escaping. The section ends at the first
    // "]]>", and the list contains none; its own closing bracket merely makes the end read "]]]>".
    ASSERT_TRUE(http.Reply(200, "<string><![CDATA[" + list.dump() + "]]></string>"));
    ui.Frames(2);
    ASSERT_EQ(menu->leaderboardPool.size(), 10u) << "the pool does not grow";
    auto text = [&](std::size_t i, const char* child) {
        return menu->leaderboardPool[i]->transform().Find(child)->gameObject().GetComponent<UiText>();
    };
    const Color yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
    // A faulty value empties or shortens only its own text, and the entry keeps its place: the
    // third has no readable nick or score, yet still fills row 3 with its number.
    const std::vector<std::pair<std::string, std::string>> expected = {{"1 - " + std::string(40, 'x'), "1"},
                                                                       {"2 - words", ""},
                                                                       {"3 - ", ""},
                                                                       {"4 - " + std::string(40, 'y'), "4"},
                                                                       {"5 - n4", "4"},
                                                                       {"6 - n5", "5"},
                                                                       {"7 - n6", "6"},
                                                                       {"8 - n7", "7"},
                                                                       {"9 - n8", "8"},
                                                                       {"10 - n9", "9"}};
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(menu->leaderboardPool[i]->activeInHierarchy());
        EXPECT_EQ(text(i, "name")->text, expected[i].first);
        EXPECT_EQ(text(i, "score")->text, expected[i].second);
        EXPECT_EQ(text(i, "name")->color, i == 3 ? yellow : Color::White);
    }
    EXPECT_TRUE(seen.Contains(
        "The top ten has 4990 entries more than the 10 rows of the leaderboard; they are not read", LogType::Warning));
    // The first entry gives one error, the second one, the third three and the fourth one, which
    // makes six. The note on the 4990 unread entries is a warning and does not count.
    std::size_t errors = 0;
    for (const LogRecord& r : seen.Records()) {
        errors += r.type == LogType::Error ? 1 : 0;
        EXPECT_EQ(r.message.find("me@x.com"), std::string::npos) << r.message;
    }
    EXPECT_EQ(errors, 6u) << "the two long names, the words, the list, the object and true";
}

TEST(UserServiceTest, TheEmailCheck) {
    // The limits show in pairs: "info" passes as an ending but "museum" does not, and 255 passes
    // in a numeric address but 300 does not. One letter is enough before the "@" but not as the
    // name in "b.com". The case with a line break at its end shows that the whole text must match.
    const std::pair<const char*, bool> cases[] = {
        {"ana@example.com", true},
        {"ana.b.c@mail.example.org", true},
        {"a@10.0.0.1", true},
        {"a@255.255.255.255", true},
        {"x_y-z@ex-ample.info", true},
        {"jürgen@exämple.de", true},
        {"ana@localhost", false},
        {"ana@example.museum", false},
        {"ana@b.com", false},
        {"@example.com", false},
        {"", false},
        {"ana example@ex.com", false},
        {"ana@example.com\n", false},
        {"ana@@example.com", false},
        {"a@300.1.1.1", false},
    };
    for (auto [email, valid] : cases) EXPECT_EQ(DfManager::IsEmail(email), valid) << email;
}

TEST(UserServiceTest, TopTenEntriesReadAsTrimmedTexts) {
    // Four elements give three rows: the bare 3 is no object and gives none, while an object
    // without usable values still gives an empty row. A nick of true is read as the word "true",
    // unlike a score of true, which the hostile entries below show refused.
    EXPECT_EQ(UserService::ReadTopTen(R"([{"Nick":" a ","Email":"e","Score":7.5},{"Score":null},3,{"Nick":true}])"),
              (std::vector<LeaderboardEntry>{{"a", "e", "7.5"}, {"", "", ""}, {"true", "", ""}}));
    // An empty text and one cut off in the middle both give an empty list, not an exception.
    EXPECT_TRUE(UserService::ReadTopTen("").empty());
    EXPECT_TRUE(UserService::ReadTopTen("[").empty());
}

// Counts parts, not bytes: "é" repeated 41 times is 82 bytes in UTF-8. Zero or fewer times gives
// an empty text.
std::string Repeat(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// A hostile entry reads as safe texts, each fault with an error naming the entry and never the
// e-mail address; what reads well stays as it is.
TEST(UserServiceTest, HostileTopTenEntriesReadAsSafeTextsWithAnError) {
    const std::string longName(100000, 'x');
    // The ending "@x.com" is what the loop searches the log for, so an error that quoted this
    // address, even only its end, would be found.
    const std::string longEmail = std::string(300, 'e') + "@x.com";
    // Each case holds at most one fault, because exactly one error is expected wherever "logged"
    // is not empty, and that text need only be a part of it.
    struct Case {
        const char* what;
        Json entry;
        LeaderboardEntry read;
        std::string_view logged;  // empty: nothing
    };
    // The limit of 40 is tested from both sides: 40 letters pass without a log, 41 are cut. The
    // cut counts letters, so 40 of "é" remain, which is 80 bytes; a cut at 40 bytes would leave
    // 20. A score sent as text is trimmed and kept if it is a number, but 500 digits are refused.
    const Case cases[] = {
        {"a huge name", {{"Nick", longName}, {"Score", 5}}, {longName.substr(0, 40), "", "5"}, "the name is 100000"},
        {"a long name in letters of two bytes",
         {{"Nick", Repeat("é", 41)}},
         {Repeat("é", 40), "", ""},
         "the name is 41 characters long; the first 40 are shown"},
        {"a name of 40 letters", {{"Nick", std::string(40, 'n')}}, {std::string(40, 'n'), "", ""}, ""},
        {"a name that is a list",
         {{"Nick", Json::array({1, 2})}, {"Score", 1}},
         {"", "", "1"},
         "Top-ten entry 1: \"Nick\" is a list"},
        {"an e-mail that is an object",
         {{"Nick", "a"}, {"Email", {{"x", 1}}}},
         {"a", "", ""},
         "\"Email\" is an object"},
        {"an overlong e-mail", {{"Nick", "a"}, {"Email", longEmail}}, {"a", "", ""}, "longer than mail allows"},
        {"a score in words", {{"Nick", "a"}, {"Score", "lots"}}, {"a", "", ""}, "the score is no number"},
        {"a score that is true", {{"Nick", "a"}, {"Score", true}}, {"a", "", ""}, "the score is no number"},
        {"a score of many digits",
         {{"Nick", "a"}, {"Score", std::string(500, '9')}},
         {"a", "", ""},
         "the score is no number"},
        {"a score that is a list", {{"Nick", "a"}, {"Score", Json::array()}}, {"a", "", ""}, "\"Score\" is a list"},
        {"a score in text", {{"Nick", "a"}, {"Score", " 12 "}}, {"a", "", "12"}, ""},
        {"a negative score", {{"Nick", "a"}, {"Score", -3}}, {"a", "", "-3"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so each case counts only its own errors.
        LogRecorder log;
        const std::vector<LeaderboardEntry> rows = UserService::ReadTopTen(Json::array({c.entry}).dump());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], c.read);
        std::size_t errors = 0;
        for (const LogRecord& r : log.Records()) {
            errors += r.type == LogType::Error ? 1 : 0;
            EXPECT_EQ(r.message.find("@x.com"), std::string::npos) << r.message;
            // Even a name of 100000 letters must not swell the log, so a message may not quote the
            // value whole.
            EXPECT_LT(r.message.size(), 200u);
        }
        EXPECT_EQ(errors, c.logged.empty() ? 0u : 1u);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.Contains(c.logged, LogType::Error));
        }
    }
}

// No more entries are read than the board has rows; the rest is one line in the log.
TEST(UserServiceTest, TheTopTenReadsNoMoreEntriesThanTheBoardsRows) {
    Json list = Json::array();
    for (int i = 0; i < 2000; ++i) list.push_back(Json{{"Nick", "n" + std::to_string(i)}, {"Score", i}});
    // The list now has 2001 elements and runs n0, n1, n2, 7, n3 and on. Ten rows need the first
    // eleven elements, and 2001 less ten read and one passed over leaves the 1990 in the warning.
    list.insert(list.begin() + 3, 7);  // no object: passed over, not counted
    LogRecorder log;
    const std::vector<LeaderboardEntry> rows = UserService::ReadTopTen(list.dump());
    ASSERT_EQ(rows.size(), UserService::kTopTenRows);
    EXPECT_EQ(rows.front(), (LeaderboardEntry{"n0", "", "0"}));
    EXPECT_EQ(rows.back(), (LeaderboardEntry{"n9", "", "9"}));
    // One line for the element passed over and one for all the rest; a line for each unread entry
    // would let a long list flood the log.
    EXPECT_EQ(log.Records().size(), 2u);
    EXPECT_TRUE(log.Contains("The top ten has 1990 entries more than the 10 rows of the leaderboard; they are not read",
                             LogType::Warning));
    EXPECT_TRUE(log.Contains("A top-ten entry that is no object was passed over", LogType::Warning));
    // The second argument lowers the limit, and the three rows are complete before the bare 7 is
    // reached.
    EXPECT_EQ(UserService::ReadTopTen(list.dump(), 3).size(), 3u);
    EXPECT_EQ(UserService::ReadTopTen(R"([{"Nick":"a"},{"Nick":"b"}])").size(), 2u) << "a short list is read whole";
}

}  // namespace
}  // namespace grell
