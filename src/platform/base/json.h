#pragma once
// JSON documents of the game (stored progress, network records, web replies). Objects keep their
// keys in insertion order, because several stored and exchanged forms are read in that order.
// Nothing here throws: parse errors come back as a Result, wrong types as an empty optional.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/result.h"

namespace grell {

using Json = nlohmann::ordered_json;

// Parses one JSON document; the error text says where it went wrong. Documents nested deeper than
// kMaxJsonDepth are refused, so hostile input cannot exhaust the stack of later recursive walks.
inline constexpr int kMaxJsonDepth = 256;
Result<Json> ParseJson(std::string_view text);
// Compact text with indent < 0, otherwise pretty-printed. Text that is not valid UTF-8 is written
// with replacement characters instead of failing.
std::string WriteJson(const Json& value, int indent = -1);

// The binary form of a document made from a JSON text: the document in a compact binary encoding
// (CBOR) after a header that names the text it was made from (its length and a hash) and the
// encoding's own length and hash. Reading it back gives the document that parsing the text gives,
// at about half the cost; a form made from another text, or damaged, is refused with the reason.
std::string MakeBinaryDocument(std::string_view text, const Json& document);
Result<Json> ReadBinaryDocument(std::string_view binary, std::string_view text);
// Equal and of the same types throughout (`==` takes 0 and 0u, or 1 and 1.0, as equal), members
// in the same order.
bool SameDocument(const Json& a, const Json& b);

// The member `key` of an object: nullptr when `object` is not an object or has no such key; a JSON
// null member gives a pointer to that null.
const Json* Find(const Json& object, std::string_view key);

// Typed views of one value; empty for any other type. AsInt takes only integer numbers within the
// int range; AsDouble takes any number, AsFloat any number within the float range.
std::optional<int> AsInt(const Json& value);
std::optional<std::int64_t> AsInt64(const Json& value);
std::optional<float> AsFloat(const Json& value);
std::optional<double> AsDouble(const Json& value);
std::optional<std::string> AsString(const Json& value);
std::optional<bool> AsBool(const Json& value);

// The same for the member `key` of an object; empty when the key is missing, null or of another type
// (use Find to tell these apart).
std::optional<int> GetInt(const Json& object, std::string_view key);
std::optional<std::int64_t> GetInt64(const Json& object, std::string_view key);
std::optional<float> GetFloat(const Json& object, std::string_view key);
std::optional<double> GetDouble(const Json& object, std::string_view key);
std::optional<std::string> GetString(const Json& object, std::string_view key);
std::optional<bool> GetBool(const Json& object, std::string_view key);

}  // namespace grell
