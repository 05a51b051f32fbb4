#pragma once
// The weapon models held in hand, one object template per gun model of the catalogue
// ("Weapons/<model>", the gun's `PathToPrefab`): a root carrying `WeaponPos` and the model's own
// clip player, a visible part "Body" and the muzzle point "Muzzle" at its front (the beam weapons'
// lightning bolt on it, with its "Emitter" and "Target"). The hub and the
// controllers make a copy under the character's hand when a gun is first taken. Geometry is
// placeholder, sized by the gun's kind; the names, components and clips are what the game looks
// up. `grell content` writes them with the character templates.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"

namespace grell {

class DataContainer;
class GunClass;

namespace WeaponModelParts {
inline constexpr std::string_view kBody = "Body";
inline constexpr std::string_view kMuzzle = "Muzzle";
// The clips of every model's own clip player: the recoil of a shot and the reload.
inline constexpr std::string_view kClipSet = "Animations/Weapon";
}  // namespace WeaponModelParts

// The muzzle flash shown at the muzzle while a gun fires ("Weapons/sparcleEffect"; resource paths
// ignore case, so the controllers' "Weapons/SparcleEffect" finds it too).
inline constexpr std::string_view kMuzzleFlashTemplate = "Weapons/sparcleEffect";
Json MakeMuzzleFlash();

// (The guns' shot sounds are the stand-in sounds of toolkit/sound_content.h.)

// The model template of one gun.
Json MakeWeaponModel(const GunClass& gun);
// The clip set of the models.
Json MakeWeaponClips();
// Every model of `content`'s catalogue (one per model path, in catalogue order), the clip set, the
// muzzle flash and the shot sounds:
// each file's path under content/resources/ and its JSON.
std::vector<std::pair<std::string, Json>> MakeWeaponModels(const DataContainer& content);

}  // namespace grell
