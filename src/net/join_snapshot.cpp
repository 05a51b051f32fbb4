/*
 * Turns roster records into one JSON text and back, and cuts that text into numbered pieces for
 * sending. Write numbers the records of both lists and fills each through RecordJson; Slice works
 * on the finished text alone, so the pieces must be joined again before Read can parse them. Read
 * fills a Record through Text, Number and Flag, which throw Fault on a bad value, and catches that
 * fault itself, so callers see only a returned description. Nothing is kept between calls.
 */
#include "net/join_snapshot.h"

#include <fmt/format.h>

#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/text.h"

namespace grell::JoinSnapshot {
namespace {

constexpr std::string_view kLogTag = "roster";

// Numbers and flags are written as strings because Number and Flag refuse a value that is not a
// JSON string.
Json RecordJson(const PlayerDataClass& r, const StateOf& stateOf) {
    Json j = Json::object();
    j["networkPlayer"] = std::to_string(r.networkPlayer);
    j["networkViewID"] = r.networkViewID ? Json(*r.networkViewID) : Json(nullptr);
    j["playerName"] = r.playerName;
    j["playerKills"] = std::to_string(r.playerKills());
    j["playerDead"] = std::to_string(r.playerDead());
    j["playerTeam"] = std::to_string(r.playerTeam);
    j["skinID"] = std::to_string(r.skinID);
    j["playerScore"] = std::to_string(r.playerScore);
    j["isAI"] = std::string(BoolToString(r.isAI));
    j["idCharacter"] = std::to_string(r.idCharacter);
    j["isCharacter"] = std::string(BoolToString(r.isCharacter));
    j["isDestroyed"] = std::string(BoolToString(r.isDestroyed));
    j["playerRank"] = r.playerRank;
    j["playerAssists"] = std::to_string(r.playerAssists());
    // An empty std::function throws when called, so stateOf is tested first; Write's default
    // argument is such an empty one.
    if (!r.isCharacter && stateOf)
        if (std::optional<int> state = stateOf(r)) j[std::string(kCreatureStateKey)] = std::to_string(*state);
    return j;
}

// A fault while reading one value: its description.
struct Fault {
    std::string what;
};

const Json* Member(const Json& record, std::string_view key) {
    return Find(record, key);
}

// A missing key gives an empty text, but a JSON null is a fault, so Read has to deal with a null
// networkViewID before calling this.
std::string Text(const Json& record, std::string_view key) {
    const Json* v = Member(record, key);
    if (!v) return {};
    if (!v->is_string()) throw Fault{fmt::format("{} is not text", key)};
    return v->get<std::string>();
}

// The text "5" gives 5, while the bare JSON number 5 is a fault.
int Number(const Json& record, std::string_view key) {
    const Json* v = Member(record, key);
    if (!v) return 0;
    if (!v->is_string()) throw Fault{fmt::format("{} is not text", key)};
    auto n = TryParseInt(v->get<std::string>());
    if (!n) throw Fault{fmt::format("{} is not a decimal integer", key)};
    return *n;
}

// The caller names the value of a missing key because the defaults differ between flags. Case is
// ignored.
bool Flag(const Json& record, std::string_view key, bool missing) {
    const Json* v = Member(record, key);
    if (!v) return missing;
    if (!v->is_string()) throw Fault{fmt::format("{} is not text", key)};
    const std::string text = v->get<std::string>();
    if (EqualsIgnoreCase(text, "True")) return true;
    if (EqualsIgnoreCase(text, "False")) return false;
    throw Fault{fmt::format("{} is neither True nor False", key)};
}

}  // namespace

std::string Write(const std::vector<PlayerDataClass>& live, const std::vector<PlayerDataClass>& dead,
                  const StateOf& stateOf) {
    Json all = Json::object();
    // The key runs on across both lists: with two live and three dead records, the dead ones get
    // "2" to "4".
    std::size_t key = 0;
    for (const auto* list : {&live, &dead})
        for (const PlayerDataClass& r : *list) all[std::to_string(key++)] = RecordJson(r, stateOf);
    return WriteJson(all);
}

std::vector<std::pair<std::string, int>> Slice(std::string_view text) {
    // Rounds up: 9000 characters give (9000 + 4049) / 4050 = 3 slices of 4050, 4050 and 900,
    // numbered 3, 2 and 0. An empty text gives n = 0 and still goes out as one empty part 0.
    const std::size_t n = (text.size() + kSliceLength - 1) / kSliceLength;
    if (n <= 1) return {{std::string(text), 0}};
    std::vector<std::pair<std::string, int>> out;
    for (std::size_t i = 0; i < n; ++i) {
        const bool last = i + 1 == n;
        std::string slice(text.substr(i * kSliceLength, last ? std::string_view::npos : kSliceLength));
        // The last slice would count down to 1 but carries 0 instead, so the number 1 never
        // occurs.
        out.emplace_back(std::move(slice), last ? 0 : static_cast<int>(n - i));
    }
    return out;
}

std::string Read(std::string_view text, const std::function<void(const Record&)>& store) {
    auto parsed = ParseJson(text);
    if (!parsed) return parsed.error();
    const Json& all = parsed.value();
    if (!all.is_object()) return "the snapshot is not a JSON object";
    for (const auto& [key, value] : all.items()) {
        if (!value.is_object()) return fmt::format("record {} is not a JSON object", key);
        try {
            Record r;
            r.networkPlayer = Number(value, "networkPlayer");
            // A human without an avatar yet is written with a null id: it has none.
            if (const Json* id = Member(value, "networkViewID"); id && id->is_null()) {
                r.networkViewID.reset();
            } else {
                // A missing key also ends here and leaves an empty text in the optional, which is
                // not the same as none.
                r.networkViewID = Text(value, "networkViewID");
            }
            r.playerName = Text(value, "playerName");
            r.playerKills = Number(value, "playerKills");
            r.playerDead = Number(value, "playerDead");
            r.playerTeam = Number(value, "playerTeam");
            r.skinID = Number(value, "skinID");
            r.playerScore = Number(value, "playerScore");
            r.isAI = Flag(value, "isAI", false);
            r.idCharacter = Number(value, "idCharacter");
            r.isCharacter = Flag(value, "isCharacter", true);
            r.isDestroyed = Flag(value, "isDestroyed", true);
            r.playerRank = Text(value, "playerRank");
            // Number would turn a missing key into 0, which looks like a real count; testing first
            // leaves the optional empty.
            if (Member(value, "playerAssists")) r.playerAssists = Number(value, "playerAssists");
            // Ours alone: a bad value costs only the state, not the record.
            if (Member(value, kCreatureStateKey)) {
                // This inner try keeps the fault from the outer catch, which would end the whole
                // read.
                try {
                    r.creatureState = Number(value, kCreatureStateKey);
                } catch (const Fault& fault) {
                    Log::Error(fmt::format("Join snapshot, record {}: {}; the state is dropped", key, fault.what),
                               kLogTag);
                }
            }
            // Reached only after every field has been read, so a record that faults midway is
            // never handed on half filled.
            store(r);
        } catch (const Fault& fault) {
            return fmt::format("record {}: {}", key, fault.what);
        }
    }
    return {};
}

}  // namespace grell::JoinSnapshot
