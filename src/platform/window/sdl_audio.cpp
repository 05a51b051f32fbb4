/*
 * Plays the audio service's starts and stops on SDL_mixer channels. Started() gets the clip's
 * decoded sound from a cache, puts it on a free channel and notes the voice under that channel's
 * number; Stopped() and Update() work from those notes. Place() turns a voice's note and the
 * listener's position into the channel's volume and panning, at the start and again in each
 * Update() for spatial voices. The device is opened before an object exists, so the destructor has
 * a complete opening to undo.
 */
#include "platform/window/sdl_audio.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/window/window_libraries.h"

namespace grell::window {

Result<std::unique_ptr<SdlMixerAudio>> SdlMixerAudio::Open(Engine& engine) {
    // The SDL and mixer functions are null pointers until the libraries are opened, so this comes
    // before the first SDL call.
    if (Status library = OpenSoundLibrary(); !library) return Error{library.error()};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Error{fmt::format("no sound device ({})", SDL_GetError())};
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // The text is copied before the subsystem is shut down, as later SDL calls may overwrite
        // the error.
        const std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{fmt::format("no sound device ({})", why)};
    }
    // SDL_mixer starts with 8 channels; this raises the limit on sounds heard at once to kVoices.
    Mix_AllocateChannels(kVoices);
    return std::unique_ptr<SdlMixerAudio>(new SdlMixerAudio(engine));
}

SdlMixerAudio::~SdlMixerAudio() {
    Mix_HaltChannel(-1);
    // Chunks have to be freed while the mixer is still open. Clips that gave no sound are in the
    // map as null.
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlMixerAudio::Describe() const {
    return fmt::format("Audio: SDL2 sound output, {} voices mixed; spatial sources fade with distance", kVoices);
}

Mix_Chunk* SdlMixerAudio::Chunk(const std::string& clipPath) {
    if (auto it = chunks_.find(clipPath); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    auto clip = engine_.resources().Load<AudioClip>(clipPath);
    if (clip && !clip->file.empty()) {
        chunk = Mix_LoadWAV(clip->file.string().c_str());
        if (!chunk)
            Log::Warning(fmt::format("Audio: the sound of {} did not load ({})", clipPath, Mix_GetError()), "audio");
    }
    // A null result is stored too, so a clip that has no file or fails to load is tried, and
    // warned about, once.
    chunks_[clipPath] = chunk;
    return chunk;
}

float SdlMixerAudio::Attenuation(float distance) {
    // Written as a negation so that a NaN distance also gives full volume. Between the limits a
    // source at distance 4 is heard at 1 / 4 = 0.25.
    if (!(distance > kNearDistance)) return 1.0f;
    if (distance >= kFarDistance) return 0.0f;
    return kNearDistance / distance;
}

void SdlMixerAudio::Place(int channel) {
    const auto it = voices_.find(channel);
    if (it == voices_.end()) return;
    const Voice& voice = it->second;
    float gain = voice.volume;
    // 255 on both sides is SDL_mixer's unpanned state; it stays so for voices that are not spatial
    // or when there is no listener.
    Uint8 left = 255, right = 255;
    if (voice.spatial) {
        AudioService& audio = AudioService::Of(engine_);
        if (AudioListener* listener = audio.listener()) {
            const Transform& ears = listener->transform();
            const Vector3 toSource = voice.position - ears.position();
            const float distance = glm::length(toSource);
            gain *= Attenuation(distance);
            // Almost on top of the listener there is no usable direction, and dividing by a zero
            // distance would give NaN, so the voice stays centred.
            if (distance > 0.01f) {
                // Left-handed, +X right: how far to the right the source is, -1 to 1.
                const float side = glm::dot(toSource / distance, ears.right());
                // The near side stays at full and the far side drops: with side = 0.5, left is 255
                // * 0.5, rounded to 128, and right is capped at 255.
                left = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - side)));
                right = static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + side)));
            }
        }
    }
    // SDL_mixer takes whole steps up to MIX_MAX_VOLUME (128), so a gain of 0.25 becomes 32.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_SetPanning(channel, left, right);
}

void SdlMixerAudio::Started(const AudioPlay& play) {
    Mix_Chunk* chunk = Chunk(play.clip);
    if (!chunk) return;
    // Channel -1 asks for the first free one; the loop count is -1 for endless and 0 for a single
    // play.
    const int channel = Mix_PlayChannel(-1, chunk, play.loop ? -1 : 0);
    if (channel < 0) return;  // every voice is busy: this one is not heard
    // Assigning replaces the note of a finished voice that Update() has not yet removed from this
    // channel. Place() reads the note, so it must be stored first.
    voices_[channel] = Voice{play.sourceId, play.clip, play.volume, play.spatial, play.position};
    Place(channel);
}

void SdlMixerAudio::Stopped(const AudioStop& stop) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        // One source may have the same clip on several channels; the loop goes on after a match so
        // that they all stop.
        if (it->second.source == stop.sourceId && it->second.clip == stop.clip) {
            Mix_HaltChannel(it->first);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlMixerAudio::Update() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        // Finished voices are dropped here, before their channel is placed again.
        if (!Mix_Playing(it->first)) {
            it = voices_.erase(it);
            continue;
        }
        if (it->second.spatial) {
            // When the id no longer resolves to an AudioSource, the voice keeps its last position.
            // It is still placed again, because the listener may have moved.
            if (auto* source = dynamic_cast<AudioSource*>(Object::Resolve(it->second.source)))
                it->second.position = source->transform().position();
            Place(it->first);
        }
        ++it;
    }
}

int SdlMixerAudio::playing() const {
    // Asks the mixer rather than counting voices_, which holds finished voices until the next
    // Update().
    return Mix_Playing(-1);
}

}  // namespace grell::window
