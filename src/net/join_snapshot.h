#pragma once
// The join snapshot: the host's roster as one JSON text for a machine that joins late, cut into
// slices of at most 4050 characters. The object's keys are "0", "1", ... (the live records in
// roster order, then the dead ones); each record has 13 string values in a fixed order, flags as
// "True"/"False", "networkViewID" null for a human whose avatar does not exist yet. Our writer
// adds "playerAssists" after them; readers that do not know it ignore it, and a snapshot without
// it keeps the assists the joiner already has. A creature's record also carries its current
// state ("creatureState", decimal text) so that a joiner's copy shows it at once; a reader drops a
// value that is not a decimal integer with a log and keeps the record.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/player_data.h"

namespace grell::JoinSnapshot {

inline constexpr std::size_t kSliceLength = 4050;
inline constexpr std::string_view kCreatureStateKey = "creatureState";

// The state of the creature a record names, or none (not a creature, or none that this machine
// knows).
using StateOf = std::function<std::optional<int>(const PlayerDataClass&)>;

std::string Write(const std::vector<PlayerDataClass>& live, const std::vector<PlayerDataClass>& dead,
                  const StateOf& stateOf = {});

// The slices in sending order with their part numbers: n, n-1, ..., 2 and 0 for the last; a text
// of one slice is sent as part 0 alone.
std::vector<std::pair<std::string, int>> Slice(std::string_view text);

// One record as read, with the defaults of missing keys: 0 for numbers, "" for texts and a
// missing view id, false for isAI, true for isCharacter and isDestroyed.
struct Record {
    int networkPlayer = 0;
    std::optional<std::string> networkViewID;  // none for a JSON null
    std::string playerName;
    int playerKills = 0;
    int playerDead = 0;
    int playerTeam = 0;
    int skinID = 0;
    int playerScore = 0;
    bool isAI = false;
    int idCharacter = 0;
    bool isCharacter = true;
    bool isDestroyed = true;
    std::string playerRank;
    std::optional<int> playerAssists;
    std::optional<int> creatureState;
};

// Reads the records in the object's order and hands each to `store`; stops at the first fault
// (not a JSON object, a number that is not a decimal integer, a flag that is neither "True" nor
// "False", a value that is not text) and returns its description; the records handed on before
// it stay. Empty on success.
std::string Read(std::string_view text, const std::function<void(const Record&)>& store);

}  // namespace grell::JoinSnapshot
