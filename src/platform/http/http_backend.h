#pragma once
// What the HTTP service hands to the part that does the transfers, and what it gets back: plain
// data only, so worker threads never touch an object of the engine.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace grell {

enum class HttpFailure {
    None,
    BadAddress,  // not an http:// or https:// address libcurl can read
    Connection,  // no connection: refused, unreachable, unknown host, TLS failure
    TimedOut,
    Status,     // a reply whose status is not 2xx
    TooLarge,   // the reply was longer than the service accepts
    Cancelled,  // the client shut down before the reply came
    Other,
};

// What a backend is given and gives back: plain data only.
struct HttpCall {
    std::uint64_t id = 0;
    std::string url;
    std::chrono::milliseconds timeout{0};
    std::size_t maxBodyBytes = 0;
};
struct HttpReply {
    std::uint64_t id = 0;
    int status = 0;
    std::string body;
    HttpFailure failure = HttpFailure::None;
    std::string error;
};

// Does the transfers. Start is called on the main thread; `complete` may be called from any
// thread, exactly once per call (with HttpFailure::Cancelled when the backend goes away first).
class HttpBackend {
public:
    using Complete = std::function<void(HttpReply)>;
    virtual ~HttpBackend() = default;
    virtual std::string Describe() const = 0;
    virtual void Start(HttpCall call, Complete complete) = 0;
    // Whether the backend itself refuses an address that is not http:// or https:// (answering
    // HttpFailure::BadAddress); otherwise the service reads it before Start.
    virtual bool ReadsAddresses() const { return false; }
    // Gets ready for requests soon to come (Http::PrepareForRequests); nothing by default.
    virtual void Prepare() {}
};

// The backend of every engine unless one is put in: libcurl, one worker thread running every
// transfer of the engine side by side.
class CurlHttpBackend final : public HttpBackend {
public:
    CurlHttpBackend();
    ~CurlHttpBackend() override;
    CurlHttpBackend(const CurlHttpBackend&) = delete;
    CurlHttpBackend& operator=(const CurlHttpBackend&) = delete;

    std::string Describe() const override;
    void Start(HttpCall call, Complete complete) override;
    // On the worker, so that no request waits on the main thread for libcurl to open.
    bool ReadsAddresses() const override { return true; }
    // Starts the worker, which opens libcurl at once.
    void Prepare() override;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

// A backend that sends nothing: it keeps every call until the test answers it (tests of the game's
// requests that need no server). Calls left unanswered are answered as cancelled when it goes.
class RecordingHttpBackend final : public HttpBackend {
public:
    ~RecordingHttpBackend() override;

    std::string Describe() const override { return "HTTP: recording stand-in, nothing is sent"; }
    void Start(HttpCall call, Complete complete) override;

    // The addresses asked for, in order, answered or not.
    const std::vector<std::string>& urls() const { return urls_; }
    std::size_t pending() const { return pending_.size(); }
    // The address of the oldest call still pending (the one Reply or Fail answers); empty when none is.
    std::string nextUrl() const { return pending_.empty() ? std::string() : pending_.front().call.url; }
    // Answers the oldest call still pending; false when none is.
    bool Reply(int status, std::string body);
    bool Fail(HttpFailure failure, std::string error);
    // From now on every call fails as soon as it is made, as on a machine with no connection (the
    // answer arrives in the next network phase, like any other); the calls waiting now fail too.
    void RefuseAll(HttpFailure failure = HttpFailure::Connection, std::string error = "no connection");

private:
    bool Answer(HttpReply reply);
    struct Pending {
        HttpCall call;
        Complete complete;
    };
    std::vector<std::string> urls_;
    std::deque<Pending> pending_;
    bool refuseAll_ = false;
    HttpFailure refusal_ = HttpFailure::Connection;
    std::string refusalError_;
};

}  // namespace grell
