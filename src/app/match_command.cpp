/*
 * Turns command-line words into a match setup and match numbers back into terminal text. One mode
 * table serves parsing, the list of options and the titles, so the three stay in step. Map lookup
 * yields a table number or an error listing the maps, and the chosen options are written to the
 * global Constants. A tally gathers kills across calls until the result line prints them.
 */
#include "app/match_command.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>

#include "data/constants.h"
#include "data/data_container.h"
#include "platform/base/text.h"

namespace grell {
namespace {

struct ModeName {
    MatchMode mode;
    const char* option;
    const char* title;
};

// A new mode needs a row here: without one it cannot be parsed, and its title comes out empty.
constexpr std::array<ModeName, 4> kModes = {{
    {MatchMode::Survival, "survival", "survival"},
    {MatchMode::Deathmatch, "dm", "deathmatch"},
    {MatchMode::TeamDeathmatch, "tdm", "team deathmatch"},
    {MatchMode::Hunter, "hunter", "hunter"},
}};

// Letter case and spaces do not count: "abandonedtown" names "Abandoned Town".
std::string NameKey(const std::string& text) {
    std::string key;
    // The unsigned type matters: isspace and tolower are undefined for negative char values.
    for (unsigned char c : text)
        if (!std::isspace(c)) key += static_cast<char>(std::tolower(c));
    return key;
}

std::string ClockText(double seconds) {
    // Fractions are dropped and negative times show as 00:00. Minutes do not roll over into hours:
    // 65.9 gives 01:05, 3725 gives 62:05.
    const int whole = static_cast<int>(std::max(0.0, std::floor(seconds)));
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

}  // namespace

std::optional<MatchMode> ParseMatchMode(const std::string& text) {
    for (const ModeName& entry : kModes)
        if (EqualsIgnoreCase(text, entry.option)) return entry.mode;
    return std::nullopt;
}

std::vector<std::string> MatchModeNames() {
    std::vector<std::string> names;
    for (const ModeName& entry : kModes) names.emplace_back(entry.option);
    return names;
}

Result<int> MatchTable(const DataContainer& content, const std::string& nameOrId) {
    const auto& maps = content.allMapsForGame.MapsForGame();
    int id = 0;
    const auto [end, error] = std::from_chars(nameOrId.data(), nameOrId.data() + nameOrId.size(), id);
    // Only text that is a number to its last character counts as an id; "3b" or a value too big
    // for int is looked up as a name.
    const bool byId = error == std::errc{} && end == nameOrId.data() + nameOrId.size();
    std::string known;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        // The first match wins, and the map at index 2 gives table 3.
        if (byId ? maps[i].ID() == id : NameKey(maps[i].Name()) == NameKey(nameOrId)) return static_cast<int>(i) + 1;
        known += fmt::format("{}{} ({})", known.empty() ? "" : ", ", maps[i].Name(), maps[i].ID());
    }
    return Error{fmt::format("No map '{}' in this game (maps: {})", nameOrId, known)};
}

void ApplyMatchFlags(const MatchOptions& options) {
    const bool survival = options.mode == MatchMode::Survival;
    Constants::IS_SINGLE_PLAYER = survival;
    Constants::IS_LOCAL_GAME = false;
    Constants::DEATHMACH = options.mode != MatchMode::TeamDeathmatch;
    Constants::HUNTER = options.mode == MatchMode::Hunter;
    Constants::TEAM_PLAYER = options.mode == MatchMode::TeamDeathmatch ? options.team : 0;
    // Left unset, the count already in Constants stays.
    if (options.enemies) Constants::NUMBER_OF_ENEMIES = *options.enemies;
}

std::string_view ModeTitle(MatchMode mode) {
    for (const ModeName& entry : kModes)
        if (entry.mode == mode) return entry.title;
    return "";
}

std::string MatchProgressLine(const std::string& mapName, MatchMode mode, double elapsed, double total) {
    return fmt::format("{}  {}  {} / {}", mapName, ModeTitle(mode), ClockText(elapsed), ClockText(total));
}

// Adds only the change since the previous call: counters 2, 3, then 1 add 2, 1 and 1, making 4.
// The first death time is kept.
void SurvivalTally::Observe(int lifeKills, bool dead, double elapsed) {
    // A counter that went down was started again for a new life: the last life's kills stay counted.
    monstersKilled += lifeKills >= lifeKills_ ? lifeKills - lifeKills_ : lifeKills;
    lifeKills_ = lifeKills;
    if (dead && !diedAt) diedAt = elapsed;
}

std::string SurvivalResultLine(const SurvivalTally& tally, double seconds) {
    const std::string kills =
        fmt::format("{} {}", tally.monstersKilled, tally.monstersKilled == 1 ? "monster" : "monsters");
    if (tally.diedAt) return fmt::format("Result: you killed {} and died at {}", kills, ClockText(*tally.diedAt));
    return fmt::format("Result: you killed {} and survived {}", kills, ClockText(seconds));
}

}  // namespace grell
