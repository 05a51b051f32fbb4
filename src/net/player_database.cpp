/*
 * Keeps the match roster as two lists, PlayerList for live records and monsterList for destroyed
 * ones, and carries changes between machines by remote calls. The announcing half sends a call
 * through the object's NetworkView. The receiving half edits the lists and then tells the match
 * manager, so that panels and trophy buttons follow the data. A human's record is first known by
 * player number and gets its view id later through UpdatePlayer; operations keyed by view id find
 * it only from then on. A joiner asks the host for the roster, merges the slices it gets back and
 * settles the names again. MakeNamesUnique follows every step that adds or renames a record.
 */
#include "net/player_database.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/character.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "net/join_snapshot.h"
#include "net/message_set.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/settings.h"
#include "platform/net/network.h"
#include "platform/ui/ui_graphics.h"
#include "world/creature.h"

namespace grell {
namespace {

constexpr std::string_view kLogTag = "roster";

// A record without a view id matches nothing here, not even an empty id, because the optional is
// tested before it is read.
bool SameView(const PlayerDataClass& r, std::string_view id) {
    return r.networkViewID && *r.networkViewID == id;
}

// An empty text counts as no view, so callers may dereference networkViewID once this returns
// true.
bool HasView(const PlayerDataClass& r) {
    return r.networkViewID && !r.networkViewID->empty();
}

// Decimal view id text as a number for ordering; records without one sort last.
std::uint64_t ViewOrder(const PlayerDataClass& r) {
    // Three tiers keep the order total: parsed ids by value, then ids that are negative or no
    // number (UINT64_MAX - 1), then records with no id (UINT64_MAX).
    if (!HasView(r)) return UINT64_MAX;
    auto n = TryParseInt64(*r.networkViewID);
    return n && *n >= 0 ? static_cast<std::uint64_t>(*n) : UINT64_MAX - 1;
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. MakeNamesUnique refuses these names to humans and bots alike, which keeps a kill by a
// hazard distinguishable from a kill by a player.
const std::vector<std::string>& PlayerDatabase::ReservedNames() {
    // The hazards' kill names, in their order, and the barrel's.
    static const std::vector<std::string> names = {"Ghost",  "Fire",        "Fence",  "Geyser",     "Gas",
                                                   "Cactus", "Electricity", "Icicle", "Toxic",      "Lava",
                                                   "Fart",   "Earth",       "Water",  "Fuel Barrel"};
    return names;
}

bool PlayerDatabase::IsReservedName(std::string_view name) {
    const std::string_view trimmed = Trim(name);
    // A blank name counts as reserved, which makes MakeNamesUnique replace it. Trimming and
    // ignoring case also catch variants such as " lava ".
    if (trimmed.empty()) return true;
    for (const std::string& reserved : ReservedNames())
        if (EqualsIgnoreCase(trimmed, reserved)) return true;
    return false;
}

void PlayerDatabase::Awake() {
    DeclareMessageRules();
}

// Looked up on each use, and null when the object has no NetworkView. The announcing operations
// then send nothing, and RemoveBot falls back to a local removal.
NetworkView* PlayerDatabase::View() const {
    return gameObject().GetComponent<NetworkView>();
}

int PlayerDatabase::MyPlayer() const {
    return Network::Of(engine()).player().index;
}

GameManager* PlayerDatabase::Manager() {
    // The cached reference answers while it resolves; otherwise the scene is searched by tag and
    // the result cached. The return value can still be null, so callers must test it.
    if (GameManager* known = gManager.Get()) return known;
    if (GameObject* tagged = engine().scene().FindWithTag(NetNames::kManagerTag))
        gManager = tagged->GetComponent<GameManager>();
    return gManager.Get();
}

void PlayerDatabase::CallManager(std::string_view method, const Args& args) {
    // Messages can arrive before the match manager exists; they then only change the roster. The
    // call goes to the manager's object, so a component beside it may answer too.
    if (GameManager* manager = Manager())
        manager->gameObject().SendMessage(method, args, SendOptions::DontRequireReceiver);
}

void PlayerDatabase::RefreshPanels() {
    // Deathmatch has its own panel message; every other mode rebuilds the team lists.
    CallManager(Constants::DEATHMACH.Of(engine()) ? NetNames::kGmSetDMPanel : NetNames::kGmSetTeamMembers);
}

// Pushes the record's team onto the character in the scene. It quietly does nothing when the
// record has no view id, the id does not parse or no such view exists here, so it can be called
// after any roster change, whichever of the record and the character came first.
void PlayerDatabase::TeamToCharacter(const PlayerDataClass& record) {
    if (!HasView(record)) return;
    const std::optional<NetworkViewId> id = ParseNetworkViewId(*record.networkViewID);
    NetworkView* view = id ? Network::Of(engine()).FindView(*id) : nullptr;
    if (!view) return;
    // A character not set up yet takes the record's team at its set-up.
    auto* health = view->gameObject().GetComponent<HealthAndDamage>();
    if (health && health->connector) health->TakeTeam(record.playerTeam);
}

// --- announcing ---------------------------------------------------------------------------------

void PlayerDatabase::InitializeMeAsServer(GameManager* gameMan) {
    // Set before the first CallManager, which then reaches this manager without a search by tag.
    gManager = gameMan;
    CallManager(NetNames::kGmStartMyTDMTimer);
    playerName = Prefs::GetString("playerName");
    skinId = Prefs::GetInt("AvatarSkin");
    myRank = rankTitle ? rankTitle() : std::string();
    int characterId = 0;
    bool isCharacter = true;
    CharacterPtr character;
    if (auto asset = LoadCharactersAsset(engine().resources())) {
        // With MORE_CHARACTERS on, the stored skin number is looked up as a character id.
        // Otherwise the choice is fixed to the fifth entry, index 4, which is why the list must
        // hold more than four.
        if (Constants::MORE_CHARACTERS.Of(engine())) {
            character = asset->GetCharDataById(skinId);
        } else if (asset->allCharacters.size() > 4) {
            character = asset->allCharacters[4];
        }
    }
    if (character) {
        characterId = character->id;
        isCharacter = character->isCharacter;
    } else {
        // The announcement below still goes out, with character id 0 and isCharacter true, so the
        // host gets its roster entry even without character data.
        Log::Error(fmt::format("Roster: no character for skin {}", skinId), kLogTag);
    }
    if (NetworkView* view = View())
        view->RPC(NetNames::kAddPlayerToList, net::SendMode::All,
                  {NetworkPlayer{MyPlayer()}, playerName, Constants::TEAM_PLAYER.Of(engine()), skinId, characterId,
                   isCharacter, myRank});
}

void PlayerDatabase::TellServerIJoined(GameManager* gamMen, const std::string& myName, int myTeam, int mySkin,
                                       int idCharacter, bool isCharacter, const std::string& myrank) {
    gManager = gamMen;
    if (GameManager* manager = gManager.Get(); manager && manager->lblTime)
        manager->lblTime->gameObject().SetActive(true);
    // The request for the host's roster is sent before this player's own announcement. The answer
    // comes later through ReturnDataToPlayer, so nothing below may count on the roster being
    // filled.
    SetAllData();
    if (NetworkView* view = View())
        view->RPC(NetNames::kAddPlayerToList, net::SendMode::All,
                  {NetworkPlayer{MyPlayer()}, myName, myTeam, mySkin, idCharacter, isCharacter, myrank});
    CallManager(NetNames::kGmSetTeamMembers);
}

void PlayerDatabase::SetAllData() {
    // Addressed to the host alone, with this machine's player number so that the host knows whom
    // to answer.
    if (NetworkView* view = View())
        view->RPC(NetNames::kAskServerForData, net::SendMode::Host, {NetworkPlayer{MyPlayer()}});
}

// Second half of a human's registration: AddPlayerToList made a record without a view id, and this
// call supplies the id of the spawned character. Until it has been received, lookups by view id
// miss the player.
void PlayerDatabase::UpdatePlayer() {
    if (NetworkView* view = View())
        view->RPC(NetNames::kUpdatePlayerOverNet, net::SendMode::All, {MyPlayer(), Helpers::NetViewID()});
}

void PlayerDatabase::AIPlayer(GameManager* gammanager, GameObject* playerGO, const std::string& myName, int myTeam,
                              int skin, bool aiOrNot, int idChar, bool isChar, bool isMonster,
                              const std::string& playerRank) {
    // A null manager leaves the known one in place, so a caller without one can still announce.
    if (gammanager) gManager = gammanager;
    NetworkView* character = playerGO ? playerGO->GetComponent<NetworkView>() : nullptr;
    // The character's view id is the key of a bot's record; without it the record could be neither
    // found nor removed later, so nothing is sent.
    if (!character) {
        Log::Error("Roster: a bot or creature without a network view is not announced", kLogTag);
        return;
    }
    // Two views take part: the roster's own carries the call, and the character's is only named in
    // the arguments.
    if (NetworkView* view = View())
        view->RPC(NetNames::kAddAIPlayerToList, net::SendMode::All,
                  {NetworkPlayer{MyPlayer()}, character->viewID(), myName, myTeam, skin, aiOrNot, idChar, isChar,
                   isMonster, playerRank});
}

void PlayerDatabase::SetNameAndSkin(NetworkViewId netViewId, const std::string& name, int skin, int characterID,
                                    bool isCharacter) {
    if (NetworkView* view = View())
        view->RPC(NetNames::kEditPlayerListWithNameAndSkin, net::SendMode::All,
                  {ToString(netViewId), name, skin, characterID, isCharacter});
}

void PlayerDatabase::ChangeTeam(int netPlayer, int atim) {
    if (NetworkView* view = View()) view->RPC(NetNames::kChangeTeamMember, net::SendMode::All, {netPlayer, atim});
}

void PlayerDatabase::ChangeBotTeam(const std::string& botViewId, int team) {
    if (NetworkView* view = View()) view->RPC(NetNames::kChangeBotTeamMember, net::SendMode::All, {botViewId, team});
}

void PlayerDatabase::ResetAllKills() {
    if (NetworkView* view = View()) view->RPC(NetNames::kResetKills, net::SendMode::All);
}

void PlayerDatabase::OnPlayerLeft(NetworkPlayer player) {
    // Only the host announces the departure; otherwise each remaining machine would send the same
    // removal to all the others.
    if (!Network::Of(engine()).isHost()) return;
    // The result is not needed here; the call fills gManager ahead of the removal messages.
    Manager();
    if (NetworkView* view = View()) view->RPC(NetNames::kRemovePlayerFromList, net::SendMode::All, {player});
}

// --- remote procedures --------------------------------------------------------------------------

void PlayerDatabase::AddPlayerToList(NetworkPlayer nPlayer, const std::string& myName, int myTeam, int mySkin,
                                     int idChar, bool isChar, const std::string& rank) {
    // One human record per player number, so a repeated announcement changes nothing. AI records
    // are skipped because the host's bots carry the host's number and would otherwise block the
    // host's own entry.
    for (const PlayerDataClass& r : PlayerList)
        if (!r.isAI && r.networkPlayer == nPlayer.index) return;
    PlayerDataClass record;
    record.networkPlayer = nPlayer.index;
    record.playerName = CutText(myName, NetNames::kMaxPlayerNameLength);
    record.playerTeam = myTeam;
    record.skinID = mySkin;
    record.idCharacter = idChar;
    record.isCharacter = isChar;
    record.playerRank = rank;
    PlayerList.push_back(std::move(record));
    // Names are settled before the manager hears of the player, so whatever it reads from the
    // roster is already the final name.
    MakeNamesUnique();
    CallManager(NetNames::kGmServerAllowedJoin, {nPlayer});
    RefreshPanels();
}

void PlayerDatabase::AddAIPlayerToList(NetworkPlayer nPlayer, NetworkViewId networkViewID, const std::string& myName,
                                       int myTeam, int mySkin, bool aiOrNot, int idChar, bool isChar, bool isMonster,
                                       const std::string& playerRank) {
    const std::string id = ToString(networkViewID);
    // Bots are told apart by view id, not by player number, since many of them share their owner's
    // number.
    for (const PlayerDataClass& r : PlayerList)
        if (SameView(r, id)) return;
    PlayerDataClass record;
    record.networkPlayer = nPlayer.index;
    record.playerName = CutText(myName, NetNames::kMaxPlayerNameLength);
    record.playerTeam = myTeam;
    record.networkViewID = id;
    record.skinID = mySkin;
    record.isAI = aiOrNot;
    record.idCharacter = idChar;
    record.isCharacter = isChar;
    record.playerRank = playerRank;
    PlayerList.push_back(std::move(record));
    MakeNamesUnique();
    // back() is still the new record, because MakeNamesUnique sorts pointers and never reorders
    // the list itself.
    TeamToCharacter(PlayerList.back());
    CallManager(NetNames::kGmServerAllowedJoin, {nPlayer});
    // Unlike a human, a bot arrives with its view id already known, so its arrival is reported at
    // once instead of waiting for UpdatePlayerOverNet.
    CallManager(NetNames::kGmPlayerArrived, {id});
    RefreshPanels();
    if (isMonster) CallManager(NetNames::kGmMakeTrophyInfoButtons, {idChar});
}

void PlayerDatabase::UpdatePlayerOverNet(int netPlayer, const std::string& netviewID) {
    if (netviewID.empty()) return;
    int given = 0;
    for (PlayerDataClass& r : PlayerList) {
        // Only records still waiting for an id are filled. A repeated call finds none, leaves the
        // known id alone and reports no second arrival; the host's bots already have ids and are
        // passed over too.
        if (r.networkPlayer != netPlayer || HasView(r)) continue;
        r.networkViewID = netviewID;
        TeamToCharacter(r);
        ++given;
    }
    // Arrivals are counted in the loop and reported after it, so a receiver that changes the
    // roster cannot disturb the iteration.
    for (int i = 0; i < given; ++i) CallManager(NetNames::kGmPlayerArrived, {netviewID});
}

void PlayerDatabase::EditPlayerListWithNameAndSkin(const std::string& nPlayerViewId, const std::string& pName,
                                                   int skinID, int characterID, bool isCharacter) {
    bool changed = false;
    for (PlayerDataClass& r : PlayerList) {
        // Matching is by view id, so a human can be edited only after UpdatePlayerOverNet has
        // given the record one.
        if (!SameView(r, nPlayerViewId)) continue;
        // The unique-name rule below gives it back its suffix if it needs one.
        r.playerName = CutText(pName, NetNames::kMaxPlayerNameLength);
        r.skinID = skinID;
        r.idCharacter = characterID;
        r.isCharacter = isCharacter;
        changed = true;
    }
    if (changed) MakeNamesUnique();
}

void PlayerDatabase::ChangeTeamMember(int whatPlayer, int pTeam) {
    // The host's bots and creatures carry the host's number; only humans change team.
    for (PlayerDataClass& r : PlayerList) {
        if (r.networkPlayer != whatPlayer || r.isAI) continue;
        r.playerTeam = pTeam;
        TeamToCharacter(r);
    }
    // Sent even when no record matched, unlike in ChangeBotTeamMember, which reports only a real
    // change.
    CallManager(NetNames::kGmSetTeamMembers);
}

void PlayerDatabase::ChangeBotTeamMember(const std::string& botViewId, int pTeam) {
    bool changed = false;
    for (PlayerDataClass& r : PlayerList) {
        // The isAI test keeps this call from moving a human whose view id is passed in.
        if (!r.isAI || !SameView(r, botViewId)) continue;
        r.playerTeam = pTeam;
        TeamToCharacter(r);
        changed = true;
    }
    if (changed) CallManager(NetNames::kGmSetTeamMembers);
}

void PlayerDatabase::RemovePlayerFromList(NetworkPlayer nPlayer) {
    for (auto it = PlayerList.begin(); it != PlayerList.end();) {
        // Every record with this number goes, so the bots and creatures a player owned leave
        // together with the player. They are erased outright and not moved to monsterList.
        if (it->networkPlayer != nPlayer.index) {
            ++it;
            continue;
        }
        it = PlayerList.erase(it);
        // Sent once per erased record while the iterator is still in use, so a receiver of this
        // message must not add or remove entries in PlayerList.
        CallManager(NetNames::kGmSetTeamMembers);
    }
}

void PlayerDatabase::RemoveBot(const std::string& botViewId) {
    if (!Network::Of(engine()).isHost()) return;
    if (NetworkView* view = View()) {
        // The host removes the bot through the same remote procedure as the others, since the call
        // goes to all. The local path below serves only an object without a network view.
        view->RPC(NetNames::kRemoveAIPlayerFromList, net::SendMode::All, {botViewId});
    } else {
        DeleteCharacter(botViewId);
    }
}

void PlayerDatabase::RemoveAIPlayerFromList(const std::string& botViewId) {
    bool bot = false;
    // Requires a live AI record with this id. A human's id is therefore ignored, and so is a
    // repeated call, because the first one has moved the record to monsterList.
    for (const PlayerDataClass& r : PlayerList) bot = bot || (r.isAI && SameView(r, botViewId));
    if (!bot) return;
    DeleteCharacter(botViewId);
    RefreshPanels();
}

int PlayerDatabase::JoinedPlayers(std::optional<NetworkPlayer> leaving) const {
    int players = 0;
    for (const PlayerDataClass& r : PlayerList)
        if (!r.isAI && r.networkPlayer != 0 && (!leaving || r.networkPlayer != leaving->index)) ++players;
    return players;
}

void PlayerDatabase::ResetKills() {
    // Clears kills and deaths of the live records only; score, assists and the records in
    // monsterList keep their values.
    for (PlayerDataClass& r : PlayerList) {
        r.SetPlayerKills(0);
        r.SetPlayerDead(0);
    }
}

void PlayerDatabase::AskServerForData(NetworkPlayer netPlayer) {
    // Only the host answers.
    if (!Network::Of(engine()).isHost()) return;
    NetworkView* view = View();
    if (!view) return;
    // Each creature's current state rides along, so the joiner's copy shows it at once.
    auto stateOf = [&](const PlayerDataClass& r) -> std::optional<int> {
        return r.networkViewID ? Creature::StateForSnapshot(engine(), *r.networkViewID) : std::nullopt;
    };
    // To the asker alone (the first argument still names it for the receiver's own check).
    Network& net = Network::Of(engine());
    // Both lists are written, so the joiner also learns which creatures are already destroyed. The
    // text is cut into slices, each sent with its part number for the receiver to put together
    // again.
    for (auto& [slice, part] : JoinSnapshot::Slice(JoinSnapshot::Write(PlayerList, monsterList, stateOf)))
        net.RpcTo(netPlayer, view->viewID(), NetNames::kReturnDataToPlayer, {netPlayer, slice, part});
}

void PlayerDatabase::ReturnDataToPlayer(NetworkPlayer netPlayer, const std::string& serializedData, int part) {
    // A slice addressed to another player must not enter this machine's buffer, where it would mix
    // with its own.
    if (netPlayer.index != MyPlayer()) return;
    Log::Error(fmt::format("part {}", part), kLogTag);
    std::optional<std::string> whole = jsonSplited.Add(serializedData, part);
    // Without a whole text there is nothing to read yet, so the roster stays untouched until the
    // slices are complete.
    if (!whole) {
        if (part == 0) Log::Error("Receiving data proble. the snapshot is larger than the roster takes", kLogTag);
        return;
    }
    // Each record is merged as it is read rather than gathered first, so the callback must cope
    // with records the roster already holds; SetDataLocaly does so by updating them in place.
    const std::string error = JoinSnapshot::Read(*whole, [&](const JoinSnapshot::Record& r) {
        SetDataLocaly(r.networkPlayer, r.networkViewID, r.playerName, r.playerKills, r.playerDead, r.playerTeam,
                      r.skinID, r.playerScore, r.isAI, r.idCharacter, r.isCharacter, r.isDestroyed, r.playerRank,
                      r.playerAssists);
        // State is applied only to live creatures with a view id; characters and destroyed records
        // have none to show.
        if (r.creatureState && r.networkViewID && !r.isCharacter && !r.isDestroyed)
            Creature::ReceiveSnapshotState(engine(), *r.networkViewID, *r.creatureState);
    });
    // Runs before the error test, so that any records merged before a reading error also end up
    // with distinct names.
    MakeNamesUnique();
    if (!error.empty()) {
        Log::Error("Receiving data proble. " + error, kLogTag);
        return;
    }
    // Reached only after an error-free read; the manager is not told of a roster that came in
    // broken.
    CallManager(NetNames::kGmDataReceivedFromServerOnJoin);
}

void PlayerDatabase::SetDataLocaly(int netplayerData, const std::optional<std::string>& networkViewIDData,
                                   const std::string& playerNameData, int playerKillsData, int playerDeadData,
                                   int playerTeamData, int skinIDData, int playerScoreData, bool isAIData,
                                   int idCharacter, bool isCharacter, bool isDestroyed, const std::string& rank,
                                   std::optional<int> assists) {
    // The destroyed flag picks the list, and the search below stays within it. A destroyed record
    // is thus never matched against a live one.
    std::vector<PlayerDataClass>& list = isDestroyed ? monsterList : PlayerList;
    // An empty id is no id; records without one are told apart by their player number.
    std::optional<std::string> id = networkViewIDData;
    if (id && id->empty()) id.reset();
    PlayerDataClass* found = nullptr;
    for (PlayerDataClass& r : list) {
        // With an id, only the id decides. Without one, the match is a human of the same number
        // who has no view yet: a record for player 3 without an id updates the waiting entry of
        // player 3, but never a bot owned by player 3.
        const bool match = id ? SameView(r, *id) : (!HasView(r) && !r.isAI && r.networkPlayer == netplayerData);
        if (match) {
            found = &r;
            break;
        }
    }
    if (!found) {
        // Growing the vector may move its elements, so the pointer is taken from back()
        // afterwards, and no older pointer into this list may be used past this point.
        list.emplace_back();
        found = &list.back();
    }
    PlayerDataClass& r = *found;
    r.networkPlayer = netplayerData;
    r.networkViewID = id;
    r.playerName = playerNameData;
    r.SetPlayerKills(playerKillsData);
    r.SetPlayerDead(playerDeadData);
    r.playerTeam = playerTeamData;
    r.skinID = skinIDData;
    r.isAI = isAIData;
    r.playerScore = playerScoreData;
    r.isCharacter = isCharacter;
    r.isDestroyed = isDestroyed;
    r.idCharacter = idCharacter;
    r.playerRank = rank;
    // Assists are optional in the data; when absent, an existing record keeps its count.
    if (assists) r.SetPlayerAssists(*assists);
    TeamToCharacter(r);
    if (!isCharacter) CallManager(NetNames::kGmMakeTrophyInfoButtons, {idCharacter});
}

// --- unique names -------------------------------------------------------------------------------

void PlayerDatabase::MakeNamesUnique() {
    // Gives every human a name of their own, and every bot a name no human has. The result depends
    // on player numbers and view ids, not on arrival order, so machines with the same records and
    // names reach the same result. Both vectors hold pointers into the two lists, which must not
    // grow or shrink before the end of the method.
    std::vector<PlayerDataClass*> humans;
    std::vector<PlayerDataClass*> others;
    for (auto* list : {&PlayerList, &monsterList})
        for (PlayerDataClass& r : *list) (r.isAI ? others : humans).push_back(&r);
    // The lower player number keeps a contested name. If players 1 and 3 are both "Max", player 1
    // stays "Max" and player 3 becomes "Max 3".
    std::stable_sort(humans.begin(), humans.end(),
                     [](auto* a, auto* b) { return a->networkPlayer < b->networkPlayer; });
    std::stable_sort(others.begin(), others.end(), [](auto* a, auto* b) { return ViewOrder(*a) < ViewOrder(*b); });

    std::set<std::string> taken;  // lower case
    auto take = [&](const std::string& name) { taken.insert(ToLower(Trim(name))); };
    auto isTaken = [&](const std::string& name) { return taken.contains(ToLower(Trim(name))); };
    for (PlayerDataClass* h : humans) {
        std::string name = h->playerName;
        // A blank name is replaced first, so player 4 becomes "Player 4" and not a bare number
        // with a space before it.
        if (Trim(name).empty()) name = fmt::format("Player {}", h->networkPlayer);
        if (IsReservedName(name) || isTaken(name)) {
            // The number alone may not be enough: if another player already goes by "Max 3", an
            // apostrophe is added until the name is free, giving "Max 3'". A name that is already
            // unique passes unchanged, so running this again does not pile up suffixes.
            std::string candidate = fmt::format("{} {}", name, h->networkPlayer);
            while (isTaken(candidate) || IsReservedName(candidate)) candidate += "'";
            name = candidate;
        }
        if (name != h->playerName) {
            Log::Info(fmt::format("Roster: player {} is named \"{}\"", h->networkPlayer, name), kLogTag);
            h->playerName = name;
        }
        take(name);
    }
    std::set<std::string> humanNames = taken;
    for (PlayerDataClass* o : others) {
        std::string name = o->playerName;
        // Bots are compared with human names only, so two bots may share one. A bot called like a
        // human gets its view id as suffix, or its player number when it has no id; a blank name
        // becomes "Bot" plus that suffix.
        if (IsReservedName(name) || humanNames.contains(ToLower(Trim(name)))) {
            name = fmt::format("{} {}", Trim(name).empty() ? std::string("Bot") : name,
                               o->networkViewID.value_or(std::to_string(o->networkPlayer)));
            while (humanNames.contains(ToLower(name)) || IsReservedName(name)) name += "'";
            o->playerName = name;
        }
    }
}

// --- queries ------------------------------------------------------------------------------------

std::vector<PlayerDataClass> PlayerDatabase::GetAllNotMonsters() const {
    // Returns copies, so changes to them do not reach the roster. The GetAll queries below do the
    // same.
    std::vector<PlayerDataClass> out;
    for (const PlayerDataClass& r : PlayerList)
        if (r.isCharacter) out.push_back(r);
    return out;
}

std::vector<PlayerDataClass> PlayerDatabase::GetAllMonsters() const {
    std::vector<PlayerDataClass> out;
    for (const PlayerDataClass& r : PlayerList)
        if (!r.isCharacter) out.push_back(r);
    return out;
}

std::vector<PlayerDataClass> PlayerDatabase::GetAllMonstersForServer() const {
    std::vector<PlayerDataClass> out;
    // Reads the destroyed creatures, whereas GetAllMonsters reads the live ones.
    for (const PlayerDataClass& r : monsterList)
        if (!r.isCharacter) out.push_back(r);
    return out;
}

int PlayerDatabase::GetVinnerTeam() const {
    long red = 0;
    long blue = 0;
    for (const PlayerDataClass& r : PlayerList) {
        if (r.playerTeam == 1) red += r.playerKills();
        if (r.playerTeam == 2) blue += r.playerKills();
    }
    // Blue must be strictly ahead, so a tie goes to team 1: 10 to 10 gives 1, 10 to 11 gives 2.
    return blue > red ? 2 : 1;
}

int PlayerDatabase::GetMyKills() const {
    const int me = MyPlayer();
    for (const PlayerDataClass& r : PlayerList)
        if (r.networkPlayer == me) return r.playerKills();
    return 0;
}

int PlayerDatabase::IncreseMyKills() {
    // Counts on this machine's roster only; no remote call is sent.
    const int me = MyPlayer();
    for (PlayerDataClass& r : PlayerList) {
        if (r.networkPlayer != me) continue;
        r.SetPlayerKills(r.playerKills() + 1);
        Log::Info(fmt::format("{} kills {}", r.playerName, r.playerKills()), kLogTag);
    }
    return 0;
}

PlayerDataClass* PlayerDatabase::GetSkinForSpecifiedPlayer(std::string_view networkViewId) {
    // Casting const away is sound because this overload runs on a non-const object. The pointer
    // leads into PlayerList, so it must not be kept across a change to that list.
    return const_cast<PlayerDataClass*>(std::as_const(*this).GetSkinForSpecifiedPlayer(networkViewId));
}

PlayerDataClass* PlayerDatabase::FindCharacter(std::string_view netViewID) {
    return const_cast<PlayerDataClass*>(std::as_const(*this).FindCharacter(netViewID));
}

const PlayerDataClass* PlayerDatabase::GetSkinForSpecifiedPlayer(std::string_view networkViewId) const {
    for (const PlayerDataClass& r : PlayerList)
        if (SameView(r, networkViewId)) return &r;
    return nullptr;
}

const PlayerDataClass* PlayerDatabase::FindCharacter(std::string_view netViewID) const {
    // Live records come first, and the destroyed ones serve as fallback, so a creature can still
    // be named after it has died. GetSkinForSpecifiedPlayer stops at the live list.
    if (const PlayerDataClass* live = GetSkinForSpecifiedPlayer(netViewID)) return live;
    for (const PlayerDataClass& r : monsterList)
        if (SameView(r, netViewID)) return &r;
    return nullptr;
}

std::vector<std::string> PlayerDatabase::GetAllDiscPlayers(NetworkPlayer player) const {
    std::vector<std::string> out;
    // Collects the view ids of everything under this number, bots included. It must be asked
    // before RemovePlayerFromList erases those records.
    for (const PlayerDataClass& r : PlayerList)
        if (r.networkPlayer == player.index && HasView(r)) out.push_back(*r.networkViewID);
    return out;
}

int PlayerDatabase::GetTeamForPlayer(std::string_view netView) const {
    for (const PlayerDataClass& r : PlayerList)
        if (SameView(r, netView)) return r.playerTeam;
    // 0 stands for an unknown view, so a caller cannot tell it from a record whose team is 0.
    return 0;
}

std::vector<std::string> PlayerDatabase::GetEnemyTeamPlayers(std::string_view netView) const {
    // An unknown view yields team 0, and then every record with a view id and a team other than 0
    // is listed as an enemy.
    const int team = GetTeamForPlayer(netView);
    std::vector<std::string> out;
    for (const PlayerDataClass& r : PlayerList)
        if (r.playerTeam != team && HasView(r)) out.push_back(*r.networkViewID);
    return out;
}

void PlayerDatabase::DeleteCharacter(const std::string& netViewId) {
    // The roster is updated before the scene is told, so whoever answers the call below finds the
    // record already moved.
    RemoveMonsterLocally(netViewId);
    // The radar's mark (only the radar answers this name).
    engine().scene().CallOnAll(NetNames::kRadarRemoveMonster, {netViewId});
}

void PlayerDatabase::RemoveMonsterLocally(const std::string& netViewId) {
    auto it = std::find_if(PlayerList.begin(), PlayerList.end(), [&](auto& r) { return SameView(r, netViewId); });
    if (it == PlayerList.end()) return;
    it->isDestroyed = true;
    // Copied before the erase, which invalidates the iterator. The flag is set first so that the
    // copy carries it.
    PlayerDataClass record = *it;
    // Keeps monsterList free of duplicates for one view id.
    const bool already =
        std::any_of(monsterList.begin(), monsterList.end(), [&](auto& r) { return SameView(r, netViewId); });
    if (!already) {
        PlayerList.erase(it);
        monsterList.push_back(record);
    }
    // Creatures have trophy buttons, characters do not; this undoes the button request made when
    // the creature was added.
    if (!record.isCharacter) CallManager(NetNames::kGmRemoveTrophyInfoButtons, {record.idCharacter});
}

void PlayerDatabase::AddMonsterToList(const PlayerDataClass& record) {
    // Takes the record out of the live list before adding it to the destroyed one, so it does not
    // stand in both. Unlike RemoveMonsterLocally, it compares with the record's own == instead of
    // the view id, and tells no one.
    std::erase_if(PlayerList, [&](auto& r) { return r == record; });
    if (std::find(monsterList.begin(), monsterList.end(), record) == monsterList.end()) monsterList.push_back(record);
}

GRELL_REGISTER(PlayerDatabase, Component) {
    namespace N = NetNames;
    // The names come from the same constants the senders use, so a remote call and its procedure
    // cannot drift apart. Parameter order must match the argument lists built in the announcing
    // methods.
    b.Method(std::string(N::kAddPlayerToList), &PlayerDatabase::AddPlayerToList).Remote();
    b.Method(std::string(N::kAddAIPlayerToList), &PlayerDatabase::AddAIPlayerToList).Remote();
    b.Method(std::string(N::kUpdatePlayerOverNet), &PlayerDatabase::UpdatePlayerOverNet).Remote();
    b.Method(std::string(N::kEditPlayerListWithNameAndSkin), &PlayerDatabase::EditPlayerListWithNameAndSkin).Remote();
    b.Method(std::string(N::kChangeTeamMember), &PlayerDatabase::ChangeTeamMember).Remote();
    b.Method(std::string(N::kChangeBotTeamMember), &PlayerDatabase::ChangeBotTeamMember).Remote();
    b.Method(std::string(N::kRemovePlayerFromList), &PlayerDatabase::RemovePlayerFromList).Remote();
    b.Method(std::string(N::kRemoveAIPlayerFromList), &PlayerDatabase::RemoveAIPlayerFromList).Remote();
    b.Method(std::string(N::kResetKills), &PlayerDatabase::ResetKills).Remote();
    b.Method(std::string(N::kAskServerForData), &PlayerDatabase::AskServerForData).Remote();
    b.Method(std::string(N::kReturnDataToPlayer), &PlayerDatabase::ReturnDataToPlayer).Remote();
    // Bound to the network layer's event name and not marked Remote, as it reacts to a local
    // event; the removal that follows is what travels.
    b.Method(std::string(NetworkEvents::kPlayerLeft), &PlayerDatabase::OnPlayerLeft);
    // The announcing operations, also by name (the spawner calls AIPlayer so).
    b.Method("InitializeMeAsServer", &PlayerDatabase::InitializeMeAsServer);
    b.Method("TellServerIJoined", &PlayerDatabase::TellServerIJoined);
    b.Method("AIPlayer", &PlayerDatabase::AIPlayer);
    b.Method("SetNameAndSkin", &PlayerDatabase::SetNameAndSkin);
    b.Method("UpdatePlayer", &PlayerDatabase::UpdatePlayer);
    b.Method("ResetAllKills", &PlayerDatabase::ResetAllKills);
    b.Method("ChangeTeam", &PlayerDatabase::ChangeTeam);
    b.Method("ChangeBotTeam", &PlayerDatabase::ChangeBotTeam);
    b.Method("DeleteCharacter", &PlayerDatabase::DeleteCharacter);
    b.Method("RemoveMonsterLocally", &PlayerDatabase::RemoveMonsterLocally);
    b.Method("SetAllData", &PlayerDatabase::SetAllData);
}

}  // namespace grell
