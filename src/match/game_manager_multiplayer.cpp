// The match manager in a hosted game, from the connection to the local avatar: the connection
// callbacks, the join handshake through the roster on "ServerCore", admission, the team lists and
// the team panel, the characters present, arrivals and departures, and the avatar set-ups of team
// deathmatch and deathmatch by network instantiation.
#include <fmt/format.h>

#include <algorithm>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/data_container.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/legacy_windows.h"
#include "match/match_names.h"
#include "match/radar.h"
#include "net/player_database.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/character_motor.h"
#include "platform/services/camera.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "toolkit/camera_audio.h"
#include "world/enemy_generator.h"

namespace grell {

namespace Names = MatchNames;

namespace {

constexpr std::string_view kLogTag = "match";

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// A record can be in the roster without a network view id, either unset or empty; SetTeamMembers
// leaves such a record out of its team lists.
bool HasView(const PlayerDataClass& r) {
    return r.networkViewID && !r.networkViewID->empty();
}

// The network's own player number on this machine.
int MyPlayer(Engine& engine) {
    return Network::Of(engine).player().index;
}

}  // namespace

// --- look-ups -----------------------------------------------------------------------------------

PlayerDatabase* GameManager::Roster() {
    // The roster is searched for by tag on first use and then kept; while none is found, each call
    // searches again. The result can be null, so callers check it.
    if (!pDatabase) {
        if (GameObject* core = engine().scene().FindWithTag(Names::kServerCoreTag))
            pDatabase = core->GetComponent<PlayerDatabase>();
    }
    return pDatabase.Get();
}

ServerControl* GameManager::Server() {
    if (!serverCtrl) {
        if (GameObject* core = engine().scene().FindWithTag(Names::kServerCoreTag))
            serverCtrl = core->GetComponent<ServerControl>();
        // When the tagged object is absent or carries no ServerControl, the whole scene is
        // searched for one.
        if (!serverCtrl) serverCtrl = engine().scene().FindObjectOfType<ServerControl>();
    }
    return serverCtrl.Get();
}

namespace {

// The local player's character: with more characters the one whose id is stored under
// "AvatarSkin" (the menu stores an id there), else the fifth character of the asset.
CharacterPtr PickCharacter(const Characters* asset, bool moreCharacters, int skin) {
    // A list too short for the fifth character gives its first one, and an empty list or no asset
    // gives null, on which SetupMultiplayerGame makes no avatar.
    if (!asset) return nullptr;
    if (moreCharacters) {
        if (CharacterPtr byId = asset->GetCharDataById(skin)) return byId;
        Log::Error(fmt::format("No character with id {}; the fifth character plays", skin), kLogTag);
    }
    if (asset->allCharacters.size() > static_cast<std::size_t>(Names::kFifthCharacter))
        return asset->allCharacters[Names::kFifthCharacter];
    return asset->allCharacters.empty() ? nullptr : asset->allCharacters.front();
}

}  // namespace

Component* GameManager::Radar() {
    if (Component* known = radarLink_.Get()) return known;
    // A radar makes itself known when it is created (the manager's `myRadar`, the engine's
    // current radar): no scene search for one, however often the table is refreshed.
    RadarZui* radar = myRadar.Get();
    if (!radar) radar = RadarZui::Current();
    radarLink_ = radar;
    return radar;
}

// --- the connection -----------------------------------------------------------------------------

void GameManager::OnConnectFailed(int error) {
    Log::Info(std::string(Names::kCouldNotConnect) + std::string(ConnectErrorName(error)), kLogTag);
}

void GameManager::OnConnectedToHost() {
    Connected = true;
}

void GameManager::OnDisconnectedFromHost(int) {
    Connected = false;
    // Sent without an argument here, while PlayerDisconnected passes the leaver's object with the
    // same message. It is optional: components that do not handle it raise no complaint.
    if (Constants::HUNTER.Of(engine()))
        gameObject().SendMessage(Names::kClearAllTrophyIfIHave, Args{}, SendOptions::DontRequireReceiver);
}

// --- joining ------------------------------------------------------------------------------------

void GameManager::JustEnteredRoomOnJoin() {
    // Gathers what the roster needs to announce this player: name, team, skin, character and rank.
    // The charData chosen here is kept, and SetupMultiplayerGame uses it later rather than picking
    // again.
    Engine& e = engine();
    const int skin = Prefs::GetInt(Names::kAvatarSkinKey, 0);
    PlayerDatabase* db = Roster();
    // Called for its side effect: it finds and keeps the server control for later use.
    Server();
    if (!charContainer) charContainer = LoadCharactersAsset(e.resources(), Names::kCharactersData);
    charData = PickCharacter(charContainer.get(), Constants::MORE_CHARACTERS.Of(e), skin);
    const std::string rank = GetRankFromPoints(Achivements::Of(e).GetTotalAchivementPoints());
    if (!db) {
        Log::Error("No roster on \"ServerCore\": the join is not announced", kLogTag);
        return;
    }
    // Without a character the join is still announced, with id 0 and marked as a character.
    db->TellServerIJoined(this, playerName, Constants::TEAM_PLAYER.Of(e), skin, charData ? charData->id : 0,
                          charData ? charData->isCharacter : true, rank);
}

void GameManager::InitializeServer() {
    PlayerDatabase* db = Roster();
    if (!db) {
        Log::Error("No roster on \"ServerCore\": the hosted match does not start", kLogTag);
        return;
    }
    // Set only if nothing has supplied a title yet. The rank is worked out at each call, so it
    // follows points earned later; the function holds this manager, which must therefore still
    // exist when it runs.
    if (!db->rankTitle)
        db->rankTitle = [this] { return GetRankFromPoints(Achivements::Of(engine()).GetTotalAchivementPoints()); };
    // A client makes its avatar and nothing else: the template of a playable character.
    if (!charContainer) charContainer = LoadCharactersAsset(engine().resources(), Names::kCharactersData);
    // Accepts a path only if it is the in-game character folder followed by the exact prefab path
    // of a playable character, which is how SetupMultiplayerGame builds it; a change to either
    // side must be made in both. The captured pointer keeps the asset alive for as long as the
    // filter is, and with no asset nothing is accepted.
    Network::Of(engine()).SetClientTemplates([characters = charContainer](std::string_view path) {
        if (!characters || !path.starts_with(Names::kCharactersInGame)) return false;
        const std::string_view prefab = path.substr(Names::kCharactersInGame.size());
        return std::any_of(characters->allCharacters.begin(), characters->allCharacters.end(),
                           [&](const CharacterPtr& c) { return c && c->isCharacter && c->prefabPath == prefab; });
    });
    db->InitializeMeAsServer(this);
    // Marks the supplements as set up on the hosting machine, so ServerAllowedJoin does not ask
    // the server control for them.
    isInitSupplement = true;
}

namespace {
// Whether this match has pick-up supplements: the unlocked kinds of the content asset.
bool MatchHasSupplements() {
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    if (!content) return false;
    return std::any_of(content->collectableSuplemetsList.begin(), content->collectableSuplemetsList.end(),
                       [](const auto& kind) { return kind.UnLocked(); });
}
}  // namespace

// Runs for each admission, but the set-up block is for this machine's own number. Another player's
// admission goes straight to RefreshPlayers.
void GameManager::ServerAllowedJoin(NetworkPlayer netPlayer) {
    Engine& e = engine();
    Network& net = Network::Of(e);
    if (net.isConnected() && netPlayer.index == MyPlayer(e)) {
        // Every admission of the host's own number (its player, then each of its bots) schedules
        // the end again; the first StopGame to run cancels the rest.
        if (net.isHost()) Invoke(Names::kStopGame, kMatchSeconds);
        Show(HudObject("pnlLoading"), false);
        if (Constants::DEATHMACH.Of(e)) {
            SetDMPanel();
            // The host's bots are admitted under the host's own number, so this can be reached
            // several times. The two checks keep the join from being scheduled while one is
            // pending or after it has run.
            if (!joinedGame && !IsInvoking(Names::kJoinDMGame)) Invoke(Names::kJoinDMGame, Names::kJoinDelay);
        } else {
            SetTeamMembers();
            // In a team match a client is shown the team panel to choose from, while the host has
            // its join scheduled without it.
            if (!net.isHost()) {
                Show(HudObject("pnlTeam"), true);
            } else if (!joinedGame && !IsInvoking(Names::kJoinGame)) {
                Invoke(Names::kJoinGame, Names::kJoinDelay);
            }
        }
        if (MatchHasSupplements() && !isInitSupplement)
            if (ServerControl* server = Server()) server->GetAllActiveSupplements();
    }
    RefreshPlayers();
}

// --- team lists and the team panel --------------------------------------------------------------

void GameManager::SetTeamMembers() {
    // Rebuilds the columns and the red and blue lists from the roster rather than patching them,
    // so it can be called again after any change.
    std::vector<PlayerDataClass> entries;
    if (PlayerDatabase* db = Roster()) entries = db->GetAllNotMonsters();
    GameObject* red = HudObject("spnlRedTeam");
    GameObject* neutral = HudObject("spnlNeutralTeam");
    GameObject* blue = HudObject("spnlBlueTeam");
    for (GameObject* column : {red, neutral, blue}) {
        if (!column) continue;
        // A copy of the child list, because taking a label out of its column changes the list
        // being walked.
        std::vector<Transform*> children(column->transform().children().begin(), column->transform().children().end());
        for (Transform* child : children) {
            auto* label = child->gameObject().GetComponent<Drag_PlayerLabel>();
            // Column contents that are not labels, or are labels marked to stay, are left in
            // place.
            if (!label || !label->canDestroy) continue;
            // Out of the column at once, gone at the end of the frame.
            child->SetParent(nullptr, false);
            child->gameObject().SetActive(false);
            Destroy(&child->gameObject());
        }
    }
    // The lists follow the roster: a player who changed team or left is no longer counted.
    allRedPlayers.clear();
    allBluePlayers.clear();
    // Teams 1 and 2 are counted; other players appear in neither list. Records with views in teams
    // 1, 1, 2 and 0 give two red and one blue.
    for (const PlayerDataClass& r : entries) {
        if (!HasView(r)) continue;
        if (r.playerTeam == 1) allRedPlayers.push_back(*r.networkViewID);
        if (r.playerTeam == 2) allBluePlayers.push_back(*r.networkViewID);
    }
    // One label per player or bot, in its team's column; the local player's is the one the team
    // buttons move.
    playerTeam = nullptr;
    // Without the template the lists above are still up to date, but no labels are made and
    // playerTeam stays null.
    GameObject* labelTemplate = HudObject("playerInTeam");
    if (!labelTemplate) return;
    for (const PlayerDataClass& r : entries) {
        // Any team number other than 1 or 2 lands in the neutral column.
        GameObject* column = r.playerTeam == 1 ? red : r.playerTeam == 2 ? blue : neutral;
        if (!column) continue;
        GameObject* copy = engine().scene().Instantiate(*labelTemplate, &column->transform());
        if (!copy) continue;
        // The copy is switched on explicitly, so the template itself can stay hidden in the panel.
        copy->SetActive(true);
        auto* label = copy->GetComponent<Drag_PlayerLabel>();
        if (!label) label = copy->AddComponent<Drag_PlayerLabel>();
        label->gManager = this;
        label->lblPlayerName = r.playerName;
        label->netPlayer = r.networkPlayer;
        if (auto* text = copy->GetComponentInChildren<UiText>(true)) {
            text->text = r.playerName;
            label->_label = text;
        }
        if (IsLocalRecord(r)) playerTeam = &copy->transform();
    }
}

// Returns both teams despite its name: element 0 is red and element 1 is blue. The numbers date
// from the last SetTeamMembers, not from the roster as it is now.
std::vector<int> GameManager::GetRedTeamPlayerCount() {
    return {static_cast<int>(allRedPlayers.size()), static_cast<int>(allBluePlayers.size())};
}

void GameManager::ChangeTeam(int player, int stop) {
    if (PlayerDatabase* db = Roster()) db->ChangeTeam(player, stop);
}

namespace {
// With no label or no column it does nothing, and the team change in the callers goes ahead
// without it.
void MoveLabel(Transform* label, GameObject* column) {
    if (label && column) label->SetParent(&column->transform(), false);
}
}  // namespace

// Moves the label on this machine at once, stores the choice in TEAM_PLAYER, which JoinGame and
// the avatar set-up read, and then passes it to the roster. The blue and neutral versions follow
// the same steps with 2 and 0.
void GameManager::AddPlayerToRedTeam() {
    MoveLabel(playerTeam.Get(), HudObject("spnlRedTeam"));
    Constants::TEAM_PLAYER.Of(engine()) = 1;
    ChangeTeam(MyPlayer(engine()), 1);
}

void GameManager::AddPlayerToBlueTeam() {
    MoveLabel(playerTeam.Get(), HudObject("spnlBlueTeam"));
    Constants::TEAM_PLAYER.Of(engine()) = 2;
    ChangeTeam(MyPlayer(engine()), 2);
}

void GameManager::AddPlayerToNeutralTeam() {
    MoveLabel(playerTeam.Get(), HudObject("spnlNeutralTeam"));
    // Team 0 means no choice: JoinGame will show its warning instead of making an avatar.
    Constants::TEAM_PLAYER.Of(engine()) = 0;
    ChangeTeam(MyPlayer(engine()), 0);
}

void GameManager::OpenTeamPanel() {
    Show(HudObject("pnlLoading"), false);
    Show(HudObject("pnlTeam"), true);
    SetTeamMembers();
}

// Leaves before playing, so unlike BackToMainMenu it reports no time played.
void GameManager::LeaveSelectTeam() {
    Show(HudObject("pnlTeam"), false);
    Show(HudObject("pnlLoading"), true);
    Network::Of(engine()).Disconnect();
    engine().LoadScene(0);
}

// Removes the local player's label only while it sits directly in one of the three columns; under
// another parent it is left alone and playerTeam keeps pointing to it.
void GameManager::ClearTeamPanel() {
    Transform* label = playerTeam.Get();
    if (!label || !label->parent()) return;
    for (std::string_view column : {"spnlRedTeam", "spnlNeutralTeam", "spnlBlueTeam"}) {
        GameObject* object = HudObject(column);
        if (object && label->parent() == &object->transform()) {
            Destroy(&label->gameObject());
            playerTeam = nullptr;
            return;
        }
    }
}

// The bars form a pool in which an inactive bar is a free one, so hiding a bar gives it back. With
// the first two active, the third is handed out; with none free the result is null.
GameObject* GameManager::EnableProgresBar(GameObject* target) {
    for (const Ref<GameObject>& ref : bars) {
        GameObject* bar = ref.Get();
        if (!bar || bar->activeSelf()) continue;
        // The target is optional: without one, or without HealthAndDamage on it, the bar is still
        // switched on and returned.
        if (target)
            if (auto* health = target->GetComponent<HealthAndDamage>())
                health->progressBar = bar->GetComponent<UiSlider>();
        bar->SetActive(true);
        return bar;
    }
    return nullptr;
}

// --- the characters present ---------------------------------------------------------------------

void GameManager::RefreshPlayers() {
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
        // Single-player characters have no network identity; they are keyed by position.
        RefreshPlayersSinglePlayer();
    } else {
        // Rebuilt from the tagged objects in the scene, keyed by the text of their network view
        // id. That is the same form PlayerArrived and PlayerDisconnected use for look-ups, so the
        // key format must stay common to them.
        allPlayers.clear();
        for (GameObject* player : engine().scene().FindGameObjectsWithTag(Names::kPlayerTag)) {
            auto* view = player->GetComponent<NetworkView>();
            if (!view) {
                Log::Error(fmt::format("{} is tagged \"{}\" but has no network view; it is left out", player->name(),
                                       Names::kPlayerTag),
                           kLogTag);
                continue;
            }
            allPlayers.Insert(ToString(view->viewID()), player);
        }
    }
    // The radar and the name plates are refreshed last, once the player table is complete.
    if (Component* radar = Radar()) radar->Call(Names::kRefreshAllTrackers);
    RefreshNamePlatesAndRank();
}

void GameManager::PlayerArrived(const std::string& netViewID) {
    // The table has to be rebuilt first, since the newcomer is looked up in it. If its avatar is
    // not in the scene yet, no arrival is raised.
    RefreshPlayers();
    auto it = allPlayers.find(netViewID);
    if (it != allPlayers.end() && it->second) enemyArrived.Raise(&it->second->transform());
}

void GameManager::NewEnemyArrived(Transform* newEnemy) {
    enemyArrived.Raise(newEnemy);
}

void GameManager::PlayerLeaved(Transform* enemy) {
    enemyDisconnected.Raise(enemy);
}

// Takes the departed player's entries out of the table, announces each one, refreshes the rest,
// and may bring in a bot as a replacement.
void GameManager::PlayerDisconnected(NetworkPlayer discoPlayer) {
    Engine& e = engine();
    std::vector<std::string> gone;
    PlayerDatabase* db = Roster();
    // A link that never joined the roster (it only greeted) brings no bot in when it goes.
    bool joined = false;
    if (db) {
        gone = db->GetAllDiscPlayers(discoPlayer);
        // Bots are passed over because they carry the number of the machine that runs them, not of
        // a player who joined.
        for (const PlayerDataClass& r : db->PlayerList)
            joined = joined || (!r.isAI && r.networkPlayer == discoPlayer.index);
    }
    for (const std::string& id : gone) {
        auto it = allPlayers.find(id);
        if (it == allPlayers.end()) continue;
        GameObject* leaver = it->second.Get();
        // Erased before the departure is raised, so listeners no longer find the leaver in the
        // table. An avatar that is already destroyed loses its entry without an event.
        allPlayers.erase(it);
        if (!leaver) continue;
        PlayerLeaved(&leaver->transform());
        if (Constants::HUNTER.Of(e))
            gameObject().SendMessage(Names::kClearAllTrophyIfIHave, Args{static_cast<const Object*>(leaver)},
                                     SendOptions::DontRequireReceiver);
    }
    RefreshPlayers();
    // The players left in the roster count, not the links.
    const int open = openConnections ? openConnections() : (db ? db->JoinedPlayers(discoPlayer) : 0);
    // A bot fills the place only when 8 or 9 remain: 7 or 10 brings none.
    if (joined && open > 7 && open <= 9)
        if (auto* spawner = e.scene().FindObjectOfType<EnemyGenerator>()) spawner->SpawnAIPlayer();
}

// --- the avatar ---------------------------------------------------------------------------------

namespace {
struct AvatarParts {
    GameObject* avatar = nullptr;
    CharConnector* hub = nullptr;
    Transform* camera = nullptr;
};
}  // namespace

// Makes the local avatar for both modes: chooses the character, instantiates it over the network,
// ties it to its hub, identity, team and camera, then activates it and raises shooterCreated.
// Several steps read what an earlier one stored, so the order matters. It returns early, changing
// no panels, if there is no character, an avatar already exists or the instantiation fails.
void GameManager::SetupMultiplayerGame() {
    Engine& e = engine();
    const bool dm = Constants::DEATHMACH.Of(e);
    const int skin = Prefs::GetInt(Names::kAvatarSkinKey, 0);
    if (!charContainer) charContainer = LoadCharactersAsset(e.resources(), Names::kCharactersData);
    if (!charData) charData = PickCharacter(charContainer.get(), Constants::MORE_CHARACTERS.Of(e), skin);
    if (!charData) {
        Log::Error("No character to play: the avatar is not made", kLogTag);
        return;
    }
    if (GameObject* existing = shooter.Get()) {
        // The avatar stays for the whole scene (restarts keep it): no second one.
        Log::Info(fmt::format("The avatar {} is already in the match", existing->name()), kLogTag);
        return;
    }
    const std::string path = std::string(Names::kCharactersInGame) + charData->prefabPath;
    Network& net = Network::Of(e);
    GameObject* avatar =
        net.Instantiate(path, GetSpawnPosition(Constants::TEAM_PLAYER.Of(e)), Quat::Identity(), Names::kAvatarGroup);
    if (!avatar) {
        Log::Error("The avatar " + path + " could not be made", kLogTag);
        return;
    }
    // Stored before DisableVRCamera, which finds the camera through shooter.
    shooter = avatar;
    DisableVRCamera();
    CharConnector* hub = avatar->GetComponent<CharConnector>();
    Transform* camera = avatar->transform().Find(Names::kMainCamera);
    const int points = Achivements::Of(e).GetTotalAchivementPoints();
    // Links the hub to the manager. The rank is set before AwakeFromAbove runs, and character is
    // assigned even when the hub is null, so later code must check it.
    auto hubSteps = [&] {
        character = hub;
        if (!hub) return;
        hub->myRank = GetRankFromPoints(points);
        hub->AwakeFromAbove(this, charData, false);
        hub->DisableNameplatesForMyself();
    };
    // Publishes the avatar, its view id and its camera object through Helpers, and updates the
    // roster entry. An avatar without a network view publishes an empty id.
    auto identitySteps = [&] {
        Helpers::SetShooter(avatar);
        auto* view = avatar->GetComponent<NetworkView>();
        Helpers::SetNetViewID(view ? ToString(view->viewID()) : std::string());
        if (PlayerDatabase* db = Roster()) db->UpdatePlayer();
        if (camera) Helpers::SetMainCameraGO(&camera->gameObject());
    };
    // Deathmatch publishes the identity before waking the hub, and a team match does it after.
    // Merging the two branches would change the order for one of the modes.
    if (dm) {
        identitySteps();
        hubSteps();
    } else {
        hubSteps();
        identitySteps();
    }
    HealthAndDamage* health = avatar->GetComponent<HealthAndDamage>();
    if (health) {
        health->SetTeam(Constants::TEAM_PLAYER.Of(e));
        health->playerName = playerName;
        health->SetNamePlateName();
    }
    if (hub) hub->FPS(this);
    // A gun chosen before the avatar existed goes into its hand now (and to the other machines).
    if (hub && gunSelected) hub->ChangeWeapon(gunSelected);
    // Both skin methods accept null, so a missing hub or mesh just leaves the default look.
    SetSkinOfAvatarFPS(hub ? hub->GetSkinMeshFPS() : nullptr, skin);
    SetSkinOfSpecificAvatar(hub ? hub->GetSkinMeshAvatar() : nullptr, skin);
    Camera* cameraComponent = camera ? camera->gameObject().GetComponent<Camera>() : nullptr;
    // Has to come before SetMapSpecific, which asks Helpers for the main camera to set its
    // background and walking sound.
    Helpers::SetMainCamera(cameraComponent);
    mainCamera = cameraComponent;
    cAudio = camera ? camera->gameObject().GetComponent<CameraAudio>() : nullptr;
    if (CameraAudio* audio = cAudio.Get()) audio->StartSound(false);
    SetMapSpecific();
    if (cameraComponent) cameraComponent->fieldOfView = Names::kAvatarFieldOfView;
    if (dm) {
        // Only the host spawns monsters, and only in deathmatch here; clients do not start a set
        // of their own.
        if (net.isHost() && !Constants::IS_SINGLE_PLAYER.Of(e))
            if (auto* spawner = e.scene().FindObjectOfType<EnemyGenerator>()) spawner->SpawnMonstersAsync();
        if (hub) hub->SetPlayerMotor(avatar->GetComponent<CharacterMotor>());
    }
    // The local avatar's own radar marker is switched off, if it has one.
    if (Component* marker = avatar->GetComponent(Names::kRadarMarkerClass)) marker->SetEnabled(false);
    if (!dm)
        if (std::shared_ptr<DataContainer> content = Helpers::DataCont()) content->SetStartMultiplayer();
    if (health) health->gManager = this;
    // Activated only now, after the hub, team, name, camera and manager links are in place.
    avatar->SetActive(true);
    GunDefinition::DefaultStats();
    if (!dm) Show(pnlOptions.Get(), false);
    // Raised when shooter is set and active, so listeners can use the avatar straight away.
    shooterCreated.Raise();
    TurnOffUnsusedPanels();
    // The set-up opens and closes the options menu without counting it as a button press.
    OpenMenuOptions();
    // After this pair the HUD is shown, paused is false and the motor accepts control, whatever
    // their state was before.
    MenuOptionsHide();
}

void GameManager::SetupDMGame() {
    // The deathmatch set-up differs only where SetupMultiplayerGame reads the deathmatch flag.
    SetupMultiplayerGame();
}

void GameManager::JoinGame() {
    Engine& e = engine();
    // Set before the team check, so a later admission does not schedule the join again even when
    // this call ends at the warning.
    joinedGame = true;
    if (Constants::TEAM_PLAYER.Of(e) <= 0) {
        // The warning goes over the team panel, which stays: the player picks a team from it.
        Notification(std::string(Names::kChooseTeamWarning));
        return;
    }
    Show(HudObject("pnlWarning"), false);
    SetupMultiplayerGame();
    Show(hud.Get(), true);
    Show(pnlOptions.Get(), false);
    if (auto* options = e.scene().FindObjectOfType<MenuOptions>()) options->CheckChat();
    // Shooting is allowed after the avatar set-up and the HUD, not while the player is still
    // choosing a team.
    Constants::CAN_SHOOT.Of(e) = true;
    Show(HudObject("pnlTeam"), false);
}

// The deathmatch counterpart of JoinGame: no team is needed, so there is no check that could stop
// it, and the panel it closes is the deathmatch one.
void GameManager::JoinDMGame() {
    Engine& e = engine();
    joinedGame = true;
    SetupDMGame();
    Show(HudObject("pnlWarning"), false);
    Show(hud.Get(), true);
    Show(pnlOptions.Get(), false);
    Show(HudObject("pnlDeathMatch"), false);
    if (auto* options = e.scene().FindObjectOfType<MenuOptions>()) options->CheckChat();
    Constants::CAN_SHOOT.Of(e) = true;
}

// --- registration -------------------------------------------------------------------------------

void GameManager::RegisterMultiplayer(ClassBuilder<GameManager>& b) {
    // These three names come from the network layer's own constants, so its connection events
    // reach the handlers by name.
    b.Method(std::string(NetworkEvents::kConnectFailed), &GameManager::OnConnectFailed);
    b.Method(std::string(NetworkEvents::kConnectedToHost), &GameManager::OnConnectedToHost);
    b.Method(std::string(NetworkEvents::kDisconnectedFromHost), &GameManager::OnDisconnectedFromHost);
    b.Method("JustEnteredRoomOnJoin", &GameManager::JustEnteredRoomOnJoin);
    b.Method("InitializeServer", &GameManager::InitializeServer);
    b.Method("ServerAllowedJoin", &GameManager::ServerAllowedJoin);
    b.Method("SetTeamMembers", &GameManager::SetTeamMembers);
    b.Method("RefreshPlayers", &GameManager::RefreshPlayers);
    b.Method("PlayerArrived", &GameManager::PlayerArrived);
    b.Method("NewEnemyArrived", &GameManager::NewEnemyArrived);
    b.Method("PlayerDisconnected", &GameManager::PlayerDisconnected);
    b.Method("PlayerLeaved", &GameManager::PlayerLeaved);
    b.Method("SetupMultiplayerGame", &GameManager::SetupMultiplayerGame);
    b.Method("SetupDMGame", &GameManager::SetupDMGame);
    // The same constants are passed to Invoke in ServerAllowedJoin; a different name here would
    // leave the delayed join with nothing to call.
    b.Method(std::string(Names::kJoinGame), &GameManager::JoinGame);
    b.Method(std::string(Names::kJoinDMGame), &GameManager::JoinDMGame);
    b.Method("ChangeTeam", &GameManager::ChangeTeam);
    b.Method("AddPlayerToRedTeam", &GameManager::AddPlayerToRedTeam);
    b.Method("AddPlayerToBlueTeam", &GameManager::AddPlayerToBlueTeam);
    b.Method("AddPlayerToNeutralTeam", &GameManager::AddPlayerToNeutralTeam);
    b.Method("OpenTeamPanel", &GameManager::OpenTeamPanel);
    b.Method("LeaveSelectTeam", &GameManager::LeaveSelectTeam);
    b.Method("ClearTeamPanel", &GameManager::ClearTeamPanel);
    RegisterClock(b);
}

}  // namespace grell
