/*
 * Turns each GET into a plain call for the backend and brings the reply back to the caller's
 * request. Get files the request under a fresh id and gives the backend a callback. The callback
 * counts the reply as waiting and posts a task; the task uncounts it and passes it to Deliver,
 * which finds the request by id and lets Finish fill it in. The map of requests belongs to the
 * main thread, while the count of waiting replies is shared under a mutex.
 */
#include "platform/http/http.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/http/curl_library.h"
#include "platform/http/url.h"

namespace grell {

Http::Http(Engine& engine) : engine_(engine), mainThread_(engine.mainThreadQueue()) {
    shared_->service = this;
    SetBackend(nullptr);
}

Http::~Http() {
    shared_->service = nullptr;
    // The worker stops and answers what is left as cancelled; those answers find no service.
    backend_.reset();
}

std::shared_ptr<HttpRequest> Http::Get(std::string_view url, HttpOptions options) {
    auto request = std::make_shared<HttpRequest>();
    request->logName = options.logName.empty() ? UrlLogName(url) : std::move(options.logName);
    const std::uint64_t id = nextId_++;
    // Held weakly: a caller that drops its request does not stop the transfer, and the entry keeps
    // the log name for the reply.
    inFlight_[id] = InFlight{request, request->logName, options.awaitAtQuit};

    float seconds = options.timeoutSeconds > 0 ? options.timeoutSeconds : timeoutSeconds_;
    // NaN and values up to 0 have already fallen back above; this catches infinity, which has no
    // value in milliseconds.
    if (!std::isfinite(seconds)) seconds = timeoutSeconds_;
    HttpCall call;
    call.id = id;
    call.url = std::string(url);
    // Rounded up so that a tiny positive time-out does not become zero: 0.0004 s gives 0.4, then 1
    // ms.
    call.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000.0f)));
    call.maxBodyBytes = kMaxBodyBytes;

    // Runs on a worker thread: only plain data and the two shared holders cross.
    std::weak_ptr<MainThreadQueue> queue = mainThread_;
    std::weak_ptr<Shared> shared = shared_;
    // Can also run inside Get itself, when a call is refused at once. The weak holds let a reply
    // be dropped once the queue or the service is gone.
    auto complete = [queue, shared](HttpReply reply) {
        auto mainThread = queue.lock();
        auto state = shared.lock();
        if (!mainThread || !state) return;
        // Counted before it is posted, so the task never counts down what was not counted yet.
        {
            std::lock_guard lock(state->mutex);
            ++state->waiting;
        }
        const bool posted = mainThread->Post([shared, reply = std::move(reply)]() mutable {
            auto state = shared.lock();
            if (!state) return;
            {
                std::lock_guard lock(state->mutex);
                --state->waiting;
            }
            if (state->service) state->service->Deliver(std::move(reply));
        });
        {
            std::lock_guard lock(state->mutex);
            // A task that was not posted will never run its own decrement, so the count is undone
            // here.
            if (!posted) --state->waiting;
        }
        state->arrived.notify_all();
    };
    if (!backend().ReadsAddresses() && !ParseHttpUrl(call.url)) {
        // Refused here, answered like every other request: in the next network phase.
        complete(HttpReply{id, 0, {}, HttpFailure::BadAddress, "not an http:// or https:// address"});
        return request;
    }
    backend().Start(std::move(call), std::move(complete));
    return request;
}

void Http::SetTimeoutSeconds(float seconds) {
    // Written as !(seconds > 0) because a comparison with NaN is false. A refused value leaves the
    // old time-out, and calls already started keep the one copied into them.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        Log::Error(fmt::format("HTTP time-out of {} s refused: it must be above 0", seconds));
        return;
    }
    timeoutSeconds_ = seconds;
}

std::size_t Http::WaitForReplies(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    shared_->arrived.wait_for(lock, limit, [&] { return shared_->waiting >= count; });
    return shared_->waiting;
}

std::size_t Http::SettleAtQuit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    settling_ = true;
    // Counted again each round, because the reply that ended a wait may belong to a request that
    // is not awaited at quit.
    while (AwaitedInFlight() > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (WaitForReplies(1, left) == 0) continue;
        engine_.RunMainThreadTasks();
    }
    settling_ = false;
    std::size_t unanswered = 0;
    for (const auto& [id, open] : inFlight_) {
        if (!open.awaitAtQuit) continue;
        ++unanswered;
        Log::Warning(fmt::format("HTTP GET {}: no reply within {} s of closing; whether it was taken stays unknown",
                                 open.logName, FloatToString(static_cast<float>(limit.count()) / 1000.0f)));
    }
    return unanswered;
}

std::size_t Http::AwaitedInFlight() const {
    std::size_t awaited = 0;
    for (const auto& [id, open] : inFlight_) awaited += open.awaitAtQuit ? 1 : 0;
    return awaited;
}

// An id without an entry is ignored. The entry is erased before the request is finished, so the
// log name is moved out first.
void Http::Deliver(HttpReply reply) {
    auto found = inFlight_.find(reply.id);
    if (found == inFlight_.end()) return;
    std::shared_ptr<HttpRequest> request = found->second.request.lock();
    const std::string logName = std::move(found->second.logName);
    inFlight_.erase(found);
    if (request) {
        Finish(*request, std::move(reply));
        if (settling_ && request->ok()) Log::Info(fmt::format("HTTP GET {} answered while closing", logName));
    } else if (settling_) {
        Log::Info(fmt::format("HTTP GET {} answered while closing (status {})", logName, reply.status));
    }
}

void Http::Finish(HttpRequest& request, HttpReply reply) {
    request.status = reply.status;
    request.failure = reply.failure;
    // A failure reported by the backend keeps its kind; only an otherwise good reply is judged by
    // its status. A 404 becomes HttpFailure::Status with "HTTP status 404", and its body is not
    // handed on.
    if (reply.failure == HttpFailure::None && (reply.status < 200 || reply.status > 299)) {
        request.failure = HttpFailure::Status;
        reply.error = fmt::format("HTTP status {}", reply.status);
    }
    if (request.failure == HttpFailure::None) {
        request.body = std::move(reply.body);
    } else {
        request.error = reply.error.empty() ? std::string("the request failed") : std::move(reply.error);
        Log::Warning(fmt::format("HTTP GET {} failed: {}", request.logName, request.error));
    }
    request.progress = 1.0f;
    request.isDone = true;
}

RecordingHttpBackend::~RecordingHttpBackend() {
    while (Fail(HttpFailure::Cancelled, "the HTTP client shut down")) {
    }
}

void RecordingHttpBackend::Start(HttpCall call, Complete complete) {
    urls_.push_back(call.url);
    if (refuseAll_) {
        complete(HttpReply{call.id, 0, {}, refusal_, refusalError_});
        return;
    }
    pending_.push_back(Pending{std::move(call), std::move(complete)});
}

void RecordingHttpBackend::RefuseAll(HttpFailure failure, std::string error) {
    // Set before the waiting calls are failed, so a call started from one of their callbacks is
    // refused too instead of joining the queue being emptied.
    refuseAll_ = true;
    refusal_ = failure;
    refusalError_ = std::move(error);
    while (Fail(refusal_, refusalError_)) {
    }
}

bool RecordingHttpBackend::Reply(int status, std::string body) {
    return Answer(HttpReply{0, status, std::move(body), HttpFailure::None, {}});
}

bool RecordingHttpBackend::Fail(HttpFailure failure, std::string error) {
    return Answer(HttpReply{0, 0, {}, failure, std::move(error)});
}

// Reply and Fail leave the id at 0, and it is filled in from the oldest call. That call leaves the
// queue before its callback runs, so the callback may start new calls.
bool RecordingHttpBackend::Answer(HttpReply reply) {
    if (pending_.empty()) return false;
    Pending call = std::move(pending_.front());
    pending_.pop_front();
    reply.id = call.call.id;
    call.complete(std::move(reply));
    return true;
}

// Opens libcurl if nothing has yet, and is false as well when that fails.
bool HttpsSupported() {
    const CurlLibrary* curl = Curl();
    const curl_version_info_data* info = curl ? curl->version_info(CURLVERSION_NOW) : nullptr;
    return info && (info->features & CURL_VERSION_SSL) != 0;
}

}  // namespace grell
