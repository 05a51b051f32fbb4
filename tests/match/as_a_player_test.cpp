// A player on the committed maps, driving only the HUD with a finger: in survival, deathmatch and
// team deathmatch the guns come from the quick bar and the weapon list, fire is tapped and held,
// a spent gun switches by itself, the look area tilts the view, jump and throw work, a team is
// picked and joined, and a chat line reaches the other machine. Each mode is one test; what the
// player sees and what the other machine sees of it are checked after each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "combat/bomb_pool.h"
#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "combat/weapon_list.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hosted_match_fixture.h"
#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/character_motor.h"
#include "platform/services/audio.h"
#include "platform/services/camera.h"
#include "platform/ui/ui_graphics.h"
#include "support/ui_driver.h"
#include "world/enemy_generator.h"

namespace grell::testing {
namespace {

constexpr int kSubway = 1;

std::string OnHud(std::string_view path) {
    return std::string(MatchNames::kHudCanvas) + "/" + std::string(path);
}

// The first activated gun of a type.
GunPtr GunOfType(int type) {
    for (const GunPtr& gun : GunDefinition::AllActivateGuns())
        if (gun && gun->Type == type) return gun;
    return nullptr;
}

// What a player does with the HUD of one machine.
class Player {
public:
    explicit Player(Engine& engine) : engine_(engine), ui(engine) {}

    GameManager& Gm() const { return *engine_.scene().FindObjectOfType<GameManager>(); }
    CharConnector* Hub() const { return Gm().character.Get(); }
    GameObject* Avatar() const { return Gm().shooter.Get(); }

    // The gun from the weapon list onto the quick bar's first slot, then a tap on that slot.
    ::testing::AssertionResult Pick(const GunPtr& gun) {
        if (!gun) return ::testing::AssertionFailure() << "no such gun in this game";
        if (!Gm().weaponsActive)
            if (auto opened = ui.Click(OnHud("pnlHud/btnWeapons")); !opened) return opened;
        if (!Gm().weaponsActive) return ::testing::AssertionFailure() << "the weapon list did not open";
        if (auto dragged =
                ui.Drag(OnHud("pnlHud/pnlWeapons/Guns/Content/" + gun->NameStatic), OnHud("pnlHud/QuickBar/First"));
            !dragged)
            return dragged;
        if (auto tapped = ui.Click(OnHud("pnlHud/QuickBar/First")); !tapped) return tapped;
        if (Gm().weaponsActive) return ::testing::AssertionFailure() << "the weapon list stayed open";
        if (Gm().GunSelected() != gun) return ::testing::AssertionFailure() << "the tap did not select it";
        return ::testing::AssertionSuccess();
    }
    std::string Ammo() const { return ui.Text(OnHud("pnlHud/lblItemName")); }
    static std::string AmmoOf(const GunClass& gun) {
        return std::to_string(gun.BulletsNow) + "/" + std::to_string(gun.BulletsMax);
    }
    // The gun model shown in the player's own hand.
    std::string InHand() const {
        CharConnector* hub = Hub();
        GameObject* model = hub ? hub->weaponInHand.Get() : nullptr;
        return model && model->activeInHierarchy() ? model->name() : std::string("(nothing)");
    }
    int ShotsHeard(const GunClass& gun) const {
        auto* recorder = AudioService::Of(engine_).recorder();
        return recorder ? static_cast<int>(recorder->PlaysOf(gun.PathToWeaponAudio).size()) : 0;
    }

    Engine& engine_;
    UiDriver ui;
};

// --- survival -----------------------------------------------------------------------------------

class SurvivalAsAPlayer : public ::testing::Test {
protected:
    SurvivalAsAPlayer() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        Constants::HUNTER = false;
        Constants::NUMBER_OF_ENEMIES = 0;
    }
    ~SurvivalAsAPlayer() override {
        Helpers::SetShooter(nullptr);
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }
    Engine engine{EngineOptions{GRELL_CONTENT_DIR, 7}};
};

TEST_F(SurvivalAsAPlayer, PicksGunsShootsHoldsRunsDryLooksJumpsAndThrowsThroughTheHud) {
    Player me(engine);
    ASSERT_TRUE(engine.LoadSceneNow(kSubway));
    ASSERT_TRUE(me.Avatar());
    ASSERT_TRUE(me.Hub());
    // Two seconds in, the first slot hands the player a gun: it is in the hand at once.
    me.ui.Frames(110);
    ASSERT_TRUE(me.Gm().GunSelected());
    EXPECT_EQ(me.InHand(), me.Gm().GunSelected()->NameStatic);
    EXPECT_EQ(me.Ammo(), Player::AmmoOf(*me.Gm().GunSelected()));

    {
        SCOPED_TRACE("a pistol from the weapon list, tapped twice");
        const GunPtr pistol = GunOfType(GunType::kSingleShot);
        ASSERT_TRUE(me.Pick(pistol));
        EXPECT_EQ(me.InHand(), pistol->NameStatic);
        EXPECT_EQ(me.Hub()->animType, GunType::kSingleShot);
        const int clip = pistol->BulletsNow;
        const int heard = me.ShotsHeard(*pistol);
        ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/btnAttack")));
        me.ui.Frames(static_cast<int>(pistol->Pause / 0.02f) + 2);
        ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/btnAttack")));
        EXPECT_EQ(pistol->BulletsNow, clip - 2) << "two shots";
        EXPECT_EQ(me.Ammo(), Player::AmmoOf(*pistol));
        EXPECT_EQ(me.ShotsHeard(*pistol) - heard, 2) << "two shot sounds";
        me.ui.Frames(static_cast<int>(pistol->Pause / 0.02f) + 2);
        EXPECT_TRUE(Constants::CAN_SHOOT) << "the gun is ready again";
    }
    {
        SCOPED_TRACE("an automatic gun held for a second, then let go");
        const GunPtr automatic = GunOfType(GunType::kAutomatic);
        ASSERT_TRUE(me.Pick(automatic));
        const int clip = automatic->BulletsNow;
        ASSERT_TRUE(me.ui.Hold(OnHud("pnlHud/btnAttack"), 1.0f));
        const int fired = clip - automatic->BulletsNow;
        const int expected = static_cast<int>(1.0f / automatic->Pause);
        EXPECT_GE(fired, expected / 2) << "the gun fires while held";
        EXPECT_LE(fired, expected + 2);
        me.ui.Frames(50);
        EXPECT_EQ(clip - automatic->BulletsNow, fired) << "and stops when let go";
    }
    {
        SCOPED_TRACE("looking up with the look area");
        Camera* camera = Helpers::GetMainCamera();
        ASSERT_TRUE(camera);
        const float before = camera->transform().localEulerAngles().x;
        const Vector2 half = me.ui.CenterOf(OnHud("pnlHud"));
        ASSERT_TRUE(me.ui.Swipe(OnHud(kLookAreaPath), {half.x / 2, -half.y / 4}, {0, 120}));
        const float after = camera->transform().localEulerAngles().x;
        EXPECT_NE(after, before);
        // Up on the screen tilts the camera up: a negative angle about its x axis.
        EXPECT_GT(std::abs(after - before), 1.0f);
        EXPECT_TRUE(after < before || after > 180.0f) << after;
    }
    {
        SCOPED_TRACE("a jump");
        GameObject* avatar = me.Avatar();
        me.ui.Frames(30);
        const float ground = avatar->transform().position().y;
        ASSERT_TRUE(me.ui.Press(OnHud("pnlHud/btnJump")));
        float highest = ground;
        for (int i = 0; i < 20; ++i) {
            me.ui.Frames(1);
            highest = std::max(highest, avatar->transform().position().y);
        }
        me.ui.Lift();
        EXPECT_GT(highest, ground + 0.3f) << "the player leaves the ground";
        auto* motor = avatar->GetComponent<CharacterMotor>();
        ASSERT_TRUE(motor);
        EXPECT_FALSE(motor->inputJump) << "letting go of the button ends the jump input";
    }
    {
        SCOPED_TRACE("a throw");
        const GunPtr dynamite = GunOfType(GunType::kThrownExplosive);
        ASSERT_TRUE(me.Pick(dynamite));
        const int before = dynamite->BulletsNow;
        ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/btnAttack")));
        me.ui.Frames(100);
        EXPECT_EQ(dynamite->BulletsNow, before - 1) << "one stick thrown";
        EXPECT_EQ(me.Ammo(), Player::AmmoOf(*dynamite));
    }
    {
        SCOPED_TRACE("the tesla hits a bot standing near");
        auto* spawner = engine.scene().FindObjectOfType<EnemyGenerator>();
        ASSERT_TRUE(spawner);
        GameObject* bot = spawner->MakeBot();
        ASSERT_TRUE(bot);
        auto* health = bot->GetComponent<HealthAndDamage>();
        ASSERT_TRUE(health);
        const GunPtr tesla = GunOfType(GunType::kTesla);
        ASSERT_TRUE(me.Pick(tesla));
        // The first pull readies the beam; the next ones, held, strike whatever stands in reach.
        ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/btnAttack")));
        me.ui.Frames(10);
        bot->transform().SetPosition(me.Avatar()->transform().position() + Vector3{2, 0, 0});
        const int before = health->Health();
        ASSERT_TRUE(me.ui.Hold(OnHud("pnlHud/btnAttack"), 0.6f));
        me.ui.Frames(20);
        EXPECT_LT(health->Health(), before) << "the bolts deal damage";
        engine.scene().Destroy(bot);  // the rest of the match without it
    }
    {
        SCOPED_TRACE("a gun run dry switches to the next one on the bar");
        GunPtr rifle;
        for (const GunPtr& gun : GunDefinition::AllActivateGuns())
            if (gun->Type == GunType::kSingleShot &&
                (!rifle || gun->BulletsNow + gun->BulletsMax < rifle->BulletsNow + rifle->BulletsMax))
                rifle = gun;
        ASSERT_TRUE(me.Pick(rifle));
        // A tap on an empty clip starts the reload, and the player waits for it to end.
        for (int taps = 0; taps < 100 && me.Gm().GunSelected() == rifle; ++taps) {
            const bool reloads = rifle->BulletsNow == 0;
            ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/btnAttack")));
            me.ui.Frames(reloads ? 120 : static_cast<int>(rifle->Pause / 0.02f) + 5);
        }
        EXPECT_EQ(rifle->BulletsNow + rifle->BulletsMax, 0);
        ASSERT_NE(me.Gm().GunSelected(), rifle) << "the spent gun was switched";
        EXPECT_EQ(me.InHand(), me.Gm().GunSelected()->NameStatic);
    }
}

// --- deathmatch and team deathmatch --------------------------------------------------------------

class HostedAsAPlayer : public HostedMatchTest {
protected:
    // A match of the two players alone: the host's spawner is taken out before it sends bots.
    Engine& HostAlone(const MatchMode& mode) {
        Engine& h = Host(mode);
        Engine::Scope scope(h);
        if (auto* spawner = h.scene().FindObjectOfType<EnemyGenerator>())
            h.scene().DestroyImmediate(&spawner->gameObject());
        return h;
    }
    // The host's copy of the client's avatar.
    CharConnector* CopyOnHost(Engine& client) {
        GameObject* avatar = Gm(client).shooter.Get();
        auto* view = avatar ? avatar->GetComponent<NetworkView>() : nullptr;
        NetworkView* there = view ? Network::Of(*host).FindView(view->viewID()) : nullptr;
        return there ? there->gameObject().GetComponent<CharConnector>() : nullptr;
    }
    // Steps only the player's machine (as the HUD driver does), then lets the messages arrive.
    void Settle() { Pump(6); }
};

TEST_F(HostedAsAPlayer, InDeathmatchTheOtherMachineSeesTheGunTheShotsAndTheChat) {
    MatchMode dm;
    dm.scene = kSubway;
    HostAlone(dm);
    Engine& client = Join("C", dm);
    Player me(client);
    ASSERT_TRUE(PumpUntil([&] { return Gm(client).shooter.Get() && CopyOnHost(client); }));
    Run(2.5f);
    CharConnector* copy = CopyOnHost(client);
    ASSERT_TRUE(copy);

    const GunPtr automatic = GunOfType(GunType::kAutomatic);
    ASSERT_TRUE(me.Pick(automatic));
    Settle();
    ASSERT_TRUE(copy->gunSelected);
    EXPECT_EQ(copy->gunSelected->ID, automatic->ID) << "the host shows the gun the client picked";
    GameObject* copyModel = copy->weaponInHand.Get();
    ASSERT_TRUE(copyModel);
    EXPECT_EQ(copyModel->name(), automatic->NameStatic);
    EXPECT_TRUE(copyModel->activeInHierarchy());

    const int clip = automatic->BulletsNow;
    const int heardThere =
        static_cast<int>(AudioService::Of(*host).recorder()->PlaysOf(automatic->PathToWeaponAudio).size());
    ASSERT_TRUE(me.ui.Hold(OnHud("pnlHud/btnAttack"), 0.5f));
    const int fired = clip - automatic->BulletsNow;
    EXPECT_GE(fired, 2);
    Settle();
    const int heard =
        static_cast<int>(AudioService::Of(*host).recorder()->PlaysOf(automatic->PathToWeaponAudio).size()) - heardThere;
    EXPECT_EQ(heard, fired) << "the host hears each shot";

    // The chat: on in the options menu, then a line typed and sent.
    ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/btnMenu")));
    ASSERT_TRUE(me.ui.Click(OnHud("pnlMenuOptions/Options/Menu Items/Chat1/btnShowChat")));
    EXPECT_EQ(me.ui.Text(OnHud("pnlMenuOptions/Options/Menu Items/Chat1/btnShowChat/Label")), "ON");
    ASSERT_TRUE(me.ui.Click(OnHud("pnlMenuOptions/Options/btnResume")));
    ASSERT_TRUE(me.ui.SetText(OnHud("pnlHud/Chat/TextPanel/TextBox"), "hello there"));
    ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/Chat/TextPanel/Send")));
    EXPECT_NE(me.ui.Text(OnHud("pnlHud/Chat/Messages/MessageBox")).find("C: hello there"), std::string::npos);
    Settle();
    UiDriver hostUi(*host);
    EXPECT_NE(hostUi.Text(OnHud("pnlHud/Chat/Messages/MessageBox")).find("C: hello there"), std::string::npos)
        << "the host shows the line";
}

TEST_F(HostedAsAPlayer, InTeamDeathmatchAPlayerPicksATeamJoinsAndFights) {
    MatchMode tdm;
    tdm.deathmatch = false;
    tdm.scene = kSubway;
    HostAlone(tdm);
    Engine& client = Join("C", tdm);
    Player me(client);
    Run(1.0f);
    ASSERT_TRUE(me.ui.Visible(OnHud("pnlTeam"))) << "a joining player sees the team panel";
    EXPECT_FALSE(Gm(client).shooter.Get());

    // Joining without a team is refused with the warning.
    ASSERT_TRUE(me.ui.Click(OnHud("pnlTeam/btnJoinGame")));
    EXPECT_TRUE(me.ui.Visible(OnHud("pnlWarning")));
    EXPECT_EQ(me.ui.Text(OnHud("pnlWarning/lblWarningText")), "You need to choose a Team!");
    EXPECT_FALSE(Gm(client).shooter.Get());
    ASSERT_TRUE(me.ui.Click(OnHud("pnlWarning/btnOk")));
    EXPECT_TRUE(me.ui.Visible(OnHud("pnlTeam"))) << "the team panel is still there to pick from";

    // The red team, then join.
    ASSERT_TRUE(me.ui.Click(OnHud("pnlTeam/btnRedTeam")));
    Settle();
    EXPECT_EQ(Constants::TEAM_PLAYER.Of(client), 1);
    bool redOnHost = false;
    for (const auto& r : Db(*host).PlayerList)
        if (r.playerName == "C") redOnHost = r.playerTeam == 1;
    EXPECT_TRUE(redOnHost) << "the host's roster has the player in red";
    const std::vector<std::string> red = me.ui.Texts(OnHud("pnlTeam/spnlRedTeamContainer/spnlRedTeam"));
    EXPECT_NE(std::find(red.begin(), red.end(), "C"), red.end()) << "the red column shows the player's name";
    ASSERT_TRUE(me.ui.Click(OnHud("pnlTeam/btnJoinGame")));
    ASSERT_TRUE(PumpUntil([&] { return CopyOnHost(client) != nullptr; }));
    EXPECT_TRUE(me.ui.Visible(OnHud("pnlHud")));
    EXPECT_FALSE(me.ui.Visible(OnHud("pnlTeam")));
    Run(2.5f);

    const GunPtr pistol = GunOfType(GunType::kSingleShot);
    ASSERT_TRUE(me.Pick(pistol));
    Settle();
    CharConnector* copy = CopyOnHost(client);
    ASSERT_TRUE(copy && copy->gunSelected);
    EXPECT_EQ(copy->gunSelected->ID, pistol->ID);
    const int clip = pistol->BulletsNow;
    ASSERT_TRUE(me.ui.Click(OnHud("pnlHud/btnAttack")));
    EXPECT_EQ(pistol->BulletsNow, clip - 1);
}

}  // namespace
}  // namespace grell::testing
