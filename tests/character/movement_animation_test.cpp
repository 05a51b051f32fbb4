// Walking and standing clips by gun type and movement, for the local player and for copies and
// bots, and the per-frame distance that counts as moving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/movement_animation.h"

namespace grell {
namespace {

using namespace MovementAnimation;

// LocalClipFor returns a position in this list, so the order is part of the contract: 0 is "Walk",
// 4 "Static", 7 "StaticGun". No name occurs twice, so comparing names pins down the exact index.
const std::vector<std::string> kLocal = {"Walk",         "WalkGun",  "Reload",           "HitKnife",
                                         "Static",       "Shoot",    "ShootGun",         "StaticGun",
                                         "HitElemental", "DropBomb", "HitElementalTesla"};
// OtherClipFor returns a position in this list. Names repeat here ("Run Onehanded" stands at 0, 4
// and 8), so a matching name proves which clip plays but not which of its slots was chosen.
const std::vector<std::string> kOther = {
    "Run Onehanded",         "Run Twohanded",   "Death Onehanded", "Death Twohanded", "Run Onehanded",
    "Death Twohanded",       "Run Twohanded",   "Death Twohanded", "Run Onehanded",   "Death Onehanded",
    "Idle Avatar",           "Idle Onehanded",  "Idle Twohanded",  "Idle Twohanded",  "Idle Twohanded",
    "Idle Onehanded",        "HitKnife",        "Shoot OneHanded", "Shoot TwoHanded", "Shoot StaticOneHanded",
    "Shoot StaticTwoHanded", "HitKnifeParticle"};

TEST(MovementAnimationTest, LocalPlayerClipsByGunType) {
    struct Row {
        int type;
        const char* moving;
        const char* standing;
        // Both flags default to false, so a row spells them out only where the gun differs: type 5
        // starts its standing clip at once.
        bool standingAtOnce = false;
        // True for types 10 and 17 alone, and checked on the standing result only.
        bool keepsHitKnife = false;
    };
    const Row rows[] = {
        {1, "WalkGun", "StaticGun"}, {2, "Walk", "Static"},
        {4, "Walk", "Static"},       {5, "Walk", "Static", true},
        {6, "Walk", "StaticGun"},    {8, "Walk", "Static"},
        {7, "Walk", "Walk"},         {10, "WalkGun", "StaticGun", false, true},
        {0, "Walk", "Walk"},         {17, "WalkGun", "StaticGun", false, true},
        {18, "Walk", "Walk"},        {-1, "Walk", "Walk"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // The third argument picks the single-player variant. It stays false for the whole table
        // and is tried separately below.
        const LocalClip moving = LocalClipFor(r.type, true, false);
        const LocalClip standing = LocalClipFor(r.type, false, false);
        EXPECT_EQ(kLocal[moving.index], r.moving);
        EXPECT_EQ(kLocal[standing.index], r.standing);
        EXPECT_FALSE(moving.atOnce);
        EXPECT_EQ(standing.atOnce, r.standingAtOnce);
        EXPECT_EQ(standing.keepsHitKnife, r.keepsHitKnife);
    }
    // The single-player variant walks with the elemental sword in both columns.
    EXPECT_EQ(kLocal[LocalClipFor(17, false, true).index], "Walk");
    EXPECT_EQ(kLocal[LocalClipFor(17, true, true).index], "Walk");
    // Type 1 still stands with "StaticGun" under the single-player flag, so the flag does not turn
    // every gun's standing clip into "Walk".
    EXPECT_EQ(kLocal[LocalClipFor(1, false, true).index], "StaticGun");
}

TEST(MovementAnimationTest, CopiesAndBotsClipsByGunType) {
    struct Row {
        int type;
        const char* moving;
        const char* human;
        const char* bot;
    };
    // Type 4 is the row where the two standing columns part: a human's copy idles with "Idle
    // Twohanded" while a bot keeps "Run Twohanded".
    const Row rows[] = {
        {1, "Run Onehanded", "Idle Onehanded", "Idle Onehanded"},
        {3, "Run Twohanded", "Idle Twohanded", "Idle Twohanded"},
        {4, "Run Twohanded", "Idle Twohanded", "Run Twohanded"},
        {5, "Run Onehanded", "Idle Twohanded", "Idle Twohanded"},
        {6, "Run Onehanded", "Idle Onehanded", "Idle Onehanded"},
        {9, "Run Twohanded", "Idle Twohanded", "Idle Twohanded"},
        {7, "Run Twohanded", "Idle Twohanded", "Idle Twohanded"},
        {0, "Run Twohanded", "Idle Twohanded", "Idle Twohanded"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        // The last argument says whether the character is a bot. It must not matter while moving,
        // hence one expected name for both calls.
        EXPECT_EQ(kOther[OtherClipFor(r.type, true, false)], r.moving);
        EXPECT_EQ(kOther[OtherClipFor(r.type, true, true)], r.moving);
        EXPECT_EQ(kOther[OtherClipFor(r.type, false, false)], r.human);
        EXPECT_EQ(kOther[OtherClipFor(r.type, false, true)], r.bot);
    }
}

TEST(MovementAnimationTest, TheLimitOfAFrameIsStanding) {
    // The comparison is strict: a distance of exactly the limit still stands, and the smallest
    // step above it moves. The animator limit below follows the same rule at 0.001, thirty times
    // finer.
    EXPECT_FALSE(MovedLegacy(0.03f));
    EXPECT_TRUE(MovedLegacy(0.0301f));
    EXPECT_FALSE(MovedAnimator(0.001f));
    EXPECT_TRUE(MovedAnimator(0.0011f));
    EXPECT_FALSE(MovedLegacy(0));
}

}  // namespace
}  // namespace grell
