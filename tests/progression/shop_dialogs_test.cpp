// The shop's confirmation dialog (the committed template, over the match shop's cards) and the
// gun-level simulator's rows.
#include <gtest/gtest.h>

#include <string>

#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "match/match_rewards.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "progression/guns_module.h"
#include "progression/progression_names.h"
#include "progression/shop_dialogs.h"
#include "progression/shop_gun.h"
#include "support/scene_data.h"

namespace grell {
namespace {

namespace Names = ProgressionNames;
using testing::Hud;

// Checks the shop's confirmation dialog on a running match HUD, and the text a gun-level simulator
// produces from its fields. The dialog is instantiated from its template, linked to the shop panel
// and given a card; its question depends on whether that card's gun is owned or locked, and its
// buttons are pressed through the UI. Guns and coins are static state, so they are prepared before
// the match starts and cleared by the fixture afterwards.
class ConfirmDialogTest : public testing::HudTest {
protected:
    ~ConfirmDialogTest() override {
        CoinBalance::Current() = {};
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
};

TEST_F(ConfirmDialogTest, TheDialogAsksAboutItsCardAndYesBuysIt) {
    Prefs::SetInt(Names::kCoinsKey, 100000);
    // Must come before Start, so that the shop's cards are built from these guns.
    GunDefinition::SetMyGunsFirstTime();
    Start();
    auto dialogTemplate = engine.resources().Load<Template>(Names::kConfirmDialogTemplate);
    ASSERT_NE(dialogTemplate, nullptr);
    GameObject* dialog = engine.scene().Instantiate(*dialogTemplate, gm->HudParent.Get());
    ASSERT_NE(dialog, nullptr);
    // The name is part of the UI path used by the lookups below.
    dialog->SetName("Confirm");
    auto* confirm = dialog->GetComponent<ConfirmDialogShop>();
    // The link is set by hand here; SetGun uses it to hide the shop while the question is open.
    confirm->panelShop = gm->HudObject("pnlShop");
    auto* list = gm->HudWidget<SetGunsModule>("scrollerGuns");

    // At level 3 the question has to name the next level, 4.
    GunDefinition::UpgradeById(35, 3);
    // Shown first, so that finding it inactive after SetGun proves the dialog hid it.
    gm->HudObject("pnlShop")->SetActive(true);
    confirm->SetGun(list->FindGunByID(35));
    EXPECT_EQ(ui.Text(Hud("Confirm/lblQuestion")), "Are you sure you want to update Colt 45 to level 4?");
    EXPECT_FALSE(gm->HudObject("pnlShop")->activeSelf());
    // A second SetGun replaces the question without closing the dialog; the locked Glock gets the
    // purchase wording.
    confirm->SetGun(list->FindGunByID(2));
    EXPECT_EQ(ui.Text(Hud("Confirm/lblQuestion")), "Are you sure? Glock");

    ASSERT_TRUE(ui.Click(Hud("Confirm/btnYes")));
    EXPECT_TRUE(GunDefinition::FindMyByID(2)->Unlocked);
    EXPECT_EQ(confirm->GetGun(), nullptr);
    EXPECT_FALSE(dialog->activeSelf());

    // No answers nothing.
    dialog->SetActive(true);
    confirm->SetGun(list->FindGunByID(35));
    // Read after the Glock was paid for, so an unchanged balance means No charged nothing.
    const int coins = Prefs::GetInt(Names::kCoinsKey);
    ASSERT_TRUE(ui.Click(Hud("Confirm/btnNo")));
    EXPECT_EQ(Prefs::GetInt(Names::kCoinsKey), coins);
    EXPECT_EQ(GunDefinition::FindMyByID(35)->GunLevel, 3);
    EXPECT_FALSE(dialog->activeSelf());
}

TEST(GunLevelSimulatorTest, TheRowsOfTheInitialValues) {
    struct Row {
        const char* what;
        Json fields;
        std::string rows;
    };
    // With add, the second and third arguments rise by one per level, from 11 and 26 at level 2 to
    // 13 and 28 at level 4. With onlyOne the clip argument stays at the given 10.
    const Row rows[] = {
        {"by percentage, rounded for printing",
         {{"exp", true}, {"maxLevel", 1}},
         "\t tGun.AddGunLevel(2, 11, 26, 1,1);\n"},
        {"rounded every level",
         {{"add", true}, {"maxLevel", 4}},
         "\t tGun.AddGunLevel(2, 11, 26, 1,1);\n\t tGun.AddGunLevel(3, 12, 27, 1,1);\n"
         "\t tGun.AddGunLevel(4, 13, 28, 1,1);\n"},
        {"clip and ammunition kept",
         {{"exp", true}, {"onlyOne", true}, {"bulletInClip", 10}, {"maxLevel", 3}},
         "\t tGun.AddGunLevel(2, 11, 26, 10,1);\n\t tGun.AddGunLevel(3, 11, 28, 10,1);\n"},
        {"no rows", {{"exp", true}}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Engine engine;
        // Created before the simulator so that it catches what the first frame logs.
        LogRecorder log;
        GameObject* sim = testing::Build(engine, testing::ObjectWith("Simulator", "GunLevelSimulator", row.fields));
        engine.Step(0.02f);
        auto* simulator = sim->GetComponent<GunLevelSimulator>();
        EXPECT_EQ(simulator->output, row.rows);
        // The log is searched just for rows that expect text, since an empty string would prove
        // nothing.
        EXPECT_TRUE(row.rows.empty() || log.Contains(row.rows));
    }
}

}  // namespace
}  // namespace grell
