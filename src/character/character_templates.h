#pragma once
// The object templates of the characters and creatures, and their animation: the clip set of the
// legacy clip player, the animator controllers of the humans and of each creature, with the clip
// names, clip events and timings the controllers and the hub rely on. `grell content` writes them
// under content/resources/ (Characters/InGame/<prefab>.template.json, Animations/, Animators/); a
// test keeps the committed files equal to what this makes. Geometry is placeholder (capsules and
// boxes); the names, tags, components and timings are what the game looks up.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// Names the game looks up in a character's tree.
namespace CharacterParts {
inline constexpr std::string_view kMainCamera = "Main Camera";
inline constexpr std::string_view kCameraFps = "Camera_FPS";
inline constexpr std::string_view kCameraTps = "Camera_TPS";
inline constexpr std::string_view kSecondCamera = "SecondCamera";
inline constexpr std::string_view kAvatar = "Avatar";
inline constexpr std::string_view kAvatarFps = "AvatarFPS";
inline constexpr std::string_view kWeaponPos = "WeaponPos";
inline constexpr std::string_view kWeaponPosFps = "WeaponPosFPS";
inline constexpr std::string_view kHead = "Teme";
inline constexpr std::string_view kNameplate = "pCanvas";
inline constexpr std::string_view kLoot = "Loot";
inline constexpr std::string_view kBodyTag = "Player";
inline constexpr std::string_view kHeadTag = "TemeColider";
inline constexpr std::string_view kLootTag = "Loot";
inline constexpr int kFirstPersonLayer = 4;
}  // namespace CharacterParts

// Timings of the animation contract.
namespace CharacterTimings {
inline constexpr float kAnimatorReload = 2.12f;       // the animator's reload
inline constexpr float kAnimatorWeaponChange = 0.8f;  // the animator's weapon draw
inline constexpr float kCreatureDeath = 1.5f;         // a creature's death clip
}  // namespace CharacterTimings

// Resource paths (without extension) of the animation assets.
inline constexpr std::string_view kHumanoidClipSet = "Animations/Humanoid";
inline constexpr std::string_view kHumanoidAnimator = "Animators/Humanoid";
std::string CreatureAnimatorPath(std::string_view prefab);
std::string CharacterTemplatePath(std::string_view prefab);

// Every generated file: its path under content/resources/ and its JSON.
std::vector<std::pair<std::string, Json>> MakeCharacterContent();
// The text of one file as committed.
std::string CharacterContentText(const Json& file);
Status WriteCharacterContent(const std::filesystem::path& resourcesDir);

}  // namespace grell
