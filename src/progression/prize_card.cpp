/*
 * Draws one prize at a time onto a reusable card and, for experience, coins and boosts, grants it
 * in the same call. A draw records its kind in `myState`, reaches the gun's shop card through
 * `Module()` or the coin balance through the shop, and finishes in `Fill()`, which writes the
 * texts and picture and shows the card. `AddExpOnClick()` later reads `myState` and `currentGun`
 * to decide what the closing click still has to do.
 */
#include "progression/prize_card.h"

#include <fmt/format.h>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "data/map.h"
#include "menu/df_manager.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_graphics.h"
#include "progression/guns_module.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "progression/shop_gun.h"

namespace grell {

namespace Names = ProgressionNames;

namespace {
constexpr std::string_view kTag = "progression";
constexpr int kXpMin = 100, kXpMax = 150;    // [100, 150)
// The two coin ranges overlap: 12, 13 and 14 can come from either, so the amount alone does not
// tell which draw was made.
constexpr int kLowMin = 2, kLowMax = 15;     // [2, 15)
constexpr int kHighMin = 12, kHighMax = 25;  // [12, 25)

// Gives null both for a missing child and for a child without that widget; `Fill()` skips whatever
// stayed null.
template <class T>
T* ChildWidget(Transform& root, std::string_view name) {
    Transform* found = root.Find(name);
    return found ? found->gameObject().GetComponent<T>() : nullptr;
}

void SaveGuns() {
    if (auto content = Helpers::DataCont()) content->SaveGunDataToPlayerPrefs();
}

// The experience of a gun's last level: what no gun may pass.
int ExperienceCap(const GunClass& gun) {
    // Without a step table the cap is 0, which leaves a gun with 0 or more experience out of the
    // draw.
    const std::vector<int>* steps = Gun::ExperienceSteps();
    if (!steps || steps->empty()) return 0;
    // The size becomes an int before 1 is taken off, so a gun without levels gives -1, clamped to
    // 0, and not a huge unsigned number. With 10 steps, 5 levels pick index 4 and 12 levels stop
    // at index 9.
    const int last = std::clamp(static_cast<int>(gun.gunLevels.size()) - 1, 0, static_cast<int>(steps->size()) - 1);
    return (*steps)[static_cast<std::size_t>(last)];
}
}  // namespace

GRELL_REGISTER(GunCard, Component) {
    b.Field("coinTexture", &GunCard::coinTexture);
    b.Field("lblCardName", &GunCard::lblCardName);
    b.Field("sprCardImage", &GunCard::sprCardImage);
    b.Field("ctrl", &GunCard::ctrl);
    b.Field("lblRandomXP", &GunCard::lblRandomXP);
    b.Method("GetRandomGunExpCard", &GunCard::GetRandomGunExpCard);
    b.Method("GetRandomCoinCard", &GunCard::GetRandomCoinCard);
    b.Method("GetUnlockGun", &GunCard::GetUnlockGun);
    b.Method("AddExpOnClick", &GunCard::AddExpOnClick);
}

// Looks up only what is still unset, so a reference that is already assigned wins. `ctrl` and
// `coinTexture` have no such lookup here.
void GunCard::Awake() {
    dfman = engine().scene().FindObjectOfType<DfManager>();
    Transform& root = transform();
    if (!lblCardName) lblCardName = ChildWidget<UiText>(root, Names::kLblCardName);
    if (!sprCardImage) sprCardImage = ChildWidget<UiRawImage>(root, Names::kSprCardImage);
    if (!lblRandomXP) lblRandomXP = ChildWidget<UiText>(root, Names::kLblRandomXP);
}

DfManager* GunCard::Menu() {
    // The card may be drawn while its panel is still hidden, before its own creation step.
    if (!dfman) dfman = engine().scene().FindObjectOfType<DfManager>();
    return dfman.Get();
}

// Tries the scene first and the menu's own module second. The result can still be null, so callers
// check it.
SetGunsModule* GunCard::Module() {
    if (!setGunsModule) setGunsModule = engine().scene().FindObjectOfType<SetGunsModule>();
    if (!setGunsModule)
        if (DfManager* menu = Menu()) setGunsModule = menu->GetSetGunsModule();
    return setGunsModule.Get();
}

// Any of the four targets may be absent. The card is shown last, so it never appears with the
// texts of the previous prize.
void GunCard::Fill(const std::string& title, std::shared_ptr<Texture> picture, const std::string& line) {
    if (UiText* label = lblCardName.Get()) label->text = title;
    if (UiRawImage* image = sprCardImage.Get()) image->texture = std::move(picture);
    if (UiText* label = lblRandomXP.Get()) label->text = line;
    if (GameObject* shown = ctrl.Get()) shown->SetActive(true);
}

void GunCard::GetRandomGunExpCard() {
    myState = MyEnum::weaponxp;
    std::vector<Gun*> candidates;
    SetGunsModule* module = Module();
    // The candidates are shop cards rather than gun records, because the experience is added
    // through the card; a gun without a card or record cannot be drawn.
    for (const GunPtr& gun : GunDefinition::AllActivateGuns()) {
        Gun* card = module && gun ? module->FindGunByID(gun->ID) : nullptr;
        if (!card || !card->myGunClass) continue;
        const GunClass& shown = *card->myGunClass;
        const int cap = ExperienceCap(shown);
        if (shown.Experience >= cap) continue;
        Log::Error(fmt::format("Name: {} Exp: {} max: {}", shown.Name, shown.Experience, cap));
        candidates.push_back(card);
    }
    // With every candidate at its cap the prize turns into the low coin draw, which also changes
    // `myState` to `coin`.
    if (candidates.empty()) {
        Log::Error("vec je maximalan level, dajem coine");
        GetRandomCoinCard(true);
        return;
    }
    // The upper bound is left out of the range, so the size itself is the right limit: 3
    // candidates give index 0, 1 or 2.
    Gun* card = candidates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
    const int xp = Random::Range(kXpMin, kXpMax);
    currentGun = card;
    currentRandomizedXP = xp;
    // Name and picture are read before `AddExpirience()` runs, so the text does not depend on what
    // that call does to the record.
    const GunClass& gun = *card->myGunClass;
    const std::string name = gun.Name;
    auto icon = engine().resources().Load<Texture>(gun.PathToIcon);
    card->AddExpirience(xp);
    Log::Error(fmt::format("Random Gun XP: {} [{}]", name, xp));
    Fill(name, std::move(icon), fmt::format("+ {}XP!", xp));
}

void GunCard::GetRandomCoinCard(bool low) {
    myState = MyEnum::coin;
    const int amount = low ? Random::Range(kLowMin, kLowMax) : Random::Range(kHighMin, kHighMax);
    // This event carries the prize itself, while `AddCoins()` leads to another one carrying the
    // new balance: 20 coins on top of 100 report 20 here and 120 there.
    Analytics::Of(engine()).Resource(ResourceFlow::Source, Names::kCoinCurrency, static_cast<float>(amount),
                                     Names::kChestRewardItemType, low ? Names::kSmallChestItem : Names::kBigChestItem);
    Shop* shop = Menu() ? Menu()->GetShop() : nullptr;
    if (!shop) shop = Shop::OfScene(engine());
    if (shop)
        shop->AddCoins(amount);
    else
        Log::Error(fmt::format("No shop to pay {} prize coins into", amount), kTag);
    Log::Error(fmt::format("Random Coins: {} [ low={}]", amount, low ? "True" : "False"));
    Fill("coins", coinTexture, fmt::format("+ {} coins!", amount));
}

void GunCard::GetRandomGunBoostCard(GunPtr gunForBoosting) {
    // Returns before `myState` changes, so the card keeps its earlier prize.
    if (!gunForBoosting) return;
    myState = MyEnum::weaponBoost;
    currentRandomizedGun = gunForBoosting;
    SetGunsModule* module = Module();
    currentGun = module ? module->FindGunByID(gunForBoosting->ID) : nullptr;
    const std::string name = gunForBoosting->Name;
    auto icon = engine().resources().Load<Texture>(gunForBoosting->PathToIcon);
    // The boost goes on the player's own record, found by ID, and not on the object passed in.
    if (GunPtr mine = GunDefinition::FindMyByID(gunForBoosting->ID)) {
        mine->BoostActive = true;
        DfManager* menu = Menu();
        if (menu && menu->HasServerTime()) {
            menu->SetBoosterActivated(mine->ID, true);
        } else {
            // No server time yet: the machine's clock gives the end, so the boost does end; the
            // request lets the card count it down.
            mine->boostEndTime = DateTime::Now().AddDays(Constants::BOOST_ACTIVE_DAYS.Of(engine())).ToString();
            if (menu) menu->CallGetTimeDate();
        }
        // Runs after both branches, so the flag and an end time set from the machine's clock reach
        // the stored data.
        SaveGuns();
    } else {
        Log::Error(fmt::format("The player owns no gun {} to boost", gunForBoosting->ID), kTag);
    }
    Analytics::Of(engine()).Design(Names::kBoostedByChestEvent);
    Fill("Booster " + name, std::move(icon), "experience boost for " + name);
}

// Only announces the gun; its record is left unchanged here.
void GunCard::GetUnlockGun() {
    myState = MyEnum::unlockWeapon;
    auto content = Helpers::DataCont();
    GunPtr gun = content ? content->GetGunToBeUnlocked() : nullptr;
    if (!gun) return;  // every gun is the player's already
    SetGunsModule* module = Module();
    currentGun = module ? module->FindGunByID(gun->ID) : nullptr;
    Fill("Unlock Gun", engine().resources().Load<Texture>(gun->PathToIcon), gun->Name + "!");
}

void GunCard::GetUnlockMap(const Map& newMapUnlocked) {
    myState = MyEnum::unlockMap;
    Fill("Unlock Map", engine().resources().Load<Texture>(newMapUnlocked.TexturePath()), newMapUnlocked.Name() + "!");
}

void GunCard::AddExpOnClick() {
    // Without the data container the click does nothing and the card stays open.
    if (!Helpers::DataCont()) {
        Log::Error("nesto nije uredu");
        return;
    }
    // Only a boost passes the click on to the gun's shop card; if that card is gone, the prize
    // card just closes.
    if (myState == MyEnum::weaponBoost)
        if (Gun* card = currentGun.Get()) card->clickBoostYes();
    if (GameObject* shown = ctrl.Get()) shown->SetActive(false);
}

}  // namespace grell
