// The weapon quick bar of the committed HUD, used with the finger: the drop table (a slot onto
// another moves its gun, a slot onto itself changes nothing, a list gun onto a slot leaves it in
// that slot only, an empty slot carries nothing, the list takes no drops), every drop saved under
// "InventorySave" and read back by the next match, taps that select a slot's gun, and the level
// and boost labels.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "combat/weapon_list.h"
#include "data/binary_records.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/hud_fixture.h"
#include "platform/base/log.h"
#include "platform/core/settings.h"
#include "platform/ui/ui_graphics.h"
#include "progression/inventory_item.h"

namespace grell {
namespace {

using testing::Hud;

constexpr const char* kKey = "InventorySave";

class QuickBarTest : public testing::HudTest {
protected:
    ~QuickBarTest() override {
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }

    static std::string Slot(std::string_view name) { return Hud("pnlHud/QuickBar/" + std::string(name)); }
    static std::string ListItem(const GunPtr& gun) { return Hud("pnlHud/pnlWeapons/Guns/Content/" + gun->NameStatic); }

    InventoryItem& SlotItem(std::string_view name) { return *ui.Get<InventoryItem>(Slot(name)); }
    // Slot name -> gun id, for every slot of the bar.
    std::map<std::string, int> Bar() {
        std::map<std::string, int> out;
        for (const auto& slot : gm->allQuickBarSlots) out[slot->gameObject().name()] = slot->WeaponIndex;
        return out;
    }
    std::map<std::string, int> Saved() {
        std::map<std::string, int> out;
        if (!Prefs::HasKey(kKey)) return out;
        auto layout = DeserializeBinaryDataFromString<InventorySlots>(Prefs::GetString(kKey));
        EXPECT_TRUE(layout) << "the stored bar reads back";
        if (layout)
            for (const auto& [name, item] : layout.value()) out[name] = item.WeaponIndex;
        return out;
    }
    bool CursorShown() {
        GameObject* cursor = ui.Find(Hud(kDragCursorPath));
        return cursor && cursor->activeInHierarchy();
    }
    void OpenWeaponList() {
        ASSERT_TRUE(ui.Click(Hud("pnlHud/btnWeapons")));
        ASSERT_TRUE(gm->weaponsActive);
    }
    std::vector<GunPtr> guns;
};

TEST_F(QuickBarTest, DropsMoveAssignOrChangeNothingAndEveryDropIsSaved) {
    Start();
    guns = GunDefinition::AllActivateGuns();
    ASSERT_GE(guns.size(), 10u) << "the bar's nine defaults and one more";
    // A first match: the bar takes the first guns in its slot order, and nothing is stored yet.
    const std::vector<std::string> order = {"First", "Two", "Three", "Four", "Seven", "Eight", "Nine", "Five", "Six"};
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(Bar()[order[i]], guns[i]->ID) << order[i];
    EXPECT_FALSE(Prefs::HasKey(kKey));
    EXPECT_EQ(SlotItem("First").Icon, guns[0]->PathToIcon);
    OpenWeaponList();

    struct Case {
        std::string what;
        std::string from;  // a slot, or "list:<index of the gun>"
        std::string via;   // where the finger passes on the way (empty: straight there)
        std::string to;
        std::map<std::string, int> changes;  // slot -> gun id after the drop (-1: empty)
        bool saves = true;
    };
    const int g1 = guns[1]->ID, g8 = guns[8]->ID, g9 = guns[9]->ID;
    const std::vector<Case> cases = {
        {"a slot onto another moves its gun; the gun there leaves the bar",
         "Two",
         "",
         "Four",
         {{"Four", g1}, {"Two", -1}}},
        {"a slot dragged away and back onto itself stays as it was", "Four", "Three", "Four", {}, false},
        {"a list gun onto a slot takes it out of its other slot", "list:8", "", "First", {{"First", g8}, {"Six", -1}}},
        {"a gun new to the bar goes into the slot", "list:9", "", "Three", {{"Three", g9}}},
        {"an empty slot carries nothing, not the gun dragged before it", "Two", "", "Seven", {}, false},
        {"the weapon list takes no drops", "Five", "", "list:0", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::DeleteKey(kKey);
        std::map<std::string, int> expected = Bar();
        for (const auto& [slot, id] : c.changes) expected[slot] = id;
        auto path = [&](const std::string& end) {
            return end.starts_with("list:") ? ListItem(guns[std::stoul(end.substr(5))]) : Slot(end);
        };
        if (c.via.empty()) {
            ASSERT_TRUE(ui.Drag(path(c.from), path(c.to)));
        } else {
            ASSERT_TRUE(ui.DragThrough({path(c.from), path(c.via), path(c.to)}));
        }
        EXPECT_EQ(Bar(), expected);
        EXPECT_FALSE(CursorShown()) << "the cursor is gone once the finger lifts";
        EXPECT_EQ(InventoryDragCursor::Data(), nullptr) << "nothing stays carried";
        if (c.saves) {
            EXPECT_EQ(Saved(), Bar()) << "the whole bar is stored";
        } else {
            EXPECT_FALSE(Prefs::HasKey(kKey)) << "nothing is stored";
        }
    }

    // The next match reads the bar back, slot by slot, icons included.
    const std::map<std::string, int> arranged = Bar();
    const std::string firstIcon = SlotItem("First").Icon;
    ASSERT_TRUE(ui.Drag(Slot("Nine"), Slot("Eight")));  // one more drop stores the final bar
    const std::map<std::string, int> stored = Bar();
    ASSERT_EQ(Saved(), stored);
    Start();
    EXPECT_EQ(Bar(), stored);
    EXPECT_EQ(SlotItem("First").Icon, firstIcon);
    EXPECT_EQ(SlotItem("First").WeaponIndex, arranged.at("First"));
    EXPECT_EQ(SlotItem("Two").ItemName, "");
}

TEST_F(QuickBarTest, ACarriedItemIsHeldByAHandleAndDroppedWithItsScene) {
    Start();
    // A press on a filled slot carries it while the finger is down.
    ui.PressAt(ui.CenterOf(Slot("First")));
    EXPECT_EQ(InventoryDragCursor::Data(), &SlotItem("First"));
    EXPECT_TRUE(CursorShown());
    // A new match while it is carried: the old slot is gone, and so is what was carried.
    Start();
    EXPECT_EQ(InventoryDragCursor::Data(), nullptr);
    ui.ReleaseAt({0, 0});
    EXPECT_EQ(InventoryDragCursor::Data(), nullptr);
}

TEST_F(QuickBarTest, ATapSelectsTheSlotsGunAndClosesTheWeaponList) {
    Start();
    guns = GunDefinition::AllActivateGuns();
    ASSERT_GE(guns.size(), 2u);
    OpenWeaponList();
    ASSERT_TRUE(ui.Click(Slot("Two")));
    ASSERT_TRUE(gm->GunSelected());
    EXPECT_EQ(gm->GunSelected()->ID, guns[1]->ID);
    EXPECT_FALSE(gm->weaponsActive) << "the list closes";
    EXPECT_FALSE(ui.Visible(Hud("pnlHud/pnlWeapons")));
    EXPECT_EQ(ui.Text(Hud("pnlHud/lblItemName")),
              std::to_string(guns[1]->BulletsNow) + "/" + std::to_string(guns[1]->BulletsMax));

    // An empty slot: nothing changes.
    ASSERT_TRUE(ui.Drag(Slot("Two"), Slot("Five")));
    ASSERT_TRUE(ui.Click(Slot("Two")));
    EXPECT_EQ(gm->GunSelected()->ID, guns[1]->ID);
    EXPECT_FALSE(gm->weaponsActive);
}

TEST_F(QuickBarTest, ASlotShowsItsGunsLevelAndItsBoost) {
    Start();
    guns = GunDefinition::AllActivateGuns();
    ASSERT_GE(guns.size(), 2u);
    struct Case {
        int level;
        bool boost;
        std::string label;
    };
    for (const Case& c : {Case{0, false, ""}, Case{3, true, "3"}, Case{10, false, "10"}}) {
        SCOPED_TRACE(c.level);
        guns[0]->GunLevel = c.level;
        guns[0]->BoostActive = c.boost;
        // What the shop's gun card calls after a buy, an upgrade or a boost.
        gm->Call("RefreshQuickBarSlots");
        EXPECT_EQ(ui.Text(Slot("First") + "/txtLevel"), c.label);
        EXPECT_EQ(ui.Visible(Slot("First") + "/imgBoost"), c.boost);
    }
    // An empty slot shows neither.
    ASSERT_TRUE(ui.Drag(Slot("First"), Slot("Five")));
    EXPECT_FALSE(ui.Visible(Slot("First") + "/txtLevel"));
    EXPECT_FALSE(ui.Visible(Slot("First") + "/imgBoost"));
}

}  // namespace
}  // namespace grell
