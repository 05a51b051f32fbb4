#pragma once
// The sound hub of a match: a component on the "Main Camera" child of every character (the local
// player's copy is the one that listens). It plays the match music, the interface and event effects,
// the hurt sounds and the footsteps, and holds the two volumes the player sets, which persist under
// "MusicInBackground" and "SoundEffects" (0 to 1; 0.5 and written when absent). At an effects
// volume of exactly 0 the hub plays no effects at all.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/services/audio.h"

namespace grell {

class DefaultSoundEffect;

// The settings-store keys of the two volumes, shared by the menu and the match.
inline constexpr std::string_view kMusicVolumeKey = "MusicInBackground";
inline constexpr std::string_view kEffectsVolumeKey = "SoundEffects";
inline constexpr float kDefaultVolume = 0.5f;

// The stored volume under `key`; when absent, the default is written and returned.
float StoredVolume(std::string_view key);

// Clips looked up by name, loaded from "Audio/muzika/" + name on a miss.
std::shared_ptr<AudioClip> CachedEffect(std::vector<std::shared_ptr<AudioClip>>& clips, const std::string& name);

// The network layer's answer for one engine (see CameraAudio::belongsToThisMachine).
struct CameraAudioOwnership {
    std::function<bool(const GameObject&)> belongsToThisMachine;
};

class CameraAudio : public Component {
    GRELL_COMPONENT(CameraAudio)
public:
    Ref<AudioSource> effectSource;
    Ref<AudioSource> LavaYmVillage;
    Ref<AudioSource> receiveHitSource;
    std::shared_ptr<AudioClip> background;
    std::shared_ptr<AudioClip> walkingAudioBeton;
    std::shared_ptr<AudioClip> walkingAudioMetal;
    std::shared_ptr<AudioClip> walkingAudioPesak;
    std::shared_ptr<AudioClip> walkingAudioSneg;
    std::shared_ptr<AudioClip> walkingAudioTrava;
    std::shared_ptr<AudioClip> walkingAudioDaske;
    std::shared_ptr<AudioClip> walkingAudioVoda;
    std::shared_ptr<AudioClip> walkingAudioZemlja;
    Vector3 oldPosition{0, 0, 0};
    Ref<AudioSource> audioSourceWalking;
    Ref<AudioSource> backgroundAudioSource;
    float musicInBackground = 0;
    float soundEffects = 0;
    bool inMove = false;
    bool lastIsMoving = false;
    bool isMine = false;
    std::vector<std::shared_ptr<AudioClip>> clips;
    std::vector<Ref<AudioSource>> ThreeDSounds;

    // Whether a character copy belongs to this machine in a networked match (its network view is
    // ours). The network layer plugs its answer in, one per engine (a host and a client in one
    // process answer for themselves); until then no copy of a networked match does.
    static constexpr EngineLocalField<CameraAudioOwnership, std::function<bool(const GameObject&)>,
                                      &CameraAudioOwnership::belongsToThisMachine>
        belongsToThisMachine{};

    static constexpr float kStepDelay = 0.5f;
    static constexpr float kStepDistance = 0.8f;

    float MusicInBackground() const { return musicInBackground; }
    void SetMusicInBackground(float value);
    float SoundEffects() const { return soundEffects; }
    void SetSoundEffects(float value);

    void StartSound(bool isAi);
    void SetBackgroundMusic();
    void PlayEffect();
    void PlayEffect(const std::string& clipPlay);
    void PlayReciveHit();
    void UnLoadMusicInBackground();

    // Footsteps.
    void SetWalkingSounds();
    void DefaultSound(const DefaultSoundEffect& dsEffect);
    void ChangeWalk(const std::string& ground);
    void WalkOrStop(bool moving);
    void CallWalkSound();
    // The footstep clip of a surface word; none for a word that names no surface.
    std::shared_ptr<AudioClip> WalkClip(std::string_view ground) const;

    void Awake() override;

private:
    void ApplyEffectsVolume();
};

}  // namespace grell
