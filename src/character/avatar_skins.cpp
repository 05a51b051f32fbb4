#include "character/avatar_skins.h"

#include <string>

#include "match/match_names.h"

namespace grell {

Json MakeAvatarSkinMedia() {
    Json materials = Json::object();
    for (int i = 0; i < kAvatarSkinCount; ++i)
        materials[std::string(MatchNames::kAvatarSkins) + "/skin" + std::to_string(i)] = Json::object();
    materials[std::string(MatchNames::kHitedSkin)] = Json::object();
    materials[std::string(MatchNames::kVisionSkin)] = Json::object();
    return Json{{"materials", std::move(materials)}};
}

}  // namespace grell
