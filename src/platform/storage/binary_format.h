#pragma once
// The .NET binary serialisation stream (MS-NRBF, the published format): a narrow reader and writer
// of the records the game stores, over a small value model of the object graph.
//
// A stream is a header, then records: class records (class name, library, member names and types,
// then the member values), strings, arrays, library names, references to objects by id, and an end
// record. Objects of reference classes are written once at the top level and referred to by id;
// structs and enumerations (value types) are written inside the member or array slot that holds
// them, as the runtime does.
//
// Reading is the safe form of this format: the caller names the classes it accepts, and a stream
// naming any other class is refused. Every count and length is checked against the bytes left and
// against ReadLimits before anything is allocated, and nesting is bounded, so hostile input yields an
// error text, never a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/result.h"

namespace grell::nrbf {

// The runtime's core library as streams name it. Classes of this library are written without a
// library record ("system classes").
inline constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// How a member's type is declared in a class record.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

struct MemberType {
    BinaryType kind = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
    std::string className;                           // SystemClass and Class
    std::string library;                             // Class

    static MemberType Primitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, {}}; }
    static MemberType PrimitiveArray(PrimitiveType type) { return {BinaryType::PrimitiveArray, type, {}, {}}; }
    static MemberType String() { return {BinaryType::String, PrimitiveType::Int32, {}, {}}; }
    static MemberType StringArray() { return {BinaryType::StringArray, PrimitiveType::Int32, {}, {}}; }
    static MemberType Object() { return {BinaryType::Object, PrimitiveType::Int32, {}, {}}; }
    static MemberType ObjectArray() { return {BinaryType::ObjectArray, PrimitiveType::Int32, {}, {}}; }
    static MemberType SystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), {}};
    }
    static MemberType Class(std::string name, std::string library) {
        return {BinaryType::Class, PrimitiveType::Int32, std::move(name), std::move(library)};
    }

    bool operator==(const MemberType&) const = default;
};

// One primitive value with its type. The value is kept as its little-endian bits widened to 64.
// Char and Decimal are not supported (the game stores neither).
class Primitive {
public:
    static Primitive Boolean(bool value) { return {PrimitiveType::Boolean, value ? 1u : 0u}; }
    static Primitive Int32(std::int32_t value) { return {PrimitiveType::Int32, static_cast<std::uint32_t>(value)}; }
    static Primitive Int64(std::int64_t value) { return {PrimitiveType::Int64, static_cast<std::uint64_t>(value)}; }
    static Primitive Single(float value);
    static Primitive Double(double value);
    // Any supported type from its raw bits (the low bytes of `bits`, as many as the type is wide).
    static Primitive FromBits(PrimitiveType type, std::uint64_t bits);

    PrimitiveType type() const { return type_; }
    std::uint64_t bits() const { return bits_; }

    // The value when it has exactly that type; empty otherwise.
    std::optional<bool> AsBoolean() const;
    std::optional<std::int32_t> AsInt32() const;
    std::optional<std::int64_t> AsInt64() const;
    std::optional<double> AsDouble() const;  // Single or Double

    bool operator==(const Primitive&) const = default;

private:
    Primitive(PrimitiveType type, std::uint64_t bits) : type_(type), bits_(bits) {}
    PrimitiveType type_;
    std::uint64_t bits_;
};

// Bytes one value of `type` takes in a stream; 0 for the types without a fixed width.
std::size_t PrimitiveWidth(PrimitiveType type);

struct ClassObject;
struct ArrayObject;
using ClassPtr = std::shared_ptr<ClassObject>;
using ArrayPtr = std::shared_ptr<ArrayObject>;

struct Null {
    bool operator==(const Null&) const = default;
};

// A member or array element: null, a primitive, a text, an object or an array. Objects and arrays
// are shared by pointer: the writer writes one object once and refers to it by id afterwards.
using Value = std::variant<Null, Primitive, std::string, ClassPtr, ArrayPtr>;

// A class as a class record declares it: its name, library and members. Every object of one class
// record shares one layout, so objects stay small and the writer knows them for one class at once.
struct ClassLayout {
    std::string className;  // full name, generic arguments fully qualified
    std::string library;    // empty: the core library (a system class)
    std::vector<std::string> names;
    std::vector<MemberType> types;  // one per name

    // Position of the first member of that name; npos when there is none.
    std::size_t IndexOf(std::string_view name) const;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};
using LayoutPtr = std::shared_ptr<const ClassLayout>;

LayoutPtr MakeLayout(std::string className, std::string library,
                     std::vector<std::pair<std::string, MemberType>> members);

struct ClassObject {
    LayoutPtr layout;
    // A struct or an enumeration: written inside its slot with a negative id, never by reference.
    bool valueType = false;
    std::vector<Value> values;  // one per member of the layout, in its order

    const std::string& className() const { return layout->className; }
    const std::string& library() const { return layout->library; }
    // The value of the first member of that name, or nullptr.
    const Value* Find(std::string_view name) const;
};

ClassPtr NewObject(LayoutPtr layout, std::vector<Value> values, bool valueType = false);

struct ArrayObject {
    // The elements' declared type: Primitive (written as a primitive array), String, Object, or a
    // class (SystemClass or Class). One-dimensional, lower bound 0.
    MemberType elementType;
    std::vector<Value> elements;
};

// The bytes of a stream whose root is `root`, written the way the runtime writes it: the root as
// object 1, referenced objects queued and written after the object that refers to them, texts in
// place, a class's member list written once and reused by id for later objects of that class. An
// inconsistent graph (a primitive member whose value is not a primitive of the declared type, a text
// in a class slot, a null root) is refused with an error; the game's own record mappings never build
// one.
Result<std::string> WriteStream(const ClassPtr& root);

// Class names as the reader compares them: the library qualification of every generic argument is
// dropped, so "List`1[[System.Int32, mscorlib, Version=2.0.0.0, ...]]" and the same name with
// Version=4.0.0.0 compare equal ("List`1[[System.Int32]]").
std::string NormalizeClassName(std::string_view className);

// The class names a reader accepts (compared after NormalizeClassName).
class ClassAllowList {
public:
    ClassAllowList& Allow(std::string_view className);
    bool Allows(std::string_view className) const;

private:
    std::unordered_set<std::string> names_;
};

// Bounds of what one stream may hold. Values and text bytes are counted as the read graph unfolds:
// an object or text reached from several places counts at each of them, so walking or copying the
// graph (as the record mappings do) stays within these bounds too.
struct ReadLimits {
    std::size_t maxDepth = 64;             // objects inside objects, by nesting or by reference
    std::size_t maxMembers = 1024;         // members of one class
    std::size_t maxArrayLength = 1 << 20;  // elements of one array
    std::size_t maxValues = 1 << 21;       // members and elements, in the stream and unfolded
    std::size_t maxTextBytes = 1 << 24;    // bytes of all texts, unfolded
};

// Reads a whole stream (header to end record, nothing after it) into the value model and returns
// its root object. Refused, with an error text naming the fault and where it was met: a class not
// on `allowed`, an unknown or misplaced record type, a length or count running past the end or
// beyond `limits`, a reference to an object the stream lacks, an object id used twice, a member
// value of the wrong kind for its declared type, objects referring to themselves, nesting deeper
// than the limit.
Result<ClassPtr> ReadStream(std::string_view bytes, const ClassAllowList& allowed, const ReadLimits& limits = {});

}  // namespace grell::nrbf
