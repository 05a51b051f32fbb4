// The shop's gun list in the match shop: rebuilt without duplicates, asking for the server's time
// only for boosted guns, whose cards alone hear the reply, and finding cards by gun id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_rewards.h"
#include "platform/base/date_time.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/http/http.h"
#include "progression/guns_module.h"
#include "progression/shop_gun.h"

namespace grell {
namespace {

// Takes the gun list from a running match HUD and feeds it chosen guns through RegenerateData(),
// which replaces the cards. Boosted guns lead to a time request held by the recording backend
// until a test replies, and the cards then start their timers. Tests change the boost fields of
// the owned guns themselves, so the destructor resets the gun definitions for the next test.
class GunsModuleTest : public testing::HudTest {
protected:
    GunsModuleTest() : http(Http::Of(engine).UseBackend<RecordingHttpBackend>()) {}
    ~GunsModuleTest() override {
        CoinBalance::Current() = {};
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
    void SetUp() override {
        // Start() has to come first, as the list is looked up in the HUD it brings up. A failed
        // ASSERT in SetUp() skips the test body, so tests can use `module` unchecked.
        Start();
        module = gm->HudWidget<SetGunsModule>("scrollerGuns");
        ASSERT_NE(module, nullptr);
    }
    GunPtr Owned(int id) { return GunDefinition::FindMyByID(id); }
    // The names of the cards under the list, in drawing order.
    std::vector<std::string> Cards() {
        // Reads the objects in the scene and not gunChildren, so a card left behind by an earlier
        // rebuild would show up even if the list had forgotten it.
        std::vector<std::string> names;
        for (Transform* child : module->transform().children()) names.push_back(child->gameObject().name());
        return names;
    }

    RecordingHttpBackend& http;
    SetGunsModule* module = nullptr;
};

TEST_F(GunsModuleTest, RegeneratingTwiceShowsEachGunOnceInListOrder) {
    EXPECT_EQ(module->gunChildren.size(), GunDefinition::allMyGuns->size()) << "a card per owned gun at creation";
    const std::vector<GunPtr> guns = {Owned(35), Owned(1), Owned(0)};
    module->RegenerateData(guns);
    module->RegenerateData(guns);
    // The frame lets the replaced cards leave the scene before the children are counted; two
    // rebuilds that piled up would show six names.
    engine.Step(0.02f);
    EXPECT_EQ(Cards(), (std::vector<std::string>{"Colt 45", "Knife", "Fist"}));
    ASSERT_EQ(module->gunChildren.size(), 3u);
    EXPECT_EQ(module->gunChildren[0]->gunID, 35);
    module->RegenerateData({});
    engine.Step(0.02f);
    EXPECT_TRUE(Cards().empty());
    EXPECT_TRUE(module->gunChildren.empty());
}

TEST_F(GunsModuleTest, OnlyBoostedCardsAskForTheTimeAndHearTheReply) {
    const DateTime now = *DateTime::FromParts(2021, 3, 4, 10, 0, 0);
    GunPtr knife = Owned(1), fist = Owned(0), colt = Owned(35), katana = Owned(5);
    module->RegenerateData({colt, knife});
    engine.Step(0.02f);
    EXPECT_EQ(http.pending(), 0u) << "no boosted gun, no request";

    knife->BoostActive = true;  // no end time
    fist->BoostActive = true;
    fist->boostEndTime = "soon";  // unreadable
    colt->BoostActive = true;
    colt->boostEndTime = now.AddHours(2).ToString();
    // The two guns without a readable end come before the Colt, so its timer starts only if the
    // pass carries on after them. The katana is not boosted and must stay idle.
    module->RegenerateData({knife, fist, colt, katana});
    engine.Step(0.02f);
    // Three guns are boosted, but they share a single request.
    ASSERT_EQ(http.pending(), 1u);
    EXPECT_EQ(http.urls().back(), Constants::URL_GET_TIME_DATE);
    LogRecorder log;
    http.Reply(200, "<string>" + now.ToString() + "</string>");
    engine.StepFrames(3, 0.02f);
    EXPECT_TRUE(log.Contains("item.myGunClass.boostEndTime !!!!!!"));
    EXPECT_TRUE(log.Contains("myGunClass.boostEndTime soon"));
    // The pass goes on past the cards it cannot read.
    EXPECT_TRUE(module->FindGunByID(35)->timerRunning);
    // Two hours are 7200 seconds; the tolerance covers the frames run since the reply.
    EXPECT_NEAR(module->FindGunByID(35)->LevelTimer(), 7200, 1);
    EXPECT_FALSE(module->FindGunByID(5)->timerRunning);
    EXPECT_FALSE(module->FindGunByID(1)->timerRunning);
}

TEST_F(GunsModuleTest, CardsAreFoundByGunIdTheFirstOneWinning) {
    GunPtr colt = Owned(35);
    module->RegenerateData({Owned(1), colt, colt});
    EXPECT_EQ(module->FindGunByID(999), nullptr);
    ASSERT_NE(module->FindGunByID(35), nullptr);
    // The Colt was passed twice and has cards 1 and 2, so the lookup must return the one at index
    // 1.
    EXPECT_EQ(module->FindGunByID(35), module->gunChildren[1].Get());
}

}  // namespace
}  // namespace grell
