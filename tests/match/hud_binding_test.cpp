// The HUD canvas as committed, and the match manager's binding against it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/constants.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "support/scene_data.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::ReadFile;

// Removes every object named `name` from a tree.
void Remove(Json& object, const std::string& name) {
    // An object without children ends the recursion. Indexing a missing key would add an empty one
    // to the tree.
    if (!object.contains("children")) return;
    auto& children = object["children"];
    // The loop has no step of its own: erase invalidates the iterator and returns the next one,
    // and the other branch advances by itself. A match is removed with its whole subtree, so there
    // is no need to descend into it.
    for (auto it = children.begin(); it != children.end();) {
        if ((*it)["name"] == name) {
            it = children.erase(it);
        } else {
            Remove(*it, name);
            ++it;
        }
    }
}

// Tells whether an object has the component that its table entry promises. Object needs none, so
// any object will do.
bool HasKind(const GameObject& object, HudKind kind) {
    switch (kind) {
        case HudKind::Object: return true;
        case HudKind::Button: return object.GetComponent<UiButton>() != nullptr;
        case HudKind::Text: return object.GetComponent<UiText>() != nullptr;
        case HudKind::Image: return object.GetComponent<UiImage>() != nullptr;
        case HudKind::RawImage: return object.GetComponent<UiRawImage>() != nullptr;
        case HudKind::Slider: return object.GetComponent<UiSlider>() != nullptr;
        case HudKind::FadeGroup: return object.GetComponent<UiFadeGroup>() != nullptr;
        case HudKind::InputField: return object.GetComponent<UiInputField>() != nullptr;
        // The tween is looked up by its name as text, unlike the widgets above, which are looked
        // up by type.
        case HudKind::Tween: return object.GetComponent("OrvTween") != nullptr;
    }
    return false;
}

// "SpawnPos" with empty team lists: no ray is cast and nothing is logged.
Json SpawnPoints() {
    return testing::Obj("SpawnPos", Json::array(), Json::array({testing::Obj("red"), testing::Obj("blue")}));
}

// Loads a small match scene around a given canvas. The constants outlive a single test, so they
// are reset before and after each one.
class HudBindingTest : public ::testing::Test {
protected:
    // The engine member is built before this body runs, and Load comes later, so the mode is set
    // by the time the manager starts to bind.
    HudBindingTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
    }
    ~HudBindingTest() override { Constants::Reset(); }

    // Takes either a reference to the committed template or a whole canvas as data, which lets a
    // test change the canvas before it is loaded. The canvas and the spawn points are listed ahead
    // of the manager that looks for them.
    GameManager& Load(Json canvas) {
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({std::move(canvas), SpawnPoints(),
                                          testing::Obj("Manager", Json::array({testing::Comp("GameManager")}))})}},
            1);
        return *engine.scene().FindObjectOfType<GameManager>();
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
};

TEST(HudCanvasTest, CommittedCanvasIsWhatTheGeneratorMakes) {
    // After a change to the HUD table or layout: grell content
    const auto file =
        std::filesystem::path(GRELL_CONTENT_DIR) / "resources" / (std::string(kHudCanvasTemplate) + ".template.json");
    // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both canvas texts
    // in full.
    EXPECT_TRUE(ReadFile(file) == HudCanvasText(MakeHudCanvas())) << file << " is out of date";
}

TEST_F(HudBindingTest, EveryEntryOfTheTableIsBoundToAnObjectOfItsKind) {
    // Recording starts before the load because the binding logs its errors while the scene loads.
    LogRecorder log;
    GameManager& gm = Load(Json{{"template", std::string(kHudCanvasTemplate)}});
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    ASSERT_TRUE(gm.HudParent);
    EXPECT_EQ(gm.HudParent->gameObject().name(), MatchNames::kHudCanvas);
    for (const HudEntry& e : HudBindingTable()) {
        GameObject* object = gm.HudObject(e.field);
        ASSERT_NE(object, nullptr) << e.field;
        EXPECT_TRUE(HasKind(*object, e.kind)) << e.field;
    }
    // Two entries of the table may name the same object.
    EXPECT_EQ(gm.HudObject("scrollerGuns"), gm.HudObject("pnlScrollerGuns"));
    ASSERT_TRUE(gm.pnlFirst);
    EXPECT_EQ(gm.pnlFirst->parent()->gameObject().name(), "QuickBar");
    EXPECT_EQ(gm.lblHealth->gameObject().name(), "lblHealth");
    EXPECT_FALSE(gm.HudObject("btnFacebook")->activeSelf());
    EXPECT_FALSE(gm.HudObject("hitDirectionRotator")->activeSelf());
    EXPECT_FALSE(log.Contains(MatchNames::kNoLblHealth));

    // The health label and slider follow the HUD health.
    // (The survival avatar's character sets the maximum.)
    const int max = gm.MaxHealth();
    // The label is expected to show 80 of a larger maximum, so 80 must be below it.
    ASSERT_GT(max, 80);
    gm.SetHealth(80);
    EXPECT_EQ(gm.lblHealth->text, "80/" + std::to_string(max));
    EXPECT_EQ(gm.playerProgressBar->value(), 80);
    EXPECT_EQ(gm.playerProgressBar->maxValue(), max);
    EXPECT_FALSE(gm.playerProgressBar->interactable);
    // Fills the health up to its maximum, which the label shows as the same number twice.
    gm.SetMaxHealth();
    EXPECT_EQ(gm.lblHealth->text, std::to_string(max) + "/" + std::to_string(max));

    // The single-player start hides the score button and the chat entry of the options.
    engine.Step(0.0f);
    EXPECT_FALSE(gm.btnScore->activeSelf());
    EXPECT_FALSE(gm.ChatInMenuOptions->activeSelf());
}

// The label is taken out of a canvas made in memory, so the committed file stays as it is. One
// missing object must cost one error and one empty field, and must not stop the binding of the
// others.
TEST_F(HudBindingTest, AMissingHealthLabelIsOneErrorAndTheRestStillBinds) {
    Json canvas = MakeHudCanvas();
    Remove(canvas, "lblHealth");
    LogRecorder log;
    GameManager& gm = Load(canvas);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    // The count above says how many errors there were; this loop prints the text of each
    // unexpected one.
    for (const auto& r : log.Records())
        if (r.type == LogType::Error && r.message != MatchNames::kNoLblHealth) ADD_FAILURE() << r.message;
    EXPECT_TRUE(log.Contains(MatchNames::kNoLblHealth, LogType::Error));
    EXPECT_FALSE(gm.lblHealth);
    for (const HudEntry& e : HudBindingTable())
        if (e.field != "lblHealth") {
            EXPECT_NE(gm.HudObject(e.field), nullptr) << e.field;
        }
    gm.SetHealth(50);  // the label is skipped, the slider still shows it
    EXPECT_EQ(gm.playerProgressBar->value(), 50);
}

}  // namespace
}  // namespace grell
