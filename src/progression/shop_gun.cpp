/*
 * Drives one gun card: fills its widgets from a GunClass, passes purchases and boosts to the
 * scene's Shop, and redraws when the shop answers. AwakeCall has to run first, since it subscribes
 * to the shop, binds the widgets and sets MaxGunLevel, which later steps compare against. A press
 * goes from OnClick through clickGun to the shop, and the result comes back to onActivatedGun by
 * the WeaponActivated event. Experience gains and the boost countdown work on the same myGunClass
 * and save through SaveGuns.
 */
#include "progression/shop_gun.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "progression/shop_scene.h"

namespace grell {

namespace Names = ProgressionNames;

namespace {

constexpr std::string_view kTag = "progression";

// A missing child and a child without a T both give null, which the Show and SetText helpers skip,
// so a template may lack some widgets.
template <class T>
T* Child(Transform& root, std::string_view path) {
    Transform* found = root.Find(path);
    return found ? found->gameObject().GetComponent<T>() : nullptr;
}

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

template <class T>
void Show(const Ref<T>& widget, bool shown) {
    if (T* w = widget.Get()) w->gameObject().SetActive(shown);
}

void SetText(const Ref<UiText>& label, const std::string& text) {
    if (UiText* l = label.Get()) l->text = text;
}

void SaveGuns() {
    if (auto content = Helpers::DataCont()) content->SaveGunDataToPlayerPrefs();
}

bool UseChest() {
    auto content = Helpers::DataCont();
    return content && content->useChest;
}

// Falls back to the gun's present Cost when level is outside the table: with 3 entries, levels 0
// to 2 are looked up and 3 returns gun.Cost.
int LevelCost(const GunClass& gun, int level) {
    if (level < 0 || level >= static_cast<int>(gun.gunLevels.size())) return gun.Cost;
    return gun.gunLevels[static_cast<std::size_t>(level)].cost;
}

// The default text of a float: the shortest that reads back as the same number ("0.7").
std::string FloatText(float value) {
    return fmt::format("{}", value);
}

}  // namespace

GRELL_REGISTER(Gun, Component) {
    b.Field("gunName", &Gun::gunName);
    b.Field("gunID", &Gun::gunID);
    b.Method("OnClick", &Gun::OnClick);
    b.Method("clickGun", &Gun::clickGun);
    b.Method("ActivateGun", &Gun::ActivateGun);
    b.Method("clickBoost", &Gun::clickBoost);
    b.Method("clickBoostYes", &Gun::clickBoostYes);
    b.Method("clickBoostNo", &Gun::clickBoostNo);
    b.Method("AddExpirience", &Gun::AddExpirience);
    b.Method("UpdateExpBar", &Gun::UpdateExpBar);
    b.Method("RefreshMyValues", &Gun::RefreshMyValues);
    b.Method("RefreshReferences", &Gun::RefreshReferences);
    b.Method("SetGunPrefabOnOff", &Gun::SetGunPrefabOnOff);
}

// --- the rules --------------------------------------------------------------------------------------

std::vector<int>* Gun::ExperienceSteps() {
    auto content = Helpers::DataCont();
    if (!content) return nullptr;
    // SetAchivments has to run before the lookup when the lists are still empty. The result is a
    // pointer, not a copy, so the sort in GetStepForGun stays in effect for later callers.
    if (content->stepLists.empty()) content->SetAchivments();
    auto it = content->stepLists.find(MatchNames::kGunXpStepList);
    return it == content->stepLists.end() ? nullptr : it->second;
}

// With useChest off, the level alone decides. Otherwise the first range holding the experience
// gives reached, and the level must be below it. With steps 0, 300, 700, an experience of 300
// still matches the range 0 to 300, so reached is 0 and a level 0 gun is refused; 301 gives
// reached 1 and is allowed.
bool Gun::CheckIfCanUpgradeGun(const GunClass& gun, const std::vector<int>& steps, bool useChest) {
    const bool belowLast = gun.GunLevel < static_cast<int>(gun.gunLevels.size()) - 1;
    if (!useChest) return belowLast;
    const int n = static_cast<int>(steps.size());
    const int xp = gun.Experience;
    int reached = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (steps[i] <= xp && xp <= steps[i + 1]) {
            reached = i;
            break;
        }
        // The final range would give only reached n - 2 and refuse a gun at that level. With more
        // than two ascending steps, this test returns on the first pass, before that range is
        // tried.
        if (xp == steps[n - 1] && belowLast) return true;
    }
    return belowLast && gun.GunLevel < reached;
}

bool Gun::CheckIfCanUpgradeGun(const GunClass& gun) {
    // An absent step list becomes an empty one: reached then stays 0, so under useChest no gun of
    // level 0 or above can be upgraded.
    static const std::vector<int> none;
    const std::vector<int>* steps = ExperienceSteps();
    return CheckIfCanUpgradeGun(gun, steps ? *steps : none, UseChest());
}

// Finds the range around the experience for the bar ends, and the step of the next level for the
// label. With steps 0, 300, 700 and experience 500 on a level 0 gun, s is 1 and the result is 300,
// 700, 300.
std::array<int, 3> Gun::GetStepForGun(const GunClass& gun, std::vector<int>& steps) {
    std::sort(steps.begin(), steps.end());
    const int n = static_cast<int>(steps.size());
    if (n == 0) return {0, 0, 0};
    int s = 0;
    for (int i = 0; i + 1 < n; ++i)
        if (steps[i] <= gun.Experience && gun.Experience < steps[i + 1]) s = i;
    const int next = gun.GunLevel + 1;
    auto at = [&steps](int i) { return steps[static_cast<std::size_t>(i)]; };
    if (s + 1 < n && next >= 0 && next < n) return {at(s), at(s + 1), at(next)};
    return {at(s), at(s), at(std::clamp(gun.GunLevel, 0, n - 1))};
}

// Ranges here exclude their upper end, so 300 in the steps 0, 300, 700 gives index 1, whereas
// CheckIfCanUpgradeGun still counts it in range 0.
int Gun::GetLevelForGun(const GunClass& gun, const std::vector<int>& steps) {
    int level = 0;
    for (int i = 0; i + 1 < static_cast<int>(steps.size()); ++i)
        if (steps[static_cast<std::size_t>(i)] <= gun.Experience &&
            gun.Experience < steps[static_cast<std::size_t>(i + 1)])
            level = i;
    return level;
}

std::string Gun::CountdownText(float seconds) {
    // The fraction is cut off and negative time becomes 0. Then 90061 seconds split into 1 day, 25
    // % 24 = 1 hour, 1501 % 60 = 1 minute and 1 second, giving 1d:01h:01m:01s.
    const long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
    return fmt::format("{:01}d:{:02}h:{:02}m:{:02}s", whole / 86400, whole / 3600 % 24, whole / 60 % 60, whole % 60);
}

// --- set-up -----------------------------------------------------------------------------------------

ShopSceneManager* Gun::Manager() {
    if (!managerRef) managerRef = ShopSceneManager::FindIn(engine());
    return ShopSceneManager::Of(managerRef.Get());
}

Shop* Gun::TheShop() {
    return Shop::OfScene(engine());
}

void Gun::Subscribe() {
    Shop* shop = TheShop();
    if (!shop) return;
    // One subscription for the card's whole life, however often it is set up again.
    if (subscription_ != 0 && subscribedTo_.Get() == shop) return;
    // Reached with no subscription or with one to a different shop. The old one has to go first,
    // because its id is about to be overwritten and could then no longer be removed.
    Unsubscribe();
    subscription_ = shop->WeaponActivated.Add(this, &Gun::onActivatedGun);
    subscribedTo_ = shop;
}

void Gun::Unsubscribe() {
    if (Shop* shop = subscribedTo_.Get()) shop->WeaponActivated.Remove(subscription_);
    subscription_ = 0;
    subscribedTo_ = nullptr;
}

void Gun::RefreshReferences() {
    Transform& root = transform();
    lblTimer = Child<UiText>(root, Names::kTxtBoostTime);
    cena = Child<UiText>(root, Names::kLblPrice);
    lblName = Child<UiText>(root, Names::kLblName);
    lblDesc = Child<UiText>(root, Names::kLblDesc);
    firerate = Child<UiText>(root, Names::kLblFirerate);
    metci = Child<UiText>(root, Names::kLblBullets);
    snaga = Child<UiText>(root, Names::kLblDamage);
    sldUpgrades = Child<UiSlider>(root, Names::kSpnlUpgrades);
    btnBuy = Child<UiButton>(root, Names::kBtnBuy);
    if (UiButton* buy = btnBuy.Get()) btnBuyText = Child<UiText>(buy->transform(), Names::kBtnBuyText);
    btnBoost = Child<UiButton>(root, Names::kBtnBoost);
    gunExperience = Child<UiSlider>(root, Names::kSlExperience);
    gunExperienceMax = Child<UiSlider>(root, Names::kSlExperienceMax);
    if (!gunExperience) gunExperience = Child<UiSlider>(root, Names::kSlXPBar);
    if (!gunExperienceMax) gunExperienceMax = Child<UiSlider>(root, Names::kSlXPBarMax);
    gunExpLabel = Child<UiText>(root, Names::kLblExperience);
    lblLevel = Child<UiText>(root, Names::kLblLevel);
    Transform* boost = root.Find(Names::kPnlBoost);
    pnlBoost = boost ? &boost->gameObject() : nullptr;
    if (boost) {
        btnYes = Child<UiButton>(*boost, Names::kBtnYes);
        btnNo = Child<UiButton>(*boost, Names::kBtnNo);
        lblBoost = Child<UiText>(*boost, Names::kLblDescription);
    }
    modelParent = root.Find(Names::kModelParent);
}

void Gun::AwakeCall(GunPtr gunClass) {
    Subscribe();
    RefreshReferences();
    myGunClass = std::move(gunClass);
    if (!myGunClass) return;
    GunClass& gun = *myGunClass;
    if (!managerRef) managerRef = ShopSceneManager::FindIn(engine());

    gunName = gun.Name;
    gunID = gun.ID;
    SetText(lblName, gun.Name);
    SetText(lblDesc, gun.Description);
    SetText(lblLevel, fmt::format("Level:  {}", gun.GunLevel));

    MaxGunLevel = static_cast<int>(gun.gunLevels.size()) - 1;
    UiButton* buy = btnBuy.Get();
    // A card can be set up repeatedly, so the button is first made visible and enabled again; an
    // earlier set-up may have hidden or disabled it.
    Show(btnBuy, true);
    if (buy) buy->interactable = true;
    if (auto content = Helpers::DataCont()) {
        Transform* first = buy && buy->transform().childCount() > 0 ? buy->transform().GetChild(0) : nullptr;
        if (auto* label = first ? first->gameObject().GetComponent<UiText>() : nullptr) {
            Color color = content->btnLblColor;
            if (color.a < 1) color.a = 1;
            label->color = color;
        }
    }

    // Cost becomes the price of the next action: an unlocked level 2 gun with a MaxGunLevel of 4
    // gets the price of level 3, while a locked or fully upgraded one gets that of its own level.
    // It is set before the labels because they print it.
    gun.Cost =
        gun.Unlocked && gun.GunLevel < MaxGunLevel ? LevelCost(gun, gun.GunLevel + 1) : LevelCost(gun, gun.GunLevel);
    if (!gun.isAvailableInThisGame || !gun.Unlocked) {
        SetText(btnBuyText, "Buy");
        SetText(cena, std::to_string(gun.Cost));
    } else if (gun.GunLevel < MaxGunLevel) {
        Show(btnBuy, CheckIfCanUpgradeGun(gun));
        SetText(btnBuyText, "Upgrade");
        SetText(cena, std::to_string(gun.Cost));
    } else {
        if (buy) buy->interactable = false;
        Show(btnBoost, false);
        SetText(btnBuyText, "Max");
        SetText(cena, "0");
    }

    SetText(metci, fmt::format("AMMO: {} / {}", gun.BulletsInClip, gun.BulletsMax));
    SetText(snaga, fmt::format("DAMAGE: {}", gun.Damage));
    SetText(firerate, "FIRE RATE: " + FloatText(1.0f - gun.Pause));
    if (UiSlider* levels = sldUpgrades.Get()) {
        levels->SetMinValue(0);
        levels->SetMaxValue(static_cast<float>(MaxGunLevel));
        levels->SetValue(static_cast<float>(gun.GunLevel));
    }
    ShowExperienceBar();
    if (!Prefs::HasKey(DataContainer::kGunDataKey)) SaveGuns();

    const bool useChest = UseChest();
    if (Transform* experience = transform().Find(Names::kPnlExperience)) experience->gameObject().SetActive(useChest);
    Show(btnBoost, useChest);
    Show(lblTimer, useChest);
    // Has to follow the line that shows the boost button for useChest, or locked and fully
    // upgraded guns would offer a boost.
    if (!gun.Unlocked || gun.GunLevel >= MaxGunLevel) Show(btnBoost, false);
}

void Gun::ShowExperienceBar() {
    if (!myGunClass) return;
    const GunClass& gun = *myGunClass;
    std::vector<int> none;
    std::vector<int>* steps = ExperienceSteps();
    const auto [lo, hi, next] = GetStepForGun(gun, steps ? *steps : none);
    float barValue = static_cast<float>(gun.Experience);
    if (UiSlider* bar = gunExperience.Get()) {
        bar->SetMinValue(static_cast<float>(lo));
        bar->SetMaxValue(static_cast<float>(hi));
        bar->SetValue(static_cast<float>(gun.Experience));
        barValue = bar->value();
    }
    // The second bar appears only when the value is strictly above the requirement: 500 against
    // 300 shows it, 300 against 300 does not, in line with the range test in CheckIfCanUpgradeGun.
    Show(gunExperienceMax, static_cast<float>(next) < barValue);
    SetText(gunExpLabel, fmt::format("XP: {} / {}", gun.Experience, next));
}

void Gun::UpdateExpBar() {
    ShowExperienceBar();
    if (myGunClass) Show(btnBuy, CheckIfCanUpgradeGun(*myGunClass));
}

void Gun::RefreshMyValues() {
    GunPtr mine;
    for (const GunPtr& gun : *GunDefinition::allMyGuns)
        if (gun && gun->ID == gunID) mine = gun;
    if (!mine) {
        Log::Error(fmt::format("The player owns no gun {} for its card", gunID), kTag);
        return;
    }
    // In scene 0 the old subscription is dropped first, so that Subscribe inside AwakeCall adds a
    // fresh one instead of returning early.
    if (engine().activeSceneIndex() == 0) {
        Unsubscribe();
        Log::Error(fmt::format("***Skidam sa eventa {} id: {}", gunName, gunID));
    }
    AwakeCall(mine);
}

// --- buying and upgrading ---------------------------------------------------------------------------

void Gun::OnClick() {
    if (gunName.empty() || !myGunClass) return;
    if (!myGunClass->Unlocked || CheckIfCanUpgradeGun(*myGunClass)) {
        clickGun();
        return;
    }
    if (ShopSceneManager* manager = Manager())
        manager->GlobalNotification(std::string(Names::kNotEnoughExperience) + myGunClass->Name, false);
}

void Gun::clickGun() {
    if (Shop* shop = TheShop())
        shop->ActivatedGun(gunID);
    else
        Log::Error(fmt::format("No shop in this scene to buy {}", gunName), kTag);
}

void Gun::ActivateGun() {
    GunPtr mine = GunDefinition::FindMyByID(gunID);
    if (!mine) {
        Log::Error(fmt::format("The player owns no gun {} to activate", gunID), kTag);
        return;
    }
    onActivatedGun(mine);
}

void Gun::onActivatedGun(GunPtr gun) {
    if (!gun || gun->ID != gunID) return;
    myGunClass = gun;
    // Level 0 stands for a purchase, which the notification tests further down; an upgrade passes
    // the level above the current one, so a level 2 gun sends 3. It is worked out before
    // UpgradeById, so it stays the target level even if that call changes GunLevel.
    int level = 0;
    if (gun->Unlocked) {
        level = gun->GunLevel + 1;
        Achivements::Of(engine()).GunLevelReached(gun->ID, level);
    } else {
        gun->Unlocked = true;
    }
    GunDefinition::UpgradeById(gun->ID, level);
    const bool inMatch = engine().activeSceneIndex() != 0;
    ShopSceneManager* manager = Manager();
    if (inMatch && manager) manager->RefreshQuickBarSlots();
    gun->BulletsNow = gun->Type == GunType::kSniper ? 1 : gun->BulletsInClip;

    UiButton* buy = btnBuy.Get();
    if (gun->GunLevel < MaxGunLevel) {
        Show(btnBuy, CheckIfCanUpgradeGun(*gun));
        SetText(btnBuyText, "Upgrade");
        SetText(cena, std::to_string(gun->Cost));
    } else {
        SetText(cena, "0");
    }
    SetText(metci, fmt::format("AMMO: {} / {}", gun->BulletsInClip, gun->BulletsMax));
    SetText(snaga, fmt::format("DAMAGE: {}", gun->Damage));
    ShowExperienceBar();
    if (UiSlider* levels = sldUpgrades.Get()) {
        levels->SetMinValue(0);
        levels->SetMaxValue(static_cast<float>(MaxGunLevel));
        levels->SetValue(static_cast<float>(gun->GunLevel));
    }
    // Runs after the general labels to override them: at the top level the price goes, and the
    // button stays visible but disabled even if an upgrade check had hidden it earlier.
    if (gun->GunLevel >= MaxGunLevel) {
        Show(cena, false);
        Show(btnBoost, false);
        SetText(btnBuyText, "Max!");
        if (buy) buy->interactable = false;
        Show(btnBuy, true);
    }
    SetText(lblLevel, fmt::format("Level:  {}", gun->GunLevel));
    if (manager) {
        if (level == 0) {
            manager->GlobalNotification(Constants::CONFIRM_BUYING + gun->Name, true);
            if (UseChest()) Show(btnBoost, true);
        } else {
            manager->GlobalNotification(fmt::format("You have updated {} to level {} ", gun->Name, level), true);
        }
    }
    Log::Info("Usao u onActivatedGun " + gunName);
    if (inMatch && manager) manager->ShowBullets(gun->NameStatic);
    SaveGuns();
}

// --- the boost ----------------------------------------------------------------------------------------

void Gun::clickBoost() {
    const int price = myGunClass ? myGunClass->BoostCost : 0;
    SetText(lblBoost, fmt::format("Do you want to activate 50% experience boost for {} that would last 3 days? \n "
                                  "<color=yellow>Price: {} </color>",
                                  gunName, price));
    Show(pnlBoost.Get(), true);
}

void Gun::clickBoostNo() {
    Show(pnlBoost.Get(), false);
    Analytics::Of(engine()).Design(Names::kBoostNoEvent);
}

void Gun::clickBoostYes() {
    // Logged before any check, so the event counts presses of Yes, not boosts that started.
    Analytics::Of(engine()).Design(Names::kBoostYesEvent);
    if (!myGunClass) return;
    if (myGunClass->BoostActive) {
        Show(btnBoost, false);
        Show(pnlBoost.Get(), false);
        return;
    }
    Shop* shop = TheShop();
    if (!shop || !shop->BoostActivatedGun(gunID)) return;
    ShopSceneManager* manager = Manager();
    if (manager) manager->SetBoosterActivated(myGunClass->ID, true);
    if (manager && engine().activeSceneIndex() != 0) manager->RefreshQuickBarSlots();
    Show(pnlBoost.Get(), false);
    SaveGuns();
}

// True means that the stored end time could be read, not that a boost is running: an expired boost
// is ended here and also returns true. The time now comes from the caller; from then on Update
// counts down by frame time.
bool Gun::GunIsInBooster(DateTime timeNow) {
    if (!myGunClass) return false;
    GunClass& gun = *myGunClass;
    const std::optional<DateTime> end = Helpers::ReadStoredTime(gun.boostEndTime, kGeneralDateTimePattern);
    if (!end) {
        Log::Info(fmt::format("myGunClass {} myGunClass.boostEndTime {}", gun.Name, gun.boostEndTime));
        return false;
    }
    const double remaining = DifferenceInSeconds(*end, timeNow);
    if (remaining <= 0) {
        EndBoost(true);
    } else {
        timerRunning = true;
        SetLevelTimer(static_cast<float>(remaining));
        Show(lblTimer, true);
        Show(btnBoost, false);
    }
    Show(pnlBoost.Get(), false);
    return true;
}

// Clears the flag that raises gains in AddExpirience and the one that keeps Update counting.
// GunIsInBooster passes true to show the boost button again; Update passes false and leaves it
// alone.
void Gun::EndBoost(bool offerAgain) {
    if (myGunClass) myGunClass->BoostActive = false;
    SaveGuns();
    timerRunning = false;
    Show(lblTimer, false);
    if (offerAgain) Show(btnBoost, true);
}

void Gun::SetLevelTimer(float seconds) {
    boostTimer_ = seconds;
    SetText(lblTimer, CountdownText(seconds));
}

void Gun::Update() {
    if (!timerRunning) return;
    SetLevelTimer(boostTimer_ - Time::deltaTime());
    if (boostTimer_ <= 0) EndBoost(false);
}

// --- experience ---------------------------------------------------------------------------------------

void Gun::AddExpirience(int xpValue) {
    if (!myGunClass) return;
    GunClass& gun = *myGunClass;
    // The product is cut toward zero: 25 becomes 37.5 and then 37.
    const int gain = gun.BoostActive ? static_cast<int>(static_cast<double>(xpValue) * 1.5) : xpValue;
    std::vector<int>* steps = ExperienceSteps();
    int cap = 0;
    if (steps && !steps->empty()) {
        // The cap is the step of the gun's top level: 3 levels on steps 0, 300, 700, 1500 stop at
        // 700. An empty list is excluded first because clamp needs an upper bound of at least 0.
        const int last = std::clamp(static_cast<int>(gun.gunLevels.size()) - 1, 0, static_cast<int>(steps->size()) - 1);
        cap = (*steps)[static_cast<std::size_t>(last)];
    }
    // Added in 64 bits so that a large gain cannot overflow before the clamp; a negative gain
    // stops at 0.
    const long long sum = static_cast<long long>(gun.Experience) + gain;
    gun.Experience = static_cast<int>(std::clamp<long long>(sum, 0, cap));
    Log::Info(fmt::format("gun exp is: {}", gun.Experience));
    // The card may hold a different object from the player's list, so the total is copied there
    // before SaveGuns.
    if (GunPtr mine = GunDefinition::FindMyByID(gun.ID)) mine->Experience = gun.Experience;
    SaveGuns();
    UpdateExpBar();
}

}  // namespace grell
