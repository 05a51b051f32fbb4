// The humanoid controllers' shots, reloads, weapon switches and hit reactions on a scene with a
// match manager whose local player is (or is not) the firing character.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "character/character_names.h"
#include "character/humanoid_controller.h"
#include "combat/char_connector.h"
#include "combat/weapon_pos.h"
#include "data/constants.h"
#include "data/gun.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_data.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;
namespace N = CharacterNames;

// ID and Type get the same number, and Name and NameStatic the same text. The defaults give a full
// clip of 5 with 5 spare rounds, enough for a test to fire without setting up ammunition.
GunPtr Gun(int type, const std::string& name = "Gun", int now = 5, int spare = 5) {
    auto gun = std::make_shared<GunClass>();
    gun->ID = type;
    gun->Type = type;
    gun->Name = gun->NameStatic = name;
    // The same path for all guns, matching the template that the fixture registers. Models
    // therefore differ only by the name they are given after creation.
    gun->PathToPrefab = "Weapons/Model";
    gun->BulletsInClip = 5;
    gun->BulletsNow = now;
    gun->BulletsMax = spare;
    gun->Pause = 0.1f;
    return gun;
}

// The WeaponPos field vrh refers by name to the Muzzle child, one unit along z. The root's own
// name, "Model", is unlike the gun names used in the tests, so a model that kept it would be
// noticed.
const char* kModel = R"({"name": "Model", "components": [{"class": "WeaponPos", "fields": {"vrh": {"ref": "Muzzle"}}}],
                         "children": [{"name": "Muzzle", "position": [0, 0, 1]}]})";

class HumanoidFiringTest : public ::testing::Test {
protected:
    // The templates are registered before a test can fire or switch, since shots and switches load
    // them by path. Flags set through Of(engine) belong to this engine's state.
    HumanoidFiringTest() {
        Constants::Reset();
        Constants::HUNTER.Of(engine) = false;
        Constants::IS_SINGLE_PLAYER.Of(engine) = true;
        engine.resources().Add("Weapons/Model", std::make_shared<Template>(Json::parse(kModel)));
        engine.resources().Add(
            std::string(N::kLauncherGrenade),
            std::make_shared<Template>(Json::parse(R"({"name": "Grenade", "components": [{"class": "Rigidbody"}]})")));
        engine.LoadSceneFromData(
            Json{{"name", "Match"},
                 {"objects", Json::array({Obj("SpawnPos", Json::array(), Json::array({Obj("red"), Obj("blue")})),
                                          Obj("Manager", Json::array({Comp("GameManager")}))})}},
            1);
        gm = engine.scene().FindObjectOfType<GameManager>();
    }
    ~HumanoidFiringTest() override { Constants::Reset(); }

    // A character with its hands and a controller of `className`; the local player's when `local`.
    HumanoidController& Make(std::string_view className, int gunType, bool local = true) {
        GameObject* object = engine.scene().CreateObject("Fighter");
        GameObject* hand = engine.scene().CreateObject("Hand", &object->transform());
        GameObject* handFps = engine.scene().CreateObject("HandFPS", &object->transform());
        GameObject* launcher =
            engine.scene().Instantiate(*engine.resources().Load<Template>("Weapons/Model"), &handFps->transform());
        // The launcher comes from the same template as the guns, so only this name marks it. It is
        // also the first child of the first person hand, which the survival switch test expects in
        // its list of models.
        launcher->SetName(std::string(N::kLauncherModel));
        hub = object->AddComponent<CharConnector>();
        hub->weaponPos = hand;
        hub->weaponPosFPS = handFps;
        hub->isMine = true;
        // isMine is true for the bots as well, because this side owns them. Ownership alone thus
        // cannot tell the local player; isAI and the manager's character do.
        hub->isAI = !local;
        hub->gunSelected = Gun(gunType);
        hub->animType = gunType;
        hub->sparcleEffect = engine.scene().CreateObject("sparcleEffect");
        hub->sparcleEffect->SetActive(false);
        if (local) gm->character = hub;
        auto& c = *static_cast<HumanoidController*>(object->AddComponent(className));
        // The set-up is not run in this fixture, so the manager is handed over directly.
        c.gManager = gm;
        return c;
    }
    bool Gate() { return Constants::CAN_SHOOT.Of(engine); }

    Engine engine;
    GameManager* gm = nullptr;
    CharConnector* hub = nullptr;
};

TEST_F(HumanoidFiringTest, AShotShowsTheSparkleForAMomentAndReArmsTheLocalTrigger) {
    HumanoidController& c = Make("AnimationController", 1);
    gm->gunSelected = hub->gunSelected;
    // Closed by hand, so that an open gate after the shot proves that the shot itself re-armed it.
    Constants::CAN_SHOOT.Of(engine) = false;
    c.Shoot();
    EXPECT_TRUE(Gate());  // re-armed
    EXPECT_TRUE(gm->IsInvoking("Shoot"));
    EXPECT_TRUE(hub->sparcleEffect->activeSelf());
    // The sparkle is still on at 0.1 s and off at 0.16 s, so its time ends between these two
    // steps.
    engine.Step(0.1f);
    EXPECT_TRUE(hub->sparcleEffect->activeSelf());
    engine.Step(0.06f);
    EXPECT_FALSE(hub->sparcleEffect->activeSelf());
}

TEST_F(HumanoidFiringTest, ABotsStepsNeverTouchTheLocalPlayersFireGate) {
    // The local player holds fire with a pending repeat.
    HumanoidController& mine = Make("AnimationController", 3);
    gm->gunSelected = hub->gunSelected;
    // Leaves a repeat of the manager's Shoot pending. The bots' steps below must not cancel it,
    // and the gate closed on the next line must not be opened by them.
    gm->AutomaticShootFromCharacter();
    Constants::CAN_SHOOT.Of(engine) = false;
    // A bot's throw ends, another reloads on the animator, another switches weapons.
    HumanoidController& thrower = Make("AnimationController", 6, false);
    thrower.EndShoot();
    HumanoidController& reloader = Make("MecanimController", 3, false);
    reloader.ReloadWeapon();
    reloader.ChangeWeapon(Gun(1));
    EXPECT_TRUE(gm->IsInvoking("Shoot"));  // the held fire goes on
    EXPECT_FALSE(Gate());
    engine.Step(1.0f);  // the bot's draw finishes
    EXPECT_FALSE(Gate());
    // The local player's own throw ending does stop the held fire.
    hub = mine.Hub();
    // Making the bots moved the hub member on, so it was fetched back from the first controller.
    // Type 6 turns this character into a thrower for EndShoot.
    hub->animType = 6;
    gm->AutomaticShootFromCharacter();
    mine.EndShoot();
    EXPECT_FALSE(gm->IsInvoking("Shoot"));
    EXPECT_TRUE(Gate());
}

TEST_F(HumanoidFiringTest, TheLauncherPoolsTenGrenadesAndAnEleventhShotLaunchesNothingButReArms) {
    HumanoidController& c = Make("AnimationController", 8);
    gm->gunSelected = hub->gunSelected;
    // Ten shots use up the pool. The eleventh finds no inactive grenade, yet the gate, closed
    // again before each shot, must still open, or the player could not fire once the pool was
    // empty.
    for (int i = 0; i < 11; ++i) {
        Constants::CAN_SHOOT.Of(engine) = false;
        c.Shoot();
        EXPECT_TRUE(Gate()) << i;
    }
    ASSERT_EQ(c.rocket.size(), 10u);
    int flying = 0;
    for (const auto& g : c.rocket) {
        EXPECT_EQ(g->name(), N::kLauncherGrenadeName);
        if (g->activeSelf()) ++flying;
    }
    EXPECT_EQ(flying, 10);
    // Deactivating a grenade is what returns it to the pool. The other nine are still active, so
    // the next shot can take only index 3.
    c.rocket[3]->SetActive(false);
    c.Shoot();
    EXPECT_TRUE(c.rocket[3]->activeSelf());  // the first one back in the pool goes next
}

TEST_F(HumanoidFiringTest, AnimatorReloadsEndAfterTheirOwnTimeAndOnlyTheLocalOneClosesTheGate) {
    LogRecorder log;
    // Counts the messages recorded so far, from bot and local player together, since the log does
    // not separate them.
    auto resets = [&] {
        int n = 0;
        for (const LogRecord& r : log.Records())
            if (r.message == N::kLogResetReloadAnim) ++n;
        return n;
    };
    HumanoidController& bot = Make("MecanimController", 3, false);
    bot.ReloadWeapon();
    EXPECT_TRUE(Gate());  // a bot's reload leaves the local gate alone
    HumanoidController& c = Make("MecanimController", 3);
    c.ReloadWeapon();
    EXPECT_FALSE(Gate());
    EXPECT_TRUE(log.Contains(std::string(N::kLogReload)));
    engine.Step(1.0f);
    // A second reload at 1.0 s, while the first is running. It neither cancels nor restarts the
    // first: nothing has ended at 2.0 s, the two from the start have ended by 2.2 s with 4
    // messages, and this one by 3.2 s with 2 more.
    c.ReloadWeapon();
    engine.Step(1.0f);
    EXPECT_EQ(resets(), 0);
    engine.Step(0.2f);  // 2.2 s after the first two: both logged twice
    EXPECT_EQ(resets(), 4);
    engine.Step(1.0f);  // and the second reload of the local player
    EXPECT_EQ(resets(), 6);
}

TEST_F(HumanoidFiringTest, TheSurvivalSwitchMakesEachModelOnceAndCountsThrownGrenades) {
    HumanoidController& c = Make("SurvivalPlayer", 1);
    auto pistol = Gun(1, "Deagle");  // its template is named otherwise: the model still takes the gun's name
    auto rifle = Gun(3, "M4");
    // Three switches but only two guns: the second switch to the pistol must find its existing
    // model and activate it, not create another.
    c.ChangeWeapon(pistol);
    c.ChangeWeapon(rifle);
    c.ChangeWeapon(pistol);
    std::vector<std::string> models;
    // Writes each model as its name with + for active or - for inactive, in child order, so one
    // comparison covers names, order, duplicates and which model is shown.
    for (Transform* child : hub->weaponPosFPS->transform().children())
        models.push_back(child->gameObject().name() + (child->gameObject().activeSelf() ? "+" : "-"));
    EXPECT_EQ(models, (std::vector<std::string>{"Grenade_Launcher-", "Deagle+", "M4-"}));
    EXPECT_EQ(c.weaponName, "Deagle");
    ASSERT_TRUE(c.sparcleEffect);
    EXPECT_EQ(c.sparcleEffect->transform().parent(), &c.bulletSpawn->transform());
    // A frag grenade with 5 stored and a clip of 3: 3 in hand, 2 spare.
    Helpers::SetFragGrenade(5);
    auto frag = Gun(6, "Frag_Grenade");
    // Overrides the helper's clip of 5, which would take all 5 stored grenades and leave no spare
    // to check.
    frag->BulletsInClip = 3;
    c.ChangeWeapon(frag);
    EXPECT_EQ(frag->BulletsNow, 3);
    EXPECT_EQ(frag->BulletsMax, 2);
}

TEST_F(HumanoidFiringTest, AHitBotTurnsOnItsAttackerAndASniperDrawsItsPistol) {
    // The first three fields are the situation when the hit arrives; turns says whether the
    // attacker becomes the target, and typeAfter is the gun type held afterwards.
    struct Case {
        int type;
        HumanoidState state;
        bool owned;
        bool turns;
        int typeAfter;
    };
    // Turning and drawing are separate decisions. A type 4 bot turns in Wait and in Shoot but
    // changes to type 1 only in Wait; a type 3 bot already in Shoot keeps its target, and a bot
    // that is not owned does neither.
    const Case cases[] = {
        {4, HumanoidState::Wait, true, true, 1},   {4, HumanoidState::Shoot, true, true, 4},
        {3, HumanoidState::Shoot, true, false, 3}, {3, HumanoidState::Chase, true, true, 3},
        {4, HumanoidState::Wait, false, false, 4},
    };
    for (const Case& k : cases) {
        HumanoidController& c = Make("AnimationController", k.type, false);
        // Must follow Make, which sets isMine to true.
        hub->isMine = k.owned;
        hub->weapons[1] = Gun(1, "Pistol");
        c.state = k.state;
        GameObject* attacker = engine.scene().CreateObject("Attacker");
        attacker->transform().SetPosition({5, 0, 5});
        // The key is the same text that is passed with the hit. Each case replaces the entry, so
        // an attacker from an earlier case cannot be found.
        gm->allPlayers["42"] = attacker;
        c.ChangeWeaponWhenHit("42");
        EXPECT_EQ(c.Player() == &attacker->transform(), k.turns) << k.type << " " << static_cast<int>(k.state);
        EXPECT_EQ(hub->gunSelected->Type, k.typeAfter) << k.type << " " << static_cast<int>(k.state);
    }
}

}  // namespace
}  // namespace grell
