#pragma once
// Sound: audio sources on scene objects, one listener, and the engine service that hands what
// plays to a backend.
//
// Headless, nothing is heard: the `RecordingAudio` backend records every start and stop (when,
// which source and clip, at what volume), for tests and for looking at a headless run. A windowed
// front end gives the service a backend that plays the clips. Whether a source is playing is
// worked out from the engine's unscaled clock, as a sound card keeps playing while game time is
// paused: a clip that does not loop plays for its length divided by the pitch.
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/engine_service.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {

class Engine;
class AudioListener;

// One start of a clip.
struct AudioPlay {
    double time = 0;  // unscaled seconds since start
    int frame = 0;
    std::string source;  // the source's object name
    ObjectId sourceId;
    std::string clip;  // the clip's resource path
    float volume = 1;  // what is heard: source volume x one-shot scale x master volume (0 when muted)
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    bool spatial = false;
    Vector3 position{0, 0, 0};
};

// A stop before the clip's end (Stop, a restart, or the source switched off).
struct AudioStop {
    double time = 0;
    std::string source;
    ObjectId sourceId;
    std::string clip;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // One line for the log at start.
    virtual std::string Describe() const = 0;
    virtual void Started(const AudioPlay& play) = 0;
    virtual void Stopped(const AudioStop& stop) = 0;
};

// Keeps the latest kMaxRecords starts and stops.
class RecordingAudio final : public AudioBackend {
public:
    static constexpr std::size_t kMaxRecords = 10000;
    std::string Describe() const override;
    void Started(const AudioPlay& play) override;
    void Stopped(const AudioStop& stop) override;

    const std::deque<AudioPlay>& plays() const { return plays_; }
    const std::deque<AudioStop>& stops() const { return stops_; }
    // The starts of one clip (by resource path or name, without regard to case).
    std::vector<AudioPlay> PlaysOf(std::string_view clip) const;
    void Clear();

private:
    std::deque<AudioPlay> plays_;
    std::deque<AudioStop> stops_;
};

class AudioService : public EngineService<AudioService>, public BackendSlot<AudioBackend, RecordingAudio> {
public:
    explicit AudioService(Engine& engine);

    // The recording backend when that is the one in use.
    RecordingAudio* recorder() const { return dynamic_cast<RecordingAudio*>(backend_.get()); }

    // 0 to 1; scales everything heard.
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume) { masterVolume_ = Math::Clamp01(volume); }

    // The listener that hears: the first enabled one. Several enabled listeners draw one warning.
    AudioListener* listener() const;

    double now() const;
    int frame() const;

    // Plumbing of sources and listeners.
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

private:
    Engine& engine_;
    float masterVolume_ = 1;
    std::vector<Ref<AudioListener>> listeners_;
};

class AudioSource : public Component {
    GRELL_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;  // 0 to 1; values outside are clamped when played
    float pitch = 1;   // playback speed; 0 plays without end
    bool loop = false;
    bool spatial = false;  // positioned in the world (3D) rather than heard everywhere
    bool playOnAwake = true;
    bool mute = false;

    // Plays `clip` from the start, replacing what Play started before (one-shots go on).
    void Play();
    // Plays a clip once beside whatever the source already plays; earlier one-shots go on.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Something of this source is sounding now.
    bool isPlaying() const;
    // Seconds into the clip started by Play (0 when it is not playing).
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double start = 0;
        double end = 0;
    };
    bool CanPlay(std::string_view what) const;
    Voice StartVoice(const std::shared_ptr<AudioClip>& c, float volumeScale, bool oneShot, bool looping);
    void Prune() const;
    void RecordStop(const Voice& voice);

    mutable std::optional<Voice> main_;
    mutable std::vector<Voice> oneShots_;
};

// The ears of the scene, usually on the camera the player looks through.
class AudioListener final : public Component {
    GRELL_COMPONENT(AudioListener)
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace grell
