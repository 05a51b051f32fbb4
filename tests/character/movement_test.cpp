// The local player's movement: the joystick through the real input path, the motor input it
// gives, ladders, the teleport cooldown and a walk through a small level.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "character/character_names.h"
#include "character/joystick.h"
#include "character/movement_input.h"
#include "data/constants.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/character_motor.h"
#include "platform/services/input.h"
#include "platform/services/platform_services.h"
#include "platform/ui/ui.h"
#include "support/matchers.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;
using testing::Vector3Near;

// Fifty frames make one second, which is how the frame counts below turn into times: 100 frames
// are 2 s.
constexpr float kFrame = 0.02f;

// The HUD joystick: a 200 x 200 background that MakeMeScaleable puts at x 20..220, y 20..220
// (centre 120, 120), with a 60 x 60 knob.
Json Joystick() {
    Json knob = Obj("Knob", Json::array({Comp("UiRect", {{"sizeDelta", {60, 60}}}), Comp("UiImage")}));
    Json stick = Obj(
        std::string(CharacterNames::kLeftThumbstick),
        Json::array({Comp("UiRect", {{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"sizeDelta", {200, 200}}}),
                     Comp("UiImage"), Comp("JoystickZui")}),
        Json::array({knob}));
    return Obj("Hud", Json::array({Comp("UiCanvas", {{"size", {800, 600}}})}), Json::array({stick}));
}

// The size goes into the collider and not into a scale, and the position is the box's centre: a
// box 1 high centred at y -0.5 has its top at y 0. Components in extra are added after the
// collider.
Json Box(const std::string& name, Vector3 centre, Vector3 size, bool trigger = false, Json extra = Json::array()) {
    Json components = Json::array({Comp("BoxCollider", {{"size", {size.x, size.y, size.z}}, {"isTrigger", trigger}})});
    for (auto& c : extra) components.push_back(c);
    Json box = Obj(name, components);
    box["position"] = Json::array({centre.x, centre.y, centre.z});
    return box;
}

// The yaw is in degrees about the vertical axis. At 0 the stick's axes and the world's agree, at
// 90 stick forward is the world's +x.
Json Player(Vector3 at, float yaw = 0) {
    Json player = Obj(
        "Player", Json::array({Comp("CharacterController"), Comp("CharacterMotor"), Comp("MobileFPSInputController")}));
    player["tag"] = "Player";
    player["position"] = Json::array({at.x, at.y, at.z});
    player["rotation"] = Json::array({0, yaw, 0});
    return player;
}

// Puts one engine with platform services behind each test. Constants is static state that outlives
// a test, so it is reset on the way in and again on the way out; the single-player flag is set
// after the first reset, which would otherwise undo it.
class MovementTest : public ::testing::Test {
protected:
    MovementTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        InstallPlatformServices(engine);
    }
    ~MovementTest() override { Constants::Reset(); }

    // Every level gets the joystick appended, so tests pass only their own objects. Touches may be
    // fed once this returns, because the layout frame has run by then.
    void Load(Json objects) {
        objects.push_back(Joystick());
        engine.LoadSceneFromData(Json{{"name", "Level"}, {"objects", objects}}, 1);
        Frames(1);  // first frames: the joystick lays itself out
    }
    void Frames(int n) { engine.StepFrames(n, kFrame); }
    // The result of Find is dereferenced unchecked, so the path has to name an object of the
    // loaded level. Motor, Input and Knob build on this and also need the component to be there.
    GameObject& Object(std::string_view path) { return *engine.scene().Find(path); }
    CharacterMotor& Motor() { return *Object("Player").GetComponent<CharacterMotor>(); }
    MobileFPSInputController& Input() { return *Object("Player").GetComponent<MobileFPSInputController>(); }
    UiRect& Knob() { return *Object("Hud/Left Thumbstick/Knob").GetComponent<UiRect>(); }

    Engine engine;
    // Taken from the engine, so it has to stay declared below it: members are initialised in the
    // order of their declaration.
    InputService& input = InputService::Of(engine);
};

TEST_F(MovementTest, TheJoystickSteersTheMotorFromPressToRelease) {
    // Turned a quarter to the right: stick right is the world's -z, stick left the world's +z.
    Load(Json::array({Player({0, 1, 0}, 90)}));
    UiRect& back = *Object("Hud/Left Thumbstick").GetComponent<UiRect>();
    // The pivot is the rectangle's bottom-right corner, so the anchored position is that corner
    // (220, 20) and not the centre (120, 120).
    EXPECT_EQ(back.pivot(), (Vector2{1, 0}));
    EXPECT_EQ(back.anchoredPosition(), (Vector2{220, 20}));

    struct Case {
        const char* what;
        Vector2 screen;
        Vector3 stick;
        Vector3 motor;  // world space
    };
    // The first case in numbers: x 70 is 50 left of the centre, and 50 of a radius of 100 gives a
    // stick of -0.5. The motor gets the squared length, 0.25, turned by the yaw of 90 onto +z. The
    // corner (1, 1) is longer than 1 and is cut to 0.707 on each axis; x 520 is four radii out and
    // gives 1.
    const Case cases[] = {
        {"press half way left", {70, 120}, {-0.5f, 0, 0}, {0, 0, 0.25f}},
        {"centre", {120, 120}, {0, 0, 0}, {0, 0, 0}},
        {"top-right corner", {220, 220}, {0.70710677f, 0, 0.70710677f}, {0.70710677f, 0, -0.70710677f}},
        {"beyond the radius", {520, 120}, {1, 0, 0}, {0, 0, -1}},
        {"full forward", {120, 220}, {0, 0, 1}, {1, 0, 0}},
    };
    // Only the first case presses. The later ones move the same finger 0, so the stick is never
    // let go between them.
    bool down = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!down)
            input.FeedTouchDown(0, c.screen);
        else
            input.FeedTouchMove(0, c.screen);
        down = true;
        // Two frames let the stick's value reach the motor whichever of the two components is
        // updated first within a frame.
        Frames(2);
        EXPECT_THAT(JoystickZui::GetJoystickPositions(), Vector3Near(c.stick, 1e-4f));
        EXPECT_THAT(Motor().inputMoveDirection, Vector3Near(c.motor, 1e-4f));
        // The knob travels a third of the 200 wide background, about 66.7 units at full
        // deflection; half way left puts it at -33.3.
        EXPECT_NEAR(Knob().anchoredPosition().x, c.stick.x * 200 / 3, 1e-3f);
        EXPECT_NEAR(Knob().anchoredPosition().y, c.stick.z * 200 / 3, 1e-3f);
    }
    input.FeedTouchUp(0);
    Frames(2);
    // Compared exactly, not nearly: letting go has to write a true zero, with no remainder that
    // would let the player creep.
    EXPECT_EQ(JoystickZui::GetJoystickPositions(), Vec3::Zero);
    EXPECT_EQ(Motor().inputMoveDirection, Vec3::Zero);
    EXPECT_EQ(Knob().anchoredPosition(), (Vector2{0, 0}));
}

// On a keyboard, W A S D and the arrow keys steer the stick as a finger at its edge would; a finger
// on the stick keeps it, and letting go of the keys lets go of the stick.
TEST_F(MovementTest, KeysSteerTheStickWhileNoFingerHoldsIt) {
    Load(Json::array({Player({0, 1, 0})}));
    struct Case {
        std::vector<std::string> keys;
        Vector3 stick;
    };
    // Two keys add up before the length is limited: "w" and "d" give (1, 1), cut to 0.707 each,
    // while "w" and "s" cancel to zero although both are held.
    const Case cases[] = {
        {{"w"}, {0, 0, 1}},
        {{"s"}, {0, 0, -1}},
        {{"a"}, {-1, 0, 0}},
        {{"right"}, {1, 0, 0}},
        {{"w", "d"}, {0.70710677f, 0, 0.70710677f}},
        {{"w", "s"}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front() + (c.keys.size() > 1 ? " + " + c.keys.back() : ""));
        // All keys of a case go down before the first frame, so the stick sees them together.
        for (const std::string& key : c.keys) input.FeedKey(key, true);
        Frames(2);
        EXPECT_THAT(JoystickZui::GetJoystickPositions(), Vector3Near(c.stick, 1e-4f));
        // Multiplying by the length gives the squared-length rule of the motor input. With yaw 0
        // no turn is needed, so the stick's own axes serve as the expected world axes.
        EXPECT_THAT(Motor().inputMoveDirection, Vector3Near(c.stick * Vec3::Magnitude(c.stick), 1e-4f));
        EXPECT_NEAR(Knob().anchoredPosition().y, c.stick.z * 200 / 3, 1e-3f);
        // The keys must come up before the next case, or they would add to its direction.
        for (const std::string& key : c.keys) input.FeedKey(key, false);
        Frames(2);
        EXPECT_EQ(JoystickZui::GetJoystickPositions(), Vec3::Zero) << "letting go of the keys lets go";
        EXPECT_EQ(Knob().anchoredPosition(), (Vector2{0, 0}));
    }

    // A finger half way left holds the stick against a key pressed meanwhile.
    input.FeedTouchDown(0, {70, 120});
    Frames(2);
    input.FeedKey("w", true);
    Frames(2);
    EXPECT_THAT(JoystickZui::GetJoystickPositions(), Vector3Near({-0.5f, 0, 0}, 1e-4f));
    // The key has stayed down all along, so it takes over with no new key event: the stick follows
    // which keys are held, not the moment they were pressed.
    input.FeedTouchUp(0);
    Frames(2);
    EXPECT_THAT(JoystickZui::GetJoystickPositions(), Vector3Near({0, 0, 1}, 1e-4f)) << "then the key has it";
    input.FeedKey("w", false);
    Frames(2);
    EXPECT_EQ(JoystickZui::GetJoystickPositions(), Vec3::Zero);
}

TEST_F(MovementTest, MotorInputKeepsTheDirectionWithTheLengthSquared) {
    struct Case {
        Vector3 stick, motor;
    };
    // The motor's length is the square of the stick's, limited to 1. A stick of (0.3, 0.4) has
    // length 0.5, so each part is halved to (0.15, 0.2) and the length becomes 0.25. A stick of
    // length 2 gives 1 and not 4, and zero stays zero without a division going wrong.
    const Case cases[] = {{{0.5f, 0, 0}, {0.25f, 0, 0}},
                          {{0, 0, 1}, {0, 0, 1}},
                          {{0, 0, -2}, {0, 0, -1}},
                          {{0.3f, 0, 0.4f}, {0.15f, 0, 0.2f}},
                          {{0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases)
        EXPECT_THAT(MobileFPSInputController::MoveDirection(c.stick), Vector3Near(c.motor, 1e-5f));
}

// One touch, held to the end, has to carry the player over flat ground, up the ladder, off its top
// and against the wall. The block's face is at z 5 and its top at y 3; the ladder volume fills z 4
// to 5 up to y 4, so it reaches above the floor the player steps onto.
TEST_F(MovementTest, APlayerWalkedByTouchClimbsALadderAndStopsAtAWall) {
    // Ground at y 0; a block 3 high from z 5 on is the upper floor, with a wall on it at z 11. The
    // ladder volume stands in front of the block's face.
    Load(Json::array({Box("Ground", {0, -0.5f, 0}, {40, 1, 40}), Box("Block", {0, 1.5f, 8.5f}, {6, 3, 7}),
                      Box("Wall", {0, 4.5f, 11.5f}, {6, 3, 1}),
                      Box("LadderVolume", {0, 2, 4.5f}, {2, 4, 1}, true, Json::array({Comp("Ladder")})),
                      Player({0, 1.1f, 0})}));
    GameObject& player = Object("Player");
    input.FeedTouchDown(0, {120, 220});  // full forward

    bool climbed = false;
    // Starts at a value that fails the check below, so a ladder that was never sampled cannot pass
    // for one with gravity 0.
    float gravityOnLadder = -1;
    // 400 frames are 8 s, which has to cover the walk, the climb and the stop at the wall.
    // Stepping singly catches the ladder flag while it is set.
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        if (Input().inLadder) {
            climbed = true;
            gravityOnLadder = Motor().movement.gravity;
        }
    }
    EXPECT_TRUE(climbed);
    EXPECT_EQ(gravityOnLadder, 0);
    EXPECT_FALSE(Input().inLadder);
    // Leaving the ladder writes one constant into both gravity and maxFallSpeed, so the motor's
    // earlier values are not what comes back.
    EXPECT_EQ(Motor().movement.gravity, CharacterNames::kLadderExitGravity);
    EXPECT_EQ(Motor().movement.maxFallSpeed, CharacterNames::kLadderExitGravity);

    // On the upper floor, against the wall, still pushing forward and not moving.
    const Vector3 stopped = player.transform().position();
    // The floor is at y 3 and the character's position about 1 above its feet. In z the wall's
    // face is at 11 and the character stops half a unit before it.
    EXPECT_NEAR(stopped.y, 4, 0.15f);
    EXPECT_NEAR(stopped.z, 10.5f, 0.15f);
    Frames(20);
    EXPECT_THAT(player.transform().position(), Vector3Near(stopped, 0.01f));
    EXPECT_TRUE(Motor().grounded);
}

TEST_F(MovementTest, CharactersNotSteeredHereCrossALadderWithTheirGravity) {
    // Starts in the middle of the ladder volume, which reaches from z 3.5 to 5.5, so it overlaps
    // the ladder without having to walk.
    Json bot = Player({0, 1.1f, 4.5f});
    bot["name"] = "Bot";
    Load(Json::array({Box("Ground", {0, -0.5f, 0}, {40, 1, 40}),
                      Box("LadderVolume", {0, 2, 4.5f}, {2, 4, 2}, true, Json::array({Comp("Ladder")})), bot}));
    GameObject& copy = Object("Bot");
    // The hub switches a bot's movement input off.
    copy.GetComponent<MobileFPSInputController>()->SetEnabled(false);
    auto& motor = *copy.GetComponent<CharacterMotor>();
    // A value the ladder would not write itself: being taken onto it would give 0 and leaving it
    // the exit constant, so 12 shows that neither happened.
    motor.movement.gravity = 12;
    Frames(10);
    EXPECT_EQ(motor.movement.gravity, 12);
    EXPECT_FALSE(copy.GetComponent<MobileFPSInputController>()->inLadder);
}

// The second write at 2 s must not restart the wait. Counted from the first write the teleport is
// closed at 4.8 s and open at 5.1 s; counted from the second it would stay closed until 7 s.
TEST_F(MovementTest, TheTeleportCooldownEndsFiveSecondsAfterTheFirstWrite) {
    Load(Json::array({Player({0, 1, 0})}));
    MobileFPSInputController& mover = Input();
    mover.SetCanUseTeleport(false);
    Frames(100);  // 2 s
    mover.SetCanUseTeleport(false);
    Frames(140);  // 4.8 s
    EXPECT_FALSE(mover.CanUseTeleport());
    Frames(15);  // 5.1 s: the first call is due
    EXPECT_TRUE(mover.CanUseTeleport());
}

TEST_F(MovementTest, MouseLookTurnsWithTheStickAndNeverPitches) {
    Json looker = Obj("Looker", Json::array({Comp("MobileMouseLook", {{"sensitivityX", 10}})}));
    Load(Json::array({looker}));
    GameObject& object = Object("Looker");
    input.FeedTouchDown(0, {220, 220});  // (0.707, 0, 0.707)
    // The turn is measured over one further frame, after the touch has surely arrived, because the
    // first frames need not all have turned the object.
    Frames(2);
    const float yaw = object.transform().localEulerAngles().y;
    EXPECT_GT(yaw, 0);
    Frames(1);
    // The turn is the stick's x times sensitivityX for each frame: 0.707 times 10 gives 7.07
    // degrees. The frame's length of 0.02 s does not enter into it.
    EXPECT_NEAR(object.transform().localEulerAngles().y - yaw, 7.0710678f, 1e-3f);
    EXPECT_NEAR(object.transform().localEulerAngles().x, 0, 1e-4f);
    EXPECT_EQ(object.GetComponent<MobileMouseLook>()->rotationY, 0);
}

}  // namespace
}  // namespace grell
