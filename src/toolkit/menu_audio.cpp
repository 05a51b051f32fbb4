/*
 * Plays the menu's music and interface sounds and carries the option sliders' values to them. A
 * slider change goes through Apply to one of the hub's setters, which updates the field, the audio
 * source and the stored setting; Awake feeds the stored volumes through the same setters. The play
 * methods take their volume from the fields, so the setters must have run before them.
 */
#include "toolkit/menu_audio.h"

#include "data/constants.h"
#include "platform/core/engine.h"
#include "platform/services/analytics.h"
#include "platform/storage/settings_store.h"
#include "toolkit/camera_audio.h"

namespace grell {

GRELL_REGISTER(CameraAudioMainMenu, Component) {
    b.Field("backgroundSource", &CameraAudioMainMenu::backgroundSource);
    b.Method("Play", &CameraAudioMainMenu::Play);
    b.Method("PlayEffect", &CameraAudioMainMenu::PlayEffect);
    b.Method("PlayBackgroundMusicMain", &CameraAudioMainMenu::PlayBackgroundMusicMain);
}

void CameraAudioMainMenu::Awake() {
    effectSource = gameObject().GetComponent<AudioSource>();
    // A source is added only when none was assigned, and this comes before the music setter so
    // that the setter has a source to work on.
    if (backgroundSource.IsNone()) backgroundSource = gameObject().AddComponent<AudioSource>();
    SetMusicInBackground(StoredVolume(kMusicVolumeKey));
    SetSoundEffects(StoredVolume(kEffectsVolumeKey));
    auto click = engine().resources().Load<AudioClip>(Constants::MUSIC_BUTTON_CLICK);
    // Play uses the first clip in the list, so the click goes in before PlayEffect can hand the
    // list to CachedEffect.
    if (click) clips.push_back(click);
    if (AudioSource* effects = effectSource.Get()) {
        // Needed for a stored volume of 0, where the setter above leaves the source untouched.
        effects->volume = soundEffects;
        effects->clip = click;
    }
}

void CameraAudioMainMenu::SetMusicInBackground(float value) {
    musicInBackground = value;
    if (AudioSource* music = backgroundSource.Get()) music->volume = value;
    Prefs::SetFloat(kMusicVolumeKey, value);
}

void CameraAudioMainMenu::SetSoundEffects(float value) {
    if (value == 0) {
        soundEffects = 0;  // nothing plays at 0, so the source keeps its volume
    } else {
        // Sent for each nonzero value, including the stored one that Awake passes in.
        Analytics::Of(engine()).Design("Promenio Effects");
        soundEffects = value;
        if (AudioSource* effects = effectSource.Get()) effects->volume = value;
    }
    Prefs::SetFloat(kEffectsVolumeKey, soundEffects);
}

void CameraAudioMainMenu::Play() {
    AudioSource* effects = effectSource.Get();
    if (soundEffects == 0 || clips.empty() || !effects) return;
    effects->clip = clips.front();
    effects->volume = soundEffects;
    effects->Play();
}

void CameraAudioMainMenu::PlayEffect(const std::string& clipPlay) {
    // Returning first means that no clip is looked up or loaded while effects are silent.
    if (soundEffects == 0) return;
    auto clip = CachedEffect(clips, clipPlay);
    AudioSource* effects = effectSource.Get();
    if (!clip || !effects) return;
    effects->clip = clip;
    effects->volume = soundEffects;
    effects->PlayOneShot(clip);
}

void CameraAudioMainMenu::PlayBackgroundMusicMain() {
    if (backgroundSource.IsNone()) backgroundSource = gameObject().AddComponent<AudioSource>();
    const std::string& path =
        Constants::HUNTER ? Constants::MUSIC_BACKGROUND_MAIN_HUNT : Constants::MUSIC_BACKGROUND_MAIN;
    AudioSource* music = backgroundSource.Get();
    if (!music) return;
    // A source added just above has not been through the setter, so it gets the volume here.
    music->volume = musicInBackground;
    music->clip = engine().resources().Load<AudioClip>(path);
    music->loop = true;
    music->Play();
}

// --- the menu's volume slider ----------------------------------------------------------

GRELL_REGISTER(ControlSoundMainManu, Component) {
    b.Field("cameraAudio", &ControlSoundMainManu::cameraAudio);
    b.Field("background", &ControlSoundMainManu::background);
    b.Method("ChangeVal", &ControlSoundMainManu::ChangeVal);
    b.Method("OnClick", &ControlSoundMainManu::OnClick);
}

void ControlSoundMainManu::Start() {
    _progressBar = gameObject().GetComponent<UiSlider>();
    UiSlider* slider = _progressBar.Get();
    if (!slider) return;
    if (CameraAudioMainMenu* hub = cameraAudio.Get())
        slider->SetValue(background ? hub->MusicInBackground() : hub->SoundEffects());
    // Added after the starting value is set, so showing the stored volume does not run ChangeVal
    // and write it back.
    slider->onValueChanged.AddListener(this, &ControlSoundMainManu::ChangeVal);
}

void ControlSoundMainManu::Apply() {
    CameraAudioMainMenu* hub = cameraAudio.Get();
    UiSlider* slider = _progressBar.Get();
    if (!hub || !slider) return;
    if (background)
        hub->SetMusicInBackground(slider->value());
    else
        hub->SetSoundEffects(slider->value());
}

// The passed value is ignored because Apply reads the slider itself, which lets OnClick, which
// gets no value, share the same path.
void ControlSoundMainManu::ChangeVal(float) {
    Apply();
}

void ControlSoundMainManu::OnClick() {
    Apply();
}

// Reports the volume the hub holds when the slider's object is disabled, so dragging does not send
// this event at each step.
void ControlSoundMainManu::OnDisable() {
    CameraAudioMainMenu* hub = cameraAudio.Get();
    if (!hub) return;
    if (background)
        Analytics::Of(engine()).Design("UI:Menu:Options:Music", hub->MusicInBackground());
    else
        Analytics::Of(engine()).Design("UI:Menu:Options:SoundFX", hub->SoundEffects());
}

}  // namespace grell
