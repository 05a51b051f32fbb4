/*
 * Gives the maps' trigger volumes their behaviour: entering or leaving one moves the local player
 * back to the start, hides characters, hangs rain over them, swaps terrain parts or blocks
 * jumping, and a separate probe hints at a spot near the seekers. Most of the work happens in
 * trigger callbacks that first filter by tag or by the local player and then set a flag or switch
 * objects. Rain also keeps a list that is checked every physics step. The terrain gates only write
 * flags on their parent volume, which reads them when the player leaves it.
 */
#include "world/map_volumes.h"

#include <algorithm>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "progression/achievements.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

namespace {

// Compares addresses, so it is false for every object while there is no local player.
bool IsLocalPlayer(const GameObject& object) {
    return &object == Helpers::GetShooter();
}

// A plain switch without a count: the last call decides. Characters without a motor are left
// alone.
void SetJumping(GameObject& character, bool enabled) {
    if (auto* motor = character.GetComponent<CharacterMotor>()) motor->jumping.enabled = enabled;
}

// Empty references are skipped, so a list from the scene data may have unfilled slots.
void ShowAll(const std::vector<Ref<GameObject>>& objects, bool shown) {
    for (const Ref<GameObject>& ref : objects)
        if (GameObject* object = ref.Get()) object->SetActive(shown);
}

// Looks the local player up again as long as the cached reference is empty, since the player may
// appear after the volume's Start. The result can still be null; compared with a collider's object
// it then simply matches nothing.
GameObject* Known(Ref<GameObject>& cached) {
    if (!cached) cached = Helpers::GetShooter();
    return cached.Get();
}

}  // namespace

// --- the fall-out volume ------------------------------------------------------------------------

GRELL_REGISTER(RespawnCollider, Component) {}

// Other players' characters are ignored here, so each machine moves only its own player. Without a
// match manager the fall is logged and nothing else happens.
void RespawnCollider::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag) || !IsLocalPlayer(other.gameObject())) return;
    Log::Info(W::kDeathColliderLog, "world");
    if (auto* manager = engine().scene().FindObjectOfType<GameManager>()) manager->MovePlayerToStartingPos();
}

// --- bushes -------------------------------------------------------------------------------------

GRELL_REGISTER(HiddenInTheBush, Component) {}

namespace {
// A playable character's health (creatures hide nowhere).
HealthAndDamage* HideableHealth(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return nullptr;
    auto* health = other.gameObject().GetComponent<HealthAndDamage>();
    if (!health) return nullptr;
    // The health's own link comes first; the component on the same object is the fallback when
    // that link is empty.
    CharConnector* hub = health->connector.Get();
    if (!hub) hub = other.gameObject().GetComponent<CharConnector>();
    // Only a character explicitly marked as not playable is refused. Without a connector or
    // character data the object counts as playable.
    const bool playable = !hub || !hub->character || hub->character->isCharacter;
    return playable ? health : nullptr;
}
}  // namespace

void HiddenInTheBush::OnTriggerEnter(Collider& other) {
    if (HealthAndDamage* health = HideableHealth(other)) health->isHidden = true;
}

// Uses the same filter as the entry, so a creature's flag is left untouched on both ways.
void HiddenInTheBush::OnTriggerExit(Collider& other) {
    if (HealthAndDamage* health = HideableHealth(other)) health->isHidden = false;
}

// --- rain ---------------------------------------------------------------------------------------

GRELL_REGISTER(RainOnTrigger, Component) {
    b.Field("rainPrefab", &RainOnTrigger::rainPrefab);
    b.Field("isWindowRain", &RainOnTrigger::isWindowRain);
    b.Field("windowRain", &RainOnTrigger::windowRain);
    b.Field("rainName", &RainOnTrigger::rainName);
}

// Replaces whatever name the scene data gave. GiveRain names the rain with it and RainOf searches
// for it, so the two always agree.
void RainOnTrigger::Start() {
    rainName = std::string(W::kRainName);
}

// Searches direct children only, which is where GiveRain attaches the rain.
GameObject* RainOnTrigger::RainOf(GameObject& character) const {
    for (Transform* child : character.transform().children())
        if (child->gameObject().name() == rainName) return &child->gameObject();
    return nullptr;
}

// Does nothing when the character already has rain, so several colliders or overlapping rain
// volumes still give just one.
void RainOnTrigger::GiveRain(GameObject& character) {
    if (RainOf(character) || !rainPrefab) return;
    GameObject* rain = engine().scene().Instantiate(*rainPrefab, Vector3{0, 0, 0}, Quat::Identity());
    if (!rain) return;
    // The name has to be set, because it is the only mark by which RainOf recognises the rain;
    // without it another would be added on the next physics step.
    rain->SetName(rainName);
    rain->transform().SetParent(&character.transform(), false);
    // Ten units above the character in its own space, so the rain follows wherever the character
    // goes.
    rain->transform().SetLocalPosition({0, 10, 0});
}

void RainOnTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(W::kPlayerTag)) return;
    // One entry per collider, never two for the same one. The entry's rain reference starts empty
    // and is filled by the next FixedUpdate.
    if (std::none_of(inside_.begin(), inside_.end(), [&](const Inside& i) { return i.collider == &other; }))
        inside_.push_back({Ref<Collider>(&other), {}});
    GiveRain(other.gameObject());
    if (isWindowRain)
        if (GameObject* window = windowRain.Get()) window->SetActive(false);
}

// Restores rain that a character inside has lost, for example when another rain volume took it
// away on exit while this one is still occupied.
void RainOnTrigger::FixedUpdate() {
    // Drops entries whose collider is gone before the loop walks the list by index.
    std::erase_if(inside_, [](const Inside& i) { return i.collider.IsNone(); });
    for (std::size_t i = 0; i < inside_.size(); ++i) {
        Collider* c = inside_[i].collider.Get();
        // The tag is checked again because it may have changed since the entry.
        if (!c || !c->CompareTag(W::kPlayerTag)) continue;
        GameObject& character = c->gameObject();
        // The quick way out: the remembered rain still hangs on this character under the right
        // name, so its children need no search.
        if (GameObject* rain = inside_[i].rain.Get();
            rain && rain->transform().parent() == &character.transform() && rain->name() == rainName)
            continue;
        GiveRain(character);
        inside_[i].rain = RainOf(character);
    }
}

void RainOnTrigger::OnTriggerExit(Collider& other) {
    // Comes before the tag check, so a collider that lost its tag while inside still leaves the
    // list. If a character has a second collider inside, that entry brings the rain back on the
    // next physics step.
    std::erase_if(inside_, [&](const Inside& i) { return i.collider == &other; });
    if (!other.CompareTag(W::kPlayerTag)) return;
    if (GameObject* rain = RainOf(other.gameObject())) {
        // Off the character at once, gone at the end of the frame.
        rain->transform().SetParent(nullptr, true);
        // Destruction waits for the end of the frame, so switching the rain off keeps it from
        // being seen until then.
        rain->SetActive(false);
        engine().scene().Destroy(rain);
    }
    if (isWindowRain)
        if (GameObject* window = windowRain.Get()) window->SetActive(true);
}

// --- terrain parts ------------------------------------------------------------------------------

GRELL_REGISTER(TriggerTerenParts, Component) {
    b.Field("trigerOneEnter", &TriggerTerenParts::trigerOneEnter);
    b.Field("trigerTwoEnter", &TriggerTerenParts::trigerTwoEnter);
    b.Field("trigerterenParts", &TriggerTerenParts::trigerterenParts);
    b.Field("defaultPartsOff", &TriggerTerenParts::defaultPartsOff);
    b.Field("parts", &TriggerTerenParts::parts);
    b.Field("partsOff", &TriggerTerenParts::partsOff);
    b.Method("SetStateFromLoad", &TriggerTerenParts::SetStateFromLoad);
}

GameObject* TriggerTerenParts::LocalPlayer() {
    return Known(shooter);
}

void TriggerTerenParts::Start() {
    shooter = Helpers::GetShooter();
    // Sets the starting picture before anyone has passed a gate; `partsOff` is not touched here.
    ShowAll(defaultPartsOff, false);
}

// Acts only when exactly one flag is set. Gate one alone hides `parts` and shows `partsOff`, gate
// two alone does the reverse, and with both or neither the current picture stays.
void TriggerTerenParts::SetStateFromLoad(bool trigerOne, bool trigerTwo) {
    if (trigerOne && !trigerTwo) {
        ShowAll(parts, false);
        ShowAll(partsOff, true);
    } else if (trigerTwo && !trigerOne) {
        ShowAll(parts, true);
        ShowAll(partsOff, false);
    }
}

void TriggerTerenParts::OnTriggerEnter(Collider& other) {
    if (&other.gameObject() == LocalPlayer()) trigerterenParts = true;
}

// The flags are read at the moment of leaving, so the player must still be inside the gate on that
// side. A gap between the volume and its gate would leave both flags false and nothing would
// switch.
void TriggerTerenParts::OnTriggerExit(Collider& other) {
    if (&other.gameObject() != LocalPlayer()) return;
    trigerterenParts = false;
    SetStateFromLoad(trigerOneEnter, trigerTwoEnter);
}

namespace {
// Looks at the immediate parent only, so a gate has to be a direct child of the terrain volume;
// otherwise the result is null and the gate has no effect.
TriggerTerenParts* ParentVolume(Component& gate) {
    Transform* parent = gate.transform().parent();
    return parent ? parent->gameObject().GetComponent<TriggerTerenParts>() : nullptr;
}
}  // namespace

GRELL_REGISTER(TrigerOne, Component) {
    b.Field("trigerOneEnter", &TrigerOne::trigerOneEnter);
}

void TrigerOne::Start() {
    shooter = Helpers::GetShooter();
    triggerTerenParts = ParentVolume(*this);
}

// Raises the flag on the parent volume, where SetStateFromLoad gets it; the gate itself switches
// no objects.
void TrigerOne::OnTriggerEnter(Collider& other) {
    if (&other.gameObject() != Known(shooter)) return;
    if (TriggerTerenParts* outer = triggerTerenParts.Get()) outer->trigerOneEnter = true;
}

// Walking further out clears the flag only after the parent volume has been left and has read it.
void TrigerOne::OnTriggerExit(Collider& other) {
    if (&other.gameObject() != Known(shooter)) return;
    if (TriggerTerenParts* outer = triggerTerenParts.Get()) outer->trigerOneEnter = false;
}

GRELL_REGISTER(TriggerTwo, Component) {
    b.Field("trigerTwoEnter", &TriggerTwo::trigerTwoEnter);
}

void TriggerTwo::Start() {
    shooter = Helpers::GetShooter();
    triggerTerenParts = ParentVolume(*this);
}

// The inner counterpart of gate one. In the middle of a crossing both gates may be touched at
// once, and the parent then changes nothing.
void TriggerTwo::OnTriggerEnter(Collider& other) {
    if (&other.gameObject() != Known(shooter)) return;
    if (TriggerTerenParts* outer = triggerTerenParts.Get()) outer->trigerTwoEnter = true;
}

void TriggerTwo::OnTriggerExit(Collider& other) {
    if (&other.gameObject() != Known(shooter)) return;
    if (TriggerTerenParts* outer = triggerTerenParts.Get()) outer->trigerTwoEnter = false;
}

// --- jumping ------------------------------------------------------------------------------------

GRELL_REGISTER(DontJump, Component) {}

void DontJump::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(W::kPlayerTag) && IsLocalPlayer(other.gameObject())) SetJumping(other.gameObject(), false);
}

// Switches jumping on without regard to how it was before the entry.
void DontJump::OnTriggerExit(Collider& other) {
    if (other.CompareTag(W::kPlayerTag) && IsLocalPlayer(other.gameObject())) SetJumping(other.gameObject(), true);
}

GRELL_REGISTER(Jumping, Component) {
    b.Field("thePlayer", &Jumping::thePlayer);
}

// The head collider sits on an object directly under the player, so the parent is compared and not
// the collider's own object. A true result also means that `thePlayer` is filled, which the two
// callbacks rely on when they dereference it.
bool Jumping::IsLocalHead(Collider& other) {
    if (!other.CompareTag(W::kHeadColliderTag)) return false;
    Transform* parent = other.gameObject().transform().parent();
    GameObject* player = Known(thePlayer);
    return parent && player && &parent->gameObject() == player;
}

void Jumping::OnTriggerEnter(Collider& other) {
    if (IsLocalHead(other)) SetJumping(*thePlayer.Get(), false);
}

void Jumping::OnTriggerExit(Collider& other) {
    if (IsLocalHead(other)) SetJumping(*thePlayer.Get(), true);
}

GRELL_REGISTER(JumpingOnOff, Component) {}

// --- the hide-and-seek probe --------------------------------------------------------------------

GRELL_REGISTER(MeasureDistance, Component) {
    b.Field("distance", &MeasureDistance::distance);
    b.Field("spot", &MeasureDistance::spot);
}

// Finds the achievement by its name across all groups. When no record bears that name the answer
// is true, so a missing achievement silences the hint instead of keeping it alive.
bool MeasureDistance::HintDone() const {
    for (const auto& [type, records] : Achivements::Of(engine()).globalAchivements)
        for (const auto& [id, record] : records)
            if (record.Name == W::kMaybeTheyAreBlind) return record.Completed;
    return true;
}

void MeasureDistance::Start() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
    // The manager's seeker position replaces a `spot` from the scene data; without a manager the
    // data's value stays, but Update then does nothing.
    if (GameManager* manager = gManager.Get()) spot = manager->GetSeekerPos();
    // Without the achievement, or once it is reached, there is nothing to hint at.
    if (HintDone()) SetEnabled(false);
}

void MeasureDistance::Update() {
    GameManager* manager = gManager.Get();
    Transform* seekers = spot.Get();
    // The achievement search comes last, so it runs only in a running match with a known seeker
    // spot. It is repeated here because the achievement can be reached after Start.
    if (!manager || !seekers || !manager->timerRunning || manager->IsGameFinished() || HintDone()) return;
    distance = Vec3::Distance(seekers->position(), transform().position());
    // Both limits are strict, and the call is repeated every frame while they hold; it ends when
    // the player's object moves away, the match ends or the achievement is reached.
    if (manager->Timer() > kHintAfterSeconds && distance < kHintDistance)
        manager->ChickNotification(std::string(W::kSeekerHint), true);
}

}  // namespace grell
