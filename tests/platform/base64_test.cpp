/*
 * Checks Base64Encode and Base64Decode against each other and against fixed texts. Encoding
 * returns a plain string, while decoding returns a result that holds either the bytes or an error
 * text. The refusal cases look for the reason and position inside that error.
 */
#include <gtest/gtest.h>

#include "platform/base/base64.h"

namespace grell {
namespace {

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
    // The last pair encodes to both '+' and '/', the two symbols the letter cases never reach.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(Base64Encode(bytes), text);
        auto decoded = Base64Decode(text);
        ASSERT_TRUE(decoded) << text << ": " << decoded.error();
        EXPECT_EQ(decoded.value(), bytes);
    }
}

TEST(Base64Test, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    auto decoded = Base64Decode(Base64Encode(bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value(), bytes);
}

TEST(Base64Test, RefusesTextsOutsideTheStandardForm) {
    // Length is judged first: the text with a line break reports its 10 characters, not the break.
    // With 8 characters the stray 0x0A itself is named.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Zm9", "length 3 is not a multiple of 4"},
        {"Zm9v\r\nYmFy", "length 10 is not a multiple of 4"},
        {"Zm9vYmF\n", "byte 0x0A at position 7"},
        {"Zm 9", "byte 0x20 at position 2"},
        {"Zm9-", "'-' at position 3"},
        {"Z=9v", "'=' at position 1"},
        {"Zg==Zg==", "'=' at position 2"},
        {"====", "'=' at position 0"},
        {"a===", "'=' at position 1"},
    };
    for (const auto& [text, reason] : cases) {
        auto decoded = Base64Decode(text);
        ASSERT_FALSE(decoded) << text;
        EXPECT_NE(decoded.error().find("not Base64 text"), std::string::npos) << decoded.error();
        EXPECT_NE(decoded.error().find(reason), std::string::npos) << text << ": " << decoded.error();
    }
}

}  // namespace
}  // namespace grell
