/*
 * Answers look-ups over the map and gun catalogues, makes random picks, rebuilds the run-time
 * tables and converts the asset to and from JSON. Maps are held by value, so a catalogue map and
 * its copy among this game's maps are separate records that must be updated separately; guns are
 * shared pointers, so a change made through one gun list shows in the other. The list of available
 * guns is derived from the flag on each gun, and the gun picks read that list, so it must be built
 * first. Both filling the asset from the built-in catalogue and reading it from JSON run that
 * rebuild, but at different points of their work.
 */
#include "data/data_container.h"

#include <fstream>

#include <algorithm>

#include "data/achievement_definitions.h"
#include "data/builtin_catalogue.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "data/json_fields.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"

namespace grell {
namespace {

// The size is passed as the upper bound, so the pick relies on Range leaving that bound out: with
// three candidates the index has to be 0, 1 or 2.
template <typename T>
T* PickRandom(const std::vector<T*>& candidates) {
    // Without candidates there is no valid index, so the test has to come before the draw.
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
}

// A list of shared pointers does not match the raw-pointer template, hence this overload; the
// result shares ownership of the picked gun.
GunPtr PickRandom(const std::vector<GunPtr>& candidates) {
    if (candidates.empty()) return nullptr;
    return candidates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
}

// Tests the node before its children, so a parent precedes its descendants in the result. The
// recursion goes as deep as the hierarchy, and the collected pointers do not own their objects.
template <typename Keep>
void CollectHidden(Transform& node, const Keep& keep, std::vector<GameObject*>& out) {
    if (keep(node.gameObject())) out.push_back(&node.gameObject());
    for (int i = 0; i < node.childCount(); ++i) {
        if (Transform* child = node.GetChild(i)) CollectHidden(*child, keep, out);
    }
}

}  // namespace

// --- look-ups --------------------------------------------------------------------------------------

const Map* DataContainer::MapOfScene(int sceneNumber) const {
    const auto& maps = allMapsForGame.mapsForGame;
    // Scene numbers start at 1 while the list starts at 0: with five maps, scene 1 gives index 0
    // and scene 5 gives index 4, while 0 and 6 give null. The range is checked before the
    // subtraction and the cast to an unsigned index, where scene 0 would otherwise become a huge
    // number.
    if (sceneNumber < 1 || sceneNumber > static_cast<int>(maps.size())) return nullptr;
    return &maps[static_cast<std::size_t>(sceneNumber - 1)];
}

std::shared_ptr<Texture> DataContainer::GetMeBackground() const {
    Engine* engine = Engine::CurrentOrNull();
    // The variant is tested before its path is read, since an empty optional must not be
    // dereferenced.
    if (!gameType || gameType->backgroundBack.empty() || !engine) return nullptr;
    return engine->resources().Load<Texture>(gameType->backgroundBack);
}

std::string DataContainer::GetMeBackgroundForMap(int sceneNumber) const {
    const Map* map = MapOfScene(sceneNumber);
    return map ? map->texturePath : std::string();
}

int DataContainer::GetMeMapSizeForCurrentMap(int sceneNumber) const {
    const Map* map = MapOfScene(sceneNumber);
    return map ? static_cast<int>(map->size) : 0;
}

std::string DataContainer::GetMeMapEnvironmentForCurrentMap(int sceneNumber) const {
    const Map* map = MapOfScene(sceneNumber);
    return map ? MapEnvironmentName(map->environment) : std::string();
}

// The result points into allMapsEver, so it is valid only until that vector grows or is replaced.
// The name has to match exactly, including case.
Map* DataContainer::GetMapFromName(std::string_view mapName) {
    auto found =
        std::find_if(allMapsEver.begin(), allMapsEver.end(), [&](const Map& m) { return m.mapName == mapName; });
    return found == allMapsEver.end() ? nullptr : &*found;
}

// Searches the full catalogue, not the maps of this game. Writing through the result leaves the
// copy in allMapsForGame as it was.
Map* DataContainer::GetMapFromName(int mapID) {
    auto found = std::find_if(allMapsEver.begin(), allMapsEver.end(), [&](const Map& m) { return m.id == mapID; });
    return found == allMapsEver.end() ? nullptr : &*found;
}

// Only the ids are compared, so a record with another name or unlock flag still finds its place.
int DataContainer::GetMapPosFromAllMapsForGame(const Map& mapSearched) const {
    const auto& maps = allMapsForGame.mapsForGame;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        if (maps[i].id == mapSearched.id) return static_cast<int>(i);
    }
    return -1;
}

// Matches by name, not by id. With game maps A, X, B and a catalogue of B, A the result is 1, 0: X
// is left out, so a position in the result need not be the same position in the game's list.
std::vector<int> DataContainer::ReturnPosOfMapsFromInfo() const {
    std::vector<int> positions;
    for (const Map& map : allMapsForGame.mapsForGame) {
        for (std::size_t i = 0; i < allMapsEver.size(); ++i) {
            if (allMapsEver[i].mapName == map.mapName) {
                positions.push_back(static_cast<int>(i));
                // Stops at the first namesake, so a name that occurs twice in the catalogue adds
                // one position.
                break;
            }
        }
    }
    return positions;
}

// Searches every catalogue gun, available or not, and returns the shared record itself, so changes
// made through it reach the catalogue.
GunPtr DataContainer::GetGunDataForIDPlayerPrefs(int gID) const {
    for (const GunPtr& gun : allGuns) {
        if (gun && gun->ID == gID) return gun;
    }
    return nullptr;
}

// --- random picks ----------------------------------------------------------------------------------

GunPtr DataContainer::GetGunToBeUnlocked() const {
    // The candidates come from allGunsAvailable, so a changed availability flag has no effect here
    // until that list is rebuilt.
    std::vector<GunPtr> candidates;
    for (const GunPtr& gun : allGunsAvailable) {
        if (gun && !gun->Unlocked) candidates.push_back(gun);
    }
    return PickRandom(candidates);
}

Map* DataContainer::GetMapToBeUnlocked() {
    std::vector<Map*> candidates;
    // Iterates by reference because the addresses are kept: the result points into this game's
    // list, and unlocking through it does not touch the catalogue record. SetMapsFromInfo
    // invalidates the pointer when it clears the list.
    for (Map& map : allMapsForGame.mapsForGame) {
        if (!map.unlocked) candidates.push_back(&map);
    }
    return PickRandom(candidates);
}

GunPtr DataContainer::GetGunForBooster() const {
    std::vector<GunPtr> candidates;
    for (const GunPtr& gun : allGunsAvailable) {
        // This only selects a gun; starting the boost is left to the caller, and until BoostActive
        // is set the same gun can be picked again.
        if (gun && gun->Unlocked && !gun->BoostActive) candidates.push_back(gun);
    }
    return PickRandom(candidates);
}

std::array<Chest, 6> DataContainer::GetAllChests() {
    // The first argument of each chest equals its position in the array, so keep the two in step
    // when reordering.
    return {Chest(0, "YmChest1", "Chests/Chest and cards 1", "Assets/FBX/Chest/Textures/chest1.png"),
            Chest(1, "YmChest2", "Chests/Chest and cards 2", "Assets/FBX/Chest/Textures/chest2.png"),
            Chest(2, "YmChest3", "Chests/Chest and cards 3", "Assets/FBX/Chest/Textures/chest3.png"),
            Chest(3, "MilitaryChest1", "Chests/Chest and cards 4", "Assets/FBX/Chest/Textures/chest4.png"),
            Chest(4, "MilitaryChest2", "Chests/Chest and cards 5", "Assets/FBX/Chest/Textures/chest5.png"),
            Chest(5, "MilitaryChest3", "Chests/Chest and cards 6", "Assets/FBX/Chest/Textures/chest6.png")};
}

std::string DataContainer::GetPathForType(OurGameCompany, EnviromentSoundType) {
    return "Audio/AudioMaps/Nature/active_Scene";
}

std::vector<GameObject*> DataContainer::FindHiddenObjectByTag(std::string_view tag, Transform& parent) {
    std::vector<GameObject*> found;
    CollectHidden(
        parent, [&](const GameObject& o) { return o.tag() == tag; }, found);
    return found;
}

std::vector<GameObject*> DataContainer::FindHiddenObjectByName(std::string_view m_name, Transform& parent) {
    std::vector<GameObject*> found;
    CollectHidden(
        parent, [&](const GameObject& o) { return o.name() == m_name; }, found);
    return found;
}

// --- run-time tables -------------------------------------------------------------------------------

void DataContainer::SetAchivments() {
    // The tables are emptied first, so repeated calls do not add the same guns twice.
    stepLists.clear();
    achTypes.clear();
    allGunsAvailable.clear();
    for (const GunPtr& gun : allGuns) {
        if (gun && gun->isAvailableInThisGame) allGunsAvailable.push_back(gun);
    }
    // There are six type names but seven step lists: key 6, the gun experience steps, has no entry
    // in achTypes, so code walking both maps cannot assume equal keys.
    achTypes = {{0, "guns"},       {1, "gamePlayed"}, {2, "gameWin"},
                {3, "killedBots"}, {4, "bullets"},    {5, "playedOwerTime"}};
    // The values are addresses of member vectors. Refilling or reassigning one of those vectors
    // keeps its address, so the index stays valid without another rebuild.
    stepLists = {{0, &tweaponSteps},  {1, &tgamePlayedSteps},    {2, &tgameWinSteps}, {3, &tkillPlayedSteps},
                 {4, &tbulletsSteps}, {5, &tplayedMinutesSteps}, {6, &txpSteps}};
}

void DataContainer::GunDefaultStats() {
    for (const GunPtr& gun : allGuns) {
        // Tests the flag on the master list instead of walking allGunsAvailable, so this works
        // even before that list has been built.
        if (gun && gun->isAvailableInThisGame) gun->SetGunLevel(gun->GunLevel);
    }
}

void DataContainer::SetMapsFromInfo(const std::vector<Map>& mapsInfo) {
    auto& forGame = allMapsForGame.mapsForGame;
    // The list is cleared before mapsInfo is read, so the caller must not pass this same list as
    // the argument.
    forGame.clear();
    for (const Map& info : mapsInfo) {
        Map* catalogueMap = GetMapFromName(info.id);
        if (!catalogueMap) continue;
        // The catalogue flag is set before the copy below is taken, so a newly added map already
        // carries it. For the ids 3 (locked), 1, 3 (unlocked) the result is 3, 1 with map 3
        // unlocked in both places.
        catalogueMap->unlocked = info.unlocked;
        auto present = std::find_if(forGame.begin(), forGame.end(), [&](const Map& m) { return m.id == info.id; });
        if (present != forGame.end()) {
            // A repeated id already has its copy in the list, which the catalogue update above
            // does not reach.
            present->unlocked = info.unlocked;
        } else {
            forGame.push_back(*catalogueMap);
        }
    }
}

void DataContainer::SetGunsFromInfo(const std::vector<GunPtr>& gunsInfo) {
    // As with the maps, clearing comes first, so gunsInfo must not be allGunsAvailable itself.
    allGunsAvailable.clear();
    for (const GunPtr& gun : allGuns) {
        // Every flag is dropped before the records are applied, so a catalogue gun that gunsInfo
        // does not name ends up unavailable.
        if (gun) gun->isAvailableInThisGame = false;
    }
    for (const GunPtr& info : gunsInfo) {
        if (!info) continue;
        auto place =
            std::find_if(allGuns.begin(), allGuns.end(), [&](const GunPtr& g) { return g && g->Name == info->Name; });
        // A name unknown to the catalogue is skipped: this replaces records and adds none.
        if (place == allGuns.end()) continue;
        *place = info;
        // The caller's record itself now sits in the catalogue, not a copy, so the caller and both
        // lists share it from here on. Pointers to the replaced record no longer refer to a
        // catalogue gun.
        info->isAvailableInThisGame = true;
        allGunsAvailable.push_back(info);
    }
}

void DataContainer::ResetGunsToInitState() {
    for (const GunPtr& gun : allGunsAvailable) {
        if (!gun) continue;
        // Unlocked is left alone, so a gun the player has unlocked stays unlocked at level 0.
        gun->GunLevel = 0;
        gun->Experience = 0;
        gun->BoostActive = false;
        gun->boostEndTime.clear();
    }
}

void DataContainer::FindAndReplace(int editedMapID, const Map& tMap) {
    // The id and unlock flag stay. The copy in allMapsForGame keeps its old name until
    // SetMapsFromInfo rebuilds it, and until then ReturnPosOfMapsFromInfo, which compares names,
    // may not find it.
    if (Map* map = GetMapFromName(editedMapID)) {
        map->mapName = tMap.mapName;
        map->texturePath = tMap.texturePath;
    }
}

// --- match hooks -----------------------------------------------------------------------------------

void DataContainer::CallGameplayInAllScenes() {
    last_scene_loaded_ID = 0;
    // The name is derived from the current value of GAMEPLAY, so that has to be set before this
    // call.
    Constants::GAMEPLAY_NAME = GameplayName(Constants::GAMEPLAY);
}

Status DataContainer::ExportAchievementsData(const std::filesystem::path& file) const {
    // Unset definitions count as success, and an existing file is then left untouched.
    if (!availableGlobalAchivements) return {};
    std::error_code error;
    // The error code is not looked at here: if the directory could not be made, opening the file
    // fails and the stream test below reports it.
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << SerializeBinaryDataToString(*availableGlobalAchivements);
    // Closing before the test flushes the buffer, so a write that fails only at that point, as on
    // a full disk, is reported too.
    out.close();
    if (!out) return Error{"Cannot write " + file.string()};
    return {};
}

void DataContainer::SetStartMultiplayer() {
    GameObject* shooter = Helpers::GetShooter();
    if (!shooter) return;
    // The marker is disabled, not removed, so it can be enabled again later.
    if (Component* marker = shooter->GetComponent(kRadarMarkerClass)) marker->SetEnabled(false);
}

void DataContainer::StopLooping() {
    useRadar = false;
    useThermal = false;
    useNightVision = false;
    // Unlike the three switches above, which belong to this asset, this one is static in Constants
    // and so applies to the whole process.
    Constants::AUTOMATIC_LOAD_SCENE = false;
}

// --- the built-in catalogue ------------------------------------------------------------------------

void DataContainer::SetInitialMaps(const BuiltInCatalogue& catalogue) {
    gameType = catalogue.gameType;
    // Appending may move the existing records, so map pointers obtained earlier must be looked up
    // again.
    allMapsEver.insert(allMapsEver.end(), catalogue.allMapsEver.begin(), catalogue.allMapsEver.end());
    // The available list is rebuilt before the new guns arrive, so it holds only guns that were
    // already in the asset.
    SetAchivments();
    // Each gun is copied into a record of its own, so later changes to levels or unlock flags do
    // not reach the built-in catalogue.
    for (const GunClass& gun : catalogue.allGuns) allGuns.push_back(std::make_shared<GunClass>(gun));
    collectableSuplemetsList.insert(collectableSuplemetsList.end(), catalogue.collectableSuplemetsList.begin(),
                                    catalogue.collectableSuplemetsList.end());
    // The panel effects are replaced, like the game variant and unlike the appended lists, so
    // running this twice does not double them.
    guiAnimations = catalogue.guiAnimations;
    guiParticles = catalogue.guiParticles;
}

// --- stored form -----------------------------------------------------------------------------------

namespace {

template <typename T>
Json ListToJson(const std::vector<T>& records) {
    // Starting from an explicit array makes an empty list come out as an empty array instead of
    // null.
    Json list = Json::array();
    for (const T& record : records) list.push_back(ToJson(record));
    return list;
}

Json GunsToJson(const std::vector<GunPtr>& guns) {
    Json list = Json::array();
    for (const GunPtr& gun : guns) {
        // Null entries are left out, so the guns after one move up a position when the list is
        // read back.
        if (gun) list.push_back(ToJson(*gun));
    }
    return list;
}

template <typename Enum>
void ReadEnum(JsonFieldReader& r, std::string_view key, Enum& out, std::initializer_list<Enum> members) {
    // Starts from the current value, so a missing key leaves a number that matches a member and
    // the default survives. A stored 7 for ratingPlatform matches none of 0, 1 and 2: it is noted
    // and the field keeps its earlier value. A new enum member must also be added to the list
    // passed in, or its number is rejected.
    int number = static_cast<int>(out);
    r.Int(key, number);
    for (Enum member : members) {
        if (static_cast<int>(member) == number) {
            out = member;
            return;
        }
    }
    r.Note("DataContainer member \"" + std::string(key) + "\" names no member: " + std::to_string(number));
}

Json ColorToJson(const Color& c) {
    // The components are stored by position, so this order must stay the same as the one ReadColor
    // uses.
    return Json::array({c.r, c.g, c.b, c.a});
}

// Four numbers; anything else keeps the default and is noted.
void ReadColor(JsonFieldReader& r, const Json& json, const char* key, Color& out) {
    const Json* value = Find(json, key);
    if (!value || value->is_null()) return;
    // The size and every element are checked before anything is assigned, so a bad array cannot
    // leave a colour half changed.
    if (!value->is_array() || value->size() != 4 ||
        !std::all_of(value->begin(), value->end(), [](const Json& v) { return v.is_number(); })) {
        r.Note("DataContainer member \"" + std::string(key) + "\" is not four numbers");
        return;
    }
    out = Color{(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>(), (*value)[3].get<float>()};
}

}  // namespace

// The keys must match those in FromJson letter for letter, since a renamed key reads as missing
// and silently falls back to the default. Enums are written as their numbers, so renumbering a
// member changes what existing documents mean. last_scene_loaded_ID and onlyOneWeapon are not
// written, nor are the tables SetAchivments rebuilds.
Json ToJson(const DataContainer& a) {
    return Json{{"gameType", a.gameType ? ToJson(*a.gameType) : Json()},
                {"allMapsEver", ListToJson(a.allMapsEver)},
                {"allMapsForGame", ToJson(a.allMapsForGame)},
                {"allGuns", GunsToJson(a.allGuns)},
                {"tweaponSteps", a.tweaponSteps},
                {"tgamePlayedSteps", a.tgamePlayedSteps},
                {"tgameWinSteps", a.tgameWinSteps},
                {"tkillPlayedSteps", a.tkillPlayedSteps},
                {"tbulletsSteps", a.tbulletsSteps},
                {"tplayedMinutesSteps", a.tplayedMinutesSteps},
                {"txpSteps", a.txpSteps},
                {"collectableSuplemetsList", ListToJson(a.collectableSuplemetsList)},
                {"useChest", a.useChest},
                {"guiAnimations", ListToJson(a.guiAnimations)},
                {"guiParticles", ListToJson(a.guiParticles)},
                {"BTN_RESTART_VISIBLE", a.BTN_RESTART_VISIBLE},
                {"AUTOMATIC_RESTART", a.AUTOMATIC_RESTART},
                {"useRadar", a.useRadar},
                {"useThermal", a.useThermal},
                {"useNightVision", a.useNightVision},
                {"isVR", a.isVR},
                {"useNameplates", a.useNameplates},
                {"useHitIndicator", a.useHitIndicator},
                {"useKillInfo", a.useKillInfo},
                {"useDisplayDamage", a.useDisplayDamage},
                {"hasMonsters", a.hasMonsters},
                {"videoRewardType", static_cast<int>(a.videoRewardType)},
                {"allMasterNotifications", a.allMasterNotifications},
                {"useMasterNotifications", a.useMasterNotifications},
                {"ratingPlatform", static_cast<int>(a.ratingPlatform)},
                {"ratingAppleStoreID", a.ratingAppleStoreID},
                {"ratingSessions", a.ratingSessions},
                {"useRateUs", a.useRateUs},
                {"useFacebook", a.useFacebook},
                {"selectedCompany", static_cast<int>(a.selectedCompany)},
                {"btnLblColor", ColorToJson(a.btnLblColor)},
                {"lblTitleColor", ColorToJson(a.lblTitleColor)},
                {"lblPlayColor", ColorToJson(a.lblPlayColor)},
                {"clrAchivementActive", ColorToJson(a.clrAchivementActive)},
                {"clrAchivementInactive", ColorToJson(a.clrAchivementInactive)},
                {"availableGlobalAchivements",
                 a.availableGlobalAchivements ? AchievementMapToJson(*a.availableGlobalAchivements) : Json(nullptr)}};
}

Status FromJson(const Json& json, DataContainer& a) {
    // The reader gathers the problems as notes, so one bad member does not stop the rest; the
    // combined result is returned at the end. Fields are filled in place, so a member that is
    // missing keeps whatever the asset held before the call.
    JsonFieldReader r(json, "DataContainer");
    if (const Json* gameType = Find(json, "gameType"); gameType && !gameType->is_null()) {
        GameTypes read;
        if (Status s = FromJson(*gameType, read); !s) r.Note(s.error());
        // The variant is stored even when reading it reported a problem, so whatever could be read
        // is kept. The achievement definitions further down are handled more strictly.
        a.gameType = std::move(read);
    }
    r.List("allMapsEver", a.allMapsEver);
    if (const Json* forGame = Find(json, "allMapsForGame"); forGame && !forGame->is_null()) {
        if (Status s = FromJson(*forGame, a.allMapsForGame); !s) r.Note(s.error());
    }
    r.List("allGuns", a.allGuns, [](const Json& e, GunPtr& gun) {
        // The list holds pointers, so each element needs a fresh gun before its fields can be read
        // into it.
        gun = std::make_shared<GunClass>();
        return FromJson(e, *gun);
    });
    r.IntList("tweaponSteps", a.tweaponSteps);
    r.IntList("tgamePlayedSteps", a.tgamePlayedSteps);
    r.IntList("tgameWinSteps", a.tgameWinSteps);
    r.IntList("tkillPlayedSteps", a.tkillPlayedSteps);
    r.IntList("tbulletsSteps", a.tbulletsSteps);
    r.IntList("tplayedMinutesSteps", a.tplayedMinutesSteps);
    r.IntList("txpSteps", a.txpSteps);
    r.List("collectableSuplemetsList", a.collectableSuplemetsList);
    r.Bool("useChest", a.useChest);
    r.List("guiAnimations", a.guiAnimations);
    r.List("guiParticles", a.guiParticles);
    r.Bool("BTN_RESTART_VISIBLE", a.BTN_RESTART_VISIBLE);
    r.Bool("AUTOMATIC_RESTART", a.AUTOMATIC_RESTART);
    r.Bool("useRadar", a.useRadar);
    r.Bool("useThermal", a.useThermal);
    r.Bool("useNightVision", a.useNightVision);
    r.Bool("isVR", a.isVR);
    r.Bool("useNameplates", a.useNameplates);
    r.Bool("useHitIndicator", a.useHitIndicator);
    r.Bool("useKillInfo", a.useKillInfo);
    r.Bool("useDisplayDamage", a.useDisplayDamage);
    r.Bool("hasMonsters", a.hasMonsters);
    ReadEnum(r, "videoRewardType", a.videoRewardType, {videoReward::Coins, videoReward::Exp, videoReward::None});
    if (const Json* notifications = Find(json, "allMasterNotifications"); notifications && !notifications->is_null()) {
        if (notifications->is_array()) {
            // The array is taken over whole without looking at its elements, so their form is not
            // checked here.
            a.allMasterNotifications = *notifications;
        } else {
            r.Note("DataContainer member \"allMasterNotifications\" is not an array");
        }
    }
    r.Bool("useMasterNotifications", a.useMasterNotifications);
    using RP = DataContainer::RatingPlatform;
    ReadEnum(r, "ratingPlatform", a.ratingPlatform, {RP::Amazon, RP::AppleStore, RP::GooglePlay});
    r.Int("ratingAppleStoreID", a.ratingAppleStoreID);
    r.Int("ratingSessions", a.ratingSessions);
    r.Bool("useRateUs", a.useRateUs);
    r.Bool("useFacebook", a.useFacebook);
    using OC = DataContainer::OurGameCompany;
    ReadEnum(r, "selectedCompany", a.selectedCompany, {OC::None, OC::VarnelGames, OC::Quorel});
    // Each key is paired with the address of its field, so the loop writes straight into the
    // asset. A new colour needs an entry here and one in ToJson.
    for (auto [key, colour] :
         {std::pair{"btnLblColor", &a.btnLblColor}, std::pair{"lblTitleColor", &a.lblTitleColor},
          std::pair{"lblPlayColor", &a.lblPlayColor}, std::pair{"clrAchivementActive", &a.clrAchivementActive},
          std::pair{"clrAchivementInactive", &a.clrAchivementInactive}})
        ReadColor(r, json, key, *colour);
    if (const Json* definitions = Find(json, "availableGlobalAchivements"); definitions && !definitions->is_null()) {
        // Read into a local first and moved over only on success, so unreadable definitions leave
        // the earlier ones in place.
        AchievementMap read;
        if (Status s = AchievementMapFromJson(*definitions, read); !s)
            r.Note("DataContainer member \"availableGlobalAchivements\": " + s.error());
        else
            a.availableGlobalAchivements = std::move(read);
    }
    // The available guns and the step-list index are run-time tables: made from what was just read.
    a.SetAchivments();
    // The tables have been rebuilt by now even if members were noted, so an asset that returns an
    // error still has a gun list and step index matching what was read.
    return r.status();
}

}  // namespace grell
