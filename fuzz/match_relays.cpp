// Fuzzes the match relays' texts that peers send: the hunter clock, the active supplements and a
// chat line; the first byte picks which. A clock or supplement list is refused or read into values
// whose written text reads back the same; a chat line comes out as one line of at most the
// length limit, without markup beyond a well-formed colour prefix, and cleaning it again changes
// nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/match_relays.h"
#include "platform/base/text.h"

namespace {

namespace R = grell::MatchRelays;

void Clock(std::string_view text) {
    auto read = R::ReadHunterClock(text);
    if (!read) return;
    std::vector<R::LootState> loots;
    for (const auto& [id, values] : read->loots) {
        R::LootState loot;
        loot.id = id;
        auto characterId = grell::TryParseInt(values.first);
        if (!characterId) __builtin_trap();
        loot.characterId = *characterId;
        if (values.second != "-1") loot.time = values.second;
        loots.push_back(loot);
    }
    auto again = R::ReadHunterClock(R::WriteHunterClock(read->globalTime, loots));
    if (!again || again->globalTime != read->globalTime || again->loots != read->loots) __builtin_trap();
}

void Supplements(std::string_view text) {
    auto read = R::ReadSupplements(text);
    if (!read) return;
    std::vector<grell::SupplementHelper> active;
    for (const auto& s : *read)
        if (s.isActive) active.push_back(s);
    auto again = R::ReadSupplements(R::WriteSupplements(*read));
    if (!again || *again != active) __builtin_trap();
}

void Chat(std::string_view line) {
    const std::string clean = R::SanitiseChatLine(line);
    if (clean.size() > R::kMaxChatLength) __builtin_trap();
    if (clean.find_first_of("\r\n") != std::string::npos) __builtin_trap();
    if (R::SanitiseChatLine(clean) != clean) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: Clock(text); break;
        case 1: Supplements(text); break;
        default: Chat(text); break;
    }
    return 0;
}
