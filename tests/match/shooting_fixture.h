#pragma once
// A match scene for the local player's shots: the HUD canvas, the manager, a camera at the origin
// looking along +Z, the local player and stand-ins for what the shot reaches by name (the hub's
// controller steps, health components, monsters, barrels, the HUD's hit feedback).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell::shottest {

// Everything the stand-ins heard, in order.
std::vector<std::string>& Heard();

// A hub whose controller steps are recorded.
class RecordingConnector : public CharConnector {
    GRELL_COMPONENT(RecordingConnector)
public:
    void Shoot();
    void ElementalShoot();
    void ReloadWeapon();
};

// A health component that records its hits and takes them off its health.
class ScriptedHealth : public Component {
    GRELL_COMPONENT(ScriptedHealth)
public:
    int myTeam = 0;
    int myHealth = 100;
    std::string myAttacker;
    void JustHited(int damage, int side, const std::string& attackerViewId);
    void JustHitedSinglePlayer(int damage, int effect);
};

// A pooled monster's health.
class ScriptedMonster : public Component {
    GRELL_COMPONENT(ScriptedMonster)
public:
    int health = 50;
    void GetDamaged(int damage);
};

// The barrel registry on a barrel's parent and the HUD feedback on the manager.
class ShotListener : public Component {
    GRELL_COMPONENT(ShotListener)
public:
    void CheckForBarrel(GameObject* barrel);
    void ShowHitCrossLocally(Transform* point, int damage);
    void ChickNotification(const std::string& message);
};

class ShootingTest : public ::testing::Test {
protected:
    ShootingTest();
    ~ShootingTest() override;

    // Loads the match with `extra` objects besides the manager, camera and local player.
    GameManager& Load(Json extra = Json::array());
    GunPtr Gun(int type, int clip, int now, int spare, int damage = 10, std::string name = "Gun");
    GameObject* Find(const std::string& name);
    std::string Label() const;

    std::shared_ptr<DataContainer> content;
    Engine engine;
    GameManager* gm = nullptr;
    RecordingConnector* me = nullptr;
};

}  // namespace grell::shottest
