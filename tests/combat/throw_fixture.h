#pragma once
// Stand-ins the throwable tests share: a character health that records the hits it takes (the
// operations and fields the throwables reach by name), a character builder, and a projectile
// template with its pool.
#include <string>
#include <vector>

#include "combat/char_connector.h"
#include "platform/base/json.h"
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace grell {
class Engine;
class GameObject;
}  // namespace grell

namespace grell::throwtest {

// Answers the hit entries of a character's health and keeps what reached it.
class HealthProbe : public Component {
    GRELL_COMPONENT(HealthProbe)
public:
    int myTeam = 0;
    std::string myAttacker;
    std::string playerName;
    struct HitTaken {
        int damage;
        int side;
        std::string attackerId;  // "single" for the single-player entry
        std::string attacker;
        float time;
    };
    std::vector<HitTaken> hits;
    void JustHited(int damage, int side, const std::string& attackerId);
    void JustHitedSinglePlayer(int damage, int side);
};

// A monster's health reached by the send-message "GetDamaged".
class MonsterProbe : public Component {
    GRELL_COMPONENT(MonsterProbe)
public:
    std::vector<int> damages;
    void GetDamaged(int damage) { damages.push_back(damage); }
};

// A character object tagged "Player" with a box body, a hub and a health probe.
GameObject* MakeCharacter(Engine& engine, const std::string& name, const Vector3& at, int team);

// A projectile template: a box, a body and the projectile behaviour of `kind`; charges also get
// their charge component, a child "Explosion" and a blast volume of radius `blast`.
Json ProjectileTemplate(const std::string& name, int kind, bool force, float blast = 3);

}  // namespace grell::throwtest
