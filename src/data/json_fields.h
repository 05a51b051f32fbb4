#pragma once
// Reading the JSON form of a record member by member. A missing or null member keeps the record's
// default; a member of another type keeps it too and is noted as the reader's error, so one bad
// member does not lose the others.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json.h"
#include "platform/result.h"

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

    // The first error noted, or success.
    Status status() const;
    void Note(std::string message);

private:
    const Json* Member(std::string_view key, std::string_view expected, bool (Json::*isType)() const noexcept);

    const Json& json_;
    std::string record_;
    std::string error_;
};

}  // namespace grell
