#pragma once
// Names of character control that cross subsystems: controller operations called by name, clip
// events, animation states, delayed calls and routines by name, settings keys with their types and
// log texts. Callers, handlers and tests use these constants.
#include <string_view>

namespace grell::CharacterNames {

// ---- Controller contract, humanoid set-up, named animation states ----

// ---- Movement input, movement animation, look, cameras, vision effects ----

// ---- Firing, reloading and weapon switching ----

// ---- Hit resolution, death and respawn ----

// ---- Thrown and elemental shots, grenades, beams ----

// ---- Bots ----

}  // namespace grell::CharacterNames
