/*
 * Converts numbers to and from text, and does ASCII case changes, splitting and UTF-8 walking,
 * without using the locale. General number output takes the digits of to_chars apart in
 * SplitScientific() and sets them out again in Layout(); fixed decimals are rounded on the exact
 * text instead. The number parsers share NumberBody() and accept a text only if from_chars uses
 * all of it. The UTF-8 functions advance by SequenceLength(), where 0 marks a broken sequence that
 * each caller handles in its own way.
 */
#include "platform/base/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace grell {
namespace {

// Digits and decimal exponent of a number in scientific form: value = d.ddd x 10^exponent.
struct Decimal {
    bool negative = false;
    // The point is not stored: "-1.25e+07" gives negative, "125" and 7.
    std::string digits;
    int exponent = 0;
};

// Splits the output of to_chars(..., chars_format::scientific), e.g. "-1.25e+07".
Decimal SplitScientific(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    // Trailing zeros are dropped below as well, because Layout() counts digits to place the point.
    // One digit always stays, so a fixed-precision "1.000000e+02" ends as "1".
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] != '.') d.digits += text[i];
    if (i < text.size()) {
        const char* first = text.data() + i + 1;
        // from_chars reads a leading '-' but not a '+'.
        if (*first == '+') ++first;
        std::from_chars(first, text.data() + text.size(), d.exponent);
    }
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// General layout: plain digits for exponents in [-4, scientificFrom), "d.dddE+xx" otherwise.
std::string Layout(const Decimal& d, int scientificFrom) {
    // Needs at least one digit, as the scientific branch reads digits[0] unchecked.
    std::string out = d.negative ? "-" : "";
    const int e = d.exponent;
    const int count = static_cast<int>(d.digits.size());
    if (e < -4 || e >= scientificFrom) {
        out += d.digits[0];
        // With a string argument, the 1 is a start position and not a count: this appends
        // everything after the first digit.
        if (count > 1) out.append(".").append(d.digits, 1);
        out += e < 0 ? "E-" : "E+";
        const int magnitude = std::abs(e);
        // The exponent has at least two digits, as in "1E+07".
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (e < 0) {
        // For 1.25e-3, two zeros go between the point and "125", giving "0.00125".
        out += "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + d.digits;
    } else if (count <= e + 1) {
        // Whole numbers are filled up with zeros: "12" with exponent 3 gives "1200".
        out += d.digits + std::string(static_cast<std::size_t>(e + 1 - count), '0');
    } else {
        // The point falls inside the digits: "125" with exponent 1 gives "12.5".
        out += d.digits.substr(0, static_cast<std::size_t>(e + 1)) + "." +
               d.digits.substr(static_cast<std::size_t>(e + 1));
    }
    return out;
}

// "NaN", "Infinity", "-Infinity" and "0" (for both zeros), or nothing for other values.
template <typename F>
std::optional<std::string> SpecialText(F value) {
    // Callers test this first, because to_chars writes infinities and NaN as words that
    // SplitScientific() cannot take apart.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    return std::nullopt;
}

// Without a precision, to_chars gives the shortest text that reads back as the same value. A
// precision of n gives n + 1 significant digits.
template <typename F, typename... Precision>
std::string Scientific(F value, Precision... precision) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision...);
    return std::string(buffer, end.ptr);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Bytes outside A to Z pass through unchanged, so multi-byte UTF-8 text stays intact and keeps its
// length.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Trims and drops one leading '+' (which from_chars does not accept). Empty when the text cannot
// be a number: nothing left, or a sign not followed by a digit or point.
std::string_view NumberBody(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5.
        if (text.empty() || text[0] == '-' || text[0] == '+') return {};
    }
    return text;
}

template <typename I>
std::optional<I> ParseInteger(std::string_view text) {
    text = NumberBody(text);
    if (text.empty()) return std::nullopt;
    I value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12abc" converts without an error but stops early, while a number too
    // large for the type is read to its end and reports an error.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Whether the exponent part of a decimal text is negative ("1e-50"), i.e. an out-of-range value is
// too small rather than too large.
bool HasNegativeExponent(std::string_view text) {
    const std::size_t e = text.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
}

template <typename F>
std::optional<F> ParseFloating(std::string_view text) {
    text = NumberBody(text);
    if (text.empty()) return std::nullopt;
    // from_chars also reads "inf" and "nan"; the game never writes those, so they are rejected.
    for (char c : text)
        if (!IsDigit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') return std::nullopt;
    F value{};
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, std::chars_format::general);
    // Tested before the range error, since from_chars sets `end` in that case too; trailing
    // characters are refused whatever the size of the number.
    if (end != last) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // As a float, "1e-50" becomes 0 and "-1e-50" becomes -0, while "1e50" gives nothing.
        if (!HasNegativeExponent(text)) return std::nullopt;
        return text[0] == '-' ? -F(0) : F(0);
    }
    if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Rounds the exact fixed-point text of a non-negative value ("123.4567...") to `decimals`
// decimals, halves away from zero.
std::string RoundFixedText(const std::string& exact, int decimals) {
    // The point is taken out so that a carry can run straight through it. "9.96" to one decimal:
    // "996" is cut to "99", the 6 rounds up, the carry makes "100", and the point goes back in as
    // "10.0".
    const std::size_t point = exact.find('.');
    std::string digits = point == std::string::npos ? exact : exact.substr(0, point) + exact.substr(point + 1);
    const std::size_t integerDigits = point == std::string::npos ? exact.size() : point;
    const std::size_t keep = integerDigits + static_cast<std::size_t>(decimals);
    // Guarantees that the digit after the last kept one exists, with zeros standing in for missing
    // decimals.
    digits.resize(std::max(digits.size(), keep + 1), '0');
    // One digit is enough because the text is exact: from 5 up, the dropped part is at least a
    // half.
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        std::size_t i = keep;
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            // The carry went past the first digit, so the integer part grows by one. integerPart
            // is therefore computed afterwards, from the new size.
            digits.insert(digits.begin(), '1');
        } else {
            ++digits[i - 1];
        }
    }
    const std::size_t integerPart = digits.size() - static_cast<std::size_t>(decimals);
    std::string out = integerPart == 0 ? std::string(1, '0') : digits.substr(0, integerPart);
    if (decimals > 0) out.append(".").append(digits, integerPart);
    return out;
}

bool AllZeroDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return !IsDigit(c) || c == '0'; });
}

}  // namespace

std::string FloatToString(float value) {
    if (auto special = SpecialText(value)) return *special;
    // 1234567 prints as "1234567", but 10000000 as "1E+07".
    return Layout(SplitScientific(Scientific(value)), 7);
}

std::string DoubleToString(double value) {
    if (auto special = SpecialText(value)) return *special;
    // Plain digits last up to exponent 14 here; 1e15 prints as "1E+15".
    return Layout(SplitScientific(Scientific(value)), 15);
}

std::string FloatToString7Or9(float value) {
    if (auto special = SpecialText(value)) return *special;
    // Seven significant digits are tried first and kept if they read back as the same float: 0.1f
    // gives "0.1". One third does not survive that, so it gets nine: "0.333333343".
    const std::string seven = Scientific(value, 6);
    float back = 0;
    std::from_chars(seven.data(), seven.data() + seven.size(), back, std::chars_format::scientific);
    if (back == value) return Layout(SplitScientific(seven), 7);
    // The plain layout reaches further here: 16777216 stays "16777216", where FloatToString()
    // writes "1.6777216E+07".
    return Layout(SplitScientific(Scientific(value, 8)), 9);
}

std::string_view BoolToString(bool value) {
    return value ? "True" : "False";
}

std::optional<bool> ParseBool(std::string_view text) {
    // Blanks around the word and its ASCII case do not matter, but numbers such as "1" are not
    // accepted.
    text = Trim(text);
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    return std::nullopt;
}

std::optional<int> TryParseInt(std::string_view text) {
    // A value outside int gives nothing instead of a clamped number: "2147483648" fails here but
    // passes TryParseInt64().
    return ParseInteger<int>(text);
}

std::optional<std::int64_t> TryParseInt64(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}

std::optional<float> TryParseFloat(std::string_view text) {
    return ParseFloating<float>(text);
}

std::optional<double> TryParseDouble(std::string_view text) {
    return ParseFloating<double>(text);
}

// The result is a view into the caller's text and must not outlive it. Only ASCII blanks are
// removed.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string ToLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal is given no end for `b` and would read past
    // a shorter one.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

bool Contains(std::string_view text, std::string_view part) {
    // An empty `part` is found in every text, even an empty one.
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    // The rest is added even when empty, so n separators give n + 1 parts: "a,,b" gives "a", ""
    // and "b", and an empty text gives one empty part.
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match at the same place for ever, and the loop would not end.
    if (from.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(from, start);
        if (at == std::string_view::npos) break;
        out += text.substr(start, at - start);
        out += to;
        // The search goes on behind the match in the source text, so inserted text is not searched
        // again: replacing "aa" by "b" in "aaa" gives "ba".
        start = at + from.size();
    }
    out += text.substr(start);
    return out;
}

std::string PadInt(int value, int width) {
    // Widened because the lowest int has no positive counterpart in 32 bits.
    const std::int64_t wide = value;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    // Width counts digits without the sign: -5 at width 3 gives "-005". The size is cast to int so
    // that a negative width simply adds nothing.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return wide < 0 ? "-" + digits : digits;
}

std::string FormatFixed(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The upper limit stays below the 150 decimals printed next, so rounding has real digits to
    // look at.
    decimals = std::clamp(decimals, 0, 99);
    // A float's exact decimal expansion has at most 149 fractional digits; print it whole and round
    // the text, so halves go away from zero instead of to even.
    char buffer[256];
    // The largest float has 39 integer digits; with the point and 150 decimals that is 190
    // characters, which fits the buffer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 150);
    const std::string rounded = RoundFixedText(std::string(buffer, end.ptr), decimals);
    // The sign is decided after rounding: -0.04 to one decimal gives "0.0", while -0.06 gives
    // "-0.1".
    if (std::signbit(value) && !AllZeroDigits(rounded)) return "-" + rounded;
    return rounded;
}

std::string FormatZeroPadded(float value, int width) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    const float whole = std::round(value);  // halves away from zero
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(whole), std::chars_format::fixed, 0);
    std::string digits(buffer, end.ptr);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    // -0.4 rounds to negative zero, which is not below 0, so it prints without a sign. As in
    // PadInt(), the sign comes on top of the width.
    return whole < 0 ? "-" + digits : digits;
}

std::string HexUpper(std::uint32_t value) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    // No prefix and no leading zeros: 255 gives "FF" and 0 gives "0".
    return ToUpper(std::string_view(buffer, static_cast<std::size_t>(end.ptr - buffer)));
}

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t SequenceLength(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty; callers test that first.
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    std::uint32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        // `lowest` is the smallest code point that needs this length. It serves to refuse longer
        // spellings of smaller ones: C0 80 decodes to 0, which is below 0x80.
        length = 2, lowest = 0x80, value = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, lowest = 0x800, value = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, lowest = 0x10000, value = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as broken, and the loop below can read its
    // bytes without further checks.
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(i) & 0x3Fu);
    }
    // Also refuses surrogates and values above the Unicode limit, although their bytes are well
    // formed.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

// The code point of a valid sequence of `length` bytes.
std::uint32_t CodePointOf(std::string_view sequence, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(sequence[i]));
    };
    if (length == 1) return byte(0);
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for lengths 2, 3 and
    // 4. It does not suit length 1, which has returned above.
    std::uint32_t value = byte(0) & (0xFFu >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3Fu);
    return value;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        const std::uint32_t point = length ? CodePointOf(text, length) : 0;
        // Control characters are replaced too, including tabs and line breaks, DEL and the range
        // 0x80 to 0x9F.
        if (length == 0 || point < 0x20 || (point >= 0x7F && point <= 0x9F)) {
            out += '?';
            // A broken sequence costs one '?' per byte skipped, a control character one in all,
            // even when it takes two bytes as C2 85 does.
            text.remove_prefix(length ? length : 1);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t length = SequenceLength(text);
        // A broken byte counts as one, the same step as in PrintableText() and FirstCodePoints(),
        // so their counts agree.
        text.remove_prefix(length ? length : 1);
        ++count;
    }
    return count;
}

std::string_view FirstCodePoints(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < count && end < text.size(); ++n) {
        const std::size_t length = SequenceLength(text.substr(end));
        // Moving by whole sequences means the cut cannot split a valid character. A count beyond
        // the end gives the whole text.
        end += length ? length : 1;
    }
    return text.substr(0, end);
}

}  // namespace grell
