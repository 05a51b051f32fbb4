#pragma once
// The HTTP client: GET requests that run off the main thread and complete on it.
//
//   Routine GetTime() {
//       auto request = Http::Current().Get(base + "/Service/UserService/GetTimeAndDate");
//       co_await request;                       // like a scene load
//       if (request->ok()) Use(request->body);  // else request->error says why
//   }
//
// `Http` is one service per engine. A request is handed to the backend as plain data (an id, the
// address, the time-out); the backend's worker threads never see a request object or a handle,
// they post a plain reply to the engine's main-thread queue, and it is copied into its request at
// one fixed point of the frame: the start of the network phase (engine.h). So a request's flags
// never change in the middle of a frame, and every routine waiting for a request that finished
// resumes in that same frame's routine pass.
//
// Every request has a time-out (15 s unless set), so no routine waits for ever. HTTPS addresses
// work with the system's certificate store. The log never gets a full address (a query may carry
// a player's e-mail, a path may carry a key): only the request's log name, by default host and
// path, which the caller may replace.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/engine_service.h"
#include "platform/core/routine.h"
#include "platform/http/http_backend.h"

namespace grell {

// One GET request. Fields are set once, on the main thread, when isDone becomes true.
struct HttpRequest : AsyncOperation {
    std::string logName;  // what the log says about this request (host and path by default)
    int status = 0;       // the reply's HTTP status; 0 when no reply came
    std::string body;     // the reply's text on success; empty on any failure
    std::string error;    // empty on success, else what went wrong (no full address in it)
    HttpFailure failure = HttpFailure::None;

    bool ok() const { return isDone && failure == HttpFailure::None; }
};

struct HttpOptions {
    // Seconds before the request gives up; 0 or less uses the service's time-out.
    float timeoutSeconds = 0;
    // Replaces host and path in the log, for addresses whose path carries a key.
    std::string logName;
    // Whether quitting waits for the reply (SettleAtQuit): a request that sends something (a score
    // upload) does; a read whose answer only a running game would use (the server time) does not.
    bool awaitAtQuit = true;
};

class Http : public EngineService<Http>, public BackendSlot<HttpBackend, CurlHttpBackend> {
public:
    static constexpr float kDefaultTimeoutSeconds = 15.0f;
    static constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

    explicit Http(Engine& engine);
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Lets the backend get ready for requests soon to come: libcurl's opens on its worker now
    // (with its own libraries, some milliseconds), beside the rest of the start, instead of at
    // the first request, where a quit right after would wait for it.
    void PrepareForRequests() { backend().Prepare(); }

    // Starts a GET of `url`. The request is done at the earliest in the next frame's network phase.
    std::shared_ptr<HttpRequest> Get(std::string_view url, HttpOptions options = {});

    float timeoutSeconds() const { return timeoutSeconds_; }
    // Values of 0 or less (and NaN) are refused with a logged error.
    void SetTimeoutSeconds(float seconds);

    // Requests started and not yet done.
    std::size_t inFlight() const { return inFlight_.size(); }

    // Blocks until at least `count` replies wait for the next network phase, or `limit` passed;
    // returns how many wait. For tools and tests that step frames until a request is done.
    std::size_t WaitForReplies(std::size_t count, std::chrono::milliseconds limit);

    // At quit, with no more frames to come: waits at most `limit` for the requests in flight that
    // are awaited at quit (a score upload), hands each reply that comes to its request (a failure is logged as ever, an
    // answer gets a line too), and logs each request still unanswered, whose outcome then stays
    // unknown. Returns how many stayed unanswered.
    std::size_t SettleAtQuit(std::chrono::milliseconds limit);

private:
    // What completion callbacks share with the service: they post each reply to the engine's
    // main-thread queue with a weak hold on this, so a late reply never touches a destroyed
    // service. `service` is set and cleared on the main thread, where the posted tasks run.
    struct Shared {
        Http* service = nullptr;
        std::mutex mutex;
        std::condition_variable arrived;
        std::size_t waiting = 0;  // posted, not yet run
    };

    void Deliver(HttpReply reply);
    void Finish(HttpRequest& request, HttpReply reply);

    struct InFlight {
        std::weak_ptr<HttpRequest> request;
        std::string logName;  // kept for a request its owner let go
        bool awaitAtQuit = true;
    };

    std::size_t AwaitedInFlight() const;

    Engine& engine_;
    std::shared_ptr<MainThreadQueue> mainThread_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::unordered_map<std::uint64_t, InFlight> inFlight_;
    bool settling_ = false;  // in SettleAtQuit: an answer is logged
    std::uint64_t nextId_ = 1;
    float timeoutSeconds_ = kDefaultTimeoutSeconds;
};

// Whether the libcurl in use speaks TLS (https:// addresses).
bool HttpsSupported();

}  // namespace grell
