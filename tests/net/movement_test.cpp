// Movement replication: the owner's thresholds and first frame, the switched-off copy, the movement
// channel's lost and late poses, single player.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "data/constants.h"
#include "net/message_set.h"
#include "net/movement_update.h"
#include "net_machines.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"

namespace grell::nettest {
namespace {

// The dot product of any rotation with the zero quaternion is 0, and twice the arc cosine of 0 is
// 180 degrees. A quaternion and its negative are the same rotation, so they must read as 0. The
// small turn gets a tolerance because near a dot product of 1 the angle is sensitive to rounding.
TEST(MovementAngleTest, TheAngleReaderCountsTheZeroRotationAsAHalfTurn) {
    const Quaternion q = Quat::AngleAxis(30, Vec3::Up);
    EXPECT_FLOAT_EQ(MovementUpdate::AngleBetween(q, Quaternion(0, 0, 0, 0)), 180.0f);
    EXPECT_FLOAT_EQ(MovementUpdate::AngleBetween(q, -q), 0.0f);
    EXPECT_NEAR(MovementUpdate::AngleBetween(q, q * Quat::AngleAxis(1.5f, Vec3::Up)), 1.5f, 1e-3f);
}

// A host and one client share a template that has nothing but a view and a MovementUpdate, so the
// states a copy counts are poses alone. Tests move the owner's object, step the owner's engine and
// pump, then read the copy.
class MovementTest : public NetMachines {
protected:
    void SetUp() override {
        Host();
        client = &Join("C1");
        // Each machine builds its own instance from its own resources, so both need the template.
        for (Engine* e : {host, client})
            e->resources().Add("Net/Counted", std::make_shared<Template>(Json::parse(R"({"name": "Counted",
                "components": [{"class": "NetworkView"}, {"class": "MovementUpdate"}]})")));
    }
    // Returns the owner's object with its start and first-frame messages already delivered. Tests
    // that count from here on are not disturbed by them. The host owns the object unless another
    // engine is given.
    GameObject* Spawn(const Vector3& at, Engine* owner = nullptr) {
        if (!owner) owner = host;
        Engine::Scope s(*owner);
        GameObject* avatar = NetOf(*owner).Instantiate("Net/Counted", at, Quat::Identity(), 1);
        owner->Step(0.02f);  // the first frame
        Pump();
        return avatar;
    }
    // Looks on the client by default. When the client is the owner, another engine must be passed
    // to get a copy and not the original.
    GameObject* CopyOf(GameObject* avatar, Engine* on = nullptr) {
        return &NetOf(on ? *on : *client).FindView(avatar->GetComponent<NetworkView>()->viewID())->gameObject();
    }
    // The poses its machine took.
    int Received(GameObject* copy) { return static_cast<int>(copy->GetComponent<NetworkView>()->statesTaken()); }
    Engine* client = nullptr;
};

TEST_F(MovementTest, TheFirstFrameSendsForTheRotationAndForAPlaceAwayFromTheOrigin) {
    // The start sends the pose once; the first frame adds one message (rotation) or two.
    EXPECT_EQ(Received(CopyOf(Spawn({0, 0, 0}))), 2);
    EXPECT_EQ(Received(CopyOf(Spawn({3, 0, 0}))), 3);
}

TEST_F(MovementTest, TheOwnerSendsOnEnoughChangeAndTheCopySnapsAndNeverSends) {
    GameObject* avatar = Spawn({0, 0, 0});
    GameObject* copy = CopyOf(avatar);
    struct Step {
        float move;
        float turn;
        int sent;
    };
    // Changes accumulate from the pose last sent.
    const std::vector<Step> steps = {{0.09f, 0.9f, 0}, {0.02f, 0.2f, 2}, {0.5f, 5.0f, 2},
                                     {0.5f, 0.0f, 1},  {0.0f, 0.0f, 0},  {0.0f, 1.2f, 1}};
    for (const Step& step : steps) {
        // Counting from here gives the messages of this step alone.
        const int before = Received(copy);
        avatar->transform().SetPosition(avatar->transform().position() + Vector3{step.move, 0, 0});
        avatar->transform().SetRotation(avatar->transform().rotation() * Quat::AngleAxis(step.turn, Vec3::Up));
        host->Step(0.02f);
        Pump();
        EXPECT_EQ(Received(copy) - before, step.sent) << step.move << " " << step.turn;
    }
    // The copy's component is switched off, so moving the copy does not make it send.
    EXPECT_FALSE(copy->GetComponent<MovementUpdate>()->enabled());
    EXPECT_NEAR(copy->transform().position().x, avatar->transform().position().x, 1e-5f);
    // The copy moved many times and never sent anything back.
    EXPECT_EQ(Received(avatar), 0);
}

TEST_F(MovementTest, APoseThatIsNotFiniteOrHasNoRotationIsDroppedAndTheCopyKeepsItsPlace) {
    // Away from the origin, so a copy reset to zero would not pass for one that kept its place.
    GameObject* avatar = Spawn({2, 0, 3});
    GameObject* copy = CopyOf(avatar);
    const Vector3 kept = copy->transform().position();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        Vector3 position;
        Quaternion rotation;
        bool finite;  // a float that is not finite never gets past the message codec
    };
    // The last rotation has finite parts, but 3e38 squared overflows a float, so its length is
    // infinite and it cannot be scaled to a unit rotation. Like the zero rotation, it passes the
    // codec and must be stopped by the component.
    const std::vector<Case> bad = {{{nan, 0, 0}, Quat::Identity(), false},
                                   {{0, inf, 0}, Quat::Identity(), false},
                                   {{1, 2, 3}, Quaternion(nan, 0, 0, 0), false},
                                   {{1, 2, 3}, Quaternion(0, 0, 0, 0), true},
                                   {{1, 2, 3}, Quaternion(3e38f, 3e38f, 0, 0), true}};
    for (const Case& c : bad) {
        // Each case must produce its own log line and not pass on one left by the case before.
        log.Clear();
        {
            Engine::Scope s(*host);
            // Sent by hand, since the owner's own update would send the pose of its transform and
            // not these values.
            avatar->GetComponent<NetworkView>()->RPC(NetNames::kUpdateMovement, net::SendMode::Others,
                                                     {c.position, c.rotation});
        }
        Pump();
        EXPECT_EQ(copy->transform().position(), kept);
        if (c.finite) {
            EXPECT_TRUE(log.Contains("no pose was dropped", LogType::Error));
        } else {
            EXPECT_TRUE(log.Contains("dropped (number that is not finite)"));
            // The component's own check stands behind the codec.
            log.Clear();
            Engine::Scope s(*client);
            copy->GetComponent<MovementUpdate>()->updateMovement(c.position, c.rotation);
            EXPECT_EQ(copy->transform().position(), kept);
            EXPECT_TRUE(log.Contains("no pose was dropped", LogType::Error));
        }
    }
    // A rotation of another length stands for its unit rotation.
    {
        Engine::Scope s(*host);
        // The length is the square root of 8, so the unit rotation is about (0.707, 0, 0.707, 0),
        // with the scalar part first. That is a 90 degree turn about the up axis.
        avatar->GetComponent<NetworkView>()->RPC(NetNames::kUpdateMovement, net::SendMode::Others,
                                                 {Vector3{4, 0, 4}, Quaternion(2, 0, 2, 0)});
    }
    Pump();
    EXPECT_EQ(copy->transform().position(), (Vector3{4, 0, 4}));
    EXPECT_NEAR(Quat::Dot(copy->transform().rotation(), copy->transform().rotation()), 1.0f, 1e-5f);
    EXPECT_NEAR(MovementUpdate::AngleBetween(copy->transform().rotation(), Quat::AngleAxis(90, Vec3::Up)), 0.0f, 1e-2f);
}

TEST_F(MovementTest, APoseIsOneSmallStateOnTheMovementChannel) {
    GameObject* avatar = Spawn({0, 0, 0});
    loop->HoldUnreliable(true);
    // Taken by value, so it keeps the old totals while the network goes on counting.
    const Network::SentTally before = NetOf(*host).sent();
    // Only the position changes, so the frame sends one message and not two.
    avatar->transform().SetPosition({1, 0, 0});
    host->Step(0.02f);
    // One pose of 26 bytes, to the one joiner, on the movement channel and on no other.
    const Network::SentTally& after = NetOf(*host).sent();
    EXPECT_EQ(after.movementMessages - before.movementMessages, 1u);
    EXPECT_EQ(after.movementBytes - before.movementBytes, 26u);
    EXPECT_EQ(after.reliableMessages, before.reliableMessages);
    EXPECT_EQ(loop->heldUnreliable(), 1u);
    // The pose is still held, so pumping must leave the copy at the origin. This shows that it did
    // not travel by another way.
    Pump();
    EXPECT_EQ(CopyOf(avatar)->transform().position(), (Vector3{0, 0, 0}));
    loop->ReleaseUnreliable(false);
    Pump();
    EXPECT_EQ(CopyOf(avatar)->transform().position(), (Vector3{1, 0, 0}));
}

// Poses lost, late, or late and out of order, on the way to the host and from it to the others:
// every machine ends at the newest pose and never goes back to an older one.
TEST_F(MovementTest, ALostOrLatePoseNeverMovesACopyBack) {
    Engine& other = Join("C2");
    // The third machine needs the template before the first spawn reaches it.
    other.resources().Add("Net/Counted", client->resources().Load<Template>("Net/Counted"));
    struct Case {
        const char* what;
        bool release;
        bool newestFirst;
    };
    const std::vector<Case> cases = {
        {"late, newest first", true, true}, {"late, in order", true, false}, {"lost", false, false}};
    // With the host as owner the poses go straight to both clients. With C1 as owner they reach C2
    // through the host, so the order has to hold over both legs.
    for (Engine* owner : {host, client}) {
        GameObject* avatar = Spawn({0, 0, 0}, owner);
        std::vector<GameObject*> copies;
        for (Engine* e : {host, client, &other})
            if (e != owner) copies.push_back(CopyOf(avatar, e));
        // Each owner spawns a new avatar at the origin, but x runs on through the cases, so a
        // place is never used twice for the same avatar.
        float x = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const Vector3 before = avatar->transform().position();
            loop->HoldUnreliable(true);
            // Each frame moves one unit, well over the limit, so each sends a pose. In the first
            // case these are x = 1 to 4, and the pose after the case is 5.
            for (int i = 0; i < 4; ++i) {
                x += 1;
                avatar->transform().SetPosition({x, 0, 0});
                owner->Step(0.02f);
            }
            // The hold ends before the release, so poses sent on by the host afterwards are not
            // held in their turn.
            loop->HoldUnreliable(false);
            if (c.release) {
                loop->ReleaseUnreliable(c.newestFirst);
                // Hand over one message at a time, so that a late one lands after a newer one.
                for (int i = 0; i < 12; ++i) Pump(1);
            } else {
                loop->LoseUnreliable();
                Pump();
            }
            // After a release the copies stand at the newest pose. After a loss they stay where
            // they were: in the third case 11 to 14 are lost, so the copies remain at 10 until 15
            // arrives.
            for (GameObject* copy : copies)
                EXPECT_EQ(copy->transform().position(), c.release ? avatar->transform().position() : before);
            // The next pose gets through whatever was lost.
            x += 1;
            avatar->transform().SetPosition({x, 0, 0});
            owner->Step(0.02f);
            Pump();
            for (GameObject* copy : copies) EXPECT_EQ(copy->transform().position(), (Vector3{x, 0, 0}));
        }
    }
}

// The number that orders a view's states, across its wrap.
TEST(MovementSequenceTest, ANewerStateIsOneAheadWithinHalfTheRange) {
    struct Case {
        std::uint16_t sequence;
        std::uint16_t last;
        bool newer;
    };
    // The difference is taken modulo 65536. From 65535 to 0 it is 1, so 0 is newer, while from 0
    // to 65535 it is 65535, so that state is old. A lead of 32767 still counts as newer, and
    // exactly half the range, 32768, does not.
    for (const Case c : std::vector<Case>{{2, 1, true},
                                          {1, 2, false},
                                          {5, 5, false},
                                          {0, 65535, true},
                                          {65535, 0, false},
                                          {32767, 0, true},
                                          {32768, 0, false}})
        EXPECT_EQ(net::NewerState(c.sequence, c.last), c.newer) << c.sequence << " after " << c.last;
}

TEST(MovementSinglePlayerTest, NothingIsSent) {
    // Made before the engine, so it also records what the engine logs while starting and loading.
    LogRecorder log;
    Engine engine;
    Engine::Scope s(engine);
    // Set before the scene loads, so the components start with the flag in place.
    Constants::IS_SINGLE_PLAYER = true;
    engine.LoadSceneFromData(Json::parse(R"({"name": "solo", "objects": [{"name": "Me", "components": [
        {"class": "NetworkView"}, {"class": "MovementUpdate"}]}]})"),
                             1);
    GameObject* me = engine.scene().Find("Me");
    for (int i = 0; i < 5; ++i) {
        me->transform().SetPosition({static_cast<float>(i), 0, 0});
        engine.Step(0.02f);
    }
    // The last sent position still follows the object to x = 4, so the update did run and merely
    // sent nothing.
    EXPECT_EQ(me->GetComponent<MovementUpdate>()->lastPosition.x, 4.0f);
    EXPECT_FALSE(log.Contains("updateMovement"));
}

}  // namespace
}  // namespace grell::nettest
