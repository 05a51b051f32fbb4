/*
 * Turns a controller family and a gun type into the ordered steps of a shot or a reload, without
 * running any of them. FireSteps hands the gun type to one table per family, and RepeatsWhileHeld
 * draws its answer from the same row, so an edited row changes both. The rows are built anew on
 * each call and returned by value, so a caller may alter its copy. The grenade functions stand
 * apart: one reads a stored count, the other splits a count into clip and spare.
 */
#include "character/firing_steps.h"

#include <algorithm>

#include "character/character_names.h"
#include "data/helpers.h"

namespace grell {

using S = FireStep;

// The views point at string literals, so they stay valid for the whole run. Without a default
// label a compiler can warn about a step that has no name; the question mark answers a value
// outside the enum.
std::string_view FireStepName(FireStep step) {
    switch (step) {
        case S::NetworkShot: return "network shot";
        case S::Sound: return "sound";
        case S::Rearm: return "re-arm";
        case S::SingleRearm: return "single re-arm";
        case S::Sparkle: return "sparkle";
        case S::SparkleShown: return "sparkle shown";
        case S::SparkleStopLater: return "sparkle stop";
        case S::SparkleUnlessScope: return "sparkle unless scope";
        case S::ClipShoot: return "clip Shoot";
        case S::ClipShootGun: return "clip ShootGun";
        case S::ClipHitElemental: return "clip HitElemental";
        case S::CrossFadeHitKnife: return "cross-fade HitKnife";
        case S::WeaponClip: return "weapon clip";
        case S::Launcher: return "launcher grenade";
        case S::Rocket: return "rocket";
        case S::GrenadeCount: return "grenade count";
        case S::HubTesla: return "hub tesla";
        case S::HubLightning: return "hub lightning";
        case S::HubThunderSword: return "hub thunder sword";
        case S::OwnTesla: return "own tesla";
        case S::OwnLightning: return "own lightning";
        case S::SniperEnd: return "sniper end";
        case S::MecanimFire: return "mecanim fire";
        case S::FireFlag: return "fire";
        case S::RelaxOff: return "relax off";
        case S::MeleeReset: return "melee reset";
        case S::LogBlaster: return "log blaster";
        case S::LogSaka: return "log saka";
        case S::LogLightsaber: return "log lightsaber";
    }
    return "?";
}

std::string_view ReloadStepName(ReloadStep step) {
    switch (step) {
        case ReloadStep::BodyReload: return "body Reload";
        case ReloadStep::WeaponReload: return "weapon Reload";
        case ReloadStep::RefillAtOnce: return "refill at once";
        case ReloadStep::AnimatorReload: return "animator reload";
    }
    return "?";
}

namespace {

// A type with no row, such as 5 or 9, gives an empty vector. Type 4 has no Rearm because its
// closing SniperEnd decides by the rifle whether the gate re-opens; a Rearm here would re-open it
// for one-round rifles too.
std::vector<FireStep> LegacySteps(int type) {
    switch (type) {
        case 1: return {S::NetworkShot, S::Sound, S::Rearm, S::Sparkle, S::ClipShootGun, S::WeaponClip};
        case 2:
        // The body clip starts between showing the sparkle and scheduling its stop, which is why
        // these are two steps; a plain Sparkle would do both before the clip.
        case 3: return {S::NetworkShot, S::Sound, S::Rearm, S::SparkleShown, S::ClipShoot, S::SparkleStopLater};
        case 4: return {S::NetworkShot, S::Sound, S::ClipShoot, S::SparkleUnlessScope, S::SniperEnd};
        case 6: return {S::ClipHitElemental, S::Sound, S::Rearm};
        case 7: return {S::NetworkShot, S::Sound, S::Rearm, S::Sparkle};
        case 8: return {S::NetworkShot, S::Sound, S::Launcher, S::Rearm};
        case 10: return {S::NetworkShot, S::Rearm, S::CrossFadeHitKnife};
        case 15: return {S::HubTesla};
        case 16: return {S::HubLightning};
        case 17: return {S::NetworkShot, S::ClipHitElemental};
        case 18: return {S::HubThunderSword};
        case 20:
        case 21: return {S::ClipHitElemental};
        default: return {};
    }
}

// MecanimFire leads whatever the type, so this family's row is never empty: type 5 gives
// MecanimFire alone, and type 15 gives MecanimFire, then HubTesla.
std::vector<FireStep> AnimatorSteps(int type) {
    std::vector<FireStep> steps{S::MecanimFire};
    std::vector<FireStep> more;
    switch (type) {
        case 1: more = {S::NetworkShot, S::Sound, S::Rearm, S::Sparkle, S::WeaponClip, S::LogBlaster}; break;
        case 2:
        case 3:
        case 7: more = {S::NetworkShot, S::Sound, S::Rearm, S::Sparkle}; break;
        case 4: more = {S::NetworkShot, S::Sound, S::FireFlag, S::SparkleUnlessScope, S::SniperEnd}; break;
        case 6: more = {S::FireFlag}; break;
        case 8: more = {S::NetworkShot, S::Sound, S::Launcher, S::Rearm}; break;
        case 10: more = {S::RelaxOff, S::NetworkShot, S::MeleeReset}; break;
        case 11: more = {S::NetworkShot, S::Rearm, S::FireFlag, S::LogSaka}; break;
        case 15: more = {S::HubTesla}; break;
        case 16: more = {S::HubLightning}; break;
        case 17: more = {S::NetworkShot, S::FireFlag}; break;
        case 18: more = {S::HubThunderSword}; break;
        case 20:
        case 21: more = {S::FireFlag, S::Sound}; break;
        default: break;
    }
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
}

// The rows leave out NetworkShot except for type 17. The beams of types 15 and 16 are the
// controller's own here, while type 18 still goes through the hub. Rocket and GrenadeCount, for
// types 5 and 6, occur in this table only.
std::vector<FireStep> SurvivalSteps(int type) {
    switch (type) {
        case 1: return {S::Sound, S::Rearm, S::Sparkle, S::ClipShootGun, S::WeaponClip, S::LogBlaster};
        case 2:
        case 3: return {S::Sound, S::Rearm, S::SparkleShown, S::ClipShoot, S::SparkleStopLater};
        case 4: return {S::Sound, S::ClipShoot, S::SparkleUnlessScope, S::SniperEnd};
        case 5: return {S::Rocket};
        case 6: return {S::GrenadeCount, S::ClipShootGun};
        case 7: return {S::Sound, S::Rearm, S::Sparkle};
        case 8: return {S::Sound, S::Launcher, S::Rearm};
        case 10: return {S::Rearm, S::CrossFadeHitKnife, S::LogLightsaber};
        case 15: return {S::OwnTesla};
        case 16: return {S::OwnLightning};
        case 17: return {S::NetworkShot, S::ClipHitElemental};
        case 18: return {S::HubThunderSword};
        case 20:
        case 21: return {S::ClipHitElemental, S::Sound};
        default: return {};
    }
}

bool Has(const std::vector<FireStep>& steps, FireStep step) {
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

}  // namespace

std::vector<FireStep> FireSteps(FiringFamily family, int gunType) {
    switch (family) {
        case FiringFamily::Legacy: return LegacySteps(gunType);
        case FiringFamily::Animator: return AnimatorSteps(gunType);
        case FiringFamily::Survival: return SurvivalSteps(gunType);
    }
    return {};
}

// The result always holds at least one step. The family is tested before the weapon clip: type 18
// gives RefillAtOnce on the legacy controller, BodyReload on the survival one and AnimatorReload
// on the animators.
std::vector<ReloadStep> ReloadSteps(FiringFamily family, int gunType) {
    using R = ReloadStep;
    if (family == FiringFamily::Animator) return {R::AnimatorReload};
    // These are the types whose weapon model plays a reload clip along with the body. They lie
    // outside 17 to 19 and inside 1 to 16, so neither range test below catches them.
    const bool withWeapon = gunType == 1 || gunType == 2 || gunType == 3 || gunType == 4 || gunType == 8;
    if (family == FiringFamily::Legacy && gunType >= 17 && gunType <= 19) return {R::RefillAtOnce};
    if (family == FiringFamily::Survival && (gunType < 1 || gunType > 16)) return {R::BodyReload};
    if (withWeapon) return {R::BodyReload, R::WeaponReload};
    return {R::BodyReload};
}

int StoredGrenadeCount(std::string_view gunName) {
    if (gunName == CharacterNames::kFragGrenade) return Helpers::GetFragGrenade();
    if (gunName == CharacterNames::kSmokeGrenade) return Helpers::GetSmokeGrenade();
    if (gunName == CharacterNames::kFlashbang) return Helpers::GetFlashbang();
    return 0;
}

// The two parts always add up to count. With a clip of 3, a count of 5 gives 3 and 2, a count of 2
// gives 2 and 0, and a count of exactly 3 takes the second return and gives 3 and 0.
ClipAndSpare ThrownGrenadeAmmunition(int count, int clipSize) {
    if (clipSize < count) return {clipSize, count - clipSize};
    return {count, 0};
}

bool RepeatsWhileHeld(FiringFamily family, int gunType, bool oneRoundRifle) {
    const std::vector<FireStep> steps = FireSteps(family, gunType);
    if (Has(steps, S::Rearm)) return true;
    // A beam row holds no Rearm, so the beams have to be listed here; a new beam step left out of
    // this list would count as not repeating.
    for (FireStep beam : {S::HubTesla, S::HubLightning, S::HubThunderSword, S::OwnTesla, S::OwnLightning})
        if (Has(steps, beam)) return true;
    // Only type 4 rows reach a true answer here. A legacy or survival rifle repeats unless it is a
    // one-round rifle; on the animators SniperEnd gives a single re-arm, which opens the gate
    // without firing again, so the answer is false.
    return Has(steps, S::SniperEnd) && !oneRoundRifle && family != FiringFamily::Animator;
}

}  // namespace grell
