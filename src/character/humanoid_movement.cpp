// The humanoid controllers' movement animation (walking and standing clips and footsteps from how
// the character moves, on every machine) and the headset mode's eye cameras.
#include "character/character_names.h"
#include "character/headset_cameras.h"
#include "character/humanoid_controller.h"
#include "character/movement_animation.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_motor.h"
#include "toolkit/camera_audio.h"

namespace grell {
namespace {

namespace N = CharacterNames;

// The flag is passed on when it is false too, since that is what stops the steps.
void Footsteps(CharConnector& hub, bool moving) {
    if (CameraAudio* audio = hub.cameraAudio.Get()) audio->WalkOrStop(moving);
}

}  // namespace

// Chooses where movement is read from: the owning machine uses input through ReturnToRun, other
// machines compare positions through ReturnToRunOthers. Bots leave at once.
void HumanoidController::UpdateHuman() {
    CharConnector* hub = Hub();
    if (!hub || hub->isAI) return;
    if (policy().animation == AnimationBackend::StateMachine) {
        if (Animator* a = animator.Get()) {
            a->speed = animSpeed;
            if (rotateHead)
                if (Transform* head = targetHeadLooking.Get()) a->SetLookAtPosition(head->position());
        }
    }
    if (hub->isMine) {
        if (Constants::CAN_SHOOT.Of(engine())) ReturnToRun();
    } else if (!iAmOtherAndDead) {
        ReturnToRunOthers();
    }
}

void HumanoidController::ReturnToRun() {
    // Tested again although UpdateHuman has done so, because this method can also be called by
    // name.
    if (!Constants::CAN_SHOOT.Of(engine())) return;
    CharConnector* hub = Hub();
    if (!hub) return;
    // The motor is looked up on first need and then kept. While there is none, the character
    // counts as standing still.
    if (!charMotor.Get()) charMotor = gameObject().GetComponent<CharacterMotor>();
    const CharacterMotor* motor = charMotor.Get();
    const bool moving = motor && motor->HasMoveInput();
    if (policy().animation == AnimationBackend::LegacyClips) {
        if (Animation* a = anim.Get())
            MovementAnimation::PlayLocal(*a, animName, hub->animType, moving,
                                         policy().kind == MyAiBehaviour::SurvivalPlayer);
    } else if (Animator* a = animator.Get()) {
        a->SetFloatAt(MovementParamsOf(*a).direction, h, N::kDirectionDampTime, engine().clock().deltaTime());
    }
    Footsteps(*hub, moving);
}

// Keeps the parameter indexes so that names are not looked up on each call. They belong to one
// controller asset, so a different asset triggers a new lookup. The returned reference points to
// the shared member, which the next call may refill.
const HumanoidController::MovementParams& HumanoidController::MovementParamsOf(const Animator& a) {
    if (movementParams_.asset != a.controllerAsset()) {
        movementParams_.asset = a.controllerAsset();
        movementParams_.deltaPos = a.ParameterIndex(N::kParamDeltaPos, AnimatorParameterType::Float);
        movementParams_.move = a.ParameterIndex(N::kParamMove, AnimatorParameterType::Bool);
        movementParams_.direction = a.ParameterIndex(N::kParamDirection, AnimatorParameterType::Float);
    }
    return movementParams_;
}

void HumanoidController::ReturnToRunOthers() {
    // Cleared first, so that a true value left by an earlier call cannot be taken for a new
    // destination.
    repickHeaded_ = false;
    CharConnector* hub = Hub();
    if (!hub) return;
    const Vector3 now = transform().position();
    // This is the distance covered since the previous call, not a speed. From (0, 0, 0) to (0.3,
    // 0, 0.4) it is 0.5, however long that took. oldPos is updated right away so that the early
    // return below cannot skip it.
    const float distance = Vec3::Distance(oldPos, now);
    oldPos = now;
    const bool legacy = policy().animation == AnimationBackend::LegacyClips;
    Animator* a = legacy ? nullptr : animator.Get();
    // params is set exactly when a is, so the later tests of a cover both.
    const MovementParams* params = a ? &MovementParamsOf(*a) : nullptr;
    if (!legacy) {
        if (a) a->SetFloatAt(params->deltaPos, distance);
        if (GameObject* model = hub->avatar.Get()) SetLocalPositionUnlessSame(model->transform(), defaultPosition);
    }
    const bool moving = legacy ? MovementAnimation::MovedLegacy(distance) : MovementAnimation::MovedAnimator(distance);
    if (a) a->SetBoolAt(params->move, moving);
    // Only a character that stands still, is chasing and is owned here goes on to the re-pick. The
    // others get their clip or direction value and their footsteps, then leave.
    if (moving || state != HumanoidState::Chase || !hub->isMine) {
        if (legacy) {
            if (Animation* clips = anim.Get())
                MovementAnimation::PlayOther(*clips, animNameOther, hub->animType, moving, hub->isAI);
        } else if (a) {
            a->SetFloatAt(params->direction, h, N::kDirectionDampTime, engine().clock().deltaTime());
        }
        Footsteps(*hub, moving);
        return;
    }
    // A bot standing still while it chases, on its owning machine: a new destination (the two
    // re-picks of the bots' behaviour, also reachable by name).
    if (distancePlayer < attackFromMelee) {
        SetRandomPositionNearMe();
    } else if (distancePlayer < chaseRange) {
        SetRandomPositionNearEnemy();
    } else {
        Transform* target = player.Get();
        // Without a target the destination is the present position, so the bot stays where it is.
        destinationPoint = target ? target->position() : now;
        if (NavMeshAgent* navigation = agent.Get()) repickHeaded_ = navigation->SetDestination(destinationPoint);
    }
}

// Starts NewVRCam by its registered name, so the binding in RegisterMovement has to use the same
// constant.
void HumanoidController::CreateVRCameraOrWait() {
    StartRoutine(N::kNewVRCam);
}

// The cameras belong under the parent of the hud panel. If the manager, panel or parent is
// missing, null is handed to the waiting routine.
Routine HumanoidController::NewVRCam() {
    GameManager* manager = gManager.Get();
    GameObject* panel = manager ? manager->hud.Get() : nullptr;
    Transform* parent = panel ? panel->transform().parent() : nullptr;
    co_await WaitAndSplitHeadsetCameras(parent ? &parent->gameObject() : nullptr);
}

// The immediate form of NewVRCam: it splits the cameras at once and does nothing when the hud has
// no parent.
void HumanoidController::CreateVRCamera() {
    GameManager* manager = gManager.Get();
    GameObject* panel = manager ? manager->hud.Get() : nullptr;
    if (Transform* parent = panel ? panel->transform().parent() : nullptr) SplitHeadsetCameras(parent->gameObject());
}

// Makes these methods reachable by name. NewVRCam depends on it, because CreateVRCameraOrWait
// starts it through its name.
void HumanoidController::RegisterMovement(ClassBuilder<HumanoidController>& b) {
    b.Method("ReturnToRun", &HumanoidController::ReturnToRun);
    b.Method("ReturnToRunOthers", &HumanoidController::ReturnToRunOthers);
    b.Method("CreateVRCameraOrWait", &HumanoidController::CreateVRCameraOrWait);
    b.Method(std::string(N::kNewVRCam), &HumanoidController::NewVRCam);
    b.Method("CreateVRCamera", &HumanoidController::CreateVRCamera);
}

}  // namespace grell
