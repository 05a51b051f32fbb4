#pragma once
// Playable characters, bot bodies and creatures (CharacterData), and the asset that lists them
// (Characters, the data asset "charactersData").
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/catalogue_records.h"
#include "data/gun.h"
#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// Which controller a character uses; a member's name is the class name of the controller component
// that the character's connector adds.
enum class MyAiBehaviour : int {
    AnimationController = 0,
    MecanimController = 1,
    GuardMecanim = 2,
    SurvivalPlayer = 3,
    Rex = 4,
    Triceratops = 5,
    Raptor = 6,
    Deer = 7,
    Guard = 8,
    Bear = 9,
};

// The member's name, or the number for a value with no member.
std::string MyAiBehaviourName(MyAiBehaviour behaviour);
// The member of that exact name.
std::optional<MyAiBehaviour> ParseMyAiBehaviour(std::string_view name);

class CharacterData {
public:
    int astral = 0;
    int dexterity = 0;
    int vitality = 0;
    int strength = 0;
    int astralPoints = 0;     // derived: 8 * astral + 40
    int vitalityPoints = 0;   // derived: 8 * vitality + 40
    int baseAttack = 0;       // a creature's damage per attack
    int baseArmorRating = 0;  // derived: 2
    int armorRating = 0;      // derived: strength + 2
    int attack = 0;           // derived: strength + baseAttack
    int id = 0;               // unique within characters and within creatures; the two id spaces are separate
    bool unlocked = true;
    bool available = true;  // takes part in this game
    bool isGuard = false;
    bool isAnimator = false;  // state-machine animator (true) or legacy clips (false)
    bool isCharacter = true;  // human-like character (true) or creature (false)
    std::string characterName;
    std::string characterDescription;
    std::string prefabPath;  // object template under "Characters/InGame/"
    std::string iconStateFind;
    std::string iconStateCatched;
    std::string iconStateDetails;
    std::string audioClipsPath;  // base of the death sounds
    bool hasTrophyOffsets = false;
    float cameraSize = 0.0f;                                                 // trophy view camera size
    std::string offsetPosition;                                              // trophy view model position, "x;y;z"
    MyAiBehaviour myBehaviour = MyAiBehaviour::AnimationController;          // networked match
    MyAiBehaviour mySurvivalBehaviour = MyAiBehaviour::AnimationController;  // single-player survival
    // The character's own weapons; the shared catalogue records when built from the catalogue.
    std::vector<std::shared_ptr<GunClass>> weapons;

    CharacterData() = default;

    // A bot's own record made from an available character: the stats, id, flags, names, paths, icon
    // texts and controllers, with the derived values computed from the copied stats. Dexterity,
    // isGuard, isCharacter (stays true), the audio path, the trophy view, the stat points, the
    // equipment and the weapons are not copied. (The C++ copy constructor copies every field.)
    static CharacterData CopyFrom(const CharacterData& charData);

    int Vitality() const { return vitality; }
    void SetVitality(int value) { vitality = value; }
    int Astral() const { return astral; }
    void SetAstral(int value) { astral = value; }
    int BaseAttack() const { return baseAttack; }
    void SetBaseAttack(int value) { baseAttack = value; }
    int Strength() const { return strength; }
    void SetStrength(int value) { strength = value; }
    int Dexterity() const { return dexterity; }
    void SetDexterity(int value) { dexterity = value; }
    int ID() const { return id; }
    void SetID(int value) { id = value; }
    bool Unlocked() const { return unlocked; }
    void SetUnlocked(bool value) { unlocked = value; }
    bool Available() const { return available; }
    void SetAvailable(bool value) { available = value; }
    bool IsAnimator() const { return isAnimator; }
    void SetIsAnimator(bool value) { isAnimator = value; }
    const std::string& Name() const { return characterName; }
    void SetName(std::string value) { characterName = std::move(value); }
    const std::string& Description() const { return characterDescription; }
    void SetDescription(std::string value) { characterDescription = std::move(value); }
    const std::string& PrefabPath() const { return prefabPath; }
    void SetPrefabPath(std::string value) { prefabPath = std::move(value); }
    const std::string& IconStateFind() const { return iconStateFind; }
    void SetIconStateFind(std::string value) { iconStateFind = std::move(value); }
    const std::string& IconStateCatched() const { return iconStateCatched; }
    void SetIconStateCatched(std::string value) { iconStateCatched = std::move(value); }
    const std::string& IconStateDetails() const { return iconStateDetails; }
    void SetIconStateDetails(std::string value) { iconStateDetails = std::move(value); }
    const std::string& AudioClipsPath() const { return audioClipsPath; }
    void SetAudioClipsPath(std::string value) { audioClipsPath = std::move(value); }
    int Attack() const { return attack; }
    void SetAttack(int value) { attack = value; }
    int ArmorRating() const { return armorRating; }
    void SetArmorRating(int value) { armorRating = value; }
    int MaxVitalityPoints() const { return vitality * 8 + 40; }
    int MaxAstralPoints() const { return astral * 8 + 40; }
    double ChanceToHit() const { return dexterity * 2.5 + 50; }

    // Recomputes every derived value from the stats.
    void Load();
    void SetVitalityPoints() { vitalityPoints = MaxVitalityPoints(); }
    void SetAstralPoints() { astralPoints = MaxAstralPoints(); }
    void SetAttack() { attack = strength + baseAttack; }
    void SetArmorRating() {
        baseArmorRating = 2;
        armorRating = strength + baseArmorRating;
    }
    void RegenerateVitalityAstralPoints() {
        SetVitalityPoints();
        SetAstralPoints();
    }
    // The fixed health of a bot.
    void SetDataForAI() {
        vitality = 5;
        vitalityPoints = 80;
    }
    // A random integer from 1 to 99.
    static int NumberForChanceToHit();

    // Appends the gun unless the list already holds that same record.
    void AddWeaponToWeaponList(std::shared_ptr<GunClass> oneGun);
    void AddWeaponsToWeaponList(std::vector<std::shared_ptr<GunClass>> guns) { weapons = std::move(guns); }
    std::vector<std::shared_ptr<GunClass>>& ReturnWeapons() { return weapons; }

    // Unspent stat points.
    int CheckGP() const { return GP_; }
    void SetGP(int loadGP) { GP_ = loadGP; }
    void SetNextLevelGP(int NextLevelGP) { GP_ += NextLevelGP; }
    // Each moves one point from GP into the stat (nothing when GP is 0 or less) and recomputes the
    // stat's derived values.
    void PlayerIncreaseStrength();
    void PlayerIncreaseDexterity();
    void PlayerIncreaseVitality();
    void PlayerIncreaseAstral();
    // Each moves one point of the stat back into GP (nothing when the stat is 0 or less).
    void PlayerDecreaseStrength();
    void PlayerDecreaseDexterity();
    void PlayerDecreaseVitality();
    void PlayerDecreaseAstralEnergy();

    // Puts the gun into the right-hand equipment slot.
    void AddToRighthand(const GunClass& wep);
    const std::optional<Collectable>& WeaponInRightHand() const { return weaponInRightHand_; }

    bool operator==(const CharacterData&) const;

private:
    int GP_ = 0;
    std::optional<Collectable> weaponInRightHand_;
    std::optional<Collectable> weaponInLeftHand_;
    std::optional<Collectable> ringLeft_;
    std::optional<Collectable> ringRight_;
    std::optional<Collectable> boots_;
    std::optional<Collectable> neckless_;
    std::optional<Collectable> hat_;
    std::optional<Collectable> body_;
    std::optional<Collectable> pants_;
};

using CharacterPtr = std::shared_ptr<CharacterData>;

// The character asset: the characters (bodies of the player and of the bots) and the creatures
// (dinosaurs, animals, guards), each with the list of those available in this game. The available
// lists hold the same records as the full lists, not copies; records are shared by every reader.
class Characters {
public:
    // The names under which the asset is loaded; both find the same asset.
    static constexpr std::string_view kAssetName = "charactersData";
    static constexpr std::string_view kAssetNameAlt = "CharactersData";

    std::vector<CharacterPtr> allCharacters;
    std::vector<CharacterPtr> allCharactersAvailable;
    std::vector<CharacterPtr> allMonsters;
    std::vector<CharacterPtr> allMonstersAvailable;

    // Look-ups over the available lists: the first match, or none.
    CharacterPtr GetCharDataById(int id) const;
    CharacterPtr GetMonsterForID(int id) const;
    CharacterPtr GetCharacterDataByName(std::string_view name) const;
    CharacterPtr GetMonsterDataByName(std::string_view name) const;
    // Entry 0 of the available characters; none, with an error logged, when there is none.
    CharacterPtr GetFirstCharacter() const;
    // The id of the available character at that position, -1 for an empty entry; none, with an
    // error logged, for a position outside the list.
    std::optional<int> GetCharacterForPositionInAvailableList(int posInList) const;

    // Refill the available list from the full list's records whose `available` is true, in order.
    void SetAvailableCharacters();
    void SetAvailableMonsters();

    // The gun catalogue as the authoring operations see it: the first catalogue gun with that id.
    using GunCatalogue = std::function<std::shared_ptr<GunClass>(int id)>;
    // Authoring: the built-in characters and creatures. Without a catalogue the error
    // "moras prvo generisati dataContainer" is logged and the characters get no weapons.
    void InitializeData(const GunCatalogue& catalogue);
    // Authoring: append the built-in records (without clearing) and rebuild the available list.
    void InitializeCharacters(const GunCatalogue& catalogue);
    void InitializeMonsters();

    static constexpr std::string_view kNoCatalogueMessage = "moras prvo generisati dataContainer";
};

// JSON forms. A character is its fields by name in declaration order (the controllers as member
// names, the weapons as gun objects); the asset is {"allCharacters": [...], "allMonsters": [...]},
// its available lists being rebuilt on reading. Reading takes objects; missing or null members keep
// their default, a member of another type is an error (the other members are still read).
Json ToJson(const CharacterData& character);
Json ToJson(const Characters& asset);
Status FromJson(const Json& json, CharacterData& out);
// Reads the asset; on an error the records that could be read are kept.
Status FromJson(const Json& json, Characters& out);

}  // namespace grell
