/*
 * Turns a graph of class objects, arrays, texts and primitives into the .NET binary serialization
 * stream and back. Writing starts at the root and works through a queue: a reference object or
 * array gets an id when first met and its record later, while structs, texts and primitives go out
 * in place. Reading takes two passes: the first parses records into raw slots kept by object id,
 * the second follows references from the root and builds the value model, so a reference may point
 * forward. Both sides let objects of one class reuse a member list by object id. Each keeps its
 * first error and returns no partial result.
 */
#include "platform/storage/binary_format.h"

#include <bit>
#include <cstring>
#include <deque>
#include <unordered_map>

#include <fmt/format.h>

namespace grell::nrbf {
namespace {

// The byte that opens a record, so the numbers belong to the format and must not change. The class
// records without member types and the two remote-call records are listed only so that the reader
// can refuse them with a fitting message.
enum Record : std::uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
    kMethodCall = 21,
    kMethodReturn = 22,
};

constexpr std::uint8_t kSingleArray = 0;  // BinaryArray shape: one dimension, lower bound 0
// Bounds the recursion of CopyTypeName, whose input can come from the stream: generic arguments
// nested more than 32 deep make it give up instead of using up the stack.
constexpr std::size_t kMaxNameNesting = 32;
// Counts only structs written inside other records, as referenced objects are queued and start
// again at depth 0. It also ends the recursion for a value-type object that contains itself, which
// has no in-place form.
constexpr std::size_t kMaxWriteDepth = 64;

// A type is supported when it has a fixed width. Char, Decimal, String and Null have width 0 here,
// so one table decides both what can be written and what is accepted on reading.
bool IsSupportedPrimitive(PrimitiveType type) {
    return PrimitiveWidth(type) != 0;
}

// Serves error texts, so it also names the types this code refuses. A value outside the
// enumeration, possible after a cast, falls through to the last return.
std::string_view PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
        case PrimitiveType::Null: return "Null";
        case PrimitiveType::String: return "String";
    }
    return "unknown";
}

// Where a value sits, for error texts (formatted only when something fails).
struct Place {
    std::string_view member;  // empty for an array element
    std::string_view owner;   // the member's class
    std::int32_t arrayId = 0;
    std::size_t index = 0;

    // The views point into a class layout, so a Place must not outlive it; callers make one on the
    // stack for the slot at hand. An empty member name selects the array wording, which is why
    // array callers pass two empty views first.
    std::string Describe() const {
        if (member.empty()) return fmt::format("element {} of array {}", index, arrayId);
        return fmt::format("member '{}' of class '{}'", member, owner);
    }
};

// --- class names ------------------------------------------------------------------------------

// Copies a type name from `i`, dropping the library qualification of generic arguments. Inside an
// argument it stops before the ',' that starts the argument's library or before its closing ']'.
bool CopyTypeName(std::string_view name, std::size_t& i, bool inArgument, std::size_t nesting, std::string& out) {
    // Moves `i` along as it copies, so the caller goes on where the recursion stopped.
    // "List`1[[System.Int32, mscorlib]]" comes out as "List`1[[System.Int32]]". False means
    // unbalanced brackets or too deep a nesting; `out` then holds part of a name and must be
    // dropped.
    if (nesting > kMaxNameNesting) return false;
    while (i < name.size()) {
        const char c = name[i];
        // The character is left unconsumed, because the caller has to see whether a library
        // follows or the argument closes.
        if (inArgument && (c == ',' || c == ']')) return true;
        // Only a double bracket opens an argument list. A single one, as in a top-level "Pair[]",
        // is copied as plain text below.
        if (c == '[' && i + 1 < name.size() && name[i + 1] == '[') {
            out += '[';
            ++i;
            // One turn per argument. In "D`2[[K, L],[V, L]]" the first turn copies "[K]", finds
            // ',' and goes round; the second copies "[V]", finds ']' and leaves, which gives
            // "D`2[[K],[V]]".
            while (true) {
                if (i >= name.size() || name[i] != '[') return false;
                out += '[';
                ++i;
                if (!CopyTypeName(name, i, true, nesting + 1, out)) return false;
                if (i < name.size() && name[i] == ',') {  // skip "Library, Version=..., ..."
                    while (i < name.size() && name[i] != ']' && name[i] != '[') ++i;
                }
                // The skip above stops at '[' too, so a bracket inside the library text fails here
                // instead of being swallowed.
                if (i >= name.size() || name[i] != ']') return false;
                out += ']';
                ++i;
                if (i < name.size() && name[i] == ',') {
                    out += ',';
                    ++i;
                    continue;
                }
                if (i < name.size() && name[i] == ']') {
                    out += ']';
                    ++i;
                    break;
                }
                return false;
            }
            continue;
        }
        out += c;
        ++i;
    }
    // Reaching the end of the text is right for the outermost name, but inside an argument it
    // means that the closing ']' never came.
    return !inArgument;
}

// --- writing ---------------------------------------------------------------------------------

class ByteWriter {
public:
    void Byte(std::uint8_t value) { out_ += static_cast<char>(value); }
    void Int32(std::int32_t value) { Bits(static_cast<std::uint32_t>(value), 4); }
    // Little-endian: the shift binds tighter than the mask, so turn i writes byte i from the
    // bottom. Int32 1 becomes 01 00 00 00 and -1 becomes FF FF FF FF.
    void Bits(std::uint64_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) out_ += static_cast<char>(value >> (8 * i) & 0xFF);
    }
    // Length-prefixed text: the byte length in 7-bit groups, low group first, then the bytes.
    void Text(std::string_view text) {
        // For 200 bytes the low seven bits are 0x48; 1 remains after the shift, so the group gets
        // its continuation bit and becomes 0xC8, and the next group is 0x01. The loop body runs
        // once even for an empty text, which is written as a single zero byte.
        auto length = static_cast<std::uint32_t>(text.size());
        do {
            std::uint8_t group = length & 0x7F;
            length >>= 7;
            if (length != 0) group |= 0x80;
            Byte(group);
        } while (length != 0);
        out_ += text;
    }
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

// Writes one stream and is then used up, since the ids, libraries and layouts it gathers mean
// nothing in another stream. Objects, texts and libraries draw their ids from one counter. The
// graph must stay alive and unchanged during Write, because shared objects are recognised by their
// address.
class StreamWriter {
public:
    // Writing one object may queue more, and the loop runs until none is left. Referenced objects
    // therefore do not recurse, however long their chain is, and cycles of references end because
    // an object that has an id is not queued again.
    Result<std::string> Write(const ClassPtr& root) {
        if (!root) return Error{"cannot write a stream without a root object"};
        out_.Byte(kHeader);
        out_.Int32(1);   // root id
        out_.Int32(-1);  // no header objects
        out_.Int32(1);   // format version 1.0
        out_.Int32(0);
        // Must take the first id: the counter starts at 1, and the header above has already named
        // 1 as the root.
        ReferenceId(root.get(), root);
        while (!queue_.empty() && error_.empty()) {
            Pending next = std::move(queue_.front());
            queue_.pop_front();
            if (const auto* object = std::get_if<ClassPtr>(&next.object)) {
                WriteClass(**object, next.id, 0);
            } else {
                WriteArray(*std::get<ArrayPtr>(next.object), next.id, 0);
            }
        }
        if (!error_.empty()) return Error{error_};
        out_.Byte(kMessageEnd);
        return out_.Take();
    }

private:
    struct Pending {
        std::int32_t id;
        std::variant<ClassPtr, ArrayPtr> object;
    };
    struct WrittenLayout {
        std::int32_t objectId;  // the object whose class record carries the member list
        const ClassLayout* layout;
    };

    // Keeps the first message, the one nearest the cause, and returns false so that callers can
    // write `return Fail(...)`. A non-empty error_ is also what stops the loop in Write.
    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    std::int32_t NextId() { return nextId_++; }

    // Gives the id of a reference object or array, and on first sight takes a new one and queues
    // the record. Later sights get the same id, so an object held by two members is written once
    // and is still shared after reading.
    std::int32_t ReferenceId(const void* key, std::variant<ClassPtr, ArrayPtr> object) {
        auto [it, added] = ids_.try_emplace(key, 0);
        if (added) {
            it->second = NextId();
            queue_.push_back({it->second, std::move(object)});
        }
        return it->second;
    }

    // Puts the library record straight into the output on first use. It may be called only where a
    // record can begin: among the fields of a class or array record its bytes would be taken for
    // those fields.
    std::int32_t LibraryId(const std::string& library) {
        auto [it, added] = libraries_.try_emplace(library, 0);
        if (added) {
            it->second = NextId();
            out_.Byte(kBinaryLibrary);
            out_.Int32(it->second);
            out_.Text(library);
        }
        return it->second;
    }

    // The class names are not compared, because WriteClass has already found the stored layout by
    // name. The pointer test spares the longer comparison when objects share one layout.
    static bool SameLayout(const ClassLayout& a, const ClassLayout& b) {
        return &a == &b || (a.library == b.library && a.names == b.names && a.types == b.types);
    }

    // Writes what a member's kind byte leaves open: the primitive type, or the class name and,
    // outside the core library, its library id. Other kinds add nothing. `at` throws for a library
    // without an id, so WriteClass gives each one its id before it starts the record.
    void WriteTypeInfo(const MemberType& type) {
        switch (type.kind) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: out_.Byte(static_cast<std::uint8_t>(type.primitive)); break;
            case BinaryType::SystemClass: out_.Text(type.className); break;
            case BinaryType::Class:
                out_.Text(type.className);
                out_.Int32(libraries_.at(type.library));
                break;
            default: break;
        }
    }

    // Writes one class record with its members. `id` is positive for queued objects and negative
    // for structs in place; `depth` counts the structs around it. After a failure the output may
    // end in half a record, which Write drops.
    bool WriteClass(const ClassObject& object, std::int32_t id, std::size_t depth) {
        if (depth > kMaxWriteDepth) return Fail("value-type objects nested too deep to write");
        if (!object.layout) return Fail(fmt::format("object {} has no class layout", id));
        const ClassLayout& layout = *object.layout;
        // Names, types and values run in parallel and are indexed together below, so their lengths
        // have to agree first; NewObject does not check them.
        if (layout.names.size() != layout.types.size() || layout.names.size() != object.values.size()) {
            return Fail(fmt::format("an object of class '{}' has {} values for {} members", layout.className,
                                    object.values.size(), layout.names.size()));
        }
        // Libraries go out before the first record that names them.
        std::int32_t libraryId = 0;
        if (!layout.library.empty()) libraryId = LibraryId(layout.library);
        for (std::size_t i = 0; i < layout.types.size(); ++i) {
            const MemberType& type = layout.types[i];
            if (type.kind == BinaryType::Class) LibraryId(type.library);
            // Tested before the record's first byte, so that PrimitiveWidth gives a real width for
            // the primitive members written below.
            if ((type.kind == BinaryType::Primitive || type.kind == BinaryType::PrimitiveArray) &&
                !IsSupportedPrimitive(type.primitive)) {
                return Fail(fmt::format("member '{}' of class '{}' has the unsupported primitive type {}",
                                        layout.names[i], layout.className, PrimitiveName(type.primitive)));
            }
        }

        // The first class record of a class keeps its member list; later objects of the class with
        // the same members refer to it.
        auto written = layouts_.find(std::string_view(layout.className));
        // Finding the name is not enough: two layouts may share a class name and differ in their
        // members, and then this object needs its own member list in the stream.
        if (written != layouts_.end() && SameLayout(*written->second.layout, layout)) {
            out_.Byte(kClassWithId);
            out_.Int32(id);
            out_.Int32(written->second.objectId);
        } else {
            out_.Byte(layout.library.empty() ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
            out_.Int32(id);
            out_.Text(layout.className);
            out_.Int32(static_cast<std::int32_t>(layout.names.size()));
            for (const std::string& name : layout.names) out_.Text(name);
            // All kind bytes come first and all details after them, so these two loops cannot be
            // merged. An Int32 and a String member give two kind bytes, then the code for Int32
            // alone.
            for (const MemberType& type : layout.types) out_.Byte(static_cast<std::uint8_t>(type.kind));
            for (const MemberType& type : layout.types) WriteTypeInfo(type);
            if (!layout.library.empty()) out_.Int32(libraryId);
            // Entered before the members are written, so that a struct of the same class among
            // them can already refer to this record. Only the first layout of a class name is
            // kept; objects with a differing one carry their full member list each time.
            if (written == layouts_.end()) {
                layouts_.emplace(std::string_view(layout.className), WrittenLayout{id, &layout});
                keepAlive_.push_back(object.layout);
            }
        }

        for (std::size_t i = 0; i < layout.types.size(); ++i) {
            const MemberType& type = layout.types[i];
            const Place place{layout.names[i], layout.className};
            // A declared primitive has no record, just its bytes, and the reader knows the type
            // from the layout. The types must match exactly, since a value of another width would
            // make the reader lose its place in the stream.
            if (type.kind == BinaryType::Primitive) {
                const auto* value = std::get_if<Primitive>(&object.values[i]);
                if (!value || value->type() != type.primitive) {
                    return Fail(fmt::format("{} is declared {} but holds another kind of value", place.Describe(),
                                            PrimitiveName(type.primitive)));
                }
                out_.Bits(value->bits(), PrimitiveWidth(value->type()));
            } else if (!WriteSlot(type, object.values[i], place, depth)) {
                return false;
            }
        }
        return true;
    }

    // Declared primitives do not come here, as WriteClass and WriteArray write them themselves, so
    // null fits whatever kind arrives. An Object slot takes any value, a boxed primitive included.
    bool Fits(const MemberType& declared, const Value& value) {
        if (std::holds_alternative<Null>(value)) return true;
        switch (declared.kind) {
            case BinaryType::Object: return true;
            case BinaryType::String: return std::holds_alternative<std::string>(value);
            // Arrays of structs and classes are declared by their array type's name ("Pair[]").
            case BinaryType::SystemClass:
            case BinaryType::Class:
                return std::holds_alternative<ClassPtr>(value) || std::holds_alternative<ArrayPtr>(value);
            case BinaryType::ObjectArray:
            case BinaryType::StringArray:
            case BinaryType::PrimitiveArray: return std::holds_alternative<ArrayPtr>(value);
            case BinaryType::Primitive: return false;
        }
        return false;
    }

    // A value in a member or array slot that is not an inline primitive: a record of its own.
    bool WriteSlot(const MemberType& declared, const Value& value, const Place& place, std::size_t depth) {
        if (!Fits(declared, value))
            return Fail(place.Describe() + " holds a value of the wrong kind for its declared type");
        if (std::holds_alternative<Null>(value)) {
            out_.Byte(kObjectNull);
        } else if (const auto* primitive = std::get_if<Primitive>(&value)) {
            if (!IsSupportedPrimitive(primitive->type()))
                return Fail(place.Describe() + " holds an unsupported primitive");
            // The slot is not declared primitive, so the type has to travel with the value, ahead
            // of its bits.
            out_.Byte(kMemberPrimitiveTyped);
            out_.Byte(static_cast<std::uint8_t>(primitive->type()));
            out_.Bits(primitive->bits(), PrimitiveWidth(primitive->type()));
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            out_.Byte(kBinaryObjectString);
            // A text takes a fresh id even when it equals an earlier one. This writer never refers
            // back to it, but the record needs an id, and the reader refuses an id used twice.
            out_.Int32(NextId());
            out_.Text(*text);
        } else if (const auto* object = std::get_if<ClassPtr>(&value)) {
            if (!*object) return Fail(place.Describe() + " holds an empty object pointer");
            // A struct has no identity, so it is written again at each place that holds it and is
            // not entered in ids_. No reference names its negative id, yet a later kClassWithId
            // record may name it as the owner of a member list.
            if ((*object)->valueType) return WriteClass(**object, -NextId(), depth + 1);
            out_.Byte(kMemberReference);
            out_.Int32(ReferenceId(object->get(), *object));
        } else {
            const ArrayPtr& array = std::get<ArrayPtr>(value);
            if (!array) return Fail(place.Describe() + " holds an empty array pointer");
            out_.Byte(kMemberReference);
            out_.Int32(ReferenceId(array.get(), array));
        }
        return true;
    }

    // Primitive elements are packed without records and cannot be null. Other elements go through
    // WriteSlot like class members, except that nulls are gathered into runs.
    bool WriteArray(const ArrayObject& array, std::int32_t id, std::size_t depth) {
        const MemberType& element = array.elementType;
        const auto length = static_cast<std::int32_t>(array.elements.size());
        switch (element.kind) {
            case BinaryType::Primitive: {
                if (!IsSupportedPrimitive(element.primitive))
                    return Fail(fmt::format("array {} has the unsupported element type {}", id,
                                            PrimitiveName(element.primitive)));
                out_.Byte(kArraySinglePrimitive);
                out_.Int32(id);
                out_.Int32(length);
                out_.Byte(static_cast<std::uint8_t>(element.primitive));
                for (std::size_t i = 0; i < array.elements.size(); ++i) {
                    const auto* primitive = std::get_if<Primitive>(&array.elements[i]);
                    if (!primitive || primitive->type() != element.primitive)
                        return Fail(Place{{}, {}, id, i}.Describe() + " is not a primitive of the array's type");
                    out_.Bits(primitive->bits(), PrimitiveWidth(element.primitive));
                }
                return true;
            }
            case BinaryType::String:
            case BinaryType::Object:
                out_.Byte(element.kind == BinaryType::String ? kArraySingleString : kArraySingleObject);
                out_.Int32(id);
                out_.Int32(length);
                break;
            case BinaryType::SystemClass:
            case BinaryType::Class: {
                std::int32_t libraryId = 0;
                // Has to come before the array's first byte, or the library record would land
                // inside the array's header.
                if (element.kind == BinaryType::Class) libraryId = LibraryId(element.library);
                out_.Byte(kBinaryArray);
                out_.Int32(id);
                out_.Byte(kSingleArray);
                out_.Int32(1);  // rank
                out_.Int32(length);
                out_.Byte(static_cast<std::uint8_t>(element.kind));
                out_.Text(element.className);
                if (element.kind == BinaryType::Class) out_.Int32(libraryId);
                break;
            }
            default: return Fail(fmt::format("array {} has elements of a kind this writer does not support", id));
        }

        std::size_t nulls = 0;
        // Writes the nulls counted so far in the shortest form: 1 as a plain null record, 2 to 255
        // with a one-byte count, 256 and more with a four-byte count. With none pending it writes
        // nothing, so it can be called before each value.
        auto flushNulls = [&] {
            if (nulls == 1) {
                out_.Byte(kObjectNull);
            } else if (nulls > 1 && nulls < 256) {
                out_.Byte(kObjectNullMultiple256);
                out_.Byte(static_cast<std::uint8_t>(nulls));
            } else if (nulls >= 256) {
                out_.Byte(kObjectNullMultiple);
                out_.Int32(static_cast<std::int32_t>(nulls));
            }
            nulls = 0;
        };
        for (std::size_t i = 0; i < array.elements.size(); ++i) {
            if (std::holds_alternative<Null>(array.elements[i])) {
                ++nulls;
                continue;
            }
            // The nulls passed over have to go out before this element, or the element would land
            // at a lower index on reading.
            flushNulls();
            if (!WriteSlot(element, array.elements[i], Place{{}, {}, id, i}, depth)) return false;
        }
        // Covers a run that reaches the end of the array; without it the reader would look for
        // elements that never come.
        flushNulls();
        return true;
    }

    ByteWriter out_;
    std::string error_;
    std::int32_t nextId_ = 1;
    // Reference objects and arrays by address. The root keeps them alive during the write, so no
    // address can be used again for another object.
    std::unordered_map<const void*, std::int32_t> ids_;
    std::unordered_map<std::string, std::int32_t> libraries_;
    // Keyed by the class name of each class's first layout, kept alive for the view.
    std::unordered_map<std::string_view, WrittenLayout> layouts_;
    std::vector<LayoutPtr> keepAlive_;
    std::deque<Pending> queue_;
};

// --- reading ---------------------------------------------------------------------------------

struct Reference {
    // May name an object whose record comes later in the stream, so it is looked up only once all
    // records are read.
    std::int32_t id;
};
// A slot as read, before references are followed.
using Slot = std::variant<Null, Primitive, Reference>;

// `values` has one slot for each member of `layout`. `inlined` tells that the record stood inside
// a slot and not on its own; that is how a struct is recognised, and it becomes valueType when
// resolved.
struct RawClass {
    LayoutPtr layout;
    std::vector<Slot> values;
    bool inlined = false;
};
struct RawArray {
    MemberType elementType;
    std::vector<Slot> elements;
};
// Null marks an id claimed by a record still being read.
using RawObject = std::variant<Null, RawClass, RawArray, std::string>;

// Reads one stream. It refers to the caller's bytes, allow list and limits without copying them,
// so they must outlive it. Numbers from the stream are held against a limit or against the bytes
// left before memory is sized by them.
class StreamReader {
public:
    StreamReader(std::string_view bytes, const ClassAllowList& allowed, const ReadLimits& limits)
        : in_(bytes), allowed_(allowed), limits_(limits) {}

    // References are followed only when the end record was reached. ResolveRoot reports failure by
    // setting error_ and returning null, so error_ decides here, not the pointer.
    Result<ClassPtr> Read() {
        std::int32_t rootId = 0;
        if (ReadHeader(rootId) && ReadRecords()) {
            ClassPtr root = ResolveRoot(rootId);
            if (error_.empty()) return root;
        }
        return Error{error_};
    }

private:
    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    std::size_t Left() const { return in_.size() - pos_; }
    // Compares `count` with the bytes left instead of adding it to pos_, which could overflow.
    // pos_ moves only after such a test, so it never passes the end and Left() cannot wrap.
    bool Need(std::size_t count, std::string_view what) {
        if (count <= Left()) return true;
        return Fail(fmt::format("{} at byte {} runs past the end of the stream", what, pos_));
    }
    bool ReadByte(std::uint8_t& value, std::string_view what) {
        if (!Need(1, what)) return false;
        value = static_cast<std::uint8_t>(in_[pos_++]);
        return true;
    }
    // The inverse of ByteWriter::Bits: byte i lands at bit 8 * i, so 2C 01 00 00 reads as 300. On
    // failure no byte is consumed.
    bool ReadBits(std::uint64_t& value, std::size_t width, std::string_view what) {
        if (!Need(width, what)) return false;
        value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= std::uint64_t{static_cast<std::uint8_t>(in_[pos_ + i])} << (8 * i);
        pos_ += width;
        return true;
    }
    bool ReadInt32(std::int32_t& value, std::string_view what) {
        std::uint64_t bits = 0;
        if (!ReadBits(bits, 4, what)) return false;
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        return true;
    }
    // Accepts 0 up to and including `limit`. The sign is tested before the cast to size_t, which
    // would turn -1 into a huge number. `at` is taken beforehand so that messages point at the
    // first byte of the count.
    bool ReadCount(std::size_t& count, std::size_t limit, std::string_view what) {
        const std::size_t at = pos_;
        std::int32_t value = 0;
        if (!ReadInt32(value, what)) return false;
        if (value < 0) return Fail(fmt::format("{} at byte {} is negative ({})", what, at, value));
        if (static_cast<std::size_t>(value) > limit)
            return Fail(fmt::format("{} at byte {} is {}, more than the {} accepted", what, at, value, limit));
        count = static_cast<std::size_t>(value);
        return true;
    }
    bool ReadText(std::string& text, std::string_view what) {
        const std::size_t at = pos_;
        std::uint32_t length = 0;
        // The inverse of the length in ByteWriter::Text: C8 01 gives 0x48 plus 1 << 7, which is
        // 200.
        for (int shift = 0;; shift += 7) {
            std::uint8_t group = 0;
            if (!ReadByte(group, what)) return false;
            // The fifth group may bring only three bits, which keeps the length within 31. A
            // continuation bit there also puts the group above 0x07, so the loop ends after five
            // bytes at most and the shift stays below 32.
            if (shift == 28 && group > 0x07) return Fail(fmt::format("{} at byte {} has a bad length", what, at));
            length |= std::uint32_t{group & 0x7Fu} << shift;
            if ((group & 0x80) == 0) break;
        }
        if (length > Left())
            return Fail(fmt::format("{} at byte {} is {} bytes long, past the end of the stream", what, at, length));
        text.assign(in_.substr(pos_, length));
        pos_ += length;
        return true;
    }
    // Adds up over the whole stream, so that many small objects together are bounded as well as a
    // single large one. Callers ask before they allocate the slots.
    bool CountValues(std::size_t count) {
        valueCount_ += count;
        if (valueCount_ <= limits_.maxValues) return true;
        return Fail(fmt::format("the stream holds more than {} values", limits_.maxValues));
    }

    bool ReadHeader(std::int32_t& rootId) {
        std::uint8_t type = 0;
        if (!ReadByte(type, "stream header")) return false;
        if (type != kHeader) return Fail(fmt::format("the stream does not start with a header (record type {})", type));
        std::int32_t headerId = 0, major = 0, minor = 0;
        if (!ReadInt32(rootId, "stream header") || !ReadInt32(headerId, "stream header") ||
            !ReadInt32(major, "stream header") || !ReadInt32(minor, "stream header")) {
            return false;
        }
        if (major != 1 || minor != 0) return Fail(fmt::format("unknown stream format version {}.{}", major, minor));
        return true;
    }

    // Reads the records that stand outside any slot, up to the end record, which must be the last
    // byte. Objects may come in any order, but libraries and member lists must precede their use.
    // Records that the root never reaches are parsed and checked here too.
    bool ReadRecords() {
        while (true) {
            const std::size_t at = pos_;
            std::uint8_t type = 0;
            if (Left() == 0) return Fail("the stream ends before its end record");
            ReadByte(type, "record");
            switch (type) {
                case kMessageEnd:
                    if (Left() != 0) return Fail(fmt::format("{} bytes follow the end record", Left()));
                    return true;
                case kBinaryLibrary:
                    if (!ReadLibrary()) return false;
                    break;
                case kClassWithId:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes:
                case kSystemClassWithMembers:
                case kClassWithMembers: {
                    std::int32_t id = 0;
                    if (!ReadClass(type, at, 0, false, id)) return false;
                    break;
                }
                case kBinaryObjectString: {
                    std::int32_t id = 0;
                    if (!ReadString(id)) return false;
                    break;
                }
                case kBinaryArray:
                case kArraySinglePrimitive:
                case kArraySingleObject:
                case kArraySingleString: {
                    std::int32_t id = 0;
                    if (!ReadArray(type, at, 0, id)) return false;
                    break;
                }
                default: return BadRecord(type, at);
            }
        }
    }

    bool BadRecord(std::uint8_t type, std::size_t at) {
        switch (type) {
            case kHeader:
            case kMemberPrimitiveTyped:
            case kMemberReference:
            case kObjectNull:
            case kObjectNullMultiple256:
            case kObjectNullMultiple: return Fail(fmt::format("record type {} at byte {} is out of place", type, at));
            case kMethodCall:
            case kMethodReturn:
                return Fail(fmt::format("record type {} at byte {} (a remote call) is not accepted", type, at));
            default: return Fail(fmt::format("unknown record type {} at byte {}", type, at));
        }
    }

    // Library ids have a map of their own, so a number used for both a library and an object is no
    // clash. A second record for the same id is refused, since layouts already read may have taken
    // the first name.
    bool ReadLibrary() {
        std::int32_t id = 0;
        std::string name;
        if (!ReadInt32(id, "library record") || !ReadText(name, "library name")) return false;
        if (!libraries_.emplace(id, std::move(name)).second)
            return Fail(fmt::format("library id {} is used twice", id));
        return true;
    }

    bool LibraryName(std::int32_t id, std::string& name) {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) return Fail(fmt::format("library id {} has no library record before it", id));
        name = it->second;
        return true;
    }

    // Enters the id with the Null marker before the members are read, so that a nested record
    // using the same id is refused. Negative ids are allowed, since structs carry them; 0 is not.
    bool ClaimId(std::int32_t id, std::size_t at) {
        if (id == 0) return Fail(fmt::format("the record at byte {} has object id 0", at));
        if (!objects_.emplace(id, Null{}).second)
            return Fail(fmt::format("object id {} at byte {} is used twice", id, at));
        return true;
    }

    // The code is cast before it is checked: PrimitiveWidth gives 0 for values outside the
    // enumeration, which makes them unsupported. After success the width is not 0, which ReadArray
    // needs because it divides by it.
    bool ReadPrimitiveType(PrimitiveType& type, std::string_view what) {
        const std::size_t at = pos_;
        std::uint8_t code = 0;
        if (!ReadByte(code, what)) return false;
        type = static_cast<PrimitiveType>(code);
        if (!IsSupportedPrimitive(type)) {
            return Fail(fmt::format("{} at byte {} is primitive type {} ({}), which is not accepted", what, at, code,
                                    code <= 18 ? PrimitiveName(type) : "unknown"));
        }
        return true;
    }

    bool ReadPrimitive(PrimitiveType type, Slot& slot) {
        std::uint64_t bits = 0;
        if (!ReadBits(bits, PrimitiveWidth(type), "primitive value")) return false;
        slot = Primitive::FromBits(type, bits);
        return true;
    }

    // Reads a member list in the order WriteClass writes it: names, all kinds, all details, then
    // the class's library. The allow list is asked right after the class name, before anything is
    // sized by the record.
    bool ReadLayout(std::uint8_t recordType, ClassLayout& layout) {
        std::size_t count = 0;
        if (!ReadText(layout.className, "class name")) return false;
        if (!allowed_.Allows(layout.className)) {
            return Fail(fmt::format("the stream names the class '{}', which is not accepted here", layout.className));
        }
        if (!ReadCount(count, limits_.maxMembers, "member count")) return false;
        // A member takes at least one byte for its name, so a count above the bytes left cannot be
        // met. Refusing it here spares the two resizes below.
        if (count > Left()) return Fail(fmt::format("member count {} runs past the end of the stream", count));
        layout.names.resize(count);
        layout.types.resize(count);
        for (std::string& name : layout.names) {
            if (!ReadText(name, "member name")) return false;
        }
        for (MemberType& type : layout.types) {
            const std::size_t at = pos_;
            std::uint8_t kind = 0;
            if (!ReadByte(kind, "member type")) return false;
            if (kind > static_cast<std::uint8_t>(BinaryType::PrimitiveArray))
                return Fail(fmt::format("unknown member type {} at byte {}", kind, at));
            type.kind = static_cast<BinaryType>(kind);
        }
        // The details follow in a block of their own. Members of the kinds Primitive, String and
        // Class are followed by a type code, by nothing, and by a class name with its library id.
        for (MemberType& type : layout.types) {
            switch (type.kind) {
                case BinaryType::Primitive:
                case BinaryType::PrimitiveArray:
                    if (!ReadPrimitiveType(type.primitive, "member type")) return false;
                    break;
                case BinaryType::SystemClass:
                    if (!ReadText(type.className, "member class name")) return false;
                    break;
                case BinaryType::Class: {
                    std::int32_t libraryId = 0;
                    if (!ReadText(type.className, "member class name") || !ReadInt32(libraryId, "member library id") ||
                        !LibraryName(libraryId, type.library)) {
                        return false;
                    }
                    break;
                }
                default: break;
            }
        }
        // A system class record carries no library id, so `library` stays empty, which stands for
        // the core library.
        if (recordType == kClassWithMembersAndTypes) {
            std::int32_t libraryId = 0;
            if (!ReadInt32(libraryId, "class library id") || !LibraryName(libraryId, layout.library)) return false;
        }
        return true;
    }

    // Expects the type byte, found at `at`, to be consumed already. Members holding structs or
    // arrays in place come back here through ReadSlot with a greater depth, which the limit
    // bounds.
    bool ReadClass(std::uint8_t recordType, std::size_t at, std::size_t depth, bool inlined, std::int32_t& id) {
        if (depth > limits_.maxDepth)
            return Fail(fmt::format("objects are nested deeper than {} at byte {}", limits_.maxDepth, at));
        // Without member types there is no telling the bare bytes of a primitive from a record, so
        // the members could not be read.
        if (recordType == kSystemClassWithMembers || recordType == kClassWithMembers) {
            return Fail(fmt::format("class record at byte {} lacks member types (record type {}), not accepted", at,
                                    recordType));
        }
        RawClass object;
        object.inlined = inlined;
        if (!ReadInt32(id, "class record")) return false;
        if (recordType == kClassWithId) {
            std::int32_t layoutId = 0;
            if (!ReadInt32(layoutId, "class record")) return false;
            // Finds only records that brought their own member list. Naming an object that itself
            // reused one is refused.
            auto it = layouts_.find(layoutId);
            if (it == layouts_.end()) {
                return Fail(
                    fmt::format("class record at byte {} reuses the members of object {}, which has no "
                                "class record before it",
                                at, layoutId));
            }
            object.layout = it->second;
        } else {
            auto layout = std::make_shared<ClassLayout>();
            if (!ReadLayout(recordType, *layout)) return false;
            object.layout = layout;
        }
        if (!ClaimId(id, at)) return false;
        // Has to happen before the members are read, because a struct among them may already refer
        // to this member list, as WriteClass allows.
        if (recordType != kClassWithId) layouts_.emplace(id, object.layout);

        const ClassLayout& layout = *object.layout;
        // A record that reuses a long member list is itself only a few bytes, so the total is
        // tested before the slots are allocated.
        if (!CountValues(layout.types.size())) return false;
        object.values.resize(layout.types.size());
        for (std::size_t i = 0; i < layout.types.size(); ++i) {
            const bool read = layout.types[i].kind == BinaryType::Primitive
                                  ? ReadPrimitive(layout.types[i].primitive, object.values[i])
                                  : ReadSlot(object.values[i], depth, false, nullptr);
            if (!read) return false;
        }
        objects_[id] = std::move(object);
        return true;
    }

    // One record in a member or array slot. In an array, `nulls` receives the length of a run of
    // nulls (null runs are not allowed in members).
    bool ReadSlot(Slot& slot, std::size_t depth, bool inArray, std::size_t* nulls) {
        // Goes round only for library records, which may stand before the value that needs them
        // and fill no slot themselves.
        while (true) {
            const std::size_t at = pos_;
            std::uint8_t type = 0;
            if (!ReadByte(type, "value record")) return false;
            std::int32_t id = 0;
            switch (type) {
                case kBinaryLibrary:
                    if (!ReadLibrary()) return false;
                    continue;
                case kObjectNull: slot = Null{}; return true;
                case kObjectNullMultiple256:
                case kObjectNullMultiple: {
                    // This test also protects the writes through `nulls`, which is a null pointer
                    // when a member is read.
                    if (!inArray) return Fail(fmt::format("a run of nulls at byte {} stands outside an array", at));
                    if (type == kObjectNullMultiple256) {
                        std::uint8_t count = 0;
                        if (!ReadByte(count, "null run")) return false;
                        *nulls = count;
                    } else if (!ReadCount(*nulls, limits_.maxArrayLength, "null run")) {
                        return false;
                    }
                    slot = Null{};
                    return true;
                }
                case kMemberPrimitiveTyped: {
                    PrimitiveType primitive{};
                    return ReadPrimitiveType(primitive, "typed primitive") && ReadPrimitive(primitive, slot);
                }
                case kMemberReference:
                    if (!ReadInt32(id, "reference")) return false;
                    slot = Reference{id};
                    return true;
                case kBinaryObjectString:
                    if (!ReadString(id)) return false;
                    // A text is stored under its id like an object, since references elsewhere in
                    // the stream may name it.
                    slot = Reference{id};
                    return true;
                case kClassWithId:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes:
                case kSystemClassWithMembers:
                case kClassWithMembers:
                    if (!ReadClass(type, at, depth + 1, true, id)) return false;
                    slot = Reference{id};
                    return true;
                case kBinaryArray:
                case kArraySinglePrimitive:
                case kArraySingleObject:
                case kArraySingleString:
                    // Arrays in place are accepted although WriteSlot writes them as references.
                    // They count towards the nesting depth, like structs.
                    if (!ReadArray(type, at, depth + 1, id)) return false;
                    slot = Reference{id};
                    return true;
                default: return BadRecord(type, at);
            }
        }
    }

    bool ReadString(std::int32_t& id) {
        const std::size_t at = pos_ - 1;
        std::string text;
        if (!ReadInt32(id, "text record") || !ReadText(text, "text") || !ClaimId(id, at)) return false;
        objects_[id] = std::move(text);
        return true;
    }

    bool ReadArray(std::uint8_t recordType, std::size_t at, std::size_t depth, std::int32_t& id) {
        if (depth > limits_.maxDepth)
            return Fail(fmt::format("objects are nested deeper than {} at byte {}", limits_.maxDepth, at));
        RawArray array;
        std::size_t length = 0;
        if (!ReadInt32(id, "array record")) return false;
        switch (recordType) {
            case kArraySinglePrimitive:
                if (!ReadCount(length, limits_.maxArrayLength, "array length") ||
                    !ReadPrimitiveType(array.elementType.primitive, "array element type")) {
                    return false;
                }
                array.elementType.kind = BinaryType::Primitive;
                break;
            case kArraySingleObject:
            case kArraySingleString:
                if (!ReadCount(length, limits_.maxArrayLength, "array length")) return false;
                array.elementType = recordType == kArraySingleString ? MemberType::String() : MemberType::Object();
                break;
            default:
                if (!ReadBinaryArrayHeader(array.elementType, length)) return false;
                break;
        }
        // The id is claimed before the elements are read, so none of them can take it, and the
        // length is counted before any element is allocated.
        if (!ClaimId(id, at) || !CountValues(length)) return false;

        if (array.elementType.kind == BinaryType::Primitive) {
            const std::size_t width = PrimitiveWidth(array.elementType.primitive);
            // Dividing avoids the overflow that length * width could bring. With 11 bytes left and
            // width 4, 11 / 4 is 2, so three Int32 values are refused. Once this holds, the
            // ReadPrimitive calls below cannot run out of bytes, so their result is not looked at.
            if (length > Left() / width) {
                return Fail(fmt::format("array {} of {} values runs past the end of the stream", id, length));
            }
            array.elements.resize(length);
            for (Slot& slot : array.elements) ReadPrimitive(array.elementType.primitive, slot);
        } else {
            // A short null run can stand for a great many elements, so the length alone says
            // little about the data to come. A length of 1000000 with 5 bytes left reserves just
            // 5; the vector grows if runs fill the rest.
            array.elements.reserve(std::min(length, Left()));
            while (array.elements.size() < length) {
                Slot slot;
                // Stays 1 for an ordinary record; ReadSlot overwrites it only for a run of nulls.
                std::size_t nulls = 1;
                if (!ReadSlot(slot, depth, true, &nulls)) return false;
                // The loop condition keeps the subtraction from wrapping. In an array of length 4
                // with 3 elements read, a run of 2 exceeds the 1 left and is refused. A run of 0
                // is refused as well, since it would fill no element.
                if (nulls == 0 || nulls > length - array.elements.size()) {
                    return Fail(fmt::format("a run of {} nulls overflows array {} of length {}", nulls, id, length));
                }
                array.elements.insert(array.elements.end(), nulls, slot);
            }
        }
        objects_[id] = std::move(array);
        return true;
    }

    // Reads what follows the id in a BinaryArray record. With one dimension and lower bound 0 a
    // single length follows the rank; other shapes carry more fields, so they are refused before
    // their bytes are misread.
    bool ReadBinaryArrayHeader(MemberType& element, std::size_t& length) {
        const std::size_t at = pos_;
        std::uint8_t shape = 0;
        std::int32_t rank = 0;
        if (!ReadByte(shape, "array shape") || !ReadInt32(rank, "array rank")) return false;
        if (shape != kSingleArray || rank != 1)
            return Fail(
                fmt::format("array at byte {} has shape {} and rank {}; only one-dimensional arrays "
                            "are accepted",
                            at, shape, rank));
        if (!ReadCount(length, limits_.maxArrayLength, "array length")) return false;
        std::uint8_t kind = 0;
        if (!ReadByte(kind, "array element type")) return false;
        switch (static_cast<BinaryType>(kind)) {
            case BinaryType::Primitive:
                element.kind = BinaryType::Primitive;
                return ReadPrimitiveType(element.primitive, "array element type");
            case BinaryType::String: element = MemberType::String(); return true;
            case BinaryType::Object: element = MemberType::Object(); return true;
            case BinaryType::SystemClass:
            case BinaryType::Class: {
                element.kind = static_cast<BinaryType>(kind);
                if (!ReadText(element.className, "array element class")) return false;
                if (element.kind == BinaryType::Class) {
                    std::int32_t libraryId = 0;
                    if (!ReadInt32(libraryId, "array element library") || !LibraryName(libraryId, element.library))
                        return false;
                }
                // Asked here as well as in ReadLayout, because an empty array, or one of nulls
                // only, names its element class without any class record for it.
                if (!allowed_.Allows(element.className)) {
                    return Fail(
                        fmt::format("the stream names the class '{}', which is not accepted here", element.className));
                }
                return true;
            }
            default:
                return Fail(fmt::format("array at byte {} has elements of type {}, which are not accepted", at, kind));
        }
    }

    // --- following references ---

    ClassPtr ResolveRoot(std::int32_t rootId) {
        auto it = objects_.find(rootId);
        if (it == objects_.end()) {
            Fail(fmt::format("the root object {} is missing from the stream", rootId));
            return nullptr;
        }
        if (!std::holds_alternative<RawClass>(it->second)) {
            Fail(fmt::format("the root object {} is not a class object", rootId));
            return nullptr;
        }
        Resolved root;
        if (!ResolveObject(rootId, 0, root)) return nullptr;
        return std::get<ClassPtr>(root.value);
    }

    // A resolved value and the size of the tree below it as readers walk it: a shared object counts
    // at every place it is reached, so a small stream cannot unfold into a huge graph.
    struct Resolved {
        Value value;
        std::size_t values = 1;
        std::size_t textBytes = 0;
    };

    // Adds `part` to `total` and tests both sums. Ten references to one object of 100 values add
    // 1000, although that object is resolved only once.
    bool Grow(Resolved& total, const Resolved& part) {
        total.values += part.values;
        total.textBytes += part.textBytes;
        if (total.values > limits_.maxValues)
            return Fail(fmt::format("the stream's objects unfold into more than {} values", limits_.maxValues));
        if (total.textBytes > limits_.maxTextBytes)
            return Fail(fmt::format("the stream's texts unfold into more than {} bytes", limits_.maxTextBytes));
        return true;
    }

    // Turns the raw object `id` into a value, with the size of the tree below it in `out`. A
    // second reference gets the same pointer from done_, so sharing survives, and the stored sizes
    // come along for the caller to add again.
    bool ResolveObject(std::int32_t id, std::size_t depth, Resolved& out) {
        if (auto done = done_.find(id); done != done_.end()) {
            out = done->second;
            return true;
        }
        auto it = objects_.find(id);
        if (it == objects_.end()) return Fail(fmt::format("a reference names object {}, which the stream lacks", id));
        RawObject& raw = it->second;
        // Texts are leaves: copied at every place, never kept twice.
        if (const auto* text = std::get_if<std::string>(&raw)) {
            out = Resolved{*text, 1, text->size()};
            // The part adds nothing; the call is there to hold a single text against the limits.
            return Grow(out, Resolved{{}, 0, 0});
        }
        if (depth > limits_.maxDepth) return Fail(fmt::format("objects are nested deeper than {}", limits_.maxDepth));
        // The set holds the ids on the way from the root to this object, so meeting one again
        // means a cycle. Its shared pointers would never be freed and its tree would have no end.
        // WriteStream can write a cycle of references, but ReadStream refuses it.
        if (!inProgress_.insert(id).second)
            return Fail(fmt::format("object {} contains itself through its members", id));

        // Starts at 1 for the object itself, and each member adds its part: an object with two
        // Int32 members comes to 3.
        out = Resolved{};
        if (auto* rawClass = std::get_if<RawClass>(&raw)) {
            auto object = std::make_shared<ClassObject>();
            const ClassLayout& layout = *rawClass->layout;
            object->layout = rawClass->layout;
            object->valueType = rawClass->inlined;
            object->values.reserve(layout.names.size());
            for (std::size_t i = 0; i < layout.names.size(); ++i) {
                Resolved part;
                const Place place{layout.names[i], layout.className};
                if (!ResolveSlot(rawClass->values[i], layout.types[i], place, depth, part) || !Grow(out, part)) {
                    return false;
                }
                // Grow has used only the sizes, so the value can be moved out of `part`.
                object->values.push_back(std::move(part.value));
            }
            out.value = std::move(object);
        } else if (auto* rawArray = std::get_if<RawArray>(&raw)) {
            auto array = std::make_shared<ArrayObject>();
            array->elementType = rawArray->elementType;
            array->elements.reserve(rawArray->elements.size());
            for (std::size_t i = 0; i < rawArray->elements.size(); ++i) {
                Resolved part;
                if (!ResolveSlot(rawArray->elements[i], array->elementType, Place{{}, {}, id, i}, depth, part) ||
                    !Grow(out, part)) {
                    return false;
                }
                array->elements.push_back(std::move(part.value));
            }
            out.value = std::move(array);
        } else {
            return Fail(fmt::format("object {} is incomplete", id));
        }
        // The object is complete: it leaves the current path and may be shared from now on. After
        // a failure its id stays in the set, which no longer matters because the whole read ends.
        inProgress_.erase(id);
        done_.emplace(id, out);
        return true;
    }

    bool ResolveSlot(const Slot& slot, const MemberType& declared, const Place& place, std::size_t depth,
                     Resolved& out) {
        if (const auto* reference = std::get_if<Reference>(&slot)) {
            if (!ResolveObject(reference->id, depth + 1, out)) return false;
        } else if (const auto* primitive = std::get_if<Primitive>(&slot)) {
            out = Resolved{*primitive};
        } else {
            out = Resolved{Null{}};
        }
        // Checked after the reference is followed, since only the target shows what kind of value
        // the slot holds.
        return CheckKind(declared, out.value, place);
    }

    // Compares kinds, not class names, so an object in a class slot may be of another class than
    // the declared one. Null passes except in a primitive slot.
    bool CheckKind(const MemberType& declared, const Value& value, const Place& place) {
        if (std::holds_alternative<Null>(value)) {
            if (declared.kind != BinaryType::Primitive) return true;
        } else {
            switch (declared.kind) {
                case BinaryType::Primitive: {
                    const auto* primitive = std::get_if<Primitive>(&value);
                    if (primitive && primitive->type() == declared.primitive) return true;
                    break;
                }
                case BinaryType::Object: return true;
                case BinaryType::String:
                    if (std::holds_alternative<std::string>(value)) return true;
                    break;
                case BinaryType::SystemClass:
                case BinaryType::Class:  // an object, or an array declared by its type's name ("Pair[]")
                    if (std::holds_alternative<ClassPtr>(value) || std::holds_alternative<ArrayPtr>(value)) return true;
                    break;
                case BinaryType::ObjectArray:
                case BinaryType::StringArray:
                case BinaryType::PrimitiveArray: {
                    const auto* array = std::get_if<ArrayPtr>(&value);
                    if (!array) break;
                    // A member declared as an array must also agree in its elements, and a
                    // primitive array in the exact type: an array of Int32 does not pass for one
                    // of Boolean.
                    const MemberType& element = (*array)->elementType;
                    if (declared.kind == BinaryType::ObjectArray && element.kind == BinaryType::Object) return true;
                    if (declared.kind == BinaryType::StringArray && element.kind == BinaryType::String) return true;
                    if (declared.kind == BinaryType::PrimitiveArray && element.kind == BinaryType::Primitive &&
                        element.primitive == declared.primitive) {
                        return true;
                    }
                    break;
                }
            }
        }
        return Fail(place.Describe() + " holds a value of the wrong kind for its declared type");
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    const ClassAllowList& allowed_;
    const ReadLimits& limits_;
    std::string error_;
    std::size_t valueCount_ = 0;
    std::unordered_map<std::int32_t, std::string> libraries_;
    // Member lists by the id of the object whose record brought them. They are shared pointers, so
    // all objects that reuse a list point at one layout.
    std::unordered_map<std::int32_t, LayoutPtr> layouts_;
    std::unordered_map<std::int32_t, RawObject> objects_;
    std::unordered_map<std::int32_t, Resolved> done_;
    std::unordered_set<std::int32_t> inProgress_;
};

}  // namespace

// Stores the bit pattern and not a rounded or converted number, so -0.0 keeps its sign. The upper
// 32 bits are zero.
Primitive Primitive::Single(float value) {
    return {PrimitiveType::Single, std::bit_cast<std::uint32_t>(value)};
}
Primitive Primitive::Double(double value) {
    return {PrimitiveType::Double, std::bit_cast<std::uint64_t>(value)};
}

// Clears the bits above the width, so that equal values have equal bits; for Int32 the mask is
// 0xFFFFFFFF. Width 8 skips the mask, because a shift by 64 is undefined. A Boolean byte of 2
// becomes 1, and a type of width 0 is left with no bits.
Primitive Primitive::FromBits(PrimitiveType type, std::uint64_t bits) {
    const std::size_t width = PrimitiveWidth(type);
    if (width < 8) bits &= (std::uint64_t{1} << (8 * width)) - 1;
    if (type == PrimitiveType::Boolean) bits = bits != 0 ? 1 : 0;
    return {type, bits};
}

std::optional<bool> Primitive::AsBoolean() const {
    if (type_ != PrimitiveType::Boolean) return std::nullopt;
    return bits_ != 0;
}

// Does not convert: an Int16 or UInt32 gives nullopt, not its number. The bits 0xFFFFFFFF give -1.
std::optional<std::int32_t> Primitive::AsInt32() const {
    if (type_ != PrimitiveType::Int32) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits_));
}

std::optional<std::int64_t> Primitive::AsInt64() const {
    if (type_ != PrimitiveType::Int64) return std::nullopt;
    return static_cast<std::int64_t>(bits_);
}

// Takes two types, since widening a Single to double loses nothing. Integers give nullopt.
std::optional<double> Primitive::AsDouble() const {
    if (type_ == PrimitiveType::Double) return std::bit_cast<double>(bits_);
    if (type_ == PrimitiveType::Single) return std::bit_cast<float>(static_cast<std::uint32_t>(bits_));
    return std::nullopt;
}

// The bytes a value takes in the stream, at most 8 because Primitive holds its bits in 64. A type
// given a width here becomes both writable and readable, as IsSupportedPrimitive rests on this
// table; 0 means refused.
std::size_t PrimitiveWidth(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        default: return 0;
    }
}

// With a repeated name the first member wins; npos means that there is none.
std::size_t ClassLayout::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return i;
    }
    return npos;
}

// Splits the pairs into two parallel lists, whose order is also the order an object's values must
// have. An empty `library` stands for the core library and makes WriteClass choose the system
// class record.
LayoutPtr MakeLayout(std::string className, std::string library,
                     std::vector<std::pair<std::string, MemberType>> members) {
    auto layout = std::make_shared<ClassLayout>();
    layout->className = std::move(className);
    layout->library = std::move(library);
    layout->names.reserve(members.size());
    layout->types.reserve(members.size());
    for (auto& [name, type] : members) {
        layout->names.push_back(std::move(name));
        layout->types.push_back(std::move(type));
    }
    return layout;
}

// Null covers three cases: no layout, an unknown name, and an object with fewer values than
// members. The comparison relies on npos being no valid index. The pointer leads into `values` and
// is good only as long as the object lives and that vector is unchanged.
const Value* ClassObject::Find(std::string_view name) const {
    const std::size_t index = layout ? layout->IndexOf(name) : ClassLayout::npos;
    return index < values.size() ? &values[index] : nullptr;
}

// Does not compare `values` with the layout; a wrong count comes out as an error in WriteStream.
// `valueType` decides whether a slot holding the object gets it in place or as a reference.
ClassPtr NewObject(LayoutPtr layout, std::vector<Value> values, bool valueType) {
    auto object = std::make_shared<ClassObject>();
    object->layout = std::move(layout);
    object->valueType = valueType;
    object->values = std::move(values);
    return object;
}

Result<std::string> WriteStream(const ClassPtr& root) {
    return StreamWriter{}.Write(root);
}

// Gives a class one spelling whatever libraries and versions its generic arguments name. A name
// that cannot be parsed comes back unchanged and is compared as it stands.
std::string NormalizeClassName(std::string_view className) {
    std::string out;
    out.reserve(className.size());
    std::size_t i = 0;
    if (!CopyTypeName(className, i, false, 0, out)) return std::string(className);
    return out;
}

// Stored in the same form that Allows looks up, so the two must go on normalizing alike. Returns
// the list itself so that calls can be chained.
ClassAllowList& ClassAllowList::Allow(std::string_view className) {
    names_.insert(NormalizeClassName(className));
    return *this;
}

// A generic class is allowed for the arguments it was entered with: a list of Int32 does not let
// in a list of String.
bool ClassAllowList::Allows(std::string_view className) const {
    return names_.contains(NormalizeClassName(className));
}

// The reader refers to the arguments only while this call runs; the result holds copies of the
// texts and names, so `bytes` may go afterwards.
Result<ClassPtr> ReadStream(std::string_view bytes, const ClassAllowList& allowed, const ReadLimits& limits) {
    return StreamReader(bytes, allowed, limits).Read();
}

}  // namespace grell::nrbf
