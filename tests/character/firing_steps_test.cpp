// The shot and reload steps of the humanoid controllers by family and gun type, and which guns
// keep firing while the trigger is held.
#include <gtest/gtest.h>

#include <string>

#include "character/firing_steps.h"
#include "data/helpers.h"
#include "platform/core/engine.h"

namespace grell {
namespace {

// Pins the firing and reload rules as tables keyed by controller family and gun type. The two
// helpers flatten a step sequence into one comma-separated string, so a single comparison checks
// which steps occur and in what order, and an empty string means no steps at all. The remaining
// tests call the held-trigger rule and the grenade arithmetic directly. Only the grenade test
// needs an engine, because it reads a stored count; the others depend on nothing but their
// arguments.
std::string Joined(FiringFamily family, int type) {
    std::string out;
    for (FireStep step : FireSteps(family, type)) {
        if (!out.empty()) out += ", ";
        out += FireStepName(step);
    }
    return out;
}

std::string JoinedReload(FiringFamily family, int type) {
    std::string out;
    for (ReloadStep step : ReloadSteps(family, type)) {
        if (!out.empty()) out += ", ";
        out += ReloadStepName(step);
    }
    return out;
}

// The same type can differ widely between families: type 10 cross-fades HitKnife for Legacy and
// Survival but resets the melee for Animator. Changing the order of steps, or the wording of a
// step's name, fails the row as surely as dropping a step.
TEST(FiringStepsTest, EachFamilyFiresEachGunTypeWithItsOwnSteps) {
    using F = FiringFamily;
    struct Row {
        F family;
        int type;
        const char* steps;
    };
    // Rows with an empty string matter as much as the others: they fix that such a type does
    // nothing in that family. Animator has no such row here, since even types 9 and 30 still give
    // "mecanim fire".
    const Row rows[] = {
        {F::Legacy, 1, "network shot, sound, re-arm, sparkle, clip ShootGun, weapon clip"},
        {F::Legacy, 2, "network shot, sound, re-arm, sparkle shown, clip Shoot, sparkle stop"},
        {F::Legacy, 4, "network shot, sound, clip Shoot, sparkle unless scope, sniper end"},
        {F::Legacy, 6, "clip HitElemental, sound, re-arm"},
        {F::Legacy, 7, "network shot, sound, re-arm, sparkle"},
        {F::Legacy, 8, "network shot, sound, launcher grenade, re-arm"},
        {F::Legacy, 10, "network shot, re-arm, cross-fade HitKnife"},
        {F::Legacy, 15, "hub tesla"},
        {F::Legacy, 17, "network shot, clip HitElemental"},
        {F::Legacy, 21, "clip HitElemental"},
        {F::Legacy, 5, ""},
        {F::Legacy, 11, ""},
        {F::Legacy, 19, ""},
        {F::Legacy, 0, ""},
        {F::Animator, 1, "mecanim fire, network shot, sound, re-arm, sparkle, weapon clip, log blaster"},
        {F::Animator, 4, "mecanim fire, network shot, sound, fire, sparkle unless scope, sniper end"},
        {F::Animator, 6, "mecanim fire, fire"},
        {F::Animator, 10, "mecanim fire, relax off, network shot, melee reset"},
        {F::Animator, 11, "mecanim fire, network shot, re-arm, fire, log saka"},
        {F::Animator, 20, "mecanim fire, fire, sound"},
        {F::Animator, 9, "mecanim fire"},
        {F::Animator, 30, "mecanim fire"},  // out of range: the flags only
        {F::Survival, 1, "sound, re-arm, sparkle, clip ShootGun, weapon clip, log blaster"},
        {F::Survival, 5, "rocket"},
        {F::Survival, 6, "grenade count, clip ShootGun"},
        {F::Survival, 10, "re-arm, cross-fade HitKnife, log lightsaber"},
        {F::Survival, 15, "own tesla"},
        {F::Survival, 17, "network shot, clip HitElemental"},
        {F::Survival, 18, "hub thunder sword"},
        {F::Survival, 21, "clip HitElemental, sound"},
        {F::Survival, 12, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Joined(r.family, r.type), r.steps) << static_cast<int>(r.family) << " type " << r.type;
}

TEST(FiringStepsTest, HeldFireRepeatsForTheGunsThatReArm) {
    using F = FiringFamily;
    // Collects the repeating types from 1 to 21 in ascending order, so the expected lists below
    // must be ascending too. A type missing from a list is thereby checked as not repeating.
    auto repeating = [](F family, bool oneRound) {
        std::vector<int> out;
        for (int type = 1; type <= 21; ++type)
            if (RepeatsWhileHeld(family, type, oneRound)) out.push_back(type);
        return out;
    };
    EXPECT_EQ(repeating(F::Legacy, false), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 10, 15, 16, 18}));
    // With the one-round flag set, Legacy loses type 4 and nothing else. Type 4 repeats without
    // the flag although its Legacy row above has no re-arm step, so the step list alone does not
    // decide repetition.
    EXPECT_EQ(repeating(F::Legacy, true), (std::vector<int>{1, 2, 3, 6, 7, 8, 10, 15, 16, 18}));
    // Unlike Legacy, Animator leaves out 4, 6 and 10 and adds 11; Survival differs from Legacy
    // only by leaving out 6.
    EXPECT_EQ(repeating(F::Animator, false), (std::vector<int>{1, 2, 3, 7, 8, 11, 15, 16, 18}));
    EXPECT_EQ(repeating(F::Survival, false), (std::vector<int>{1, 2, 3, 4, 7, 8, 10, 15, 16, 18}));
}

TEST(FiringStepsTest, ReloadsPlayTheirClipsOrRefillAtOnce) {
    using F = FiringFamily;
    struct Row {
        F family;
        int type;
        const char* steps;
    };
    // Type 17 shows the family split: Legacy refills at once, Survival plays the body clip and
    // Animator hands over to its animator. The body clip can also play without a weapon clip, as
    // for Legacy 7.
    const Row rows[] = {
        {F::Legacy, 1, "body Reload, weapon Reload"},
        {F::Legacy, 8, "body Reload, weapon Reload"},
        {F::Legacy, 7, "body Reload"},
        {F::Legacy, 17, "refill at once"},
        {F::Legacy, 19, "refill at once"},
        {F::Legacy, 25, "body Reload"},
        {F::Survival, 4, "body Reload, weapon Reload"},
        {F::Survival, 16, "body Reload"},
        {F::Survival, 17, "body Reload"},
        {F::Animator, 3, "animator reload"},
        {F::Animator, 17, "animator reload"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(JoinedReload(r.family, r.type), r.steps) << static_cast<int>(r.family) << " type " << r.type;
}

TEST(FiringStepsTest, ThrownGrenadesFillTheClipFromTheStoredCount) {
    Engine engine;
    Engine::Scope scope(engine);
    // Must come before the setter below, since it checks the default of 3 that stands in for a
    // count not yet stored.
    EXPECT_EQ(StoredGrenadeCount("Frag_Grenade"), 3);  // never stored
    Helpers::SetFragGrenade(5);
    const int count = StoredGrenadeCount("Frag_Grenade");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(StoredGrenadeCount("Snowball"), 0);
    struct Case {
        int count, clip, now, spare;
    };
    // The clip takes as many grenades as it holds and the rest are spare: 5 with a clip of 3 gives
    // 3 and 2, 5 with a clip of 10 gives 5 and 0, and a count of 0 leaves both at 0.
    for (const Case& c : {Case{5, 3, 3, 2}, Case{5, 10, 5, 0}, Case{0, 3, 0, 0}}) {
        const ClipAndSpare got = ThrownGrenadeAmmunition(c.count, c.clip);
        EXPECT_EQ(got.now, c.now) << c.count << " in " << c.clip;
        EXPECT_EQ(got.spare, c.spare) << c.count << " in " << c.clip;
    }
}

}  // namespace
}  // namespace grell
