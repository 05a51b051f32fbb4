// The chests' prize sequence: how many prize cards an opened chest gives and which kind each one
// is, by chest and slot, drawn and granted by the panel's single prize card.
#include <fmt/format.h>

#include "data/data_container.h"
#include "data/helpers.h"
#include "data/map.h"
#include "menu/df_manager.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "progression/prize_card.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

// Starts a sequence: it sets the number of cards, draws the first one and then shows the panel.
// The panel's next button leads to NextPrize for the others.
void DfManager::GivePrize(bool silverChest) {
    maxGifts = silverChest ? 2 : 3;
    Analytics::Of(engine()).Design(silverChest ? N::kOpenSmallChest : N::kOpenBigChest);
    // Every chest starts at its first card, also after a sequence closed before its last card.
    nowGift = 0;
    ChestGifts();
    Show(pnlChestPrize.Get(), true);
}

// Moves to the next slot and draws it, or closes the panel after the last. With a silver chest
// maxGifts is 2: the first press makes nowGift 1 and draws the second card, the next makes it 2,
// ChestGifts draws nothing, and the panel closes with the counter back at 0.
void DfManager::NextPrize() {
    ++nowGift;
    ChestGifts();
    if (nowGift >= maxGifts) {
        nowGift = 0;
        Show(pnlChestPrize.Get(), false);
    }
}

// Maps a roll from 0 to 100 to a prize kind without touching any state. Two gifts select the small
// table; any other number uses the large one.
DfManager::ChestGift DfManager::ChestGiftFor(int gifts, int slot, float r) {
    if (gifts == 2) {
        if (slot == 0) return r <= 90 ? ChestGift::Experience : ChestGift::Boost;
        if (slot == 1) return r <= 70 ? ChestGift::LowCoins : ChestGift::HighCoins;
        return ChestGift::None;
    }
    if (slot == 0) return r <= 75 ? ChestGift::Experience : ChestGift::Boost;
    // The thresholds add up: a roll of 60 gives experience, 61 to 98 a boost, and 99 high coins,
    // so about 60, 38 and 2 in a hundred.
    if (slot == 1) return r <= 60 ? ChestGift::Experience : r <= 98 ? ChestGift::Boost : ChestGift::HighCoins;
    if (slot == 2) return ChestGift::HighCoins;
    return ChestGift::None;
}

void DfManager::ChestGifts() {
    // Guards the call NextPrize makes after the last card, when the slot is already past the end.
    if (nowGift >= maxGifts) return;
    const float r = Random::Range(0.0f, 100.0f);
    switch (ChestGiftFor(maxGifts, nowGift, r)) {
        case ChestGift::Experience: GetRandomGunExp(); break;
        case ChestGift::Boost: GetRandomGunBoost(); break;
        case ChestGift::LowCoins: GetRandomCoins(true); break;
        case ChestGift::HighCoins: GetRandomCoins(false); break;
        case ChestGift::None: break;
    }
}

void DfManager::GetRandomGunBoost() {
    GunCard* card = prizeCard.Get();
    if (!card) return;
    auto content = Helpers::DataCont();
    // With no gun to boost, or no data container, the card gives low coins instead, so the slot is
    // not left empty.
    GunPtr gun = content ? content->GetGunForBooster() : nullptr;
    if (gun)
        card->GetRandomGunBoostCard(gun);
    else
        card->GetRandomCoinCard(true);
}

void DfManager::GetRandomGunExp() {
    if (GunCard* card = prizeCard.Get()) card->GetRandomGunExpCard();
}

void DfManager::GetRandomCoins(bool low) {
    if (GunCard* card = prizeCard.Get()) card->GetRandomCoinCard(low);
}

void DfManager::UnlockGun() {
    if (GunCard* card = prizeCard.Get()) card->GetUnlockGun();
}

// The map is unlocked and saved before the card shows it. When there is no map left to unlock, the
// prize becomes high coins.
void DfManager::UnlockMap() {
    auto content = Helpers::DataCont();
    Map* map = content ? content->GetMapToBeUnlocked() : nullptr;
    if (!map) {
        GetRandomCoins(false);
        return;
    }
    BuyMapFromCard(*map);
    if (GunCard* card = prizeCard.Get()) card->GetUnlockMap(*map);
}

// The argument only identifies the map. The change is made on the container's own entry at the
// same position, and that entry is what gets saved.
void DfManager::BuyMapFromCard(const Map& newMapUnlocked) {
    auto content = Helpers::DataCont();
    if (!content) return;
    const int position = content->GetMapPosFromAllMapsForGame(newMapUnlocked);
    if (position < 0) {
        Log::Error(fmt::format("No map \"{}\" of this game to unlock", newMapUnlocked.Name()), kTag);
        return;
    }
    // Table numbers start at one: position 2 in the list is table 3.
    tableNumber = position + 1;
    Map& map = content->allMapsForGame.MapsForGame()[static_cast<std::size_t>(position)];
    if (!map.Unlocked()) {
        map.SetUnlocked(true);
        // The same map has a card in both lists, so the lock is hidden in each. A missing list or
        // card ends as a null object, which Show ignores.
        for (GameObject* list : {coverflowMaps.Get(), coverflowMapsSurvival.Get()}) {
            Transform* card = list ? list->transform().Find(map.Name()) : nullptr;
            Show(GetPnlLockedForTransform(card), false);
        }
    }
    content->SaveMapDataToPlayerPrefs(map.Name());
}

void DfManager::OpenChestBeforeTime() {
    GlobalNotification(std::string(N::kOpeningEarlyCosts), true);
}

}  // namespace grell
