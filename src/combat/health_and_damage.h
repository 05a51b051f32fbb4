#pragma once
// The health of every character (the local player, copies of other players, bots and creatures):
// damage intake, death on the machine that computed the hit, the announcement of the outcome to
// every machine and, on each machine, the count of kills, deaths and assists in the roster; the
// death marker and the supplement drop; the team marker.
//
// The wire's trust model: the machine that computes a hit lowers its own copy of the victim and
// tells every machine the victim's absolute health (`UpdateMyCurrentAttackerEverywhere`); the
// receivers take it. Identity in the accounting is the network view id (text), never the display
// name; names only decide the self-kill test where no view id is known (single player).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/catalogue_records.h"
#include "data/player_data.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class CharConnector;
class GameManager;
class PlayerDatabase;
class GameObject;
class UiSlider;

// The hazard kill names, in their fixed order; a hazard names one of them as the attacker.
inline constexpr std::array<std::string_view, 13> kEnvironmentKillNames = {
    "Ghost",  "Fire",  "Fence", "Geyser", "Gas",   "Cactus", "Electricity",
    "Icicle", "Toxic", "Lava",  "Fart",   "Earth", "Water"};
bool IsEnvironmentKillName(std::string_view name);
// Names no player may take at roster join: the hazard kill names and the empty text.
bool IsReservedPlayerName(std::string_view name);
// `wanted` made unique against `taken` and the reserved names: the name itself when free, else the
// name followed by " (2)", " (3)", ... (an empty or reserved name becomes "Player" first).
std::string UniquePlayerName(std::string_view wanted, const std::vector<std::string>& taken);

// The match roster as the health component reads it: the live records and the records of destroyed
// creatures of this machine: the lists of the roster component on "ServerCore", unless lists were
// installed by hand (tests); none without a roster.
struct RosterLink {
    std::vector<PlayerDataClass>* records = nullptr;
    std::vector<PlayerDataClass>* destroyed = nullptr;
    // The roster component the lists belong to, when they are its.
    Ref<PlayerDatabase> database;

    // The link of the engine in use.
    static RosterLink& Current();
    bool Present() const { return records != nullptr; }
    // The first live record with this view id text, or none.
    PlayerDataClass* Find(std::string_view viewId) const;
    // Marks the record destroyed and moves it to the destroyed list.
    void DeleteCharacter(std::string_view viewId) const;
    // The hosting machine's bot that does not come back: destroyed for good in every machine's
    // roster (announced); elsewhere, or without a roster component, here alone.
    void RemoveBot(std::string_view viewId) const;
    // Players of other machines in the roster (humans, not the hosting machine's own).
    int JoinedPlayers() const;
};

// Single-player bots take their names from the spawner's bot-name table; in a match without a
// spawner they get made-up names ("Bot 1", "Bot 2", ...), counted here.
struct MadeUpBotNames {
    int generated = 0;
    static MadeUpBotNames& Current();
};

// The pick-up kinds of a match and the hosting machine's record of every drop. The match manager
// fills `kinds` with the unlocked catalogue kinds when it builds their pools (one object named
// kind name + "Pool" whose children are the pick-ups).
struct SupplementDrops {
    std::vector<CollectableSuplements> kinds;
    std::vector<SupplementHelper> droppedEver;
    bool poolIsCreated = false;
    // The drop draw in [0.1, 1] and the random point on the unit sphere; unset, the engine's generator.
    std::function<float()> draw;
    std::function<Vector3()> onUnitSphere;
    static SupplementDrops& Current();
};

class HealthAndDamage : public Component {
    GRELL_COMPONENT(HealthAndDamage)
public:
    Ref<CharConnector> connector;
    Ref<GameManager> gManager;
    // A HUD bar showing this character's health when it is not the local player's.
    Ref<UiSlider> progressBar;
    // The team marker: its mesh renderer shows the side's colour.
    Ref<GameObject> teamColor;
    int myHealth = 100;
    float healthRegenRate = 1.3f;
    int previousHealth = 100;
    int maxHealth = 100;
    int myTeam = 0;
    // This character's death marker, made once from "prefabs/RIP".
    Ref<GameObject> RIP;
    std::string playerName;
    std::string networkViewID;
    int avatarSkin = -1;
    int skinID = 0;
    // View ids of the characters that hurt this one since its last death (on every copy, from the
    // same announcements, so every machine credits the same assists).
    std::vector<std::string> assistants;
    // Written by every caller of a hit entry just before the call.
    std::string myAttacker;
    std::string myAttackerViewID;
    bool destroyed = false;
    bool takEnvDamage = false;
    bool isSpawned = false;
    bool isHidden = false;
    bool startedLavaCorutine = false;

    // Properties.
    int Health() const { return myHealth; }
    // Clamps into 0..maxHealth and shows it on the nameplate, the HUD or the HUD bar.
    void SetHealth(int value);
    int MaxHealth() const { return maxHealth; }
    int GetMaxHealth() const { return maxHealth; }
    int PreviousHealth() const { return previousHealth; }
    void SetPreviousHealth(int value) { previousHealth = value; }

    // Set-up.
    void StartFromCharConnector(CharConnector* cCon);
    void Initialize();
    void SetDataForJoin();
    void SetAvatarSkinFromPlayerPrefs();
    void Delay();
    void GiveMeMyHealthForJoinServer(NetworkPlayer netPlayer);
    void GiveMeMyHealthForJoin(NetworkPlayer netPlayer, int tmpHealth, int hMax);
    // The host's damagers list of this character for the asker: a late joiner's copy takes it whole
    // (it missed the hits before it came), so its death pass credits the host's assists.
    void GiveMeMyDamagersForJoin(NetworkPlayer netPlayer, const std::string& damagers, const MessageInfo& info);
    void SetMaxHealth();

    // The hit flash.
    void StartHit();
    void EndHit();

    // Damage entries.
    void JustHited(int hitDamage, int effectOnScreen, const std::string& attackerViewID);
    void JustHitedSinglePlayer(int dmg, int effect);
    // A hazard's damage: `name` is its kill name, `attacker` the thrower's name of an elemental
    // zone (empty for a map hazard) and `attackerViewID` the thrower's view id, credited with a
    // lethal hit (empty: nobody is credited).
    void GetDamagedEnviroment(int damage, const std::string& name, const std::string& attacker);
    void GetDamagedEnviroment(int damage, const std::string& name, const std::string& attacker,
                              const std::string& attackerViewID);
    static bool FromElementalWeapons(std::string_view name);
    void GetDamagedEnvirement(int damage);
    void DmGByLava();
    void StopDmgByLava();
    Routine LavaDmg();
    void SetNamePlateName();
    void IDied(GameObject* someoneDied) { (void)someoneDied; }

    // Announcements and team replication.
    void SetTeam(int team);
    void UpdateMyCurrentAttackerEverywhere(const std::string& attacker, int curHealth, int effectOnScreen,
                                           const std::string& attackerViewID, const std::string& destroyedPlayer,
                                           const std::string& myNetViewID, int prefabID, bool isMonster,
                                           const MessageInfo& info);
    void UpdateAssists(const std::string& whoDiedId, const std::string& attackerId);
    void UpdateMyHealthRecordEverywhere(int health);
    void UpdateMyTeamEverywhere(int team);
    // The team on this copy (marker, deathmatch marker, nameplate fill): from the announcement,
    // from the roster record at set-up when none was heard (the announcement is not kept for a
    // machine that comes later), and whenever the record changes.
    void TakeTeam(int team);
    void ChangeTeamIfNecesarry(const std::string& name, int team);
    void DeactivateThisMonster();

    // Death marker, respawn and supplement drops.
    void Die();
    void TurnOffRip();
    void RespawnAIPlayer();
    void SpawnSupplement();
    void SpawnSupplementNetwork(const std::string& id, int supplementId, float xPos, float zPos);
    void TurnOffSpawnedSupplement() { isSpawned = false; }
    Routine TurnOffActiveSupplement(std::string suplName, std::string name);
    void TurnOffMeshAfter();
    void DropAllActiveTrophy();
    // The kind a drop draw `r` picks among `chances` (in list order): the index of the first kind
    // whose chance equals the value nearest to r, a later value winning a tie.
    static int PickSupplementIndex(const std::vector<float>& chances, float r);

    // This copy's view id as text ("" without a view).
    std::string ViewIdText() const;
    // Owned by this machine (no view: local).
    bool IsMine() const;
    // A bot or creature (the hub's flag).
    bool IsAI() const;
    // A human-like character (not a creature).
    bool IsCharacter() const;

private:
    GameManager* Manager();
    void LowHealthWarning();
    void DisableNameplate(bool disabled);
    void ColourTeamMarker(int team);
    void LookUpRosterRecord(bool retry);
    bool initialized_ = false;
    // This copy heard its team announced (or announced it): the set-up's record look-up, a stand-in
    // for a machine that missed the announcement, leaves the team alone; a change of the record
    // still applies.
    bool teamAnnounced_ = false;
    // The death pass of the current life has run here; a second lethal announcement is skipped.
    bool deathCounted_ = false;
};

}  // namespace grell
