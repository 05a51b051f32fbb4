// The hub's set-up: the roster look-up with its waits and retries, the derived stats, the
// controller selection by name, the configuration for the role on this machine, the late-join and
// hidden paths; and the forwarding of calls to the controller by operation name.
#include "combat/char_connector.h"

#include <fmt/format.h>

#include "character/anim_connector.h"
#include "character/character_names.h"
#include "character/vision_control.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "combat/hub_roster.h"
#include "data/avatar_custom_skin.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/gun.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "data/player_data.h"
#include "match/game_manager.h"
#include "net/message_set.h"
#include "net/player_database.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/net/network.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/character_motor.h"
#include "platform/physics/collider.h"
#include "platform/services/audio.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "toolkit/camera_audio.h"
#include "toolkit/weapon_audio.h"

namespace grell {

namespace C = CombatNames;
namespace N = CharacterNames;

namespace {

constexpr std::string_view kTag = "combat";

// Components of other parts of the game the hub only switches on and off, by class name.
constexpr std::string_view kMovementUpdate = "MovementUpdate";
constexpr std::string_view kRadarMarker = "RadarMarker";
constexpr std::string_view kTouchInput = "MobileFPSInputController";

// Looks the component up by class name, so the hub does not depend on its header. An object
// without it is left as it is, which lets the same calls serve every kind of character.
void EnableByName(GameObject& object, std::string_view className, bool enabled) {
    if (Component* c = object.GetComponent(className)) c->SetEnabled(enabled);
}

template <class T>
void EnableOwn(GameObject& object, bool enabled) {
    if (T* c = object.GetComponent<T>()) c->SetEnabled(enabled);
}

// Switches the whole camera object, so everything else on it goes on or off with the camera.
void SetCameraObjectActive(const Ref<Camera>& camera, bool active) {
    if (Camera* c = camera.Get()) c->gameObject().SetActive(active);
}

void SetObjectActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.Get()) o->SetActive(active);
}

// Gives an empty list when the model is gone or has no AvatarCustomSkin. The skin and hide methods
// loop over this list, so they then change no mesh.
std::vector<Ref<SkinnedMeshRenderer>> MeshesOf(const Ref<GameObject>& model) {
    GameObject* o = model.Get();
    if (!o) return {};
    AvatarCustomSkin* skin = o->GetComponent<AvatarCustomSkin>();
    return skin ? skin->avatarMesh : std::vector<Ref<SkinnedMeshRenderer>>{};
}

// The definition of a roster record: a character by id, or a creature by id.
CharacterPtr DefinitionOf(const PlayerDataClass& record) {
    std::shared_ptr<Characters> catalogue = LoadCharactersAsset(C::kCharactersData);
    if (!catalogue) {
        Log::Error(fmt::format("The character catalogue \"{}\" is missing", C::kCharactersData), kTag);
        return nullptr;
    }
    // Characters and creatures are looked up by separate calls, so an id means something only
    // together with isCharacter. Null is returned after logging, and callers have to check for it.
    CharacterPtr definition = record.isCharacter ? catalogue->GetCharDataById(record.idCharacter)
                                                 : catalogue->GetMonsterForID(record.idCharacter);
    if (!definition)
        Log::Error(fmt::format("The character catalogue lists no {} with id {}",
                               record.isCharacter ? "character" : "creature", record.idCharacter),
                   kTag);
    return definition;
}

// Held per engine through EngineLocal, so a source installed for one engine does not affect
// another.
struct RosterSources {
    HubRosterSource source;
};

}  // namespace

// --- the roster ----------------------------------------------------------------------------

void SetHubRosterSource(Engine& engine, HubRosterSource source) {
    // Storing an empty function removes the override, and FindHubRoster goes back to searching the
    // scene.
    EngineLocal<RosterSources>::Of(engine).source = std::move(source);
}

HubRoster* FindHubRoster(Engine& engine) {
    RosterSources& sources = EngineLocal<RosterSources>::Of(engine);
    // An installed source has the last word: when it returns null, the scene is not searched.
    if (sources.source) return sources.source(engine);
    GameObject* core = engine.scene().Find(C::kServerCore);
    if (!core) return nullptr;
    // The match's roster (PlayerDatabase) is one.
    for (const auto& c : core->components())
        if (auto* roster = dynamic_cast<HubRoster*>(c.get())) return roster;
    return nullptr;
}

// --- registration --------------------------------------------------------------------------

// The nameplate members (char_connector_nameplates.cpp).
void RegisterNameplateMembers(ClassBuilder<CharConnector>& b);

// These strings are the names by which the members are reached, so a changed spelling here breaks
// callers that use the old one. FirstFrameSetUp and DestroyDelay are registered with the same
// constants that Invoke receives, which keeps the delayed calls and the registration in step.
GRELL_REGISTER(CharConnector, Component) {
    b.Field("cameraAudio", &CharConnector::cameraAudio);
    b.Field("avatar", &CharConnector::avatar);
    b.Field("avatarFPS", &CharConnector::avatarFPS);
    b.Field("weaponPos", &CharConnector::weaponPos);
    b.Field("weaponPosFPS", &CharConnector::weaponPosFPS);
    b.Field("cameraFPS", &CharConnector::cameraFPS);
    b.Field("cameraFPSVR", &CharConnector::cameraFPSVR);
    b.Field("cameraTPS", &CharConnector::cameraTPS);
    b.Field("isMonster", &CharConnector::isMonster);
    b.Field("prefabID", &CharConnector::prefabID);
    b.Method(std::string(C::kFirstFrameSetUp), &CharConnector::FirstFrameSetUp);
    b.Method("DataReceved", &CharConnector::DataReceved);
    b.Method("HideMonster", &CharConnector::HideMonster);
    b.Method("EnemyJoined", &CharConnector::EnemyJoined);
    b.Method("StopMonsterCharacter", &CharConnector::StopMonsterCharacter);
    b.Method("Shoot", &CharConnector::Shoot);
    b.Method("ElementalShoot", &CharConnector::ElementalShoot);
    b.Method("ReloadWeapon", &CharConnector::ReloadWeapon);
    b.Method("ExecuteDeffend", &CharConnector::ExecuteDeffend);
    b.Method("Move", &CharConnector::Move);
    b.Method("MakeDamageWithDamage", &CharConnector::MakeDamageWithDamage);
    b.Method("CameraOnOff", &CharConnector::CameraOnOff);
    b.Method("HitByMelee", &CharConnector::HitByMelee);
    b.Method("EndShoot", &CharConnector::EndShoot);
    b.Method("SetShooter", &CharConnector::SetShooter);
    b.Method("ChangeWeaponWhenHit", &CharConnector::ChangeWeaponWhenHit);
    b.Method("MovePlayerToStartingPos", &CharConnector::MovePlayerToStartingPos);
    b.Method("SomeoneDied", &CharConnector::SomeoneDied);
    b.Method("BombShoot", &CharConnector::BombShoot);
    b.Method("ParticleShoot", &CharConnector::ParticleShoot);
    b.Method("NowCallChangeWeapon", &CharConnector::NowCallChangeWeapon);
    b.Method("SetSkinOfSpecificAvatar", &CharConnector::SetSkinOfSpecificAvatar);
    b.Method("SetVisonSkin", &CharConnector::SetVisonSkin);
    b.Method("EndOfGunReload", &CharConnector::EndOfGunReload);
    b.Method("DieDinosaur", &CharConnector::DieDinosaur);
    b.Method(std::string(C::kDestroyDelay), &CharConnector::DestroyDelay);
    b.Method("HideAvatar", &CharConnector::HideAvatar);
    b.Method("UnhideAvatar", &CharConnector::UnhideAvatar);
    CharConnector::RegisterWeapon(b);
    // Explosion hits and beam weapons.
    b.Method("ExplosionPosition", &CharConnector::ExplosionPosition);
    b.Method("CallReceiveExplosionHit", &CharConnector::CallReceiveExplosionHit);
    // Remote is put on the methods registered under network names, here and for the two follow
    // methods below, and not on the plain ones beside them.
    b.Method(std::string(NetNames::kReceiveExplosionHit), &CharConnector::ReceiveExplosionHit).Remote();
    b.Method("ShootTesla", &CharConnector::ShootTesla);
    b.Method("ShootLightning", &CharConnector::ShootLightning);
    b.Method("ShootThunderSword", &CharConnector::ShootThunderSword);
    b.Method("ShootThunderSwordBot", &CharConnector::ShootThunderSwordBot);
    b.Method("CallTeslaFollow", &CharConnector::CallTeslaFollow);
    b.Method("CallLightningFollow", &CharConnector::CallLightningFollow);
    b.Method(std::string(NetNames::kTeslaFollow), &CharConnector::TeslaFollow).Remote();
    b.Method(std::string(NetNames::kLightningFollow), &CharConnector::LightningFollow).Remote();
    RegisterNameplateMembers(b);
}

// --- small accessors -----------------------------------------------------------------------

std::string CharConnector::ViewIdText() const {
    // A character without a view yields the text of a default id. This text is the key for each
    // roster look-up in this file.
    const NetworkView* view = gameObject().GetComponent<NetworkView>();
    return ToString(view ? view->viewID() : NetworkViewId{});
}

CharacterMotor* CharConnector::GetPlayerMotor() const {
    return playerMotor.Get();
}

void CharConnector::SetPlayerMotor(CharacterMotor* motor) {
    playerMotor = motor;
}

WeaponAudio* CharConnector::GetWeaponAudio() {
    if (!weaponAudio) weaponAudio = gameObject().GetComponent<WeaponAudio>();
    return weaponAudio.Get();
}

void CharConnector::SetWeaponAudio(WeaponAudio* audio) {
    weaponAudio = audio;
}

// Only stores the manager; SceneManager then returns it without searching the scene.
void CharConnector::FPS(GameManager* gMan) {
    gManager = gMan;
}

GameManager* CharConnector::SceneManager() {
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

// --- the first-frame set-up and the roster's answers ---------------------------------------

void CharConnector::Start() {
    FirstFrameSetUp();
}

// Can run several times and ends in one of four ways: waiting for the roster event, retrying after
// a delay, hiding a destroyed character, or binding the definition.
void CharConnector::FirstFrameSetUp() {
    if (initialized) return;
    HubRoster* roster = FindHubRoster(engine());
    hDamage = gameObject().GetComponent<HealthAndDamage>();
    FindNamePlateIndicatorReferences();
    // Waiting for the host's roster, unless it has come already (it comes once per join).
    GameManager* waitingOn = SceneManager();
    // One listed player and no host data means wait; one listed player after the host data arrived
    // means go on; three listed players mean go on at once. Without a roster it waits in every
    // case.
    if (!roster || (roster->PlayerCount() < 2 && !(waitingOn && waitingOn->serverDataReceived))) {
        if (GameManager* manager = waitingOn) {
            // Removing before adding leaves a single subscription however often this method runs.
            manager->onServerDataReceived.Remove(this, &CharConnector::DataReceved);
            manager->onServerDataReceived.Add(this, &CharConnector::DataReceved);
        }
        Log::Info(C::kLogWaitingForRoster, kTag);
        return;
    }
    const PlayerDataClass* record = roster->FindCharacter(ViewIdText());
    if (!record) {
        Log::Error(std::string(C::kLogNoRecord) + name(), kTag);
        // The roster is there but does not list this view yet, so the whole set-up is tried again
        // later. The initialized test at the top ends the retries if another path has set the
        // character up by then.
        Invoke(C::kFirstFrameSetUp, C::kRosterRetry);
        return;
    }
    // Copied because the following steps call into other components, and the pointer leads into
    // the roster, whose contents may change.
    const PlayerDataClass copy = *record;
    TakeRecordName(copy);
    gManager = engine().scene().FindObjectOfType<GameManager>();
    CharacterPtr definition = DefinitionOf(copy);
    // Tested before the definition, so a destroyed character is hidden even when the catalogue
    // does not list it.
    if (copy.isDestroyed) {
        HideMonster();
        return;
    }
    if (!definition) return;  // logged: the character stays un-set-up
    // This path always sets up the AI role. SetDataOnServerResponce takes the role from the record
    // and runs the set-up again when the two differ.
    AwakeFromAbove(gManager.Get(), definition, true);
}

void CharConnector::TakeRecordName(const PlayerDataClass& record) {
    gameObject().SetName(record.playerName);
    myRank = record.playerRank;
    // EnemyJoined and DataReceved can get here before the health component has been found, so it
    // is looked up on demand.
    if (!hDamage) hDamage = gameObject().GetComponent<HealthAndDamage>();
    if (HealthAndDamage* health = hDamage.Get()) {
        health->playerName = record.playerName;
        health->SetNamePlateName();
    }
    if (record.isAI)
        SetRandomAIRank();
    else
        SetPlayerRank(record.playerRank);
}

void CharConnector::DataReceved() {
    // The host's roster arrives once per join; a character set up meanwhile is not set up again.
    if (GameManager* manager = gManager.Get()) manager->onServerDataReceived.Remove(this, &CharConnector::DataReceved);
    if (initialized) return;
    FindNamePlateIndicatorReferences();
    Log::Error(C::kLogDataReceived, kTag);
    HubRoster* roster = FindHubRoster(engine());
    const PlayerDataClass* record = roster ? roster->FindCharacter(ViewIdText()) : nullptr;
    // No timed retry here, unlike in FirstFrameSetUp: the character is hidden, and HideMonster
    // makes it look for its record again at the next arrival.
    if (!record) {
        Log::Info(fmt::format("No roster record for '{}' ({})", name(), ViewIdText()), kTag);
        HideMonster();
        return;
    }
    const PlayerDataClass copy = *record;
    TakeRecordName(copy);
    gManager = engine().scene().FindObjectOfType<GameManager>();
    CharacterPtr definition = DefinitionOf(copy);
    if (copy.isDestroyed) {
        HideMonster();
        return;
    }
    if (definition) AwakeFromAbove(gManager.Get(), definition, true);
}

// --- binding -------------------------------------------------------------------------------

void CharConnector::AwakeFromAbove(GameManager* gMan, CharacterPtr charData, bool isThisAI) {
    gManager = gMan;
    // Set before the checks, so a set-up that stops early still counts as done and neither
    // FirstFrameSetUp nor DataReceved repeats it. Revive clears the flag to start over.
    initialized = true;
    character = std::move(charData);
    if (!character) {
        Log::Error(fmt::format("'{}' was started without a character definition", name()), kTag);
        return;
    }
    // Written into the definition itself: every character of that definition shares them.
    character->vitalityPoints = character->vitality * 8 + 40;
    character->attack = character->strength + character->baseAttack;
    character->baseArmorRating = 2;
    // A strength of 5 gives an armour rating of 7; with a base attack of 3 the attack is 8.
    character->armorRating = character->strength + 2;
    character->astralPoints = character->astral * 8 + 40;
    // Has to be set before Initialize, which picks the branch for the role from it.
    isAI = isThisAI;
    SetAnimationVar();
    prefabID = character->id;
    // Only the character that is this machine's shooter reports its maximum health to the manager;
    // for the others the value stays in the definition.
    if (GameObject* shooter = Helpers::GetShooter(); shooter && shooter == &gameObject() && gManager)
        gManager->SetMaxHealthValue(character->vitalityPoints);
    if (!animCtrl) return;  // no controller class for its kind (logged): the character stays un-set-up
    Initialize();
}

// Turns the behaviour of the definition into a controller component by using the enum's text as a
// class name. Single player and matches read different behaviour fields, so one character can have
// a different controller in each.
void CharConnector::SetAnimationVar() {
    if (!character) return;
    const MyAiBehaviour kind =
        Constants::IS_SINGLE_PLAYER.Of(engine()) ? character->mySurvivalBehaviour : character->myBehaviour;
    const std::string className = MyAiBehaviourName(kind);
    const ClassInfo* info = Registry::Instance().Find(className);
    // The class must exist, derive from IAnimConnector and be creatable. The second test is what
    // makes the static_cast at the end valid. On failure animCtrl keeps the value it had.
    if (!info || !info->IsA(IAnimConnector::StaticClass()) || !info->CanCreate()) {
        Log::Error(fmt::format("No controller class \"{}\" for '{}'", className, name()), kTag);
        return;
    }
    Component* controller = nullptr;
    // Compares the exact class, so a controller of a derived class does not count. Reusing one
    // that is already there keeps a repeated set-up from adding a second.
    for (const auto& c : gameObject().components())
        if (&c->GetClass() == info) controller = c.get();
    if (!controller) controller = gameObject().AddComponent(*info);
    animCtrl = static_cast<IAnimConnector*>(controller);
}

IAnimConnector* CharConnector::AnimCtrl() {
    // A call that comes before the set-up tries to create the controller here. While there is no
    // definition the result stays null.
    if (!animCtrl) SetAnimationVar();
    return animCtrl.Get();
}

void CharConnector::SetAnimCtrl(IAnimConnector* controller) {
    animCtrl = controller;
}

// --- the role on this machine --------------------------------------------------------------

void CharConnector::Initialize() {
    GameObject& self = gameObject();
    Engine& e = engine();
    const bool single = Constants::IS_SINGLE_PLAYER.Of(e);
    const bool moreCharacters = Constants::MORE_CHARACTERS.Of(e);
    NetworkView* view = self.GetComponent<NetworkView>();

    // The health component; in a match, a character without one yet takes its roster name.
    if (!single && !hDamage) {
        if (HubRoster* roster = FindHubRoster(e))
            if (const PlayerDataClass* record = roster->GetSkinForSpecifiedPlayer(ViewIdText()))
                self.SetName(record->playerName);
    }
    hDamage = self.GetComponent<HealthAndDamage>();
    playerMotor = self.GetComponent<CharacterMotor>();
    weaponAudio = self.GetComponent<WeaponAudio>();
    if (!single) networkPlayerID = Network::Of(e).player().index;
    if (Transform* cam = self.transform().Find(C::kMainCamera)) {
        cameraAudio = cam->gameObject().GetComponent<CameraAudio>();
        visionControl = cam->gameObject().GetComponent<VisionControl>();
    }
    // Switched on for every role, and needed after HideMonster, which turns the box off: Revive
    // does not turn it on itself.
    if (BoxCollider* box = self.GetComponent<BoxCollider>()) {
        box->SetEnabled(true);
        box->isTrigger = true;
    }

    // The model the controller will animate: avatar for bots and other machines' players,
    // avatarFPS for the local player.
    GameObject* handed = nullptr;
    if (isAI) {
        // With MORE_CHARACTERS the list is not filled here, and the two skin setters return early
        // in that mode.
        if (!moreCharacters) avatarMeshes = MeshesOf(avatar);
        EnableByName(self, kTouchInput, false);
        SetCameraObjectActive(cameraTPS, false);
        SetCameraObjectActive(cameraFPS, false);
        // Only the Camera component is switched off, not its object, so the other components found
        // on that object stay active.
        if (CameraAudio* ca = cameraAudio.Get()) EnableOwn<Camera>(ca->gameObject(), false);
        EnableOwn<CharacterMotor>(self, false);
        EnableOwn<CharacterController>(self, false);
        EnableOwn<AudioSource>(self, false);
        if (Constants::HUNTER.Of(e) && !character->isCharacter) {
            // emplace starts a new list, so a second set-up does not add the clips twice.
            monstersDeathAudioClips.emplace();
            for (int i = 0; i < C::kDeathSoundCount; ++i) {
                // The index is appended to the path, so a count of 3 would try endings 0, 1 and 2.
                // Clips that do not load are skipped, and the list may be shorter than the count.
                const std::string path = fmt::format("{}{}{}", C::kDeathSoundsFolder, character->audioClipsPath, i);
                if (auto clip = e.resources().Load<AudioClip>(path)) monstersDeathAudioClips->push_back(clip);
            }
        }
        // A bot belongs to this machine in single player, when it has no view, or when its view is
        // owned here.
        isMine = single || !view || view->isMine();
        SetObjectActive(avatarFPS, false);
        SetObjectActive(avatar, true);
        if (character->isCharacter) {
            // The third entry is the one put in hand below; the first two come from fixed
            // look-ups.
            weapons = {GunDefinition::FindByNameInitial(10), GunDefinition::FindByNameInitial(1),
                       GunDefinition::ShooseAIWepon()};
            // The weapon change replaces the record in hand (a template's initial one when none).
            // A copy that its owner has told its gun keeps that one.
            if (!gunSelected) gunSelected = std::make_shared<GunClass>();
            if (isMine || !ownersGunKnown) ChangeWeapon(weapons[2]);
        }
        handed = avatar.Get();
    } else {
        // A player is not moved by the navigation agent, so it is off on both the owner's machine
        // and the others.
        EnableOwn<NavMeshAgent>(self, false);
        if (single || !view || view->isMine()) {
            EnableOwn<CharacterController>(self, true);
            EnableOwn<CharacterMotor>(self, true);
            isMine = true;
            // The local player holds a gun record from the start: the match's weapon choice
            // replaces it (and reaches the other machines from then on).
            if (!gunSelected) gunSelected = std::make_shared<GunClass>();
            if (!moreCharacters) avatarMeshes = MeshesOf(avatarFPS);
            SetObjectActive(avatar, false);
            SetObjectActive(avatarFPS, true);
            // Exactly one of the two cameras is on, provided both are assigned: TPS_CAMERA selects
            // cameraTPS, otherwise cameraFPS is used.
            const bool tps = Constants::TPS_CAMERA.Of(e);
            SetCameraObjectActive(cameraFPS, !tps);
            SetCameraObjectActive(cameraTPS, tps);
            handed = avatarFPS.Get();
        } else {
            // A player owned elsewhere shows its full avatar, and its cameras stay off so that
            // they do not draw over the local view. The motor and controller are off too, because
            // this machine does not drive it.
            isMine = false;
            SetObjectActive(avatarFPS, false);
            SetObjectActive(avatar, true);
            SetCameraObjectActive(cameraTPS, false);
            SetCameraObjectActive(cameraFPS, false);
            EnableOwn<CharacterMotor>(self, false);
            EnableOwn<CharacterController>(self, false);
            EnableOwn<BoxCollider>(self, true);
            if (!moreCharacters) avatarMeshes = MeshesOf(avatar);
            handed = avatar.Get();
        }
    }

    // Comes after the role branches because they choose the model. The casts fix the argument
    // types to Object and Component, whatever the concrete classes are.
    if (IAnimConnector* controller = AnimCtrl())
        controller->CallStrict(N::kSetAnimsOnAvatar,
                               {static_cast<const Object*>(handed), static_cast<const Component*>(this)});
    // A copy of a character another machine owns asks for the owner's gun (what it drew is only a
    // stand-in until the answer comes), unless the owner has told it already.
    if (!single && view && Network::Of(e).isConnected() && (!gunSelected || (!isMine && !ownersGunKnown)))
        view->RPC(NetNames::kAskForMyWeapon, net::SendMode::Host, {view->viewID()});
    // Last, because the health component is handed this hub and should find its role, ownership
    // and controller already settled.
    if (HealthAndDamage* health = hDamage.Get()) health->StartFromCharConnector(this);
}

// --- hidden, late-join and stopped characters ----------------------------------------------

void CharConnector::HideMonster() {
    // The root object itself stays active; only its parts and the avatar are turned off, so the
    // hub remains there to handle a later arrival.
    GameObject& self = gameObject();
    EnableOwn<NavMeshAgent>(self, false);
    EnableByName(self, kMovementUpdate, false);
    EnableOwn<BoxCollider>(self, false);
    EnableByName(self, kRadarMarker, false);
    self.SetTag(std::string(C::kRespawnTag));
    SetObjectActive(avatar, false);
    GameManager* manager = SceneManager();
    // Only a character that never got a definition waits for arrivals. One that was set up before
    // is hidden without subscribing.
    if (!character && manager) {
        manager->enemyArrived.Remove(this, &CharConnector::EnemyJoined);
        manager->enemyArrived.Add(this, &CharConnector::EnemyJoined);
    }
}

// The arriving object serves only for the log line. Any arrival is taken as a sign that the roster
// may have grown, and this character then looks for its own record.
void CharConnector::EnemyJoined(Transform* enemy) {
    FindNamePlateIndicatorReferences();
    Log::Error(std::string(C::kLogEnemyJoinedArrival) + (enemy ? enemy->gameObject().name() : std::string()), kTag);
    HubRoster* roster = FindHubRoster(engine());
    const PlayerDataClass* record = roster ? roster->FindCharacter(ViewIdText()) : nullptr;
    if (!record) return;  // still listed nowhere: wait for the next arrival
    const PlayerDataClass copy = *record;
    // Removed only once a record is found, and before the destroyed case, because HideMonster may
    // subscribe again and that subscription must survive.
    if (GameManager* manager = SceneManager()) manager->enemyArrived.Remove(this, &CharConnector::EnemyJoined);
    TakeRecordName(copy);
    gManager = engine().scene().FindObjectOfType<GameManager>();
    CharacterPtr definition = DefinitionOf(copy);
    if (copy.isDestroyed) {
        HideMonster();
        return;
    }
    Revive(definition, true);
}

// Undoes HideMonster and then runs the set-up from the start. The avatar and audio source switched
// on here are provisional: Initialize turns the avatar off for the local player and the audio
// source off for a bot.
void CharConnector::Revive(CharacterPtr definition, bool isThisAI) {
    Log::Error(std::string(C::kLogEnemyJoined) + name(), kTag);
    // Without a definition the flag stays false, so a later set-up attempt is still allowed.
    initialized = false;
    GameObject& self = gameObject();
    EnableByName(self, kRadarMarker, true);
    EnableOwn<AudioSource>(self, true);
    self.SetTag(std::string(C::kPlayerTag));
    SetObjectActive(avatar, true);
    if (definition) AwakeFromAbove(gManager.Get(), std::move(definition), isThisAI);
}

void CharConnector::SetDataOnServerResponce(const PlayerDataClass* pData) {
    if (!pData) return;
    const PlayerDataClass copy = *pData;
    gameObject().SetName(copy.playerName);
    gManager = engine().scene().FindObjectOfType<GameManager>();
    // Otherwise the next arrival would run EnemyJoined, which sets the character up as AI whatever
    // role the record gives.
    if (GameManager* manager = gManager.Get()) manager->enemyArrived.Remove(this, &CharConnector::EnemyJoined);
    CharacterPtr definition = DefinitionOf(copy);
    if (copy.isDestroyed) {
        HideMonster();
        return;
    }
    // Set up already in the role the record gives: once is enough (a second run would draw a
    // bot's weapons again and ask the host for them again).
    if (initialized && character && character == definition && isAI == copy.isAI) return;
    Revive(definition, copy.isAI);
}

// May reach a character that was never set up, so the definition and controller are fetched first;
// the stop operation at the end of StopMonsterCharacter needs a controller to go to.
void CharConnector::StopMonstersFromServer(const PlayerDataClass* pData) {
    if (!pData) return;
    const PlayerDataClass copy = *pData;
    gManager = engine().scene().FindObjectOfType<GameManager>();
    character = DefinitionOf(copy);
    SetAnimationVar();
    StopMonsterCharacter();
}

// Switches off much the same parts as HideMonster but leaves the avatar visible, and also tells
// the manager and the controller.
void CharConnector::StopMonsterCharacter() {
    GameObject& self = gameObject();
    if (isAI) EnableOwn<NavMeshAgent>(self, false);
    EnableByName(self, kMovementUpdate, false);
    EnableOwn<BoxCollider>(self, false);
    EnableByName(self, kRadarMarker, false);
    self.SetTag(std::string(C::kRespawnTag));
    if (GameManager* manager = SceneManager()) {
        // Called by name, with the departure reported before the refresh is requested.
        manager->Call("PlayerLeaved", {static_cast<const Object*>(&self)});
        manager->Call("RefreshPlayers");
    }
    Forward(N::kStopMonster);
}

// --- forwarding ----------------------------------------------------------------------------

void CharConnector::Forward(std::string_view operation, const Args& args) {
    // Without a controller the operation is dropped, so the forwarding methods below can be called
    // before the set-up has finished.
    if (IAnimConnector* controller = AnimCtrl()) controller->CallStrict(operation, args);
}

void CharConnector::Shoot() {
    Forward(N::kShoot);
}

void CharConnector::ElementalShoot() {
    // Two operations for one shot, the particle one first.
    Forward(N::kParticleShoot);
    Forward(N::kShoot);
}

void CharConnector::ReloadWeapon() {
    Forward(N::kReloadWeapon);
}

void CharConnector::ExecuteDeffend(std::string attackerViewId) {
    Forward(N::kDeffend, {std::move(attackerViewId)});
}

void CharConnector::Move(float hTmp, float vTmp) {
    if (character && character->isAnimator) Forward(N::kMove, {hTmp, vTmp});
}

void CharConnector::MakeDamageWithDamage() {
    Forward(N::kMakeDamageWithDamage);
}

void CharConnector::CameraOnOff(bool camBool) {
    Forward(N::kCameraFPSOnOff, {camBool});
}

void CharConnector::HitByMelee() {
    if (!character) return;
    const bool humanoid = character->isCharacter;
    // A human player and a computer-run creature attack at this moment. A computer-run human and a
    // creature played by a person do not, so the call ends here for them.
    if ((humanoid && !isAI) || (!humanoid && isAI)) Forward(N::kAttack);
}

void CharConnector::EndShoot() {
    Forward(N::kEndShoot);
}

void CharConnector::SetShooter() {
    Forward(N::kSetShooter);
}

void CharConnector::ChangeWeaponWhenHit(std::string attackerNetViewID) {
    Forward(N::kChangeWeaponWhenHit, {std::move(attackerNetViewID)});
}

void CharConnector::MovePlayerToStartingPos() {
    Forward(N::kMovePlayerToStartingPos);
}

void CharConnector::SomeoneDied(std::string netviewId, std::string destroyedPlayer, std::string attacker,
                                std::string attackerViewID) {
    // The controller receives three of the values; the attacker's view id goes only to the kill
    // notice, which is issued even when there is no controller.
    Forward(N::kSomeoneDied, {netviewId, destroyedPlayer, attacker});
    KillNotice(netviewId, destroyedPlayer, attacker, attackerViewID);
}

void CharConnector::BombShoot() {
    Forward(N::kBombShoot);
}

void CharConnector::ParticleShoot() {
    Forward(N::kParticleShoot);
}

void CharConnector::NowCallChangeWeapon() {
    if (character && character->isAnimator) Forward(N::kResetAnim);
}

// --- avatar, skin, motor -------------------------------------------------------------------

bool CharConnector::Jump() const {
    const CharacterMotor* motor = playerMotor.Get();
    return motor && motor->inputJump;
}

void CharConnector::SetJump(bool jump) {
    // Without a motor the request is lost, and Jump keeps answering false.
    if (CharacterMotor* motor = playerMotor.Get()) motor->inputJump = jump;
}

void CharConnector::SetMySkin(const std::shared_ptr<Material>& mat) {
    for (const Ref<SkinnedMeshRenderer>& mesh : avatarMeshes)
        if (SkinnedMeshRenderer* r = mesh.Get()) r->SetMaterial(mat);
}

// Fills only what is still empty, so skins given to the hub take precedence over the manager's.
// Anything the manager lacked as well is tried again at the next call.
const CharConnector::SkinMaterials& CharConnector::Skins() {
    // What the hub was not given comes from the match's skins.
    if (GameManager* manager = SceneManager()) {
        if (skinMaterials.skinMaterial.empty()) skinMaterials.skinMaterial = manager->skinMaterial;
        if (!skinMaterials.hitedSkin) skinMaterials.hitedSkin = manager->hitedSkin;
        if (!skinMaterials.visionSkin) skinMaterials.visionSkin = manager->visionSkin;
    }
    return skinMaterials;
}

void CharConnector::SetSkinOfSpecificAvatar(int IDOfSkin) {
    if (Constants::MORE_CHARACTERS.Of(engine())) return;
    const SkinMaterials& skins = Skins();
    // -1 selects the hit skin. Other values index the list: with four skins 0 to 3 are valid,
    // while 4 or -2 is logged and changes nothing.
    if (IDOfSkin == -1) {
        // Without a hit skin the avatar keeps its own rather than losing every material.
        if (skins.hitedSkin) SetMySkin(skins.hitedSkin);
    } else if (IDOfSkin >= 0 && static_cast<std::size_t>(IDOfSkin) < skins.skinMaterial.size()) {
        SetMySkin(skins.skinMaterial[static_cast<std::size_t>(IDOfSkin)]);
    } else {
        Log::Error(fmt::format("'{}' has no skin {}", name(), IDOfSkin), kTag);
    }
}

void CharConnector::SetVisonSkin(bool isVision) {
    if (Constants::MORE_CHARACTERS.Of(engine())) return;
    if (isVision) {
        if (const SkinMaterials& skins = Skins(); skins.visionSkin) SetMySkin(skins.visionSkin);
        return;
    }
    // Leaving vision restores the skin number held by the health component, or skin 0 when there
    // is none.
    SetSkinOfSpecificAvatar(hDamage ? hDamage->avatarSkin : 0);
}

void CharConnector::EndOfGunReload() {
    if (GameManager* manager = SceneManager()) manager->Call("CanShootAfterReload");
}

void CharConnector::DieDinosaur() {
    // The avatar is hidden after a delay through DestroyDelay, which only deactivates the model;
    // the character object remains.
    Invoke(C::kDestroyDelay, C::kDieDinosaurDelay);
}

void CharConnector::DestroyDelay() {
    SetObjectActive(avatar, false);
}

void CharConnector::HideAvatar() {
    for (const Ref<SkinnedMeshRenderer>& mesh : avatarMeshes)
        if (SkinnedMeshRenderer* r = mesh.Get()) r->SetEnabled(false);
    // The weapon is switched separately because only the meshes in avatarMeshes are handled by the
    // loop.
    SetObjectActive(weaponPos, false);
}

void CharConnector::UnhideAvatar() {
    // A character owned by this machine is not shown again here. In single player that applies to
    // every character that has been set up, bots included.
    if (isMine) return;
    for (const Ref<SkinnedMeshRenderer>& mesh : avatarMeshes)
        if (SkinnedMeshRenderer* r = mesh.Get()) r->SetEnabled(true);
    SetObjectActive(weaponPos, true);
}

}  // namespace grell
