// Hit feedback: the side of a hit, the hit cross timeline, the kill feed's rows, the hit-side
// flashes and a damage number that stops following a character once it is gone.
#include <gtest/gtest.h>

#include "data/data_container.h"
#include "data/helpers.h"
#include "match/hit_feedback.h"
#include "match/hud_fixture.h"
#include "platform/services/camera.h"
#include "platform/ui/ui.h"
#include "toolkit/orv_tween.h"

namespace grell {
namespace {

using testing::Hud;
using testing::HudTest;

TEST(GetHitedTest, TheYawDifferenceGivesTheSideOfTheHit) {
    struct Case {
        float attacker, victim;
        int side;
    };
    // The expected sides follow from attacker yaw minus victim yaw, wrapped into 0 to 360 and cut
    // into 45 degree sectors centred on multiples of 45, with a difference of 0 giving side 4. A
    // sector's lower edge belongs to it, so 22.5 gives 5 while 22.4 still gives 4. 10 against 350
    // is -340, which wraps to 20 and gives 4.
    const Case cases[] = {{0, 0, 4},      {180, 0, 0},    {22.5f, 0, 5},  {67.5f, 0, 6},  {112.5f, 0, 7},
                          {157.5f, 0, 0}, {202.5f, 0, 1}, {247.5f, 0, 2}, {292.5f, 0, 3}, {337.5f, 0, 4},
                          {22.4f, 0, 4},  {0, 22.6f, 3},  {10, 350, 4},   {-90, 0, 2},    {720, 180, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::GetHitedFromYaws(c.attacker, c.victim), c.side) << c.attacker << " " << c.victim;
}

class HitFeedbackTest : public HudTest {
protected:
    // The switches are set before a test body calls Start, and a failed assertion here keeps the
    // body from running.
    void SetUp() override {
        auto content = Helpers::DataCont();
        ASSERT_TRUE(content);
        content->useKillInfo = true;
        content->useDisplayDamage = true;
    }
};

TEST_F(HitFeedbackTest, TheHitCrossStaysFullForHalfASecondAfterTheLatestHitThenFades) {
    Start();
    auto* cross = ui.Get<UiFadeGroup>(Hud("pnlHud/CrossSniper/HitCross"));
    ASSERT_NE(cross, nullptr);
    gm->ShowHitCrossLocally(nullptr, 10);
    ui.Frames(15);  // 0.3 s
    EXPECT_EQ(cross->alpha, 1.0f);
    // This hit comes 0.3 s after the first, so the next check is 0.7 s after that one. The cross
    // would already be fading if a new hit did not restart the hold.
    gm->ShowHitCrossLocally(nullptr, 10);
    ui.Frames(20);  // 0.4 s after the second hit
    EXPECT_EQ(cross->alpha, 1.0f);
    // These 0.6 s end 1.0 s after the second hit: 0.5 s of hold, then half of a one second fade.
    // The tolerance of 0.06 covers three frames of 0.02 s.
    ui.Frames(30);  // 0.5 s into the fade
    EXPECT_NEAR(cross->alpha, 0.5f, 0.06f);
    ui.Frames(30);
    EXPECT_EQ(cross->alpha, 0.0f);
}

TEST_F(HitFeedbackTest, KillFeedRowsGrowThePoolShowNamesAsWrittenAndLeaveAfterThreeSeconds) {
    Start();
    ASSERT_EQ(gm->statsPool.size(), 5u);
    // The sixth row is added when the first is 0.5 s old, so all five pooled rows are still in use
    // and the pool has to grow.
    for (int i = 0; i < 6; ++i) {
        gm->SetNewKillInfo("<b>Killer" + std::to_string(i) + "</b>", nullptr, "Victim" + std::to_string(i));
        ui.Frames(5);  // 0.1 s apart
    }
    ASSERT_EQ(gm->statsPool.size(), 6u);
    Transform* feed = gm->HudObject("killStatsParent") ? &gm->HudObject("killStatsParent")->transform() : nullptr;
    ASSERT_NE(feed, nullptr);
    GameObject& newest = feed->GetChild(feed->childCount() - 1)->gameObject();
    auto* attacker = newest.transform().Find("txtAssasin")->gameObject().GetComponent<UiText>();
    EXPECT_EQ(attacker->text, "<b>Killer5</b>");
    // With rich text off, the tags in a player's name appear as plain characters instead of
    // styling the feed.
    EXPECT_FALSE(attacker->richText);
    int shown = 0;
    for (const auto& row : gm->statsPool) shown += row->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 6);
    ui.Frames(125);  // the first row is 3.1 s old, the newest 2.6 s
    EXPECT_FALSE(gm->statsPool[0]->activeSelf());
    EXPECT_TRUE(newest.activeSelf());
    ui.Frames(30);
    EXPECT_FALSE(newest.activeSelf());
}

TEST_F(HitFeedbackTest, OnlyTheFlashOfTheHitsSidePlays) {
    Start();
    EXPECT_EQ(gm->HitEvent.ListenerCount(), 8u);
    gm->ShowHitedEffect(3);
    for (int side = 0; side < 8; ++side) {
        auto* tween = ui.Get<OrvTween>(Hud("pnlHud/HitPanel/HitSide" + std::to_string(side)));
        EXPECT_EQ(tween->isRunning, side == 3) << side;
    }
}

TEST_F(HitFeedbackTest, ADamageNumberFollowsItsCharacterAndHoldsWhereItWasLastSeen) {
    Json camera = testing::Obj("Camera", Json::array({testing::Comp("Camera")}));
    Json target = testing::Obj("Target");
    target["position"] = Json::array({0, 0, 10});
    Start(Json::array({camera, target}));
    Helpers::SetMainCamera(engine.scene().Find("Camera")->GetComponent<Camera>());
    Transform* followed = &engine.scene().Find("Target")->transform();
    gm->DisplayDamageAtPoint(followed, 42);
    GameObject* label = nullptr;
    for (const auto& n : gm->damageDisplayPool)
        if (n->activeSelf()) label = n.Get();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<UiText>()->text, "42");
    auto* rect = label->GetComponent<UiRect>();
    ui.Frames(5);
    const float x0 = rect->anchoredPosition().x;
    // The depth stays 10 and only x changes, so a larger label x can come only from following the
    // target.
    followed->SetPosition({2, 0, 10});
    ui.Frames(5);
    const float x1 = rect->anchoredPosition().x;
    EXPECT_GT(x1, x0);
    // From here on followed points to a destroyed object and must not be used again.
    engine.scene().Destroy(&followed->gameObject());
    ui.Frames(5);
    EXPECT_EQ(rect->anchoredPosition().x, x1);
    // Two more seconds show that the number still expires after its target is gone.
    ui.Frames(100);
    EXPECT_FALSE(label->activeSelf());
}

}  // namespace
}  // namespace grell
