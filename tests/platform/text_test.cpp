/*
 * Checks the text helpers against tables of inputs and expected results: number formatting and
 * parsing, flag parsing, string editing and UTF-8 handling. Formatting and parsing are tested
 * apart first and then joined in a round trip over random floats, where the text a formatter makes
 * must parse back to an equal value. The tests share no state, so they can run alone or in any
 * order. A mismatch in a table is reported and the loop goes on, while the round trip stops at its
 * first failure.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/random.h"
#include "platform/base/text.h"

namespace grell {
namespace {

TEST(TextTest, NumbersToText) {
    struct Case {
        // Filled while the table is built, so the formatters have run for the whole table before
        // the first comparison.
        std::string actual;
        const char* expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // FloatToString gives the shortest digits that read back to the same float, so 1/3 ends at
    // 0.33333334, while FloatToString7Or9 goes to nine digits when it needs more than seven.
    // Exponent form starts at 1E+07 for float and 1E+15 for double, and below 0.0001: 0.00012
    // stays plain, 0.000012 becomes 1.2E-05. Values that round to zero lose their minus sign, as
    // with -0.3 and -0.001.
    const Case cases[] = {
        {FloatToString(0.7f), "0.7"},
        {FloatToString(1.0f), "1"},
        {FloatToString(5.0f), "5"},
        {FloatToString(-2.5f), "-2.5"},
        {FloatToString(100.0f), "100"},
        {FloatToString(123.456f), "123.456"},
        {FloatToString(1.0f / 3.0f), "0.33333334"},
        {FloatToString(0.0001f), "0.0001"},
        {FloatToString(0.00012f), "0.00012"},
        {FloatToString(0.000012f), "1.2E-05"},
        {FloatToString(1e-5f), "1E-05"},
        {FloatToString(-1.5e-7f), "-1.5E-07"},
        {FloatToString(1234567.0f), "1234567"},
        {FloatToString(1e7f), "1E+07"},
        {FloatToString(16777216.0f), "1.6777216E+07"},
        {FloatToString(std::numeric_limits<float>::max()), "3.4028235E+38"},
        {FloatToString(std::numeric_limits<float>::denorm_min()), "1E-45"},
        {FloatToString(-0.0f), "0"},
        {FloatToString(inf), "Infinity"},
        {FloatToString(-inf), "-Infinity"},
        {FloatToString(std::nanf("")), "NaN"},
        {DoubleToString(0.1), "0.1"},
        {DoubleToString(1e14), "100000000000000"},
        {DoubleToString(1e15), "1E+15"},
        {FloatToString7Or9(12.5f), "12.5"},
        {FloatToString7Or9(-3.0f), "-3"},
        {FloatToString7Or9(0.7f), "0.7"},
        {FloatToString7Or9(1.0f / 3.0f), "0.333333343"},
        {FloatToString7Or9(1e-5f), "1E-05"},
        {std::string(BoolToString(true)), "True"},
        {std::string(BoolToString(false)), "False"},
        {PadInt(5, 2), "05"},
        {PadInt(-5, 2), "-05"},
        {PadInt(123, 2), "123"},
        {PadInt(42, 3), "042"},
        {PadInt(0, 2), "00"},
        {PadInt(INT_MIN, 2), "-2147483648"},
        {FormatZeroPadded(5.5f, 2), "06"},
        {FormatZeroPadded(59.4f, 2), "59"},
        {FormatZeroPadded(59.5f, 2), "60"},
        {FormatZeroPadded(2.5f, 2), "03"},
        {FormatZeroPadded(-5.5f, 2), "-06"},
        {FormatZeroPadded(-0.3f, 2), "00"},
        {FormatZeroPadded(239.0f, 2), "239"},
        {FormatFixed(2.5f, 0), "3"},
        {FormatFixed(-1.5f, 0), "-2"},
        {FormatFixed(1.0f, 2), "1.00"},
        {FormatFixed(3.14159f, 2), "3.14"},
        {FormatFixed(0.125f, 2), "0.13"},  // exact half: away from zero
        {FormatFixed(2.675f, 2), "2.67"},  // 2.675f is just below 2.675
        {FormatFixed(99.99f, 1), "100.0"},
        {FormatFixed(-0.001f, 2), "0.00"},
        {FormatFixed(1e20f, 1), "100000002004087734272.0"},
        {HexUpper(4094), "FFE"},
        {HexUpper(10), "A"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(TextTest, TextToNumbersAndFlags) {
    struct IntCase {
        const char* text;
        // An empty optional means the text was refused, which keeps a refusal apart from a parsed
        // zero.
        std::optional<int> expected;
    };
    // Space around the number and one sign are accepted, and the rest must be decimal digits to
    // the end. A value one past INT_MAX is refused, not wrapped or clamped.
    const IntCase ints[] = {
        {"12", 12},
        {" -7 ", -7},
        {"+3", 3},
        {"\t42\n", 42},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1.5", std::nullopt},
        {"+-1", std::nullopt},
        {"-", std::nullopt},
        {"0x10", std::nullopt},
        {"1 2", std::nullopt},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"-99999999999", std::nullopt},
    };
    for (const IntCase& c : ints) EXPECT_EQ(TryParseInt(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(TryParseInt64("9000000000"), 9000000000LL);

    struct FloatCase {
        const char* text;
        std::optional<float> expected;
    };
    // The two ends of the range differ: 1e39 is too large and is refused, while 1e-50 is too small
    // and becomes 0. The words for infinity and NaN are refused, although FloatToString writes
    // such words.
    const FloatCase floats[] = {
        {"0.7", 0.7f},
        {" 2.5 ", 2.5f},
        {"-3", -3.0f},
        {"+1.25", 1.25f},
        {".5", 0.5f},
        {"1E-05", 1e-5f},
        {"1e39", std::nullopt},
        {"1e-50", 0.0f},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"Infinity", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"1.5f", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const FloatCase& c : floats) EXPECT_EQ(TryParseFloat(c.text), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(TryParseDouble("0.1"), 0.1);

    struct BoolCase {
        const char* text;
        std::optional<bool> expected;
    };
    // Case and outer spaces do not matter, but the word must be exactly true or false; 1 and yes
    // are no flags.
    const BoolCase flags[] = {{"true", true},     {"True", true},      {"TRUE", true},
                              {" False ", false}, {"false", false},    {"yes", std::nullopt},
                              {"", std::nullopt}, {"1", std::nullopt}, {"truex", std::nullopt}};
    for (const BoolCase& c : flags) EXPECT_EQ(ParseBool(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TextTest, FloatTextReadsBackToTheSameFloat) {
    Rng rng(11);
    int checked = 0;
    while (checked < 20000) {
        // The random bits are taken as the float's own bit pattern, so the values spread over both
        // signs and the whole exponent range, denormals included, instead of crowding into one
        // interval.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(rng.Next()));
        // Infinity and NaN are drawn again without being counted, since TryParseFloat refuses
        // their text and NaN would not equal even itself.
        if (!std::isfinite(value)) continue;
        ++checked;
        // Equality is by value, so negative zero passes: it is written as "0", reads back as
        // positive zero, and the two compare equal.
        ASSERT_EQ(TryParseFloat(FloatToString(value)), value) << FloatToString(value);
        ASSERT_EQ(TryParseFloat(FloatToString7Or9(value)), value) << FloatToString7Or9(value);
    }
}

TEST(TextTest, StringHelpers) {
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(ToLower("Player ČEKA"), "player Čeka");  // ASCII letters only; UTF-8 stays intact
    EXPECT_EQ(ToUpper("ab1"), "AB1");
    EXPECT_TRUE(EqualsIgnoreCase("TemeColider", "temecolider"));
    EXPECT_FALSE(EqualsIgnoreCase("Teme", "Teme2"));
    EXPECT_TRUE(StartsWith("avatar i teksture", "avatar"));
    EXPECT_TRUE(EndsWith("Gun(Clone)", "(Clone)"));
    // The suffix is longer than the text, which must give false and not read before its start.
    EXPECT_FALSE(EndsWith("a", "ab"));
    EXPECT_TRUE(Contains("GunWithMostKills", "Most"));

    // Empty pieces are kept, so n separators give n + 1 pieces: "a," gives two, and empty text
    // gives one empty piece, not an empty list.
    EXPECT_EQ(Split("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Split("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(Split("a,", ','), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(Join({"a", "", "b"}, ", "), "a, , b");
    EXPECT_EQ(Replace("aaa", "a", "bb"), "bbbbbb");
    EXPECT_EQ(Replace("x-y-z", "-", ""), "xyz");
    // An empty search text matches nothing and leaves the input as it is.
    EXPECT_EQ(Replace("x", "", "y"), "x");
}

// Text that a peer or a file chose, on its way to a terminal: UTF-8 passes whole, everything
// else shows as '?', one '?' per byte that starts no sequence.
TEST(TextTest, PrintableTextAndCodePoints) {
    struct Case {
        std::string text;
        bool valid;
        std::string printable;
        // In broken text each byte that starts no sequence counts as one point, so "cut" and two
        // stray bytes make 5.
        std::size_t codePoints;
    };
    // Valid and printable are separate questions. The C1 control is a valid two-byte sequence and
    // becomes one '?', while the two bytes of the sequence cut short become two.
    const Case cases[] = {
        {"Ana", true, "Ana", 3},
        {"Đorđe Šćepanović", true, "Đorđe Šćepanović", 16},
        {"\xF0\x9F\x98\x80 ok", true, "\xF0\x9F\x98\x80 ok", 4},  // four bytes, one point
        {"tab\there\nline", true, "tab?here?line", 13},           // controls stay one each
        {"del\x7F", true, "del?", 4},
        {"c1\xC2\x85", true, "c1?", 3},                        // U+0085, a C1 control
        {"bad\xFF\xFE", false, "bad??", 5},                    // bytes of no sequence
        {"cut\xE2\x82", false, "cut??", 5},                    // a sequence cut short
        {"over\xC0\xAF", false, "over??", 6},                  // an overlong '/'
        {"surrogate\xED\xA0\x80", false, "surrogate???", 12},  // U+D800
        {"big\xF4\x90\x80\x80", false, "big????", 7},          // above U+10FFFF
        {"", true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printable);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
        EXPECT_EQ(PrintableText(c.text), c.printable);
        // Holds for the broken inputs too, because each bad byte is replaced by an ASCII
        // character.
        EXPECT_TRUE(IsValidUtf8(PrintableText(c.text)));
        EXPECT_EQ(CodePointCount(c.text), c.codePoints);
    }
    // Cutting keeps whole sequences.
    EXPECT_EQ(FirstCodePoints("Šćepan", 2), "Šć");
    EXPECT_EQ(FirstCodePoints("ab", 5), "ab");
    EXPECT_EQ(FirstCodePoints("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1), "\xF0\x9F\x98\x80");
    // The literal is split because b is a hex digit and would be read as part of the escape. The
    // stray byte counts as one point and is kept as it is, not turned into '?'.
    EXPECT_EQ(FirstCodePoints("a\xFF"
                              "b",
                              2),
              "a\xFF");
}

}  // namespace
}  // namespace grell
