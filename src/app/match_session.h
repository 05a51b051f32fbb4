#pragma once
// The hosted match of the command line, from the menu scene to the end rows, standing in for the
// lobby: a deathmatch or team deathmatch hosted on this machine for its bots alone (`grell play`),
// a game hosted and registered with the master server (`grell host`), or a game found through the
// master server, or at an address, and joined (`grell join`).
//
//   MatchSession session(engine, options);
//   if (Status started = session.Start(); !started) ...;
//   while (session.Step()) {}          // one frame each; paced to real time when asked
//   std::puts(EndTable(session.end().rows).c_str());
//
// The hosting machine ends the match after `seconds` of game time (the manager's own end comes
// at 240 s); a joiner follows the host's end. Every machine then lets the last messages arrive
// (`settleSeconds`) before it reads the roster, so all of them show the same rows; the host waits
// for its joiners to leave (at most `lingerSeconds`) before it closes the game.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/match_command.h"
#include "platform/base/result.h"
#include "platform/core/ref.h"
#include "platform/net/transport.h"
#include "platform/net/wire.h"

namespace grell {

class Engine;
class GameManager;
class PlayerDataClass;
class ServerControl;
namespace ServerNames {
struct GameMode;
}

// "HOST:PORT" ("[v6 literal]:PORT"); the port is a whole number 1..65535.
struct HostPort {
    std::string host;
    std::uint16_t port = 0;
    friend bool operator==(const HostPort&, const HostPort&) = default;
};
Result<HostPort> ParseHostPort(std::string_view text);

// The longest player name, in characters (code points): the menu's name field holds no more.
// Longer names a peer sends are shown cut to it.
inline constexpr std::size_t kMaxPlayerNameLength = 40;

// One row of the score panel at the end of a match.
struct EndRow {
    std::string name;
    int kills = 0;
    int deaths = 0;
    int assists = 0;
    int team = 0;  // 0 none, 1 red, 2 blue
    bool bot = false;
    bool local = false;  // this machine's player
    friend bool operator==(const EndRow&, const EndRow&) = default;
};
EndRow EndRowOf(const PlayerDataClass& record, bool local);
// Best first, as the score panel lists them: the higher average score ((kills - deaths) / 2),
// then more kills; names settle the last ties, so every machine lists the same order.
std::vector<EndRow> OrderEndRows(std::vector<EndRow> rows);
// The rows read while the match's end settles: the roster's rows as they stand now, and the rows
// of those who were there when the match ended and have quit since (a joiner that settled sooner
// and left), as they were last read. In the order of OrderEndRows.
std::vector<EndRow> SettledEndRows(std::vector<EndRow> now, const std::vector<EndRow>& before);
// A header line and one line per row: name, kills, deaths, assists, team. A name (a peer chooses
// it) is shown cut to kMaxPlayerNameLength, its control characters and bytes that are not UTF-8
// as '?', so the columns hold. Without `showTeams` (a plain deathmatch, where
// nobody plays for a team) the team column shows "-" on every row.
std::string EndTable(const std::vector<EndRow>& rows, bool showTeams = true);
// Whether the end rows of a match in `mode` name teams: only a team deathmatch has them.
bool ShowsTeams(MatchMode mode);
// "Result: ..." in one line: the best player (deathmatch) or the team with more kills, red on
// equal sums (team deathmatch), and where this machine's player stands.
std::string ResultLine(const std::vector<EndRow>& rows, MatchMode mode);

// The public game types a joiner searches: each map table (or only `table`) in deathmatch and
// team deathmatch (or only the given one), deathmatch first.
std::vector<std::string> SearchGameTypes(int tables, std::optional<int> table, std::optional<bool> deathmatch);
// The mode a listed game is played in (its listing's texts read): a team match, or a deathmatch
// that is a hunt or not. A team match may be a hunt as well (`GameMode::hunter`).
MatchMode ListedMode(const ServerNames::GameMode& mode);
// The game a joiner takes from the listed ones, in list order, as the quick match picks: the
// first with room (fewer connected players than its limit) whose name is `name` (any when empty)
// and whose mode is `mode` (any when none).
std::optional<net::HostEntry> PickGame(const std::vector<net::HostEntry>& games, std::string_view name,
                                       std::optional<MatchMode> mode = std::nullopt);

// Asks a master server for the games of several game types over a link of its own.
class MasterQuery {
public:
    MasterQuery(const HostPort& master, std::vector<std::string> gameTypes,
                std::unique_ptr<net::Transport> transport = nullptr);
    ~MasterQuery();
    MasterQuery(const MasterQuery&) = delete;
    MasterQuery& operator=(const MasterQuery&) = delete;

    // Handles what has arrived; true once every list is in or the link failed.
    bool Poll();
    bool done() const { return failed() || lists_.size() == types_.size(); }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // Every listed game, in the order of the types, then of each list.
    std::vector<net::HostEntry> games() const;

private:
    HostPort master_;
    std::vector<std::string> types_;
    std::unique_ptr<net::Transport> transport_;
    net::PeerId peer_ = 0;
    std::vector<std::vector<net::HostEntry>> lists_;
    std::string error_;
};

enum class SessionRole { Local, Host, Join };

struct SessionOptions {
    SessionRole role = SessionRole::Local;
    MatchOptions match;                // map, mode, enemies, team, seconds
    bool mapGiven = true;              // join: search only this map's games
    bool modeGiven = true;             // join: search only this mode's games
    std::string playerName;            // stored as the profile's name when given
    std::uint16_t port = 0;            // host: the game's UDP port (0: any free one)
    std::string bind;                  // host: the address to listen on (empty: every interface)
    std::optional<HostPort> master;    // else the deployment's master server
    std::string game;                  // join: the game's name
    std::optional<HostPort> address;   // join: connect here
    int players = 10;                  // host: players of the game, the host included
    double settleSeconds = 1.0;        // after the end, before the roster is read
    double lingerSeconds = 5.0;        // host: waiting for the joiners to leave
    double searchSeconds = 10.0;       // join: looking for a game (searches once a second)
    double masterAnswerSeconds = 5.0;  // wall-clock bound on a master server's answer
};

struct SessionEnd {
    bool ended = false;   // the match ended (not a failure, a departure or a timeout)
    std::string problem;  // what went wrong otherwise
    std::vector<EndRow> rows;
};

class MatchSession {
public:
    MatchSession(Engine& engine, SessionOptions options);
    ~MatchSession();

    // From the menu scene: hosts the game, or starts looking for one to join. A host opens the
    // match scene at once, a joiner once it has found its game.
    Status Start();
    // Runs one frame; false once the session is over (see end()).
    bool Step();
    const SessionEnd& end() const { return end_; }
    // Lines for the player (hosting, listed, joined, ...), taken once.
    std::vector<std::string> TakeNotes();

    const SessionOptions& options() const { return options_; }
    bool inMatch() const { return matchStart_ >= 0; }
    // Game time since the match scene opened.
    double matchTime() const;
    std::string mapName() const;
    MatchMode mode() const { return options_.match.mode; }
    GameManager* manager();

private:
    enum class Stage { Searching, Playing, Settling, Lingering, Done };

    Status OpenMatch(int table);
    void Search();
    void JoinFound(const net::HostEntry& entry);
    void Play();
    void ManageBots();
    void PickTeamAndJoin();
    void ConfirmListing();
    // Why a listed game is not the one asked for (another mode or map); empty when it is.
    std::string NotAsked(const net::HostEntry& entry) const;
    void TakeJoinNotes();
    // Reads the rows; while the end settles (`settling`), those who quit since keep theirs.
    void Snapshot(bool settling = false);
    void Finish(std::string problem);
    ServerControl* serverControl();
    std::string Name() const;

    Engine& engine_;
    SessionOptions options_;
    Stage stage_ = Stage::Searching;
    int table_ = 0;
    double matchStart_ = -1;
    double stageStart_ = 0;
    Ref<GameManager> manager_;
    std::unique_ptr<MasterQuery> query_;
    double nextSearch_ = 0;
    double nextSnapshot_ = 0;
    double searchStart_ = 0;
    double queryStart_ = 0;
    bool listed_ = false;
    int listingTries_ = 0;
    bool botsPlaced_ = false;
    bool scheduleStopped_ = false;
    bool teamPicked_ = false;
    bool connectedNoted_ = false;
    bool endAsked_ = false;
    std::vector<EndRow> lastRows_;
    std::vector<std::string> notes_;
    // The failed connection attempts of a join, as the server control reports them.
    struct JoinTries {
        std::uint16_t port = 0;
        int total = 0;
        int failed = 0;
        int lastError = -1;
        std::vector<std::string> notes;
    };
    std::shared_ptr<JoinTries> joinTries_;
    SessionEnd end_;
};

}  // namespace grell
