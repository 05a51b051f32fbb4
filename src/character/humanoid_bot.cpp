// Humanoid controllers: the bots' behaviour. Each frame on the owning machine a bot keeps a target,
// steers its navigation agent toward or around it, turns toward it, tests whether it can see it and
// switches between chasing, shooting and waiting; it picks melee, pistol or its own weapon by the
// distance, fires aimed shots, and a sniper picks visible targets from its post. A bodyguard
// follows its player. Other machines only animate their copies (the movement step).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "character/character_names.h"
#include "character/character_templates.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/services/camera.h"
#include "toolkit/camera_audio.h"
#include "toolkit/weapon_audio.h"

namespace grell {

namespace N = CharacterNames;

void HumanoidController::RegisterBots(ClassBuilder<HumanoidController>& b) {
    b.Method(std::string(N::kAttack), &HumanoidController::Attack);
    b.Method(std::string(N::kEnemyJoined), &HumanoidController::EnemyJoined);
    b.Method(std::string(N::kEnemyLeaved), &HumanoidController::EnemyLeaved);
    b.Method(std::string(N::kSetRandomPositionNearMe), &HumanoidController::SetRandomPositionNearMe);
    b.Method(std::string(N::kSetRandomPositionNearEnemy), &HumanoidController::SetRandomPositionNearEnemy);
    b.Method(std::string(N::kChangeWeaponToKnifeDelay), &HumanoidController::ChangeWeaponToKnifeDelay);
    b.Method(std::string(N::kChangeWeaponToDistanceWeaponDelay),
             &HumanoidController::ChangeWeaponToDistanceWeaponDelay);
    b.Method(std::string(N::kShootAI), &HumanoidController::ShootAI);
    b.Method("ShootAIAnimation", &HumanoidController::ShootAIAnimation);
    b.Method(std::string(N::kSniperColides), &HumanoidController::SniperColides);
    b.Method(std::string(N::kChangeSniperTarget), &HumanoidController::ChangeSniperTarget);
    b.Method(std::string(N::kAIShootOnEnemy), &HumanoidController::AIShootOnEnemy);
    b.Method(std::string(N::kCheckIfPlayerInMyWay), &HumanoidController::CheckIfPlayerInMyWay);
    b.Method("LookAt", &HumanoidController::LookAt);
    b.Method("Chase", &HumanoidController::Chase);
    b.Method("FollowGuardingTarget", &HumanoidController::FollowGuardingTarget);
}

namespace {

bool StateMachinePair(const HumanoidController& c) {
    return c.policy().animation == AnimationBackend::StateMachine;
}

bool IsSniperPost(const Transform* target) {
    return target && target->gameObject().CompareTag(N::kSniperTag);
}

// Heads the agent for the point when it can (a disabled agent ignores destinations); whether the
// agent took it.
bool HeadFor(NavMeshAgent* agent, const Vector3& point) {
    return agent && agent->isActiveAndEnabled() && agent->SetDestination(point);
}

void StopAgent(NavMeshAgent* agent) {
    if (agent && agent->isActiveAndEnabled()) agent->Stop();
}

template <typename T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

float HorizontalDistance(const Vector3& a, const Vector3& b) {
    return Vec3::Magnitude(Vector3{a.x - b.x, 0, a.z - b.z});
}

}  // namespace

// --- draws, rays and target rules ----------------------------------------------------------------

int HumanoidController::BotDrawInt(int minInclusive, int maxExclusive) {
    return botRandomRange ? botRandomRange(minInclusive, maxExclusive)
                          : engine().random().Range(minInclusive, maxExclusive);
}

float HumanoidController::BotDrawFloat(float min, float max) {
    return botRandomValue ? botRandomValue(min, max) : engine().random().Range(min, max);
}

Vector3 HumanoidController::BodyPoint(const Transform& character) {
    return character.position() + Vector3{0, N::kBodyPointHeight, 0};
}

bool HumanoidController::BotRay(const Vector3& from, const Vector3& to, float length, RaycastHit& out) {
    const Vector3 direction = to - from;
    if (Vec3::SqrMagnitude(direction) < 1e-8f) return false;
    return FirstOtherHit(from, direction, length, QueryTriggers::Collide, out);
}

bool HumanoidController::FirstOtherHit(const Vector3& from, const Vector3& direction, float length,
                                       QueryTriggers triggers, RaycastHit& out) {
    CharConnector* hub = Hub();
    Transform& self = (hub ? hub->transform() : transform()).root();
    Physics& physics = Physics::Of(engine());
    // The nearest collider first (the first of all of them, nearest first, ties to the earliest
    // made); only when that is the bot's own are the others looked through.
    RaycastHit nearest;
    if (!physics.Raycast(from, direction, nearest, length, kDefaultRaycastLayers, triggers)) return false;
    if (Transform* struck = nearest.transform(); struck && &struck->root() != &self) {
        out = nearest;
        return true;
    }
    for (const RaycastHit& h : physics.RaycastAll(from, direction, length, kDefaultRaycastLayers, triggers)) {
        Transform* struck = h.transform();
        if (!struck || &struck->root() == &self) continue;
        out = h;
        return true;
    }
    return false;
}

bool HumanoidController::OutOfAimCone(const Transform& target) const {
    const Vector3 direction = target.position() - transform().position();
    const Vector3 flat = Vec3::ProjectOnPlane(direction, Vec3::Up);
    if (Vec3::SqrMagnitude(direction) < 1e-8f) return false;
    if (Vec3::SqrMagnitude(flat) < 1e-8f) return true;
    return Vec3::Angle(direction, flat) >= N::kAimCone;
}

bool HumanoidController::IsFairTarget(const Transform* target) const {
    if (!target) return false;
    if (IsSniperPost(target)) return true;
    CharConnector* hub = Hub();
    Transform& self = hub ? hub->transform() : transform();
    if (&const_cast<Transform*>(target)->root() == &self.root()) return false;
    if (hub && hub->MyGuardCharConnector && &hub->MyGuardCharConnector->transform() == target) return false;
    if (target == guardingTarget.Get()) return false;
    GameObject& object = target->gameObject();
    if (!object.activeInHierarchy() || object.CompareTag(N::kRespawnTag)) return false;
    const HealthAndDamage* health = object.GetComponent<HealthAndDamage>();
    if (health && health->destroyed) return false;
    Engine& e = engine();
    if (Constants::IS_SINGLE_PLAYER.Of(e)) {
        // Single-player bots fight the local player only.
        const GameObject* shooter = Helpers::GetShooter();
        return shooter && &shooter->transform() == target;
    }
    if (!Constants::DEATHMACH.Of(e) && health && health->myTeam != 0 && health->myTeam == Team()) return false;
    return true;
}

Transform* HumanoidController::PickEnemy() {
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
        GameObject* shooter = Helpers::GetShooter();
        Transform* local = shooter ? &shooter->transform() : nullptr;
        return IsFairTarget(local) ? local : nullptr;
    }
    GameManager* gm = gManager.Get();
    CharConnector* hub = Hub();
    if (!gm || !hub) return nullptr;
    Transform* next = gm->GetEnemyForMeExclude(&hub->transform(), hub->MyGuardCharConnector.Get(), Team());
    if (IsFairTarget(next)) return next;
    // In a team game the manager's team lists (which follow the roster) may still be empty while
    // the characters are already in its table.
    const bool listsNobody = gm->allPlayers.empty() || (!Constants::DEATHMACH.Of(engine()) &&
                                                        gm->allRedPlayers.empty() && gm->allBluePlayers.empty());
    if (!listsNobody) return nullptr;
    // The manager lists nobody yet: any fair character in play.
    std::vector<Transform*> fair;
    for (GameObject* candidate : engine().scene().FindGameObjectsWithTag(CharacterParts::kBodyTag))
        if (IsFairTarget(&candidate->transform())) fair.push_back(&candidate->transform());
    if (fair.empty()) return nullptr;
    return fair[static_cast<std::size_t>(BotDrawInt(0, static_cast<int>(fair.size())))];
}

// --- the per-frame step ------------------------------------------------------------------------

void HumanoidController::UpdateBot() {
    CharConnector* hub = Hub();
    if (!hub || !hub->isAI) return;
    ReturnToRunOthers();
    GameManager* gm = gManager.Get();
    const bool finished = gm && gm->IsGameFinished();
    bool endStep = true;
    if (hub->isMine && !finished) {
        // The gun in hand decides the parameters (also when its model could not be shown).
        if (hub->gunSelected && hub->animType != hub->gunSelected->Type) {
            hub->animType = hub->gunSelected->Type;
            SetParams();
            if (hub->animType == GunType::kSniper) TakeSniperPost();
        }
        // Never oneself, the guard partner or a team-mate; a target gone or dead is replaced at once.
        const float now = engine().clock().time();
        if (player && !IsFairTarget(player.Get())) {
            player = nullptr;
            nextIdleRetarget = now;
        }
        if (!player && state != HumanoidState::Follow && now >= nextIdleRetarget) {
            nextIdleRetarget = now + N::kIdleRetargetPeriod;
            player = PickEnemy();
        }
        // A bodyguard beside its player fights an enemy it sees within its attack's reach.
        if (state == HumanoidState::Follow && guardingTarget && !player && now >= nextIdleRetarget) {
            nextIdleRetarget = now + N::kIdleRetargetPeriod;
            player = PickEnemy();
            if (player && DidIHitEnemy() && Vec3::Distance(player->position(), transform().position()) < AttackReach())
                state = HumanoidState::Shoot;
            else
                player = nullptr;
        }
        // A bot waits for its weapon choice or at its sniper post; any other wait ends after 2 s.
        const auto heldWait = [&] {
            return IsInvoking(N::kChangeWeaponToKnifeDelay) || IsInvoking(N::kChangeWeaponToDistanceWeaponDelay) ||
                   inRotation || IsSniperPost(player.Get());
        };
        if (state != HumanoidState::Wait || heldWait()) {
            waitEndsAt = -1;
        } else if (waitEndsAt < 0) {
            waitEndsAt = now + N::kIdleRetargetPeriod;
        } else if (now >= waitEndsAt && player) {
            state = HumanoidState::Chase;
            waitEndsAt = -1;
        }
        if (Transform* target = player.Get()) {
            distancePlayer = Vec3::Distance(target->position(), transform().position());
            switch (state) {
                case HumanoidState::Chase: ChaseStep(); break;
                case HumanoidState::Shoot: ShootStep(); break;
                case HumanoidState::Wait: break;
                case HumanoidState::Follow: endStep = FollowStep(); break;
            }
        } else if (policy().hasFollowState && guardingTarget && state == HumanoidState::Follow) {
            endStep = FollowStep();
        }
    }
    if (endStep) EndOfBotStep();
}

void HumanoidController::EndOfBotStep() {
    GameManager* gm = gManager.Get();
    NavMeshAgent* a = agent.Get();
    if (gm && gm->IsGameFinished() && a && a->enabled()) {
        a->Stop();
        a->updatePosition = false;
    }
}

void HumanoidController::ChaseStep() {
    CharConnector* hub = Hub();
    NavMeshAgent* a = agent.Get();
    if (a && a->isActiveAndEnabled()) a->Resume();
    chaseRange = N::kChaseRangeEachStep;
    if (policy().kind == MyAiBehaviour::AnimationController) {
        Transform* target = player.Get();
        const HealthAndDamage* health = target ? target->gameObject().GetComponent<HealthAndDamage>() : nullptr;
        if (target && (target->gameObject().CompareTag(N::kRespawnTag) || (health && health->destroyed))) {
            player = PickEnemy();
            if (!player) return;
        }
    }
    LookAt();
    if (destroyed || inAnimation) return;
    if (!isEnemyInWay) {
        isEnemyInWay = true;
        StartRoutine(CheckIfPlayerInMyWay());
    }
    Chase();
    if (!hub || !player) return;
    const float d = distancePlayer;
    const int type = hub->animType;
    // A sniper that reached its post takes it (the post has no body for the sight ray to meet).
    if (type == GunType::kSniper && IsSniperPost(player.Get()) &&
        HorizontalDistance(player->position(), transform().position()) < attackFromMelee) {
        SniperColides(player.Get());
        return;
    }
    // Neither answer of the sight ray would change anything: it is not cast.
    if (!ChaseSightDecides(d)) return;
    if (DidIHitEnemy()) {
        if (d < attackFromMelee) {
            if (type == GunType::kMelee) Attack();
            if (type == GunType::kSniper) {
                if (IsSniperPost(player.Get())) {
                    if (StateMachinePair(*this))
                        MecanimFire();
                    else if (anim)
                        anim->CrossFade(animNameOther.at(11));
                    StartSniperRoutine();
                } else if (hub->weapons[0]) {
                    ChangeWeapon(hub->weapons[0]);
                }
                state = HumanoidState::Shoot;
                return;
            }
            if (type != GunType::kMelee) {
                state = HumanoidState::Wait;
                Invoke(N::kChangeWeaponToKnifeDelay, BotDrawFloat(N::kKnifeDelayMin, N::kDelayMax));
            }
            ArrivalRepick(false);
        } else if (d < chaseRange) {
            // The animator pair stands to shoot at any distance its attack reaches.
            if (StateMachinePair(*this) && d < AttackReach()) {
                state = HumanoidState::Shoot;
                destinationPoint = transform().position();
                HeadFor(a, destinationPoint);
                StopAgent(a);
            } else if (d < attackFromRange) {
                state = HumanoidState::Shoot;
                StopAgent(a);
            }
            // A sniper's shots are its sniper routine's.
            if (state == HumanoidState::Shoot && type == GunType::kSniper) StartSniperRoutine();
        } else if (!StateMachinePair(*this)) {
            state = HumanoidState::Chase;
            destinationPoint = transform().position();
            HeadFor(a, destinationPoint);
        }
    } else {
        ArrivalRepick(true);
    }
}

bool HumanoidController::ChaseSightDecides(float d) const {
    // Out of sight, a bot that reached its destination picks another.
    if (Vec3::Distance(transform().position(), destinationPoint) <= N::kReachedDistance) return true;
    // In sight, it acts within its melee or firing distance, or stops when its target is beyond the
    // chase range (the legacy pair; the animator pair keeps going).
    if (d < attackFromMelee || state == HumanoidState::Shoot) return true;
    if (d >= chaseRange) return !StateMachinePair(*this);
    return d < attackFromRange || (StateMachinePair(*this) && d < AttackReach());
}

void HumanoidController::ShootStep() {
    CharConnector* hub = Hub();
    if (!hub) return;
    const int type = hub->animType;
    // A sniper at its post stays there.
    const bool atPost = type == GunType::kSniper && IsSniperPost(player.Get()) &&
                        HorizontalDistance(player->position(), transform().position()) < attackFromMelee;
    if (!atPost && !DidIHitEnemy()) {
        // A bodyguard out of sight of its enemy goes back to its player.
        if (policy().hasFollowState && guardingTarget) {
            player = nullptr;
            state = HumanoidState::Follow;
            return;
        }
        state = HumanoidState::Chase;
        return;
    }
    LookAt();
    if (destroyed) return;
    const float d = distancePlayer;
    if (type == GunType::kMelee && d > attackFromMelee + N::kMeleeGiveUpMargin) {
        Invoke(N::kChangeWeaponToDistanceWeaponDelay, BotDrawFloat(N::kMeleeOutDelayMin, N::kDelayMax));
        state = HumanoidState::Chase;
    } else if (type != GunType::kSniper && d > chaseRange + N::kRangeGiveUpMargin) {
        Invoke(N::kChangeWeaponToDistanceWeaponDelay, BotDrawFloat(N::kRangeOutDelayMin, N::kDelayMax));
        state = HumanoidState::Chase;
    } else if (type != GunType::kSniper && type != GunType::kMelee && d > AttackReach()) {
        // Out of the attack's reach: standing there would never hit.
        Invoke(N::kChangeWeaponToDistanceWeaponDelay, BotDrawFloat(N::kRangeOutDelayMin, N::kDelayMax));
        state = HumanoidState::Chase;
    } else if (type == GunType::kSniper) {
        StartSniperRoutine();
    } else {
        ArrivalRepick(false);
        // A melee bot out of its swing's reach closes in (its agent was stopped when it began to shoot).
        NavMeshAgent* a = agent.Get();
        if (type == GunType::kMelee && d > attackFromMelee - N::kMeleeClipReachOffset && player && a &&
            a->isActiveAndEnabled()) {
            destinationPoint = player->position();
            a->Resume();
        }
        Chase();
        LookAt();
        Attack();
    }
}

bool HumanoidController::FollowStep() {
    Transform* guarded = guardingTarget.Get();
    if (!guarded) return true;
    // The guard's own turn does not move it: the distance is the same before and after it.
    distancePlayer = Vec3::Distance(guarded->position(), transform().position());
    NavMeshAgent* a = agent.Get();
    const bool usable = a && a->isActiveAndEnabled();
    if (distancePlayer < N::kFollowStopDistance) {
        followPathAskedAt = -1;
        // Beside its player the guard takes the player's rotation (a turn toward the player first
        // would be overwritten at once).
        SetRotationUnlessSame(transform(), guarded->rotation());
        if (usable) {
            a->SetVelocity({0, 0, 0});
            a->ResetPath();
            a->Stop();
        }
        return false;
    }
    LookAt();
    FollowGuardingTarget();
    if (usable && FollowPointReachable(*a)) {
        a->SetDestination(destinationPoint);
        a->Resume();
        return true;
    }
    if (usable && Vec3::SqrMagnitude(a->velocity()) > 0) {
        a->SetVelocity({0, 0, 0});
        a->ResetPath();
        a->Stop();
    }
    return false;
}

bool HumanoidController::FollowPointReachable(NavMeshAgent& a) {
    const float now = engine().clock().time();
    const int frame = engine().clock().frameCount();
    // A follow that was interrupted (the guard stood, fought or was away) asks at once.
    const bool followedLastFrame = followStepFrame == frame - 1 || followStepFrame == frame;
    followStepFrame = frame;
    if (followedLastFrame && followPathAskedAt >= 0) {
        const float since = now - followPathAskedAt;
        const bool pointMoved = Vec3::Distance(destinationPoint, followPathAskedFor) > N::kFollowPointMoved;
        if (since < N::kFollowPathCheckPeriod || (!pointMoved && since < N::kFollowPathStillCheckPeriod))
            return followPathComplete;
    }
    followPathComplete = a.PathStatus(destinationPoint) == NavMeshPathStatus::PathComplete;
    followPathAskedAt = now;
    followPathAskedFor = destinationPoint;
    return followPathComplete;
}

void HumanoidController::ArrivalRepick(bool allThree) {
    if (Vec3::Distance(transform().position(), destinationPoint) > N::kReachedDistance) return;
    const float d = distancePlayer;
    if (d < attackFromMelee) {
        SetRandomPositionNearEnemy();
    } else if (d < chaseRange) {
        SetRandomPositionNearMe();
    } else if (allThree) {
        if (Transform* target = player.Get()) {
            destinationPoint = target->position();
            HeadFor(agent.Get(), destinationPoint);
        }
    }
}

// --- the operations of the step ------------------------------------------------------------------

void HumanoidController::LookAt() {
    Transform* target = policy().hasFollowState && state == HumanoidState::Follow ? guardingTarget.Get() : player.Get();
    if (!target) return;
    const Vector3 direction = target->position() - transform().position();
    if (Vec3::SqrMagnitude(direction) == 0) return;
    if (!lookYaw_.known || std::memcmp(&lookYaw_.direction, &direction, sizeof(Vector3)) != 0) {
        const Quaternion q = Quat::LookRotation(direction, Vec3::Up);
        // The body yaws only: the rotation's y and w parts.
        lookYaw_ = {true, direction, Quat::Normalize(Quaternion(q.w, 0, q.y, 0))};
    }
    transform().SetRotation(Quat::Slerp(transform().rotation(), lookYaw_.yaw, engine().clock().deltaTime() * damping));
}

void HumanoidController::Chase() {
    ReturnToRunOthers();
    inAnimation = false;
    // The movement step's re-pick has just given the agent this very destination: asking for it
    // again would change nothing.
    if (!repickHeaded_) HeadFor(agent.Get(), destinationPoint);
}

bool HumanoidController::DidIHitEnemy() {
    Transform* target = player.Get();
    if (!target) return false;
    const Vector3 from = BodyPoint(transform());
    const Vector3 to = BodyPoint(*target);
    // The target's body holds the point the ray aims at, so it is met before that point (or not at
    // all): the ray need not run on past the target.
    const float distance = Vec3::Distance(from, to);
    const float length = std::min(policy().hitRayLength, distance + N::kSightRayBeyondTarget);
    Physics& physics = Physics::Of(engine());
    // The same target, with no collider come or gone: within the frame nothing but the bot itself
    // has moved, so the same ray's answer stands; a ray cast in one of the kSightKeptFrames frames
    // before, whose ends have each moved less than kSightKeptMove since, gives its answer again.
    const int frame = engine().clock().frameCount();
    const int colliders = physics.colliderCount();
    if (sight_.target.Get() == target && sight_.colliders == colliders) {
        const bool sameRay = SameBits(sight_.from, from) && SameBits(sight_.to, to) && SameBits(sight_.length, length);
        const bool kept = sight_.frame < frame && frame - sight_.frame <= N::kSightKeptFrames &&
                          Vec3::SqrMagnitude(from - sight_.from) < N::kSightKeptMove * N::kSightKeptMove &&
                          Vec3::SqrMagnitude(to - sight_.to) < N::kSightKeptMove * N::kSightKeptMove;
        if ((sameRay && sight_.frame == frame) || kept) {
            if (sight_.wroteHit) hit = sight_.hit;
            return sight_.seen;
        }
    }
    sight_ = {frame, target, from, to, length, colliders, false, false, {}};
    // A ray cut short by its reach may end before the target's body: a target none of whose own
    // colliders comes that near is never what it meets first, whatever stands between.
    if (length < distance + N::kSightRayBeyondTarget &&
        !physics.CollidersWithinReach(target->gameObject(), from, length, kDefaultRaycastLayers,
                                      QueryTriggers::Collide))
        return false;
    if (!BotRay(from, to, length, hit)) return false;
    sight_.wroteHit = true;
    sight_.hit = hit;
    sight_.seen = hit.transform() == target;
    return sight_.seen;
}

bool HumanoidController::AnyoneNearerInFront(GameManager& gm, GameObject& eye) const {
    // An empty table is filled by the question itself.
    if (gm.allPlayers.empty()) return true;
    const GameObject& self = eye.transform().root().gameObject();
    const Vector3 own = transform().position();
    const Vector3 from = eye.transform().position();
    const Vector3 forward = eye.transform().forward();
    // The question's ray reaches kInFrontSight: a character whose colliders all lie beyond it cannot
    // be the answer.
    const float reach = MatchNames::kInFrontSight + N::kCharacterReach;
    for (const auto& [key, ref] : gm.allPlayers) {
        const GameObject* other = ref.Get();
        if (!other || other == &self) continue;
        const Vector3 at = other->transform().position();
        // Within the ray's reach, as near as taking the answer needs, and within the question's own
        // angle (as it refuses); the angle, the dearest test, last.
        if (Vec3::Distance(at, from) <= reach && Vec3::Distance(at, own) < distancePlayer &&
            !(Vec3::Angle(at - from, forward) >= MatchNames::kInFrontAngle))
            return true;
    }
    return false;
}

Routine HumanoidController::CheckIfPlayerInMyWay() {
    if (!isEnemyInWay) co_return;
    if (policy().kind == MyAiBehaviour::SurvivalPlayer) {
        if (GameObject* shooter = Helpers::GetShooter()) player = &shooter->transform();
    } else if (GameManager* gm = gManager.Get()) {
        CharConnector* hub = Hub();
        GameObject* eye = hub && hub->cameraFPS ? &hub->cameraFPS->gameObject() : &gameObject();
        // The character in front is taken only when it is nearer than the target: with nobody that
        // near within the question's angle, its answer would change nothing, so it is not asked.
        if (AnyoneNearerInFront(*gm, *eye)) {
            GameObject* found =
                Constants::DEATHMACH.Of(engine()) ? gm->GetMeEnemyInFront(eye) : gm->GetMeEnemyInFrontTeam(eye, Team());
            Transform* candidate = found ? &found->transform() : nullptr;
            if (candidate && IsFairTarget(candidate) &&
                Vec3::Distance(candidate->position(), transform().position()) < distancePlayer)
                player = candidate;
        }
    }
    co_await WaitSeconds{N::kInFrontPause};
    isEnemyInWay = false;
}

float HumanoidController::AttackReach() const {
    const CharConnector* hub = Hub();
    switch (hub ? hub->animType : 0) {
        case GunType::kElementalSword: return N::kElementalReach;
        case GunType::kEgg: return N::kEggReach;
        case GunType::kThrownExplosive: return Math::Infinity;  // thrown at the target, however far
        default: return attackToDealDmg;
    }
}

void HumanoidController::FollowGuardingTarget() {
    Transform* guarded = guardingTarget.Get();
    if (!guarded) return;
    destinationPoint =
        guarded->position() + guarded->forward() * N::kFollowOffset - guarded->right() * N::kFollowOffset;
}

void HumanoidController::SetRandomPositionNearEnemy() {
    Transform* target = player.Get();
    if (!target) return;
    destinationPoint = target->position() + engine().random().OnUnitSphere() * N::kNearEnemyRadius;
    repickHeaded_ = HeadFor(agent.Get(), destinationPoint);
}

void HumanoidController::SetRandomPositionNearMe() {
    CharConnector* hub = Hub();
    NavMeshAgent* a = agent.Get();
    if (hub && hub->animType == GunType::kSniper) {
        Transform* target = player.Get();
        if (target && !IsSniperPost(target)) {
            destinationPoint = target->position();
            HeadFor(a, destinationPoint);
            return;
        }
        destinationPoint = transform().position();
        HeadFor(a, destinationPoint);
        if (StateMachinePair(*this)) {
            StopAgent(a);
            state = HumanoidState::Wait;
            MecanimFire();
        } else if (anim) {
            anim->CrossFade(animNameOther.at(11));
        }
        StartSniperRoutine();
        return;
    }
    const Vector2 p = engine().random().InsideUnitCircle() * chaseRange;
    const Vector3 own = transform().position();
    destinationPoint = {own.x + p.x, own.y, own.z + p.y};
    HeadFor(a, destinationPoint);
}

void HumanoidController::EnemyJoined(Transform* enemy) {
    if (!player && IsFairTarget(enemy)) player = enemy;
}

void HumanoidController::EnemyLeaved(Transform* enemy) {
    if (!enemy || player.Get() != enemy) return;
    player = nullptr;
    Transform* next = PickEnemy();
    player = next == enemy ? nullptr : next;
}

void HumanoidController::Attack() {
    const float now = engine().clock().time();
    if (!(now > attackTime)) return;
    CharConnector* hub = Hub();
    if (!hub || !hub->gunSelected) return;
    const bool animator = StateMachinePair(*this);
    const int type = hub->gunSelected->Type;
    auto clip = [this](std::size_t index) {
        if (index < animNameOther.size()) StartRoutine(DoAnimation(animNameOther[index]));
    };
    inAnimation = true;
    switch (type) {
        case GunType::kSingleShot:
        case GunType::kSniper:
            StartRoutine(ShootAI());
            attackTime = now + rangeAttackRepeatTime;
            break;
        case 9:
            if (animator)
                MecanimFire();
            else
                clip(11);
            attackTime = now + rangeAttackRepeatTime;
            break;
        case GunType::kElementalSword:
            if (distancePlayer < N::kElementalReach) {
                if (animator)
                    MecanimFire();
                else
                    clip(21);
                ParticleShoot();
                attackTime = now + rangeElementalAttackRepeatTime;
            }
            break;
        case GunType::kThrownExplosive:
            if (animator)
                MecanimFire();
            else
                clip(21);
            ParticleShoot();
            attackTime = now + rangeElementalAttackRepeatTime;
            break;
        case GunType::kEffectSword:
            // One volley, then its rest; no further volley until the rest is over.
            ThunderSwordVolley();
            break;
        case GunType::kEgg:
            if (distancePlayer < N::kEggReach) {
                if (!animator) clip(21);
                ParticleShoot();
                attackTime = now + rangeAttackRepeatTime;
            }
            break;
        default:
            if (type == GunType::kMelee || (animator && type == 11)) {
                if (distancePlayer < attackFromMelee) {
                    if (animator)
                        MecanimFire();
                    else
                        clip(16);
                    attackTime = now + rangeAttackRepeatTime;
                    // A human's swing is its camera's ray; a bot's swing hits its target now (its
                    // clip's moment is not relayed by every avatar), once per attack.
                    if (!hub->isAI)
                        HitByMelee();
                    else
                        MakeDamageWithDamage();
                }
                break;
            }
            StartRoutine(ShootAI());
            attackTime = now + meleeAttackRepeatTime;
            break;
    }
    inAnimation = false;
}

// --- weapon choice and aimed shots -----------------------------------------------------------------

void HumanoidController::ChangeWeaponToKnifeDelay() {
    CharConnector* hub = Hub();
    if (BotDrawInt(0, N::kWeaponDrawRange) > N::kWeaponDrawThreshold && hub && hub->weapons[0])
        ChangeWeapon(hub->weapons[0]);
    state = HumanoidState::Shoot;
}

void HumanoidController::ChangeWeaponToDistanceWeaponDelay() {
    CharConnector* hub = Hub();
    const std::size_t pick = BotDrawInt(0, N::kWeaponDrawRange) <= N::kWeaponDrawThreshold ? 1 : 2;
    if (hub && hub->weapons[pick]) ChangeWeapon(hub->weapons[pick]);
    state = HumanoidState::Shoot;
}

void HumanoidController::ShootAIAnimation() {
    if (StateMachinePair(*this)) {
        MecanimFire();
        return;
    }
    CharConnector* hub = Hub();
    const Vector3 now = transform().position();
    const bool moved = Vec3::Distance(aimedShotPos, now) > N::kAimedShotMoved;
    aimedShotPos = now;
    if (!hub) return;
    int index = -1;
    switch (hub->animType) {
        case 1: index = moved ? 17 : 19; break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 7: index = moved ? 18 : 20; break;
        case 9: index = moved ? 1 : 12; break;
        default: break;
    }
    if (index >= 0 && anim && static_cast<std::size_t>(index) < animNameOther.size())
        anim->CrossFade(animNameOther[static_cast<std::size_t>(index)]);
    if (CameraAudio* audio = hub->cameraAudio.Get()) audio->WalkOrStop(moved);
}

Routine HumanoidController::ShootAI() {
    GameManager* gm = gManager.Get();
    CharConnector* hub = Hub();
    // Nothing is fired once the match is over.
    if (hub && !(gm && gm->IsGameFinished())) {
        ShootRay();
        ShootAIAnimation();
        if (WeaponAudio* audio = hub->GetWeaponAudio()) audio->StartShooting();
    }
    co_await WaitSeconds{rangeAttackRepeatTime};
    inAnimation = false;
}

void HumanoidController::SniperColides(Transform* sniperCollider) {
    if (!sniperCollider || sniperCollider != player.Get()) return;
    NavMeshAgent* a = agent.Get();
    destinationPoint = transform().position();
    HeadFor(a, destinationPoint);
    StopAgent(a);
    state = HumanoidState::Shoot;
    if (StateMachinePair(*this))
        MecanimFire();
    else if (anim)
        anim->CrossFade(animNameOther.at(11));
    StartSniperRoutine();
}

void HumanoidController::TakeSniperPost() {
    // The survival controller chases the local player; a guard follows its player.
    if (policy().kind != MyAiBehaviour::AnimationController && policy().kind != MyAiBehaviour::MecanimController)
        return;
    GameManager* gm = gManager.Get();
    NavMeshAgent* a = agent.Get();
    if (!gm || !gm->sniperPositions || gm->sniperPositions->childCount() == 0 || !a || !a->isActiveAndEnabled()) return;
    Transform* post = gm->GetSniperPosition();
    if (!post) return;
    // Only a post the bot can walk to: a roof without stairs is no post.
    NavMeshPath path;
    if (!a->CalculatePath(post->position(), path) || path.status != NavMeshPathStatus::PathComplete) return;
    if (!path.corners.empty() && HorizontalDistance(path.corners.back(), post->position()) >= attackFromMelee) return;
    player = post;
    destinationPoint = post->position();
    HeadFor(a, destinationPoint);
}

void HumanoidController::StartSniperRoutine() {
    if (sniperRoutine_.IsRunning()) return;
    sniperRoutine_ = StartRoutine(N::kChangeSniperTarget);
}

void HumanoidController::StopBotRoutines() {
    StopRoutine(N::kChangeSniperTarget);
    sniperRoutine_ = RoutineHandle();
    inRotation = false;
    CancelInvoke(N::kChangeWeaponToKnifeDelay);
    CancelInvoke(N::kChangeWeaponToDistanceWeaponDelay);
}

Routine HumanoidController::ChangeSniperTarget() {
    for (;;) {
        GameManager* gm = gManager.Get();
        if (!gm || gm->IsGameFinished()) {
            inRotation = false;
            co_return;
        }
        if (!gm->inShop && !gm->paused && agent && !inRotation) {
            CharConnector* hub = Hub();
            GameObject* eye = hub && hub->cameraFPS ? &hub->cameraFPS->gameObject() : &gameObject();
            const int team = Constants::DEATHMACH.Of(engine()) ? 0 : Team();
            Transform* pick = nullptr;
            // A target out of the aim cone, or the one just dropped for it, is passed over.
            for (int attempt = 0; attempt < N::kSniperPickTries && !pick; ++attempt) {
                GameObject* found = gm->GetMeEnemyforSniper(eye, team);
                Transform* candidate = found ? &found->transform() : nullptr;
                if (!candidate || !IsFairTarget(candidate) || IsSniperPost(candidate)) continue;
                if (candidate == droppedSniperTarget.Get() || OutOfAimCone(*candidate)) continue;
                pick = candidate;
            }
            droppedSniperTarget = nullptr;
            if (pick) {
                player = pick;
                inRotation = true;
                StartRoutine(AIShootOnEnemy());
            }
        }
        co_await WaitSeconds{N::kSniperPeriod};
    }
}

Routine HumanoidController::AIShootOnEnemy() {
    for (;;) {
        if (!inRotation) co_return;
        GameManager* gm = gManager.Get();
        if (gm && gm->IsGameFinished()) {
            inRotation = false;
            co_return;
        }
        Transform* target = player.Get();
        if (!target) {
            inRotation = false;
            co_await EndOfFrame{};
            continue;
        }
        // A target too far above or below can never be faced by a yaw-only turn: drop it.
        if (OutOfAimCone(*target)) {
            droppedSniperTarget = target;
            inRotation = false;
            co_await EndOfFrame{};
            continue;
        }
        LookAt();
        if (Vec3::Angle(target->position() - transform().position(), transform().forward()) >= N::kAimCone) {
            co_await EndOfFrame{};
            continue;
        }
        CharConnector* hub = Hub();
        Transform* head = target->Find(CharacterParts::kHead);
        if (!hub || !head) {
            inRotation = false;
            co_await EndOfFrame{};
            continue;
        }
        const Vector3 eye = hub->cameraFPS ? hub->cameraFPS->transform().position() : BodyPoint(transform());
        const Vector3 aimed = head->position();
        // An aim that met nothing stays unmet, as a sight ray's answer stands, while neither end
        // has moved by kSightKeptMove since and no collider came or went.
        const int frame = engine().clock().frameCount();
        const int colliders = Physics::Of(engine()).colliderCount();
        const AimMiss& miss = aimMiss_;
        if (miss.target.Get() == target && miss.colliders == colliders && miss.frame < frame &&
            frame - miss.frame <= N::kSightKeptFrames &&
            Vec3::SqrMagnitude(eye - miss.eye) < N::kSightKeptMove * N::kSightKeptMove &&
            Vec3::SqrMagnitude(aimed - miss.head) < N::kSightKeptMove * N::kSightKeptMove) {
            co_await EndOfFrame{};
            continue;
        }
        RaycastHit struck;
        if (!FirstOtherHit(eye, aimed - eye, attackToDealDmg, QueryTriggers::Ignore, struck)) {
            aimMiss_ = {frame, target, eye, aimed, colliders};
            co_await EndOfFrame{};
            continue;
        }
        hit = struck;
        if (struck.transform()->parent() != target) {
            inRotation = false;  // the view is blocked: the aim is abandoned
            co_await EndOfFrame{};
            continue;
        }
        if (GameObject* sparkle = ShownSparkle(*hub)) sparkle->SetActive(true);
        if (policy().damage != DamageEntry::SinglePlayer) hub->ShootOverNetwork();
        ScheduleSparkleStop(*hub);
        if (HealthAndDamage* victim = target->gameObject().GetComponent<HealthAndDamage>(); victim && hub->gunSelected)
            DealHit(*victim, hub->gunSelected->Damage, *target);
        inRotation = false;
        co_await EndOfFrame{};
    }
}

}  // namespace grell
