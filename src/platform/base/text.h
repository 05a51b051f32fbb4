#pragma once
// Text conventions of the whole game: how numbers and flags become text and are read back.
// Numbers use a point as the decimal separator whatever the machine's locale; flags are "True" and
// "False". Letter-case helpers work on ASCII letters only, so UTF-8 text passes through unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grell {

// Shortest text that reads back to the same float: 0.7f -> "0.7", 5.0f -> "5", 1e-5f -> "1E-05",
// 1e7f -> "1E+07". Exponent form below 0.0001 and from 1E+07 up; "NaN", "Infinity", "-Infinity";
// negative zero prints as "0".
std::string FloatToString(float value);
// The same for doubles; exponent form below 0.0001 and from 1E+15 up.
std::string DoubleToString(double value);
// Up to 7 significant digits, or 9 where 7 would not read back to the same float (the float form
// of the records the game exchanges between machines). Same layout rules as FloatToString.
std::string FloatToString7Or9(float value);

std::string_view BoolToString(bool value);  // "True" / "False"
// "true" / "false" in any letter case, surrounding blanks allowed.
std::optional<bool> ParseBool(std::string_view text);

// Decimal integers with an optional sign; blanks around the number are allowed. Anything else
// (letters, a decimal point, an empty text, a value out of range) gives nothing.
std::optional<int> TryParseInt(std::string_view text);
std::optional<std::int64_t> TryParseInt64(std::string_view text);
// Decimal numbers with an optional sign, fraction and exponent ("1.5", "-3", "1E-05"); blanks
// around allowed. Values beyond the float range, NaN and infinities give nothing; values too small
// for a float read as zero.
std::optional<float> TryParseFloat(std::string_view text);
std::optional<double> TryParseDouble(std::string_view text);

// Blanks are space, tab, line feed, carriage return, vertical tab and form feed.
std::string_view Trim(std::string_view text);
std::string ToLower(std::string_view text);
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
bool Contains(std::string_view text, std::string_view part);
// Every piece between separators, empty pieces included: "a,,b" -> {"a", "", "b"}, "" -> {""}.
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
// Every occurrence of `from` replaced, left to right; an empty `from` changes nothing.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

// Integer with at least `width` digits, zeros in front, sign before them: 5 -> "05", -5 -> "-05",
// 123 -> "123" (width 2). The "D2" / "00" / "#000" forms of counters and clocks.
std::string PadInt(int value, int width);
// Fixed number of decimals, rounded to nearest: (2.5f, 1) -> "2.5", (1.0f, 2) -> "1.00",
// (3.14159f, 0) -> "3". A result that is all zeros carries no minus sign.
std::string FormatFixed(float value, int decimals);
// A float rounded to a whole number, halves away from zero, then padded like PadInt:
// (5.5f, 2) -> "06", (59.4f, 2) -> "59", (-0.3f, 2) -> "00". The "{0:00}" form of float timers.
std::string FormatZeroPadded(float value, int width);
// Upper-case hexadecimal digits of a non-negative value, no prefix: 4094 -> "FFE".
std::string HexUpper(std::uint32_t value);

// UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);
// The text as a terminal may show it: valid UTF-8 stays; every control character (U+0000-U+001F,
// U+007F-U+009F) and every byte that starts no valid sequence becomes '?'.
std::string PrintableText(std::string_view text);
// Code points, a byte that starts no valid sequence counting as one.
std::size_t CodePointCount(std::string_view text);
// The first `count` code points of the text (counted as CodePointCount does), whole sequences only.
std::string_view FirstCodePoints(std::string_view text, std::size_t count);

}  // namespace grell
