#pragma once
// The projectile templates of the throwable pool as data, which `grell content` writes under
// content/resources/ (a test keeps the committed files equal to what this makes): one per gun of
// this game that throws or shoots a projectile, at the path the pool loads
// ("Weapons/TrowablePrefabs/<NameStatic>" for thrown stars, eggs and charges,
// "Weapons/El_Swords/<NameStatic>" for the elemental swords' shots). Each has a small box collider
// (kProjectileSize), a rigid body and its `WeaponBehaviour` of the gun's projectile kind; a charge
// also has its `Explosive`, the inactive effect "Explosion" and the blast volume "Blast" (a trigger
// sphere of kChargeBlastRadius); an elemental shot is tagged "Elemental Bullet", so it ends a few
// seconds after its launch when it touches nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/gun.h"
#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

inline constexpr float kProjectileSize = 0.2f;
inline constexpr float kChargeBlastRadius = 3.0f;

// The resource path of the gun's projectile template, when it has one.
std::optional<std::string> ProjectileTemplatePath(const GunClass& gun);
// The projectile kind (`WeaponBehaviour::WeaponType`) of the gun's template.
int ProjectileKindOf(const GunClass& gun);

std::vector<std::pair<std::string, Json>> MakeProjectileTemplates();
Status WriteProjectileTemplates(const std::filesystem::path& resourcesDir);

}  // namespace grell
