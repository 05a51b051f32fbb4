#include "data/catalogue_records.h"

#include "data/json_fields.h"

namespace grell {

Chest::Chest(int chestID, std::string chestName, std::string chestPath, std::string chestPicture)
    : ID(chestID), Name(std::move(chestName)), Path(std::move(chestPath)), Picture(std::move(chestPicture)) {}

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

UnexpectedExecutionException::UnexpectedExecutionException(const std::string& message, const std::exception& inner)
    : std::runtime_error(message + " (" + inner.what() + ")") {}

// --- JSON ---------------------------------------------------------------------------------------

namespace {

// Parses `jsonString` and reads it into a new record.
template <typename T>
Result<T> CreateRecord(std::string_view jsonString) {
    Result<Json> parsed = ParseJson(jsonString);
    if (!parsed) return Error{parsed.error()};
    T record;
    Status read = FromJson(parsed.value(), record);
    if (!read) return Error{read.error()};
    return record;
}

template <typename T>
Json ListToJson(const std::vector<T>& items) {
    Json list = Json::array();
    for (const T& item : items) list.push_back(ToJson(item));
    return list;
}

template <typename T>
Status ReadElement(const Json& json, T& out) {
    return FromJson(json, out);
}

}  // namespace

Json ToJson(const GameTypes& g) {
    return Json{{"id", g.id},
                {"name", g.name},
                {"bundleID", g.bundleID},
                {"backgroundBack", g.backgroundBack},
                {"backgroundPathBack", g.backgroundPathBack},
                {"backgroundFront", g.backgroundFront},
                {"backgroundPathFront", g.backgroundPathFront},
                {"particlePrefabPath", g.particlePrefabPath},
                {"useParticleInMain", g.useParticleInMain},
                {"useAnimatedTexture", g.useAnimatedTexture},
                {"guiParticle", g.guiParticle},
                {"useGuiParticle", g.useGuiParticle},
                {"mockupID", g.mockupID}};
}

Status FromJson(const Json& json, GameTypes& g) {
    JsonFieldReader r(json, "GameTypes");
    r.Int("id", g.id);
    r.Text("name", g.name);
    r.Text("bundleID", g.bundleID);
    r.Text("backgroundBack", g.backgroundBack);
    r.Text("backgroundPathBack", g.backgroundPathBack);
    r.Text("backgroundFront", g.backgroundFront);
    r.Text("backgroundPathFront", g.backgroundPathFront);
    r.Text("particlePrefabPath", g.particlePrefabPath);
    r.Bool("useParticleInMain", g.useParticleInMain);
    r.Bool("useAnimatedTexture", g.useAnimatedTexture);
    r.Text("guiParticle", g.guiParticle);
    r.Bool("useGuiParticle", g.useGuiParticle);
    r.Int("mockupID", g.mockupID);
    return r.status();
}

Json ToJson(const Chest& c) {
    return Json{{"ID", c.ID}, {"Name", c.Name}, {"Path", c.Path}, {"Picture", c.Picture}};
}

Status FromJson(const Json& json, Chest& c) {
    JsonFieldReader r(json, "Chest");
    r.Int("ID", c.ID);
    r.Text("Name", c.Name);
    r.Text("Path", c.Path);
    r.Text("Picture", c.Picture);
    return r.status();
}

Json ToJson(const CollectableSuplements& s) {
    return Json{{"id", s.id},
                {"name", s.name},
                {"chance", s.chance},
                {"unLocked", s.unLocked},
                {"prefabPath", s.prefabPath},
                {"iconPathUnlocked", s.iconPathUnlocked},
                {"iconPathLocked", s.iconPathLocked}};
}

Status FromJson(const Json& json, CollectableSuplements& s) {
    JsonFieldReader r(json, "CollectableSuplements");
    r.Int("id", s.id);
    r.Text("name", s.name);
    r.Float("chance", s.chance);
    r.Bool("unLocked", s.unLocked);
    r.Text("prefabPath", s.prefabPath);
    r.Text("iconPathUnlocked", s.iconPathUnlocked);
    r.Text("iconPathLocked", s.iconPathLocked);
    return r.status();
}

Json ToJson(const SupplementHelper& s) {
    return Json{{"id", s.id}, {"isActive", s.isActive}, {"name", s.name}, {"x", s.x}, {"y", s.y},
                {"z", s.z},   {"timer", s.timer}};
}

Status FromJson(const Json& json, SupplementHelper& s) {
    JsonFieldReader r(json, "SupplementHelper");
    r.Int("id", s.id);
    r.Bool("isActive", s.isActive);
    r.Text("name", s.name);
    r.Float("x", s.x);
    r.Float("y", s.y);
    r.Float("z", s.z);
    r.Float("timer", s.timer);
    return r.status();
}

Json ToJson(const InventoryItemHelper& i) {
    return Json{{"ItemName", i.ItemName}, {"Icon", i.Icon}, {"WeaponIndex", i.WeaponIndex}};
}

Status FromJson(const Json& json, InventoryItemHelper& i) {
    JsonFieldReader r(json, "InventoryItemHelper");
    r.Text("ItemName", i.ItemName);
    r.Text("Icon", i.Icon);
    r.Int("WeaponIndex", i.WeaponIndex);
    return r.status();
}

Json ToJson(const JsonWeapon& w) {
    return Json{{"id_weapon", w.id_weapon},       {"gun_level", w.gun_level},           {"experience", w.experience},
                {"boost_active", w.boost_active}, {"boost_end_time", w.boost_end_time}, {"unlocked", w.unlocked}};
}

Status FromJson(const Json& json, JsonWeapon& w) {
    JsonFieldReader r(json, "JsonWeapon");
    r.Int("id_weapon", w.id_weapon);
    r.Int("gun_level", w.gun_level);
    r.Int("experience", w.experience);
    r.Bool("boost_active", w.boost_active);
    r.Text("boost_end_time", w.boost_end_time);
    r.Bool("unlocked", w.unlocked);
    return r.status();
}

Json ToJson(const JsonGame& g) {
    return Json{{"id", g.id}, {"version", g.version}, {"coins", g.coins}, {"id_game", g.id_game}};
}

Status FromJson(const Json& json, JsonGame& g) {
    JsonFieldReader r(json, "JsonGame");
    r.Int("id", g.id);
    r.Int("version", g.version);
    r.Int("coins", g.coins);
    r.Int("id_game", g.id_game);
    return r.status();
}

Json ToJson(const JsonUser& u) {
    return Json{{"id", u.id}, {"email", u.email}, {"weapons", ListToJson(u.weapons)}, {"games", ListToJson(u.games)}};
}

Status FromJson(const Json& json, JsonUser& u) {
    // A "password" member of a reply is not read.
    JsonFieldReader r(json, "JsonUser");
    r.Int("id", u.id);
    r.Text("email", u.email);
    r.List("weapons", u.weapons, ReadElement<JsonWeapon>);
    r.List("games", u.games, ReadElement<JsonGame>);
    return r.status();
}

Json ToJson(const JsonPlayerData& d) {
    return Json{{"users", ListToJson(d.users)}};
}

Status FromJson(const Json& json, JsonPlayerData& d) {
    JsonFieldReader r(json, "JsonPlayerData");
    r.List("users", d.users, ReadElement<JsonUser>);
    return r.status();
}

Json ToJson(const JsonPlayerWeaponsData& d) {
    return Json{{"weapons", ListToJson(d.weapons)}};
}

Status FromJson(const Json& json, JsonPlayerWeaponsData& d) {
    JsonFieldReader r(json, "JsonPlayerWeaponsData");
    r.List("weapons", d.weapons, ReadElement<JsonWeapon>);
    return r.status();
}

Json ToJson(const JsonPlayerGamesData& d) {
    return Json{{"games", ListToJson(d.games)}};
}

Status FromJson(const Json& json, JsonPlayerGamesData& d) {
    JsonFieldReader r(json, "JsonPlayerGamesData");
    r.List("games", d.games, ReadElement<JsonGame>);
    return r.status();
}

Json ToJson(const JsonPlayerTokenData& d) {
    return Json{{"token", d.token}};
}

Status FromJson(const Json& json, JsonPlayerTokenData& d) {
    JsonFieldReader r(json, "JsonPlayerTokenData");
    r.Text("token", d.token);
    return r.status();
}

namespace {

// The text members of JsonGun in declaration order.
template <typename Gun, typename Visit>
void ForEachGunMember(Gun& g, Visit visit) {
    visit("gun_id", g.gun_id);
    visit("name", g.name);
    visit("name_static", g.name_static);
    visit("unlocked", g.unlocked);
    visit("type", g.type);
    visit("bullets_max_default", g.bullets_max_default);
    visit("bullets_now", g.bullets_now);
    visit("pause", g.pause);
    visit("description", g.description);
    visit("path_to_prefab", g.path_to_prefab);
    visit("path_to_icon", g.path_to_icon);
    visit("path_to_achievement_icon", g.path_to_achievement_icon);
    visit("path_to_achievement_icon_locked", g.path_to_achievement_icon_locked);
    visit("damage", g.damage);
    visit("path_to_weapon_audio", g.path_to_weapon_audio);
    visit("is_available_in_this_game", g.is_available_in_this_game);
    visit("gun_level", g.gun_level);
    visit("experience", g.experience);
    visit("boost_active", g.boost_active);
    visit("boost_cost", g.boost_cost);
    visit("boost_end_time", g.boost_end_time);
}

}  // namespace

Json ToJson(const JsonGun& g) {
    Json json = Json::object();
    ForEachGunMember(g, [&json](const char* key, const std::string& value) { json[key] = value; });
    return json;
}

Status FromJson(const Json& json, JsonGun& g) {
    JsonFieldReader r(json, "JsonGun");
    ForEachGunMember(g, [&r](const char* key, std::string& value) { r.Text(key, value); });
    return r.status();
}

Json ToJson(const JsonLevel& l) {
    return Json{{"id", l.id},
                {"id_weapon", l.id_weapon},
                {"level", l.level},
                {"cost", l.cost},
                {"damage", l.damage},
                {"bullets_in_clip", l.bullets_in_clip},
                {"bullets_max", l.bullets_max}};
}

Status FromJson(const Json& json, JsonLevel& l) {
    JsonFieldReader r(json, "JsonLevel");
    r.Int("id", l.id);
    r.Int("id_weapon", l.id_weapon);
    r.Int("level", l.level);
    r.Int("cost", l.cost);
    r.Int("damage", l.damage);
    r.Int("bullets_in_clip", l.bullets_in_clip);
    r.Int("bullets_max", l.bullets_max);
    return r.status();
}

Result<JsonWeapon> JsonWeapon::CreateFromJSON(std::string_view jsonString) {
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
