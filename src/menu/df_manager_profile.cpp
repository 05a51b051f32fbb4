// The menu manager's web-service requests (the top ten, the login, the player's score) and the
// profile, avatar, login and leaderboard panels with the name gate in front of the lobby.
#include <fmt/format.h>

#include <utility>

#include "data/avatar_custom_skin.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "menu/df_manager.h"
#include "menu/menu_names.h"
#include "menu/user_service.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/http/http.h"
#include "platform/services/analytics.h"
#include "platform/services/render.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

namespace N = MenuNames;

namespace {

constexpr std::string_view kTag = "menu";
// The own row's name on the leaderboard, and every other row's.
const Color kOwnRow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
const Color kOtherRow = Color::White;

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Gives nullptr both for a missing child and for a child without a text, so a row lacking one
// label can still fill the other.
UiText* ChildText(GameObject& row, std::string_view child) {
    Transform* found = row.transform().Find(child);
    return found ? found->gameObject().GetComponent<UiText>() : nullptr;
}

}  // namespace

// --- the web service ----------------------------------------------------------------------------

std::optional<std::string> DfManager::GetStringForResponse(const std::string& text) {
    // The web requests here take an empty optional as an answer they cannot use: GetTopTen stops
    // and Login reports wrong credentials.
    return GameManager::GetStringForResponse(text);
}

bool DfManager::IsEmail(const std::string& email) {
    return UserService::IsEmail(email);
}

void DfManager::ClearListLeaderboard() {
    Helpers::ClearPool(leaderboardPool);
}

// Runs as a routine that GetTop starts by name. Everything after the wait looks at the menu
// afresh, since panels, rows and stored names may have changed while the request was out.
Routine DfManager::GetTopTen() {
    auto request = Http::Of(engine()).Get(UserService::TopTenUrl(), HttpOptions{0, std::string(N::kTopTenLogName)});
    co_await request;
    std::vector<LeaderboardEntry> entries;
    if (request->ok()) {
        std::optional<std::string> payload = GetStringForResponse(request->body);
        // An answer that cannot be used ends the routine before the board is touched again, so it
        // stays as GetTop left it, cleared.
        if (!payload) co_return;
        // No more entries than the board has rows, however many the service sends.
        entries = UserService::ReadTopTen(*payload, UserService::kTopTenRows);
    } else {
        // A failed request goes on with an empty list and ends in an empty board.
        Log::Warning(fmt::format("No top ten: {}", request->error), kTag);
    }
    // GetTop has cleared the board already, but two requests can overlap. Clearing again right
    // before filling keeps the second reply from adding its rows below those of the first.
    ClearListLeaderboard();
    leaderboardPosition = 1;
    auto row = menuTemplates.find("playerLeaderBoard");
    GameObject* parent = MenuObject("spnlLeaderboard");
    // Without a row template or a place for the rows the board just stays empty.
    if (row == menuTemplates.end() || !row->second || !parent) co_return;
    // A name is shown cut to a player name's length; the stored one is compared as it is shown.
    const std::string ownNick = UserService::ShownName(Prefs::GetString(N::kPlayerNameKey));
    const std::string ownEmail = Prefs::GetString(N::kUserEmailKey);
    for (const LeaderboardEntry& entry : entries) {
        GameObject* made = Helpers::GetFromPool(*row->second, &parent->transform(), leaderboardPool);
        if (!made) continue;
        if (UiText* name = ChildText(*made, "name")) {
            // A nick is shown as typed, never read as markup; a reused row loses an earlier colour.
            name->richText = false;
            name->text = fmt::format("{} - {}", leaderboardPosition, entry.nick);
            // The address and the nick must both match. The check for an empty stored address
            // keeps a player who never logged in from matching an entry that has no address
            // either.
            const bool own = !ownEmail.empty() && entry.email == ownEmail && entry.nick == ownNick;
            name->color = own ? kOwnRow : kOtherRow;
        }
        if (UiText* score = ChildText(*made, "score")) {
            score->richText = false;
            score->text = entry.score;
        }
        // The number shown comes from this counter, not from the service: the third row made reads
        // "3 - " and the nick.
        ++leaderboardPosition;
    }
    leaderboardPosition = 1;
}

Routine DfManager::Login() {
    // What is sent is what is stored: the boxes as they are now.
    const std::string nick = MenuWidget<UiInputField>("txtNick") ? MenuWidget<UiInputField>("txtNick")->text() : "";
    const std::string email = MenuWidget<UiInputField>("txtEmail") ? MenuWidget<UiInputField>("txtEmail")->text() : "";
    auto request =
        Http::Of(engine()).Get(UserService::LoginUrl(nick, email), HttpOptions{0, std::string(N::kLoginLogName)});
    // The nick and the address were copied before this wait, so typing in the boxes while the
    // request is out does not change what gets stored.
    co_await request;
    // A failed connection leaves the stored name, the address and the login state as they were.
    if (!request->ok()) {
        GlobalNotification(std::string(N::kNoInternet), false);
        Log::Error(fmt::format("{} ({})", N::kNoInternet, request->error), kTag);
        co_return;
    }
    std::optional<std::string> payload = GetStringForResponse(request->body);
    // The player is logged in only when the service answers with the address it keeps.
    if (!payload || payload->empty()) {
        GlobalNotification(std::string(N::kNoCredentials), false);
        Log::Warning("The web service refused the login", kTag);
        co_return;
    }
    // The stored address is the one in the answer, not the one typed. GetTopTen later compares it
    // with the entries to find the player's own row.
    Prefs::SetString(N::kUserEmailKey, *payload);
    Prefs::SetString(N::kPlayerNameKey, nick);
    playerName = nick;
    SetLoggedIn(1);
    GlobalNotification(std::string(N::kGoodToGo), true);
    // CheckPlayerName may have locked this button; with a name stored, the player may leave the
    // profile.
    if (UiButton* back = MenuWidget<UiButton>("btnBackProfile")) back->interactable = true;
    // The player may have left the profile while the request was out. Going to the main panel in
    // that case would pull them out of the panel they are in now.
    if (GameObject* profile = pnlAvatar.Get(); profile && profile->activeSelf()) MainFromAvatar();
}

Routine DfManager::GetPlayerScore() {
    const std::string nick = MenuWidget<UiInputField>("txtNick") ? MenuWidget<UiInputField>("txtNick")->text() : "";
    const std::string email = MenuWidget<UiInputField>("txtEmail") ? MenuWidget<UiInputField>("txtEmail")->text() : "";
    auto request = Http::Of(engine()).Get(UserService::PlayerScoreUrl(nick, email),
                                          HttpOptions{0, std::string(N::kPlayerScoreLogName)});
    co_await request;
    // The score is asked for and kept here; nothing shows it.
    std::optional<std::string> score = request->ok() ? GetStringForResponse(request->body) : std::nullopt;
    (void)score;
}

// --- the name gate and the profile --------------------------------------------------------------

bool DfManager::CheckPlayerName() {
    // The gate reads the stored name, not the one in memory. True lets the caller go on. False
    // means the profile has been opened instead, and the caller has to stop.
    playerName = Prefs::GetString(N::kPlayerNameKey);
    if (!playerName.empty()) return true;
    AvatarFromMain();
    // Closes the way back until a name is stored; SetPlayerName, Login and LoginNow each open it
    // again.
    if (UiButton* back = MenuWidget<UiButton>("btnBackProfile")) back->interactable = false;
    return false;
}

void DfManager::AvatarFromMain() {
    Show(backgroundFront.Get(), false);
    Click();
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    SetChestVisibility();
    Show(pnlOptions.Get(), false);
    Show(pnlLeaderBoard.Get(), false);
    Show(pnlMultiplayer.Get(), false);
    // Comes before the name check below, as it also puts the stored name into the box.
    SearchForAvatar();
    UiInputField* nick = MenuWidget<UiInputField>("txtNick");
    const std::string stored = Prefs::GetString(N::kPlayerNameKey);
    if (nick && !stored.empty()) nick->SetText(stored);
    // The box decides, not the stored name, so a missing box also brings up the message.
    if (!nick || nick->text().empty()) GlobalNotification(std::string(N::kNoPlayerName), false);
    Show(pnlAvatar.Get(), true);
    // Last, because the score request reads the nick and address boxes, which have to be filled by
    // then.
    GetScore();
}

void DfManager::SearchForAvatar() {
    Engine& e = engine();
    Transform* place = avatarPosition.Get();
    // The avatar is built only while its place has no child, so later openings of the profile
    // reuse the first one. With more characters, nothing is built here and SetSkin picks from
    // avatars.
    if (!Constants::MORE_CHARACTERS.Of(e) && place && place->childCount() == 0) {
        if (auto source = e.resources().Load<Template>(N::kAvatarTemplate)) {
            if (GameObject* made = e.scene().Instantiate(*source, place->position(), place->rotation(), place)) {
                made->transform().SetLocalScale({1, 1, 1});
                avatar = made;
                // The list is emptied first, so SetSkin paints only the parts of the avatar just
                // made.
                avatarMeshes.clear();
                for (AvatarCustomSkin* skin : made->GetComponentsInChildren<AvatarCustomSkin>(true))
                    avatarMeshes.emplace_back(skin);
            }
        } else {
            Log::Error(fmt::format("Menu: no avatar template \"{}\"", N::kAvatarTemplate), kTag);
        }
    }
    const std::string stored = Prefs::GetString(N::kPlayerNameKey);
    if (UiInputField* nick = MenuWidget<UiInputField>("txtNick"); nick && !stored.empty()) nick->SetText(stored);
    SetRankingOnAvatarPanel();
    Show(avatar.Get(), true);
    // Applied on every opening, so a new or reused avatar takes the current skinId. With more
    // characters, this is also what makes the chosen one visible again after MainFromAvatar hid
    // them all.
    SetSkin();
}

void DfManager::HideAvatar() {
    Show(avatar.Get(), false);
}

void DfManager::MainFromAvatar() {
    Click();
    HideAvatar();
    Show(pnlAvatar.Get(), false);
    ShowFrontBackground();
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    SetChestVisibility();
    // HideAvatar covers only the single avatar; with more characters each one in the list has to
    // be hidden too.
    if (Constants::MORE_CHARACTERS.Of(engine()))
        for (const auto& shown : avatars) Show(shown.Get(), false);
}

void DfManager::SetPlayerName() {
    Click();
    UiInputField* nick = MenuWidget<UiInputField>("txtNick");
    // An empty box stores nothing and keeps the profile open, so a name once stored is not
    // replaced by an empty one.
    if (!nick || nick->text().empty()) {
        GlobalNotification(std::string(N::kNoPlayerName), false);
        return;
    }
    playerName = nick->text();
    // Stored before the panel closes, since CheckPlayerName reads the stored name the next time
    // the player heads for the lobby.
    Prefs::SetString(N::kPlayerNameKey, playerName);
    if (UiButton* back = MenuWidget<UiButton>("btnBackProfile")) back->interactable = true;
    MainFromAvatar();
}

void DfManager::GetScore() {
    SetRankingOnAvatarPanel();
    // Returns without waiting for the score.
    StartRoutine("GetPlayerScore");
}

// --- the avatar ---------------------------------------------------------------------------------

void DfManager::SetSkin() {
    // The same skinId has two meanings: with more characters it picks one of the avatars,
    // otherwise one of the materials for the single avatar.
    if (Constants::MORE_CHARACTERS.Of(engine())) {
        // Every avatar is set on each call, so the one shown before is switched off. An id outside
        // the list hides them all.
        for (std::size_t i = 0; i < avatars.size(); ++i) Show(avatars[i].Get(), static_cast<int>(i) == skinId);
        return;
    }
    // The id is checked before it is used as a position: with 5 materials, 0 to 4 are applied, and
    // 5 or -1 leaves the avatar's look alone.
    if (!avatar.Get() || skinId < 0 || skinId >= static_cast<int>(skinMaterial.size())) return;
    for (const auto& mesh : avatarMeshes)
        if (AvatarCustomSkin* skin = mesh.Get()) skin->SetMaterial(skinMaterial[static_cast<std::size_t>(skinId)]);
}

void DfManager::SkinSelectedIndexUp() {
    Click();
    // Counts whichever list is in use, and falls back to the materials when there is no character
    // container.
    const int count = Constants::MORE_CHARACTERS.Of(engine()) && charContainer
                          ? static_cast<int>(charContainer->allCharactersAvailable.size())
                          : static_cast<int>(skinMaterial.size());
    // Wraps at the end: with 4 skins, 2 goes to 3 and 3 goes to 0.
    SetSkin(skinId < count - 1 ? skinId + 1 : 0);
}

void DfManager::SkinSelectedIndexDown() {
    Click();
    const int count = Constants::MORE_CHARACTERS.Of(engine()) && charContainer
                          ? static_cast<int>(charContainer->allCharactersAvailable.size())
                          : static_cast<int>(skinMaterial.size());
    // Wraps at the start: with 4 skins, 1 goes to 0 and 0 goes to 3.
    SetSkin(skinId > 0 ? skinId - 1 : count - 1);
}

// --- login --------------------------------------------------------------------------------------

void DfManager::CheckLogin() {
    UiToggle* box = MenuWidget<UiToggle>("cbxLogin");
    // A missing check box counts as switched off, which hides the address label and its box.
    const bool on = box && box->isOn();
    Show(MenuObject("lblEmail"), on);
    Show(MenuObject("txtEmail"), on);
    Analytics::Of(engine()).Design(on ? N::kCompeteOn : N::kCompeteOff);
}

// The check box splits the way. Ticked, the nick and address go to the web service and the rest
// waits for its answer; not ticked, the nick alone is enough and is stored on this device at once.
void DfManager::LoginNow() {
    Click();
    UiToggle* box = MenuWidget<UiToggle>("cbxLogin");
    UiInputField* nickBox = MenuWidget<UiInputField>("txtNick");
    UiInputField* emailBox = MenuWidget<UiInputField>("txtEmail");
    const std::string nick = nickBox ? nickBox->text() : "";
    const std::string email = emailBox ? emailBox->text() : "";
    if (box && box->isOn()) {
        // Tested before anything is sent, so a malformed address or an empty nick costs no
        // request.
        if (IsEmail(email) && !nick.empty()) {
            // Logged in, with the message and the way out of the profile, when the service answers.
            StartRoutine("Login");
            // Sent without waiting for the login, so the two answers may arrive in either order.
            GetScore();
            return;
        }
        GlobalNotification(std::string(N::kNoCredentials), false);
        // Ends an earlier login as well, though the stored name and address are kept.
        SetLoggedIn(0);
        return;
    }
    if (nick.empty()) {
        GlobalNotification(std::string(N::kEnterNick), false);
        SetLoggedIn(0);
        return;
    }
    playerName = nick;
    Prefs::SetString(N::kPlayerNameKey, nick);
    GlobalNotification(std::string(N::kGoodToGo), true);
    if (UiButton* back = MenuWidget<UiButton>("btnBackProfile")) back->interactable = true;
    // A name without an address is enough to play but not a login, so IsLoggedIn will not fill the
    // boxes next time.
    SetLoggedIn(0);
    // The panel the name gate interrupted, once.
    const std::string resume = std::exchange(goToPanel, {});
    // Both branches leave the profile by MainFromAvatar, as GoToPanel calls it for the panels it
    // knows.
    if (resume.empty())
        MainFromAvatar();
    else
        GoToPanel(resume);
}

// Despite its name it returns nothing: for a player who is logged in, it ticks the check box and
// puts the stored address and nick back into their boxes.
void DfManager::IsLoggedIn() {
    if (LoggedIn() != 1) return;
    if (UiToggle* box = MenuWidget<UiToggle>("cbxLogin")) box->SetIsOn(true);
    if (UiInputField* email = MenuWidget<UiInputField>("txtEmail")) email->SetText(Prefs::GetString(N::kUserEmailKey));
    if (UiInputField* nick = MenuWidget<UiInputField>("txtNick")) nick->SetText(Prefs::GetString(N::kPlayerNameKey));
}

// The profile is closed first and the target opened from the main panel, as if the player had
// pressed its button there. Any other name does nothing and leaves the current panel open.
void DfManager::GoToPanel(const std::string& panel) {
    if (panel == N::kGoToMultiplayer) {
        MainFromAvatar();
        MultiplayerFromMain();
    } else if (panel == N::kGoToSurvival) {
        MainFromAvatar();
        SurvivalFromMainMenu();
    }
}

// --- the leaderboard ----------------------------------------------------------------------------

void DfManager::LeaderboardFormMain() {
    Analytics::Of(engine()).Design(N::kLeaderboardFromMain);
    Click();
    // The request starts before the panel is shown; the rows appear when the answer arrives.
    GetTop();
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    SetChestVisibility();
    Show(pnlAvatar.Get(), false);
    HideAvatar();
    Show(pnlOptions.Get(), false);
    Show(pnlMultiplayer.Get(), false);
    Show(pnlLeaderBoard.Get(), true);
    Show(backgroundFront.Get(), false);
}

void DfManager::GetTop() {
    Click();
    // The old rows go at once, so the board does not show an outdated ranking while the request is
    // out.
    ClearListLeaderboard();
    StartRoutine("GetTopTen");
}

void DfManager::MainFromLeaderboard() {
    Click();
    Show(pnlLeaderBoard.Get(), false);
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    ShowFrontBackground();
    SetChestVisibility();
}

void DfManager::RegisterProfile(ClassBuilder<DfManager>& b) {
    // The routine names here must match the strings given to StartRoutine for GetTopTen, Login and
    // GetPlayerScore; renaming one side alone would break that request.
    b.Method("GetTopTen", &DfManager::GetTopTen);
    b.Method("Login", &DfManager::Login);
    b.Method("GetPlayerScore", &DfManager::GetPlayerScore);
    b.Method("ClearListLeaderboard", &DfManager::ClearListLeaderboard);
    b.Method("AvatarFromMain", &DfManager::AvatarFromMain);
    b.Method("MainFromAvatar", &DfManager::MainFromAvatar);
    b.Method("SetPlayerName", &DfManager::SetPlayerName);
    b.Method("SearchForAvatar", &DfManager::SearchForAvatar);
    b.Method("HideAvatar", &DfManager::HideAvatar);
    b.Method("GetScore", &DfManager::GetScore);
    // SetSkin also has a form that takes an id, so the cast picks the one without arguments.
    b.Method("SetSkin", static_cast<void (DfManager::*)()>(&DfManager::SetSkin));
    b.Method("SkinSelectedIndexUp", &DfManager::SkinSelectedIndexUp);
    b.Method("SkinSelectedIndexDown", &DfManager::SkinSelectedIndexDown);
    b.Method("SkinSelected", &DfManager::SkinSelected);
    b.Method("CheckLogin", &DfManager::CheckLogin);
    b.Method("LoginNow", &DfManager::LoginNow);
    b.Method("IsLoggedIn", &DfManager::IsLoggedIn);
    b.Method("GoToPanel", &DfManager::GoToPanel);
    b.Method("LeaderboardFormMain", &DfManager::LeaderboardFormMain);
    b.Method("GetTop", &DfManager::GetTop);
    b.Method("MainFromLeaderboard", &DfManager::MainFromLeaderboard);
}

}  // namespace grell
