// Tween queues and tween controllers: order and timing of what they play and raise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "support/scene_data.h"
#include "toolkit/orv_tween.h"
#include "toolkit/orv_tween_queue.h"
#include "toolkit/tween_controller.h"

namespace grell {
namespace {

using testing::Build;
using testing::ObjectWith;

constexpr float kFrame = 0.25f;

// Journals what a queue raises and when each watched tween starts a run, with the game time.
class SequencingTest : public ::testing::Test {
protected:
    std::string At() { return "@" + FloatToString(engine.clock().time()); }
    void Note(const std::string& what) { journal.push_back(what + At()); }

    void Listen(OrvTweenQueue& queue) {
        queue.onQueueStarted().Add([this] { Note("started"); });
        queue.onQueueNextItemStarted().Add([this] { Note("item"); });
        queue.onQueueNextItemFinished().Add([this] { Note("done"); });
        queue.onQueueFinished().Add([this] { Note("finished"); });
    }
    void Watch(OrvTween& tween) { watched.push_back({&tween, tween.isRunning}); }

    // Steps frame by frame, noting "play<name>" when a watched tween has started a run (its
    // run flag, cleared again here after each note).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Step(kFrame);
            for (auto& w : watched) {
                if (w.tween && w.tween->isRunning) {
                    Note("play" + w.tween->name());
                    w.tween->isRunning = false;
                }
            }
        }
    }

    struct Watched {
        Ref<OrvTween> tween;
        bool seen;
    };
    // Before the engine, so that they outlive the handlers it may still call while it goes.
    std::vector<std::string> journal;
    std::vector<Watched> watched;
    Engine engine;
};

Json Item(const std::string& name, float duration, int group = 0, float delay = 0) {
    return ObjectWith(
        name, "OrvTween",
        {{"tweens", 0}, {"transformEdit", 1}, {"timeDuration", duration}, {"QueType", group}, {"timeDelay", delay}});
}

// A queue object "Q" with three item children 1, 2, 3 of the given durations.
Json QueueOf(Json fields, float d1 = 1, float d2 = 2, float d3 = 1) {
    fields["tweens"] = Json::array({Json{{"ref", "Q/1"}}, Json{{"ref", "Q/2"}}, Json{{"ref", "Q/3"}}});
    return ObjectWith("Q", "OrvTweenQueue", fields, Json::array({Item("1", d1), Item("2", d2), Item("3", d3)}));
}

class QueueTest : public SequencingTest {
protected:
    OrvTweenQueue* Make(Json fields) {
        GameObject* root = Build(engine, QueueOf(std::move(fields)));
        auto* queue = root->GetComponent<OrvTweenQueue>();
        Listen(*queue);
        for (auto* tween : root->GetComponentsInChildren<OrvTween>()) Watch(*tween);
        return queue;
    }
};

TEST_F(QueueTest, PlaysItemsInOrderWithThePauseBeforeEach) {
    auto* queue = Make({{"delay", 0.5}});
    queue->PlayQueue();
    Frames(24);
    EXPECT_EQ(journal, (std::vector<std::string>{"started@0", "item@0", "play1@0.5", "done@1.5", "item@1.5", "play2@2",
                                                 "done@4", "item@4", "play3@4.5", "done@5.5", "finished@5.5"}));
}

TEST_F(QueueTest, LoopingQueueStartsOverWithoutItemStartedEvents) {
    auto* queue = Make({{"delay", 0.5}, {"loopQueue", true}});
    queue->PlayQueue();
    Frames(25);
    EXPECT_EQ(journal, (std::vector<std::string>{"started@0", "play1@0.5", "done@1.5", "play2@2", "done@4", "play3@4.5",
                                                 "done@5.5", "finished@5.5", "started@5.5", "play1@6"}));
}

TEST_F(QueueTest, PlayQueueRestartsFromTheFirstItem) {
    auto* queue = Make({{"delay", 0.5}});
    queue->PlayQueue();
    Frames(3);  // item 1 is playing
    journal.clear();
    queue->PlayQueue();
    Frames(6);
    EXPECT_EQ(journal, (std::vector<std::string>{"started@0.75", "item@0.75", "play1@1.25", "done@2.25", "item@2.25"}));

    // Stopped by name, the run is over; started by name, it begins afresh.
    journal.clear();
    queue->StopRoutine("PlayQueueC");
    Frames(12);
    EXPECT_TRUE(journal.empty());
    queue->StartRoutine("PlayQueueC");
    Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"started@5.25", "item@5.25", "play1@5.75"}));
}

TEST_F(QueueTest, DeactivatingTheObjectEndsTheRun) {
    auto* queue = Make({{"delay", 0.5}});
    queue->PlayQueue();
    Frames(3);
    queue->gameObject().SetActive(false);
    queue->gameObject().SetActive(true);
    journal.clear();
    Frames(30);
    EXPECT_TRUE(journal.empty());
    // An inactive queue does not start at all.
    queue->gameObject().SetActive(false);
    queue->PlayQueue();
    queue->gameObject().SetActive(true);
    Frames(4);
    EXPECT_TRUE(journal.empty());
}

TEST_F(QueueTest, PlayOnStartAndEmptyQueues) {
    GameObject* root = Build(engine, ObjectWith("E", "OrvTweenQueue", {{"playOnStart", true}}));
    auto* queue = root->GetComponent<OrvTweenQueue>();
    Listen(*queue);
    Frames(1);  // the first-frame step plays it: started and finished at once
    EXPECT_EQ(journal, (std::vector<std::string>{"started@0.25", "finished@0.25"}));

    journal.clear();
    queue->loopQueue = true;
    queue->PlayQueue();
    Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"started@0.25", "finished@0.25", "started@0.5", "finished@0.5",
                                                 "started@0.75", "finished@0.75"}));
}

TEST_F(QueueTest, MissingItemIsReportedAndSkipped) {
    LogRecorder log;
    auto* queue = Make({{"delay", 0.5}});
    queue->tweens[1] = nullptr;
    queue->PlayQueue();
    Frames(16);
    EXPECT_TRUE(log.Contains("item 1 is not set", LogType::Error));
    EXPECT_EQ(journal, (std::vector<std::string>{"started@0", "item@0", "play1@0.5", "done@1.5", "item@1.5", "item@2",
                                                 "play3@2.5", "done@3.5", "finished@3.5"}));
}

TEST_F(QueueTest, ClearingAndCallingEventsByName) {
    auto* queue = Make({});
    queue->ClearAllTweenStartingEvents();
    queue->ClearAllFinishEvents();
    EXPECT_EQ(queue->Call("OnQueue\u0422weenFinished"), CallResult::Ran);
    EXPECT_EQ(queue->Call("OnQueueItemStarted"), CallResult::Ran);
    EXPECT_EQ(queue->Call("OnQueueStartedE"), CallResult::Ran);
    EXPECT_EQ(queue->Call("OnQueueNextItemFinishedE"), CallResult::Ran);
    EXPECT_EQ(journal, (std::vector<std::string>{"started@0", "done@0"}));
}

// A panel "P" whose parts carry tweens of several groups.
class ControllerTest : public SequencingTest {
protected:
    static Json Part(const std::string& name, int group, float delay, float duration) {
        Json part = Item(name, duration, group, delay);
        part["components"].push_back(Json{{"class", "UiRect"}});
        return part;
    }
};

TEST_F(ControllerTest, PlaysTheGroupsThatExistInAscendingOrder) {
    Json queueHolder = Part("Q", 0, 0, 9);  // its queue plays instead of its tween
    queueHolder["components"].push_back(Json{{"class", "OrvTweenQueue"}, {"fields", {{"delay", 0.25}}}});
    Json noRect = Item("NoRect", 1, 0);  // no layout rectangle: not found
    Json hidden = Part("Hidden", 0, 0, 1);
    hidden["active"] = false;
    Json panel = {{"name", "P"},
                  {"components", Json::array({Json{{"class", "UiRect"}}, Json{{"class", "TweenController"}}})},
                  {"children", Json::array({Part("Late", 7, 0, 1), Part("A", 0, 0.5, 1), noRect, hidden,
                                            Part("B", 0, 0, 0.25), Part("First", -2, 0.25, 0.5), queueHolder})}};
    GameObject* root = Build(engine, panel);
    for (auto* tween : root->GetComponentsInChildren<OrvTween>(true)) Watch(*tween);
    auto* queue = root->transform().Find("Q")->gameObject().GetComponent<OrvTweenQueue>();
    queue->onQueueStarted().Add([this] { Note("queue"); });

    Frames(12);
    auto* controller = root->GetComponent<TweenController>();
    EXPECT_EQ(controller->queTypes(), (std::vector<int>{7, 0, -2}));
    EXPECT_EQ(controller->tweenObjects().size(), 5u);
    // Group -2 first (its wait: delay 0.25 + duration 0.5), then group 0 together (the largest
    // delay, 0.5 of A or 0.25 of the queue, plus the duration of the last of them, the queue
    // holder's 9), then group 7 — a group number need not match its place in the order.
    EXPECT_EQ(journal, (std::vector<std::string>{"playFirst@0.25", "queue@1", "playA@1", "playB@1"}));
    journal.clear();
    Frames(40);
    EXPECT_EQ(journal, (std::vector<std::string>{"playLate@10.5"}));
}

}  // namespace
}  // namespace grell
