// Shot sounds that follow the gun in hand, and the footstep zones of a map, for the local player.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/services/audio.h"
#include "platform/storage/settings_store.h"
#include "support/scene_data.h"
#include "toolkit/camera_audio.h"
#include "toolkit/footsteps.h"
#include "toolkit/weapon_audio.h"

namespace grell {
namespace {

using testing::Comp;
using testing::Obj;

// The clip slot stays unset, and with playOnAwake off the source starts nothing by itself when the
// scene loads.
Json Source(const std::string& name) {
    return Obj(name, Json::array({Comp("AudioSource", {{"playOnAwake", false}})}));
}

// The local player's avatar: its own weapon source, the hub on its "Main Camera", and a bot.
Json Avatar(const std::string& name) {
    // The three refs are paths built from name, so "Player" and "Bot" each point at their own
    // children. The child names Effects, Walking and Music must keep matching those paths.
    return Obj(
        name, Json::array({Comp("AudioSource", {{"playOnAwake", false}}), Comp("CharConnector")}),
        Json::array({Obj(
            "Main Camera",
            Json::array({Comp("CameraAudio", {{"effectSource", {{"ref", name + "/Main Camera/Effects"}}},
                                              {"audioSourceWalking", {{"ref", name + "/Main Camera/Walking"}}},
                                              {"backgroundAudioSource", {{"ref", name + "/Main Camera/Music"}}}})}),
            Json::array({Source("Effects"), Source("Walking"), Source("Music")}))}));
}

// The sound path is the one field set; the rest of the gun keeps its defaults.
std::shared_ptr<GunClass> Gun(const std::string& audio) {
    auto gun = std::make_shared<GunClass>();
    gun->PathToWeaponAudio = audio;
    return gun;
}

// Each test starts from a loaded scene with two avatars of the same shape. What makes "Player" the
// local one is the shooter and main camera registered in Helpers, so checks against "Bot" show
// whether code looks at that registration or just at the object's components.
class LocalPlayerAudioTest : public ::testing::Test {
protected:
    LocalPlayerAudioTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        // Clips are registered under full paths before the scene loads. The list also bounds what
        // can be found: "Audio/muzika/Laser" is left out, and a later test uses it as a missing
        // sound.
        for (const char* path : {"Audio/muzika/AK47", "Audio/muzika/Sniper", "Audio/muzika/CoinCollect",
                                 "Audio/muzika/Beton 1", "Audio/muzika/Metal 1", "Audio/muzika/Trava 1",
                                 "Audio/muzika/Sneg 1", "Audio/muzika/Dovuzid_Main", "Audio/muzika/Button 1"}) {
            auto clip = std::make_shared<AudioClip>();
            clip->length = 0.1f;
            engine.resources().Add(path, clip);
        }
        engine.LoadSceneFromData(Json{{"name", "Match"}, {"objects", Json::array({Avatar("Player"), Avatar("Bot")})}},
                                 1);
        player = engine.scene().Find("Player");
        bot = engine.scene().Find("Bot");
        hub = player->transform().Find("Main Camera")->gameObject().GetComponent<CameraAudio>();
        // The order matters: shooter, camera hub and selected gun are all in place before
        // WeaponAudio is added at the end, so the component starts out with everything a shot
        // needs. The remote copy further down shows the opposite case, where no hub is known and
        // canIshoot is false.
        Helpers::SetShooter(player);
        Helpers::SetMainCameraGO(&hub->gameObject());
        hub->StartSound(false);
        player->GetComponent<CharConnector>()->gunSelected = Gun("Audio/muzika/AK47");
        weapon = player->AddComponent<WeaponAudio>();
    }
    ~LocalPlayerAudioTest() override {
        // Helpers and Constants are static and outlive the test. This body runs before the engine
        // member is destroyed, so the registered pointers are dropped while their objects still
        // exist.
        Helpers::SetShooter(nullptr);
        Helpers::SetMainCameraGO(nullptr);
        Constants::Reset();
    }
    RecordingAudio& Heard() { return *AudioService::Of(engine).recorder(); }
    // One recorder serves the whole engine, so the search runs backwards and keeps to the player's
    // own source id. An empty string means the player's source has played nothing yet.
    std::string LastShot() {
        const auto& plays = Heard().plays();
        for (auto it = plays.rbegin(); it != plays.rend(); ++it)
            if (it->sourceId == player->GetComponent<AudioSource>()->Id()) return it->clip;
        return "";
    }

    Engine engine;
    // Plain pointers into the engine's scene: the fixture owns none of them.
    GameObject* player = nullptr;
    GameObject* bot = nullptr;
    CameraAudio* hub = nullptr;
    WeaponAudio* weapon = nullptr;
};

TEST_F(LocalPlayerAudioTest, ShotsFollowTheSelectedGun) {
    EXPECT_TRUE(weapon->canIshoot);
    weapon->StartShooting();
    EXPECT_EQ(LastShot(), "Audio/muzika/AK47");
    EXPECT_EQ(weapon->lastWeaponSound, "Audio/muzika/AK47");

    // Nothing tells the weapon about the swap, so the next StartShooting has to look at
    // gunSelected itself.
    player->GetComponent<CharConnector>()->gunSelected = Gun("Audio/muzika/Sniper");
    weapon->StartShooting();
    EXPECT_EQ(LastShot(), "Audio/muzika/Sniper");

    // Another component played a pick-up on the same source: the next shot switches back first.
    player->GetComponent<AudioSource>()->clip = engine.resources().Load<AudioClip>("Audio/muzika/CoinCollect");
    weapon->StartShooting();
    EXPECT_EQ(LastShot(), "Audio/muzika/Sniper");

    // An empty path is ignored: both the remembered name and the clip on the source stay. The
    // recorder reports full paths, while clip->name() is just the last part, "Sniper".
    weapon->ChangeSound("");
    EXPECT_EQ(weapon->lastWeaponSound, "Audio/muzika/Sniper");
    EXPECT_EQ(player->GetComponent<AudioSource>()->clip->name(), "Sniper");
}

TEST_F(LocalPlayerAudioTest, AGunTakenWhileEffectsAreSilentSoundsOnceTheyAreRaised) {
    // This first shot puts the AK47 clip on the source, which gives the muted shot below an old
    // clip to replay.
    weapon->StartShooting();
    hub->SetSoundEffects(0);
    player->GetComponent<CharConnector>()->gunSelected = Gun("Audio/muzika/Sniper");
    weapon->StartShooting();
    EXPECT_EQ(LastShot(), "Audio/muzika/AK47");  // the source restarts, silent, with what it holds
    // back() is the newest play of any source, here the silent restart made by the shot just
    // above.
    EXPECT_FLOAT_EQ(Heard().plays().back().volume, 0);
    EXPECT_EQ(weapon->lastWeaponSound, "Audio/muzika/Sniper");  // remembered, not yet applied

    // The sound is not set again after the raise: the next shot has to notice that the remembered
    // name and the clip on the source differ.
    hub->SetSoundEffects(0.5f);
    weapon->StartShooting();
    EXPECT_EQ(LastShot(), "Audio/muzika/Sniper");
}

// Other characters' guns are set from outside (their hub or a network message), not at the shot:
// a sound set while it cannot be applied is applied by their next shot.
TEST_F(LocalPlayerAudioTest, OtherCharactersKeepTheSoundSetWhileItCouldNotBeApplied) {
    // Does for any object what LastShot does for the player.
    auto shotOf = [&](GameObject* object) {
        const auto& plays = Heard().plays();
        for (auto it = plays.rbegin(); it != plays.rend(); ++it)
            if (it->sourceId == object->GetComponent<AudioSource>()->Id()) return it->clip;
        // Spelled as std::string because a lambda without a declared return type needs the same
        // type from each return; a bare "" would not match the clip string above.
        return std::string();
    };
    // A bot's gun set while the effects are muted.
    auto* botWeapon = bot->AddComponent<WeaponAudio>();
    hub->SetSoundEffects(0);
    botWeapon->ChangeSound("Audio/muzika/Sniper");
    EXPECT_EQ(botWeapon->lastWeaponSound, "Audio/muzika/Sniper");
    hub->SetSoundEffects(0.5f);
    botWeapon->StartShooting();
    EXPECT_EQ(shotOf(bot), "Audio/muzika/Sniper");

    // A remote player's copy whose gun was set before any hub was known.
    Helpers::SetMainCameraGO(nullptr);
    // This object gets no CharConnector, so its sound can come only from ChangeSound.
    GameObject* remote = engine.scene().CreateObject("Remote");
    remote->AddComponent<AudioSource>();
    auto* remoteWeapon = remote->AddComponent<WeaponAudio>();
    remoteWeapon->ChangeSound("Audio/muzika/AK47");
    // Without a hub the weapon cannot shoot yet. Once the hub is registered again, StartShooting
    // alone recovers: it finds the hub and applies the remembered sound.
    EXPECT_FALSE(remoteWeapon->canIshoot);
    Helpers::SetMainCameraGO(&hub->gameObject());
    remoteWeapon->StartShooting();
    EXPECT_EQ(shotOf(remote), "Audio/muzika/AK47");

    // The gun changed again while muted: the old clip is not kept past the raise.
    hub->SetSoundEffects(0);
    // The source still holds the AK47 clip from the shot above, so a stale clip would show up in
    // the last check.
    remoteWeapon->ChangeSound("Audio/muzika/Sniper");
    hub->SetSoundEffects(1);
    remoteWeapon->StartShooting();
    EXPECT_EQ(shotOf(remote), "Audio/muzika/Sniper");
}

TEST_F(LocalPlayerAudioTest, ShortOrMissingSoundPathsKeepThePreviousClip) {
    weapon->StartShooting();
    LogRecorder log;
    // Three ways to fail: a path shorter than the "Audio/muzika/" prefix, an empty one, and a
    // well-formed one with no clip behind it. In each case the AK47 clip must survive.
    for (const std::string path : {"Audio/x", "", "Audio/muzika/Laser"}) {
        SCOPED_TRACE(path);
        weapon->ChangeWeaponSound(path);
        EXPECT_EQ(player->GetComponent<AudioSource>()->clip->name(), "AK47");
    }
    EXPECT_TRUE(log.Contains("Audio clip not found! Audio/x", LogType::Log));
    EXPECT_TRUE(log.Contains("Audio clip not found! Audio/muzika/Laser", LogType::Log));
}

TEST_F(LocalPlayerAudioTest, APathOutsideTheSoundFolderIsNotTakenForACachedClip) {
    // "Audio/muzika/" and "Weapons/Guns/" are both 13 characters long. Cutting 13 characters off
    // either path leaves "AK47", which this shot has already loaded, so the lookup must compare
    // the folder and not just its length.
    weapon->StartShooting();
    weapon->ChangeWeaponSound("Audio/muzika/Sniper");
    LogRecorder log;
    // As long as the folder name, but elsewhere: not the cached "AK47".
    weapon->ChangeWeaponSound("Weapons/Guns/AK47");
    EXPECT_EQ(player->GetComponent<AudioSource>()->clip->name(), "Sniper");
    EXPECT_TRUE(log.Contains("Audio clip not found! Weapons/Guns/AK47", LogType::Log));
}

TEST_F(LocalPlayerAudioTest, ZonesSwitchOnlyTheLocalPlayersFootsteps) {
    // Adding by class name gives back a base pointer, hence the casts below. The first two zones
    // get nothing but an object name, and "trava" or "sneg" is what picks their surface.
    auto zone = [&](const std::string& name, const char* cls) {
        return engine.scene().CreateObject(name)->AddComponent(cls);
    };
    auto* space = static_cast<WalkingZone*>(zone("trava", "WalkingSoundSpace"));
    auto* trigger = static_cast<WalkingZone*>(zone("sneg", "WalkingSoundTrigger"));
    auto* track = static_cast<WalkingSoundTrack*>(zone("Track", "WalkingSoundTrack"));
    // The track has two surfaces: walkingFloor applies while the player stays inside, walkingSpace
    // once the player leaves.
    track->walkingFloor = WalkingSurface::sneg;
    track->walkingSpace = WalkingSurface::trava;
    auto clip = [&] { return hub->audioSourceWalking->clip->name(); };

    EXPECT_EQ(clip(), "Beton 1");
    // The handlers are called directly, without colliders, so this checks the zone's own test for
    // the local player.
    space->PlayerEntered(*bot);
    EXPECT_EQ(clip(), "Beton 1");
    space->PlayerEntered(*player);
    EXPECT_EQ(clip(), "Trava 1");
    // Leaving a space does not restore the earlier "Beton 1": it sets the metal sound. Leaving the
    // trigger below changes nothing.
    space->PlayerLeft(*player);
    EXPECT_EQ(clip(), "Metal 1");

    trigger->PlayerEntered(*player);
    EXPECT_EQ(clip(), "Sneg 1");
    trigger->PlayerLeft(*player);
    EXPECT_EQ(clip(), "Sneg 1");

    // Leaving comes before staying because the clip is already "Sneg 1" here; the other way round,
    // the stay would change nothing visible.
    track->PlayerLeft(*player);
    EXPECT_EQ(clip(), "Trava 1");
    track->PlayerStays(*player);
    EXPECT_EQ(clip(), "Sneg 1");
}

TEST_F(LocalPlayerAudioTest, ZoneVolumesSwitchFootstepsAsThePlayerWalksThrough) {
    // With edges of 4, the boxes at x = 10 and x = 20 reach about 2 to each side, so 15 and 30 lie
    // outside both and 20.5 is still inside the second.
    auto volume = [&](const std::string& name, const char* cls, float x) {
        GameObject* zone = engine.scene().CreateObject(name);
        zone->SetLayer(2);
        zone->transform().SetPosition({x, 0, 0});
        auto* box = zone->AddComponent<BoxCollider>();
        box->SetSize({4, 4, 4});
        box->SetTrigger(true);
        return zone->AddComponent(cls);
    };
    volume("trava", "WalkingSoundSpace", 10);
    auto* track = static_cast<WalkingSoundTrack*>(volume("Track", "WalkingSoundTrack", 20));
    track->walkingFloor = WalkingSurface::sneg;
    track->walkingSpace = WalkingSurface::trava;
    // The bot gets a collider too; without one it could not touch a zone, and its check would
    // prove nothing.
    for (GameObject* who : {player, bot}) who->AddComponent<CapsuleCollider>();
    auto clip = [&] { return hub->audioSourceWalking->clip->name(); };
    // Moves by jumping, then runs one step so that physics can report the enter, stay or leave
    // before the clip is read.
    auto walkTo = [&](GameObject* who, float x) {
        who->transform().SetPosition({x, 0, 0});
        engine.Step(0.02f);
    };

    EXPECT_EQ(clip(), "Beton 1");
    walkTo(bot, 10);
    EXPECT_EQ(clip(), "Beton 1");
    walkTo(player, 10);
    EXPECT_EQ(clip(), "Trava 1");
    walkTo(player, 15);
    EXPECT_EQ(clip(), "Metal 1");
    walkTo(player, 20);
    EXPECT_EQ(clip(), "Sneg 1");
    // While inside, every step sets the zone's floor again.
    hub->ChangeWalk("beton");
    walkTo(player, 20.5f);
    EXPECT_EQ(clip(), "Sneg 1");
    // Leaving the track applies walkingSpace, here "trava".
    walkTo(player, 30);
    EXPECT_EQ(clip(), "Trava 1");
}

}  // namespace
}  // namespace grell
