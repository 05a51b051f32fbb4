#pragma once
// The small records of the content model and of the account web service: chests, pick-up supplement
// kinds and dropped supplements, equipment items, the quick-bar slot, the account JSON records and
// the error type of the achievement logic.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// A reward chest of the content asset's chest table.
struct Chest {
    int ID = 0;
    std::string Name;
    std::string Path;     // resource path of the chest's object template
    std::string Picture;  // picture path

    Chest() = default;
    Chest(int chestID, std::string chestName, std::string chestPath, std::string chestPicture);

    bool operator==(const Chest&) const = default;
};

// The game variant of the content asset. The build's package signing settings are not part of it: they
// belong to the build, not to the game's content. Pictures are held as their resource paths.
class GameTypes {
public:
    int id = 0;
    std::string name;
    std::string bundleID;        // application package id of the build; nothing reads it at run time
    std::string backgroundBack;  // picture of the match's loading panel and of the loading screen
    std::string backgroundPathBack;
    std::string backgroundFront;  // background picture of the main menu pages
    std::string backgroundPathFront;
    std::string particlePrefabPath;  // the main menu's particle effect, under "Particles/"
    bool useParticleInMain = false;
    bool useAnimatedTexture = false;
    std::string guiParticle;
    bool useGuiParticle = false;
    int mockupID = 0;

    int Id() const { return id; }
    void SetId(int value) { id = value; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& BundleID() const { return bundleID; }
    void SetBundleID(std::string value) { bundleID = std::move(value); }
    const std::string& BackgroundBack() const { return backgroundBack; }
    void SetBackgroundBack(std::string value) { backgroundBack = std::move(value); }
    const std::string& BackgroundBackPath() const { return backgroundPathBack; }
    void SetBackgroundBackPath(std::string value) { backgroundPathBack = std::move(value); }
    const std::string& BackgroundFront() const { return backgroundFront; }
    void SetBackgroundFront(std::string value) { backgroundFront = std::move(value); }
    const std::string& BackgroundPathFront() const { return backgroundPathFront; }
    void SetBackgroundPathFront(std::string value) { backgroundPathFront = std::move(value); }
    const std::string& ParticlePrefabPath() const { return particlePrefabPath; }
    void SetParticlePrefabPath(std::string value) { particlePrefabPath = std::move(value); }
    bool UseParticleInMain() const { return useParticleInMain; }
    void SetUseParticleInMain(bool value) { useParticleInMain = value; }
    bool UseAnimatedTexture() const { return useAnimatedTexture; }
    void SetUseAnimatedTexture(bool value) { useAnimatedTexture = value; }
    const std::string& GuiParticle() const { return guiParticle; }
    void SetGuiParticle(std::string value) { guiParticle = std::move(value); }
    bool UseGuiParticle() const { return useGuiParticle; }
    void SetUseGuiParticle(bool value) { useGuiParticle = value; }

    bool operator==(const GameTypes&) const = default;
};

// Kinds of pick-up supplements; the numbers are the kinds' ids in the catalogue.
enum class SuplementType : int { Bullet = 0, Coin = 1, MedicKit = 2 };

// One kind of pick-up supplement of the content asset.
class CollectableSuplements {
public:
    int id = 0;             // 0 bullets, 1 coin, 2 medkit in the catalogue
    std::string name;       // also names the kind's pool holder in a match: name + "Pool"
    float chance = 0.0f;    // 0..1, weight of the kind when a killed character drops something
    bool unLocked = false;  // only unlocked kinds get pools and drops
    std::string prefabPath;
    std::string iconPathUnlocked;
    std::string iconPathLocked;

    CollectableSuplements() = default;
    // `locked` is stored into `unLocked` as it is: passing true makes an unlocked kind.
    CollectableSuplements(int id, std::string name, float chance, std::string prefabPath, bool locked,
                          std::string iconUnlocked, std::string iconLocked);

    int Id() const { return id; }
    void SetId(int value) { id = value; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    float Chance() const { return chance; }
    void SetChance(float value) { chance = value; }
    bool UnLocked() const { return unLocked; }
    void SetUnLocked(bool value) { unLocked = value; }
    const std::string& PrefabPath() const { return prefabPath; }
    void SetPrefabPath(std::string value) { prefabPath = std::move(value); }

    bool operator==(const CollectableSuplements&) const = default;
};

// The hosting machine's record of one supplement dropped in the current match.
struct SupplementHelper {
    int id = 0;             // the dropped object's id
    bool isActive = false;  // not yet collected or expired
    std::string name;       // the supplement kind's name
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float timer = 0.0f;  // seconds left; the dropper starts it at Constants::SUPPLEMENT_DEACTIVATION_TIME

    bool operator==(const SupplementHelper&) const = default;
};

enum class ItemType : int { hat = 0, body = 1, pants = 2, shield = 3, weapon = 4, belt = 5, ring = 6, boots = 7 };

// An equipment item held in a character's slot.
class Collectable {
public:
    ItemType itemType = ItemType::hat;
    int id = 0;
    std::string name;

    ItemType TypeOfItem() const { return itemType; }
    void SetTypeOfItem(ItemType value) { itemType = value; }
    int ID() const { return id; }
    void SetID(int value) { id = value; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool operator==(const Collectable&) const = default;
};

// An equipment item worn by a character.
class ItemOnChar {
public:
    ItemType itemType = ItemType::hat;
    int id = 0;
    std::string name;
    std::string iconPath;
    int armorRating = 0;

    ItemType TypeOfItem() const { return itemType; }
    void SetTypeOfItem(ItemType value) { itemType = value; }
    int ID() const { return id; }
    void SetID(int value) { id = value; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& IconPath() const { return iconPath; }
    void SetIconPath(std::string value) { iconPath = std::move(value); }
    int ArmorRating() const { return armorRating; }
    void SetArmorRating(int value) { armorRating = value; }

    bool operator==(const ItemOnChar&) const = default;
};

// One weapon slot of the in-match quick bar ("InventorySave" holds slot name -> this record).
struct InventoryItemHelper {
    std::string ItemName;  // the gun's name
    std::string Icon;      // resource path of the gun's icon
    int WeaponIndex = 0;   // the gun's ID; kEmptySlot for an empty slot

    static constexpr int kEmptySlot = -1;

    bool operator==(const InventoryItemHelper&) const = default;
};

// Raised by the achievement points calculation when a step list is inconsistent.
class UnexpectedExecutionException : public std::runtime_error {
public:
    UnexpectedExecutionException();
    explicit UnexpectedExecutionException(const std::string& message);
    // The message of `inner` is kept after the own message, so the cause is not lost.
    UnexpectedExecutionException(const std::string& message, const std::exception& inner);

    // The text the achievement logic raises.
    static constexpr std::string_view kLogicMessage =
        "Something is wrong with the logic, this should not be called. Check achievement information to debug.";
};

// --- records of the account web service's JSON; member names are the JSON keys ---------------------

struct JsonWeapon {
    int id_weapon = 0;
    int gun_level = 0;
    int experience = 0;
    bool boost_active = false;
    std::string boost_end_time;
    bool unlocked = false;

    static Result<JsonWeapon> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonWeapon&) const = default;
};

struct JsonGame {
    int id = 0;
    int version = 0;
    int coins = 0;
    int id_game = 0;

    static Result<JsonGame> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonGame&) const = default;
};

// A web account. The account password is never held here: it is sent once at login and not kept.
struct JsonUser {
    int id = 0;
    std::string email;
    std::vector<JsonWeapon> weapons;
    std::vector<JsonGame> games;

    static Result<JsonUser> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonUser&) const = default;
};

struct JsonPlayerData {
    std::vector<JsonUser> users;

    static Result<JsonPlayerData> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonPlayerData&) const = default;
};

struct JsonPlayerWeaponsData {
    std::vector<JsonWeapon> weapons;

    static Result<JsonPlayerWeaponsData> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonPlayerWeaponsData&) const = default;
};

struct JsonPlayerGamesData {
    std::vector<JsonGame> games;

    static Result<JsonPlayerGamesData> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonPlayerGamesData&) const = default;
};

struct JsonPlayerTokenData {
    std::string token;

    static Result<JsonPlayerTokenData> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonPlayerTokenData&) const = default;
};

// A gun as the web service lists it; every member is text.
struct JsonGun {
    std::string gun_id;
    std::string name;
    std::string name_static;
    std::string unlocked;
    std::string type;
    std::string bullets_max_default;
    std::string bullets_now;
    std::string pause;
    std::string description;
    std::string path_to_prefab;
    std::string path_to_icon;
    std::string path_to_achievement_icon;
    std::string path_to_achievement_icon_locked;
    std::string damage;
    std::string path_to_weapon_audio;
    std::string is_available_in_this_game;
    std::string gun_level;
    std::string experience;
    std::string boost_active;
    std::string boost_cost;
    std::string boost_end_time;

    static Result<JsonGun> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonGun&) const = default;
};

struct JsonLevel {
    int id = 0;
    int id_weapon = 0;
    int level = 0;
    int cost = 0;
    int damage = 0;
    int bullets_in_clip = 0;
    int bullets_max = 0;

    static Result<JsonLevel> CreateFromJSON(std::string_view jsonString);
    bool operator==(const JsonLevel&) const = default;
};

// JSON forms of the records above and of the asset records (members in declaration order). Reading
// takes a JSON object: missing or null members keep the record's default, a member of another type
// is an error.
Json ToJson(const GameTypes& gameType);
Json ToJson(const Chest& chest);
Json ToJson(const CollectableSuplements& kind);
Json ToJson(const SupplementHelper& drop);
Json ToJson(const InventoryItemHelper& slot);
Json ToJson(const JsonWeapon& record);
Json ToJson(const JsonGame& record);
Json ToJson(const JsonUser& record);
Json ToJson(const JsonPlayerData& record);
Json ToJson(const JsonPlayerWeaponsData& record);
Json ToJson(const JsonPlayerGamesData& record);
Json ToJson(const JsonPlayerTokenData& record);
Json ToJson(const JsonGun& record);
Json ToJson(const JsonLevel& record);

Status FromJson(const Json& json, GameTypes& out);
Status FromJson(const Json& json, Chest& out);
Status FromJson(const Json& json, CollectableSuplements& out);
Status FromJson(const Json& json, SupplementHelper& out);
Status FromJson(const Json& json, InventoryItemHelper& out);
Status FromJson(const Json& json, JsonWeapon& out);
Status FromJson(const Json& json, JsonGame& out);
Status FromJson(const Json& json, JsonUser& out);
Status FromJson(const Json& json, JsonPlayerData& out);
Status FromJson(const Json& json, JsonPlayerWeaponsData& out);
Status FromJson(const Json& json, JsonPlayerGamesData& out);
Status FromJson(const Json& json, JsonPlayerTokenData& out);
Status FromJson(const Json& json, JsonGun& out);
Status FromJson(const Json& json, JsonLevel& out);

}  // namespace grell
