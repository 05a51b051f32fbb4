/*
 * Writes and reads the JSON texts of the hunter clock and the supplements, and reduces a chat line
 * to what may be shown. A failed check in either reader drops the whole message, entries already
 * read included, so callers never get part of one. TextOf lets ReadHunterClock take a number or
 * its text alike, and the two prefix functions measure the markup that SanitiseChatLine keeps. No
 * state is held between calls.
 */
#include "net/match_relays.h"

#include <cctype>
#include <cmath>
#include <unordered_set>

#include "platform/base/json.h"
#include "platform/base/text.h"

namespace grell::MatchRelays {

std::string WriteHunterClock(float globalTime, const std::vector<LootState>& loots) {
    Json message = Json::object();
    message["globalTime"] = globalTime;
    Json table = Json::object();
    // The keys only keep the members apart; ReadHunterClock ignores them and identifies a loot by
    // its "id".
    int key = 0;
    for (const LootState& loot : loots) {
        Json entry = Json::object();
        entry["id"] = loot.id;
        entry["characterId"] = loot.characterId;
        // Absent values are left out, not written as null: the reader refuses a null carrier or
        // position.
        if (loot.time) entry["time"] = *loot.time;
        if (loot.carrier) entry["carrier"] = *loot.carrier;
        if (loot.position) entry["position"] = Json::array({loot.position->x, loot.position->y, loot.position->z});
        table[std::to_string(key++)] = std::move(entry);
    }
    message["loots"] = std::move(table);
    return WriteJson(message);
}

namespace {

// The text of a value as the reader takes it: strings as they are, numbers in decimal.
std::optional<std::string> TextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    // Integers come before the general number test, which is true for them too; through a float a
    // large one would lose digits.
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number()) return FloatToString(value.get<float>());
    return std::nullopt;
}

// Length of a well-formed leading "<color=#hex>name</color>", else 0.
std::size_t ColourPrefixLength(std::string_view line) {
    // For "<color=#F00>Al</color>: hi" the '>' is at 11, the name starts at 12, the closing tag at
    // 14, and the result is 14 + 8 = 22.
    constexpr std::string_view kOpen = "<color=#";
    constexpr std::string_view kClose = "</color>";
    if (!line.starts_with(kOpen)) return 0;
    const std::size_t end = line.find('>', kOpen.size());
    if (end == std::string_view::npos) return 0;
    const std::string_view hex = line.substr(kOpen.size(), end - kOpen.size());
    if (hex.size() < 3 || hex.size() > 8) return 0;
    // The cast is needed because isxdigit is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    const std::size_t close = line.find(kClose, end + 1);
    if (close == std::string_view::npos) return 0;
    const std::string_view name = line.substr(end + 1, close - end - 1);
    // The prefix is later copied without filtering, so a bracket inside the name would carry other
    // markup through.
    if (name.find_first_of("<>") != std::string_view::npos) return 0;
    return close + kClose.size();
}

// Length of a well-formed leading "<b><color=#hex>name</color></b>" (the game's own chat prefix),
// else of a plain colour prefix, else 0.
std::size_t ChatPrefixLength(std::string_view line) {
    constexpr std::string_view kBold = "<b>";
    constexpr std::string_view kBoldEnd = "</b>";
    if (line.starts_with(kBold)) {
        // With an inner length of 22 the whole prefix is 3 + 22 + 4 = 29. If the bold tag is not
        // closed right after the colour, nothing counts as prefix.
        const std::size_t inner = ColourPrefixLength(line.substr(kBold.size()));
        if (inner > 0 && line.substr(kBold.size() + inner).starts_with(kBoldEnd))
            return kBold.size() + inner + kBoldEnd.size();
        return 0;
    }
    return ColourPrefixLength(line);
}

}  // namespace

std::optional<HunterClock> ReadHunterClock(std::string_view text) {
    auto parsed = ParseJson(text);
    if (!parsed || !parsed.value().is_object()) return std::nullopt;
    const Json& message = parsed.value();
    HunterClock clock;
    // A missing time leaves 0, but one that is present and unreadable refuses the message.
    if (const Json* global = Find(message, "globalTime")) {
        auto t = TextOf(*global);
        auto value = t ? TryParseFloat(*t) : std::nullopt;
        if (!value) return std::nullopt;
        clock.globalTime = *value;
    }
    if (const Json* loots = Find(message, "loots")) {
        if (!loots->is_object()) return std::nullopt;
        // The first entry of an id is kept (a set, so a long table costs no quadratic scan).
        std::unordered_set<std::string> seen;
        for (const auto& [key, entry] : loots->items()) {
            if (!entry.is_object()) return std::nullopt;
            std::string id;
            // An id that is neither text nor number becomes empty; all such entries share that id,
            // so only the first is kept.
            if (const Json* v = Find(entry, "id")) id = TextOf(*v).value_or("");
            int characterId = 0;
            if (const Json* v = Find(entry, "characterId")) {
                auto t = TextOf(*v);
                // An empty text counts as missing and leaves the default, while other text must
                // parse.
                if (t && !t->empty()) {
                    auto n = TryParseInt(*t);
                    if (!n) return std::nullopt;
                    characterId = *n;
                }
            }
            std::string time = "-1";
            if (const Json* v = Find(entry, "time")) {
                auto t = TextOf(*v);
                if (t && !t->empty()) {
                    auto n = TryParseFloat(*t);
                    if (!n) return std::nullopt;
                    // Parsing and writing again gives the table this machine's form of the number,
                    // whatever form the sender used.
                    time = FloatToString(*n);
                }
            }
            std::optional<std::string> carrier;
            if (const Json* v = Find(entry, "carrier")) {
                if (!v->is_string()) return std::nullopt;
                carrier = v->get<std::string>();
            }
            std::optional<Vector3> position;
            if (const Json* v = Find(entry, "position")) {
                if (!v->is_array() || v->size() != 3) return std::nullopt;
                Vector3 p{0, 0, 0};
                for (int axis = 0; axis < 3; ++axis) {
                    const Json& c = (*v)[static_cast<std::size_t>(axis)];
                    if (!c.is_number()) return std::nullopt;
                    const float value = static_cast<float>(c.get<double>());
                    // Checked after narrowing, because a finite double such as 1e300 does not fit
                    // a float.
                    if (!std::isfinite(value)) return std::nullopt;
                    p[axis] = value;
                }
                position = p;
            }
            // Duplicates are dropped only after their fields were checked, so a bad value in a
            // repeated entry still refuses the message. Both lists grow together here, which keeps
            // their indices matched.
            if (seen.insert(id).second) {
                clock.loots.push_back({id, {std::to_string(characterId), time}});
                LootState whole{id, characterId, std::nullopt, std::move(carrier), position};
                // The table's "-1" stands for no time, so the whole entry keeps none.
                if (time != "-1") whole.time = time;
                clock.entries.push_back(std::move(whole));
            }
        }
    }
    return clock;
}

std::string WriteSupplements(const std::vector<SupplementHelper>& all) {
    Json list = Json::array();
    // With no active record the text is an empty array, which ReadSupplements returns as an empty
    // list, not as a failure.
    for (const SupplementHelper& s : all)
        if (s.isActive) list.push_back(ToJson(s));
    return WriteJson(list);
}

std::optional<std::vector<SupplementHelper>> ReadSupplements(std::string_view text) {
    auto parsed = ParseJson(text);
    if (!parsed || !parsed.value().is_array()) return std::nullopt;
    std::vector<SupplementHelper> out;
    for (const Json& item : parsed.value()) {
        // A fresh record for each item, so no field carries over from the one before.
        SupplementHelper s;
        if (!item.is_object() || !FromJson(item, s)) return std::nullopt;
        out.push_back(std::move(s));
    }
    return out;
}

std::string SanitiseChatLine(std::string_view line) {
    // The line is cut before the prefix is measured, so a tag closed only after the line break
    // does not count as well formed.
    if (auto cut = line.find_first_of("\r\n"); cut != std::string_view::npos) line = line.substr(0, cut);
    std::string prefix;
    // A prefix the length limit would cut is no prefix: a cut one would leave its tag open.
    if (auto n = ChatPrefixLength(line); n > 0 && n <= kMaxChatLength) {
        // Set aside before the filter below, which would strip its brackets.
        prefix = std::string(line.substr(0, n));
        line = line.substr(n);
    }
    std::string rest;
    for (char c : line)
        if (c != '<' && c != '>') rest.push_back(c);
    std::string out = prefix + rest;
    if (out.size() > kMaxChatLength) {
        // The text is longer than the limit here, so out[end] exists. If a three-byte character
        // fills bytes 199 to 201, byte 200 is a continuation, end drops to 199, and the character
        // goes as a whole.
        std::size_t end = kMaxChatLength;
        // Back up over UTF-8 continuation bytes so no character is cut in two.
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
        out.resize(end);
    }
    return out;
}

}  // namespace grell::MatchRelays
