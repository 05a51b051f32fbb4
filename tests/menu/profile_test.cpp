// The profile through its panel: the name gate in front of the lobby, the name-only and log-in
// confirmations, the avatar's skin arrows, the play time and a logged-in player's boxes.
#include <gtest/gtest.h>

#include "menu/menu_fixture.h"
#include "menu/menu_names.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/services/device.h"
#include "platform/services/render.h"
#include "platform/ui/ui_widgets.h"

namespace grell {
namespace {

using testing::Menu;
using testing::MenuTest;
namespace N = MenuNames;

class ProfileTest : public MenuTest {
protected:
    std::string Message() { return ui.Text(Menu("pnlGNotification/lblGNotificationText")); }
    bool BackClickable() { return ui.Get<UiButton>(Menu("pnlProfile/btnBackProfile"))->interactable; }
    void Online() {
        static_cast<HeadlessDevice&>(Device::Of(engine).backend())
            .SetInternetReachability(InternetReachability::LocalNetwork);
    }
};

// Without a name the lobby's entries open the profile with its way back closed; a confirmed nick
// goes on to the panel the player chose, once.
TEST_F(ProfileTest, TheNameGateOpensTheProfileAndResumesTheChosenPanelOnce) {
    Online();
    for (auto [entry, panel] :
         {std::pair{"pnlMainMenu/btnPlay", "pnlSurvival"}, std::pair{"pnlMainMenu/btnMultiplayer", "pnlMultiplayer"}}) {
        SCOPED_TRACE(entry);
        Prefs::DeleteKey(N::kPlayerNameKey);
        Enter();
        ASSERT_TRUE(ui.Click(Menu(entry)));
        EXPECT_TRUE(ui.Visible(Menu("pnlProfile")));
        EXPECT_FALSE(ui.Visible(Menu(panel)));
        EXPECT_FALSE(BackClickable());
        ui.Click(Menu("pnlProfile/btnBackProfile"));
        EXPECT_TRUE(ui.Visible(Menu("pnlProfile"))) << "the way back is closed";
        EXPECT_EQ(Message(), N::kNoPlayerName);
        // Confirming without a nick keeps the gate closed.
        ASSERT_TRUE(ui.Click(Menu("pnlProfile/btnLogin")));
        EXPECT_EQ(Message(), N::kEnterNick);
        EXPECT_TRUE(ui.Visible(Menu("pnlProfile")));
        ASSERT_TRUE(ui.SetText(Menu("pnlProfile/txtbPlayerName"), "Ana"));
        ASSERT_TRUE(ui.Click(Menu("pnlProfile/btnLogin")));
        EXPECT_EQ(Message(), N::kGoodToGo);
        EXPECT_TRUE(ui.Visible(Menu(panel))) << "straight on to the chosen panel";
        EXPECT_FALSE(ui.Visible(Menu("pnlProfile")));
        EXPECT_EQ(Prefs::GetString(N::kPlayerNameKey), "Ana");
        EXPECT_EQ(Prefs::GetInt(N::kLoggedInKey, -1), 0);
        EXPECT_TRUE(BackClickable());
        ASSERT_TRUE(ui.Click(Menu(std::string(panel) + "/btnBack")));
        // A later confirmation returns to the main panel: the resumed panel is forgotten.
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
        EXPECT_EQ(ui.Text(Menu("pnlProfile/txtbPlayerName")), "Ana");
        ASSERT_TRUE(ui.Click(Menu("pnlProfile/btnLogin")));
        EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
        EXPECT_FALSE(ui.Visible(Menu(panel)));
    }
}

// What the confirm button does with the box, the nick and the e-mail before any request.
TEST_F(ProfileTest, TheConfirmationTableBeforeTheService) {
    struct Case {
        bool compete;
        std::string nick, email;
        std::string_view message;
        bool profileStays;
    };
    const Case cases[] = {
        {true, "Ana", "abc", N::kNoCredentials, true},
        {true, "", "ana@example.com", N::kNoCredentials, true},
        {true, "Ana", "ana@example", N::kNoCredentials, true},
        {false, "", "", N::kEnterNick, true},
        {false, "Bo", "", N::kGoodToGo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick + "/" + c.email);
        Prefs::SetInt(N::kLoggedInKey, 1);
        Prefs::DeleteKey(N::kUserEmailKey);
        Prefs::SetString(N::kPlayerNameKey, "Old");
        Enter();
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
        ASSERT_TRUE(ui.SetToggle(Menu("pnlProfile/Checkbox"), c.compete));
        EXPECT_EQ(ui.Visible(Menu("pnlProfile/txtbEmail")), c.compete) << "the e-mail box follows the box";
        EXPECT_EQ(ui.Visible(Menu("pnlProfile/lblEmail")), c.compete);
        ASSERT_TRUE(ui.SetText(Menu("pnlProfile/txtbPlayerName"), c.nick));
        if (c.compete) {
            ASSERT_TRUE(ui.SetText(Menu("pnlProfile/txtbEmail"), c.email));
        }
        ASSERT_TRUE(ui.Click(Menu("pnlProfile/btnLogin")));
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(ui.Visible(Menu("pnlProfile")), c.profileStays);
        EXPECT_EQ(Prefs::GetInt(N::kLoggedInKey, -1), 0);
        EXPECT_EQ(Prefs::GetString(N::kPlayerNameKey), c.profileStays ? "Old" : c.nick);
    }
}

// The arrows wrap over the avatar skins, which the avatar's meshes take.
TEST_F(ProfileTest, TheSkinArrowsWrapAndTheAvatarTakesTheSkin) {
    DfManager* menu = Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
    const std::size_t skins = menu->skinMaterial.size();
    ASSERT_GE(skins, 2u);
    GameObject* avatar = menu->avatar.Get();
    ASSERT_NE(avatar, nullptr) << "the profile made its avatar";
    EXPECT_EQ(avatar->transform().parent(), menu->avatarPosition.Get());
    EXPECT_TRUE(avatar->activeInHierarchy());
    auto* mesh = avatar->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    const int last = static_cast<int>(skins) - 1;
    for (auto [arrow, expected] : {std::pair{"btnLevaStrelica", last}, std::pair{"btnDesnaStrelica", 0},
                                   std::pair{"btnDesnaStrelica", 1}, std::pair{"btnLevaStrelica", 0}}) {
        SCOPED_TRACE(arrow);
        ASSERT_TRUE(ui.Click(Menu(std::string("pnlProfile/") + arrow)));
        EXPECT_EQ(menu->Skin(), expected);
        EXPECT_EQ(Prefs::GetInt(N::kAvatarSkinKey, -1), expected);
        EXPECT_EQ(mesh->material(), menu->skinMaterial[static_cast<std::size_t>(expected)]);
    }
    ASSERT_TRUE(ui.Click(Menu("pnlProfile/btnBackProfile")));
    EXPECT_FALSE(avatar->activeSelf());
    EXPECT_TRUE(ui.Visible(Menu("pnlMainMenu")));
}

// Minutes played, rounded half to even; "---" before any match.
TEST_F(ProfileTest, ThePlayTimeTable) {
    const std::pair<float, const char*> cases[] = {{-1, "---"},    {30, "0 min"},  {90, "2 min"},
                                                   {150, "2 min"}, {210, "4 min"}, {3600, "60 min"}};
    for (auto [seconds, shown] : cases) {
        SCOPED_TRACE(seconds);
        if (seconds < 0)
            Prefs::DeleteKey(N::kTimePlayedKey);
        else
            Prefs::SetFloat(N::kTimePlayedKey, seconds);
        Enter();
        ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
        EXPECT_EQ(ui.Text(Menu("pnlProfile/pnlRankingSurvival/lblScoreValue")), shown);
    }
}

// A player logged in earlier finds the box ticked and both boxes filled.
TEST_F(ProfileTest, ALoggedInPlayerFindsTheBoxesFilled) {
    Prefs::SetInt(N::kLoggedInKey, 1);
    Prefs::SetString(N::kUserEmailKey, "ana@example.com");
    Prefs::SetString(N::kPlayerNameKey, "Ana");
    Enter();
    ASSERT_TRUE(ui.Click(Menu("pnlMainMenu/btnProfile")));
    EXPECT_TRUE(ui.Get<UiToggle>(Menu("pnlProfile/Checkbox"))->isOn());
    EXPECT_TRUE(ui.Visible(Menu("pnlProfile/txtbEmail")));
    EXPECT_EQ(ui.Text(Menu("pnlProfile/txtbEmail")), "ana@example.com");
    EXPECT_EQ(ui.Text(Menu("pnlProfile/txtbPlayerName")), "Ana");
}

}  // namespace
}  // namespace grell
