// Audio sources on the headless recorder: what plays when, at what volume, and for how long.
#include <gtest/gtest.h>

#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/services/audio.h"

namespace grell {
namespace {

std::shared_ptr<AudioClip> Clip(Engine& engine, const std::string& path, float length) {
    auto clip = std::make_shared<AudioClip>();
    clip->length = length;
    engine.resources().Add(path, clip);
    return engine.resources().Load<AudioClip>(path);
}

class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        source = engine.scene().CreateObject("Camera")->AddComponent<AudioSource>();
        source->volume = 0.5f;
    }
    Engine engine;
    AudioService& audio = AudioService::Of(engine);
    RecordingAudio& recorder = *audio.recorder();
    std::shared_ptr<AudioClip> shot = Clip(engine, "Audio/muzika/Shot", 0.4f);
    std::shared_ptr<AudioClip> hurt = Clip(engine, "Audio/muzika/Bol 1", 1.0f);
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, OneShotsOverlapUntilStopped) {
    source->PlayOneShot(shot);
    engine.StepFrames(10, 0.02f);  // 0.2 s: the first shot still sounds
    source->PlayOneShot(shot, 0.5f);
    source->PlayOneShot(hurt);
    ASSERT_EQ(recorder.plays().size(), 3u);
    EXPECT_TRUE(recorder.plays()[0].oneShot);
    EXPECT_FLOAT_EQ(recorder.plays()[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(recorder.plays()[1].volume, 0.25f);
    EXPECT_NEAR(recorder.plays()[1].time, 0.2, 1e-6);
    EXPECT_EQ(recorder.PlaysOf("bol 1").size(), 1u);
    EXPECT_TRUE(recorder.stops().empty());  // nothing cut the first shot short

    engine.StepFrames(25, 0.02f);  // 0.7 s: the shots are over, the hurt sound is not
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    ASSERT_EQ(recorder.stops().size(), 1u);
    EXPECT_EQ(recorder.stops()[0].clip, "Audio/muzika/Bol 1");
}

TEST_F(AudioTest, PlayRestartsAndEndsAfterItsLengthOverPitch) {
    source->clip = hurt;
    source->pitch = 2;
    source->Play();
    engine.StepFrames(10, 0.02f);
    source->Play();  // from the start again: the first play is cut
    EXPECT_EQ(recorder.stops().size(), 1u);
    engine.StepFrames(24, 0.02f);  // 0.48 s of the 0.5 s
    EXPECT_TRUE(source->isPlaying());
    engine.StepFrames(2, 0.02f);
    EXPECT_FALSE(source->isPlaying());

    // Game time standing still does not hold sound back.
    source->loop = false;
    source->pitch = 1;
    source->clip = shot;
    source->Play();
    engine.clock().SetTimeScale(0);
    engine.StepFrames(21, 0.02f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, SwitchedOffSourcesAreSilent) {
    LogRecorder log;
    source->SetEnabled(false);
    source->PlayOneShot(shot);
    EXPECT_TRUE(recorder.plays().empty());
    EXPECT_TRUE(log.Contains("switched off", LogType::Warning));

    // A looping source added at run time starts by itself and stops when switched off.
    GameObject* lava = engine.scene().CreateObject("Lava");
    lava->SetActive(false);
    auto* ambience = lava->AddComponent<AudioSource>();
    ambience->clip = hurt;
    ambience->loop = true;
    ambience->spatial = true;
    lava->transform().SetPosition({1, 2, 3});
    lava->SetActive(true);
    engine.StepFrames(100, 0.02f);
    EXPECT_TRUE(ambience->isPlaying());
    ASSERT_EQ(recorder.plays().size(), 1u);
    EXPECT_TRUE(recorder.plays()[0].spatial);
    EXPECT_EQ(recorder.plays()[0].position, (Vector3{1, 2, 3}));
    lava->SetActive(false);
    EXPECT_FALSE(ambience->isPlaying());
    EXPECT_EQ(recorder.stops().size(), 1u);
}

TEST_F(AudioTest, OneListenerHears) {
    LogRecorder log;
    auto* first = engine.scene().CreateObject("Main Camera")->AddComponent<AudioListener>();
    auto* second = engine.scene().CreateObject("Bot Camera")->AddComponent<AudioListener>();
    EXPECT_EQ(audio.listener(), first);
    EXPECT_TRUE(log.Contains("More than one audio listener", LogType::Warning));
    first->SetEnabled(false);
    EXPECT_EQ(audio.listener(), second);
}

}  // namespace
}  // namespace grell
