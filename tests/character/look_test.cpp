// Looking around: the touch look area and its sensitivity slider, and the third-person orbit
// camera with its pull-in in front of walls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "character/character_names.h"
#include "character/orbit_camera.h"
#include "character/touch_look.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "platform/services/camera.h"
#include "platform/services/platform_services.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_widgets.h"
#include "support/matchers.h"
#include "support/scene_data.h"
#include "toolkit/scene_widgets.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;
using testing::Vector3Near;

// One simulated frame in seconds; the 200-frame runs below give the camera 4 s to settle.
constexpr float kFrame = 0.02f;

// Works on its own copy of the description, so the caller's object stays unplaced.
Json Placed(Json object, Vector3 p) {
    object["position"] = Json::array({p.x, p.y, p.z});
    return object;
}

// The local avatar: a capsule 2 high with its first-person camera, which holds the third-person
// camera object (off unless asked).
Json Avatar(bool thirdPerson = false) {
    Json tps = Obj(std::string(CharacterNames::kCameraTps), Json::array({Comp("Camera"), Comp("ThirdPersonOrbitCam")}));
    // The third-person camera sits under the first-person one, so it can be switched by its own
    // object while both move with the avatar.
    tps["active"] = thirdPerson;
    tps["position"] = Json::array({0, 0.7, -3});
    Json fps = Obj(std::string(CharacterNames::kMainCamera), Json::array({Comp("Camera")}), Json::array({tps}));
    fps["position"] = Json::array({0, 0.8, 0});
    Json avatar = Obj("Avatar", Json::array({Comp("CharacterController")}), Json::array({fps}));
    // The tag marks this object as the player.
    avatar["tag"] = "Player";
    return avatar;
}

// Common setup for the look tests: each loads a small scene, registers the avatar as the local
// player if needed, and then steps frames or sends pointer events by hand.
class LookTest : public ::testing::Test {
protected:
    LookTest() {
        Constants::Reset();
        InstallPlatformServices(engine);
        // Without a stored value the slider takes its first-use path. A value left by an earlier
        // test would hide that.
        Prefs::DeleteKey(CharacterNames::kSensitivityKey);
    }
    ~LookTest() override {
        // Both helpers are static and point into this engine's scene, which is destroyed right
        // after this body. They are cleared first so the next test does not meet dangling
        // pointers.
        Helpers::SetShooter(nullptr);
        Helpers::SetMainCamera(nullptr);
        Constants::Reset();
    }

    // Index 1 stands for a level and 0 for the menu, where the sensitivity slider behaves
    // differently.
    void Load(Json objects, int sceneIndex = 1) {
        engine.LoadSceneFromData(Json{{"name", "Level"}, {"objects", objects}}, sceneIndex);
    }
    // The object must exist: the result of the search is dereferenced unchecked.
    GameObject& Object(std::string_view path) { return *engine.scene().Find(path); }
    // Makes the avatar the local player. Called before the first frame, the look area starts
    // enabled; called later, it has to be woken through ShooterAlive.
    void Register() {
        Helpers::SetShooter(&Object("Avatar"));
        Helpers::SetMainCamera(Object("Avatar/Main Camera").GetComponent<Camera>());
    }
    void Frames(int n) { engine.StepFrames(n, kFrame); }
    static PointerEvent At(Vector2 position) {
        PointerEvent e;
        e.position = position;
        return e;
    }

    Engine engine;
};

// Horizontal drag turns the avatar's body, vertical drag tilts its camera through ControlY. Pixels
// times sensitivity times 2 give degrees: 10 x 0.2 x 2 = 4.
TEST_F(LookTest, DraggingTurnsTheBodyAndTiltsTheCameraUpToStraightUp) {
    Load(Json::array({Obj("Pitch", Json::array({Comp("ControlY")})), Avatar(),
                      Obj("LookArea", Json::array({Comp("CameraControl")}))}));
    Register();
    Frames(1);
    auto& look = *Object("LookArea").GetComponent<CameraControl>();
    ASSERT_TRUE(look.enabled());

    look.OnBeginDrag(At({100, 100}));
    look.OnDrag(At({110, 100}));  // 10 px right at 0.2: 4 degrees
    EXPECT_NEAR(Object("Avatar").transform().localEulerAngles().y, 4, 1e-4f);
    // The offset is measured from the previous event, not from the start of the drag, so a
    // repeated position gives zero.
    look.OnDrag(At({110, 100}));  // no movement
    EXPECT_EQ(look.offsetVector, (Vector2{0, 0}));

    // 300 x 0.2 x 2 = 120 is cut to 90, and the further 50 px must add nothing. Without the limit
    // the camera would tip over backwards.
    look.OnDrag(At({110, 400}));  // 300 px up: 120 degrees asked, 90 given
    look.OnDrag(At({110, 450}));
    EXPECT_EQ(Object("Pitch").GetComponent<ControlY>()->RotationY(), 90);
    EXPECT_THAT(Object("Avatar/Main Camera").transform().forward(), Vector3Near({0, 1, 0}, 1e-4f));
    look.OnEndDrag(At({110, 450}));
    EXPECT_FALSE(look.dragging);
}

// With no shooter registered at its first frame the look area switches itself off, since it has no
// body to turn. ShooterAlive then fetches the player and the camera and switches it on.
TEST_F(LookTest, TheLookAreaWaitsForTheLocalPlayer) {
    Load(Json::array({Obj("Pitch", Json::array({Comp("ControlY")})), Avatar(),
                      Obj("LookArea", Json::array({Comp("CameraControl")}))}));
    Frames(1);
    auto& look = *Object("LookArea").GetComponent<CameraControl>();
    EXPECT_FALSE(look.enabled());
    Register();
    look.ShooterAlive();  // what the match's shooter-created event runs
    EXPECT_TRUE(look.enabled());
    EXPECT_EQ(look.player.Get(), &Object("Avatar").transform());
    EXPECT_EQ(look.camera.Get(), &Object("Avatar/Main Camera").transform());
}

Json Options() {
    // The reference names the look area in the same scene, which is how the options know whom to
    // hand the sensitivity to.
    return Obj("Options", Json::array({Comp("UiRect"), Comp("UiSlider"),
                                       Comp("CameraOptions", {{"controles", Json::array({{{"ref", "LookArea"}}})}})}));
}

// The stored value is 0.25 x slider + 0.05, so slider 0.7 stores 0.225, and reading the
// sensitivity back undoes this. No frame is stepped: loading alone stores the default.
TEST_F(LookTest, TheSliderStoresTheSensitivityAndHandsItToTheLookAreas) {
    Load(Json::array({Obj("LookArea", Json::array({Comp("CameraControl")})), Options()}));
    auto& options = *Object("Options").GetComponent<CameraOptions>();
    auto& look = *Object("LookArea").GetComponent<CameraControl>();
    // First use stores the slider's default.
    EXPECT_FLOAT_EQ(Prefs::GetFloat(CharacterNames::kSensitivityKey), 0.225f);

    struct Case {
        float slider, stored;
    };
    for (const Case c : {Case{0.1f, 0.075f}, Case{0.7f, 0.225f}, Case{1.2f, 0.35f}}) {
        options.SetSensitivity(c.slider);
        EXPECT_FLOAT_EQ(Prefs::GetFloat(CharacterNames::kSensitivityKey), c.stored);
        EXPECT_FLOAT_EQ(look.sensitivityTouch, c.stored);
        EXPECT_NEAR(options.Sensitivity(), c.slider, 1e-6f);
    }
    // Sniper sensitivity replaces the value on the look area for a while; switching it off brings
    // back the 0.35 chosen last.
    options.SniperSensitivity(true);
    EXPECT_FLOAT_EQ(look.sensitivityTouch, CharacterNames::kSniperSensitivity);
    options.SniperSensitivity(false);
    EXPECT_FLOAT_EQ(look.sensitivityTouch, 0.35f);

    // The recorder is in place before the object is switched off, because that is when the event
    // is sent. Three changes of the slider still give one event.
    auto& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    Object("Options").SetActive(false);
    EXPECT_EQ(analytics.CountOf(CharacterNames::kSensitivityEvent), 1);
}

// Giving the slider its range from 0.1 to 1.2 can change its value, and a change stores. The saved
// 0.3 must survive this and show as (0.3 - 0.05) / 0.25 = 1.
TEST_F(LookTest, TheSliderRangeSetAtStartKeepsTheStoredSensitivity) {
    Prefs::SetFloat(CharacterNames::kSensitivityKey, 0.3f);
    Load(Json::array({Obj("LookArea", Json::array({Comp("CameraControl")})), Options()}));
    // The range is set at start, so one frame has to pass before the slider is read.
    Frames(1);
    auto& slider = *Object("Options").GetComponent<UiSlider>();
    EXPECT_FLOAT_EQ(slider.minValue(), 0.1f);
    EXPECT_FLOAT_EQ(slider.maxValue(), 1.2f);
    EXPECT_NEAR(slider.value(), 1.0f, 1e-5f);
    EXPECT_NEAR(Prefs::GetFloat(CharacterNames::kSensitivityKey), 0.3f, 1e-6f);
    // The slider is bound: moving it stores.
    slider.SetValue(0.5f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(CharacterNames::kSensitivityKey), 0.175f);
}

// Scene index 0 is the menu: the choice is saved for later, while the look area keeps its own 0.2.
TEST_F(LookTest, InTheMenuTheSliderStoresButTouchesNoLookArea) {
    Load(Json::array({Obj("LookArea", Json::array({Comp("CameraControl")})), Options()}), 0);
    Frames(1);
    Object("Options").GetComponent<CameraOptions>()->SetSensitivity(1.2f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat(CharacterNames::kSensitivityKey), 0.35f);
    EXPECT_FLOAT_EQ(Object("LookArea").GetComponent<CameraControl>()->sensitivityTouch, 0.2f);
}

// Adds the third-person camera, switched on, to the look tests. Scenes load with the avatar and
// any extra obstacles, and the player is registered before the first frame.
class OrbitTest : public LookTest {
protected:
    void LoadWith(Json extra) {
        Json objects = Json::array({Obj("Pitch", Json::array({Comp("ControlY")})), Avatar(true)});
        // Obstacles are appended after the pitch object and the avatar, so those two always come
        // first in the scene.
        for (auto& e : extra) objects.push_back(e);
        Load(objects);
        Register();
    }
    ThirdPersonOrbitCam& Orbit() {
        return *Object("Avatar/Main Camera/Camera_TPS").GetComponent<ThirdPersonOrbitCam>();
    }
    Vector3 CameraAt() { return Object("Avatar/Main Camera/Camera_TPS").transform().position(); }
    // The first-person camera is off while the third-person one is in use.
    void ThirdPersonView() { Object("Avatar/Main Camera").GetComponent<Camera>()->SetEnabled(false); }
};

TEST_F(OrbitTest, InOpenSpaceTheCameraSettlesBehindAndAboveThePlayer) {
    LoadWith(Json::array());
    ThirdPersonView();
    Frames(200);
    // The target is compared exactly since it is set in one go; the camera glides towards it, so
    // its position is allowed a small error.
    EXPECT_EQ(Orbit().targetCamOffset, (Vector3{0, 0.7f, -3}));
    EXPECT_THAT(CameraAt(), Vector3Near({0, 1.7f, -3}, 1e-3f));
}

TEST_F(OrbitTest, AWallBehindThePlayerPullsTheCameraInFrontOfIt) {
    // The wall reaches from y -2 to 4 and from x -3 to 3, so the camera at height 1.7 can see
    // neither over nor around it and has to come closer.
    LoadWith(
        Json::array({Placed(Obj("Wall", Json::array({Comp("BoxCollider", {{"size", {6, 6, 0.2}}})})), {0, 1, -1.2f})}));
    ThirdPersonView();
    Frames(200);
    // From -3 to -1 the wall (front face at z -1.1) cuts a sight line; -0.5 sees the player both
    // ways within the check length.
    EXPECT_EQ(Orbit().targetCamOffset.z, -0.5f);
    EXPECT_THAT(CameraAt(), Vector3Near({0, 1.7f, -0.5f}, 1e-3f));
}

// The crosshair waits for the camera: after 2 frames the smoothed offset is still on its way and
// nothing is shown, after 200 more it has arrived.
TEST_F(OrbitTest, AimingMovesOverTheShoulderAndShowsTheCrosshairOnceThere) {
    LoadWith(Json::array());
    ThirdPersonView();
    auto crosshair = std::make_shared<Texture>();
    crosshair->width = 32;
    crosshair->height = 32;
    Orbit().crosshair = crosshair;
    Constants::IS_AIMING = true;
    Frames(2);
    EXPECT_FALSE(Orbit().ShowsCrosshair());
    Frames(200);
    EXPECT_TRUE(Orbit().ShowsCrosshair());
    EXPECT_THAT(Orbit().smoothCamOffset, Vector3Near({0.8f, 0, -1}, 1e-3f));
    const auto& items = ImmediateGui::Of(engine).lastPass();
    // Something must really have been drawn in the last pass, beyond ShowsCrosshair saying so.
    ASSERT_FALSE(items.empty());

    // The first-person camera switched back on ends the aiming.
    Object("Avatar/Main Camera").GetComponent<Camera>()->SetEnabled(true);
    Frames(1);
    EXPECT_FALSE(Constants::IS_AIMING);
}

// Pausing stops the orbit but not the check that ends aiming, so both are tested in one paused
// stretch.
TEST_F(OrbitTest, PausedTheCameraHoldsStillYetAHiddenHudEndsTheAiming) {
    LoadWith(Json::array({Obj("Hud")}));
    auto* manager = engine.scene().CreateObject("Manager")->AddComponent<GameManager>();
    manager->hud = engine.scene().Find("Hud");
    Orbit().gManager = manager;
    ThirdPersonView();
    // The camera must have come to rest before the pause; otherwise leftover gliding could not be
    // told from orbiting.
    Frames(200);
    const Vector3 settled = CameraAt();
    manager->paused = true;
    // The camera is a descendant of the avatar, so a jump of 5 units carries it along by exactly
    // 5. An active orbit would smooth its way there instead.
    Object("Avatar").transform().SetPosition({5, 0, 0});
    Constants::IS_AIMING = true;
    Frames(1);
    EXPECT_TRUE(Constants::IS_AIMING);                                        // the HUD shows
    EXPECT_THAT(CameraAt(), Vector3Near(settled + Vector3{5, 0, 0}, 1e-4f));  // carried, not orbiting
    // Still paused; the hidden HUD alone ends the aiming.
    manager->hud->SetActive(false);
    Frames(1);
    EXPECT_FALSE(Constants::IS_AIMING);
}

}  // namespace
}  // namespace grell
