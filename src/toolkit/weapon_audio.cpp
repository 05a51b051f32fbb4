#include "toolkit/weapon_audio.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "combat/char_connector.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "toolkit/camera_audio.h"

namespace grell {

namespace {

// Clips that other components play on the same source; a shot switches back
// from them first.
constexpr std::array<std::string_view, 6> kForeignClips = {"Button 1",  "Kasa",          "door_opening",
                                                           "DoorOpen2", "BulletCollect", "CoinCollect"};

}  // namespace

GRELL_REGISTER(WeaponAudio, Component) {
    b.Method("StartShooting", &WeaponAudio::StartShooting);
    b.Method("StopShooting", &WeaponAudio::StopShooting);
    b.Method("ChangeSound", &WeaponAudio::ChangeSound);
    b.Method("ChangeWeaponSound", &WeaponAudio::ChangeWeaponSound);
    b.Method("RefreshWeaponSound", &WeaponAudio::RefreshWeaponSound);
    b.Method("ReturnFromOptions", &WeaponAudio::ReturnFromOptions);
}

AudioSource* WeaponAudio::Source() const {
    return gameObject().GetComponent<AudioSource>();
}

void WeaponAudio::UseHub(CameraAudio* hub) {
    if (!hub) return;
    camAudio = hub;
    if (AudioSource* source = Source()) source->volume = hub->SoundEffects();
    canIshoot = true;
}

void WeaponAudio::Awake() {
    if (GameObject* camera = Helpers::GetMainCameraGO()) UseHub(camera->GetComponent<CameraAudio>());
}

void WeaponAudio::StartShooting() {
    if (camAudio.IsNone()) {
        if (Transform* child = transform().Find("Main Camera")) UseHub(child->gameObject().GetComponent<CameraAudio>());
        if (GameObject* camera = Helpers::GetMainCameraGO()) UseHub(camera->GetComponent<CameraAudio>());
    }
    AudioSource* source = Source();
    if (!source) return;
    const bool foreign = source->clip && std::find(kForeignClips.begin(), kForeignClips.end(), source->clip->name()) !=
                                             kForeignClips.end();
    // A sound remembered while it could not be applied (effects muted, no hub yet) is applied now.
    if (!source->clip || foreign || appliedSound_ != lastWeaponSound) ChangeSound(lastWeaponSound);
    if (!canIshoot) return;
    if (GameObject* shooter = Helpers::GetShooter(); shooter == &gameObject()) {
        auto* connector = shooter->GetComponent<CharConnector>();
        if (connector && connector->gunSelected) {
            const std::string& path = connector->gunSelected->PathToWeaponAudio;
            if (path != lastWeaponSound) ChangeSound(path);
        }
    }
    if (!source->enabled()) source->SetEnabled(true);
    if (CameraAudio* hub = camAudio.Get()) source->volume = hub->SoundEffects();
    source->Play();
}

void WeaponAudio::StopShooting() {
    if (AudioSource* source = Source()) source->Stop();
}

void WeaponAudio::ChangeSound(const std::string& weaponSound) {
    if (weaponSound.empty()) return;
    // Always remembered; the path actually on the source is kept apart, so a path skipped at effects
    // volume 0 or before a hub was known is applied by the next shot.
    if (SwitchClip(weaponSound)) appliedSound_ = weaponSound;
    lastWeaponSound = weaponSound;
}

void WeaponAudio::ChangeWeaponSound(const std::string& clipPlay) {
    SwitchClip(clipPlay);
}

bool WeaponAudio::SwitchClip(const std::string& clipPlay) {
    CameraAudio* hub = camAudio.Get();
    AudioSource* source = Source();
    if (!hub || hub->SoundEffects() == 0 || !source) return false;
    // Only a path under "Audio/muzika/" names a cached clip by what follows the folder; a shorter
    // path or one elsewhere is loaded by its whole path.
    const bool inFolder = clipPlay.size() > kFolderLength && clipPlay.compare(0, kFolderLength, kFolder) == 0;
    const std::string name = inFolder ? clipPlay.substr(kFolderLength) : "";
    bool matched = false;
    if (!name.empty()) {
        for (const auto& clip : clips) {
            if (clip && clip->name() == name) {
                source->clip = clip;
                matched = true;
            }
        }
    }
    if (matched) return true;
    auto clip = engine().resources().Load<AudioClip>(clipPlay);
    if (!clip) {
        Log::Info("Audio clip not found! " + clipPlay);
        return false;
    }
    source->clip = clip;
    clips.push_back(clip);
    return true;
}

void WeaponAudio::RefreshWeaponSound() {
    ChangeSound(lastWeaponSound);
}

void WeaponAudio::ReturnFromOptions() {
    ChangeSound(lastWeaponSound);
}

}  // namespace grell
