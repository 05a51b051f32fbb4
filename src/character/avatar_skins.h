#pragma once
// Stand-ins for the avatar skin materials the match loads: the skins "AvatarSkins/skin0" ..
// "skin3" (the spawner draws a bot's skin among them; a player's stored choice starts at 0), the
// hit-flash skin "AvatarHitedSkin/skinHited" and the vision-mode skin "AvatarVisionSkin/VisionSkin".
// `grell content` writes them as the media list content/resources/AvatarSkins/media.json.
#include <string_view>

#include "platform/base/json.h"

namespace grell {

inline constexpr int kAvatarSkinCount = 4;
inline constexpr std::string_view kAvatarSkinMediaFile = "AvatarSkins/media.json";

Json MakeAvatarSkinMedia();

}  // namespace grell
