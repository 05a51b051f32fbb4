#pragma once
// The game's content asset "dataContainer": the map and gun catalogues with the maps and guns of this
// game, the pick-up supplement kinds, the achievement step lists, the panel-effect records and the
// feature switches of the match and the menus. One instance per process, reached through
// Helpers::DataCont(); run-time changes (unlock flags, rebuilt lists) live in memory and persist
// only through the stored progress keys "GunData", "CheckedGunIds" and "MapData".
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/binary_records.h"
#include "data/catalogue_records.h"
#include "data/gui_animation_helper.h"
#include "data/gun.h"
#include "data/map.h"
#include "platform/base/json.h"
#include "platform/base/math.h"
#include "platform/base/result.h"

namespace grell {

class GameObject;
class Texture;
class Transform;
struct BuiltInCatalogue;

using GunPtr = std::shared_ptr<GunClass>;

// What the menu's rewarded-video offer pays.
enum class videoReward : int { Coins = 0, Exp = 1, None = 2 };

class DataContainer {
public:
    enum class OurGameCompany : int { None = 0, VarnelGames = 1, Quorel = 2 };
    // There is no member 2.
    enum class EnviromentSoundType : int { Urban = 0, Nature = 1, Apocaliptic = 3 };
    enum class RatingPlatform : int { Amazon = 0, AppleStore = 1, GooglePlay = 2 };

    // Settings-store keys of the stored progress.
    static constexpr std::string_view kGunDataKey = "GunData";
    static constexpr std::string_view kCheckedGunIdsKey = "CheckedGunIds";
    static constexpr std::string_view kMapDataKey = "MapData";
    static constexpr std::string_view kPlayerIdKey = "PlayerID";

    DataContainer() = default;
    // The step-list index points into this object's own lists, so an asset is never copied.
    DataContainer(const DataContainer&) = delete;
    DataContainer& operator=(const DataContainer&) = delete;

    // --- game variant -----------------------------------------------------------------------------
    std::optional<GameTypes> gameType;

    // --- maps ------------------------------------------------------------------------------------
    std::vector<Map> allMapsEver;  // catalogue order
    Maps allMapsForGame;           // menu order: the map at position i is played in scene i + 1
    int last_scene_loaded_ID = 0;

    // --- guns ------------------------------------------------------------------------------------
    std::vector<GunPtr> allGuns;           // catalogue order; the master records of every gun
    std::vector<GunPtr> allGunsAvailable;  // the same records whose isAvailableInThisGame is set
    bool onlyOneWeapon = false;            // set by a single-player monster that picked its weapon

    // --- achievement and gun-experience step lists ---------------------------------------------------
    std::vector<int> tweaponSteps{1, 5, 50, 100, 200, 300, 500, 1000, 1500, 3000};
    std::vector<int> tgamePlayedSteps{1, 2, 5, 10, 20, 50, 100};
    std::vector<int> tgameWinSteps{1, 2, 4, 6, 8, 10};
    std::vector<int> tkillPlayedSteps{2, 5, 10, 25, 60, 100, 300, 500, 700, 1500, 2000};
    std::vector<int> tbulletsSteps{10, 50, 100, 300, 600, 900, 1500};
    std::vector<int> tplayedMinutesSteps{4, 9, 15, 30, 45, 60, 80};
    std::vector<int> txpSteps{0, 300, 700, 1000, 2000, 3000, 4000, 5000, 7000, 8000, 9000};  // gun level k from entry k
    // Keys 0 to 6; each value is the field's own list, so sorting one in place sorts the field.
    std::map<int, std::vector<int>*> stepLists;
    std::map<int, std::string> achTypes;
    // The authored achievement definitions (category -> id -> record); ExportAchievementsData
    // writes them as the resource "AchievementsSettings".
    std::optional<AchievementMap> availableGlobalAchivements;

    // --- supplements and chests ------------------------------------------------------------------
    std::vector<CollectableSuplements> collectableSuplemetsList;
    bool useChest = true;

    // --- panel effects ---------------------------------------------------------------------------
    std::vector<GUIAnimationHelper> guiAnimations;
    std::vector<GUIAnimationHelper> guiParticles;

    // --- match switches --------------------------------------------------------------------------
    bool BTN_RESTART_VISIBLE = true;
    bool AUTOMATIC_RESTART = true;
    bool useRadar = false;
    bool useThermal = false;
    bool useNightVision = false;
    bool isVR = false;
    bool useNameplates = true;
    bool useHitIndicator = true;
    bool useKillInfo = false;
    bool useDisplayDamage = false;
    bool hasMonsters = false;

    // --- menus, notifications and rating ---------------------------------------------------------
    videoReward videoRewardType = videoReward::Coins;
    // The menu's notification records, kept as the content holds them; the menu reads them.
    Json allMasterNotifications = Json::array();
    bool useMasterNotifications = false;
    RatingPlatform ratingPlatform = RatingPlatform::Amazon;
    int ratingAppleStoreID = 0;
    int ratingSessions = 0;
    bool useRateUs = false;
    bool useFacebook = false;
    OurGameCompany selectedCompany = OurGameCompany::None;

    // --- menu colours (red, green, blue, alpha; stored as four numbers) -------------------------
    // Kept as the content holds them; no operation reads them.
    Color btnLblColor{0, 0, 0, 0};
    Color lblTitleColor{0, 0, 0, 0};
    Color lblPlayColor{0, 0, 0, 0};
    Color clrAchivementActive{0, 0, 0, 0};
    Color clrAchivementInactive{0, 0, 0, 0};

    // --- look-ups: the first match in list order, or none ------------------------------------------
    // The game variant's back background; none without a variant or without the picture.
    std::shared_ptr<Texture> GetMeBackground() const;
    std::shared_ptr<Texture> GetMeBackgroundForMap() const { return GetMeBackground(); }
    // Texture path of the map of scene `sceneNumber`; empty outside scenes 1 to the number of maps.
    std::string GetMeBackgroundForMap(int sceneNumber) const;
    // The map's size as its number; 0 outside the same range.
    int GetMeMapSizeForCurrentMap(int sceneNumber) const;
    // The member name of the map's environment; empty outside the same range.
    std::string GetMeMapEnvironmentForCurrentMap(int sceneNumber) const;
    Map* GetMapFromName(std::string_view mapName);
    Map* GetMapFromName(int mapID);
    // Position among the maps of this game of the first map with the same id; -1 when none.
    int GetMapPosFromAllMapsForGame(const Map& mapSearched) const;
    // For each map of this game, the catalogue position of its first namesake (none adds nothing).
    std::vector<int> ReturnPosOfMapsFromInfo() const;
    GunPtr GetGunDataForIDPlayerPrefs(int gID) const;

    // --- random picks (uniform over the candidates in list order; none without candidates) --------
    GunPtr GetGunToBeUnlocked() const;  // an available catalogue gun still locked
    Map* GetMapToBeUnlocked();          // a map of this game still locked
    GunPtr GetGunForBooster() const;    // an available catalogue gun unlocked and not boosted

    static std::array<Chest, 6> GetAllChests();
    static std::string GetPathForType(OurGameCompany company, EnviromentSoundType eSound);
    // The parent and every descendant, inactive ones included, depth first, with that exact tag or name.
    static std::vector<GameObject*> FindHiddenObjectByTag(std::string_view tag, Transform& parent);
    static std::vector<GameObject*> FindHiddenObjectByName(std::string_view m_name, Transform& parent);

    // --- run-time tables -------------------------------------------------------------------------
    // Rebuilds allGunsAvailable, achTypes and stepLists.
    void SetAchivments();
    // Every available catalogue gun gets its own current level applied again (cost, damage, refill).
    void GunDefaultStats();
    // The maps of this game become the catalogue records of the ids in `mapsInfo`, in the order of
    // their first occurrence, each with the unlock flag of its last record; unknown ids are skipped.
    void SetMapsFromInfo(const std::vector<Map>& mapsInfo);
    // Each record takes the place of the catalogue gun of the same name; exactly those are available.
    void SetGunsFromInfo(const std::vector<GunPtr>& gunsInfo);
    // Every available gun back to level 0 with no experience and no boost (stats not re-applied).
    void ResetGunsToInitState();
    // The first catalogue map with that id takes the name and texture path of `tMap`.
    void FindAndReplace(int editedMapID, const Map& tMap);

    // --- match hooks -----------------------------------------------------------------------------
    void CallGameplayInAllScenes();
    void EraseFacebookCall() { CallGameplayInAllScenes(); }
    void StopLooping();
    // A networked match shows no radar: the local player's radar marker (the component of class
    // kRadarMarkerClass) is switched off. Nothing without a local player or without the marker.
    void SetStartMultiplayer();
    // The Base64 binary text of availableGlobalAchivements, written to `file` (replacing it);
    // nothing while the definitions are not set.
    Status ExportAchievementsData(const std::filesystem::path& file) const;
    static constexpr std::string_view kRadarMarkerClass = "RadarMarker";

    // --- the built-in catalogue ------------------------------------------------------------------
    // Appends the catalogue to this asset (a second run appends a second copy of every record).
    void SetInitialMaps(const BuiltInCatalogue& catalogue);

    // --- stored progress -------------------------------------------------------------------------
    // Writes the player's owned guns under "GunData" and 0 under "CheckedGunIds".
    void SaveGunDataToPlayerPrefs() const;
    // Rebuilds the player's owned guns from "GunData" and the catalogue; nothing without the key.
    // False when the store gave no gun (no key, an unreadable document, no gun of this game): the
    // owned guns and the stored text are then left as they are.
    bool LoadGunData();
    // The same, merging the web account's weapon records when the store holds "PlayerID".
    bool LoadGunData(const JsonPlayerWeaponsData& playerWeaponsData);
    // The stored guns as bare records; none without a readable "guns" member.
    std::optional<std::vector<GunPtr>> GetGunsListFromPlayerPreffs() const;
    // The one-time rewrite of the stored gun ids.
    void CompareGunIdWithDataContainer() const;
    // Writes the maps of this game under "MapData"; the entry named `mapNameUnlocked` is marked as
    // the one just unlocked.
    void SaveMapDataToPlayerPrefs(std::string_view mapNameUnlocked) const;
    // Applies "MapData" to the catalogue, rebuilds the maps of this game and hides the lock panels
    // of the menu cards of the map last unlocked.
    void LoadMapData();

private:
    const Map* MapOfScene(int sceneNumber) const;
    bool LoadGunDataMerging(const JsonPlayerWeaponsData* playerWeaponsData);
    bool HasUsableGunData() const;
};

// The asset's stored form: the content fields by name (the run-time tables are not stored and are
// rebuilt on reading). Reading takes an object; a missing or null member keeps its default and a
// member of another type is reported while the others are still read.
Json ToJson(const DataContainer& asset);
Status FromJson(const Json& json, DataContainer& asset);

}  // namespace grell
