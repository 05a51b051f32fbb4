// Fuzzes the join snapshot as a joiner receives it. The first byte picks the part:
// - the reader: any text is refused with a fault or read into records (the records before a fault
//   stay); the records read write a snapshot that reads back into the same records, creature
//   states included;
// - the receive buffer: the text, cut into slices by the second byte, is fed as numbered parts;
//   nothing grows past the buffer's cap, and the slices the host makes put the text back whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/player_data.h"
#include "net/join_snapshot.h"
#include "platform/base/log.h"
#include "platform/net/wire.h"

namespace {

using grell::PlayerDataClass;
using grell::JoinSnapshot::Record;

PlayerDataClass ToRecord(const Record& r) {
    PlayerDataClass p;
    p.networkPlayer = r.networkPlayer;
    p.networkViewID = r.networkViewID;
    p.playerName = r.playerName;
    p.SetPlayerKills(r.playerKills);
    p.SetPlayerDead(r.playerDead);
    p.playerTeam = r.playerTeam;
    p.skinID = r.skinID;
    p.playerScore = r.playerScore;
    p.isAI = r.isAI;
    p.idCharacter = r.idCharacter;
    p.isCharacter = r.isCharacter;
    p.isDestroyed = r.isDestroyed;
    p.playerRank = r.playerRank;
    p.SetPlayerAssists(r.playerAssists.value_or(0));
    return p;
}

bool Same(const Record& a, const Record& b) {
    return ToRecord(a) == ToRecord(b) && a.playerAssists.value_or(0) == b.playerAssists.value_or(0) &&
           (a.isCharacter ? !b.creatureState : a.creatureState == b.creatureState);
}

void ReadBack(std::string_view text) {
    std::vector<Record> first;
    const std::string fault = grell::JoinSnapshot::Read(text, [&](const Record& r) { first.push_back(r); });
    if (!fault.empty() && first.empty()) return;
    std::vector<PlayerDataClass> live;
    for (const Record& r : first) live.push_back(ToRecord(r));
    // The writer asks for the state of each creature record, by the record.
    auto stateIn = [&](const std::vector<Record>& records) {
        return
            [&](const PlayerDataClass& r) { return records[static_cast<std::size_t>(&r - live.data())].creatureState; };
    };
    const std::string written = grell::JoinSnapshot::Write(live, {}, stateIn(first));
    std::vector<Record> second;
    if (!grell::JoinSnapshot::Read(written, [&](const Record& r) { second.push_back(r); }).empty()) __builtin_trap();
    if (second.size() != first.size()) __builtin_trap();
    for (std::size_t i = 0; i < first.size(); ++i)
        if (!Same(first[i], second[i])) __builtin_trap();
    if (grell::JoinSnapshot::Write(live, {}, stateIn(second)) != written) __builtin_trap();
}

void Reassemble(std::uint8_t cut, std::string_view text) {
    // Arbitrary slices with arbitrary part numbers: never more than the cap is kept.
    constexpr std::size_t kCap = 4096;
    grell::net::SliceBuffer small(kCap);
    const std::size_t step = cut % 64 + 1;
    for (std::size_t i = 0; i < text.size(); i += step) {
        const std::string_view slice = text.substr(i, step);
        const int part = static_cast<std::uint8_t>(slice[0]) % 4;
        std::optional<std::string> whole = small.Add(slice, part);
        if (small.size() > kCap) __builtin_trap();
        if (whole && whole->size() > kCap) __builtin_trap();
    }
    // The host's own slicing of the text comes back whole and in one piece.
    grell::net::SliceBuffer buffer;
    std::optional<std::string> whole;
    for (auto& [slice, part] : grell::JoinSnapshot::Slice(text)) {
        if (whole) __builtin_trap();
        whole = buffer.Add(slice, part);
    }
    if (!whole || *whole != text || buffer.size() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    grell::Log::SetStderrLevel(grell::LogType::Exception, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    if (data[0] % 2 == 0)
        ReadBack(text);
    else
        Reassemble(data[1], text);
    return 0;
}
