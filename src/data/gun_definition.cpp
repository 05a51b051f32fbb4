#include "data/gun_definition.h"

#include <algorithm>
#include <set>

#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/storage/settings_store.h"

namespace grell {
namespace {

GunPtr FirstWith(const std::vector<GunPtr>& guns, auto match) {
    for (const GunPtr& gun : guns) {
        if (gun && match(*gun)) return gun;
    }
    return nullptr;
}

GunPtr PlayerCopy(const GunClass& gun) {
    return std::make_shared<GunClass>(GunClass::CopyFrom(gun));
}

void Refill(GunClass& gun) {
    gun.BulletsMax = gun.BulletsMaxDefault;
    gun.BulletsNow = gun.BulletsInClip;
}

// Adds `amount` spare bullets while below capacity, then caps at capacity.
void AddSpare(GunClass& gun, int amount) {
    if (gun.BulletsMax < gun.BulletsMaxDefault) gun.BulletsMax += amount;
    if (gun.BulletsMax > gun.BulletsMaxDefault) gun.BulletsMax = gun.BulletsMaxDefault;
}

}  // namespace

void GunDefinition::Reset() {
    allGuns.clear();
    allMyGuns.clear();
}

void GunDefinition::FillAvailable() {
    allGuns.clear();
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    if (!content) return;
    for (const GunPtr& gun : content->allGuns) {
        if (gun && gun->isAvailableInThisGame) allGuns.push_back(gun);
    }
}

GunPtr GunDefinition::FindByName(std::string_view Name) {
    if (allGuns.empty()) FillAvailable();
    return FirstWith(allGuns, [&](const GunClass& g) { return g.NameStatic == Name; });
}

GunPtr GunDefinition::FindByID(int gunID) {
    if (allGuns.empty()) FillAvailable();
    return FirstWith(allGuns, [&](const GunClass& g) { return g.ID == gunID; });
}

GunPtr GunDefinition::FindByID(int gunID, int lvlGun) {
    GunPtr gun = FindByID(gunID);
    if (!gun) return nullptr;
    gun->GunLevel = lvlGun;
    return PlayerCopy(*gun);
}

bool GunDefinition::RestoreStored() {
    // A stored document that gives no gun (unreadable, empty, only unknown guns) counts as missing
    // here as everywhere: the owned guns are made as for a new player and the text stays stored.
    if (!Prefs::HasKey(DataContainer::kGunDataKey)) return false;
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    return content && content->LoadGunData() && !allMyGuns.empty();
}

GunPtr GunDefinition::FindMyByID(int gunID) {
    if (allMyGuns.empty()) {
        if (!RestoreStored()) {
            FillAvailable();
            for (const GunPtr& gun : allGuns) {
                if (gun->Unlocked) allMyGuns.push_back(PlayerCopy(*gun));
            }
        }
        if (allGuns.empty()) FillAvailable();
    }
    return FirstWith(allMyGuns, [&](const GunClass& g) { return g.ID == gunID; });
}

std::vector<GunPtr> GunDefinition::AllActivateGuns() {
    if (Constants::MORE_CHARACTERS) {
        allMyGuns.clear();
        if (Prefs::HasKey("AvatarSkin")) {
            std::shared_ptr<Characters> characters = LoadCharactersAsset(Characters::kAssetNameAlt);
            if (CharacterPtr character =
                    characters ? characters->GetCharDataById(Prefs::GetInt("AvatarSkin")) : nullptr)
                allMyGuns = character->weapons;
        }
    } else if (allGuns.empty() && allMyGuns.empty()) {
        if (!RestoreStored()) SetMyGunsFirstTime();
    }
    std::vector<GunPtr> unlocked;
    for (const GunPtr& gun : allMyGuns) {
        if (gun && gun->Unlocked) unlocked.push_back(gun);
    }
    return unlocked;
}

void GunDefinition::SetMyGunsFirstTime() {
    DefaultStats();
    // The owned list is made afresh, so a second call does not give the player every gun twice.
    allMyGuns.clear();
    for (const GunPtr& gun : allGuns) allMyGuns.push_back(PlayerCopy(*gun));
}

void GunDefinition::DefaultStats() {
    if (std::shared_ptr<DataContainer> content = Helpers::DataCont()) content->GunDefaultStats();
    FillAvailable();
}

GunPtr GunDefinition::GetRandomRankingForGun(const GunClass& gClass) {
    GunPtr copy = PlayerCopy(gClass);
    const int rows = static_cast<int>(gClass.gunLevels.size());
    copy->SetGunLevel(Random::Range(0, rows - 1));
    return copy;
}

namespace {

// A candidate of the random-level picks: the gun and the level drawn for its copy. The levels are
// drawn for every candidate in list order, as when each candidate was copied, but only the one
// picked is copied.
struct LevelDraw {
    const GunClass* gun = nullptr;
    int level = 0;
};

LevelDraw DrawLevel(const GunClass& gun) {
    return {&gun, Random::Range(0, static_cast<int>(gun.gunLevels.size()) - 1)};
}

GunPtr PickOneDrawn(const std::vector<LevelDraw>& candidates) {
    if (candidates.empty()) return nullptr;
    const std::size_t picked = static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())));
    // The log lines the other candidates' copies would have written (all the same line): a copy's
    // rows are numbered by position, so a level is missing there exactly when it is out of range,
    // once for the source's level the copy takes and once for the drawn one.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (i == picked) continue;
        const LevelDraw& c = candidates[i];
        const int rows = static_cast<int>(c.gun->gunLevels.size());
        if (c.gun->GunLevel < 0 || c.gun->GunLevel >= rows) Log::Info(GunClass::kMissingLevelMessage);
        if (c.level < 0 || c.level >= rows) Log::Info(GunClass::kMissingLevelMessage);
    }
    GunPtr copy = PlayerCopy(*candidates[picked].gun);
    copy->SetGunLevel(candidates[picked].level);
    return copy;
}

}  // namespace

GunPtr GunDefinition::ShooseAIWepon() {
    std::vector<LevelDraw> candidates;
    for (const GunPtr& gun : allGuns) {
        if (gun->Type != GunType::kSingleShot && gun->Type != GunType::kMelee) candidates.push_back(DrawLevel(*gun));
    }
    if (candidates.empty()) {
        for (const GunPtr& gun : allGuns) candidates.push_back(DrawLevel(*gun));
    }
    return PickOneDrawn(candidates);
}

GunPtr GunDefinition::FindByNameInitial(int type) {
    if (allGuns.empty()) FillAvailable();
    std::vector<LevelDraw> ofType;
    std::vector<LevelDraw> others;
    for (const GunPtr& gun : allGuns) (gun->Type == type ? ofType : others).push_back(DrawLevel(*gun));
    return PickOneDrawn(ofType.empty() ? others : ofType);
}

void GunDefinition::FullAmmo() {
    for (const GunPtr& gun : allMyGuns) {
        if (!gun || !gun->Unlocked || !GunType::UsesAmmunition(gun->Type)) continue;
        gun->BulletsNow = gun->Type == GunType::kSniper ? 1 : gun->BulletsInClip;
        gun->BulletsMax = gun->BulletsMaxDefault;
    }
}

void GunDefinition::BuyClip(int gunID, int /*value*/) {
    GunPtr gun = FindMyByID(gunID);
    if (gun && GunType::UsesAmmunition(gun->Type)) Refill(*gun);
}

void GunDefinition::AddKlip(int gunId, int value, std::vector<GunPtr>* aGuns) {
    GunPtr gun = FindMyByID(gunId);
    if (!gun) return;
    const int percent = value >= 2 && value <= 6 ? value * 10 : 20;
    const int amount = percent * gun->BulletsMaxDefault / 100;
    if (!GunType::UsesAmmunition(gun->Type)) return;
    // The in-match list normally holds the owned records themselves: each record gains the amount
    // once, however many of the lists it is in.
    std::set<const GunClass*> done{gun.get()};
    AddSpare(*gun, amount);
    if (!aGuns) return;
    for (const GunPtr& entry : *aGuns) {
        if (!entry || entry->ID != gun->ID || !done.insert(entry.get()).second) continue;
        AddSpare(*entry, amount);
    }
}

void GunDefinition::UpgradeById(int gunID, int gunLevel) {
    if (GunPtr gun = FindMyByID(gunID)) {
        gun->SetGunLevel(gunLevel);
        gun->CheckGunLevelShop(gunLevel);
    }
}

}  // namespace grell
