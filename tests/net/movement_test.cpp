// Movement replication: the owner's thresholds and first frame, the switched-off copy, single player.
#include <gtest/gtest.h>

#include <limits>

#include "data/constants.h"
#include "net/message_set.h"
#include "net/movement_update.h"
#include "net_machines.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"

namespace grell::nettest {
namespace {

// Counts the poses that reach its machine.
class MoveCounter : public Component {
    GRELL_COMPONENT(MoveCounter)
public:
    int received = 0;
    void Take(const Vector3&, const Quaternion&) { ++received; }
};
GRELL_REGISTER(MoveCounter, Component) {
    b.Method("updateMovement", &MoveCounter::Take).Remote();
}

TEST(MovementAngleTest, TheAngleReaderCountsTheZeroRotationAsAHalfTurn) {
    const Quaternion q = Quat::AngleAxis(30, Vec3::Up);
    EXPECT_FLOAT_EQ(MovementUpdate::AngleBetween(q, Quaternion(0, 0, 0, 0)), 180.0f);
    EXPECT_FLOAT_EQ(MovementUpdate::AngleBetween(q, -q), 0.0f);
    EXPECT_NEAR(MovementUpdate::AngleBetween(q, q * Quat::AngleAxis(1.5f, Vec3::Up)), 1.5f, 1e-3f);
}

class MovementTest : public NetMachines {
protected:
    void SetUp() override {
        Host();
        client = &Join("C1");
        for (Engine* e : {host, client})
            e->resources().Add("Net/Counted", std::make_shared<Template>(Json::parse(R"({"name": "Counted",
                "components": [{"class": "NetworkView"}, {"class": "MovementUpdate"}, {"class": "MoveCounter"}]})")));
    }
    GameObject* Spawn(const Vector3& at) {
        Engine::Scope s(*host);
        GameObject* avatar = NetOf(*host).Instantiate("Net/Counted", at, Quat::Identity(), 1);
        host->Step(0.02f);  // the first frame
        Pump();
        return avatar;
    }
    GameObject* CopyOf(GameObject* avatar) {
        return &NetOf(*client).FindView(avatar->GetComponent<NetworkView>()->viewID())->gameObject();
    }
    int Received(GameObject* copy) { return copy->GetComponent<MoveCounter>()->received; }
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
        const int before = Received(copy);
        avatar->transform().SetPosition(avatar->transform().position() + Vector3{step.move, 0, 0});
        avatar->transform().SetRotation(avatar->transform().rotation() * Quat::AngleAxis(step.turn, Vec3::Up));
        host->Step(0.02f);
        Pump();
        EXPECT_EQ(Received(copy) - before, step.sent) << step.move << " " << step.turn;
    }
    EXPECT_FALSE(copy->GetComponent<MovementUpdate>()->enabled());
    EXPECT_NEAR(copy->transform().position().x, avatar->transform().position().x, 1e-5f);
    // The copy moved many times and never sent anything back.
    EXPECT_EQ(Received(avatar), 0);
}

TEST_F(MovementTest, APoseThatIsNotFiniteOrHasNoRotationIsDroppedAndTheCopyKeepsItsPlace) {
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
    const std::vector<Case> bad = {{{nan, 0, 0}, Quat::Identity(), false},
                                   {{0, inf, 0}, Quat::Identity(), false},
                                   {{1, 2, 3}, Quaternion(nan, 0, 0, 0), false},
                                   {{1, 2, 3}, Quaternion(0, 0, 0, 0), true},
                                   {{1, 2, 3}, Quaternion(3e38f, 3e38f, 0, 0), true}};
    for (const Case& c : bad) {
        log.Clear();
        {
            Engine::Scope s(*host);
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
        avatar->GetComponent<NetworkView>()->RPC(NetNames::kUpdateMovement, net::SendMode::Others,
                                                 {Vector3{4, 0, 4}, Quaternion(2, 0, 2, 0)});
    }
    Pump();
    EXPECT_EQ(copy->transform().position(), (Vector3{4, 0, 4}));
    EXPECT_NEAR(Quat::Dot(copy->transform().rotation(), copy->transform().rotation()), 1.0f, 1e-5f);
    EXPECT_NEAR(MovementUpdate::AngleBetween(copy->transform().rotation(), Quat::AngleAxis(90, Vec3::Up)), 0.0f, 1e-2f);
}

TEST(MovementSinglePlayerTest, NothingIsSent) {
    LogRecorder log;
    Engine engine;
    Engine::Scope s(engine);
    Constants::IS_SINGLE_PLAYER = true;
    engine.LoadSceneFromData(Json::parse(R"({"name": "solo", "objects": [{"name": "Me", "components": [
        {"class": "NetworkView"}, {"class": "MovementUpdate"}]}]})"),
                             1);
    GameObject* me = engine.scene().Find("Me");
    for (int i = 0; i < 5; ++i) {
        me->transform().SetPosition({static_cast<float>(i), 0, 0});
        engine.Step(0.02f);
    }
    EXPECT_EQ(me->GetComponent<MovementUpdate>()->lastPosition.x, 4.0f);
    EXPECT_FALSE(log.Contains("updateMovement"));
}

}  // namespace
}  // namespace grell::nettest
