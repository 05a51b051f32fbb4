// Fuzzes what the multiplayer menu reads from outside: a listed game's type and comment (written
// by whoever hosts it), the server locator's reply and the IP-echo reply; the first byte picks
// which. A listed game reads as a mode whose own names read back as the same mode; a locator reply
// reads as a host and port that read back the same from a reply of their own; an echo reply reads
// as an address no longer than the longest address text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/server_control.h"
#include "platform/base/json.h"

namespace {

namespace S = grell::ServerNames;

void Listed(std::string_view text) {
    const std::size_t split = text.find('\0');
    const std::string_view type = text.substr(0, split);
    const std::string_view comment = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    if (auto mode = S::ParsePublic(type, comment)) {
        auto again =
            S::ParsePublic(S::PublicGameType(mode->table, mode->deathmatch), S::PublicComment(mode->deathmatch));
        if (!again || *again != *mode) __builtin_trap();
    }
    if (auto mode = S::ParsePassword(comment)) {
        if (mode->table < 0) __builtin_trap();
        auto again = S::ParsePassword(S::PublicGameType(mode->table, mode->deathmatch));
        if (!again || *again != *mode) __builtin_trap();
    }
}

void Locator(std::string_view text) {
    auto answer = grell::ReadLocatorReply(text);
    if (!answer) return;
    if (answer->port < 1 || answer->port > 65535 || answer->host.empty()) __builtin_trap();
    grell::Json reply = {{"Name", "master"}, {"ServerUrl", answer->host}, {"ServerPort", answer->port}};
    auto again = grell::ReadLocatorReply(grell::WriteJson(reply));
    if (!again || *again != *answer) __builtin_trap();
}

void Echo(std::string_view text) {
    auto address = grell::ReadIpEchoReply(text);
    if (address && (address->empty() || address->size() > 45)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: Listed(text); break;
        case 1: Locator(text); break;
        default: Echo(text); break;
    }
    return 0;
}
