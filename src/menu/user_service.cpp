#include "menu/user_service.h"

#include <optional>

#include "data/constants.h"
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

std::string Argument(std::string_view nickname, std::string_view email) {
    Json record = Json::object();
    record["nickname"] = std::string(nickname);
    record["email"] = std::string(email);
    record["appid"] = Constants::GAME_ID;
    // Text that is no valid UTF-8 is written with replacement characters instead of failing.
    return EscapeQueryValue(record.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::string ValueText(const Json& entry, std::string_view key) {
    const Json* value = Find(entry, key);
    if (!value || value->is_null()) return {};
    if (value->is_string()) return std::string(Trim(value->get<std::string>()));
    return std::string(Trim(value->dump(-1, ' ', false, Json::error_handler_t::replace)));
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

std::vector<LeaderboardEntry> ReadTopTen(std::string_view payload) {
    std::vector<LeaderboardEntry> rows;
    auto parsed = ParseJson(payload);
    if (!parsed || !parsed.value().is_array()) {
        Log::Warning("The top ten is no list; the leaderboard stays empty", kTag);
        return rows;
    }
    for (const Json& entry : parsed.value()) {
        if (!entry.is_object()) {
            Log::Warning("A top-ten entry that is no object was passed over", kTag);
            continue;
        }
        rows.push_back({ValueText(entry, "Nick"), ValueText(entry, "Email"), ValueText(entry, "Score")});
    }
    return rows;
}

bool IsEmail(std::string_view email) {
    if (email.empty()) return false;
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
