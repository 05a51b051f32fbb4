/*
 * Builds the request addresses of the user service and turns its top-ten reply into rows for
 * display. The two player requests share one argument builder, while the top ten puts the
 * application id straight into the path. A reply goes from the JSON parser through ReadTopTen to
 * ReadEntry, which fetches each field with ValueText and then applies that field's limit. Bad
 * input costs a value or an entry and leaves a log line; it does not stop the reading. Nothing is
 * kept between calls except the compiled e-mail pattern.
 */
#include "menu/user_service.h"

#include <optional>

#include <fmt/format.h>

#include "data/constants.h"
#include "net/message_set.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/base/regex.h"
#include "platform/base/text.h"
#include "platform/http/url.h"

namespace grell::UserService {

namespace {

constexpr std::string_view kTag = "web";

// The service's address pattern: a local part, "@", then four dotted octets or a dotted name
// ending in two to four letters (\w is Unicode's word class, regex.h).
constexpr std::string_view kEmailPattern =
    "(([\\w-]+\\.)+[\\w-]+|([a-zA-Z]{1}|[\\w-]{2,}))@"
    "(((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\\."
    "([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|"
    "([a-zA-Z]+[\\w-]+\\.)+[a-zA-Z]{2,4}))";

// Both callers append the result directly to an address constant, so that constant has to end
// where the parameter's value begins. The record is written as JSON first and escaped as a whole
// afterwards, which keeps its quotes and braces inside one value.
std::string Argument(std::string_view nickname, std::string_view email) {
    Json record = Json::object();
    record["nickname"] = std::string(nickname);
    record["email"] = std::string(email);
    record["appid"] = Constants::GAME_ID;
    // Text that is no valid UTF-8 is written with replacement characters instead of failing.
    return EscapeQueryValue(record.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The longest e-mail address mail allows, and the longest text of a score (any double's shortest
// text fits).
constexpr std::size_t kMaxEmailLength = 254;
// The extreme case is the lowest double: -1.7976931348623157e+308 is exactly 24 characters long.
constexpr std::size_t kMaxScoreLength = 24;

// The text form of a value, trimmed: "" for none or null; a list or an object is no text ("" and
// an error naming the entry and the key).
std::string ValueText(const Json& entry, std::string_view key, std::size_t position) {
    const Json* value = Find(entry, key);
    if (!value || value->is_null()) return {};
    // A string is taken by its content, because dumping it would leave the JSON quotes around it.
    if (value->is_string()) return std::string(Trim(value->get<std::string>()));
    if (value->is_array() || value->is_object()) {
        Log::Error(fmt::format("Top-ten entry {}: \"{}\" is {}, not a text; it is read as empty", position, key,
                               value->is_array() ? "a list" : "an object"),
                   kTag);
        return {};
    }
    // Numbers and booleans get here and become their JSON text: 1500 gives "1500", and true gives
    // "true", which ReadEntry then refuses as a score.
    return std::string(Trim(value->dump(-1, ' ', false, Json::error_handler_t::replace)));
}

LeaderboardEntry ReadEntry(const Json& entry, std::size_t position) {
    LeaderboardEntry row{ValueText(entry, "Nick", position), ValueText(entry, "Email", position),
                         ValueText(entry, "Score", position)};
    // The name is measured in code points, not bytes, so letters that take several bytes are not
    // counted more than once.
    if (const std::size_t length = CodePointCount(row.nick); length > NetNames::kMaxPlayerNameLength) {
        Log::Error(fmt::format("Top-ten entry {}: the name is {} characters long; the first {} are shown", position,
                               length, NetNames::kMaxPlayerNameLength),
                   kTag);
        row.nick = ShownName(row.nick);
    }
    if (row.email.size() > kMaxEmailLength) {
        Log::Error(fmt::format("Top-ten entry {}: the e-mail address is {} bytes long, longer than mail allows; it "
                               "is read as none",
                               position, row.email.size()),
                   kTag);
        // Unlike a name, an address is not cut: a shortened one would be a different address.
        row.email.clear();
    }
    // A missing score is accepted silently. The length test comes first, so an overlong text never
    // reaches the number parser. A score that passes stays as the text that was sent; the parsed
    // number is discarded.
    if (!row.score.empty() && (row.score.size() > kMaxScoreLength || !TryParseDouble(row.score))) {
        Log::Error(fmt::format("Top-ten entry {}: the score is no number; it is shown empty", position), kTag);
        row.score.clear();
    }
    return row;
}

}  // namespace

std::string LoginUrl(std::string_view nickname, std::string_view email) {
    return Constants::URL_LOGIN + Argument(nickname, email);
}

std::string PlayerScoreUrl(std::string_view nickname, std::string_view email) {
    return Constants::URL_GET_PLAYER_SCORE + Argument(nickname, email);
}

std::string TopTenUrl() {
    return Constants::URL_TOP_TEN + std::to_string(Constants::GAME_ID);
}

std::vector<LeaderboardEntry> ReadTopTen(std::string_view payload, std::size_t maxRows) {
    std::vector<LeaderboardEntry> rows;
    auto parsed = ParseJson(payload);
    if (!parsed || !parsed.value().is_array()) {
        Log::Warning("The top ten is no list; the leaderboard stays empty", kTag);
        return rows;
    }
    // Both kinds of skipped element are only counted in the loop, so a long bad reply adds one log
    // line per kind instead of one per element.
    std::size_t notObjects = 0, beyond = 0;
    for (const Json& entry : parsed.value()) {
        if (!entry.is_object()) {
            ++notObjects;
        } else if (rows.size() < maxRows) {
            // The position in the log is the row number, not the list index: in a list of a number
            // followed by an object, the object is entry 1. With 10 rows allowed, 13 objects and
            // one number give 10 rows, 3 beyond and 1 passed over.
            rows.push_back(ReadEntry(entry, rows.size() + 1));
        } else {
            ++beyond;
        }
    }
    if (notObjects == 1) Log::Warning("A top-ten entry that is no object was passed over", kTag);
    if (notObjects > 1)
        Log::Warning(fmt::format("{} top-ten entries that are no objects were passed over", notObjects), kTag);
    if (beyond > 0)
        Log::Warning(fmt::format("The top ten has {} entries more than the {} rows of the leaderboard; they are not "
                                 "read",
                                 beyond, maxRows),
                     kTag);
    return rows;
}

std::string ShownName(std::string_view nick) {
    return std::string(FirstCodePoints(nick, NetNames::kMaxPlayerNameLength));
}

bool IsEmail(std::string_view email) {
    if (email.empty()) return false;
    // Compiled on the first non-empty check and kept. If compiling fails, the error is logged that
    // one time and the empty optional makes every later check return false.
    static const std::optional<Regex> pattern = [] {
        auto compiled = Regex::Compile(kEmailPattern);
        if (!compiled) {
            Log::Error("The e-mail pattern does not compile: " + compiled.error(), kTag);
            return std::optional<Regex>{};
        }
        return std::optional<Regex>(std::move(compiled.value()));
    }();
    return pattern && pattern->FullMatch(email);
}

}  // namespace grell::UserService
