/*
 * Converts between plain C++ values and the object graph that .NET binary serialization keeps for
 * generic dictionaries, lists and enumerations. A TypeRef describes a key, value or element type,
 * and class names and member layouts are derived from it. The Make functions build objects from
 * those, the Read functions check the class name before taking members out and report trouble as
 * an Error, and the Allow functions put the same names on an allow list. Since these share the
 * name helpers, a change to how a name is built affects what is written, what is accepted and what
 * is allowed together.
 */
#include "platform/storage/binary_collections.h"

#include <array>
#include <unordered_set>

#include <fmt/format.h>

namespace grell::nrbf {
namespace {

constexpr std::string_view kGeneric = "System.Collections.Generic.";

// One argument A gives name[[A]], two give name[[A],[B]]. Each argument needs its own brackets
// because its qualified name contains a comma itself.
std::string Generic(std::string_view name, std::initializer_list<const TypeRef*> arguments) {
    std::string text = std::string(kGeneric) + std::string(name) + "[";
    bool first = true;
    for (const TypeRef* argument : arguments) {
        if (!first) text += ',';
        first = false;
        text += '[' + argument->QualifiedName() + ']';
    }
    return text + "]";
}

std::string KeyValuePairName(const TypeRef& key, const TypeRef& value) {
    return Generic("KeyValuePair`2", {&key, &value});
}

// The comparer class the runtime writes for a key type, and every one a stored text may carry.
std::string DefaultComparerName(const TypeRef& key) {
    return Generic(key.kind == TypeRef::Kind::Enum ? "EnumEqualityComparer`1" : "GenericEqualityComparer`1", {&key});
}

// MakeDictionary writes one of the first two. ReadDictionary does not look at the comparer, so the
// others are only needed for the allow list.
std::array<std::string, 4> ComparerNames(const TypeRef& key) {
    return {Generic("GenericEqualityComparer`1", {&key}), Generic("EnumEqualityComparer`1", {&key}),
            Generic("ObjectEqualityComparer`1", {&key}), Generic("EqualityComparer`1+DefaultComparer", {&key})};
}

// Bucket count of a dictionary filled one entry at a time: the runtime starts at 3 and grows to the
// next prime of its table above twice the size. Readers ignore it; it is kept for a faithful form.
std::int32_t HashSizeFor(std::size_t count) {
    static constexpr std::array<std::int32_t, 36> kPrimes = {
        3,   7,   11,  17,  23,  29,   37,   47,   59,   71,   89,   107,  131,  163,  197,  239,  293,  353,
        431, 521, 631, 761, 919, 1103, 1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103};
    // Tries odd divisors only; an even n is caught by the last line. The 64-bit type keeps d * d
    // from overflowing for an n near the 32-bit limit.
    auto isPrime = [](std::int64_t n) {
        for (std::int64_t d = 3; d * d <= n; d += 2) {
            if (n % d == 0) return false;
        }
        return n % 2 != 0;
    };
    auto primeAtLeast = [&](std::int64_t minimum) -> std::int64_t {
        for (std::int32_t prime : kPrimes) {
            if (prime >= minimum) return prime;
        }
        // Setting the lowest bit makes the start odd, so steps of 2 visit odd candidates only.
        for (std::int64_t n = minimum | 1; n < std::int64_t{1} << 31; n += 2) {
            if (isPrime(n) && (n - 1) % 101 != 0) return n;
        }
        return minimum;
    };
    // Ten entries go 3, then 7 (first prime from 6 up), then 17 (first from 14 up), which is
    // enough. Zero to three entries stay at 3.
    std::int64_t size = 3;
    while (size < static_cast<std::int64_t>(count)) size = primeAtLeast(2 * size);
    return static_cast<std::int32_t>(size);
}

// The type of an int member, for building layouts; the overload taking an object and a name reads
// such a member instead. It is made on first use and then shared.
const MemberType& Int32Member() {
    static const MemberType type = MemberType::Primitive(PrimitiveType::Int32);
    return type;
}

// The one int member of an enumeration struct, if `value` is one.
const Primitive* EnumBits(const Value& value) {
    const auto* object = std::get_if<ClassPtr>(&value);
    // Judged by shape alone: any object whose single member is a primitive passes, whatever its
    // class is called.
    if (!object || !*object || (*object)->values.size() != 1) return nullptr;
    return std::get_if<Primitive>(&(*object)->values[0]);
}

// The pointer returned does not own the object, so it is good only while the value it came from
// keeps that object alive.
Result<const ClassObject*> ClassOf(const Value& value, const std::string& expected) {
    const auto* object = std::get_if<ClassPtr>(&value);
    if (!object || !*object) return Error{fmt::format("expected a '{}' but found no object", expected)};
    const std::string& found = (*object)->className();
    // Names are compared as written first, so normalizing is only done when the texts differ.
    if (found != expected && NormalizeClassName(found) != NormalizeClassName(expected)) {
        return Error{fmt::format("expected a '{}' but found a '{}'", expected, found)};
    }
    return object->get();
}

// A key's identity for finding repeats: its kind and bits, or its text.
std::string KeyIdentity(const Value& key) {
    auto bits = [](char kind, std::uint64_t value) {
        // One character for the kind, then the eight bytes of the value, lowest first: 258 gives
        // 2, 1 and six zeros. The kind in front keeps the number 1 apart from an enumeration value
        // 1.
        std::string identity(9, kind);
        for (int i = 0; i < 8; ++i) identity[1 + i] = static_cast<char>(value >> (8 * i) & 0xFF);
        return identity;
    };
    if (const auto* primitive = std::get_if<Primitive>(&key))
        return bits(static_cast<char>(primitive->type()), primitive->bits());
    if (const auto* text = std::get_if<std::string>(&key)) return "s" + *text;
    if (const Primitive* primitive = EnumBits(key)) return bits('e', primitive->bits());
    return {};
}

// Serves error messages only. A primitive that does not read as an Int32 matches nothing further
// down and ends as a question mark.
std::string DescribeKey(const Value& key) {
    if (const auto* primitive = std::get_if<Primitive>(&key)) {
        if (auto number = primitive->AsInt32()) return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&key)) return '"' + *text + '"';
    if (const Primitive* primitive = EnumBits(key)) {
        if (auto number = primitive->AsInt32()) return std::to_string(*number);
    }
    return "?";
}

}  // namespace

std::string TypeRef::QualifiedName() const {
    // An empty library stands for the system library, which has to be spelled out inside generic
    // arguments.
    return name + ", " + (library.empty() ? std::string(kSystemLibrary) : library);
}

MemberType TypeRef::AsMemberType() const {
    switch (kind) {
        case Kind::Primitive: return MemberType::Primitive(primitive);
        case Kind::String: return MemberType::String();
        case Kind::Enum:
        case Kind::Class: break;
    }
    // Enumerations are declared like classes, by name; the library decides which of the two forms
    // is used.
    return library.empty() ? MemberType::SystemClass(name) : MemberType::Class(name, library);
}

TypeRef Int32Type() {
    return {TypeRef::Kind::Primitive, PrimitiveType::Int32, "System.Int32", {}};
}
TypeRef BooleanType() {
    return {TypeRef::Kind::Primitive, PrimitiveType::Boolean, "System.Boolean", {}};
}
TypeRef StringType() {
    // The primitive is a filler here and in the enumeration and class types below: it is read only
    // when the kind is Primitive.
    return {TypeRef::Kind::String, PrimitiveType::Int32, "System.String", {}};
}

TypeRef EnumType(std::string name, std::string library) {
    return {TypeRef::Kind::Enum, PrimitiveType::Int32, std::move(name), std::move(library)};
}

TypeRef ClassType(std::string name, std::string library) {
    return {TypeRef::Kind::Class, PrimitiveType::Int32, std::move(name), std::move(library)};
}

// The result is a TypeRef again, so it can serve as the value type of another dictionary or the
// element of a list.
TypeRef DictionaryType(const TypeRef& key, const TypeRef& value) {
    return ClassType(Generic("Dictionary`2", {&key, &value}), {});
}

TypeRef ListType(const TypeRef& element) {
    return ClassType(Generic("List`1", {&element}), {});
}

LayoutPtr EnumLayout(const TypeRef& enumType) {
    // .NET keeps an enumeration's number in a field of this name, and ReadEnumValue looks it up by
    // the same name.
    return MakeLayout(enumType.name, enumType.library, {{"value__", Int32Member()}});
}

Value EnumValue(const LayoutPtr& enumLayout, std::int32_t value) {
    // The closing true is passed for the value types built here, enumerations and key/value pairs,
    // and left out for dictionaries, lists and comparers.
    return NewObject(enumLayout, {Primitive::Int32(value)}, true);
}

Value EnumValue(const TypeRef& enumType, std::int32_t value) {
    // Builds a new layout on each call; for many values of one type, make the layout once and use
    // the overload above.
    return EnumValue(EnumLayout(enumType), value);
}

Result<std::int32_t> ReadEnumValue(const Value& value, const TypeRef& enumType) {
    auto object = ClassOf(value, enumType.name);
    if (!object) return Error{object.error()};
    // The number is returned as stored; whether the enumeration defines it is not checked.
    return Int32Member(*object.value(), "value__");
}

Result<std::int32_t> ReadInt32(const Value& value) {
    const auto* primitive = std::get_if<Primitive>(&value);
    if (!primitive || !primitive->AsInt32()) return Error{"expected an Int32"};
    return *primitive->AsInt32();
}

Result<bool> ReadBoolean(const Value& value) {
    const auto* primitive = std::get_if<Primitive>(&value);
    if (!primitive || !primitive->AsBoolean()) return Error{"expected a Boolean"};
    return *primitive->AsBoolean();
}

Result<std::string> ReadString(const Value& value, bool nullAsEmpty) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    // Null and empty text become the same here, so a caller that must tell them apart has to pass
    // false.
    if (nullAsEmpty && std::holds_alternative<Null>(value)) return std::string();
    return Error{"expected a text"};
}

Result<const ClassObject*> ReadObject(const Value& value, const TypeRef& type) {
    return ClassOf(value, type.name);
}

// The pointer leads into the object, so it must not be used after the object is gone.
Result<const Value*> MemberValue(const ClassObject& object, std::string_view name) {
    const Value* value = object.Find(name);
    if (!value) return Error{fmt::format("class '{}' has no member '{}'", object.className(), name)};
    return value;
}

namespace {

// Finds the member, then lets read convert it. A failed conversion gets the member and class names
// in front, as in "member '_size' of class 'X': expected an Int32"; a missing member already
// carries them.
template <typename T, typename ReadFn>
Result<T> TypedMember(const ClassObject& object, std::string_view name, ReadFn read) {
    auto value = MemberValue(object, name);
    if (!value) return Error{value.error()};
    Result<T> typed = read(*value.value());
    if (!typed) return Error{fmt::format("member '{}' of class '{}': {}", name, object.className(), typed.error())};
    return typed;
}

}  // namespace

Result<std::int32_t> Int32Member(const ClassObject& object, std::string_view name) {
    return TypedMember<std::int32_t>(object, name, [](const Value& v) { return ReadInt32(v); });
}

Result<bool> BooleanMember(const ClassObject& object, std::string_view name) {
    return TypedMember<bool>(object, name, [](const Value& v) { return ReadBoolean(v); });
}

Result<std::string> StringMember(const ClassObject& object, std::string_view name) {
    // Passes true, so a null member reads as empty text rather than as an error.
    return TypedMember<std::string>(object, name, [](const Value& v) { return ReadString(v, true); });
}

Result<std::int32_t> EnumMember(const ClassObject& object, std::string_view name, const TypeRef& enumType) {
    return TypedMember<std::int32_t>(object, name, [&](const Value& v) { return ReadEnumValue(v, enumType); });
}

// Keys have to be distinct and not null. That is not checked here, but ReadDictionary refuses a
// dictionary that breaks either rule.
ClassPtr MakeDictionary(const TypeRef& key, const TypeRef& value, Entries entries) {
    const std::string pairName = KeyValuePairName(key, value);
    // One layout serves all pairs. Its member order must match the order of the values given to
    // NewObject below, key before value.
    const LayoutPtr pairLayout =
        MakeLayout(pairName, {}, {{"key", key.AsMemberType()}, {"value", value.AsMemberType()}});
    auto pairs = std::make_shared<ArrayObject>();
    pairs->elementType = MemberType::SystemClass(pairName);
    pairs->elements.reserve(entries.size());
    for (auto& [k, v] : entries)
        pairs->elements.emplace_back(NewObject(pairLayout, {std::move(k), std::move(v)}, true));

    const std::string comparerName = DefaultComparerName(key);
    // Still correct after the loop: the keys and values were moved out, but the vector keeps its
    // length.
    const auto count = static_cast<std::int32_t>(entries.size());
    const LayoutPtr layout = MakeLayout(DictionaryType(key, value).name, {},
                                        {{"Version", Int32Member()},
                                         {"Comparer", MemberType::SystemClass(comparerName)},
                                         {"HashSize", Int32Member()},
                                         {"KeyValuePairs", MemberType::SystemClass(pairName + "[]")}});
    // Values follow the order of the layout above. Four entries give version 4, a comparer object
    // without members, hash size 7 and the array of pairs.
    return NewObject(layout, {Primitive::Int32(count), NewObject(MakeLayout(comparerName, {}, {}), {}),
                              Primitive::Int32(HashSizeFor(entries.size())), std::move(pairs)});
}

Result<Entries> ReadDictionary(const Value& dictionary, const TypeRef& key, const TypeRef& value) {
    auto object = ClassOf(dictionary, DictionaryType(key, value).name);
    if (!object) return Error{object.error()};
    const ClassObject& map = *object.value();
    // Read even when pairs are present, so a dictionary without a valid HashSize is refused. Its
    // value matters only when the pairs are missing.
    auto hashSize = Int32Member(map, "HashSize");
    if (!hashSize) return Error{hashSize.error()};

    Entries entries;
    // Uses Find rather than MemberValue because a missing member is not yet an error at this
    // point.
    const Value* pairsValue = map.Find("KeyValuePairs");
    const ArrayPtr* pairs = pairsValue ? std::get_if<ArrayPtr>(pairsValue) : nullptr;
    if (!pairs || !*pairs) {
        if (hashSize.value() == 0) return entries;  // a dictionary that never held an entry
        return Error{fmt::format("the dictionary '{}' has no KeyValuePairs", map.className())};
    }

    const std::string pairName = KeyValuePairName(key, value);
    std::unordered_set<std::string> seen;
    entries.reserve((*pairs)->elements.size());
    for (const Value& element : (*pairs)->elements) {
        auto pair = ClassOf(element, pairName);
        if (!pair) return Error{"a dictionary entry: " + pair.error()};
        auto k = MemberValue(*pair.value(), "key");
        auto v = MemberValue(*pair.value(), "value");
        if (!k) return Error{k.error()};
        if (!v) return Error{v.error()};
        // Must come before the repeat check, as KeyIdentity has no identity of its own for a null.
        if (std::holds_alternative<Null>(*k.value())) return Error{"a dictionary entry has a null key"};
        if (!seen.insert(KeyIdentity(*k.value())).second)
            return Error{fmt::format("the dictionary holds the key {} twice", DescribeKey(*k.value()))};
        // Entries keep the order in which they were stored.
        entries.emplace_back(*k.value(), *v.value());
    }
    return entries;
}

namespace {

// A list type's name and how its items array is declared.
struct ListShape {
    std::string name;
    MemberType elementType;
    LayoutPtr layout;
};

ListShape ShapeOf(const TypeRef& element) {
    ListShape shape{ListType(element).name, element.AsMemberType(), {}};
    MemberType itemsType;
    // The items array is declared in one of three forms: a primitive array for Int32, a string
    // array for text, and otherwise a class named after the element with [] added, in the
    // element's own library.
    if (element.kind == TypeRef::Kind::Primitive) {
        itemsType = MemberType::PrimitiveArray(element.primitive);
    } else if (element.kind == TypeRef::Kind::String) {
        itemsType = MemberType::StringArray();
    } else {
        itemsType = element.library.empty() ? MemberType::SystemClass(element.name + "[]")
                                            : MemberType::Class(element.name + "[]", element.library);
    }
    shape.layout =
        MakeLayout(shape.name, {}, {{"_items", itemsType}, {"_size", Int32Member()}, {"_version", Int32Member()}});
    return shape;
}

// The shape of an Int32 list is the same each time, so it is built once; MakeList builds one per
// call for other elements.
const ListShape& Int32ListShape() {
    static const ListShape shape = ShapeOf(Int32Type());
    return shape;
}

const ListShape& StringListShape() {
    static const ListShape shape = ShapeOf(StringType());
    return shape;
}

ClassPtr NewList(const ListShape& shape, std::vector<Value> items) {
    auto array = std::make_shared<ArrayObject>();
    array->elementType = shape.elementType;
    // Taken before items is moved from. Three items give an array of exactly three, with size and
    // version both 3.
    const auto count = static_cast<std::int32_t>(items.size());
    array->elements = std::move(items);
    return NewObject(shape.layout, {std::move(array), Primitive::Int32(count), Primitive::Int32(count)});
}

Result<std::vector<Value>> ReadListItems(const Value& list, const std::string& listName) {
    auto object = ClassOf(list, listName);
    if (!object) return Error{object.error()};
    auto size = Int32Member(*object.value(), "_size");
    if (!size) return Error{size.error()};
    auto items = MemberValue(*object.value(), "_items");
    if (!items) return Error{items.error()};
    // Checked before the conversion to size_t, which would turn -1 into a huge count.
    if (size.value() < 0) return Error{fmt::format("the list has the negative size {}", size.value())};
    const auto* array = std::get_if<ArrayPtr>(items.value());
    if (!array || !*array) {
        // A list without an array is accepted only when it claims to be empty.
        if (size.value() == 0) return std::vector<Value>{};
        return Error{"the list has no items array"};
    }
    const auto count = static_cast<std::size_t>(size.value());
    // The array may be longer than the list, since a .NET list keeps spare capacity: an array of 4
    // with size 3 yields the first three. A size beyond the array is refused, which also keeps the
    // copy below within bounds.
    if (count > (*array)->elements.size()) {
        return Error{fmt::format("the list's size {} exceeds its {} items", count, (*array)->elements.size())};
    }
    return std::vector<Value>((*array)->elements.begin(), (*array)->elements.begin() + count);
}

}  // namespace

// The items are taken as they are; the caller has to supply values that fit the element type.
ClassPtr MakeList(const TypeRef& element, std::vector<Value> items) {
    return NewList(ShapeOf(element), std::move(items));
}

Result<std::vector<Value>> ReadList(const Value& list, const TypeRef& element) {
    return ReadListItems(list, ListType(element).name);
}

ClassPtr MakeInt32List(const std::vector<std::int32_t>& items) {
    std::vector<Value> values;
    values.reserve(items.size());
    for (std::int32_t item : items) values.emplace_back(Primitive::Int32(item));
    return NewList(Int32ListShape(), std::move(values));
}

Result<std::vector<std::int32_t>> ReadInt32List(const Value& list) {
    auto items = ReadListItems(list, Int32ListShape().name);
    if (!items) return Error{items.error()};
    std::vector<std::int32_t> numbers;
    numbers.reserve(items.value().size());
    for (const Value& item : items.value()) {
        auto number = ReadInt32(item);
        // One bad item fails the whole list; no partial result is returned.
        if (!number) return Error{"a list item: " + number.error()};
        numbers.push_back(number.value());
    }
    return numbers;
}

ClassPtr MakeStringList(const std::vector<std::string>& items) {
    return NewList(StringListShape(), std::vector<Value>(items.begin(), items.end()));
}

Result<std::vector<std::string>> ReadStringList(const Value& list) {
    auto items = ReadListItems(list, StringListShape().name);
    if (!items) return Error{items.error()};
    std::vector<std::string> texts;
    texts.reserve(items.value().size());
    for (const Value& item : items.value()) {
        // A null item becomes empty text, so positions in the list are kept.
        auto text = ReadString(item, true);
        if (!text) return Error{"a list item: " + text.error()};
        texts.push_back(std::move(text).value());
    }
    return texts;
}

// Covers the dictionary, its pairs and the four comparers, but not the classes of the keys and
// values themselves. A dictionary from an enumeration to a list also needs AllowEnum and
// AllowList.
void AllowDictionary(ClassAllowList& allowed, const TypeRef& key, const TypeRef& value) {
    allowed.Allow(DictionaryType(key, value).name);
    allowed.Allow(KeyValuePairName(key, value));
    for (const std::string& comparer : ComparerNames(key)) allowed.Allow(comparer);
}

void AllowList(ClassAllowList& allowed, const TypeRef& element) {
    // As with dictionaries, the element's own class has to be allowed separately.
    allowed.Allow(ListType(element).name);
}

void AllowEnum(ClassAllowList& allowed, const TypeRef& enumType) {
    // Only the name is registered; the library plays no part.
    allowed.Allow(enumType.name);
}

}  // namespace grell::nrbf
