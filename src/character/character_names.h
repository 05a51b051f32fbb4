#pragma once
// Names of character control that cross subsystems: controller operations called by name, clip
// events, animation states, delayed calls and routines by name, settings keys with their types and
// log texts. Callers, handlers and tests use these constants.
#include <string_view>

namespace grell::CharacterNames {

// ---- Controller contract, humanoid set-up, named animation states ----

// ---- Movement input, movement animation, look, cameras, vision effects ----

// Delayed calls and routines by name.
inline constexpr std::string_view kResetTeleport = "ResetTeleport";
inline constexpr float kTeleportCooldown = 5.0f;
inline constexpr std::string_view kNewVRCam = "NewVRCam";

// Scene objects found by name.
inline constexpr std::string_view kLeftThumbstick = "Left Thumbstick";
inline constexpr std::string_view kMainCamera = "Main Camera";
inline constexpr std::string_view kCameraTps = "Camera_TPS";
inline constexpr std::string_view kSecondCamera = "SecondCamera";
inline constexpr std::string_view kUiCamera = "UI Camera";

// Ladders: climbing speed (units per second at full deflection) and the gravity and fall speed
// given back on leaving (the motor's own defaults).
inline constexpr float kLadderClimbSpeed = 3.0f;
inline constexpr float kLadderExitGravity = 20.0f;

// Movement animation: what counts as moving in one frame (legacy clip pair, animator pair), the
// damping of the animator's "Direction" and the avatar's held place under an animator character.
inline constexpr float kLegacyMoveThreshold = 0.03f;
inline constexpr float kAnimatorMoveThreshold = 0.001f;
inline constexpr float kDirectionDampTime = 0.25f;
inline constexpr std::string_view kParamDeltaPos = "deltaPos";
inline constexpr std::string_view kParamMove = "move";
inline constexpr std::string_view kParamDirection = "Direction";

// Look sensitivity: settings key "Sensitivity" (float, slider x 0.25 + 0.05), the slider's range
// and first-use value, the sniper scope's sensitivity and the analytics event of the options.
inline constexpr std::string_view kSensitivityKey = "Sensitivity";
inline constexpr float kSliderMin = 0.1f;
inline constexpr float kSliderMax = 1.2f;
inline constexpr float kSliderDefault = 0.7f;
inline constexpr float kSniperSensitivity = 0.05f;
inline constexpr std::string_view kSensitivityEvent = "UI:InGame:Sensitivity Setting";

// Image programs of the vision effects, by vision type.
inline constexpr std::string_view kNightVisionShader = "ImageEffects/NightVisionV2";
inline constexpr std::string_view kThermalVisionShader = "ImageEffects/ThermalVisionV2";
inline constexpr std::string_view kSecurityCameraShader = "ImageEffects/SecurityCamera";
inline constexpr std::string_view kWiggleShader = "ImageEffects/Wiggle";
inline constexpr std::string_view kPixelatedShader = "ImageEffects/Pixelated";
inline constexpr std::string_view kLensCircleShader = "ImageEffects/LensCircle";
inline constexpr std::string_view kDreamBlurShader = "ImageEffects/DreamBlurColor";

// ---- Firing, reloading and weapon switching ----

// ---- Hit resolution, death and respawn ----

// ---- Thrown and elemental shots, grenades, beams ----

// ---- Bots ----

}  // namespace grell::CharacterNames
