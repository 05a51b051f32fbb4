#include "character/avatar_skins.h"

#include <string>

#include "match/match_names.h"

namespace grell {

Json MakeAvatarSkinMedia() {
    // The stand-in colours a window draws the avatars in: four plain outfits, the hit flash and
    // the bright vision skin.
    static constexpr float kSkinColors[kAvatarSkinCount][3] = {
        {0.55f, 0.5f, 0.35f}, {0.3f, 0.42f, 0.25f}, {0.25f, 0.3f, 0.5f}, {0.45f, 0.32f, 0.25f}};
    Json materials = Json::object();
    for (int i = 0; i < kAvatarSkinCount; ++i) {
        const auto& c = kSkinColors[i];
        materials[std::string(MatchNames::kAvatarSkins) + "/skin" + std::to_string(i)] =
            Json{{"color", {c[0], c[1], c[2], 1.0f}}};
    }
    materials[std::string(MatchNames::kHitedSkin)] = Json{{"color", {0.9f, 0.15f, 0.1f, 1.0f}}};
    materials[std::string(MatchNames::kVisionSkin)] = Json{{"color", {0.3f, 1.0f, 0.3f, 1.0f}}};
    return Json{{"materials", std::move(materials)}};
}

}  // namespace grell
