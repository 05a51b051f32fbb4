// The process-wide gun lists: filling, the player's guns, bot weapons and ammunition.
#include "data/gun_definition.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "data/character.h"
#include "platform/base/random.h"
#include "platform/core/resources.h"
#include "platform/storage/settings_store.h"
#include "support/content_fixture.h"

namespace grell {
namespace {

using testing::ContentTest;
using testing::MakeGun;

// The empty subclass gives these tests a suite name of their own while they use the content set up
// by ContentTest.
class GunListsTest : public ContentTest {};

TEST_F(GunListsTest, CatalogueLookUpsFillWithTheGunsOfThisGame) {
    // Nothing fills the lists beforehand: the first look-up does it, with the four available guns.
    // The entries are the catalogue's own records, so a change through one is seen in the other.
    EXPECT_EQ(GunDefinition::FindByID(3), Catalogue(3));  // the shared record
    EXPECT_EQ(GunDefinition::allGuns.size(), 4u);
    EXPECT_EQ(GunDefinition::FindByID(9), nullptr);  // not in this game
    EXPECT_EQ(GunDefinition::FindByName("AWP"), Catalogue(4));

    // Asking with a level does two things: it moves the shared record to level 6 and returns a
    // separate copy at that level. Callers change the catalogue even if they drop the result.
    GunPtr copy = GunDefinition::FindByID(4, 6);
    EXPECT_NE(copy, Catalogue(4));
    EXPECT_EQ(Catalogue(4)->GunLevel, 6);
    EXPECT_EQ(copy->GunLevel, 6);
    EXPECT_EQ(copy->Damage, 16);
}

TEST_F(GunListsTest, AFirstPlayerOwnsCopiesOfTheUnlockedGuns) {
    GunPtr pistol = GunDefinition::FindMyByID(2);
    ASSERT_NE(pistol, nullptr);
    EXPECT_NE(pistol, Catalogue(2));
    // Guns 1, 2 and 4 are unlocked, which makes three copies. As they are copies, the player's
    // progress does not touch the catalogue.
    EXPECT_EQ(GunDefinition::allMyGuns.size(), 3u);  // gun 3 is locked
    EXPECT_EQ(GunDefinition::FindMyByID(3), nullptr);

    // With stored progress the owned guns come from it instead.
    GunDefinition::Reset();
    GunDefinition::SetMyGunsFirstTime();
    EXPECT_EQ(GunDefinition::allMyGuns.size(), 4u);  // locked ones included
    // Calling it again must not append: the count stays at four instead of growing to eight.
    GunDefinition::SetMyGunsFirstTime();
    EXPECT_EQ(GunDefinition::allMyGuns.size(), 4u);
    GunDefinition::FindMyByID(3)->Unlocked = true;
    // The unlocked flag has to be saved before Reset, because the list is read back from the store
    // afterwards. All four guns being active proves that the flag survived.
    content->SaveGunDataToPlayerPrefs();
    GunDefinition::Reset();
    EXPECT_EQ(GunDefinition::AllActivateGuns().size(), 4u);
}

TEST_F(GunListsTest, TheMoreCharactersModeGivesTheChosenCharactersWeapons) {
    Constants::MORE_CHARACTERS = true;
    GunDefinition::SetMyGunsFirstTime();
    // Without a chosen character the lists stay empty. That empty result is not final: the later
    // call fills them once the asset and the setting are there.
    EXPECT_TRUE(GunDefinition::AllActivateGuns().empty());  // no "AvatarSkin" stored
    EXPECT_TRUE(GunDefinition::allMyGuns.empty());

    auto asset = std::make_shared<DataAsset>();
    asset->data() = ToJson([] {
        Characters characters;
        auto hero = std::make_shared<CharacterData>();
        hero->id = 3;
        hero->weapons = {MakeGun(1, "Knife", 10, true, true), MakeGun(3, "AK47", 3, false, true)};
        characters.allCharacters.push_back(hero);
        return characters;
    }());
    engine.resources().Add("charactersData", asset);
    // The stored number must equal the character's id, 3, for its weapons to be found.
    Prefs::SetInt("AvatarSkin", 3);
    std::vector<GunPtr> guns = GunDefinition::AllActivateGuns();
    ASSERT_EQ(guns.size(), 1u);
    EXPECT_EQ(guns[0]->ID, 1);
    // Both weapons of the character are owned, but the AK47 is locked, so AllActivateGuns returns
    // the knife alone.
    EXPECT_EQ(GunDefinition::allMyGuns.size(), 2u);
}

TEST_F(GunListsTest, FullAmmoAndBuyClipRefillOnlyFirearms) {
    GunDefinition::SetMyGunsFirstTime();
    for (const GunPtr& gun : GunDefinition::allMyGuns) {
        gun->BulletsNow = 0;
        gun->BulletsMax = 0;
    }
    GunDefinition::FullAmmo();
    // FullAmmo and BuyClip treat the sniper differently: here its clip gets 1 bullet, while
    // BuyClip below fills it to 5, even with 99 passed.
    EXPECT_EQ(GunDefinition::FindMyByID(4)->BulletsNow, 1);  // a sniper gets one bullet in the clip
    EXPECT_EQ(GunDefinition::FindMyByID(4)->BulletsMax, 20);
    EXPECT_EQ(GunDefinition::FindMyByID(2)->BulletsNow, 5);
    EXPECT_EQ(GunDefinition::FindMyByID(1)->BulletsNow, 0);  // melee
    EXPECT_EQ(GunDefinition::FindMyByID(3)->BulletsNow, 0);  // locked

    GunDefinition::BuyClip(4, 99);
    EXPECT_EQ(GunDefinition::FindMyByID(4)->BulletsNow, 5);
    GunDefinition::BuyClip(1, 1);
    EXPECT_EQ(GunDefinition::FindMyByID(1)->BulletsNow, 0);
    GunDefinition::BuyClip(77, 1);  // not owned: nothing
}

TEST_F(GunListsTest, AnAmmunitionPickUpAddsItsShareOncePerRecord) {
    GunDefinition::SetMyGunsFirstTime();
    GunPtr pistol = GunDefinition::FindMyByID(2);  // capacity 20
    struct Case {
        int value;
        int spare;
    };
    // The value selects a share of the capacity of 20: 5 gives a half (10), 6 gives three fifths
    // (12), and the others tried here, 2, 7 and 1, give a fifth (4).
    for (Case c : {Case{2, 4}, Case{5, 10}, Case{6, 12}, Case{7, 4}, Case{1, 4}}) {
        SCOPED_TRACE(c.value);
        pistol->BulletsMax = 0;
        GunDefinition::AddKlip(2, c.value, nullptr);
        EXPECT_EQ(pistol->BulletsMax, c.spare);
    }

    // The in-match list holds the owned record itself and a separate record of the same gun.
    GunPtr other = std::make_shared<GunClass>(GunClass::CopyFrom(*pistol));
    std::vector<GunPtr> inMatch = {pistol, other, GunDefinition::FindMyByID(4)};
    pistol->BulletsMax = 0;
    other->BulletsMax = 0;
    GunDefinition::FindMyByID(4)->BulletsMax = 0;
    // The pistol is reachable both through the owned list and through the match list, but it must
    // be credited once: 4 bullets, not 8. The separate record gets its own 4, and the sniper gets
    // none.
    GunDefinition::AddKlip(2, 2, &inMatch);
    EXPECT_EQ(pistol->BulletsMax, 4);
    EXPECT_EQ(other->BulletsMax, 4);
    EXPECT_EQ(GunDefinition::FindMyByID(4)->BulletsMax, 0);

    pistol->BulletsMax = 19;
    // Half the capacity would make 19 + 10 = 29, so the sum is cut to the capacity of 20.
    GunDefinition::AddKlip(2, 5, &inMatch);
    EXPECT_EQ(pistol->BulletsMax, 20);  // capped

    // A small capacity drops the remainder.
    pistol->BulletsMaxDefault = 7;
    pistol->BulletsMax = 0;
    // A fifth of 7 is 1.4, and the whole part, 1, is added.
    GunDefinition::AddKlip(2, 2, nullptr);
    EXPECT_EQ(pistol->BulletsMax, 1);

    GunPtr knife = GunDefinition::FindMyByID(1);
    knife->BulletsMax = 0;
    GunDefinition::AddKlip(1, 5, nullptr);
    EXPECT_EQ(knife->BulletsMax, 0);
}

TEST_F(GunListsTest, BotWeaponsAreRandomLevelCopies) {
    GunDefinition::DefaultStats();
    std::set<int> ids;
    for (int i = 0; i < 60; ++i) {
        GunPtr weapon = GunDefinition::ShooseAIWepon();
        ids.insert(weapon->ID);
        EXPECT_NE(weapon, Catalogue(weapon->ID));
        // The upper bound of the draw is one less than the number of levels and is itself
        // excluded, so the guns' eleven rows give levels 0 to 9 and never the last.
        EXPECT_LT(weapon->GunLevel, 10);
    }
    EXPECT_EQ(ids, (std::set<int>{3, 4}));  // never a pistol or a melee weapon

    EXPECT_EQ(GunDefinition::FindByNameInitial(10)->ID, 1);
    std::set<int> fallback;
    // No gun has type 16, so the choice widens to all guns of this game. Sixty picks make it very
    // unlikely that one of the four is missed.
    for (int i = 0; i < 60; ++i) fallback.insert(GunDefinition::FindByNameInitial(16)->ID);
    EXPECT_EQ(fallback, (std::set<int>{1, 2, 3, 4}));

    std::set<int> levels;
    for (int i = 0; i < 200; ++i) levels.insert(GunDefinition::GetRandomRankingForGun(*Catalogue(2))->GunLevel);
    EXPECT_EQ(levels.size(), 10u);
    EXPECT_EQ(*levels.rbegin(), 9);
    // With one row the range is empty, and the gun must get level 0.
    EXPECT_EQ(GunDefinition::GetRandomRankingForGun(*MakeGun(5, "One", 3, true, true, 1))->GunLevel, 0);

    // The lists keep the old guns until they are reset, so both steps are needed before the empty
    // container shows through.
    GunDefinition::Reset();
    Helpers::SetDataCont(std::make_shared<DataContainer>());
    EXPECT_EQ(GunDefinition::ShooseAIWepon(), nullptr);
    EXPECT_EQ(GunDefinition::FindByNameInitial(1), nullptr);
}

TEST_F(GunListsTest, BotWeaponPicksDrawOneLevelPerCandidateAndThenThePick) {
    // The draws of a bot's weapon, in order: a level for every candidate (list order), then the
    // candidate. The match replays alike only while these stay the same in order and number.
    GunDefinition::DefaultStats();
    const std::vector<GunPtr>& guns = GunDefinition::allGuns;
    // The level draws of the guns `drawn` picks, then the pick among those `kept` keeps.
    auto expected = [&](std::uint64_t seed, auto drawn, auto kept) {
        Random::Seed(seed);
        std::vector<std::pair<GunPtr, int>> candidates;
        for (const GunPtr& gun : guns) {
            if (!drawn(*gun)) continue;
            const int level = Random::Range(0, static_cast<int>(gun->gunLevels.size()) - 1);
            if (kept(*gun)) candidates.emplace_back(gun, level);
        }
        const auto& picked =
            candidates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
        // The extra draw at the end is a probe: it matches the real run's next number only if both
        // used up the same number of draws.
        return std::tuple{picked.first->ID, picked.second, Random::Range(0, 1000000)};
    };
    auto all = [](const GunClass&) { return true; };
    auto mainGun = [](const GunClass& g) { return g.Type != 1 && g.Type != 10; };
    auto meleeGun = [](const GunClass& g) { return g.Type == 10; };
    for (std::uint64_t seed : {1u, 7u, 23u, 99u}) {
        SCOPED_TRACE(seed);
        const auto main = expected(seed, mainGun, all);
        Random::Seed(seed);
        GunPtr weapon = GunDefinition::ShooseAIWepon();
        EXPECT_EQ(std::tuple(weapon->ID, weapon->GunLevel, Random::Range(0, 1000000)), main);
        EXPECT_EQ(weapon->Damage, weapon->gunLevels[static_cast<std::size_t>(weapon->GunLevel)].damage);

        // Here a level is drawn for every gun, melee or not, and the filter comes after. Filtering
        // first would pick the same gun but shift all later random numbers.
        const auto melee = expected(seed, all, meleeGun);
        Random::Seed(seed);
        weapon = GunDefinition::FindByNameInitial(10);
        EXPECT_EQ(std::tuple(weapon->ID, weapon->GunLevel, Random::Range(0, 1000000)), melee);
    }
}

TEST_F(GunListsTest, UpgradeAppliesTheLevelAndPricesTheNextOne) {
    GunDefinition::UpgradeById(2, 3);
    GunPtr pistol = GunDefinition::FindMyByID(2);
    EXPECT_EQ(pistol->GunLevel, 3);
    EXPECT_EQ(pistol->Damage, 13);
    // Damage comes from level 3, but the cost is that of level 4, the next one to buy. The
    // catalogue's record stays at level 0 since only the player's copy is upgraded.
    EXPECT_EQ(pistol->Cost, 14);
    EXPECT_EQ(Catalogue(2)->GunLevel, 0);
}

}  // namespace
}  // namespace grell
