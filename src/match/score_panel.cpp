// The match manager's score panel (players and bots best first, one list in deathmatch, red and
// blue lists in team deathmatch, the local row in yellow) and the rank ladder.
#include <fmt/format.h>

#include <algorithm>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "net/player_database.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

namespace Names = MatchNames;

namespace {
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Null when the row lacks the child or the child has no text, so callers test it and a row with a
// missing label is still shown.
UiText* RowText(GameObject& row, std::string_view child) {
    Transform* at = row.transform().Find(child);
    return at ? at->gameObject().GetComponent<UiText>() : nullptr;
}

void SetRowColor(GameObject& row, Color color) {
    for (std::string_view child : {"Name", "Score"})
        if (UiText* text = RowText(row, child)) text->color = color;
}

// Yellow as the score rows show the local player.
constexpr Color kLocalRow{1, 0.92f, 0.016f, 1};
}  // namespace

// --- rank ladder --------------------------------------------------------------------------------

GameManager::RankStep GameManager::RankOf(int points) {
    using C = Constants;
    // The rungs are tested from the highest down and the first match wins, so the thresholds must
    // fall from line to line. Points equal to TO_GENERAL already make a general; on the rungs
    // below, a total equal to the threshold still belongs to the next lower rank. Anything that
    // passes no test, zero and negative totals included, is a private.
    if (points >= C::TO_GENERAL) return {"Rank/General", C::TO_GENERAL_STRING.Get()};
    if (points > C::TO_COLONEL) return {"Rank/Colonel", C::TO_COLONEL_STRING.Get()};
    if (points > C::TO_MAJOR) return {"Rank/Major", C::TO_MAJOR_STRING.Get()};
    if (points > C::TO_CAPTAIN) return {"Rank/Captain", C::TO_CAPTAIN_STRING.Get()};
    if (points > C::TO_LIEUTENANT) return {"Rank/Lieutenant", C::TO_LIEUTENANT_STRING.Get()};
    if (points > C::TO_OFFICER) return {"Rank/Officer", C::TO_OFFICER_STRING.Get()};
    if (points > C::TO_SERGEANT) return {"Rank/Sergeant", C::TO_SERGEANT_STRING.Get()};
    if (points > C::TO_CORPORAL) return {"Rank/Corporal", C::TO_CORPORAL_STRING.Get()};
    if (points > C::TO_SPECIALIST) return {"Rank/Specialist", C::TO_SPECIALIST_STRING.Get()};
    if (points > C::TO_PRIVATE2) return {"Rank/Private 2", C::TO_PRIVATE2_STRING.Get()};
    return {"Rank/Private", C::TO_PRIVATE_STRING.Get()};
}

std::string GameManager::GetRankFromPoints(int points) {
    RankStep rank = RankOf(points);
    auto badge = engine().resources().Load<Sprite>(rank.badge);
    // The same badge goes onto the "rankImage" child of both buttons. A missing button, child or
    // image is skipped, and the title is returned even if no HUD part could be updated.
    for (std::string_view button : {"btnResumeGame", "btnScore"}) {
        GameObject* object = HudObject(button);
        Transform* image = object ? object->transform().Find("rankImage") : nullptr;
        if (auto* sprite = image ? image->gameObject().GetComponent<UiImage>() : nullptr) sprite->sprite = badge;
    }
    if (auto* label = HudWidget<UiText>("lblRankName")) label->text = rank.title;
    return rank.title;
}

// --- rows ---------------------------------------------------------------------------------------

namespace {
void MakeRows(const std::shared_ptr<Template>& prefab, GameObject* container, std::vector<Ref<GameObject>>& pool,
              int count) {
    // Emptied before the check, so a missing template or container leaves an empty pool rather
    // than rows from an earlier fill.
    pool.clear();
    if (!prefab || !container) return;
    Helpers::Pool(*prefab, &container->transform(), pool, count);
    // The scale is set back to 1 after parenting to the list, here and for rows added later in
    // FreeRow, so that all rows have the same local size.
    for (const auto& row : pool)
        if (row) row->transform().SetLocalScale({1, 1, 1});
}

GameObject* FreeRow(const std::shared_ptr<Template>& prefab, GameObject* container,
                    std::vector<Ref<GameObject>>& pool) {
    for (const auto& row : pool)
        if (row && !row->activeInHierarchy() && !row->activeSelf()) {
            row->SetActive(true);
            return row.Get();
        }
    // Every pooled row is in use, so the pool is asked for another; a list is therefore not bound
    // to its starting number of rows. Null is returned only when none can be made.
    if (!prefab || !container) return nullptr;
    GameObject* row = Helpers::GetFromPool(*prefab, &container->transform(), pool);
    if (row) row->transform().SetLocalScale({1, 1, 1});
    return row;
}
}  // namespace

void GameManager::PoolScoreRows() {
    // Loaded before the pools are filled, since each of them builds its rows from lblPNameDM.
    // PoolScores does not load it and relies on this having run.
    lblPNameDM = engine().resources().Load<Template>(Names::kScoreRowTemplate);
    PoolDeathMatchScore();
    PoolRedTeamScore();
    PoolBlueTeamScore();
}

void GameManager::PoolDeathMatchScore() {
    MakeRows(lblPNameDM, HudObject("spnlDeathMatch"), deathMatchScorePool, Names::kScoreRows);
}
void GameManager::PoolRedTeamScore() {
    MakeRows(lblPNameDM, HudObject("spnlScoreRed"), redScorePool, Names::kScoreRows);
}
void GameManager::PoolBlueTeamScore() {
    MakeRows(lblPNameDM, HudObject("spnlScoreBlue"), blueScorePool, Names::kScoreRows);
}
void GameManager::PoolScores() {
    PoolDeathMatchScore();
    PoolRedTeamScore();
    PoolBlueTeamScore();
}

GameObject* GameManager::GetFreeDeathMatchScore() {
    return FreeRow(lblPNameDM, HudObject("spnlDeathMatch"), deathMatchScorePool);
}
GameObject* GameManager::GetFreeRedScore() {
    return FreeRow(lblPNameDM, HudObject("spnlScoreRed"), redScorePool);
}
GameObject* GameManager::GetFreeBlueScore() {
    return FreeRow(lblPNameDM, HudObject("spnlScoreBlue"), blueScorePool);
}

void GameManager::TurnOffAllScoreElements() {
    for (auto* pool : {&blueScorePool, &redScorePool, &deathMatchScorePool})
        for (const auto& row : *pool)
            if (row) {
                // The colour is reset along with the release, so a row that was yellow for the
                // local player does not carry that over to the next player who gets it.
                SetRowColor(*row, Color::Black);
                row->SetActive(false);
            }
}

void GameManager::ScorePanelCheck() {
    const bool dm = Constants::DEATHMACH.Of(engine());
    // The boxes around the lists are switched, not the lists themselves, so whatever else lies in
    // a box goes with it. A list without a parent yields null, which Show ignores.
    auto box = [this](std::string_view list) {
        GameObject* container = HudObject(list);
        Transform* parent = container ? container->transform().parent() : nullptr;
        return parent ? &parent->gameObject() : nullptr;
    };
    Show(box("spnlScoreRed"), !dm);
    Show(box("spnlScoreBlue"), !dm);
    Show(box("spnlDeathMatch"), dm);
}

bool GameManager::IsLocalRecord(const PlayerDataClass& record) const {
    // Bots are ruled out first, so neither of the comparisons below can take one for the local
    // player.
    if (record.isAI) return false;
    const std::string& viewId = localViewId.empty() ? Helpers::NetViewID() : localViewId;
    // When both sides have a view id it decides alone: a mismatch means "not local" even if the
    // player indices agree. The index is used only when one of the ids is missing.
    if (!viewId.empty() && record.networkViewID) return *record.networkViewID == viewId;
    // 0 is a valid index, so a negative value stands for "not set" and the network's own player
    // index is used instead.
    const int me = localNetworkPlayer >= 0 ? localNetworkPlayer : Network::Of(engine()).player().index;
    return record.networkPlayer == me;
}

std::vector<PlayerDataClass> GameManager::ScoreRows() {
    // A scoreEntries hook replaces the roster and is asked before the mode is checked, so it can
    // supply rows in single player too.
    if (scoreEntries) return scoreEntries();
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) return {};
    // The roster is found through the tagged server object; until that exists the list is simply
    // empty, and the panel shows no rows.
    GameObject* server = engine().scene().FindWithTag(Names::kServerCoreTag);
    auto* roster = server ? server->GetComponent<PlayerDatabase>() : nullptr;
    return roster ? roster->GetAllNotMonsters() : std::vector<PlayerDataClass>{};
}

// The first local record, as a copy: changing it does not change the roster. Empty when there is
// no such record, as in single player without a hook.
std::optional<PlayerDataClass> GameManager::GetMyData() {
    for (const PlayerDataClass& record : ScoreRows())
        if (IsLocalRecord(record)) return record;
    return std::nullopt;
}

void GameManager::SetDMPanel() {
    ScorePanelCheck();
    std::vector<PlayerDataClass> entries = ScoreRows();
    // Sorts upwards by average score, which puts equal averages side by side for the next step;
    // the reversal further down turns the order to best first.
    std::stable_sort(entries.begin(), entries.end(), [](const PlayerDataClass& a, const PlayerDataClass& b) {
        return a.avarageScore < b.avarageScore;
    });
    // Orders entries of equal average by kills, upwards. Both loops must run over the full range,
    // and the comparison looks reversed but is right for that: kills 5, 2, 9 become 9, 2, 5 after
    // the first pass, 2, 9, 5 after the second and 2, 5, 9 after the third. Reversed, they read 9,
    // 5, 2.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = 0; j < entries.size(); ++j)
            if (entries[i].avarageScore == entries[j].avarageScore &&
                entries[i].playerKills() < entries[j].playerKills())
                std::swap(entries[i], entries[j]);
    std::reverse(entries.begin(), entries.end());
    // Must come before rows are taken: it frees those of the last refresh, which would otherwise
    // stay on show beside the new ones.
    TurnOffAllScoreElements();
    const bool dm = Constants::DEATHMACH.Of(engine());
    for (const PlayerDataClass& entry : entries) {
        // Rows are handed out in sorted order, one per entry. Outside deathmatch, team 1 is red
        // and any other team number goes to the blue list.
        GameObject* row = dm                      ? GetFreeDeathMatchScore()
                          : entry.playerTeam == 1 ? GetFreeRedScore()
                                                  : GetFreeBlueScore();
        if (!row) continue;
        // Team rows keep the black of the reset; only deathmatch rows turn white.
        if (dm) SetRowColor(*row, Color::White);
        // Peers choose their names: shown as they are, never read as markup.
        if (UiText* name = RowText(*row, "Name")) {
            name->richText = false;
            name->text = entry.playerName;
        }
        if (UiText* score = RowText(*row, "Score"))
            score->text = fmt::format("{}/{}", entry.playerKills(), entry.playerDead());
        // Done last, so that yellow wins over the white or black set before.
        if (IsLocalRecord(entry)) SetRowColor(*row, kLocalRow);
    }
}

// --- panel switching ----------------------------------------------------------------------------

void GameManager::OpenDeathMatchPanel() {
    Show(HudObject("pnlLoading"), false);
    Show(HudObject("pnlDeathMatch"), true);
    Show(HudObject("pnlTeam"), false);
    Show(hud.Get(), false);
    Show(HudObject("btnResumeGame"), false);
    Show(HudObject("lblRankName"), false);
    SetDMPanel();
}

// The scores opened during a match: the join, restart and back buttons give way to the resume
// button, and options and shop are closed so they do not stay open over the list.
// HideScoreDeathMatchPanel is the way back, so a HUD part switched here may need its counterpart
// there.
void GameManager::ShowScoreDeathMatchPanel() {
    Analytics::Of(engine()).Design(Names::kScoreEvent);
    Show(HudObject("pnlDeathMatch"), true);
    Show(hud.Get(), false);
    Show(HudObject("txtSpriteBackground"), false);
    Show(HudObject("lblScoreTitle"), true);
    Show(HudObject("bntJoinDMGame"), false);
    Show(HudObject("bntRestartDMGame"), false);
    Show(HudObject("btnBack"), false);
    Show(HudObject("btnResumeGame"), true);
    Show(HudObject("lblRankName"), true);
    Show(pnlOptions.Get(), false);
    Show(HudObject("pnlShop"), false);
    if (GameObject* scroller = HudObject("scrollerGuns"))
        scroller->SendMessage("SetGunPrefabOnOff", Value(false), SendOptions::DontRequireReceiver);
    Call("SniperHide");
    SetDMPanel();
    Show(HudObject("bntRestartDMGame"), false);
}

// Gives the character its return call, then puts back the HUD and the buttons. The join button,
// options, shop and gun scroller are not touched and stay as they were left.
void GameManager::HideScoreDeathMatchPanel() {
    if (character) character->Call("ReturnFromOptions");
    Show(HudObject("pnlDeathMatch"), false);
    Show(hud.Get(), true);
    Show(HudObject("txtSpriteBackground"), true);
    Show(HudObject("lblScoreTitle"), false);
    Show(HudObject("bntRestartDMGame"), true);
    Show(HudObject("btnResumeGame"), false);
    Show(HudObject("lblRankName"), false);
    Show(HudObject("btnBack"), true);
}

void GameManager::LeaveDeathMatch() {
    Show(HudObject("pnlDeathMatch"), false);
    // The connection is closed before scene 0 replaces the match, so the menu does not start with
    // the old session still open.
    Network::Of(engine()).Disconnect();
    engine().LoadScene(0);
}

}  // namespace grell
