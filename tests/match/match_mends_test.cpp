// Mends of the match that had no test: with several characters the stored choice is a character
// id wherever the avatar is made or announced, and a "Player" object without a network view is
// left out of a networked match's character table instead of ending the refresh.
#include <gtest/gtest.h>

#include "combat/char_connector.h"
#include "data/character.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/hosted_match_fixture.h"
#include "match/hud_fixture.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"

namespace grell::testing {
namespace {

// The committed characters: the one at position 5 has id 6, so an id read as a position would
// pick nobody (or somebody else).
constexpr int kGuardId = 6;

class CharacterChoiceTest : public HudTest {
protected:
    ~CharacterChoiceTest() override {
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
    }
};

TEST_F(CharacterChoiceTest, TheSurvivalAvatarIsTheCharacterWithTheStoredId) {
    Constants::MORE_CHARACTERS = true;
    Prefs::SetInt("AvatarSkin", kGuardId);
    Start();
    ASSERT_TRUE(gm->charData);
    EXPECT_EQ(gm->charData->id, kGuardId);
    ASSERT_TRUE(gm->shooter);
    CharConnector* hub = gm->shooter->GetComponent<CharConnector>();
    ASSERT_TRUE(hub && hub->character);
    EXPECT_EQ(hub->character->id, kGuardId);
}

class HostedCharacterChoiceTest : public HostedMatchTest {};

TEST_F(HostedCharacterChoiceTest, TheHostsTeamAvatarAndItsRosterEntryAreTheCharacterWithTheStoredId) {
    MatchMode mode{false, 1};
    mode.character = kGuardId;
    mode.moreCharacters = true;
    Host(mode);
    Run(0.6f, 0.02f);
    ASSERT_TRUE(Gm(*host).shooter);
    CharConnector* hub = Gm(*host).shooter->GetComponent<CharConnector>();
    ASSERT_TRUE(hub && hub->character);
    EXPECT_EQ(hub->character->id, kGuardId) << "the avatar made";
    ASSERT_FALSE(Db(*host).PlayerList.empty());
    EXPECT_EQ(Db(*host).PlayerList.front().idCharacter, kGuardId) << "the character announced";
}

TEST_F(HostedMatchTest, APlayerObjectWithoutANetworkViewIsLeftOutOfTheTable) {
    Engine& h = Host({true, 0});
    Run(0.6f, 0.02f);
    ASSERT_TRUE(Gm(h).shooter);
    Engine::Scope s(h);
    GameObject* stray = h.scene().CreateObject("Stray");
    stray->SetTag("Player");
    log.Clear();
    Gm(h).RefreshPlayers();
    EXPECT_EQ(Gm(h).allPlayers.size(), 1u) << "the avatar stays, the stray is left out";
    EXPECT_TRUE(log.Contains("Stray is tagged \"Player\" but has no network view"));
}

}  // namespace
}  // namespace grell::testing
