// The local player's shot: the selected gun and the HUD it sets, the fire gate and the callbacks
// that re-open it, the ammunition of the gun in hand, the spread, the hitscan rays with the damage
// they deal, bullet holes and the sniper scope.
#include <fmt/format.h>

#include <cmath>

#include "character/touch_look.h"
#include "combat/char_connector.h"
#include "combat/weapon_list.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_canvas.h"
#include "match/match_names.h"
#include "match/victim_health.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/services/analytics.h"
#include "platform/services/camera.h"
#include "platform/services/device.h"
#include "platform/ui/ui_graphics.h"
#include "progression/achievements.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace Names = MatchNames;

// A method that is started by name has to be registered under the very name its caller uses: Shoot
// starts the spread routine through kChangeAccuracy, the same constant given here. Renaming one
// end alone breaks the call at run time, not at build time.
void GameManager::RegisterShooting(ClassBuilder<GameManager>& b) {
    b.Method("Shoot", &GameManager::Shoot);
    b.Method("StopShoot", &GameManager::StopShoot);
    b.Method("BtnAttackReleased", &GameManager::BtnAttackReleased);
    b.Method("AutomaticShootFromCharacter", &GameManager::AutomaticShootFromCharacter);
    b.Method("CallCanShootFromCharacter", &GameManager::CallCanShootFromCharacter);
    b.Method("NowCanShoot", &GameManager::NowCanShoot);
    b.Method("CallCanShootAfterReload", &GameManager::CallCanShootAfterReload);
    b.Method("CanShootAfterReload", &GameManager::CanShootAfterReload);
    b.Method("ReloadWeapon", &GameManager::ReloadWeapon);
    // Both overloads share one name. The casts choose between them, because the address of an
    // overloaded member is ambiguous without a target type.
    b.Method("ShowBullets", static_cast<void (GameManager::*)()>(&GameManager::ShowBullets));
    b.Method("ShowBullets", static_cast<void (GameManager::*)(const std::string&)>(&GameManager::ShowBullets));
    b.Method("Sniper", &GameManager::Sniper);
    b.Method("ShowOptics", &GameManager::ShowOptics);
    b.Method("IsSniperVisible", &GameManager::IsSniperVisible);
    b.Method("HideSniper", &GameManager::HideSniper);
    b.Method("SniperHide", &GameManager::SniperHide);
    b.Method("ToggleAim", &GameManager::ToggleAim);
    b.Method("ScaleCrossUp", &GameManager::ScaleCrossUp);
    b.Method("ScaleCrossDown", &GameManager::ScaleCrossDown);
    b.Method("JumpUp", &GameManager::JumpUp);
    b.Method("JumpDown", &GameManager::JumpDown);
    b.Method("BombFlashbang", &GameManager::BombFlashbang);
    b.Method("ZoomInCameraBlack", &GameManager::ZoomInCameraBlack);
    b.Method(std::string(Names::kChangeAccuracy), &GameManager::ChangeAccuracy);
    b.Method("RefreshNamePlatesAndRank", &GameManager::RefreshNamePlatesAndRank);
}

namespace {

// Gives null both when the HUD has no such object and when the object lacks the component, so
// callers need one test for the two cases.
template <class T>
T* ComponentOf(const GameManager& gm, std::string_view field) {
    GameObject* object = gm.HudObject(field);
    return object ? object->GetComponent<T>() : nullptr;
}

void SetShown(const GameManager& gm, std::string_view field, bool shown) {
    if (GameObject* object = gm.HudObject(field)) object->SetActive(shown);
}

// Reads the object's own flag, not that of its parents: a scope left open under a hidden HUD still
// counts as shown.
bool IsShown(const GameManager& gm, std::string_view field) {
    GameObject* object = gm.HudObject(field);
    return object && object->activeSelf();
}

// One label carries the round count, the reloading text and the out-of-ammo text, so the last
// writer wins. ReloadWeapon cancels a queued ShowBullets for that reason.
void SetLabel(const GameManager& gm, const std::string& text) {
    if (auto* label = ComponentOf<UiText>(gm, "lblItemName")) label->text = text;
}

Camera* CameraOf(GameObject* object) {
    return object ? object->GetComponent<Camera>() : nullptr;
}

}  // namespace

// A mark that hides itself 3 s after it is shown.
Json MakeBulletHoleTemplate() {
    return Json{{"name", "BulletHole"}, {"components", Json::array({Json{{"class", "BulletHole"}}})}};
}

// --- the selected gun ---------------------------------------------------------------------------

void GameManager::SetGunSelected(GunPtr gun) {
    // A null gun is accepted: no usage event is sent, and ChangeWeapon then only closes the scope,
    // forgets the reload and opens the gate.
    gunSelected = std::move(gun);
    if (gunSelected) Analytics::Of(engine()).Design(std::string(Names::kWeaponUsedEvent) + gunSelected->Name);
    ChangeWeapon();
}

void GameManager::ChangeWeapon() {
    // Has to run before the cross-hair is set below. Closing the scope turns "cross" on, which
    // would undo the hiding of it for a thrown weapon.
    IsSniperVisible();
    // Another gun in hand: a reload of the one before is no longer waited for.
    isReloading = false;
    Constants::CAN_SHOOT.Of(engine()) = true;
    if (!gunSelected) return;
    const int type = gunSelected->Type;
    // This gun is told apart by its static name as well as its type. It gets no reload button, and
    // CanShootAfterReload refills it one round at a time.
    const bool oneRound = type == GunType::kSniper && gunSelected->NameStatic == Names::kOneRoundSniper;
    SetShown(*this, "cross", type != GunType::kThrown);
    SetShown(*this, "btnSniper", type == GunType::kSniper);
    SetShown(*this, "btnReload",
             !(oneRound || type == GunType::kUnused5 || type == GunType::kThrown || type == GunType::kMelee));
    if (character) character->ChangeWeapon(gunSelected);
}

// --- the shot -----------------------------------------------------------------------------------

void GameManager::Shoot() {
    // The order of the tests matters: gate, empty clip, thrown kinds, elemental sword, and only
    // then the shared path of spread, ammunition, animation and rays. Each earlier kind returns
    // before it can touch the spread or cast a ray.
    Engine& e = engine();
    if (!gunSelected || !Constants::CAN_SHOOT.Of(e)) return;
    GunClass& gun = *gunSelected;
    // At 0/30 the gate shuts and a reload starts, so this call fires nothing. At 0/0 the player
    // hears the empty weapon, sees the label and is moved on to a slot that has ammunition.
    if (gun.BulletsNow <= 0) {
        if (gun.BulletsMax >= 1) {
            Constants::CAN_SHOOT.Of(e) = false;
            ReloadWeapon();
            return;
        }
        if (character) character->ShootEmptyWeaponSound();
        ShowBullets();  // "Out of ammo!" and the full-ammunition flash
        if (ActiveGuns* guns = GetActiveGuns()) guns->GiveMeNextSlotGunWithAmmo();
        return;
    }
    const int type = gun.Type;
    // These kinds are handed to the character whole: no round is taken off here and the gate stays
    // as it is.
    if (type == GunType::kThrown || type == GunType::kThrownExplosive || type == GunType::kEgg) {
        if (!iAmDead && character) character->Call("Shoot");
        return;
    }
    if (type == GunType::kElementalSword) {
        if (iAmDead) return;
        if (character) character->Call("ElementalShoot");
        gun.BulletsNow = std::max(0, gun.BulletsNow - 1);
        ShowBullets();
        return;
    }
    // accuracyOn marks a running spread routine, so the later shots of a burst do not start a
    // second one that would widen the spread twice as fast.
    if (!accuracyOn) {
        accuracyOn = true;
        accDirection = false;
        StartRoutine(Names::kChangeAccuracy);
    }
    // Melee and force lightning spend no rounds and leave the gate open here.
    if (type != GunType::kMelee && type != GunType::kForceLightning) {
        gun.BulletsNow = std::max(0, gun.BulletsNow - 1);
        ShowBullets();
        // Must follow ShowBullets, which opens the gate while no reload runs; in the other order
        // the gate would be open right after the shot. NowCanShoot or AutomaticShootFromCharacter
        // opens it again.
        Constants::CAN_SHOOT.Of(e) = false;
    }
    // A sniper shot drops the spread to zero before its ray is cast, so the ray goes through the
    // exact aim point. With accuracyOn cleared, the routine ends at its next pass.
    if (type == GunType::kSniper) {
        accuracyIncrementor = 0;
        accuracyOn = false;
        accDirection = true;
    }
    if (iAmDead) return;
    if (character) character->Call("Shoot");
    if (!GunType::CastsHitscanRays(type)) return;
    if (type == GunType::kShotgun) {
        for (int i = 0; i < Names::kPellets; ++i) ShootPellet();
        // Takes back the step that GetSpotByAccuracyShotgun adds for each pellet. The pellets of
        // one blast fan out wider and wider, but as long as the cap was not reached the next blast
        // starts from the same spread as this one.
        accuracyIncrementor -= Names::kPellets * Names::kPelletSpread;
    } else {
        ShootRay();
    }
}

namespace {

// A trigger that is a character's body: the box every character's hub turns into a trigger (a
// bot's and a remote player's only body collider), on an object tagged "Player" that takes hits.
bool IsBodyTrigger(const Collider& collider) {
    const GameObject& object = collider.gameObject();
    return object.CompareTag(Names::kPlayerTag) && VictimHealth::Of(object) != nullptr;
}

// The shot's first hit along the ray: solid colliders as they come, and of the triggers only the
// bodies of other characters (the shooter's own body, pick-ups, zones and other volumes let the
// shot through).
bool CastShot(Physics& physics, const Ray& ray, float range, GameObject* me, RaycastHit& out) {
    // Roots are compared, so a trigger on any child of the shooter is passed over too. A solid
    // collider of the shooter is not filtered here; HitByShot turns that hit away.
    const Transform* mine = me ? &me->transform().root() : nullptr;
    // The first accepted hit ends the search, so this relies on RaycastAll listing the hits from
    // near to far. Triggers are asked for because character bodies are triggers.
    for (const RaycastHit& h : physics.RaycastAll(ray, range, kDefaultRaycastLayers, QueryTriggers::Collide)) {
        Collider* collider = h.collider.Get();
        if (!collider) continue;
        if (collider->isTrigger) {
            if (!IsBodyTrigger(*collider)) continue;
            if (mine && &collider->transform().root() == mine) continue;
        }
        out = h;
        return true;
    }
    return false;
}

}  // namespace

void GameManager::ShootRay() {
    // Settles the camera and the aim point together, since they must match: VR keeps the main
    // camera and aims in a quarter-width view, other play aims at the screen centre and may switch
    // to the third-person camera.
    GameObject* cameraObject = Helpers::GetMainCameraGO();
    Camera* camera = CameraOf(cameraObject);
    Vector2 point;
    auto content = Helpers::DataCont();
    if (content && content->isVR) {
        point = GetSpotByAccuracyVR();
    } else {
        if (Constants::TPS_CAMERA.Of(engine()) && cameraObject) {
            // The third-person camera is a child of the main one, found by name. If the child or
            // its Camera is missing, the shot goes out from the main camera.
            Transform* tps = cameraObject->transform().Find(Names::kTpsCamera);
            if (Camera* third = tps ? CameraOf(&tps->gameObject()) : nullptr) camera = third;
        }
        point = GetSpotByAccuracy();
    }
    if (!camera) return;
    RaycastHit hit;
    if (!CastShot(Physics::Of(engine()), camera->RayThroughScreenPoint({point.x, point.y, 0}), Names::kShotRange,
                  LocalPlayer(), hit))
        return;
    HitByShot(hit, false);
}

void GameManager::ShootPellet() {
    // The point is drawn before the camera is tested, so a pellet without a camera still adds its
    // step to the spread and the sum that Shoot takes off afterwards stays balanced.
    const Vector2 point = GetSpotByAccuracyShotgun();
    Camera* camera = CameraOf(Helpers::GetMainCameraGO());
    if (!camera) return;
    RaycastHit hit;
    if (!CastShot(Physics::Of(engine()), camera->RayThroughScreenPoint({point.x, point.y, 0}), Names::kPelletRange,
                  LocalPlayer(), hit))
        return;
    HitByShot(hit, true);
}

bool GameManager::IsLocalCharacter(const CharConnector* hub) const {
    if (!hub) return false;
    // While the character hub is known, identity is decided by the hub alone; the game object is
    // compared only before it is set.
    if (character) return hub == character.Get();
    GameObject* me = LocalPlayer();
    return me && &hub->gameObject() == me;
}

GameObject* GameManager::LocalPlayer() const {
    // The manager's own reference comes first and the shared one in Helpers is the fallback.
    // SetupSurvivalGame fills both with the same avatar.
    if (shooter) return shooter.Get();
    return Helpers::GetShooter();
}

void GameManager::HitByShot(const RaycastHit& hit, bool pellet) {
    // The tag of the object hit picks the outcome: body, head, monster, barrel, or a mark on the
    // surface for the rest. Without an object or a gun nothing happens.
    GameObject* hitObject = hit.gameObject();
    if (!hitObject || !gunSelected) return;
    GameObject* me = LocalPlayer();
    const int damage = gunSelected->Damage;
    const std::string& tag = hitObject->tag();
    if (tag == Names::kPlayerTag) {
        // Pellets keep the same test: a pellet never hurts the one who fired it.
        if (hitObject == me) return;
        DamageVictim(*hitObject, hit, damage, me);
    } else if (tag == Names::kHeadColliderTag) {
        // The head collider is a child of the body, so the victim, and the test against shooting
        // oneself, both go by its parent.
        Transform* parent = hitObject->transform().parent();
        if (!parent || &parent->gameObject() == me) return;
        // The head multiplier in single precision, truncated: 75 gives 97.
        const int headDamage = static_cast<int>(static_cast<float>(damage) * Constants::HEAD_SHOT_INCREMENT);
        const bool dealt = DamageVictim(parent->gameObject(), hit, headDamage, me);
        if (dealt || pellet)
            gameObject().SendMessage(Names::kChickNotification,
                                     Args{std::string(Names::kHeadShotNotice) + parent->gameObject().name()},
                                     SendOptions::DontRequireReceiver);
    } else if (tag == Names::kMonsterTag) {
        // Health is read on both sides of the message, which works because the message is handled
        // before SendMessage returns. From the two values CountLongRangeKill can tell whether this
        // very hit killed.
        const std::optional<int> before = MonsterHealth(*hitObject);
        hitObject->SendMessage(Names::kGetDamaged, Args{damage}, SendOptions::DontRequireReceiver);
        const std::optional<int> after = MonsterHealth(*hitObject);
        if (me && before && after) CountLongRangeKill(*hitObject, *me, *before, *after);
    } else if (tag == Names::kBarrelTag && !pellet) {
        Log::Info(Names::kBarrelLog);
        if (Transform* parent = hitObject->transform().parent())
            parent->gameObject().SendMessage(Names::kCheckForBarrel, Args{hitObject}, SendOptions::DontRequireReceiver);
    } else {
        MakeBulletHole(hit);
    }
}

bool GameManager::DamageVictim(GameObject& victim, const RaycastHit& hit, int damage, GameObject* me) {
    // Returns true only when the hit was passed to the victim's health. A victim without health,
    // one outside the opposing team in a team match, and the character under the player's guard
    // all give false and lose nothing.
    Component* health = VictimHealth::Of(victim);
    if (!health) return false;
    Engine& e = engine();
    const bool single = Constants::IS_SINGLE_PLAYER.Of(e);
    // Single player always takes the single-player rule, whatever the deathmatch flag was left at.
    if (!single && !Constants::DEATHMACH.Of(e)) {
        const int victimTeam = VictimHealth::Team(*health);
        const int myTeam = Constants::TEAM_PLAYER.Of(e);
        // Only teams 1 and 2 facing each other may hurt one another. Victim 2 against player 1
        // passes; 1 against 1 is refused, and so is any other team number.
        if (!((victimTeam == 2 && myTeam == 1) || (victimTeam == 1 && myTeam == 2))) return false;
    }
    if (character && character->MyGuardCharConnector) {
        if (victim.GetComponent<CharConnector>() == character->MyGuardCharConnector.Get()) return false;
    }
    // Taken before the health call below, because afterwards the old value is gone and a kill
    // could not be told from a hit on a dead body.
    const int before = VictimHealth::Health(*health);
    gameObject().SendMessage(Names::kShowHitCrossLocally, Args{hit.transform(), gunSelected->Damage},
                             SendOptions::DontRequireReceiver);
    // The name is set ahead of the damage call, so it is already in place if this hit is the one
    // that kills.
    VictimHealth::SetAttacker(*health, me ? me->name() : std::string());
    if (single) {
        health->Call(VictimHealth::kJustHitedSinglePlayer, {damage, 1});
    } else {
        // The hit side comes from the two transforms and is 0 when there is no shooter. This path
        // also sends the shooter's network view id, which single player does without.
        const int side = me ? GetHited(me->transform(), victim.transform()) : 0;
        health->Call(VictimHealth::kJustHited, {damage, side, Helpers::NetViewID()});
    }
    if (me) CountLongRangeKill(victim, *me, before, VictimHealth::Health(*health));
    return true;
}

std::optional<int> GameManager::MonsterHealth(GameObject& monster) const {
    // The health component is recognised by having the damage method, not by its class, so
    // different monster classes work. The first match decides; an empty result makes the caller
    // skip the long-range count.
    for (const auto& c : monster.components())
        if (c->GetClass().HasMethod(Names::kGetDamaged)) return VictimHealth::IntField(*c, "health");
    return std::nullopt;
}

void GameManager::CountLongRangeKill(GameObject& victim, GameObject& me, int before, int after) {
    // Only the change from alive to dead counts: shooting a body that is dead already does not.
    if (before <= 0 || after > 0) return;
    // A kill at exactly kLongRangeKill does not count, only one beyond it. Health going from 30 to
    // 0 has passed the test above; 30 to 5 and 0 to 0 have not.
    if (Vec3::Distance(victim.transform().position(), me.transform().position()) <= Names::kLongRangeKill) return;
    Achivements::Of(engine()).UpdateAchievementProgress(AchievementType::Others, Names::kLongRangeKillId, 1);
}

void GameManager::MakeBulletHole(const RaycastHit& hit) {
    // Takes the first hidden mark in the pool. When all are showing, this shot leaves no mark,
    // since none is created here; a mark is free again once it has hidden itself.
    for (const auto& ref : bulletHolePool) {
        GameObject* hole = ref.Get();
        if (!hole || hole->activeSelf()) continue;
        hole->SetActive(true);
        // Lifted a little off the surface, since two faces in the same plane flicker against each
        // other.
        hole->transform().SetPosition(hit.point + hit.normal * Names::kBulletHoleLift);
        // The hole's back axis (its negative forward) along the surface normal.
        hole->transform().SetRotation(Quat::LookRotation(-hit.normal));
        return;
    }
}

// --- held fire and the fire gate ----------------------------------------------------------------

void GameManager::StopShoot() {
    if (!gunSelected) return;
    if (gunSelected->Type == GunType::kMachineGun && character) character->StopWeaponAudioFromGM();
    // The spread is not reset on release: the running routine turns round and narrows it step by
    // step.
    accDirection = true;
    // Cancels the next automatic shot. With an empty clip the queued Shoot is left to run, and it
    // then starts the reload or reports that there is no ammunition.
    if (gunSelected->BulletsNow >= 1) CancelInvoke(Names::kShoot);
    // Letting go during a reload leaves the gate to the reload's end.
    if (!isReloading) Constants::CAN_SHOOT.Of(engine()) = true;
    shootEnabled.Raise(false);
}

void GameManager::BtnAttackReleased(bool val) {
    shootEnabled.Raise(val);
}

void GameManager::AutomaticShootFromCharacter() {
    // Shoot tests the gate, so it must be open before the queued call arrives. The gun's Pause
    // sets the time between shots, and StopShoot can still cancel the queued one.
    Constants::CAN_SHOOT.Of(engine()) = true;
    Invoke(Names::kShoot, gunSelected ? gunSelected->Pause : 0.0f);
}

void GameManager::CallCanShootFromCharacter() {
    // The counterpart for a single shot: after the Pause only the gate opens, and the player has
    // to fire again.
    Invoke(Names::kNowCanShoot, gunSelected ? gunSelected->Pause : 0.0f);
}

void GameManager::NowCanShoot() {
    Constants::CAN_SHOOT.Of(engine()) = true;
}

void GameManager::CallCanShootAfterReload() {
    Invoke(Names::kCanShootAfterReload, Names::kSniperReloadDelay);
}

// --- ammunition ---------------------------------------------------------------------------------

void GameManager::ReloadWeapon() {
    // Moves no rounds: it only shuts the gate, sets the flag and starts the animation. The rounds
    // change hands in CanShootAfterReload. The flag keeps ShowBullets and StopShoot from opening
    // the gate meanwhile.
    Constants::CAN_SHOOT.Of(engine()) = false;
    isReloading = true;
    // Closes the scope but leaves sniperClicked set, which lets ShowOptics bring the scope back
    // after the one-round sniper's reload.
    IsSniperVisible();
    SetLabel(*this, std::string(Names::kReloading));
    if (character) {
        character->Call("ReloadWeapon");
        character->RefreshWeaponSound();
    }
    // A ShowBullets still queued from an earlier reload would wipe the reloading text too soon, so
    // it is dropped before the new one is queued.
    CancelInvoke(Names::kShowBullets);
    Invoke(Names::kShowBullets, Names::kReloadLabelDelay);
}

void GameManager::CanShootAfterReload() {
    Constants::CAN_SHOOT.Of(engine()) = true;
    // Cleared before ShowBullets runs below, which opens the gate only when no reload is under
    // way.
    isReloading = false;
    if (!gunSelected) return;
    GunClass& gun = *gunSelected;
    if (gun.Type == GunType::kSniper && gun.NameStatic == Names::kOneRoundSniper) {
        // Loads a single round from the reserve: 0/5 becomes 1/4, 0/1 becomes 1/0 and 0/0 stays. A
        // round already loaded is kept and nothing is taken.
        if (gun.BulletsNow < 1) {
            if (gun.BulletsMax >= 2) {
                gun.BulletsNow = 1;
                gun.BulletsMax -= 1;
            } else {
                gun.BulletsNow = std::max(0, gun.BulletsMax);
                gun.BulletsMax = 0;
            }
        }
        ShowOptics();
        ShowBullets();
        return;
    }
    if (gun.BulletsMax >= 1) {
        // Rounds left in the clip are kept, so nothing is lost by reloading early. With a clip of
        // 30, 10/50 makes 60 and gives 30/30, while 10/5 makes 15 and gives 15/0.
        const int total = gun.BulletsNow + gun.BulletsMax;
        if (total < gun.BulletsInClip) {
            gun.BulletsNow = total;
            gun.BulletsMax = 0;
        } else {
            gun.BulletsNow = gun.BulletsInClip;
            gun.BulletsMax = total - gun.BulletsInClip;
        }
    }
    ShowBullets();
}

void GameManager::ShowBullets() {
    if (!gunSelected) return;
    GunClass& gun = *gunSelected;
    GameObject* button = HudObject("btnFullAmmo");
    OrvTween* flash = button ? button->GetComponent<OrvTween>() : nullptr;
    // More than a label update: with rounds in the clip or in reserve it also stops the flash and
    // opens the fire gate. Callers that want the gate shut must shut it afterwards.
    if (gun.BulletsNow > 0 || gun.BulletsMax > 0) {
        SetLabel(*this, fmt::format("{}/{}", gun.BulletsNow, gun.BulletsMax));
        if (flash) flash->Stop();
        if (character) character->RefreshWeaponSound();
        // While a reload runs the gate stays shut: the reload's end opens it (a tap meanwhile
        // would start the reload over, and the arms' walk clip would cut the reload clip short).
        if (!isReloading) Constants::CAN_SHOOT.Of(engine()) = true;
        return;
    }
    SetLabel(*this, std::string(Names::kOutOfAmmo));
    if (!flash) return;
    // Each out-of-ammo call adds a handler below, so the old ones are cleared first or they would
    // pile up.
    flash->ClearAllEventSubscribers();
    Ref<UiImage> image = button->GetComponent<UiImage>();
    // Puts the button back to plain white when the flash ends. The handler holds a Ref, not a raw
    // pointer, because the image may be destroyed before the tween finishes.
    flash->onTweenFinished.Add(*this, [image] {
        if (image) image->color = Color{1, 1, 1, 1};
    });
    if (button->activeInHierarchy()) flash->Play();
}

void GameManager::ShowBullets(const std::string& gunNameStatic) {
    // For callers that report on a particular gun: the label changes only if that gun is in hand.
    // Gate, flash and sound are left alone.
    if (!gunSelected || gunSelected->NameStatic != gunNameStatic) return;
    SetLabel(*this, fmt::format("{}/{}", gunSelected->BulletsNow, gunSelected->BulletsMax));
}

ActiveGuns* GameManager::GetActiveGuns() {
    // The panel's first grandchild is tried first and a search of the whole scene is the fallback.
    // The result is cached, so the search is repeated only while the reference is empty.
    if (aGuns) return aGuns.Get();
    GameObject* panel = HudObject("spnlWeapons");
    Transform* list = panel && panel->transform().childCount() > 0 ? panel->transform().GetChild(0) : nullptr;
    Transform* first = list && list->childCount() > 0 ? list->GetChild(0) : nullptr;
    aGuns = first ? first->gameObject().GetComponent<ActiveGuns>() : nullptr;
    if (!aGuns) aGuns = engine().scene().FindObjectOfType<ActiveGuns>();
    return aGuns.Get();
}

// --- aim points and the spread ------------------------------------------------------------------

float GameManager::DrawSpread(float min, float max) {
    // When randomSpread is set it replaces the random source, which makes the aim points
    // repeatable.
    return randomSpread ? randomSpread(min, max) : Random::Range(min, max);
}

Vector2 GameManager::GetSpotByAccuracy() {
    const Display& display = Display::Of(engine());
    // The spread is a distance in pixels around the screen centre, with each axis drawn on its
    // own. On a 1920 by 1080 display a spread of 10 gives x from 950 to 970 and y from 530 to 550.
    const float s = accuracyIncrementor;
    const float x = std::nearbyint(DrawSpread(-s, s));
    const float y = std::nearbyint(DrawSpread(-s, s));
    return {static_cast<float>(display.width() / 2) + x, static_cast<float>(display.height() / 2) + y};
}

Vector2 GameManager::GetSpotByAccuracyVR() {
    const Display& display = Display::Of(engine());
    const float s = accuracyIncrementor;
    const float x = std::nearbyint(DrawSpread(-s, s));
    const float y = std::nearbyint(DrawSpread(-s, s));
    // A quarter of the width is the middle of the left half, the view of one eye on a split
    // screen: 480 on a display 1920 wide.
    return {static_cast<float>(display.width() / 4) + x, static_cast<float>(display.height() / 2) + y};
}

Vector2 GameManager::GetSpotByAccuracyShotgun() {
    const Display& display = Display::Of(engine());
    // The spread grows before the draw, so even the first pellet is off by a step. The draw then
    // reaches three times as far: a spread of 10 allows 30 pixels each way, and the cap limits
    // that to three times kSpreadMax.
    accuracyIncrementor = std::min(accuracyIncrementor + Names::kPelletSpread, Names::kSpreadMax);
    const float s = 3 * accuracyIncrementor;
    const float x = std::nearbyint(DrawSpread(-s, s));
    const float y = std::nearbyint(DrawSpread(-s, s));
    return {static_cast<float>(display.width() / 2) + x, static_cast<float>(display.height() / 2) + y};
}

Routine GameManager::ChangeAccuracy() {
    for (;;) {
        // The only way out of the routine. The flag is looked at once per wait, so clearing it
        // takes effect at the next pass.
        if (!accuracyOn) co_return;
        if (accDirection) {
            accuracyIncrementor -= Names::kSpreadStep;
            if (accuracyIncrementor <= 0) accuracyOn = false;
        } else {
            accuracyIncrementor += Names::kSpreadStep;
            // With the trigger held the spread rests at the cap and the routine keeps running,
            // until StopShoot sets accDirection and the narrowing begins.
            if (accuracyIncrementor >= Names::kSpreadMax) accuracyIncrementor = Names::kSpreadMax;
        }
        co_await WaitSeconds{Names::kSpreadWait};
    }
}

Routine GameManager::ZoomInCameraBlack(Ref<Camera> zoomed) {
    for (;;) {
        // Narrows the view by one degree per wait while it is at least half a degree. The loop has
        // no exit of its own, and an emptied camera reference is simply passed over.
        if (zoomed && zoomed->fieldOfView >= 0.5f) zoomed->fieldOfView -= 1;
        co_await WaitSeconds{Names::kSpreadWait};
    }
}

// --- the sniper scope ---------------------------------------------------------------------------

void GameManager::OpenScope() {
    // Remembers that the player wants the scope. CloseScope leaves this flag alone, so a forced
    // closing can be undone by ShowOptics.
    sniperClicked = true;
    if (character && character->cameraFPS) character->cameraFPS->SetEnabled(false);
    SetShown(*this, "sniper", true);
    // The hidden cross-hair doubles as the sign that the scope is open: Sniper and SniperHide test
    // it. The two objects have to be switched together, here and in CloseScope.
    SetShown(*this, "cross", false);
    if (Camera* main = Helpers::GetMainCamera()) main->fieldOfView = Constants::FIELD_OF_SNIPER;
    // The options panel is hidden while the scope is used: its slider's component is called directly.
    if (CameraOptions* options = camOptions.Get()) options->SniperSensitivity(true);
}

void GameManager::CloseScope() {
    SetShown(*this, "sniper", false);
    SetShown(*this, "cross", true);
    if (character && character->cameraFPS) character->cameraFPS->SetEnabled(true);
    if (Camera* main = Helpers::GetMainCamera()) main->fieldOfView = Constants::FIELD_OF_VEW;
    if (CameraOptions* options = camOptions.Get()) options->SniperSensitivity(false);
}

void GameManager::Sniper() {
    // A missing cross-hair would read as hidden, that is as an open scope, so the toggle stops
    // here.
    if (!HudObject("cross")) return;
    if (IsShown(*this, "cross")) {
        OpenScope();
    } else {
        CloseScope();
        // The player closed the scope by choice, so a later reload must not reopen it.
        sniperClicked = false;
    }
}

void GameManager::ShowOptics() {
    if (sniperClicked && !IsShown(*this, "sniper")) OpenScope();
}

void GameManager::IsSniperVisible() {
    // Despite its name this closes an open scope and returns nothing; IsSniperVisibleForSparkle is
    // the one that only asks.
    if (IsShown(*this, "sniper")) CloseScope();
}

void GameManager::HideSniper() {
    IsSniperVisible();
}

void GameManager::SniperHide() {
    if (!HudObject("cross") || IsShown(*this, "cross")) return;
    // Unlike HideSniper, this also forgets that the scope was wanted, so ShowOptics will not bring
    // it back.
    sniperClicked = false;
    CloseScope();
}

bool GameManager::IsSniperVisibleForSparkle() const {
    return IsShown(*this, "sniper");
}

// --- aim, cross-hair --------------------------------------------------------------------------

void GameManager::JumpUp() {
    if (character) character->SetJump(true);
}

void GameManager::JumpDown() {
    if (character) character->SetJump(false);
}

void GameManager::ToggleAim() {
    Constants::IS_AIMING.Of(engine()) = !Constants::IS_AIMING.Of(engine());
}

namespace {
// The index follows the order of the tween components on the cross-hair object: 0 scales up and 1
// scales down, so reordering them swaps the two effects. Stopping first lets a tween that is still
// running be played anew.
void ReplayCrossTween(const GameManager& gm, std::size_t index) {
    GameObject* cross = gm.HudObject("cross");
    if (!cross) return;
    auto tweens = cross->GetComponents<OrvTween>();
    if (index >= tweens.size()) return;
    tweens[index]->Stop();
    tweens[index]->Play();
}
}  // namespace

void GameManager::ScaleCrossUp() {
    ReplayCrossTween(*this, 0);
}

void GameManager::ScaleCrossDown() {
    ReplayCrossTween(*this, 1);
}

}  // namespace grell
