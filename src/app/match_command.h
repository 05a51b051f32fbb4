#pragma once
// The headless match of the command line, standing in for the lobby: `grell play --map --mode`
// chooses a map of this game and a mode, writes the mode flags the lobby would write and opens the
// map's scene; the match then runs for the given seconds of game time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace grell {

class DataContainer;

enum class MatchMode { Survival, Deathmatch, TeamDeathmatch, Hunter };

struct MatchOptions {
    std::string map;  // a map of this game by name or id; empty: the menu
    MatchMode mode = MatchMode::Deathmatch;
    std::optional<int> enemies;  // bots or monsters; unset: the game's default
    int team = 0;                // 0 none, 1 red, 2 blue
    double seconds = 60;         // game time
};

// "survival", "dm", "tdm" or "hunter", in any letter case.
std::optional<MatchMode> ParseMatchMode(const std::string& text);
std::vector<std::string> MatchModeNames();

// The table number (scene) of a map of this game, given by its name (letter case and spaces do not count)
// or its id:
// the map's place in the maps of this game plus 1.
Result<int> MatchTable(const DataContainer& content, const std::string& nameOrId);

// The mode flags as the lobby writes them before the match scene loads.
void ApplyMatchFlags(const MatchOptions& options);

// "survival", "deathmatch", "team deathmatch" or "hunter".
std::string_view ModeTitle(MatchMode mode);

// One line of the match clock for a terminal, e.g. "Subway  deathmatch  01:05 / 04:00".
std::string MatchProgressLine(const std::string& mapName, MatchMode mode, double elapsed, double total);

// What a survival match came to: the monsters the player killed, and when the player died (the
// match ends at game over). Fed once a frame with the match manager's counters and the game time
// since the match began.
struct SurvivalTally {
    int monstersKilled = 0;
    std::optional<double> diedAt;  // game time of the player's death
    void Observe(int lifeKills, bool dead, double elapsed);

private:
    int lifeKills_ = 0;
};

// "Result: ..." in one line: "Result: you killed 3 monsters and died at 01:12", or, when the
// player lived through the `seconds` of the match, "... and survived 01:00".
std::string SurvivalResultLine(const SurvivalTally& tally, double seconds);

}  // namespace grell
