#include "net/message_set.h"

#include <algorithm>
#include <cmath>

#include "net/match_relays.h"

namespace grell {
namespace {

using K = ValueKind;
using M = net::SendMode;
constexpr K I = K::Int;
constexpr K F = K::Float;
constexpr K B = K::Bool;
constexpr K S = K::Text;
constexpr K P = K::NetworkPlayer;
constexpr K V = K::NetworkViewId;

const std::vector<MessageSpec>& Table() {
    namespace N = NetNames;
    static const std::vector<MessageSpec> table = {
        // CharConnector
        {N::kAskForMyWeapon, "CharConnector", {V}, M::Host},
        {N::kYourWeaponIs, "CharConnector", {V, I}, M::Others, Sender::HostOnly},
        {N::kAskOwnerForMyWeapon, "CharConnector", {V}, M::Others, Sender::HostOnly},
        // The third value is the owner's network player number.
        {N::kChangeWeaponOnRoomLevel, "CharConnector", {I, I, I}, M::Others, Sender::OwnsView},
        {N::kNetworkShoot, "CharConnector", {}, M::Others, Sender::OwnsView},
        {N::kTeslaFollow, "CharConnector", {}, M::Others, Sender::OwnsView},
        {N::kLightningFollow, "CharConnector", {}, M::Others, Sender::OwnsView},
        {N::kReceiveExplosionHit, "CharConnector", {S, S, F, F, F}, M::Others, Sender::OwnsView},
        // HealthAndDamage
        {N::kGiveMeMyHealthForJoinServer, "HealthAndDamage", {P}, M::Host, Sender::PlayerArg, 0},
        {N::kGiveMeMyHealthForJoin, "HealthAndDamage", {P, I, I}, M::Others, Sender::HostOnly},
        {N::kGiveMeMyDamagersForJoin, "HealthAndDamage", {P, S}, M::Others, Sender::HostOnly},
        // A hit is announced by the machine that dealt it: the attacker's, or the victim's own.
        {N::kUpdateMyCurrentAttackerEverywhere,
         "HealthAndDamage",
         {S, I, I, S, S, S, I, B},
         M::All,
         Sender::OwnsViewOrViewArg,
         3},
        {N::kUpdateAssists, "HealthAndDamage", {S, S}, M::All},
        // Others when set to full by the owner, all from the hit handler.
        {N::kUpdateMyHealthRecordEverywhere, "HealthAndDamage", {I}, M::All, Sender::OwnsView},
        {N::kUpdateMyTeamEverywhere, "HealthAndDamage", {I}, M::All, Sender::OwnsView},
        // Any machine where the character died; the handler refuses a place off the map.
        {N::kSpawnSupplementNetwork, "HealthAndDamage", {S, I, F, F}, M::Others},
        // MovementUpdate
        {N::kUpdateMovement, "MovementUpdate", {K::Vector3, K::Quaternion}, M::Others, Sender::OwnsView},
        // PlayerDatabase
        {N::kAddPlayerToList,
         "PlayerDatabase",
         {P, S, I, I, I, B, S},
         M::All,
         Sender::PlayerArg,
         0,
         1,
         N::kMaxPlayerNameLength},
        {N::kAddAIPlayerToList, "PlayerDatabase", {P, V, S, I, I, B, I, B, B, S}, M::All, Sender::HostOnly},
        {N::kUpdatePlayerOverNet, "PlayerDatabase", {I, S}, M::All, Sender::PlayerAndView},
        {N::kEditPlayerListWithNameAndSkin,
         "PlayerDatabase",
         {S, S, I, I, B},
         M::All,
         Sender::OwnsViewArg,
         0,
         1,
         N::kMaxPlayerNameLength},
        {N::kChangeTeamMember, "PlayerDatabase", {I, I}, M::All, Sender::PlayerArg, 0},
        {N::kChangeBotTeamMember, "PlayerDatabase", {S, I}, M::All, Sender::HostOnly},
        {N::kRemovePlayerFromList, "PlayerDatabase", {P}, M::All, Sender::HostOnly},
        {N::kRemoveAIPlayerFromList, "PlayerDatabase", {S}, M::All, Sender::HostOnly},
        {N::kResetKills, "PlayerDatabase", {}, M::All, Sender::HostOnly},
        {N::kAskServerForData, "PlayerDatabase", {P}, M::Host, Sender::PlayerArg, 0},
        {N::kReturnDataToPlayer, "PlayerDatabase", {P, S, I}, M::Others, Sender::HostOnly},
        // ServerControl
        {N::kServerTime, "ServerControl", {}, M::Host},
        {N::kServerTimeHunter, "ServerControl", {}, M::Host},
        {N::kReturnedTimeFromServer, "ServerControl", {F}, M::Others, Sender::HostOnly},
        {N::kReturnedTimeToHunterFromServer, "ServerControl", {S}, M::Others, Sender::HostOnly},
        {N::kStopGameOverNetwork, "ServerControl", {}, M::Others, Sender::HostOnly},
        {N::kRestartDMGameOverNetwork, "ServerControl", {}, M::Others, Sender::HostOnly},
        {N::kSendMessageToOthers, "ServerControl", {S}, M::Others, Sender::Anyone, -1, 0, MatchRelays::kMaxChatLength},
        // A client's pick-up to the host, which sends its decision to the others.
        {N::kGMLootTestFunction, "ServerControl", {S, S}, M::Host, Sender::OwnsViewArg, 0},
        {N::kCallAssasinSpecialToOthersNetwork, "ServerControl", {S, B}, M::All, Sender::OwnsViewArg, 0},
        {N::kSetBombOnNetwork, "ServerControl", {S, S}, M::Others, Sender::OwnsViewArg, 1},
        {N::kGiveMeAllSupplements, "ServerControl", {}, M::Host},
        {N::kSendActiveSupplementToOthers, "ServerControl", {S}, M::Others, Sender::HostOnly},
        {N::kTurnOffSupplementOverNetwork, "ServerControl", {I}, M::Others},
        // CommunicationWindow
        {N::kSendMessageToEveryone, "CommunicationWindow", {S, S}, M::All, Sender::NeverSent},
        {N::kTellEveryonePlayerJoined, "CommunicationWindow", {S}, M::All, Sender::NeverSent},
        // Creatures: only the owner changes and sends the state; a copy forwards a defend request
        // to the owner (the hosting machine). Hits are dealt on the attacker's machine, so the
        // attacker a client names is one of its own characters.
        {N::kSetStateOverTheNetwork, "Raptor", {I}, M::Others, Sender::OwnsView},
        {N::kSetStateOverTheNetwork, "Rex", {I}, M::Others, Sender::OwnsView},
        {N::kSetStateOverTheNetwork, "Triceratops", {I}, M::Others, Sender::OwnsView},
        {N::kSetStateOverTheNetwork, "Deer", {I}, M::Others, Sender::OwnsView},
        {N::kSetStateOverTheNetwork, "Guard", {I}, M::Others, Sender::OwnsView},
        {N::kSetStateOverNetwork, "Bear", {I}, M::Others, Sender::OwnsView},
        {N::kDeffendOnOwner, "Creature", {S}, M::Host, Sender::OwnsViewArg, 0},
        // RaidLoot
        // The host's release of a carried loot; joiners get the loot in play from the join state.
        {N::kUpdateEverywhere, "RaidLoot", {B, S}, M::All, Sender::HostOnly},
        {N::kUpdateEverywhereWithoutPlayer, "RaidLoot", {B}, M::All, Sender::NeverSent},
        // Map objects
        // The host decides the elevators' trips; a joiner is told the current one when it joins.
        {N::kStartUpOthers, "Elevate", {}, M::Others, Sender::HostOnly},
        {N::kStartDownOthers, "Elevate", {}, M::Others, Sender::HostOnly},
        // Indices are checked by the handlers; the host brings blown barrels back.
        {N::kBlowBarrel, "FuelBarrelRPC", {I}, M::All},
        {N::kSetBarrelInactive, "FuelBarrelRPC", {I}, M::All, Sender::HostOnly},
        {N::kSetBarrelActive, "FuelBarrelRPC", {I}, M::All, Sender::HostOnly},
        {N::kRandomTimeExpBarrel, "FuelBarrelRPC", {I, F}, M::All, Sender::HostOnly},
        {N::kGetTimerOnServer, "GejzirRPC", {}, M::Host},
        {N::kReturnTimeToClient, "GejzirRPC", {I, F}, M::Others, Sender::HostOnly},
    };
    return table;
}

}  // namespace

std::span<const MessageSpec> MessageSet() {
    return Table();
}

std::vector<const MessageSpec*> FindMessages(std::string_view name) {
    std::vector<const MessageSpec*> out;
    for (const MessageSpec& spec : Table())
        if (spec.name == name) out.push_back(&spec);
    return out;
}

std::vector<RemoteRule> RulesOf(const MessageSpec& spec) {
    std::vector<RemoteRule> rules;
    switch (spec.sender) {
        case Sender::Anyone:
        case Sender::NeverSent: break;
        case Sender::HostOnly: rules = {{spec.name, SenderCheck::HostOnly}}; break;
        case Sender::PlayerArg: rules = {{spec.name, SenderCheck::PlayerArgument, spec.argument}}; break;
        case Sender::OwnsView: rules = {{spec.name, SenderCheck::OwnsView}}; break;
        case Sender::OwnsViewArg: rules = {{spec.name, SenderCheck::OwnsViewArgument, spec.argument}}; break;
        case Sender::PlayerAndView:
            rules = {{spec.name, SenderCheck::PlayerArgument, 0}, {spec.name, SenderCheck::OwnsViewArgument, 1}};
            break;
        case Sender::OwnsViewOrViewArg:
            rules = {{spec.name, SenderCheck::OwnsViewOrViewArgument, spec.argument}};
            break;
    }
    if (spec.textArgument >= 0) rules.push_back({spec.name, SenderCheck::TextLimit, spec.textArgument, spec.textLimit});
    return rules;
}

bool WithinMapReach(const Vector3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
           std::fabs(point.x) <= kMapReach && std::fabs(point.y) <= kMapReach && std::fabs(point.z) <= kMapReach;
}

void DeclareMessageRules() {
    // The rules are process-wide; a sentinel message tells whether they are in place.
    if (!RemoteRules::For(NetNames::kResetKills).empty()) return;
    std::vector<RemoteRule> rules;
    std::vector<RemoteMode> modes;
    std::vector<std::string_view> done;
    for (const MessageSpec& spec : Table()) {
        // A name handled by several classes has one set of rules.
        if (std::find(done.begin(), done.end(), spec.name) != done.end()) continue;
        done.push_back(spec.name);
        for (const RemoteRule& rule : RulesOf(spec)) rules.push_back(rule);
        modes.push_back({spec.name, spec.mode});
    }
    RemoteRules::Declare(rules);
    RemoteRules::DeclareModes(modes);
}

namespace {
// At start-up, before any engine exists.
[[maybe_unused]] const bool kDeclared = (DeclareMessageRules(), true);
}  // namespace

}  // namespace grell
