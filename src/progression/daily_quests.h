#pragma once
// Daily quests: a catalogue of offers built from the game's guns, maps, creatures and characters
// (thirty kills with a gun, five matches on a map, ...), three active quests of three different
// kinds drawn from it, each counting towards a target and worth coins, and the active quests kept
// under "DailyQuests".
//
// The manager is one per engine, made by the menu's start-up, and dormant: the start-up hands it
// the character catalogue and nothing more. Whoever starts the feature calls CreateAllQuests and
// then SetupQuests, reports progress to the active quests (UpdateTrackingValue), completes them at
// their target (SetToCompleted) and pays their reward on onQuestCompleted.
//
// The kill quests bound to a map (one offer per gun and map) are keyed in their kind's table by
// the gun and the map together (QuestKey); every other offer by its ID.
#include <memory>
#include <optional>
#include <string_view>

#include "data/binary_records.h"
#include "data/daily_quest_record.h"
#include "platform/base/event.h"

namespace grell {

class Characters;
class Engine;

class DailyQuestsManager {
public:
    explicit DailyQuestsManager(Engine& engine) : engine_(engine) {}
    DailyQuestsManager(const DailyQuestsManager&) = delete;
    DailyQuestsManager& operator=(const DailyQuestsManager&) = delete;

    // (quest id, its tracking value)
    using QuestTrackingUpdated = Event<int, int>;
    using QuestCompleted = Event<const DailyQuest&>;

    static constexpr std::string_view kStoreKey = "DailyQuests";
    // The map-bound offers are keyed ID x kMapKeySpan + map id, so a map id must be below it.
    static constexpr int kMapKeySpan = 1000;

    // The manager of the engine in use, or of `engine`; made on first use.
    static DailyQuestsManager& singleton();
    static DailyQuestsManager& Of(Engine& engine);

    // The characters and creatures the creature and character quests are made from.
    std::shared_ptr<Characters> cData;
    // Every offer, by kind and then by key.
    DailyQuestMap allDailyQuests;
    // The active quests, at most one kind table per kind; none until SetupQuests.
    std::optional<DailyQuestMap> activeDailyQuests;
    QuestTrackingUpdated onQuestTrackingUpdated;
    QuestCompleted onQuestCompleted;

    // Keeps the character catalogue; builds and draws nothing.
    void Initialize(std::shared_ptr<Characters> charData);
    // The catalogue, made afresh from the content asset and cData.
    void CreateAllQuests();
    // The stored active quests, topped up to three kinds by drawing from the catalogue; the manager
    // listens to each. The draw is stored with the next progress report or completion.
    void SetupQuests();
    // An offer of a kind not active yet, at random; none (logged without active quests) when there
    // is no such kind.
    const DailyQuest* GetRandomDailyQuests();
    // Stores the active quests under "DailyQuests"; before SetupQuests nothing (logged).
    void SaveQuestsState();
    // Relays an active quest's progress, then stores the active quests.
    void OnQuestTrackingUpdated(int questID, int questValue);
    // The quest of that kind and key is done: its kind leaves the active quests (free for a later
    // draw), the active quests are stored and onQuestCompleted announces the quest.
    void QuestIsCompleted(DailyQuestType type, int questKey);
    void OnQuestCompleted(const DailyQuest& quest) { onQuestCompleted.Raise(quest); }

    // The key of a quest in its kind's table: its ID, or for a map-bound one its ID and map.
    static int QuestKey(const DailyQuest& quest);

private:
    void Offer(DailyQuest quest);
    void ListenTo(DailyQuest& quest);

    Engine& engine_;
};

}  // namespace grell
