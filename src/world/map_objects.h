#pragma once
// The world objects of the maps as scene data, for the map scenes (data/map_scenes.cpp) to place
// where a player meets them: fuel barrels, geysers, elevators, doors, teleporters and the spinning
// portal, the hazards and deadly volumes, bushes, rain, the terrain-part gates, the no-jump
// volumes, rivers and decorative rotators. Trigger volumes sit on layer 2 (rays pass them). The
// objects that talk over the network carry scene views with the fixed ids of world_names.h.
#include <array>
#include <string>
#include <vector>

#include "platform/base/json.h"

namespace grell {

using Place = std::array<float, 3>;

// The clip set of the doors ("Open", "Close") and the stand-in river material, beside the other
// world content (world_content.h).
inline constexpr std::string_view kDoorClipSet = "Doors/DoorClips";
inline constexpr std::string_view kRiverMaterial = "Effects/River";
Json DoorClips();
Json EffectsMedia();

// The barrel registry "FuelBarrels" with a barrel at each place (tagged "Barrel", a solid body the
// shots hit, the blast sphere "Blast" of radius kBarrelBlastRadius with its explosion).
inline constexpr float kBarrelBlastRadius = 5.0f;
Json FuelBarrelsObject(const std::vector<Place>& places);
// The sequencer "Geysers" with a geyser at each place (17 or more).
Json GeysersObject(const std::vector<Place>& places);
// An elevator resting at `bottom` that rises by `rise` metres in 4 s.
Json ElevatorObject(int number, const Place& bottom, float rise);
Json DoorObject(const std::string& name, const Place& at);
// Two teleporters sending players and bots to each other.
std::vector<Json> TeleportPair(const std::string& name, const Place& a, const Place& b);
// The portal and, beside it, the holder of its landing places.
std::vector<Json> RotatePortalObject(const std::string& name, const Place& at, const std::vector<Place>& landings);
// Hazards. `killName` is an EnviromentalDamage::KillName number.
Json DamageVolume(const std::string& name, const Place& at, const Place& size, int killName, int damage,
                  float loopTime);
Json LavaObject(const std::string& name, const Place& at, const Place& size, bool pit, bool floor);
Json DeathVolume(const std::string& name, const Place& at, const Place& size);
Json ParticleTrapObject(const std::string& name, const Place& at, int killName);
Json ParticleOnEnterObject(const std::string& name, const Place& at);
Json PlayEffectObject(const std::string& name, const Place& at);
// Trigger volumes.
Json BushObject(const std::string& name, const Place& at, float size);
Json RainVolume(const std::string& name, const Place& at, const Place& size);
// A house's door volume with its gates: leaving outwards hides `inside` and shows `outside`.
Json TerrainPartsObject(const std::string& name, const Place& at, const std::vector<std::string>& inside,
                        const std::vector<std::string>& outside);
Json NoJumpVolume(const std::string& name, const Place& at, const Place& size);
Json LowCeilingVolume(const std::string& name, const Place& at, const Place& size);
// A river surface of `width` by `length` metres (x by z), waving and flowing.
Json RiverObject(const std::string& name, const Place& at, float width, float length, bool simplified);
Json RotatorObject(const std::string& name, const Place& at);
Json SpinnerObject(const std::string& name, const Place& at, bool radar);
Json FacingCameraObject(const std::string& name, const Place& at);
// The fall-out volume's component.
Json RespawnComponent();

}  // namespace grell
