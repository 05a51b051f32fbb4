#pragma once
// Sound through SDL2: the audio service's backend that plays what the sources start, with SDL_mixer
// mixing the voices. Each start plays its clip's file (loaded once per clip) at the volume the
// service worked out (source volume x one-shot scale x master volume); a looping start plays until
// stopped. Spatial sources fade with distance to the listener (full up to kNearDistance, then as
// kNearDistance / distance, silent past kFarDistance) and pan to the side they are on; Update()
// follows moving sources and the listener once a frame. Pitch is not applied (SDL_mixer has no
// resampling per voice); clips without a file are silent.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/services/audio.h"

struct Mix_Chunk;

namespace grell {
class Engine;
}

namespace grell::window {

class SdlMixerAudio final : public AudioBackend {
public:
    static constexpr float kNearDistance = 1.0f;
    static constexpr float kFarDistance = 500.0f;
    static constexpr int kVoices = 32;

    // Opens the sound device; an error text when there is none.
    static Result<std::unique_ptr<SdlMixerAudio>> Open(Engine& engine);
    ~SdlMixerAudio() override;

    std::string Describe() const override;
    void Started(const AudioPlay& play) override;
    void Stopped(const AudioStop& stop) override;
    // Follows the spatial voices and the listener (once a frame).
    void Update();
    // Voices sounding now.
    int playing() const;

    // What a spatial voice is heard at, 0 to 1, at `distance` from the listener.
    static float Attenuation(float distance);

private:
    explicit SdlMixerAudio(Engine& engine) : engine_(engine) {}
    Mix_Chunk* Chunk(const std::string& clipPath);
    void Place(int channel);

    struct Voice {
        ObjectId source;
        std::string clip;
        float volume = 1;
        bool spatial = false;
        Vector3 position{0, 0, 0};
    };
    Engine& engine_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<int, Voice> voices_;  // by channel
};

}  // namespace grell::window
