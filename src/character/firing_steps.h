#pragma once
// What one pull of the trigger and one reload do on a humanoid controller, as data: for each
// controller family and gun type, the ordered steps of the shot (network notice, sound, re-arming
// the fire gate, sparkle, body and weapon clips, launcher grenade, beams...) and of the reload.
// The controllers run the steps; the tables are what the tests check.
#include <string_view>
#include <vector>

namespace grell {

// The humanoid controllers by how they animate and fire: the legacy-clip controller, the two
// state-machine-animator controllers (the plain one and the bodyguard, which fire alike) and the
// single-player survival controller.
enum class FiringFamily { Legacy, Animator, Survival };

enum class FireStep {
    NetworkShot,         // the hub announces the shot to the copies
    Sound,               // the weapon sound starts
    Rearm,               // the match manager re-opens the gate and fires again after the pause
    SingleRearm,         // the match manager re-opens the gate after the pause
    Sparkle,             // sparkle shown, its stop scheduled 0.15 s later
    SparkleShown,        // sparkle shown (its stop comes later in the row)
    SparkleStopLater,    // the stop of a sparkle shown earlier in the row
    SparkleUnlessScope,  // Sparkle, unless the scope overlay shows
    ClipShoot,           // body clip "Shoot"
    ClipShootGun,        // body clip "ShootGun"
    ClipHitElemental,    // body clip "HitElemental"
    CrossFadeHitKnife,   // cross-fade to "HitKnife"
    WeaponClip,          // the weapon model's "Shoot" when it has one
    Launcher,            // a pooled launcher grenade
    Rocket,              // the survival controller's rocket
    GrenadeCount,        // the survival controller stores the grenade count
    HubTesla,            // the hub's tesla beam
    HubLightning,        // the hub's force lightning
    HubThunderSword,     // the hub's thunder sword
    OwnTesla,            // the survival controller's own tesla beams
    OwnLightning,        // the survival controller's own lightning beams
    SniperEnd,           // the one-round rifles: scope closed (and, on the legacy controller, the
                         // reload 0.5 s later); any other rifle: re-arm (single re-arm on animators)
    MecanimFire,         // upper-body layer up, "fire" and "layerSpecial" set
    FireFlag,            // "fire" set
    RelaxOff,            // "relaxState" cleared
    MeleeReset,          // the swing flags clear 1.0 s later
    LogBlaster,          // "Pucam iz blastera"
    LogSaka,             // "Pucam iz sake"
    LogLightsaber,       // "Pucam iz Lightsabera"
};

enum class ReloadStep {
    BodyReload,      // body clip "Reload"
    WeaponReload,    // the weapon model's "Reload"
    RefillAtOnce,    // the match manager refills at once (no clip)
    AnimatorReload,  // gate closed, reload flags for 2.12 s
};

std::string_view FireStepName(FireStep step);
std::string_view ReloadStepName(ReloadStep step);

// The steps of one shot, in order; empty when the type does nothing.
std::vector<FireStep> FireSteps(FiringFamily family, int gunType);
std::vector<ReloadStep> ReloadSteps(FiringFamily family, int gunType);

// The survival controller's thrown grenades when their model is first made: the stored count of
// that kind ("Frag_Grenade", "SmokeGrenade", "Flashbang"; any other name counts 0, a kind never
// stored 3) fills the clip first and the rest is spare.
struct ClipAndSpare {
    int now = 0;
    int spare = 0;
};
int StoredGrenadeCount(std::string_view gunName);
ClipAndSpare ThrownGrenadeAmmunition(int count, int clipSize);

// Whether a held trigger fires again with this gun (the row re-arms, or the beam re-arms itself).
bool RepeatsWhileHeld(FiringFamily family, int gunType, bool oneRoundRifle);

}  // namespace grell
