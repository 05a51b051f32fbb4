/*
 * Populates a match with computer-controlled characters, creatures and pooled monsters.
 * SpawnMonsters is the timed schedule: in single player it makes a set number of bots, otherwise
 * it runs a few waves, each calling SpawnStep to choose between a creature, a raptor pack and a
 * bot. Creatures and bots are instantiated, started through CreatureLinks, given a team and skin,
 * and recorded in the spawned and enemies lists; in a networked game they also enter the roster.
 * Pooled monsters take a separate path, triggered when the local player walks into a spawn spot.
 * Awake must have filled the spots, names and character lists before any of this can produce
 * something.
 */
#include "world/enemy_generator.h"

#include <fmt/format.h>

#include <algorithm>

#include "combat/char_connector.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "net/player_database.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/collider.h"
#include "platform/services/audio.h"
#include "platform/services/render.h"
#include "toolkit/pool.h"
#include "world/creature.h"
#include "world/creature_links.h"
#include "world/enemy_ai.h"
#include "world/enemy_hp.h"
#include "world/world_names.h"

namespace grell {

namespace W = WorldNames;

GRELL_REGISTER(EnemyGenerator, Component) {
    b.Field("monsterTemplate", &EnemyGenerator::monsterTemplate);
    b.Field("skinMaterials", &EnemyGenerator::skinMaterials);
    b.Method("SpawnMonstersAsync", &EnemyGenerator::SpawnMonstersAsync);
    // StartRoutine and Invoke look methods up by these names, so the constants used here and at
    // the call sites must match.
    b.Method(std::string(W::kSpawnMonsters), &EnemyGenerator::SpawnMonsters);
    b.Method("SpawnAIPlayer", &EnemyGenerator::SpawnAIPlayer);
    b.Method(std::string(W::kSpawnMonster), &EnemyGenerator::SpawnMonster);
    b.Method(std::string(W::kSpawning), &EnemyGenerator::Spawning);
    b.Method("TellEnemiesIArived", &EnemyGenerator::TellEnemiesIArived);
}

GRELL_REGISTER(EnemyGeneratorChild, Component) {}

// The list is shared and constant; each generator draws from its own copy.
const std::vector<std::string>& BotNames() {
    static const std::vector<std::string> names = {
        "Luzo",   "Dakan",  "Riris",  "Sazo",  "Lulek",  "Wamar", "Rorek",  "Viris",  "Harek",  "Pevin", "Luta",
        "Zazo",   "Luvin",  "Bemar",  "Jozo",  "Walo",   "Nerek", "Kibar",  "Romir",  "Fensen", "Nolo",  "Bralo",
        "Yeris",  "Havin",  "Fenlek", "Joris", "Vesen",  "Yezo",  "Yetas",  "Branix", "Bratas", "Samar", "Waris",
        "Bezo",   "Brarek", "Rinix",  "Habar", "Tunix",  "Grilo", "Petas",  "Dortas", "Sita",   "Turis", "Tudo",
        "Vedo",   "Talo",   "Hazo",   "Watas", "Brasen", "Mota",  "Grimir", "Orlek",  "Nevin",  "Nemar", "Sisen",
        "Bramar", "Yevin",  "Grizo",  "Beta",  "Kirek",  "Fenzo", "Tutas",  "Kalek",  "Ormir",  "Damir", "Fennix",
        "Rido",   "Nolek",  "Grinix", "Nekan", "Nedo",   "Kado",  "Dormir", "Dorrek", "Kavin",  "Kokan", "Kido",
        "Ritas",  "Sirek",  "Benix",  "Sabar", "Vitas",  "Orris", "Jobar",  "Bemir",  "Vezo",   "Wado"};
    return names;
}

SpawnChoice ChooseSpawn(bool moreCharacters, bool hunter, float roll) {
    if (moreCharacters) return hunter ? SpawnChoice::AvailableMonster : SpawnChoice::AvailableCharacter;
    if (!hunter) return SpawnChoice::FifthCharacter;
    return roll > 0.3f ? SpawnChoice::AvailableMonster : SpawnChoice::Bot;
}

// With red 3 and blue 2 the answer is 2, with red 1 and blue 2 it is 1, and equal teams keep the
// random pick. Deathmatch ignores the counts, and anything that is not a character gets team 0 in
// either mode.
int BalanceTeam(int randomTeam, bool deathmatch, int red, int blue, bool isCharacter) {
    int team = randomTeam;
    if (!deathmatch) {
        if (blue < red)
            team = 2;
        else if (red < blue)
            team = 1;
    }
    return isCharacter ? team : 0;
}

// The first position is p itself and each further one moves one unit along both x and z: p, p +
// (1, 0, 1), p + (2, 0, 2), up to kPackSize, so the pack doesn't appear stacked in one point.
std::vector<Vector3> PackPositions(const Vector3& p) {
    std::vector<Vector3> out{p};
    for (int k = 1; k < EnemyGenerator::kPackSize; ++k) {
        float f = static_cast<float>(k);
        out.push_back(p + Vector3{f, 0, f});
    }
    return out;
}

// --- set-up ----------------------------------------------------------------------------------------

void EnemyGenerator::Awake() {
    // Clearing first keeps a repeated Awake from listing each child spot twice.
    spawningSpots.clear();
    for (int i = 0; i < transform().childCount(); ++i) spawningSpots.emplace_back(transform().GetChild(i));
    chars = LoadCharactersAsset(engine().resources());
    // DrawBotName erases from this list, so it has to be a copy.
    enemyNames = BotNames();
    // A template name set through the registered field is kept; the default only fills an empty
    // one.
    if (monsterTemplate.empty()) monsterTemplate = std::string(W::kMonsterTemplate);
}

void EnemyGenerator::Start() {
    Manager();
    // Only single player starts its schedule here. A networked game needs an outside call to
    // SpawnMonstersAsync.
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) SpawnMonstersAsync();
}

GameManager* EnemyGenerator::Manager() {
    // The lookup repeats as long as nothing is found, so a manager that appears after this
    // component is still picked up.
    if (!gManager) gManager = engine().scene().FindObjectOfType<GameManager>();
    return gManager.Get();
}

PlayerDatabase* EnemyGenerator::Roster() {
    if (!pDatabase) {
        if (GameObject* core = engine().scene().FindWithTag(W::kServerCoreTag))
            pDatabase = core->GetComponent<PlayerDatabase>();
    }
    return pDatabase.Get();
}

int EnemyGenerator::SkinCount() {
    GameManager* gm = Manager();
    // The manager's material list takes precedence over the skinMaterials count. The minimum of 1
    // keeps Random::Range(0, SkinCount()) valid, giving skin 0 when nothing is configured.
    const int count = gm && !gm->skinMaterial.empty() ? static_cast<int>(gm->skinMaterial.size()) : skinMaterials;
    return std::max(1, count);
}

Vector3 EnemyGenerator::SpawnPosition(int team) {
    if (GameManager* gm = Manager()) return gm->GetSpawnPosition(team);
    return transform().position();
}

std::string EnemyGenerator::DrawBotName() {
    if (enemyNames.empty()) return std::string(kFallbackBotName);
    int i = Random::Range(0, static_cast<int>(enemyNames.size()));
    std::string name = enemyNames[static_cast<std::size_t>(i)];
    // A drawn entry is removed so that it cannot be drawn again; once the list is empty, every
    // further bot gets the same fallback name.
    enemyNames.erase(enemyNames.begin() + i);
    return name;
}

std::string EnemyGenerator::DrawSinglePlayerBotName() {
    // Unlike DrawBotName, this numbers the fallback, so the first two made-up names end in 1 and 2
    // and stay distinct.
    if (enemyNames.empty()) return fmt::format("{} {}", kFallbackBotName, ++madeUpBotNames);
    return DrawBotName();
}

// --- the schedule ----------------------------------------------------------------------------------

void EnemyGenerator::SpawnMonstersAsync() {
    StartRoutine(W::kSpawnMonsters);
}

Routine EnemyGenerator::SpawnMonsters() {
    Manager();
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) {
        // The count is read once, so changing it while the routine runs has no effect on this
        // schedule.
        const int bots = Constants::NUMBER_OF_ENEMIES.Of(engine());
        for (int i = 0; i < bots; ++i) {
            SpawnAIPlayer();
            // Whole-number ranges leave out the upper bound, so the pause is 10 to 19 seconds.
            co_await WaitSeconds{static_cast<float>(Random::Range(10, 20))};
        }
        co_return;
    }
    // This gives 5, 6 or 7 waves.
    const int waves = Random::Range(5, 8);
    for (int wave = 0; wave < waves; ++wave) {
        float w = Random::Range(3.0f, 20.0f);
        GameManager* gm = Manager();
        // A finished match still uses up the wave and its wait, but nothing is spawned.
        if (gm && gm->IsGameFinished()) {
            co_await WaitSeconds{w};
        } else {
            co_await WaitSeconds{Random::Range(1.0f, 3.0f)};
            bool hunterBot = SpawnStep();
            // A bot drawn in a hunter game shortens the pause to 3 to 6 seconds; any other result
            // waits the w drawn at the top of the wave.
            co_await WaitSeconds{hunterBot ? Random::Range(3.0f, 6.0f) : w};
        }
        ++wavesDone;
    }
}

// Returns true only when the choice was Bot, which SpawnMonsters uses to pick the shorter pause.
// False covers both a creature made and nothing made, so it does not signal failure.
bool EnemyGenerator::SpawnStep() {
    if (!chars) return false;
    const bool more = Constants::MORE_CHARACTERS.Of(engine());
    const bool hunter = Constants::HUNTER.Of(engine());
    // A random number is drawn only in the one case where ChooseSpawn looks at it.
    SpawnChoice choice = ChooseSpawn(more, hunter, (!more && hunter) ? Random::Value() : 1.0f);
    auto pick = [](const std::vector<CharacterPtr>& list) -> CharacterPtr {
        // An empty list gives null, which ends the step below without spawning.
        if (list.empty()) return nullptr;
        return list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
    };
    CharacterPtr data;
    switch (choice) {
        case SpawnChoice::AvailableMonster: data = pick(chars->allMonstersAvailable); break;
        case SpawnChoice::AvailableCharacter: data = pick(chars->allCharactersAvailable); break;
        case SpawnChoice::FifthCharacter:
            // Index 4 needs at least five characters; with fewer, data stays null.
            if (chars->allCharacters.size() > 4) data = chars->allCharacters[4];
            break;
        case SpawnChoice::Bot: SpawnAIPlayer(); return true;
    }
    if (!data) return false;
    int team = Random::Range(1, 3);
    int red = 0, blue = 0;
    // In deathmatch both counts stay 0 and BalanceTeam ignores them anyway.
    if (GameManager* gm = Manager(); gm && !Constants::DEATHMACH.Of(engine())) {
        red = static_cast<int>(gm->allRedPlayers.size());
        blue = static_cast<int>(gm->allBluePlayers.size());
    }
    team = BalanceTeam(team, Constants::DEATHMACH.Of(engine()), red, blue, data->isCharacter);
    const std::string path = std::string(W::kCharactersInGame) + data->prefabPath;
    if (data->myBehaviour == MyAiBehaviour::Raptor) {
        // SpawnPosition is asked once, before the loop, so the whole pack shares one base point. A
        // raptor that fails to instantiate is skipped and the rest still come.
        for (const Vector3& at : PackPositions(SpawnPosition(team))) {
            if (GameObject* raptor = NetworkInstantiate(path, at)) SpawnMonsterAndDino(*raptor, *data, team, data->id);
        }
    } else if (hunter) {
        if (GameObject* creature = NetworkInstantiate(path, SpawnPosition(team)))
            SpawnMonsterAndDino(*creature, *data, team, data->id);
    } else {
        // Here the drawn record has only ruled out a raptor pack: MakeBot draws its own character.
        SpawnAIPlayer();
    }
    return false;
}

GameObject* EnemyGenerator::NetworkInstantiate(const std::string& path, const Vector3& position) {
    GameObject* made = Network::Of(engine()).Instantiate(path, position, Quat::Identity(), 1);
    // Only objects that were really made are recorded, and the caller still has to handle null.
    if (made) spawned.emplace_back(made);
    return made;
}

// --- creatures and bots ----------------------------------------------------------------------------

void EnemyGenerator::StartCreature(GameObject& object, const CharacterData& data) {
    CreatureLinks::Of(engine()).awakeFromAbove(object, Manager(), data, true);
}

void EnemyGenerator::SpawnMonsterAndDino(GameObject& creature, const CharacterData& charData, int team, int id) {
    // The creature is started before the settings below, so the flags, name and team are written
    // over whatever its set-up left.
    StartCreature(creature, charData);
    if (CharConnector* connector = creature.GetComponent<CharConnector>()) {
        // Being on this list is what lets TellEnemiesIArived reach the creature later.
        enemies.emplace_back(connector);
        connector->isAI = true;
        connector->isMonster = true;
        connector->prefabID = id;
    }
    if (Transform* camera = creature.transform().Find(W::kMainCamera))
        camera->gameObject().SendMessage(W::kStartSound, Value(true), SendOptions::DontRequireReceiver);
    HealthAndDamage* health = creature.GetComponent<HealthAndDamage>();
    if (health) {
        health->playerName = charData.Name();
        health->SetNamePlateName();
    }
    const int skin = Random::Range(0, SkinCount());
    if (health) health->SetTeam(team);
    // The team is read back from health after SetTeam, so the roster agrees with the value health
    // holds.
    const int rosterTeam = health ? health->myTeam : team;
    std::string viewId;
    // Without a network view the id stays empty, and the creature is still announced with that
    // empty text.
    if (NetworkView* view = creature.GetComponent<NetworkView>()) viewId = ToString(view->viewID());
    if (PlayerDatabase* roster = Roster())
        roster->AIPlayer(Manager(), &creature, charData.Name(), rosterTeam, skin, true, id, charData.isCharacter, true,
                         std::string());
    // The announcement comes last, when the creature already has its name, team and roster entry.
    engine().scene().CallOnAll(W::kAddMonster, {&creature.transform(), viewId});
}

void EnemyGenerator::SpawnAIPlayer() {
    MakeBot();
}

// Gives null when the match is finished, no character is available or the prefab can't be
// instantiated, and otherwise the finished bot. The team is settled before the position because
// the position depends on it.
GameObject* EnemyGenerator::MakeBot() {
    GameManager* gm = Manager();
    if (gm && gm->IsGameFinished()) return nullptr;
    if (!chars || chars->allCharactersAvailable.empty()) {
        Log::Error(W::kNoCharacters);
        return nullptr;
    }
    const CharacterPtr& entry = chars->allCharactersAvailable[static_cast<std::size_t>(
        Random::Range(0, static_cast<int>(chars->allCharactersAvailable.size())))];
    CharacterData copy = CharacterData::CopyFrom(*entry);
    // The AI adjustments go to a private copy, so the shared record in the character list keeps
    // its values for later draws.
    copy.SetDataForAI();
    const std::string path = std::string(W::kCharactersInGame) + copy.prefabPath;
    const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
    int team = Random::Range(1, 3);
    // In a hosted team game the bot joins the smaller team (the spawn step's balance rule, whose
    // team would otherwise be lost here): a coin flip per bot could put every bot on one side.
    // The teams are counted in the roster itself, which every player and bot enters at once.
    if (!single && !Constants::DEATHMACH.Of(engine())) {
        if (PlayerDatabase* roster = Roster()) {
            int red = 0, blue = 0;
            for (const PlayerDataClass& r : roster->PlayerList) {
                red += r.playerTeam == 1 ? 1 : 0;
                blue += r.playerTeam == 2 ? 1 : 0;
            }
            // With three on team 1 and one on team 2 the bot joins team 2; equal counts keep the
            // random team.
            team = BalanceTeam(team, false, red, blue, true);
        }
    }
    const Vector3 at = SpawnPosition(team);
    GameObject* bot = nullptr;
    if (single) {
        std::shared_ptr<Template> prefab = engine().resources().Load<Template>(path);
        if (prefab) {
            bot = engine().scene().Instantiate(*prefab, at, Quat::Identity(), nullptr, [](GameObject& root) {
                // A local bot has no network identity, and never listens: its camera's listener is off
                // before it wakes, so the player's stays the only one.
                if (NetworkView* view = root.GetComponent<NetworkView>()) root.scene().DestroyImmediate(view);
                for (AudioListener* listener : root.GetComponentsInChildren<AudioListener>(true))
                    listener->SetEnabled(false);
            });
        }
        if (bot) spawned.emplace_back(bot);
    } else {
        bot = NetworkInstantiate(path, at);
    }
    if (!bot) {
        Log::Error("Cannot make a bot from " + path);
        return nullptr;
    }
    // The flag is set before awakeFromAbove, so the hub's set-up can already see that this is a
    // bot.
    if (CharConnector* connector = bot->GetComponent<CharConnector>()) connector->isAI = true;
    CreatureLinks::Of(engine()).awakeFromAbove(*bot, gm, copy, true);
    // A networked bot never went through the callback above, so its listeners are switched off
    // here, once it has been started.
    for (AudioListener* listener : bot->GetComponentsInChildren<AudioListener>(true)) listener->SetEnabled(false);
    if (CharConnector* connector = bot->GetComponent<CharConnector>()) enemies.emplace_back(connector);
    HealthAndDamage* health = bot->GetComponent<HealthAndDamage>();
    if (health) health->SetTeam(team);
    std::string name;
    if (!single) {
        // Only a networked bot gets a name here; in single player the local name stays empty and
        // is not used further.
        name = DrawBotName();
        if (health) health->playerName = name;
        // The object, the health component and the roster entry all carry the same drawn name.
        bot->SetName(name);
        if (health) health->SetNamePlateName();
    }
    const int skin = Random::Range(0, SkinCount());
    if (health) health->skinID = skin;
    CharConnector* hub = bot->GetComponent<CharConnector>();
    // The index can lie outside the manager's list, because SkinCount falls back to skinMaterials
    // when that list is empty. applySkin then loads the material by number instead.
    if (gm && hub && skin < static_cast<int>(gm->skinMaterial.size())) {
        hub->SetMySkin(gm->skinMaterial[static_cast<std::size_t>(skin)]);
    } else {
        CreatureLinks::Of(engine()).applySkin(*bot, skin);
    }
    if (single) {
        // Single player has the manager refresh its players where a networked game enters the bot
        // in the roster.
        if (gm) gm->RefreshPlayersSinglePlayer();
    } else if (PlayerDatabase* roster = Roster()) {
        roster->AIPlayer(gm, bot, name, team, skin, true, copy.id, copy.isCharacter, false, std::string());
    }
    return bot;
}

// --- pooled monsters -------------------------------------------------------------------------------

void EnemyGenerator::SpawnMonster() {
    MakeMonster();
}

GameObject* EnemyGenerator::MakeMonster() {
    // The pool's existence is checked before it is fetched, so a missing pool ends in the logged
    // error below.
    Pool* pool = PoolManager::ContainsPool(W::kMonstersPool) ? PoolManager::GetPool(W::kMonstersPool) : nullptr;
    std::shared_ptr<Template> prefab = engine().resources().Load<Template>(monsterTemplate);
    if (!pool || !prefab || spawningSpots.empty()) {
        Log::Error("No monster to spawn: the pool \"Monsters\", its template or the spawn spots are missing");
        return nullptr;
    }
    Transform* spot =
        spawningSpots[static_cast<std::size_t>(Random::Range(0, static_cast<int>(spawningSpots.size())))].Get();
    // If the chosen spot no longer exists, the monster appears at the generator's own position.
    GameObject* monster = pool->Spawn(prefab, spot ? spot->position() : transform().position(), Quat::Identity());
    // A full pool gives none.
    if (!monster) return nullptr;
    const int skin = Random::Range(0, SkinCount());
    // The skin goes on one named child only; a monster without that child or its renderer keeps
    // the material it has.
    if (Transform* body = monster->transform().Find(W::kMonsterSkinChild)) {
        auto material = engine().resources().Load<Material>(std::string(W::kSkinMaterial) + std::to_string(skin));
        if (auto* renderer = body->gameObject().GetComponent<SkinnedMeshRenderer>(); renderer && material)
            renderer->SetMaterial(material);
    }
    if (EnemyHp* hp = monster->GetComponent<EnemyHp>()) hp->TurnOnRenderer();
    // ISeeYou stops once a monster is destroyed, so every spawn from the pool has to start it
    // again, or a ranged monster would never regain sight.
    if (EnemyAI* ai = monster->GetComponent<EnemyAI>()) ai->StartRoutine(W::kISeeYou);
    return monster;
}

void EnemyGenerator::Spawning() {
    // Each call schedules one SpawnMonster after the respawn delay, at a freshly drawn spot.
    Invoke(W::kSpawnMonster, W::kRespawnDelay);
}

void EnemyGenerator::TellEnemiesIArived() {
    for (const Ref<CharConnector>& c : enemies)
        if (c) c->Call(W::kSetShooter);
}

// --- the spawn spot --------------------------------------------------------------------------------

void EnemyGeneratorChild::Start() {
    // The spot works only as a direct child of the generator; under any other parent enemyGen
    // stays empty and the trigger does nothing.
    if (Transform* parent = transform().parent()) enemyGen = parent->gameObject().GetComponent<EnemyGenerator>();
    gManager = engine().scene().FindObjectOfType<GameManager>();
}

void EnemyGeneratorChild::OnTriggerEnter(Collider& other) {
    // Only the local player walking in brings a monster out: monsters, bots and shots placed at
    // the spot do not.
    // The pooled monsters live on this machine alone: they belong to single-player survival.
    if (!Constants::IS_SINGLE_PLAYER.Of(engine())) return;
    GameObject* local = Helpers::GetShooter();
    if (!local || !enemyGen) return;
    GameObject* entering = &other.gameObject();
    // The collider may sit on a limb or weapon below the player, so the walk climbs parent by
    // parent until it meets the local player or runs out at the root. Since local is not null
    // here, running out can't match it.
    while (entering && entering != local)
        entering = entering->transform().parent() ? &entering->transform().parent()->gameObject() : nullptr;
    if (entering == local) enemyGen->SpawnMonster();
}

}  // namespace grell
