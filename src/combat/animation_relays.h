#pragma once
// The relays on an avatar model: the avatar's clips call these by name at marked frames (clip
// events), and they pass the moment on to the character's hub on the root object.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class AnimationController;
class CharConnector;

// Clip events of reloading, shots, throws, melee, weapon draws and a creature's death. The hub is
// found at the relay's first frame; an event before that is ignored.
class AnimationHelper : public Component {
    GRELL_COMPONENT(AnimationHelper)
public:
    void Start() override;

    void EndReload();
    void EndShoot();
    void BombShoot();
    // Not for the elemental sword (gun type 17), which fires through the hub's ElementalShoot.
    void ParticleShoot();
    void HitByMelee();
    void SwordWoosh();
    void NowUnlockWeaponChange();
    void DrawFinishedForMecanim();
    void DieDinosaur();

    CharConnector* Hub() const { return charConnector.Get(); }

private:
    Ref<AnimationController> animController;  // kept as found; no relay uses it
    Ref<CharConnector> charConnector;
};

// Clip events of the knife: found on first use and kept.
class AvatarAI : public Component {
    GRELL_COMPONENT(AvatarAI)
public:
    void KnifeHit();
    void KnifeHitWithParticles();

private:
    CharConnector* Hub();
    Ref<CharConnector> connector;
};

}  // namespace grell
