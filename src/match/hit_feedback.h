#pragma once
// The HUD pieces that tell the local player what their shots did and where hits come from: a
// kill-feed row that fades after 3 s, a damage number that rises over the character hit for 2 s,
// and the eight hit-side flashes at the screen edges. The match manager drives them
// (hit_feedback.cpp: GetHited, the hit cross, the hit-direction indicator, the pools).
#include <functional>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class Camera;
class GameManager;
class OrvTween;
class UiFadeGroup;
class UiImage;
class UiRect;

// On each kill-feed row: shown at full alpha, faded out after 2 s over 1 s, then back in the pool.
class FadeKillInfo : public Component {
    GRELL_COMPONENT(FadeKillInfo)
public:
    float alpha = 1;

    void OnEnable() override;
    void OnDisable() override;
    Routine FadeKillStat();

private:
    UiFadeGroup* Group();
    Ref<UiFadeGroup> group_;
};

// On each damage number: follows its character on screen while rising for 2 s; once the character
// is dead or gone it stays where it was last seen.
class DamageGUIFollow : public Component {
    GRELL_COMPONENT(DamageGUIFollow)
public:
    float widthPercentageFactor = 0;
    float heightPercentageFactor = 0;
    Ref<Transform> followTransform;
    // The followed character's health ("HealthAndDamage"), whose `destroyed` marks it dead.
    Ref<Component> HDTarget;
    Ref<UiRect> myRect;
    Ref<Camera> renderingCamera;
    Ref<UiRect> mCanvas;
    // Draws of the x offset and the size, each uniform in [lo, hi]; unset, the game's generator.
    std::function<float(float, float)> randomRange;

    void OnEnable() override;
    void StartAnimate();
    Routine AnimateMe();

private:
    bool TargetDead();
};

// On each of the eight hit-side images: flashes when the local player is hit from its side.
class ShowHit : public Component {
    GRELL_COMPONENT(ShowHit)
public:
    int side = -1;
    Ref<OrvTween> myTween;
    Ref<UiImage> img;

    void Start() override;
    void onShowHit(int sideName);
};

}  // namespace grell
