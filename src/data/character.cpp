/*
 * Builds, looks up, edits, compares and stores the records of characters and creatures.
 * InitializeData fills the full lists from two built-in tables, taking guns from the catalogue
 * function, while FromJson fills them from a stored asset. Both ways end by refilling the
 * available lists, and the lookups search only those, so a changed `available` flag has no effect
 * on them until SetAvailableCharacters or SetAvailableMonsters runs again. Inside a record,
 * points, armour and attack depend on the attributes and are refreshed after an attribute changes.
 */
#include "data/character.h"

#include <array>
#include <tuple>

#include "data/json_fields.h"
#include "platform/base/log.h"
#include "platform/base/random.h"

namespace grell {

namespace {

// The position of a name is the number of its MyAiBehaviour value, so index 4 is "Rex". Both
// conversions rely on this, and the array's size is the upper limit for numbers read from JSON.
// ToJson writes these texts, so renaming one makes assets stored with the old name fail for that
// member.
constexpr std::array<std::string_view, 10> kBehaviourNames = {"AnimationController",
                                                              "MecanimController",
                                                              "GuardMecanim",
                                                              "SurvivalPlayer",
                                                              "Rex",
                                                              "Triceratops",
                                                              "Raptor",
                                                              "Deer",
                                                              "Guard",
                                                              "Bear"};

}  // namespace

// A value outside the table is returned as its number, so 12 gives "12" instead of an error.
std::string MyAiBehaviourName(MyAiBehaviour behaviour) {
    const int value = static_cast<int>(behaviour);
    if (value >= 0 && value < static_cast<int>(kBehaviourNames.size())) return std::string(kBehaviourNames[value]);
    return std::to_string(value);
}

// The match is exact, including case: "Rex" gives value 4, while "rex" and the digit text "4" both
// give nullopt.
std::optional<MyAiBehaviour> ParseMyAiBehaviour(std::string_view name) {
    for (std::size_t i = 0; i < kBehaviourNames.size(); ++i) {
        if (kBehaviourNames[i] == name) return static_cast<MyAiBehaviour>(i);
    }
    return std::nullopt;
}

// --- CharacterData ---------------------------------------------------------------------------------

CharacterData CharacterData::CopyFrom(const CharacterData& charData) {
    // Starts from a default record and takes over the listed members only; anything not listed
    // keeps its default. A member added to CharacterData is not copied until it is added here.
    CharacterData copy;
    copy.vitality = charData.vitality;
    copy.astral = charData.astral;
    copy.baseAttack = charData.baseAttack;
    copy.strength = charData.strength;
    copy.id = charData.id;
    copy.unlocked = charData.unlocked;
    copy.available = charData.available;
    copy.isAnimator = charData.isAnimator;
    copy.characterName = charData.characterName;
    copy.characterDescription = charData.characterDescription;
    copy.prefabPath = charData.prefabPath;
    copy.iconStateFind = charData.iconStateFind;
    copy.iconStateCatched = charData.iconStateCatched;
    copy.iconStateDetails = charData.iconStateDetails;
    copy.myBehaviour = charData.myBehaviour;
    copy.mySurvivalBehaviour = charData.mySurvivalBehaviour;
    // Must come last, because it works from the attributes set above. The source's current points,
    // armour and attack are not carried over.
    copy.Load();
    return copy;
}

// The attributes have to be set before this is called. CopyFrom and InitializeCharacters do so;
// reading from JSON and InitializeMonsters leave Load out and keep the values they were given.
void CharacterData::Load() {
    RegenerateVitalityAstralPoints();
    SetArmorRating();
    SetAttack();
}

int CharacterData::NumberForChanceToHit() {
    return Random::Range(1, 100);
}

// Duplicates are found by pointer, not by content: adding the same gun object twice leaves one
// entry, but two equal guns held in separate objects are both kept.
void CharacterData::AddWeaponToWeaponList(std::shared_ptr<GunClass> oneGun) {
    for (const auto& held : weapons) {
        if (held == oneGun) return;
    }
    weapons.push_back(std::move(oneGun));
}

void CharacterData::PlayerIncreaseStrength() {
    // The four increase methods share this pattern: without a free point nothing changes,
    // otherwise one point moves from GP_ to the attribute and their sum stays the same. GP_ 2 and
    // strength 30 become 1 and 31.
    if (GP_ <= 0) return;
    --GP_;
    ++strength;
    // Armour and attack are the values tied to strength, so they are refreshed after it has
    // changed; called earlier, they would still see the old strength.
    SetArmorRating();
    SetAttack();
}

void CharacterData::PlayerIncreaseDexterity() {
    if (GP_ <= 0) return;
    --GP_;
    // No derived value is refreshed for dexterity, here or in PlayerDecreaseDexterity.
    ++dexterity;
}

void CharacterData::PlayerIncreaseVitality() {
    if (GP_ <= 0) return;
    --GP_;
    ++vitality;
    SetVitalityPoints();
}

void CharacterData::PlayerIncreaseAstral() {
    if (GP_ <= 0) return;
    --GP_;
    ++astral;
    SetAstralPoints();
}

void CharacterData::PlayerDecreaseStrength() {
    // The decrease methods stop at zero, not at the value the record started with. Strength 1 with
    // GP_ 0 becomes 0 and 1, and a further call changes nothing.
    if (strength <= 0) return;
    --strength;
    ++GP_;
    SetArmorRating();
    SetAttack();
}

void CharacterData::PlayerDecreaseDexterity() {
    if (dexterity <= 0) return;
    --dexterity;
    ++GP_;
}

void CharacterData::PlayerDecreaseVitality() {
    if (vitality <= 0) return;
    --vitality;
    ++GP_;
    SetVitalityPoints();
}

void CharacterData::PlayerDecreaseAstralEnergy() {
    // Undoes one PlayerIncreaseAstral: after one call of each, astral and GP_ are back where they
    // were.
    if (astral <= 0) return;
    --astral;
    ++GP_;
    SetAstralPoints();
}

void CharacterData::AddToRighthand(const GunClass& wep) {
    // The slot is created on first use; later calls overwrite the ID and type of the item already
    // in it. Only these two values are set, and the gun itself is not kept.
    if (!weaponInRightHand_) weaponInRightHand_.emplace();
    weaponInRightHand_->SetID(wep.ID);
    weaponInRightHand_->SetTypeOfItem(ItemType::weapon);
}

bool CharacterData::operator==(const CharacterData& other) const {
    const auto fields = [](const CharacterData& c) {
        // std::tie builds tuples of references, so nothing is copied for the comparison. A new
        // member takes part in equality only once it is listed here.
        return std::tie(c.astral, c.dexterity, c.vitality, c.strength, c.astralPoints, c.vitalityPoints, c.baseAttack,
                        c.baseArmorRating, c.armorRating, c.attack, c.id, c.unlocked, c.available, c.isGuard,
                        c.isAnimator, c.isCharacter, c.characterName, c.characterDescription, c.prefabPath,
                        c.iconStateFind, c.iconStateCatched, c.iconStateDetails, c.audioClipsPath, c.hasTrophyOffsets,
                        c.cameraSize, c.offsetPosition, c.myBehaviour, c.mySurvivalBehaviour, c.GP_,
                        c.weaponInRightHand_, c.weaponInLeftHand_, c.ringLeft_, c.ringRight_, c.boots_, c.neckless_,
                        c.hat_, c.body_, c.pants_);
    };
    if (fields(*this) != fields(other) || weapons.size() != other.weapons.size()) return false;
    for (std::size_t i = 0; i < weapons.size(); ++i) {
        // Guns are compared by content and in order, unlike in AddWeaponToWeaponList. Two records
        // with separate but equal gun objects are equal; the same guns in another order are not.
        const GunClass* mine = weapons[i].get();
        const GunClass* theirs = other.weapons[i].get();
        // Covers the same object on both sides and also two null entries, so below this line a
        // null means that only one side has a gun.
        if (mine == theirs) continue;
        if (!mine || !theirs || !(*mine == *theirs)) return false;
    }
    return true;
}

// --- Characters ------------------------------------------------------------------------------------

namespace {

// Returns the first record in list order that matches, so among duplicates the earlier one wins.
// Null entries are skipped, and no match gives nullptr, which callers must check.
template <typename Match>
CharacterPtr FirstMatch(const std::vector<CharacterPtr>& records, Match match) {
    for (const CharacterPtr& record : records) {
        if (record && match(*record)) return record;
    }
    return nullptr;
}

// The available list shares its records with the full list, so an edit made through one is visible
// through the other. Clearing first makes repeated calls harmless, and the order of the full list
// is kept.
void RefillAvailable(const std::vector<CharacterPtr>& all, std::vector<CharacterPtr>& available) {
    available.clear();
    for (const CharacterPtr& record : all) {
        if (record && record->available) available.push_back(record);
    }
}

}  // namespace

CharacterPtr Characters::GetCharDataById(int id) const {
    return FirstMatch(allCharactersAvailable, [id](const CharacterData& c) { return c.id == id; });
}

// Ids are unique only within one kind: 1 is Smuggler among the built-in characters and Trex among
// the creatures. The same goes for the name "Guard", which is in both tables.
CharacterPtr Characters::GetMonsterForID(int id) const {
    return FirstMatch(allMonstersAvailable, [id](const CharacterData& c) { return c.id == id; });
}

CharacterPtr Characters::GetCharacterDataByName(std::string_view name) const {
    return FirstMatch(allCharactersAvailable, [name](const CharacterData& c) { return c.characterName == name; });
}

CharacterPtr Characters::GetMonsterDataByName(std::string_view name) const {
    return FirstMatch(allMonstersAvailable, [name](const CharacterData& c) { return c.characterName == name; });
}

CharacterPtr Characters::GetFirstCharacter() const {
    if (allCharactersAvailable.empty()) {
        Log::Error("The character asset has no available character.");
        return nullptr;
    }
    return allCharactersAvailable.front();
}

// Translates a position in the available list into an id. With all built-in characters available,
// position 5 gives id 6, because the table has no id 5. A position outside the list is logged and
// gives nullopt.
std::optional<int> Characters::GetCharacterForPositionInAvailableList(int posInList) const {
    if (posInList < 0 || posInList >= static_cast<int>(allCharactersAvailable.size())) {
        Log::Error("No available character at position " + std::to_string(posInList) + " (the list holds " +
                   std::to_string(allCharactersAvailable.size()) + ").");
        return std::nullopt;
    }
    const CharacterPtr& record = allCharactersAvailable[static_cast<std::size_t>(posInList)];
    // The -1 stands for a null entry; RefillAvailable never puts one into the list.
    return record ? record->id : -1;
}

void Characters::SetAvailableCharacters() {
    RefillAvailable(allCharacters, allCharactersAvailable);
}

void Characters::SetAvailableMonsters() {
    RefillAvailable(allMonsters, allMonstersAvailable);
}

void Characters::InitializeData(const GunCatalogue& catalogue) {
    // A missing catalogue is logged but does not stop the build: the characters are still made,
    // only without weapons.
    if (!catalogue) Log::Error(kNoCatalogueMessage);
    InitializeCharacters(catalogue);
    InitializeMonsters();
}

namespace {

struct BuiltInCharacter {
    int id;
    std::string_view name;
    bool isAnimator;
    int strength;
    int dexterity;
    int vitality;
    int astral;
    // Exactly five ids are expected. A shorter list in a row would be filled up with zeros, and
    // gun 0 would then be asked for.
    std::array<int, 5> weaponIds;
};

constexpr std::array<BuiltInCharacter, 6> kBuiltInCharacters = {{
    {0, "Dogga", true, 30, 15, 25, 20, {1, 2, 4, 6, 8}},
    {1, "Smuggler", true, 32, 11, 30, 23, {1, 2, 5, 9, 29}},
    {2, "Soldier", true, 35, 9, 7, 6, {13, 12, 15, 8, 19}},
    {3, "Policeman", true, 32, 11, 30, 23, {1, 2, 5, 9, 29}},
    {4, "Player", false, 30, 15, 25, 20, {1, 2, 4, 6, 8}},
    {6, "Guard", true, 32, 11, 30, 23, {1, 2, 5, 9, 29}},
}};

// The number columns are ordered differently from BuiltInCharacter: armour, astral, dexterity,
// vitality, strength here, against strength, dexterity, vitality, astral there. All are plain
// ints, so the compiler will not notice swapped values.
struct BuiltInCreature {
    int id;
    std::string_view name;
    bool isAnimator;
    int armorRating;
    int astral;
    int dexterity;
    int vitality;
    int strength;
    float cameraSize;
    std::string_view offsetPosition;
    std::string_view audioClipsPath;  // empty: the creature's name
    std::string_view description;
};

// The offset is three numbers in one text, separated by semicolons, and is passed on to the record
// unparsed.
constexpr std::array<BuiltInCreature, 6> kBuiltInCreatures = {{
    {1, "Trex", true, 3, 20, 15, 25, 30, 19.2f, "-0.289;-38.6;235.1", "Dino",
     "The tyrant lizard: a huge two-legged hunter with a massive skull and teeth as long as knives. It hears you "
     "long before it sees you."},
    {2, "Raptor", true, 4, 23, 11, 30, 32, 6.6f, "-0.289;-24.3;220.1", "Dino",
     "A quick, clever pack hunter with a sickle claw on each foot. Where there is one raptor, the others are close."},
    {3, "Triceratops", true, 6, 6, 9, 7, 35, 12.4f, "-0.289;-29.3;225.54", "Dino",
     "A heavy plant eater armoured with a bony frill and three horns. Calm until provoked, then it charges."},
    {4, "Deer", true, 2, 2, 5, 3, 10, 6.8f, "-0.289;-26.1;225.54", "",
     "A shy forest runner that bolts at the first sound and turns to fight only when cornered."},
    {5, "Guard", true, 4, 23, 11, 30, 32, 6.6f, "-0.289;-24.3;220.1", "", "Guards for players"},
    {6, "Bear", false, 5, 2, 5, 10, 15, 10.0f, "-0.289;-29.4;225.54", "", "Bear description"},
}};

}  // namespace

// Appends to allCharacters without clearing it, so running it on a filled asset adds the six rows
// again.
void Characters::InitializeCharacters(const GunCatalogue& catalogue) {
    for (const BuiltInCharacter& row : kBuiltInCharacters) {
        auto record = std::make_shared<CharacterData>();
        record->id = row.id;
        record->characterName = std::string(row.name);
        record->characterDescription = "No Description";
        record->prefabPath = record->characterName;
        record->audioClipsPath = record->characterName;
        record->isAnimator = row.isAnimator;
        record->strength = row.strength;
        record->dexterity = row.dexterity;
        record->vitality = row.vitality;
        record->astral = row.astral;
        // Placed after the attributes, since the derived values come from them.
        record->Load();
        if (catalogue) {
            for (int gunId : row.weaponIds) {
                // An id the catalogue does not know is left out without leaving a gap: if gun 4
                // were missing, Dogga would hold 1, 2, 6 and 8. The position in `weapons`
                // therefore need not match the position in the row.
                if (std::shared_ptr<GunClass> gun = catalogue(gunId)) record->weapons.push_back(std::move(gun));
            }
        }
        allCharacters.push_back(std::move(record));
    }
    // The loop does not set `available`, so the default of CharacterData decides whether the new
    // records appear in the available list.
    SetAvailableCharacters();
}

void Characters::InitializeMonsters() {
    for (const BuiltInCreature& row : kBuiltInCreatures) {
        auto record = std::make_shared<CharacterData>();
        record->id = row.id;
        record->characterName = std::string(row.name);
        record->characterDescription = std::string(row.description);
        record->prefabPath = record->characterName;
        // Several creatures can share one set of sounds: Trex, Raptor and Triceratops all use
        // "Dino", while Bear has no entry of its own and gets "Bear".
        record->audioClipsPath = row.audioClipsPath.empty() ? record->characterName : std::string(row.audioClipsPath);
        record->isCharacter = false;
        record->hasTrophyOffsets = true;
        record->isAnimator = row.isAnimator;
        // Creatures take their armour straight from the table, 3 for Trex. Load is not called
        // here, because its SetArmorRating step belongs to records whose armour is derived.
        record->armorRating = row.armorRating;
        record->astral = row.astral;
        record->dexterity = row.dexterity;
        record->vitality = row.vitality;
        record->strength = row.strength;
        record->cameraSize = row.cameraSize;
        record->offsetPosition = std::string(row.offsetPosition);
        allMonsters.push_back(std::move(record));
    }
    SetAvailableMonsters();
}

// --- JSON ------------------------------------------------------------------------------------------

namespace {

// Accepts a controller by name or by number from 0 to 9. A missing or null member is no error and
// leaves `out` as it was; an unknown name or a number out of range also leaves it, but is noted in
// the reader.
void ReadBehaviour(const Json& json, std::string_view key, MyAiBehaviour& out, JsonFieldReader& r) {
    const Json* member = Find(json, key);
    if (!member || member->is_null()) return;
    if (member->is_string()) {
        if (auto parsed = ParseMyAiBehaviour(member->get<std::string>())) {
            out = *parsed;
            return;
        }
    } else if (auto number = AsInt(*member); number && *number >= 0 && *number < int(kBehaviourNames.size())) {
        out = static_cast<MyAiBehaviour>(*number);
        return;
    }
    r.Note("CharacterData member \"" + std::string(key) + "\" names no controller");
}

// Each element gets its own new record before reading, so the entry is never null, and the status
// of the nested read is passed back to the list reader.
Status ReadCharacterList(const Json& element, CharacterPtr& out) {
    out = std::make_shared<CharacterData>();
    return FromJson(element, *out);
}

}  // namespace

// The members with plain JSON forms; the controller kinds (by name) and the weapons follow them.
constexpr auto kCharacterDataFields = [](auto& io, auto& c) {
    // Derived values such as attack and armorRating are stored as they are, and FromJson does not
    // call Load, so they return exactly as written. GP_ and the equipment slots are not part of
    // the JSON form.
    io.Int("astral", c.astral);
    io.Int("dexterity", c.dexterity);
    io.Int("vitality", c.vitality);
    io.Int("strength", c.strength);
    io.Int("astralPoints", c.astralPoints);
    io.Int("vitalityPoints", c.vitalityPoints);
    io.Int("baseAttack", c.baseAttack);
    io.Int("baseArmorRating", c.baseArmorRating);
    io.Int("armorRating", c.armorRating);
    io.Int("attack", c.attack);
    io.Int("id", c.id);
    io.Bool("unlocked", c.unlocked);
    io.Bool("available", c.available);
    io.Bool("isGuard", c.isGuard);
    io.Bool("isAnimator", c.isAnimator);
    io.Bool("isCharacter", c.isCharacter);
    io.Text("characterName", c.characterName);
    io.Text("characterDescription", c.characterDescription);
    io.Text("prefabPath", c.prefabPath);
    io.Text("iconStateFind", c.iconStateFind);
    io.Text("iconStateCatched", c.iconStateCatched);
    io.Text("iconStateDetails", c.iconStateDetails);
    io.Text("audioClipsPath", c.audioClipsPath);
    io.Bool("hasTrophyOffsets", c.hasTrophyOffsets);
    io.Float("cameraSize", c.cameraSize);
    io.Text("offsetPosition", c.offsetPosition);
};

Json ToJson(const CharacterData& c) {
    Json json = WriteFields(c, kCharacterDataFields);
    json["myBehaviour"] = MyAiBehaviourName(c.myBehaviour);
    json["mySurvivalBehaviour"] = MyAiBehaviourName(c.mySurvivalBehaviour);
    Json weapons = Json::array();
    // A null gun is written as JSON null instead of being skipped, so the other guns keep their
    // positions.
    for (const auto& gun : c.weapons) weapons.push_back(gun ? ToJson(*gun) : Json());
    json["weapons"] = std::move(weapons);
    return json;
}

Status FromJson(const Json& json, CharacterData& c) {
    // One reader serves the field table, the controller kinds and the weapons, so its status at
    // the end covers all three.
    JsonFieldReader r(json, "CharacterData");
    kCharacterDataFields(r, c);
    ReadBehaviour(json, "myBehaviour", c.myBehaviour, r);
    ReadBehaviour(json, "mySurvivalBehaviour", c.mySurvivalBehaviour, r);
    r.List("weapons", c.weapons, [](const Json& element, std::shared_ptr<GunClass>& gun) {
        gun = std::make_shared<GunClass>();
        return FromJson(element, *gun);
    });
    return r.status();
}

Json ToJson(const Characters& asset) {
    // Null records are skipped here. The available lists are not written, because FromJson
    // rebuilds them from the `available` flags.
    const auto list = [](const std::vector<CharacterPtr>& records) {
        Json json = Json::array();
        for (const CharacterPtr& record : records) {
            if (record) json.push_back(ToJson(*record));
        }
        return json;
    };
    return Json{{"allCharacters", list(asset.allCharacters)}, {"allMonsters", list(asset.allMonsters)}};
}

Status FromJson(const Json& json, Characters& asset) {
    JsonFieldReader r(json, "Characters");
    r.List("allCharacters", asset.allCharacters, ReadCharacterList);
    r.List("allMonsters", asset.allMonsters, ReadCharacterList);
    // Runs before the status is returned, whatever it is, so even after a failed read the
    // available lists match the full lists.
    asset.SetAvailableCharacters();
    asset.SetAvailableMonsters();
    return r.status();
}

}  // namespace grell
