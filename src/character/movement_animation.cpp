/*
 * Chooses a clip index from the gun type and whether the character moves, then plays the clip of
 * that name. PlayLocal and PlayOther each use their own chooser and share the bounds check in
 * NameAt. No state is kept between calls.
 */
#include "character/movement_animation.h"

#include "character/character_names.h"
#include "platform/animation/animation.h"

namespace grell::MovementAnimation {
namespace {

// These are positions in animName, so reordering that list means changing them too; animNameOther
// has its own numbering.
constexpr int kWalk = 0, kWalkGun = 1, kHitKnife = 3, kStatic = 4, kStaticGun = 7;

const std::string* NameAt(const std::vector<std::string>& names, int index) {
    return index >= 0 && index < static_cast<int>(names.size()) ? &names[index] : nullptr;
}

}  // namespace

LocalClip LocalClipFor(int animType, bool moving, bool survival) {
    // Tested before the switch, where type 17 would get the gun clips and the knife guard.
    if (survival && animType == 17) return {kWalk};
    switch (animType) {
        case 1: return {moving ? kWalkGun : kStaticGun};
        case 2:
        case 3:
        case 4:
        case 8: return {moving ? kWalk : kStatic};
        case 5: return moving ? LocalClip{kWalk} : LocalClip{kStatic, true};
        case 6: return {moving ? kWalk : kStaticGun};
        case 10:
        case 17: return {moving ? kWalkGun : kStaticGun, false, true};
        default: return {kWalk};
    }
}

int OtherClipFor(int animType, bool moving, bool bot) {
    switch (animType) {
        case 1: return moving ? 0 : 11;
        case 2:
        case 3: return moving ? 1 : 12;
        case 4: return moving || bot ? 1 : 12;
        case 5: return moving ? 4 : 13;
        case 6: return moving ? 0 : 15;
        case 8:
        case 9: return moving ? 1 : 13;
        default: return moving ? 6 : 14;
    }
}

bool MovedLegacy(float distance) {
    return distance > CharacterNames::kLegacyMoveThreshold;
}

bool MovedAnimator(float distance) {
    return distance > CharacterNames::kAnimatorMoveThreshold;
}

void PlayLocal(Animation& anim, const std::vector<std::string>& animName, int animType, bool moving, bool survival) {
    const LocalClip clip = LocalClipFor(animType, moving, survival);
    // For types 10 and 17 a running knife hit is left to finish instead of being faded out by the
    // walking or standing clip. If the table is too short to hold that name, the guard is skipped.
    if (clip.keepsHitKnife)
        if (const std::string* knife = NameAt(animName, kHitKnife); knife && anim.IsPlaying(*knife)) return;
    const std::string* name = NameAt(animName, clip.index);
    if (!name) return;
    if (clip.atOnce)
        anim.Play(*name);
    else
        anim.CrossFade(*name);
}

void PlayOther(Animation& anim, const std::vector<std::string>& animNameOther, int animType, bool moving, bool bot) {
    if (const std::string* name = NameAt(animNameOther, OtherClipFor(animType, moving, bot))) anim.CrossFade(*name);
}

}  // namespace grell::MovementAnimation
