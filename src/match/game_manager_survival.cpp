// The single-player survival avatar, the local player's death and re-entry in every mode, the
// secret spots of the map and the time-played achievement of a match.
#include <fmt/format.h>

#include <cmath>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "combat/player_health.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/field_codec.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/net/network.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/services/camera.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "toolkit/camera_audio.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace Names = MatchNames;

namespace {

constexpr std::string_view kTag = "match";

// Accepts null, so a panel that the scene does not have needs no test at the call.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

OrvTween* TweenOf(GameObject* object) {
    return object ? object->GetComponent<OrvTween>() : nullptr;
}

void SetImageColour(GameObject* object, const Color& colour) {
    if (!object) return;
    if (auto* image = object->GetComponent<UiImage>()) image->color = colour;
}

// Loads a value into a component's field by name (the secret finder's fields); false when the
// component has no such field.
bool LoadField(Component& component, std::string_view field, const Json& value) {
    // Goes through the class's field table, so this code need not know the component's type. A
    // field that exists but rejects the value gives false as well.
    const FieldInfo* info = component.GetClass().FindField(field);
    if (!info) return false;
    LoadContext context;
    context.where = "secret spot";
    return info->load(component, value, context);
}

}  // namespace

// The three steps that IamDead schedules are registered under the same constants it passes to
// Invoke, so the names cannot drift apart.
void GameManager::RegisterSurvival(ClassBuilder<GameManager>& b) {
    b.Method("SetupSurvivalGame", &GameManager::SetupSurvivalGame);
    b.Method("IamDead", &GameManager::IamDead);
    b.Method(std::string(Names::kMovePlayerToStartingPos), &GameManager::MovePlayerToStartingPos);
    b.Method(std::string(Names::kGameOver), &GameManager::GameOver);
    b.Method("Restart", &GameManager::Restart);
    b.Method(std::string(Names::kReincarnate), &GameManager::Reincarnate);
    b.Method("ResetTimer", &GameManager::ResetTimer);
    b.Method("SetSecretsOnTheMap", &GameManager::SetSecretsOnTheMap);
    b.Method("TrackTimePlayedAchievement", &GameManager::TrackTimePlayedAchievement);
}

// --- the survival avatar ------------------------------------------------------------------------

CharacterPtr GameManager::SurvivalCharacter(int storedSkin) const {
    // Has a fallback for each failure but one: an unknown id or a short character list is logged
    // and the first character is used. Only a missing asset gives null here outright.
    if (!charContainer) return nullptr;
    CharacterPtr chosen;
    if (Constants::MORE_CHARACTERS.Of(engine())) {
        // The menu stores the character's id: it is looked up by id, as every other reader does.
        chosen = charContainer->GetCharDataById(storedSkin);
        if (!chosen)
            Log::Error(fmt::format("No available character with id {} for the survival avatar", storedSkin), kTag);
    } else if (charContainer->allCharacters.size() > static_cast<std::size_t>(Names::kSurvivalCharacterIndex)) {
        // The size test above makes this index valid; the list has to be longer than the index,
        // not merely as long.
        chosen = charContainer->allCharacters[Names::kSurvivalCharacterIndex];
    } else {
        Log::Error(fmt::format("The character asset has {} characters; the survival avatar takes the first",
                               charContainer->allCharacters.size()),
                   kTag);
    }
    return chosen ? chosen : charContainer->GetFirstCharacter();
}

void GameManager::SetupSurvivalGame() {
    Engine& e = engine();
    // Set before anything else because damage, death and re-entry all branch on this flag.
    Constants::IS_SINGLE_PLAYER.Of(e) = true;
    const int storedSkin = Prefs::GetInt(Names::kAvatarSkinKey, 0);
    if (!charContainer) charContainer = LoadCharactersAsset(e.resources());
    // A character chosen earlier is kept only while MORE_CHARACTERS is on. Otherwise the choice is
    // made again here and comes out as the fixed survival character.
    if (!charData || !Constants::MORE_CHARACTERS.Of(e)) charData = SurvivalCharacter(storedSkin);
    if (!charData) {
        Log::Error("No character for the survival avatar", kTag);
        return;
    }
    const std::string path = std::string(Names::kInGameCharacters) + charData->PrefabPath();
    auto avatarTemplate = e.resources().Load<Template>(path);
    if (!avatarTemplate) {
        Log::Error(fmt::format("No avatar template \"{}\"", path), kTag);
        return;
    }
    // A scene without spawn points (a test stage, a map being made) starts the avatar at the manager.
    const bool spawnPoints = !redSpawns.empty() || !blueSpawns.empty();
    if (!spawnPoints) Log::Info("No spawn points in this scene; the avatar starts at the match manager", kTag);
    // The team picks the spawn point even with a single player; the manager's own position serves
    // when neither team has any.
    const Vector3 at = spawnPoints ? GetSpawnPosition(Constants::TEAM_PLAYER.Of(e)) : transform().position();
    GameObject* avatar = e.scene().Instantiate(*avatarTemplate, at, Quat::Identity());
    if (!avatar) return;
    shooter = avatar;
    // Single player has no network.
    if (auto* view = avatar->GetComponent<NetworkView>()) e.scene().Destroy(view);
    DisableVRCamera();
    character = avatar->GetComponent<CharConnector>();
    // The shared references are set before the hub is woken, so that code looking up the player or
    // the main camera through Helpers finds this avatar. ShootRay takes its camera from there.
    Helpers::SetShooter(avatar);
    Transform* cameraChild = avatar->transform().Find(Names::kMainCamera);
    if (cameraChild) Helpers::SetMainCameraGO(&cameraChild->gameObject());
    if (CharConnector* hub = character.Get()) {
        // The hub gets its manager and character data first; the first-person setup and the gun
        // come after.
        hub->AwakeFromAbove(this, charData, false);
        hub->FPS(this);
        // A gun chosen before the avatar existed goes into its hand now.
        if (gunSelected) hub->ChangeWeapon(gunSelected);
        // A stored skin this game has no material for leaves the models their own (noted once).
        if (storedSkin >= 0 && storedSkin < static_cast<int>(skinMaterial.size())) {
            SetSkinOfAvatarFPS(hub->GetSkinMeshFPS(), storedSkin);
            SetSkinOfSpecificAvatar(hub->GetSkinMeshAvatar(), storedSkin);
        } else if (!Constants::MORE_CHARACTERS.Of(e)) {
            // Logged only with MORE_CHARACTERS off. With it on, the stored number is a character
            // id, so being outside the material list is nothing unusual.
            Log::Info(fmt::format("No avatar skin {} of {}; the avatar keeps its own", storedSkin, skinMaterial.size()),
                      kTag);
        }
    } else {
        Log::Error(fmt::format("The avatar \"{}\" has no CharConnector", path), kTag);
    }
    // The survival health counter takes the monsters' hits ("GetDamaged") and reports the death.
    if (!avatar->GetComponent<PlayerHealth>()) avatar->AddComponent<PlayerHealth>();
    // The avatar may lack a camera child, so the camera and its audio stay null-tolerant from here
    // on. mainCamera is kept because Reincarnate restores its field of view.
    Camera* camera = cameraChild ? cameraChild->gameObject().GetComponent<Camera>() : nullptr;
    if (camera) Helpers::SetMainCamera(camera);
    mainCamera = camera;
    cAudio = cameraChild ? cameraChild->gameObject().GetComponent<CameraAudio>() : nullptr;
    if (CameraAudio* audio = cAudio.Get()) audio->StartSound(false);
    SetMapSpecific();
    // Set after SetMapSpecific, so the match's field of view stands whatever the map setup did.
    if (camera) camera->fieldOfView = Names::kMatchFieldOfView;
    // Switched on only once the hub, the health counter and the camera are in place.
    avatar->SetActive(true);
    // The owned guns are restored (or given for a first game) before their stats are reset.
    GunDefinition::AllActivateGuns();
    GunDefinition::DefaultStats();
    Show(pnlOptions.Get(), false);
    // Listeners hear of the avatar only now, when it is active and its guns have their stats.
    shooterCreated.Raise();
    // The HUD shown, options closed, the motor in control, notifications hidden.
    TurnOffUnsusedPanels();
    OpenMenuOptions();
    MenuOptionsHide();
}

// --- death and re-entry -------------------------------------------------------------------------

void GameManager::IamDead() {
    // A second death report (a hazard on a body already dead) changes nothing.
    if (iAmDead) return;
    // Set at once, so that Shoot fires no more and a repeated report ends at the test above.
    // Reincarnate clears it.
    iAmDead = true;
    Engine& e = engine();
    const bool single = Constants::IS_SINGLE_PLAYER.Of(e);
    GameObject* avatar = shooter.Get();
    if (single && avatar) avatar->SendMessage(Names::kStopDmgByLava, Args{}, SendOptions::DontRequireReceiver);
    if (GameObject* died = HudObject("iDied"); died && died->activeInHierarchy())
        if (OrvTween* tween = TweenOf(died)) tween->Play();
    IsSniperVisible();
    MenuOptionsHide();
    ShopHide();
    if (weaponsActive) WeaponsFromHud();
    if (avatar) {
        // The body can no longer walk or be hit through its box while it lies there and is moved.
        // Reincarnate has to turn both back on.
        if (auto* motor = avatar->GetComponent<CharacterMotor>()) motor->canControl = false;
        if (auto* box = avatar->GetComponent<BoxCollider>()) box->SetEnabled(false);
    }
    Invoke(Names::kMovePlayerToStartingPos, Names::kMoveToStartDelay);
    // Single player stops at the game-over panel and waits for Restart. In the other modes the
    // player comes back without asking, through the delayed Reincarnate.
    if (single)
        Invoke(Names::kGameOver, Names::kGameOverDelay);
    else
        Invoke(Names::kReincarnate, Names::kReincarnateDelay);
    if (CharConnector* hub = character.Get()) hub->CameraOnOff(false);
    if (OrvTween* pulse = TweenOf(HudObject("btnFullHP"))) pulse->Stop();
    ResetTimer();
    SetTimesDied(TimesDied() + 1);
}

void GameManager::MovePlayerToStartingPos() {
    GameObject* avatar = shooter.Get();
    if (!avatar) return;
    // The avatar's present place is handed in, so the spawn point is chosen relative to where the
    // player died. Only the position changes; the rotation stays.
    const Vector3 to = GetSpawnPositionAsFarAsCan(&avatar->transform(), Constants::TEAM_PLAYER.Of(engine()));
    avatar->transform().SetPosition(to);
}

void GameManager::GameOver() {
    // Reincarnate reverses these two switches.
    Show(hud.Get(), false);
    Show(HudObject("pnlGameOver"), true);
    SaveAchievementProgress();
}

void GameManager::Restart() {
    // The button's way back into a survival game: it does at once what the delayed call does in
    // the other modes.
    Show(pnlOptions.Get(), false);
    Reincarnate();
}

void GameManager::Reincarnate() {
    Engine& e = engine();
    const bool single = Constants::IS_SINGLE_PLAYER.Of(e);
    // The HUD comes back first. The overlay's tween below is played only if the overlay is active
    // in the hierarchy, which it is not beneath a hidden parent.
    Show(hud.Get(), true);
    Show(HudObject("pnlGameOver"), false);

    GameObject* reincarnate = HudObject("iReincarnate");
    GameObject* died = HudObject("iDied");
    if (OrvTween* tween = TweenOf(reincarnate)) {
        // Each re-entry adds a handler, so without this the old ones would run again every time.
        tween->ClearAllEventSubscribers();
        // The handler runs when the tween ends, by which time the overlay may be destroyed.
        // References are captured so that it can test for that.
        Ref<GameObject> overlay = reincarnate;
        Ref<OrvTween> tweenRef = tween;
        tween->onTweenFinished.Add(*this, [overlay, tweenRef] {
            if (OrvTween* t = tweenRef.Get()) SetImageColour(overlay.Get(), t->colorValueEnd);
        });
        // The overlay still has the end colour from the last re-entry, so it is set back to the
        // start before playing.
        SetImageColour(reincarnate, tween->colorValueStart);
    }
    // Undoes what the death tween left on the "iDied" overlay, ready for the next death.
    if (OrvTween* diedTween = TweenOf(died)) SetImageColour(died, diedTween->colorValueStart);
    if (reincarnate && reincarnate->activeInHierarchy())
        if (OrvTween* tween = TweenOf(reincarnate)) tween->Play();

    CharConnector* hub = character.Get();
    if (hub) {
        if (Camera* fps = hub->cameraFPS.Get()) fps->SetEnabled(true);
        hub->CameraOnOff(true);
    }
    if (single) SetTempMonsterKills(0);

    GameObject* avatar = shooter.Get();
    if (avatar) {
        // An avatar with its own health component refills itself; otherwise the manager's
        // SetMaxHealth does it.
        if (auto* health = avatar->GetComponent<HealthAndDamage>())
            health->SetMaxHealth();
        else
            SetMaxHealth();
        // The survival health counter starts from 100 as well.
        if (auto* own = avatar->GetComponent<PlayerHealth>()) own->SetHealth(100);
        if (auto* motor = avatar->GetComponent<CharacterMotor>()) motor->canControl = true;
        if (auto* controller = avatar->GetComponent<CharacterController>()) controller->SetEnabled(true);
        // The body collider switched off at the death takes hits again.
        if (auto* box = avatar->GetComponent<BoxCollider>()) box->SetEnabled(true);
    }
    if (Camera* camera = mainCamera.Get()) camera->fieldOfView = Names::kMatchFieldOfView;
    // Death may have come with the gate shut, between a shot and its Pause, so it is opened here.
    Constants::CAN_SHOOT.Of(e) = true;

    GunDefinition::DefaultStats();
    if (hub) hub->RefreshWeaponSound();
    // ShowBullets must follow the refill, or the label would show the counts from before the
    // death.
    GunDefinition::FullAmmo();
    ShowBullets();

    // From here Shoot fires again and IamDead accepts the next death, so the restoring of health
    // and ammunition comes before it.
    iAmDead = false;
    if (single) timeReset = false;

    // The match can end while the player is dead. The end panel then opens instead of play going
    // on, without its join and restart buttons, and the weapon sound refreshed above is silenced.
    if (IsGameFinished()) {
        MenuOptionsHide();
        ShopHide();
        OpenDeathMatchPanel();
        Show(HudObject("bntJoinDMGame"), false);
        Show(HudObject("bntRestartDMGame"), false);
        if (hub) hub->StopWeaponAudioFromGM();
    }
}

void GameManager::ResetTimer() {
    // Holds even when there is no clock label. Reincarnate clears the flag in single player only.
    timeReset = true;
    if (UiText* label = lblTime.Get()) label->text = std::string(Names::kClockZero);
}

// --- secret spots -------------------------------------------------------------------------------

void GameManager::SetSecretsOnTheMap() {
    // Cleared first, so that every early return below leaves an empty list and not the spots of an
    // earlier call.
    secretSpots.clear();
    auto content = Helpers::DataCont();
    if (!content) return;
    const auto& maps = content->allMapsForGame.MapsForGame();
    // Scene numbers run one ahead of the map list: scene 3 is maps[2], and scene 0 gives -1 and is
    // turned away.
    const int position = engine().activeSceneIndex() - 1;
    if (position < 0 || position >= static_cast<int>(maps.size())) return;
    const Map& map = maps[static_cast<std::size_t>(position)];
    if (map.SecretSpots() <= 0) return;
    // The places in scene order, which the scene data fixes: spot u is always the u-th place, so
    // the ids stored with found spots keep meaning the same places.
    std::vector<GameObject*> places = engine().scene().FindGameObjectsWithTag(Names::kSecretPlaceTag);
    int count = map.SecretSpots();
    if (static_cast<int>(places.size()) < count) {
        Log::Info(fmt::format("Map {} has {} secret spots but {} places tagged \"{}\"; only those are used", map.Name(),
                              count, places.size(), Names::kSecretPlaceTag),
                  kTag);
        // A map that asks for 5 spots in a scene with 3 places gets 3. Without this cut the loop
        // would index past the end of places.
        count = static_cast<int>(places.size());
    }
    auto spotTemplate = engine().resources().Load<Template>(Names::kSecretSpotTemplate);
    if (!spotTemplate) {
        // The spots themselves come with the map's trigger volumes; until then there is nothing to place.
        if (count > 0) Log::Warning(fmt::format("No secret spot template \"{}\"", Names::kSecretSpotTemplate), kTag);
        return;
    }
    Achivements& achievements = Achivements::Of(engine());
    for (int u = 0; u < count; ++u) {
        if (achievements.CheckIfHasUnique(AchievementType::Secret, map.ID(), u)) {
            // A spot already found still takes its slot, as an empty entry, so that secretSpots[u]
            // goes on meaning place u.
            secretSpots.emplace_back(nullptr);
            continue;
        }
        const Transform& place = places[static_cast<std::size_t>(u)]->transform();
        GameObject* spot = engine().scene().Instantiate(*spotTemplate, place.position(), place.rotation());
        // Stored before the null test for the same reason: a failed spot must not shift the ones
        // after it.
        secretSpots.emplace_back(spot);
        if (!spot) continue;
        const std::string name = fmt::format("{}{}{}", Names::kSecretName, map.Name(), u);
        // The finder is reached by class name and receives the same number u that the check above
        // asks about, so a spot found now is recognised when the map is next set up.
        if (Component* finder = spot->GetComponent(Names::kSecretsFinder)) {
            LoadField(*finder, "ID", Json(u));
            LoadField(*finder, "Name", Json(name));
        }
    }
}

// --- time played --------------------------------------------------------------------------------

int GameManager::MinutesPlayed(double seconds) {
    // Rounds to the nearest minute, with exact halves going to the even number in the default
    // rounding mode: 89 s gives 1, 90 s gives 2 and 150 s also gives 2.
    return static_cast<int>(std::nearbyint(seconds / 60.0));
}

void GameManager::SaveAchievementProgress() {
    // Without a tracker nothing was reported.
    if (Achivements* tracker = Achivements::IfMade(engine())) tracker->SaveAchievements();
}

void GameManager::OnDestroy() {
    // The time is stored before the save, here and in the two hooks below, so that the save can
    // take it in.
    StoreTimePlayed();
    SaveAchievementProgress();
}

void GameManager::OnApplicationPause(bool paused) {
    // Acts only on the way into the background, not on return. Mobile systems may end a paused app
    // without a quit call, so waiting for OnApplicationQuit could lose progress.
    if (!paused) return;
    StoreTimePlayed();
    SaveAchievementProgress();
}

void GameManager::OnApplicationQuit() {
    StoreTimePlayed();
    SaveAchievementProgress();
}

void GameManager::TrackTimePlayedAchievement() {
    // Counts from timerForAchievementStart. The subtraction is done in double, and the result is
    // whole minutes, so less than half a minute reports 0.
    const int minutes = MinutesPlayed(static_cast<double>(Time::time()) - timerForAchievementStart);
    Log::Error(fmt::format("{}{}{}", Names::kTimePlayedLog, minutes, Names::kTimePlayedLogEnd));
    Achivements::Of(engine()).UpdateAchievementProgress(AchievementType::Others, Names::kTimePlayedId, minutes);
}

}  // namespace grell
