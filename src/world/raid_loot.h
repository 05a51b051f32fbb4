#pragma once
// Hunting loot. Every creature carries one on its child "Loot" (tag "Loot": a box trigger and the
// markers "LootMark", shown while it lies, and "TrophyMark", shown while it is carried). It waits
// hidden under its creature; when the creature dies it lies where it fell, in the match manager's
// `lootList` under the creature's view id. The local living player of a hosted game walking into
// it asks for it; the hosting machine decides who gets it (the first one asking while it lies)
// and every machine then hangs it on the carrier and counts 10.5 s. If the carrier still carries
// it then, the trophy is his: counted on his machine's HUD and stored under "HunterTrophy" (the
// binary form of creature id -> count). A carrier who leaves releases it where he was ("UpdateEverywhere"
// off, sent by the hosting machine, not kept for later joiners: the join state covers them).
//
// States: waiting (under the creature, inactive) -> lying -> carried -> lying (released) or taken
// (inactive under its creature again, out of `lootList`).
#include <string>

#include "data/binary_records.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class BoxCollider;
class CharConnector;
class Collider;
class GameManager;
class GameObject;
class NetworkView;
class RemainingTimer;

class RaidLoot : public Component {
    GRELL_COMPONENT(RaidLoot)
public:
    Ref<BoxCollider> _MyCollider;
    Ref<GameManager> gman;
    Ref<GameObject> TrophyMark;
    Ref<GameObject> LootMark;
    // The creature's character name and id (the key of the trophy count).
    std::string c_name;
    int id = 0;
    Ref<RemainingTimer> rm;
    // The creature's view id text, the key in the loot list.
    std::string myParentViewID;
    Ref<NetworkView> parentNetworkView;
    Ref<CharConnector> connector;
    Vector3 initLocalPosition{0, 0, 0};
    // The remaining carry a late joiner was told.
    float timer = 0;
    TrophyCounts trophy;

    // The carrier's view id text while carried, empty otherwise.
    const std::string& carrier() const { return carrier_; }
    bool IsCarried() const { return !carrier_.empty(); }
    // Seconds until the carry ends (0 when not carried).
    float CarryLeft() const;

    // The end of the carry 10.5 s from now (or `seconds` from now), replacing one pending.
    void InvokePickedUp();
    void InvokePickedUpAfter(float seconds);
    void PickedUp();
    // A carry state on this machine: on, carried by the character of view id `player`; off,
    // released where it is.
    void UpdateEverywhere(bool on, const std::string& player);
    // The release everywhere: sent by the hosting machine, applied here alone without a game.
    void ParentDied(bool on, const std::string& live);
    void UpdateEverywhereWithoutPlayer(bool on);
    GameObject* PlayerWhoIsPickedUpLoot(const std::string& viewId);
    // Lays the loot where it is: markers of a lying loot, trigger on, no carrier.
    void LieHere();
    void SaveTrophyToPlayerPrefs(int creatureId);
    void SerializeTrophyData();
    void DeserializeTrophyData();
    void ResetMyPositionInOriginalParent();
    // Takes the creature's name and id from its hub (they are known once it is set up).
    void ReadCreature();

    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    GameManager* Manager();
    void ShowMarks(bool carried);
    void ForgetLabel();
    bool setUp_ = false;
    std::string carrier_;
    double carryEndsAt_ = 0;
};

}  // namespace grell
