#pragma once
// Reading the JSON form of a record member by member. A missing or null member keeps the record's
// default; a member of another type keeps it too and is noted as the reader's error, so one bad
// member does not lose the others.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

class JsonFieldReader {
public:
    JsonFieldReader(const Json& json, std::string_view record);

    bool isObject() const { return json_.is_object(); }

    void Int(std::string_view key, int& out);
    void Float(std::string_view key, float& out);
    void Bool(std::string_view key, bool& out);
    void Text(std::string_view key, std::string& out);
    void IntList(std::string_view key, std::vector<int>& out);
    // Enumerations are stored as their numbers.
    template <typename E>
    void Enum(std::string_view key, E& out) {
        int value = static_cast<int>(out);
        Int(key, value);
        out = static_cast<E>(value);
    }

    // Each element is read with `readOne(const Json&, T&) -> Status`; an element that fails is kept
    // with what could be read.
    template <typename T, typename ReadOne>
    void List(std::string_view key, std::vector<T>& out, ReadOne readOne) {
        const Json* member = Member(key, "an array", &Json::is_array);
        if (!member) return;
        std::vector<T> items;
        items.reserve(member->size());
        for (const Json& element : *member) {
            T item{};
            Status read = readOne(element, item);
            if (!read) Note(read.error());
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }

    // Each element with its own FromJson.
    template <typename T>
    void List(std::string_view key, std::vector<T>& out) {
        List(key, out, [](const Json& element, T& item) { return FromJson(element, item); });
    }

    // The first error noted, or success.
    Status status() const;
    void Note(std::string message);

private:
    const Json* Member(std::string_view key, std::string_view expected, bool (Json::*isType)() const noexcept);

    const Json& json_;
    std::string record_;
    std::string error_;
};

// Writing the JSON form of a record member by member, in the order the members are given. It has
// the reader's operations, so one list of members serves both directions (ReadFields, WriteFields).
class JsonFieldWriter {
public:
    void Int(std::string_view key, int value) { Put(key, value); }
    void Float(std::string_view key, float value) { Put(key, value); }
    void Bool(std::string_view key, bool value) { Put(key, value); }
    void Text(std::string_view key, const std::string& value) { Put(key, value); }
    void IntList(std::string_view key, const std::vector<int>& values) { Put(key, values); }
    template <typename E>
    void Enum(std::string_view key, E value) {
        Put(key, static_cast<int>(value));
    }
    // Each element with its own ToJson.
    template <typename T>
    void List(std::string_view key, const std::vector<T>& items) {
        Json list = Json::array();
        for (const T& item : items) list.push_back(ToJson(item));
        Put(key, std::move(list));
    }

    Json Take() { return std::move(json_); }

private:
    void Put(std::string_view key, Json value) { json_[std::string(key)] = std::move(value); }

    Json json_ = Json::object();
};

// `fields(io, record)` names the record's members once, for reading and for writing:
//   constexpr auto kChestFields = [](auto& io, auto& c) { io.Int("ID", c.ID); io.Text("Name", c.Name); };
template <typename Record, typename Fields>
Json WriteFields(const Record& record, Fields fields) {
    JsonFieldWriter writer;
    fields(writer, record);
    return writer.Take();
}

template <typename Record, typename Fields>
Status ReadFields(const Json& json, std::string_view recordName, Record& record, Fields fields) {
    JsonFieldReader reader(json, recordName);
    fields(reader, record);
    return reader.status();
}

}  // namespace grell
