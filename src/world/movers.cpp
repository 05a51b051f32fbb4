/*
 * Moves characters and map parts in answer to trigger contacts, with the "Player" tag as the first
 * test. An elevator entry parents the rider to the platform and, on the deciding machine, starts a
 * trip; the trip plays a tween and schedules a delayed reset, which frees the elevator and turns
 * its direction round. Other machines replay trips through remote calls, checked against the
 * direction of the last trip. Doors map entry and exit to clips, while teleporters and portals set
 * the position directly. Bot cooldowns are shared by all teleporters of one engine.
 */
#include "world/movers.h"

#include <unordered_map>

#include "character/movement_input.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "net/message_set.h"
#include "platform/animation/animation.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/scheduler.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "platform/services/audio.h"
#include "platform/services/particles.h"
#include "toolkit/camera_audio.h"
#include "toolkit/orv_tween.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

namespace {

bool Single(const Component& c) {
    return Constants::IS_SINGLE_PLAYER.Of(c.engine());
}

// A null effect is accepted, so callers can pass a reference that was never found or whose object
// is gone.
void PlayParticles(GameObject* effect) {
    if (!effect) return;
    for (ParticleSystem* particles : effect->GetComponentsInChildren<ParticleSystem>()) particles->Play(false);
}

// When each bot last teleported, for the bots' own cooldown.
struct BotTeleports {
    // Keyed by the bot's object and not by teleporter, so using one teleporter also blocks the
    // others. Times are engine clock seconds.
    std::unordered_map<ObjectId, double, ObjectIdHash> last;
};

}  // namespace

// --- elevators ----------------------------------------------------------------------------------

GRELL_REGISTER(Elevate, Component) {
    b.Field("goingUp", &Elevate::goingUp);
    b.Field("inMove", &Elevate::inMove);
    b.Field("qubeRotation", &Elevate::qubeRotation);
    b.Method("StartUP", &Elevate::StartUP);
    b.Method("StartDown", &Elevate::StartDown);
    // Tell sends these two by name and Invoke looks up the reset by name, so the registered
    // strings must stay equal to the names used in those calls.
    b.Method(std::string(NetNames::kStartUpOthers), &Elevate::StartUpOthers).Remote();
    b.Method(std::string(NetNames::kStartDownOthers), &Elevate::StartDownOthers).Remote();
    b.Method(std::string(W::kResetInMove), &Elevate::ResetInMove);
    b.Method(std::string(NetworkEvents::kPlayerJoined), &Elevate::OnPlayerJoined);
}

void Elevate::Awake() {
    DeclareMessageRules();
}

void Elevate::Start() {
    TakeParts();
}

// Runs its body once, from whichever comes first: Start, a rider's entry or a trip told by the
// network. The tween order matters, because Trip picks by index. A platform set in the scene is
// kept; otherwise child 0 serves.
void Elevate::TakeParts() {
    if (partsTaken_) return;
    partsTaken_ = true;
    colliderRef = gameObject().GetComponent<BoxCollider>();
    tweens.clear();
    for (OrvTween* tween : gameObject().GetComponents<OrvTween>()) tweens.emplace_back(tween);
    if (!qubeRotation) qubeRotation = transform().GetChild(0);
}

// In single player there is no host to wait for, so this machine decides by itself.
bool Elevate::Decides() const {
    return Single(*this) || Network::Of(engine()).isHost();
}

void Elevate::Tell(std::string_view method) {
    if (Single(*this)) return;
    if (auto* view = gameObject().GetComponent<NetworkView>()) view->RPC(method, net::SendMode::Others);
}

// Common to local and remote trips. It does not test inMove, so a trip heard from the host
// replaces one still running here, and the earlier reset is cancelled lest it free the elevator
// too soon. With a 5 s tween and the 3 s rest, the reset comes after 8 s. Without a tween nothing
// moves, but the elevator is still busy for the rest time.
void Elevate::Trip(bool up) {
    TakeParts();
    const std::size_t index = up ? 0 : 1;
    OrvTween* tween = index < tweens.size() ? tweens[index].Get() : nullptr;
    if (tween) tween->Play();
    inMove = true;
    lastTripUp_ = up;
    CancelInvoke(W::kResetInMove);
    Invoke(W::kResetInMove, (tween ? tween->timeDuration : 0.0f) + W::kElevatorRest);
}

// The inMove test drops a request made during a trip or its rest; it is not queued. The others are
// told only after the trip has begun here.
void Elevate::StartUP() {
    if (!Decides() || inMove) return;
    Trip(true);
    Tell(NetNames::kStartUpOthers);
}

void Elevate::StartDown() {
    if (!Decides() || inMove) return;
    Trip(false);
    Tell(NetNames::kStartDownOthers);
}

void Elevate::StartUpOthers() {
    // A trip this machine is making or has made already (a joiner's catch-up reaches everyone).
    if (lastTripUp_) return;
    Trip(true);
}

// lastTripUp_ starts false, so an elevator that has never gone up ignores a call down.
void Elevate::StartDownOthers() {
    if (!lastTripUp_) return;
    Trip(false);
}

// The direction comes from the last trip and not from flipping goingUp, so it stays right even
// when a remote trip cut another one short.
void Elevate::ResetInMove() {
    inMove = false;
    goingUp = !lastTripUp_;
}

// An elevator resting below needs no message, since that is the state a new machine starts with.
// One resting above does, because its trip was told before the joiner came.
void Elevate::OnPlayerJoined(NetworkPlayer) {
    if (!Network::Of(engine()).isHost()) return;
    if (lastTripUp_)
        Tell(NetNames::kStartUpOthers);
    else if (inMove)
        Tell(NetNames::kStartDownOthers);
}

// Puts the elevator back to its initial state: below, free and ready to go up. The pending reset
// is cancelled first, so it cannot fire later. The up tween's start value is the lower position,
// hence only the first tween is used. The parts taken earlier are kept for the next use.
void Elevate::OnDisable() {
    CancelInvoke(W::kResetInMove);
    if (BoxCollider* box = colliderRef.Get()) box->SetEnabled(true);
    goingUp = true;
    inMove = false;
    lastTripUp_ = false;
    if (!tweens.empty())
        if (OrvTween* up = tweens.front().Get()) up->MoveToVector3ValueStart();
}

void Elevate::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag) || inMove) return;
    TakeParts();
    GameObject& rider = other.gameObject();
    if (auto* input = rider.GetComponent<MobileFPSInputController>()) myController = input;
    // Parenting happens on every machine, before the host test, so a rider is carried along
    // wherever the trip is replayed. The world pose is kept, so stepping on causes no jump.
    if (Transform* platform = qubeRotation.Get(); platform && rider.transform().parent() != platform)
        rider.transform().SetParent(platform, true);
    if (!Decides()) return;  // the hosting machine starts the trip and tells this one
    if (goingUp)
        StartUP();
    else
        StartDown();
}

void Elevate::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return;
    Transform& rider = other.gameObject().transform();
    // Only a rider still under this platform is released; one that has been given another parent
    // meanwhile is left alone.
    if (Transform* platform = qubeRotation.Get(); platform && rider.parent() == platform)
        rider.SetParent(nullptr, true);
}

// --- doors --------------------------------------------------------------------------------------

GRELL_REGISTER(Doors, Component) {
    b.Field("anim", &Doors::anim);
    b.Field("sound", &Doors::sound);
    b.Field("doorWorks", &Doors::doorWorks);
}

void Doors::Start() {
    if (!anim) anim = gameObject().GetComponent<Animation>();
    if (!sound) sound = gameObject().GetComponent<AudioSource>();
    // Without an animation the door is off altogether: PlayClip then returns before the sound too.
    if (!anim) doorWorks = false;
}

void Doors::PlayClip(std::string_view clip) {
    if (!doorWorks) return;
    if (Animation* animation = anim.Get()) animation->Play(clip);
    if (AudioSource* source = sound.Get()) source->Play();
}

void Doors::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(W::kPlayerTag)) PlayClip(W::kClipOpen);
}

void Doors::OnTriggerExit(Collider& other) {
    if (other.CompareTag(W::kPlayerTag)) PlayClip(W::kClipClose);
}

// --- teleporters --------------------------------------------------------------------------------

GRELL_REGISTER(Teleport, Component) {
    b.Field("tunnel", &Teleport::tunnel);
    b.Field("HaveTunnel", &Teleport::HaveTunnel);
    b.Field("isTeleport", &Teleport::isTeleport);
    b.Method(std::string(W::kTurnOffParticles), &Teleport::TurnOffParticles);
}

bool Teleport::BotMayTeleport(Engine& engine, const GameObject& bot, double now) {
    auto& last = EngineLocal<BotTeleports>::Of(engine).last;
    // Expired entries of every bot are dropped first, so whatever remains is still cooling down
    // and the map does not grow with bots long gone. With a 5 s cooldown, a bot sent at 10 s is
    // refused at 14 s and accepted at 15 s. A refusal leaves the noted time as it was.
    std::erase_if(last, [&](const auto& entry) { return now - entry.second >= W::kTeleportCooldown; });
    if (last.contains(bot.Id())) return false;
    last[bot.Id()] = now;
    return true;
}

// The exit effects are looked up once, while they are still the destination's children. Later they
// may hang on a traveller, and a search by child index would miss them.
void Teleport::Start() {
    if (Transform* first = transform().GetChild(0)) partikalEnter1 = &first->gameObject();
    if (Transform* second = transform().GetChild(1)) partikalEnter2 = &second->gameObject();
    GameObject* destination = tunnel.Get();
    if (HaveTunnel && destination) {
        if (Transform* first = destination->transform().GetChild(0)) partikalExit1 = &first->gameObject();
        if (Transform* second = destination->transform().GetChild(1)) partikalExit2 = &second->gameObject();
    }
}

void Teleport::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return;
    GameObject& entrant = other.gameObject();
    auto* hub = entrant.GetComponent<CharConnector>();
    GameObject* destination = tunnel.Get();
    // Checked before the bot branch, so an entrant without a hub or a teleporter without a
    // destination does nothing and uses up no cooldown.
    if (!hub || !destination) return;
    if (hub->isAI) {
        // A bot is moved where it is run, once per cooldown: one landing in the destination's own
        // teleporter is not sent straight back.
        if (!Single(*this) && !hub->isMine) return;
        if (BotMayTeleport(engine(), entrant, engine().clock().timeAsDouble()))
            entrant.transform().SetPosition(destination->transform().position());
        return;
    }
    auto* input = entrant.GetComponent<MobileFPSInputController>();
    // Only the character steered from this machine has a working input controller.
    if (!input || !input->enabled()) return;
    if (input->CanUseTeleport()) {
        if (GameObject* camera = Helpers::GetMainCameraGO())
            if (auto* audio = camera->GetComponent<CameraAudio>()) audio->PlayEffect(std::string(W::kTeleportSound));
        entrant.transform().SetPosition(destination->transform().position());
        PlayParticles(partikalEnter1.Get());
        PlayParticles(partikalEnter2.Get());
        if (HaveTunnel) {
            for (GameObject* effect : {partikalExit1.Get(), partikalExit2.Get()}) {
                if (!effect) continue;
                // The effects ride on the traveller, so they stay in view after the move. The
                // local position then sets them 0.6 up and 1 ahead of him, whatever their place at
                // the destination was.
                effect->transform().SetParent(&entrant.transform(), false);
                effect->transform().SetLocalPosition({0, 0.6f, 1});
                PlayParticles(effect);
            }
            Invoke(W::kTurnOffParticles, W::kExitEffectsSeconds);
        }
    }
    // Also while cooling down: the cooldown stays in force.
    input->SetCanUseTeleport(false);
}

void Teleport::TurnOffParticles() {
    GameObject* destination = tunnel.Get();
    if (!destination) return;
    // Only the parent changes here; the world pose is kept. The effects must leave the character,
    // or they would go on following him and be lost with his object.
    for (GameObject* effect : {partikalExit1.Get(), partikalExit2.Get()})
        if (effect) effect->transform().SetParent(&destination->transform(), true);
}

// --- the spinning portal ------------------------------------------------------------------------

GRELL_REGISTER(RotatePortal, Component) {
    b.Field("whereToPlaces", &RotatePortal::whereToPlaces);
}

void RotatePortal::Update() {
    // Scaled by the frame time, so the speed is 60 degrees a second at any frame rate: one full
    // turn takes 6 s.
    transform().Rotate({0, 0, 60.0f * Time::deltaTime()});
}

void RotatePortal::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag) || &other.gameObject() != Helpers::GetShooter()) return;
    // Places whose object is gone are removed for good before the draw, so the chosen entry can be
    // dereferenced without a further test. With three places left, the index is 0, 1 or 2.
    std::erase_if(whereToPlaces, [](const Ref<Transform>& place) { return !place; });
    if (whereToPlaces.empty()) return;
    // Any of the places, the last one included.
    const int index = engine().random().Range(0, static_cast<int>(whereToPlaces.size()));
    other.gameObject().transform().SetPosition(whereToPlaces[static_cast<std::size_t>(index)]->position());
}

}  // namespace grell
