/*
 * Carries one piece of hunting loot from its creature to a player and turns a finished carry into
 * a stored trophy. OnEnable ties the loot to its parent creature once and hides it. OnTriggerEnter
 * only sends a request; the carry itself starts in UpdateEverywhere, which sets `carrier_`, the
 * text that IsCarried and CarryLeft rely on. PickedUp, run by a timed invoke, pays out and puts
 * the loot back under its creature. `myParentViewID` links the object to its entry in the
 * manager's `lootList`, and that entry decides whether the loot can still be taken or shown.
 */
#include "world/raid_loot.h"

#include <fmt/format.h>

#include <algorithm>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/trophies.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "world/enviromental_damage.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

namespace {
constexpr std::string_view kTag = "world";
}  // namespace

GRELL_REGISTER(RaidLoot, Component) {
    b.Field("TrophyMark", &RaidLoot::TrophyMark);
    b.Field("LootMark", &RaidLoot::LootMark);
    b.Field("c_name", &RaidLoot::c_name);
    b.Field("id", &RaidLoot::id);
    b.Field("myParentViewID", &RaidLoot::myParentViewID);
    b.Field("timer", &RaidLoot::timer);
    b.Method("InvokePickedUp", &RaidLoot::InvokePickedUp);
    // InvokePickedUpAfter schedules and cancels PickedUp by this name, so the registration and the
    // calls must share the constant.
    b.Method(std::string(W::kPickedUp), &RaidLoot::PickedUp);
    b.Method(std::string(NetNames::kUpdateEverywhere), &RaidLoot::UpdateEverywhere).Remote();
    b.Method("ParentDied", &RaidLoot::ParentDied);
    b.Method(std::string(NetNames::kUpdateEverywhereWithoutPlayer), &RaidLoot::UpdateEverywhereWithoutPlayer).Remote();
    b.Method("SaveTrophyToPlayerPrefs", &RaidLoot::SaveTrophyToPlayerPrefs);
    b.Method("SerializeTrophyData", &RaidLoot::SerializeTrophyData);
    b.Method("DeserializeTrophyData", &RaidLoot::DeserializeTrophyData);
    b.Method("ResetMyPositionInOriginalParent", &RaidLoot::ResetMyPositionInOriginalParent);
}

// The search is repeated whenever the reference is empty, and it can still end in null, so code
// that uses the result checks it first.
GameManager* RaidLoot::Manager() {
    if (!gman) gman = engine().scene().FindObjectOfType<GameManager>();
    return gman.Get();
}

// --- set-up -------------------------------------------------------------------------------------

void RaidLoot::OnEnable() {
    // Showing the loot can enable the component again. A second set-up would record a new rest
    // position and hide the loot that was just shown, so only the first enable gets through.
    if (setUp_) return;
    setUp_ = true;
    DeclareMessageRules();
    Manager();
    _MyCollider = gameObject().GetComponent<BoxCollider>();
    // A mark already assigned through the registered field is kept; the search by child name only
    // fills an empty one.
    if (!LootMark)
        if (Transform* mark = transform().Find(W::kLootMark)) LootMark = &mark->gameObject();
    if (!TrophyMark)
        if (Transform* mark = transform().Find(W::kTrophyMark)) TrophyMark = &mark->gameObject();
    const Vector3 here = transform().position();
    if (GameObject* mark = LootMark.Get()) mark->transform().SetPosition(here);
    if (GameObject* mark = TrophyMark.Get()) mark->transform().SetPosition(here + Vector3{0, W::kTrophyMarkHeight, 0});
    ShowMarks(false);
    // The creature is remembered now because the parent changes later, to a carrier or to none,
    // and could no longer lead back to it.
    if (Transform* parent = transform().parent()) {
        GameObject& creature = parent->gameObject();
        parentNetworkView = creature.GetComponent<NetworkView>();
        myParentViewID = CharacterViewId(&creature);
        connector = creature.GetComponent<CharConnector>();
        if (CharConnector* hub = connector.Get()) hub->myLoot = &gameObject();
    }
    // Read while the loot is still under its creature; ResetMyPositionInOriginalParent restores
    // exactly this offset.
    initLocalPosition = transform().localPosition();
    ReadCreature();
    // It waits, hidden, under its creature.
    gameObject().SetActive(false);
}

// Without a character, a positive prefabID supplies the id alone and c_name keeps its old value.
// The pick-up request and the payout call this again, so a character set after OnEnable is still
// noticed.
void RaidLoot::ReadCreature() {
    CharConnector* hub = connector.Get();
    if (!hub) return;
    if (hub->character) {
        c_name = hub->character->Name();
        id = hub->character->ID();
    } else if (hub->prefabID > 0) {
        id = hub->prefabID;
    }
}

void RaidLoot::ShowMarks(bool carried) {
    if (GameObject* mark = LootMark.Get()) mark->SetActive(!carried);
    if (GameObject* mark = TrophyMark.Get()) mark->SetActive(carried);
}

void RaidLoot::LieHere() {
    carrier_.clear();
    // The old countdown must go, or it would end a later carry too early.
    CancelInvoke(W::kPickedUp);
    ShowMarks(false);
    if (BoxCollider* box = _MyCollider.Get()) box->SetEnabled(true);
}

// --- the pick-up --------------------------------------------------------------------------------

void RaidLoot::OnTriggerEnter(Collider& other) {
    if (IsCarried() || !gameObject().activeInHierarchy()) return;
    GameObject& who = other.gameObject();
    auto* hub = who.GetComponent<CharConnector>();
    if (!hub || hub->isAI || !who.CompareTag(W::kPlayerTag)) return;
    GameManager* gm = Manager();
    if (!gm || gm->iAmDead || Constants::IS_SINGLE_PLAYER.Of(engine())) return;
    // Characters of other players can pass the tag and hub tests too; this comparison keeps the
    // machine from asking on their behalf.
    if (&who != Helpers::GetShooter()) return;
    // PickedUp erases the entry when the loot is taken, so a loot without one cannot be asked for.
    if (!gm->lootList.contains(myParentViewID)) return;
    ReadCreature();
    gm->ServerControlLootTest(CharacterViewId(&who), myParentViewID);
    gm->ChickNotification(std::string(W::kYouPickedUp) + c_name + std::string(W::kLootSuffix));
}

// Gives null without a manager or for an unknown id, so the caller must be ready for a carrier
// that cannot be found.
GameObject* RaidLoot::PlayerWhoIsPickedUpLoot(const std::string& viewId) {
    GameManager* gm = Manager();
    if (!gm) return nullptr;
    auto it = gm->allPlayers.find(viewId);
    return it == gm->allPlayers.end() ? nullptr : it->second.Get();
}

void RaidLoot::UpdateEverywhere(bool on, const std::string& player) {
    if (on) {
        ShowMarks(true);
        if (BoxCollider* box = _MyCollider.Get()) box->SetEnabled(false);
        // The loot rides above its carrier, wherever each machine last saw the carrier.
        if (GameObject* carrier = PlayerWhoIsPickedUpLoot(player)) {
            transform().SetParent(&carrier->transform(), false);
            transform().SetLocalPosition({0, W::kCarriedHeight, 0});
        }
        // Set even when the carrier's object was not found: the loot then counts as carried and
        // refuses further touches, but keeps its old parent.
        carrier_ = player;
        return;
    }
    // Released where it is: it can be picked up again.
    transform().SetParent(nullptr, true);
    ForgetLabel();
    LieHere();
    // A loot that was already taken has no entry and stays hidden. Showing it comes last, when its
    // marks and trigger are already those of a lying loot.
    if (GameManager* gm = Manager(); gm && gm->lootList.contains(myParentViewID) && !gameObject().activeSelf())
        gameObject().SetActive(true);
}

void RaidLoot::ParentDied(bool on, const std::string& live) {
    Network& net = Network::Of(engine());
    // The loot's own view: the loot is not on its creature while it is carried.
    NetworkView* view = gameObject().GetComponent<NetworkView>();
    if (!view) view = parentNetworkView.Get();
    // The hosting machine releases a loot on every machine; without a game, only here.
    if (!Constants::IS_SINGLE_PLAYER.Of(engine()) && net.isConnected() && net.isHost() && view) {
        view->RPC(NetNames::kUpdateEverywhere, net::SendMode::All, {on, live});
        // The call goes to all machines, so returning here keeps the change from being applied a
        // second time. A connected machine that is not the host goes past this block and changes
        // only its own copy.
        return;
    }
    UpdateEverywhere(on, live);
}

// Switching on changes only the marks and the trigger; `carrier_` and the parent stay as they
// were, so this alone does not make IsCarried true. Switching off is a full release, which does
// not read the player text.
void RaidLoot::UpdateEverywhereWithoutPlayer(bool on) {
    if (!on) {
        UpdateEverywhere(false, std::string());
        return;
    }
    ShowMarks(true);
    if (BoxCollider* box = _MyCollider.Get()) box->SetEnabled(false);
}

void RaidLoot::ForgetLabel() {
    if (RemainingTimer* label = rm.Get()) label->Release();
    rm = nullptr;
}

// --- the end of a carry -------------------------------------------------------------------------

void RaidLoot::InvokePickedUp() {
    InvokePickedUpAfter(W::kCarrySeconds);
}

// A carry has at most one pending end. `carryEndsAt_` keeps the same moment for CarryLeft: 4
// seconds asked for at clock time 100 gives 104, and CarryLeft at 101.5 returns 2.5.
void RaidLoot::InvokePickedUpAfter(float seconds) {
    CancelInvoke(W::kPickedUp);
    carryEndsAt_ = engine().clock().timeAsDouble() + seconds;
    Invoke(W::kPickedUp, seconds);
}

float RaidLoot::CarryLeft() const {
    if (!IsCarried()) return 0;
    // The invoke may run slightly after the stored moment; the floor keeps the result from going
    // below zero.
    return std::max(0.0f, static_cast<float>(carryEndsAt_ - engine().clock().timeAsDouble()));
}

void RaidLoot::PickedUp() {
    GameManager* gm = Manager();
    // The carrier is this machine's own player: the trophy is his (identity, not the name).
    Transform* parent = transform().parent();
    GameObject* local = Helpers::GetShooter();
    // Only this award depends on who carries the loot; the clean-up below runs on every machine
    // where the timer fires.
    if (parent && local && &parent->gameObject() == local && IsCarried()) {
        ReadCreature();
        if (gm) {
            gm->AddTrophyToCatchedList(id);
            gm->ChickNotification(std::string(W::kCongratulation) + c_name + std::string(W::kTrophySuffix));
        }
        SaveTrophyToPlayerPrefs(id);
    }
    carrier_.clear();
    ForgetLabel();
    gameObject().SetActive(false);
    if (gm) {
        // The return to the creature is tied to the erase, so a repeated call finds no entry and
        // moves nothing.
        if (auto it = gm->lootList.find(myParentViewID); it != gm->lootList.end()) {
            gm->lootList.erase(it);
            ResetMyPositionInOriginalParent();
        }
        gm->SetTrophyData();
    }
}

// If the creature's hub is gone, the parent and position are left unchanged.
void RaidLoot::ResetMyPositionInOriginalParent() {
    CharConnector* hub = connector.Get();
    if (!hub) return;
    transform().SetParent(&hub->transform(), false);
    transform().SetLocalPosition(initLocalPosition);
}

// --- stored trophies ----------------------------------------------------------------------------

void RaidLoot::DeserializeTrophyData() {
    const std::string text = Prefs::GetString(W::kHunterTrophyKey, "");
    if (text.empty()) return;
    Result<TrophyCounts> read = DeserializeBinaryDataFromString<TrophyCounts>(text);
    if (!read) {
        // Kept aside, so the next trophy written does not lose what was there.
        Log::Error(fmt::format("The stored \"{}\" cannot be read ({}); it is kept as \"{}\" and the trophies "
                               "count from this match",
                               W::kHunterTrophyKey, read.error(), W::kUnreadableTrophyKey),
                   kTag);
        Prefs::SetString(W::kUnreadableTrophyKey, text);
        return;
    }
    trophy = std::move(read).value();
}

// A failed write is only logged; the counts in memory stay as they are.
void RaidLoot::SerializeTrophyData() {
    if (Status written = Helpers::SerializeBinaryDataToPrefs(trophy, W::kHunterTrophyKey); !written)
        Log::Error(fmt::format("The trophies could not be stored: {}", written.error()), kTag);
}

// Each loot has its own `trophy`, so the stored counts are read first; otherwise this write would
// drop trophies saved through another loot. With {7: 2} stored, id 7 gives {7: 3}, while id 9
// gives {7: 2, 9: 1}.
void RaidLoot::SaveTrophyToPlayerPrefs(int creatureId) {
    DeserializeTrophyData();
    auto it = trophy.find(creatureId);
    if (it != trophy.end())
        it->second += 1;
    else
        trophy.InsertOrAssign(creatureId, 1);
    SerializeTrophyData();
}

}  // namespace grell
