#pragma once
// The stand-in sounds of the game: short generated tones and noise for every clip the game loads
// by path (the guns' shot sounds, the empty click, the button click, footsteps on each surface,
// the menu and map music, the monsters' growls), written by `grell content` as WAV files under
// Audio/ with their list Audio/media.json (length and file of each clip). A front end that plays
// sound plays the files; headless, the game reads only the lengths.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace grell {

class DataContainer;

inline constexpr std::string_view kSoundListFile = "Audio/media.json";
// How long a gun's shot sounds.
inline constexpr float kShotSoundSeconds = 0.4f;
// Mono, 8 bits a sample.
inline constexpr int kStandInSampleRate = 16000;

// One generated file: its path under the resource folder and its bytes.
struct GeneratedFile {
    std::string path;
    std::string bytes;
};

// Every stand-in sound of the game whose guns `content` lists, and the list that names them.
std::vector<GeneratedFile> MakeSoundContent(const DataContainer& content);
// The bytes of a WAV file of unsigned 8-bit mono samples.
std::string WavFile(const std::vector<std::uint8_t>& samples, int sampleRate);
// Writes MakeSoundContent for the built-in catalogue under `resourcesDir`.
Status WriteSoundContent(const std::filesystem::path& resourcesDir);

}  // namespace grell
