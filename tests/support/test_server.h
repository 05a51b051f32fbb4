#pragma once
// A web server on a loopback port for tests: canned replies by path, and a record of every request
// it received (path and decoded query). It stands in for the game's web service, the IP echo and
// the server locator.
//
//   TestServer server;
//   server.Answer("/Service/UserService/GetTimeAndDate", {200, "<string>3/15/2024 2:05:09 PM</string>"});
//   auto request = Http::Of(engine).Get(server.Url("/Service/UserService/GetTimeAndDate"));
//   ASSERT_TRUE(StepUntilReplied(engine, [&] { return request->isDone; }));
//
// A path without an answer gets 404. A held answer waits until Release (or the server stops), so
// a test can keep requests in flight, order replies, or outlast a client's time-out.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace grell {
class Engine;
}

namespace grell::testing {

class TestServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "text/xml; charset=utf-8";
        bool held = false;  // wait for Release before answering
    };
    struct Request {
        std::string path;
        std::multimap<std::string, std::string> query;  // decoded
        // The first value of a query parameter; empty when absent.
        std::string Param(const std::string& name) const;
    };
    using Handler = std::function<Reply(const Request&)>;

    // Listens on 127.0.0.1, on a port the system picks.
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + pathAndQuery.
    std::string Url(std::string_view pathAndQuery) const;
    std::string BaseUrl() const { return Url(""); }

    // The answer to every later request of `path` (the path alone, without the query).
    void Answer(const std::string& path, Reply reply);
    void Answer(const std::string& path, Handler handler);
    // Lets every held answer go, those waiting now and those to come.
    void Release();

    std::vector<Request> Requests() const;
    // Blocks until `count` requests have come or `limit` passed; true when they have.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Stops listening: the port then refuses connections. The destructor does it too.
    void Stop();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Handler> answers_;
    std::vector<Request> requests_;
    bool released_ = false;
    bool stopped_ = false;
};

// Steps `engine` one frame at a time until `done` is true, at most `maxFrames` frames. Between
// frames it waits (at most 100 ms a frame) for the engine's HTTP client to have a reply to hand
// over, so a test runs as fast as the loopback answers and a lost reply fails instead of hanging.
bool StepUntilReplied(Engine& engine, const std::function<bool()>& done, int maxFrames = 200);

}  // namespace grell::testing
