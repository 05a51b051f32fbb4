/*
 * Runs an HTTP server on its own thread and answers GET requests from a table keyed by path, while
 * the test thread fills the table, reads the request log and waits on it. One mutex guards the
 * table, the log and the released and stopped flags; one condition variable announces new
 * requests, a release and a stop. The port is bound before the thread starts, so its number is
 * known once construction ends. StepUntilReplied works on the engine's side, waiting for replies
 * and stepping frames in turn.
 */
#include "support/test_server.h"

#include <httplib.h>

#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/http/http.h"

namespace grell::testing {

std::string TestServer::Request::Param(const std::string& name) const {
    auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()) {
    // One request per connection, so stopping never waits for an idle kept-alive connection.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& in, httplib::Response& out) {
        Request request{in.path, {in.params.begin(), in.params.end()}};
        // The handler is copied out under the lock and called after the lock is dropped, so a
        // handler can itself call Answer or Requests without a deadlock.
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
            auto found = answers_.find(in.path);
            if (found != answers_.end()) handler = found->second;
        }
        // The request is logged and announced before its answer is made, so WaitForRequests can
        // return while a held reply is still in flight.
        changed_.notify_all();
        Reply reply = handler ? handler(request) : Reply{404, "not found", "text/plain"};
        if (reply.held) {
            std::unique_lock lock(mutex_);
            // The cap only keeps a forgotten Release from holding the test for ever.
            changed_.wait_for(lock, std::chrono::seconds(20), [this] { return released_ || stopped_; });
        }
        out.status = reply.status;
        out.set_content(reply.body, reply.contentType.c_str());
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test server found no free loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Stop only reaches a server that is listening; wait (boundedly) until it does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

TestServer::~TestServer() {
    Stop();
}

std::string TestServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

void TestServer::Answer(const std::string& path, Reply reply) {
    Answer(path, Handler([reply](const Request&) { return reply; }));
}

void TestServer::Answer(const std::string& path, Handler handler) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(handler);
}

void TestServer::Release() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

std::vector<TestServer::Request> TestServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool TestServer::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

void TestServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // A second call returns here, so an explicit Stop can be followed by the destructor's. The
        // flag is set before the join below because a held reply waits for it on a server thread.
        if (stopped_) return;
        stopped_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

bool StepUntilReplied(Engine& engine, const std::function<bool()>& done, int maxFrames) {
    Http& http = Http::Of(engine);
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        http.WaitForReplies(1, std::chrono::milliseconds(100));
        engine.Step();
    }
    // The last frame may be the one that finished the work, so the condition is checked once more
    // after the loop.
    return done();
}

}  // namespace grell::testing
