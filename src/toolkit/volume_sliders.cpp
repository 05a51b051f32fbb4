/*
 * Connects an options slider to one of the two volumes of the local player's CameraAudio. The base
 * class finds the GameManager, waits for its shooterCreated event and moves values between slider
 * and hub; the derived classes supply just the stored key and the hub's getter and setter. The
 * playerAlive flag decides whether slider moves reach the hub, and it is set by Start or
 * ShooterAlive.
 */
#include "toolkit/volume_sliders.h"

#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/storage/settings_store.h"
#include "toolkit/camera_audio.h"

namespace grell {

GRELL_REGISTER(MatchVolumeControl, Component) {
    b.Method("ShooterAlive", &MatchVolumeControl::ShooterAlive);
    b.Method("ChangeValueSlider", &MatchVolumeControl::ChangeValueSlider);
    b.Method("OnDisabled", &MatchVolumeControl::OnDisabled);
}

// Looked up afresh on each call, since the manager may gain its hub after Start; null until then.
CameraAudio* MatchVolumeControl::Hub() const {
    GameManager* manager = gManager.Get();
    return manager ? manager->cAudio.Get() : nullptr;
}

void MatchVolumeControl::ShowHubVolume() {
    CameraAudio* hub = Hub();
    UiSlider* slider = _progressBar.Get();
    if (hub && slider) slider->SetValue(Volume(*hub));
}

void MatchVolumeControl::Start() {
    gManager = engine().scene().FindObjectOfType<GameManager>();
    GameManager* manager = gManager.Get();
    if (!manager) return;
    manager->shooterCreated.Add(this, &MatchVolumeControl::ShooterAlive);
    _progressBar = gameObject().GetComponent<UiSlider>();
    UiSlider* slider = _progressBar.Get();
    if (!slider) return;
    slider->onValueChanged.AddListener(this, &MatchVolumeControl::ChangeValueSlider);
    // With no hub yet the slider shows the stored or default volume. playerAlive is still false,
    // so ChangeValueSlider ignores this change.
    if (!Hub()) {
        slider->SetValue(Prefs::HasKey(Key()) ? Prefs::GetFloat(Key(), kDefaultVolume) : kDefaultVolume);
        return;
    }
    // The hub already exists, so the control goes live without waiting for shooterCreated.
    playerAlive = true;
    ShowHubVolume();
}

void MatchVolumeControl::ShooterAlive() {
    playerAlive = true;
    ShowHubVolume();
}

// The argument goes unused; the value is read back from the slider.
void MatchVolumeControl::ChangeValueSlider(float) {
    if (!playerAlive) return;
    CameraAudio* hub = Hub();
    UiSlider* slider = _progressBar.Get();
    if (hub && slider) SetVolume(*hub, slider->value());
}

void MatchVolumeControl::ResetToDefault() {
    UiSlider* slider = _progressBar.Get();
    if (!slider) return;
    slider->SetValue(kDefaultVolume);
    // Set directly because ChangeValueSlider does nothing while playerAlive is false. Without a
    // hub, only the slider moves.
    if (CameraAudio* hub = Hub()) SetVolume(*hub, slider->value());
}

void MatchVolumeControl::OnDisabled() {
    // The manager may not have been found yet if Start has not run.
    if (gManager.IsNone()) gManager = engine().scene().FindObjectOfType<GameManager>();
    if (GameManager* manager = gManager.Get()) manager->shooterCreated.Remove(this, &MatchVolumeControl::ShooterAlive);
}

GRELL_REGISTER(BackgroundSoundControl, MatchVolumeControl) {
    b.Method("ResetBackgroundSound", &BackgroundSoundControl::ResetBackgroundSound);
}

std::string_view BackgroundSoundControl::Key() const {
    return kMusicVolumeKey;
}
float BackgroundSoundControl::Volume(const CameraAudio& hub) const {
    return hub.MusicInBackground();
}
void BackgroundSoundControl::SetVolume(CameraAudio& hub, float value) const {
    hub.SetMusicInBackground(value);
}

GRELL_REGISTER(SoundEffectsControl, MatchVolumeControl) {
    b.Method("ResetValue", &SoundEffectsControl::ResetValue);
}

std::string_view SoundEffectsControl::Key() const {
    return kEffectsVolumeKey;
}
float SoundEffectsControl::Volume(const CameraAudio& hub) const {
    return hub.SoundEffects();
}
void SoundEffectsControl::SetVolume(CameraAudio& hub, float value) const {
    hub.SetSoundEffects(value);
}

}  // namespace grell
