/*
 * Checks JSON parsing and writing, the binary document form, the typed getters, and the Result and
 * Status values that carry errors. The library's own Json::parse serves as the reference:
 * ParseJson has to give the same document, the same written text and the same error message.
 * Inputs are short literals plus content files found under GRELL_CONTENT_DIR, which the build has
 * to define. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/json.h"

namespace grell {
namespace {

TEST(JsonTest, ParseErrorsAreValuesNotThrows) {
    // Several texts guard against white space being dropped between tokens: without it "[1 2]"
    // would read as [12] and "[tr ue]" as [true]. In the last one the escaped quote leaves the
    // string open to the end.
    for (const char* text : {"{\"a\":", "", "nul", "[1,]", "{'a':1}", "{\"a\":1} trailing", "\"\xff\xfe\"", "[1 2]",
                             "1 2", "{\"a\" \"b\"}", "[tr ue]", "[- 1]", " ", "[\"x\" \n\t ]  x", "{\"a\":\"b\\\"}"}) {
        const Result<Json> parsed = ParseJson(text);
        EXPECT_FALSE(parsed.ok()) << text;
        EXPECT_FALSE(parsed.error().empty()) << text;
        // A failed parse holds no value, so the fallback 7 comes back.
        EXPECT_EQ(parsed.value_or(Json(7)), Json(7));
    }
    // Hostile nesting is refused instead of being walked recursively later.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(ParseJson(deep).ok());
    // The limit is inclusive: exactly kMaxJsonDepth nested arrays still parse.
    const std::string fine = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseJson(fine).ok());
}

// The document is the library's own parse of the text, member order and repeated keys included
// (the first place, the last value), for small and large objects and the committed content.
TEST(JsonTest, ParsesAsTheLibraryDoes) {
    std::string wide = "{";
    // Forty members share thirty names, so k0 to k9 come twice: k0 keeps its first place but ends
    // with the list that starts with 30. The k3 added after the loop is its third value, and it
    // also follows the loop's last comma.
    for (int i = 0; i < 40; ++i)
        wide += "\"k" + std::to_string(i % 30) + "\":[" + std::to_string(i) + ",{\"x\":-1.5e3}],";
    wide += "\"k3\":{\"last\":true}}";
    // The second text holds the largest unsigned and the smallest signed 64-bit integers, which
    // would lose digits if they were read as doubles.
    std::vector<std::string> texts = {
        R"({"a":1,"b":{"c":[1,2,{"d":null}],"e":"\u00e9\n"},"a":2,"f":[],"g":{}})",
        R"([18446744073709551615,-9223372036854775808,1.0,1e-7,0,-0,"x",true,false,null])",
        R"({"dup":{"x":1},"y":2,"dup":[3]})",
        "\"plain\"",
        "42",
        // Laid out: white space inside strings stays, escaped quotes do not end them.
        " {\n \"a b\" : [ 1 , \"x \\\" , y\" ,\t{ } ] ,\r\n \"c\":\" \\\\\" , \"d\" : null }\n",
        "\t[ -1.5 , true , false ]  ",
        wide,
    };
    for (const char* asset :
         {"/resources/dataContainer.asset.json", "/resources/charactersData.asset.json", "/scenes/Menu.scene.json"}) {
        std::ifstream in(std::string(GRELL_CONTENT_DIR) + asset, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty text, so this stops here with the asset's
        // name instead of at a parse error later.
        ASSERT_FALSE(texts.back().empty()) << asset;
    }
    for (const std::string& text : texts) {
        const Result<Json> parsed = ParseJson(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error();
        const Json expected = Json::parse(text);
        EXPECT_EQ(parsed.value(), expected) << text.substr(0, 80);
        // The library's == takes 1 and 1.0 as equal, so the written texts are compared too: they
        // show a number that changed its type.
        EXPECT_EQ(WriteJson(parsed.value()), WriteJson(expected)) << text.substr(0, 80);
    }
    // A refused parse says what the library says, at the place in the text as given.
    for (const char* text : {"[1,]", "{\n  \"a\": 1,\n  \"b\": [1 2]\n}", "[\n  1,\n  ]"}) {
        // The library throws where ParseJson returns an error, so its message is taken from the
        // exception. Texts laid out over several lines make the line and column in the message
        // count. If the library accepted one of them, the case would fail instead of passing
        // unchecked.
        try {
            const Json refused = Json::parse(text);
            (void)refused;
            ADD_FAILURE() << text;
        } catch (const Json::exception& e) {
            EXPECT_EQ(ParseJson(text).error(), e.what());
        }
    }
}

// The binary form reads back as the document its text parses to, types and member order kept, and
// is refused once its text changes or the form itself is damaged.
TEST(JsonTest, ABinaryDocumentReadsAsItsTextAndRefusesAnyOther) {
    // 1 and 1.0 have to keep their types, and 0.1 and 1e300 would not survive being stored as
    // 32-bit floats.
    std::vector<std::string> texts = {
        R"({"a":1,"b":{"c":[1,2,{"d":null}],"e":"\u00e9\n"},"a":2,"f":[],"g":{},"h":0.1,"i":1.0,"j":-7})",
        R"([18446744073709551615,-9223372036854775808,1e-7,3.4028234663852886e38,1e300,"",true,false,null])",
        "\"plain\"",
    };
    for (const char* asset : {"/resources/dataContainer.asset.json", "/scenes/Menu.scene.json"}) {
        std::ifstream in(std::string(GRELL_CONTENT_DIR) + asset, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        ASSERT_FALSE(texts.back().empty()) << asset;
    }
    for (const std::string& text : texts) {
        const Json parsed = ParseJson(text).value();
        // Reading takes the source text beside the bytes, because the binary form is valid only
        // for the text it was made from.
        const Result<Json> read = ReadBinaryDocument(MakeBinaryDocument(text, parsed), text);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_TRUE(SameDocument(read.value(), parsed)) << text.substr(0, 80);
        EXPECT_EQ(WriteJson(read.value()), WriteJson(parsed)) << text.substr(0, 80);
    }
    // SameDocument has to be stricter than ==, or the loop above would prove little: it tells an
    // integer from a float and one member order from another.
    EXPECT_FALSE(SameDocument(Json::parse("[1]"), Json::parse("[1.0]")));
    EXPECT_FALSE(SameDocument(Json::parse(R"({"a":1,"b":2})"), Json::parse(R"({"b":2,"a":1})")));

    const std::string text = R"({"name":"Menu","objects":[{"name":"Root"}]})";
    const std::string binary = MakeBinaryDocument(text, ParseJson(text).value());
    std::string flipped = binary;
    // One bit changes and the length stays the same, so a size check alone would not notice the
    // damage.
    flipped[flipped.size() - 3] ^= 0x20;
    Json deep = Json::array();
    // The loop wraps an empty array kMaxJsonDepth + 1 times, which makes the document two levels
    // deeper than the limit.
    for (int i = 0; i <= kMaxJsonDepth; ++i) deep = Json::array({deep});
    // Each row gives the bytes, the text they are read against and the exact error. "Rook" is as
    // long as "Root", so comparing text lengths is not enough. Losing the last byte counts as
    // damage, while a 20-byte piece or a changed first byte is not recognised as the format at
    // all. The last row shows that the reader checks depth itself, even when the text matches.
    const struct {
        std::string binary, text, why;
    } refused[] = {
        {binary, R"({"name":"Menu","objects":[{"name":"Roots"}]})", "made from another text"},
        {binary, R"({"name":"Menu","objects":[{"name":"Rook"}]})", "made from another text"},
        {flipped, text, "damaged"},
        {binary.substr(0, binary.size() - 1), text, "damaged"},
        {binary + "x", text, "damaged"},
        {binary.substr(0, 20), text, "not a binary document"},
        {"", text, "not a binary document"},
        {"x" + binary.substr(1), text, "not a binary document"},
        {MakeBinaryDocument(text, deep), text, "nested deeper than 256 levels"},
    };
    for (const auto& [bytes, from, why] : refused) {
        const Result<Json> read = ReadBinaryDocument(bytes, from);
        ASSERT_FALSE(read.ok()) << why;
        EXPECT_EQ(read.error(), why);
    }
}

// The keys are not in alphabetical order, so a container that sorts them would write "a" first and
// fail here.
TEST(JsonTest, KeyOrderIsKeptThroughParseAndWrite) {
    const std::string text = R"({"posX":12.5,"posY":1.25,"posZ":-3,"rotX":0,"type":17,"a":{"z":1,"b":2}})";
    const Result<Json> parsed = ParseJson(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(WriteJson(parsed.value()), text);

    Json built = Json::object();
    built["zeta"] = 1;
    built["alpha"] = "x";
    EXPECT_EQ(WriteJson(built), R"({"zeta":1,"alpha":"x"})");
    // The second argument is the indent width; without it the output has no white space.
    EXPECT_EQ(WriteJson(built, 2), "{\n  \"zeta\": 1,\n  \"alpha\": \"x\"\n}");

    // Invalid UTF-8 put in by code is written with replacement characters, not thrown.
    Json bad = Json::object();
    // ParseJson refuses such bytes in a text, but a string set by code reaches the writer
    // unchecked. The byte 0xFF becomes EF BF BD, the UTF-8 form of U+FFFD.
    bad["name"] = std::string("a\xff");
    EXPECT_EQ(WriteJson(bad), "{\"name\":\"a\xEF\xBF\xBD\"}");
}

TEST(JsonTest, GettersTellNullFromMissingAndNeverThrowOnTypes) {
    const Json doc = ParseJson(R"({"n":null,"i":5,"big":3000000000,"f":1.5,"s":"7","b":true,"neg":-2})").value();

    // Find is what separates the two cases: a null member gives a pointer to a null value, a
    // missing one gives nullptr. The typed getters return nullopt for both.
    ASSERT_NE(Find(doc, "n"), nullptr);
    EXPECT_TRUE(Find(doc, "n")->is_null());
    EXPECT_EQ(Find(doc, "missing"), nullptr);
    EXPECT_EQ(Find(Json::array({1, 2}), "i"), nullptr);
    EXPECT_EQ(Find(Json("text"), "i"), nullptr);

    EXPECT_EQ(GetInt(doc, "i"), 5);
    EXPECT_EQ(GetInt(doc, "neg"), -2);
    EXPECT_EQ(GetInt(doc, "n"), std::nullopt);
    EXPECT_EQ(GetInt(doc, "missing"), std::nullopt);
    EXPECT_EQ(GetInt(doc, "f"), std::nullopt);    // not an integer
    EXPECT_EQ(GetInt(doc, "s"), std::nullopt);    // a string of digits is still a string
    // 3000000000 is above the int maximum of 2147483647, so it is refused rather than wrapped;
    // GetInt64 reads it.
    EXPECT_EQ(GetInt(doc, "big"), std::nullopt);  // beyond int
    EXPECT_EQ(GetInt64(doc, "big"), 3000000000LL);
    EXPECT_EQ(GetFloat(doc, "f"), 1.5f);
    // Conversion goes one way: an integer reads as a float, but 1.5 does not read as an int.
    EXPECT_EQ(GetFloat(doc, "i"), 5.0f);
    EXPECT_EQ(GetFloat(doc, "s"), std::nullopt);
    // 1e300 is past the float range of about 3.4e38 and gives nullopt, not infinity.
    EXPECT_EQ(GetFloat(ParseJson(R"({"x":1e300})").value(), "x"), std::nullopt);
    EXPECT_EQ(GetDouble(ParseJson(R"({"x":1e300})").value(), "x"), 1e300);
    EXPECT_EQ(GetString(doc, "s"), "7");
    EXPECT_EQ(GetString(doc, "i"), std::nullopt);
    EXPECT_EQ(GetBool(doc, "b"), true);
    EXPECT_EQ(GetBool(doc, "i"), std::nullopt);
    EXPECT_EQ(GetBool(Json::array(), "b"), std::nullopt);
}

TEST(JsonTest, ResultAndStatus) {
    Result<std::string> good(std::string("value"));
    EXPECT_TRUE(good);
    EXPECT_EQ(good.value(), "value");
    EXPECT_EQ(good.error(), "");
    // Error is a type of its own, so a Result<std::string> can tell a message from a value.
    Result<std::string> bad = Error{"no such key"};
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error(), "no such key");
    EXPECT_EQ(bad.value_or("fallback"), "fallback");

    // A Status made without an error means success.
    EXPECT_TRUE(Status{});
    const Status failed = Error{"disk full"};
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "disk full");
}

}  // namespace
}  // namespace grell
