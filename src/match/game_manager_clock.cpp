// The match manager's clock of a hosted match, shared with the joiners, the end of the match on
// the hosting machine and on the clients, map-played and map-won, the restart, and the team
// autobalance. The hosting machine decides; clients follow its remote calls.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "combat/health_and_damage.h"
#include "combat/weapon_list.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "net/player_database.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/net/network.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_graphics.h"
#include "progression/achievements.h"

namespace grell {

namespace Names = MatchNames;

namespace {

constexpr std::string_view kLogTag = "match";

// A null object is skipped, so callers can pass a HUD lookup straight in without checking that it
// found anything.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The roster's players and bots, in roster order (none without a roster).
std::vector<PlayerDataClass> Entries(PlayerDatabase* db) {
    // The result is the caller's own list, so CheckMapPlayWon can sort it without reordering the
    // roster.
    return db ? db->GetAllNotMonsters() : std::vector<PlayerDataClass>{};
}

}  // namespace

// --- the clock ----------------------------------------------------------------------------------

std::string GameManager::ClockText(float seconds) {
    // Negative time is clamped to zero, and parts of a second are dropped: 125.9 gives "02:05".
    // Minutes are not wrapped into hours, so 3600 gives "60:00".
    const double t = std::max(0.0, static_cast<double>(seconds));
    const int minutes = static_cast<int>(std::floor(t / 60.0));
    const int secs = static_cast<int>(std::floor(std::fmod(t, 60.0)));
    return fmt::format("{:02}:{:02}", minutes, secs);
}

// Stops a countdown that is still running before starting a new one. Two loops at once would both
// subtract from tdmTimer and the clock would run at double speed.
void GameManager::StartMyTDMTimer() {
    StopRoutine(Names::kStartTDMTimer);
    StartRoutine(Names::kStartTDMTimer);
}

Routine GameManager::StartTDMTimer() {
    // Only the host resets the clock to the full match length. A client counts down from whatever
    // tdmTimer already holds, so that value has to be set before the routine starts; at zero the
    // loop is skipped and the label is hidden.
    if (Network::Of(engine()).isHost()) tdmTimer = kMatchSeconds;
    while (tdmTimer > 0) {
        // The subtraction comes before the drawing, so a timer of 3 shows 00:02, 00:01 and 00:00,
        // and the label disappears one step later. Reaching zero only hides the label; the match
        // itself is ended by the delayed StopGame call that RestartDMGame schedules.
        tdmTimer -= 1;
        DrawTimer(tdmTimer);
        co_await WaitSeconds{Names::kClockStep};
    }
    if (lblTime) lblTime->gameObject().SetActive(false);
}

void GameManager::DrawTimer(float time) {
    if (!lblTime) return;
    // Switched on at every draw because StartTDMTimer hides the label when a countdown runs out.
    lblTime->gameObject().SetActive(true);
    lblTime->text = ClockText(time);
}

// --- the end of a match -------------------------------------------------------------------------

void GameManager::CloseWithoutDMPanelClose() {
    Show(HudObject("pnlLoading"), false);
    Show(HudObject("pnlTeam"), false);
    Show(hud.Get(), false);
    // The join button is turned on here, so both match-ending methods turn it off again after
    // calling this one. Moving their hide before the call would leave the button visible.
    Show(HudObject("bntJoinDMGame"), true);
    Show(HudObject("bntRestartDMGame"), false);
    Show(HudObject("btnResumeGame"), false);
    Show(HudObject("lblRankName"), false);
    SetDMPanel();
}

// Ends the match on this machine, and on the host also passes the end on through ServerControl.
// StopGameOverNetwork is the counterpart that follows the remote call and does not pass it on.
void GameManager::StopGame() {
    // Drops a StopGame call that is still pending, so a match ended early is not ended a second
    // time when the delay runs out.
    CancelInvoke(Names::kStopGame);
    SetIsGameFinished(true);
    timerRunning = false;
    MenuOptionsHide();
    ShopHide();
    CloseWithoutDMPanelClose();
    Show(HudObject("pnlDeathMatch"), false);
    Show(HudObject("bntJoinDMGame"), false);
    if (Network::Of(engine()).isHost()) {
        gameObject().SendMessage(Names::kSendScoreNow, Args{}, SendOptions::DontRequireReceiver);
        if (ServerControl* server = Server()) server->StopGameServer();
    }
    gameObject().SendMessage(Names::kAnimateBestGunXP, Args{}, SendOptions::DontRequireReceiver);
    CheckMapPlayWon();
    gameObject().SendMessage(Names::kTrackTimePlayedAchievement, Args{}, SendOptions::DontRequireReceiver);
    // Saved once the match's own progress is in: the map played and won, the time played.
    Achivements::Of(engine()).SaveAchievements();
    StoreTimePlayed();
}

// Runs the same closing steps as StopGame, then sends the score whether or not this machine is the
// host, and reports the match figures to analytics.
void GameManager::StopGameOverNetwork() {
    Engine& e = engine();
    Show(HudObject("pnlDeathMatch"), false);
    SetIsGameFinished(true);
    timerRunning = false;
    MenuOptionsHide();
    ShopHide();
    CloseWithoutDMPanelClose();
    Show(HudObject("pnlDeathMatch"), false);
    gameObject().SendMessage(Names::kAnimateBestGunXP, Args{}, SendOptions::DontRequireReceiver);
    CheckMapPlayWon();
    gameObject().SendMessage(Names::kTrackTimePlayedAchievement, Args{}, SendOptions::DontRequireReceiver);
    // Saved once the match's own progress is in: the map played and won, the time played.
    Achivements::Of(e).SaveAchievements();
    StoreTimePlayed();
    Show(HudObject("bntJoinDMGame"), false);
    Show(HudObject("bntRestartDMGame"), false);
    gameObject().SendMessage(Names::kSendScoreNow, Args{}, SendOptions::DontRequireReceiver);
    const int kills = GetMyKills();
    const int deaths = GetMyDeaths();
    const int botKills = GetBotAvaregeKills();
    const int playerKills = GetPlayersAvaregeKills();
    Analytics& analytics = Analytics::Of(e);
    // A value of -1 means the local player has no record, so no event is sent. Zero kills is a
    // real result and is reported.
    if (kills != -1) analytics.Design(Names::kKillNrEvent, static_cast<float>(kills));
    if (deaths != -1) analytics.Design(Names::kDeathNrEvent, static_cast<float>(deaths));
    analytics.Design(std::string(Names::kMapPlayedEventPrefix) + e.activeSceneName() +
                     std::string(Names::kMapPlayedEventSuffix));
    // The reported time is the full match length constant, not a measured duration; only the event
    // name depends on the mode.
    analytics.Design(Constants::DEATHMACH.Of(e) ? Names::kTimePlayedDMEvent : Names::kTimePlayedTDMEvent,
                     kMatchSeconds);
    analytics.Design(Names::kBotKillsEvent, static_cast<float>(botKills));
    analytics.Design(Names::kPlayerKillsEvent, static_cast<float>(playerKills));
}

// Announces the map as played in every case, and as won only if the local player or team came
// first. Both messages carry the scene index.
void GameManager::CheckMapPlayWon() {
    Engine& e = engine();
    const int scene = e.activeSceneIndex();
    gameObject().SendMessage(Names::kMapAchivementsPlayed, Args{scene}, SendOptions::DontRequireReceiver);
    std::vector<PlayerDataClass> entries = Entries(Roster());
    // Ascending order puts the winner at the back, and the stable sort keeps roster order among
    // equals. With averages 5, 9, 9 the third entry wins.
    std::stable_sort(entries.begin(), entries.end(), [](const PlayerDataClass& a, const PlayerDataClass& b) {
        return a.avarageScore < b.avarageScore;
    });
    Log::Error(Names::kMapPlayedLog, kLogTag);
    bool won = false;
    if (Constants::DEATHMACH.Of(e)) {
        // The highest average wins; among equal ones the latest in the roster.
        const std::string mine = localViewId.empty() ? Helpers::NetViewID() : localViewId;
        // The check for an empty id matters because an entry without a network id also reads as an
        // empty string, and the two would otherwise match.
        won = !entries.empty() && !mine.empty() && entries.back().networkViewID.value_or("") == mine;
    } else if (PlayerDatabase* db = Roster()) {
        // In team mode the local player's team is compared with the roster's winning team. Without
        // a roster nobody has won.
        won = Constants::TEAM_PLAYER.Of(e) == db->GetVinnerTeam();
    }
    if (!won) return;
    gameObject().SendMessage(Names::kMapAchivementsWon, Args{scene}, SendOptions::DontRequireReceiver);
    Log::Error(Names::kMapWonLog, kLogTag);
}

// Returns -1 when the local player has no record, which keeps that case apart from zero kills.
int GameManager::GetMyKills() {
    auto mine = GetMyData();
    return mine ? mine->playerKills() : -1;
}

int GameManager::GetMyDeaths() {
    auto mine = GetMyData();
    return mine ? mine->playerDead() : -1;
}

// The average is a whole number, rounded down: 7 kills over 2 bots gives 3. With no bots it is 0,
// which also avoids a division by zero.
int GameManager::GetBotAvaregeKills() {
    int sum = 0;
    int count = 0;
    for (const PlayerDataClass& r : Entries(Roster())) {
        if (!r.isAI) continue;
        sum += r.playerKills();
        ++count;
    }
    const int average = count > 0 ? sum / count : 0;
    if (sum > 0 && count > 0)
        Log::Error(fmt::format("bot avg kills = {} bot count = {} all bot kills = {}", average, count, sum), kLogTag);
    return average;
}

// The same whole-number average as for the bots, taken over the entries that are not AI.
int GameManager::GetPlayersAvaregeKills() {
    int sum = 0;
    int count = 0;
    for (const PlayerDataClass& r : Entries(Roster())) {
        if (r.isAI) continue;
        sum += r.playerKills();
        ++count;
    }
    const int average = count > 0 ? sum / count : 0;
    Log::Error(fmt::format("Players avg kills = {} bot count = {} all bot kills = {}", average, count, sum), kLogTag);
    return average;
}

// --- restart ------------------------------------------------------------------------------------

namespace {

// Full health, full ammunition, the fire gate open: what a restart gives every local player.
void RefillForRestart(GameManager& gm) {
    Engine& e = gm.engine();
    Constants::CAN_SHOOT.Of(e) = true;
    GunDefinition::DefaultStats();
    if (Constants::IS_SINGLE_PLAYER.Of(e)) gm.tempMonstersKilled = 0;
    // Without an avatar only the health step is skipped; the ammunition below is still refilled.
    if (GameObject* avatar = gm.shooter.Get())
        if (auto* health = avatar->GetComponent<HealthAndDamage>()) health->SetMaxHealth();
    if (ActiveGuns* guns = gm.GetActiveGuns()) {
        for (const GunPtr& gun : guns->glist) {
            if (!gun) continue;
            // The loaded rounds go back to the clip size and the reserve to its default. Empty
            // slots in the gun list are passed over.
            gun->BulletsNow = gun->BulletsInClip;
            gun->BulletsMax = gun->BulletsMaxDefault;
        }
    }
    gm.ShowBullets();
}

}  // namespace

// The host's restart: it clears the kills, starts the clock, schedules the end of the match and
// then tells the other machines, which run RestartDMGameOverNetwork.
void GameManager::RestartDMGame() {
    SetIsGameFinished(false);
    Show(HudObject("pnlDeathMatch"), false);
    Show(hud.Get(), true);
    if (PlayerDatabase* db = Roster()) db->ResetAllKills();
    StartMyTDMTimer();
    // An end still scheduled from the previous match must be removed before the new one is set, or
    // it would cut the new match short.
    CancelInvoke(Names::kStopGame);
    Invoke(Names::kStopGame, kMatchSeconds);
    if (ServerControl* server = Server()) server->RestartDMGameOverNetworkServer();
    RefillForRestart(*this);
}

// The client's side of a restart. It neither resets the roster's kills nor starts a countdown
// itself, but goes to ServerControl for the time.
void GameManager::RestartDMGameOverNetwork() {
    SetIsGameFinished(false);
    Show(HudObject("pnlDeathMatch"), false);
    Show(hud.Get(), true);
    RefillForRestart(*this);
    Time::SetTimeScale(1);
    if (ServerControl* server = Server()) server->GetServerTime();
    Show(HudObject("pnlGunXPReward"), false);
}

// --- autobalance --------------------------------------------------------------------------------

void GameManager::UpdateAllPlayersList(const std::vector<PlayerDataClass>& blue,
                                       const std::vector<PlayerDataClass>& red) {
    // Rebuilds both id lists from scratch. The parameters are blue first, then red, and share a
    // type, so swapped arguments would compile unnoticed. A record without a network id is stored
    // as an empty string, which keeps the list sizes equal to the team sizes.
    allRedPlayers.clear();
    allBluePlayers.clear();
    for (const PlayerDataClass& r : red) allRedPlayers.push_back(r.networkViewID.value_or(""));
    for (const PlayerDataClass& r : blue) allBluePlayers.push_back(r.networkViewID.value_or(""));
}

// Moves randomly chosen bots from the larger team to the smaller one. Human players are not moved,
// so the teams can stay uneven when the bots run out.
void GameManager::TryAutobalance() {
    ChickNotification(std::string(Names::kAutobalancing));
    PlayerDatabase* db = Roster();
    std::vector<PlayerDataClass> red;
    std::vector<PlayerDataClass> blue;
    for (const PlayerDataClass& r : Entries(db)) {
        // Team 1 is red and team 2 is blue. Entries with another team number count for neither
        // side.
        if (r.playerTeam == 1) red.push_back(r);
        if (r.playerTeam == 2) blue.push_back(r);
    }
    const bool toRed = red.size() < blue.size();
    // These are references to red and blue, so the moves below change the very lists handed to
    // UpdateAllPlayersList at the end.
    std::vector<PlayerDataClass>& larger = toRed ? blue : red;
    std::vector<PlayerDataClass>& smaller = toRed ? red : blue;
    const int targetTeam = toRed ? 1 : 2;
    // Half the difference (rounded down) evens the teams: 6 against 2 becomes 4 against 4.
    int moves = static_cast<int>(larger.size() - std::min(larger.size(), smaller.size())) / 2;
    const bool isHost = Network::Of(engine()).isHost();
    while (moves-- > 0) {
        // The bot positions are collected again on every pass, because erasing an entry shifts
        // those behind it.
        std::vector<std::size_t> bots;
        for (std::size_t i = 0; i < larger.size(); ++i)
            if (larger[i].isAI) bots.push_back(i);
        if (bots.empty()) break;
        const int n = static_cast<int>(bots.size());
        // autobalanceDraw, when set, replaces the random draw. The clamp keeps its result a valid
        // index into bots.
        const int pick = std::clamp(autobalanceDraw ? autobalanceDraw(n) : Random::Range(0, n), 0, n - 1);
        // A copy is taken because the erase below removes the original record.
        PlayerDataClass moved = larger[bots[static_cast<std::size_t>(pick)]];
        moved.playerTeam = targetTeam;
        larger.erase(larger.begin() + static_cast<std::ptrdiff_t>(bots[static_cast<std::size_t>(pick)]));
        smaller.push_back(moved);
        onTeamChanged.Raise(moved.playerName, targetTeam);
        const std::string id = moved.networkViewID.value_or("");
        // The host owns the bots: the roster record changes on every machine, and the bot's own
        // team with it.
        if (db && isHost && !id.empty()) db->ChangeBotTeam(id, targetTeam);
        // Looks the bot up with find, so an unknown id does not add an entry to allPlayers. Only
        // the host changes the team on the bot's health component.
        if (GameObject* bot = [&]() -> GameObject* {
                auto it = allPlayers.find(id);
                return it == allPlayers.end() ? nullptr : it->second.Get();
            }())
            if (auto* health = bot->GetComponent<HealthAndDamage>(); health && isHost) health->SetTeam(targetTeam);
    }
    SetTeamMembers();
    // Must come after the loop, so that the id lists show the teams with the moved bots in their
    // new places.
    UpdateAllPlayersList(blue, red);
}

void GameManager::RegisterClock(ClassBuilder<GameManager>& b) {
    // This name and the one for StopGame are the same constants that StartRoutine, Invoke and
    // CancelInvoke use, so a method and its callers stay matched if the text changes.
    b.Method(std::string(Names::kStartTDMTimer), &GameManager::StartTDMTimer);
    b.Method("StartMyTDMTimer", &GameManager::StartMyTDMTimer);
    b.Method("DrawTimer", &GameManager::DrawTimer);
    b.Method(std::string(Names::kStopGame), &GameManager::StopGame);
    b.Method("StopGameOverNetwork", &GameManager::StopGameOverNetwork);
    b.Method("CloseWithoutDMPanelClose", &GameManager::CloseWithoutDMPanelClose);
    b.Method("CheckMapPlayWon", &GameManager::CheckMapPlayWon);
    b.Method("RestartDMGame", &GameManager::RestartDMGame);
    b.Method("RestartDMGameOverNetwork", &GameManager::RestartDMGameOverNetwork);
    b.Method("TryAutobalance", &GameManager::TryAutobalance);
    b.Method("SendMessageToEveryone", &GameManager::SendMessageToEveryone);
    b.Method("SendMessageToOthers", &GameManager::SendMessageToOthers);
    b.Method("MessageBox", &GameManager::MessageBox);
}

}  // namespace grell
