#pragma once
// The pooled grenades of a controller's grenade launcher: ten copies of "Weapons/Grenade_AMO" made
// at the first launch at the muzzle of the first-person hand's "Grenade_Launcher" model; a launch
// takes the first one not in flight, puts it on the muzzle and pushes it with a plain force of
// 1000 along the muzzle's forward. With all ten in flight nothing leaves.
#include <memory>
#include <vector>

#include "platform/core/ref.h"

namespace grell {

class CharConnector;
class GameObject;
class Template;
class Transform;

class GrenadeLauncher {
public:
    static constexpr int kPoolSize = 10;
    static constexpr float kPush = 1000.0f;

    // True when a grenade left the muzzle.
    bool Launch(CharConnector& hub);
    // Destroys the pool (the controller's end).
    void Release();

    std::shared_ptr<Template> rocketPrefab;
    std::vector<Ref<GameObject>> rocket;
    Ref<Transform> roketTransform;
    Ref<GameObject> holder;

private:
    bool Build(CharConnector& hub);
};

}  // namespace grell
