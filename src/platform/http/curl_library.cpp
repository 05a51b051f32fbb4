/*
 * Opens libcurl at run time and looks up each function the HTTP client calls. The first call of
 * either public function runs the whole opening, and its result, good or bad, stays in one static
 * object that later calls read. A failure is therefore final for the process, with its reason kept
 * beside the table.
 */
#include "platform/http/curl_library.h"

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/base/shared_library.h"

#ifndef GRELL_CURL_SONAME
#define GRELL_CURL_SONAME "libcurl.so.4"
#endif

namespace grell {
namespace {

// The outcome of the one attempt. `functions` may be partly filled while `ok` is false, so Curl
// hands it out only when `ok` is true.
struct Opened {
    CurlLibrary functions;
    bool ok = false;
    std::string error;
};

template <class F>
bool Find(void* handle, const char* name, F& out, std::string& error) {
    return FindFunction(handle, GRELL_CURL_SONAME, name, out, error);
}

Opened Open() {
    Opened opened;
    // The library stays for the life of the process, as it would have linked.
    void* handle = OpenSharedLibrary(GRELL_CURL_SONAME, opened.error);
    if (!handle) {
        Log::Error(fmt::format("HTTP: libcurl could not be loaded, no request can be made: {}", opened.error));
        return opened;
    }
    CurlLibrary& f = opened.functions;
    std::string& e = opened.error;
    decltype(&curl_global_init) global_init = nullptr;
    // The single & runs every lookup even after one has failed, where && would stop at the first.
    // One missing function rules out the whole table, so callers need not test single pointers.
    const bool all =
        Find(handle, "curl_global_init", global_init, e) & Find(handle, "curl_version_info", f.version_info, e) &
        Find(handle, "curl_easy_init", f.easy_init, e) & Find(handle, "curl_easy_setopt", f.easy_setopt, e) &
        Find(handle, "curl_easy_getinfo", f.easy_getinfo, e) & Find(handle, "curl_easy_cleanup", f.easy_cleanup, e) &
        Find(handle, "curl_easy_strerror", f.easy_strerror, e) & Find(handle, "curl_multi_init", f.multi_init, e) &
        Find(handle, "curl_multi_add_handle", f.multi_add_handle, e) &
        Find(handle, "curl_multi_remove_handle", f.multi_remove_handle, e) &
        Find(handle, "curl_multi_perform", f.multi_perform, e) &
        Find(handle, "curl_multi_info_read", f.multi_info_read, e) & Find(handle, "curl_multi_poll", f.multi_poll, e) &
        Find(handle, "curl_multi_wakeup", f.multi_wakeup, e) & Find(handle, "curl_multi_cleanup", f.multi_cleanup, e) &
        Find(handle, "curl_url", f.url, e) & Find(handle, "curl_url_set", f.url_set, e) &
        Find(handle, "curl_url_get", f.url_get, e) & Find(handle, "curl_url_cleanup", f.url_cleanup, e) &
        Find(handle, "curl_free", f.free, e);
    if (!all) {
        Log::Error(fmt::format("HTTP: libcurl could not be loaded, no request can be made: {}", e));
        return opened;
    }
    // Has to come before the table is handed out, and runs once because Open is called only from
    // the static's initialiser.
    global_init(CURL_GLOBAL_DEFAULT);
    opened.ok = true;
    const curl_version_info_data* info = f.version_info(CURLVERSION_NOW);
    Log::Info(fmt::format("HTTP: libcurl {} ({}) loaded", info ? info->version : "?",
                          info && info->ssl_version ? info->ssl_version : "no TLS"));
    return opened;
}

const Opened& Library() {
    // C++ runs this initialiser once even when several threads arrive together; the others wait
    // until Open has returned.
    static const Opened opened = Open();
    return opened;
}

}  // namespace

const CurlLibrary* Curl() {
    const Opened& opened = Library();
    return opened.ok ? &opened.functions : nullptr;
}

const std::string& CurlError() {
    return Library().error;
}

}  // namespace grell
