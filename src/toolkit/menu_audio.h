#pragma once
// The sound hub of the menu scene (`CameraAudioMainMenu`: menu music, the click and named effects)
// and the menu's volume slider (`ControlSoundMainManu`). The volumes are the same stored values the
// match uses ("MusicInBackground", "SoundEffects").
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/services/audio.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

class CameraAudioMainMenu : public Component {
    GRELL_COMPONENT(CameraAudioMainMenu)
public:
    Ref<AudioSource> backgroundSource;
    Ref<AudioSource> effectSource;
    std::vector<std::shared_ptr<AudioClip>> clips;
    float musicInBackground = 0;
    float soundEffects = 0;

    float MusicInBackground() const { return musicInBackground; }
    void SetMusicInBackground(float value);
    float SoundEffects() const { return soundEffects; }
    // A change to a volume other than 0 is reported to analytics as "Promenio Effects".
    void SetSoundEffects(float value);

    // The click.
    void Play();
    void PlayEffect(const std::string& clipPlay);
    void PlayBackgroundMusicMain();

    void Awake() override;
};

// A volume slider of the menu's options: the music volume when `background` is set, else the
// effects volume.
class ControlSoundMainManu : public Component {
    GRELL_COMPONENT(ControlSoundMainManu)
public:
    Ref<CameraAudioMainMenu> cameraAudio;
    Ref<UiSlider> _progressBar;
    bool background = false;

    void ChangeVal(float value);
    void OnClick();

    void Start() override;
    void OnDisable() override;

private:
    void Apply();
};

}  // namespace grell
