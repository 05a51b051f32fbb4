// Music, effects, volumes and footsteps: the match's camera hub, the menu's hub and the sliders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "platform/core/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/audio.h"
#include "platform/services/camera.h"
#include "platform/storage/settings_store.h"
#include "support/scene_data.h"
#include "toolkit/camera_audio.h"
#include "toolkit/footsteps.h"
#include "toolkit/menu_audio.h"
#include "toolkit/volume_sliders.h"

namespace grell {
namespace {

using testing::Build;
using testing::Comp;
using testing::Obj;

// 50 frames a second, so the half second between footsteps is 25 frames.
constexpr float kFrame = 0.02f;

// playOnAwake is off so that these sources add no plays of their own to the counts the tests
// compare.
Json Source(const std::string& name) {
    return Obj(name, Json::array({Comp("AudioSource", {{"playOnAwake", false}})}));
}

// The camera object of a character, with its three scene-set sources.
Json CameraObject() {
    // The hub's fields name its sources by path from the root, so these strings have to match the
    // object name and the three children below.
    return Obj("Main Camera",
               Json::array({Comp("AudioListener"),
                            Comp("CameraAudio", {{"effectSource", {{"ref", "Main Camera/Effects"}}},
                                                 {"audioSourceWalking", {{"ref", "Main Camera/Walking"}}},
                                                 {"backgroundAudioSource", {{"ref", "Main Camera/Music"}}}})}),
               Json::array({Source("Effects"), Source("Walking"), Source("Music")}));
}

// Gives each test its own engine, stocked with short clips at the paths the audio code is expected
// to ask for. Tests load a scene through MakeHub, act on the hub, then read the recorded plays and
// the stored volumes.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        Constants::Reset();
        // Set after Reset, so that Reset cannot overwrite it.
        Constants::IS_SINGLE_PLAYER = true;
        for (const char* path :
             {"Audio/muzika/Button 1", "Audio/muzika/Dovuzid_Main", "Audio/muzika/CoinCollect", "Audio/muzika/Bol 1",
              "Audio/muzika/Bol 2", "Audio/muzika/Bol 3", "Audio/muzika/PellMusicMain",
              "Audio/AudioMaps/Nature/ambient_huntmusic", "Audio/muzika/Beton 1", "Audio/muzika/Metal 1",
              "Audio/muzika/Pesak (dirt) 1", "Audio/muzika/Sneg 1", "Audio/muzika/Trava 1", "Audio/muzika/Voda 1",
              "Audio/muzika/Daske 1", "Audio/Maps/Jungle"})
            AddClip(path);
    }
    ~AudioTest() override {
        // Constants and the data container are static and outlive the fixture, so they are put
        // back for the next test.
        Constants::Reset();
        Helpers::SetDataCont(nullptr);
    }

    // A clip here is only a length and a path, enough for the recorder. At 0.1 s it is shorter
    // than the gap between two footsteps.
    void AddClip(const std::string& path) {
        auto clip = std::make_shared<AudioClip>();
        clip->length = 0.1f;
        engine.resources().Add(path, clip);
    }
    // Loads a scene with the camera object plus `extra` and returns the hub found in it.
    // StartSound is left to the test, because some checks look at the state before it. The pointer
    // belongs to the loaded scene.
    CameraAudio* MakeHub(Json extra = Json::array(), int sceneIndex = 1) {
        Json objects = Json::array({CameraObject()});
        for (auto& o : extra) objects.push_back(o);
        engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", objects}}, sceneIndex);
        return engine.scene().FindObjectOfType<CameraAudio>();
    }
    RecordingAudio& Heard() { return *AudioService::Of(engine).recorder(); }
    // The tests name a clip either by its full path or by the last part, such as "Button 1" for
    // "Audio/muzika/Button 1".
    std::size_t Plays(std::string_view clip) { return Heard().PlaysOf(clip).size(); }

    Engine engine;
};

TEST_F(AudioTest, FirstStartWritesDefaultVolumesAndPlaysTheLoadedMapsMusic) {
    auto content = std::make_shared<DataContainer>();
    // Only entry 1 names a registered clip, and scene 2 has to play it, so the entry is the scene
    // index minus one. Scene 1 leads to entry 0, whose clip does not exist, and scene 9 lies past
    // the three entries; both fall back to the default track.
    std::vector<Map> maps(3);
    maps[0].audioPath = "Audio/Maps/Missing";
    maps[1].audioPath = "Audio/Maps/Jungle";
    maps[2].audioPath = "Audio/Maps/Missing";
    content->allMapsForGame.SetMapsForGame(maps);
    Helpers::SetDataCont(content);

    struct Case {
        int sceneIndex;
        const char* music;
    };
    for (const Case& c :
         {Case{2, "Audio/Maps/Jungle"}, Case{1, "Audio/muzika/Dovuzid_Main"}, Case{9, "Audio/muzika/Dovuzid_Main"}}) {
        SCOPED_TRACE(c.sceneIndex);
        // Every pass has to look like a first start. Volumes stored by the pass before would hide
        // a missing default, and old plays would satisfy the check when two cases in a row expect
        // the same track.
        Prefs::DeleteAll();
        Heard().Clear();
        CameraAudio* hub = MakeHub(Json::array(), c.sceneIndex);
        ASSERT_NE(hub, nullptr);
        // Loading the scene stores no volume yet; the default comes from StartSound.
        EXPECT_FALSE(Prefs::HasKey("MusicInBackground"));
        hub->StartSound(false);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicInBackground", -1), 0.5f);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundEffects", -1), 0.5f);
        const auto plays = Heard().PlaysOf(c.music);
        ASSERT_FALSE(plays.empty());
        EXPECT_TRUE(plays.back().loop);
        EXPECT_FLOAT_EQ(plays.back().volume, 0.5f);
        EXPECT_TRUE(hub->backgroundAudioSource->isPlaying());
    }
}

TEST_F(AudioTest, EffectsVolumeOfExactlyZeroPlaysNoEffects) {
    CameraAudio* hub = MakeHub();
    hub->StartSound(false);
    // Muted effects must leave no record at all, not even a play at volume 0, which is why the
    // counts below are compared with zero.
    hub->SetSoundEffects(0);
    hub->PlayEffect();
    hub->PlayEffect("Click");
    hub->PlayEffect("CoinCollect");
    hub->PlayReciveHit();
    EXPECT_EQ(Plays("Button 1"), 0u);
    EXPECT_EQ(Plays("CoinCollect"), 0u);
    EXPECT_EQ(Plays("Bol 1") + Plays("Bol 2") + Plays("Bol 3"), 0u);

    hub->SetSoundEffects(0.7f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundEffects"), 0.7f);
    // The footstep source follows the effects volume too, although no step is played here.
    EXPECT_FLOAT_EQ(hub->audioSourceWalking->volume, 0.7f);
    hub->PlayEffect("Click");
    hub->PlayEffect("CoinCollect");
    hub->PlayEffect("CoinCollect");  // one-shots overlap
    hub->PlayReciveHit();
    EXPECT_EQ(Plays("Button 1"), 1u);
    ASSERT_EQ(Plays("CoinCollect"), 2u);
    EXPECT_FLOAT_EQ(Heard().PlaysOf("CoinCollect").back().volume, 0.7f);
    // Any of the three hurt sounds may be picked, so only their sum is known: one for the single
    // hit.
    EXPECT_EQ(Plays("Bol 1") + Plays("Bol 2") + Plays("Bol 3"), 1u);
    hub->PlayEffect("NoSuchClip");  // nothing to play, nothing cached
    EXPECT_EQ(hub->clips.size(), 3u);
}

TEST_F(AudioTest, HurtSoundsSceneSoundsAndRemoteCopies) {
    // The sources under "3DSounds" keep their own volume at the start and follow the effects volume
    // from its next change on.
    Json scene3d = Obj("3DSounds", Json::array({Comp("AudioSource", {{"playOnAwake", false}, {"volume", 0.9}})}),
                       Json::array({Obj("Birds", Json::array({Comp("AudioSource", {{"volume", 0.8}})}))}));
    CameraAudio* hub = MakeHub(Json::array({scene3d}));
    hub->StartSound(false);
    // The source on "3DSounds" itself comes first and its child "Birds" second, which gives the
    // 0.9 and 0.8 below.
    ASSERT_EQ(hub->ThreeDSounds.size(), 2u);
    EXPECT_FLOAT_EQ(hub->ThreeDSounds[0]->volume, 0.9f);
    EXPECT_FLOAT_EQ(hub->ThreeDSounds[1]->volume, 0.8f);
    hub->SetSoundEffects(0.3f);
    EXPECT_FLOAT_EQ(hub->ThreeDSounds[0]->volume, 0.3f);
    EXPECT_FLOAT_EQ(hub->ThreeDSounds[1]->volume, 0.3f);

    // A hit plays one of the three hurt sounds, on the hurt source, and each of them comes up.
    Heard().Clear();
    // If the three sounds are picked evenly, the chance that a given one is missing from 60 hits
    // is (2/3)^60, about 3 in 100 billion, so the check below does not fail by bad luck.
    for (int i = 0; i < 60; ++i) hub->PlayReciveHit();
    EXPECT_EQ(Plays("Bol 1") + Plays("Bol 2") + Plays("Bol 3"), 60u);
    for (const char* clip : {"Bol 1", "Bol 2", "Bol 3"}) EXPECT_GT(Plays(clip), 0u) << clip;
    // The scene data names no hurt source, so this one is supplied by the hub itself.
    EXPECT_EQ(Heard().PlaysOf("Bol 2").front().sourceId, hub->receiveHitSource->Id());

    // In a networked match a copy that is not ours neither looks nor listens nor plays music.
    Constants::IS_SINGLE_PLAYER = false;
    // Set before the load, because the hub has already decided whether it is ours when the scene
    // is up. The function answers no for every object.
    CameraAudio::belongsToThisMachine = [](const GameObject&) { return false; };
    Json remote = CameraObject();
    // The shared camera object has no Camera component, so one is added here to see it switched
    // off.
    remote["components"].push_back(Comp("Camera"));
    engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({remote})}}, 1);
    CameraAudio* copy = engine.scene().FindObjectOfType<CameraAudio>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isMine);
    EXPECT_FALSE(copy->gameObject().GetComponent<AudioListener>()->enabled());
    EXPECT_FALSE(copy->gameObject().GetComponent<Camera>()->enabled());
    EXPECT_FALSE(copy->backgroundAudioSource->enabled());
    EXPECT_FALSE(copy->receiveHitSource);
    // The hook is static and would otherwise carry over into later tests.
    CameraAudio::belongsToThisMachine = nullptr;
}

TEST_F(AudioTest, MatchSlidersApplyOnlyOnceTheLocalPlayerExists) {
    // Only the effects volume is stored, so one slider shows a stored value and the other its
    // default of 0.5.
    Prefs::SetFloat("SoundEffects", 0.25f);
    Json slider = Json::array({Comp("UiRect"), Comp("UiSlider")});
    CameraAudio* hub =
        MakeHub(Json::array({Obj("GameManager", Json::array({Comp("GameManager")})),
                             Obj("EffectsSlider", slider, Json::array()), Obj("MusicSlider", slider, Json::array())}));
    engine.scene().Find("EffectsSlider")->AddComponent<SoundEffectsControl>();
    engine.scene().Find("MusicSlider")->AddComponent<BackgroundSoundControl>();
    auto* effects = engine.scene().Find("EffectsSlider")->GetComponent<UiSlider>();
    auto* music = engine.scene().Find("MusicSlider")->GetComponent<UiSlider>();
    // The sliders are checked after one frame, which gives the newly added controls time to start.
    engine.StepFrames(1, kFrame);
    EXPECT_FLOAT_EQ(effects->value(), 0.25f);  // the stored value
    EXPECT_FLOAT_EQ(music->value(), 0.5f);     // nothing stored

    // The slider itself moves to 0.9, but the stored volume keeps its 0.25 because there is no
    // local player yet.
    effects->SetValue(0.9f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundEffects"), 0.25f);

    auto* manager = engine.scene().FindObjectOfType<GameManager>();
    // The order matters: StartSound gives the hub its volumes, the manager has to know the hub,
    // and only then does the event connect the sliders to it. The effects slider thereby drops
    // from 0.9 back to the hub's 0.25.
    hub->StartSound(false);
    manager->cAudio = hub;
    manager->shooterCreated.Raise();
    EXPECT_FLOAT_EQ(effects->value(), 0.25f);  // the hub's volume
    effects->SetValue(0.6f);
    music->SetValue(0.1f);
    EXPECT_FLOAT_EQ(hub->SoundEffects(), 0.6f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundEffects"), 0.6f);
    EXPECT_FLOAT_EQ(hub->backgroundAudioSource->volume, 0.1f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicInBackground"), 0.1f);

    // The reset returns to 0.5, the same value a first start stores, and not to the 0.25 this test
    // began with.
    engine.scene().Find("EffectsSlider")->GetComponent<SoundEffectsControl>()->ResetValue();
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundEffects"), 0.5f);
}

TEST_F(AudioTest, MenuHubStoresVolumesAndReportsTheirChanges) {
    auto& analytics = Analytics::Of(engine).UseBackend<RecordingAnalytics>();
    // With this flag set, the main music call further down is expected to play ambient_huntmusic.
    Constants::HUNTER = true;
    GameObject* menu = Build(
        engine,
        Obj("MenuAudio", Json::array({Comp("AudioSource", {{"playOnAwake", false}}), Comp("CameraAudioMainMenu")})));
    auto* hub = menu->GetComponent<CameraAudioMainMenu>();
    // The menu's hub stores the defaults while it is being built, whereas the match's hub waits
    // for StartSound.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundEffects", -1), 0.5f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicInBackground", -1), 0.5f);
    // Drops anything reported while the hub was built, so the counts below start from zero.
    analytics.Clear();

    hub->SetSoundEffects(0.3f);
    EXPECT_EQ(analytics.CountOf("Promenio Effects"), 1);
    // Turning the effects off is stored but not reported as a change, so the count stays at 1.
    hub->SetSoundEffects(0);
    EXPECT_EQ(analytics.CountOf("Promenio Effects"), 1);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundEffects", -1), 0);
    // The stored volume is now zero, so the button sound must not be recorded.
    hub->Play();
    EXPECT_EQ(Plays("Button 1"), 0u);

    hub->PlayBackgroundMusicMain();
    EXPECT_EQ(Plays("ambient_huntmusic"), 1u);

    GameObject* sliderObject = Build(engine, Obj("Music", Json::array({Comp("UiRect"), Comp("UiSlider")})));
    auto* control = sliderObject->AddComponent<ControlSoundMainManu>();
    // The hub and the `background` flag are set before the first frame, so the control already
    // knows which volume it serves when it starts.
    control->cameraAudio = hub;
    control->background = true;
    engine.StepFrames(1, kFrame);
    auto* slider = sliderObject->GetComponent<UiSlider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    slider->SetValue(0.8f);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicInBackground"), 0.8f);
    // Deactivating the slider's object is what the test uses to bring about the report, which
    // carries the value the slider has at that moment.
    sliderObject->SetActive(false);  // the options panel closes
    ASSERT_FALSE(analytics.designEvents().empty());
    EXPECT_EQ(analytics.designEvents().back().name, "UI:Menu:Options:Music");
    EXPECT_EQ(analytics.designEvents().back().value, 0.8f);

    // The effects slider reports under its own name.
    GameObject* effectsObject = Build(engine, Obj("Effects", Json::array({Comp("UiRect"), Comp("UiSlider")})));
    // `background` keeps its default here, which makes this the control for the effects volume.
    auto* effects = effectsObject->AddComponent<ControlSoundMainManu>();
    effects->cameraAudio = hub;
    engine.StepFrames(1, kFrame);
    effectsObject->GetComponent<UiSlider>()->SetValue(0.4f);
    effectsObject->SetActive(false);
    EXPECT_EQ(analytics.designEvents().back().name, "UI:Menu:Options:SoundFX");
    EXPECT_EQ(analytics.designEvents().back().value, 0.4f);
}

TEST_F(AudioTest, FootstepClipFollowsTheSurface) {
    struct Case {
        const char* what;
        // No value means that the scene gets no DefaultSoundEffect object at all.
        std::optional<WalkingSurface> mapDefault;
        // Null means ChangeWalk is not called; an empty string means it is called with an empty
        // word.
        const char* change;
        const char* clip;
    };
    // Earth and sand share one clip, and a scene without a default uses "Beton 1". The words have
    // to match exactly: "Metal" leaves the snow clip in place although a clip named "Metal 1" is
    // registered, and so do "wood" and the empty word with their map's default.
    const Case cases[] = {
        {"no default surface", std::nullopt, nullptr, "Audio/muzika/Beton 1"},
        {"wood", WalkingSurface::drvo, nullptr, "Audio/muzika/Daske 1"},
        {"earth", WalkingSurface::zemlja, nullptr, "Audio/muzika/Pesak (dirt) 1"},
        {"sand", WalkingSurface::pesak, nullptr, "Audio/muzika/Pesak (dirt) 1"},
        {"grass by the match", WalkingSurface::sneg, "trava", "Audio/muzika/Trava 1"},
        {"a word of another case", WalkingSurface::sneg, "Metal", "Audio/muzika/Sneg 1"},
        {"a word of another language", WalkingSurface::sneg, "wood", "Audio/muzika/Sneg 1"},
        {"no word", WalkingSurface::voda, "", "Audio/muzika/Voda 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json extra = Json::array();
        if (c.mapDefault)
            extra.push_back(Obj("Map", Json::array({Comp("DefaultSoundEffect",
                                                         {{"defaultSoundEffect", static_cast<int>(*c.mapDefault)}})})));
        // A new hub for each case keeps the surface of the case before from carrying over.
        CameraAudio* hub = MakeHub(extra);
        hub->StartSound(false);
        if (c.change) hub->ChangeWalk(c.change);
        ASSERT_NE(hub->audioSourceWalking->clip, nullptr);
        // The clip is compared on the source itself, so no step has to sound.
        EXPECT_EQ(hub->audioSourceWalking->clip->path(), c.clip);
    }
}

TEST_F(AudioTest, StepsSoundEveryHalfSecondOfMovementOnFlatGround) {
    CameraAudio* hub = MakeHub();
    hub->StartSound(false);
    Transform& body = hub->transform();
    // Each pass moves the body, reports the movement and then steps the engine, so the hub sees
    // the new position before the frame's time passes.
    auto walk = [&](int frames, Vector3 perFrame, bool moving = true) {
        for (int i = 0; i < frames; ++i) {
            body.SetPosition(body.position() + perFrame);
            hub->WalkOrStop(moving);
            engine.Step(kFrame);
        }
    };
    // 24 frames of 0.02 s are 0.48 s, just short of the half second; the two frames after them
    // bring it to 0.52 s.
    walk(24, {0.1f, 0, 0});
    EXPECT_EQ(Plays("Beton 1"), 0u);
    walk(2, {0.1f, 0, 0});
    EXPECT_EQ(Plays("Beton 1"), 1u);  // 0.5 s after the first report, 2.5 units on

    // Falling 0.8 or more in the half second plays nothing; climbing is fine.
    walk(30, {0.1f, -0.05f, 0});
    // Falling 0.05 a frame over the 25 frames of a half second is a drop of 1.25, well past the
    // limit of 0.8.
    EXPECT_EQ(Plays("Beton 1"), 1u);
    walk(30, {0.1f, 0.05f, 0});
    EXPECT_EQ(Plays("Beton 1"), 2u);

    // A stop cancels the pending step; the first report after it schedules nothing.
    walk(10, {0.1f, 0, 0});
    walk(1, {0, 0, 0}, false);
    walk(30, {0, 0, 0}, false);
    EXPECT_EQ(Plays("Beton 1"), 2u);
    hub->WalkOrStop(true);
    EXPECT_FALSE(hub->inMove);
    // The first frame here starts a new half second, and 27 frames (0.54 s) are enough for one
    // step to sound but not for two.
    walk(27, {0.1f, 0, 0});
    EXPECT_EQ(Plays("Beton 1"), 3u);

    // The edges, one step call each: a drop of exactly 0.8 is a fall; a move of exactly 0.8 is
    // too short (both in numbers a float holds exactly).
    struct Edge {
        Vector3 move;
        bool plays;
    };
    for (const Edge& e : {Edge{{1, -0.75f, 0}, true}, Edge{{1, -0.8f, 0}, false}, Edge{{0.8f, 0, 0}, false},
                          Edge{{0.8125f, 0, 0}, true}}) {
        SCOPED_TRACE(std::to_string(e.move.x) + "," + std::to_string(e.move.y));
        body.SetPosition({0, 8, 0});
        // The old position is set by hand and the step is called directly, so the outcome depends
        // on this single move and not on timers or earlier walking.
        hub->oldPosition = body.position();
        body.SetPosition(body.position() + e.move);
        // Steps from the walks above are already recorded, so only the difference counts. A drop
        // of 0.75 still plays, and so does a move of 0.8125, just over the limit.
        const std::size_t before = Plays("Beton 1");
        hub->CallWalkSound();
        EXPECT_EQ(Plays("Beton 1"), before + (e.plays ? 1 : 0));
    }
}

}  // namespace
}  // namespace grell
