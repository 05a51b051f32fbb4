/*
 * Switches the player's footstep sound as the player crosses trigger volumes. The base class
 * forwards the collider callbacks to PlayerEntered, PlayerStays and PlayerLeft; the derived zones
 * filter with IsThePlayer and hand a ground name to SetSurface, which passes it to the CameraAudio
 * on the main camera.
 */
#include "toolkit/footsteps.h"

#include "data/helpers.h"
#include "platform/physics/collider.h"
#include "toolkit/camera_audio.h"

namespace grell {

GRELL_REGISTER(WalkingZone, Component) {
    b.Field("thePlayer", &WalkingZone::thePlayer);
}

void WalkingZone::OnTriggerEnter(Collider& other) {
    PlayerEntered(other.gameObject());
}
void WalkingZone::OnTriggerStay(Collider& other) {
    PlayerStays(other.gameObject());
}
void WalkingZone::OnTriggerExit(Collider& other) {
    PlayerLeft(other.gameObject());
}

// The shooter is looked up on first need and then kept. While there is none, the null pointer
// matches no object and the zone stays inactive.
bool WalkingZone::IsThePlayer(const GameObject& other) {
    if (thePlayer.IsNone()) thePlayer = Helpers::GetShooter();
    return thePlayer.Get() == &other;
}

void WalkingZone::SetSurface(std::string_view ground) {
    GameObject* camera = Helpers::GetMainCameraGO();
    if (!camera) return;
    if (auto* hub = camera->GetComponent<CameraAudio>()) hub->ChangeWalk(std::string(ground));
}

GRELL_REGISTER(WalkingSoundSpace, WalkingZone) {}

// The ground is the zone's own name, so renaming it changes the sound.
void WalkingSoundSpace::PlayerEntered(GameObject& other) {
    if (IsThePlayer(other)) SetSurface(name());
}

void WalkingSoundSpace::PlayerLeft(GameObject& other) {
    if (IsThePlayer(other)) SetSurface(SurfaceName(WalkingSurface::metal));
}

GRELL_REGISTER(WalkingSoundTrack, WalkingZone) {
    b.Field("walkingFloor", &WalkingSoundTrack::walkingFloor);
    b.Field("walkingSpace", &WalkingSoundTrack::walkingSpace);
}

void WalkingSoundTrack::PlayerEntered(GameObject& other) {
    if (IsThePlayer(other)) SetSurface(SurfaceName(walkingFloor));
}

// Repeated while the player stays, so this floor returns after leaving an overlapping zone has set
// another surface.
void WalkingSoundTrack::PlayerStays(GameObject& other) {
    if (IsThePlayer(other)) SetSurface(SurfaceName(walkingFloor));
}

void WalkingSoundTrack::PlayerLeft(GameObject& other) {
    if (IsThePlayer(other)) SetSurface(SurfaceName(walkingSpace));
}

GRELL_REGISTER(WalkingSoundTrigger, WalkingZone) {}

void WalkingSoundTrigger::PlayerEntered(GameObject& other) {
    if (IsThePlayer(other)) SetSurface(name());
}

}  // namespace grell
