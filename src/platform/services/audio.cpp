/*
 * Plays sounds as timed voices and reports their starts and stops to a backend. A source holds one
 * main voice and any number of one-shots; each gets its end time when it starts, and Prune
 * discards the expired ones before the state is used. A voice that runs out by itself leaves no
 * stop record, while one cut short by Stop, by a new Play or by disabling does. The service
 * supplies the clock and keeps the enabled listeners in order.
 */
#include "platform/services/audio.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace grell {

// --- RecordingAudio ------------------------------------------------------------------

std::string RecordingAudio::Describe() const {
    return "Audio: headless recorder; nothing is heard, every start and stop is recorded";
}

void RecordingAudio::Started(const AudioPlay& play) {
    plays_.push_back(play);
    if (plays_.size() > kMaxRecords) plays_.pop_front();
}

void RecordingAudio::Stopped(const AudioStop& stop) {
    stops_.push_back(stop);
    if (stops_.size() > kMaxRecords) stops_.pop_front();
}

std::vector<AudioPlay> RecordingAudio::PlaysOf(std::string_view clip) const {
    std::vector<AudioPlay> out;
    for (const auto& play : plays_) {
        std::string_view name = play.clip;
        // Lets a clip be found by its full path or by its last part, whatever the case: "sfx/Jump"
        // matches both "SFX/jump" and "jump".
        if (auto slash = name.rfind('/'); slash != std::string_view::npos) name = name.substr(slash + 1);
        if (EqualsIgnoreCase(play.clip, clip) || EqualsIgnoreCase(name, clip)) out.push_back(play);
    }
    return out;
}

void RecordingAudio::Clear() {
    plays_.clear();
    stops_.clear();
}

// --- AudioService --------------------------------------------------------------------

AudioService::AudioService(Engine& engine) : engine_(engine) {
    SetBackend(std::make_unique<RecordingAudio>());
}

// Start, end and stop times all come from this clock, so they can be compared with each other.
double AudioService::now() const {
    return engine_.clock().unscaledTimeAsDouble();
}

int AudioService::frame() const {
    return engine_.clock().frameCount();
}

AudioListener* AudioService::listener() const {
    for (const auto& l : listeners_)
        if (AudioListener* listener = l.Get()) return listener;
    return nullptr;
}

void AudioService::AddListener(AudioListener& listener) {
    // Dead references go first, because the warning below reads the name of the front listener.
    std::erase_if(listeners_, [](const Ref<AudioListener>& l) { return l.IsNone(); });
    if (!listeners_.empty())
        Log::Warning(fmt::format("More than one audio listener is enabled ({} and {}); only the first one hears",
                                 listeners_.front()->name(), listener.name()));
    // Added even after the warning, so it takes over once the listeners before it are gone.
    listeners_.emplace_back(&listener);
}

void AudioService::RemoveListener(AudioListener& listener) {
    std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return l.IsNone() || l.Get() == &listener; });
}

// --- AudioSource ----------------------------------------------------------------------

GRELL_REGISTER(AudioSource, Component) {
    b.Field("clip", &AudioSource::clip);
    b.Field("volume", &AudioSource::volume);
    b.Field("pitch", &AudioSource::pitch);
    b.Field("loop", &AudioSource::loop);
    b.Field("spatial", &AudioSource::spatial);
    b.Field("playOnAwake", &AudioSource::playOnAwake);
    b.Field("mute", &AudioSource::mute);
    b.Method("Play", &AudioSource::Play);
    b.Method("Stop", &AudioSource::Stop);
}

bool AudioSource::CanPlay(std::string_view what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning(fmt::format("{}: the audio source on {} is switched off and plays nothing", what, name()));
    return false;
}

AudioSource::Voice AudioSource::StartVoice(const std::shared_ptr<AudioClip>& c, float volumeScale, bool oneShot,
                                           bool looping) {
    AudioService& audio = AudioService::Of(engine());
    Voice voice{c, audio.now(), std::numeric_limits<double>::infinity()};
    // A looping voice, or one with pitch 0, keeps its infinite end and runs until it is stopped.
    // The sign of the pitch does not matter: a 2 second clip lasts 4 seconds at pitch 0.5 and 1
    // second at pitch -2.
    if (!looping && pitch != 0) voice.end = voice.start + static_cast<double>(c->length) / std::fabs(pitch);
    AudioPlay play;
    play.time = voice.start;
    play.frame = audio.frame();
    play.source = name();
    play.sourceId = Id();
    play.clip = c->path();
    // A muted source still starts its voice and is reported, with volume 0.
    play.volume = mute ? 0.0f : Math::Clamp01(volume) * Math::Clamp01(volumeScale) * audio.masterVolume();
    play.pitch = pitch;
    play.loop = looping;
    play.oneShot = oneShot;
    play.spatial = spatial;
    play.position = transform().position();
    audio.backend().Started(play);
    return voice;
}

void AudioSource::Play() {
    if (!clip || !CanPlay("Play")) return;
    // Pruning first means that only a main voice still running gets a stop record, ahead of the
    // new start. One-shots play on.
    Prune();
    if (main_) RecordStop(*main_);
    main_ = StartVoice(clip, 1, false, loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Error(fmt::format("PlayOneShot on {} was given no audio clip", name()));
        return;
    }
    if (!CanPlay("PlayOneShot")) return;
    Prune();
    // Added beside the voices already running, so one-shots overlap each other and the main clip,
    // and they never loop.
    oneShots_.push_back(StartVoice(oneShot, volumeScale, true, false));
}

void AudioSource::Stop() {
    Prune();
    // The stops are recorded before the voices are cleared, since each record takes the clip path
    // from its voice.
    if (main_) RecordStop(*main_);
    for (const auto& voice : oneShots_) RecordStop(voice);
    main_.reset();
    oneShots_.clear();
}

void AudioSource::RecordStop(const Voice& voice) {
    AudioService& audio = AudioService::Of(engine());
    audio.backend().Stopped(AudioStop{audio.now(), name(), Id(), voice.clip->path()});
}

// Const because the queries call it too. An end equal to the present time counts as finished.
void AudioSource::Prune() const {
    if (!main_ && oneShots_.empty()) return;
    const double now = AudioService::Of(engine()).now();
    if (main_ && main_->end <= now) main_.reset();
    std::erase_if(oneShots_, [now](const Voice& v) { return v.end <= now; });
}

bool AudioSource::isPlaying() const {
    Prune();
    return main_.has_value() || !oneShots_.empty();
}

float AudioSource::time() const {
    Prune();
    if (!main_) return 0.0f;
    // Covers the main voice only. The remainder wraps loops: 7 seconds into a 3 second clip at
    // pitch 1 gives 1. A clip of length 0 gives 0 and avoids a remainder by zero.
    const double elapsed = (AudioService::Of(engine()).now() - main_->start) * std::fabs(pitch);
    const double length = main_->clip->length;
    return static_cast<float>(length > 0 ? std::fmod(elapsed, length) : 0.0);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // A source with no voices skips Stop, and so does not touch the audio service while being
    // disabled.
    if (main_ || !oneShots_.empty()) Stop();
}

// --- AudioListener ---------------------------------------------------------------------

GRELL_REGISTER(AudioListener, Component) {}

void AudioListener::OnEnable() {
    AudioService::Of(engine()).AddListener(*this);
}

void AudioListener::OnDisable() {
    // The service is looked up and tested for null, so a listener can be disabled when there is no
    // audio service.
    if (auto* audio = engine().Service<AudioService>()) audio->RemoveListener(*this);
}

}  // namespace grell
