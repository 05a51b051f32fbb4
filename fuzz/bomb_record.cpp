// Fuzzes the bomb record a thrower's machine sends with "SetBombOnNetwork": any text is refused
// with a problem or read into a record whose written text reads back into the same record and
// writes the very same text again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "combat/bomb_record.h"

namespace {

bool Same(const grell::BombRecord& a, const grell::BombRecord& b) {
    return a.position == b.position && a.rotation == b.rotation && a.type == b.type &&
           a.indexForEggMaterial == b.indexForEggMaterial && a.damage == b.damage;
}

bool Finite(const grell::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto read = grell::ReadBombRecord(text, &problem);
    if (!read) {
        if (problem.empty()) __builtin_trap();
        return 0;
    }
    if (!Finite(read->position) || !Finite(read->rotation)) __builtin_trap();
    const std::string written = grell::WriteBombRecord(*read);
    auto again = grell::ReadBombRecord(written);
    if (!again || !Same(*read, *again)) __builtin_trap();
    if (grell::WriteBombRecord(*again) != written) __builtin_trap();
    return 0;
}
