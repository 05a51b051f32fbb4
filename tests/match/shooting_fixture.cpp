/*
 * Builds the match scene that the shooting tests run in and writes down what a shot calls. The
 * recording components are registered under the names the scene data uses, so the loader can
 * create them and their methods can be called by name. Each recorded call appends one line of text
 * to the list behind Heard(), and the health and monster components also subtract the damage. A
 * test constructs the fixture, calls Load to build the scene and fill gm and me, sets gunSelected,
 * fires, and compares the list. The list and the values behind Constants and Helpers outlive a
 * single test, so the constructor and destructor both reset them.
 */
#include "match/shooting_fixture.h"

#include <fmt/format.h>

#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "platform/ui/ui_graphics.h"
#include "support/scene_data.h"

namespace grell::shottest {

// The list is created on first use and returned by reference, so callers append to it and clear it
// in place. Every recorder shares it, which is what lets a test check the order of calls made on
// different objects.
std::vector<std::string>& Heard() {
    static std::vector<std::string> heard;
    return heard;
}

void RecordingConnector::Shoot() {
    Heard().push_back("Shoot");
}
void RecordingConnector::ElementalShoot() {
    Heard().push_back("ElementalShoot");
}
void RecordingConnector::ReloadWeapon() {
    Heard().push_back("ReloadWeapon");
}
GRELL_REGISTER(RecordingConnector, CharConnector) {
    b.Method("Shoot", &RecordingConnector::Shoot);
    b.Method("ElementalShoot", &RecordingConnector::ElementalShoot);
    b.Method("ReloadWeapon", &RecordingConnector::ReloadWeapon);
}

// Writes name, damage, side, attacker's view id and then myAttacker, as in "JustHited Foe 20 4 7
// by Me". myAttacker is read at the moment of the call, so the line ends in the shooter's name
// only if that field was set before the hit was delivered.
void ScriptedHealth::JustHited(int damage, int side, const std::string& attackerViewId) {
    myHealth -= damage;
    Heard().push_back(fmt::format("JustHited {} {} {} {} by {}", name(), damage, side, attackerViewId, myAttacker));
}
void ScriptedHealth::JustHitedSinglePlayer(int damage, int effect) {
    myHealth -= damage;
    Heard().push_back(fmt::format("JustHitedSinglePlayer {} {} {} by {}", name(), damage, effect, myAttacker));
}
GRELL_REGISTER(ScriptedHealth, Component) {
    b.Field("myTeam", &ScriptedHealth::myTeam);
    b.Field("myHealth", &ScriptedHealth::myHealth);
    b.Field("myAttacker", &ScriptedHealth::myAttacker);
    b.Method("JustHited", &ScriptedHealth::JustHited);
    b.Method("JustHitedSinglePlayer", &ScriptedHealth::JustHitedSinglePlayer);
}

void ScriptedMonster::GetDamaged(int damage) {
    health -= damage;
    Heard().push_back(fmt::format("GetDamaged {} {}", name(), damage));
}
GRELL_REGISTER(ScriptedMonster, Component) {
    b.Field("health", &ScriptedMonster::health);
    b.Method("GetDamaged", &ScriptedMonster::GetDamaged);
}

// A null barrel is written as "none" instead of being dereferenced, so a wrong call shows up as a
// readable mismatch.
void ShotListener::CheckForBarrel(GameObject* barrel) {
    Heard().push_back("CheckForBarrel " + (barrel ? barrel->name() : std::string("none")));
}
void ShotListener::ShowHitCrossLocally(Transform* point, int damage) {
    Heard().push_back(fmt::format("HitCross {} {}", point ? point->gameObject().name() : "none", damage));
}
void ShotListener::ChickNotification(const std::string& message) {
    Heard().push_back("Toast " + message);
}
GRELL_REGISTER(ShotListener, Component) {
    b.Method("CheckForBarrel", &ShotListener::CheckForBarrel);
    b.Method("ShowHitCrossLocally", &ShotListener::ShowHitCrossLocally);
    b.Method("ChickNotification", &ShotListener::ChickNotification);
}

// Constants are reset before the two modes are set, so nothing left by an earlier test shows
// through. Tests start in single player and change the mode themselves. The Helpers setters take
// no engine argument, hence the scope around them.
ShootingTest::ShootingTest() : engine(EngineOptions{GRELL_CONTENT_DIR}) {
    Heard().clear();
    Constants::Reset();
    Constants::IS_SINGLE_PLAYER.Of(engine) = true;
    Constants::HUNTER.Of(engine) = false;
    content = std::make_shared<DataContainer>();
    Engine::Scope scope(engine);
    Helpers::SetDataCont(content);
}

// The body runs before the members are destroyed, so the engine is still alive while the shared
// pointers to its objects are cleared. Without this, Helpers would go on holding a shooter and a
// camera from a destroyed scene.
ShootingTest::~ShootingTest() {
    Engine::Scope scope(engine);
    Helpers::SetDataCont(nullptr);
    Helpers::SetShooter(nullptr);
    Helpers::SetMainCameraGO(nullptr);
    Helpers::SetMainCamera(nullptr);
    Constants::Reset();
    Heard().clear();
}

// May be called again within a test: each call loads the scene anew and looks up gm and me again,
// so pointers taken from an earlier load must not be kept.
GameManager& ShootingTest::Load(Json extra) {
    using testing::Comp;
    using testing::Obj;
    // This template has a name and no components, so nothing on it switches a hole off while a
    // test is counting holes.
    engine.resources().Add("Weapons/BulletHole", std::make_shared<Template>(Json{{"name", "BulletHole"}}));
    Json box = Comp("BoxCollider", {{"size", {1, 1, 1}}});
    Json head = Obj("MeHead", Json::array({box}));
    head["tag"] = "TemeColider";
    head["position"] = {0, 1, 0};
    Json player = Obj("Me", Json::array({Comp("RecordingConnector"), Comp("ScriptedHealth"), box}), {head});
    player["tag"] = "Player";
    // Two units behind the camera, which keeps the player's own box out of the way of a shot along
    // +Z. The head's position is relative to this one.
    player["position"] = {0, 0, -2};
    Json camera = Obj("Camera", Json::array({Comp("Camera")}));
    camera["tag"] = "MainCamera";
    Json objects =
        Json::array({Json{{"template", "Hud/DF2Canvas_Game"}},
                     Obj("SpawnPos", Json::array(), Json::array({Obj("red"), Obj("blue")})),
                     Obj("Manager", Json::array({Comp("GameManager"), Comp("ShotListener")})), camera, player});
    for (auto& e : extra) objects.push_back(e);
    engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", objects}}, 1);
    engine.Step(0.02f);
    Engine::Scope scope(engine);
    gm = engine.scene().FindObjectOfType<GameManager>();
    me = engine.scene().FindObjectOfType<RecordingConnector>();
    GameObject* cam = engine.scene().Find("Camera");
    Helpers::SetMainCameraGO(cam);
    Helpers::SetMainCamera(cam->GetComponent<Camera>());
    Helpers::SetShooter(&me->gameObject());
    // This id comes back as the attacker's view id in the recorded network hits, the 7 in
    // "JustHited Foe 20 4 7 by Me".
    Helpers::SetNetViewID("7");
    gm->shooter = &me->gameObject();
    gm->character = me;
    // With every random draw at 0, where a ray lands does not depend on chance, so hits and holes
    // can be counted exactly.
    gm->randomSpread = [](float, float) { return 0.0f; };
    // Drops whatever the first step and the setup recorded, so a test's list starts with its own
    // calls.
    Heard().clear();
    return *gm;
}

// Both names get the same text, so a rule keyed on either one sees it. The pause of 0.1 s is what
// the held-fire test steps past with 0.11 s.
GunPtr ShootingTest::Gun(int type, int clip, int now, int spare, int damage, std::string name) {
    auto gun = std::make_shared<GunClass>();
    gun->ID = type * 100;
    gun->Type = type;
    gun->Name = name;
    gun->NameStatic = name;
    gun->BulletsInClip = clip;
    gun->BulletsNow = now;
    gun->BulletsMax = spare;
    gun->Damage = damage;
    gun->Pause = 0.1f;
    return gun;
}

GameObject* ShootingTest::Find(const std::string& name) {
    return engine.scene().Find(name);
}

// Needs Load first, because it reads through gm. A missing object or text component gives "<no
// label>", which fails a comparison with a clear message.
std::string ShootingTest::Label() const {
    GameObject* label = gm->HudObject("lblItemName");
    auto* text = label ? label->GetComponent<UiText>() : nullptr;
    return text ? text->text : std::string("<no label>");
}

}  // namespace grell::shottest
