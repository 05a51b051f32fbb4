// Fuzzes the four records the game keeps in the settings store as Base64 text (achievements, daily
// quests, trophies, inventory slots): the first byte picks the record, the rest is the stored text.
// Any text must be refused with an error or read into a record that writes a text which reads back
// and writes the very same text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/binary_records.h"

namespace {

template <typename Record>
void RoundTrip(std::string_view text) {
    auto read = grell::DeserializeBinaryDataFromString<Record>(text);
    if (!read) return;
    const std::string written = grell::SerializeBinaryDataToString(read.value());
    auto again = grell::DeserializeBinaryDataFromString<Record>(written);
    if (!again) __builtin_trap();
    if (grell::SerializeBinaryDataToString(again.value()) != written) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: RoundTrip<grell::AchievementMap>(text); break;
        case 1: RoundTrip<grell::DailyQuestMap>(text); break;
        case 2: RoundTrip<grell::TrophyCounts>(text); break;
        default: RoundTrip<grell::InventorySlots>(text); break;
    }
    return 0;
}
