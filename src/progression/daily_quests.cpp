/*
 * Builds a catalogue of quest offers for the engine, keeps a small set of them active and stores
 * that set between runs. CreateAllQuests fills allDailyQuests through Offer, and SetupQuests reads
 * the stored set, tops it up from that catalogue and subscribes to each active quest, so the
 * catalogue has to be built first. From then on the quests drive the manager: a changed value is
 * relayed and stored, and a completion removes the quest's kind, stores the rest and is announced
 * last. Both maps go by kind first and then by the key QuestKey computes.
 */
#include "progression/daily_quests.h"

#include <fmt/format.h>

#include <iterator>
#include <limits>

#include "data/character.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/settings.h"

namespace grell {

namespace {

constexpr std::string_view kTag = "quests";

using Q = DailyQuestType;

// The kinds CreateAllQuests builds, in this order. A kind missing here gets no table in the
// catalogue and so can't be drawn.
constexpr DailyQuestType kAllTypes[] = {Q::xKillsWithWeapon,
                                        Q::xKillsWithWeaponOnXMap,
                                        Q::xKillsWithWeaponInOneGame,
                                        Q::xKillsWithWeaponOnXMapInOneGame,
                                        Q::killXMonsters,
                                        Q::killXPlayers,
                                        Q::PlayXMapXTimes,
                                        Q::WinXMapXTimes};

}  // namespace

DailyQuestsManager& DailyQuestsManager::singleton() {
    return Of(Engine::Current());
}

DailyQuestsManager& DailyQuestsManager::Of(Engine& engine) {
    return EngineLocal<DailyQuestsManager>::Of(engine);
}

void DailyQuestsManager::Initialize(std::shared_ptr<Characters> charData) {
    cData = std::move(charData);
}

// Gun 7 on map 12 gives 7 * 1000 + 12 = 7012, while a quest without a map keeps its plain ID. The
// two forms could overlap as numbers, but each kind has its own table and CreateAllQuests uses a
// single form per kind.
int DailyQuestsManager::QuestKey(const DailyQuest& quest) {
    return quest.hasUniques ? quest.ID * kMapKeySpan + quest.uniqueID : quest.ID;
}

void DailyQuestsManager::Offer(DailyQuest quest) {
    // A map id of 1000 would run into the next gun: gun 7 with map 1000 gives 8000, the key of gun
    // 8 with map 0. The limit on the gun id keeps the sum inside a 32-bit int: 2147482 * 1000 +
    // 999 = 2147482999 still fits, one gun further does not. Quests without a map skip the check
    // because their ID is used unchanged.
    if (quest.hasUniques && (quest.uniqueID < 0 || quest.uniqueID >= kMapKeySpan || quest.ID < 0 ||
                             quest.ID > std::numeric_limits<int>::max() / kMapKeySpan - 1)) {
        Log::Error(fmt::format("No quest \"{}\": its gun {} or map {} is out of the range of quest keys",
                               quest.description, quest.ID, quest.uniqueID),
                   kTag);
        return;
    }
    // Key and kind are read before the quest is moved into the table; the log line below needs
    // them afterwards.
    const int key = QuestKey(quest);
    const DailyQuestType type = quest.myType;
    // The first offer under a key stays and a later one with the same key is dropped, for instance
    // when a gun is listed twice.
    if (!allDailyQuests[type].Insert(key, std::move(quest)))
        Log::Error(fmt::format("A second quest offer of kind {} under {} is left out", static_cast<int>(type), key),
                   kTag);
}

void DailyQuestsManager::CreateAllQuests() {
    // Puts engine_ in use for the static calls below, such as Helpers::DataCont, which are not
    // handed an engine.
    Engine::Scope scope(engine_);
    // Starting from an empty map invalidates every pointer GetRandomDailyQuests returned earlier.
    allDailyQuests = DailyQuestMap{};
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    std::vector<GunPtr> guns;
    std::vector<Map> maps;
    bool monsters = false;
    if (content) {
        guns = content->allGunsAvailable;
        maps = content->allMapsForGame.MapsForGame();
        monsters = content->hasMonsters;
    } else {
        // The build goes on without content: the player kinds come from cData and can still be
        // filled.
        Log::Error("No content asset: the daily quests offer no guns or maps", kTag);
    }
    for (DailyQuestType type : kAllTypes) {
        // Skipped before the table is made, so a game without monsters has no such kind to draw.
        // Without content the flag stays false and the kind is left out too.
        if (type == Q::killXMonsters && !monsters) continue;
        // Makes the kind's table even if no offer follows. A draw that lands on an empty table
        // returns null.
        allDailyQuests[type];
        switch (type) {
            case Q::xKillsWithWeapon:
                // The target appears twice, once in the text and once as the argument after it, so
                // both have to be changed together. The same holds for the other kinds.
                for (const GunPtr& gun : guns)
                    if (gun)
                        Offer(DailyQuest(gun->ID, fmt::format("Get {} kills with {}", 30, gun->Name), 30, 100, type,
                                         false, 0));
                break;
            case Q::xKillsWithWeaponOnXMap:
                // One offer per pair: 20 guns and 5 maps make 100 offers. The true and the map id
                // make QuestKey combine both numbers.
                for (const GunPtr& gun : guns)
                    if (gun)
                        for (const Map& map : maps)
                            Offer(DailyQuest(gun->ID,
                                             fmt::format("Get {} kills with {} on {} map.", 10, gun->Name, map.Name()),
                                             10, 200, type, true, map.ID()));
                break;
            case Q::xKillsWithWeaponInOneGame:
                for (const GunPtr& gun : guns)
                    if (gun)
                        Offer(DailyQuest(gun->ID, fmt::format("Get {} kills with {} in a single game.", 20, gun->Name),
                                         20, 100, type, false, 0));
                break;
            case Q::xKillsWithWeaponOnXMapInOneGame:
                for (const GunPtr& gun : guns)
                    if (gun)
                        for (const Map& map : maps)
                            Offer(DailyQuest(gun->ID,
                                             fmt::format("Get {} kills with {} on {} map in a single game.", 10,
                                                         gun->Name, map.Name()),
                                             10, 200, type, true, map.ID()));
                break;
            case Q::killXMonsters:
                // Without a character catalogue the kind stays empty, so Initialize has to come
                // before this call.
                if (cData)
                    for (const CharacterPtr& monster : cData->allMonstersAvailable)
                        if (monster)
                            Offer(DailyQuest(monster->id, fmt::format("Kill {} {} times.", monster->characterName, 10),
                                             10, 20, type, false, 0));
                break;
            case Q::killXPlayers:
                if (cData)
                    for (const CharacterPtr& character : cData->allCharactersAvailable)
                        if (character)
                            Offer(DailyQuest(character->id,
                                             fmt::format("Kill {} {} times.", character->characterName, 10), 10, 20,
                                             type, false, 0));
                break;
            case Q::PlayXMapXTimes:
                for (const Map& map : maps)
                    Offer(DailyQuest(map.ID(), fmt::format("Play {} {} times.", map.Name(), 5), 5, 50, type, false, 0));
                break;
            case Q::WinXMapXTimes:
                for (const Map& map : maps)
                    Offer(DailyQuest(map.ID(), fmt::format("Win {} {} times.", map.Name(), 3), 3, 50, type, false, 0));
                break;
        }
    }
}

void DailyQuestsManager::SetupQuests() {
    Engine::Scope scope(engine_);
    activeDailyQuests = DailyQuestMap{};
    // A missing or empty entry is an ordinary first start and draws without logging; an entry that
    // can't be read is logged and then treated the same way.
    if (Prefs::HasKey(kStoreKey) && !Prefs::GetString(kStoreKey).empty()) {
        auto stored = DeserializeBinaryDataFromString<DailyQuestMap>(Prefs::GetString(kStoreKey));
        if (stored) {
            activeDailyQuests = std::move(stored).value();
        } else {
            Log::Error(
                fmt::format("Stored \"{}\" cannot be read ({}); new quests are drawn", kStoreKey, stored.error()),
                kTag);
        }
    }
    // One stored kind leaves two draws; three or more leave none. A failed draw uses up its turn,
    // so the loop ends even when the catalogue has nothing to give, with fewer than three quests.
    for (int draws = 3 - static_cast<int>(activeDailyQuests->size()); draws > 0; --draws) {
        const DailyQuest* quest = GetRandomDailyQuests();
        if (!quest) {
            Log::Error("You cant add null quest to active quests", kTag);
            continue;
        }
        // The quest is copied, so progress on the active one leaves the catalogue's offer
        // untouched. Inserting its kind now also keeps the next draw from choosing that kind
        // again.
        OrderedMap<int, DailyQuest> table;
        table.Insert(QuestKey(*quest), *quest);
        activeDailyQuests->InsertOrAssign(quest->myType, std::move(table));
    }
    // Subscribing comes after the top-up so that stored and newly drawn quests are both covered.
    for (auto& [type, quests] : *activeDailyQuests)
        for (auto& [key, quest] : quests) ListenTo(quest);
}

// Clears both events first, so a repeated call doesn't make the manager react twice. This also
// drops handlers others added to the quest; they have to subscribe after SetupQuests.
void DailyQuestsManager::ListenTo(DailyQuest& quest) {
    quest.onTrackingValueChanged.Clear();
    quest.onQuestCompleted.Clear();
    quest.onTrackingValueChanged.Add([this](int id, int value) { OnQuestTrackingUpdated(id, value); });
    // The quest's own key, which names a map-bound quest where its event's id alone would not.
    const int key = QuestKey(quest);
    quest.onQuestCompleted.Add([this, key](DailyQuestType type, int) { QuestIsCompleted(type, key); });
}

// Picks a kind first and then an offer within it, so a kind with 100 offers is no likelier than
// one with 5. The result points into allDailyQuests and is good until the catalogue changes.
const DailyQuest* DailyQuestsManager::GetRandomDailyQuests() {
    if (!activeDailyQuests) {
        Log::Error("Tracked daily quests cant be null, but can be count = 0", kTag);
        return nullptr;
    }
    std::vector<const OrderedMap<int, DailyQuest>*> candidates;
    for (const auto& [type, quests] : allDailyQuests)
        if (!activeDailyQuests->contains(type)) candidates.push_back(&quests);
    if (candidates.empty()) return nullptr;
    const auto& table =
        *candidates[static_cast<std::size_t>(engine_.random().Range(0, static_cast<int>(candidates.size())))];
    if (table.empty()) return nullptr;
    auto it = table.begin();
    std::advance(it, engine_.random().Range(0, static_cast<int>(table.size())));
    return &it->second;
}

void DailyQuestsManager::SaveQuestsState() {
    Engine::Scope scope(engine_);
    // Before the set-up there are no active quests, and what is stored stays.
    if (!activeDailyQuests) {
        Log::Error("The daily quests are not set up; nothing is stored", kTag);
        return;
    }
    Prefs::SetString(kStoreKey, SerializeBinaryDataToString(*activeDailyQuests));
}

// Listeners run before the save, so a change they make to an active quest is stored with it.
void DailyQuestsManager::OnQuestTrackingUpdated(int questID, int questValue) {
    onQuestTrackingUpdated.Raise(questID, questValue);
    SaveQuestsState();
}

void DailyQuestsManager::QuestIsCompleted(DailyQuestType type, int questKey) {
    // The catalogue's offer, or the active quest itself when the catalogue has no such offer (one
    // stored from another catalogue).
    std::optional<DailyQuest> quest;
    // The quest is copied out because the Erase below destroys the active one, and the
    // announcement still needs it.
    if (auto offers = allDailyQuests.find(type); offers != allDailyQuests.end())
        if (auto offer = offers->second.find(questKey); offer != offers->second.end()) quest = offer->second;
    if (activeDailyQuests) {
        if (auto active = activeDailyQuests->find(type); active != activeDailyQuests->end()) {
            if (!quest)
                if (auto own = active->second.find(questKey); own != active->second.end()) quest = own->second;
            // Removes the kind's whole table, which for a drawn quest holds just that quest.
            activeDailyQuests->Erase(type);
        }
    }
    // Stored before the announcement, so a listener that pays the reward finds the quest already
    // gone from the stored set.
    if (activeDailyQuests) SaveQuestsState();
    if (!quest) {
        Log::Error(fmt::format("No daily quest of kind {} under {} to complete", static_cast<int>(type), questKey),
                   kTag);
        return;
    }
    OnQuestCompleted(*quest);
}

}  // namespace grell
