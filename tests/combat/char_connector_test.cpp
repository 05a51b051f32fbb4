// The character hub: controller selection by name, the role on this machine, the roster look-up
// with its waits and retries, forwarding by name, and clip events reaching hub and controller.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "character/anim_connector.h"
#include "character/character_names.h"
#include "character/character_templates.h"
#include "character/humanoid_controller.h"
#include "character/vision_control.h"
#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "combat/hub_roster.h"
#include "data/character.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "data/player_data.h"
#include "match/game_manager.h"
#include "net/player_database.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/net/network.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/services/audio.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "support/scene_data.h"
#include "toolkit/camera_audio.h"

namespace grell {
namespace {

namespace C = CombatNames;
namespace N = CharacterNames;
using testing::Comp;
using testing::Obj;

// A roster the test fills: the live list and the destroyed creatures.
class FakeRoster : public HubRoster {
public:
    // Tests fill and change both lists directly. Pointers handed out by the look-ups point into
    // these vectors and go stale as soon as a list grows or is cleared.
    std::vector<PlayerDataClass> live;
    std::vector<PlayerDataClass> dead;

    // Counts the living only, so a creature in the dead list does not make the roster look fuller.
    std::size_t PlayerCount() const override { return live.size(); }
    // The live list is searched first: an id in both lists gives the living record.
    const PlayerDataClass* FindCharacter(std::string_view id) const override {
        if (const PlayerDataClass* r = In(live, id)) return r;
        return In(dead, id);
    }
    // Unlike FindCharacter this knows nothing of the dead list.
    const PlayerDataClass* GetSkinForSpecifiedPlayer(std::string_view id) const override { return In(live, id); }

private:
    static const PlayerDataClass* In(const std::vector<PlayerDataClass>& list, std::string_view id) {
        for (const PlayerDataClass& r : list)
            if (r.networkViewID && *r.networkViewID == id) return &r;
        return nullptr;
    }
};

GunPtr MakeGunForHub(int type) {
    auto gun = std::make_shared<GunClass>();
    gun->Type = type;
    return gun;
}

// Every record starts as a bot, because isAI is set without a parameter; a test that needs a human
// changes the field afterwards.
PlayerDataClass Record(std::string viewId, std::string name, int idCharacter = 2, bool isCharacter = true) {
    PlayerDataClass r;
    r.networkViewID = std::move(viewId);
    r.playerName = std::move(name);
    r.idCharacter = idCharacter;
    r.isCharacter = isCharacter;
    r.isAI = true;
    return r;
}

Json MatchScene(Json extra = Json::array()) {
    // The manager comes first in each scene, ahead of any extra objects, and tests find it by its
    // type or by the name "Manager".
    Json objects = Json::array({Obj("Manager", Json::array({Comp("GameManager")}))});
    for (Json& e : extra) objects.push_back(std::move(e));
    return Json{{"name", "Match"}, {"objects", objects}};
}

// A character's committed template with a network view of that scene id.
Json CharacterWithView(const std::string& prefab, int viewId) {
    std::ifstream in(std::string(GRELL_CONTENT_DIR) + "/resources/" + CharacterTemplatePath(prefab) + ".template.json");
    std::stringstream text;
    text << in.rdbuf();
    Json node = Json::parse(text.str());
    // An existing network view gets its id overwritten, so the object does not end up with two;
    // only a template without one has a view added. The same id on two machines is what makes
    // their objects one networked entity.
    for (Json& component : node["components"])
        if (component.value("class", "") == "NetworkView") {
            component["fields"]["viewId"] = viewId;
            return node;
        }
    node["components"].push_back(Comp("NetworkView", {{"viewId", viewId}}));
    return node;
}

// Ground for the hub tests: the committed content, a match scene with its manager and a roster the
// test controls. Single-player is the default here; tests about a hosted game turn it off
// themselves. Characters come from Make, definitions from Definition.
class HubTest : public ::testing::Test {
protected:
    HubTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        // Set before the scene loads, so that a hub asking for the roster gets this one. The
        // pointer leads to the member, so later changes to the lists are seen without setting it
        // again.
        SetHubRosterSource(engine, [this](Engine&) { return &roster; });
        engine.LoadSceneFromData(MatchScene(), 1);
        gm = engine.scene().FindObjectOfType<GameManager>();
        // The hub tests drive characters of their own: the match's survival avatar is taken away.
        if (GameObject* avatar = gm->shooter.Get()) engine.scene().DestroyImmediate(avatar);
        // The helper's pointer is static and could still name the avatar just destroyed.
        Helpers::SetShooter(nullptr);
    }
    // Content, gun definitions and constants are static and would leak into the next test.
    ~HubTest() override {
        Helpers::SetDataCont(nullptr);
        GunDefinition::Reset();
        Constants::Reset();
    }

    // Returns null when the template cannot be loaded, with the failure already recorded. The
    // character's own first frame has not run yet, so a test may set it up by hand before
    // stepping.
    GameObject* Make(const std::string& prefab = "Soldier") {
        auto source = engine.resources().Load<Template>(CharacterTemplatePath(prefab));
        EXPECT_NE(source, nullptr) << prefab;
        return source ? Instantiate(*source, {0, 0, 0}, Quat::Identity()) : nullptr;
    }
    // Takes two behaviours because the mode decides which one counts. The base figures are fixed,
    // and the derived stats checked further down follow from them.
    static CharacterPtr Definition(MyAiBehaviour multi, MyAiBehaviour single, bool isAnimator = false) {
        auto c = std::make_shared<CharacterData>();
        c->id = 2;
        c->vitality = 5;
        c->strength = 3;
        c->baseAttack = 4;
        c->astral = 2;
        c->isAnimator = isAnimator;
        c->myBehaviour = multi;
        c->mySurvivalBehaviour = single;
        return c;
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    FakeRoster roster;
    GameManager* gm = nullptr;
};

// --- controller selection ------------------------------------------------------------------

TEST_F(HubTest, TheControllerIsTheClassNamedByTheModesBehaviour) {
    struct Row {
        bool single;
        MyAiBehaviour multi;
        MyAiBehaviour survival;
    };
    // Most rows differ between the two columns, so reading the wrong one shows. The fourth and
    // fifth share the multiplayer behaviour and differ in the survival one, and therefore expect
    // different controllers.
    const Row rows[] = {
        {false, MyAiBehaviour::AnimationController, MyAiBehaviour::SurvivalPlayer},
        {false, MyAiBehaviour::MecanimController, MyAiBehaviour::SurvivalPlayer},
        {false, MyAiBehaviour::GuardMecanim, MyAiBehaviour::SurvivalPlayer},
        {true, MyAiBehaviour::MecanimController, MyAiBehaviour::SurvivalPlayer},
        {true, MyAiBehaviour::MecanimController, MyAiBehaviour::AnimationController},
        {false, MyAiBehaviour::Rex, MyAiBehaviour::Raptor},
        {true, MyAiBehaviour::Rex, MyAiBehaviour::Bear},
        {false, MyAiBehaviour::Triceratops, MyAiBehaviour::Deer},
        {false, MyAiBehaviour::Guard, MyAiBehaviour::Deer},
    };
    for (const Row& row : rows) {
        Constants::IS_SINGLE_PLAYER = row.single;
        const std::string wanted = MyAiBehaviourName(row.single ? row.survival : row.multi);
        SCOPED_TRACE(wanted);
        // A fresh recorder for each row, so an error from an earlier row cannot satisfy this one.
        LogRecorder log;
        GameObject* character = Make();
        auto* hub = character->GetComponent<CharConnector>();
        hub->AwakeFromAbove(gm, Definition(row.multi, row.survival), true);
        // Both outcomes count: a registered class must be attached, an unregistered one must leave
        // the hub without a controller and log its name. A class added later moves its row to the
        // first branch with no change here.
        if (Registry::Instance().Find(wanted)) {
            ASSERT_NE(hub->AnimCtrl(), nullptr);
            EXPECT_EQ(hub->AnimCtrl()->ClassName(), wanted);
        } else {
            // The creature controllers come with the creatures: until then the set-up stops cleanly.
            EXPECT_EQ(hub->AnimCtrl(), nullptr);
            EXPECT_TRUE(log.Contains("No controller class \"" + wanted + "\"", LogType::Error));
        }
    }
}

TEST_F(HubTest, AnExistingControllerIsReusedAndAnUnknownKindFailsWithALog) {
    GameObject* character = Make();
    // Added before the set-up on purpose. The hub must take this very object, and the count of one
    // shows that it did not add a second controller beside it.
    auto* present = character->AddComponent<MecanimController>();
    auto* hub = character->GetComponent<CharConnector>();
    hub->AwakeFromAbove(gm, Definition(MyAiBehaviour::MecanimController, MyAiBehaviour::MecanimController), true);
    EXPECT_EQ(hub->AnimCtrl(), present);
    EXPECT_EQ(character->GetComponents<HumanoidController>().size(), 1u);

    LogRecorder log;
    GameObject* other = Make();
    auto* lost = other->GetComponent<CharConnector>();
    // 42 is no named behaviour, so the error shows the bare number as the class name. The
    // character is left with no controller at all.
    lost->AwakeFromAbove(gm, Definition(static_cast<MyAiBehaviour>(42), static_cast<MyAiBehaviour>(42)), true);
    EXPECT_EQ(lost->AnimCtrl(), nullptr);
    EXPECT_TRUE(log.Contains("No controller class \"42\"", LogType::Error));
    EXPECT_TRUE(other->GetComponents<HumanoidController>().empty());
}

// Two hubs are given the same definition object and the figures are read from that object. The hub
// keeps the pointer and makes no copy, so what one set-up writes is seen by every hub sharing the
// definition, and the figures must still hold after the second.
TEST_F(HubTest, TheDerivedStatsAreWrittenIntoTheSharedDefinition) {
    CharacterPtr shared = Definition(MyAiBehaviour::AnimationController, MyAiBehaviour::AnimationController);
    Make()->GetComponent<CharConnector>()->AwakeFromAbove(gm, shared, true);
    auto* second = Make()->GetComponent<CharConnector>();
    second->AwakeFromAbove(gm, shared, true);
    EXPECT_EQ(shared->vitalityPoints, 80);
    EXPECT_EQ(shared->attack, 7);
    EXPECT_EQ(shared->baseArmorRating, 2);
    EXPECT_EQ(shared->armorRating, 5);
    EXPECT_EQ(shared->astralPoints, 56);
    EXPECT_EQ(second->character, shared);
    // The id given by Definition.
    EXPECT_EQ(second->prefabID, 2);
}

// --- roles ---------------------------------------------------------------------------------

struct RoleRow {
    const char* what;
    // Passed to AwakeFromAbove as its last argument, which decides between bot and human.
    bool isThisAI;
    // Written to Constants before the set-up; it matters for the local player's cameras only.
    bool tpsCamera;
    bool botParts;  // avatar shown, motor, controller collider, audio and cameras off
};

// Three roles go through the same set-up. A bot shows the third-person avatar and drives nothing
// by motor; the local player shows the first-person avatar and has one camera on, chosen by the
// camera setting.
TEST_F(HubTest, TheRoleDecidesTheShownAvatarTheMotorTheCamerasAndTheWeapons) {
    const RoleRow rows[] = {
        {"bot", true, false, true},
        {"local player, first person", false, false, false},
        {"local player, third person", false, true, false},
    };
    for (const RoleRow& row : rows) {
        SCOPED_TRACE(row.what);
        Constants::TPS_CAMERA = row.tpsCamera;
        GameObject* character = Make();
        auto* hub = character->GetComponent<CharConnector>();
        hub->AwakeFromAbove(gm, Definition(MyAiBehaviour::AnimationController, MyAiBehaviour::AnimationController),
                            row.isThisAI);
        // True in all three roles, since no other machine takes part.
        EXPECT_TRUE(hub->isMine);
        EXPECT_EQ(hub->isAI, row.isThisAI);
        // Exactly one of the two avatars is active in each role.
        EXPECT_EQ(hub->avatar->activeSelf(), row.botParts);
        EXPECT_EQ(hub->avatarFPS->activeSelf(), !row.botParts);
        EXPECT_EQ(character->GetComponent<CharacterMotor>()->enabled(), !row.botParts);
        EXPECT_EQ(character->GetComponent<CharacterController>()->enabled(), !row.botParts);
        EXPECT_EQ(character->GetComponent<AudioSource>()->enabled(), row.botParts ? false : true);
        // At most one of these two cameras is on: none for a bot, otherwise the first-person one
        // unless the setting asks for third person.
        EXPECT_EQ(hub->cameraFPS->gameObject().activeSelf(), !row.botParts && !row.tpsCamera);
        EXPECT_EQ(hub->cameraTPS->gameObject().activeSelf(), !row.botParts && row.tpsCamera);
        EXPECT_EQ(hub->cameraAudio->gameObject().GetComponent<Camera>()->enabled(), !row.botParts);
        EXPECT_TRUE(character->GetComponent<BoxCollider>()->isTrigger);
        EXPECT_EQ(hub->GetPlayerMotor(), character->GetComponent<CharacterMotor>());
        EXPECT_EQ(hub->visionControl.Get(),
                  character->transform().Find(C::kMainCamera)->gameObject().GetComponent<VisionControl>());
        // Needed beside the comparison above, which would also hold if both sides were null.
        EXPECT_NE(hub->visionControl.Get(), nullptr);
        // The controller got the shown model.
        auto* controller = character->GetComponent<HumanoidController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->initialized);
        ASSERT_NE(controller->anim.Get(), nullptr);
        // The controller must animate the model that is seen. Bound to the hidden one, its clips
        // would play where nobody can see them.
        EXPECT_EQ(&controller->anim->gameObject(), row.botParts ? hub->avatar.Get() : hub->avatarFPS.Get());
        EXPECT_EQ(hub->avatarMeshes.size(), 1u);
        if (row.isThisAI) {
            // A bot starts with three weapons and holds the third. The first two types are fixed
            // at 10 and 1; the third may be any other type, so the test only rules those two out.
            ASSERT_TRUE(hub->weapons[0] && hub->weapons[1] && hub->weapons[2]);
            EXPECT_EQ(hub->weapons[0]->Type, 10);
            EXPECT_EQ(hub->weapons[1]->Type, 1);
            EXPECT_NE(hub->weapons[2]->Type, 1);
            EXPECT_NE(hub->weapons[2]->Type, 10);
            EXPECT_EQ(hub->gunSelected, hub->weapons[2]);
        } else {
            EXPECT_FALSE(hub->weapons[2]);
            EXPECT_FALSE(character->GetComponent<NavMeshAgent>()->enabled());
        }
    }
}

// A human's copy on a machine that does not own it: set up from a roster record marked human.
TEST(HubRemoteCopyTest, ACopyOfAnotherMachinesHumanShowsItsThirdPersonModelAndHasNoMotor) {
    Constants::Reset();
    // One in-process network shared by both engines, so host and client meet without leaving the
    // test.
    auto loop = std::make_shared<net::LoopNetwork>();
    Engine host{EngineOptions{GRELL_CONTENT_DIR}};
    Engine client{EngineOptions{GRELL_CONTENT_DIR}};
    Network::Of(host).UseBackend<LoopNetworkBackend>(loop);
    Network::Of(client).UseBackend<LoopNetworkBackend>(loop);
    FakeRoster roster;
    // Both machines get the same roster, the same scene and a character with view 7. Without equal
    // ids the client's copy would not belong to the host's character.
    for (Engine* e : {&host, &client}) {
        SetHubRosterSource(*e, [&roster](Engine&) { return &roster; });
        e->LoadSceneFromData(MatchScene(), 1);
        // Instantiate is given no engine and works on the current one, so the scope has to change
        // with each turn of the loop.
        Engine::Scope in(*e);
        Template copy(CharacterWithView("Soldier", 7));
        ASSERT_NE(Instantiate(copy, {0, 0, 0}, Quat::Identity()), nullptr);
    }
    // The port is asked for as 0 and then read back from the host, so the client connects to
    // whichever one was really used.
    ASSERT_TRUE(Network::Of(host).StartHosting(4, 0, false));
    ASSERT_TRUE(Network::Of(client).Connect("127.0.0.1", Network::Of(host).serverPort()));
    // Both sides must be stepped in turn, as each has to answer the other. The limit of 200 turns
    // a connection that never comes up into a failure instead of an endless loop.
    for (int i = 0; i < 200 && !Network::Of(client).isConnected(); ++i) {
        host.Step();
        client.Step();
    }
    ASSERT_TRUE(Network::Of(client).isConnected());

    Engine::Scope scope(client);
    auto* hub = client.scene().FindObjectOfType<CharConnector>();
    ASSERT_NE(hub, nullptr);
    auto c = std::make_shared<CharacterData>();
    c->myBehaviour = MyAiBehaviour::MecanimController;
    // The last argument says human. That the copy is not this machine's own follows from the
    // connection, since the host owns the view.
    hub->AwakeFromAbove(client.scene().FindObjectOfType<GameManager>(), c, false);
    EXPECT_FALSE(hub->isMine);
    EXPECT_FALSE(hub->isAI);
    EXPECT_TRUE(hub->avatar->activeSelf());
    EXPECT_FALSE(hub->avatarFPS->activeSelf());
    EXPECT_FALSE(hub->cameraFPS->gameObject().activeSelf());
    EXPECT_FALSE(hub->cameraTPS->gameObject().activeSelf());
    GameObject& character = hub->gameObject();
    EXPECT_FALSE(character.GetComponent<CharacterMotor>()->enabled());
    EXPECT_FALSE(character.GetComponent<CharacterController>()->enabled());
    // The box stays on while motor and character controller go off, so the copy still has a
    // collider on this machine.
    EXPECT_TRUE(character.GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(character.GetComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(hub->weapons[2]);
    // The copy does not follow the watching machine's fire button.
    EXPECT_EQ(client.scene().FindObjectOfType<GameManager>()->shootEnabled.ListenerCount(), 0u);
    // There is no fixture here to clear the static state, so the test does it itself.
    Helpers::SetDataCont(nullptr);
    GunDefinition::Reset();
    Constants::Reset();
}

// --- the roster look-up --------------------------------------------------------------------

TEST_F(HubTest, WithoutTheHostsRosterTheHubWaitsForItsArrivalAndThenSetsUpOnce) {
    LogRecorder log;
    Constants::IS_SINGLE_PLAYER = false;  // the roster is a hosted game's
    GameObject* character = Make();
    auto* hub = character->GetComponent<CharConnector>();
    // A roster with a single record counts as not yet arrived. With two, as in the next test, the
    // hub takes it as arrived and complains of a missing record instead.
    roster.live = {Record("1", "Other")};
    engine.Step();
    EXPECT_TRUE(log.Contains(C::kLogWaitingForRoster));
    EXPECT_FALSE(hub->initialized);
    // No timer runs in this state: only the manager's event wakes the hub, and it listens exactly
    // once.
    EXPECT_FALSE(hub->IsInvoking(C::kFirstFrameSetUp));
    EXPECT_EQ(gm->onServerDataReceived.ListenerCount(), 1u);

    roster.live.push_back(Record(hub->ViewIdText(), "Bob"));  // the record of the character's own view
    gm->onServerDataReceived.Raise();
    EXPECT_TRUE(hub->initialized);
    EXPECT_EQ(character->name(), "Bob");
    EXPECT_TRUE(log.Contains(C::kLogDataReceived, LogType::Error));
    // The drawn gun serves as a witness: a second set-up would hand out new guns, so an unchanged
    // pointer means that none took place.
    const GunPtr drawn = hub->weapons[2];
    ASSERT_TRUE(drawn);
    // A second arrival of the roster does not set the character up again.
    gm->onServerDataReceived.Raise();
    EXPECT_EQ(hub->weapons[2], drawn);
}

TEST_F(HubTest, AMissingRecordIsLookedUpAgainEverySecondUntilItArrives) {
    LogRecorder log;
    Constants::IS_SINGLE_PLAYER = false;  // the roster is a hosted game's
    GameObject* character = Make();
    const std::string original = character->name();
    auto* hub = character->GetComponent<CharConnector>();
    // Two records of others: the roster is there, but this character is not in it.
    roster.live = {Record("1", "A"), Record("2", "B")};
    // The first look-up falls into this frame and logs the first error.
    engine.Step(0.1f);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_TRUE(log.Contains(std::string(C::kLogNoRecord) + original, LogType::Error));
    // Nine steps bring the clock to 1.0 s and the next one passes it. Exactly two errors by then
    // mean one retry per second and not one per frame.
    engine.StepFrames(9, 0.1f);  // 1 s after the first look-up
    engine.Step(0.1f);
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    EXPECT_FALSE(hub->initialized);

    // Added between two retries and found by the next one, within the ten frames that follow.
    roster.live.push_back(Record(hub->ViewIdText(), "Carl"));
    engine.StepFrames(10, 0.1f);
    EXPECT_TRUE(hub->initialized);
    EXPECT_EQ(character->name(), "Carl");
    EXPECT_NE(hub->AnimCtrl(), nullptr);
    // The repeating call has to end with success, or the character would be looked up for ever.
    EXPECT_FALSE(hub->IsInvoking(C::kFirstFrameSetUp));
}

TEST_F(HubTest, ACreatureListedAsDestroyedStaysHiddenUntilAnArrivalFindsItAlive) {
    GameObject* character = Make();
    auto* hub = character->GetComponent<CharConnector>();
    // The hub here looks itself up under the id "0", so this record is its own. It goes into the
    // dead list, while the two living records make the roster count as arrived.
    PlayerDataClass dead = Record("0", "Rex 1");
    dead.isDestroyed = true;
    roster.live = {Record("1", "A"), Record("2", "B")};
    roster.dead = {dead};
    engine.Step();
    EXPECT_EQ(character->tag(), C::kRespawnTag);
    EXPECT_FALSE(hub->avatar->activeSelf());
    EXPECT_FALSE(hub->initialized);
    // The hub now waits for an arrival in place of a timer.
    EXPECT_EQ(gm->enemyArrived.ListenerCount(), 1u);

    // Still destroyed at the next arrival: hidden again, still waiting.
    gm->enemyArrived.Raise(&engine.scene().Find("Manager")->transform());
    EXPECT_EQ(character->tag(), C::kRespawnTag);
    // Still one listener after the event: the hub hides again and keeps a single subscription, so
    // repeated arrivals do not pile up handlers.
    EXPECT_EQ(gm->enemyArrived.ListenerCount(), 1u);

    // Moves the id from the dead to the living before the next event, which then shows the avatar,
    // restores the tag and finishes the set-up.
    roster.dead.clear();
    roster.live.push_back(Record("0", "Bob"));
    gm->enemyArrived.Raise(&engine.scene().Find("Manager")->transform());
    EXPECT_EQ(character->tag(), C::kPlayerTag);
    EXPECT_TRUE(hub->avatar->activeSelf());
    EXPECT_TRUE(hub->initialized);
    EXPECT_EQ(gm->enemyArrived.ListenerCount(), 1u);  // the bot controller's own handler now
}

TEST_F(HubTest, TheHostsDataSetsACharacterUpAgainOnlyForAnotherRole) {
    roster.live = {Record("1", "A"), Record("0", "Bot 1")};
    GameObject* character = Make();
    auto* hub = character->GetComponent<CharConnector>();
    engine.Step();
    ASSERT_TRUE(hub->initialized);
    const GunPtr drawn = hub->weapons[2];
    // A copy with the same role. The hub must leave the character as it is, so the drawn gun stays
    // the very same object.
    PlayerDataClass same = roster.live[1];
    hub->SetDataOnServerResponce(&same);
    EXPECT_EQ(hub->weapons[2], drawn);
    EXPECT_TRUE(hub->isAI);
    // The record of a human: the copy is set up again, driven by its owner's input.
    PlayerDataClass human = same;
    human.isAI = false;
    human.playerName = "Dana";
    // Another role makes the hub run its set-up again, and the new name on the object shows that
    // the record was applied.
    hub->SetDataOnServerResponce(&human);
    EXPECT_FALSE(hub->isAI);
    EXPECT_EQ(character->name(), "Dana");
    hub->SetDataOnServerResponce(nullptr);  // nothing
    EXPECT_FALSE(hub->isAI);
}

TEST_F(HubTest, AStoppedEntityOfALateJoinGetsItsControllerStoppedAndNeverBound) {
    GameObject* character = Make();
    auto* hub = character->GetComponent<CharConnector>();
    PlayerDataClass stopped = Record("0", "Bot 2");
    stopped.isDestroyed = true;
    // Called before any frame, as for a player who joins when the creature is already gone. A
    // controller is attached but switched off and never initialised, and the collider goes off
    // too, so the body no longer counts as an obstacle or a target.
    hub->StopMonstersFromServer(&stopped);
    auto* controller = character->GetComponent<HumanoidController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->initialized);
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(character->tag(), C::kRespawnTag);
    EXPECT_FALSE(character->GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(hub->initialized);
}

TEST(HubRosterTest, TheHubReadsTheRosterOfServerCore) {
    Constants::Reset();
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    engine.LoadSceneFromData(
        MatchScene(Json::array(
            {Obj("ServerCore", Json::array({Comp("NetworkView", {{"viewId", 1}}), Comp("PlayerDatabase")}))})),
        1);
    // No fake is installed here: the look-up has to find the real database component in the scene
    // by itself.
    auto* database = engine.scene().FindObjectOfType<PlayerDatabase>();
    ASSERT_NE(database, nullptr);
    database->PlayerList = {Record("3", "A"), Record("4", "B")};
    HubRoster* roster = FindHubRoster(engine);
    ASSERT_NE(roster, nullptr);
    EXPECT_EQ(roster->PlayerCount(), 2u);
    ASSERT_NE(roster->FindCharacter("4"), nullptr);
    EXPECT_EQ(roster->FindCharacter("4")->playerName, "B");
    // An id that no record has gives null.
    EXPECT_EQ(roster->GetSkinForSpecifiedPlayer("5"), nullptr);
    Constants::Reset();
}

// --- forwarding and clip events ------------------------------------------------------------

// A controller that writes down every operation it is called with.
class HubProbe : public IAnimConnector {
    GRELL_COMPONENT(HubProbe)
public:
    // Holds calls with their arguments in the order they came in, so tests can check sequence as
    // well as content.
    std::vector<std::string> calls;
    void Shoot() override { calls.push_back("Shoot"); }
    void ReloadWeapon() override { calls.push_back("ReloadWeapon"); }
    void SetAnimsOnAvatar(GameObject* avatar, CharConnector*) override {
        // A null avatar is written as "none" and not dereferenced.
        calls.push_back("SetAnimsOnAvatar " + (avatar ? avatar->name() : std::string("none")));
    }
    void Note0(const char* what) { calls.emplace_back(what); }
    void ParticleShoot() { Note0("ParticleShoot"); }
    void EndShoot() { Note0("EndShoot"); }
    void BombShoot() { Note0("BombShoot"); }
    void Attack() { Note0("Attack"); }
    void MakeDamageWithDamage() { Note0("MakeDamageWithDamage"); }
    void ResetAnim() { Note0("ResetAnim"); }
    void SetShooter() { Note0("SetShooter"); }
    void MovePlayerToStartingPos() { Note0("MovePlayerToStartingPos"); }
    void StopMonster() { Note0("StopMonster"); }
    // to_string writes a float with six decimals, which is why the expected text reads "0.500000".
    void Move(float h, float v) { calls.push_back("Move " + std::to_string(h) + " " + std::to_string(v)); }
    void CameraFPSOnOff(bool on) { calls.push_back(std::string("CameraFPSOnOff ") + (on ? "on" : "off")); }
    void ChangeWeaponWhenHit(std::string id) { calls.push_back("ChangeWeaponWhenHit " + id); }
    void Deffend(std::string id) { calls.push_back("Deffend " + id); }
    // Takes three texts where the hub's operation of that name takes four.
    void SomeoneDied(std::string a, std::string b, std::string c) {
        calls.push_back("SomeoneDied " + a + " " + b + " " + c);
    }
};

// The hub reaches these operations by name, so each has to be listed here under exactly the name
// it is called by. Shoot, ReloadWeapon and SetAnimsOnAvatar are missing because they are virtual
// functions of the base class.
GRELL_REGISTER(HubProbe, IAnimConnector) {
    b.Method("ParticleShoot", &HubProbe::ParticleShoot);
    b.Method("EndShoot", &HubProbe::EndShoot);
    b.Method("BombShoot", &HubProbe::BombShoot);
    b.Method("Attack", &HubProbe::Attack);
    b.Method("MakeDamageWithDamage", &HubProbe::MakeDamageWithDamage);
    b.Method("ResetAnim", &HubProbe::ResetAnim);
    b.Method("SetShooter", &HubProbe::SetShooter);
    b.Method("MovePlayerToStartingPos", &HubProbe::MovePlayerToStartingPos);
    b.Method("StopMonster", &HubProbe::StopMonster);
    b.Method("Move", &HubProbe::Move);
    b.Method("CameraFPSOnOff", &HubProbe::CameraFPSOnOff);
    b.Method("ChangeWeaponWhenHit", &HubProbe::ChangeWeaponWhenHit);
    b.Method("Deffend", &HubProbe::Deffend);
    b.Method("SomeoneDied", &HubProbe::SomeoneDied);
}

// Swaps the real controller for a probe, so that a test sees what the hub passes on and nothing
// else.
class HubForwardingTest : public HubTest {
protected:
    // A character whose hub drives a probe instead of a controller.
    CharConnector& Probed(bool isCharacter, bool isAI, bool isAnimator) {
        // Every call makes a new character and points hub and probe at it, so the list of calls
        // starts empty. Results of an earlier call must be read before the next one.
        GameObject* character = Make();
        hub = character->GetComponent<CharConnector>();
        probe = character->AddComponent<HubProbe>();
        hub->SetAnimCtrl(probe);
        // Set by hand because AwakeFromAbove, which would do it, is not run: it would choose a
        // real controller.
        hub->character = Definition(MyAiBehaviour::AnimationController, MyAiBehaviour::AnimationController, isAnimator);
        hub->character->isCharacter = isCharacter;
        hub->isAI = isAI;
        return *hub;
    }
    CharConnector* hub = nullptr;
    HubProbe* probe = nullptr;
};

TEST_F(HubForwardingTest, EachHubOperationCallsTheControllersOperationOfItsName) {
    struct Row {
        const char* what;
        std::function<void(CharConnector&)> call;
        std::vector<std::string> expected;
    };
    // Mostly one call for one call under the same name. The exceptions: ElementalShoot makes two
    // calls, the particles first; SomeoneDied drops its fourth text; CameraOnOff, ExecuteDeffend,
    // NowCallChangeWeapon and StopMonsterCharacter reach operations of other names.
    const std::vector<Row> rows = {
        {"Shoot", [](CharConnector& h) { h.Shoot(); }, {"Shoot"}},
        {"ElementalShoot", [](CharConnector& h) { h.ElementalShoot(); }, {"ParticleShoot", "Shoot"}},
        {"ReloadWeapon", [](CharConnector& h) { h.ReloadWeapon(); }, {"ReloadWeapon"}},
        {"ExecuteDeffend", [](CharConnector& h) { h.ExecuteDeffend("12"); }, {"Deffend 12"}},
        {"Move", [](CharConnector& h) { h.Move(0.5f, -1); }, {"Move 0.500000 -1.000000"}},
        {"MakeDamageWithDamage", [](CharConnector& h) { h.MakeDamageWithDamage(); }, {"MakeDamageWithDamage"}},
        {"CameraOnOff", [](CharConnector& h) { h.CameraOnOff(false); }, {"CameraFPSOnOff off"}},
        {"EndShoot", [](CharConnector& h) { h.EndShoot(); }, {"EndShoot"}},
        {"SetShooter", [](CharConnector& h) { h.SetShooter(); }, {"SetShooter"}},
        {"ChangeWeaponWhenHit", [](CharConnector& h) { h.ChangeWeaponWhenHit("9"); }, {"ChangeWeaponWhenHit 9"}},
        {"MovePlayerToStartingPos", [](CharConnector& h) { h.MovePlayerToStartingPos(); }, {"MovePlayerToStartingPos"}},
        {"SomeoneDied", [](CharConnector& h) { h.SomeoneDied("4", "Bob", "Ann", "5"); }, {"SomeoneDied 4 Bob Ann"}},
        {"BombShoot", [](CharConnector& h) { h.BombShoot(); }, {"BombShoot"}},
        {"ParticleShoot", [](CharConnector& h) { h.ParticleShoot(); }, {"ParticleShoot"}},
        {"NowCallChangeWeapon", [](CharConnector& h) { h.NowCallChangeWeapon(); }, {"ResetAnim"}},
        {"StopMonsterCharacter", [](CharConnector& h) { h.StopMonsterCharacter(); }, {"StopMonster"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A human with an animator, because Move and NowCallChangeWeapon are passed on for
        // animator characters only.
        CharConnector& h = Probed(true, false, true);
        row.call(h);
        EXPECT_EQ(probe->calls, row.expected);
    }
}

// A creature-like controller: answers a subset, reports the two slots it does not support.
class CreatureProbe : public IAnimConnector {
    GRELL_COMPONENT(CreatureProbe)
public:
    // The two slots must exist, being part of the base class, so a controller without them reports
    // the call in the log and returns.
    void Shoot() override { ReportNotImplemented("Shoot"); }
    void ReloadWeapon() override { ReportNotImplemented("ReloadWeapon"); }
    void SetAnimsOnAvatar(GameObject*, CharConnector*) override {}
};
// Registers the class with no operations of its own, so every call by name finds nothing.
GRELL_REGISTER(CreatureProbe, IAnimConnector) {}

TEST_F(HubForwardingTest, ACreaturesUnsupportedSlotsAreReportedAndTheCallerGoesOn) {
    GameObject* character = Make("Raptor");
    auto* creatureHub = character->GetComponent<CharConnector>();
    creatureHub->SetAnimCtrl(character->AddComponent<CreatureProbe>());
    LogRecorder log;
    creatureHub->Shoot();
    creatureHub->ReloadWeapon();
    creatureHub->EndShoot();  // not answered: nothing
    creatureHub->ParticleShoot();
    // Two errors from four calls: the virtual slots report themselves, while a name the controller
    // does not know passes in silence.
    EXPECT_EQ(log.Count(LogType::Error), 2u);
    EXPECT_TRUE(log.Contains(std::string(N::kLogNotImplemented) + "Shoot", LogType::Error));
    EXPECT_TRUE(log.Contains(std::string(N::kLogNotImplemented) + "ReloadWeapon", LogType::Error));
    engine.Step();  // the frame goes on
}

// The call goes through when exactly one of the two flags is set: a human character steered by
// input, or a creature steered by its controller. With both or neither set nothing is forwarded.
TEST_F(HubForwardingTest, MeleeReachesHumansDrivenByInputAndCreaturesDrivenByTheirController) {
    struct Row {
        bool isCharacter, isAI, forwarded;
    };
    for (const Row& row :
         {Row{true, false, true}, Row{true, true, false}, Row{false, true, true}, Row{false, false, false}}) {
        SCOPED_TRACE(std::to_string(row.isCharacter) + std::to_string(row.isAI));
        Probed(row.isCharacter, row.isAI, false).HitByMelee();
        EXPECT_EQ(probe->calls, row.forwarded ? std::vector<std::string>{"Attack"} : std::vector<std::string>{});
    }
    // Move and the weapon-change end are for animator characters only.
    CharConnector& legacy = Probed(true, false, false);
    legacy.Move(1, 1);
    legacy.NowCallChangeWeapon();
    EXPECT_TRUE(probe->calls.empty());
}

TEST_F(HubForwardingTest, ClipEventsOfTheAvatarReachTheHubAndItsController) {
    CharConnector& h = Probed(true, true, true);
    engine.Step();  // the relays find the hub at their first frame
    GameObject& avatar = *h.avatar;
    // Any type but the elemental sword's will do; it lets the particle event through.
    h.gunSelected = MakeGunForHub(3);
    // Six events give six calls in the same order. Two of them, NowUnlockWeaponChange and
    // DrawFinishedForMecanim, both end in ResetAnim, and KnifeHit becomes MakeDamageWithDamage.
    for (const char* event :
         {"EndShoot", "BombShoot", "ParticleShoot", "NowUnlockWeaponChange", "DrawFinishedForMecanim", "KnifeHit"})
        avatar.SendMessage(event, SendOptions::DontRequireReceiver);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"EndShoot", "BombShoot", "ParticleShoot", "ResetAnim",
                                                      "ResetAnim", "MakeDamageWithDamage"}));
    // The elemental sword's particle shot goes through ElementalShoot, not its clip.
    probe->calls.clear();
    h.gunSelected = MakeGunForHub(17);
    avatar.SendMessage("ParticleShoot", SendOptions::DontRequireReceiver);
    EXPECT_TRUE(probe->calls.empty());
    // A creature's death clip hides its model 2 s later, not at once.
    avatar.SendMessage("DieDinosaur", SendOptions::DontRequireReceiver);
    // 19 steps reach 1.9 s with the model still shown; two more reach 2.1 s, past the delay.
    engine.StepFrames(19, 0.1f);
    EXPECT_TRUE(avatar.activeSelf());
    engine.StepFrames(2, 0.1f);
    EXPECT_FALSE(avatar.activeSelf());
}

TEST_F(HubTest, ADrawFinishedClipEventEndsTheWeaponChangeOfAStateMachineBot) {
    // Set to false at the start so that the last check can tell whether the bot's weapon change
    // opened it.
    Constants::CAN_SHOOT = false;
    GameObject* character = Make();
    auto* hub = character->GetComponent<CharConnector>();
    hub->AwakeFromAbove(gm, Definition(MyAiBehaviour::MecanimController, MyAiBehaviour::MecanimController, true), true);
    engine.Step();
    auto* controller = character->GetComponent<HumanoidController>();
    Animator* animator = controller->animator.Get();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(&animator->gameObject(), hub->avatar.Get());
    const int type = hub->gunSelected->Type;
    // The three writes put the animator into the middle of a weapon change by hand. The type of -1
    // fits no gun, so finding the real type later proves that the end of the change wrote it.
    animator->SetInteger(N::kParamWeaponType, -1);
    animator->SetLayerWeight(N::kUpperBodyLayer, 1);
    animator->SetBool(N::kParamChangeWeapon, true);
    // 70 frames at 60 a second are about 1.17 s, comfortably past the event at 0.8 s.
    engine.StepFrames(70, 1.0f / 60);  // the draw clip reports its end at 0.8 s
    EXPECT_FALSE(animator->GetBool(N::kParamChangeWeapon));
    EXPECT_FALSE(animator->GetBool(N::kParamLayerSpecial));
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(N::kUpperBodyLayer), 0);
    EXPECT_EQ(animator->GetInteger(N::kParamWeaponType), type);
    // A bot's weapon change leaves the local player's fire gate alone.
    EXPECT_FALSE(Constants::CAN_SHOOT);
}

// The hub draws its avatar with the match's skins: a chosen skin, the hit flash and the vision
// skin; without a hit skin the avatar keeps the one it wears.
TEST(HubSkinTest, TheHubDrawsWithTheMatchManagersSkins) {
    Engine engine;
    Engine::Scope scope(engine);
    Constants::Reset();
    auto* gm = engine.scene().CreateObject("Manager")->AddComponent<GameManager>();
    // Each call makes a separate material, so comparing pointers tells exactly which skin is worn.
    auto material = [] { return std::make_shared<Material>(); };
    gm->skinMaterial = {material(), material(), material()};
    gm->hitedSkin = material();
    gm->visionSkin = material();
    // Builds the least the skin code needs: a hub with one mesh in its avatar list. No set-up
    // runs, so the skins must be fetched from the manager when first asked for.
    auto character = [&](const std::string& name) {
        GameObject* object = engine.scene().CreateObject(name);
        auto* hub = object->AddComponent<CharConnector>();
        hub->avatarMeshes = {object->AddComponent<SkinnedMeshRenderer>()};
        return hub;
    };
    CharConnector* hub = character("Ana");
    auto worn = [](CharConnector* h) { return h->avatarMeshes[0]->material(); };
    hub->SetSkinOfSpecificAvatar(2);
    EXPECT_EQ(worn(hub), gm->skinMaterial[2]);
    EXPECT_EQ(hub->skinMaterials.skinMaterial.size(), 3u);
    // An index of -1 stands for the hit flash; 0 and up choose from the manager's list.
    hub->SetSkinOfSpecificAvatar(-1);
    EXPECT_EQ(worn(hub), gm->hitedSkin);
    hub->SetVisonSkin(true);
    EXPECT_EQ(worn(hub), gm->visionSkin);
    hub->SetVisonSkin(false);  // no health component: skin 0
    EXPECT_EQ(worn(hub), gm->skinMaterial[0]);
    {
        LogRecorder log;
        // Three skins have the indices 0 to 2. Asking for 3 logs an error and leaves the worn skin
        // alone, with no read past the end.
        hub->SetSkinOfSpecificAvatar(3);  // there is no fourth skin
        EXPECT_TRUE(log.Contains("has no skin 3", LogType::Error));
        EXPECT_EQ(worn(hub), gm->skinMaterial[0]);
    }

    // Cleared before the second character is made, so its hub never sees a hit or vision skin.
    // Asking for either then keeps skin 1 instead of putting an empty material on the mesh.
    gm->hitedSkin = nullptr;
    gm->visionSkin = nullptr;
    CharConnector* bo = character("Bo");
    bo->SetSkinOfSpecificAvatar(1);
    bo->SetSkinOfSpecificAvatar(-1);
    EXPECT_EQ(worn(bo), gm->skinMaterial[1]);
    bo->SetVisonSkin(true);
    EXPECT_EQ(worn(bo), gm->skinMaterial[1]);
    Constants::Reset();
}

}  // namespace
}  // namespace grell
