/*
 * Plays a character's sounds: background music, click and hurt effects, and footsteps paced by
 * movement. Awake decides whether the character belongs to this machine and switches off the
 * camera, listener and music of the others. StartSound then loads the volumes, music and surface
 * clips. The two volumes are written to Prefs on each change, and a soundEffects of 0 stops the
 * effect methods early. Footsteps form a loop: WalkOrStop schedules CallWalkSound, which plays a
 * step if the character moved far enough and lets a later report schedule again.
 */
#include "toolkit/camera_audio.h"

#include <algorithm>

#include "data/constants.h"
#include "data/helpers.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/services/camera.h"
#include "platform/storage/settings_store.h"
#include "toolkit/footsteps.h"

namespace grell {

namespace {

constexpr std::string_view kEffectFolder = "Audio/muzika/";

void SetVolume(const Ref<AudioSource>& source, float volume) {
    if (AudioSource* s = source.Get()) s->volume = volume;
}

bool IsSurfaceWord(std::string_view word) {
    // The loop ends at voda, so that value has to stay the highest in the enum for each surface
    // name to be recognised.
    for (int i = 0; i <= static_cast<int>(WalkingSurface::voda); ++i)
        if (SurfaceName(static_cast<WalkingSurface>(i)) == word) return true;
    return false;
}

std::shared_ptr<AudioClip> LoadClip(std::string_view path) {
    // An empty path means no clip; SetBackgroundMusic relies on this to fall through to its
    // default track.
    if (path.empty()) return nullptr;
    return Engine::Current().resources().Load<AudioClip>(path);
}

}  // namespace

float StoredVolume(std::string_view key) {
    if (Prefs::HasKey(key)) return Prefs::GetFloat(key, kDefaultVolume);
    Prefs::SetFloat(key, kDefaultVolume);
    return kDefaultVolume;
}

// Searches by clip name before loading. A failed load is not added, so the next call tries again.
// The caller's list is also the one whose first entry PlayEffect without arguments plays as the
// click, so StartSound has to add the click before any effect is cached.
std::shared_ptr<AudioClip> CachedEffect(std::vector<std::shared_ptr<AudioClip>>& clips, const std::string& name) {
    for (const auto& c : clips)
        if (c && c->name() == name) return c;
    auto clip = LoadClip(std::string(kEffectFolder) + name);
    if (clip) clips.push_back(clip);
    return clip;
}

GRELL_REGISTER(CameraAudio, Component) {
    b.Field("effectSource", &CameraAudio::effectSource);
    b.Field("audioSourceWalking", &CameraAudio::audioSourceWalking);
    b.Field("backgroundAudioSource", &CameraAudio::backgroundAudioSource);
    b.Method("StartSound", &CameraAudio::StartSound);
    // The casts pick one overload each, since a bare PlayEffect would be ambiguous.
    b.Method("PlayEffect", static_cast<void (CameraAudio::*)()>(&CameraAudio::PlayEffect));
    b.Method("PlayEffect", static_cast<void (CameraAudio::*)(const std::string&)>(&CameraAudio::PlayEffect));
    b.Method("PlayReciveHit", &CameraAudio::PlayReciveHit);
    b.Method("UnLoadMusicInBackground", &CameraAudio::UnLoadMusicInBackground);
    b.Method("SetWalkingSounds", &CameraAudio::SetWalkingSounds);
    b.Method("ChangeWalk", &CameraAudio::ChangeWalk);
    b.Method("WalkOrStop", &CameraAudio::WalkOrStop);
    b.Method("CallWalkSound", &CameraAudio::CallWalkSound);
}

void CameraAudio::Awake() {
    const auto& belongs = belongsToThisMachine.Of(engine());
    // Outside single player, an unset predicate counts as not ours.
    const bool ours = Constants::IS_SINGLE_PLAYER.Of(engine()) || (belongs && belongs(gameObject()));
    if (ours) {
        isMine = true;
        receiveHitSource = gameObject().AddComponent<AudioSource>();
    } else {
        // A remote player's copy: it neither looks nor listens, and plays no music.
        isMine = false;
        if (auto* camera = gameObject().GetComponent<Camera>()) camera->SetEnabled(false);
        if (auto* listener = gameObject().GetComponent<AudioListener>()) listener->SetEnabled(false);
        if (AudioSource* music = backgroundAudioSource.Get()) music->SetEnabled(false);
    }
    if (GameObject* lava = engine().scene().Find("Lava")) LavaYmVillage = lava->GetComponent<AudioSource>();
}

void CameraAudio::SetMusicInBackground(float value) {
    musicInBackground = value;
    SetVolume(backgroundAudioSource, value);
    Prefs::SetFloat(kMusicVolumeKey, value);
}

void CameraAudio::SetSoundEffects(float value) {
    soundEffects = value;
    Prefs::SetFloat(kEffectsVolumeKey, value);
    ApplyEffectsVolume();
}

// effectSource is absent because both PlayEffect methods set its volume just before playing.
void CameraAudio::ApplyEffectsVolume() {
    SetVolume(audioSourceWalking, soundEffects);
    SetVolume(LavaYmVillage, soundEffects);
    SetVolume(receiveHitSource, soundEffects);
    for (const auto& source : ThreeDSounds) SetVolume(source, soundEffects);
}

void CameraAudio::StartSound(bool isAi) {
    SetMusicInBackground(StoredVolume(kMusicVolumeKey));
    SetSoundEffects(StoredVolume(kEffectsVolumeKey));
    SetVolume(audioSourceWalking, soundEffects);
    if (isAi) {
        if (auto* listener = gameObject().GetComponent<AudioListener>()) engine().scene().Destroy(listener);
    } else {
        // Has to come first, since it loads the background clip that the music source takes below.
        SetBackgroundMusic();
        if (isMine) {
            if (auto click = LoadClip(Constants::MUSIC_BUTTON_CLICK)) clips.push_back(click);
            if (AudioSource* music = backgroundAudioSource.Get()) {
                music->volume = musicInBackground;
                music->clip = background;
                music->loop = true;
                music->Play();
            }
        }
    }
    SetWalkingSounds();
    if (GameObject* sounds = engine().scene().Find("3DSounds")) {
        ThreeDSounds.clear();
        for (AudioSource* s : sounds->GetComponentsInChildren<AudioSource>()) ThreeDSounds.emplace_back(s);
    }
}

void CameraAudio::SetBackgroundMusic() {
    std::string path;
    if (auto content = Helpers::DataCont()) {
        // The loaded match scene's own map: scene i + 1 plays the map at position i.
        const auto& maps = content->allMapsForGame.MapsForGame();
        const int position = engine().activeSceneIndex() - 1;
        // Scene 0 gives position -1, and a scene past the map list is also out of range; path then
        // stays empty and the default music is used.
        if (position >= 0 && position < static_cast<int>(maps.size()))
            path = maps[static_cast<std::size_t>(position)].PathToAudio();
    }
    background = LoadClip(path);
    if (!background) background = LoadClip(Constants::MUSIC_BACKGROUND_NEW);
    if (AudioSource* music = backgroundAudioSource.Get()) {
        music->clip = background;
        music->loop = true;
        music->Play();
    }
}

void CameraAudio::PlayEffect() {
    AudioSource* source = effectSource.Get();
    if (soundEffects == 0 || clips.empty() || !source) return;
    source->clip = clips.front();
    source->volume = soundEffects;
    source->Play();
}

void CameraAudio::PlayEffect(const std::string& clipPlay) {
    if (clipPlay == "Click") {
        PlayEffect();
        return;
    }
    // Muted effects return before the lookup, so no clip is loaded that would not be heard.
    if (soundEffects == 0) return;
    auto clip = CachedEffect(clips, clipPlay);
    AudioSource* source = effectSource.Get();
    if (!clip || !source) return;
    source->clip = clip;
    source->volume = soundEffects;
    source->PlayOneShot(clip);
}

void CameraAudio::PlayReciveHit() {
    if (soundEffects == 0) return;
    static const std::string* const kHurt[] = {&Constants::MUSIC_HIT, &Constants::MUSIC_HIT1, &Constants::MUSIC_HIT3};
    // The bounds match the three entries of kHurt, so a further hurt sound needs the upper bound
    // raised too.
    const std::string& name = *kHurt[Random::Range(0, 3)];
    auto clip = CachedEffect(clips, name);
    AudioSource* source = receiveHitSource.Get();
    if (!clip || !source) return;
    source->clip = clip;
    source->volume = soundEffects;
    source->PlayOneShot(clip);
}

void CameraAudio::UnLoadMusicInBackground() {
    if (AudioSource* music = backgroundAudioSource.Get()) {
        music->Stop();
        music->clip = nullptr;
    }
    // The music source and background each refer to the clip, so both must let go before it can be
    // freed.
    background = nullptr;
}

// --- footsteps -----------------------------------------------------------------------

void CameraAudio::SetWalkingSounds() {
    walkingAudioBeton = LoadClip(Constants::MUSIC_BETON);
    walkingAudioMetal = LoadClip(Constants::MUSIC_METAL);
    walkingAudioPesak = LoadClip(Constants::MUSIC_PESAK);
    walkingAudioSneg = LoadClip(Constants::MUSIC_SNEG);
    walkingAudioTrava = LoadClip(Constants::MUSIC_TRAVA);
    walkingAudioDaske = LoadClip(Constants::MUSIC_DASKE);
    walkingAudioVoda = LoadClip(Constants::MUSIC_VODA);
    walkingAudioZemlja = LoadClip(Constants::MUSIC_PESAK);
    // Comes after the loads, since DefaultSound picks one of the clips just stored.
    if (auto* defaultSurface = engine().scene().FindObjectOfType<DefaultSoundEffect>()) {
        DefaultSound(*defaultSurface);
    } else if (AudioSource* walking = audioSourceWalking.Get()) {
        walking->clip = walkingAudioBeton;
    }
}

std::shared_ptr<AudioClip> CameraAudio::WalkClip(std::string_view ground) const {
    if (ground == "beton") return walkingAudioBeton;
    if (ground == "metal") return walkingAudioMetal;
    if (ground == "pesak") return walkingAudioPesak;
    if (ground == "sneg") return walkingAudioSneg;
    if (ground == "trava") return walkingAudioTrava;
    if (ground == "drvo") return walkingAudioDaske;
    if (ground == "voda") return walkingAudioVoda;
    if (ground == "zemlja") return walkingAudioZemlja;
    return nullptr;
}

void CameraAudio::DefaultSound(const DefaultSoundEffect& dsEffect) {
    AudioSource* walking = audioSourceWalking.Get();
    if (!walking) return;
    const std::string_view word = SurfaceName(dsEffect.defaultSoundEffect);
    // An unknown word falls back to beton here, while ChangeWalk leaves the current clip in place.
    walking->clip = IsSurfaceWord(word) ? WalkClip(word) : walkingAudioBeton;
}

void CameraAudio::ChangeWalk(const std::string& ground) {
    AudioSource* walking = audioSourceWalking.Get();
    if (walking && IsSurfaceWord(ground)) walking->clip = WalkClip(ground);
}

// Expects repeated reports while the character moves. The first one schedules a step after
// kStepDelay; further ones schedule nothing until CallWalkSound clears inMove, and the next then
// starts another. Steps therefore keep their spacing however often this is called.
void CameraAudio::WalkOrStop(bool moving) {
    if (moving) {
        if (!inMove) {
            inMove = true;
            oldPosition = transform().position();
            Invoke("CallWalkSound", kStepDelay);
        } else if (!lastIsMoving) {
            // A step was pending when the character last stopped: the next report schedules afresh.
            inMove = false;
        }
        lastIsMoving = true;
        return;
    }
    if (AudioSource* walking = audioSourceWalking.Get(); walking && walking->isPlaying()) walking->Stop();
    // inMove stays true after the cancel. The next moving report finds it true with lastIsMoving
    // false and clears it, and only the report after that schedules a step.
    if (inMove) CancelInvoke("CallWalkSound");
    lastIsMoving = false;
}

void CameraAudio::CallWalkSound() {
    inMove = false;
    const Vector3 now = transform().position();
    // Only a drop counts as a fall: climbing makes the difference negative, so it is judged by
    // distance alone. A fall is silent, and so is a move of exactly kStepDistance or less.
    const bool fell = oldPosition.y - now.y >= kStepDistance;
    if (!fell && Vec3::Distance(now, oldPosition) > kStepDistance) {
        if (AudioSource* walking = audioSourceWalking.Get()) walking->Play();
    }
    oldPosition = now;
}

}  // namespace grell
