#pragma once
// The texts of the server-core object's match relays: the hunter-mode clock with the carried
// loot's timers, the list of active supplements for a late joiner, and a received chat line.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/catalogue_records.h"
#include "platform/base/math.h"

namespace grell::MatchRelays {

// One loot in play as the host sends it: its creature's view id text, the loot's character id
// and, when it is carried, its countdown label's text and the carrier's view id text; when it
// lies, where it lies.
struct LootState {
    std::string id;
    int characterId = 0;
    std::optional<std::string> time;
    std::optional<std::string> carrier;
    std::optional<Vector3> position;
    friend bool operator==(const LootState&, const LootState&) = default;
};

// {"globalTime": number, "loots": {"0": {"id", "characterId", "time"?, "carrier"?,
// "position"?: [x, y, z]}, ...}}
std::string WriteHunterClock(float globalTime, const std::vector<LootState>& loots);

// Carrier view id -> (character id in decimal, remaining time as decimal text), in message order,
// the first entry of an id kept; "0" and "-1" for a missing character id or time.
using LootTable = std::vector<std::pair<std::string, std::pair<std::string, std::string>>>;
struct HunterClock {
    float globalTime = 0;
    LootTable loots;
    // The same entries whole, in the same order ("time" as the table writes it).
    std::vector<LootState> entries;
};
// None when the text is not a JSON object, a number field does not read as a number, a carrier
// is not text or a position not three finite numbers.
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
