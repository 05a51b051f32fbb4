#pragma once
// The binary stored form of the game's records: the settings-store values "NewAchievements",
// "DailyQuests", "HunterTrophy" and "InventorySave" are the Base64 text of a binary serialisation
// stream (platform/binary_format.h) of these maps. Each map keeps the order of its entries, which is
// the order in which they are written and read back.
//
// Our record classes are filed in the stream under kRecordLibrary. Reading does not look at library
// names, so texts whose records name another library read the same.
#include <string>
#include <string_view>

#include "data/achievement_record.h"
#include "data/catalogue_records.h"
#include "data/daily_quest_record.h"
#include "platform/base/ordered_map.h"
#include "platform/base/result.h"

namespace grell {

inline constexpr std::string_view kRecordLibrary = "Grell, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// "NewAchievements" (and the definitions resource "AchievementsSettings"): category -> id -> record.
using AchievementMap = OrderedMap<AchievementType, OrderedMap<int, Achievement>>;
// "DailyQuests": the active quests, type -> quest id -> quest.
using DailyQuestMap = OrderedMap<DailyQuestType, OrderedMap<int, DailyQuest>>;
// "HunterTrophy": creature id -> trophies taken.
using TrophyCounts = OrderedMap<int, int>;
// "InventorySave": quick-bar slot name -> the gun in it.
using InventorySlots = OrderedMap<std::string, InventoryItemHelper>;

// The Base64 text of the stored form.
std::string SerializeBinaryDataToString(const AchievementMap& achievements);
std::string SerializeBinaryDataToString(const DailyQuestMap& quests);
std::string SerializeBinaryDataToString(const TrophyCounts& trophies);
std::string SerializeBinaryDataToString(const InventorySlots& slots);

// Reads a stored text back. The error text says what is wrong: not Base64, not a readable stream
// (with the reader's reason: a class the record does not hold, a length past the end, a missing
// object, ...), or a stream of another record (a dictionary of other types, a member missing or of
// the wrong type, a null record or a repeated key).
template <typename T>
Result<T> DeserializeBinaryDataFromString(std::string_view text);

template <>
Result<AchievementMap> DeserializeBinaryDataFromString<AchievementMap>(std::string_view text);
template <>
Result<DailyQuestMap> DeserializeBinaryDataFromString<DailyQuestMap>(std::string_view text);
template <>
Result<TrophyCounts> DeserializeBinaryDataFromString<TrophyCounts>(std::string_view text);
template <>
Result<InventorySlots> DeserializeBinaryDataFromString<InventorySlots>(std::string_view text);

}  // namespace grell
