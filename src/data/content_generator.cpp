/*
 * Builds the content in memory, applies this game's choices and writes the result as JSON files
 * plus a binary copy. The characters take their weapons from a filled DataContainer, so whatever
 * makes characters makes the content first. The achievement definitions need both, which is why a
 * temporary character set is built inside the content step. WriteContentAssets runs the whole
 * chain and stops at the first failure, leaving the files already written in place.
 */
#include "data/content_generator.h"

#include "data/achievement_definitions.h"

#include <charconv>
#include <fstream>

#include "data/builtin_catalogue.h"
#include "platform/core/document_file.h"

namespace grell {
namespace {

// Humans move with the state-machine animator when their model has one, otherwise with legacy
// clips; in survival the player's own controller takes over. Creatures name their creature
// controller in both modes.
void SetControllers(Characters& asset) {
    for (const CharacterPtr& character : asset.allCharacters) {
        const bool guard = character->characterName == "Guard";
        if (guard) {
            character->myBehaviour = MyAiBehaviour::GuardMecanim;
        } else {
            character->myBehaviour =
                character->isAnimator ? MyAiBehaviour::MecanimController : MyAiBehaviour::AnimationController;
        }
        character->mySurvivalBehaviour = guard ? MyAiBehaviour::GuardMecanim : MyAiBehaviour::SurvivalPlayer;
    }
    for (const CharacterPtr& creature : asset.allMonsters) {
        std::optional<MyAiBehaviour> controller = ParseMyAiBehaviour(creature->characterName);
        // Controllers are looked up by the creature's own name, but the Trex uses the one called
        // Rex, so it is set by hand. A name that matches no controller falls back to
        // AnimationController below.
        if (creature->characterName == "Trex") controller = MyAiBehaviour::Rex;
        creature->myBehaviour = controller.value_or(MyAiBehaviour::AnimationController);
        creature->mySurvivalBehaviour = creature->myBehaviour;
        // A creature without a row in the table keeps the base attack it already had.
        for (const CreatureBite& bite : kCreatureBites) {
            if (bite.name == creature->characterName) creature->SetBaseAttack(bite.baseAttack);
        }
    }
}

// Float fields are written with the fewest digits that read back as the same float ("0.3", not the
// double nearest to the float), so the files stay readable and read back unchanged.
void TidyFloats(Json& value) {
    if (value.is_structured()) {
        for (Json& element : value) TidyFloats(element);
    } else if (value.is_number_float()) {
        char text[32];
        // The cast to float makes to_chars pick the shortest float form: 0.3f is stored as the
        // double 0.30000001192..., prints as "0.3" and is parsed back as the double 0.3. The text
        // has no terminating zero, so `end` marks where it stops.
        auto end = std::to_chars(text, text + sizeof text, static_cast<float>(value.get<double>())).ptr;
        double shortest = 0.0;
        std::from_chars(text, end, shortest);
        value = shortest;
    }
}

}  // namespace

Status WriteContentFile(const std::filesystem::path& file, std::string_view text) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return Error{"Cannot make " + file.parent_path().string() + ": " + error.message()};
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so a full disk may show only now. The single check after
    // it covers a failed open, write or flush.
    out.close();
    if (!out) return Error{"Cannot write " + file.string()};
    return {};
}

void MakeContentAsset(DataContainer& asset) {
    asset.SetInitialMaps(MakeBuiltInCatalogue());

    // Appending in table order sets the menu order. An id the catalogue lacks is skipped and later
    // maps move up: without map 5, map 1 would come second.
    for (const MapChoice& choice : kMapsOfThisGame) {
        if (const Map* map = asset.GetMapFromName(choice.id)) {
            // The unlocked flag is set on a copy, so the map that was looked up keeps its own.
            Map forGame = *map;
            forGame.unlocked = choice.unlocked;
            asset.allMapsForGame.mapsForGame.push_back(std::move(forGame));
        }
    }
    for (int id : kGunsOfThisGame) {
        // Marks the gun itself through its pointer; whether it is locked is left as the catalogue
        // has it.
        if (GunPtr gun = asset.GetGunDataForIDPlayerPrefs(id)) gun->isAvailableInThisGame = true;
    }
    asset.SetAchivments();

    for (CollectableSuplements& kind : asset.collectableSuplemetsList) kind.unLocked = true;
    asset.hasMonsters = true;
    asset.useChest = true;
    asset.useThermal = true;
    asset.useNightVision = true;
    asset.useMasterNotifications = true;
    asset.useKillInfo = true;
    asset.useDisplayDamage = true;

    asset.btnLblColor = Color::White;
    asset.lblTitleColor = Color::White;
    asset.lblPlayColor = Color::Yellow;
    asset.clrAchivementActive = Color::Green;
    asset.clrAchivementInactive = Color::Gray;

    // These characters serve only the achievement definitions and are then discarded. They come
    // after the gun choices because their weapons are looked up in `asset`.
    Characters characters;
    MakeCharactersAsset(asset, characters);
    asset.availableGlobalAchivements = MakeAchievementDefinitions(asset, characters);
}

void MakeCharactersAsset(const DataContainer& content, Characters& asset) {
    // The lookup works on `content` by reference, so its catalogue must be filled before this
    // call. Controllers follow, as they are assigned to the characters and creatures already in
    // the lists.
    asset.InitializeData([&content](int id) { return content.GetGunDataForIDPlayerPrefs(id); });
    SetControllers(asset);
}

Json MakeContentAssetJson() {
    DataContainer asset;
    MakeContentAsset(asset);
    return ToJson(asset);
}

Json MakeCharactersAssetJson() {
    DataContainer content;
    MakeContentAsset(content);
    Characters asset;
    MakeCharactersAsset(content, asset);
    return ToJson(asset);
}

std::string AssetText(const Json& asset) {
    // Tidied on a copy, because the caller's JSON is const and keeps its full doubles.
    Json tidy = asset;
    TidyFloats(tidy);
    return WriteJson(tidy, 1) + "\n";
}

Status WriteContentAssets(const std::filesystem::path& resourcesDir) {
    std::error_code error;
    std::filesystem::create_directories(resourcesDir, error);
    if (error) return Error{"Cannot make " + resourcesDir.string() + ": " + error.message()};
    if (Status s = WriteContentFile(resourcesDir / kDataContainerAssetFile, AssetText(MakeContentAssetJson())); !s)
        return s;
    // The start-up reads the content asset from its binary copy (PrefetchContentAssets).
    if (Status s = WriteBinaryCopy(resourcesDir / kDataContainerAssetFile); !s) return s;
    // Built a second time because the JSON maker above returns only the JSON, while the
    // achievements export needs the container itself.
    DataContainer content;
    MakeContentAsset(content);
    if (Status s = content.ExportAchievementsData(resourcesDir / kAchievementsSettingsFile); !s) return s;
    return WriteContentFile(resourcesDir / kCharactersAssetFile, AssetText(MakeCharactersAssetJson()));
}

}  // namespace grell
