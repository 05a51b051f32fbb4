/*
 * Keeps a character's health, team and name in step across machines and turns damage into deaths,
 * kills and assists. A hit enters through JustHited, JustHitedSinglePlayer or a hazard entry,
 * passes through SetHealth and, in a match, is announced; UpdateMyCurrentAttackerEverywhere
 * applies the announcement on the receiving copies and does the roster accounting. RosterLink
 * finds the roster records for this by view id. The attacker's name must be in myAttacker before
 * JustHited or JustHitedSinglePlayer runs, and maxHealth must be set before health. The destroyed
 * and deathCounted_ flags belong to one life and are cleared when health is full again.
 */
#include "combat/health_and_damage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "character/vision_control.h"
#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "net/message_set.h"
#include "net/player_database.h"
#include "platform/base/json.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/net/network.h"
#include "platform/services/render.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "toolkit/orv_tween.h"
#include "world/enemy_generator.h"

namespace grell {

namespace Names = CombatNames;

namespace {

NetworkView* ViewOf(const Component& c) {
    return c.gameObject().GetComponent<NetworkView>();
}

bool Multiplayer() {
    return !Constants::IS_SINGLE_PLAYER;
}

// Callers need not check the mode or the view first: in single-player the call does nothing, and
// an object without a network view logs a warning and sends nothing.
void Send(const Component& c, std::string_view method, net::SendMode mode, const Args& args) {
    if (!Multiplayer()) return;
    NetworkView* view = ViewOf(c);
    if (!view) {
        Log::Warning(fmt::format("{} not sent: {} has no network view", method, c.gameObject().name()), Names::kLogTag);
        return;
    }
    view->RPC(method, mode, args);
}

}  // namespace

bool IsEnvironmentKillName(std::string_view name) {
    return std::find(kEnvironmentKillNames.begin(), kEnvironmentKillNames.end(), name) != kEnvironmentKillNames.end();
}

// The death pass credits nobody when the attacker's text is one of these, so a player carrying
// such a name would never be given a kill.
bool IsReservedPlayerName(std::string_view name) {
    return name.empty() || IsEnvironmentKillName(name);
}

// Numbering starts at 2: with "Ace" and "Ace (2)" taken, another "Ace" becomes "Ace (3)". A
// reserved name is replaced by "Player" first and then numbered the same way. The loop ends
// because the list of taken names is finite.
std::string UniquePlayerName(std::string_view wanted, const std::vector<std::string>& taken) {
    std::string base = IsReservedPlayerName(wanted) ? std::string("Player") : std::string(wanted);
    auto free = [&](const std::string& name) { return std::find(taken.begin(), taken.end(), name) == taken.end(); };
    if (free(base)) return base;
    for (int n = 2;; ++n) {
        std::string candidate = fmt::format("{} ({})", base, n);
        if (free(candidate)) return candidate;
    }
}

MadeUpBotNames& MadeUpBotNames::Current() {
    return EngineLocal<MadeUpBotNames>::Current();
}

RosterLink& RosterLink::Current() {
    RosterLink& link = EngineLocal<RosterLink>::Current();
    // Lists installed by hand stay; otherwise the roster component of "ServerCore" answers.
    if (link.records && !link.database) return link;
    // Starting again from an empty link means that a scene without the roster object or its
    // component gives null records, not pointers kept from an earlier lookup.
    link = RosterLink{};
    if (Engine* engine = Engine::CurrentOrNull()) {
        if (GameObject* core = engine->scene().Find(Names::kServerCore)) {
            if (auto* database = core->GetComponent<PlayerDatabase>()) {
                link.records = &database->PlayerList;
                link.destroyed = &database->monsterList;
                link.database = database;
            }
        }
    }
    return link;
}

// The result points into the roster's own vector, so use it before records are added or erased. A
// record without a view id never matches, and an empty id finds nothing.
PlayerDataClass* RosterLink::Find(std::string_view viewId) const {
    if (!records || viewId.empty()) return nullptr;
    for (auto& record : *records)
        if (record.networkViewID && *record.networkViewID == viewId) return &record;
    return nullptr;
}

void RosterLink::DeleteCharacter(std::string_view viewId) const {
    if (PlayerDatabase* roster = database.Get()) {
        roster->DeleteCharacter(std::string(viewId));
        return;
    }
    if (!records) return;
    auto it = std::find_if(records->begin(), records->end(),
                           [&](const PlayerDataClass& r) { return r.networkViewID && *r.networkViewID == viewId; });
    if (it == records->end()) return;
    // The flag is set before the copy so that the archived record carries it too, and the erase
    // comes last because it invalidates the iterator the copy is read through.
    it->isDestroyed = true;
    if (destroyed) destroyed->push_back(*it);
    records->erase(it);
}

// The host goes through the roster component's own bot removal. Other machines, and lists
// installed by hand, just drop the record.
void RosterLink::RemoveBot(std::string_view viewId) const {
    Engine* engine = Engine::CurrentOrNull();
    PlayerDatabase* roster = database.Get();
    if (roster && engine && Network::Of(*engine).isHost()) {
        roster->RemoveBot(std::string(viewId));
        return;
    }
    DeleteCharacter(viewId);
}

// Without a roster component the records themselves are counted: three bots and two humans with a
// non-zero networkPlayer give 2. No records at all give 0.
int RosterLink::JoinedPlayers() const {
    if (PlayerDatabase* roster = database.Get()) return roster->JoinedPlayers();
    if (!records) return 0;
    return static_cast<int>(std::count_if(records->begin(), records->end(),
                                          [](const PlayerDataClass& r) { return !r.isAI && r.networkPlayer != 0; }));
}

// Delayed calls, routines and network messages find their methods by the names given here, so a
// changed name has to change at its callers too. Methods that are sent to other machines carry
// Remote().
GRELL_REGISTER(HealthAndDamage, Component) {
    b.Field("connector", &HealthAndDamage::connector);
    b.Field("gManager", &HealthAndDamage::gManager);
    b.Field("progressBar", &HealthAndDamage::progressBar);
    b.Field("teamColor", &HealthAndDamage::teamColor);
    b.Field("myHealth", &HealthAndDamage::myHealth);
    b.Field("healthRegenRate", &HealthAndDamage::healthRegenRate);
    b.Field("previousHealth", &HealthAndDamage::previousHealth);
    b.Field("maxHealth", &HealthAndDamage::maxHealth);
    b.Field("myTeam", &HealthAndDamage::myTeam);
    b.Field("playerName", &HealthAndDamage::playerName);
    b.Field("myAttacker", &HealthAndDamage::myAttacker);
    b.Field("myAttackerViewID", &HealthAndDamage::myAttackerViewID);
    b.Field("destroyed", &HealthAndDamage::destroyed);
    b.Field("networkViewID", &HealthAndDamage::networkViewID);
    b.Field("avatarSkin", &HealthAndDamage::avatarSkin);
    b.Field("skinID", &HealthAndDamage::skinID);
    b.Method("StartFromCharConnector", &HealthAndDamage::StartFromCharConnector);
    b.Method("Initialize", &HealthAndDamage::Initialize);
    b.Method("SetDataForJoin", &HealthAndDamage::SetDataForJoin);
    b.Method("SetAvatarSkinFromPlayerPrefs", &HealthAndDamage::SetAvatarSkinFromPlayerPrefs);
    b.Method(std::string(Names::kDelay), &HealthAndDamage::Delay);
    b.Method(std::string(Names::kGiveMeMyHealthForJoinServer), &HealthAndDamage::GiveMeMyHealthForJoinServer).Remote();
    b.Method(std::string(Names::kGiveMeMyHealthForJoin), &HealthAndDamage::GiveMeMyHealthForJoin).Remote();
    b.Method(std::string(NetNames::kGiveMeMyDamagersForJoin), &HealthAndDamage::GiveMeMyDamagersForJoin).Remote();
    b.Method("SetMaxHealth", &HealthAndDamage::SetMaxHealth);
    b.Method("StartHit", &HealthAndDamage::StartHit);
    b.Method(std::string(Names::kEndHit), &HealthAndDamage::EndHit);
    b.Method("JustHited", &HealthAndDamage::JustHited);
    b.Method("JustHitedSinglePlayer", &HealthAndDamage::JustHitedSinglePlayer);
    // The cast picks one of two overloads; both go under the same name and differ in their number
    // of arguments.
    b.Method("GetDamagedEnviroment",
             static_cast<void (HealthAndDamage::*)(int, const std::string&, const std::string&)>(
                 &HealthAndDamage::GetDamagedEnviroment));
    b.Method("GetDamagedEnviroment",
             static_cast<void (HealthAndDamage::*)(int, const std::string&, const std::string&, const std::string&)>(
                 &HealthAndDamage::GetDamagedEnviroment));
    b.Method("GetDamagedEnvirement", &HealthAndDamage::GetDamagedEnvirement);
    b.Method("DmGByLava", &HealthAndDamage::DmGByLava);
    b.Method("StopDmgByLava", &HealthAndDamage::StopDmgByLava);
    b.Method(std::string(Names::kLavaDmg), &HealthAndDamage::LavaDmg);
    b.Method("SetNamePlateName", &HealthAndDamage::SetNamePlateName);
    b.Method("IDied", &HealthAndDamage::IDied);
    b.Method("SetTeam", &HealthAndDamage::SetTeam);
    b.Method(std::string(Names::kUpdateMyCurrentAttackerEverywhere),
             &HealthAndDamage::UpdateMyCurrentAttackerEverywhere)
        .Remote();
    b.Method(std::string(Names::kUpdateAssists), &HealthAndDamage::UpdateAssists).Remote();
    b.Method(std::string(Names::kUpdateMyHealthRecordEverywhere), &HealthAndDamage::UpdateMyHealthRecordEverywhere)
        .Remote();
    b.Method(std::string(Names::kUpdateMyTeamEverywhere), &HealthAndDamage::UpdateMyTeamEverywhere).Remote();
    b.Method("ChangeTeamIfNecesarry", &HealthAndDamage::ChangeTeamIfNecesarry);
    b.Method("DeactivateThisMonster", &HealthAndDamage::DeactivateThisMonster);
    b.Method("Die", &HealthAndDamage::Die);
    b.Method(std::string(Names::kTurnOffRip), &HealthAndDamage::TurnOffRip);
    b.Method(std::string(Names::kRespawnAIPlayer), &HealthAndDamage::RespawnAIPlayer);
    b.Method("SpawnSupplement", &HealthAndDamage::SpawnSupplement);
    b.Method(std::string(Names::kSpawnSupplementNetwork), &HealthAndDamage::SpawnSupplementNetwork).Remote();
    b.Method(std::string(Names::kTurnOffSpawnedSupplement), &HealthAndDamage::TurnOffSpawnedSupplement);
    b.Method(std::string(Names::kTurnOffActiveSupplement), &HealthAndDamage::TurnOffActiveSupplement);
    b.Method("TurnOffMeshAfter", &HealthAndDamage::TurnOffMeshAfter);
    b.Method("DropAllActiveTrophy", &HealthAndDamage::DropAllActiveTrophy);
}

// --- identity and roles -------------------------------------------------------------------------

std::string HealthAndDamage::ViewIdText() const {
    NetworkView* view = ViewOf(*this);
    return view ? ToString(view->viewID()) : std::string();
}

// The hub's flag decides when there is a hub. An object with neither hub nor network view counts
// as owned, so its health rules still run locally.
bool HealthAndDamage::IsMine() const {
    if (CharConnector* hub = connector.Get()) return hub->isMine;
    NetworkView* view = ViewOf(*this);
    return !view || view->isMine();
}

bool HealthAndDamage::IsAI() const {
    CharConnector* hub = connector.Get();
    return hub && hub->isAI;
}

// A missing hub or definition counts as a character, not a monster, so the death pass does not
// take someone off the roster just because the definition has not arrived yet.
bool HealthAndDamage::IsCharacter() const {
    CharConnector* hub = connector.Get();
    return !hub || !hub->character || hub->character->isCharacter;
}

// Tries the cheap sources first: the stored reference, then the hub's, then the tagged object, and
// a search of the whole scene last. The find is kept for later calls. The result can still be
// null, so callers check it.
GameManager* HealthAndDamage::Manager() {
    if (!gManager) {
        if (CharConnector* hub = connector.Get(); hub && hub->gManager) gManager = hub->gManager;
    }
    if (!gManager) {
        if (GameObject* tagged = engine().scene().FindWithTag(Names::kManagerTag))
            gManager = tagged->GetComponent<GameManager>();
    }
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// --- health -------------------------------------------------------------------------------------

void HealthAndDamage::SetHealth(int value) {
    // The inner max guards std::clamp, which is undefined when the upper bound lies below the
    // lower one, as a negative maxHealth would make it. With maxHealth 100, a value of 130 becomes
    // 100 and -270 becomes 0, so a big hit never leaves negative health.
    myHealth = std::clamp(value, 0, std::max(0, maxHealth));
    if (CharConnector* hub = connector.Get()) {
        if (!hub->worldPlayerHealth) hub->FindNamePlateIndicatorReferences();
        if (UiSlider* plate = hub->worldPlayerHealth.Get()) plate->SetValueWithoutNotify(static_cast<float>(myHealth));
    }
    // The owner's human player is shown on the HUD through the manager, and a copy owned elsewhere
    // on its progressBar. A bot owned here gets neither; its nameplate was updated above.
    if (IsMine()) {
        if (!IsAI()) {
            if (GameManager* gm = Manager()) gm->SetHealth(myHealth);
        }
    } else if (UiSlider* bar = progressBar.Get()) {
        bar->SetValueWithoutNotify(static_cast<float>(myHealth));
    }
}

void HealthAndDamage::StartFromCharConnector(CharConnector* cCon) {
    connector = cCon;
    // Both directions are linked before Initialize runs, because ownership and bot status are read
    // from the hub there.
    if (cCon) cCon->hDamage = this;
    Initialize();
}

void HealthAndDamage::Initialize() {
    CharConnector* hub = connector.Get();
    if (!hub) hub = gameObject().GetComponent<CharConnector>();
    connector = hub;
    if (hub && hub->gManager) gManager = hub->gManager;
    // Remembers whether this is the first run: a repeated set-up must not draw a new bot name or
    // ask the host for the health again.
    const bool firstTime = !initialized_;
    initialized_ = true;

    // Health: an owned copy takes its definition's vitality; a copy owned elsewhere asks the host.
    // A repeated set-up keeps the health of a living character.
    if (IsMine()) {
        if (firstTime || myHealth <= 0) {
            if (hub && hub->character) {
                // The definition is loaded before its vitality is read, and maxHealth is set
                // before SetMaxHealth fills up to it.
                hub->character->Load();
                maxHealth = hub->character->MaxVitalityPoints();
            }
            SetMaxHealth();
        }
    } else if (firstTime && Multiplayer()) {
        // The reply arrives later in GiveMeMyHealthForJoin, followed by the list of damagers;
        // until then this copy keeps the values it has.
        Send(*this, Names::kGiveMeMyHealthForJoinServer, net::SendMode::Host, {Network::Of(engine()).player()});
    }

    // The death marker, made once.
    if (!RIP) {
        if (auto marker = engine().resources().Load<Template>(Names::kRipTemplate)) {
            if (GameObject* rip =
                    engine().scene().Instantiate(*marker, transform().position(), transform().rotation())) {
                rip->SetActive(false);
                RIP = rip;
            }
        }
    }

    if (!Multiplayer()) {
        if (UiSlider* bar = progressBar.Get()) bar->SetValueWithoutNotify(static_cast<float>(maxHealth));
        if (firstTime) {
            if (IsAI()) {
                // The spawner's table, as the hosted game's bots have it.
                if (auto* spawner = engine().scene().FindObjectOfType<EnemyGenerator>())
                    playerName = spawner->DrawSinglePlayerBotName();
                else
                    playerName = fmt::format("Bot {}", ++MadeUpBotNames::Current().generated);
            } else {
                playerName = Prefs::GetString(Names::kPlayerNameKey);
                SetAvatarSkinFromPlayerPrefs();
            }
            // The object takes the player's name because JustHitedSinglePlayer compares the
            // attacker's text with playerName to accept a hit and with the object's name to spot a
            // self-kill. If the two differed, a self-kill would be missed.
            gameObject().SetName(playerName);
        }
        return;
    }

    if (hub && !hub->isAI) {
        playerName = Prefs::GetString(Names::kPlayerNameKey);
        avatarSkin = Prefs::GetInt(Names::kAvatarSkinKey, -1);
        // No saved skin reads as -1, meaning not chosen yet. With MORE_CHARACTERS the character's
        // id stands in for it; otherwise the value stays -1 and LookUpRosterRecord fills it from
        // the record or the settings.
        if (avatarSkin == -1 && Constants::MORE_CHARACTERS && hub->character) avatarSkin = hub->character->id;
        if (NetworkView* view = ViewOf(*this)) {
            if (PlayerDatabase* roster = RosterLink::Current().database.Get()) {
                roster->SetNameAndSkin(view->viewID(), playerName, avatarSkin, hub->character ? hub->character->id : 0,
                                       hub->character ? hub->character->isCharacter : true);
            }
        }
        hub->Call(Names::kSetSkinOfSpecificAvatar, {avatarSkin});
    }
    LookUpRosterRecord(false);
}

// Fills name, team, bot flag and skin from the roster. The record may not have arrived when the
// character starts, so a miss on the first try schedules one more through Delay after two seconds.
// A miss on that retry ends it, so no chain of timers builds up. The retry also takes over the
// character definition the record names.
void HealthAndDamage::LookUpRosterRecord(bool retry) {
    CharConnector* hub = connector.Get();
    const PlayerDataClass* record = RosterLink::Current().Find(ViewIdText());
    if (!record) {
        if (!retry) Invoke(Names::kDelay, Names::kDelaySeconds);
        return;
    }
    if (!retry) networkViewID = record->networkViewID.value_or(std::string());
    if (retry && hub) {
        if (auto characters = LoadCharactersAsset(engine().resources())) {
            CharacterPtr definition = record->isCharacter ? characters->GetCharDataById(record->idCharacter)
                                                          : characters->GetMonsterForID(record->idCharacter);
            if (definition) hub->character = definition;
        }
    }
    playerName = record->playerName;
    gameObject().SetName(playerName);
    // The bot flag is set before the team, because TakeTeam paints the team marker for non-bots
    // only.
    if (hub) hub->isAI = record->isAI;
    // A team that came through SetTeam or its message outranks the one in the record, which may be
    // older; without this test a late lookup would put the character back on its former side.
    if (!teamAnnounced_) TakeTeam(record->playerTeam);
    // The saved skin setting belongs to this machine's player, so a bot takes its skin from the
    // record. With MORE_CHARACTERS humans do so as well.
    if (avatarSkin == -1) {
        avatarSkin =
            (Constants::MORE_CHARACTERS || record->isAI) ? record->skinID : Prefs::GetInt(Names::kAvatarSkinKey, 0);
    }
    Manager();
    if (hub) hub->Call(Names::kSetSkinOfSpecificAvatar, {avatarSkin});
}

void HealthAndDamage::Delay() {
    LookUpRosterRecord(true);
}

// Late set-up for a copy that receives an announcement while it still has no connector; the
// message handlers call it in that case. It does the same record work as LookUpRosterRecord, but
// looks once and schedules no retry. Without a record the name, team and skin stay as they are.
void HealthAndDamage::SetDataForJoin() {
    CharConnector* hub = gameObject().GetComponent<CharConnector>();
    connector = hub;
    if (Multiplayer()) {
        if (const PlayerDataClass* record = RosterLink::Current().Find(ViewIdText())) {
            networkViewID = record->networkViewID.value_or(std::string());
            if (hub) {
                if (auto characters = LoadCharactersAsset(engine().resources())) {
                    CharacterPtr definition = record->isCharacter ? characters->GetCharDataById(record->idCharacter)
                                                                  : characters->GetMonsterForID(record->idCharacter);
                    if (definition) hub->character = definition;
                }
                hub->isAI = true;
                // The hub's own start runs the health set-up; a hub not started yet gets it here.
                if (!initialized_) StartFromCharConnector(hub);
            }
            playerName = record->playerName;
            gameObject().SetName(playerName);
            if (!teamAnnounced_) TakeTeam(record->playerTeam);
            if (avatarSkin == -1) {
                avatarSkin = (Constants::MORE_CHARACTERS || record->isAI) ? record->skinID
                                                                          : Prefs::GetInt(Names::kAvatarSkinKey, 0);
            }
            Manager();
            if (hub) hub->Call(Names::kSetSkinOfSpecificAvatar, {avatarSkin});
        }
    }
    Log::Info(std::string(Names::kLateSetUp) + gameObject().name(), Names::kLogTag);
}

void HealthAndDamage::SetAvatarSkinFromPlayerPrefs() {
    avatarSkin = Prefs::GetInt(Names::kAvatarSkinKey, 0);
}

void HealthAndDamage::GiveMeMyHealthForJoinServer(NetworkPlayer netPlayer) {
    // The answers go to the asker alone (the first argument still names it).
    NetworkView* view = ViewOf(*this);
    if (!view || !Multiplayer()) return;
    Network& net = Network::Of(engine());
    net.RpcTo(netPlayer, view->viewID(), Names::kGiveMeMyHealthForJoin, {netPlayer, myHealth, maxHealth});
    // Then who hurt it since its last death: the asker missed those hits.
    Json list = Json::array();
    for (const std::string& id : assistants) list.push_back(id);
    net.RpcTo(netPlayer, view->viewID(), NetNames::kGiveMeMyDamagersForJoin, {netPlayer, WriteJson(list)});
}

// Takes over the host's list of those who hurt this character. The message is accepted when it
// names this machine's player and comes from the host, whose index is 0. Without the list, a
// machine that joined late would credit fewer assists at the next death than the others.
void HealthAndDamage::GiveMeMyDamagersForJoin(NetworkPlayer netPlayer, const std::string& damagers,
                                              const MessageInfo& info) {
    if (netPlayer != Network::Of(engine()).player()) return;
    if (info.sender.index != 0) return;  // the host answers
    auto parsed = ParseJson(damagers);
    std::vector<std::string> list;
    // The list is taken whole or not at all. ["7","7","9"] gives 7 and 9, while ["7",9] or an
    // empty id rejects everything and leaves assistants untouched. An empty array is valid and
    // clears the list.
    bool good = parsed && parsed.value().is_array();
    if (good) {
        for (const Json& id : parsed.value()) {
            if (!id.is_string() || id.get<std::string>().empty()) {
                good = false;
                break;
            }
            const std::string text = id.get<std::string>();
            if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
        }
    }
    if (!good) {
        Log::Error(
            fmt::format("The host's damagers of {} are not a list of ids; the copy keeps its own", gameObject().name()),
            Names::kLogTag);
        return;
    }
    // Every hit announced after the host answered reaches this machine after the answer, so the
    // host's list replaces what this copy gathered before.
    assistants = std::move(list);
}

void HealthAndDamage::GiveMeMyHealthForJoin(NetworkPlayer netPlayer, int tmpHealth, int hMax) {
    if (netPlayer != Network::Of(engine()).player()) return;
    // The ceiling goes first because SetHealth clamps to it: with an old maximum of 50, an answer
    // of 80 out of 100 would be cut to 50.
    maxHealth = hMax;
    SetHealth(tmpHealth);
}

void HealthAndDamage::SetMaxHealth() {
    // Refills the health and opens a new life: the flags of the last death are cleared, so the
    // next one can be computed and counted again. previousHealth is set along with it, so the
    // refill is not taken for a hit later.
    SetHealth(maxHealth);
    previousHealth = myHealth;
    CharConnector* hub = connector.Get();
    if (IsAI()) {
        SetHealth(maxHealth);
    } else if (IsMine()) {
        if (GameManager* gm = Manager()) gm->SetMaxHealth();
    }
    if (hub) {
        if (UiSlider* plate = hub->worldPlayerHealth.Get()) {
            // SetHealth above wrote its value while the nameplate still had its former range, so
            // the range is set here and the value written once more.
            plate->SetMinValue(0);
            plate->SetMaxValue(static_cast<float>(maxHealth));
            plate->SetValueWithoutNotify(static_cast<float>(maxHealth));
        }
    }
    destroyed = false;
    deathCounted_ = false;
    if (IsAI()) DisableNameplate(false);
    // The value equals the maximum, which is the sign for the other copies to clear their own
    // death flags in UpdateMyHealthRecordEverywhere.
    Send(*this, Names::kUpdateMyHealthRecordEverywhere, net::SendMode::Others, {myHealth});
}

// --- the hit flash ------------------------------------------------------------------------------

namespace {
// The local player's vision effect is on (the hit skin would hide it).
bool VisionOn() {
    // A missing shooter, hub or vision component counts as vision off, so the hit flash still
    // works before the local player is spawned.
    GameObject* shooter = Helpers::GetShooter();
    CharConnector* hub = shooter ? shooter->GetComponent<CharConnector>() : nullptr;
    VisionControl* vision = hub ? hub->visionControl.Get() : nullptr;
    return vision && vision->enabled();
}
}  // namespace

void HealthAndDamage::StartHit() {
    if (VisionOn()) return;
    // -1 asks the hub for the hit skin; EndHit puts the usual one back 0.2 seconds later.
    if (CharConnector* hub = connector.Get()) hub->Call(Names::kSetSkinOfSpecificAvatar, {-1});
    Invoke(Names::kEndHit, Names::kEndHitSeconds);
}

void HealthAndDamage::EndHit() {
    if (VisionOn()) return;
    // In single-player the skin to return to is skinID, and it replaces avatarSkin as well.
    if (!Multiplayer()) avatarSkin = skinID;
    if (CharConnector* hub = connector.Get()) hub->Call(Names::kSetSkinOfSpecificAvatar, {avatarSkin});
}

// --- damage entries -----------------------------------------------------------------------------

void HealthAndDamage::JustHited(int hitDamage, int effectOnScreen, const std::string& attackerViewID) {
    // A dead character takes no further hits. GetDamagedEnviroment relies on knowing this and
    // lifts the health to 1 before it calls.
    if (myHealth <= 0) return;
    StartHit();
    // The flash has already started at this point, but a character the roster does not know loses
    // no health unless a hazard is the attacker.
    const bool hasRecord = RosterLink::Current().Find(ViewIdText()) != nullptr;
    if (!hasRecord && !IsEnvironmentKillName(myAttacker)) return;
    myAttackerViewID = attackerViewID;
    if (destroyed) return;
    CharConnector* hub = connector.Get();
    if (Constants::HUNTER && hub && !IsCharacter()) hub->Call(Names::kExecuteDeffend, {myAttackerViewID});
    // The health is lowered here before the announcement goes out, so the message carries the
    // result and not the damage: a hit of 45 on 30 health is sent as 0.
    SetHealth(myHealth - hitDamage);
    if (myHealth <= 0) {
        // A self-kill: the attacker is this character (its own view id, or its own name).
        const std::string own = ViewIdText();
        // The id comparison needs the empty test: a hazard passes an empty attacker id, and a
        // character without a network view has an empty id of its own, so the two would match and
        // look like a self-kill. A self-kill marks the character destroyed and does not go through
        // Die.
        const bool selfKill = (!attackerViewID.empty() && attackerViewID == own) || myAttacker == gameObject().name();
        if (selfKill)
            destroyed = true;
        else
            Die();
    }
    // Sent for a wound and a death alike; the receiving copies tell them apart by the health in
    // it. Without a hub the definition id goes out as -1, for which no achievement is counted.
    Send(*this, Names::kUpdateMyCurrentAttackerEverywhere, net::SendMode::All,
         {myAttacker, myHealth, effectOnScreen, attackerViewID, gameObject().name(), ViewIdText(),
          hub ? hub->prefabID : -1, hub ? hub->isMonster : false});
}

void HealthAndDamage::JustHitedSinglePlayer(int dmg, int effect) {
    if (!connector) connector = gameObject().GetComponent<CharConnector>();
    if (Multiplayer()) return;
    GameManager* gm = Manager();
    // The attacker is searched for in this table below, so a table with at most one entry is
    // filled again first; otherwise a valid hit could be dropped because its attacker is not
    // listed yet.
    if (gm && gm->allPlayers.size() <= 1) gm->RefreshPlayersSinglePlayer();
    if (myHealth <= 0) return;
    StartHit();
    // The hit counts once: when some character of the table is the attacker, or a hazard is.
    bool counts = IsEnvironmentKillName(myAttacker);
    if (!counts && gm) {
        for (const auto& [key, object] : gm->allPlayers) {
            GameObject* character = object.Get();
            if (!character) continue;
            auto* health = character->GetComponent<HealthAndDamage>();
            if (health && health->playerName == myAttacker) {
                counts = true;
                break;
            }
        }
    }
    if (!counts) return;
    SetHealth(myHealth - dmg);
    if (myHealth > 0) return;
    // A self-kill ends here without Die and without a kill being counted. The human player is
    // reported dead to the manager at once, while a bot is only marked destroyed.
    if (myAttacker == gameObject().name()) {
        destroyed = true;
        if (!IsAI() && gm) {
            gm->Call(Names::kIamDead);
            gm->ShowHitedEffect(effect);
        }
        return;
    }
    // The saved kill total grows only when the local shooter made the kill, so fights between bots
    // leave it alone.
    if (GameObject* shooter = Helpers::GetShooter(); shooter && myAttacker == shooter->name())
        Prefs::SetInt(Names::kAllEnemiesKillsKey, Prefs::GetInt(Names::kAllEnemiesKillsKey, 0) + 1);
    Die();
}

// These are the zones that can have a thrower; GetDamagedEnviroment credits the thrower for them,
// and for other hazards uses the hazard's own name.
bool HealthAndDamage::FromElementalWeapons(std::string_view name) {
    return name == "Fart" || name == "Earth" || name == "Fire" || name == "Toxic" || name == "Water";
}

void HealthAndDamage::LowHealthWarning() {
    // The warning belongs to the local player's own HUD.
    if (!IsMine() || IsAI()) return;
    GameManager* gm = Manager();
    GameObject* button = gm ? gm->HudObject(Names::kBtnFullHP) : nullptr;
    if (!button) return;
    auto* tween = button->GetComponent<OrvTween>();
    // At 50 the warning stops and at 49 it plays. The colour is put back to white because the
    // tween may be stopped halfway. It starts only on a visible button, while the stop also works
    // on a hidden one.
    if (myHealth >= Names::kLowHealthWarning) {
        if (tween) tween->Stop();
        if (auto* image = button->GetComponent<UiImage>()) image->color = Color::White;
    } else if (tween && button->activeInHierarchy()) {
        tween->Play();
    }
}

void HealthAndDamage::GetDamagedEnviroment(int damage, const std::string& name, const std::string& attacker) {
    // The empty view id means that no roster record can be matched, so a fatal hit through this
    // overload gives nobody a kill.
    GetDamagedEnviroment(damage, name, attacker, std::string());
}

void HealthAndDamage::GetDamagedEnviroment(int damage, const std::string& name, const std::string& attacker,
                                           const std::string& attackerViewID) {
    if (myHealth <= 0) return;
    StartHit();
    // A zone names its thrower; a hazard without one (a map's fire) names itself.
    myAttacker = FromElementalWeapons(name) && !attacker.empty() ? attacker : name;
    SetHealth(myHealth - damage);
    LowHealthWarning();
    if (myHealth > 0) {
        // A hazard hurts a character on its owner's machine only; the other copies take the health.
        if (Multiplayer() && IsMine())
            Send(*this, Names::kUpdateMyHealthRecordEverywhere, net::SendMode::Others, {myHealth});
        return;
    }
    // The fatal hit is dealt again through the regular entry, which ignores a character at 0, so
    // the health is first put back to 1. A burn of 5 on 3 health goes to 0, then to 1, and the 300
    // damage that follows clamps it to 0 along the normal death path.
    SetHealth(1);
    // The kill is the zone's thrower's, or nobody's: never this machine's own player by default.
    if (!Multiplayer())
        JustHitedSinglePlayer(Names::kEnvironmentKillDamage, Names::kEnvironmentKillEffectSinglePlayer);
    else
        JustHited(Names::kEnvironmentKillDamage, Names::kEnvironmentKillEffectMultiplayer, attackerViewID);
}

// Damage for this machine's own player without an attacker: it sends no message and writes no
// roster entry, but tells the manager of the death directly. The iAmDead test keeps that from
// being reported twice.
void HealthAndDamage::GetDamagedEnvirement(int damage) {
    GameManager* gm = Manager();
    if (myHealth <= 0 || (gm && gm->iAmDead)) return;
    SetHealth(myHealth - damage);
    LowHealthWarning();
    if (myHealth <= 0 && gm) gm->Call(Names::kIamDead);
}

void HealthAndDamage::DmGByLava() {
    // The flag allows a single routine at a time. Without it a second start would double the
    // damage to 10 a second.
    if (startedLavaCorutine) return;
    Log::Info(Names::kStartedLava, Names::kLogTag);
    startedLavaCorutine = true;
    StartRoutine(Names::kLavaDmg);
}

void HealthAndDamage::StopDmgByLava() {
    if (!startedLavaCorutine) return;
    Log::Info(Names::kStoppedLava, Names::kLogTag);
    StopRoutine(Names::kLavaDmg);
    startedLavaCorutine = false;
}

// 5 damage at once and every second after, through the hazard entry, so a death by lava takes
// the regular death road of whichever character stands in it.
Routine HealthAndDamage::LavaDmg() {
    // The loop has no end of its own; StopDmgByLava stops it. After a death its calls return at
    // once because the health is 0. Starting from 100, with no other change to the health, the
    // twentieth tick kills, 19 seconds after the first.
    while (true) {
        GetDamagedEnviroment(5, "Lava", "");
        co_await WaitSeconds{1.0f};
    }
}

void HealthAndDamage::SetNamePlateName() {
    CharConnector* hub = connector.Get();
    if (!hub) return;
    if (!hub->worldPlayerHealth) hub->FindNamePlateIndicatorReferences();
    if (UiText* name = hub->worldPlayerName.Get()) name->text = playerName;
}

// --- announcements and accounting ---------------------------------------------------------------

void HealthAndDamage::DisableNameplate(bool disabled) {
    if (CharConnector* hub = connector.Get()) hub->DisableNameplates(hub, disabled);
}

// Applies one announced hit to this copy: it stores the attacker, sets the health and then takes
// either the death branch or the wound branch. The health in the message is final, so the damage
// is not subtracted again. Regeneration at the end drops fractions: a rate of 10 over a frame of
// 0.05 seconds is 0.5 and adds nothing, while a rate of 20 adds one point.
void HealthAndDamage::UpdateMyCurrentAttackerEverywhere(const std::string& attacker, int curHealth, int effectOnScreen,
                                                        const std::string& attackerViewID,
                                                        const std::string& destroyedPlayer,
                                                        const std::string& myNetViewID, int prefabID, bool isMonster,
                                                        const MessageInfo& info) {
    // A hit is announced by the machine that dealt it, which owns the attacker or the victim: the
    // hosting machine relays no other (the message set's sender rule).
    (void)info;
    const std::string own = ViewIdText();
    if (myNetViewID != own) {
        Log::Warning(
            fmt::format("Health announcement for {} arrived on {}; the view it arrived on counts", myNetViewID, own),
            Names::kLogTag);
    }

    myAttacker = attacker;
    if (!connector) SetDataForJoin();
    CharConnector* hub = connector.Get();

    // deathCounted_ is separate from destroyed because the dealing machine may have set destroyed
    // before its own announcement is handled. Testing destroyed here would skip the first count
    // there and leave its roster short of a death.
    if (curHealth <= 0 && deathCounted_) {
        // This life's death was counted here already (a second machine computed the same death).
        Log::Info(fmt::format("Second death announcement for {} skipped", own), Names::kLogTag);
        return;
    }
    SetHealth(curHealth);

    if (myHealth <= 0) {
        deathCounted_ = true;
        destroyed = true;
        DisableNameplate(true);
        if (hub) hub->SomeoneDied(own, destroyedPlayer, attacker, attackerViewID);
        Send(*this, Names::kUpdateAssists, net::SendMode::All, {own, attackerViewID});

        const bool suicide = (!attackerViewID.empty() && attackerViewID == own) || attacker == destroyedPlayer;
        // Hazards and the empty text credit nobody.
        const bool creditable = !suicide && !IsReservedPlayerName(attacker);
        if (std::vector<PlayerDataClass>* records = RosterLink::Current().records) {
            for (PlayerDataClass& record : *records) {
                const std::string id = record.networkViewID.value_or(std::string());
                // The killer leaves the list before anyone is looked up in it, so one who had also
                // wounded the victim earlier gets the kill but not an assist on top.
                std::erase(assistants, attackerViewID);
                if (!id.empty()) {
                    // Each damager is credited once and then removed. If 4 and 5 wounded the
                    // victim and 6 lands the last hit, 4 and 5 get an assist each, 6 gets the
                    // kill, and none of them carries over into the victim's next life.
                    if (auto it = std::find(assistants.begin(), assistants.end(), id); it != assistants.end()) {
                        record.SetPlayerAssists(record.playerAssists() + 1);
                        Log::Error(std::string(Names::kGivingAssist) + record.playerName, Names::kLogTag);
                        assistants.erase(it);
                    }
                }
                // The kill is matched by view id, not by name. In a self-kill creditable is false,
                // so the character's own record falls through to the death count below.
                if (creditable && !id.empty() && id == attackerViewID) {
                    record.SetPlayerKills(record.playerKills() + 1);
                    // The weapon kill and the kill achievement go to this machine's own player, on the
                    // machine that computed the killing hit.
                    if (myAttackerViewID == id && !record.isAI && id == Helpers::NetViewID()) {
                        if (GameManager* gm = Manager()) gm->Call(Names::kIncreaseWeaponKills);
                        // -1 means the dealing machine had no hub to read the victim's definition
                        // from, so there is nothing to count the achievement against.
                        if (prefabID == -1) {
                            Log::Error(Names::kWrongPrefabId, Names::kLogTag);
                        } else {
                            Achivements::Of(engine()).UpdateAchievementProgress(
                                isMonster ? AchievementType::KillsMonsters : AchievementType::KillsPlayers, prefabID,
                                1);
                        }
                    }
                    continue;
                }
                if (!id.empty() && id == own) record.SetPlayerDead(record.playerDead() + 1);
            }
        }
        // This has to follow the loop: deleting the monster's record takes it out of the list the
        // loop walks and would invalidate its iterators.
        if (!IsCharacter()) {
            RosterLink::Current().DeleteCharacter(own);
            if (hub) hub->Call(Names::kStopMonsterCharacter);
        }
        // The owner alone moves the match on after the death: its human is reported to the
        // manager, and its bot characters go back to a starting position. Monsters were stopped
        // above.
        if (IsMine()) {
            if (!IsAI()) {
                if (GameManager* gm = Manager()) {
                    gm->Call(Names::kIamDead);
                    gm->ShowHitedEffect(effectOnScreen);
                }
            } else if (IsCharacter() && hub) {
                hub->Call(Names::kMovePlayerToStartingPos);
            }
        }
    } else {
        // An announcement with health left shows that the character is alive, so its next death
        // may be counted again.
        deathCounted_ = false;
        // Every copy keeps the damagers list from the same announcements, so every machine's death
        // pass credits the same assists and the rosters agree (a list kept on the owner alone
        // would count assists only in the owner's roster).
        if (!attackerViewID.empty() &&
            std::find(assistants.begin(), assistants.end(), attackerViewID) == assistants.end()) {
            assistants.push_back(attackerViewID);
            Log::Error(std::string(Names::kAddedAssist) + attackerViewID, Names::kLogTag);
        }
        if (IsMine()) {
            GameManager* gm = Manager();
            GameObject* shooter = Helpers::GetShooter();
            NetworkView* shooterView = shooter ? shooter->GetComponent<NetworkView>() : nullptr;
            // Bots owned by this machine get here too; comparing with the shooter's view id keeps
            // the hit indicator for the local player. An attacker missing from the table, such as
            // a hazard with its empty id, shows none.
            if (gm && shooterView && own == ToString(shooterView->viewID())) {
                if (auto it = gm->allPlayers.find(attackerViewID); it != gm->allPlayers.end() && it->second) {
                    gm->tmpTrackedPlayer = &it->second->transform();
                    gm->ShowHitIndicator();
                }
            }
            // previousHealth still holds the last recorded value, because JustHited leaves it
            // alone. With 100 recorded and 70 announced, the owner shows the effect and sends 70
            // on; once 70 has been recorded, a repeated 70 does neither.
            if (myHealth != previousHealth) {
                if (!IsAI()) {
                    if (gm) gm->ShowHitedEffect(effectOnScreen);
                } else if (IsCharacter() && hub) {
                    hub->Call(Names::kChangeWeaponWhenHit, {attackerViewID});
                }
                Send(*this, Names::kUpdateMyHealthRecordEverywhere, net::SendMode::All, {myHealth});
            }
        }
    }

    // Regeneration as the wire has it: the whole part of rate x frame time, on every copy.
    if (myHealth < maxHealth) SetHealth(myHealth + static_cast<int>(healthRegenRate * engine().clock().deltaTime()));
    if (myHealth > maxHealth) SetHealth(maxHealth);
}

void HealthAndDamage::UpdateAssists(const std::string& whoDiedId, const std::string& attackerId) {
    (void)attackerId;
    // The death pass sends the victim's own id here, so a wound the character gave itself does not
    // stay on its list of damagers for the next life.
    std::erase(assistants, whoDiedId);
}

void HealthAndDamage::UpdateMyHealthRecordEverywhere(int health) {
    if (!connector) SetDataForJoin();
    // The recorded value becomes the base that the next announced hit is compared with, so a
    // change already shared this way does not set off hit effects again.
    previousHealth = health;
    SetHealth(health);
    // Full health is read as a new life, because no separate message announces a respawn: 100 of
    // 100 clears the flags and shows the nameplate, while 99 leaves them as they are.
    if (myHealth == maxHealth) {
        destroyed = false;
        deathCounted_ = false;
        DisableNameplate(false);
    }
}

void HealthAndDamage::SetTeam(int team) {
    myTeam = team;
    // From here on the roster's team no longer overrides this one. The marker and nameplate
    // colours follow in TakeTeam, when the message is handled.
    teamAnnounced_ = true;
    Send(*this, Names::kUpdateMyTeamEverywhere, net::SendMode::All, {team});
}

void HealthAndDamage::ColourTeamMarker(int team) {
    GameObject* marker = teamColor.Get();
    // A team other than 1 or 2 leaves the marker as it was. Team 1 is painted red and team 2 blue.
    if (!marker || (team != 1 && team != 2)) return;
    auto* renderer = marker->GetComponent<Renderer>();
    if (!renderer) return;
    // A new material is made for this renderer, so no material used by other markers is tinted
    // along with it.
    auto material = std::make_shared<Material>();
    material->shader = std::string(Names::kDiffuseShader);
    material->color = team == 2 ? Color{0, 0, 1, 1} : Color{1, 0, 0, 1};
    renderer->SetMaterial(std::move(material));
}

void HealthAndDamage::UpdateMyTeamEverywhere(int team) {
    if (!connector) SetDataForJoin();
    teamAnnounced_ = true;
    TakeTeam(team);
}

void HealthAndDamage::TakeTeam(int team) {
    CharConnector* hub = connector.Get();
    if (!IsAI()) ColourTeamMarker(team);
    // In a deathmatch sides mean nothing, so characters lose their marker; monsters keep theirs.
    if (Constants::DEATHMACH && IsCharacter()) {
        if (GameObject* marker = teamColor.Get()) marker->SetActive(false);
    }
    myTeam = team;
    if (hub) {
        // The health bar is red in a deathmatch or for team 1, and green otherwise. Its image is
        // looked up first because the nameplate may not have been searched yet.
        if (!hub->sliderColorReference) hub->FindNamePlateIndicatorReferences();
        if (UiImage* fill = hub->sliderColorReference.Get())
            fill->color = (Constants::DEATHMACH || team == 1) ? hub->colorRedTeam : hub->colorGreenTeam;
    }
}

// A local change for the character with this name: unlike SetTeam it sends nothing, so each
// machine that needs it has to make the call. The nameplate's bar keeps its colour.
void HealthAndDamage::ChangeTeamIfNecesarry(const std::string& name, int team) {
    if (playerName != name) return;
    myTeam = team;
    ColourTeamMarker(team);
    Log::Info(fmt::format("{}{}{}{}", Names::kChangingTeam, playerName, Names::kChangingTeamTo, team), Names::kLogTag);
}

void HealthAndDamage::DeactivateThisMonster() {
    if (CharConnector* hub = connector.Get()) hub->Call(Names::kStopMonsterCharacter);
}

}  // namespace grell
