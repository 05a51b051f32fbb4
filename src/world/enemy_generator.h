#pragma once
// The spawner of a match scene: bots on a timed schedule in single-player survival, bots and
// creatures (the raptors in packs of four) on the hosting machine of a hosted game, single bots on
// request, and the pooled survival monsters at its spawn spots (its children). It owns the table of
// bot names, from which bots take their display names.
//
// `EnemyGeneratorChild` sits on a spawn spot with a trigger volume and brings out one pooled
// monster when the local player walks into it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/character.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class CharConnector;
class Collider;
class GameManager;
class GameObject;
class PlayerDatabase;
class Transform;

// The bot-name table as it is filled at start, in order (87 names).
const std::vector<std::string>& BotNames();
// The name a bot gets once the table is used up.
inline constexpr std::string_view kFallbackBotName = "Bot";

// What the spawn step of a hosted game makes, by the mode flags and a roll in [0, 1].
enum class SpawnChoice { AvailableMonster, AvailableCharacter, FifthCharacter, Bot };
SpawnChoice ChooseSpawn(bool moreCharacters, bool hunter, float roll);
// The team of a spawned character: the random team, balanced outside deathmatch (fewer blue:
// blue, fewer red: red), and 0 for a creature.
int BalanceTeam(int randomTeam, bool deathmatch, int red, int blue, bool isCharacter);
// The four raptors of a pack: the first at P, the others at P + (k, 0, k) for k = 1..3.
std::vector<Vector3> PackPositions(const Vector3& p);

class EnemyGenerator : public Component {
    GRELL_COMPONENT(EnemyGenerator)
public:
    static constexpr int kPackSize = 4;
    static constexpr int kSkinMaterials = 4;

    Ref<GameManager> gManager;
    Ref<PlayerDatabase> pDatabase;
    std::vector<Ref<Transform>> spawningSpots;
    std::shared_ptr<Characters> chars;
    std::vector<std::string> enemyNames;
    std::vector<Ref<CharConnector>> enemies;
    // The pooled monster's template and the number of skin materials of the match.
    std::string monsterTemplate;
    int skinMaterials = kSkinMaterials;
    // Waves of the hosted schedule run so far, and the objects spawned, in order.
    int wavesDone = 0;
    std::vector<Ref<GameObject>> spawned;

    void SpawnMonstersAsync();
    Routine SpawnMonsters();
    void SpawnAIPlayer();
    // The same, answering the bot made (none when none was made).
    GameObject* MakeBot();
    void SpawnMonsterAndDino(GameObject& creature, const CharacterData& charData, int team, int id);
    void SpawnMonster();
    // The same, answering the monster (none when the pool is full or missing).
    GameObject* MakeMonster();
    void Spawning();
    void TellEnemiesIArived();
    // A bot name drawn from the table and removed from it; the fallback once it is empty.
    std::string DrawBotName();
    // A single-player bot's name, drawn from the same table by the bot's health component; once
    // the table is used up, "Bot 1", "Bot 2", ... (single player tells characters apart by name).
    std::string DrawSinglePlayerBotName();
    int madeUpBotNames = 0;

    void Awake() override;
    void Start() override;

private:
    // The spawn step of a hosted game; true when it made a bot in hunter mode.
    bool SpawnStep();
    GameManager* Manager();
    PlayerDatabase* Roster();
    Vector3 SpawnPosition(int team);
    // The match's skin materials (its own count when the match has none).
    int SkinCount();
    GameObject* NetworkInstantiate(const std::string& path, const Vector3& position);
    void StartCreature(GameObject& creature, const CharacterData& data);
};

class EnemyGeneratorChild : public Component {
    GRELL_COMPONENT(EnemyGeneratorChild)
public:
    Ref<EnemyGenerator> enemyGen;
    Ref<GameManager> gManager;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace grell
