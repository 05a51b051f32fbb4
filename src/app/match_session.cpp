/*
 * Runs one match from start to result: hosted for others, joined over the network, or played on
 * this machine alone. Start checks the options, then opens the match scene or, for a joiner
 * without a known map, leaves the session searching. The caller then calls Step until it returns
 * false; each call advances the engine and does the work of the current stage: Searching, Playing,
 * Settling, Lingering, Done. MasterQuery asks the master server for game lists, for a joiner's
 * search and for a host confirming its own listing. Play stores the score rows regularly, so that
 * an end of either kind has rows to report.
 */
#include "app/match_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "net/player_database.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "platform/net/network.h"
#include "world/enemy_generator.h"
#include "world/world_names.h"

namespace grell {
namespace {

constexpr std::string_view kLogTag = "session";

// Seconds of game time after which bots are placed even when the host's avatar has not appeared.
constexpr double kBotsWithoutAvatar = 2.0;
// Seconds between two looks at the roster while the match runs.
constexpr double kSnapshotEvery = 0.5;
// Seconds of game time a joiner waits to be let in, whatever its attempts do: each ends by itself
// within the connect time-out, so this only bounds a host that never answers the greeting.
constexpr double kJoinConnectSeconds = 60.0;

// Why a connection attempt failed, as a player reads it.
std::string JoinFailureText(int error) {
    // The error arrives as a plain int from the join callback. A value with no case of its own
    // leaves the switch and gets the general text below, just as ConnectionFailed does.
    switch (static_cast<ConnectError>(error)) {
        case ConnectError::ServerFull: return "the game is full";
        case ConnectError::VersionMismatch: return "the host runs another version of the game";
        case ConnectError::ServerNotReady: return "the host is not taking players yet";
        case ConnectError::BadAddress: return "the address does not resolve";
        case ConnectError::AlreadyConnected: return "this machine is in a game already";
        case ConnectError::NatPunchthroughFailed: return "the host could not be reached through its router";
        case ConnectError::ConnectionFailed:
        case ConnectError::None: break;
    }
    return "no answer (nothing listens there, or the link was refused or lost)";
}

// Steady clock, so a change of the system time cannot shorten or stretch a wait. Only differences
// between two values mean anything. The waits on the master server use it; the stages of a match
// use the engine's clock instead.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A name or text a peer chose, as the terminal shows it: control characters and bytes that are
// not UTF-8 as '?', and no longer than a name may be.
std::string Printable(std::string_view text) {
    // Cutting by code points keeps a multi-byte character whole; a cut by bytes could leave half
    // of one, which would then show as '?'.
    return PrintableText(FirstCodePoints(text, kMaxPlayerNameLength));
}

// A game's name: a player name and "'s room".
std::string PrintableGameName(std::string_view text) {
    // The suffix's own length is added to the limit, so that a player name of full length does not
    // cost the game's name its ending.
    return PrintableText(FirstCodePoints(text, kMaxPlayerNameLength + ServerNames::GameName("").size()));
}

// Numbers other than 1 and 2 show as "-". EndTable relies on this and passes 0 to blank the column
// when teams do not count.
std::string_view TeamName(int team) {
    switch (team) {
        case 1: return "red";
        case 2: return "blue";
        default: return "-";
    }
}

// Pads by code points, not bytes, so that names with multi-byte letters still line up. Text
// already at or over the width is returned unchanged, never cut.
std::string Padded(std::string_view text, std::size_t width) {
    std::string out(text);
    for (std::size_t n = CodePointCount(text); n < width; ++n) out += ' ';
    return out;
}

}  // namespace

// --- plain parts ----------------------------------------------------------------------------------

Result<HostPort> ParseHostPort(std::string_view text) {
    // Both views point into the caller's text; the host is copied into a string only in the final
    // return.
    std::string_view host;
    std::string_view port;
    // Brackets let a host contain colons itself: in "[::1]:7000" the ']' is at 4, so the host is
    // the 3 characters from 1, "::1", and the port starts at 6, "7000".
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        // The length test must come before text[close + 1] is read, as the ']' may be the last
        // character.
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return Error{fmt::format("'{}' is not HOST:PORT", text)};
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const auto colon = text.rfind(':');
        // A second colon without brackets is refused, since "::1:80" does not tell where the host
        // ends and the port begins.
        if (colon == std::string_view::npos || text.find(':') != colon)
            return Error{fmt::format("'{}' is not HOST:PORT", text)};
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    // Refuses an empty host, as in ":80", and characters that belong to a URL or a path, so
    // "name/path:80" fails here instead of later at the name lookup.
    if (host.empty() || host.find_first_of(" /?#@\\\t\r\n") != std::string_view::npos)
        return Error{fmt::format("'{}' is not HOST:PORT (no usable host)", text)};
    int number = 0;
    // from_chars skips no blanks and reports overflow through its error. Comparing the end pointer
    // catches trailing text: "80x" stops at the 'x' and is refused. "-1" does parse, and falls to
    // the range test.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (port.empty() || error != std::errc{} || end != port.data() + port.size() || number < 1 || number > 65535)
        return Error{fmt::format("'{}' is not HOST:PORT (the port is a whole number 1 to 65535)", text)};
    return HostPort{std::string(host), static_cast<std::uint16_t>(number)};
}

// Whether the row is this machine's own comes from the caller; Snapshot asks the match manager for
// it.
EndRow EndRowOf(const PlayerDataClass& record, bool local) {
    return EndRow{record.playerName,
                  record.playerKills(),
                  record.playerDead(),
                  record.playerAssists(),
                  record.playerTeam,
                  record.isAI,
                  local};
}

// Orders by kills minus deaths, then kills, then name. With 5 kills and 2 deaths against 3 and 0,
// both differ by 3, so the 5 kills go first; 10 and 9 differ by only 1 and come after both. The
// first row is the winner ResultLine announces in modes without team scores.
std::vector<EndRow> OrderEndRows(std::vector<EndRow> rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const EndRow& a, const EndRow& b) {
        const int averageA = a.kills - a.deaths;
        const int averageB = b.kills - b.deaths;
        if (averageA != averageB) return averageA > averageB;
        if (a.kills != b.kills) return a.kills > b.kills;
        return a.name < b.name;
    });
    return rows;
}

// Keeps the rows of players who left while the match was settling. Rows are matched by name, and
// the newer one counts: with A at 3 and B at 5 before, and only A at 4 now, the result holds A at
// 4 and B at 5.
std::vector<EndRow> SettledEndRows(std::vector<EndRow> now, const std::vector<EndRow>& before) {
    for (const EndRow& row : before) {
        const bool stays = std::any_of(now.begin(), now.end(), [&](const EndRow& r) { return r.name == row.name; });
        if (!stays) now.push_back(row);
    }
    return OrderEndRows(std::move(now));
}

std::string EndTable(const std::vector<EndRow>& rows, bool showTeams) {
    // Starts at the length of the heading "Name". The names are measured in their printable form
    // because that is what gets printed, and it can be shorter than the raw name.
    std::size_t width = 4;
    for (const EndRow& row : rows) width = std::max(width, CodePointCount(Printable(row.name)));
    std::string out = fmt::format("{}  Kills  Deaths  Assists  Team\n", Padded("Name", width));
    for (const EndRow& row : rows)
        out += fmt::format("{}  {:>5}  {:>6}  {:>7}  {}\n", Padded(Printable(row.name), width), row.kills, row.deaths,
                           row.assists, TeamName(showTeams ? row.team : 0));
    return out;
}

bool ShowsTeams(MatchMode mode) {
    return mode == MatchMode::TeamDeathmatch;
}

std::string ResultLine(const std::vector<EndRow>& rows, MatchMode mode) {
    if (rows.empty()) return "Result: nobody played";
    // Sorted here again, so callers may pass rows in any order; both the winner and the local
    // player's place are read from positions in this copy.
    const std::vector<EndRow> ordered = OrderEndRows(rows);
    // There may be no local row, for instance when this machine never entered the roster. The
    // sentence about the player is then left out.
    const auto local = std::find_if(ordered.begin(), ordered.end(), [](const EndRow& row) { return row.local; });
    const auto counted = [](int n, const char* one, const char* many) {
        return fmt::format("{} {}", n, n == 1 ? one : many);
    };
    if (mode == MatchMode::TeamDeathmatch) {
        int red = 0;
        int blue = 0;
        for (const EndRow& row : ordered) {
            // Bots' kills count for their team too. Rows with a team other than 1 or 2 add to
            // neither side.
            if (row.team == 1) red += row.kills;
            if (row.team == 2) blue += row.kills;
        }
        // A draw goes to red: 7 against 7 reads "red wins, 7 kills to 7".
        const bool redWins = red >= blue;
        std::string line = fmt::format("Result: {} wins, {} to {}", redWins ? "red" : "blue",
                                       counted(redWins ? red : blue, "kill", "kills"), redWins ? blue : red);
        if (local != ordered.end() && (local->team == 1 || local->team == 2))
            line += fmt::format("; you played for {}", TeamName(local->team));
        return line;
    }
    // The front is the winner; the early return for empty rows makes this access valid.
    const EndRow& best = ordered.front();
    std::string line = fmt::format("Result: {} wins with {} and {}", Printable(best.name),
                                   counted(best.kills, "kill", "kills"), counted(best.deaths, "death", "deaths"));
    if (local != ordered.end())
        line += fmt::format("; you placed {} of {}", (local - ordered.begin()) + 1, ordered.size());
    return line;
}

// An unset table or mode means no restriction. With 2 tables and neither set, the result is 4
// types, deathmatch before team deathmatch for table 1, then the same for table 2. With table 2
// and deathmatch false it is a single type. A table outside 1 to tables gives an empty list.
std::vector<std::string> SearchGameTypes(int tables, std::optional<int> table, std::optional<bool> deathmatch) {
    std::vector<std::string> types;
    for (int t = 1; t <= tables; ++t) {
        if (table && *table != t) continue;
        for (bool dm : {true, false})
            if (!deathmatch || *deathmatch == dm) types.push_back(ServerNames::PublicGameType(t, dm));
    }
    return types;
}

// The deathmatch flag is looked at first, so a team game that is also marked as a hunt still
// counts as a team deathmatch. JoinFound carries the hunt flag over separately.
MatchMode ListedMode(const ServerNames::GameMode& mode) {
    if (!mode.deathmatch) return MatchMode::TeamDeathmatch;
    return mode.hunter ? MatchMode::Hunter : MatchMode::Deathmatch;
}

std::optional<net::HostEntry> PickGame(const std::vector<net::HostEntry>& games, std::string_view name,
                                       std::optional<MatchMode> mode) {
    // The first entry that passes wins, in the order the lists arrived; there is no ranking by
    // players or distance. An empty name or an unset mode accepts any.
    for (const net::HostEntry& entry : games) {
        if (!name.empty() && entry.gameName != name) continue;
        // At the limit counts as full: 3 connected with a limit of 3 is passed over. Search uses
        // the same two numbers to explain a full game.
        if (entry.connectedPlayers >= entry.playerLimit) continue;
        if (entry.addresses.empty() || entry.port == 0) continue;
        // An entry whose type and comment do not parse is skipped even when no mode was asked for,
        // since the map to load could not be told from it.
        const auto listed = ServerNames::ParsePublic(entry.gameType, entry.comment);
        if (!listed || (mode && ListedMode(*listed) != *mode)) continue;
        return entry;
    }
    return std::nullopt;
}

// --- the master-server query ----------------------------------------------------------------------

MasterQuery::MasterQuery(const HostPort& master, std::vector<std::string> gameTypes,
                         std::unique_ptr<net::Transport> transport)
    : master_(master), types_(std::move(gameTypes)), transport_(std::move(transport)) {
    // A caller may hand in its own transport; without one the query makes an ENet transport.
    if (!transport_) transport_ = std::make_unique<net::EnetTransport>();
    // The constructor only starts the connection and does not throw when that fails. The reason is
    // kept in error_ for the owner to read, and peer_ stays unset. The requests wait for the
    // Connected event in Poll.
    Result<net::PeerId> peer = transport_->Connect(master_.host, master_.port);
    if (!peer) {
        error_ =
            fmt::format("The master server at {}:{} cannot be reached: {}", master_.host, master_.port, peer.error());
        return;
    }
    peer_ = peer.value();
}

MasterQuery::~MasterQuery() {
    // A disconnect is sent only when a peer exists and the query did not fail. The flush must
    // follow it here, because the transport is destroyed together with this object.
    if (transport_ && peer_ && !failed()) {
        transport_->Disconnect(peer_);
        transport_->Flush();
    }
}

// Meant to be called again on each step until it returns true. Connecting triggers one request per
// game type, and each readable list is stored as it comes. True means finished, not successful, so
// callers look at failed() as well.
bool MasterQuery::Poll() {
    if (done()) return true;
    std::vector<net::TransportEvent> events;
    transport_->Poll(events);
    for (net::TransportEvent& event : events) {
        // Events of peers other than the master server are ignored.
        if (event.peer != peer_) continue;
        switch (event.kind) {
            case net::TransportEvent::Kind::Connected:
                for (const std::string& type : types_)
                    transport_->Send(peer_, net::Encode(net::RequestHostListMessage{type}).bytes);
                transport_->Flush();
                break;
            case net::TransportEvent::Kind::Disconnected:
                // Reached only while the query is still unfinished, so losing the link here means
                // that answers are lacking.
                error_ = fmt::format("The master server at {}:{} did not answer", master_.host, master_.port);
                return true;
            case net::TransportEvent::Kind::Received: {
                net::Decoded decoded = net::Decode(event.data);
                // The entries are moved out of the decoded message. Any other kind of message, or
                // one that does not decode, is logged and dropped, and the query goes on waiting.
                if (auto* list = decoded.message ? std::get_if<net::HostListMessage>(&*decoded.message) : nullptr) {
                    lists_.push_back(std::move(list->entries));
                } else {
                    Log::Warning("An unreadable reply of the master server was dropped", kLogTag);
                }
                break;
            }
        }
        // Asked after each event, not once after the loop: a disconnect that follows the last
        // needed list in the same batch must not turn a complete answer into an error.
        if (done()) return true;
    }
    transport_->Flush();
    return done();
}

// Joins the lists in order of arrival, which is the order PickGame searches. Returned by value, so
// the result stays usable after the query is reset.
std::vector<net::HostEntry> MasterQuery::games() const {
    std::vector<net::HostEntry> all;
    for (const auto& list : lists_) all.insert(all.end(), list.begin(), list.end());
    return all;
}

// --- the session ----------------------------------------------------------------------------------

MatchSession::MatchSession(Engine& engine, SessionOptions options) : engine_(engine), options_(std::move(options)) {}

MatchSession::~MatchSession() = default;

// Moves what the join callback has collected into the session's own notes. The list is cleared
// afterwards, or the next step would report the same attempts again.
void MatchSession::TakeJoinNotes() {
    if (!joinTries_) return;
    for (std::string& note : joinTries_->notes) notes_.push_back(std::move(note));
    joinTries_->notes.clear();
}

std::vector<std::string> MatchSession::TakeNotes() {
    // Leaves an empty list behind, so each note is handed out once.
    return std::exchange(notes_, {});
}

double MatchSession::matchTime() const {
    // A negative start means the match has not begun. For a joiner that lasts until the host has
    // let it in, so time spent connecting does not count as match time.
    return matchStart_ < 0 ? 0.0 : engine_.clock().time() - matchStart_;
}

std::string MatchSession::mapName() const {
    const auto& maps = Helpers::DataCont()->allMapsForGame.MapsForGame();
    // Tables count from 1 and the map list from 0, so table 1 is maps[0]. Before a table is
    // chosen, the map named in the options is given.
    if (table_ < 1 || table_ > static_cast<int>(maps.size())) return options_.match.map;
    return maps[static_cast<std::size_t>(table_ - 1)].Name();
}

GameManager* MatchSession::manager() {
    // The lookup runs only while in a match and is kept once it succeeds. The result can still be
    // null, for instance in a scene without a manager, so callers test it.
    if (!manager_ && inMatch()) manager_ = engine_.scene().FindObjectOfType<GameManager>();
    return manager_.Get();
}

ServerControl* MatchSession::serverControl() {
    // Searches the current scene on each call and gives null without the tagged object or its
    // component. Start and JoinFound need it before OpenMatch replaces the menu scene.
    GameObject* core = engine_.scene().FindWithTag(MatchNames::kServerCoreTag);
    return core ? core->GetComponent<ServerControl>() : nullptr;
}

// The name from the options goes before the stored one. Trim only serves to detect a blank name;
// any other is returned as it stands, outer blanks included.
std::string MatchSession::Name() const {
    const std::string name =
        options_.playerName.empty() ? Prefs::GetString(MatchNames::kPlayerNameKey) : options_.playerName;
    // Without a name the roster shows the hosting machine's record (player 0) as "Player 0"; its
    // game is named after that.
    if (Trim(name).empty()) return "Player 0";
    return name;
}

Status MatchSession::Start() {
    // A name that cannot be stored ends the start here, before any hosting or scene change.
    if (!options_.playerName.empty()) {
        if (Status stored = Prefs::SetString(MatchNames::kPlayerNameKey, options_.playerName); !stored) return stored;
    }
    // A team match needs a side, so "no choice" (0) becomes red (1).
    if (options_.match.mode == MatchMode::TeamDeathmatch && options_.match.team == 0) options_.match.team = 1;
    Network& net = Network::Of(engine_);
    if (options_.role == SessionRole::Join) {
        searchStart_ = WallSeconds();
        // With both address and map known, the master server is not asked. An entry is built as a
        // listing would describe the game, and JoinFound handles it like a found one. It has no
        // game name, so the note says "the game".
        if (options_.address && options_.mapGiven) {
            Result<int> table = MatchTable(*Helpers::DataCont(), options_.match.map);
            if (!table) return Error{table.error()};
            const bool dm = options_.match.mode != MatchMode::TeamDeathmatch;
            net::HostEntry entry;
            entry.gameType = ServerNames::PublicGameType(table.value(), dm);
            entry.comment = ServerNames::PublicComment(dm, options_.match.mode == MatchMode::Hunter);
            entry.addresses = {options_.address->host};
            entry.port = options_.address->port;
            entry.playerLimit = 1;
            JoinFound(entry);
            // JoinFound returns nothing and reports trouble through Finish, so its outcome is read
            // back from end_.problem.
            return end_.problem.empty() ? Status{} : Status{Error{end_.problem}};
        }
        // Success here only means that the search may begin; whether a game is found shows in
        // later steps.
        stage_ = Stage::Searching;
        return {};
    }
    Result<int> table = MatchTable(*Helpers::DataCont(), options_.match.map);
    if (!table) return Error{table.error()};
    ApplyMatchFlags(options_.match);
    if (options_.role == SessionRole::Local) {
        // A game of this machine alone: on the loopback, on any free port, and refusing joiners.
        net.SetBindAddress("127.0.0.1");
        // The limit counts connections besides this machine, hence one less than the players: 4
        // players give 3. The floor of 1 covers a single player, where the difference would be 0.
        if (Status hosted = net.StartHosting(std::max(1, options_.players - 1), 0, false); !hosted)
            return Error{fmt::format("The match could not be hosted: {}", hosted.error())};
        net.SetAcceptingConnections(false);
    } else {
        ServerControl* control = serverControl();
        if (!control) return Error{"The menu scene has no server control to host with"};
        net.SetBindAddress(options_.bind);
        control->port = options_.port;
        control->CreateRoomGlobal(Name(), options_.players, table.value());
        // CreateRoomGlobal returns no status, so whether hosting worked is read from the network
        // itself.
        if (!net.isHost()) {
            // The network's own reason: the port in use, or a bind address of another machine.
            const std::string why = control->hostingProblem.empty()
                                        ? fmt::format("port {} could not be used", options_.port)
                                        : control->hostingProblem;
            return Error{fmt::format("The game could not be hosted: {}", why)};
        }
        // The port is read back from the network, so the note shows the one actually in use.
        notes_.push_back(fmt::format(
            "grell host: hosting \"{}\" on {}:{}: {} on {}", PrintableGameName(ServerNames::GameName(Name())),
            options_.bind.empty() ? "every address" : options_.bind, net.serverPort(), ModeTitle(options_.match.mode),
            Helpers::DataCont()->allMapsForGame.MapsForGame()[table.value() - 1].Name()));
    }
    return OpenMatch(table.value());
}

// The table number is also the scene index. The later stages use this: an active scene other than
// table_ means that the match scene has been left.
Status MatchSession::OpenMatch(int table) {
    table_ = table;
    if (!engine_.LoadSceneNow(table)) {
        // Finish records the failure for the end report and the Status tells Start's caller.
        // JoinFound can ignore the Status for that reason.
        Finish(fmt::format("The scene of map '{}' (table {}) did not load", options_.match.map, table));
        return Error{end_.problem};
    }
    // A joiner's match (and its clock) starts once the host has let it in.
    if (options_.role != SessionRole::Join) matchStart_ = engine_.clock().time();
    stage_ = Stage::Playing;
    stageStart_ = engine_.clock().time();
    return {};
}

// The engine moves first, so the stage work sees the state after this step. Returns false once the
// session is done, and further calls then do nothing.
bool MatchSession::Step() {
    if (stage_ == Stage::Done) return false;
    engine_.Step();
    if (engine_.quitRequested()) {
        Finish("The game was closed");
        return false;
    }
    switch (stage_) {
        case Stage::Searching: Search(); break;
        case Stage::Playing: Play(); break;
        case Stage::Settling:
            // Rows are read only while the match scene is still active. The settling flag keeps
            // the rows of players who leave during this time.
            if (engine_.activeSceneIndex() == table_) Snapshot(true);
            if (engine_.activeSceneIndex() != table_ ||
                engine_.clock().time() - stageStart_ >= options_.settleSeconds) {
                end_.ended = true;
                end_.rows = lastRows_;
                // A host stays up after its own end, until no connection is left or lingerSeconds
                // have passed. Closing at once could cut off a joiner that has not yet seen the
                // match finish, which would then report a lost connection.
                if (options_.role == SessionRole::Host) {
                    stage_ = Stage::Lingering;
                    stageStart_ = engine_.clock().time();
                } else {
                    stage_ = Stage::Done;
                }
            }
            break;
        case Stage::Lingering:
            if (Network::Of(engine_).connectionCount() == 0 ||
                engine_.clock().time() - stageStart_ >= options_.lingerSeconds)
                stage_ = Stage::Done;
            break;
        case Stage::Done: break;
    }
    // Ends reached in the switch above come through here, so the stage code only sets Done and
    // leaves the disconnect to this line.
    if (stage_ == Stage::Done) Network::Of(engine_).Disconnect();
    return stage_ != Stage::Done;
}

void MatchSession::Search() {
    // One query at a time, spread over many steps: made here, polled below, and dropped once
    // answered. nextSearch_ spaces the repeats.
    if (!query_) {
        if (WallSeconds() < nextSearch_) return;
        const auto& maps = Helpers::DataCont()->allMapsForGame.MapsForGame();
        std::optional<int> table;
        if (options_.mapGiven) {
            Result<int> named = MatchTable(*Helpers::DataCont(), options_.match.map);
            if (!named) {
                Finish(named.error());
                return;
            }
            table = named.value();
        }
        std::optional<bool> dm;
        if (options_.modeGiven) dm = options_.match.mode != MatchMode::TeamDeathmatch;
        // A game named or at an address is looked for in every map and mode, so that one of
        // another map or mode is told as such rather than not found.
        if (options_.address || !options_.game.empty()) {
            table.reset();
            dm.reset();
        }
        const HostPort master = options_.master.value_or(
            HostPort{Constants::MASTER_SERVER_HOST, static_cast<std::uint16_t>(Constants::MASTER_SERVER_PORT)});
        query_ = std::make_unique<MasterQuery>(master, SearchGameTypes(static_cast<int>(maps.size()), table, dm));
        queryStart_ = WallSeconds();
    }
    query_->Poll();
    if (!query_->done()) {
        // Counted from the making of this query, so each repeated search gets the full answer
        // time.
        if (WallSeconds() - queryStart_ < options_.masterAnswerSeconds) return;
        const HostPort master = options_.master.value_or(
            HostPort{Constants::MASTER_SERVER_HOST, static_cast<std::uint16_t>(Constants::MASTER_SERVER_PORT)});
        Finish(fmt::format("The master server at {}:{} did not answer", master.host, master.port));
        return;
    }
    if (query_->failed()) {
        Finish(query_->error());
        return;
    }
    const std::vector<net::HostEntry> games = query_->games();
    // The games were copied out above, so the query can go now; an empty query_ is also what lets
    // a later step start the next search.
    query_.reset();
    std::optional<net::HostEntry> found;
    if (options_.address) {
        // The game at that address: its listing tells the map and the mode.
        for (const net::HostEntry& entry : games)
            if (entry.port == options_.address->port &&
                std::find(entry.addresses.begin(), entry.addresses.end(), options_.address->host) !=
                    entry.addresses.end() &&
                ServerNames::ParsePublic(entry.gameType, entry.comment)) {
                found = entry;
                // The listing may hold several addresses; only the one asked for is to be tried.
                found->addresses = {options_.address->host};
                break;
            }
    } else {
        // --mode narrows a quick match to that mode (a hunt apart from a plain deathmatch); a game
        // named is taken in any mode, so that one of another mode is told as such.
        found = PickGame(
            games, options_.game,
            options_.modeGiven && options_.game.empty() ? std::optional<MatchMode>(options_.match.mode) : std::nullopt);
    }
    if (found) {
        // Checked before joining, so a game on another map or in another mode ends the session
        // with an explanation instead of being joined.
        if (std::string wrong = NotAsked(*found); !wrong.empty()) {
            Finish(wrong);
            return;
        }
        JoinFound(*found);
        return;
    }
    if (!options_.game.empty()) {
        // Listed, but with no room: that is why.
        for (const net::HostEntry& entry : games)
            if (entry.gameName == options_.game) {
                // Both listed counts leave out the hosting player, so one is added to each: 3
                // connected with a limit of 3 is told as "4 of 4 players".
                Finish(fmt::format("The game \"{}\" is full ({} of {} players)", PrintableGameName(options_.game),
                                   entry.connectedPlayers + 1, entry.playerLimit + 1));
                return;
            }
    }
    // Searches again only if the next search, a second from now, still falls within the limit.
    // With searchSeconds at 10, after 8.5 s it repeats (9.5 < 10); after 9.2 s it gives up (10.2).
    if (WallSeconds() - searchStart_ + 1.0 < options_.searchSeconds) {
        nextSearch_ = WallSeconds() + 1.0;
        return;
    }
    if (options_.address)
        Finish(
            fmt::format("No game at {}:{} is listed with the master server (give --map and --mode to join it "
                        "directly)",
                        options_.address->host, options_.address->port));
    else if (!options_.game.empty())
        Finish(fmt::format("No game named \"{}\" with room is listed", PrintableGameName(options_.game)));
    else
        Finish("No game with room is listed");
}

// An empty result means there is nothing to object to. That includes entries that do not parse or
// name an unknown table, since JoinFound reports those itself.
std::string MatchSession::NotAsked(const net::HostEntry& entry) const {
    const auto mode = ServerNames::ParsePublic(entry.gameType, entry.comment);
    if (!mode) return {};
    const auto& maps = Helpers::DataCont()->allMapsForGame.MapsForGame();
    if (mode->table < 1 || mode->table > static_cast<int>(maps.size())) return {};
    const std::string map = maps[static_cast<std::size_t>(mode->table - 1)].Name();
    // A hunt is listed as a deathmatch that says so; it is another mode than a plain deathmatch.
    const MatchMode listed = ListedMode(*mode);
    // Map and mode are compared only if the player gave them; defaults in the options must not
    // count as a wish.
    const bool wrongMode = options_.modeGiven && listed != options_.match.mode;
    bool wrongMap = false;
    if (options_.mapGiven) {
        Result<int> asked = MatchTable(*Helpers::DataCont(), options_.match.map);
        wrongMap = asked && asked.value() != mode->table;
    }
    if (!wrongMode && !wrongMap) return {};
    // The part asked for names the mode in any case and the map only when it differs. If just the
    // map is wrong, the listed mode is repeated so that the sentence stays complete.
    return fmt::format("The game \"{}\" is a {} on {}, not the {}{} asked for", PrintableGameName(entry.gameName),
                       ModeTitle(listed), map, wrongMode ? ModeTitle(options_.match.mode) : ModeTitle(listed),
                       wrongMap ? " on " + options_.match.map : std::string());
}

// Takes the settings from the listing, prepares the server control and opens the match scene.
// Failures end the session through Finish. Being let in is not awaited here; Play watches for it.
void MatchSession::JoinFound(const net::HostEntry& entry) {
    const auto mode = ServerNames::ParsePublic(entry.gameType, entry.comment);
    if (!mode) {
        Finish(fmt::format("The game \"{}\" is not one of this game's", PrintableGameName(entry.gameName)));
        return;
    }
    const auto& maps = Helpers::DataCont()->allMapsForGame.MapsForGame();
    if (mode->table < 1 || mode->table > static_cast<int>(maps.size())) {
        Finish(fmt::format("The game \"{}\" is on a map this game does not have (table {})",
                           PrintableGameName(entry.gameName), mode->table));
        return;
    }
    // The joiner plays the host's mode, as its listing says (a team match can be a hunt as well).
    options_.match.mode = ListedMode(*mode);
    if (options_.match.mode == MatchMode::TeamDeathmatch && options_.match.team == 0) options_.match.team = 1;
    options_.match.map = maps[static_cast<std::size_t>(mode->table - 1)].Name();
    ApplyMatchFlags(options_.match);
    // ListedMode drops the hunt flag of a team game, so the flag is taken from the listing itself.
    // It is set after ApplyMatchFlags, which is given only the match options.
    Constants::HUNTER = mode->hunter;
    ServerControl* control = serverControl();
    if (!control) {
        Finish("The menu scene has no server control to join with");
        return;
    }
    control->SetHostData(entry);
    // Each failed attempt is told as it happens; the last one's reason is the join's.
    joinTries_ = std::make_shared<JoinTries>();
    joinTries_->port = entry.port;
    // The larger of the two: a single address may be tried up to the control's limit, while a
    // longer address list raises the total shown in the notes.
    joinTries_->total = std::max(ServerControl::kMaxConnectTries, static_cast<int>(entry.addresses.size()));
    control->joinAttemptFailed.Add([tries = joinTries_](std::string address, int error) {
        tries->lastError = error;
        ++tries->failed;
        tries->notes.push_back(fmt::format("grell join: {} at {}:{} (attempt {} of {})", JoinFailureText(error),
                                           address, tries->port, tries->failed, tries->total));
    });
    const std::string what =
        entry.gameName.empty() ? std::string("the game") : fmt::format("\"{}\"", PrintableGameName(entry.gameName));
    std::string at;
    for (const std::string& address : entry.addresses) at += (at.empty() ? "" : " or ") + address;
    notes_.push_back(fmt::format("grell join: joining {} at {}:{}, {} on {}", what, at.empty() ? "?" : at, entry.port,
                                 ModeTitle(options_.match.mode), options_.match.map));
    (void)OpenMatch(mode->table);
}

void MatchSession::Play() {
    // Comes first so that the last failed attempt is told even if this step ends the session.
    TakeJoinNotes();
    // The match scene is gone although nobody asked for an end. For a joiner, connectedNoted_
    // tells a lost connection from one that never came about.
    if (engine_.activeSceneIndex() != table_) {
        const bool joined = connectedNoted_;
        if (options_.role == SessionRole::Join && joined) {
            Finish("The connection to the host closed before the match ended");
        } else if (options_.role == SessionRole::Join) {
            // A negative value means that no attempt has reported a reason, so the message goes
            // without one.
            const int error = joinTries_ ? joinTries_->lastError : -1;
            Finish(error < 0 ? std::string("The game could not be joined")
                             : fmt::format("The game could not be joined: {}", JoinFailureText(error)));
        } else {
            Finish("The match scene closed before the match ended");
        }
        return;
    }
    Network& net = Network::Of(engine_);
    if (options_.role == SessionRole::Join && !connectedNoted_) {
        if (!net.isConnected()) {
            // Attempts end by themselves (each within the connect time-out); this is a backstop.
            if (engine_.clock().time() - stageStart_ >= kJoinConnectSeconds)
                Finish(fmt::format("The game could not be joined: no answer within {:.0f} s", kJoinConnectSeconds));
            return;
        }
        // Set once, on the first step with a connection. The match clock starts here too, so
        // snapshots and the time limit count from the admission.
        connectedNoted_ = true;
        matchStart_ = engine_.clock().time();
        notes_.push_back(fmt::format("grell join: joined as player {}", net.player().index));
    }
    if (options_.role == SessionRole::Host) ConfirmListing();
    if (options_.role == SessionRole::Join) {
        PickTeamAndJoin();
    } else {
        ManageBots();
    }
    if (matchTime() >= nextSnapshot_) {
        // Scheduled from the current time, so a long step causes one snapshot and not several to
        // catch up.
        nextSnapshot_ = matchTime() + kSnapshotEvery;
        Snapshot();
    }
    GameManager* gm = manager();
    if (gm && gm->IsGameFinished()) {
        // Taken outside the half-second rhythm, so that settling starts from the final scores.
        Snapshot();
        stage_ = Stage::Settling;
        stageStart_ = engine_.clock().time();
        return;
    }
    if (matchTime() < options_.match.seconds) return;
    // A joiner cannot end the host's match. When its own time limit passes without the host's end,
    // that counts as a problem and not as a normal finish.
    if (options_.role == SessionRole::Join) {
        Finish(fmt::format("The match did not end within {} s", options_.match.seconds));
        return;
    }
    // The hosting machine ends the match when its time is up; the joiners follow its end.
    if (!endAsked_) {
        endAsked_ = true;
        if (gm) {
            gm->StopGame();
        } else {
            Log::Warning("The match scene has no match manager; the rows are read as they stand", kLogTag);
        }
    }
    // Settling follows even without a manager, so the session still ends, with the rows stored
    // last.
    stage_ = Stage::Settling;
    stageStart_ = engine_.clock().time();
}

void MatchSession::ManageBots() {
    const MatchMode mode = options_.match.mode;
    if (!options_.match.enemies || (mode != MatchMode::Deathmatch && mode != MatchMode::TeamDeathmatch)) return;
    // Two separate jobs, each done once: stopping the spawner's schedule needs the avatar, while
    // placing bots can go ahead without it. A match whose avatar comes late has its bots first and
    // its schedule stopped afterwards.
    if (botsPlaced_ && scheduleStopped_) return;
    GameManager* gm = manager();
    auto* generator = engine_.scene().FindObjectOfType<EnemyGenerator>();
    const bool avatar = gm && gm->shooter.Get();
    // The given number of bots stands in for the spawner's own schedule.
    if (!scheduleStopped_ && avatar && generator) {
        generator->StopRoutine(WorldNames::kSpawnMonsters);
        scheduleStopped_ = true;
    }
    if (!botsPlaced_ && generator && (avatar || matchTime() >= kBotsWithoutAvatar)) {
        // Set before the bots are made, so there is one round only. A shortfall is logged and not
        // tried again on the next step.
        botsPlaced_ = true;
        int made = 0;
        for (int i = 0; i < *options_.match.enemies; ++i)
            if (generator->MakeBot()) ++made;
        if (made < *options_.match.enemies)
            Log::Tell(LogType::Warning, fmt::format("Only {} of {} bots could be made", made, *options_.match.enemies),
                      kLogTag);
    }
    if (!generator && matchTime() >= kBotsWithoutAvatar && !botsPlaced_) {
        // Both flags are set, so that the warning appears once and later steps return early.
        botsPlaced_ = scheduleStopped_ = true;
        Log::Tell(LogType::Warning, "The match scene has no spawner: no bots", kLogTag);
    }
}

void MatchSession::PickTeamAndJoin() {
    // Other modes need no choice of side. teamPicked_ keeps a joiner from pressing the buttons
    // twice.
    if (teamPicked_ || options_.match.mode != MatchMode::TeamDeathmatch) return;
    GameManager* gm = manager();
    Network& net = Network::Of(engine_);
    // Nothing is given up here: if the manager or the connection is not ready, the next step tries
    // again. A player already in the game is left alone.
    if (!gm || gm->joinedGame || gm->shooter.Get() || !net.isConnected()) return;
    // Admitted once this machine's own record is in the roster: then the team panel's buttons.
    bool admitted = false;
    for (const PlayerDataClass& record : gm->ScoreRows())
        if (!record.isAI && record.networkPlayer == net.player().index) admitted = true;
    if (!admitted) return;
    teamPicked_ = true;
    // Team 0 has become 1 by now, so whatever is not blue is red. The side must be chosen before
    // JoinGame.
    if (options_.match.team == 2) {
        gm->AddPlayerToBlueTeam();
    } else {
        gm->AddPlayerToRedTeam();
    }
    gm->JoinGame();
}

void MatchSession::ConfirmListing() {
    // Finished when listed or given up; -1 marks the latter. A host never runs Search, so the
    // query and its timers can be shared with it.
    if (listed_ || listingTries_ < 0) return;
    const HostPort master = options_.master.value_or(
        HostPort{Constants::MASTER_SERVER_HOST, static_cast<std::uint16_t>(Constants::MASTER_SERVER_PORT)});
    if (!query_) {
        if (WallSeconds() < nextSearch_) return;
        const bool dm = options_.match.mode != MatchMode::TeamDeathmatch;
        query_ =
            std::make_unique<MasterQuery>(master, std::vector<std::string>{ServerNames::PublicGameType(table_, dm)});
        // Set for the first try only, so masterAnswerSeconds covers all tries together and not
        // each one.
        if (listingTries_ == 0) queryStart_ = WallSeconds();
    }
    query_->Poll();
    // Worked out before the answer is read but acted on last: a listing confirmed in this very
    // step still counts, as that branch returns first.
    const bool late = WallSeconds() - queryStart_ >= options_.masterAnswerSeconds;
    if (query_->done() && !query_->failed()) {
        // This game's own entry: the one the master server gave this registration (another game
        // may use the same port on another machine).
        const std::optional<std::uint32_t> id = Network::Of(engine_).registrationId();
        for (const net::HostEntry& entry : query_->games())
            if (id && entry.id == *id) listed_ = true;
        query_.reset();
        if (listed_) {
            notes_.push_back(
                fmt::format("grell host: listed with the master server at {}:{}", master.host, master.port));
            return;
        }
        // The master server answered without this game, which may not be registered yet. It is
        // asked again after a short pause until the time is up.
        ++listingTries_;
        nextSearch_ = WallSeconds() + 0.2;
    } else if (query_->failed()) {
        query_.reset();
        ++listingTries_;
        nextSearch_ = WallSeconds() + 0.2;
    }
    if (late) {
        query_.reset();
        // Ends the checks but not the match, which stays open to players who know the address.
        listingTries_ = -1;
        Log::Tell(LogType::Warning,
                  fmt::format("The master server at {}:{} did not list the game; join it with --address", master.host,
                              master.port),
                  kLogTag);
    }
}

void MatchSession::Snapshot(bool settling) {
    GameManager* gm = manager();
    if (!gm) return;
    std::vector<EndRow> rows;
    for (const PlayerDataClass& record : gm->ScoreRows()) rows.push_back(EndRowOf(record, gm->IsLocalRecord(record)));
    // An empty roster does not wipe rows already seen, such as when the records go before the
    // scene does.
    if (rows.empty() && !lastRows_.empty()) return;
    // While the match runs, players who left drop out of the rows. In settling they are kept,
    // since leaving after the end must not take them off the result.
    lastRows_ = settling ? SettledEndRows(std::move(rows), lastRows_) : OrderEndRows(std::move(rows));
}

// Ends the session with a problem and the rows seen last. end_.ended is not touched; only the
// settling stage sets it, which is how a regular end differs.
void MatchSession::Finish(std::string problem) {
    end_.problem = std::move(problem);
    end_.rows = lastRows_;
    stage_ = Stage::Done;
}

}  // namespace grell
