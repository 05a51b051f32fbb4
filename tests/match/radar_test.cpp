// The radar: where a character's dot lies and how the radar turns with the player, the shown and
// hidden states of the radar and its button, the purchase, and the creature dots.
#include <gtest/gtest.h>

#include "data/constants.h"
#include "match/hud_canvas.h"
#include "match/match_rewards.h"
#include "match/radar.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_widgets.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::AnchoredRect;
using testing::Comp;
using testing::Obj;
using testing::Xy;

// Checks the radar's dot positions and colours, its visibility, its price and its lifetime across
// scenes. The fixture builds a minimal scene with a radar, one dot and the buy button, and routes
// the coin balance to a plain integer. Preferences and mode constants have to be set before the
// scene is loaded, because visibility is settled from them by the time the first frame has run.
// The last test uses the committed HUD instead and switches scenes to follow the current radar.
class RadarTest : public ::testing::Test {
protected:
    RadarTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = false;
        Constants::DEATHMACH = true;
        // Both lambdas capture this fixture, so the destructor must replace them before the coins
        // member is gone.
        CoinBalance::Current().get = [this] { return coins; };
        CoinBalance::Current().set = [this](int value) { coins = value; };
    }
    ~RadarTest() override {
        CoinBalance::Current() = {};
        Constants::Reset();
    }
    void Load() {
        // The dot is 8 by 8 and anchored at the centre. The positions expected in the tests are
        // multiples of that width.
        Json dot = Obj("dot", Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 0), Xy(8, 8)), Comp("UiImage")}));
        Json radar = Obj("Radar", Json::array({Comp("UiRect"), Comp("RadarZui")}),
                         Json::array({Obj("dotContainer", Json::array({Comp("UiRect")}), Json::array({dot}))}));
        Json button = Obj("btnRadar", Json::array({Comp("UiRect"), Comp("UiButton"), Comp("RadarControl")}));
        engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({radar, button})}}, 1);
        // Both pointers are fetched anew on each call, because loading replaces the scene and the
        // objects they pointed to.
        radar_ = RadarZui::Current();
        button_ = engine.scene().Find("btnRadar");
        engine.Step(0.02f);
    }

    Engine engine;
    // Initialised from the engine, so it has to stay declared below it.
    RecordingAnalytics& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    RadarZui* radar_ = nullptr;
    GameObject* button_ = nullptr;
    int coins = 0;
};

TEST_F(RadarTest, ADotLiesAtItsOffsetInDotWidthsAndTheRadarTurnsWithThePlayer) {
    Prefs::SetInt("Radar", 1);
    Load();
    ASSERT_NE(radar_, nullptr);
    EXPECT_EQ(RadarZui::Current(), radar_);
    GameObject* me = engine.scene().CreateObject("Me");
    GameObject* other = engine.scene().CreateObject("Other");
    // The 20 units along x become 16 on the radar, two widths of the 8-wide dot. The height of 3
    // leaves no trace in the expected position.
    other->transform().SetPosition({20, 3, 0});
    radar_->referencePoint = &me->transform();
    // Two objects go in but one connector comes out: the object that serves as the reference point
    // gets no dot.
    radar_->RefreshAllTrackers({me, other});
    ASSERT_EQ(radar_->pointConnectorDict.size(), 1u);
    GameObject* dot = radar_->pointConnectorDict[0].second.Get();
    engine.Step(0.02f);
    EXPECT_EQ(dot->GetComponent<UiRect>()->anchoredPosition(), (Vector2{16, 0}));
    EXPECT_EQ(dot->GetComponent<UiImage>()->color, RadarZui::kDeathmatchColour);

    me->transform().SetRotation(Quat::Euler(0, 90, 0));  // facing east
    engine.Step(0.02f);
    Transform* container = radar_->objectParent.Get();
    // The turn sits on the container while the dot keeps its own anchored position, so the visible
    // place is the dot's offset multiplied by the container's rotation. Here (16, 0) turns into
    // (0, 16).
    const Vector3 shown = container->localRotation() * Vector3{16, 0, 0};
    EXPECT_NEAR(shown.x, 0, 1e-4);
    EXPECT_NEAR(shown.y, 16, 1e-4) << "straight above the centre";
}

TEST_F(RadarTest, TheRadarAndItsButtonShowWhatWasBoughtAndNothingInSinglePlayer) {
    struct Row {
        const char* what;
        int stored;  // -1: no key
        bool single;
        bool radarShown;
        bool buttonShown;
    };
    // The last row stores a bought radar and still expects both objects hidden, so single player
    // outweighs the purchase.
    for (Row row : {Row{"first match", -1, false, false, true}, Row{"not bought", 0, false, false, true},
                    Row{"bought", 1, false, true, false}, Row{"single player", 1, true, false, false}}) {
        SCOPED_TRACE(row.what);
        // Clears the key left by the previous row; otherwise the "first match" case would only
        // hold while it is the first row.
        Prefs::DeleteAll();
        if (row.stored >= 0) Prefs::SetInt("Radar", row.stored);
        Constants::IS_SINGLE_PLAYER = row.single;
        Load();
        EXPECT_EQ(radar_->gameObject().activeSelf(), row.radarShown);
        EXPECT_EQ(button_->activeSelf(), row.buttonShown);
        // This also holds for the row that stored nothing, so loading writes the key when it is
        // absent.
        EXPECT_TRUE(Prefs::HasKey("Radar"));
    }
}

TEST_F(RadarTest, TheRadarCostsThirtyFiveCoins) {
    Prefs::SetInt("Radar", 0);
    Load();
    // One coin short: the purchase must take nothing and leave the preference at 0.
    coins = 34;
    button_->GetComponent<RadarControl>()->BuyRadar();
    EXPECT_EQ(coins, 34);
    EXPECT_EQ(Prefs::GetInt("Radar", 0), 0);
    coins = 35;
    // The second attempt goes through the button's click event, which also proves that the control
    // is connected to it. The price uses up the balance, 35 - 35 = 0.
    button_->GetComponent<UiButton>()->onClick.Invoke();
    EXPECT_EQ(coins, 0);
    EXPECT_EQ(Prefs::GetInt("Radar", 0), 1);
    EXPECT_FALSE(button_->activeSelf());
    // One event after two attempts: the refused purchase is not counted.
    EXPECT_EQ(analytics.CountOf("Weapons:Buy:Radar"), 1);
}

TEST_F(RadarTest, ACreatureHasOneDotPerViewId) {
    Prefs::SetInt("Radar", 1);
    Load();
    GameObject* rex = engine.scene().CreateObject("Rex");
    radar_->AddMonster(&rex->transform(), "12");
    // The same view id again must reuse the existing entry instead of adding a second dot.
    radar_->AddMonster(&rex->transform(), "12");
    ASSERT_EQ(radar_->pointConnectorDictMonster.size(), 1u);
    GameObject* dot = radar_->pointConnectorDictMonster[0].second.Get();
    EXPECT_TRUE(dot->activeSelf());
    EXPECT_EQ(dot->GetComponent<UiImage>()->color, RadarZui::kCreatureColour);
    // An unknown id removes nothing.
    radar_->RemoveMonster("13");
    EXPECT_EQ(radar_->pointConnectorDictMonster.size(), 1u);
    radar_->RemoveMonster("12");
    EXPECT_TRUE(radar_->pointConnectorDictMonster.empty());
    // The pointer is read after the removal, so the dot has to be switched off and kept, not
    // destroyed.
    EXPECT_FALSE(dot->activeSelf());
}

TEST(RadarSceneTest, AfterASceneChangeTheOldRadarIsGoneAndTheNextMatchBringsItsOwn) {
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    Constants::Reset();
    Constants::IS_SINGLE_PLAYER = false;
    Prefs::SetInt("Radar", 1);
    // The same scene data is loaded twice, before and after the menu, so both radars come from the
    // same template.
    const Json match{{"name", "Match"},
                     {"objects", Json::array({Json{{"template", std::string(kHudCanvasTemplate)}}})}};
    engine.LoadSceneFromData(match, 1);
    engine.Step(0.02f);
    // The committed HUD's radar, with its ten dots made from the template.
    RadarZui* first = RadarZui::Current();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().name(), "Radar");
    EXPECT_EQ(first->pointPool.size(), 10u);
    // The menu: no radar, and the callers that go through the current one (the roster, the
    // spawner) find none instead of the one of the scene that is gone.
    engine.LoadSceneFromData(Json{{"name", "Menu"}, {"objects", Json::array({Obj("DF2Canvas")})}}, 0);
    engine.Step(0.02f);
    // The old pointer is not used from here on, as its object went with the scene.
    EXPECT_EQ(RadarZui::Current(), nullptr);
    // The next match brings its own.
    engine.LoadSceneFromData(match, 1);
    engine.Step(0.02f);
    RadarZui* next = RadarZui::Current();
    ASSERT_TRUE(next);
    GameObject* rex = engine.scene().CreateObject("Rex");
    next->AddMonster(&rex->transform(), "5");
    // One entry shows that the new radar is usable and starts without creatures from the earlier
    // match.
    EXPECT_EQ(next->pointConnectorDictMonster.size(), 1u);
    Constants::Reset();
}

}  // namespace
}  // namespace grell
