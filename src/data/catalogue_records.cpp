/*
 * Holds the constructors of the small content records and the JSON forms of the content and
 * account records. For each record one field table pairs the JSON keys with the members, and
 * GRELL_RECORD_JSON turns that table into a matching ToJson and FromJson, so writing and reading
 * cannot drift apart. The CreateFromJSON functions all go through CreateRecord, which parses the
 * text, fills a new record through FromJson and returns either the record or the error. No state
 * is kept between calls.
 */
#include "data/catalogue_records.h"

#include "data/json_fields.h"

namespace grell {

Chest::Chest(int chestID, std::string chestName, std::string chestPath, std::string chestPicture)
    : ID(chestID), Name(std::move(chestName)), Path(std::move(chestPath)), Picture(std::move(chestPicture)) {}

// The parameters id, name, chance and prefabPath hide the members of the same name. In the
// initialiser list the outer name is the member and the inner one the parameter, which has been
// moved from once the list is done, so code added to the body would have to write this->name to
// reach the stored text.
CollectableSuplements::CollectableSuplements(int id, std::string name, float chance, std::string prefabPath,
                                             bool locked, std::string iconUnlocked, std::string iconLocked)
    : id(id),
      name(std::move(name)),
      chance(chance),
      unLocked(locked),
      prefabPath(std::move(prefabPath)),
      iconPathUnlocked(std::move(iconUnlocked)),
      iconPathLocked(std::move(iconLocked)) {}

UnexpectedExecutionException::UnexpectedExecutionException() : std::runtime_error("Error in the application.") {}

UnexpectedExecutionException::UnexpectedExecutionException(const std::string& message) : std::runtime_error(message) {}

// Joins both texts into one: message "Load" with an inner text "no steps" gives "Load (no steps)".
// Only the text of `inner` survives, not its type or the object itself.
UnexpectedExecutionException::UnexpectedExecutionException(const std::string& message, const std::exception& inner)
    : std::runtime_error(message + " (" + inner.what() + ")") {}

// --- JSON ---------------------------------------------------------------------------------------

namespace {

// Parses `jsonString` and reads it into a new record.
template <typename T>
Result<T> CreateRecord(std::string_view jsonString) {
    // Two separate failures are told apart here: text that is not JSON stops before any record
    // exists, while valid JSON with an unsuitable member fails in FromJson below.
    Result<Json> parsed = ParseJson(jsonString);
    if (!parsed) return Error{parsed.error()};
    // Starts from the record's defaults, which is what missing members end up with. If reading
    // fails halfway, this partly filled record is dropped and the caller gets only the error.
    T record;
    Status read = FromJson(parsed.value(), record);
    if (!read) return Error{read.error()};
    return record;
}

// The field tables are generic lambdas because they run in both directions: `io` is a writer or a
// reader, and `g` is a const record when writing. The quoted keys are the stored format, so a C++
// member may be renamed freely while its key must stay.
constexpr auto kGameTypesFields = [](auto& io, auto& g) {
    io.Int("id", g.id);
    io.Text("name", g.name);
    io.Text("bundleID", g.bundleID);
    io.Text("backgroundBack", g.backgroundBack);
    io.Text("backgroundPathBack", g.backgroundPathBack);
    io.Text("backgroundFront", g.backgroundFront);
    io.Text("backgroundPathFront", g.backgroundPathFront);
    io.Text("particlePrefabPath", g.particlePrefabPath);
    io.Bool("useParticleInMain", g.useParticleInMain);
    io.Bool("useAnimatedTexture", g.useAnimatedTexture);
    io.Text("guiParticle", g.guiParticle);
    io.Bool("useGuiParticle", g.useGuiParticle);
    io.Int("mockupID", g.mockupID);
};

// These keys begin with capitals, unlike those of the tables around them; existing chest data
// depends on the exact spelling.
constexpr auto kChestFields = [](auto& io, auto& c) {
    io.Int("ID", c.ID);
    io.Text("Name", c.Name);
    io.Text("Path", c.Path);
    io.Text("Picture", c.Picture);
};

constexpr auto kCollectableSuplementsFields = [](auto& io, auto& s) {
    io.Int("id", s.id);
    io.Text("name", s.name);
    io.Float("chance", s.chance);
    io.Bool("unLocked", s.unLocked);
    io.Text("prefabPath", s.prefabPath);
    io.Text("iconPathUnlocked", s.iconPathUnlocked);
    io.Text("iconPathLocked", s.iconPathLocked);
};

constexpr auto kSupplementHelperFields = [](auto& io, auto& s) {
    io.Int("id", s.id);
    io.Bool("isActive", s.isActive);
    io.Text("name", s.name);
    io.Float("x", s.x);
    io.Float("y", s.y);
    io.Float("z", s.z);
    io.Float("timer", s.timer);
};

constexpr auto kInventoryItemHelperFields = [](auto& io, auto& i) {
    io.Text("ItemName", i.ItemName);
    io.Text("Icon", i.Icon);
    io.Int("WeaponIndex", i.WeaponIndex);
};

constexpr auto kJsonWeaponFields = [](auto& io, auto& w) {
    io.Int("id_weapon", w.id_weapon);
    io.Int("gun_level", w.gun_level);
    io.Int("experience", w.experience);
    io.Bool("boost_active", w.boost_active);
    io.Text("boost_end_time", w.boost_end_time);
    io.Bool("unlocked", w.unlocked);
};

constexpr auto kJsonGameFields = [](auto& io, auto& g) {
    io.Int("id", g.id);
    io.Int("version", g.version);
    io.Int("coins", g.coins);
    io.Int("id_game", g.id_game);
};

// A "password" member of a reply is neither read nor written.
constexpr auto kJsonUserFields = [](auto& io, auto& u) {
    io.Int("id", u.id);
    io.Text("email", u.email);
    // No element function is passed, so the element type of each vector decides how its entries
    // are converted.
    io.List("weapons", u.weapons);
    io.List("games", u.games);
};

// The next four records wrap a single member, so their JSON is an object with one key, such as
// {"token": "abc"}. A bare array of users, weapons or games does not fit them.
constexpr auto kJsonPlayerDataFields = [](auto& io, auto& d) { io.List("users", d.users); };
constexpr auto kJsonPlayerWeaponsDataFields = [](auto& io, auto& d) { io.List("weapons", d.weapons); };
constexpr auto kJsonPlayerGamesDataFields = [](auto& io, auto& d) { io.List("games", d.games); };
constexpr auto kJsonPlayerTokenDataFields = [](auto& io, auto& d) { io.Text("token", d.token); };

// Every member of JsonGun is text, in declaration order.
constexpr auto kJsonGunFields = [](auto& io, auto& g) {
    io.Text("gun_id", g.gun_id);
    io.Text("name", g.name);
    io.Text("name_static", g.name_static);
    // JsonWeapon has this key as a boolean and gun_level and experience as numbers, but here they
    // are text. "gun_level": "3" is read, while "gun_level": 3 is a type error, so the two records
    // cannot stand in for each other.
    io.Text("unlocked", g.unlocked);
    io.Text("type", g.type);
    io.Text("bullets_max_default", g.bullets_max_default);
    io.Text("bullets_now", g.bullets_now);
    io.Text("pause", g.pause);
    io.Text("description", g.description);
    io.Text("path_to_prefab", g.path_to_prefab);
    io.Text("path_to_icon", g.path_to_icon);
    io.Text("path_to_achievement_icon", g.path_to_achievement_icon);
    io.Text("path_to_achievement_icon_locked", g.path_to_achievement_icon_locked);
    io.Text("damage", g.damage);
    io.Text("path_to_weapon_audio", g.path_to_weapon_audio);
    io.Text("is_available_in_this_game", g.is_available_in_this_game);
    io.Text("gun_level", g.gun_level);
    io.Text("experience", g.experience);
    io.Text("boost_active", g.boost_active);
    io.Text("boost_cost", g.boost_cost);
    io.Text("boost_end_time", g.boost_end_time);
};

constexpr auto kJsonLevelFields = [](auto& io, auto& l) {
    io.Int("id", l.id);
    io.Int("id_weapon", l.id_weapon);
    io.Int("level", l.level);
    io.Int("cost", l.cost);
    io.Int("damage", l.damage);
    io.Int("bullets_in_clip", l.bullets_in_clip);
    io.Int("bullets_max", l.bullets_max);
};

}  // namespace

// The table is found by pasting names: Chest gives kChestFields, and #Record passes "Chest" to
// ReadFields as the record's name. A table must therefore be called k, record name, Fields, and be
// defined above the macro's use.
#define GRELL_RECORD_JSON(Record)                                    \
    Json ToJson(const Record& record) {                              \
        return WriteFields(record, k##Record##Fields);               \
    }                                                                \
    Status FromJson(const Json& json, Record& record) {              \
        return ReadFields(json, #Record, record, k##Record##Fields); \
    }

// These lines stand outside the unnamed namespace because they define the functions declared in
// the header. A new record needs its declarations there, a field table above and a line here.
GRELL_RECORD_JSON(GameTypes)
GRELL_RECORD_JSON(Chest)
GRELL_RECORD_JSON(CollectableSuplements)
GRELL_RECORD_JSON(SupplementHelper)
GRELL_RECORD_JSON(InventoryItemHelper)
GRELL_RECORD_JSON(JsonWeapon)
GRELL_RECORD_JSON(JsonGame)
GRELL_RECORD_JSON(JsonUser)
GRELL_RECORD_JSON(JsonPlayerData)
GRELL_RECORD_JSON(JsonPlayerWeaponsData)
GRELL_RECORD_JSON(JsonPlayerGamesData)
GRELL_RECORD_JSON(JsonPlayerTokenData)
GRELL_RECORD_JSON(JsonGun)
GRELL_RECORD_JSON(JsonLevel)
#undef GRELL_RECORD_JSON

Result<JsonWeapon> JsonWeapon::CreateFromJSON(std::string_view jsonString) {
    // The record type has to be spelled out, since T appears only in CreateRecord's return type
    // and cannot be deduced from the text.
    return CreateRecord<JsonWeapon>(jsonString);
}
Result<JsonGame> JsonGame::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonGame>(jsonString);
}
Result<JsonUser> JsonUser::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonUser>(jsonString);
}
Result<JsonPlayerData> JsonPlayerData::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonPlayerData>(jsonString);
}
Result<JsonPlayerWeaponsData> JsonPlayerWeaponsData::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonPlayerWeaponsData>(jsonString);
}
Result<JsonPlayerGamesData> JsonPlayerGamesData::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonPlayerGamesData>(jsonString);
}
Result<JsonPlayerTokenData> JsonPlayerTokenData::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonPlayerTokenData>(jsonString);
}
Result<JsonGun> JsonGun::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonGun>(jsonString);
}
Result<JsonLevel> JsonLevel::CreateFromJSON(std::string_view jsonString) {
    return CreateRecord<JsonLevel>(jsonString);
}

}  // namespace grell
