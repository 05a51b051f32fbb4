// The achievements panel's pages over the tracker, the rank ladder and the achievement toast.
#include <gtest/gtest.h>

#include <algorithm>

#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;

// Root of the list's rows; the page checks gather the texts below it.
const std::string kRows = Menu("pnlAchievements/pnlAchievementsChild/scrlPnlAchievementsContainer/scrlPnlAchievements");

// What the rows of a page show for the tracker's records: name, description and counter of each.
std::vector<std::string> Expected(Engine& engine, std::vector<AchievementType> types) {
    std::vector<std::string> out;
    // Empty texts are left out, so a record with a name and a description but no counter adds two
    // entries.
    for (Achievement* a : Achivements::Of(engine).GetAchievementCollection(types))
        for (const std::string& text : {a->Name, a->GetDescription(), a->GetCounterText()})
            if (!text.empty()) out.push_back(text);
    return out;
}

// Works on a copy and makes the comparisons independent of row order. Duplicates still count: two
// rows with the same counter text need two equal entries on the other side.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(MenuTest, EveryAchievementPageListsTheTrackersRecordsAndMarksItsButton) {
    // Installed before the menu is entered, so that the clicks below are recorded and can be
    // counted.
    auto& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    Achivements& tracker = Achivements::Of(engine);
    // Progress the panel shows as the record's counter.
    tracker.UpdateAchievementProgress(AchievementType::WeaponKill, 1, 3);
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnAchievements")));
    EXPECT_TRUE(ui.Visible(Menu("pnlAchievements")));
    EXPECT_FALSE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_EQ(analytics.CountOf(N::kAchievementClick), 1);
    EXPECT_EQ(analytics.CountOf(N::kAchievementWeapon), 0) << "opening shows the weapons page without its event";
    const auto weapons = Expected(engine, {AchievementType::WeaponKill, AchievementType::WeaponUpgrade});
    // Without this guard two empty lists would compare equal and the page check would prove
    // nothing.
    ASSERT_FALSE(weapons.empty());
    EXPECT_EQ(Sorted(ui.Texts(kRows)), Sorted(weapons));

    struct Page {
        std::string button;
        std::vector<AchievementType> types;
        std::string_view event;
    };
    // The kills page has the monsters' records in hunter mode only (this content's mode).
    std::vector<AchievementType> kills{AchievementType::KillsPlayers};
    // Follows the engine's current mode, so the expected list stays right if the content's mode
    // changes.
    if (Constants::HUNTER.Of(engine)) kills.push_back(AchievementType::KillsMonsters);
    // The weapons page comes last because opening the panel has already shown it without an event.
    // Its button is then clicked once, from another page, and its event count goes from 0 to 1
    // like the others.
    const Page pages[] = {
        {"btnMaps", {AchievementType::MapPlay, AchievementType::MapWin}, N::kAchievementMaps},
        {"btnExploration", {AchievementType::Secret}, N::kAchievementExplore},
        {"btnKills", kills, N::kAchievementKills},
        {"btnOther", {AchievementType::Others, AchievementType::Supplements}, N::kAchievementOther},
        {"btnWeapons", {AchievementType::WeaponKill, AchievementType::WeaponUpgrade}, N::kAchievementWeapon},
    };
    const std::vector<AchievementType> weaponTypes{AchievementType::WeaponKill, AchievementType::WeaponUpgrade};
    // Starts from at least 10 rows and from the size of the weapons page, which was already shown
    // when the panel opened.
    std::size_t largest = std::max<std::size_t>(10, tracker.GetAchievementCollection(weaponTypes).size());
    for (const Page& page : pages) {
        SCOPED_TRACE(page.button);
        ASSERT_TRUE(ui.Click(Menu("pnlAchievements/pnlCategories/" + page.button)));
        EXPECT_EQ(Sorted(ui.Texts(kRows)), Sorted(Expected(engine, page.types)));
        const std::size_t records = tracker.GetAchievementCollection(page.types).size();
        // A running maximum, since the pool grows but does not shrink. From 10, a page of 14
        // records would raise it to 14, and a following page of 3 would leave 14 rows with 3 of
        // them active.
        largest = std::max(largest, records);
        // Counts rows that are really on screen: the reference must still be set, and the row and
        // all its parents must be active.
        const auto shown = std::count_if(menu->achivementsPool.begin(), menu->achivementsPool.end(),
                                         [](const Ref<GameObject>& r) { return r && r->activeInHierarchy(); });
        EXPECT_EQ(static_cast<std::size_t>(shown), records) << "the rows past the page's records are hidden";
        EXPECT_EQ(menu->achivementsPool.size(), largest) << "the pool grows to the largest page and keeps it";
        EXPECT_EQ(analytics.CountOf(page.event), 1);
        // Goes through all the buttons, not just the clicked one, to see that the page left behind
        // has lost its active colour.
        for (const Page& other : pages)
            EXPECT_EQ(ui.ColorOf(Menu("pnlAchievements/pnlCategories/" + other.button + "/Label")),
                      other.button == page.button ? Content().clrAchivementActive : Content().clrAchivementInactive);
    }
    // The weapon record's progress bar and counter for three kills.
    for (const auto& row : menu->achivementsPool) {
        // The weapons page is still open here. Rows beyond its records are hidden and are not
        // judged.
        if (!row || !row->activeInHierarchy()) continue;
        auto* slider = row->transform().Find("Progress")->gameObject().GetComponent<UiSlider>();
        EXPECT_LE(slider->minValue(), slider->value());
        EXPECT_LE(slider->value(), slider->maxValue());
    }
    ASSERT_TRUE(ui.Click(Menu("pnlAchievements/btnBack")));
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
    EXPECT_FALSE(ui.Visible(Menu("pnlAchievements")));
}

// Asks for the page's types directly, without clicking. Index 3 is the kills page and 4 the other
// one, so reordering the pages would break these numbers.
TEST_F(MenuTest, TheKillsPageListsTheMonstersInHunterModeOnly) {
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    // Changed after the menu was entered, so the page must read the mode when asked and not keep
    // it from the start.
    Constants::HUNTER.Of(engine) = true;
    EXPECT_EQ(menu->AchievementPage(3),
              (std::vector<AchievementType>{AchievementType::KillsPlayers, AchievementType::KillsMonsters}));
    Constants::HUNTER.Of(engine) = false;
    EXPECT_EQ(menu->AchievementPage(3), std::vector<AchievementType>{AchievementType::KillsPlayers});
    EXPECT_EQ(menu->AchievementPage(4),
              (std::vector<AchievementType>{AchievementType::Others, AchievementType::Supplements}));
}

TEST_F(MenuTest, TheRankLadderTakesItsBoundsAsTheTableSays) {
    struct Row {
        int points;
        std::string current, next, picture;
    };
    // The rows sit on both sides of a bound: 4 and 5, 15 and 16, 35 and 36. The points 1000 and
    // 1350 still belong to the lower rank, but 1800 already belongs to the upper one, so a single
    // comparison for all the bounds would fail. 5000 shows that the last rank has no upper end.
    const Row rows[] = {
        {0, "Civilian", "Brave citizen", "Rank/Private"},
        {4, "Civilian", "Brave citizen", "Rank/Private"},
        {5, "Brave citizen", "Self-defender", "Rank/Private 2"},
        {15, "Brave citizen", "Self-defender", "Rank/Private 2"},
        {16, "Self-defender", "Survivor", "Rank/Specialist"},
        {35, "Self-defender", "Survivor", "Rank/Specialist"},
        {36, "Survivor", "Killer", "Rank/Corporal"},
        {1000, "Executioner", "Destroyer", "Rank/Captain"},
        {1001, "Destroyer", "Destructor", "Rank/Major"},
        {1350, "Destroyer", "Destructor", "Rank/Major"},
        {1351, "Destructor", "Annihilator", "Rank/Colonel"},
        {1799, "Destructor", "Annihilator", "Rank/Colonel"},
        {1800, "Annihilator", "General!", "Rank/General"},
        {5000, "Annihilator", "General!", "Rank/General"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.points);
        // Needs the engine but no menu object, so this test never enters the menu.
        const MenuRank rank = DfManager::RankFor(engine, r.points);
        EXPECT_EQ(rank.current, r.current);
        EXPECT_EQ(rank.next, r.next);
        EXPECT_EQ(rank.picture, r.picture);
    }
}

TEST_F(MenuTest, BothRankDisplaysAndTheBarShowTheTrackersPoints) {
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    // The expected rank comes from the tracker's own total, so the test holds whatever points the
    // content starts with.
    const int points = Achivements::Of(engine).GetTotalAchivementPoints();
    const MenuRank rank = DfManager::RankFor(engine, points);
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnAchievements")));
    EXPECT_EQ(ui.Text(Menu("pnlAchievements/pnlExpirience/lblCurrentRankExp")), rank.current);
    EXPECT_EQ(ui.Text(Menu("pnlAchievements/pnlExpirience/lblFutureRank")), rank.next);
    // The bar's value is the raw number of points, not a fraction from 0 to 1.
    EXPECT_FLOAT_EQ(ui.Get<UiSlider>(Menu("pnlAchievements/pnlExpirience/expBar"))->value(),
                    static_cast<float>(points));
    // The profile button lies on the main menu, which is hidden while the achievements are open,
    // so the way there leads back first.
    ASSERT_TRUE(ui.Click(Menu("pnlAchievements/btnBack")));
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
    EXPECT_EQ(ui.Text(Menu("pnlProfile/pnlRank/lblCurrentRank")), rank.current);
    EXPECT_EQ(menu->rankPicture, rank.picture);
}

// The toast: slides in for 1 s, the icon swells and comes back, stays 2 s, slides out in 0.5 s;
// a second grant in the middle takes its place and starts again from the slider's minimum.
TEST_F(MenuTest, EachGrantShowsTheToastOnceAndANewOneRestartsIt) {
    DfManager* menu = Enter();
    ASSERT_NE(menu, nullptr);
    const std::string toast = Menu("pnlDisplayAchievements/sldAchievement");
    const std::string content = toast + "/Fill Area/Fill/pnlAchievementSldDisplay";
    // The slider and the icon are fetched once and used across both grants, so a second toast has
    // to reuse the same objects.
    auto* slider = ui.Get<UiSlider>(toast);
    Transform& icon = ui.Find(content + "/imgIcon")->transform();
    EXPECT_FALSE(ui.Visible(toast)) << "idle between achievements";

    // Raises the event itself, so no record has to be completed. The texts are checked before any
    // frame runs and must therefore be filled in at once.
    Achivements::Of(engine).onAchievementGranted.Raise("Sharpshooter", "Kill 10 enemies", "", 15);
    EXPECT_TRUE(ui.Visible(toast));
    EXPECT_EQ(ui.Text(content + "/txtName"), "Sharpshooter");
    EXPECT_EQ(ui.Text(content + "/txtDescription"), "Kill 10 enemies");
    EXPECT_EQ(ui.Text(content + "/imgPoints/Text"), "15");
    // At 0.02 s a frame this is half of the 1 s slide-in. The icon grows along with it and should
    // be near half size, hence the range from 0.3 to 0.7.
    ui.Frames(25);  // 0.5 s
    EXPECT_GT(slider->value(), slider->minValue());
    EXPECT_LT(slider->value(), slider->maxValue());
    EXPECT_GT(icon.localScale().x, 0.3f);
    EXPECT_LT(icon.localScale().x, 0.7f);

    // A second grant mid-way: new content, back to the minimum, one toast running.
    Achivements::Of(engine).onAchievementGranted.Raise("Explorer", "Find a secret", "", 5);
    EXPECT_EQ(ui.Text(content + "/txtName"), "Explorer");
    // The slider was about half way, so a toast that merely went on would fail this. The margin of
    // a tenth of the range allows for a first small step.
    EXPECT_LT(slider->value(), slider->minValue() + 0.1f * (slider->maxValue() - slider->minValue()));
    // Times from here on count from the second grant. 55 frames take it just past the 1 s
    // slide-in, when the icon is larger than its normal size.
    ui.Frames(55);  // 1.1 s: in, swelling
    EXPECT_FLOAT_EQ(slider->value(), slider->maxValue());
    EXPECT_GT(icon.localScale().x, 1.0f);
    // 55 and 110 frames make 165, or 3.3 s.
    ui.Frames(110);  // 3.3 s: the swell is over, the wait of 2 s ends
    EXPECT_FLOAT_EQ(icon.localScale().x, 1.0f);
    // 205 frames in all, or 4.1 s. Sliding in, waiting and sliding out take 1 + 2 + 0.5 = 3.5 s,
    // which leaves up to 0.6 s for the swell; a longer swell would need more frames here.
    ui.Frames(40);  // 4.1 s: the slide-out is done
    EXPECT_FLOAT_EQ(slider->value(), slider->minValue());
    EXPECT_FALSE(ui.Visible(toast));
    (void)menu;
}

}  // namespace
}  // namespace grell
