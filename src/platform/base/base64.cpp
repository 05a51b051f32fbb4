/*
 * Turns bytes into printable text and back by regrouping three 8-bit bytes as four 6-bit values
 * inside one integer. Both directions run the whole groups in a loop and handle the one or two
 * bytes left at the end separately. Decoding looks characters up in a table built at compile time
 * from the encoder's own alphabet, so the two directions cannot disagree, and the same table tells
 * which characters to refuse.
 */
#include "platform/base/base64.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace grell {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kNotInAlphabet = -1;

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // The marker has to be filled in first: 0 is the value of 'A', so a zeroed entry would pass as
    // data.
    for (auto& entry : table) entry = kNotInAlphabet;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> kDecodeTable = MakeDecodeTable();

std::string DescribeCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Blanks, control characters and bytes from 0x7F up are shown as hex to stay readable in the
    // message: a blank gives "byte 0x20".
    if (byte >= 0x21 && byte < 0x7F) return fmt::format("'{}'", c);
    return fmt::format("byte 0x{:02X}", byte);
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Without the step through unsigned char, a byte from 0x80 up could be sign-extended where
        // char is signed and overwrite its neighbours' bits.
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[group >> 18 & 0x3F];
        text += kAlphabet[group >> 12 & 0x3F];
        text += kAlphabet[group >> 6 & 0x3F];
        text += kAlphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return text;
    // The missing bytes count as zero bits. The single byte "M" (0x4D) gives the values 19 and 16,
    // hence "TQ==".
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    text += kAlphabet[group >> 18 & 0x3F];
    text += kAlphabet[group >> 12 & 0x3F];
    text += rest == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
    text += '=';
    return text;
}

Result<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0)
        return Error{fmt::format("not Base64 text: its length {} is not a multiple of 4", text.size())};
    std::size_t fill = 0;
    // A non-empty text has at least four characters here, so size() - 2 is a valid index. Any '='
    // further forward stays in the data part and fails the table lookup.
    if (!text.empty() && text.back() == '=') fill = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataLength = text.size() - fill;

    auto badCharacter = [&](std::size_t from) -> Error {
        // The search has no end check: callers must pass a position at or before a character known
        // to be bad.
        std::size_t i = from;
        while (kDecodeTable[static_cast<unsigned char>(text[i])] != kNotInAlphabet) ++i;
        return Error{fmt::format("not Base64 text: {} at position {}", DescribeCharacter(text[i]), i)};
    };
    std::string bytes(dataLength * 6 / 8, '\0');
    std::size_t out = 0;
    std::size_t i = 0;
    // Whole groups of four characters, three bytes each.
    for (; i + 4 <= dataLength; i += 4) {
        const std::int8_t a = kDecodeTable[static_cast<unsigned char>(text[i])];
        const std::int8_t b = kDecodeTable[static_cast<unsigned char>(text[i + 1])];
        const std::int8_t c = kDecodeTable[static_cast<unsigned char>(text[i + 2])];
        const std::int8_t d = kDecodeTable[static_cast<unsigned char>(text[i + 3])];
        // The marker -1 has its sign bit set, so one bad character makes the whole OR negative;
        // values 0 to 63 cannot.
        if ((a | b | c | d) < 0) return badCharacter(i);
        const std::uint32_t group = static_cast<std::uint32_t>(a) << 18 | static_cast<std::uint32_t>(b) << 12 |
                                    static_cast<std::uint32_t>(c) << 6 | static_cast<std::uint32_t>(d);
        bytes[out++] = static_cast<char>(group >> 16 & 0xFF);
        bytes[out++] = static_cast<char>(group >> 8 & 0xFF);
        bytes[out++] = static_cast<char>(group & 0xFF);
    }
    // The last group before the end fill: two or three characters.
    std::uint32_t group = 0;
    int bits = 0;
    for (; i < dataLength; ++i) {
        const std::int8_t sextet = kDecodeTable[static_cast<unsigned char>(text[i])];
        if (sextet == kNotInAlphabet) return badCharacter(i);
        group = group << 6 | static_cast<std::uint32_t>(sextet);
        bits += 6;
        // Two characters hold 12 bits and give one byte, three hold 18 and give two; the spare low
        // bits are dropped. For "TQ==", 19 and 16 make 1232, and shifting out 4 bits leaves 77,
        // 'M'.
        if (bits >= 8) {
            bits -= 8;
            bytes[out++] = static_cast<char>(group >> bits & 0xFF);
        }
    }
    return bytes;
}

}  // namespace grell
