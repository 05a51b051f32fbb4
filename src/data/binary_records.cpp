/*
 * Turns four collections (achievements, daily quests, trophy counts and inventory slots) into
 * Base64 text holding a binary record stream, and back. Writing builds a value tree with MapObject
 * and the record builders, then Encode writes it as a stream and wraps that in Base64. Reading
 * goes the other way: Decode parses the stream under a list of allowed classes, ReadMap walks the
 * dictionary entries, and a RecordReader fills each record by member name. Both directions share
 * the same type references, so the stored class and member names must stay as they are for
 * existing text to remain readable. A failed read returns an error instead of a partial
 * collection.
 */
#include "data/binary_records.h"

#include <fmt/format.h>

#include "platform/base/base64.h"
#include "platform/base/log.h"
#include "platform/storage/binary_collections.h"
#include "platform/storage/binary_format.h"

namespace grell {
namespace {

using nrbf::ClassPtr;
using nrbf::MemberType;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::TypeRef;
using nrbf::Value;

// --- the stored classes ---

const TypeRef& AchievementTypeRef() {
    // The name is part of the stored format, spelling included. The function-local static is built
    // on first use, so the member types and layouts that depend on it can be built in any order.
    static const TypeRef type = nrbf::EnumType("Achivements+AchievementType", std::string(kRecordLibrary));
    return type;
}
const TypeRef& AchievementClass() {
    static const TypeRef type = nrbf::ClassType("Achievement", std::string(kRecordLibrary));
    return type;
}
const TypeRef& DailyQuestTypeRef() {
    static const TypeRef type = nrbf::EnumType("DailyQuestsManager+DailyQuestType", std::string(kRecordLibrary));
    return type;
}
const TypeRef& DailyQuestClass() {
    static const TypeRef type = nrbf::ClassType("DailyQuest", std::string(kRecordLibrary));
    return type;
}
const TypeRef& InventoryItemClass() {
    static const TypeRef type = nrbf::ClassType("InventoryItemHelper", std::string(kRecordLibrary));
    return type;
}

const MemberType& Int32Member() {
    static const MemberType type = MemberType::Primitive(PrimitiveType::Int32);
    return type;
}
const MemberType& BooleanMember() {
    static const MemberType type = MemberType::Primitive(PrimitiveType::Boolean);
    return type;
}
const MemberType& TextMember() {
    static const MemberType type = MemberType::String();
    return type;
}
// Serves both list members of an achievement. An absent list is stored in the same member as null.
const MemberType& IntListMember() {
    static const MemberType type = nrbf::ListType(nrbf::Int32Type()).AsMemberType();
    return type;
}
// The member is declared with the enum's own type, not as a plain Int32, to match the enum value
// that AchievementObject puts there.
const MemberType& AchievementTypeMember() {
    static const MemberType type = AchievementTypeRef().AsMemberType();
    return type;
}
const MemberType& DailyQuestTypeMember() {
    static const MemberType type = DailyQuestTypeRef().AsMemberType();
    return type;
}

// The stored members of each record class, in declaration order; each object builder below lists
// its values in the same order.
const nrbf::LayoutPtr& AchievementLayout() {
    // ReadAchievement looks the members up by these names, so a renamed or added member has to be
    // changed here, in AchievementObject and in ReadAchievement together.
    static const nrbf::LayoutPtr layout = nrbf::MakeLayout(AchievementClass().name, AchievementClass().library,
                                                           {{"ID", Int32Member()},
                                                            {"Name", TextMember()},
                                                            {"Description", TextMember()},
                                                            {"Type", AchievementTypeMember()},
                                                            {"BasePoints", Int32Member()},
                                                            {"Completed", BooleanMember()},
                                                            {"PictureComplete", TextMember()},
                                                            {"PictureIncomplete", TextMember()},
                                                            {"HasSteps", BooleanMember()},
                                                            {"CurrentStep", Int32Member()},
                                                            {"PreviousStep", Int32Member()},
                                                            {"StepList", IntListMember()},
                                                            {"TrackingValue", Int32Member()},
                                                            {"hasUniques", BooleanMember()},
                                                            {"uniqueIDsCollected", IntListMember()}});
    return layout;
}

const nrbf::LayoutPtr& DailyQuestLayout() {
    // The names are the stored ones, "completitionValue" included, and ReadDailyQuest asks for
    // exactly these.
    static const nrbf::LayoutPtr layout = nrbf::MakeLayout(DailyQuestClass().name, DailyQuestClass().library,
                                                           {{"ID", Int32Member()},
                                                            {"myType", DailyQuestTypeMember()},
                                                            {"description", TextMember()},
                                                            {"trackingValue", Int32Member()},
                                                            {"completitionValue", Int32Member()},
                                                            {"completed", BooleanMember()},
                                                            {"reward", Int32Member()},
                                                            {"hasUniques", BooleanMember()},
                                                            {"uniqueID", Int32Member()}});
    return layout;
}

const nrbf::LayoutPtr& InventoryItemLayout() {
    static const nrbf::LayoutPtr layout =
        nrbf::MakeLayout(InventoryItemClass().name, InventoryItemClass().library,
                         {{"ItemName", TextMember()}, {"Icon", TextMember()}, {"WeaponIndex", Int32Member()}});
    return layout;
}

// An enum value is stored as an object with a layout of its own. This one serves the outer map's
// keys as well as the Type member of each record.
const nrbf::LayoutPtr& AchievementTypeLayout() {
    static const nrbf::LayoutPtr layout = nrbf::EnumLayout(AchievementTypeRef());
    return layout;
}

const nrbf::LayoutPtr& DailyQuestTypeLayout() {
    static const nrbf::LayoutPtr layout = nrbf::EnumLayout(DailyQuestTypeRef());
    return layout;
}

// Absent and empty stay distinct: no list becomes null, while a list without elements is written
// as a list of length zero. IntList restores the same difference when reading.
Value OptionalIntList(const std::optional<std::vector<int>>& list) {
    if (!list) return nrbf::Null{};
    return nrbf::MakeInt32List(*list);
}

// Reads a whole record field by field; the first failure is kept and later reads are skipped.
class RecordReader {
public:
    // Only a reference to the record is kept, so the object must outlive the reader; in ReadRecord
    // the local result holds it for that long.
    RecordReader(const nrbf::ClassObject& record) : record_(record) {}

    // The member lookup is an argument and so runs before Take is entered; after an earlier
    // failure its result is simply dropped.
    void Int(std::string_view name, int& field) { Take(nrbf::Int32Member(record_, name), field); }
    void Bool(std::string_view name, bool& field) { Take(nrbf::BooleanMember(record_, name), field); }
    void Text(std::string_view name, std::string& field) { Take(nrbf::StringMember(record_, name), field); }
    template <typename Enum>
    void EnumField(std::string_view name, const TypeRef& type, Enum& field) {
        // The number goes through an int because Take assigns the result's own type. It is cast
        // without a check here that it names a member. After a failed read the field becomes 0,
        // which does not get out because ReadRecord then discards the record.
        int number = 0;
        Take(nrbf::EnumMember(record_, name, type), number);
        field = static_cast<Enum>(number);
    }
    void IntList(std::string_view name, std::optional<std::vector<int>>& field) {
        // This method does not go through Take, because a null has to be recognised before the
        // value is read as a list. It therefore repeats the check that keeps the first error.
        if (!error_.empty()) return;
        auto value = nrbf::MemberValue(record_, name);
        if (!value) {
            error_ = value.error();
            return;
        }
        if (std::holds_alternative<nrbf::Null>(*value.value())) {
            // Null means the list is absent, so anything already in the field is cleared and no
            // error is set.
            field.reset();
            return;
        }
        auto list = nrbf::ReadInt32List(*value.value());
        if (!list) {
            // ReadInt32List is given only the value, so the member and class names are added here
            // to make the message traceable.
            error_ = fmt::format("member '{}' of class '{}': {}", name, record_.className(), list.error());
            return;
        }
        field = std::move(list).value();
    }

    const std::string& error() const { return error_; }

private:
    template <typename T, typename Field>
    void Take(Result<T> result, Field& field) {
        // An empty error_ means that nothing has failed so far, so every error passed on here
        // needs a non-empty text. On failure the field keeps its previous value.
        if (!error_.empty()) return;
        if (!result) {
            error_ = result.error();
            return;
        }
        field = std::move(result).value();
    }

    const nrbf::ClassObject& record_;
    std::string error_;
};

// Fills a default-constructed record through the given function and returns it only if every read
// succeeded. The single check at the end is enough because the reader remembers the first failure.
template <typename Record, typename ReadFields>
Result<Record> ReadRecord(const Value& value, const TypeRef& type, ReadFields readFields) {
    auto object = nrbf::ReadObject(value, type);
    if (!object) return Error{object.error()};
    RecordReader reader(*object.value());
    Record record;
    readFields(reader, record);
    if (!reader.error().empty()) return Error{reader.error()};
    return record;
}

// --- records <-> value model ---

ClassPtr AchievementObject(const Achievement& a) {
    // The values are paired with the layout by position. Swapping two neighbours of the same type,
    // such as CurrentStep and PreviousStep, would cause no type mismatch and would read back
    // exchanged.
    return nrbf::NewObject(
        AchievementLayout(),
        {Primitive::Int32(a.ID), a.Name, a.Description,
         nrbf::EnumValue(AchievementTypeLayout(), static_cast<std::int32_t>(a.Type)), Primitive::Int32(a.BasePoints),
         Primitive::Boolean(a.Completed), a.PictureComplete, a.PictureIncomplete, Primitive::Boolean(a.HasSteps),
         Primitive::Int32(a.CurrentStep), Primitive::Int32(a.PreviousStep), OptionalIntList(a.StepList),
         Primitive::Int32(a.TrackingValue), Primitive::Boolean(a.hasUniques), OptionalIntList(a.uniqueIDsCollected)});
}

Result<Achievement> ReadAchievement(const Value& value) {
    // The fields are assigned directly, without the constructor that takes a step list.
    // CurrentStep and PreviousStep therefore come back as stored instead of being derived from
    // TrackingValue, the length of StepList is not checked here, and no event is raised.
    return ReadRecord<Achievement>(value, AchievementClass(), [](RecordReader& r, Achievement& a) {
        r.Int("ID", a.ID);
        r.Text("Name", a.Name);
        r.Text("Description", a.Description);
        r.EnumField("Type", AchievementTypeRef(), a.Type);
        r.Int("BasePoints", a.BasePoints);
        r.Bool("Completed", a.Completed);
        r.Text("PictureComplete", a.PictureComplete);
        r.Text("PictureIncomplete", a.PictureIncomplete);
        r.Bool("HasSteps", a.HasSteps);
        r.Int("CurrentStep", a.CurrentStep);
        r.Int("PreviousStep", a.PreviousStep);
        r.IntList("StepList", a.StepList);
        r.Int("TrackingValue", a.TrackingValue);
        r.Bool("hasUniques", a.hasUniques);
        r.IntList("uniqueIDsCollected", a.uniqueIDsCollected);
    });
}

ClassPtr DailyQuestObject(const DailyQuest& q) {
    // The enum is written as a value with its own layout and the integers as Int32 primitives,
    // while the description converts to a value directly.
    return nrbf::NewObject(
        DailyQuestLayout(),
        {Primitive::Int32(q.ID), nrbf::EnumValue(DailyQuestTypeLayout(), static_cast<std::int32_t>(q.myType)),
         q.description, Primitive::Int32(q.trackingValue), Primitive::Int32(q.completitionValue),
         Primitive::Boolean(q.completed), Primitive::Int32(q.reward), Primitive::Boolean(q.hasUniques),
         Primitive::Int32(q.uniqueID)});
}

Result<DailyQuest> ReadDailyQuest(const Value& value) {
    // A quest holds a single uniqueID where an achievement holds a list, so Int is enough and no
    // null needs handling.
    return ReadRecord<DailyQuest>(value, DailyQuestClass(), [](RecordReader& r, DailyQuest& q) {
        r.Int("ID", q.ID);
        r.EnumField("myType", DailyQuestTypeRef(), q.myType);
        r.Text("description", q.description);
        r.Int("trackingValue", q.trackingValue);
        r.Int("completitionValue", q.completitionValue);
        r.Bool("completed", q.completed);
        r.Int("reward", q.reward);
        r.Bool("hasUniques", q.hasUniques);
        r.Int("uniqueID", q.uniqueID);
    });
}

ClassPtr InventoryItemObject(const InventoryItemHelper& item) {
    // The three values follow InventoryItemLayout. The slot's key is not part of the record; it is
    // stored as the dictionary key.
    return nrbf::NewObject(InventoryItemLayout(), {item.ItemName, item.Icon, Primitive::Int32(item.WeaponIndex)});
}

Result<InventoryItemHelper> ReadInventoryItem(const Value& value) {
    return ReadRecord<InventoryItemHelper>(value, InventoryItemClass(), [](RecordReader& r, InventoryItemHelper& i) {
        r.Text("ItemName", i.ItemName);
        r.Text("Icon", i.Icon);
        r.Int("WeaponIndex", i.WeaponIndex);
    });
}

// --- keys ---

template <typename Enum>
struct EnumKey {
    // A key codec gives MapObject and ReadMap the stored key type together with Write and Read, so
    // the same templates serve enum, integer and text keys. This one holds references, so what it
    // is given must outlive it; its users pass function-local statics, which last until the
    // program ends.
    const TypeRef& type;
    const nrbf::LayoutPtr& layout;
    Value Write(Enum key) const { return nrbf::EnumValue(layout, static_cast<std::int32_t>(key)); }
    Result<Enum> Read(const Value& value) const {
        auto number = nrbf::ReadEnumValue(value, type);
        if (!number) return Error{number.error()};
        // The number is cast without a check here that it names a member of the enum, so code
        // using the key must cope with other numbers.
        return static_cast<Enum>(number.value());
    }
};

struct IntKey {
    // The type is held by value, so an IntKey can be made on the spot without depending on another
    // object's lifetime.
    TypeRef type = nrbf::Int32Type();
    Value Write(int key) const { return Primitive::Int32(key); }
    Result<int> Read(const Value& value) const { return nrbf::ReadInt32(value); }
};

struct TextKey {
    TypeRef type = nrbf::StringType();
    Value Write(const std::string& key) const { return key; }
    Result<std::string> Read(const Value& value) const { return nrbf::ReadString(value); }
};

// --- maps ---

template <typename Key, typename Mapped, typename KeyCodec, typename WriteValue>
ClassPtr MapObject(const OrderedMap<Key, Mapped>& map, const KeyCodec& key, const TypeRef& valueType,
                   WriteValue writeValue) {
    // Entries are added in the map's iteration order. The valueType declared for the dictionary
    // has to agree with what writeValue produces, since ReadMap later asks for the same type.
    nrbf::Entries entries;
    entries.reserve(map.size());
    for (const auto& [k, v] : map) entries.emplace_back(key.Write(k), writeValue(v));
    return nrbf::MakeDictionary(key.type, valueType, std::move(entries));
}

template <typename Key, typename Mapped, typename KeyCodec, typename ReadValue>
Result<OrderedMap<Key, Mapped>> ReadMap(const Value& value, const KeyCodec& key, const TypeRef& valueType,
                                        ReadValue readValue) {
    // The dictionary is requested with the same key and value types that MapObject declared, so
    // both directions must be changed together.
    auto entries = nrbf::ReadDictionary(value, key.type, valueType);
    if (!entries) return Error{entries.error()};
    OrderedMap<Key, Mapped> map;
    map.reserve(entries.value().size());
    for (const auto& [k, v] : entries.value()) {
        auto readKey = key.Read(k);
        // The first unreadable key or value ends the whole read, and the entries gathered so far
        // are dropped with the local map.
        if (!readKey) return Error{"a dictionary key: " + readKey.error()};
        Result<Mapped> mapped = readValue(v);
        // Each map level adds its own prefix. A bad achievement is reported as "a dictionary
        // value: a dictionary value: " followed by the reader's message, once for the inner map
        // and once for the outer.
        if (!mapped) return Error{"a dictionary value: " + mapped.error()};
        // Keys that differ in the stream stay distinct here (the reader refuses repeats).
        map.Insert(readKey.value(), std::move(mapped).value());
    }
    return map;
}

std::string Encode(const ClassPtr& root) {
    Result<std::string> bytes = nrbf::WriteStream(root);
    if (!bytes) {
        // Only a fault in the mappings above can get here.
        Log::Assert("binary record could not be written: " + bytes.error());
        return {};
    }
    return Base64Encode(bytes.value());
}

// Undoes Encode in reverse order. A Base64 error is passed on unchanged, while a stream error gets
// a prefix, so the text shows which of the two stages failed.
Result<ClassPtr> Decode(std::string_view text, const nrbf::ClassAllowList& allowed) {
    auto bytes = Base64Decode(text);
    if (!bytes) return Error{bytes.error()};
    auto root = nrbf::ReadStream(bytes.value(), allowed);
    if (!root) return Error{"unreadable record stream: " + root.error()};
    return root;
}

template <typename T, typename ReadRoot>
Result<T> DecodeAs(std::string_view text, const nrbf::ClassAllowList& allowed, ReadRoot readRoot) {
    auto root = Decode(text, allowed);
    if (!root) return Error{root.error()};
    // The root is wrapped as a Value because the readers take one at every level, which lets
    // ReadMap handle the outermost dictionary just like a nested one.
    Result<T> value = readRoot(Value{root.value()});
    if (!value) return Error{"not the stored record: " + value.error()};
    return value;
}

// This is both the value type of the outer achievement dictionary and the full type of each inner
// one. The writer, the reader and the allowed classes all take it from here, so they cannot drift
// apart.
TypeRef InnerAchievementMap() {
    return nrbf::DictionaryType(nrbf::Int32Type(), AchievementClass());
}
TypeRef InnerQuestMap() {
    return nrbf::DictionaryType(nrbf::Int32Type(), DailyQuestClass());
}

const nrbf::ClassAllowList& AchievementClasses() {
    // The list is filled once, on first use. The outer and inner dictionaries have different key
    // and value types, so each has its own entry. The enum covers keys and the Type member, and
    // the integer list covers StepList and uniqueIDsCollected. A new member of another class type
    // needs an entry here as well.
    static const nrbf::ClassAllowList allowed = [] {
        nrbf::ClassAllowList list;
        nrbf::AllowDictionary(list, AchievementTypeRef(), InnerAchievementMap());
        nrbf::AllowDictionary(list, nrbf::Int32Type(), AchievementClass());
        nrbf::AllowEnum(list, AchievementTypeRef());
        nrbf::AllowList(list, nrbf::Int32Type());
        list.Allow(AchievementClass().name);
        return list;
    }();
    return allowed;
}

const nrbf::ClassAllowList& DailyQuestClasses() {
    static const nrbf::ClassAllowList allowed = [] {
        // Built like the achievement list but without an integer list, because no member of the
        // stored quest is a list.
        nrbf::ClassAllowList list;
        nrbf::AllowDictionary(list, DailyQuestTypeRef(), InnerQuestMap());
        nrbf::AllowDictionary(list, nrbf::Int32Type(), DailyQuestClass());
        nrbf::AllowEnum(list, DailyQuestTypeRef());
        list.Allow(DailyQuestClass().name);
        return list;
    }();
    return allowed;
}

const nrbf::ClassAllowList& TrophyClasses() {
    static const nrbf::ClassAllowList allowed = [] {
        nrbf::ClassAllowList list;
        // Keys and counts are both plain integers, so the dictionary is the only entry and no
        // record class is named.
        nrbf::AllowDictionary(list, nrbf::Int32Type(), nrbf::Int32Type());
        return list;
    }();
    return allowed;
}

const nrbf::ClassAllowList& InventoryClasses() {
    static const nrbf::ClassAllowList allowed = [] {
        nrbf::ClassAllowList list;
        // The members of an item are text and integers, so the dictionary and the item class are
        // the only entries.
        nrbf::AllowDictionary(list, nrbf::StringType(), InventoryItemClass());
        list.Allow(InventoryItemClass().name);
        return list;
    }();
    return allowed;
}

}  // namespace

std::string SerializeBinaryDataToString(const AchievementMap& achievements) {
    const TypeRef inner = InnerAchievementMap();
    // Two levels are written: the outer map by category and, through the lambda, one inner map by
    // id for each category. The lambda's stated return type turns the inner dictionary object into
    // a Value. A category without records still gets an entry, with an empty dictionary.
    return Encode(MapObject(achievements, EnumKey<AchievementType>{AchievementTypeRef(), AchievementTypeLayout()},
                            inner, [](const OrderedMap<int, Achievement>& records) -> Value {
                                return MapObject(records, IntKey{}, AchievementClass(), AchievementObject);
                            }));
}

std::string SerializeBinaryDataToString(const DailyQuestMap& quests) {
    const TypeRef inner = InnerQuestMap();
    return Encode(MapObject(quests, EnumKey<DailyQuestType>{DailyQuestTypeRef(), DailyQuestTypeLayout()}, inner,
                            [](const OrderedMap<int, DailyQuest>& records) -> Value {
                                return MapObject(records, IntKey{}, DailyQuestClass(), DailyQuestObject);
                            }));
}

std::string SerializeBinaryDataToString(const TrophyCounts& trophies) {
    // A count has no record class, so the lambda only wraps the number as an Int32 primitive.
    return Encode(
        MapObject(trophies, IntKey{}, nrbf::Int32Type(), [](int count) -> Value { return Primitive::Int32(count); }));
}

std::string SerializeBinaryDataToString(const InventorySlots& slots) {
    return Encode(MapObject(slots, TextKey{}, InventoryItemClass(), InventoryItemObject));
}

// The four readers take the same kind of text and differ only in what they return, so the caller
// selects one by naming the result type. Text written from another collection is read against this
// one's types and allowed classes.
template <>
Result<AchievementMap> DeserializeBinaryDataFromString<AchievementMap>(std::string_view text) {
    return DecodeAs<AchievementMap>(text, AchievementClasses(), [](const Value& root) {
        // The nesting mirrors the writer: enum keys outside, integer ids inside, and
        // ReadAchievement for each record. The outer keys come from the dictionary itself and are
        // not compared with the Type stored in the records.
        return ReadMap<AchievementType, OrderedMap<int, Achievement>>(
            root, EnumKey<AchievementType>{AchievementTypeRef(), AchievementTypeLayout()}, InnerAchievementMap(),
            [](const Value& inner) {
                return ReadMap<int, Achievement>(inner, IntKey{}, AchievementClass(), ReadAchievement);
            });
    });
}

template <>
Result<DailyQuestMap> DeserializeBinaryDataFromString<DailyQuestMap>(std::string_view text) {
    return DecodeAs<DailyQuestMap>(text, DailyQuestClasses(), [](const Value& root) {
        // The category comes from the outer key and the id from the inner one; neither is compared
        // with the myType and ID stored in the quest.
        return ReadMap<DailyQuestType, OrderedMap<int, DailyQuest>>(
            root, EnumKey<DailyQuestType>{DailyQuestTypeRef(), DailyQuestTypeLayout()}, InnerQuestMap(),
            [](const Value& inner) {
                return ReadMap<int, DailyQuest>(inner, IntKey{}, DailyQuestClass(), ReadDailyQuest);
            });
    });
}

template <>
Result<TrophyCounts> DeserializeBinaryDataFromString<TrophyCounts>(std::string_view text) {
    return DecodeAs<TrophyCounts>(text, TrophyClasses(), [](const Value& root) {
        // The values are plain integers, so ReadInt32 takes the place of a record reader and there
        // is only one map level.
        return ReadMap<int, int>(root, IntKey{}, nrbf::Int32Type(), [](const Value& v) { return nrbf::ReadInt32(v); });
    });
}

template <>
Result<InventorySlots> DeserializeBinaryDataFromString<InventorySlots>(std::string_view text) {
    return DecodeAs<InventorySlots>(text, InventoryClasses(), [](const Value& root) {
        // The slot name is the text key, and ReadInventoryItem fills the item; one unreadable item
        // makes the whole inventory fail.
        return ReadMap<std::string, InventoryItemHelper>(root, TextKey{}, InventoryItemClass(), ReadInventoryItem);
    });
}

}  // namespace grell
