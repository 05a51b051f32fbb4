/*
 * Fires grenades from a pool that the first Launch builds and later launches reuse. Whether a
 * grenade is active is the only record of its being in flight, so it becomes free again once it is
 * deactivated. Release empties the pool, and a Launch after that builds a new one.
 */
#include "character/grenade_launcher.h"

#include "character/character_names.h"
#include "combat/char_connector.h"
#include "combat/weapon_pos.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"

namespace grell {

namespace Names = CharacterNames;

bool GrenadeLauncher::Build(CharConnector& hub) {
    Engine& engine = hub.engine();
    if (!rocketPrefab) rocketPrefab = engine.resources().Load<Template>(Names::kLauncherGrenade);
    Transform* launcher = hub.weaponPosFPS ? hub.weaponPosFPS->Find(Names::kLauncherModel) : nullptr;
    WeaponPos* pos = launcher ? launcher->gameObject().GetComponent<WeaponPos>() : nullptr;
    roketTransform = pos ? pos->vrh.Get() : nullptr;
    // Tested before anything is created, so a failed build leaves the pool empty and the next
    // Launch tries again.
    if (!rocketPrefab || !roketTransform) {
        Log::Error("The grenade launcher has no grenade template or no muzzle", "character");
        return false;
    }
    holder = engine.scene().CreateObject("LauncherGrenades");
    for (int i = 0; i < kPoolSize; ++i) {
        GameObject* grenade = engine.scene().Instantiate(*rocketPrefab, roketTransform->position(),
                                                         roketTransform->rotation(), &holder->transform());
        if (!grenade) continue;
        grenade->SendMessage(Names::kSetAnimController, Args{&hub}, SendOptions::DontRequireReceiver);
        grenade->SetActive(false);
        grenade->SetName(std::string(Names::kLauncherGrenadeName));
        rocket.push_back(grenade);
    }
    return true;
}

bool GrenadeLauncher::Launch(CharConnector& hub) {
    if (rocket.empty() && !Build(hub)) return false;
    if (!roketTransform) return false;
    for (const auto& ref : rocket) {
        GameObject* grenade = ref.Get();
        // Skips grenades that were destroyed as well as those still in flight.
        if (!grenade || grenade->activeInHierarchy()) continue;
        grenade->transform().SetPosition(roketTransform->position());
        grenade->transform().SetRotation(roketTransform->rotation());
        grenade->SetActive(true);
        if (auto* body = grenade->GetComponent<Rigidbody>()) {
            // A reused grenade may keep the speed of its last flight, which would add to the push.
            body->SetVelocity({0, 0, 0});
            body->AddForce(roketTransform->forward() * kPush, ForceMode::Force);
        }
        return true;
    }
    return false;
}

void GrenadeLauncher::Release() {
    // The grenades were made as children of the holder, so they go with it.
    if (holder) holder->scene().Destroy(holder.Get());
    holder = nullptr;
    rocket.clear();
}

}  // namespace grell
