#pragma once
// The texts of the server-core object's match relays: the hunter-mode clock with the carried
// loot's timers, the list of active supplements for a late joiner, and a received chat line.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/catalogue_records.h"

namespace grell::MatchRelays {

// One carried loot as the host sends it: the carrier creature's view id text, the loot's
// character id and, when the loot has a countdown, its label's text.
struct LootState {
    std::string id;
    int characterId = 0;
    std::optional<std::string> time;
};

// {"globalTime": number, "loots": {"0": {"id", "characterId", "time"?}, ...}}
std::string WriteHunterClock(float globalTime, const std::vector<LootState>& loots);

// Carrier view id -> (character id in decimal, remaining time as decimal text), in message order,
// the first entry of an id kept; "0" and "-1" for a missing character id or time.
using LootTable = std::vector<std::pair<std::string, std::pair<std::string, std::string>>>;
struct HunterClock {
    float globalTime = 0;
    LootTable loots;
};
// None when the text is not a JSON object or a number field does not read as a number.
std::optional<HunterClock> ReadHunterClock(std::string_view text);

// A JSON array of the active records only ({"id", "isActive", "name", "x", "y", "z", "timer"}).
std::string WriteSupplements(const std::vector<SupplementHelper>& all);
// The records of such a text; none when it is not a JSON array of such objects.
std::optional<std::vector<SupplementHelper>> ReadSupplements(std::string_view text);

// A chat line as a receiver shows it: one line (cut at the first line break), at most
// kMaxChatLength bytes (never cutting a character in two), and no rich-text markup: a leading
// "<b><color=#RGB>name</color></b>" or "<color=#RGB>name</color>" prefix is kept when well formed
// and within the length limit, every other '<' and '>' is dropped.
inline constexpr std::size_t kMaxChatLength = 200;
std::string SanitiseChatLine(std::string_view line);

}  // namespace grell::MatchRelays
