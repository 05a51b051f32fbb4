// The menu's part in progression: the engine's achievement tracker and daily quests manager made
// once, one achievement display at a time (the menu's on every entry into the menu scene), and the
// progress stored when the player leaves a match for the menu.
#include <gtest/gtest.h>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/http/http.h"
#include "platform/http/http_backend.h"
#include "progression/achievements.h"
#include "progression/daily_quests.h"
#include "support/ui_driver.h"

namespace grell {
namespace {

class MenuProgressionTest : public ::testing::Test {
protected:
    MenuProgressionTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
        Constants::NUMBER_OF_ENEMIES = 0;
        Http::Of(engine).UseBackend<RecordingHttpBackend>().RefuseAll();  // offline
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

    // The minutes played as stored.
    int StoredMinutes() {
        auto stored =
            DeserializeBinaryDataFromString<AchievementMap>(engine.settings().GetString(Achivements::kStoreKey));
        if (!stored) return -1;
        auto others = stored.value().find(AchievementType::Others);
        if (others == stored.value().end() || !others->second.contains(2)) return -1;
        return others->second.find(2)->second.TrackingValue;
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

    EXPECT_EQ(StoredMinutes(), 0) << "the menu reports, it does not store";

    Enter(1);  // a survival match on Subway
    ASSERT_NE(engine.scene().FindObjectOfType<GameManager>(), nullptr);
    EXPECT_EQ(tracker->onAchievementGranted.ListenerCount(), 1u) << "the match's toast only";
    // Back to the menu through the match's options; leaving the match stores the progress.
    testing::UiDriver ui(engine);
    ASSERT_TRUE(ui.Click(testing::Hud("pnlHud/btnMenu")));
    ASSERT_TRUE(ui.Click(testing::Hud("pnlMenuOptions/Options/btnExit")));
    ASSERT_TRUE(ui.Click(testing::Hud("pnlMenuOptions/pnlConfirmExit/btnYes")));
    ui.Frames(2);
    ASSERT_EQ(engine.activeSceneIndex(), 0);
    EXPECT_EQ(StoredMinutes(), 4);
    EXPECT_EQ(Achivements::IfMade(engine), tracker);
    EXPECT_EQ(engine.FindState<DailyQuestsManager>(), quests);
    EXPECT_EQ(tracker->GetAchivementTracker(AchievementType::Others, 2), 4) << "progress survives the scenes";
    EXPECT_EQ(tracker->onAchievementGranted.ListenerCount(), 1u);
    // 26 minutes more: the next step, shown once, by the new menu.
    EXPECT_EQ(MenuToasts([&] { tracker->UpdateAchievementProgress(AchievementType::Others, 2, 26); }), 1u);
}

}  // namespace
}  // namespace grell
