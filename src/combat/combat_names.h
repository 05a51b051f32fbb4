#pragma once
// Names of combat that cross subsystems: operations and messages called by name, remote calls,
// delayed calls and routines started by name, resources and log texts. Callers, handlers and
// tests use these constants.
#include <string_view>

namespace grell::CombatNames {

// ---- Set-up, controller selection and roles; forwarding and clip relays ----

// ---- Weapon in hand and its replication ----

// ---- Health and damage, kills, deaths and assists, death marker, drops, nameplates ----

// ---- Throwables, projectiles, charges, bolt, explosions and beams ----

}  // namespace grell::CombatNames
