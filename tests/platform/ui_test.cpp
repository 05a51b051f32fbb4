// The retained interface: layout rectangles, pointer routing, control events and rich text.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_widgets.h"
#include "support/recorder.h"
#include "support/scene_data.h"
#include "support/ui_driver.h"

namespace grell {
namespace {

using testing::CanvasOf;
using testing::CornerRectFields;
using testing::Journal;
using testing::UiItem;

// Writes "<object>.<event>" for every pointer event it gets.
class PointerProbe : public Component,
                     public PointerDownListener,
                     public PointerUpListener,
                     public PointerClickListener,
                     public BeginDragListener,
                     public DragListener,
                     public EndDragListener,
                     public DropListener {
    GRELL_COMPONENT(PointerProbe)
public:
    // The journal is shared by the whole test program, so entries carry the object's name and
    // tests clear what earlier steps left.
    void Note(const char* what) { Journal().push_back(name() + "." + what); }
    void OnPointerDown(const PointerEvent&) override { Note("Down"); }
    void OnPointerUp(const PointerEvent&) override { Note("Up"); }
    void OnPointerClick(const PointerEvent&) override { Note("Click"); }
    void OnBeginDrag(const PointerEvent&) override { Note("BeginDrag"); }
    void OnDrag(const PointerEvent&) override { Note("Drag"); }
    void OnEndDrag(const PointerEvent&) override { Note("EndDrag"); }
    void OnDrop(const PointerEvent&) override { Note("Drop"); }
    // Not a pointer event: scene data binds this method to a button's onClick. Its entry differs
    // from "Click", so a journal shows whether the pointer event, the button's call or both
    // arrived.
    void Clicked() { Note("Clicked"); }
};

// Scene data finds the component by its class name and Clicked by its method name, so both have to
// be registered.
GRELL_REGISTER(PointerProbe, Component) {
    b.Method("Clicked", &PointerProbe::Clicked);
}

// Compares with a small tolerance, for boxes whose numbers went through divisions such as 20 / 300
// and need not come out exact.
void ExpectBox(const UiBox& actual, const UiBox& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
    EXPECT_NEAR(actual.width, expected.width, 1e-3);
    EXPECT_NEAR(actual.height, expected.height, 1e-3);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    // Wraps a bare list of objects in the scene record that the engine loads.
    void Load(Json objects) { engine.LoadSceneFromData(Json{{"objects", std::move(objects)}}, 0); }

    Engine engine;
    // Declared after the engine, which its initialiser takes; it is therefore also destroyed
    // first.
    testing::UiDriver ui{engine};
};

TEST_F(UiTest, RectFollowsAnchorsPivotAndParent) {
    struct Case {
        const char* what;
        // Fields that differ from the defaults; the first case gives none and so shows the default
        // size of 100 x 100 with centred anchors and pivot.
        Json fields;
        UiBox screen;  // in a 400 x 300 parent at screen (100, 100)
    };
    // The box follows from anchor, offset, size and pivot. Top right: the anchor is at (500, 400),
    // moving by (-10, -20) puts the pivot at (490, 380), and taking off the size of 50 x 40 gives
    // (440, 340). Stretched with offsets: the width is 400 - 10 - 30 = 360 and the height 300 - 20
    // - 40 = 240. Joystick pad: the pivot is at (210, 110), and the box reaches 100 to its left.
    const std::vector<Case> cases = {
        {"centred point anchors", Json::object(), {250, 200, 100, 100}},
        {"bottom-left anchor, pivot there",
         {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}}},
         {100, 100, 100, 100}},
        {"top-right anchor, pivot at the top right, moved in",
         {{"anchorMin", {1, 1}},
          {"anchorMax", {1, 1}},
          {"pivot", {1, 1}},
          {"anchoredPosition", {-10, -20}},
          {"sizeDelta", {50, 40}}},
         {440, 340, 50, 40}},
        {"stretched with offsets",
         {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"offsetMin", {10, 20}}, {"offsetMax", {-30, -40}}},
         {110, 120, 360, 240}},
        {"stretched across the top half",
         {{"anchorMin", {0, 0.5}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
         {100, 250, 400, 150}},
        {"joystick pad: pivot bottom right at the bottom-left anchor",
         {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {1, 0}}, {"anchoredPosition", {110, 10}}},
         {110, 110, 100, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        // The parent does not start at the origin, so a box given in parent coordinates by mistake
        // would fail the comparison.
        e.LoadSceneFromData(Json{{"objects", Json::array({CanvasOf(Json::array(
                                                 {UiItem("Parent", CornerRectFields(100, 100, 400, 300), Json::array(),
                                                         Json::array({UiItem("Child", c.fields)}))}))})}},
                            0);
        auto* child = e.scene().Find("Canvas/Parent/Child")->GetComponent<UiRect>();
        EXPECT_EQ(child->screenRect(), c.screen);
        EXPECT_FLOAT_EQ(child->width(), c.screen.width);
        EXPECT_FLOAT_EQ(child->height(), c.screen.height);
        // The transform sits at the pivot's screen point.
        Vector2 pivotPoint = c.screen.min() + c.screen.size() * child->pivot();
        // In the joystick case the pivot is (1, 0), so the transform is at (210, 110), the bottom
        // right corner, and not at the box's origin.
        EXPECT_FLOAT_EQ(child->transform().position().x, pivotPoint.x);
        EXPECT_FLOAT_EQ(child->transform().position().y, pivotPoint.y);
    }
}

TEST_F(UiTest, ChangesApplyAtOnceDownTheTree) {
    // Three levels, each hanging on the one above: the bar spans the panel's width and is 10 high,
    // and the knob is pinned to the bar's top right corner.
    Load(Json::array({CanvasOf(Json::array({UiItem(
        "Panel", CornerRectFields(0, 0, 200, 100), Json::array(),
        Json::array({UiItem(
            "Bar", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 0}}, {"pivot", {0, 0}}, {"sizeDelta", {0, 10}}},
            Json::array(), Json::array({UiItem("Knob", {{"anchorMin", {1, 1}}, {"anchorMax", {1, 1}}})}))}))}))}));
    auto* panel = engine.scene().Find("Canvas/Panel")->GetComponent<UiRect>();
    auto* bar = engine.scene().Find("Canvas/Panel/Bar")->GetComponent<UiRect>();
    Transform& knob = engine.scene().Find("Canvas/Panel/Bar/Knob")->transform();

    // No frame runs in this test. The bar's width and the knob's position have to be right as soon
    // as the setter returns.
    panel->SetSizeDelta({300, 100});
    EXPECT_FLOAT_EQ(bar->width(), 300);
    EXPECT_FLOAT_EQ(knob.position().x, 300);  // read straight from the transform
    EXPECT_FLOAT_EQ(knob.position().y, 10);

    // Moving one corner keeps the other; "anchors to corners" keeps the place.
    bar->SetOffsetMin({20, 5});
    // The left edge goes to 20 and the bottom to 5, while the right edge stays at 300 and the top
    // at 10, which leaves 280 x 5.
    EXPECT_EQ(bar->screenRect(), (UiBox{20, 5, 280, 5}));
    const Vector2 parentSize{panel->width(), panel->height()};
    // Each offset becomes a share of the parent's size and is added to its anchor. Here lo is
    // (20/300, 5/100) and hi is (1, 10/100), so zero offsets then describe the same box.
    const Vector2 lo = bar->anchorMin() + bar->offsetMin() / parentSize;
    const Vector2 hi = bar->anchorMax() + bar->offsetMax() / parentSize;
    // The box is compared only after these four calls, since the steps between them may describe
    // other boxes.
    bar->SetAnchorMin(lo);
    bar->SetAnchorMax(hi);
    bar->SetOffsetMin({0, 0});
    bar->SetOffsetMax({0, 0});
    ExpectBox(bar->screenRect(), {20, 5, 280, 5});
    panel->SetSizeDelta({600, 100});  // now it stretches with the panel
    // The left anchor is now 1/15 of the width, so at 600 wide the edge is at 40, and the 560 up
    // to the right edge remain.
    ExpectBox(bar->screenRect(), {40, 5, 560, 5});
    panel->SetSizeDelta({300, 100});

    // Moving the transform directly moves the anchored position with it.
    bar->transform().SetPosition({50, 30, 0});
    // The pivot is at the bottom left and was at (20, 5) with an anchored position of zero. The
    // move to (50, 30) therefore shows as (30, 25).
    EXPECT_NEAR(bar->anchoredPosition().x, 30, 1e-3);
    EXPECT_NEAR(bar->anchoredPosition().y, 25, 1e-3);
    ExpectBox(bar->screenRect(), {50, 30, 280, 5});

    // The screen size reaches canvases without a size of their own.
    engine.scene().Find("Canvas")->GetComponent<UiCanvas>()->SetSize({0, 0});
    ui.ui().SetScreenSize({1000, 500});
    EXPECT_EQ(engine.scene().Find("Canvas")->GetComponent<UiRect>()->screenRect(), (UiBox{0, 0, 1000, 500}));
}

TEST_F(UiTest, GridLaysOutActiveChildren) {
    Json cells = Json::array();
    for (const char* name : {"A", "B", "C", "D"}) cells.push_back(UiItem(name, Json::object()));
    // Switched off before loading, so the grid has to pass over B and give its place to C.
    cells[1]["active"] = false;
    // The row needs 5 + 3 * 100 + 2 * 10 = 325 of the 330 available, so three cells fit. Rows are
    // counted from the top: 200 - 10 - 50 gives y = 140, and the columns start at 5, 115 and 225.
    Load(Json::array({CanvasOf(Json::array({UiItem(
        "Grid", CornerRectFields(0, 0, 330, 200),
        Json::array({Json{{"class", "UiGridLayout"},
                          {"fields", {{"cellSize", {100, 50}}, {"spacing", {10, 5}}, {"padding", {5, 0, 10, 0}}}}}}),
        cells)}))}));
    // The grid places its cells during a frame, so one has to run before the boxes are read.
    ui.Frames();
    auto screen = [&](const char* name) {
        return engine.scene().Find(std::string("Canvas/Grid/") + name)->GetComponent<UiRect>()->screenRect();
    };
    // Three cells fit a row: A, C, D in order, from the top left.
    EXPECT_EQ(screen("A"), (UiBox{5, 140, 100, 50}));
    EXPECT_EQ(screen("C"), (UiBox{115, 140, 100, 50}));
    EXPECT_EQ(screen("D"), (UiBox{225, 140, 100, 50}));
}

TEST_F(UiTest, GridPutsBackAMovedCellAndLeavesCellsInPlaceAlone) {
    Load(Json::array({CanvasOf(
        Json::array({UiItem("Grid", CornerRectFields(0, 0, 330, 200),
                            Json::array({Json{{"class", "UiGridLayout"}, {"fields", {{"cellSize", {100, 50}}}}}}),
                            Json::array({UiItem("A", Json::object()), UiItem("B", Json::object())}))}))}));
    ui.Frames();
    Transform& b = engine.scene().Find("Canvas/Grid/B")->transform();
    const Vector3 placed = b.localPosition();
    // Positions alone could not tell a cell left alone from one written again with the same
    // values, so the stamp is compared.
    const std::uint64_t stamp = b.poseStamp();
    ui.Frames(3);
    EXPECT_EQ(b.poseStamp(), stamp);  // laid out where it is: no move at all
    // The cell is pushed off its place behind the grid's back; the next frame must return it to
    // exactly where it was.
    b.SetLocalPosition(placed + Vector3{7, -3, 0});
    ui.Frames();
    EXPECT_EQ(b.localPosition(), placed);
}

TEST_F(UiTest, ASettledGridLaysOutAgainAfterAnyChangeItReads) {
    // Each change, made once the grid has settled, is laid out by the next late step.
    struct Case {
        const char* what;
        std::function<void(Engine&)> change;
        // With a cell switched off both boxes are equal: A keeps the box it had, and B moves into
        // the place that came free.
        UiBox a, b;  // screen boxes of the two cells afterwards
    };
    // The path has to name an existing object, since the result of Find is used at once.
    auto rect = [](Engine& e, const char* path) { return e.scene().Find(path)->GetComponent<UiRect>(); };
    const std::vector<Case> cases = {
        {"nothing", [](Engine&) {}, {0, 150, 100, 50}, {100, 150, 100, 50}},
        {"a cell's own size",
         [&](Engine& e) {
             // The grid decides the size of its cells, so this one is overwritten with 100 x 50
             // again.
             rect(e, "Canvas/Grid/B")->SetSizeDelta({30, 30});
         },
         {0, 150, 100, 50},
         {100, 150, 100, 50}},
        {"a cell moved",
         [](Engine& e) {
             e.scene().Find("Canvas/Grid/A")->transform().SetLocalPosition({1, 2, 0});
         },
         {0, 150, 100, 50},
         {100, 150, 100, 50}},
        {"a cell switched off",
         [](Engine& e) { e.scene().Find("Canvas/Grid/A")->SetActive(false); },
         {0, 150, 100, 50},
         {0, 150, 100, 50}},
        {"the grid narrower",
         [&](Engine& e) {
             // Only one cell of 100 fits into 150, so B wraps to a second row at y = 200 - 2 * 50
             // = 100.
             rect(e, "Canvas/Grid")->SetSizeDelta({150, 200});
         },
         {0, 150, 100, 50},
         {0, 100, 100, 50}},
        {"the grid taller",
         [&](Engine& e) {
             // Cells hang from the top edge, so a grid 100 taller lifts both by 100, from 150 to
             // 250.
             rect(e, "Canvas/Grid")->SetSizeDelta({330, 300});
         },
         {0, 250, 100, 50},
         {100, 250, 100, 50}},
        {"the grid's cell size",
         [](Engine& e) {
             // Assigned to the member directly, without a setter call, so the grid must notice the
             // new value when it next looks. The top row is then at 200 - 40 = 160.
             e.scene().Find("Canvas/Grid")->GetComponent<UiGridLayout>()->cellSize = {60, 40};
         },
         {0, 160, 60, 40},
         {60, 160, 60, 40}},
        {"the grid's spacing",
         [](Engine& e) {
             e.scene().Find("Canvas/Grid")->GetComponent<UiGridLayout>()->spacing = {10, 0};
         },
         {0, 150, 100, 50},
         {110, 150, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        testing::UiDriver driver{e};
        const Json grid = UiItem("Grid", CornerRectFields(0, 0, 330, 200),
                                 Json::array({Json{{"class", "UiGridLayout"}, {"fields", {{"cellSize", {100, 50}}}}}}),
                                 Json::array({UiItem("A", Json::object()), UiItem("B", Json::object())}));
        e.LoadSceneFromData(Json{{"objects", Json::array({CanvasOf(Json::array({grid}))})}}, 0);
        // Gives the grid time to settle, so that the change below meets one with nothing left to
        // do, not one still in its first layout.
        driver.Frames(3);
        UiRect* a = rect(e, "Canvas/Grid/A");
        UiRect* b = rect(e, "Canvas/Grid/B");
        c.change(e);
        // A single frame has to be enough to take the change in.
        driver.Frames();
        ExpectBox(a->screenRect(), c.a);
        ExpectBox(b->screenRect(), c.b);
    }
}

// Applies the same values through SetCell to one item and through the four single setters to its
// twin, then compares the two. Whoever changes one of the paths has to keep the other in step.
TEST_F(UiTest, SetCellIsTheFourSettersInOrder) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, sizeDelta, anchoredPosition;
    };
    // The first case gives the values the items already have, so it covers a call that changes no
    // field, after the transform was moved directly.
    const std::vector<Case> cases = {
        {"what it holds", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0}},
        {"a new place", {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {12, -8}},
        {"top-left cell", {0, 1}, {0, 1}, {60, 30}, {35, -20}},
        {"stretched", {0, 0}, {1, 1}, {-10, -10}, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        // One and Two are twins in the same parent. Each has an inner item anchored from the
        // centre to the top right corner, so its place depends on the size of its parent and shows
        // whether a change was passed down.
        e.LoadSceneFromData(
            Json{{"objects", Json::array({CanvasOf(Json::array({UiItem(
                                 "Parent", CornerRectFields(100, 100, 400, 300), Json::array(),
                                 Json::array({UiItem("One", Json::object(), Json::array(),
                                                     Json::array({UiItem("Inner", {{"anchorMax", {1, 1}}})})),
                                              UiItem("Two", Json::object(), Json::array(),
                                                     Json::array({UiItem("Inner", {{"anchorMax", {1, 1}}})}))}))}))})}},
            0);
        auto* one = e.scene().Find("Canvas/Parent/One")->GetComponent<UiRect>();
        auto* two = e.scene().Find("Canvas/Parent/Two")->GetComponent<UiRect>();
        // Both moved directly first: the move is taken into the anchored position either way.
        one->transform().SetLocalPosition({5, 6, 0});
        two->transform().SetLocalPosition({5, 6, 0});
        one->SetCell(c.anchorMin, c.anchorMax, c.sizeDelta, c.anchoredPosition);
        two->SetAnchorMin(c.anchorMin);
        two->SetAnchorMax(c.anchorMax);
        two->SetSizeDelta(c.sizeDelta);
        two->SetAnchoredPosition(c.anchoredPosition);
        // Compared exactly, not with a tolerance: both ways have to end in the same numbers.
        EXPECT_EQ(one->transform().localPosition(), two->transform().localPosition());
        EXPECT_EQ(one->anchoredPosition(), two->anchoredPosition());
        EXPECT_EQ(one->sizeDelta(), two->sizeDelta());
        // The inner items must agree too, so SetCell has to update what lies below it just as the
        // setters do.
        EXPECT_EQ(e.scene().Find("Canvas/Parent/One/Inner")->transform().localPosition(),
                  e.scene().Find("Canvas/Parent/Two/Inner")->transform().localPosition());
        EXPECT_EQ(one->screenRect().size(), two->screenRect().size());
    }
}

TEST_F(UiTest, PointerReachesTheTopmostItemThatTakesIt) {
    struct Case {
        const char* what;
        // Edits the scene data of the top item before it is loaded, so each case starts with the
        // changed state and never switches it at run time.
        std::function<void(Json& top)> change;
        std::string clicked;
    };
    const std::vector<Case> cases = {
        {"the later sibling is on top", [](Json&) {}, "Top"},
        {"an inactive item is passed over", [](Json& top) { top["active"] = false; }, "Bottom"},
        {"a graphic that lets the pointer through",
         [](Json& top) {
             // Index 1 is meant to be the image, which counts on UiItem putting one component of
             // its own ahead of those passed in.
             top["components"][1]["fields"] = {{"takesPointer", false}};
         },
         "Bottom"},
        {"a disabled graphic", [](Json& top) { top["components"][1]["enabled"] = false; }, "Bottom"},
        {"a fade group that is not interactable",
         [](Json& top) {
             top["components"].push_back({{"class", "UiFadeGroup"}, {"fields", {{"interactable", false}}}});
         },
         "Bottom"},
        {"a child of the top item takes it, the top item gets the click",
         [](Json& top) {
             top["components"][1]["fields"] = {{"takesPointer", false}};
             // The label covers the pressed point and takes the pointer but has no listener, so
             // the events go up to its parent. The parent's own image is switched off for the
             // pointer, which proves that the label was hit.
             top["children"].push_back(
                 UiItem("Label", CornerRectFields(0, 0, 60, 60), Json::array({{{"class", "UiText"}}})));
         },
         "Top"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Journal().clear();
        Engine e;
        testing::UiDriver driver(e);
        // Both items are 100 x 100, with an image for the pointer to hit and a probe that records
        // what arrives.
        auto probe = [](const std::string& name, float x) {
            return UiItem(name, CornerRectFields(x, 100, 100, 100),
                          Json::array({{{"class", "UiImage"}}, {{"class", "PointerProbe"}}}));
        };
        Json top = probe("Top", 150);
        c.change(top);
        e.LoadSceneFromData(Json{{"objects", Json::array({CanvasOf(Json::array({probe("Bottom", 100), top}))})}}, 0);
        // Bottom spans x from 100 to 200 and Top from 150 to 250, so x = 170 lies in both and the
        // order of the items decides.
        driver.PressAt({170, 150});
        driver.ReleaseAt({170, 150});
        // The whole journal is compared, so an event that reached the other item as well would
        // fail the case.
        EXPECT_EQ(Journal(), (std::vector<std::string>{c.clicked + ".Down", c.clicked + ".Up", c.clicked + ".Click"}));
    }
}

TEST_F(UiTest, DragGoesToItsOriginAndDropsOnTheItemUnderThePointer) {
    auto slot = [](const std::string& name, float x) {
        return UiItem(name, CornerRectFields(x, 0, 100, 100),
                      Json::array({{{"class", "UiImage"}}, {{"class", "PointerProbe"}}}));
    };
    Load(Json::array({CanvasOf(Json::array({slot("Two", 0), slot("Four", 200)}))}));
    // The 3 asks for three moves, which show as three Drag entries. The origin keeps getting the
    // events, even over the other slot; the target gets just the Drop, between Up and EndDrag, and
    // there is no Click.
    ASSERT_TRUE(ui.Drag("Canvas/Two", "Canvas/Four", 3));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Two.Down", "Two.BeginDrag", "Two.Drag", "Two.Drag", "Two.Drag",
                                                   "Two.Up", "Four.Drop", "Two.EndDrag"}));
    // A move shorter than the drag threshold is still a click.
    Journal().clear();
    ui.PressAt({50, 50});
    // The pointer moves by (5, 2), a little over 5 units, which is too short to begin a drag, so
    // the release still counts as a click.
    ui.MoveTo({55, 52});
    ui.ReleaseAt({55, 52});
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Two.Down", "Two.Up", "Two.Click"}));
}

TEST_F(UiTest, DragOnAButtonInAListScrollsTheListAndClicksNothing) {
    // The content is 600 wide in a list 200 wide, so it can scroll by 400. The button fills its
    // first 100 units and has to let drags through to the list.
    Json content = UiItem(
        "Content", {{"anchorMin", {0, 1}}, {"anchorMax", {0, 1}}, {"pivot", {0, 1}}, {"sizeDelta", {600, 100}}},
        Json::array(),
        Json::array({UiItem(
            "Button", CornerRectFields(0, 0, 100, 100),
            Json::array({{{"class", "UiImage"}},
                         {{"class", "UiButton"},
                          {"fields", {{"onClick", {{{"target", {{"ref", "Probe"}}}, {"method", "Clicked"}}}}}}}}))}));
    // The probe is on an object outside the canvas, so the pointer never reaches it, and its
    // journal entries come from the button's bound call alone.
    Load(Json::array(
        {Json{{"name", "Probe"}, {"components", Json::array({{{"class", "PointerProbe"}}})}},
         CanvasOf(Json::array({UiItem(
             "List", CornerRectFields(0, 0, 200, 100),
             Json::array(
                 {{{"class", "UiImage"}},
                  {{"class", "UiScrollView"},
                   {"fields",
                    {{"content", {{"ref", "Canvas/List/Content"}}}, {"vertical", false}, {"movementType", 2}}}}}),
             Json::array({content}))}))}));
    auto* list = engine.scene().Find("Canvas/List")->GetComponent<UiScrollView>();
    int began = 0;
    int ended = 0;
    // The list's own events are counted, to show that the drag went to the list although it was
    // pressed on the button.
    list->onBeginDrag.AddListener([&](const PointerEvent&) { ++began; });
    list->onEndDrag.AddListener([&](const PointerEvent&) { ++ended; });
    // Keeps the content from gliding on after the release, so its position is the one the drag
    // left.
    list->decelerationRate = 0;

    EXPECT_TRUE(ui.Click("Canvas/List/Content/Button"));
    EXPECT_EQ(Journal(), std::vector<std::string>{"Probe.Clicked"});

    // The drag begins at the threshold (40) and moves the content with the pointer from there.
    ui.PressAt({50, 50});
    ui.MoveTo({40, 50});
    // From the start of the drag at 40 to -160 is 200 to the left, hence the anchored position of
    // -200 below.
    ui.MoveTo({-160, 50});
    ui.ReleaseAt({-160, 50});
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Journal(), std::vector<std::string>{"Probe.Clicked"});
    auto* rect = engine.scene().Find("Canvas/List/Content")->GetComponent<UiRect>();
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -200);
    // 200 of the 400 units that can be scrolled is one half; setting 1 goes to the far end, at 200
    // - 600 = -400.
    EXPECT_FLOAT_EQ(list->horizontalNormalizedPosition(), 0.5f);
    list->SetHorizontalNormalizedPosition(1);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -400);
    // Clamped: a drag further right than the content reaches stops at its edge.
    ui.PressAt({150, 50});
    ui.MoveTo({160, 50});
    // The content is at -400 and the pointer goes 540 to the right, which would put it at 140; the
    // left edge holds it at 0.
    ui.MoveTo({700, 50});
    ui.ReleaseAt({700, 50});
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0);
    // A mouse wheel over the list scrolls it (a step to the right shows what lies right), within its
    // edges; where there is no list it scrolls nothing.
    UiSystem& pointer = engine.AddService<UiSystem>(engine);
    EXPECT_TRUE(pointer.Scroll({50, 50}, {1, 0}));
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -list->scrollSensitivity);
    // A hundred steps back would go far past the start, so the content stops at 0, and the call
    // still reports that a list took it.
    EXPECT_TRUE(pointer.Scroll({50, 50}, {-100, 0}));
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0);
    EXPECT_FALSE(pointer.Scroll({500, 500}, {1, 0}));
}

TEST_F(UiTest, ControlsRaiseTheirEventsWhenSetFromCode) {
    // No canvas is needed: the controls keep their state and raise their events without being
    // drawn or touched.
    GameObject* root = engine.scene().CreateObject("Root");
    auto* group = root->AddComponent<UiToggleGroup>();
    auto* first = engine.scene().CreateObject("First", &root->transform())->AddComponent<UiToggle>();
    auto* second = engine.scene().CreateObject("Second", &root->transform())->AddComponent<UiToggle>();
    std::vector<std::string> events;
    first->onValueChanged.AddListener([&](bool on) { events.push_back(std::string("first ") + (on ? "on" : "off")); });
    second->onValueChanged.AddListener(
        [&](bool on) { events.push_back(std::string("second ") + (on ? "on" : "off")); });

    first->SetIsOn(true);
    first->SetIsOn(true);  // no change, no event
    // Changes the state silently. The event from the next SetIsOn(true) proves that the toggle
    // really was off.
    first->SetIsOnWithoutNotify(false);
    first->SetIsOn(true);
    EXPECT_EQ(events, (std::vector<std::string>{"first on", "first on"}));

    events.clear();
    first->SetGroup(group);
    second->SetGroup(group);
    // The group switches the other toggle off before the new one reports, so "first off" comes
    // ahead of "second on".
    second->SetIsOn(true);
    // Refused without an event: the toggle stays on, as the check below confirms.
    second->SetIsOn(false);  // the last one on, in a group that cannot be empty
    EXPECT_EQ(events, (std::vector<std::string>{"first off", "second on"}));
    EXPECT_TRUE(second->isOn());

    // A slider bound before its range is set hears the value move into the range.
    auto* slider = root->AddComponent<UiSlider>();
    std::vector<float> values;
    // Listens before the range is set, so the correction to the new minimum is heard. SetMinValue
    // lifts the value to 0.1, SetMaxValue leaves it alone and raises nothing, SetValue gives 0.7,
    // and whole numbers round that to 1.
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    slider->SetMinValue(0.1f);
    slider->SetMaxValue(1.2f);
    slider->SetValue(0.7f);
    slider->SetWholeNumbers(true);
    EXPECT_EQ(values, (std::vector<float>{0.1f, 0.7f, 1.0f}));

    auto* field = root->AddComponent<UiInputField>();
    field->SetCharacterLimit(3);
    // Each of these letters takes two bytes in UTF-8, so a limit counted in bytes would cut the
    // second one in half.
    field->SetText("čćžš");  // characters, not bytes
    EXPECT_EQ(field->text(), "čćž");
}

TEST_F(UiTest, ButtonRemoveAllThenAdd) {
    // Two calls bound in the scene: one without arguments to the button's own probe, one that
    // passes false to SetActive on another object.
    const Json calls = {{{"target", {{"ref", "Canvas/Button"}}}, {"method", "Clicked"}},
                        {{"target", {{"ref", "Panel"}}}, {"method", "SetActive"}, {"args", {false}}}};
    Load(Json::array(
        {Json{{"name", "Panel"}},
         CanvasOf(Json::array({UiItem("Button", CornerRectFields(0, 0, 100, 100),
                                      Json::array({{{"class", "UiImage"}},
                                                   {{"class", "PointerProbe"}},
                                                   {{"class", "UiButton"}, {"fields", {{"onClick", calls}}}}}))}))}));
    auto* button = engine.scene().Find("Canvas/Button")->GetComponent<UiButton>();
    button->onClick.AddListener([] { Journal().push_back("old"); });
    button->onClick.AddListener([] { Journal().push_back("older"); });
    // Drops the listeners added from code, so "old" and "older" never reach the journal.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([] { Journal().push_back("new"); });

    ASSERT_TRUE(ui.Click("Canvas/Button"));
    // The call bound in the scene is part of the scene and stays; it runs before the listeners.
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"Button.Down", "Button.Up", "Button.Click", "Button.Clicked", "new"}));
    // Shows that the second bound call ran too and was given its argument.
    EXPECT_FALSE(ui.Find("Panel")->activeSelf());

    // A button that is not interactable runs neither its bound calls nor its listeners, but the
    // probe on the same object still gets the pointer events.
    button->interactable = false;
    Journal().clear();
    ASSERT_TRUE(ui.Click("Canvas/Button"));
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Button.Down", "Button.Up", "Button.Click"}));
}

TEST(RichTextTest, ParsesTagsAndKeepsEscapedTextAsTyped) {
    const std::string name = "<color=red>Boss</color> & co";
    // The name holds markup of its own. Without Escape its colour tag would be read as a tag, and
    // the text would not come out as typed.
    const std::string line = "<b><color=#FFF>" + RichText::Escape(name) + ":</color></b> hi";
    auto runs = RichText::Parse(line);
    // The escaped name and the colon share one style and form one run; closing the tags starts the
    // second, which has no colour set.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, name + ":");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].color, Color::White);
    EXPECT_EQ(runs[1].text, " hi");
    EXPECT_FALSE(runs[1].bold);
    EXPECT_FALSE(runs[1].color.has_value());
    EXPECT_EQ(RichText::Strip(line), name + ": hi");

    struct Case {
        const char* markup;
        const char* shown;
    };
    // Quotes around a colour name are accepted. An unknown tag, an unknown colour and a closing
    // tag without its opening stay in the text as typed. Escapes are decoded once, so "&amp;lt;"
    // shows as "&lt;" and not as "<".
    const std::vector<Case> cases = {
        {"[dbg] <color='red'>boom</color> \n", "[dbg] boom \n"},
        {"<color=yellow>Price: 5 </color>", "Price: 5 "},
        {"a < b </b> <unknown> <color=nope>x", "a < b </b> <unknown> <color=nope>x"},
        {"&lt;b&gt; &amp;lt;", "<b> &lt;"},
    };
    for (const auto& c : cases) EXPECT_EQ(RichText::Strip(c.markup), c.shown) << c.markup;

    EXPECT_EQ(RichText::ParseColor("#F00"), Color::Red);
    // With eight digits the last two are the alpha: 80 in hex is 128, so it is 128 / 255.
    EXPECT_EQ(RichText::ParseColor("#00FF0080"), (Color{0, 1, 0, 128 / 255.0f}));
    EXPECT_EQ(RichText::ParseColor("'yellow'"), (Color{1, 1, 0, 1}));
    // Five digits fit none of the forms, so there is no colour at all, not a partly read one.
    EXPECT_FALSE(RichText::ParseColor("#12345").has_value());
}

}  // namespace
}  // namespace grell
