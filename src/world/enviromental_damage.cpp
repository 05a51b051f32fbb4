/*
 * Deals periodic damage to characters inside a trigger volume, with a collider count and a loop
 * handle for each. OnTriggerEnter lists the character in victims_ and starts DealDamageX, which
 * calls Tick until that returns false; OnTriggerExit stops the loop through EndDamage once the
 * last collider is out. The routine takes no argument: the entering character is handed over in
 * the field player, which must be set before the start and is settled by PickCurrentVictim
 * afterwards. Monsters skip the list and are passed to their EnemyHp.
 */
#include "world/enviromental_damage.h"

#include <algorithm>

#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "toolkit/camera_audio.h"
#include "world/enemy_hp.h"

namespace grell {

namespace N = EnviromentalDamageNames;

GRELL_REGISTER(EnviromentalDamage, Component) {
    b.Field("_value", &EnviromentalDamage::_value);
    b.Field("PlayerOwner", &EnviromentalDamage::PlayerOwner);
    b.Field("isSetByPlayer", &EnviromentalDamage::isSetByPlayer);
    b.Field("killName", &EnviromentalDamage::killName);
    b.Field("gManager", &EnviromentalDamage::gManager);
    b.Field("player", &EnviromentalDamage::player);
    b.Field("canGetDamage", &EnviromentalDamage::canGetDamage);
    b.Field("loopTime", &EnviromentalDamage::loopTime);
    b.Field("damageDealt", &EnviromentalDamage::damageDealt);
    b.Method("RepeatDamage", &EnviromentalDamage::RepeatDamage);
    b.Method(std::string(N::kDealDamageX), &EnviromentalDamage::DealDamageX);
}

bool HazardActsHere(const HealthAndDamage& victim) {
    Engine& e = victim.engine();
    // Without a connection the game counts as local, so ownership is asked only while connected.
    if (Constants::IS_SINGLE_PLAYER.Of(e) || !Network::Of(e).isConnected()) return true;
    return victim.IsMine();
}

std::string CharacterViewId(const GameObject* character) {
    // Null is accepted because Tick passes the owner as it is, and a map hazard has none.
    const NetworkView* view = character ? character->GetComponent<NetworkView>() : nullptr;
    return view ? ToString(view->viewID()) : std::string();
}

// The health code keeps the one list of killer names; the enumeration follows its order.
bool EnviromentalDamage::contains(std::string_view test) {
    return IsEnvironmentKillName(test);
}

std::string_view EnviromentalDamage::NameOf(KillName name) {
    const auto index = static_cast<std::size_t>(name);
    // A negative number turns into a huge unsigned index, so this one comparison rejects both ends
    // of the range.
    return index < kEnvironmentKillNames.size() ? kEnvironmentKillNames[index] : std::string_view{};
}

void EnviromentalDamage::FindManager() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
}

void EnviromentalDamage::Start() {
    FindManager();
}

void EnviromentalDamage::OnEnable() {
    FindManager();
}

HealthAndDamage* EnviromentalDamage::HealthOf(GameObject* who) const {
    return who ? who->GetComponent<HealthAndDamage>() : nullptr;
}

EnviromentalDamage::Victim* EnviromentalDamage::Find(const GameObject* who) {
    // The result points into victims_, so adding or erasing an entry can make it invalid; look the
    // victim up again after either.
    for (Victim& v : victims_)
        if (v.who.Get() == who) return &v;
    return nullptr;
}

bool EnviromentalDamage::IsDamaging(const GameObject& victim) const {
    // Being listed isn't enough: a character owned by another machine, or one whose loop has
    // ended, stays in the list while it touches the volume.
    for (const Victim& v : victims_)
        if (v.who.Get() == &victim) return v.loop.IsRunning();
    return false;
}

void EnviromentalDamage::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(N::kPlayerTag)) {
        GameObject* entering = &other.gameObject();
        Victim* victim = Find(entering);
        if (!victim) {
            // Entries whose object is gone are swept before the new one is added. The pointer is
            // taken last, since both steps can move entries.
            std::erase_if(victims_, [](const Victim& v) { return !v.who; });
            victims_.push_back(Victim{entering, 0, {}});
            victim = &victims_.back();
        }
        // A character reaches the volume with each of its colliders: one victim, one loop.
        if (++victim->colliders == 1 && !victim->loop.IsRunning()) {
            // If the loop ends while the character is still inside, another collider doesn't
            // restart it; all of them must leave first.
            HealthAndDamage* health = HealthOf(entering);
            if (health && HazardActsHere(*health)) {
                // Set before the start because a refused first tick clears it inside StartRoutine;
                // in the other order it would stay on.
                health->takEnvDamage = true;
                player = entering;
                // The first tick runs inside the start; a loop that ends at once leaves no handle.
                RoutineHandle loop = StartRoutine(N::kDealDamageX);
                // Looked up anew, so that storing the handle doesn't depend on the list being
                // unchanged by the first tick.
                if (Victim* still = Find(entering)) still->loop = loop;
                // Comes after the handle is stored, since only entries with a running loop count.
                PickCurrentVictim();
            }
        }
    }
    if (other.CompareTag(N::kEnemyTag))
        if (auto* monster = other.gameObject().GetComponent<EnemyHp>()) monster->DeathByLava();
}

void EnviromentalDamage::OnTriggerStay(Collider& other) {
    // Repeats during contact. The lava loop it starts ends at the latest in ClearLifeMarks, before
    // the monster returns to its pool.
    if (other.CompareTag(N::kEnemyTag))
        if (auto* monster = other.gameObject().GetComponent<EnemyHp>()) monster->DmGByLava();
}

void EnviromentalDamage::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(N::kPlayerTag)) return;
    Victim* victim = Find(&other.gameObject());
    // With three colliders inside, the exits count 2, 1, 0 and only the last one goes on. An exit
    // of an unlisted character is ignored.
    if (!victim || --victim->colliders > 0) return;
    // Only the leaver's damage stops.
    EndDamage(*victim);
    const GameObject* leaver = &other.gameObject();
    std::erase_if(victims_, [&](const Victim& v) { return v.who.Get() == leaver || !v.who; });
    PickCurrentVictim();
}

void EnviromentalDamage::EndDamage(Victim& victim) {
    // Stopping by handle spares the other victims' loops. A stopped routine doesn't reach its own
    // closing lines, so the handle and takEnvDamage are cleared here too.
    if (victim.loop.IsRunning()) StopRoutine(victim.loop);
    victim.loop = {};
    if (HealthAndDamage* health = HealthOf(victim.who.Get())) health->takEnvDamage = false;
}

void EnviromentalDamage::PickCurrentVictim() {
    // The latest entrant among the characters being hurt.
    for (auto it = victims_.rbegin(); it != victims_.rend(); ++it) {
        if (it->who && it->loop.IsRunning()) {
            player = it->who;
            return;
        }
    }
    player = nullptr;
}

Routine EnviromentalDamage::DealDamageX() {
    // Kept as a local copy because player moves on to other victims while this loop waits.
    Ref<GameObject> victim = player;
    for (;;) {
        // damageDealt and loopTime are read on each pass, so a change reaches loops already
        // running.
        if (!Tick(victim.Get(), damageDealt)) break;
        co_await WaitSeconds{loopTime};
    }
    if (Victim* entry = Find(victim.Get())) {
        // This routine is still running here; clearing its handle first keeps PickCurrentVictim
        // from choosing the victim it has just finished with.
        entry->loop = {};
        if (HealthAndDamage* health = HealthOf(victim.Get())) health->takEnvDamage = false;
    }
    PickCurrentVictim();
}

bool EnviromentalDamage::Tick(GameObject* victim, int damage) {
    if (!victim) return false;
    if (victim == Helpers::GetShooter()) {
        GameManager* manager = gManager.Get();
        if (CameraAudio* audio = manager ? manager->cAudio.Get() : nullptr) audio->PlayReciveHit();
    }
    HealthAndDamage* health = HealthOf(victim);
    GameObject* owner = PlayerOwner.Get();
    // Health is checked before the damage, so a lethal tick still returns true and the loop ends
    // on its next pass, one loopTime later.
    if (!health || health->Health() <= 0 || victim == owner) return false;
    // The thrower of an elemental zone is credited by its view id; a map hazard credits nobody.
    health->GetDamagedEnviroment(damage, std::string(NameOf(killName)), owner ? owner->name() : std::string(),
                                 CharacterViewId(owner));
    return true;
}

}  // namespace grell
