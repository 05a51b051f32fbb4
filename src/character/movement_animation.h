#pragma once
// Walking and standing clips of the humanoid characters, chosen from how they move and the gun in
// hand. The local player reads its motor input; other players' copies and bots read how far they
// moved since the last step (a per-frame distance). The controllers play the chosen clips (legacy
// clip pair) or write the animator's movement parameters (state-machine pair).
#include <string>
#include <vector>

namespace grell {

class Animation;

namespace MovementAnimation {

// Which clip of `animName` the local player plays, and how.
struct LocalClip {
    int index = 0;
    bool atOnce = false;         // played at once instead of cross-faded
    bool keepsHitKnife = false;  // nothing while "HitKnife" plays
};
// `survival`: the single-player variant, whose elemental sword (gun type 17) walks in both columns.
LocalClip LocalClipFor(int animType, bool moving, bool survival);
// The clip of `animNameOther` a copy or bot plays; a standing bot with the sniper gun runs.
int OtherClipFor(int animType, bool moving, bool bot);

// Whether a per-frame distance counts as moving (the limit itself is standing).
bool MovedLegacy(float distance);
bool MovedAnimator(float distance);

// Plays the chosen clip on the clip player. Names out of the table's range are skipped.
void PlayLocal(Animation& anim, const std::vector<std::string>& animName, int animType, bool moving, bool survival);
void PlayOther(Animation& anim, const std::vector<std::string>& animNameOther, int animType, bool moving, bool bot);

}  // namespace MovementAnimation
}  // namespace grell
