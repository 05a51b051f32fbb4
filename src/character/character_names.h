#pragma once
// Names of character control that cross subsystems: controller operations called by name, clip
// events, animation states, delayed calls and routines by name, settings keys with their types and
// log texts. Callers, handlers and tests use these constants.
#include <string_view>

namespace grell::CharacterNames {

// ---- Controller contract, humanoid set-up, named animation states ----

// ---- Movement input, movement animation, look, cameras, vision effects ----

// ---- Firing, reloading and weapon switching ----

// The launcher grenades and the survival rocket.
inline constexpr std::string_view kLauncherGrenade = "Weapons/Grenade_AMO";
inline constexpr std::string_view kLauncherGrenadeName = "Grenade_AMO";
inline constexpr std::string_view kLauncherModel = "Grenade_Launcher";
inline constexpr std::string_view kRocket = "Weapons/rocket_BMFG";
inline constexpr std::string_view kRocketName = "rocket_BMFG";
inline constexpr std::string_view kRocketLauncherModel = "Rocket_Launcher_BMFG";
inline constexpr float kRocketPush = 900.0f;
// Binds a projectile to the hub that fired it (on the projectile's behaviour).
inline constexpr std::string_view kSetAnimController = "SetAnimController";
// Clips of the shot and reload (body and weapon model).
inline constexpr std::string_view kClipShoot = "Shoot";
inline constexpr std::string_view kClipShootGun = "ShootGun";
inline constexpr std::string_view kClipHitKnife = "HitKnife";
inline constexpr std::string_view kClipHitElemental = "HitElemental";
inline constexpr std::string_view kClipReload = "Reload";
inline constexpr std::string_view kClipWalk = "Walk";
inline constexpr std::string_view kClipRunTwohanded = "Run Twohanded";
inline constexpr std::string_view kClipIdleTwohanded = "Idle Twohanded";
// Animator parameters and the upper-body layer.
inline constexpr std::string_view kParamFire = "fire";
inline constexpr std::string_view kParamLayerSpecial = "layerSpecial";
inline constexpr std::string_view kParamRelaxState = "relaxState";
inline constexpr std::string_view kParamReload = "reload";
inline constexpr std::string_view kParamChangeWeapon = "ChangeWeapon";
inline constexpr std::string_view kParamWeaponType = "weaponType";
inline constexpr int kUpperBodyLayer = 1;
// Routines and delayed calls by name, and their times.
inline constexpr std::string_view kResetHitAnimCoroutine = "ResetHitAnimCoroutine";
inline constexpr std::string_view kEndReloadAnimCoroutine = "EndReloadAnimCoroutine";
inline constexpr std::string_view kChangeWeaponCoroutine = "ChangeWeaponCoroutine";
inline constexpr float kMeleeReset = 1.0f;
inline constexpr float kAnimatorReload = 2.12f;
inline constexpr float kAnimatorWeaponChange = 0.8f;
// The one-round rifles and the grenade kinds counted in the store.
inline constexpr std::string_view kAwp = "AWP";
inline constexpr std::string_view kSniperX = "SniperX";
inline constexpr std::string_view kFragGrenade = "Frag_Grenade";
inline constexpr std::string_view kSmokeGrenade = "SmokeGrenade";
inline constexpr std::string_view kFlashbang = "Flashbang";
// The melee attack sounds.
inline constexpr std::string_view kMeleeSounds[] = {"Audio/Kripovi/Zombie1", "Audio/Kripovi/Zombie2",
                                                    "Audio/Kripovi/Zombie3", "Audio/Kripovi/Zombie4"};
// Log texts.
inline constexpr std::string_view kLogBlaster = "Pucam iz blastera";
inline constexpr std::string_view kLogSaka = "Pucam iz sake";
inline constexpr std::string_view kLogLightsaber = "Pucam iz Lightsabera";
inline constexpr std::string_view kLogEndShoot = "EndShoot";
inline constexpr std::string_view kLogReload = "reload";
inline constexpr std::string_view kLogResetReloadAnim = "ResetReloadAnim";

// ---- Hit resolution, death and respawn ----

// ---- Thrown and elemental shots, grenades, beams ----

// ---- Bots ----

}  // namespace grell::CharacterNames
