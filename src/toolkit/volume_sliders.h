#pragma once
// The match's volume sliders in the options panel: `BackgroundSoundControl` for the music and
// `SoundEffectsControl` for the effects. Until the local player exists they only show the stored
// volume; from then on they show the local player's hub and their moves set (and store) its volume.
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

class CameraAudio;
class GameManager;

class MatchVolumeControl : public Component {
    GRELL_COMPONENT(MatchVolumeControl)
public:
    bool playerAlive = false;
    Ref<GameManager> gManager;
    Ref<UiSlider> _progressBar;

    void ShooterAlive();
    void ChangeValueSlider(float value);
    void OnDisabled();

    void Start() override;

protected:
    // Back to the default volume (the reset buttons).
    void ResetToDefault();

private:
    virtual std::string_view Key() const = 0;
    virtual float Volume(const CameraAudio& hub) const = 0;
    virtual void SetVolume(CameraAudio& hub, float value) const = 0;
    CameraAudio* Hub() const;
    void ShowHubVolume();
};

class BackgroundSoundControl final : public MatchVolumeControl {
    GRELL_COMPONENT(BackgroundSoundControl)
public:
    void ResetBackgroundSound() { ResetToDefault(); }

private:
    std::string_view Key() const override;
    float Volume(const CameraAudio& hub) const override;
    void SetVolume(CameraAudio& hub, float value) const override;
};

class SoundEffectsControl final : public MatchVolumeControl {
    GRELL_COMPONENT(SoundEffectsControl)
public:
    void ResetValue() { ResetToDefault(); }

private:
    std::string_view Key() const override;
    float Volume(const CameraAudio& hub) const override;
    void SetVolume(CameraAudio& hub, float value) const override;
};

}  // namespace grell
