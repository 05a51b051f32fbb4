// The in-match weapon list: which gun comes next when the one in hand runs dry, the look-ups and
// the old scrolling selector's bounds.
#include <gtest/gtest.h>

#include <memory>

#include "combat/combat_names.h"
#include "combat/weapon_list.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "progression/inventory_item.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// The two counts are the bullets in the clip and the spare ones; a gun has run dry when both are
// 0. The record is marked available and unlocked so that a test need not do it.
GunPtr Gun(int id, const std::string& name, int now, int spare, int type = GunType::kAutomatic) {
    auto gun = std::make_shared<GunClass>();
    gun->ID = id;
    gun->Name = gun->NameStatic = name;
    gun->Type = type;
    gun->BulletsInClip = 10;
    gun->BulletsNow = now;
    gun->BulletsMax = spare;
    gun->isAvailableInThisGame = true;
    gun->Unlocked = true;
    return gun;
}

class WeaponListTest : public ::testing::Test {
protected:
    WeaponListTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER.Of(engine) = true;
        Constants::HUNTER.Of(engine) = false;
        // From here on the static calls act on this engine. The two flags above name it themselves
        // through Of.
        Engine::Scope scope(engine);
        content = std::make_shared<DataContainer>();
        content->allGuns = {Gun(1, "A", 5, 5), Gun(2, "B", 5, 5), Gun(3, "C", 5, 5)};
        // The content has to be in place before the catalogue is reset and the scene is loaded,
        // because the list makes its items from these guns during the step below.
        Helpers::SetDataCont(content);
        GunDefinition::Reset();
        Json item = Obj("Item", Json::array(), Json::array({Obj("textureSprite", Json::array({Comp("UiRawImage")}))}));
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({Obj("SpawnPos", Json::array(), Json::array({Obj("red"), Obj("blue")})),
                                          Obj("Manager", Json::array({Comp("GameManager")})),
                                          Obj("Weapons", Json::array({Comp("ActiveGuns")}), Json::array({item}))})}},
            1);
        engine.Step(0.02f);
        gm = engine.scene().FindObjectOfType<GameManager>();
        list = engine.scene().FindObjectOfType<ActiveGuns>();
    }
    ~WeaponListTest() override {
        // The constructor's scope has ended, so the clean-up opens its own while the engine member
        // still exists.
        Engine::Scope scope(engine);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    void Bar(std::vector<QuickBarSlot> slots) {
        // The lambda keeps its own copy of the slots, so the list reads the same bar each time
        // until this is called again.
        list->quickBarSlots = [slots] { return slots; };
    }
    GunPtr Named(const std::string& name) { return list->GetWeaponByName(name); }
    std::string Selected() const { return gm->GunSelected() ? gm->GunSelected()->NameStatic : "none"; }

    Engine engine;
    std::shared_ptr<DataContainer> content;
    GameManager* gm = nullptr;
    ActiveGuns* list = nullptr;
};

TEST_F(WeaponListTest, EveryGunOfTheMatchGetsAnItemNamedAfterIt) {
    std::vector<std::string> items;
    for (Transform* child : list->transform().children()) items.push_back(child->gameObject().name());
    EXPECT_EQ(items, (std::vector<std::string>{"Item", "A", "B", "C"}));
    // The pattern "Item" stays as the first child next to the items made from it, so there are
    // four children but three guns.
    EXPECT_EQ(list->weaponsIndex, 3);
    EXPECT_EQ(list->GetWeaponById(2)->NameStatic, "B");
    LogRecorder log;
    EXPECT_EQ(list->GetWeaponById(7), nullptr);
    EXPECT_TRUE(log.Contains("Ime za gun '7' nije pronadjeno"));
}

TEST_F(WeaponListTest, AnEmptyGunGivesWayToTheNextGunWithAmmunitionOnTheBarThenInTheList) {
    struct Case {
        const char* name;
        std::vector<QuickBarSlot> bar;
        const char* selected;
        std::vector<std::pair<const char*, int>> ammo;  // guns emptied (clip, spare) before the switch
        const char* want;
    };
    // The bar has a gap in the middle and leaves out B. A result of C or A therefore comes from
    // the bar, while B can come only from the list. With A in hand and C spent, no slot is left to
    // offer, and the search falls back to the list and finds B.
    const std::vector<QuickBarSlot> aGapC = {{"A", 1}, {"", -1}, {"C", 3}};
    const Case cases[] = {
        {"next filled slot", aGapC, "A", {}, "C"},
        {"wraps to the first slot", aGapC, "C", {}, "A"},
        {"an empty slot gun is passed over", aGapC, "A", {{"C", 0}}, "B"},
        {"only itself on the bar: the list", {{"A", 1}}, "A", {}, "B"},
        {"a spare bullet is ammunition", aGapC, "A", {{"C", 1}}, "C"},
        {"not on the bar: the list", {{"B", 2}}, "A", {}, "B"},
        {"nothing left anywhere: no switch", aGapC, "A", {{"B", 0}, {"C", 0}}, "A"},
    };
    for (const Case& c : cases) {
        // All guns are refilled first, because the records are shared and would otherwise stay
        // empty from the case before.
        for (const GunPtr& g : list->glist) g->BulletsNow = g->BulletsMax = 5;
        for (auto [name, spare] : c.ammo) {
            Named(name)->BulletsNow = 0;
            Named(name)->BulletsMax = spare;
        }
        Bar(c.bar);
        gm->gunSelected = Named(c.selected);
        gm->gunSelected->BulletsNow = gm->gunSelected->BulletsMax = 0;
        list->GiveMeNextSlotGunWithAmmo();
        EXPECT_EQ(Selected(), c.want) << c.name;
    }
    // The list alone wraps from the last gun to the first.
    for (const GunPtr& g : list->glist) g->BulletsNow = 5;
    // C has bullets again, yet the search still moves on to A: it starts behind the gun in hand
    // and does not ask whether that one is spent.
    gm->gunSelected = Named("C");
    list->GiveMeNextGunWithAmmo();
    EXPECT_EQ(Selected(), "A");
    // An empty list is safe.
    list->glist.clear();
    gm->gunSelected = nullptr;
    list->GiveMeNextSlotGunWithAmmo();
    EXPECT_EQ(Selected(), "none");
}

// The switch is set off through the manager's Shoot here, not by calling the list, so this covers
// the path from an empty shot to the new gun.
TEST_F(WeaponListTest, TheShotOfASpentGunSwitchesToTheNextOneWithAmmunition) {
    Bar({{"A", 1}, {"B", 2}});
    gm->gunSelected = Named("A");
    gm->gunSelected->BulletsNow = gm->gunSelected->BulletsMax = 0;
    Constants::CAN_SHOOT.Of(engine) = true;
    gm->Shoot();
    EXPECT_EQ(Selected(), "B");
    EXPECT_TRUE(list->CheckIfNextWeaponIsNotNull(0));
    // The bar has two slots, so nothing follows index 1, although the list of guns does hold a
    // third one, C.
    EXPECT_FALSE(list->CheckIfNextWeaponIsNotNull(1));
}

TEST_F(WeaponListTest, WithoutItsOwnReaderTheListReadsTheManagersQuickBar) {
    for (const char* name : {"A", "C"}) {
        GameObject* slot = engine.scene().CreateObject(name);
        auto* item = slot->AddComponent<InventoryItem>();
        item->ItemName = name;
        item->WeaponIndex = name[0] == 'A' ? 1 : 3;
        gm->allQuickBarSlots.push_back(item);
    }
    gm->gunSelected = Named("A");
    gm->gunSelected->BulletsNow = gm->gunSelected->BulletsMax = 0;
    list->GiveMeNextSlotGunWithAmmo();
    // B would be the answer if the list alone were searched, as it follows A there. Getting C
    // shows that the manager's slots were read.
    EXPECT_EQ(Selected(), "C");
}

// Unlike the search for ammunition, scrolling does not wrap. With two guns, a step back from 0
// stays at 0, and two steps forward end at 1, not at 2 or back at 0.
TEST(ScrollerGunsTest, StepsStopAtBothEnds) {
    Engine engine;
    Constants::Reset();
    Engine::Scope scope(engine);
    engine.LoadSceneFromData(
        Json{{"name", "Menu"}, {"objects", Json::array({Obj("Scroller", Json::array({Comp("ScrollerGuns")}))})}}, 1);
    auto* scroller = engine.scene().FindObjectOfType<ScrollerGuns>();
    scroller->glist = {Gun(1, "A", 1, 1), Gun(2, "B", 1, 1)};
    scroller->WeaponIndexMinus();
    EXPECT_EQ(scroller->currentSelectedIndex, 0);
    scroller->WeaponIndexPlus();
    scroller->WeaponIndexPlus();
    EXPECT_EQ(scroller->currentSelectedIndex, 1);
}

}  // namespace
}  // namespace grell
