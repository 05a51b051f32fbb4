#include "platform/base/json.h"

#include <cmath>
#include <limits>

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

Result<Json> ParseJson(std::string_view text) {
    // The callback sees the depth of every value; going too deep abandons the parse.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxJsonDepth) throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const Json::exception& e) {
        return Error{e.what()};
    } catch (const TooDeep&) {
        return Error{"JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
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
