#pragma once
// Addresses: escaping a value for a query string, and the part of an address the log may show.
#include <optional>
#include <string>
#include <string_view>

namespace grell {

// Percent-encoding of every UTF-8 byte outside the unreserved set (letters A-Z a-z, digits, "-",
// ".", "_", "~"), with upper-case hex digits: "a b&c" -> "a%20b%26c". A space is "%20", never "+",
// so a player's "+" and a space stay apart, and no typed text can add or change a parameter.
std::string EscapeQueryValue(std::string_view value);

// The parts of an http:// or https:// address libcurl reads. Empty for anything else.
struct UrlParts {
    std::string scheme;  // "http" or "https", lower case
    std::string host;
    std::string path;  // "/" when the address has none
};
std::optional<UrlParts> ParseHttpUrl(std::string_view url);

// Host and path of an address, for the log: "example.com/Service/UserService/Login". Never the
// query, the fragment or a user name and password. "(unreadable address)" when it does not parse.
std::string UrlLogName(std::string_view url);

}  // namespace grell
