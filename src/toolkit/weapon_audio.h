#pragma once
// The shot sounds of a character: on every character object, playing on the object's own audio
// source at the effects volume of the local player's camera hub. The local player's shots follow
// the gun in hand.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/services/audio.h"

namespace grell {

class CameraAudio;

class WeaponAudio : public Component {
    GRELL_COMPONENT(WeaponAudio)
public:
    // The resource path of the character's weapon sound (remembered even when it could not be
    // applied yet).
    std::string lastWeaponSound;
    bool canIshoot = false;
    std::vector<std::shared_ptr<AudioClip>> clips;
    Ref<CameraAudio> camAudio;

    // The length of "Audio/muzika/", which every weapon sound path starts with.
    static constexpr std::string_view kFolder = "Audio/muzika/";
    static constexpr std::size_t kFolderLength = kFolder.size();

    void StartShooting();
    void StopShooting();
    // Switches to a weapon's sound and remembers it (also when the switch cannot be made now).
    void ChangeSound(const std::string& weaponSound);
    // Switches the clip without remembering it (the empty-gun click).
    void ChangeWeaponSound(const std::string& clipPlay);
    void RefreshWeaponSound();
    void ReturnFromOptions();

    void Awake() override;

private:
    // False when nothing was switched: no hub, effects volume 0, or a clip that does not load.
    bool SwitchClip(const std::string& clipPlay);
    AudioSource* Source() const;
    void UseHub(CameraAudio* hub);

    std::string appliedSound_;  // the weapon sound last put on the source
};

}  // namespace grell
