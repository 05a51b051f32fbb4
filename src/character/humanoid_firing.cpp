// Humanoid controllers: firing by gun type, reloading and weapon switching. What one shot and one
// reload do per family and gun type is the table of character/firing_steps.h; this file runs it.
#include <fmt/format.h>

#include <string>

#include "character/character_names.h"
#include "character/firing_steps.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/weapon_pos.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/rigidbody.h"
#include "platform/services/audio.h"
#include "toolkit/weapon_audio.h"

namespace grell {

namespace N = CharacterNames;

// Binds methods to the string names used to start them. StopSparcleEffect, for example, is
// scheduled and cancelled by name below, so the constant registered here must be the one passed to
// Invoke and CancelInvoke.
void HumanoidController::RegisterFiring(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kEndShoot), &HumanoidController::EndShoot);
    b.Method(std::string(N::kChangeWeaponWhenHit), &HumanoidController::ChangeWeaponWhenHit);
    b.Method("ShootOver", &HumanoidController::ShootOver);
    b.Method(std::string(N::kStopSparcleEffect), &HumanoidController::StopSparcleEffect);
    b.Method("MecanimFire", &HumanoidController::MecanimFire);
    b.Method(std::string(N::kResetHitAnimCoroutine), &HumanoidController::ResetHitAnimCoroutine);
    b.Method("ResetHitAnim", &HumanoidController::ResetHitAnim);
    b.Method("DoAnimation", &HumanoidController::DoAnimation);
    b.Method("AttackSound", &HumanoidController::AttackSound);
    b.Method("AnimShootOthers", &HumanoidController::AnimShootOthers);
    b.Method(std::string(N::kEndReloadAnimCoroutine), &HumanoidController::EndReloadAnimCoroutine);
    b.Method("ResetReloadAnim", &HumanoidController::ResetReloadAnim);
    b.Method("ChangeWeaponLocal", &HumanoidController::ChangeWeaponLocal);
    b.Method("ChangeWeaponOthers", &HumanoidController::ChangeWeaponOthers);
}

namespace {

// Strips each trailing "(Clone)", so "AK(Clone)(Clone)" gives "AK"; the same text in the middle of
// a name stays. The result is a view into the caller's string, which must outlive it.
std::string_view BaseName(std::string_view name) {
    constexpr std::string_view kSuffix = "(Clone)";
    while (name.ends_with(kSuffix)) name.remove_suffix(kSuffix.size());
    return name;
}

// Gives null for a null model, a model without a WeaponPos or one whose vrh is unset, so callers
// can pass a failed lookup straight in and test only the result.
GameObject* MuzzleOf(GameObject* model) {
    WeaponPos* pos = model ? model->GetComponent<WeaponPos>() : nullptr;
    return pos && pos->vrh ? &pos->vrh->gameObject() : nullptr;
}

// With either pointer null nothing moves and the object keeps its former parent. Parenting to the
// point makes the object follow the weapon from then on.
void PlaceOn(GameObject* object, GameObject* point) {
    if (!object || !point) return;
    object->transform().SetPosition(point->transform().position());
    object->transform().SetRotation(point->transform().rotation());
    object->transform().SetParent(&point->transform());
}

// Guns for which the SniperEnd step hides the scope instead of rearming the fire gate.
bool OneRound(std::string_view name) {
    return name == N::kAwp || name == N::kSniperX;
}

}  // namespace

// The animation backend is tested first, so a survival player driven by a state machine counts as
// Animator, not Survival. The result picks the fire and reload steps and the branch taken in
// EndShoot.
FiringFamily HumanoidController::Family() const {
    if (policy().animation == AnimationBackend::StateMachine) return FiringFamily::Animator;
    return policy().kind == MyAiBehaviour::SurvivalPlayer ? FiringFamily::Survival : FiringFamily::Legacy;
}

// Searches the scene on first use and keeps the result in gManager. A failed search is repeated on
// the next call and gives null, so callers check the pointer.
GameManager* HumanoidController::FiringManager() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// --- the shot -----------------------------------------------------------------------------------

void HumanoidController::Shoot() {
    CharConnector* hub = Hub();
    if (!hub) return;
    // The gun type comes from the hub's animType, which the weapon switch code keeps up to date.
    // The steps run in table order, within this call, on the same hub.
    for (FireStep step : FireSteps(Family(), hub->animType)) RunFireStep(step, *hub);
}

// Until the controller has a sparkle of its own, a bot that should use one falls back to the
// hub's.
GameObject* HumanoidController::ShownSparkle(CharConnector& hub) const {
    // The survival controller's bots show their own sparkle; every other shot the hub's.
    if (policy().parts == PartsOwner::Controller && sparcleEffect) return sparcleEffect.Get();
    return hub.sparcleEffect.Get();
}

// The timer goes to one object only: the same method name is scheduled either on the hub or on
// this controller, as the policy says.
void HumanoidController::ScheduleSparkleStop(CharConnector& hub) {
    if (policy().sparkleScheduledOnHub)
        hub.Invoke(N::kStopSparcleEffect, N::kSparkleTime);
    else
        Invoke(N::kStopSparcleEffect, N::kSparkleTime);
}

// Runs one entry of the step table. Parts such as the animation, the animator, the audio and the
// manager may be missing; a step then skips that part, and the rest of the shot goes on.
void HumanoidController::RunFireStep(FireStep step, CharConnector& hub) {
    GameManager* gm = FiringManager();
    const bool local = IsLocalPlayersCharacter();
    const GunPtr& gun = hub.gunSelected;
    auto play = [this](std::string_view clip) {
        if (anim) anim->Play(clip);
    };
    // True asks the manager for its automatic-fire rearm, false for the single-shot one. Other
    // characters' shots must not touch it, because the gate belongs to this machine's player.
    auto rearm = [&](bool repeat) {
        // Only the local player's own shots move the machine's fire gate.
        if (!local || !gm) return;
        if (repeat)
            gm->AutomaticShootFromCharacter();
        else
            gm->CallCanShootFromCharacter();
    };
    switch (step) {
        case FireStep::NetworkShot: hub.ShootOverNetwork(); break;
        case FireStep::Sound:
            if (auto* audio = hub.GetWeaponAudio()) audio->StartShooting();
            break;
        case FireStep::Rearm: rearm(true); break;
        case FireStep::SingleRearm: rearm(false); break;
        case FireStep::Sparkle:
        case FireStep::SparkleShown:
        case FireStep::SparkleUnlessScope:
            // With the scope up the step ends before the sparkle is shown, so no stop is scheduled
            // either. Without a manager the scope counts as down and the sparkle appears.
            if (step == FireStep::SparkleUnlessScope && gm && gm->IsSniperVisibleForSparkle()) break;
            if (GameObject* sparkle = hub.sparcleEffect.Get()) sparkle->SetActive(true);
            // SparkleShown only switches the sparkle on; hiding it is left to a separate
            // SparkleStopLater step or to another stop call.
            if (step != FireStep::SparkleShown) ScheduleSparkleStop(hub);
            break;
        case FireStep::SparkleStopLater: ScheduleSparkleStop(hub); break;
        case FireStep::ClipShoot: play(N::kClipShoot); break;
        case FireStep::ClipShootGun: play(N::kClipShootGun); break;
        case FireStep::ClipHitElemental: play(N::kClipHitElemental); break;
        case FireStep::CrossFadeHitKnife:
            if (anim) anim->CrossFade(N::kClipHitKnife);
            break;
        case FireStep::WeaponClip: {
            // The weapon's own animation lives on the controller or on the hub, depending on who
            // owns the parts. The clip is looked for first, so a model without a shoot clip is
            // passed over.
            Animation* weapon = policy().parts == PartsOwner::Controller ? animWeapon.Get() : hub.animWeapon.Get();
            if (weapon && weapon->HasClip(N::kClipShoot)) weapon->Play(N::kClipShoot);
            break;
        }
        case FireStep::Launcher: LaunchGrenade(hub); break;
        case FireStep::Rocket: LaunchRocket(hub); break;
        case FireStep::GrenadeCount:
            if (gun) {
                // The stored total is the clip plus the spare rounds, never below zero: 1 in the
                // clip and 2 spare store 3, while -1 and 0 store 0. A gun with none of the three
                // names below stores nothing.
                const int count = std::max(0, gun->BulletsNow + gun->BulletsMax);
                if (gun->Name == N::kFragGrenade) Helpers::SetFragGrenade(count);
                if (gun->Name == N::kSmokeGrenade) Helpers::SetSmokeGrenade(count);
                if (gun->Name == N::kFlashbang) Helpers::SetFlashbang(count);
            }
            break;
        case FireStep::HubTesla: hub.Call(N::kShootTesla); break;
        case FireStep::HubLightning: hub.Call(N::kShootLightning); break;
        case FireStep::HubThunderSword: hub.Call(N::kShootThunderSword); break;
        case FireStep::OwnTesla:
        case FireStep::OwnLightning: OwnBeams(hub, step == FireStep::OwnTesla); break;
        case FireStep::SniperEnd: {
            // Survival goes by the name of the model last shown or made, the other families by the
            // selected gun. The mixed conditional yields a temporary string, which this reference
            // keeps alive to the end of the case.
            const std::string& name = Family() == FiringFamily::Survival ? weaponName : (gun ? gun->NameStatic : "");
            if (OneRound(name)) {
                if (local && gm) {
                    gm->HideSniper();
                    // Only Legacy asks for the after-reload rearm here; for Survival and Animator
                    // this step just hides the scope.
                    if (Family() == FiringFamily::Legacy) gm->CallCanShootAfterReload();
                }
            } else {
                // Guns that are not one-round rearm at once: Legacy and Survival with the
                // automatic call, Animator with the single one.
                rearm(Family() != FiringFamily::Animator);
            }
            break;
        }
        case FireStep::MecanimFire: MecanimFire(); break;
        // Sets the flag alone. The MecanimFire step also raises the upper body layer, which a clip
        // on that layer needs in order to show.
        case FireStep::FireFlag:
            if (animator) animator->SetBool(N::kParamFire, true);
            break;
        case FireStep::RelaxOff:
            if (animator) animator->SetBool(N::kParamRelaxState, false);
            break;
        // The routine waits on its own, so the remaining steps of this shot run before the melee
        // flags are cleared.
        case FireStep::MeleeReset: StartRoutine(ResetHitAnimCoroutine(N::kMeleeReset)); break;
        case FireStep::LogBlaster: Log::Info(N::kLogBlaster); break;
        case FireStep::LogSaka: Log::Info(N::kLogSaka); break;
        case FireStep::LogLightsaber: Log::Info(N::kLogLightsaber); break;
    }
}

// Fires from a pool of grenades made on the first shot. If the template or the muzzle is missing
// the pool stays empty, so the next shot tries the whole setup again.
void HumanoidController::LaunchGrenade(CharConnector& hub) {
    if (rocket.empty()) {
        auto prefab = engine().resources().Load<Template>(N::kLauncherGrenade);
        Transform* launcher = hub.weaponPosFPS ? hub.weaponPosFPS->transform().Find(N::kLauncherModel) : nullptr;
        GameObject* muzzle = launcher ? MuzzleOf(&launcher->gameObject()) : nullptr;
        roketTransform = muzzle ? &muzzle->transform() : nullptr;
        if (!prefab || !roketTransform) {
            Log::Error("The grenade launcher has no grenade template or no muzzle", "character");
            return;
        }
        // The grenades hang under a separate object rather than the muzzle, so one in flight does
        // not turn or move with the weapon.
        GameObject* holder = engine().scene().CreateObject("LauncherGrenades");
        for (int i = 0; i < N::kLauncherPool; ++i) {
            GameObject* grenade = engine().scene().Instantiate(*prefab, roketTransform->position(),
                                                               roketTransform->rotation(), &holder->transform());
            if (!grenade) continue;
            // The hub is handed over once, when the pool is made; later launches reuse the grenade
            // without sending it again.
            grenade->SendMessage(N::kSetAnimController, Args{&hub}, SendOptions::DontRequireReceiver);
            grenade->SetActive(false);
            grenade->SetName(std::string(N::kLauncherGrenadeName));
            rocket.push_back(grenade);
        }
    }
    if (!roketTransform) return;
    // Takes the first grenade that is neither destroyed nor active. When all of them are still
    // out, the shot launches nothing and logs nothing.
    for (const auto& ref : rocket) {
        GameObject* grenade = ref.Get();
        if (!grenade || grenade->activeInHierarchy()) continue;
        grenade->transform().SetPosition(roketTransform->position());
        grenade->transform().SetRotation(roketTransform->rotation());
        grenade->SetActive(true);
        if (auto* body = grenade->GetComponent<Rigidbody>()) {
            // A reused body can still carry the speed of its last flight, which would add to the
            // new push, so it is zeroed before the force is applied.
            body->SetVelocity({0, 0, 0});
            body->AddForce(roketTransform->forward() * N::kLauncherPush, ForceMode::Force);
        }
        return;
    }
}

// Unlike the grenades, each rocket is a new object. The sound starts before the checks, so it
// plays even when no rocket can be made, while the body clip at the end needs a launched rocket.
void HumanoidController::LaunchRocket(CharConnector& hub) {
    if (auto* audio = hub.GetWeaponAudio()) audio->StartShooting();
    auto prefab = engine().resources().Load<Template>(N::kRocket);
    Transform* launcher = hub.weaponPosFPS ? hub.weaponPosFPS->transform().Find(N::kRocketLauncherModel) : nullptr;
    GameObject* muzzle = launcher ? MuzzleOf(&launcher->gameObject()) : nullptr;
    if (!prefab || !muzzle) {
        Log::Error("The rocket launcher has no rocket template or no muzzle", "character");
        return;
    }
    // Records the launcher's muzzle as the current bullet spawn, replacing the one set when the
    // weapon was switched.
    bulletSpawn = muzzle;
    GameObject* made =
        engine().scene().Instantiate(*prefab, muzzle->transform().position(), muzzle->transform().rotation());
    if (!made) return;
    made->SendMessage(N::kSetAnimController, Args{&hub}, SendOptions::DontRequireReceiver);
    made->SetName(std::string(N::kRocketName));
    made->SetActive(true);
    if (auto* body = made->GetComponent<Rigidbody>())
        body->AddForce(muzzle->transform().forward() * N::kRocketPush, ForceMode::Force);
    if (anim) anim->Play(N::kClipShoot);
}

void HumanoidController::OwnBeams(CharConnector& hub, bool teslaBeam) {
    GameManager* gm = FiringManager();
    // The first tesla shot only prepares the beam; force lightning prepares and fires at once.
    bool& prepared = teslaBeam ? teslaPrepared : lightningPrepared;
    if (!prepared) {
        prepared = true;
        hub.PrepareBeam(teslaBeam);
        // This return also skips the rearm at the end, so the preparing shot does not move the
        // fire gate from here.
        if (teslaBeam) return;
    }
    // Without a manager the list is empty and no bolt is fired. The search is given this character
    // and the hub's guard connector.
    const std::vector<GameObject*> enemies =
        gm ? gm->GetEnemiesForTeslaExcludeMeSinglePlayer(&transform(), hub.MyGuardCharConnector.Get())
           : std::vector<GameObject*>{};
    // One bolt at each enemy in reach, each with its shot sound; the bolts deal the damage.
    if (!enemies.empty()) hub.BeamAt(teslaBeam, enemies);
    // Runs whether or not an enemy was in reach, so a shot at nobody still rearms the gate.
    if (IsLocalPlayersCharacter() && gm) gm->AutomaticShootFromCharacter();
}

// Raises the upper body layer to full weight so the firing pose covers the base movement.
// ResetHitAnim, ShootOver and the Animator branch of EndShoot undo these three settings.
void HumanoidController::MecanimFire() {
    if (!animator) return;
    animator->SetLayerWeight(N::kUpperBodyLayer, 1);
    animator->SetBool(N::kParamFire, true);
    animator->SetBool(N::kParamLayerSpecial, true);
}

void HumanoidController::EndShoot() {
    CharConnector* hub = Hub();
    if (!hub) return;
    const GunPtr& gun = hub->gunSelected;
    switch (Family()) {
        case FiringFamily::Legacy: {
            // Tested before the gun, so type 5 plays its reload clip even when no gun is selected.
            if (hub->animType == 5) {
                if (anim) anim->Play(N::kClipReload);
                return;
            }
            // The first name counts only together with type 4, the second with any type. Here the
            // match is on NameStatic, while the Survival branch compares Name.
            if (gun && ((gun->Type == 4 && gun->NameStatic == N::kAwp) || gun->NameStatic == N::kSniperX))
                if (anim) anim->Play(N::kClipReload);
            // Ending a throw stops held fire, but only for the local player's own character.
            if ((hub->animType == 17 || hub->animType == 6) && IsLocalPlayersCharacter())
                if (GameManager* gm = FiringManager()) gm->StopShoot();
            return;
        }
        case FiringFamily::Survival:
            if (hub->animType == 5 || (gun && ((gun->Type == 4 && gun->Name == N::kAwp) || gun->Name == N::kSniperX))) {
                if (anim) anim->Play(N::kClipReload);
                return;
            }
            // Type 6 shows its bullet spawn again only while a round is left in the clip; with
            // BulletsNow at 0 it stays as it is.
            if (gun && gun->Type == 6 && gun->BulletsNow > 0 && bulletSpawn) bulletSpawn->SetActive(true);
            return;
        case FiringFamily::Animator:
            // Clears firing and weapon change together, then lowers the layer and returns to the
            // relaxed state. The reload flag is not touched, as ResetReloadAnim takes care of it.
            if (animator) {
                animator->SetBool(N::kParamFire, false);
                animator->SetBool(N::kParamChangeWeapon, false);
                animator->SetBool(N::kParamLayerSpecial, false);
                animator->SetLayerWeight(N::kUpperBodyLayer, 0);
                animator->SetBool(N::kParamRelaxState, true);
            }
            Log::Info(N::kLogEndShoot);
            if (gun && gun->Type == 6 && gun->BulletsNow > 0 && bulletSpawn) bulletSpawn->SetActive(true);
            // Ends the sound begun by StartShooting in the Sound step.
            if (auto* audio = hub->GetWeaponAudio()) audio->StopShooting();
            return;
    }
}

void HumanoidController::ShootOver(bool shootOver) {
    // The local trigger is the local player's: other players' copies do not hear it.
    if (shootOver || !IsLocalPlayersCharacter() || !CanInteruptAnimationWhenButtonIsReleased()) return;
    if (!animator) return;
    animator->SetBool(N::kParamFire, false);
    animator->SetBool(N::kParamLayerSpecial, false);
    animator->SetLayerWeight(N::kUpperBodyLayer, 0);
}

// Reloading and drawing use the same layer and special flag as firing, so clearing them on release
// would cut those animations short. Types 10 and 6 also play to their end. Without a hub or an
// animator nothing blocks the interruption.
bool HumanoidController::CanInteruptAnimationWhenButtonIsReleased() {
    if (animator && (animator->GetBool(N::kParamReload) || animator->GetBool(N::kParamChangeWeapon))) return false;
    const CharConnector* hub = Hub();
    return !(hub && (hub->animType == 10 || hub->animType == 6));
}

Routine HumanoidController::ResetHitAnimCoroutine(float time) {
    co_await WaitSeconds{time};
    ResetHitAnim();
}

// Makes the same changes as ShootOver but without its local player check, since it runs from a
// timer for whichever character struck.
void HumanoidController::ResetHitAnim() {
    if (!animator) return;
    animator->SetBool(N::kParamFire, false);
    animator->SetBool(N::kParamLayerSpecial, false);
    animator->SetLayerWeight(N::kUpperBodyLayer, 0);
}

// The name is taken by value because the routine outlives the call that started it. With no
// animation or no such state the wait is 0, so inAnimation is still cleared and cannot stay stuck.
Routine HumanoidController::DoAnimation(std::string animationName) {
    float wait = 0;
    if (anim) {
        anim->CrossFade(animationName);
        if (const AnimationState* state = anim->State(animationName)) wait = state->length();
    }
    co_await WaitSeconds{wait};
    inAnimation = false;
}

// Plays through the character's own AudioSource, not the weapon audio used by the shot steps. The
// source holds one clip, so a new attack replaces the previous one.
void HumanoidController::AttackSound(bool melee) {
    const CharConnector* hub = Hub();
    std::string path;
    if (melee)
        path = std::string(N::kMeleeSounds[static_cast<std::size_t>(Random::Range(0, 4))]);
    else if (hub && hub->gunSelected)
        path = hub->gunSelected->PathToWeaponAudio;
    auto clip = engine().resources().Load<AudioClip>(path);
    AudioSource* source = gameObject().GetComponent<AudioSource>();
    if (!clip || !source) return;
    source->clip = clip;
    source->volume = 1;
    source->Play();
}

// The visible part of a shot for the listed gun types: just the muzzle sparkle, with no
// ammunition, rearm or clip involved.
void HumanoidController::AnimShootOthers() {
    CharConnector* hub = Hub();
    if (!hub || !hub->gunSelected) return;
    switch (hub->gunSelected->Type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
            if (GameObject* sparkle = ShownSparkle(*hub)) sparkle->SetActive(true);
            // The timer is set on this controller whatever the policy says, so its own
            // StopSparcleEffect hides the sparkle that ShownSparkle picked.
            Invoke(N::kStopSparcleEffect, N::kSparkleTime);
            break;
        default: break;
    }
}

void HumanoidController::StopSparcleEffect() {
    // Quick shots can leave several stops waiting. The first to run hides the sparkle and drops
    // the others set on this controller.
    CancelInvoke(N::kStopSparcleEffect);
    CharConnector* hub = Hub();
    GameObject* sparkle = hub ? ShownSparkle(*hub) : sparcleEffect.Get();
    if (sparkle) sparkle->SetActive(false);
}

// --- reload -------------------------------------------------------------------------------------

void HumanoidController::ReloadWeapon() {
    CharConnector* hub = Hub();
    if (!hub) return;
    // Steps are looked up by family and gun type, just as in Shoot.
    for (ReloadStep step : ReloadSteps(Family(), hub->animType)) {
        switch (step) {
            case ReloadStep::BodyReload:
                if (anim) anim->Play(N::kClipReload);
                break;
            case ReloadStep::WeaponReload: {
                Animation* weapon = policy().parts == PartsOwner::Controller ? animWeapon.Get() : hub->animWeapon.Get();
                if (weapon) weapon->Play(N::kClipReload);
                break;
            }
            case ReloadStep::RefillAtOnce:
                // Other characters' reloads must not open the local player's gate.
                if (IsLocalPlayersCharacter())
                    if (GameManager* gm = FiringManager()) gm->CanShootAfterReload();
                break;
            case ReloadStep::AnimatorReload:
                // CAN_SHOOT is kept per engine, not per character, so a bot's reload would
                // otherwise block the player's fire.
                if (IsLocalPlayersCharacter()) Constants::CAN_SHOOT.Of(engine()) = false;
                if (animator) {
                    animator->SetLayerWeight(N::kUpperBodyLayer, 1);
                    // Firing is switched off before the reload flag goes up, so the two are not
                    // set on the shared layer together.
                    animator->SetBool(N::kParamFire, false);
                    animator->SetBool(N::kParamLayerSpecial, true);
                    animator->SetBool(N::kParamReload, true);
                }
                Log::Info(N::kLogReload);
                // The end is timed by the kAnimatorReload constant, not by the length of the clip,
                // so the two have to be kept in step.
                StartRoutine(EndReloadAnimCoroutine());
                break;
        }
    }
}

Routine HumanoidController::EndReloadAnimCoroutine() {
    co_await WaitSeconds{N::kAnimatorReload};
    ResetReloadAnim();
}

// Takes back the layer weight and the two flags set by the AnimatorReload step. It leaves the fire
// flag alone.
void HumanoidController::ResetReloadAnim() {
    Log::Info(N::kLogResetReloadAnim);
    if (animator) {
        animator->SetBool(N::kParamLayerSpecial, false);
        animator->SetBool(N::kParamReload, false);
    }
    Log::Info(N::kLogResetReloadAnim);
    if (animator) animator->SetLayerWeight(N::kUpperBodyLayer, 0);
}

// --- weapon switching ---------------------------------------------------------------------------

void HumanoidController::ChangeWeapon(GunPtr gundef) {
    CharConnector* hub = Hub();
    if (!hub || !gundef) return;
    switch (policy().weaponSwitch) {
        case WeaponSwitch::Hub:
            // Must come before the move below, which gives gundef away. A gun already selected is
            // kept here, and the change is left to the hub.
            if (!hub->gunSelected) hub->gunSelected = gundef;
            hub->ChangeWeapon(std::move(gundef));
            return;
        case WeaponSwitch::SwapModel:
            // ChangeWeaponLocal takes no argument and reads the gun from the hub, so the selection
            // has to be stored first.
            hub->gunSelected = std::move(gundef);
            ChangeWeaponLocal();
            return;
        case WeaponSwitch::AnimatorDraw:
            if (IsLocalPlayersCharacter()) Constants::CAN_SHOOT.Of(engine()) = false;
            hub->gunSelected = std::move(gundef);
            if (animator) {
                // Only the animator and the selection change here; no model is swapped in this
                // branch. The type is set to -1 before the draw flag goes up, so the previous
                // weapon's type does not linger.
                animator->SetInteger(N::kParamWeaponType, -1);
                animator->SetLayerWeight(N::kUpperBodyLayer, 1);
                animator->SetBool(N::kParamFire, false);
                animator->SetBool(N::kParamLayerSpecial, true);
                animator->SetBool(N::kParamChangeWeapon, true);
            }
            StartResetAnimRoutine();
            return;
    }
}

// Null can mean no hub, no hand or no matching model. ChangeWeaponLocal therefore fetches the hand
// again before it makes a model.
GameObject* HumanoidController::CheckHand(const std::string& searchedWeapon) {
    CharConnector* hub = Hub();
    if (!hub) return nullptr;
    GameObject* hand = hub->isAI ? hub->weaponPos.Get() : hub->weaponPosFPS.Get();
    return hand ? ShowInHand(*hub, *hand, searchedWeapon, false) : nullptr;
}

// Looks in weaponPos even for a human, whereas CheckHand uses the first-person hand for one, and
// shows the model even when its clip is empty.
GameObject* HumanoidController::CheckHandOthers(const std::string& searchedWeapon) {
    CharConnector* hub = Hub();
    if (!hub || !hub->weaponPos) return nullptr;
    return ShowInHand(*hub, *hub->weaponPos, searchedWeapon, true);
}

// Shows the child whose base name matches and hides the active rest. A match also updates
// weaponName, animWeapon and the hub's animType; with no match everything is hidden, those fields
// keep their old values and null is returned. If two children match, the last one is returned.
GameObject* HumanoidController::ShowInHand(CharConnector& hub, GameObject& hand, const std::string& searched,
                                           bool always) {
    GameObject* result = nullptr;
    const std::vector<Transform*> children = hand.transform().children();
    for (Transform* child : children) {
        GameObject& model = child->gameObject();
        if (BaseName(model.name()) == searched) {
            const GunPtr& gun = hub.gunSelected;
            const bool emptyThrown = gun && gun->Type == 6 && gun->BulletsNow <= 0;
            // An empty type 6 is still the match: with BulletsNow at 0 and always false its model
            // is not switched on, yet its fields are recorded and it is returned, so no second
            // model is made.
            if (always || !emptyThrown) model.SetActive(true);
            weaponName = std::string(BaseName(model.name()));
            WeaponPos* pos = model.GetComponent<WeaponPos>();
            animWeapon = pos ? pos->animationObj.Get() : nullptr;
            if (gun) hub.animType = gun->Type;
            result = &model;
        } else if (model.activeInHierarchy()) {
            model.SetActive(false);
        }
    }
    return result;
}

// Makes the controller's sparkle once, at the origin and inactive; PlaceOn then moves it to the
// muzzle. Without the template an empty object stands in, so later code still has something to
// place and toggle.
void HumanoidController::EnsureOwnSparkle(bool named) {
    if (sparcleEffect) return;
    auto prefab = engine().resources().Load<Template>(N::kOwnSparkleTemplate);
    GameObject* made = prefab ? engine().scene().Instantiate(*prefab, Vector3{0, 0, 0}, Quat::Identity())
                              : engine().scene().CreateObject(std::string(N::kSparkleName));
    if (!made) return;
    if (named) made->SetName(std::string(N::kSparkleName));
    made->SetActive(false);
    sparcleEffect = made;
}

// The hub must have a gun selected, since it is read unchecked here; both callers test it first.
// Null means the template or the instance could not be had.
GameObject* HumanoidController::MakeOwnModel(CharConnector& hub, GameObject& hand) {
    auto prefab = engine().resources().Load<Template>(hub.gunSelected->PathToPrefab);
    if (!prefab) {
        Log::Error(fmt::format("No weapon model \"{}\"", hub.gunSelected->PathToPrefab), "character");
        return nullptr;
    }
    GameObject* made = engine().scene().Instantiate(*prefab, hand.transform().position(), hand.transform().rotation(),
                                                    &hand.transform());
    if (!made) return nullptr;
    // Named after the gun it is looked up by, so a switch back finds it instead of making another.
    made->SetName(hub.gunSelected->Name);
    return made;
}

void HumanoidController::ChangeWeaponLocal() {
    CharConnector* hub = Hub();
    if (!hub || !hub->gunSelected) {
        Log::Info(N::kLogNoGunSelected);
        return;
    }
    // A reference to the selected gun itself, so the ammunition written below changes that gun and
    // not a copy.
    GunClass& gun = *hub->gunSelected;
    const bool bot = hub->isAI;
    // A model already in the hand is shown again; otherwise one is made. In the first case
    // ShowInHand has already recorded the name, type and animation, which the other branch must do
    // itself.
    if (GameObject* model = CheckHand(gun.Name)) {
        bulletSpawn = MuzzleOf(model);
        EnsureOwnSparkle(true);
        PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
        if (gun.Type == 10) {
            if (bot) {
                if (anim) anim->CrossFade(N::kClipIdleTwohanded);
            } else if (anim && anim->HasClip(N::kClipHitKnife)) {
                anim->Play(N::kClipHitKnife);
            }
        }
    } else {
        GameObject* hand = bot ? hub->weaponPos.Get() : hub->weaponPosFPS.Get();
        GameObject* made = hand ? MakeOwnModel(*hub, *hand) : nullptr;
        if (!made) return;
        // Model and muzzle get the same layer: 0 for a bot, 4 for a model in the first-person
        // hand.
        const int layer = bot ? 0 : 4;
        WeaponPos* pos = made->GetComponent<WeaponPos>();
        if (pos) pos->ObjectsLayer(layer);
        GameObject* muzzle = MuzzleOf(made);
        if (muzzle) muzzle->SetLayer(layer);
        weaponName = made->name();
        hub->animType = gun.Type;
        bulletSpawn = muzzle;
        animWeapon = pos ? pos->animationObj.Get() : nullptr;
        EnsureOwnSparkle(true);
        PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
        if (gun.Type == 6) {
            // Splits the stored count into clip and spare. This runs only for a newly made model,
            // so switching back to one already in the hand keeps the gun's current numbers.
            const ClipAndSpare ammo = ThrownGrenadeAmmunition(StoredGrenadeCount(gun.Name), gun.BulletsInClip);
            gun.BulletsNow = ammo.now;
            gun.BulletsMax = ammo.spare;
            if (anim) anim->Play(bot ? N::kClipRunTwohanded : N::kClipWalk);
        } else if (gun.Type == 10) {
            if (bot) {
                if (anim) anim->CrossFade(N::kClipIdleTwohanded);
            } else if (anim && anim->HasClip(N::kClipHitKnife)) {
                anim->Play(N::kClipHitKnife);
            }
        }
    }
    if (bot) {
        SetParams();
        // A bot that draws a type 4 gun heads for its current target at once.
        if (gun.Type == 4 && player) {
            destinationPoint = player->position();
            if (agent) agent->SetDestination(destinationPoint);
        }
    }
    // Type 6 leaves the weapon audio on the previous gun's sound.
    if (gun.Type != 6)
        if (auto* audio = hub->GetWeaponAudio()) audio->ChangeSound(gun.PathToWeaponAudio);
}

// The view of another player's switch: it uses only the weaponPos hand and starts no clips, and it
// does not change ammunition or weapon audio.
void HumanoidController::ChangeWeaponOthers() {
    CharConnector* hub = Hub();
    if (!hub || !hub->gunSelected) return;
    GunClass& gun = *hub->gunSelected;
    if (GameObject* model = CheckHandOthers(gun.Name)) {
        model->SetActive(true);
        bulletSpawn = MuzzleOf(model);
        // No sparkle is created on this path; if none exists yet, PlaceOn does nothing.
        PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
        return;
    }
    if (!hub->weaponPos) return;
    GameObject* made = MakeOwnModel(*hub, *hub->weaponPos);
    if (!made) return;
    weaponName = made->name();
    hub->animType = gun.Type;
    bulletSpawn = MuzzleOf(made);
    WeaponPos* pos = made->GetComponent<WeaponPos>();
    animWeapon = pos ? pos->animationObj.Get() : nullptr;
    EnsureOwnSparkle(false);
    PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
    if (pos) pos->ObjectsLayer(0);
    if (bulletSpawn) bulletSpawn->SetLayer(0);
}

// --- hit reaction -------------------------------------------------------------------------------

void HumanoidController::ChangeWeaponWhenHit(std::string attackerNetViewID) {
    CharConnector* hub = Hub();
    if (!hub || !hub->isMine) return;
    // Read once, before ChangeWeapon below can alter animType, so the later tests still describe
    // the gun held when the hit came.
    const bool sniper = hub->animType == 4;
    // Without a type 4 gun, a character that is already shooting keeps its target.
    if (!sniper && state == HumanoidState::Shoot) return;
    GameManager* gm = FiringManager();
    Transform* attacker = gm ? gm->GetPlayerFromNetViewID(attackerNetViewID) : nullptr;
    // An unknown attacker changes nothing, and neither does the present target, so repeated hits
    // do not restart the path.
    if (!attacker || attacker == player.Get()) return;
    // A guard does not turn on the one it is guarding.
    if (policy().kind == MyAiBehaviour::GuardMecanim && attacker == guardingTarget.Get()) return;
    // While shooting with type 4 it only swaps the target: it keeps its place, gun and state.
    if (sniper && state == HumanoidState::Shoot) {
        player = attacker;
        return;
    }
    if (sniper) {
        // An empty slot leaves the type 4 gun in hand, but the chase starts all the same.
        if (hub->weapons[1]) ChangeWeapon(hub->weapons[1]);
        state = HumanoidState::Chase;
        isEnemyInWay = true;
    }
    player = attacker;
    // Set after the weapon change, which can itself send a bot with a type 4 gun towards the old
    // target; the attacker's position has to win.
    destinationPoint = attacker->position();
    if (agent) agent->SetDestination(destinationPoint);
}

}  // namespace grell
