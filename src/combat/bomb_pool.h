#pragma once
// The throwable pool of a match scene: at its first frame, 80 inactive copies of the projectile
// template of every thrown or elemental gun of the catalogue, per projectile kind; it makes no
// further object during play. A local throw takes a free copy with GetBomb (which describes the
// throw in a bomb record and sends it to the other machines) and launches it with
// SetupAndShootLocal; the other machines replay the record with SetBombOn and SetupAndShoot.
//
// Both sides place and launch a copy the same way (one launch table), a replay never opens this
// machine's fire gate, and a replayed charge whose thrower this machine does not know stays
// unarmed. A record that is not well formed, names a kind this machine has no pool for, gives an
// egg a material index outside the egg materials, or arrives from another machine than the one
// owning the thrower, is dropped with a log.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CharConnector;
class GameManager;
class GameObject;
class Material;
struct BombRecord;

class BombPool : public Component {
    GRELL_COMPONENT(BombPool)
public:
    // The push of a launch along the copy's forward axis, in plain force mode (one fixed step).
    static constexpr float kChargePush = 350.0f;
    static constexpr float kEggPush = 333.0f;
    static constexpr float kSnowballPush = 333.0f;
    static constexpr float kShotPush = 1500.0f;
    static constexpr float kChargeDetonationTime = 2.0f;

    // Projectile kind to its copies: the copy of the template first, then 79 copies of that copy.
    std::map<int, std::vector<Ref<GameObject>>> allTrowables;
    Ref<GameManager> gManager;
    Ref<Component> serverCtrl;
    int nMax = 80;
    // Gun id to projectile kind; a gun without throwable template maps to 0.
    std::map<int, int> allTypesEasyAccess;

    void Start() override;

    // The projectile kind of a gun id, -1 for an id the catalogue lacks.
    int GetThrowableID(int idOfGun) const;
    // Takes and places a free copy of kind `bType` and, in multiplayer, sends the bomb record
    // (with `throwerDamage`, when given); the copy stays inactive. None when every copy is in use.
    GameObject* GetBomb(int bType, const Vector3& bombPos, const Vector3& bombRotation, const Vector3& target,
                        const std::string& netId, int indexForEggMaterial, std::optional<int> throwerDamage = {});
    void SetupAndShootLocal(GameObject* bomb, int typeOfThrowable, int indexForEggMaterial, CharConnector* connector);
    // Replays a throw described by a bomb record; `netId` is the thrower's view id text. Inside a
    // network message, the sender must own the thrower's view.
    void SetBombOn(const std::string& bombData, const std::string& netId);
    // The same for a record that `info` says came from another machine (none: from this one).
    void SetBombOnFrom(const std::string& bombData, const std::string& netId, const MessageInfo* info);
    void SetupAndShoot(GameObject* bomb, const Vector3& pos, const Vector3& rot, const std::string& netId,
                       int typeOfThrowable, int indexForEggMaterial);
    // 1 for the gun id 68, else 0.
    static int GetTypeForgunClass(int gunId) { return gunId == 68 ? 1 : 0; }

    // The first free copy of a kind, or none.
    GameObject* FreeCopy(int kind) const;
    // The egg material of an index (the materials of the resource folder "EggMaterials"), or none
    // when the index lies outside them.
    std::shared_ptr<Material> EggMaterial(int index) const;
    int EggMaterialCount() const;

private:
    void Activate(GameObject& bomb);
    // The one launch table of both sides; false when a charge lacks its charge component.
    bool Launch(GameObject& bomb, int kind, CharConnector* thrower, int team, const std::string& name, int damage);
    void PaintEgg(GameObject& bomb, int index) const;
    Component* FindServerControl() const;
    void Send(const std::string& record, const std::string& netId);
};

}  // namespace grell
