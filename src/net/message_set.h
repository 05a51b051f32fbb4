#pragma once
// The remote procedures of a hosted game, declared once as data: every name with its argument
// kinds, its send mode, the component class that handles it and who may send it. Senders,
// handlers, the host's sender checks (RemoteRules) and the tests all use this table.
//
//   view->RPC(NetNames::kAddPlayerToList, net::SendMode::All, {...});
//   b.Method(std::string(NetNames::kAddPlayerToList), &PlayerDatabase::AddPlayerToList).Remote();
//
// Conventions: a call goes by name on the network view of the sender's own object (the avatar,
// "ServerCore", a map object); a reply for one machine goes to the others with the asker's network
// player as its first argument, and only the asker acts on it; ids travel as the decimal text of
// the network object id (a few as the id itself or its integer); structured data as one JSON text.
// The hosting machine answers every question and ends and restarts a match.
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/net/network.h"
#include "platform/net/wire.h"

namespace grell {

namespace NetNames {

// ---- CharConnector (the avatar's view) ----
inline constexpr std::string_view kAskForMyWeapon = "AskForMyWeapon";  // (viewid netID)
inline constexpr std::string_view kYourWeaponIs = "YourWeaponIs";      // (viewid, i32 weapon)
// (viewid netID), from the host to the others: the owner of netID answers with its gun
// (ChangeWeaponOnRoomLevel to the others) when the host does not own the character it was asked of.
inline constexpr std::string_view kAskOwnerForMyWeapon = "AskOwnerForMyWeapon";
inline constexpr std::string_view kChangeWeaponOnRoomLevel =
    "ChangeWeaponOnRoomLevel";                                                   // (i32 gun, i32 level, i32 player)
inline constexpr std::string_view kNetworkShoot = "NetworkShoot";                // ()
inline constexpr std::string_view kTeslaFollow = "TeslaFollow";                  // ()
inline constexpr std::string_view kLightningFollow = "LightningFollow";          // ()
inline constexpr std::string_view kReceiveExplosionHit = "ReceiveExplosionHit";  // (str, str, f32 x, f32 y, f32 z)

// ---- HealthAndDamage (the avatar's view) ----
inline constexpr std::string_view kGiveMeMyHealthForJoinServer = "GiveMeMyHealthForJoinServer";  // (player)
inline constexpr std::string_view kGiveMeMyHealthForJoin = "GiveMeMyHealthForJoin";  // (player, i32 health, i32 max)
// (player, text damagers): after the health, the host's damagers list of the character (a JSON
// array of view id texts) for the asker, so a late joiner credits the same assists.
inline constexpr std::string_view kGiveMeMyDamagersForJoin = "GiveMeMyDamagersForJoin";
inline constexpr std::string_view kUpdateMyCurrentAttackerEverywhere = "UpdateMyCurrentAttackerEverywhere";
inline constexpr std::string_view kUpdateAssists = "UpdateAssists";                                    // (str, str)
inline constexpr std::string_view kUpdateMyHealthRecordEverywhere = "UpdateMyHealthRecordEverywhere";  // (i32)
inline constexpr std::string_view kUpdateMyTeamEverywhere = "UpdateMyTeamEverywhere";                  // (i32)
inline constexpr std::string_view kSpawnSupplementNetwork = "SpawnSupplementNetwork";  // (str, i32, f32 x, f32 z)

// ---- MovementUpdate (the avatar's view) ----
inline constexpr std::string_view kUpdateMovement = "updateMovement";  // (vec3, quat)

// ---- PlayerDatabase ("ServerCore") ----
inline constexpr std::string_view kAddPlayerToList = "AddPlayerToList";
inline constexpr std::string_view kAddAIPlayerToList = "AddAIPlayerToList";
inline constexpr std::string_view kUpdatePlayerOverNet = "UpdatePlayerOverNet";
inline constexpr std::string_view kEditPlayerListWithNameAndSkin = "EditPlayerListWithNameAndSkin";
inline constexpr std::string_view kChangeTeamMember = "ChangeTeamMember";
// (text bot view id, i32 team): a bot moved to the other team by the host's autobalance.
inline constexpr std::string_view kChangeBotTeamMember = "ChangeBotTeamMember";
inline constexpr std::string_view kRemovePlayerFromList = "RemovePlayerFromList";
// (text bot view id): a bot that does not come back leaves every machine's roster.
inline constexpr std::string_view kRemoveAIPlayerFromList = "RemoveAIPlayerFromList";
inline constexpr std::string_view kResetKills = "ResetKills";
inline constexpr std::string_view kAskServerForData = "AskServerForData";
inline constexpr std::string_view kReturnDataToPlayer = "ReturnDataToPlayer";

// ---- ServerControl ("ServerCore") ----
inline constexpr std::string_view kServerTime = "ServerTime";
inline constexpr std::string_view kServerTimeHunter = "ServerTimeHunter";
inline constexpr std::string_view kReturnedTimeFromServer = "ReturnedTimeFromServer";
inline constexpr std::string_view kReturnedTimeToHunterFromServer = "ReturnedTimeToHunterFromServer";
inline constexpr std::string_view kStopGameOverNetwork = "StopGameOverNetwork";
inline constexpr std::string_view kRestartDMGameOverNetwork = "RestartDMGameOverNetwork";
inline constexpr std::string_view kSendMessageToOthers = "SendMessageToOthers";
inline constexpr std::string_view kGMLootTestFunction = "GMLootTestFunction";
inline constexpr std::string_view kCallAssasinSpecialToOthersNetwork = "CallAssasinSpecialToOthersNetwork";
inline constexpr std::string_view kSetBombOnNetwork = "SetBombOnNetwork";
inline constexpr std::string_view kGiveMeAllSupplements = "GiveMeAllSupplements";
inline constexpr std::string_view kSendActiveSupplementToOthers = "SendActiveSupplementToOthers";
inline constexpr std::string_view kTurnOffSupplementOverNetwork = "TurnOffSupplementOverNetwork";

// ---- CommunicationWindow ("ServerCore"; nothing sends these) ----
inline constexpr std::string_view kSendMessageToEveryone = "SendMessageToEveryone";
inline constexpr std::string_view kTellEveryonePlayerJoined = "TellEveryonePlayerJoined";

// ---- creatures (the creature's view) ----
inline constexpr std::string_view kSetStateOverTheNetwork = "SetStateOverTheNetwork";  // Raptor, Rex, ...
inline constexpr std::string_view kSetStateOverNetwork = "SetStateOverNetwork";        // Bear
// (str attacker id), to the owner; the sender owns the attacker.
inline constexpr std::string_view kDeffendOnOwner = "DeffendOnOwner";

// ---- RaidLoot (the carrier creature's view) ----
inline constexpr std::string_view kUpdateEverywhere = "UpdateEverywhere";
inline constexpr std::string_view kUpdateEverywhereWithoutPlayer = "UpdateEverywhereWithoutPlayer";

// ---- map objects ----
inline constexpr std::string_view kStartUpOthers = "StartUpOthers";  // Elevate
inline constexpr std::string_view kStartDownOthers = "StartDownOthers";
inline constexpr std::string_view kBlowBarrel = "BlowBarrel";  // FuelBarrelRPC
inline constexpr std::string_view kSetBarrelInactive = "SetBarrelInactive";
inline constexpr std::string_view kSetBarrelActive = "SetBarrelActive";
inline constexpr std::string_view kRandomTimeExpBarrel = "RandomTimeExpBarrel";
inline constexpr std::string_view kGetTimerOnServer = "GetTimerOnServer";  // GejzirRPC
inline constexpr std::string_view kReturnTimeToClient = "ReturnTimeToClient";

// ---- operations of the match manager that the network code calls by name ----
inline constexpr std::string_view kGmServerAllowedJoin = "ServerAllowedJoin";  // (NetworkPlayer)
inline constexpr std::string_view kGmSetDMPanel = "SetDMPanel";
inline constexpr std::string_view kGmSetTeamMembers = "SetTeamMembers";
inline constexpr std::string_view kGmPlayerArrived = "PlayerArrived";                      // (text view id)
inline constexpr std::string_view kGmMakeTrophyInfoButtons = "MakeTrophyInfoButtons";      // (int character id)
inline constexpr std::string_view kGmRemoveTrophyInfoButtons = "RemoveTrophyInfoButtons";  // (int character id)
inline constexpr std::string_view kGmDataReceivedFromServerOnJoin = "DataReceivedFromServerOnJoin";
inline constexpr std::string_view kGmStartMyTDMTimer = "StartMyTDMTimer";
inline constexpr std::string_view kGmGetRankFromPoints = "GetRankFromPoints";  // (int points) -> text
inline constexpr std::string_view kGmInitializeServer = "InitializeServer";
inline constexpr std::string_view kGmJustEnteredRoomOnJoin = "JustEnteredRoomOnJoin";
inline constexpr std::string_view kGmPlayerDisconnected = "PlayerDisconnected";  // (NetworkPlayer)
inline constexpr std::string_view kGmStopGameOverNetwork = "StopGameOverNetwork";
inline constexpr std::string_view kGmRestartDMGameOverNetwork = "RestartDMGameOverNetwork";
inline constexpr std::string_view kGmSendMessageToOthers = "SendMessageToOthers";                    // (text)
inline constexpr std::string_view kGmAttachLootToPlayerWhoPicked = "AttachLootToPlayerWhoPicked";    // (text, text)
inline constexpr std::string_view kGmDecideLootPickUp = "DecideLootPickUp";                          // (text, text)
inline constexpr std::string_view kGmAssasinSpecialOverNetwork = "AssasinSpecialOverNetwork";        // (text, bool)
inline constexpr std::string_view kGmReciveAllActiveSupplements = "ReciveAllActiveSupplements";      // (text)
inline constexpr std::string_view kGmTurnOffSupplementOverNetwork = "TurnOffSupplementOverNetwork";  // (int)
inline constexpr std::string_view kGmSetLootsFromServer = "SetLootsFromServer";
inline constexpr std::string_view kGmSetupMultiplayerGame = "SetupMultiplayerGame";
// Menu manager (DfManager), by name.
inline constexpr std::string_view kDfTeamFromGlobalRooms = "TeamFromGlobalRooms";
inline constexpr std::string_view kDfJoinTeam = "JoinTeam";
inline constexpr std::string_view kDfAddRoomToListLocal = "AddRoomToListLocal";
// Other receivers.
inline constexpr std::string_view kBombPoolSetBombOn = "SetBombOn";       // BombPool (text, text)
inline constexpr std::string_view kRadarRemoveMonster = "RemoveMonster";  // RadarZui (text)
inline constexpr std::string_view kGunDefaultStats = "DefaultStats";      // GunDefinition

// Delayed calls and routines started by name.
inline constexpr std::string_view kGetMyIp = "GetMyIp";
inline constexpr std::string_view kSetUpMasterServer = "SetUpMasterServer";
inline constexpr std::string_view kCreateGlobalRoomCoopAfterDelay = "CreateGlobalRoomCoopAfterDelay";
inline constexpr std::string_view kAutoUpdateList = "AutoUpdateList";
inline constexpr std::string_view kAutoUpdateListLocal = "AutoUpdateListLocal";
inline constexpr std::string_view kSetupMultiplayerGameRoutine = "SetupMultiplayerGame";

// Tags and object names.
inline constexpr std::string_view kServerCoreTag = "ServerCore";
inline constexpr std::string_view kManagerTag = "manager";

// A player name has at most this many characters on every machine (what a name field takes and a
// score panel's name column shows); the hosting machine cuts longer ones before relaying them.
inline constexpr std::size_t kMaxPlayerNameLength = 40;

}  // namespace NetNames

// How far from its centre a map of this game reaches, with room to spare (the largest is a few
// hundred units across): a pose or a pick-up further out is on no map.
inline constexpr float kMapReach = 2000.0f;
bool WithinMapReach(const Vector3& point);

// Who may send a message; the host checks it before running or relaying a client's call.
enum class Sender : std::uint8_t {
    Anyone,
    HostOnly,       // only the hosting machine sends it
    PlayerArg,      // argument `argument` is the sender's own network player (or its number)
    OwnsView,       // the sender owns the target view
    OwnsViewArg,    // the sender owns the view named by argument `argument`
    PlayerAndView,  // PlayerArg on argument 0 and OwnsViewArg on argument 1
    // The sender owns the target view or the view named by argument `argument` (a hit: the
    // victim's owner or the attacker's announces it).
    OwnsViewOrViewArg,
    NeverSent,  // declared for receiving only; nothing in the game sends it
};

struct MessageSpec {
    std::string_view name;
    std::string_view owner;  // the component class that handles it
    std::vector<ValueKind> args;
    net::SendMode mode;
    Sender sender = Sender::Anyone;
    int argument = -1;
    // A text argument the hosting machine cuts to `textLimit` characters before relaying it.
    int textArgument = -1;
    std::size_t textLimit = 0;
};

// The whole message set, in the order of the classes above.
std::span<const MessageSpec> MessageSet();
// The entries of one name (a name may be handled by several classes, e.g. the creature states).
std::vector<const MessageSpec*> FindMessages(std::string_view name);
// The network layer's sender rules and modes of the whole set. Declares them once per process
// (again after RemoteRules::Clear); every component that sends or handles these calls it at creation.
void DeclareMessageRules();
// Sender rules as the network layer takes them.
std::vector<RemoteRule> RulesOf(const MessageSpec& spec);

}  // namespace grell
