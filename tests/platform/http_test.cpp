// The HTTP client against a loopback server: replies, failures, time-outs, requests in flight
// together, and what reaches the server and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/http/http.h"
#include "platform/http/url.h"
#include "support/test_server.h"

namespace grell {
namespace {

using testing::StepUntilReplied;
using testing::TestServer;

class HttpWaiter : public Component {
    GRELL_COMPONENT(HttpWaiter)
public:
    std::vector<std::string> log;
    Routine Await(std::shared_ptr<HttpRequest> request) {
        co_await request;
        log.push_back(request->body + " @" + std::to_string(engine().clock().frameCount()));
    }
};

GRELL_REGISTER(HttpWaiter, Component) {}

class HttpTest : public ::testing::Test {
protected:
    std::shared_ptr<HttpRequest> GetAndWait(const std::string& url, HttpOptions options = {}) {
        auto request = http.Get(url, std::move(options));
        EXPECT_TRUE(StepUntilReplied(engine, [&] { return request->isDone; })) << url;
        return request;
    }

    Engine engine;
    Http& http = Http::Of(engine);
    TestServer server;
};

TEST_F(HttpTest, AReplyBringsItsStatusAndBodyAndTheServerSeesThePathAndQuery) {
    server.Answer("/Service/UserService/GetTimeAndDate", {200, "<string>3/15/2024 2:05:09 PM</string>"});
    server.Answer("/made", {201, "made"});
    auto request = GetAndWait(server.Url("/Service/UserService/GetTimeAndDate?ht=1"));
    EXPECT_TRUE(request->ok()) << request->error;
    EXPECT_EQ(request->status, 200);
    EXPECT_EQ(request->body, "<string>3/15/2024 2:05:09 PM</string>");
    EXPECT_EQ(request->error, "");
    EXPECT_EQ(request->logName, "127.0.0.1/Service/UserService/GetTimeAndDate");
    EXPECT_EQ(GetAndWait(server.Url("/made"))->status, 201);  // any 2xx is a success

    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].path, "/Service/UserService/GetTimeAndDate");
    EXPECT_EQ(received[0].Param("ht"), "1");
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, FailuresAreReportedWithAnEmptyBodyAndLoggedWithoutTheQuery) {
    server.Answer("/broken", {500, "<string>stack trace</string>"});
    TestServer closed;
    closed.Stop();
    struct Case {
        std::string url;
        HttpFailure failure;
        int status;
        std::string logged;  // what the warning names
    };
    const Case cases[] = {
        {server.Url("/missing?ht=%7B%22email%22%3A%22a%40b.com%22%7D"), HttpFailure::Status, 404, "127.0.0.1/missing"},
        {server.Url("/broken?key=k3y"), HttpFailure::Status, 500, "127.0.0.1/broken"},
        {closed.Url("/Service?ht=a%40b.com"), HttpFailure::Connection, 0, "127.0.0.1/Service"},
        // TLS against a plain listener: the handshake fails, nothing is sent in clear.
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/tls?ht=a%40b.com", HttpFailure::Connection, 0,
         "127.0.0.1/tls"},
        {"ftp://127.0.0.1/file?ht=a%40b.com", HttpFailure::BadAddress, 0, "(unreadable address)"},
        {"not an address", HttpFailure::BadAddress, 0, "(unreadable address)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        LogRecorder log;
        auto request = GetAndWait(c.url);
        EXPECT_FALSE(request->ok());
        EXPECT_EQ(request->failure, c.failure);
        EXPECT_EQ(request->status, c.status);
        EXPECT_EQ(request->body, "");
        EXPECT_FALSE(request->error.empty());
        EXPECT_TRUE(log.Contains("HTTP GET " + c.logged + " failed", LogType::Warning));
        for (const LogRecord& line : log.Records()) {
            EXPECT_EQ(line.message.find("a%40b.com"), std::string::npos) << line.message;
            EXPECT_EQ(line.message.find("a@b.com"), std::string::npos) << line.message;
            EXPECT_EQ(line.message.find("k3y"), std::string::npos) << line.message;
        }
    }
    EXPECT_TRUE(HttpsSupported());
}

TEST_F(HttpTest, ARequestGivesUpAtItsTimeOut) {
    server.Answer("/slow", {200, "late", "text/plain", true});
    EXPECT_EQ(http.timeoutSeconds(), 15.0f);
    auto request = GetAndWait(server.Url("/slow"), {.timeoutSeconds = 0.2f, .logName = {}});
    EXPECT_EQ(request->failure, HttpFailure::TimedOut);
    EXPECT_EQ(request->body, "");

    // The service's own time-out applies to requests that set none.
    http.SetTimeoutSeconds(0.2f);
    EXPECT_EQ(GetAndWait(server.Url("/slow"))->failure, HttpFailure::TimedOut);
    LogRecorder log;
    http.SetTimeoutSeconds(0);
    EXPECT_TRUE(log.Contains("HTTP time-out of 0 s refused", LogType::Error));
    EXPECT_EQ(http.timeoutSeconds(), 0.2f);
    server.Release();
}

TEST_F(HttpTest, RequestsInFlightTogetherCompleteOnTheMainThreadInTheNetworkPhase) {
    server.Answer("/one", {200, "1", "text/plain", true});
    server.Answer("/two", {200, "2", "text/plain", true});
    auto* waiter = engine.scene().CreateObject("W")->AddComponent<HttpWaiter>();
    auto one = http.Get(server.Url("/one"));
    auto two = http.Get(server.Url("/two"));
    waiter->StartRoutine(waiter->Await(one));
    waiter->StartRoutine(waiter->Await(two));
    EXPECT_EQ(http.inFlight(), 2u);

    // Both reach the server while neither is answered: they run side by side.
    ASSERT_TRUE(server.WaitForRequests(2));
    server.Release();
    ASSERT_EQ(http.WaitForReplies(2, std::chrono::seconds(10)), 2u);
    // The replies are in, but nothing changes outside a frame.
    EXPECT_FALSE(one->isDone);
    EXPECT_FALSE(two->isDone);
    EXPECT_TRUE(waiter->log.empty());

    engine.Step();
    EXPECT_TRUE(one->ok());
    EXPECT_TRUE(two->ok());
    const auto frame = std::to_string(engine.clock().frameCount());
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"1 @" + frame, "2 @" + frame}));
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, AnEscapedValueArrivesAsOneParameterWithItsText) {
    const std::string hostile = "a b&ht=x#y+z=\"q\"\\ đž 日本 ~._-";
    auto request = GetAndWait(server.Url("/q?ht=" + EscapeQueryValue(hostile) + "&appid=4043"));
    ASSERT_EQ(request->status, 404);
    const auto received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].path, "/q");
    EXPECT_EQ(received[0].query.count("ht"), 1u);
    EXPECT_EQ(received[0].Param("ht"), hostile);
    EXPECT_EQ(received[0].Param("appid"), "4043");
    EXPECT_EQ(received[0].query.size(), 2u);
}

TEST_F(HttpTest, AReplyToARequestNobodyHoldsIsDropped) {
    server.Answer("/late", {200, "late", "text/plain", true});
    std::weak_ptr<HttpRequest> dropped = http.Get(server.Url("/late"));
    EXPECT_TRUE(dropped.expired());
    ASSERT_TRUE(server.WaitForRequests(1));
    server.Release();
    ASSERT_EQ(http.WaitForReplies(1, std::chrono::seconds(10)), 1u);
    engine.Step();
    EXPECT_EQ(http.inFlight(), 0u);
}

TEST_F(HttpTest, AnEngineGoesAtOnceWithRequestsInFlight) {
    server.Answer("/never", {200, "never", "text/plain", true});
    std::shared_ptr<HttpRequest> request;
    {
        Engine other;
        request = Http::Of(other).Get(server.Url("/never"));
        ASSERT_TRUE(server.WaitForRequests(1));
    }  // no wait for the held reply, no late write into the request
    EXPECT_FALSE(request->isDone);
    server.Release();
}

// At quit no frame comes again: the client waits a bounded time for what is in flight, hands
// over what comes, and logs what does not as unknown.
TEST_F(HttpTest, AtQuitRequestsInFlightAreWaitedForAndTheUnansweredLogged) {
    server.Answer("/Service/UserService/SetScore", {200, "<string>ok</string>"});
    server.Answer("/never", {200, "never", "text/plain", true});
    LogRecorder log;
    auto score =
        http.Get(server.Url("/Service/UserService/SetScore?ht=x"), {.timeoutSeconds = 0, .logName = "score upload"});
    EXPECT_EQ(http.SettleAtQuit(std::chrono::seconds(30)), 0u);  // returns once it is answered
    EXPECT_TRUE(score->ok());
    EXPECT_EQ(score->body, "<string>ok</string>");
    EXPECT_TRUE(log.Contains("HTTP GET score upload answered while closing", LogType::Log));

    auto never = http.Get(server.Url("/never"), {.timeoutSeconds = 0, .logName = "score upload"});
    ASSERT_TRUE(server.WaitForRequests(2));
    EXPECT_EQ(http.SettleAtQuit(std::chrono::milliseconds(50)), 1u);
    EXPECT_FALSE(never->isDone);
    EXPECT_TRUE(
        log.Contains("HTTP GET score upload: no reply within 0.05 s of closing; whether it was taken stays "
                     "unknown",
                     LogType::Warning));
    server.Release();
}

// A read whose answer only a running game would use (the server time) does not hold the quit, and
// its missing answer is nothing to report.
TEST_F(HttpTest, AtQuitAReadNotAwaitedIsNeitherWaitedForNorLogged) {
    server.Answer("/Service/UserService/GetTimeAndDate", {200, "late", "text/plain", true});
    LogRecorder log;
    auto time = http.Get(server.Url("/Service/UserService/GetTimeAndDate"),
                         {.timeoutSeconds = 0, .logName = "server time", .awaitAtQuit = false});
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(http.SettleAtQuit(std::chrono::seconds(30)), 0u);
    EXPECT_FALSE(time->isDone);
    EXPECT_FALSE(log.Contains("HTTP GET server time: no reply", LogType::Warning));
    server.Release();
}

TEST(HttpRecordingTest, ARecordedCallIsAnsweredByTheTestInTheNextNetworkPhase) {
    Engine engine;
    Http& http = Http::Of(engine);
    auto& recorder = http.UseBackend<RecordingHttpBackend>();
    auto* waiter = engine.scene().CreateObject("W")->AddComponent<HttpWaiter>();
    auto time = http.Get("http://ws.example.org:11148/Service/UserService/GetTimeAndDate");
    auto login = http.Get("http://ws.example.org:11148/Service/UserService/Login?ht=x");
    waiter->StartRoutine(waiter->Await(time));
    EXPECT_EQ(recorder.urls().size(), 2u);
    EXPECT_EQ(recorder.urls()[1], "http://ws.example.org:11148/Service/UserService/Login?ht=x");

    ASSERT_TRUE(recorder.Reply(200, "<string>1/2/2024 3:04:05 PM</string>"));
    EXPECT_FALSE(time->isDone);  // not before the frame
    engine.Step();
    EXPECT_TRUE(time->ok());
    EXPECT_EQ(waiter->log, (std::vector<std::string>{"<string>1/2/2024 3:04:05 PM</string> @1"}));

    ASSERT_TRUE(recorder.Fail(HttpFailure::Connection, "refused"));
    EXPECT_FALSE(recorder.Fail(HttpFailure::Connection, "nothing left"));
    engine.Step();
    EXPECT_EQ(login->failure, HttpFailure::Connection);
    EXPECT_EQ(login->error, "refused");
}

// Offline: a call waiting and every later one fail in the next network phase, and are recorded.
TEST(HttpRecordingTest, RefusingAllFailsTheWaitingCallAndEveryLaterOneInTheNextNetworkPhase) {
    Engine engine;
    Http& http = Http::Of(engine);
    auto& recorder = http.UseBackend<RecordingHttpBackend>();
    auto waiting = http.Get("http://ws.example.org/a");
    auto other = http.Get("http://ws.example.org/b");
    EXPECT_EQ(recorder.nextUrl(), "http://ws.example.org/a");
    ASSERT_TRUE(recorder.Reply(200, "ok"));
    EXPECT_EQ(recorder.nextUrl(), "http://ws.example.org/b");
    recorder.RefuseAll(HttpFailure::TimedOut, "no answer");
    auto later = http.Get("http://ws.example.org/c");
    EXPECT_EQ(recorder.pending(), 0u);
    EXPECT_EQ(recorder.nextUrl(), "");
    EXPECT_EQ(recorder.urls().size(), 3u);
    EXPECT_FALSE(later->isDone);  // not before the frame
    engine.Step();
    EXPECT_TRUE(waiting->ok());
    for (const auto& failed : {other, later}) {
        EXPECT_EQ(failed->failure, HttpFailure::TimedOut);
        EXPECT_EQ(failed->error, "no answer");
    }
    EXPECT_EQ(http.inFlight(), 0u);
}

}  // namespace
}  // namespace grell
