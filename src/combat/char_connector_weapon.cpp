// The weapon in a character's hand: the model found or made under the hand point, its muzzle, the
// muzzle sparkle and the weapon sound; weapon changes and shot notices sent to the copies of the
// character on the other machines; the two ammunition additions.
#include <fmt/format.h>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/weapon_list.h"
#include "combat/weapon_pos.h"
#include "data/constants.h"
#include "data/gun_definition.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "net/message_set.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "toolkit/weapon_audio.h"

namespace grell {

namespace Names = CombatNames;

namespace {

// A model's name as made from its template: the copy suffix cut off.
std::string_view BaseName(std::string_view name) {
    // The suffix is cut in a loop, because a copy of a copy carries it twice:
    // "Sword(Clone)(Clone)" becomes "Sword". The result is a view into the name passed in and must
    // not outlive it.
    constexpr std::string_view kSuffix = "(Clone)";
    // Ties the text here to the length shared in CombatNames, so that a change to one alone does
    // not compile.
    static_assert(kSuffix.size() == Names::kCopySuffixLength);
    while (name.size() >= kSuffix.size() && name.ends_with(kSuffix)) name.remove_suffix(kSuffix.size());
    return name;
}

// Copies the world position and rotation first and then hangs the object under the point, so it
// moves along with it. If either is null nothing happens: without a muzzle the sparkle stays where
// it was.
void PlaceOn(GameObject* object, GameObject* point) {
    if (!object || !point) return;
    object->transform().SetPosition(point->transform().position());
    object->transform().SetRotation(point->transform().rotation());
    object->transform().SetParent(&point->transform());
}

GameObject* MuzzleOf(const WeaponPos& pos) {
    return pos.vrh ? &pos.vrh->gameObject() : nullptr;
}

}  // namespace

// The entries marked Remote are the ones that the RPC calls in this class address. They are
// registered under the same NetNames constants that the senders use, so sender and receiver must
// keep the same constant.
void CharConnector::RegisterWeapon(ClassBuilder<CharConnector>& b) {
    b.Field("sparcleEffect", &CharConnector::sparcleEffect);
    b.Method(std::string(NetNames::kChangeWeaponOnRoomLevel), &CharConnector::ChangeWeaponOnRoomLevel).Remote();
    b.Method(std::string(NetNames::kAskForMyWeapon), &CharConnector::AskForMyWeapon).Remote();
    b.Method(std::string(NetNames::kYourWeaponIs), &CharConnector::YourWeaponIs).Remote();
    b.Method(std::string(NetNames::kAskOwnerForMyWeapon), &CharConnector::AskOwnerForMyWeapon).Remote();
    b.Method(std::string(NetNames::kNetworkShoot), &CharConnector::NetworkShoot).Remote();
    b.Method("ChangeWeaponLocal", &CharConnector::ChangeWeaponLocal);
    b.Method("ChangeWeaponOthers", &CharConnector::ChangeWeaponOthers);
    b.Method("ShootOverNetwork", &CharConnector::ShootOverNetwork);
    b.Method("AnimShootOthers", &CharConnector::AnimShootOthers);
    // Invoke and CancelInvoke in the sparkle code use this same constant to find the method.
    b.Method(std::string(Names::kStopSparcleEffect), &CharConnector::StopSparcleEffect);
    b.Method("ShootAudio", &CharConnector::ShootAudio);
    b.Method("ReturnFromOptions", &CharConnector::ReturnFromOptions);
    b.Method("StopWeaponAudioFromGM", &CharConnector::StopWeaponAudioFromGM);
    b.Method("RefreshWeaponSound", &CharConnector::RefreshWeaponSound);
    b.Method("ShootEmptyWeaponSound", &CharConnector::ShootEmptyWeaponSound);
    b.Method("SwordSound", &CharConnector::SwordSound);
    b.Method("AddBullets", &CharConnector::AddBullets);
}

// --- the model in hand --------------------------------------------------------------------------

GameObject* CharConnector::CheckHand(const std::string& searchedWeapon) {
    // Bots are seen from outside and use the third-person point; the player on this machine uses
    // the first-person one. ChangeWeaponLocal makes the same choice, so a model it makes is found
    // here the next time.
    GameObject* hand = isAI ? weaponPos.Get() : weaponPosFPS.Get();
    if (!hand) return nullptr;
    GameObject* result = nullptr;
    // A copy of the list: showing or hiding a child does not change the order, but keep it safe.
    const std::vector<Transform*> children = hand->transform().children();
    for (Transform* child : children) {
        GameObject& model = child->gameObject();
        if (BaseName(model.name()) == searchedWeapon) {
            // A thrown weapon with nothing left is not switched on, so no grenade appears in an
            // empty hand. It is still returned as found, which keeps ChangeWeaponLocal from making
            // a second model.
            const bool emptyThrown =
                gunSelected && gunSelected->Type == GunType::kThrown && gunSelected->BulletsNow <= 0;
            if (!emptyThrown) model.SetActive(true);
            WeaponPos* pos = model.GetComponent<WeaponPos>();
            // animWeapon and animType follow the model found; when no child matches they keep
            // their old values.
            animWeapon = pos ? pos->animationObj.Get() : nullptr;
            if (gunSelected) animType = gunSelected->Type;
            result = &model;
        } else if (model.activeInHierarchy()) {
            // Everything else under the hand point is hidden in the same pass, so after a search
            // without a match no model is showing there.
            model.SetActive(false);
        }
    }
    return result;
}

// The counterpart for copies of characters that other machines own. It works on the third-person
// point whatever isAI says, and it shows a thrown weapon without looking at its ammunition.
GameObject* CharConnector::CheckHandOthers(const std::string& searchedWeapon) {
    if (!weaponPos) return nullptr;
    GameObject* result = nullptr;
    const std::vector<Transform*> children = weaponPos->transform().children();
    for (Transform* child : children) {
        GameObject& model = child->gameObject();
        if (BaseName(model.name()) == searchedWeapon) {
            model.SetActive(true);
            WeaponPos* pos = model.GetComponent<WeaponPos>();
            animWeapon = pos ? pos->animationObj.Get() : nullptr;
            if (gunSelected) animType = gunSelected->Type;
            result = &model;
        } else if (model.activeInHierarchy()) {
            model.SetActive(false);
        }
    }
    return result;
}

// Swaps one gun for another: without a gun already selected the call does nothing, so the first
// gun has to be set by other means. The model changes on this machine first, then the other
// machines are told.
void CharConnector::ChangeWeapon(GunPtr gundef) {
    if (!gunSelected || !gundef) return;
    gunSelected = std::move(gundef);
    ChangeWeaponLocal();
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) return;
    NetworkView* view = gameObject().GetComponent<NetworkView>();
    // Only the owner's change reaches the copies (the receivers drop anyone else's anyway).
    if (!view || !view->isMine()) return;
    const int me = Network::Of(engine()).player().index;
    networkPlayerID = me;
    // The index goes along because ChangeWeaponOnRoomLevel checks it, and the sender too, against
    // the owner of the character.
    view->RPC(NetNames::kChangeWeaponOnRoomLevel, net::SendMode::Others, {gunSelected->ID, gunSelected->GunLevel, me});
}

// Makes the model of gunSelected under the given hand point. gunSelected is used without a check,
// so callers must have made sure that it is set, as both do here.
GameObject* CharConnector::MakeModel(GameObject& handObject) {
    Transform& hand = handObject.transform();
    auto model = engine().resources().Load<Template>(gunSelected->PathToPrefab);
    if (!model) {
        Log::Error(fmt::format("No weapon model \"{}\" for {}", gunSelected->PathToPrefab, gunSelected->NameStatic),
                   "combat");
        return nullptr;
    }
    GameObject* made = engine().scene().Instantiate(*model, hand.position(), hand.rotation(), &hand);
    if (!made) return nullptr;
    // Named after the gun, so the next look-up finds it whatever the template is called.
    made->SetName(gunSelected->NameStatic);
    if (!made->GetComponent<WeaponPos>()) {
        Log::Error(fmt::format("The weapon model \"{}\" has no WeaponPos", gunSelected->PathToPrefab), "combat");
        return nullptr;
    }
    // A model that gets this far has a WeaponPos, which is why the callers use the component
    // without testing it.
    return made;
}

// Makes the sparkle once; later calls keep the one there is, and weapon changes merely move it to
// the new muzzle. named decides whether a sparkle made from the template is renamed.
void CharConnector::EnsureSparkle(bool named) {
    if (sparcleEffect) return;
    auto sparkle = engine().resources().Load<Template>(Names::kSparkleTemplate);
    // Without the template a bare object takes its place, so placing and switching still have
    // something to work on.
    GameObject* made = sparkle ? engine().scene().Instantiate(*sparkle, Vector3{0, 0, 0}, Quat::Identity())
                               : engine().scene().CreateObject(std::string(Names::kSparkleName));
    if (!made) return;
    if (named) made->SetName(std::string(Names::kSparkleName));
    made->SetActive(false);  // shown by the shots
    sparcleEffect = made;
}

// Takes one of two ways: a model already under the hand point is shown and wired up, otherwise one
// is made from the gun's template. Either way weaponInHand, the muzzle, the animation object and
// the sparkle are set to match.
void CharConnector::ChangeWeaponLocal() {
    if (!gunSelected) {
        Log::Info(Names::kNoGunSelected);
        return;
    }
    weaponInHand = CheckHand(gunSelected->NameStatic);
    if (weaponInHand) {
        WeaponPos* pos = weaponInHand->GetComponent<WeaponPos>();
        bulletSpawn = pos ? MuzzleOf(*pos) : nullptr;
        EnsureSparkle(true);
        PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
        if (auto* audio = GetWeaponAudio()) audio->ChangeSound(gunSelected->PathToWeaponAudio);
        return;
    }
    GameObject* hand = isAI ? weaponPos.Get() : weaponPosFPS.Get();
    if (!hand) {
        Log::Error(fmt::format("{} has no hand point for {}", gameObject().name(), gunSelected->NameStatic), "combat");
        return;
    }
    GameObject* made = MakeModel(*hand);
    if (!made) return;
    weaponInHand = made;
    WeaponPos& pos = *made->GetComponent<WeaponPos>();
    // The layer goes with the hand point chosen above: a bot's model is put on the third-person
    // layer, the player's own on the first-person one.
    const int layer = isAI ? Names::kThirdPersonLayer : Names::kFirstPersonLayer;
    pos.ObjectsLayer(layer);
    GameObject* muzzle = MuzzleOf(pos);
    // The muzzle gets the layer separately as well, in addition to what ObjectsLayer covers.
    if (muzzle) muzzle->SetLayer(layer);
    animType = gunSelected->Type;
    bulletSpawn = muzzle;
    animWeapon = pos.animationObj.Get();
    EnsureSparkle(true);
    PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
    // The switch runs once more and now finds the model (and announces it again in multiplayer).
    // The model carries the gun's name, so this never makes another one.
    if (!remaking_) {
        // The flag stops a loop. ChangeWeapon calls ChangeWeaponLocal again, which finds the new
        // model by its name and returns early; should it not be found, the second pass would make
        // a model but not start a third.
        remaking_ = true;
        ChangeWeapon(gunSelected);
        remaking_ = false;
    }
    if (gunSelected->Type == GunType::kThrown) return;
    if (auto* audio = GetWeaponAudio()) audio->ChangeSound(gunSelected->PathToWeaponAudio);
}

// The version for a copy owned elsewhere: third-person hand and layer, and no message sent. It
// leaves the weapon sound alone, so the two receivers that call it load the sound themselves.
void CharConnector::ChangeWeaponOthers() {
    if (!gunSelected) return;
    weaponInHand = CheckHandOthers(gunSelected->NameStatic);
    if (weaponInHand) {
        weaponInHand->SetActive(true);
        WeaponPos* pos = weaponInHand->GetComponent<WeaponPos>();
        bulletSpawn = pos ? MuzzleOf(*pos) : nullptr;
        EnsureSparkle(false);
        PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
        return;
    }
    if (!weaponPos) return;
    // Made under the same point that CheckHandOthers searches, so the next change to this gun
    // shows the model again instead of making another.
    GameObject* made = MakeModel(*weaponPos);
    if (!made) return;
    weaponInHand = made;
    WeaponPos& pos = *made->GetComponent<WeaponPos>();
    GameObject* muzzle = MuzzleOf(pos);
    animType = gunSelected->Type;
    bulletSpawn = muzzle;
    animWeapon = pos.animationObj.Get();
    EnsureSparkle(false);
    PlaceOn(sparcleEffect.Get(), bulletSpawn.Get());
    pos.ObjectsLayer(Names::kThirdPersonLayer);
    if (muzzle) muzzle->SetLayer(Names::kThirdPersonLayer);
}

// --- replication --------------------------------------------------------------------------------

void CharConnector::ChangeWeaponOnRoomLevel(int gunID, int /*level*/, int netViewID, const MessageInfo& info) {
    NetworkView* view = gameObject().GetComponent<NetworkView>();
    if (!view) return;
    const int owner = view->owner().index;
    // The named player must own this character, and the message must come from that player.
    if (netViewID != owner || info.sender.index != owner) return;
    // An id without a definition is logged and the character keeps the gun it has.
    GunPtr gun = GunDefinition::FindByID(gunID);
    if (!gun) {
        Log::Error(fmt::format("{}{}", Names::kUnknownGunFromPeer, gunID), "combat");
        return;
    }
    // Must be set before ChangeWeaponOthers, which takes the model's name and path from
    // gunSelected.
    gunSelected = std::move(gun);
    ownersGunKnown = true;
    ChangeWeaponOthers();
    if (gunSelected->Type != GunType::kThrown)
        if (auto* audio = GetWeaponAudio()) audio->ChangeSound(gunSelected->PathToWeaponAudio);
}

void CharConnector::AskForMyWeapon(NetworkViewId netID, const MessageInfo& info) {
    NetworkView* mine = gameObject().GetComponent<NetworkView>();
    // The question is about this character, and it is still in play here.
    if (!mine || mine->viewID() != netID) return;
    bool inPlay = false;
    // Looks for the view id among the objects tagged as players. A character no longer found there
    // gets no answer.
    for (GameObject* player : engine().scene().FindGameObjectsWithTag(MatchNames::kPlayerTag)) {
        NetworkView* view = player->GetComponent<NetworkView>();
        inPlay = inPlay || (view && view->viewID() == netID);
    }
    if (!inPlay) return;
    if (mine->isMine()) {
        // The hosting machine owns it (its own player, its bots and creatures): it answers.
        if (gunSelected) mine->RPC(NetNames::kYourWeaponIs, net::SendMode::Others, {netID, gunSelected->ID});
        return;
    }
    // Another machine owns it: only the owner knows the gun, and it tells every copy.
    Log::Info(fmt::format("{} asked player {} for the gun of {}", info.sender.index, mine->owner().index,
                          gameObject().name()),
              "combat");
    // This goes to all the others, but AskOwnerForMyWeapon drops it wherever the character is not
    // that machine's own, so one machine replies. The path is: question, passed on by the host,
    // weapon notice from the owner.
    mine->RPC(NetNames::kAskOwnerForMyWeapon, net::SendMode::Others, {netID});
}

// Replies with the ordinary weapon change instead of YourWeaponIs: the receivers take YourWeaponIs
// from player 0 only, while a weapon change is accepted from the owner.
void CharConnector::AskOwnerForMyWeapon(NetworkViewId netID, const MessageInfo& info) {
    NetworkView* mine = gameObject().GetComponent<NetworkView>();
    if (!mine || mine->viewID() != netID || !mine->isMine() || !gunSelected) return;
    if (info.sender.index != 0) return;  // the hosting machine passes the question on
    const int me = Network::Of(engine()).player().index;
    networkPlayerID = me;
    mine->RPC(NetNames::kChangeWeaponOnRoomLevel, net::SendMode::Others, {gunSelected->ID, gunSelected->GunLevel, me});
}

// The receiving end of the host's answer in AskForMyWeapon. It sets the gun and the model as
// ChangeWeaponOnRoomLevel does, but checks for the host as sender rather than for the owner.
void CharConnector::YourWeaponIs(NetworkViewId netID, int yourWeaponId, const MessageInfo& info) {
    NetworkView* view = gameObject().GetComponent<NetworkView>();
    if (!view || view->viewID() != netID) return;
    if (info.sender.index != 0) return;  // the host answers
    GunPtr gun = GunDefinition::FindByID(yourWeaponId);
    if (!gun) {
        Log::Error(fmt::format("{}{}", Names::kUnknownGunFromPeer, yourWeaponId), "combat");
        return;
    }
    gunSelected = std::move(gun);
    // Marks that the gun now comes from the network and is no longer a local assumption.
    ownersGunKnown = true;
    ChangeWeaponOthers();
    if (gunSelected->Type != GunType::kThrown)
        if (auto* audio = GetWeaponAudio()) audio->ChangeSound(gunSelected->PathToWeaponAudio);
}

// Sends a bare notice without arguments. The beams call it once per enemy hit, so a shot that
// strikes three enemies sends three.
void CharConnector::ShootOverNetwork() {
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) return;
    NetworkView* view = gameObject().GetComponent<NetworkView>();
    // A machine replaying someone else's shot announces nothing.
    if (!view || !view->isMine()) return;
    view->RPC(NetNames::kNetworkShoot, net::SendMode::Others);
}

// Shows a shot made elsewhere with the gun this machine knows for the character; until a gun is
// known the shot is neither seen nor heard. Thrown weapons start no sound here.
void CharConnector::NetworkShoot() {
    if (!gunSelected) return;
    AnimShootOthers();
    if (gunSelected->Type != GunType::kThrown)
        if (auto* audio = GetWeaponAudio()) audio->StartShooting();
}

void CharConnector::AnimShootOthers() {
    if (!gunSelected) return;
    // Only the types listed light up the sparkle. The others still get their sound, as
    // NetworkShoot deals with that separately.
    switch (gunSelected->Type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
            if (sparcleEffect) sparcleEffect->SetActive(true);
            // Switched off again by name after kSparkleTime. When shots follow quickly several of
            // these calls can be waiting.
            Invoke(Names::kStopSparcleEffect, Names::kSparkleTime);
            break;
        default: break;
    }
}

void CharConnector::StopSparcleEffect() {
    // Drops the calls still waiting, so one left over from an earlier shot cannot cut off a
    // sparkle lit after this point.
    CancelInvoke(Names::kStopSparcleEffect);
    if (sparcleEffect) sparcleEffect->SetActive(false);
}

// --- weapon sound -------------------------------------------------------------------------------

void CharConnector::ShootAudio() {
    if (auto* audio = GetWeaponAudio()) audio->StartShooting();
}

void CharConnector::ReturnFromOptions() {
    if (auto* audio = GetWeaponAudio()) audio->ReturnFromOptions();
}

void CharConnector::StopWeaponAudioFromGM() {
    if (auto* audio = GetWeaponAudio()) audio->StopShooting();
}

void CharConnector::RefreshWeaponSound() {
    if (auto* audio = GetWeaponAudio()) audio->RefreshWeaponSound();
}

// The sound is swapped before it is started, otherwise the gun's own shot would be heard.
void CharConnector::ShootEmptyWeaponSound() {
    auto* audio = GetWeaponAudio();
    if (!audio) return;
    audio->ChangeWeaponSound(std::string(Names::kEmptyWeaponSound));
    audio->StartShooting();
}

void CharConnector::SwordSound() {
    auto* audio = GetWeaponAudio();
    if (!audio || !gunSelected) return;
    // Loaded for all types, even the two that start no sound below.
    audio->ChangeSound(gunSelected->PathToWeaponAudio);
    // Tests animType, the type taken over when the model was shown in the hand, rather than asking
    // gunSelected again.
    if (animType != GunType::kThrownExplosive && animType != GunType::kEgg) audio->StartShooting();
}

// --- ammunition ---------------------------------------------------------------------------------

void CharConnector::AddBullets(int gunID) {
    // Ammunition is counted on the owner's machine, so copies of the character elsewhere add
    // nothing.
    if (!isMine) return;
    GunDefinition::BuyClip(gunID, gunSelected ? gunSelected->BulletsMax : 0);
}

// Adds a random amount of ammunition to the given gun and then has the match manager show the new
// count. It returns false only for a character that is not this machine's own.
bool CharConnector::AddSupplement(int gunId) {
    if (!isMine) return false;
    // A randomRange that has been set replaces the random numbers and gets the same bounds.
    const int n = randomRange ? randomRange(2, 6) : Random::Range(2, 6);
    // Without an ActiveGuns object in the scene a null list is passed on.
    ActiveGuns* list = engine().scene().FindObjectOfType<ActiveGuns>();
    GunDefinition::AddKlip(gunId, n, list ? &list->glist : nullptr);
    // Comes after the addition, so the display picks up the new amount. Without a manager the
    // ammunition is added all the same.
    if (auto* gm = engine().scene().FindObjectOfType<GameManager>()) gm->ShowBullets();
    return true;
}

// Takes the gun from the match manager, not from this character's gunSelected, and leaves the
// ownership check to the other overload. Without a manager or a selected gun nothing is added.
bool CharConnector::AddSupplement() {
    auto* gm = engine().scene().FindObjectOfType<GameManager>();
    if (!gm || !gm->GunSelected()) return false;
    return AddSupplement(gm->GunSelected()->ID);
}

}  // namespace grell
