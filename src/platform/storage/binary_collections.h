#pragma once
// The runtime's generic collections and enumerations in the binary stream, shaped exactly as the
// runtime writes them, so that stored texts written by either side read on the other:
//
// - Dictionary`2: members Version (int), Comparer (the key type's equality comparer, an object of
//   no members), HashSize (int) and KeyValuePairs (an array of KeyValuePair`2 structs with the
//   members key and value, in the dictionary's order). A dictionary that never held an entry may
//   lack KeyValuePairs and have HashSize 0.
// - List`1: members _items (an array at least _size long), _size and _version (ints).
// - An enumeration: a struct of its own class with the one member value__ (int).
//
// TypeRef names a type the way the stream does; the builders make value-model objects for the
// writer, the readers check a read object's shape and give back its contents.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/result.h"
#include "platform/storage/binary_format.h"

namespace grell::nrbf {

struct TypeRef {
    enum class Kind { Primitive, String, Enum, Class };

    Kind kind = Kind::Class;
    PrimitiveType primitive = PrimitiveType::Int32;  // Kind::Primitive
    std::string name;                                // full type name, generic arguments qualified
    std::string library;                             // empty: the core library

    // "Name, Library": the form of a generic argument.
    std::string QualifiedName() const;
    // How a member of this type is declared.
    MemberType AsMemberType() const;
};

TypeRef Int32Type();
TypeRef BooleanType();
TypeRef StringType();
TypeRef EnumType(std::string name, std::string library);   // an int enumeration
TypeRef ClassType(std::string name, std::string library);  // a reference class
TypeRef DictionaryType(const TypeRef& key, const TypeRef& value);
TypeRef ListType(const TypeRef& element);

// Values of TypeRef kinds: a primitive, a text, an enumeration struct. An enumeration's layout can
// be made once and shared by all its values.
LayoutPtr EnumLayout(const TypeRef& enumType);
Value EnumValue(const LayoutPtr& enumLayout, std::int32_t value);
Value EnumValue(const TypeRef& enumType, std::int32_t value);
Result<std::int32_t> ReadEnumValue(const Value& value, const TypeRef& enumType);
Result<std::int32_t> ReadInt32(const Value& value);
Result<bool> ReadBoolean(const Value& value);
// A text, or a null text (read as empty when `nullAsEmpty`).
Result<std::string> ReadString(const Value& value, bool nullAsEmpty = false);

// The object `value` holds when it is of the class `type`; an error naming both classes otherwise.
Result<const ClassObject*> ReadObject(const Value& value, const TypeRef& type);
// The member `name` of `object`, or an error naming the class and the member.
Result<const Value*> MemberValue(const ClassObject& object, std::string_view name);
// Typed members of a record; errors name the member and its class.
Result<std::int32_t> Int32Member(const ClassObject& object, std::string_view name);
Result<bool> BooleanMember(const ClassObject& object, std::string_view name);
// A null text reads as empty: the game's records treat a missing text and an empty one alike.
Result<std::string> StringMember(const ClassObject& object, std::string_view name);
Result<std::int32_t> EnumMember(const ClassObject& object, std::string_view name, const TypeRef& enumType);

using Entries = std::vector<std::pair<Value, Value>>;

// A dictionary of the entries in their order, with the key type's default comparer (int and text
// keys: GenericEqualityComparer`1; enumeration keys: EnumEqualityComparer`1).
ClassPtr MakeDictionary(const TypeRef& key, const TypeRef& value, Entries entries);
// The entries of a dictionary of those types, in stored order. Refused: another class, a missing
// member, a non-null HashSize with no KeyValuePairs, an element that is not a key-value pair, a null
// or repeated key (repeats are compared by their bits: primitives, texts and enumeration values).
Result<Entries> ReadDictionary(const Value& dictionary, const TypeRef& key, const TypeRef& value);

// A list whose _items holds exactly its items (the capacity of a list copied from another).
ClassPtr MakeList(const TypeRef& element, std::vector<Value> items);
// The first _size items. Refused: another class, a missing member, _size beyond the items.
Result<std::vector<Value>> ReadList(const Value& list, const TypeRef& element);
ClassPtr MakeInt32List(const std::vector<std::int32_t>& items);
// A list of ints; refused when an item is not an int.
Result<std::vector<std::int32_t>> ReadInt32List(const Value& list);
ClassPtr MakeStringList(const std::vector<std::string>& items);
// A list of texts; null items read as empty texts.
Result<std::vector<std::string>> ReadStringList(const Value& list);

// Adds to `allowed` every class a dictionary, list or enumeration of these types is written with:
// the collection, its key-value pair struct and every comparer class the runtimes use for the key
// type (their default comparers differ between versions). The element and value types' own classes
// are added by the caller.
void AllowDictionary(ClassAllowList& allowed, const TypeRef& key, const TypeRef& value);
void AllowList(ClassAllowList& allowed, const TypeRef& element);
void AllowEnum(ClassAllowList& allowed, const TypeRef& enumType);

}  // namespace grell::nrbf
