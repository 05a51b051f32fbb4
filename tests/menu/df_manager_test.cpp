// The menu's part in progression: the engine's achievement tracker and daily quests manager made
// once, and one achievement display at a time, the menu's on every entry into the menu scene.
#include <gtest/gtest.h>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "progression/achievements.h"
#include "progression/daily_quests.h"

namespace grell {
namespace {

class MenuProgressionTest : public ::testing::Test {
protected:
    MenuProgressionTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
        Constants::NUMBER_OF_ENEMIES = 0;
    }
    ~MenuProgressionTest() override {
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    void Enter(int scene) {
        ASSERT_TRUE(engine.LoadSceneNow(scene));
        engine.StepFrames(2);
    }
    // The menu's toasts shown while `report` runs.
    std::size_t MenuToasts(const std::function<void()>& report) {
        LogRecorder log;
        report();
        std::size_t shown = 0;
        for (const LogRecord& r : log.Records())
            if (r.tag == "menu" && r.message.starts_with("Achievement: ")) ++shown;
        return shown;
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
};

TEST_F(MenuProgressionTest, ASecondEntryIntoTheMenuKeepsTheTrackerAndShowsEachAchievementOnce) {
    EXPECT_EQ(Achivements::IfMade(engine), nullptr);
    Enter(0);
    Achivements* tracker = Achivements::IfMade(engine);
    ASSERT_NE(tracker, nullptr) << "the menu's start makes the tracker";
    DailyQuestsManager* quests = engine.FindState<DailyQuestsManager>();
    ASSERT_NE(quests, nullptr);
    ASSERT_TRUE(quests->cData) << "the quests are given the character catalogue";
    EXPECT_FALSE(quests->activeDailyQuests) << "and nothing more";
    EXPECT_EQ(tracker->onAchievementGranted.ListenerCount(), 1u);
    // Four minutes played reach the first step of the minutes record.
    EXPECT_EQ(MenuToasts([&] { tracker->UpdateAchievementProgress(AchievementType::Others, 2, 4); }), 1u);

    Enter(1);  // a survival match on Subway
    ASSERT_NE(engine.scene().FindObjectOfType<GameManager>(), nullptr);
    EXPECT_EQ(tracker->onAchievementGranted.ListenerCount(), 1u) << "the match's toast only";
    Enter(0);
    EXPECT_EQ(Achivements::IfMade(engine), tracker);
    EXPECT_EQ(engine.FindState<DailyQuestsManager>(), quests);
    EXPECT_EQ(tracker->GetAchivementTracker(AchievementType::Others, 2), 4) << "progress survives the scenes";
    EXPECT_EQ(tracker->onAchievementGranted.ListenerCount(), 1u);
    // 26 minutes more: the next step, shown once, by the new menu.
    EXPECT_EQ(MenuToasts([&] { tracker->UpdateAchievementProgress(AchievementType::Others, 2, 26); }), 1u);
}

}  // namespace
}  // namespace grell
