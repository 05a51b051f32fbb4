// Layout widgets: the snapping list and its slideshow, the grid sizer, the gyroscope background,
// the pitch holder and the lightmap indices.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu/df_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/services/audio.h"
#include "platform/services/device.h"
#include "platform/storage/settings_store.h"
#include "support/scene_data.h"
#include "toolkit/grid_children_scaler.h"
#include "toolkit/menu_audio.h"
#include "toolkit/scene_widgets.h"
#include "toolkit/scroll_list.h"

namespace grell {
namespace {

using testing::AnchoredRect;
using testing::Build;
using testing::Comp;
using testing::Obj;
using testing::Xy;

// Builds small canvas trees from JSON, runs them at a fixed step and checks positions, sizes and
// indices after a counted number of frames. SnapList describes a scrolling list, and LayoutTest
// builds it and keeps pointers to the list and its content for the tests to move. The grid tests
// make a new engine per case, and the last tests need no list at all. At 0.02 s a frame, 50 frames
// are one second, so the frame counts stand for delays: another step would move the checks to the
// wrong side of them.
constexpr float kFrame = 0.02f;

// A list 600 wide in the middle of the screen. Its content "Content" (anchored at the list's
// upper-left corner) holds `items` items 300 apart; the centre mark lies `markX` right of the
// list's left edge, so with `markX` 0 the content at x = -300 i puts item i on the mark.
Json SnapList(int items, float contentX, Json snapFields, Json contentExtra, float markX) {
    Json children = Json::array();
    for (int i = 0; i < items; ++i)
        children.push_back(
            Obj("Item" + std::to_string(i),
                Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(300.0f * static_cast<float>(i), 0), Xy(100, 100))})));
    Json content = Json::array({AnchoredRect(Xy(0, 1), Xy(contentX, 0), Xy(100, 100))});
    for (auto& c : contentExtra) content.push_back(c);
    // Both references are paths from the scene root, so they must match the names Canvas, List,
    // Content and Mark used below. They are set after the caller's fields and replace any of the
    // same name.
    snapFields["holder"] = {{"ref", "Canvas/List/Content"}};
    snapFields["centerOfTheScreen"] = {{"ref", "Canvas/List/Mark"}};
    Json list = Obj("List",
                    Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 0), Xy(600, 200)),
                                 Comp("UiScrollView", {{"movementType", 0}, {"inertia", false}}),
                                 Comp("ScrollRectSnap", snapFields)}),
                    Json::array({Obj("Content", content, children),
                                 Obj("Mark", Json::array({AnchoredRect(Xy(0, 0.5f), Xy(markX, 0), Xy(10, 10))}))}));
    return Obj("Canvas", Json::array({Comp("UiCanvas"), Comp("UiRect")}), Json::array({list}));
}

class LayoutTest : public ::testing::Test {
protected:
    // Builds the scene and refills both pointers. They point into the engine's scene, so a second
    // call would leave a test looking at the newer list.
    ScrollRectSnap* MakeList(int items, float contentX, Json snapFields = Json::object(),
                             Json contentExtra = Json::array(), float markX = 0) {
        GameObject* canvas =
            Build(engine, SnapList(items, contentX, std::move(snapFields), std::move(contentExtra), markX));
        list = canvas->transform().Find("List")->gameObject().GetComponent<ScrollRectSnap>();
        content = canvas->transform().Find("List/Content")->gameObject().GetComponent<UiRect>();
        return list;
    }
    void Frames(int n) { engine.StepFrames(n, kFrame); }

    Engine engine;
    // Both stay null until MakeList runs. The grid tests never call it and look up their own
    // objects.
    ScrollRectSnap* list = nullptr;
    UiRect* content = nullptr;
};

TEST_F(LayoutTest, ListReportsTheItemNearestTheMarkAndSnapsHalfASecondAfterADrag) {
    MakeList(5, 0);
    // 30 frames are 0.6 s, enough for the list's own snap at start to finish before the drag.
    Frames(30);
    EXPECT_EQ(list->currentSelectedIndex, 0);

    list->StartDrag();
    EXPECT_FLOAT_EQ(list->scroller->decelerationRate, 0.12f);
    content->SetAnchoredPosition({-1000, 0});  // dragged: item 3 is 100 from the mark, item 4 200
    // The half-second wait counts from here. Item 3 lies at 900 - 1000 = -100 from the mark and
    // item 4 at 1200 - 1000 = 200, so 3 is the nearest.
    list->EndDrag();
    Frames(1);
    EXPECT_EQ(list->currentSelectedIndex, 3);
    Frames(23);  // 0.48 s: the snap has not begun
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -1000);
    // The snap glides: every frame a little nearer the item, none of them at once on it.
    float last = content->anchoredPosition().x;
    // Counts the frames that end more than one unit away from both the start at -1000 and the goal
    // at -900. A jump straight to the goal would leave it at 0.
    int between = 0;
    for (int frame = 0; frame < 25; ++frame) {
        Frames(1);
        const float x = content->anchoredPosition().x;
        // The content may rest but not move back, and may pass the goal by at most half a unit.
        EXPECT_GE(x, last) << "frame " << frame;
        EXPECT_LE(x, -900 + 0.5f) << "frame " << frame;
        if (x > -999 && x < -901) ++between;
        last = x;
    }
    EXPECT_GE(between, 5);
    EXPECT_NEAR(content->anchoredPosition().x, -900, 0.5f);
    // The drag set this rate to 0.12, and the snap leaves it at 0.
    EXPECT_FLOAT_EQ(list->scroller->decelerationRate, 0);
    EXPECT_EQ(list->currentSelectedIndex, 3);
}

TEST_F(LayoutTest, StoredFocusCountsUntilTheFirstDragAndTiesGoToTheLaterItem) {
    // Stored before the list is built, so the name is there whenever the list looks for it. It has
    // to equal the name of an item that SnapList makes.
    Prefs::SetString("LastUnlockedLeague", "Item3");
    MakeList(5, 0, {{"scrollerType", 1}}, Json::array(), 150);  // the mark halfway between items 0 and 1
    Frames(30);
    EXPECT_EQ(list->currentSelectedIndex, 3);  // 3 units away by focus; items 0 and 1 are 150 away

    // The drag ends the hold of the stored name. Item 0 is then |0 - 150| = 150 from the mark and
    // item 1 is |300 - 150| = 150, and the higher index wins.
    list->StartDrag();
    Frames(1);
    EXPECT_EQ(list->currentSelectedIndex, 1);  // the true distances now: 0 and 1 tie
}

TEST_F(LayoutTest, EmptyListStaysAtIndexZeroAndNeverSnaps) {
    // The content starts at -40 and not at 0, so a snap towards a default position would show.
    MakeList(0, -40);
    Frames(2);
    list->StartDrag();
    list->EndDrag();
    list->SnapMe();
    // 40 frames are 0.8 s, longer than the half-second wait, so a snap started by the drag would
    // have moved the content by now.
    Frames(40);
    EXPECT_EQ(list->currentSelectedIndex, 0);
    // Loading counts as done even when there was nothing to load.
    EXPECT_TRUE(list->objectsLoaded);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -40);
}

TEST_F(LayoutTest, SlideshowWrapsAtBothEndsAndClicksThroughTheMenuHub) {
    auto click = std::make_shared<AudioClip>();
    click->length = 0.1f;
    // The recorder is asked for "Button 1" further down, the last part of this path.
    engine.resources().Add("Audio/muzika/Button 1", click);
    GameObject* menu = Build(engine, Obj("Menu", Json::array({Comp("AudioSource", {{"playOnAwake", false}}),
                                                              Comp("CameraAudioMainMenu"), Comp("DfManager")})));
    // The hub gets its audio component by hand, since the JSON gives DfManager no fields.
    menu->GetComponent<DfManager>()->cm = menu->GetComponent<CameraAudioMainMenu>();

    // A cell of 100 and a gap of 10 put the items 110 apart, so the last of the four is shown at
    // -3 * 110 = -330.
    MakeList(4, 0, Json::object(),
             Json::array({Comp("UiGridLayout", {{"cellSize", Xy(100, 100)}, {"spacing", Xy(10, 0)}}),
                          Comp("SimpleSlideshow")}));
    auto* slideshow = content->gameObject().GetComponent<SimpleSlideshow>();
    Frames(25);  // the list's own snap at start is over

    // Index 3 is the last item, so Next has to wrap to the first. The slide runs from -330 to 0.
    list->currentSelectedIndex = 3;
    slideshow->Next();
    EXPECT_FALSE(slideshow->isFinished);
    EXPECT_EQ(slideshow->oldPos, Vector2(-330, 0));
    // 30 frames are 0.6 s, by which time the slide is over.
    Frames(30);
    EXPECT_TRUE(slideshow->isFinished);
    EXPECT_NEAR(content->offsetMin().x, 0, 1e-3f);
    EXPECT_EQ(AudioService::Of(engine).recorder()->PlaysOf("Button 1").size(), 1u);

    list->currentSelectedIndex = 0;
    slideshow->Prev();
    Frames(10);  // half-way, a second press starts from where the slide is
    const Vector2 midway = content->offsetMin();
    // Set back to 0 so that the second press wraps to the last item again and aims at the same
    // -330.
    list->currentSelectedIndex = 0;
    slideshow->Prev();
    // Starting from the resting place of an item would make the content jump when a press
    // interrupts a slide.
    EXPECT_EQ(slideshow->oldPos, midway);
    Frames(30);
    EXPECT_NEAR(content->offsetMin().x, -330, 1e-3f);
    // One Next and two Prev make three clicks. The press that interrupts a slide clicks as well.
    EXPECT_EQ(AudioService::Of(engine).recorder()->PlaysOf("Button 1").size(), 3u);
}

struct SizeCase {
    const char* what;
    // Passed to the component as a number in its "scrl" field.
    GridChildrenScaler::ScrollSide side;
    bool keepAspect;
    // The size expected of the content, which starts at 300 by 50. The sizer changes the axis it
    // scrolls along, so the vertical case keeps the width of 300 and the horizontal ones the
    // height of 50.
    Vector2 size;
};

TEST_F(LayoutTest, GridSizerFitsTheContentToItsActiveChildren) {
    const SizeCase cases[] = {
        {"vertical", GridChildrenScaler::ScrollSide::vertical, true, {300, 485}},
        {"horizontal", GridChildrenScaler::ScrollSide::horizontal, true, {485, 50}},
        {"horizontal, free aspect", GridChildrenScaler::ScrollSide::horizontal, false, {440, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case keeps the canvases of earlier cases out of the scene.
        Engine fresh;
        Json children = Json::array();
        for (int i = 0; i < 8; ++i) children.push_back(Obj("Row" + std::to_string(i)));
        children.back()["active"] = false;  // seven active children
        Json content = Obj("Content",
                           Json::array({AnchoredRect(Xy(0, 1), Xy(0, 0), Xy(300, 50)),
                                        Comp("UiGridLayout", {{"cellSize", Xy(100, 100)}}),
                                        Comp("GridChildrenScaler", {{"spacingPixels", 10},
                                                                    {"elementsPerGroupModifier", 2},
                                                                    {"keepAspect", c.keepAspect},
                                                                    {"scrl", static_cast<int>(c.side)}})}),
                           children);
        GameObject* canvas =
            Build(fresh, Obj("Canvas", Json::array({Comp("UiCanvas"), Comp("UiRect")}),
                             Json::array({Obj("List",
                                              Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 0), Xy(600, 200)),
                                                           Comp("UiScrollView", {{"movementType", 0}})}),
                                              Json::array({content}))})));
        auto* rect = canvas->transform().Find("List/Content")->gameObject().GetComponent<UiRect>();
        auto* scroll = canvas->transform().Find("List")->gameObject().GetComponent<UiScrollView>();
        // The scroll view is off right after the build and is back on by the end of the case, once
        // the content has its size.
        EXPECT_FALSE(scroll->enabled());
        fresh.StepFrames(1, kFrame);
        EXPECT_EQ(rect->rect().size(), c.size);
        // With the frame before, this makes 81 frames or 1.62 s, enough to take in a repeated
        // sizing. The size must come out the same and not grow with each pass.
        fresh.StepFrames(80, kFrame);  // anchored to its corners, re-enabled, sized again each second
        EXPECT_NEAR(rect->rect().width, c.size.x, 1e-3f);
        EXPECT_NEAR(rect->rect().height, c.size.y, 1e-3f);
        EXPECT_TRUE(scroll->enabled());
    }
}

TEST_F(LayoutTest, GridCellsFollowTheListAndBadSizesKeepTheOldCell) {
    struct CellCase {
        const char* what;
        GridChildrenScaler::ScrollSide side;
        bool keepAspect;
        int modifier;
        Vector2 cell;
        // Null means that the log isn't looked at for this case, not that it must be empty.
        const char* error;
    };
    // The list is 600 by 200 and the cell starts at 200 by 100. Two per group give 600 / 2 = 300
    // by 200 / 2 = 100 with a free aspect. With the aspect kept, the height of 100 goes with a
    // width of 200, the 2:1 of the old cell. Zero per group gives no finite size, so the old cell
    // stays and an error is logged.
    const CellCase cases[] = {
        {"horizontal, aspect kept", GridChildrenScaler::ScrollSide::horizontal, true, 2, {200, 100}, nullptr},
        {"horizontal, free aspect", GridChildrenScaler::ScrollSide::horizontal, false, 2, {300, 100}, nullptr},
        {"vertical, free aspect", GridChildrenScaler::ScrollSide::vertical, false, 2, {300, 100}, nullptr},
        {"no groups", GridChildrenScaler::ScrollSide::vertical, false, 0, {200, 100}, "width or height is infinite!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine fresh;
        Json content = Obj("Content",
                           Json::array({AnchoredRect(Xy(0, 1), Xy(0, 0), Xy(300, 50)),
                                        Comp("UiGridLayout", {{"cellSize", Xy(200, 100)}}),
                                        Comp("GridChildrenScaler", {{"isGrid", true},
                                                                    {"elementsPerGroupModifier", c.modifier},
                                                                    {"keepAspect", c.keepAspect},
                                                                    {"scrl", static_cast<int>(c.side)}})}),
                           Json::array({Obj("Row")}));
        // Made before the build, because the cells are sized while the scene is built and the
        // error is logged then.
        LogRecorder log;
        GameObject* canvas = Build(
            fresh,
            Obj("Canvas", Json::array({Comp("UiCanvas"), Comp("UiRect")}),
                Json::array({Obj(
                    "List", Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 0), Xy(600, 200)), Comp("UiScrollView")}),
                    Json::array({content}))})));
        auto* grid = canvas->transform().Find("List/Content")->gameObject().GetComponent<UiGridLayout>();
        // No frame has been stepped yet, so the cell must already be right after the build.
        EXPECT_EQ(grid->cellSize, c.cell);
        if (c.error) {
            EXPECT_TRUE(log.Contains(c.error, LogType::Error));
        }
    }
}

TEST(SceneWidgetsTest, PitchAddsAndStaysInRange) {
    Engine engine;
    auto* pitch = engine.scene().CreateObject("Pitch")->AddComponent<ControlY>();
    std::vector<float> seen;
    for (float change : {30.0f, 30.0f, 30.0f, 30.0f, -200.0f}) {
        pitch->SetRotationY(change);
        seen.push_back(pitch->RotationY());
    }
    // The fourth change would reach 120 and is held at 90. The last one starts from that held
    // value: 90 - 200 = -110, held at -90. Counting on from 120 would have given -80.
    EXPECT_EQ(seen, (std::vector<float>{30, 60, 90, 90, -90}));
}

TEST(SceneWidgetsTest, BackgroundLayersMoveAgainstEachOtherWithTheGyroscope) {
    Engine engine;
    // The headless device and its gyroscope values are in place before the background is built, so
    // the component finds them from its first frame.
    auto& device = Device::Of(engine).UseBackend<HeadlessDevice>();
    device.SetGyroSupported(true);
    device.SetGyroAttitude(Quaternion(1, 0.3f, 0.3f, 0));
    GameObject* canvas = Build(
        engine,
        Obj("Canvas", Json::array({Comp("UiCanvas"), Comp("UiRect")}),
            Json::array({Obj(
                "Back", Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 0), Xy(400, 200)), Comp("ParalaxBackground")}),
                Json::array(
                    {Obj("Background", Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 0), Xy(1000, 600))})),
                     Obj("BackgroundFront", Json::array({AnchoredRect(Xy(0.5f, 0.5f), Xy(0, 0), Xy(500, 300))}))}))})));
    engine.StepFrames(2, kFrame);
    auto* back = canvas->transform().Find("Back/Background")->gameObject().GetComponent<UiRect>();
    auto* front = canvas->transform().Find("Back/BackgroundFront")->gameObject().GetComponent<UiRect>();
    // The back layer moves by -10 and -6, while the front one moves by +2 sideways and not at all
    // up or down. The opposite signs along x give the impression of depth.
    EXPECT_NEAR(back->anchoredPosition().x, -0.02f * 500, 1e-4f);
    EXPECT_NEAR(back->anchoredPosition().y, -0.02f * 300, 1e-4f);
    EXPECT_NEAR(front->anchoredPosition().x, 0.02f * 100, 1e-4f);
    EXPECT_FLOAT_EQ(front->anchoredPosition().y, 0);
    EXPECT_EQ(back->transform().localScale(), Vector3(1.5f, 1.5f, 1.5f));
}

TEST(SceneWidgetsTest, LightmapIndicesGoOnlyAsFarAsTheTextures) {
    Engine engine;
    std::vector<Renderer*> renderers;
    auto* maps = engine.scene().CreateObject("Lights")->AddComponent<Lightmaps>();
    for (int i = 0; i < 3; ++i) {
        renderers.push_back(engine.scene().CreateObject("Mesh" + std::to_string(i))->AddComponent<MeshRenderer>());
        // The order matters: a renderer's place in this list becomes its lightmap index.
        maps->objekti.emplace_back(renderers.back());
    }
    // Set after the component was added, so the indices have to be given out during the frame
    // below and not when it is created.
    maps->lightmaps = {std::make_shared<Texture>(), std::make_shared<Texture>()};
    engine.StepFrames(1, kFrame);
    EXPECT_EQ(renderers[0]->lightmapIndex, 0);
    EXPECT_EQ(renderers[1]->lightmapIndex, 1);
    // Two textures allow the indices 0 and 1. The third renderer would get 2, which has no
    // texture, and stays at -1.
    EXPECT_EQ(renderers[2]->lightmapIndex, -1);
}

}  // namespace
}  // namespace grell
