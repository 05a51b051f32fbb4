// The character and creature templates and their animation assets: committed as generated, whole
// (every component class known, every named part there), and with the clip events the hub relays.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "character/character_names.h"
#include "character/character_templates.h"
#include "character/collider_reach.h"
#include "data/builtin_catalogue.h"
#include "data/character.h"
#include "data/content_generator.h"
#include "platform/animation/animation.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

// Checks the character files against their generator, then loads the templates into an engine and
// inspects what they become. The fixture generates the character lists in memory, and the tests
// use the prefab paths found there, or fixed names, to instantiate templates from the content
// directory. The animation tests add a probe to the avatar, start clips or set animator
// parameters, step the engine at 60 frames a second and count the events that arrived.
const std::filesystem::path kResources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";

using testing::ReadFile;

// Counts the clip events that reach the avatar.
class AvatarEventProbe : public Component {
    GRELL_COMPONENT(AvatarEventProbe)
public:
    std::vector<std::string> events;
    void Note(const char* name) { events.push_back(name); }
    void EndShoot() { Note("EndShoot"); }
    void EndReload() { Note("EndReload"); }
    void HitByMelee() { Note("HitByMelee"); }
    void DieDinosaur() { Note("DieDinosaur"); }
    void DrawFinishedForMecanim() { Note("DrawFinishedForMecanim"); }
    // Counts run from the moment the probe is added and are never reset, so a later check of the
    // same name includes the earlier events.
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }
};
// Exposes each handler under its name as text. The text here, the method and the string passed to
// Note must agree, or a count stays at 0 although the clip raised its event.
GRELL_REGISTER(AvatarEventProbe, Component) {
    b.Method("EndShoot", &AvatarEventProbe::EndShoot);
    b.Method("EndReload", &AvatarEventProbe::EndReload);
    b.Method("HitByMelee", &AvatarEventProbe::HitByMelee);
    b.Method("DieDinosaur", &AvatarEventProbe::DieDinosaur);
    b.Method("DrawFinishedForMecanim", &AvatarEventProbe::DrawFinishedForMecanim);
}

// The text is compared whole, so a difference in formatting alone fails too. The loop follows the
// generator's list: a file on disk that the generator doesn't make goes unnoticed. Comparing
// inside EXPECT_TRUE keeps both file texts out of the failure message, which names only the path.
TEST(CharacterContentTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the character table: grell content
    for (const auto& [path, json] : MakeCharacterContent())
        EXPECT_TRUE(ReadFile(kResources / path) == CharacterContentText(json))
            << "content/resources/" << path << " is out of date";
}

class CharacterTemplateTest : public ::testing::Test {
protected:
    // The order matters: the characters are made from the container that MakeContentAsset has just
    // filled. That container is local and ends with the constructor; only the character lists stay
    // for the tests.
    CharacterTemplateTest() {
        DataContainer content;
        MakeContentAsset(content);
        MakeCharactersAsset(content, characters);
    }
    // Returns null when the template can't be loaded, after recording a failure that doesn't stop
    // the test, since gtest's ASSERT macros can't be used in a function that returns a value.
    // Callers therefore assert on the result before using it.
    GameObject* Make(const std::string& prefab) {
        auto source = engine.resources().Load<Template>(CharacterTemplatePath(prefab));
        EXPECT_NE(source, nullptr) << prefab;
        return source ? Instantiate(*source, {0, 0, 0}, Quat::Identity()) : nullptr;
    }
    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    Characters characters;
};

TEST_F(CharacterTemplateTest, EveryCharacterAndCreatureHasItsNamedParts) {
    for (const auto* list : {&characters.allCharacters, &characters.allMonsters}) {
        for (const CharacterPtr& c : *list) {
            SCOPED_TRACE(c->prefabPath);
            // Recording starts before the template is instantiated, so errors logged while its
            // components are created are counted as well.
            LogRecorder log;
            GameObject* root = Make(c->prefabPath);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(log.Count(LogType::Error), 0u) << (log.Records().empty() ? "" : log.Records()[0].message);
            EXPECT_EQ(root->tag(), "Player");
            EXPECT_NE(root->GetComponent<BoxCollider>(), nullptr);
            EXPECT_NE(root->GetComponent<CharacterController>(), nullptr);
            EXPECT_NE(root->GetComponent<NavMeshAgent>(), nullptr);
            // Looked up by class name as text, which needs no header of that class here.
            EXPECT_NE(root->GetComponent("CharConnector"), nullptr);
            Transform* head = root->transform().Find("Teme");
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->parent(), &root->transform());
            EXPECT_EQ(head->gameObject().tag(), "TemeColider");
            EXPECT_NE(head->gameObject().GetComponent<SphereCollider>(), nullptr);
            EXPECT_NE(root->transform().Find("pCanvas/pHealth/Fill Area/Fill"), nullptr);
            // The nameplate turns to the local player's camera, so its name reads from the front.
            Transform* plate = root->transform().Find("pCanvas");
            ASSERT_NE(plate, nullptr);
            EXPECT_NE(plate->gameObject().GetComponent("LookAtLocalPlayer"), nullptr);
            for (const char* part : {"pCanvas/pRank", "pCanvas/pRankImage", "pCanvas/pName"})
                EXPECT_NE(root->transform().Find(part), nullptr) << part;
            Transform* avatar = root->transform().Find("Avatar");
            ASSERT_NE(avatar, nullptr);
            // Both conditions are needed: an entry of the monster list isn't held to the humanoid
            // parts even if its isCharacter flag is set.
            const bool humanoid = c->isCharacter && list == &characters.allCharacters;
            if (humanoid) {
                for (const char* part :
                     {"Main Camera", "Main Camera/Camera_FPS", "Main Camera/Camera_TPS", "Main Camera/SecondCamera",
                      "Main Camera/Camera_FPS/AvatarFPS/WeaponPosFPS", "Avatar/WeaponPos"})
                    EXPECT_NE(root->transform().Find(part), nullptr) << part;
                EXPECT_EQ(root->transform().Find("Main Camera")->parent(), &root->transform());
                EXPECT_NE(avatar->gameObject().GetComponent<Animation>(), nullptr);
                // An equality, not an implication: an Animator must be there for animator
                // characters and for "Guard", and must be absent from the other humanoids. The
                // legacy Animation checked above is required of every humanoid either way.
                EXPECT_EQ(avatar->gameObject().GetComponent<Animator>() != nullptr,
                          c->isAnimator || c->prefabPath == "Guard");
            } else if (c->prefabPath != "Guard") {
                EXPECT_NE(avatar->gameObject().GetComponent<Animator>(), nullptr);
                EXPECT_NE(root->transform().Find("Loot"), nullptr);
            }
            // Applies to both kinds and also to a "Guard" that took neither branch above:
            // whichever avatar has an Animator must have a controller bound to it.
            if (auto* animator = avatar->gameObject().GetComponent<Animator>()) {
                EXPECT_NE(animator->runtimeController(), nullptr);
            }
        }
    }
}

// The bots' in-front check leaves out characters farther than its ray's reach by this much: no
// character's colliders reach farther from its position.
TEST_F(CharacterTemplateTest, EveryCharacterKeepsItsCollidersWithinItsReach) {
    for (const CharacterPtr& c : characters.allCharacters) {
        SCOPED_TRACE(c->prefabPath);
        GameObject* root = Make(c->prefabPath);
        ASSERT_NE(root, nullptr);
        // The lower bound keeps the next check from passing for nothing: CollidersReach starts at
        // 0, so a character without colliders would be well within any limit. It also records a
        // failure for a mesh collider.
        EXPECT_GT(testing::CollidersReach(*root), 1.0f) << "the body and head count";
        EXPECT_LT(testing::CollidersReach(*root), CharacterNames::kCharacterReach);
    }
}

TEST_F(CharacterTemplateTest, TheLegacyClipsCarryTheNamesAndEventsTheControllersUse) {
    GameObject* player = Make("Player");
    ASSERT_NE(player, nullptr);
    GameObject& avatar = player->transform().Find("Avatar")->gameObject();
    auto* clips = avatar.GetComponent<Animation>();
    // The probe goes on the same object as the clip player, where the clip events are received.
    auto* probe = avatar.AddComponent<AvatarEventProbe>();
    for (const char* name : {"Walk",
                             "WalkGun",
                             "Reload",
                             "HitKnife",
                             "Static",
                             "Shoot",
                             "ShootGun",
                             "StaticGun",
                             "HitElemental",
                             "DropBomb",
                             "HitElementalTesla",
                             "Run Onehanded",
                             "Run Twohanded",
                             "Death Onehanded",
                             "Death Twohanded",
                             "Idle Avatar",
                             "Idle Onehanded",
                             "Idle Twohanded",
                             "Shoot OneHanded",
                             "Shoot TwoHanded",
                             "Shoot StaticOneHanded",
                             "Shoot StaticTwoHanded",
                             "HitKnifeParticle"})
        EXPECT_TRUE(clips->HasClip(name)) << name;
    // Checked before any clip is started or any frame is stepped, so the idle clip must already be
    // playing once the template is instantiated.
    EXPECT_TRUE(clips->IsPlaying("Idle Avatar"));
    clips->CrossFade("Shoot OneHanded");
    // Half a second. The count must be exactly 1, so an event raised twice fails as well as a
    // missing one.
    engine.StepFrames(30, 1.0f / 60);
    EXPECT_EQ(probe->Count("EndShoot"), 1);
    clips->Play("HitKnife");
    engine.StepFrames(40, 1.0f / 60);
    EXPECT_EQ(probe->Count("HitByMelee"), 1);
    clips->Play("Reload");
    // Brackets the time of the event: none after 127 frames, one after 129 (2.15 s). A clip or
    // event moved by a few frames fails on one side or the other.
    engine.StepFrames(127, 1.0f / 60);  // 2.117 s
    EXPECT_EQ(probe->Count("EndReload"), 0);
    engine.StepFrames(2, 1.0f / 60);
    EXPECT_EQ(probe->Count("EndReload"), 1);
}

TEST_F(CharacterTemplateTest, TheHumanAnimatorReloadsAndDrawsOnItsUpperBodyLayer) {
    GameObject* soldier = Make("Soldier");
    ASSERT_NE(soldier, nullptr);
    GameObject& avatar = soldier->transform().Find("Avatar")->gameObject();
    auto* animator = avatar.GetComponent<Animator>();
    auto* probe = avatar.AddComponent<AvatarEventProbe>();
    for (const char* p : {"Speed", "Direction", "move", "deltaPos", "fire", "relaxState", "layerSpecial",
                          "ChangeWeapon", "weaponType", "reload", "Death"})
        EXPECT_TRUE(animator->HasParameter(p)) << p;
    // The lines below pass this layer as the literal 1, so the index is pinned here first.
    EXPECT_EQ(animator->GetLayerIndex("UpperBody"), 1);
    animator->SetLayerWeight(1, 1);
    animator->SetBool("reload", true);
    engine.StepFrames(60, 1.0f / 60);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(1).IsName("Reload"));
    // Together with the 60 frames above this makes 132 frames, or 2.2 s, since reload was set.
    engine.StepFrames(72, 1.0f / 60);
    EXPECT_EQ(probe->Count("EndReload"), 1);
    // The reload flag is cleared before the weapon change is raised, so the animator never sees
    // both set in a frame.
    animator->SetBool("reload", false);
    animator->SetBool("ChangeWeapon", true);
    engine.StepFrames(60, 1.0f / 60);
    EXPECT_EQ(probe->Count("DrawFinishedForMecanim"), 1);
    // ChangeWeapon is still set at this point: the base layer, index 0, must reach its run state
    // whatever the upper body is doing.
    animator->SetBool("move", true);
    engine.StepFrames(20, 1.0f / 60);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Run"));
}

TEST_F(CharacterTemplateTest, CreaturesBiteOnTheirAttackStateAndReportTheirDeath) {
    GameObject* rex = Make("Trex");
    ASSERT_NE(rex, nullptr);
    GameObject& avatar = rex->transform().Find("Avatar")->gameObject();
    auto* animator = avatar.GetComponent<Animator>();
    auto* probe = avatar.AddComponent<AvatarEventProbe>();
    // The integer "State" selects what the creature does: 3 leads to the attack and -1 to death.
    animator->SetInteger("State", 3);
    engine.StepFrames(150, 1.0f / 60);  // 2.5 s: the attack clip plays twice and a half
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    // One bite for each full pass of the clip; the unfinished third pass has not reached its event
    // yet.
    EXPECT_EQ(probe->Count("HitByMelee"), 2);
    animator->SetInteger("State", -1);
    // Two seconds, after which the death must have been reported once, not repeatedly, and the
    // creature must still be in its dead state.
    engine.StepFrames(120, 1.0f / 60);
    EXPECT_EQ(probe->Count("DieDinosaur"), 1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Dead"));
}

}  // namespace
}  // namespace grell
