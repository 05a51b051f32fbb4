// The libcurl backend: one worker thread drives a multi handle that runs every transfer side by
// side. The main thread only queues calls and wakes the worker; the worker owns every curl handle.
// libcurl itself is opened by the worker when it starts, at the first request or when the game
// asks the service to get ready (`Prepare`), so the main thread never waits for it, and the worker
// reads each address before its transfer.

#include <atomic>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/http/curl_library.h"
#include "platform/http/http_backend.h"
#include "platform/http/url.h"

namespace grell {
namespace {

struct Transfer {
    HttpCall call;
    HttpBackend::Complete complete;
    CURL* easy = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->call.maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

HttpFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_OK: return HttpFailure::None;
        case CURLE_OPERATION_TIMEDOUT: return HttpFailure::TimedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HttpFailure::BadAddress;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR: return HttpFailure::Connection;
        default: return HttpFailure::Other;
    }
}

}  // namespace

struct CurlHttpBackend::Worker {
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> queued;  // guarded by mutex
    bool stopping = false;                          // guarded by mutex
    // Set by the worker once libcurl is open (guarded by mutex until then): the library and the
    // multi handle, or why there are none; calls are then answered with that at once.
    const CurlLibrary* curl = nullptr;
    CURLM* multi = nullptr;
    std::string failed;
    std::thread thread;

    // Worker thread only.
    std::list<std::unique_ptr<Transfer>> running;

    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            if (multi) curl->multi_wakeup(multi);
        }
        if (thread.joinable()) thread.join();
        // Calls queued after the worker ended, or with no worker at all.
        for (auto& transfer : queued)
            Answer(*transfer, HttpReply{transfer->call.id, 0, {}, HttpFailure::Cancelled, "the HTTP client shut down"});
        queued.clear();
        if (multi) curl->multi_cleanup(multi);
    }

    static void Answer(Transfer& transfer, HttpReply reply) {
        if (auto complete = std::move(transfer.complete)) complete(std::move(reply));
    }

    void Begin(std::unique_ptr<Transfer> transfer) {
        if (!ParseHttpUrl(transfer->call.url)) {
            Answer(*transfer,
                   HttpReply{transfer->call.id, 0, {}, HttpFailure::BadAddress, "not an http:// or https:// address"});
            return;
        }
        const CurlLibrary& curl = *this->curl;
        CURL* easy = curl.easy_init();
        if (!easy) {
            Answer(*transfer, HttpReply{transfer->call.id, 0, {}, HttpFailure::Other, "no transfer handle"});
            return;
        }
        Transfer* t = transfer.get();
        t->easy = easy;
        curl.easy_setopt(easy, CURLOPT_URL, t->call.url.c_str());
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // A name look-up still running when the client shuts down (the system's resolver can take
        // seconds to give up on an unreachable name server) ends on its own thread instead of
        // holding the shutdown, and with it the quit, until it does.
        curl.easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
        curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(t->call.timeout.count()));
        curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl.easy_setopt(easy, CURLOPT_USERAGENT, "grell");
        curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl.easy_setopt(easy, CURLOPT_WRITEDATA, t);
        curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
        curl.easy_setopt(easy, CURLOPT_PRIVATE, t);
        if (curl.multi_add_handle(multi, easy) != CURLM_OK) {
            curl.easy_cleanup(easy);
            Answer(*t, HttpReply{t->call.id, 0, {}, HttpFailure::Other, "the transfer could not start"});
            return;
        }
        running.push_back(std::move(transfer));
    }

    void End(CURL* easy, CURLcode code) {
        const CurlLibrary& curl = *this->curl;
        Transfer* t = nullptr;
        curl.easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        long status = 0;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl.multi_remove_handle(multi, easy);
        curl.easy_cleanup(easy);
        if (!t) return;
        HttpReply reply{t->call.id, static_cast<int>(status), {}, FailureOf(code), {}};
        if (t->tooLarge) {
            reply.failure = HttpFailure::TooLarge;
            reply.error = fmt::format("the reply is longer than {} bytes", t->call.maxBodyBytes);
        } else if (code != CURLE_OK) {
            // libcurl's texts name hosts and ports at most, never the path or the query.
            reply.error = t->errorText[0] ? fmt::format("{} ({})", curl.easy_strerror(code), t->errorText)
                                          : std::string(curl.easy_strerror(code));
        } else {
            reply.body = std::move(t->body);
        }
        Answer(*t, std::move(reply));
        running.remove_if([t](const std::unique_ptr<Transfer>& r) { return r.get() == t; });
    }

    // Opens libcurl; false, with every call queued so far answered, when it cannot be used.
    bool Open() {
        const CurlLibrary* library = Curl();
        CURLM* handle = library ? library->multi_init() : nullptr;
        std::vector<std::unique_ptr<Transfer>> refused;
        std::string why;
        {
            std::lock_guard lock(mutex);
            curl = library;
            multi = handle;
            if (!handle) {
                failed = library ? std::string("libcurl did not start") : "libcurl could not be loaded: " + CurlError();
                why = failed;
                refused.swap(queued);
            }
        }
        for (auto& transfer : refused) Answer(*transfer, HttpReply{transfer->call.id, 0, {}, HttpFailure::Other, why});
        return handle != nullptr;
    }

    void Run() {
        if (!Open()) return;
        const CurlLibrary& curl = *this->curl;
        while (true) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                fresh.swap(queued);
            }
            for (auto& transfer : fresh) Begin(std::move(transfer));
            int active = 0;
            curl.multi_perform(multi, &active);
            while (true) {
                int left = 0;
                CURLMsg* message = curl.multi_info_read(multi, &left);
                if (!message) break;
                if (message->msg == CURLMSG_DONE) End(message->easy_handle, message->data.result);
            }
            curl.multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& t : running) {
            curl.multi_remove_handle(multi, t->easy);
            curl.easy_cleanup(t->easy);
            Answer(*t, HttpReply{t->call.id, 0, {}, HttpFailure::Cancelled, "the HTTP client shut down"});
        }
        running.clear();
    }
};

CurlHttpBackend::CurlHttpBackend() = default;

CurlHttpBackend::~CurlHttpBackend() = default;

std::string CurlHttpBackend::Describe() const {
    return "HTTP: libcurl, opened by the worker thread when asked to get ready or at the first request; requests "
           "run on it";
}

void CurlHttpBackend::Prepare() {
    if (!worker_) worker_ = std::make_unique<Worker>();
    std::lock_guard lock(worker_->mutex);
    if (worker_->failed.empty() && !worker_->thread.joinable())
        worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
}

void CurlHttpBackend::Start(HttpCall call, Complete complete) {
    auto transfer = std::make_unique<Transfer>();
    transfer->call = std::move(call);
    transfer->complete = std::move(complete);
    if (!worker_) worker_ = std::make_unique<Worker>();
    std::string failed;
    {
        std::lock_guard lock(worker_->mutex);
        failed = worker_->failed;
        if (failed.empty()) {
            worker_->queued.push_back(std::move(transfer));
            if (!worker_->thread.joinable()) worker_->thread = std::thread([w = worker_.get()] { w->Run(); });
            // Until libcurl is open the worker has not looked at the queue yet.
            if (worker_->multi) worker_->curl->multi_wakeup(worker_->multi);
        }
    }
    if (!failed.empty()) Worker::Answer(*transfer, HttpReply{transfer->call.id, 0, {}, HttpFailure::Other, failed});
}

}  // namespace grell
