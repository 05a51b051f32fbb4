// The touch controls of the committed HUD canvas in a match scene: the movement joystick with its
// knob, the look area under the other controls, and the look-sensitivity slider that reaches it;
// and the avatar skins the match loads from the committed content.
#include <gtest/gtest.h>

#include "character/avatar_skins.h"
#include "character/character_names.h"
#include "character/joystick.h"
#include "character/touch_look.h"
#include "match/hud_fixture.h"
#include "platform/base/log.h"
#include "platform/core/resources.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"

namespace grell {
namespace {

using testing::Hud;

class HudTouchControlsTest : public testing::HudTest {};

TEST_F(HudTouchControlsTest, TheMatchFindsTheJoystickTheLookAreaAndTheSensitivitySlider) {
    LogRecorder log;
    GameManager& manager = Start();
    // The survival avatar and secret spots have no places in this bare scene; what is looked for
    // on the canvas must all be there.
    for (const auto& r : log.Records()) {
        const std::string_view file = r.location.file_name();
        if (r.type != LogType::Log && !file.ends_with("game_manager_survival.cpp")) ADD_FAILURE() << r.message;
    }

    JoystickZui* stick = manager.joystick.Get();
    ASSERT_TRUE(stick);
    EXPECT_EQ(stick->gameObject().name(), "Left Thumbstick");
    ASSERT_GT(stick->transform().childCount(), 0);
    GameObject& knob = stick->transform().GetChild(0)->gameObject();
    EXPECT_EQ(knob.name(), kJoystickKnob);
    EXPECT_EQ(stick->joystickImg.Get(), knob.GetComponent<UiImage>());
    EXPECT_EQ(stick->bgImg.Get(), stick->gameObject().GetComponent<UiImage>());

    CameraOptions* options = manager.camOptions.Get();
    ASSERT_TRUE(options);
    EXPECT_EQ(options->gameObject().name(), "Slider");
    EXPECT_EQ(options->transform().parent()->gameObject().name(), "Sensitivity");
    auto* look = ui.Get<CameraControl>(Hud(kLookAreaPath));
    ASSERT_TRUE(look);
    ASSERT_EQ(options->controles.size(), 1u);
    EXPECT_EQ(options->controles[0].Get(), look);
    // The first use stores the default sensitivity and hands it to the look area.
    EXPECT_FLOAT_EQ(look->sensitivityTouch, Prefs::GetFloat(CharacterNames::kSensitivityKey));
    EXPECT_FLOAT_EQ(look->sensitivityTouch, 0.225f);

    // The scope lowers it through the slider's component (its options panel is hidden meanwhile),
    // and closing the scope gives it back.
    ASSERT_FALSE(options->gameObject().activeInHierarchy());
    manager.OpenScope();
    EXPECT_FLOAT_EQ(look->sensitivityTouch, CharacterNames::kSniperSensitivity);
    manager.CloseScope();
    EXPECT_FLOAT_EQ(look->sensitivityTouch, 0.225f);
}

TEST_F(HudTouchControlsTest, TouchesOnTheStickSteerAndTouchesElsewhereReachTheLookArea) {
    GameManager& manager = Start();
    ASSERT_TRUE(ui.Visible(Hud("pnlHud/Left Thumbstick")));
    GameObject* lookArea = ui.Find(Hud(kLookAreaPath));
    ASSERT_TRUE(lookArea);
    // The look area lies under every other HUD control.
    EXPECT_EQ(lookArea->transform().parent()->GetChild(0), &lookArea->transform());
    const Vector2 stick = ui.CenterOf(Hud("pnlHud/Left Thumbstick"));
    GameObject* hit = ui.ui().HitTest(stick);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit == &manager.joystick->gameObject() || hit->transform().parent() == &manager.joystick->transform())
        << hit->name();
    const Vector2 middle = ui.CenterOf(Hud("pnlHud"));
    GameObject* open = ui.ui().HitTest(middle + Vector2{middle.x / 2, middle.y / 4});
    EXPECT_EQ(open, lookArea) << (open ? open->name() : "nothing");
    EXPECT_EQ(ui.ui().HitTest(ui.CenterOf(Hud("pnlHud/btnAttack"))), ui.Find(Hud("pnlHud/btnAttack")));

    // A touch right of the stick's middle pushes it right; letting go centres it.
    ui.PressAt(stick + Vector2{40, 0});
    EXPECT_GT(JoystickZui::GetJoystickPositions().x, 0.1f);
    EXPECT_NEAR(JoystickZui::GetJoystickPositions().z, 0, 1e-3f);
    ui.ReleaseAt(stick + Vector2{40, 0});
    EXPECT_EQ(JoystickZui::GetJoystickPositions(), (Vector3{0, 0, 0}));
}

TEST_F(HudTouchControlsTest, TheMatchLoadsTheAvatarSkinsOfTheContent) {
    GameManager& manager = Start();
    EXPECT_EQ(manager.skinMaterial.size(), static_cast<std::size_t>(kAvatarSkinCount));
    for (const auto& skin : manager.skinMaterial) EXPECT_TRUE(skin);
    ASSERT_TRUE(manager.hitedSkin);
    ASSERT_TRUE(manager.visionSkin);
    EXPECT_EQ(manager.hitedSkin->path(), MatchNames::kHitedSkin);
    EXPECT_EQ(manager.visionSkin->path(), MatchNames::kVisionSkin);
}

}  // namespace
}  // namespace grell
