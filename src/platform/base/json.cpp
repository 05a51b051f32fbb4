#include "platform/base/json.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace grell {
namespace {

struct TooDeep {};

template <typename T, typename Convert>
std::optional<T> Member(const Json& object, std::string_view key, Convert convert) {
    const Json* member = Find(object, key);
    if (!member) return std::nullopt;
    return convert(*member);
}

}  // namespace

// Builds the document as the library's own parse does (a repeated key keeps its first place and
// takes the last value), refusing values nested deeper than kMaxJsonDepth. An object's members
// are gathered first and put into the object at its end, room made once: the object's list of
// members holds constant keys, so growing it member by member would copy every member's whole
// tree at each growth.
class DocumentBuilder {
public:
    Json Take() { return std::move(root_); }

    bool null() { return Value(Json(nullptr)); }
    bool boolean(bool value) { return Value(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Value(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Value(Json(value)); }
    bool string(Json::string_t& value) { return Value(Json(std::move(value))); }
    bool binary(Json::binary_t& value) { return Value(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(true); }
    bool key(Json::string_t& value) {
        Deep();
        open_.back().key = std::move(value);
        return true;
    }
    bool end_object() {
        Frame frame = Close();
        Json object(Json::value_t::object);
        // The member list itself (the object's look-up by key is not wanted here).
        auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
        members.reserve(frame.members.size());
        const bool many = frame.members.size() > 16;
        std::unordered_map<std::string_view, std::size_t> at;
        for (auto& [name, value] : frame.members) {
            std::size_t found = members.size();
            if (many) {
                if (const auto it = at.find(name); it != at.end()) found = it->second;
            } else {
                for (std::size_t i = 0; i < members.size(); ++i)
                    if (members[i].first == name) found = i;
            }
            if (found < members.size()) {
                members[found].second = std::move(value);
                continue;
            }
            members.emplace_back(std::move(name), std::move(value));
            // The room was made above: the members stay where they are.
            if (many) at.emplace(members.back().first, found);
        }
        return Value(std::move(object));
    }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() {
        Frame frame = Close();
        Json array(Json::value_t::array);
        array.get_ref<Json::array_t&>() = std::move(frame.items);
        return Value(std::move(array));
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        throw e;
    }

private:
    struct Frame {
        bool object = false;
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> items;
        std::string key;
    };
    // A value or key inside more than kMaxJsonDepth open containers is too deep.
    void Deep() const {
        if (open_.size() > static_cast<std::size_t>(kMaxJsonDepth)) throw TooDeep{};
    }
    bool Open(bool object) {
        Deep();
        Frame& frame = open_.emplace_back();
        frame.object = object;
        return true;
    }
    Frame Close() {
        Frame frame = std::move(open_.back());
        open_.pop_back();
        return frame;
    }
    bool Value(Json value) {
        Deep();
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (Frame& frame = open_.back(); frame.object) {
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        } else {
            frame.items.push_back(std::move(value));
        }
        return true;
    }
    std::vector<Frame> open_;
    Json root_;
};

namespace {

// What the layout pass below tells apart, by byte.
enum : std::uint8_t { kPlain, kSpace, kQuote, kStructural };
constexpr std::array<std::uint8_t, 256> kLayoutClass = [] {
    std::array<std::uint8_t, 256> table{};
    for (const char c : {' ', '\n', '\r', '\t'}) table[static_cast<unsigned char>(c)] = kSpace;
    for (const char c : {'{', '}', '[', ']', ':', ','}) table[static_cast<unsigned char>(c)] = kStructural;
    table[static_cast<unsigned char>('"')] = kQuote;
    return table;
}();
std::uint8_t LayoutClass(char c) {
    return kLayoutClass[static_cast<unsigned char>(c)];
}

// Just past the string opening at `open`: its closing quote is the first one after an even
// number of backslashes; a string that breaks off ends with the text.
std::size_t StringEnd(std::string_view text, std::size_t open) {
    for (std::size_t from = open + 1; from < text.size();) {
        const void* found = std::memchr(text.data() + from, '"', text.size() - from);
        if (!found) break;
        const std::size_t close = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t backslashes = 0;
        while (close - backslashes > open + 1 && text[close - backslashes - 1] == '\\') ++backslashes;
        if (backslashes % 2 == 0) return close + 1;
        from = close + 1;
    }
    return text.size();
}

// The text without the white space beside its structural characters (`{`, `}`, `[`, `]`, `:`,
// `,`) and at its ends; strings are copied as they are. White space between two other tokens
// stays (one space), so a text that does not parse still does not ("1 2" is not "12"). Empty
// when there is no white space to take out. The library's parser reads white space one character
// at a time with its position bookkeeping: in the indented content files (two thirds of the menu
// scene's text) that was a fifth of the parse.
std::string WithoutLayout(std::string_view text) {
    const char* const begin = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    // Nothing to do for a text without white space outside its strings (the compact texts of
    // stored records and network messages).
    bool spaced = false;
    for (std::size_t at = 0; at < size && !spaced;) {
        const std::uint8_t kind = LayoutClass(begin[at]);
        if (kind == kSpace) spaced = true;
        if (kind != kQuote) {
            ++at;
            continue;
        }
        at = StringEnd(text, at);
    }
    if (!spaced) return {};
    std::string out;
    out.reserve(size);
    std::uint8_t last = kStructural;  // the start counts as structural
    while (i < size) {
        const std::uint8_t kind = LayoutClass(begin[i]);
        if (kind == kSpace) {
            std::size_t end = i + 1;
            while (end < size && LayoutClass(begin[end]) == kSpace) ++end;
            if (last != kStructural && end < size && LayoutClass(begin[end]) != kStructural) out.push_back(' ');
            i = end;
            continue;
        }
        std::size_t end = i + 1;
        if (kind == kQuote) {
            // A string, escapes included, up to its closing quote (or the end of a text that
            // breaks off, which the parser then refuses).
            end = StringEnd(text, i);
        } else if (kind == kPlain) {
            while (end < size && LayoutClass(begin[end]) == kPlain) ++end;
        }
        out.append(begin + i, end - i);
        last = kind == kQuote ? static_cast<std::uint8_t>(kPlain) : kind;
        i = end;
    }
    return out;
}

Result<Json> ParseExactly(std::string_view text) {
    try {
        DocumentBuilder builder;
        Json::sax_parse(text.begin(), text.end(), &builder);
        return builder.Take();
    } catch (const Json::exception& e) {
        return Error{e.what()};
    } catch (const TooDeep&) {
        return Error{"JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
}

// A 64-bit hash of the bytes, eight at a time (each step a bijection of the state, so a changed
// word always changes the result). It tells a binary form's text and encoding from others, not
// from a forger.
std::uint64_t HashBytes(std::string_view bytes) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ bytes.size();
    auto mix = [&hash](std::uint64_t word) {
        hash ^= word;
        hash = (hash << 29 | hash >> 35) * 0xBF58476D1CE4E5B9ULL;
    };
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        for (int i = 7; i >= 0; --i)
            word = word << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        mix(word);
    }
    std::uint64_t last = 1;  // marks where the tail ends
    for (std::size_t i = bytes.size(); i > at; --i) last = last << 8 | static_cast<unsigned char>(bytes[i - 1]);
    mix(last);
    hash ^= hash >> 31;
    return hash;
}

constexpr std::string_view kBinaryMagic = "grelldoc";
constexpr std::size_t kBinaryHeader = kBinaryMagic.size() + 4 * 8;

void PutWord(std::string& out, std::uint64_t word) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(word >> (8 * i) & 0xFF));
}
std::uint64_t GetWord(std::string_view bytes, std::size_t at) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return word;
}

}  // namespace

std::string MakeBinaryDocument(std::string_view text, const Json& document) {
    std::string encoded;
    Json::to_cbor(document, nlohmann::detail::output_adapter<char>(encoded));
    std::string out(kBinaryMagic);
    PutWord(out, text.size());
    PutWord(out, HashBytes(text));
    PutWord(out, encoded.size());
    PutWord(out, HashBytes(encoded));
    out += encoded;
    return out;
}

Result<Json> ReadBinaryDocument(std::string_view binary, std::string_view text) {
    if (binary.size() < kBinaryHeader || binary.substr(0, kBinaryMagic.size()) != kBinaryMagic)
        return Error{"not a binary document"};
    const std::size_t at = kBinaryMagic.size();
    if (GetWord(binary, at) != text.size() || GetWord(binary, at + 8) != HashBytes(text))
        return Error{"made from another text"};
    const std::string_view encoded = binary.substr(kBinaryHeader);
    if (GetWord(binary, at + 16) != encoded.size() || GetWord(binary, at + 24) != HashBytes(encoded))
        return Error{"damaged"};
    try {
        DocumentBuilder builder;
        if (!Json::sax_parse(encoded.begin(), encoded.end(), &builder, nlohmann::detail::input_format_t::cbor))
            return Error{"damaged"};
        return builder.Take();
    } catch (const Json::exception& e) {
        return Error{e.what()};
    } catch (const TooDeep&) {
        return Error{"nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
}

bool SameDocument(const Json& a, const Json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !SameDocument(i.value(), j.value())) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!SameDocument(a[i], b[i])) return false;
        return true;
    }
    return a == b;
}

Result<Json> ParseJson(std::string_view text) {
    const std::string compact = WithoutLayout(text);
    if (compact.empty()) return ParseExactly(text);
    Result<Json> parsed = ParseExactly(compact);
    // A text that does not parse is parsed again as given, so that the error names the place in
    // it.
    if (!parsed) return ParseExactly(text);
    return parsed;
}

std::string WriteJson(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

const Json* Find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(std::string(key));
    return it == object.end() ? nullptr : &*it;
}

std::optional<int> AsInt(const Json& value) {
    const std::optional<std::int64_t> wide = AsInt64(value);
    if (!wide || *wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*wide);
}

std::optional<std::int64_t> AsInt64(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(unsignedValue);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<float> AsFloat(const Json& value) {
    const std::optional<double> wide = AsDouble(value);
    if (!wide || std::fabs(*wide) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*wide);
}

std::optional<double> AsDouble(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::optional<std::string> AsString(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<bool> AsBool(const Json& value) {
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<int> GetInt(const Json& object, std::string_view key) {
    return Member<int>(object, key, AsInt);
}

std::optional<std::int64_t> GetInt64(const Json& object, std::string_view key) {
    return Member<std::int64_t>(object, key, AsInt64);
}

std::optional<float> GetFloat(const Json& object, std::string_view key) {
    return Member<float>(object, key, AsFloat);
}

std::optional<double> GetDouble(const Json& object, std::string_view key) {
    return Member<double>(object, key, AsDouble);
}

std::optional<std::string> GetString(const Json& object, std::string_view key) {
    return Member<std::string>(object, key, AsString);
}

std::optional<bool> GetBool(const Json& object, std::string_view key) {
    return Member<bool>(object, key, AsBool);
}

}  // namespace grell
