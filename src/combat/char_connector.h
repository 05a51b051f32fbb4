#pragma once
// The hub of every character. Only what the toolkit's audio reads of it is here so far; the full
// class comes with combat.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/character.h"
#include "data/data_container.h"
#include "platform/base/math.h"
#include "platform/base/ordered_map.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class AudioClip;
class CameraAudio;
class GameManager;
class GameObject;
class HealthAndDamage;
class UiImage;
class UiSlider;
class UiText;

class CharConnector : public Component {
    GRELL_COMPONENT(CharConnector)
public:
    // The character's selected gun; always set while the avatar exists.
    GunPtr gunSelected;
    // The sound hub on the character's camera, which its controllers report movement to.
    Ref<CameraAudio> cameraAudio;

    // ---- Set-up, controller selection and roles; forwarding to the controller ----

    // ---- Weapon in hand and its replication ----

    // ---- Explosion hits and beam weapons ----

    // ---- Kill notices, ranks and nameplates ----
    // (until the hub lands) The role and identity the health component reads.
    bool isMine = false;
    bool isAI = false;
    CharacterPtr character;
    Ref<GameManager> gManager;
    int prefabID = -1;
    bool isMonster = false;

    // The nameplate parts (found by path under the character) and the rank table.
    Ref<UiText> worldPlayerRank;
    Ref<UiImage> worldPlayerRankImage;
    Ref<UiText> worldPlayerName;
    Ref<UiSlider> worldPlayerHealth;
    Ref<UiImage> sliderColorReference;
    Color colorGreenTeam{0.0f, 255.0f / 255.0f, 97.0f / 255.0f, 1.0f};
    Color colorRedTeam{1.0f, 47.0f / 255.0f, 0.0f, 1.0f};
    std::string myRank;
    // Rank title -> the name of its sprite under "Rank/", in rank order.
    OrderedMap<std::string, std::string> rankList;
    Ref<HealthAndDamage> hDamage;
    // A hunted creature's loot, released at its death.
    Ref<GameObject> myLoot;
    // The guard partner: the bodyguard of a guarded player, or the player a bodyguard guards.
    Ref<CharConnector> MyGuardCharConnector;
    std::vector<std::shared_ptr<AudioClip>> monstersDeathAudioClips;
    std::shared_ptr<AudioClip> DeathSound;
    // The random draw of the bot rank: an integer in [min, max). Unset, the engine's generator.
    std::function<int(int, int)> randomRange;

    void FindNamePlateIndicatorReferences();
    void PopulateRanksToList();
    void SetPlayerRank(const std::string& rank);
    void SetRandomAIRank();
    void SetMyNameplates();
    void DisableNameplatesForMyself();
    void DisableNameplates(CharConnector* target, bool disabled);
    void SomeoneDied(const std::string& netviewId, const std::string& destroyedPlayer, const std::string& attacker,
                     const std::string& attackerViewID);
    void SetMyGuard(CharConnector* myGuard);
    void StartPlayDeathSoundCoroutine();
    Routine PlayDeathSoundCoroutine();
};

}  // namespace grell
