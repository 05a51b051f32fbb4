// One achievement record: what each update announces (steps once, the last one twice with the
// completion), uniques, the texts and values of the panel, and the errors of an inconsistent list.
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/achievement_record.h"
#include "data/catalogue_records.h"

namespace grell {
namespace {

// One call of onAchievementUpdate, kept by its four arguments. The defaulted comparison lets a
// whole list of calls be checked in a single expectation, order and count included.
struct Announced {
    std::string name, description, picture;
    int points;
    bool operator==(const Announced&) const = default;
};

// {0, 5, 10, 20} x 10 points, starting at 0.
struct SteppedRecord : ::testing::Test {
    // Both listeners capture this and write to members declared below the record. That works
    // because the constructor body runs only after every member has been initialised.
    SteppedRecord() {
        a.onAchievementUpdate.Add([this](std::string name, std::string description, std::string picture, int points) {
            announced.push_back({name, description, picture, points});
        });
        a.onTrackingChanged.Add([this] { ++trackingChanges; });
    }
    // Steps are indexes into the threshold list, and a step is worth its index times the base
    // points: step 1 (threshold 5) gives 10 and step 3 (threshold 20) gives 30. The _step_ mark in
    // the description is replaced by a threshold.
    Achievement a{3,
                  "Hunter",
                  "Kill _step_ creatures",
                  AchievementType::KillsMonsters,
                  10,
                  false,
                  "Ach/Hunter",
                  "Ach/HunterLocked",
                  true,
                  std::vector<int>{0, 5, 10, 20},
                  false};
    std::vector<Announced> announced;
    int trackingChanges = 0;
};

// The rows run on one record and build on each other, so their order matters: the value goes 4, 5,
// 25, 32.
TEST_F(SteppedRecord, UpdatesAnnounceEachStepOnceAndTheLastOneAlsoCompletes) {
    struct Row {
        int add;
        int step;
        std::vector<Announced> announced;
        bool completed;
    };
    // The text names the threshold reached, and the points are the total for that step, not the
    // gain since the one before.
    const Announced five{"Hunter", "Kill 5 creatures", "Ach/Hunter", 10};
    const Announced twenty{"Hunter", "Kill 20 creatures", "Ach/Hunter", 30};
    const Row rows[] = {
        {4, 0, {}, false},
        {1, 1, {five}, false},
        // From 5 to 25 jumps over 10: only the step reached is announced, then the completion.
        {20, 3, {twenty, twenty}, true},
        {7, 3, {}, true},
    };
    for (const Row& row : rows) {
        // Only the captured calls are cleared between rows; the record keeps its value and step.
        announced.clear();
        const int changes = trackingChanges;
        a.UpdateTrackingValue(row.add);
        EXPECT_EQ(announced, row.announced) << "+" << row.add;
        EXPECT_EQ(a.CurrentStep, row.step) << "+" << row.add;
        // After an update the previous step has caught up with the current one. That is why +7 on
        // the last step finds no new step to announce.
        EXPECT_EQ(a.PreviousStep, row.step) << "+" << row.add;
        EXPECT_EQ(a.Completed, row.completed) << "+" << row.add;
        // The tracking listener fires once for each update, also for +4, which reaches no new
        // step.
        EXPECT_EQ(trackingChanges, changes + 1) << "+" << row.add;
    }
    // The value is not capped at the last threshold: 4 + 1 + 20 + 7 = 32, while the points stay at
    // 3 x 10.
    EXPECT_EQ(a.GetTrackingValue(), 32);
    EXPECT_EQ(a.GetPoints(), 30);
}

TEST_F(SteppedRecord, TheSilentFormsMoveTheStepWithoutAnnouncingOrCompleting) {
    a.SetTrackingValue(12);  // adds, like the update
    a.SetTrackingValue(12);
    // 12 + 12 = 24 passes the last threshold of 20, so the step is 3, yet the record stays
    // uncompleted because this path does not complete it.
    EXPECT_EQ(a.TrackingValue, 24);
    EXPECT_EQ(a.CurrentStep, 3);
    EXPECT_EQ(a.PreviousStep, 3);
    EXPECT_FALSE(a.Completed);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(trackingChanges, 0);
    // Announced already as the step reached: a further update announces nothing.
    a.UpdateTrackingValue(1);
    EXPECT_TRUE(announced.empty());

    // A list whose first threshold lies above the value: no step until it is reached, and then
    // step 0, which is worth nothing and never announced.
    Achievement late{1, "Late", "", AchievementType::Others, 10, false, "", "", true, std::vector<int>{1, 5}, false};
    int lateAnnounced = 0;
    late.onAchievementUpdate.Add([&](std::string, std::string, std::string, int) { ++lateAnnounced; });
    late.UpdateTrackingValue(1);
    // The value 1 meets the first threshold, which is index 0, and 0 x 10 points is nothing.
    EXPECT_EQ(late.CurrentStep, 0);
    EXPECT_EQ(lateAnnounced, 0);
    EXPECT_EQ(late.GetPoints(), 0);
}

TEST_F(SteppedRecord, TheCounterDescriptionsAndProgressFollowTheStep) {
    // The description holds the mark twice, so the rows show that each occurrence is replaced and
    // not just the first.
    Achievement b{3,
                  "Hunter",
                  "Kill _step_ creatures, _step_ at most",
                  AchievementType::KillsMonsters,
                  10,
                  false,
                  "",
                  "",
                  true,
                  std::vector<int>{0, 5, 10},
                  false};
    struct Row {
        int value;
        std::string counter, description, display;
        // The threshold of the step reached, the next threshold, and the tracked value. For 9 that
        // is 5, 10 and 9.
        std::array<float, 3> progress;
    };
    const Row rows[] = {
        {3, "3/5", "Kill 5 creatures, 5 at most", "Kill 0 creatures, 0 at most", {0, 5, 3}},
        {9, "9/10", "Kill 10 creatures, 10 at most", "Kill 5 creatures, 5 at most", {5, 10, 9}},
        // At the last step the next threshold is the last one, and the counter stops there.
        {12, "10/10", "Kill 10 creatures, 10 at most", "Kill 10 creatures, 10 at most", {10, 10, 12}},
    };
    for (const Row& row : rows) {
        // Writing the value directly does not move the step, so SetInitialCurrentStep must follow
        // to derive it: 3 gives step 0, 9 gives step 1 and 12 gives step 2. The counter and
        // description then use the next threshold, the display text the one already reached.
        b.TrackingValue = row.value;
        b.SetInitialCurrentStep();
        EXPECT_EQ(b.GetCounterText(), row.counter) << row.value;
        EXPECT_EQ(b.GetDescription(), row.description) << row.value;
        EXPECT_EQ(b.GetDescriptionForDisplay(), row.display) << row.value;
        EXPECT_EQ(b.GetProgressValues(), row.progress) << row.value;
    }
    // A step beyond the list shows nothing.
    b.CurrentStep = 7;
    // The valid indexes are 0 to 2. These getters answer a step outside them with empty text or
    // zeros, whereas GetPoints throws.
    EXPECT_EQ(b.GetCounterText(), "");
    EXPECT_EQ(b.GetDescription(), "");
    EXPECT_EQ(b.GetDescriptionForDisplay(), "");
    EXPECT_EQ(b.GetProgressValues(), (std::array<float, 3>{0, 0, 0}));
}

TEST(AchievementRecordTest, AnUnsteppedRecordCountsOnlyOnceCompleted) {
    Achievement a{1,     "First blood",          "Make a kill", AchievementType::Others, 15, false, "Ach/Blood", "",
                  false, std::vector<int>{0, 1}, false};
    EXPECT_FALSE(a.StepList) << "an unstepped record keeps no list";
    std::vector<Announced> announced;
    int changes = 0;
    a.onAchievementUpdate.Add([&](std::string name, std::string description, std::string picture, int points) {
        announced.push_back({name, description, picture, points});
    });
    a.onTrackingChanged.Add([&] { ++changes; });
    // Without steps the count alone reaches nothing: the tracking listener hears the change, but
    // there is no announcement and there are no points until the record is completed.
    a.UpdateTrackingValue(3);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(a.GetPoints(), 0);
    EXPECT_EQ(a.GetCounterText(), "");
    a.SetToCompleted();
    // Completion is announced once here, with an empty description in place of "Make a kill", and
    // the base points are given whole.
    EXPECT_EQ(announced, (std::vector<Announced>{{"First blood", "", "Ach/Blood", 15}}));
    EXPECT_EQ(a.GetPoints(), 15);
}

TEST(AchievementRecordTest, UniquesCountEachIdOnceAndOnlyOnARecordThatCountsThem) {
    Achievement secrets{2,  "Secrets", "Find _step_", AchievementType::Secret,   10,  false,
                        "", "",        true,          std::vector<int>{0, 1, 2}, true};
    EXPECT_FALSE(secrets.ContainsUniqueCollectedID(7));
    secrets.UpdateUniqueTrackingValue(1, 7);
    // The repeated id adds neither to the value nor to the list, so the value stays 1 and not 2.
    secrets.UpdateUniqueTrackingValue(1, 7);
    EXPECT_EQ(secrets.TrackingValue, 1);
    EXPECT_TRUE(secrets.ContainsUniqueCollectedID(7));
    EXPECT_EQ(secrets.uniqueIDsCollected, (std::vector<int>{7}));

    Achievement plain{2, "Plain", "", AchievementType::Secret, 10, false, "", "", true, std::vector<int>{0, 1}, false};
    // The copy is taken before the listener is added and must still be equal afterwards, so the
    // comparison covers the record's data and not its listeners.
    const Achievement before = plain;
    int changes = 0;
    plain.onTrackingChanged.Add([&] { ++changes; });
    plain.UpdateUniqueTrackingValue(1, 7);
    EXPECT_EQ(plain, before);
    EXPECT_FALSE(plain.uniqueIDsCollected);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(plain.ContainsUniqueCollectedID(7));
}

TEST(AchievementRecordTest, AShortListIsRefusedAndAStepOutsideTheListHasNoPoints) {
    // The try block is written out because the message is checked as well as the type. ADD_FAILURE
    // is reached only if the constructor accepts the list.
    try {
        Achievement a{1, "", "", AchievementType::Others, 10, false, "", "", true, std::vector<int>{0}, false};
        ADD_FAILURE() << "a one-threshold list was taken";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Step list must have at least 2 elements!");
    }
    // Without steps the list is not looked at.
    EXPECT_NO_THROW(
        (Achievement{1, "", "", AchievementType::Others, 10, false, "", "", false, std::vector<int>{0}, false}));

    Achievement a{1, "", "", AchievementType::Others, 10, false, "", "", true, std::vector<int>{0, 5}, false};
    // With two thresholds the valid steps are 0 and 1, so these are one below the range, the first
    // one past it and one far beyond.
    for (int step : {-1, 2, 9}) {
        a.CurrentStep = step;
        try {
            (void)a.GetPoints();
            ADD_FAILURE() << "step " << step << " was given points";
        } catch (const UnexpectedExecutionException& error) {
            EXPECT_EQ(std::string(error.what()), UnexpectedExecutionException::kLogicMessage);
        }
    }
    // Step 0 would be valid with a list, so here the missing list alone causes the exception.
    a.StepList.reset();
    a.CurrentStep = 0;
    EXPECT_THROW((void)a.GetPoints(), UnexpectedExecutionException);

    // Copies are data: they compare equal and take no listeners along.
    Achievement b{1, "", "", AchievementType::Others, 10, false, "", "", true, std::vector<int>{0, 5}, false};
    int heard = 0;
    b.onAchievementUpdate.Add([&](std::string, std::string, std::string, int) { ++heard; });
    Achievement copy = b;
    EXPECT_EQ(copy, b);
    copy.UpdateTrackingValue(5);
    EXPECT_EQ(heard, 0);
    b.UpdateTrackingValue(5);
    // The value 5 is the last threshold of {0, 5}, so one update is heard twice: for the step and
    // for the completion.
    EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace grell
