// The stand-in sounds: the committed files are what the generator makes, and every clip the game
// loads by path has a sound file of its length.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "data/constants.h"
#include "data/content_generator.h"
#include "data/data_container.h"
#include "platform/core/engine.h"
#include "platform/core/resources.h"
#include "support/temp_dir.h"
#include "toolkit/sound_content.h"

namespace grell {
namespace {

// Checks the generated sounds from both sides: the bytes from MakeSoundContent must equal the
// files on disk, and the clips loaded through the engine must have headers that agree with their
// length. Both tests fill a DataContainer with MakeContentAsset first, since the generator takes
// it as input and the weapon paths are read from its guns.
const std::filesystem::path kResources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    // Walks from the highest byte down, so the result doesn't depend on the machine's byte order:
    // bytes 10 27 00 00 (hex) give 0x2710, which is 10000. The cast to unsigned char keeps bytes
    // from 0x80 up from being sign-extended over the higher ones.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

TEST(SoundContentTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the guns or the sounds: grell content
    DataContainer content;
    MakeContentAsset(content);
    for (const GeneratedFile& file : MakeSoundContent(content))
        EXPECT_TRUE(testing::ReadFile(kResources / file.path) == file.bytes)
            << "content/resources/" << file.path << " is out of date";
}

TEST(SoundContentTest, EveryClipTheGameLoadsHasAWaveFileOfItsLength) {
    Engine engine(EngineOptions{GRELL_CONTENT_DIR});
    DataContainer content;
    MakeContentAsset(content);
    std::vector<std::string> paths = {Constants::MUSIC_BACKGROUND_MAIN, Constants::MUSIC_BUTTON_CLICK,
                                      Constants::MUSIC_BETON, Constants::ZOMBIE};
    for (const GunPtr& gun : content.allGuns)
        if (gun && gun->isAvailableInThisGame) paths.push_back(gun->PathToWeaponAudio);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto clip = engine.resources().Load<AudioClip>(path);
        ASSERT_NE(clip, nullptr);
        ASSERT_FALSE(clip->file.empty());
        const std::string wav = testing::ReadFile(clip->file);
        // Stops the test before the fixed header offsets below are read from a shorter file.
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(LittleEndian(wav, 24, 4), static_cast<std::uint32_t>(kStandInSampleRate));
        const std::uint32_t samples = LittleEndian(wav, 40, 4);
        // The size field counts bytes, yet it serves as the sample count below, so this holds only
        // for one byte per sample.
        EXPECT_EQ(samples, wav.size() - 44);
        EXPECT_NEAR(clip->length, static_cast<float>(samples) / kStandInSampleRate, 1e-6f);
    }
    EXPECT_NEAR(engine.resources().Load<AudioClip>(content.allGuns.front()->PathToWeaponAudio)->length,
                kShotSoundSeconds, 1e-3f);
}

}  // namespace
}  // namespace grell
