// The shared test support: the matchers tell near from far, the recorder keeps events in order.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/base/math.h"
#include "support/matchers.h"
#include "support/recorder.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using ::testing::Not;
using testing::SameRotation;
using testing::Vector2Near;
using testing::Vector3Near;

TEST(TestSupportTest, MatchersTellNearFromFar) {
    EXPECT_THAT(Vector3(1, 2, 3), Vector3Near(Vector3(1, 2, 3.00005f)));
    EXPECT_THAT(Vector3(1, 2, 3), Not(Vector3Near(Vector3(1, 2, 3.01f))));
    EXPECT_THAT(Vector3(1, 2, 3), Vector3Near(Vector3(1, 2, 3.01f), 0.02f));
    EXPECT_THAT(Vector2(4, 5), Not(Vector2Near(Vector2(4.1f, 5))));
    const Quaternion q = Quat::Euler(10, 80, 30);
    EXPECT_THAT(q, SameRotation(-q));  // q and -q turn alike
    EXPECT_THAT(q, Not(SameRotation(Quat::Euler(10, 81, 30))));
    EXPECT_EQ(::testing::DescribeMatcher<Vector3>(Vector3Near(Vector3(1, 2, 3), 0.5f)), "is within 0.5 of (1, 2, 3)");
}

TEST(TestSupportTest, TheRecorderKeepsEventsInOrderAndOutlivesItsEvents) {
    Event<int, std::string> hit;
    Event<> finished;
    {
        testing::Recorder recorder;
        recorder.Listen(hit, "hit");
        recorder.Listen(finished, "finished");
        recorder.Note("A.Awake");
        hit.Raise(3, "head");
        finished.Raise();
        EXPECT_EQ(recorder.Count("finished"), 1u);
        EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"A.Awake", "hit(3, head)", "finished"}));
        EXPECT_TRUE(recorder.entries().empty());
    }
    hit.Raise(1, "arm");  // the recorder is gone; its listener writes to entries no one reads
}

TEST(TestSupportTest, SceneDataHasTheShapeScenesUse) {
    // Scene data keeps its keys in order.
    EXPECT_EQ(testing::ObjectWith("A", "Mover", {{"speed", 2}}, Json::array(), false).dump(),
              R"({"name":"A","components":[{"class":"Mover","fields":{"speed":2}}],"children":[],"active":false})");
    EXPECT_EQ(testing::Inactive(testing::Obj("B"))["active"], false);
}

}  // namespace
}  // namespace grell
