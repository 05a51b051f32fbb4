#pragma once
// Footstep surfaces of a map: the map's default surface, and the zones that switch the local
// player's footstep sound while the player is inside them or after passing through. Surfaces are
// exchanged as their lower-case names ("beton", "metal", "pesak", "sneg", "trava", "drvo", "voda",
// "zemlja"), compared exactly.
//
// Only the local player's avatar switches surfaces, and only on the hub of the registered main
// camera. A zone is told of the other collider's object through PlayerEntered, PlayerStays and
// PlayerLeft, which the trigger callbacks (enter, stay, exit) of the zone's volume call.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CameraAudio;

enum class WalkingSurface { metal = 0, zemlja = 1, drvo = 2, beton = 3, pesak = 4, sneg = 5, trava = 6, voda = 7 };
// The surface word; "" for a value with no name.
std::string_view SurfaceName(WalkingSurface surface);

// The map's default surface; one per map scene.
class DefaultSoundEffect : public Component {
    GRELL_COMPONENT(DefaultSoundEffect)
public:
    using DefaultSoundEffectEnum = WalkingSurface;
    DefaultSoundEffectEnum defaultSoundEffect = DefaultSoundEffectEnum::metal;
};

// What the zones share: who the local player is, and whose footsteps they switch.
class WalkingZone : public Component {
    GRELL_COMPONENT(WalkingZone)
public:
    Ref<GameObject> thePlayer;

    virtual void PlayerEntered(GameObject& other) = 0;
    virtual void PlayerStays(GameObject& other) { (void)other; }
    virtual void PlayerLeft(GameObject& other) { (void)other; }

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

protected:
    // Whether `other` is the local player (taken from the registry while unset).
    bool IsThePlayer(const GameObject& other);
    // Switches the local player's footsteps.
    static void SetSurface(std::string_view ground);
};

// Entering sets the surface named by the zone object's name; leaving sets "metal".
class WalkingSoundSpace : public WalkingZone {
    GRELL_COMPONENT(WalkingSoundSpace)
public:
    void PlayerEntered(GameObject& other) override;
    void PlayerLeft(GameObject& other) override;
};

// Entering and every physics step inside set `walkingFloor`; leaving sets `walkingSpace`.
class WalkingSoundTrack : public WalkingZone {
    GRELL_COMPONENT(WalkingSoundTrack)
public:
    using WalkingFloor = WalkingSurface;
    WalkingFloor walkingFloor = WalkingFloor::metal;
    WalkingFloor walkingSpace = WalkingFloor::metal;

    void PlayerEntered(GameObject& other) override;
    void PlayerStays(GameObject& other) override;
    void PlayerLeft(GameObject& other) override;
};

// Entering sets the surface named by the zone object's name; leaving changes nothing.
class WalkingSoundTrigger : public WalkingZone {
    GRELL_COMPONENT(WalkingSoundTrigger)
public:
    void PlayerEntered(GameObject& other) override;
};

}  // namespace grell
