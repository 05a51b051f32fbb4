// End-of-match rewards: coins for kills and victories, the weapon kills of the match, the best
// gun's experience with its animated panel, the experience boost of a gun, the rewarded video's
// coins and the achievement events that feed the rewards.
#include "match/match_rewards.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/net/network.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace Names = MatchNames;

// Turns the events of a match into coins, achievement progress and gun experience. Kills are
// tallied per gun while the match runs; at its end AnimateBestGunXP picks a gun, saves its new
// experience at once and plays a tween. The tween's end starts a routine that only replays the
// gain on the slider, and that routine hands over to the restart or to the close button. Coins are
// added through AddCoins, which refuses when no balance is present. Boosts are dated by the stored
// server time, so those requested before it is known wait in pendingBoosts until
// SettlePendingBoosts applies or refunds them.
CoinBalance& CoinBalance::Current() {
    return EngineLocal<CoinBalance>::Current();
}

CoinBalance& CoinBalance::Of(Engine& engine) {
    return EngineLocal<CoinBalance>::Of(engine);
}

namespace {

constexpr std::string_view kTag = "match";
// Lower bounds of the experience steps, in rising order: 300 to 699 experience lies in the step at
// index 1.
const std::vector<int> kDefaultXpSteps = {0, 300, 700, 1000, 2000, 3000, 4000, 5000, 7000, 8000, 9000};

// A null object is skipped, so callers can pass a HUD lookup straight in without testing it.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetText(GameObject* object, const std::string& text) {
    if (!object) return;
    if (auto* label = object->GetComponent<UiText>()) label->text = text;
}

// Rounds to the nearest whole number; in the default rounding mode halves go to the even
// neighbour, so 2.5 gives "2" and 3.5 gives "4".
std::string Whole(float value) {
    return fmt::format("{}", static_cast<long long>(std::nearbyint(value)));
}

// The experience step list of the content asset, or the built-in one.
std::vector<int>& XpSteps() {
    // Static because a reference to it is returned. It is refilled from the constant on each
    // fallback, so a caller's changes to the list do not last.
    static std::vector<int> fallback;
    if (auto content = Helpers::DataCont()) {
        auto it = content->stepLists.find(Names::kGunXpStepList);
        // A null or empty list counts as absent. Otherwise the asset's own list is returned, not a
        // copy, and sorting it in GetStepForGun reorders the asset's data.
        if (it != content->stepLists.end() && it->second && !it->second->empty()) return *it->second;
    }
    fallback = kDefaultXpSteps;
    return fallback;
}

}  // namespace

void GameManager::RegisterRewards(ClassBuilder<GameManager>& b) {
    b.Method("RewardKills", &GameManager::RewardKills);
    b.Method("RewardVictorious", &GameManager::RewardVictorious);
    b.Method("RewardVictoriousTeam", &GameManager::RewardVictoriousTeam);
    b.Method("IncreaseWeaponKills", &GameManager::IncreaseWeaponKills);
    b.Method("AddThisMatchWeaponKill", &GameManager::AddThisMatchWeaponKill);
    b.Method("UpdateTreasureChestInfoMonsterKills", &GameManager::UpdateTreasureChestInfoMonsterKills);
    b.Method("AnimateBestGunXP", &GameManager::AnimateBestGunXP);
    b.Method("AnimateSliderXPGunReward", &GameManager::AnimateSliderXPGunReward);
    // This name and the next come from the shared constants because StartRoutine, StopRoutine and
    // Invoke below use the same ones; a different string here would break those calls.
    b.Method(std::string(Names::kAnimateGunXPRewardValues), &GameManager::AnimateGunXPRewardValues);
    b.Method(std::string(Names::kAutoRestartAllGunsMaxLevel), &GameManager::AutoRestartAllGunsMaxLevel);
    b.Method("CloseXPRewardPanel", &GameManager::CloseXPRewardPanel);
    b.Method("SetBoosterActivated", &GameManager::SetBoosterActivated);
    b.Method("IncreaseSuplemetsPickup", &GameManager::IncreaseSuplemetsPickup);
    b.Method("MapAchivementsPlayed", &GameManager::MapAchivementsPlayed);
    b.Method("MapAchivementsWon", &GameManager::MapAchivementsWon);
    b.Method("onMediaFinished", &GameManager::onMediaFinished);
    b.Method("onModuleClosedEvent", &GameManager::onModuleClosedEvent);
    b.Method("onModuleLoadedEvent", &GameManager::onModuleLoadedEvent);
    b.Method("onModuleCachedEvent", &GameManager::onModuleCachedEvent);
    b.Method("onModuleFailedEvent", &GameManager::onModuleFailedEvent);
}

// --- coins --------------------------------------------------------------------------------------

bool GameManager::AddCoins(int amount) {
    CoinBalance& coins = CoinBalance::Current();
    // Without a balance nothing is paid and false is returned; SettlePendingBoosts uses that
    // result to choose its message.
    if (!coins.Present()) {
        Log::Warning(fmt::format("No coin balance in this game yet: {} coins are not paid", amount), kTag);
        return false;
    }
    coins.set(CoinBalance::Sum(coins.get(), amount));
    UpdateAllCoinsTextValues(coins.get());
    return true;
}

void GameManager::RewardKills() {
    AddCoins(Constants::REWARD_FOR_KILLS.Of(engine()));
    if (CharConnector* hub = character.Get()) hub->RefreshWeaponSound();
}

void GameManager::RewardVictorious() {
    Notification(Constants::REWARD_VICTORIOUS_NOTIFICATION);
    AddCoins(Constants::REWARD_VICTORIOUS.Of(engine()));
    if (CharConnector* hub = character.Get()) hub->RefreshWeaponSound();
}

void GameManager::RewardVictoriousTeam() {
    Notification(Constants::REWARD_VICTORIOUS_TEAM_NOTIFICATION);
    AddCoins(Constants::REWARD_VICTORIOUS_TEAM.Of(engine()));
    if (CharConnector* hub = character.Get()) hub->RefreshWeaponSound();
}

// --- counters -----------------------------------------------------------------------------------

void GameManager::SetTempMonsterKills(int value) {
    // The field and its label are written together so that the number on screen follows the count.
    tempMonstersKilled = value;
    SetText(lblMonstersKilled.Get(), std::to_string(value));
}

void GameManager::IncreaseWeaponKills() {
    // With no gun selected the kill is not counted. Otherwise it goes both to this match's tally
    // and to the gun's achievement.
    if (!gunSelected) return;
    AddThisMatchWeaponKill(gunSelected->ID);
    Achivements::Of(engine()).UpdateAchievementProgress(AchievementType::WeaponKill, gunSelected->ID, 1);
}

void GameManager::AddThisMatchWeaponKill(int gunID) {
    // The insertion succeeds only on a gun's first kill, so weaponKillOrder holds the gun once, at
    // the place of that kill. Emptying the order without the map would hide the gun from
    // GetWeaponWithMostKills, because its later kills would no longer add it.
    auto [it, added] = weaponKillsPerMatch.try_emplace(gunID, 0);
    if (added) weaponKillOrder.push_back(gunID);
    it->second += 1;
}

int GameManager::GetWeaponWithMostKills() const {
    // Stays -1 when no kill was counted.
    int best = -1;
    int bestKills = 0;
    // In the order of the first kills: a tie goes to the gun whose first kill came later.
    for (int gunID : weaponKillOrder) {
        auto it = weaponKillsPerMatch.find(gunID);
        if (it == weaponKillsPerMatch.end()) continue;
        // If gun 3 scores first and gun 7 later, and both end with 4 kills, the equal count lets 7
        // replace 3.
        if (it->second > 0 && it->second >= bestKills) {
            best = gunID;
            bestKills = it->second;
        }
    }
    return best;
}

void GameManager::IncreaseSuplemetsPickup(int id) {
    Achivements::Of(engine()).UpdateAchievementProgress(AchievementType::Supplements, id, 1);
}

namespace {
const Map* MapOfScene(int mapNum) {
    auto content = Helpers::DataCont();
    if (!content) return nullptr;
    const auto& maps = content->allMapsForGame.MapsForGame();
    // Scene numbers start at 1, so scene 1 is the entry at index 0; zero, negative and too large
    // numbers are logged and give null.
    if (mapNum < 1 || mapNum > static_cast<int>(maps.size())) {
        Log::Error(fmt::format("No map for scene {}", mapNum), kTag);
        return nullptr;
    }
    return &maps[static_cast<std::size_t>(mapNum - 1)];
}
}  // namespace

void GameManager::MapAchivementsPlayed(int mapNum) {
    // Progress is recorded under the map's own ID, not under the scene number passed in.
    if (const Map* map = MapOfScene(mapNum))
        Achivements::Of(engine()).UpdateAchievementProgress(AchievementType::MapPlay, map->ID(), 1);
}

void GameManager::MapAchivementsWon(int mapNum) {
    if (const Map* map = MapOfScene(mapNum))
        Achivements::Of(engine()).UpdateAchievementProgress(AchievementType::MapWin, map->ID(), 1);
}

// --- the best gun's experience ------------------------------------------------------------------

std::array<float, 3> GameManager::GetStepForGun(const GunClass& gun, std::vector<int>& steps) {
    // Sorts the caller's list in place. AnimateBestGunXP relies on this order later, when it reads
    // the experience cap from the same list.
    std::sort(steps.begin(), steps.end());
    const int n = static_cast<int>(steps.size());
    // Must come before the clamp below, whose upper bound would be -1 for an empty list;
    // std::clamp is undefined when the upper bound is under the lower.
    if (n == 0) return {0, 0, 0};
    int index = 0;
    // A step includes its lower bound and excludes its upper one. With the default list, 750
    // experience selects index 2, giving the bounds 700 and 1000.
    for (int i = 0; i + 1 < n; ++i)
        if (steps[i] <= gun.Experience && gun.Experience < steps[i + 1]) index = i;
    const int next = std::min(index + 1, n - 1);
    // The third result is the step of the level after the gun's current one, held at the last
    // entry: level 2 reads index 3, which is 1000 in the default list.
    const int level = std::clamp(gun.GunLevel + 1, 0, n - 1);
    return {static_cast<float>(steps[index]), static_cast<float>(steps[next]), static_cast<float>(steps[level])};
}

std::array<float, 3> GameManager::GetStepForGun(const GunClass& gun) {
    return GetStepForGun(gun, XpSteps());
}

void GameManager::AnimateBestGunXP() {
    Log::Error(Names::kBestGunXpLog);
    GunPtr gun = GunDefinition::FindMyByID(GetWeaponWithMostKills());
    // The selected gun stands in when no kill was counted or the best gun is not among the owned
    // ones.
    if (!gun && gunSelected) gun = GunDefinition::FindMyByID(gunSelected->ID);

    GameObject* panel = HudObject("pnlGunXPReward");
    Show(panel, true);
    // Both buttons stay hidden while the award is shown. AutoRestartAllGunsMaxLevel or
    // CloseXPRewardPanel brings them back when their conditions hold.
    Show(HudObject("bntRestartDMGame"), false);
    Show(HudObject("btnCloseXPRewardPanel"), false);
    GameObject* card = HudObject("xpGunPanelTween");
    // At zero scale the card cannot be seen until its tween plays; the early return below never
    // plays it, so the card stays hidden there.
    if (card) card->transform().SetLocalScale({0, 0, 0});
    if (panel)
        if (Transform* restart = panel->transform().Find("lblRestart")) {
            SetText(&restart->gameObject(), Constants::RESTART_TEXT.Of(engine()));
            restart->gameObject().SetActive(true);
        }

    // Levels count from 0, so a gun with 5 level entries is at its top at level 4. The size is
    // cast before the subtraction so that an empty list gives -1 and not a huge unsigned number.
    const bool topLevel = gun && gun->GunLevel >= static_cast<int>(gun->gunLevels.size()) - 1;
    if (!gun || topLevel) {
        // No owned gun to reward (logged), or one at its top level: only the restart choice.
        if (!gun) Log::Error("Neither the best nor the selected gun is owned: no experience this match", kTag);
        if (topLevel && !Prefs::GetString(Names::kGunWithMostKillsKey).empty())
            Prefs::DeleteKey(Names::kGunWithMostKillsKey);
        // No tween or slider routine runs on this path, so a delayed call is needed to finish the
        // panel.
        Invoke(Names::kAutoRestartAllGunsMaxLevel, Names::kAutoRestartDelay);
        return;
    }

    if (auto* image = HudWidget<UiRawImage>("xpGunImage"))
        image->texture = engine().resources().Load<Texture>(gun->PathToIcon);
    SetText(HudObject("xpGunName"), gun->Name);
    std::vector<int>& steps = XpSteps();
    const auto bounds = GetStepForGun(*gun, steps);
    auto* slider = HudWidget<UiSlider>("xpGunSlider");
    if (slider) {
        // The range is set before the value, so the value is placed within this gun's step and not
        // within bounds left from an earlier award.
        slider->SetMinValue(bounds[0]);
        slider->SetMaxValue(bounds[1]);
        slider->SetValue(static_cast<float>(gun->Experience));
    }
    // Taken before the award is added to gun->Experience below; the slider needs the old value as
    // its starting point.
    preLerpValue = static_cast<float>(gun->Experience);

    const float drawn =
        randomReward ? randomReward(Names::kXpMin, Names::kXpMax) : Random::Range(Names::kXpMin, Names::kXpMax);
    int amount = static_cast<int>(std::nearbyint(drawn));
    lastAwardShown = amount;
    SetText(HudObject("xpGunRandomAmmount"), fmt::format("{}{}", Names::kXpPrefix, amount));
    postLerpValue = preLerpValue + static_cast<float>(amount);
    if (slider) SetText(HudObject("xpGunXPText"), Whole(slider->value()) + "/" + Whole(slider->maxValue()));

    if (OrvTween* tween = card ? card->GetComponent<OrvTween>() : nullptr) {
        // The same tween can play after several matches; without clearing, each award would add
        // another subscription and start the slider routine more than once.
        tween->ClearAllEventSubscribers();
        tween->onTweenFinished.Add(this, &GameManager::AnimateSliderXPGunReward);
        tween->Play();
    }

    // The boost applies after the panel text and postLerpValue are set, so those keep the plain
    // draw: 75 is shown while 112 is paid, the half of 112.5 being cut off.
    if (gun->BoostActive) amount = static_cast<int>(static_cast<float>(amount) * Names::kBoostFactor);
    lastAwardPaid = amount;
    const int levels = static_cast<int>(gun->gunLevels.size());
    // The cap is the step at the gun's last level. With 6 levels and the default list that is
    // index 5, or 3000, so 2950 plus 112 ends at 3000.
    const int cap =
        steps.empty() ? 0
                      : steps[static_cast<std::size_t>(std::clamp(levels - 1, 0, static_cast<int>(steps.size()) - 1))];
    gun->Experience = std::clamp(gun->Experience + amount, 0, cap);
    // Saved now and not after the animation, so leaving during the animation does not lose the
    // experience.
    if (auto content = Helpers::DataCont()) content->SaveGunDataToPlayerPrefs();

    if (!Prefs::GetString(Names::kGunWithMostKillsKey).empty()) Prefs::DeleteKey(Names::kGunWithMostKillsKey);
    // Stored as gun ID and amount, such as "12;112" for gun 12. The amount is the boosted award
    // before the cap is applied.
    Prefs::SetString(Names::kGunWithMostKillsKey, fmt::format("{};{}", gun->ID, amount));
}

void GameManager::AnimateSliderXPGunReward() {
    // A routine still running is stopped first; two at once would both write the slider.
    StopRoutine(Names::kAnimateGunXPRewardValues);
    StartRoutine(Names::kAnimateGunXPRewardValues);
}

Routine GameManager::AnimateGunXPRewardValues() {
    Log::Error(Names::kAnimateGunXpLog);
    auto content = Helpers::DataCont();
    const bool automatic = content && content->AUTOMATIC_RESTART;
    GameObject* panel = HudObject("pnlGunXPReward");
    if (automatic && panel) {
        if (Transform* back = panel->transform().Find("ImgBackRestart")) back->gameObject().SetActive(true);
        if (Transform* restart = panel->transform().Find("lblRestart")) {
            SetText(&restart->gameObject(), Constants::RESTART_TEXT.Of(engine()));
            restart->gameObject().SetActive(true);
        }
    }
    // Looks the widgets up on each call and keeps no pointers, because the routine is suspended
    // between frames and the HUD may change meanwhile.
    auto refresh = [this] {
        if (auto* slider = HudWidget<UiSlider>("xpGunSlider"))
            SetText(HudObject("xpGunXPText"), Whole(slider->value()) + "/" + Whole(slider->maxValue()));
    };
    float elapsed = 0;
    while (elapsed < Names::kXpSliderSeconds) {
        // The fraction of the three seconds that has passed: going from 120 to 180, the slider
        // stands at 150 after 1.5 seconds.
        const float t = elapsed / Names::kXpSliderSeconds;
        if (auto* slider = HudWidget<UiSlider>("xpGunSlider"))
            slider->SetValue(std::nearbyint(preLerpValue + (postLerpValue - preLerpValue) * t));
        refresh();
        elapsed += Time::deltaTime();
        co_await EndOfFrame{};
    }
    // The loop ends without drawing the full fraction, so the end value is set here exactly.
    if (auto* slider = HudWidget<UiSlider>("xpGunSlider")) slider->SetValue(postLerpValue);
    refresh();
    AutoRestartAllGunsMaxLevel();
}

void GameManager::AutoRestartAllGunsMaxLevel() {
    auto content = Helpers::DataCont();
    // With automatic restart the panel closes on every machine that gets here, but only the host
    // calls for the new match. Otherwise the player gets the close button and goes on through
    // CloseXPRewardPanel.
    if (content && content->AUTOMATIC_RESTART) {
        Show(HudObject("pnlGunXPReward"), false);
        if (Network::Of(engine()).isHost()) Call(Names::kRestartDMGame);
    } else {
        Show(HudObject("btnCloseXPRewardPanel"), true);
    }
}

void GameManager::CloseXPRewardPanel() {
    Show(HudObject("pnlGunXPReward"), false);
    auto content = Helpers::DataCont();
    // The restart button needs both the host role and the content's setting; the death match panel
    // opens for everyone.
    if (Network::Of(engine()).isHost() && content && content->BTN_RESTART_VISIBLE)
        Show(HudObject("bntRestartDMGame"), true);
    OpenDeathMatchPanel();
}

// --- boosts -------------------------------------------------------------------------------------

void GameManager::SetBoosterActivated(int gunID, bool bActive) {
    // A new time request starts on each call, even when an earlier answer is at hand; in that case
    // the boost below uses the time stored at that moment.
    StartRoutine(GetTimeDate(true));
    GunPtr gun = GunDefinition::FindMyByID(gunID);
    if (!gun) {
        Log::Error(fmt::format("No owned gun {} to boost", gunID), kTag);
        return;
    }
    if (!hadResponse) {
        // Started when the server time comes (the request just sent), refunded when none does.
        pendingBoosts.emplace_back(gunID, bActive);
        return;
    }
    ApplyBoost(*gun, bActive);
}

void GameManager::ApplyBoost(GunClass& gun, bool bActive) {
    // The end of the boost is counted from the stored server time, not from the device clock. That
    // time must already be stored, which is why both callers check for it first.
    const std::string stored = Prefs::GetString(Names::kTimeAndDateNowKey);
    const DateTime now = Helpers::GetTimeFromString(stored);
    if (bActive) Prefs::SetString(Names::kBoostActivatedKey, stored);
    gun.boostEndTime = now.AddDays(Constants::BOOST_ACTIVE_DAYS.Of(engine())).ToString();
    gun.BoostActive = true;
    if (auto content = Helpers::DataCont()) content->SaveGunDataToPlayerPrefs();
}

void GameManager::SettlePendingBoosts(bool timeKnown) {
    // The list is taken over and emptied before the loop, so a boost queued while this one runs
    // waits for the next settlement and does not disturb the iteration.
    auto pending = std::move(pendingBoosts);
    pendingBoosts.clear();
    for (const auto& [gunID, bActive] : pending) {
        GunPtr gun = GunDefinition::FindMyByID(gunID);
        if (!gun) continue;
        if (timeKnown) {
            ApplyBoost(*gun, bActive);
            continue;
        }
        // The gun's price goes back to the balance. If there is no balance to pay into, the
        // message leaves out the returned coins.
        const bool refunded = AddCoins(gun->BoostCost);
        GlobalNotification(std::string(refunded ? Names::kBoostRefunded : Names::kBoostNotStarted), false);
    }
}

// --- the rewarded video -------------------------------------------------------------------------

void GameManager::onMediaFinished(bool viewCompleted) {
    if (viewCompleted) {
        GlobalNotification(std::string(Names::kVideoWatched), true);
        AddCoins(Names::kVideoCoins);
    } else {
        // Bad news, in red.
        GlobalNotification(std::string(Names::kVideoNotWatched), false);
    }
}

// This handler and the three after it only write to the log; the video's coins are paid in
// onMediaFinished.
void GameManager::onModuleClosedEvent(const std::string& placement) {
    Log::Info("onModuleClosed:" + placement);
}

void GameManager::onModuleLoadedEvent(const std::string& placement) {
    Log::Info("onModuleLoaded:" + placement);
}

void GameManager::onModuleCachedEvent(const std::string& placement) {
    Log::Info("onModuleCached:" + placement);
}

void GameManager::onModuleFailedEvent(const std::string& placement, const std::string& error, bool cached) {
    Log::Info(fmt::format("onModuleFailed:{}:{}:{}", placement, error, cached ? "True" : "False"));
}

}  // namespace grell
