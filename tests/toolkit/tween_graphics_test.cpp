// Tweens that drive interface widgets: colours, pictures, typed and counted texts, the anchored
// position; and the timed panel effects built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "support/recorder.h"
#include "support/scene_data.h"
#include "toolkit/gui_effects.h"
#include "toolkit/orv_tween.h"

namespace grell {
namespace {

// Builds small scenes from JSON, steps the engine by hand and compares what the widgets show after
// given frames with the expected values. OrvTween is tested directly first, then through
// GUIEffects, which finds its record through a lookup function and sets up the tween beside it.
// Most expectations are tied to this frame length: a run of one second takes four frames, and
// because 0.25 is exact in binary, the summed times hit their limits without rounding.
constexpr float kFrame = 0.25f;

// The default is an empty object rather than null, so a component without settings still carries a
// "fields" object.
Json Component(const std::string& className, Json fields = Json::object()) {
    return Json{{"class", className}, {"fields", std::move(fields)}};
}

// An object with the given widgets and one tween with `tweenFields`.
Json Widget(const std::string& name, std::vector<std::string> widgets, Json tweenFields) {
    Json components = Json::array();
    for (const auto& w : widgets) components.push_back(Component(w));
    components.push_back(Component("OrvTween", std::move(tweenFields)));
    return Json{{"name", name}, {"components", std::move(components)}};
}

// Holds one engine for the tests that need a single scene. Tests that run through a table of modes
// or texts make a fresh Engine for each case instead, so that clock, objects and events of one
// case can't reach the next.
class TweenGraphicsTest : public ::testing::Test {
protected:
    // The widget classes register when their code is linked in; naming them here makes sure of it.
    static void SetUpTestSuite() {
        UiText::StaticClass();
        UiImage::StaticClass();
        UiRawImage::StaticClass();
    }

    // The qualified name matters: a plain Build(engine, object) would find this member first and
    // not compile.
    GameObject* Build(const Json& object) { return testing::Build(engine, object); }
    void Frames(int n) { engine.StepFrames(n, kFrame); }
    Engine engine;
};

// Compares channel by channel with a small tolerance, because the colours are interpolated floats;
// `where` tells which of several checks on the same widget failed.
void ExpectColor(const Color& actual, const Color& expected, const std::string& where) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4) << where;
    EXPECT_NEAR(actual.g, expected.g, 1e-4) << where;
    EXPECT_NEAR(actual.b, expected.b, 1e-4) << where;
    EXPECT_NEAR(actual.a, expected.a, 1e-4) << where;
}

TEST_F(TweenGraphicsTest, ColourRunsOnTheGraphicOfTheObject) {
    struct Case {
        const char* what;
        std::vector<std::string> widgets;
        std::string coloured;  // the widget class that takes the colour
        int mode;
        // Frame counts are totals since the start, in ascending order, not steps from the previous
        // entry.
        std::vector<std::pair<int, Color>> afterFrames;
    };
    const std::vector<Case> cases = {
        {"classic on a text, which wins over an image",
         {"UiImage", "UiText"},
         "UiText",
         0,
         {{1, {0.25f, 0.125f, 0, 0.25f}}, {2, {0.5f, 0.25f, 0, 0.5f}}, {4, {1, 0.5f, 0, 1}}}},
        {"classic on an image, which wins over a raw image",
         {"UiRawImage", "UiImage"},
         "UiImage",
         0,
         {{2, {0.5f, 0.25f, 0, 0.5f}}, {4, {1, 0.5f, 0, 1}}}},
        {"classic on a raw image", {"UiRawImage"}, "UiRawImage", 0, {{4, {1, 0.5f, 0, 1}}}},
        // One trip per second: out at 0.5 s, back at 1 s; a channel whose ends match stays put.
        {"ping-pong",
         {"UiImage"},
         "UiImage",
         1,
         {{1, {0.5f, 0.25f, 0, 0.5f}}, {2, {1, 0.5f, 0, 1}}, {3, {0.5f, 0.25f, 0, 0.5f}}, {4, {1, 0.5f, 0, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        GameObject* object = testing::Build(fresh, Widget("W", c.widgets,
                                                          {{"type", 2},
                                                           {"tweens", c.mode},
                                                           {"timeDuration", 1.0},
                                                           {"numberOfPingPongs", 1},
                                                           {"colorValueStart", {0, 0, 0, 0}},
                                                           {"colorValueEnd", {1, 0.5, 0, 1}},
                                                           {"playOnEnable", true}}));
        // Looks the widget up by class name, so a case can choose the graphic as data; the cast
        // then gives access to the colour the graphic classes share.
        auto* coloured = dynamic_cast<UiGraphic*>(object->GetComponent(c.coloured));
        ASSERT_NE(coloured, nullptr);
        int at = 0;
        for (const auto& [frames, expected] : c.afterFrames) {
            // Steps only the difference to the last checkpoint: for entries 1, 2 and 4 that is 1,
            // 1 and 2 frames. In the first case the classic run has then covered a quarter, a half
            // and all of its second, so red reads 0.25, 0.5 and 1.
            fresh.StepFrames(frames - at, kFrame);
            at = frames;
            ExpectColor(coloured->color, expected, "after " + std::to_string(frames) + " frames");
        }
        // The tween must pick one graphic and leave the rest alone. The widgets are built without
        // a colour, so the ones passed over still have to be white.
        for (const auto& other : object->GetComponents<UiGraphic>()) {
            if (other != coloured) {
                EXPECT_EQ(other->color, Color::White) << other->ClassName();
            }
        }
    }
}

TEST_F(TweenGraphicsTest, ColourTweenWithoutAGraphicIsReported) {
    // The recorder has to exist before Build: with playOnEnable the error is expected while the
    // object is being built, before the first frame.
    LogRecorder log;
    GameObject* object = Build(Widget("Bare", {}, {{"type", 2}, {"playOnEnable", true}, {"timeDuration", 1.0}}));
    EXPECT_TRUE(log.Contains("no text, image or raw image whose colour can be set", LogType::Error));
    Frames(6);  // nothing to colour, and nothing breaks
    EXPECT_TRUE(object->activeSelf());
}

TEST_F(TweenGraphicsTest, SpriteSwap) {
    auto rest = std::make_shared<Sprite>();
    auto swap = std::make_shared<Sprite>();
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "looping" : "once");
        Engine fresh;
        GameObject* object = testing::Build(
            fresh,
            Widget("S", {"UiImage"}, {{"tweens", 3}, {"timeDelay", 0.5}, {"timeDuration", 0.5}, {"loop", loop}}));
        auto* tween = object->GetComponent<OrvTween>();
        auto* image = object->GetComponent<UiImage>();
        // The pictures are set on the built component, so this tween has no playOnEnable and is
        // started by hand once both are in place. The finished counter is attached before Play for
        // the same reason: it must see the whole run.
        tween->mySprite = rest;
        tween->swapSprite = swap;
        auto finished = testing::CountRaises(tween->onTweenFinished);
        tween->Play();
        // Looping: the resting picture for the delay, the swapped one for the duration, the
        // resting one for a frame plus the delay again.
        std::vector<std::shared_ptr<Sprite>> shown;
        for (int i = 0; i < 8; ++i) {
            fresh.Step(kFrame);
            shown.push_back(image->sprite);
        }
        // With delay and duration of 0.5 s, frame 2 (0.5 s) swaps the picture in and frame 4 (1 s)
        // brings the resting one back; a looping run swaps again at frames 6 and 7. Both sprites
        // are default-made, so the comparison rests on the pointers, not on their contents.
        std::vector<std::shared_ptr<Sprite>> expected = {
            rest, swap, swap, rest, rest, loop ? swap : rest, loop ? swap : rest, rest};
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(*finished, loop ? 0 : 1);
    }
}

TEST_F(TweenGraphicsTest, TextRuns) {
    struct Case {
        const char* what;
        Json fields;
        std::vector<std::string> afterEachFrame;  // the text, frame by frame
    };
    // The duration is the time for one step of the text, not for the whole run. At 0.25 s it
    // equals a frame, so every frame shows the next letter or number.
    const Json count = {{"tweens", 5}, {"timeDuration", 0.25}};
    // Takes the base by value, so the shared `count` stays unchanged from case to case; keys in
    // `extra` win over those in the base.
    auto with = [](Json base, Json extra) {
        base.update(extra);
        return base;
    };
    // Counting moves by one from countFrom and stops once the end is reached or passed: 0 to 2.5
    // shows 0, 1, 2, 3. With whole numbers only the display is rounded: 0.5, 1.5, 2.5 and 3.5
    // appear as 0, 2, 2 and 4. The repeated last entry is one more frame in which the text stays
    // as it is.
    const std::vector<Case> cases = {
        {"typed one letter at a time, a two-byte letter whole",
         {{"tweens", 4}, {"timeDuration", 0.25}, {"textToLerp", "Ćao"}},
         {"Ć", "Ća", "Ćao", "Ćao"}},
        {"typing nothing", {{"tweens", 4}, {"timeDuration", 0.25}, {"textToLerp", ""}}, {"", ""}},
        {"counting down", with(count, {{"countFrom", 5}, {"countTo", 3}}), {"5", "4", "3", "3"}},
        {"counting up past a fraction", with(count, {{"countFrom", 0}, {"countTo", 2.5}}), {"0", "1", "2", "3", "3"}},
        {"counting to itself", with(count, {{"countFrom", 4}, {"countTo", 4}}), {"4", "4"}},
        {"whole numbers, halves to even",
         with(count, {{"countFrom", 0.5}, {"countTo", 3}, {"wholeCountNumbers", true}}),
         {"0", "2", "2", "4", "4"}},
        {"fractions shown as they are", with(count, {{"countFrom", 0.5}, {"countTo", 1}}), {"0.5", "1.5", "1.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        Json fields = c.fields;
        fields["playOnEnable"] = true;
        GameObject* object = testing::Build(fresh, Widget("T", {"UiText"}, fields));
        auto* tween = object->GetComponent<OrvTween>();
        auto* text = object->GetComponent<UiText>();
        auto finished = testing::CountRaises(tween->onTweenFinished);
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < c.afterEachFrame.size(); ++i) {
            fresh.Step(kFrame);
            shown.push_back(text->text);
        }
        EXPECT_EQ(shown, c.afterEachFrame);
        // The event comes with the last frame listed, not before.
        EXPECT_EQ(*finished, 1);
    }
}

TEST_F(TweenGraphicsTest, WidgetRunsWithoutTheirWidgetEndSilently) {
    // These are the picture swap, the typed text and the counted text. Without the widget they
    // write to, the run must clear isRunning and must not raise the finished event, so a listener
    // can't take that event for granted.
    for (int mode : {3, 4, 5}) {
        SCOPED_TRACE(mode);
        Engine fresh;
        GameObject* object = testing::Build(fresh, Widget("None", {}, {{"tweens", mode}, {"timeDuration", 0.25}}));
        auto* tween = object->GetComponent<OrvTween>();
        auto finished = testing::CountRaises(tween->onTweenFinished);
        tween->Play();
        fresh.StepFrames(4, kFrame);
        EXPECT_FALSE(tween->isRunning);
        EXPECT_EQ(*finished, 0);
    }
}

TEST_F(TweenGraphicsTest, ClassicDrivesTheAnchoredPositionButDoesNotEndOnIt) {
    GameObject* object = Build(Widget("R", {"UiRect"},
                                      {{"tweens", 0},
                                       {"transformEdit", 5},
                                       {"timeDuration", 1.0},
                                       {"vector3ValueStart", {-100, 10, 0}},
                                       {"vector3ValueEnd", {100, 30, 0}},
                                       {"playOnEnable", true}}));
    auto* rect = object->GetComponent<UiRect>();
    Frames(2);
    // Halfway between the ends: x is -100 + 0.5 * 200 = 0 and y is 10 + 0.5 * 20 = 20.
    EXPECT_EQ(rect->anchoredPosition(), Vector2(0, 20));
    Frames(4);
    // Six frames are well past the one-second run, yet the end value (100, 30) is never written.
    // The classic colour run above differs: it does arrive at its end colour on frame 4.
    EXPECT_EQ(rect->anchoredPosition(), Vector2(50, 25));  // the last step, t = 0.75
}

// --- panel effects ----------------------------------------------------------------

class GuiEffectsTest : public TweenGraphicsTest {
protected:
    void SetUp() override {
        // The lookup is static and captures this fixture, so it must not outlive the test;
        // TearDown removes it while `records` still exists.
        GUIEffects::SetRecordLookup([this](int id) { return FindGuiAnimation(records, id); });
    }
    void TearDown() override { GUIEffects::SetRecordLookup(nullptr); }

    // A parent 200 x 80 with a sweeping element whose anchors span it.
    GameObject* Panel(int animationType, int recordId, Json tweenFields = Json::object()) {
        // Overwrites whatever the caller passed for these two keys, so every panel gets a classic
        // transform tween; the other tween fields are left as given.
        tweenFields.update(Json{{"tweens", 0}, {"type", 0}});
        Json element = {
            {"name", "Sweep"},
            {"components",
             Json::array({Component("UiRect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {30, 30}}}),
                          Component("OrvTween", tweenFields),
                          Component("GUIEffects", {{"animationType", animationType}, {"id", recordId}})})}};
        Json parent = {{"name", "Panel"},
                       {"components", Json::array({Component("UiRect", {{"sizeDelta", {200, 80}}})})},
                       {"children", Json::array({element})}};
        GameObject* root = Build(parent);
        // Returns the sweeping child, not the panel, since the effect, the tween and the moving
        // rectangle all sit on it.
        return &root->transform().GetChild(0)->gameObject();
    }

    // Id 0 has no pause and leads to a plain loop; id 4 carries a pause of 3 and leads to timed
    // switching. The tests pick the behaviour by these ids.
    std::vector<GUIAnimationHelper> records = {{0, "HorizontalAnimationTexture", "texture"},
                                               {4, "Paused", 3.0f, true, "texture"}};
};

TEST_F(GuiEffectsTest, SweepSpansTheParentEdgeToEdge) {
    struct Case {
        int animationType;
        Vector3 start, end;
    };
    // Type 1 sweeps sideways by the parent's width of 200, type 0 upwards by its height of 80,
    // each from one full size before the place to one full size after it.
    for (const Case& c : {Case{1, {-200, 0, 0}, {200, 0, 0}}, Case{0, {0, -80, 0}, {0, 80, 0}}}) {
        SCOPED_TRACE(c.animationType);
        GameObject* sweep = Panel(c.animationType, 0);
        // The effect sets up its tween in the first frame, so the values are read only after one
        // step.
        Frames(1);
        auto* tween = sweep->GetComponent<OrvTween>();
        // With anchors at the parent's corners, a size delta of zero makes the element exactly as
        // large as the parent; the 30 x 30 it was built with must be gone.
        EXPECT_EQ(sweep->GetComponent<UiRect>()->sizeDelta(), Vector2(0, 0));
        EXPECT_EQ(tween->transformEdit, OrvTween::TransformEdit::AnchoredPosition);
        EXPECT_EQ(tween->vector3ValueStart, c.start);
        EXPECT_EQ(tween->vector3ValueEnd, c.end);
        // A record without a pause makes the sweep loop, with no switching.
        EXPECT_TRUE(tween->loop);
        // Counts the routines of the whole engine, so in the second round it also covers the panel
        // built in the first.
        EXPECT_EQ(engine.scheduler().RunningRoutineCount(), 0u);
    }
}

TEST_F(GuiEffectsTest, TimedRecordSwitchesTheSweepOffAndOn) {
    LogRecorder log;
    GameObject* sweep = Panel(1, 4, {{"timeDuration", 1.0}, {"playOnEnable", true}});
    auto* tween = sweep->GetComponent<OrvTween>();
    auto* rect = sweep->GetComponent<UiRect>();
    auto finished = testing::CountRaises(tween->onTweenFinished);
    std::vector<bool> on;
    std::vector<float> x;
    // Covers 6.5 s: the first run, the time off, the second run and the switching off after it.
    for (int i = 0; i < 26; ++i) {
        Frames(1);
        on.push_back(tween->enabled());
        x.push_back(rect->anchoredPosition().x);
    }
    // The pause is written to the log at the first frame.
    const auto& lines = log.Records();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const LogRecord& r) { return r.type == LogType::Error && r.message == "3"; }));
    EXPECT_FALSE(tween->loop);
    // On for the first second, off for 4 s (1 s to 5 s), then on again for a second.
    for (int frame = 1; frame <= 26; ++frame) {
        // Entry frame - 1 was taken after that frame, so it shows the state at time t. The ranges
        // exclude their upper end: at exactly 1 s the tween is already off, and at exactly 5 s it
        // is on again.
        const float t = frame * kFrame;
        const bool expected = t < 1.0f || (t >= 5.0f && t < 6.0f);
        EXPECT_EQ(on[frame - 1], expected) << "at " << t << " s";
    }
    // The sweep from one width before its place, quarter by quarter; switched off where it
    // was; once on again, a fresh run from its start.
    EXPECT_EQ(x[0], -100.0f);
    // The run goes from -200 to 200, so three quarters of the way is -200 + 0.75 * 400 = 100. The
    // frame at 1 s switches the tween off before it moves further, and the place holds through
    // frame 20, where it is switched on again.
    EXPECT_EQ(x[2], 100.0f);
    EXPECT_EQ(x[19], 100.0f);
    EXPECT_EQ(x[20], -100.0f);
    // Each switching off raised the tween's finished event (at 1 s and at 6 s).
    EXPECT_EQ(*finished, 2);

    // Disabling the element stops the switching.
    sweep->GetComponent<GUIEffects>()->SetEnabled(false);
    // The tween is off at this point, so it is enabled by hand. The 40 frames make 10 s, longer
    // than a full round of 1 s on and 4 s off, so switching that still ran would show up as a
    // disabled tween.
    tween->SetEnabled(true);
    Frames(40);
    EXPECT_TRUE(tween->enabled());
}

TEST_F(GuiEffectsTest, WithoutARecordTheEffectStaysIdle) {
    struct Case {
        const char* what;
        bool lookup;
        int id;
        const char* error;
    };
    for (const Case& c : {Case{"no record for the id", true, 9, "no GUI animation record with id 9"},
                          Case{"no content asset", false, 0, "no content asset is loaded"}}) {
        SCOPED_TRACE(c.what);
        // Nothing puts the lookup back within the loop, so the case without one has to stay last.
        // Its id 0 does exist in `records`, which shows that the missing lookup alone causes the
        // error.
        if (!c.lookup) GUIEffects::SetRecordLookup(nullptr);
        LogRecorder log;
        // The end value (5, 5, 5) is a marker: if the effect set up the sweep without a record, it
        // would be overwritten.
        GameObject* sweep = Panel(1, c.id, {{"vector3ValueEnd", {5, 5, 5}}});
        Frames(3);
        auto* effect = sweep->GetComponent<GUIEffects>();
        auto* tween = sweep->GetComponent<OrvTween>();
        EXPECT_TRUE(log.Contains(c.error, LogType::Error));
        EXPECT_FALSE(effect->record().has_value());
        EXPECT_FALSE(tween->loop);
        EXPECT_EQ(tween->vector3ValueEnd, Vector3(5, 5, 5));
        EXPECT_EQ(engine.scheduler().RunningRoutineCount(), 0u);
    }
}

}  // namespace
}  // namespace grell
