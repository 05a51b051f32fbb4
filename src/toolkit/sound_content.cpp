/*
 * Builds a set of short generated sounds and the JSON list that describes them. Sounds gathers one
 * recipe (path, voice, seconds, pitch) per distinct path, Synthesize renders each recipe to
 * floats, and MakeSoundContent turns those into bytes, which WavFile wraps in a header. All of
 * that stays in memory; WriteSoundContent does the disk work, after filling a DataContainer of its
 * own.
 */
#include "toolkit/sound_content.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string_view>

#include "data/constants.h"
#include "data/content_generator.h"
#include "data/data_container.h"
#include "data/gun.h"
#include "platform/base/json.h"
#include "platform/base/random.h"

namespace grell {
namespace {

// What a stand-in sounds like.
enum class Voice {
    Bang,    // a noise burst that dies away (firearms)
    Swish,   // noise that swells and fades (blades, fists, throws)
    Buzz,    // a rough tone with a wobble (beams)
    Click,   // a very short tick
    Blip,    // a short bright tone
    Step,    // a soft thump
    Melody,  // four slow notes, made to loop
    Wind,    // soft slow noise, made to loop
    Growl,   // a low rough tone that wavers
};

// Bang is the one noise voice that reads pitch; Swish, Click, Step and Wind ignore it, so their
// entries may pass 0.
struct Sound {
    std::string path;
    Voice voice;
    float seconds;
    float pitch;  // Hz for tones; for noise, how bright it is (0 to 1)
};

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Takes the phase in cycles, not radians, and returns -1 up to just under 1: Saw(0.25) is 0.5 and
// Saw(0.5) has already dropped to -1.
float Saw(float phase) {
    return 2 * (phase - std::floor(phase + 0.5f));
}

// Samples from -1 to 1. Noise comes from a generator seeded by the path, so every run writes the
// same bytes.
std::vector<float> Synthesize(const Sound& s) {
    // A 0.4 s shot gives 6400 samples. The lower bound of one keeps a tiny length from producing
    // an empty clip.
    const int count = std::max(1, static_cast<int>(std::lround(s.seconds * kStandInSampleRate)));
    std::vector<float> out(static_cast<std::size_t>(count));
    Rng rng(std::hash<std::string_view>{}(s.path) & 0xffffffffu);
    float low = 0;  // a one-pole filter over the noise
    const float rate = static_cast<float>(kStandInSampleRate);
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float u = t / s.seconds;  // 0 to 1 over the clip
        const float noise = rng.Range(-1.0f, 1.0f);
        float v = 0;
        switch (s.voice) {
            case Voice::Bang: {
                // The higher the factor, the closer the filter follows the raw noise and the
                // brighter the bang: pitch 0.2 gives 0.31, pitch 0.8 gives 0.79.
                low += (0.15f + 0.8f * s.pitch) * (noise - low);
                v = low * std::exp(-t * 14) * 1.6f;
                break;
            }
            case Voice::Swish: {
                // The filter opens from 0.05 to 0.35 over the clip, so the noise brightens as it
                // passes, while the half sine brings the loudness from zero up and back to zero.
                low += (0.05f + 0.3f * u) * (noise - low);
                v = low * std::sin(std::numbers::pi_v<float> * u) * 2.5f;
                break;
            }
            case Voice::Buzz: {
                // The wobble scales the whole phase rather than the frequency, so the pitch swing
                // widens as t grows.
                const float wobble = 1 + 0.03f * std::sin(kTau * 9 * t);
                v = 0.5f * Saw(s.pitch * wobble * t) * std::exp(-t * 3);
                break;
            }
            // Only the first 4 ms (64 samples) sound, as a square wave of 8 samples a cycle, or
            // 2000 Hz; the rest of the clip is silence.
            case Voice::Click: v = (t < 0.004f ? 1.0f : 0.0f) * (i % 8 < 4 ? 0.8f : -0.8f); break;
            case Voice::Blip: v = 0.5f * (std::sin(kTau * s.pitch * t) > 0 ? 1.0f : -1.0f) * (1 - u); break;
            case Voice::Step: {
                // So small a factor leaves just a faint low rumble, hence the large gain on the
                // next line.
                low += 0.04f * (noise - low);
                v = low * std::exp(-t * 30) * 6;
                break;
            }
            case Voice::Melody: {
                static constexpr float kNotes[] = {1.0f, 1.25f, 1.5f, 1.2f};  // a simple turn, rising and back
                // At u = 0.3, u * 4 is 1.2: note 1, 0.2 of the way through, with envelope 0.86.
                // Each note rises from silence in its first twentieth, which hides the jump in
                // frequency between notes.
                const int note = std::min(3, static_cast<int>(u * 4));
                const float within = u * 4 - static_cast<float>(note);
                const float envelope = std::min(1.0f, within * 20) * (1 - within * 0.7f);
                v = 0.35f * std::sin(kTau * s.pitch * kNotes[note] * t) * envelope;
                break;
            }
            case Voice::Wind: {
                low += 0.01f * (noise - low);
                // The sine makes exactly one turn over the clip, so the loudness factor is 0.6 at
                // both ends and the loop has no step in volume.
                v = low * 4 * (0.6f + 0.4f * std::sin(kTau * t / s.seconds));
                break;
            }
            case Voice::Growl: {
                const float waver = 1 + 0.08f * std::sin(kTau * 5 * t);
                v = 0.45f * Saw(s.pitch * waver * t) * std::sin(std::numbers::pi_v<float> * u);
                break;
            }
        }
        // The gains above can push a sample past full scale, and the byte conversion in
        // MakeSoundContent relies on this range.
        out[static_cast<std::size_t>(i)] = std::clamp(v, -1.0f, 1.0f);
    }
    return out;
}

// A gun type not listed here gets a bang.
Voice ShotVoice(int type) {
    switch (type) {
        case GunType::kMelee:
        case GunType::kThrown:
        case GunType::kThrownExplosive:
        case GunType::kEgg:
        case GunType::kEffectSword:
        case GunType::kElementalSword: return Voice::Swish;
        case GunType::kTesla:
        case GunType::kForceLightning: return Voice::Buzz;
        default: return Voice::Bang;
    }
}

// Matters just for guns with the Bang voice: Sounds replaces it with a frequency for Buzz, and
// Swish does not read it.
float ShotBrightness(int type) {
    switch (type) {
        case GunType::kSniper: return 0.2f;
        case GunType::kShotgun: return 0.35f;
        case GunType::kSingleShot: return 0.8f;
        default: return 0.6f;
    }
}

// The first entry for a path wins. Guns come first, so a fixed sound further down that shares a
// gun's path is dropped, as are empty paths.
std::vector<Sound> Sounds(const DataContainer& content) {
    std::vector<Sound> sounds;
    std::set<std::string> made;
    auto add = [&](std::string path, Voice voice, float seconds, float pitch) {
        // The set takes a copy of the path, which leaves the string intact for the move below.
        if (path.empty() || !made.insert(path).second) return;
        sounds.push_back(Sound{std::move(path), voice, seconds, pitch});
    };
    for (const GunPtr& gun : content.allGuns) {
        if (!gun) continue;
        const Voice voice = ShotVoice(gun->Type);
        add(gun->PathToWeaponAudio, voice, kShotSoundSeconds,
            voice == Voice::Buzz ? 110.0f : ShotBrightness(gun->Type));
    }
    add("Audio/muzika/EmptyWeapon", Voice::Click, 0.05f, 0);
    add(Constants::MUSIC_BUTTON_CLICK, Voice::Blip, 0.06f, 880);
    for (const std::string* step :
         {&Constants::MUSIC_BETON, &Constants::MUSIC_METAL, &Constants::MUSIC_PESAK, &Constants::MUSIC_SNEG,
          &Constants::MUSIC_TRAVA, &Constants::MUSIC_VODA, &Constants::MUSIC_DASKE})
        add(*step, Voice::Step, 0.12f, 0);
    add(Constants::MUSIC_BACKGROUND_MAIN, Voice::Melody, 2.4f, 220);
    add(Constants::MUSIC_BACKGROUND_NEW, Voice::Melody, 2.4f, 262);
    add(Constants::MUSIC_BACKGROUND_MAIN_HUNT, Voice::Melody, 2.4f, 196);
    // Maps that share an ambience yield one clip, and the sorted set makes the output order
    // independent of the order of the maps.
    std::set<std::string> ambients;
    for (const Map& map : content.allMapsForGame.MapsForGame()) ambients.insert(map.audioPath);
    for (const std::string& ambient : ambients) add(ambient, Voice::Wind, 2.0f, 0);
    add(Constants::ZOMBIE, Voice::Growl, 1.0f, 70);
    add(Constants::ZOMBIE1, Voice::Growl, 0.8f, 80);
    add(Constants::ZOMBIE2, Voice::Growl, 0.8f, 62);
    return sounds;
}

// Writes the lowest byte first and drops whatever lies above the requested width: 16000 (0x3E80)
// in 4 bytes becomes 80 3E 00 00.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string WavFile(const std::vector<std::uint8_t>& samples, int sampleRate) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size());
    std::string out;
    out.reserve(44 + samples.size());
    out += "RIFF";
    // This size counts what follows it: 4 bytes of "WAVE", 24 of format block, 8 of data header,
    // then the samples. For 6400 samples it is 6436, in a file of 6444 bytes.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, 16, 4);                                      // format block length
    PutLittleEndian(out, 1, 2);                                       // plain samples
    PutLittleEndian(out, 1, 2);                                       // one channel
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);  // samples a second
    PutLittleEndian(out, static_cast<std::uint32_t>(sampleRate), 4);  // bytes a second
    PutLittleEndian(out, 1, 2);                                       // bytes a sample frame
    PutLittleEndian(out, 8, 2);                                       // bits a sample
    out += "data";
    PutLittleEndian(out, dataBytes, 4);
    out.append(reinterpret_cast<const char*>(samples.data()), samples.size());
    return out;
}

std::vector<GeneratedFile> MakeSoundContent(const DataContainer& content) {
    std::vector<GeneratedFile> files;
    Json list = Json::object();
    for (const Sound& sound : Sounds(content)) {
        const std::vector<float> wave = Synthesize(sound);
        std::vector<std::uint8_t> samples(wave.size());
        // Unsigned 8-bit audio has its silence at the middle: 0 becomes 128, 1 becomes 255 and -1
        // becomes 1, so a clamped sample always fits the byte.
        std::transform(wave.begin(), wave.end(), samples.begin(),
                       [](float v) { return static_cast<std::uint8_t>(std::lround(127.5f + v * 127.0f)); });
        const std::string file = sound.path + ".wav";
        // Taken from the rendered sample count, not from the recipe's seconds, so the list agrees
        // with the file even after rounding.
        const float length = static_cast<float>(samples.size()) / static_cast<float>(kStandInSampleRate);
        list[sound.path] = Json{{"length", length}, {"file", file}};
        files.push_back(GeneratedFile{file, WavFile(samples, kStandInSampleRate)});
    }
    files.push_back(GeneratedFile{std::string(kSoundListFile), AssetText(Json{{"audio", std::move(list)}})});
    return files;
}

// Stops at the first failed write and returns its status, leaving earlier files in place. The list
// is last in the vector, so it is written only once every clip it names has been.
Status WriteSoundContent(const std::filesystem::path& resourcesDir) {
    DataContainer content;
    MakeContentAsset(content);
    for (const GeneratedFile& file : MakeSoundContent(content))
        if (Status s = WriteContentFile(resourcesDir / file.path, file.bytes); !s) return s;
    return {};
}

}  // namespace grell
