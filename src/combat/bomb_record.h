#pragma once
// The bomb record: one throw described for the other machines of a hosted game, sent as JSON text
// with "SetBombOnNetwork". Written without whitespace, keys in this order: "posX", "posY", "posZ",
// "rotX", "rotY", "rotZ", "type", then "indexForEggMaterial" (only when it is not -1) and "damage"
// (the thrower's gun damage; older readers ignore it).
//
// Floats are written with up to 7 significant digits, or 9 where 7 would not read back to the
// same float; an exponent form always has a point ("1.0E-05"), so that it reads back as written. A reader parses each
// value as a decimal number: written with a decimal point it is read as a double, without one as a 64-bit integer, so
// an exponent form such as 1E-05 reads 0. Missing positions and angles read 0, a missing "type" 0, a missing
// "indexForEggMaterial" -1; other keys are ignored.
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/math.h"

namespace grell {

struct BombRecord {
    Vector3 position{0, 0, 0};
    Vector3 rotation{0, 0, 0};  // Euler angles in degrees, as the engine reads them back
    int type = 0;               // projectile kind, the pool key
    int indexForEggMaterial = -1;
    std::optional<int> damage;  // the thrower's gun damage
};

std::string WriteBombRecord(const BombRecord& record);

// The record, or none when the text is not one JSON object or one of the record's own keys holds
// something that is not a finite number; `problem` then says what was wrong (never the text).
std::optional<BombRecord> ReadBombRecord(std::string_view text, std::string* problem = nullptr);

}  // namespace grell
