/*
 * Splits addresses with libcurl's own URL parser and escapes query values by hand. UrlLogName
 * builds on ParseHttpUrl, which copies out only scheme, host and path, so a user name, password,
 * port or query does not reach the log name. When libcurl could not be opened, every address
 * counts as unreadable.
 */
#include "platform/http/url.h"

#include <memory>

#include "platform/http/curl_library.h"

namespace grell {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

struct UrlDeleter {
    // Carried along because the cleanup function is known only at run time.
    const CurlLibrary* curl;
    void operator()(CURLU* url) const { curl->url_cleanup(url); }
};

// libcurl allocates the text, so it is copied and given back through curl_free. A part that is
// absent gives nullopt.
std::optional<std::string> Part(const CurlLibrary& curl, CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl.url_get(url, part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string copy(text);
    curl.free(text);
    return copy;
}

}  // namespace

std::string EscapeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(value.size() * 3);
    for (char ch : value) {
        // Where char is signed, bytes from 0x80 up are negative and would index outside kHex. As
        // unsigned, 0xC3 gives "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0x0F];
        }
    }
    return escaped;
}

std::optional<UrlParts> ParseHttpUrl(std::string_view url) {
    const CurlLibrary* curl = Curl();
    if (!curl) return std::nullopt;
    std::unique_ptr<CURLU, UrlDeleter> handle(curl->url(), UrlDeleter{curl});
    if (!handle) return std::nullopt;
    // A text with a NUL in it is not an address.
    if (url.find('\0') != std::string_view::npos) return std::nullopt;
    // A string_view need not end in NUL, but url_set reads up to one.
    const std::string text(url);
    if (curl->url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    UrlParts parts;
    auto scheme = Part(*curl, handle.get(), CURLUPART_SCHEME);
    auto host = Part(*curl, handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    if (*scheme != "http" && *scheme != "https") return std::nullopt;
    parts.scheme = *scheme;
    parts.host = *host;
    std::optional<std::string> path = Part(*curl, handle.get(), CURLUPART_PATH);
    parts.path = path && !path->empty() ? std::move(*path) : std::string(1, '/');
    return parts;
}

std::string UrlLogName(std::string_view url) {
    auto parts = ParseHttpUrl(url);
    if (!parts) return "(unreadable address)";
    return parts->host + parts->path;
}

}  // namespace grell
