/*
 * Passes the events of animation clips on to the `CharConnector` at the root of the character. The
 * clips reach these methods by the names registered here, and each method forwards to the hub, or
 * does nothing when there is none. `AnimationHelper` looks the hub up in `Start`, while `AvatarAI`
 * does so when first needed.
 */
#include "combat/animation_relays.h"

#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "data/gun.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"

namespace grell {

namespace N = CharacterNames;

// The elemental sword: its particle shot goes through ElementalShoot, not the clip.
constexpr int kElementalSwordType = 17;

// Registered under the clip event names from `CharacterNames`; an event whose name differs from
// these strings would not find its method.
GRELL_REGISTER(AnimationHelper, Component) {
    b.Method(std::string(N::kClipEndReload), &AnimationHelper::EndReload);
    b.Method(std::string(N::kClipEndShoot), &AnimationHelper::EndShoot);
    b.Method(std::string(N::kClipBombShoot), &AnimationHelper::BombShoot);
    b.Method(std::string(N::kClipParticleShoot), &AnimationHelper::ParticleShoot);
    b.Method(std::string(N::kClipHitByMelee), &AnimationHelper::HitByMelee);
    b.Method(std::string(N::kClipSwordWoosh), &AnimationHelper::SwordWoosh);
    b.Method(std::string(N::kClipNowUnlockWeaponChange), &AnimationHelper::NowUnlockWeaponChange);
    b.Method(std::string(N::kClipDrawFinishedForMecanim), &AnimationHelper::DrawFinishedForMecanim);
    b.Method(std::string(N::kClipDieDinosaur), &AnimationHelper::DieDinosaur);
}

// Searches from the root because the hub belongs to the whole character, whatever the depth of
// this component's own object.
void AnimationHelper::Start() {
    GameObject& root = transform().root().gameObject();
    animController = root.GetComponent<AnimationController>();
    charConnector = root.GetComponent<CharConnector>();
}

void AnimationHelper::EndReload() {
    if (CharConnector* hub = Hub()) hub->EndOfGunReload();
}

void AnimationHelper::EndShoot() {
    if (CharConnector* hub = Hub()) hub->EndShoot();
}

void AnimationHelper::BombShoot() {
    if (CharConnector* hub = Hub()) hub->BombShoot();
}

// With no gun selected the event is still passed on; only a selected gun of the elemental sword's
// type stops it here.
void AnimationHelper::ParticleShoot() {
    CharConnector* hub = Hub();
    if (!hub) return;
    if (hub->gunSelected && hub->gunSelected->Type == kElementalSwordType) return;
    hub->ParticleShoot();
}

void AnimationHelper::HitByMelee() {
    if (CharConnector* hub = Hub()) hub->HitByMelee();
}

void AnimationHelper::SwordWoosh() {
    // The sword sound is the weapon work's (called by name: nothing until it is there).
    if (CharConnector* hub = Hub()) hub->Call("SwordSound");
}

void AnimationHelper::NowUnlockWeaponChange() {
    if (CharConnector* hub = Hub()) hub->NowCallChangeWeapon();
}

// Ends in the same hub call as `NowUnlockWeaponChange`, so either event lets the weapon change go
// ahead.
void AnimationHelper::DrawFinishedForMecanim() {
    if (CharConnector* hub = Hub()) hub->NowCallChangeWeapon();
}

void AnimationHelper::DieDinosaur() {
    if (CharConnector* hub = Hub()) hub->DieDinosaur();
}

GRELL_REGISTER(AvatarAI, Component) {
    b.Method(std::string(N::kClipKnifeHit), &AvatarAI::KnifeHit);
    b.Method(std::string(N::kClipKnifeHitWithParticles), &AvatarAI::KnifeHitWithParticles);
}

// Keeps the hub once found. A failed search leaves `connector` empty, so the next event searches
// again.
CharConnector* AvatarAI::Hub() {
    if (!connector) connector = transform().root().gameObject().GetComponent<CharConnector>();
    return connector.Get();
}

void AvatarAI::KnifeHit() {
    if (CharConnector* hub = Hub()) hub->MakeDamageWithDamage();
}

// Takes the same hub route as `AnimationHelper::HitByMelee`, whereas `KnifeHit` goes through
// `MakeDamageWithDamage`.
void AvatarAI::KnifeHitWithParticles() {
    if (CharConnector* hub = Hub()) hub->HitByMelee();
}

}  // namespace grell
