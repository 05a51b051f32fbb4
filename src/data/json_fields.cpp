/*
 * Copies typed members of a JSON object into variables the caller owns. The typed readers share
 * one lookup that filters out missing, null and wrongly typed members, and assign only after a
 * successful conversion. Problems land in a single error slot, so a caller reads every member
 * first and asks for the status once at the end.
 */
#include "data/json_fields.h"

namespace grell {

// Only a reference to the JSON is kept, so it must outlive the reader.
JsonFieldReader::JsonFieldReader(const Json& json, std::string_view record) : json_(json), record_(record) {
    if (!json_.is_object()) Note(record_ + " is not a JSON object");
}

const Json* JsonFieldReader::Member(std::string_view key, std::string_view expected,
                                    bool (Json::*isType)() const noexcept) {
    const Json* member = Find(json_, key);
    if (!member || member->is_null()) return nullptr;
    if (!(member->*isType)()) {
        Note(record_ + " member \"" + std::string(key) + "\" is not " + std::string(expected));
        return nullptr;
    }
    return member;
}

void JsonFieldReader::Int(std::string_view key, int& out) {
    const Json* member = Member(key, "an integer", &Json::is_number);
    if (!member) return;
    // The type check accepts every JSON number, so the conversion decides whether this one can be
    // stored.
    if (auto value = AsInt(*member)) {
        out = *value;
    } else {
        Note(record_ + " member \"" + std::string(key) + "\" is not an integer");
    }
}

void JsonFieldReader::Float(std::string_view key, float& out) {
    const Json* member = Member(key, "a number", &Json::is_number);
    if (!member) return;
    if (auto value = AsFloat(*member)) {
        out = *value;
    } else {
        Note(record_ + " member \"" + std::string(key) + "\" is out of range");
    }
}

void JsonFieldReader::Bool(std::string_view key, bool& out) {
    if (const Json* member = Member(key, "a flag", &Json::is_boolean)) out = member->get<bool>();
}

void JsonFieldReader::Text(std::string_view key, std::string& out) {
    if (const Json* member = Member(key, "a text", &Json::is_string)) out = member->get<std::string>();
}

void JsonFieldReader::IntList(std::string_view key, std::vector<int>& out) {
    List(key, out, [this, key](const Json& element, int& value) -> Status {
        // A refused element stays 0 but keeps its place: if the second of three is refused, 1, ?,
        // 3 becomes 1, 0, 3.
        if (auto number = AsInt(element)) {
            value = *number;
            return {};
        }
        return Error{record_ + " member \"" + std::string(key) + "\" holds an element that is not an integer"};
    });
}

Status JsonFieldReader::status() const {
    if (error_.empty()) return {};
    return Error{error_};
}

void JsonFieldReader::Note(std::string message) {
    // Later messages are dropped, so the first cause survives.
    if (error_.empty()) error_ = std::move(message);
}

}  // namespace grell
