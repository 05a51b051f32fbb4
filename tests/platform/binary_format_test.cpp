/*
 * Checks the binary object format from both sides: WriteStream turns an object graph into bytes,
 * and ReadStream turns bytes back into a graph, admitting only classes on the caller's allow list.
 * Expected and malformed streams are built with the Bytes helper, so they do not depend on the
 * writer under test. Graphs for writing come from Object, MakeDictionary and MakeInt32List. The
 * refusal tests feed streams with one flaw or an excessive shape and look for the reason in the
 * error, often with a byte offset, so a change to a helper's layout shifts those offsets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/base/base64.h"
#include "platform/storage/binary_collections.h"
#include "platform/storage/binary_format.h"

namespace grell::nrbf {
namespace {

// Streams put together byte by byte, following the published record layouts.
class Bytes {
public:
    Bytes& Byte(int value) {
        bytes_ += static_cast<char>(value);
        return *this;
    }
    Bytes& Int(std::int32_t value) {
        // Lowest byte first: 300 is 0x12C and becomes 2C 01 00 00. The cast to unsigned makes the
        // shift well defined for negative ids, so -1 becomes four FF bytes.
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint32_t>(value) >> (8 * i) & 0xFF);
        return *this;
    }
    // A length-prefixed text of fewer than 128 bytes: one length byte.
    Bytes& Short(std::string_view text) {
        // From 128 on, a length needs a second byte, so longer names are written with explicit
        // length bytes followed by Raw.
        EXPECT_LT(text.size(), 128u);
        Byte(static_cast<int>(text.size()));
        bytes_ += text;
        return *this;
    }
    // Adds no length of its own; the caller has to write the matching length bytes first, or pass
    // complete records.
    Bytes& Raw(std::string_view raw) {
        bytes_ += raw;
        return *this;
    }
    // After the type byte come the root object's id, a -1, and the major and minor version. That
    // makes 17 bytes, so the first record after the header stands at byte 17, an offset several
    // expected errors name.
    Bytes& Header(std::int32_t root = 1) { return Byte(0x00).Int(root).Int(-1).Int(1).Int(0); }
    // A class record refers to its library by this id, and the library record has to come earlier
    // in the stream.
    Bytes& Library(std::int32_t id, std::string_view name) { return Byte(0x0C).Int(id).Short(name); }
    Bytes& End() { return Byte(0x0B); }
    // The reference points into this object. On a temporary chain the text must be copied within
    // the same expression, as the returns and initializers below do.
    const std::string& str() const { return bytes_; }

private:
    std::string bytes_;
};

// Its length goes into the hand-written length bytes of HandWrittenIntDictionary; changing this
// text means recomputing them.
constexpr std::string_view kInt32 =
    "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

std::string IntIntDictionaryName() {
    return "System.Collections.Generic.Dictionary`2[[" + std::string(kInt32) + "],[" + std::string(kInt32) + "]]";
}
std::string IntComparerName() {
    return "System.Collections.Generic.GenericEqualityComparer`1[[" + std::string(kInt32) + "]]";
}
std::string IntIntPairName() {
    return "System.Collections.Generic.KeyValuePair`2[[" + std::string(kInt32) + "],[" + std::string(kInt32) + "]]";
}

// The runtime's form of a Dictionary<int, int> holding 7 -> 1 and then 3 -> 2, written out from
// the record layouts by hand.
std::string HandWrittenIntDictionary() {
    // The three long names take two length bytes each (7 bits per byte, low group first).
    EXPECT_EQ(IntIntDictionaryName().size(), 224u);  // 0xE0 0x01
    // 145 is 128 + 17: the low seven bits, 0x11, carry the continuation bit and become 0x91, and
    // the remaining 1 is the second byte. These checks point at the length bytes when a name
    // changes, before the whole-stream comparison fails with no such hint.
    EXPECT_EQ(IntComparerName().size(), 145u);       // 0x91 0x01
    EXPECT_EQ(IntIntPairName().size(), 226u);        // 0xE2 0x01
    EXPECT_EQ(IntIntPairName().size() + 2, 228u);    // the array's type name: 0xE4 0x01
    // clang-format off
    return Bytes()
        .Header()
        // Object 1: the dictionary, a system class with four typed members.
        .Byte(0x04).Int(1).Byte(0xE0).Byte(0x01).Raw(IntIntDictionaryName()).Int(4)
        .Short("Version").Short("Comparer").Short("HashSize").Short("KeyValuePairs")
        .Byte(0).Byte(3).Byte(0).Byte(3)  // primitive, system class, primitive, system class
        .Byte(8).Byte(0x91).Byte(0x01).Raw(IntComparerName()).Byte(8).Byte(0xE4).Byte(0x01).Raw(IntIntPairName() + "[]")
        .Int(2)             // Version: two entries added
        .Byte(0x09).Int(2)  // Comparer: reference to object 2
        .Int(3)             // HashSize: the first bucket count
        .Byte(0x09).Int(3)  // KeyValuePairs: reference to object 3
        // Object 2: the comparer, no members.
        .Byte(0x04).Int(2).Byte(0x91).Byte(0x01).Raw(IntComparerName()).Int(0)
        // Object 3: one-dimensional array of 2 key-value structs.
        .Byte(0x07).Int(3).Byte(0).Int(1).Int(2).Byte(3).Byte(0xE2).Byte(0x01).Raw(IntIntPairName())
        // Its elements are structs, written in place with negative ids; the second reuses the
        // first's member list.
        .Byte(0x04).Int(-4).Byte(0xE2).Byte(0x01).Raw(IntIntPairName()).Int(2).Short("key").Short("value")
        .Byte(0).Byte(0).Byte(8).Byte(8).Int(7).Int(1)
        .Byte(0x01).Int(-5).Int(-4).Int(3).Int(2)
        .End()
        .str();
    // clang-format on
}

// An object of a class of its own, its members listed with their values.
struct Field {
    std::string name;
    // Declared apart from the value, so a test can pair a type with a value that does not fit it.
    MemberType type;
    Value value;
};
// The description Object turns into a graph node. With valueType set, the node is a struct rather
// than a shared object.
struct Spec {
    std::string className;
    std::string library;
    bool valueType;
    std::vector<Field> fields;
};
// Splits the fields into two parallel lists: member i of the layout describes value i, so both
// must grow together. Types are not compared with values here, which lets a mismatch reach
// WriteStream. The spec is taken by value so that its values can be moved out.
ClassPtr Object(Spec spec) {
    std::vector<std::pair<std::string, MemberType>> members;
    std::vector<Value> values;
    for (Field& field : spec.fields) {
        members.emplace_back(field.name, field.type);
        values.push_back(std::move(field.value));
    }
    return NewObject(MakeLayout(spec.className, spec.library, std::move(members)), std::move(values), spec.valueType);
}

// The dictionary stream also names a comparer class and a key-value pair class; this one call has
// to admit those as well for the read to succeed.
ClassAllowList IntDictionaryClasses() {
    ClassAllowList allowed;
    AllowDictionary(allowed, Int32Type(), Int32Type());
    return allowed;
}

// The comparison covers the whole stream, so ids, record order, the entry count in Version and the
// bucket count in HashSize all have to agree, not just the entries. Key 7 goes in before key 3 to
// show that entries are written in insertion order, not sorted.
TEST(BinaryFormatTest, WritesADictionaryOfIntsExactlyAsTheRuntimeDoes) {
    const ClassPtr dictionary =
        MakeDictionary(Int32Type(), Int32Type(),
                       {{Primitive::Int32(7), Primitive::Int32(1)}, {Primitive::Int32(3), Primitive::Int32(2)}});
    auto bytes = WriteStream(dictionary);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(bytes.value(), HandWrittenIntDictionary());
}

TEST(BinaryFormatTest, ReadsTheRuntimesDictionaryBackInOrder) {
    auto root = ReadStream(HandWrittenIntDictionary(), IntDictionaryClasses());
    ASSERT_TRUE(root) << root.error();
    auto entries = ReadDictionary(root.value(), Int32Type(), Int32Type());
    ASSERT_TRUE(entries) << entries.error();
    ASSERT_EQ(entries.value().size(), 2u);
    // Entries are checked by index, so a reader that sorted by key would put 3 here and fail.
    EXPECT_EQ(ReadInt32(entries.value()[0].first).value(), 7);
    EXPECT_EQ(ReadInt32(entries.value()[0].second).value(), 1);
    EXPECT_EQ(ReadInt32(entries.value()[1].first).value(), 3);
    EXPECT_EQ(ReadInt32(entries.value()[1].second).value(), 2);
}

// A record "Item" of the library "Game" with an int and a text, as the cases below vary it.
Bytes ItemStart(std::string_view className = "Item") {
    Bytes bytes;
    // clang-format off
    bytes.Header()
        .Library(2, "Game")
        .Byte(0x05).Int(1).Short(className).Int(2).Short("count").Short("name")
        .Byte(0).Byte(1).Byte(8)
        .Int(2)   // library
        .Int(5);  // count
    // clang-format on
    return bytes;
}

// Only the class needs an entry: the good stream built from ItemStart also holds an int and a
// text, and reads with this list.
ClassAllowList ItemClasses() {
    ClassAllowList allowed;
    allowed.Allow("Item");
    return allowed;
}

TEST(BinaryFormatTest, ReadsTheFormsOtherWritersUse) {
    // Texts shared by reference, a library record between member values, a reference to an object
    // written later, reused member lists, and runs of nulls in a text array.
    // clang-format off
    const std::string stream = Bytes()
        .Header()
        .Library(2, "Game")
        .Byte(0x05).Int(1).Short("Pair").Int(4).Short("a").Short("b").Short("inner").Short("names")
        .Byte(1).Byte(1).Byte(4).Byte(6).Short("Pair").Int(2).Int(2)
        .Byte(0x06).Int(3).Short("shared")  // a: a text
        .Byte(0x09).Int(3)                  // b: the same text again
        .Library(4, "Other")                // a library record may stand before any value
        .Byte(0x09).Int(5)                  // inner: an object written further on
        .Byte(0x09).Int(6)                  // names: an array written further on
        .Byte(0x01).Int(5).Int(1)           // object 5 reuses the members of object 1
        .Byte(0x06).Int(7).Short("x").Byte(0x0A).Byte(0x0A).Byte(0x0A)
        .Byte(0x11).Int(6).Int(300).Byte(0x06).Int(8).Short("first").Byte(0x0D).Byte(2)
        .Byte(0x0E).Int(296).Byte(0x09).Int(3)
        .End()
        .str();
    // clang-format on
    ClassAllowList allowed;
    // One entry covers both objects, since object 5 takes its class from object 1. The libraries
    // "Game" and "Other" are not listed.
    allowed.Allow("Pair");
    auto root = ReadStream(stream, allowed);
    ASSERT_TRUE(root) << root.error();
    const ClassObject& pair = *root.value();
    EXPECT_EQ(pair.library(), "Game");
    EXPECT_EQ(ReadString(*pair.Find("a")).value(), "shared");
    EXPECT_EQ(ReadString(*pair.Find("b")).value(), "shared");
    // std::get throws when the value holds another kind, so this also checks that the forward
    // reference was resolved to an object.
    const auto& inner = std::get<ClassPtr>(*pair.Find("inner"));
    EXPECT_EQ(inner->className(), "Pair");
    EXPECT_EQ(ReadString(*inner->Find("a")).value(), "x");
    EXPECT_TRUE(std::holds_alternative<Null>(*inner->Find("inner")));
    const auto& names = std::get<ArrayPtr>(*pair.Find("names"));
    // The 300 elements add up from four pieces: "first" at index 0, a run of 2 nulls at 1 and 2, a
    // run of 296 at 3 to 298, and a reference to text 3 at 299. The checks sit on the edges of the
    // runs, where a miscount would show.
    ASSERT_EQ(names->elements.size(), 300u);
    EXPECT_EQ(ReadString(names->elements[0]).value(), "first");
    EXPECT_TRUE(std::holds_alternative<Null>(names->elements[1]));
    EXPECT_TRUE(std::holds_alternative<Null>(names->elements[298]));
    EXPECT_EQ(ReadString(names->elements[299]).value(), "shared");
}

TEST(BinaryFormatTest, GraphsOfEveryKindRoundTrip) {
    // Reached from two places, the "objects" array and the "again" member, to see whether sharing
    // survives the round trip.
    auto shared = Object(Spec{"Leaf", "Game", false, {}});
    auto point = Object(Spec{"Point",
                             "Game",
                             true,
                             {{"x", MemberType::Primitive(PrimitiveType::Single), Primitive::Single(1.5f)},
                              {"y", MemberType::Primitive(PrimitiveType::Double), Primitive::Double(-2.25)}}});
    auto texts = std::make_shared<ArrayObject>(ArrayObject{MemberType::String(), {}});
    texts->elements = {std::string("a"), Null{}, Null{}, std::string("b")};
    // A run of 300 nulls does not fit a one-byte count, unlike the run of two between "a" and "b",
    // so both sizes of run pass through the writer and the reader.
    texts->elements.insert(texts->elements.end(), 300, Null{});
    auto objects = std::make_shared<ArrayObject>(ArrayObject{MemberType::Object(), {}});
    // An object array may mix kinds, so each element has to carry its own type: here a number, a
    // text, an object and a null.
    objects->elements = {Primitive::Int64(-9), std::string("c"), shared, Null{}};
    // The narrow numbers use their top bit, where a wrong sign extension would change them: 200 as
    // a byte, and 0x8001, which is -32767 as a signed 16-bit number.
    auto root = Object(
        Spec{"Root",
             "Game",
             false,
             {{"flag", MemberType::Primitive(PrimitiveType::Boolean), Primitive::Boolean(true)},
              {"byte", MemberType::Primitive(PrimitiveType::Byte), Primitive::FromBits(PrimitiveType::Byte, 200)},
              {"short", MemberType::Primitive(PrimitiveType::Int16), Primitive::FromBits(PrimitiveType::Int16, 0x8001)},
              {"when", MemberType::Primitive(PrimitiveType::DateTime),
               Primitive::FromBits(PrimitiveType::DateTime, 0x48D5F2E6F0C58000ull)},
              {"point", MemberType::Class("Point", "Game"), point},
              {"texts", MemberType::StringArray(), texts},
              {"objects", MemberType::ObjectArray(), objects},
              {"again", MemberType::Class("Leaf", "Game"), shared},
              {"numbers", MemberType::SystemClass("System.Collections.Generic.List`1[[System.Int32]]"),
               MakeInt32List({4, -1, 2147483647})}}});

    auto bytes = WriteStream(root);
    ASSERT_TRUE(bytes) << bytes.error();
    ClassAllowList allowed;
    // Every class in the graph has to be listed before reading, including those found only inside
    // members or arrays. The list of ints gets its entry from AllowList.
    allowed.Allow("Root").Allow("Point").Allow("Leaf");
    AllowList(allowed, Int32Type());
    auto read = ReadStream(bytes.value(), allowed);
    ASSERT_TRUE(read) << read.error();
    const ClassObject& r = *read.value();
    ASSERT_EQ(r.values.size(), root->values.size());
    // The first four members are primitives and compare by value. The later ones hold pointers to
    // newly read objects, so they are compared by content below.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(r.values[i], root->values[i]) << r.layout->names[i];
    const auto& p = std::get<ClassPtr>(*r.Find("point"));
    EXPECT_TRUE(p->valueType);
    EXPECT_EQ(p->values[0], point->values[0]);
    EXPECT_EQ(p->values[1], point->values[1]);
    EXPECT_EQ(std::get<ArrayPtr>(*r.Find("texts"))->elements, texts->elements);
    const auto& o = std::get<ArrayPtr>(*r.Find("objects"))->elements;
    ASSERT_EQ(o.size(), 4u);
    EXPECT_EQ(o[0], objects->elements[0]);
    EXPECT_EQ(o[1], objects->elements[1]);
    // One object reached twice is one object after reading.
    EXPECT_EQ(std::get<ClassPtr>(o[2]), std::get<ClassPtr>(*r.Find("again")));
    EXPECT_FALSE(std::get<ClassPtr>(o[2])->valueType);
    EXPECT_EQ(ReadInt32List(*r.Find("numbers")).value(), (std::vector<std::int32_t>{4, -1, 2147483647}));
}

// The writer has to notice that a declared Int32 holds a text, since the stream would otherwise
// promise four bytes of number and deliver something else. A null root is refused with an error as
// well.
TEST(BinaryFormatTest, RefusesAnInconsistentGraph) {
    auto root = Object(
        Spec{"Root", "Game", false, {{"count", MemberType::Primitive(PrimitiveType::Int32), std::string("five")}}});
    auto bytes = WriteStream(root);
    ASSERT_FALSE(bytes);
    EXPECT_NE(bytes.error().find("member 'count' of class 'Root' is declared Int32"), std::string::npos)
        << bytes.error();
    EXPECT_FALSE(WriteStream(nullptr));
}

// The bytes are owned, because most cases build them from temporaries. The name and the error are
// views of literals, which outlive the array.
struct BadStream {
    // Printed on failure to tell which case went wrong.
    std::string_view name;
    std::string bytes;
    // A part of the expected message, not all of it.
    std::string_view error;
};

// Many cases start from ItemStart, whose next record stands at byte 63; a text record there has
// its length at byte 68, after the type byte and a four-byte id. The largest text length, FF FF FF
// FF 07, gives 2147483647 in groups of seven bits, while 7F as the fifth byte no longer fits 32
// bits. Lengths this large have to be refused by comparing them with the bytes left or a fixed
// limit.
TEST(BinaryFormatTest, RefusesBadStreamsWithTheirReason) {
    // The intact stream of 71 bytes from which the cut cases are taken. Its first 36 bytes lack
    // the final letter of "Item", which fills bytes 33 to 36. Dropping 6 bytes leaves the text
    // record's type byte and one byte of its id, and dropping 1 removes just the end record.
    const std::string good = ItemStart().Byte(0x06).Int(3).Short("x").End().str();
    // Shows that the base stream is accepted, so the refusals below come from the change each case
    // makes. The second read runs only if the first one fails.
    ASSERT_TRUE(ReadStream(good, ItemClasses())) << ReadStream(good, ItemClasses()).error();

    // clang-format off
    const BadStream cases[] = {
        {"empty", "", "stream header at byte 0 runs past the end of the stream"},
        {"no header", Bytes().End().str(), "does not start with a header"},
        {"other version", Bytes().Byte(0).Int(1).Int(-1).Int(2).Int(0).End().str(), "format version 2.0"},
        {"cut in a class name", good.substr(0, 36), "class name at byte 32 is 4 bytes long, past the end"},
        {"cut in a value", good.substr(0, good.size() - 6), "text record at byte"},
        {"no end record", good.substr(0, good.size() - 1), "the stream ends before its end record"},
        {"bytes after the end", good + "x", "1 bytes follow the end record"},
        {"class not accepted", ItemStart("System.IO.FileInfo").Byte(0x0A).End().str(),
         "names the class 'System.IO.FileInfo', which is not accepted here"},
        {"unknown record type", Bytes().Header().Byte(0x63).str(), "unknown record type 99 at byte 17"},
        {"misplaced record", Bytes().Header().Byte(0x09).Int(1).End().str(),
         "record type 9 at byte 17 is out of place"},
        {"remote call", Bytes().Header().Byte(0x15).str(), "a remote call"},
        {"reference to a missing object", ItemStart().Byte(0x09).Int(42).End().str(),
         "a reference names object 42, which the stream lacks"},
        {"missing root", Bytes().Header(7).Library(2, "Game").End().str(), "the root object 7 is missing"},
        {"huge text length", ItemStart().Byte(0x06).Int(3).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x07).str(),
         "text at byte 68 is 2147483647 bytes long, past the end of the stream"},
        {"bad text length", ItemStart().Byte(0x06).Int(3).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x7F).str(),
         "text at byte 68 has a bad length"},
        {"huge member count", Bytes().Header().Byte(0x04).Int(1).Short("Item").Int(0x7FFFFFFF).str(),
         "member count at byte 27 is 2147483647, more than the 1024 accepted"},
        {"huge array", Bytes().Header().Byte(0x0F).Int(1).Int(1000000).Byte(8).Int(5).End().str(),
         "array 1 of 1000000 values runs past the end"},
        {"endless array", Bytes().Header().Byte(0x10).Int(1).Int(0x7FFFFFFF).str(), "more than the 1048576 accepted"},
        {"negative array length", Bytes().Header().Byte(0x11).Int(1).Int(-1).str(),
         "array length at byte 22 is negative"},
        {"null run past the array", Bytes().Header().Byte(0x11).Int(1).Int(2).Byte(0x0D).Byte(5).End().str(),
         "a run of 5 nulls overflows array 1 of length 2"},
        {"null run in a member", ItemStart().Byte(0x0D).Byte(2).End().str(),
         "a run of nulls at byte 63 stands outside"},
        {"object id twice", ItemStart().Byte(0x06).Int(1).Short("x").End().str(),
         "object id 1 at byte 63 is used twice"},
        {"unknown library", Bytes().Header().Byte(0x05).Int(1).Short("Item").Int(0).Int(9).End().str(),
         "library id 9 has no library record before it"},
        {"member list of a missing object", Bytes().Header().Byte(0x01).Int(1).Int(9).End().str(),
         "reuses the members of object 9"},
        {"members without types", Bytes().Header().Byte(0x03).Int(1).str(), "lacks member types"},
        {"unsupported primitive",
         Bytes().Header().Library(2, "Game").Byte(0x05).Int(1).Short("Item").Int(1).Short("d").Byte(0).Byte(5).str(),
         "primitive type 5 (Decimal), which is not accepted"},
        {"text where an object belongs",
         Bytes().Header().Library(2, "Game").Byte(0x05).Int(1).Short("Item").Int(1).Short("o").Byte(4).Short("Item")
             .Int(2).Int(2).Byte(0x06).Int(3).Short("x").End().str(),
         "member 'o' of class 'Item' holds a value of the wrong kind"},
        {"object containing itself",
         Bytes().Header().Library(2, "Game").Byte(0x05).Int(1).Short("Item").Int(1).Short("o").Byte(2).Int(2)
             .Byte(0x09).Int(1).End().str(),
         "object 1 contains itself"},
    };
    // clang-format on
    for (const BadStream& bad : cases) {
        auto read = ReadStream(bad.bytes, ItemClasses());
        ASSERT_FALSE(read) << bad.name;
        // Finding the specific reason matters: a stream refused for some other flaw would not show
        // that the intended check works.
        EXPECT_NE(read.error().find(bad.error), std::string::npos) << bad.name << ": " << read.error();
    }
}

TEST(BinaryFormatTest, RefusesNestingBeyondTheLimit) {
    // Value-type objects inside each other, and reference chains, 100 deep.
    auto start = [] {
        // Ends right where the value of "o" belongs. Both streams continue from there and reuse
        // the member list of object 1.
        Bytes bytes;
        // clang-format off
        bytes.Header().Library(2, "Game")
            .Byte(0x05).Int(1).Short("Item").Int(1).Short("o").Byte(4).Short("Item").Int(2).Int(2);
        // clang-format on
        return bytes;
    };
    Bytes nested = start();
    // Each struct stands in place as the "o" of the one before it, with ids from -2 down to -101.
    // Reading them nests 100 levels below the root before the null that ends the innermost.
    for (int i = 0; i < 100; ++i) nested.Byte(0x01).Int(-2 - i).Int(1);
    nested.Byte(0x0A).End();
    Bytes chain = start();
    chain.Byte(0x09).Int(3);
    // Object i points to object i + 1, which comes later in the stream. The records lie side by
    // side, so the depth appears only once references are followed from 3 to 103; a limit on
    // nested records alone would miss it.
    for (int i = 3; i < 103; ++i) chain.Byte(0x01).Int(i).Int(1).Byte(0x09).Int(i + 1);
    chain.Byte(0x01).Int(103).Int(1).Byte(0x0A).End();

    for (const Bytes* stream : {&nested, &chain}) {
        auto read = ReadStream(stream->str(), ItemClasses());
        ASSERT_FALSE(read);
        EXPECT_NE(read.error().find("nested deeper than 64"), std::string::npos) << read.error();
    }
}

TEST(BinaryFormatTest, RefusesSharedObjectsThatUnfoldBeyondTheLimits) {
    // A root whose one member is an array of many references to one large array or one long text:
    // small as a stream, huge for anything that walks or copies it.
    auto shared = [](int references, const std::string& target) {
        // The target must be a complete record with id 4, because each element of array 3 refers
        // to that id. The root names array 3 before it is written.
        Bytes bytes;
        // clang-format off
        bytes.Header().Library(2, "Game")
            .Byte(0x05).Int(1).Short("Item").Int(1).Short("o").Byte(2).Int(2)
            .Byte(0x09).Int(3)
            .Raw(target)
            .Byte(0x10).Int(3).Int(references);
        // clang-format on
        for (int i = 0; i < references; ++i) bytes.Byte(0x09).Int(4);
        return bytes.End().str();
    };
    Bytes numbers;
    // Array 4 holds 2000 ints in about 8 KB. With 2000 references of 5 bytes each the stream stays
    // near 18 KB, yet unfolds to 4,000,000 values, above the limit of 2,097,152.
    numbers.Byte(0x0F).Int(4).Int(2000).Byte(8);
    for (int i = 0; i < 2000; ++i) numbers.Int(i);
    Bytes text;
    // The length bytes 80 80 08 mean 8 shifted left by 14, or 131072. Referred to 200 times, the
    // text unfolds to 26,214,400 bytes against a limit of 16,777,216; 128 references would reach
    // the limit exactly.
    text.Byte(0x06).Int(4).Byte(0x80).Byte(0x80).Byte(0x08).Raw(std::string(131072, 'x'));  // 2^17 bytes

    const std::pair<std::string, std::string_view> cases[] = {
        {shared(2000, numbers.str()), "the stream's objects unfold into more than 2097152 values"},
        {shared(200, text.str()), "the stream's texts unfold into more than 16777216 bytes"},
    };
    for (const auto& [stream, error] : cases) {
        auto read = ReadStream(stream, ItemClasses());
        ASSERT_FALSE(read);
        // Unlike the other refusal tests, this one compares the whole message.
        EXPECT_EQ(read.error(), error);
    }
    // The same shapes within the limits read.
    EXPECT_TRUE(ReadStream(shared(20, numbers.str()), ItemClasses()));
}

// Within each bracketed argument everything after the type name goes, at every level of nesting,
// while the commas between arguments and a trailing "[]" stay. A name without brackets, or one
// whose brackets never close, comes back unchanged.
TEST(BinaryFormatTest, ComparesClassNamesWithoutTheLibrariesOfGenericArguments) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Achievement", "Achievement"},
        {"System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=2.0.0.0, Culture=neutral, "
         "PublicKeyToken=b77a5c561934e089]]",
         "System.Collections.Generic.List`1[[System.Int32]]"},
        {"System.Collections.Generic.Dictionary`2[[Kind+Type, Game, Version=0.0.0.0],[System.Collections.Generic."
         "Dictionary`2[[System.Int32, mscorlib],[Item, Game]], mscorlib, Version=4.0.0.0]]",
         "System.Collections.Generic.Dictionary`2[[Kind+Type],[System.Collections.Generic.Dictionary`2[[System.Int32],"
         "[Item]]]]"},
        {"System.Collections.Generic.KeyValuePair`2[[A, L],[B, L]][]",
         "System.Collections.Generic.KeyValuePair`2[[A],[B]][]"},
        {"List`1[[System.Int32", "List`1[[System.Int32"},
    };
    for (const auto& [name, normalized] : cases) EXPECT_EQ(NormalizeClassName(name), normalized) << name;
}

}  // namespace
}  // namespace grell::nrbf
