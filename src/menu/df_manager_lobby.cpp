// The menu manager's lobby beyond the survival road: the multiplayer panel and its quick match
// through the master-server control, the password games, buying maps, the team-choice panel and
// hosting a game from the menu.
#include <charconv>

#include <fmt/format.h>

#include "data/constants.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "menu/menu_names.h"
#include "net/message_set.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/net/wire.h"
#include "platform/services/device.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/shop.h"
#include "toolkit/grid_children_scaler.h"

namespace grell {

namespace N = MenuNames;

namespace {

constexpr std::string_view kTag = "menu";
constexpr std::string_view kTeamLists[] = {"spnlNeutralTeam", "spnlRedTeam", "spnlBlueTeam"};

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Tells only whether the device reports a network, not whether the master server answers;
// canConnect is tested separately for that.
bool Online(Engine& engine) {
    return Device::Of(engine).internetReachability() != InternetReachability::NotReachable;
}

// A whole number written in decimal, nothing else.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    // Parsing must use up the whole text: "12" gives 12, while "12a", " 12" and a number too large
    // for an int give nothing. A leading minus is accepted, so the caller still has to check the
    // range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Compares the names of immediate children only, so an object of the same name deeper in the card
// is not taken. A null node gives null, which lets callers pass on the result of a failed Find.
GameObject* DirectChild(Transform* node, std::string_view name) {
    if (!node) return nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        if (Transform* child = node->GetChild(i); child && child->gameObject().name() == name)
            return &child->gameObject();
    return nullptr;
}

// Every row of a list goes at once, so the list is empty afterwards.
void ClearRows(Engine& engine, GameObject* list) {
    if (!list) return;
    // The last row goes first, and it has to go immediately: the loop ends only because each
    // removal lowers the child count.
    Transform& t = list->transform();
    while (t.childCount() > 0) engine.scene().DestroyImmediate(&t.GetChild(t.childCount() - 1)->gameObject());
}

}  // namespace

// --- maps -----------------------------------------------------------------------------------------

const Map* DfManager::MapOfTable(int table) const {
    auto content = Helpers::DataCont();
    if (!content) return nullptr;
    const auto& maps = content->allMapsForGame.MapsForGame();
    // The bounds are checked here so that callers can pass unchecked numbers, including those read
    // from another machine's texts.
    if (table < 1 || table > static_cast<int>(maps.size())) return nullptr;
    return &maps[static_cast<std::size_t>(table - 1)];
}

GameObject* DfManager::GetPnlLockedForTransform(Transform* node) const {
    return DirectChild(node, N::kCardLocked);
}

GameObject* DfManager::GetMapSize(Transform* node) const {
    return DirectChild(node, N::kCardSize);
}

GameObject* DfManager::GetMapEnvironment(Transform* node) const {
    return DirectChild(node, N::kCardEnvironment);
}

// Survival and multiplayer have separate map lists, so the mode decides whose selected card is
// bought.
void DfManager::BuyMap() {
    const bool survival = Constants::IS_SINGLE_PLAYER.Of(engine());
    BuyMapAt(SelectedTable(survival ? coverflowMapsSurvival.Get() : coverflowMaps.Get()));
}

// Looks the name up and passes on its table number, index plus one, so both forms of buying share
// the checks in BuyMapAt. The first map with that name is taken.
void DfManager::BuyMap(const std::string& mapName) {
    auto content = Helpers::DataCont();
    if (!content) return;
    const auto& maps = content->allMapsForGame.MapsForGame();
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (maps[i].Name() == mapName) return BuyMapAt(static_cast<int>(i) + 1);
    Log::Error(fmt::format("No map \"{}\" to buy", mapName), kTag);
}

// Sells one map. All refusals come before the first change, so a failed purchase leaves the coins,
// the map and tableNumber as they were.
void DfManager::BuyMapAt(int table) {
    auto content = Helpers::DataCont();
    const Map* chosen = MapOfTable(table);
    if (!content || !chosen) return;
    // Only a locked map is sold: an unlocked one costs nothing and stays as it is.
    if (chosen->Unlocked()) {
        Log::Info(fmt::format("The map \"{}\" is unlocked already", chosen->Name()), kTag);
        return;
    }
    Shop* coins = GetShop();
    // Having exactly the price is enough. A missing shop is answered with the same notice as too
    // few coins.
    if (!coins || coins->Coins() < N::kMapPrice) {
        GlobalNotification(Constants::NOT_MONEY, false);
        return;
    }
    tableNumber = table;
    Map& map = content->allMapsForGame.MapsForGame()[static_cast<std::size_t>(table - 1)];
    map.SetUnlocked(true);
    // Both lists show a card for this map, so both locks are hidden, whichever list it was bought
    // from.
    for (GameObject* list : {coverflowMapsSurvival.Get(), coverflowMaps.Get()}) {
        Transform* card = list ? list->transform().Find(map.Name()) : nullptr;
        Show(GetPnlLockedForTransform(card), false);
    }
    // The price is taken by adding a negative amount, after the map is marked unlocked and before
    // the map is saved.
    coins->AddCoins(-N::kMapPrice);
    content->SaveMapDataToPlayerPrefs(map.Name());
    GlobalNotification(std::string(N::kMapUnlocked), true);
}

// --- the multiplayer panel ------------------------------------------------------------------------

void DfManager::MultiplayerFromMain() {
    Engine& e = engine();
    Show(backgroundFront.Get(), false);
    if (!Online(e)) {
        GlobalNotification(std::string(N::kNoInternetForMultiplayer), false);
        return;
    }
    // Binding may have found no control, so the scene is searched once more. An inactive control
    // is switched on here because the later steps ask it for rooms.
    if (!serverCtrl) serverCtrl = e.scene().FindObjectOfType<ServerControl>();
    if (ServerControl* server = serverCtrl.Get(); server && !server->gameObject().activeSelf())
        server->gameObject().SetActive(true);
    Constants::IS_SINGLE_PLAYER.Of(e) = false;
    RefreshMapCards(coverflowMaps.Get());
    // Without a valid player name the main panel stays open and the wanted panel is noted in
    // goToPanel. The mode flag and the map cards are already set by then.
    if (!CheckPlayerName()) {
        goToPanel = std::string(N::kGoToMultiplayer);
        return;
    }
    Click();
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    if (GameObject* list = coverflowMaps.Get())
        if (auto* scaler = list->GetComponent<GridChildrenScaler>()) scaler->SetEnabled(true);
    SetChestVisibility();
    Show(pnlMultiplayer.Get(), true);
    // The stored choice is applied again through the same methods the player's click uses, so the
    // checkbox and the stored value agree when the panel opens. Any value but 0 counts as
    // deathmatch here.
    if (TeamDeath() != 0)
        CheckedDeathmatch();
    else
        CheckedTeamfight();
}

// Stores 0 for a team fight; CheckedDeathmatch stores 1. The box is set without notifying its
// listeners, so setting it from code does not call back into these methods.
void DfManager::CheckedTeamfight() {
    Click();
    if (UiToggle* box = MenuWidget<UiToggle>("cbxDeathmatch")) box->SetIsOnWithoutNotify(false);
    SetTeamDeath(0);
}

void DfManager::CheckedDeathmatch() {
    Click();
    if (UiToggle* box = MenuWidget<UiToggle>("cbxDeathmatch")) box->SetIsOnWithoutNotify(true);
    SetTeamDeath(1);
}

void DfManager::MainFromMultiplayer() {
    Click();
    Constants::IS_SINGLE_PLAYER.Of(engine()) = false;
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    SetChestVisibility();
    Show(pnlMultiplayer.Get(), false);
    ShowFrontBackground();
}

// --- the quick match ------------------------------------------------------------------------------

void DfManager::StartMultiplayer() {
    Click();
    if (!CheckPlayerName()) return;
    ServerControl* server = serverCtrl.Get();
    // A control that cannot connect yet is treated like a missing one, and the player can simply
    // press again later.
    if (!server || !server->canConnect) {
        GlobalNotification(std::string(N::kSearchingServers), false);
        return;
    }
    tableNumber = SelectedTable(coverflowMaps.Get());
    const Map* map = MapOfTable(tableNumber);
    if (!map || !map->Unlocked()) {
        GlobalNotification(std::string(N::kLockedMap), false);
        return;
    }
    Constants::DEATHMACH.Of(engine()) = TeamDeath() == 1;
    GlobalRoomsFromTable();
}

// Differs from StartMultiplayer only in how the table is picked. A locked map is not drawn again:
// the player gets the locked notice and may try once more.
void DfManager::StartMultiplayerRandomMap() {
    Click();
    if (!CheckPlayerName()) return;
    ServerControl* server = serverCtrl.Get();
    if (!server || !server->canConnect) {
        GlobalNotification(std::string(N::kSearchingServers), false);
        return;
    }
    auto content = Helpers::DataCont();
    const int count = content ? static_cast<int>(content->allMapsForGame.MapsForGame().size()) : 0;
    // With no maps there is no valid range to draw from.
    if (count < 1) return;
    // The draw is a list index and the added one makes it a table number, so index 0 becomes table
    // 1.
    tableNumber = engine().random().Range(0, count) + 1;
    const Map* map = MapOfTable(tableNumber);
    if (!map || !map->Unlocked()) {
        GlobalNotification(std::string(N::kLockedMap), false);
        return;
    }
    Constants::DEATHMACH.Of(engine()) = TeamDeath() == 1;
    GlobalRoomsFromTable();
}

// Marks the game as public before asking for rooms. JoinEntry sets this flag only for password
// games, so a public join depends on its having been cleared here.
void DfManager::GlobalRoomsFromTable() {
    Constants::IS_LOCAL_GAME.Of(engine()) = false;
    ClearListGlobal();
    Click();
    Show(pnlMultiplayer.Get(), false);
    RefreshRoomsListGlobal();
}

// The old rows are removed before the request, so rooms of an earlier search do not mix with the
// new ones. The request is for tableNumber, which must be set beforehand.
void DfManager::RefreshRoomsListGlobal() {
    Click();
    ClearListGlobal();
    if (ServerControl* server = serverCtrl.Get()) server->GetActiveRoomsGlobal(tableNumber);
}

void DfManager::ClearListGlobal() {
    ClearRows(engine(), MenuObject("scrollPanelGlobal"));
}

void DfManager::ClearListLocal() {
    ClearRows(engine(), MenuObject("scrollPanelLocal"));
}

// The shared way into a listed game. The entry is parsed and its table checked before any state
// changes; then the mode, the table and the host data are set, and only after that does the level
// start, because StartLevel is given the table and the match needs to know its host.
void DfManager::JoinEntry(const net::HostEntry& entry, bool password) {
    Engine& e = engine();
    // The mode and the map come from the other machine's texts: read them strictly and keep the
    // table to the maps of this game.
    auto mode =
        password ? ServerNames::ParsePassword(entry.comment) : ServerNames::ParsePublic(entry.gameType, entry.comment);
    if (!mode || !MapOfTable(mode->table)) {
        Log::Error("A listed game names no mode and map of this game; it is not joined", kTag);
        // An unusable public entry leads on to hosting a game of one's own. An unusable password
        // entry just ends the attempt.
        if (!password) TeamFromGlobalRooms();
        return;
    }
    ServerControl* server = serverCtrl.Get();
    if (!server) return;
    Constants::DEATHMACH.Of(e) = mode->deathmatch;
    if (password) Constants::IS_LOCAL_GAME.Of(e) = true;
    tableNumber = mode->table;
    server->SetHostData(entry);
    StartLevel(tableNumber);
}

// The room is an index into the server control's current offers. An index outside them, negative
// ones included, is ignored, since the list may have changed since the number was issued.
void DfManager::JoinTeam(int room) {
    ServerControl* server = serverCtrl.Get();
    if (!server || room < 0 || room >= static_cast<int>(server->offeredRooms.size())) return;
    JoinEntry(server->offeredRooms[static_cast<std::size_t>(room)], false);
}

// The same index check as JoinTeam, but the entry is read as a password game, which also sets the
// local-game flag.
void DfManager::JoinTeamLocal(int room) {
    ServerControl* server = serverCtrl.Get();
    if (!server || room < 0 || room >= static_cast<int>(server->offeredRooms.size())) return;
    JoinEntry(server->offeredRooms[static_cast<std::size_t>(room)], true);
}

// Leads from the search to hosting a public game. A deathmatch has no teams to choose, so it is
// hosted at once; a team fight opens the team panel with the create button for public games and
// the player's label in the neutral list.
void DfManager::TeamFromGlobalRooms() {
    EnableTeamScalers(true);
    if (Constants::DEATHMACH.Of(engine())) {
        CreateDeathMatch();
        return;
    }
    Click();
    Show(pnlGlobalRooms.Get(), false);
    Show(pnlSelectTeam.Get(), true);
    // Both kinds of game share this panel, so exactly one create button is shown.
    // TeamFromLocalRooms makes the opposite choice.
    Show(MenuObject("btnCreateGameGlobal"), true);
    Show(MenuObject("btnCreateGameLocal"), false);
    if (UiInputField* box = MenuWidget<UiInputField>("maxPlayersTexBox")) box->SetText("6");
    PlayerOnStartTeamPanel();
}

void DfManager::MultiplayerFromGlobalRooms() {
    Click();
    Show(pnlGlobalRooms.Get(), false);
    Show(pnlMultiplayer.Get(), true);
}

// --- password games -------------------------------------------------------------------------------

void DfManager::LocalRoomsFromMultiplayer() {
    Engine& e = engine();
    Constants::IS_LOCAL_GAME.Of(e) = true;
    // The map and mode of a password game are those chosen on the multiplayer panel.
    tableNumber = SelectedTable(coverflowMaps.Get());
    Constants::DEATHMACH.Of(e) = TeamDeath() == 1;
    Click();
    Show(pnlMultiplayer.Get(), false);
    Show(pnlLocalRooms.Get(), true);
}

void DfManager::MultiplayerFromLocalRooms() {
    Click();
    Show(pnlLocalRooms.Get(), false);
    Show(pnlMultiplayer.Get(), true);
}

// Reads the password from its box and asks for games that use it. The text is kept in the password
// member, which CreateGame also uses when hosting.
void DfManager::SearchForLocalRooms() {
    Click();
    UiInputField* box = MenuWidget<UiInputField>("passwordTextBox");
    password = box ? box->text() : "";
    // The box can still hold its prompt text, which is treated like an empty password and not
    // searched for.
    if (password.empty() || password == N::kPasswordPlaceholder || password == N::kEnterPassword) {
        GlobalNotification(std::string(N::kEnterPassword), false);
        return;
    }
    // Cleared only after the password is accepted, so a refused search leaves the earlier rows on
    // screen.
    ClearListLocal();
    if (ServerControl* server = serverCtrl.Get()) server->GetActiveRoomsLocal(password);
}

// Builds one clickable row from the template "roomItemPrefab". Without the list or the template
// nothing is added and nothing is logged.
void DfManager::AddRoomRow(GameObject* list, const net::HostEntry& entry, bool passwordGame) {
    auto row = menuTemplates.find("roomItemPrefab");
    if (!list || row == menuTemplates.end() || !row->second) return;
    auto* image = AddControl<UiImage>(&list->transform(), *row->second);
    if (!image) return;
    GameObject& made = image->gameObject();
    // Rows are named by their place in the list ("lblOneRoom1", ...), never by the game's name.
    made.SetName(fmt::format("lblOneRoom{}", list->transform().childCount()));
    made.transform().SetLocalScale({1, 1, 1});
    if (Transform* label = made.transform().Find("Text"))
        if (auto* text = label->gameObject().GetComponent<UiText>()) {
            // The other machine's name is shown as it is, never read as markup.
            text->richText = false;
            // Both numbers are shown one higher than the entry holds them: 2 connected with a
            // limit of 5 reads "3/6".
            text->text = fmt::format("{}  {}/{}", entry.gameName, entry.connectedPlayers + 1, entry.playerLimit + 1);
        }
    if (auto* button = made.GetComponent<UiButton>()) {
        Ref<DfManager> self = this;
        // The entry is captured by value, so the row joins the game it shows even if offeredRooms
        // has been refilled since. The password flag is kept as well and decides how JoinEntry
        // parses the texts.
        button->onClick.AddListener(*this, [self, entry, passwordGame] {
            if (DfManager* menu = self.Get()) {
                menu->Click();
                menu->JoinEntry(entry, passwordGame);
            }
        });
    }
}

// Turns an index into offeredRooms into a row of the password list. Rows are appended, so the list
// has to be cleared before a new search fills it.
void DfManager::AddRoomToListLocal(int room) {
    ServerControl* server = serverCtrl.Get();
    if (!server || room < 0 || room >= static_cast<int>(server->offeredRooms.size())) return;
    AddRoomRow(MenuObject("scrollPanelLocal"), server->offeredRooms[static_cast<std::size_t>(room)], true);
}

// The public counterpart: same offers, but the row goes to the global list and is later parsed as
// a public game.
void DfManager::AddRoomToListGlobal(int room) {
    ServerControl* server = serverCtrl.Get();
    if (!server || room < 0 || room >= static_cast<int>(server->offeredRooms.size())) return;
    AddRoomRow(MenuObject("scrollPanelGlobal"), server->offeredRooms[static_cast<std::size_t>(room)], false);
}

// --- the team-choice panel ------------------------------------------------------------------------

void DfManager::EnableTeamScalers(bool enabled) {
    for (std::string_view list : kTeamLists)
        if (GameObject* object = MenuObject(list))
            if (auto* scaler = object->GetComponent<GridChildrenScaler>()) scaler->SetEnabled(enabled);
}

// Puts a fresh label for the player into the neutral list and resets the chosen team to 0. The
// list's scaler is off while the label is made and on again afterwards, so it does not lay out a
// half-finished row.
void DfManager::PlayerOnStartTeamPanel() {
    GameObject* neutral = MenuObject("spnlNeutralTeam");
    auto label = menuTemplates.find("lblPN");
    // One label at a time: an earlier one (the panel opened again) goes first.
    if (GameObject* old = player.Get()) engine().scene().DestroyImmediate(old);
    player = nullptr;
    auto* scaler = neutral ? neutral->GetComponent<GridChildrenScaler>() : nullptr;
    if (scaler) scaler->SetEnabled(false);
    Click();
    // If the list or the template is missing, player stays null, and CreateRoom then refuses with
    // the notice to choose a team.
    if (neutral && label != menuTemplates.end() && label->second) {
        if (GameObject* made = engine().scene().Instantiate(*label->second, &neutral->transform())) {
            made->transform().SetLocalScale({1, 1, 1});
            player = made;
        }
    }
    if (scaler) scaler->SetEnabled(true);
    Constants::TEAM_PLAYER.Of(engine()) = 0;
    if (GameObject* made = player.Get(); made && made->transform().childCount() > 0)
        if (auto* text = made->transform().GetChild(0)->gameObject().GetComponent<UiText>()) {
            // The player's own name is also shown as plain text, so markup characters in it appear
            // as typed. The text component is expected on the label's first child.
            text->richText = false;
            text->text = playerName;
        }
}

// Moves the player's label to another list and records the team, with the scalers off during the
// move. The team number changes only if both label and list exist, so it stays in step with where
// the label is. Teams are 0 for neutral, 1 for red and 2 for blue.
void DfManager::MoveLabelTo(std::string_view list, int team) {
    EnableTeamScalers(false);
    Click();
    GameObject* target = MenuObject(list);
    if (GameObject* label = player.Get(); label && target) {
        label->transform().SetParent(&target->transform(), false);
        Constants::TEAM_PLAYER.Of(engine()) = team;
    }
    EnableTeamScalers(true);
}

void DfManager::AddPlayerToRedTeam() {
    MoveLabelTo("spnlRedTeam", 1);
}

void DfManager::AddPlayerToBlueTeam() {
    MoveLabelTo("spnlBlueTeam", 2);
}

void DfManager::AddPlayerToNeutralTeam() {
    MoveLabelTo("spnlNeutralTeam", 0);
}

// Works the team out again from the list the label sits in, for when the label's place is to
// decide and not the stored number. A label in the neutral list, elsewhere or absent gives 0.
void DfManager::CheckTeam() {
    GameObject* label = player.Get();
    Transform* parent = label ? label->transform().parent() : nullptr;
    int team = 0;
    if (parent && &parent->gameObject() == MenuObject("spnlBlueTeam")) team = 2;
    if (parent && &parent->gameObject() == MenuObject("spnlRedTeam")) team = 1;
    Constants::TEAM_PLAYER.Of(engine()) = team;
}

// Removes the label only if it sits in one of the three team lists. The reference is cleared right
// after the object is destroyed, so later calls see no label.
void DfManager::ClearTeamPanels() {
    GameObject* label = player.Get();
    Transform* parent = label ? label->transform().parent() : nullptr;
    if (!parent) return;
    for (std::string_view list : kTeamLists)
        if (&parent->gameObject() == MenuObject(list)) {
            engine().scene().DestroyImmediate(label);
            player = nullptr;
            return;
        }
}

// Goes up in steps of two: from 8 to 10, and at 10 it stays. The box is rewritten from maxPlayers
// even when the number does not move, so a number typed there is replaced.
void DfManager::IncreasePlayers() {
    Click();
    if (maxPlayers >= 2 && maxPlayers <= 9) maxPlayers += 2;
    if (UiInputField* box = MenuWidget<UiInputField>("maxPlayersTexBox")) box->SetText(std::to_string(maxPlayers));
}

// The reverse step: from 4 to 2, and at 2 it stays. As in IncreasePlayers, the box follows the
// member and not the other way round.
void DfManager::DecreasePlayers() {
    Click();
    if (maxPlayers >= 3 && maxPlayers <= 10) maxPlayers -= 2;
    if (UiInputField* box = MenuWidget<UiInputField>("maxPlayersTexBox")) box->SetText(std::to_string(maxPlayers));
}

// Hosts the game and starts its level; the result tells whether both steps were reached. The name,
// the table and, for a password game, the password come from members, so the calling path must
// have set them before.
bool DfManager::CreateGame(bool passwordGame, int players) {
    ServerControl* server = serverCtrl.Get();
    if (!server) {
        Log::Error("The menu has no master-server control; no game is hosted", kTag);
        return false;
    }
    if (passwordGame)
        server->CreateRoomLocal(password, playerName, players, tableNumber);
    else
        server->CreateRoomGlobal(playerName, players, tableNumber);
    // A game that could not be hosted opens no match.
    if (!Network::Of(engine()).isHost()) {
        GlobalNotification(std::string(N::kNotHosted), false);
        return false;
    }
    StartLevel(tableNumber);
    return true;
}

void DfManager::CreateRoomGlobal() {
    CreateRoom(false, N::kNoInternetForPublicGame);
}

void DfManager::CreateRoomLocal() {
    CreateRoom(true, N::kNoInternetForMultiplayer);
}

// The team panel's create button: a player count in range and a team chosen, then the game.
void DfManager::CreateRoom(bool passwordGame, std::string_view noInternet) {
    Engine& e = engine();
    if (!Online(e)) {
        GlobalNotification(std::string(noInternet), false);
        return;
    }
    Click();
    UiInputField* box = MenuWidget<UiInputField>("maxPlayersTexBox");
    const std::string text = box ? box->text() : "";
    if (text.empty()) {
        GlobalNotification(std::string(N::kNoPlayerCount), false);
        return;
    }
    // Text that is no whole number and a number out of range get the same notice, so "abc" and a
    // negative count are both answered with the allowed range.
    const std::optional<int> count = WholeNumber(text);
    if (!count || *count < N::kMinPlayers || *count > N::kMaxPlayers) {
        GlobalNotification(std::string(N::kPlayerCountRange), false);
        return;
    }
    GameObject* label = player.Get();
    Transform* parent = label ? label->transform().parent() : nullptr;
    // A label still in the neutral list means no choice was made. A missing label is treated the
    // same way, as there is nothing to tell the team from.
    if (!label || (parent && &parent->gameObject() == MenuObject("spnlNeutralTeam"))) {
        GlobalNotification(std::string(N::kChooseTeam), false);
        return;
    }
    // Covers a label that is outside the neutral list while the stored team is still 0; the game
    // is then not created and no notice is given.
    if (Constants::TEAM_PLAYER.Of(e) <= 0) return;
    // The typed count becomes the member's value only now, so a later press of the increase or
    // decrease button goes on from it.
    maxPlayers = *count;
    CreateGame(passwordGame, maxPlayers);
}

// A deathmatch takes a fixed player count and no team, so it goes straight to CreateGame and skips
// the checks of CreateRoom.
void DfManager::CreateDeathMatch() {
    Click();
    CreateGame(false, N::kDeathmatchPlayers);
}

void DfManager::CreateDeathMatchLocal() {
    Click();
    CreateGame(true, N::kDeathmatchPlayers);
}

// The password-game counterpart of TeamFromGlobalRooms. It reads the password again from the box,
// so a game can be hosted without a search first, and checks the map's lock, which
// LocalRoomsFromMultiplayer did not.
void DfManager::TeamFromLocalRooms() {
    EnableTeamScalers(true);
    UiInputField* box = MenuWidget<UiInputField>("passwordTextBox");
    password = box ? box->text() : "";
    if (password.empty() || password == N::kPasswordPlaceholderLower || password == N::kPasswordPlaceholderWarning) {
        GlobalNotification(std::string(N::kEnterPassword), false);
        return;
    }
    // Uses the table chosen when the password panel was opened, not the card selected at this
    // moment.
    const Map* map = MapOfTable(tableNumber);
    if (!map || !map->Unlocked()) {
        GlobalNotification(std::string(N::kLockedMap), false);
        return;
    }
    if (Constants::DEATHMACH.Of(engine())) {
        CreateDeathMatchLocal();
        return;
    }
    Click();
    Show(pnlLocalRooms.Get(), false);
    Show(pnlSelectTeam.Get(), true);
    // The reverse of the public path: only the create button for password games is offered, so
    // that the password member is used.
    Show(MenuObject("btnCreateGameLocal"), true);
    Show(MenuObject("btnCreateGameGlobal"), false);
    if (UiInputField* count = MenuWidget<UiInputField>("maxPlayersTexBox")) count->SetText("6");
    PlayerOnStartTeamPanel();
}

void DfManager::LocalRoomsFromTeam() {
    Click();
    Show(pnlSelectTeam.Get(), false);
    Show(pnlLocalRooms.Get(), true);
}

// Hides all three panels it can be reached from, so the caller need not say where it came from. It
// places no player label; PlayerOnStartTeamPanel does that.
void DfManager::OpenTeamPanel() {
    EnableTeamScalers(true);
    Click();
    Show(pnlGlobalRooms.Get(), false);
    Show(pnlLocalRooms.Get(), false);
    Show(pnlMultiplayer.Get(), false);
    Show(pnlSelectTeam.Get(), true);
}

void DfManager::JustEnteredRoom() {
    Click();
    OpenTeamPanel();
}

// Registers the lobby's operations under the names used to call them as text. A lookup with
// HasMethod simply fails for an unknown name, so renaming one here can make a caller stop working
// without an error.
void DfManager::RegisterLobby(ClassBuilder<DfManager>& b) {
    b.Method("MultiplayerFromMain", &DfManager::MultiplayerFromMain);
    b.Method("CheckedTeamfight", &DfManager::CheckedTeamfight);
    b.Method("CheckedDeathmatch", &DfManager::CheckedDeathmatch);
    b.Method("MainFromMultiplayer", &DfManager::MainFromMultiplayer);
    b.Method("StartMultiplayer", &DfManager::StartMultiplayer);
    b.Method("StartMultiplayerRandomMap", &DfManager::StartMultiplayerRandomMap);
    b.Method("GlobalRoomsFromTable", &DfManager::GlobalRoomsFromTable);
    b.Method("RefreshRoomsListGlobal", &DfManager::RefreshRoomsListGlobal);
    b.Method("ClearListGlobal", &DfManager::ClearListGlobal);
    b.Method("ClearListLocal", &DfManager::ClearListLocal);
    // Three of the names come from NetNames and not from literals, so they change together with
    // the other users of those constants.
    b.Method(std::string(NetNames::kDfJoinTeam), &DfManager::JoinTeam);
    b.Method(std::string(NetNames::kDfTeamFromGlobalRooms), &DfManager::TeamFromGlobalRooms);
    b.Method(std::string(NetNames::kDfAddRoomToListLocal), &DfManager::AddRoomToListLocal);
    b.Method("AddRoomToListGlobal", &DfManager::AddRoomToListGlobal);
    b.Method("JoinTeamLocal", &DfManager::JoinTeamLocal);
    b.Method("MultiplayerFromGlobalRooms", &DfManager::MultiplayerFromGlobalRooms);
    b.Method("LocalRoomsFromMultiplayer", &DfManager::LocalRoomsFromMultiplayer);
    b.Method("MultiplayerFromLocalRooms", &DfManager::MultiplayerFromLocalRooms);
    b.Method("SearchForLocalRooms", &DfManager::SearchForLocalRooms);
    // BuyMap is overloaded, so its address alone is ambiguous and each cast picks one form. Both
    // are registered under the same name and differ only in their arguments.
    b.Method("BuyMap", static_cast<void (DfManager::*)()>(&DfManager::BuyMap));
    b.Method("BuyMap", static_cast<void (DfManager::*)(const std::string&)>(&DfManager::BuyMap));
    b.Method("PlayerOnStartTeamPanel", &DfManager::PlayerOnStartTeamPanel);
    b.Method("AddPlayerToRedTeam", &DfManager::AddPlayerToRedTeam);
    b.Method("AddPlayerToBlueTeam", &DfManager::AddPlayerToBlueTeam);
    b.Method("AddPlayerToNeutralTeam", &DfManager::AddPlayerToNeutralTeam);
    b.Method("CheckTeam", &DfManager::CheckTeam);
    b.Method("ClearTeamPanels", &DfManager::ClearTeamPanels);
    b.Method("IncreasePlayers", &DfManager::IncreasePlayers);
    b.Method("DecreasePlayers", &DfManager::DecreasePlayers);
    b.Method("CreateRoomGlobal", &DfManager::CreateRoomGlobal);
    b.Method("CreateRoomLocal", &DfManager::CreateRoomLocal);
    b.Method("CreateDeathMatch", &DfManager::CreateDeathMatch);
    b.Method("CreateDeathMatchLocal", &DfManager::CreateDeathMatchLocal);
    b.Method("TeamFromLocalRooms", &DfManager::TeamFromLocalRooms);
    b.Method("LocalRoomsFromTeam", &DfManager::LocalRoomsFromTeam);
    b.Method("OpenTeamPanel", &DfManager::OpenTeamPanel);
    b.Method("JustEnteredRoom", &DfManager::JustEnteredRoom);
}

}  // namespace grell
