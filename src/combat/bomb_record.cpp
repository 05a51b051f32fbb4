#include "combat/bomb_record.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <variant>

#include "platform/base/json.h"
#include "platform/base/text.h"

namespace grell {
namespace {

constexpr std::string_view kKeys[] = {"posX",  "posY", "posZ", "rotX", "rotY", "rotZ", "type", "indexForEggMaterial",
                                      "damage"};

// A top-level member as the reader sees it: the number's own text, or something else.
struct NotANumber {};
using Member = std::variant<std::string, NotANumber>;

// Collects the members of the top-level object with the text of each number, so the reading rule
// (a point means a double, otherwise a 64-bit integer) applies to what was written.
class RecordSax final : public nlohmann::json_sax<Json> {
public:
    std::map<std::string, Member, std::less<>> members;
    bool topIsObject = false;
    std::string error;

    bool null() override { return Value(NotANumber{}); }
    bool boolean(bool) override { return Value(NotANumber{}); }
    bool number_integer(number_integer_t v) override { return Value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Value(std::to_string(v)); }
    bool number_float(number_float_t, const string_t& text) override { return Value(text); }
    bool string(string_t&) override { return Value(NotANumber{}); }
    bool binary(binary_t&) override { return Value(NotANumber{}); }
    bool start_object(std::size_t) override {
        if (depth_ == 0)
            topIsObject = true;
        else if (depth_ == 1)
            Value(NotANumber{});
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 1) Value(NotANumber{});
        ++depth_;
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }
    bool key(string_t& k) override {
        if (depth_ == 1) key_ = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        error = "not JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

private:
    bool Value(Member m) {
        if (depth_ == 1) members[key_] = std::move(m);
        return true;
    }
    int depth_ = 0;
    std::string key_;
};

// The reading rule: with a decimal point a double, without one a 64-bit integer (0 when the text
// is not a plain integer).
double ReadNumber(const std::string& text) {
    if (text.find('.') != std::string::npos) return TryParseDouble(text).value_or(0.0);
    return static_cast<double>(TryParseInt64(text).value_or(0));
}

std::int64_t ReadWhole(const std::string& text) {
    if (text.find('.') != std::string::npos) {
        double d = TryParseDouble(text).value_or(0.0);
        if (!(std::fabs(d) < 9.2e18)) return 0;
        return static_cast<std::int64_t>(d);
    }
    return TryParseInt64(text).value_or(0);
}

// A float as the record writes it. The reader takes a number without a point for an integer, so
// an exponent form gets a point in its mantissa ("1.0E-05", not "1E-05", which would read 0).
std::string NumberText(float value) {
    std::string text = FloatToString7Or9(value);
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string::npos && text.find('.') == std::string::npos) text.insert(e, ".0");
    return text;
}

}  // namespace

std::string WriteBombRecord(const BombRecord& r) {
    std::string out = "{";
    auto add = [&](std::string_view key, const std::string& value) {
        if (out.size() > 1) out += ',';
        out += '"';
        out += key;
        out += "\":";
        out += value;
    };
    add("posX", NumberText(r.position.x));
    add("posY", NumberText(r.position.y));
    add("posZ", NumberText(r.position.z));
    add("rotX", NumberText(r.rotation.x));
    add("rotY", NumberText(r.rotation.y));
    add("rotZ", NumberText(r.rotation.z));
    add("type", std::to_string(r.type));
    if (r.indexForEggMaterial != -1) add("indexForEggMaterial", std::to_string(r.indexForEggMaterial));
    if (r.damage) add("damage", std::to_string(*r.damage));
    out += '}';
    return out;
}

std::optional<BombRecord> ReadBombRecord(std::string_view text, std::string* problem) {
    auto fail = [&](std::string what) -> std::optional<BombRecord> {
        if (problem) *problem = std::move(what);
        return std::nullopt;
    };
    RecordSax sax;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &sax);
    if (!parsed) return fail(sax.error.empty() ? "not JSON" : sax.error);
    if (!sax.topIsObject) return fail("not a JSON object");

    BombRecord r;
    for (std::string_view key : kKeys) {
        auto it = sax.members.find(key);
        if (it == sax.members.end()) continue;
        const std::string* number = std::get_if<std::string>(&it->second);
        if (!number) return fail(std::string("\"") + std::string(key) + "\" is not a number");
        if (key == "type" || key == "indexForEggMaterial" || key == "damage") {
            // Whole values are cut to an int the way the other machines do (modulo 2^32).
            const int value = static_cast<int>(static_cast<std::uint32_t>(ReadWhole(*number)));
            if (key == "type")
                r.type = value;
            else if (key == "indexForEggMaterial")
                r.indexForEggMaterial = value;
            else
                r.damage = value;
            continue;
        }
        const float value = static_cast<float>(ReadNumber(*number));
        if (!std::isfinite(value)) return fail(std::string("\"") + std::string(key) + "\" is out of range");
        float* slot = key == "posX"   ? &r.position.x
                      : key == "posY" ? &r.position.y
                      : key == "posZ" ? &r.position.z
                      : key == "rotX" ? &r.rotation.x
                      : key == "rotY" ? &r.rotation.y
                                      : &r.rotation.z;
        *slot = value;
    }
    return r;
}

}  // namespace grell
