/*
 * Checks that achievements, daily quests, inventory slots and trophy counts survive being stored
 * as Base64 text of a binary object stream. The sample builders return fresh maps, which are
 * serialized, read back and compared, while one constant text pins the exact bytes for trophies.
 * The member layout is checked by reading the same text with the lower-level nrbf reader, which
 * yields the stored objects instead of records. A graph assembled by hand imitates another
 * writer's output, and altered or mismatched texts show which error each kind of damage gives.
 */
#include <gtest/gtest.h>

#include "data/binary_records.h"
#include "platform/base/base64.h"
#include "platform/storage/binary_collections.h"
#include "platform/storage/binary_format.h"

namespace grell {
namespace {

// The trophy map {7: 1, 3: 2} in the runtime's form, byte for byte as laid out by hand in
// tests/platform/binary_format_test.cpp (HandWrittenIntDictionary), then Base64.
constexpr std::string_view kTwoTrophies =
    "AAEAAAD/////AQAAAAAAAAAEAQAAAOABU3lzdGVtLkNvbGxlY3Rpb25zLkdlbmVyaWMuRGljdGlvbmFyeWAyW1tTeXN0ZW0uSW50MzIsIG1zY29y"
    "bGliLCBWZXJzaW9uPTQuMC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV0sW1N5c3RlbS5JbnQz"
    "MiwgbXNjb3JsaWIsIFZlcnNpb249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1NjE5MzRlMDg5XV0EAAAA"
    "B1ZlcnNpb24IQ29tcGFyZXIISGFzaFNpemUNS2V5VmFsdWVQYWlycwADAAMIkQFTeXN0ZW0uQ29sbGVjdGlvbnMuR2VuZXJpYy5HZW5lcmljRXF1"
    "YWxpdHlDb21wYXJlcmAxW1tTeXN0ZW0uSW50MzIsIG1zY29ybGliLCBWZXJzaW9uPTQuMC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5"
    "VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV1dCOQBU3lzdGVtLkNvbGxlY3Rpb25zLkdlbmVyaWMuS2V5VmFsdWVQYWlyYDJbW1N5c3RlbS5JbnQzMiwg"
    "bXNjb3JsaWIsIFZlcnNpb249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1NjE5MzRlMDg5XSxbU3lzdGVt"
    "LkludDMyLCBtc2NvcmxpYiwgVmVyc2lvbj00LjAuMC4wLCBDdWx0dXJlPW5ldXRyYWwsIFB1YmxpY0tleVRva2VuPWI3N2E1YzU2MTkzNGUwODld"
    "XVtdAgAAAAkCAAAAAwAAAAkDAAAABAIAAACRAVN5c3RlbS5Db2xsZWN0aW9ucy5HZW5lcmljLkdlbmVyaWNFcXVhbGl0eUNvbXBhcmVyYDFbW1N5"
    "c3RlbS5JbnQzMiwgbXNjb3JsaWIsIFZlcnNpb249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1NjE5MzRl"
    "MDg5XV0AAAAABwMAAAAAAQAAAAIAAAAD4gFTeXN0ZW0uQ29sbGVjdGlvbnMuR2VuZXJpYy5LZXlWYWx1ZVBhaXJgMltbU3lzdGVtLkludDMyLCBt"
    "c2NvcmxpYiwgVmVyc2lvbj00LjAuMC4wLCBDdWx0dXJlPW5ldXRyYWwsIFB1YmxpY0tleVRva2VuPWI3N2E1YzU2MTkzNGUwODldLFtTeXN0ZW0u"
    "SW50MzIsIG1zY29ybGliLCBWZXJzaW9uPTQuMC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV1d"
    "BPz////iAVN5c3RlbS5Db2xsZWN0aW9ucy5HZW5lcmljLktleVZhbHVlUGFpcmAyW1tTeXN0ZW0uSW50MzIsIG1zY29ybGliLCBWZXJzaW9uPTQu"
    "MC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV0sW1N5c3RlbS5JbnQzMiwgbXNjb3JsaWIsIFZl"
    "cnNpb249NC4wLjAuMCwgQ3VsdHVyZT1uZXV0cmFsLCBQdWJsaWNLZXlUb2tlbj1iNzdhNWM1NjE5MzRlMDg5XV0CAAAAA2tleQV2YWx1ZQAACAgH"
    "AAAAAQAAAAH7/////P///wMAAAACAAAACw==";

// A stepped record caught midway, with a step list but no assignment to uniqueIDsCollected. Secret
// is the counterpart: it assigns the unique ids and leaves the step list alone.
Achievement Stepped() {
    Achievement a;
    a.ID = 12;
    a.Name = "Pucaj iz AK47";
    a.Description = "Ubij _step_ neprijatelja";
    a.Type = AchievementType::WeaponKill;
    a.BasePoints = 10;
    a.PictureComplete = "Achivements/AK47";
    a.HasSteps = true;
    a.CurrentStep = 1;
    a.PreviousStep = 1;
    a.StepList = std::vector<int>{0, 5, 10, 20};
    // The value 7 lies between the thresholds 5 and 10, which agrees with the step 1 set above.
    // The fields are assigned one by one, so nothing derives the step and the two have to be kept
    // in agreement by hand.
    a.TrackingValue = 7;
    return a;
}

Achievement Secret() {
    Achievement a;
    a.ID = 3;
    a.Name = "Tajna";
    a.Type = AchievementType::Secret;
    a.BasePoints = 50;
    a.Completed = true;
    a.PictureComplete = "Achivements/Secret3";
    a.PictureIncomplete = "Achivements/Secret3Locked";
    // A negative value, so that the sign has to survive storage too.
    a.TrackingValue = -2;
    a.hasUniques = true;
    // A list that is present but empty, which is a different state from having no list. The round
    // trip has to preserve that difference.
    a.uniqueIDsCollected = std::vector<int>{};
    return a;
}

// Covers two records in one category, a single record in another, and a category without any. Id 3
// goes in before id 1, so the order of insertion differs from the order of the keys.
AchievementMap SomeAchievements() {
    AchievementMap map;
    Achievement other = Secret();
    other.ID = 1;
    // The ids are not sorted, so a reader or writer that rearranged the list would fail the
    // comparison.
    other.uniqueIDsCollected = std::vector<int>{4, 2};
    map[AchievementType::Secret].InsertOrAssign(3, Secret());
    map[AchievementType::Secret].InsertOrAssign(1, other);
    map[AchievementType::WeaponKill].InsertOrAssign(12, Stepped());
    map[AchievementType::Others];  // a category with no records yet
    return map;
}

// One quest in progress (3 of 10) and one finished (5 of 5). Progress and completion are set after
// construction because the constructor calls do not take them.
DailyQuestMap SomeQuests() {
    DailyQuestMap map;
    DailyQuest onMap(5, "Get 10 kills with AK47 on Dzungla map.", 10, 200, DailyQuestType::xKillsWithWeaponOnXMap, true,
                     2);
    onMap.trackingValue = 3;
    map[DailyQuestType::xKillsWithWeaponOnXMap].InsertOrAssign(5, onMap);
    DailyQuest played(2, "Play Dzungla 5 times.", 5, 50, DailyQuestType::PlayXMapXTimes, false, 0);
    played.trackingValue = 5;
    played.completed = true;
    map[DailyQuestType::PlayXMapXTimes].InsertOrAssign(2, played);
    return map;
}

// The keys are inserted neither alphabetically nor in the order of the slots. An empty slot is an
// entry of its own, with empty texts and kEmptySlot as its index, and not a missing key.
InventorySlots SomeSlots() {
    InventorySlots slots;
    slots.InsertOrAssign("Two", InventoryItemHelper{"AK47", "Guns/ak47", 4});
    slots.InsertOrAssign("First", InventoryItemHelper{"Glock", "Guns/glock", 1});
    slots.InsertOrAssign("Three", InventoryItemHelper{"", "", InventoryItemHelper::kEmptySlot});
    return slots;
}

TEST(BinaryRecordsTest, TrophiesAreStoredInTheRuntimesExactForm) {
    // Comparing against the fixed text catches a change that writer and reader share, which a
    // round trip alone would not notice.
    EXPECT_EQ(SerializeBinaryDataToString(TrophyCounts{{7, 1}, {3, 2}}), kTwoTrophies);
    auto read = DeserializeBinaryDataFromString<TrophyCounts>(kTwoTrophies);
    // The assertion ends the test on a failed read, so value() is not called on a result that
    // holds only an error.
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read.value(), (TrophyCounts{{7, 1}, {3, 2}}));
}

TEST(BinaryRecordsTest, EveryStoredMapRoundTripsInOrder) {
    auto achievements =
        DeserializeBinaryDataFromString<AchievementMap>(SerializeBinaryDataToString(SomeAchievements()));
    ASSERT_TRUE(achievements) << achievements.error();
    EXPECT_EQ(achievements.value(), SomeAchievements());

    auto quests = DeserializeBinaryDataFromString<DailyQuestMap>(SerializeBinaryDataToString(SomeQuests()));
    ASSERT_TRUE(quests) << quests.error();
    EXPECT_EQ(quests.value(), SomeQuests());

    auto slots = DeserializeBinaryDataFromString<InventorySlots>(SerializeBinaryDataToString(SomeSlots()));
    ASSERT_TRUE(slots) << slots.error();
    EXPECT_EQ(slots.value(), SomeSlots());

    // Covers a negative key, a zero count and both ends of the int range. The smallest int is
    // written as a subtraction because 2147483648 does not fit an int, so its negation would have
    // a wider type and be refused inside the braces.
    const TrophyCounts trophies{{9, 40}, {-1, 0}, {2147483647, -2147483647 - 1}};
    auto counts = DeserializeBinaryDataFromString<TrophyCounts>(SerializeBinaryDataToString(trophies));
    ASSERT_TRUE(counts) << counts.error();
    EXPECT_EQ(counts.value(), trophies);

    // An empty map must still produce a readable stream, so each of the four types is also stored
    // without entries.
    EXPECT_TRUE(
        DeserializeBinaryDataFromString<AchievementMap>(SerializeBinaryDataToString(AchievementMap{})).value().empty());
    EXPECT_TRUE(
        DeserializeBinaryDataFromString<DailyQuestMap>(SerializeBinaryDataToString(DailyQuestMap{})).value().empty());
    EXPECT_TRUE(
        DeserializeBinaryDataFromString<TrophyCounts>(SerializeBinaryDataToString(TrophyCounts{})).value().empty());
    EXPECT_TRUE(
        DeserializeBinaryDataFromString<InventorySlots>(SerializeBinaryDataToString(InventorySlots{})).value().empty());
}

// The names, declared types and order of a stored record's members.
std::vector<std::string> Layout(const nrbf::ClassObject& record) {
    std::vector<std::string> members;
    // Names and types are parallel lists: index i in both describes the same member, and the loop
    // order is the stored order.
    for (std::size_t i = 0; i < record.layout->names.size(); ++i) {
        const nrbf::MemberType& declared = record.layout->types[i];
        std::string type;
        switch (declared.kind) {
            case nrbf::BinaryType::Primitive:
                // Int32 becomes "int" and any other primitive "bool", which is enough for the int
                // and bool members expected here.
                type = declared.primitive == nrbf::PrimitiveType::Int32 ? "int" : "bool";
                break;
            case nrbf::BinaryType::String: type = "text"; break;
            // Lists and enumerations appear under their full stored class name, as in
            // "Type:Achivements+AchievementType".
            default: type = declared.className; break;
        }
        members.push_back(record.layout->names[i] + ":" + type);
    }
    return members;
}

// Reads a stored text into its raw objects without converting them to records, so that the layout
// can be inspected. The reader accepts only classes on the allow list, so every class the sample
// maps can contain is entered first. A failed read is reported as a test failure and gives null.
nrbf::ClassPtr ReadRoot(const std::string& text) {
    auto bytes = Base64Decode(text);
    nrbf::ClassAllowList all;
    for (auto name : {"Achievement", "DailyQuest", "InventoryItemHelper", "Achivements+AchievementType",
                      "DailyQuestsManager+DailyQuestType"}) {
        all.Allow(name);
    }
    const nrbf::TypeRef int32 = nrbf::Int32Type();
    // Each record type is allowed as the value of an int-keyed and of a string-keyed dictionary.
    // The maps by id need the first form and the inventory slots the second.
    for (const nrbf::TypeRef& value : {nrbf::ClassType("Achievement", ""), nrbf::ClassType("DailyQuest", ""),
                                       nrbf::ClassType("InventoryItemHelper", "")}) {
        nrbf::AllowDictionary(all, int32, value);
        nrbf::AllowDictionary(all, nrbf::StringType(), value);
    }
    // The outer maps are keyed by an enumeration and hold whole dictionaries, so the value type
    // given here is itself a dictionary type. The inner type was already allowed in the loop
    // above.
    nrbf::AllowDictionary(all, nrbf::EnumType("Achivements+AchievementType", ""),
                          nrbf::DictionaryType(int32, nrbf::ClassType("Achievement", "")));
    nrbf::AllowDictionary(all, nrbf::EnumType("DailyQuestsManager+DailyQuestType", ""),
                          nrbf::DictionaryType(int32, nrbf::ClassType("DailyQuest", "")));
    // Needed for the step list and the collected ids of an achievement.
    nrbf::AllowList(all, int32);
    auto root = nrbf::ReadStream(bytes.value(), all);
    EXPECT_TRUE(root) << root.error();
    return root ? root.value() : nullptr;
}

// The value of a dictionary's first entry.
nrbf::ClassPtr FirstValue(const nrbf::ClassPtr& dictionary) {
    // A dictionary is stored as an array of pair objects with the members "key" and "value", so
    // the path goes from the array to its element 0 and on to that pair's value. The dictionary
    // must have an entry whose value is an object: at() throws for an empty array and std::get for
    // a value of another kind.
    const auto& pairs = std::get<nrbf::ArrayPtr>(*dictionary->Find("KeyValuePairs"));
    return std::get<nrbf::ClassPtr>(*std::get<nrbf::ClassPtr>(pairs->elements.at(0))->Find("value"));
}

TEST(BinaryRecordsTest, RecordsKeepTheirStoredMembersInDeclaredOrder) {
    // The stored class name of a list of ints, including the assembly of its element type. Both
    // list members of an achievement are declared with it.
    const std::string intList =
        "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
        "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
    AchievementMap one;
    one[AchievementType::WeaponKill].InsertOrAssign(12, Stepped());
    // Two steps down: the first call goes from the category map to the map by id, the second from
    // there to the record.
    const nrbf::ClassPtr achievement = FirstValue(FirstValue(ReadRoot(SerializeBinaryDataToString(one))));
    EXPECT_EQ(achievement->className(), "Achievement");
    EXPECT_EQ(achievement->library(), kRecordLibrary);
    EXPECT_EQ(
        Layout(*achievement),
        (std::vector<std::string>{"ID:int", "Name:text", "Description:text", "Type:Achivements+AchievementType",
                                  "BasePoints:int", "Completed:bool", "PictureComplete:text", "PictureIncomplete:text",
                                  "HasSteps:bool", "CurrentStep:int", "PreviousStep:int", "StepList:" + intList,
                                  "TrackingValue:int", "hasUniques:bool", "uniqueIDsCollected:" + intList}));
    // The category is an enumeration: a struct with its one int member.
    const auto& category = std::get<nrbf::ClassPtr>(*achievement->Find("Type"));
    EXPECT_TRUE(category->valueType);
    EXPECT_EQ(Layout(*category), (std::vector<std::string>{"value__:int"}));

    DailyQuestMap quests = SomeQuests();
    // Only the layout is compared, so it does not matter which of the sample quests is stored
    // first.
    const nrbf::ClassPtr quest = FirstValue(FirstValue(ReadRoot(SerializeBinaryDataToString(quests))));
    EXPECT_EQ(Layout(*quest),
              (std::vector<std::string>{"ID:int", "myType:DailyQuestsManager+DailyQuestType", "description:text",
                                        "trackingValue:int", "completitionValue:int", "completed:bool", "reward:int",
                                        "hasUniques:bool", "uniqueID:int"}));

    // The slots map is not nested, so one step already reaches the record.
    const nrbf::ClassPtr slot = FirstValue(ReadRoot(SerializeBinaryDataToString(SomeSlots())));
    EXPECT_EQ(Layout(*slot), (std::vector<std::string>{"ItemName:text", "Icon:text", "WeaponIndex:int"}));
}

// An achievements text as another writer may have stored it: another library name, generic
// arguments of an older core library, the older default comparer, texts left null and a category
// whose dictionary never held an entry (no KeyValuePairs, HashSize 0).
std::string ForeignAchievements() {
    using namespace nrbf;
    const std::string lib = "Hunter, Version=1.2.0.0, Culture=neutral, PublicKeyToken=null";
    const std::string core = "mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
    // A generic argument is the type name followed by its assembly, in brackets. The names below
    // are assembled from such pieces, so the library and core versions are stated just once.
    const std::string intArg = "[System.Int32, " + core + "]";
    const std::string kindArg = "[Achivements+AchievementType, " + lib + "]";
    const std::string recordArg = "[Achievement, " + lib + "]";
    const std::string inner = "System.Collections.Generic.Dictionary`2[" + intArg + "," + recordArg + "]";
    // The inner dictionary is an argument here too, so it needs its own brackets and the core
    // assembly after its name, in addition to the brackets of its own arguments.
    const std::string outerPair =
        "System.Collections.Generic.KeyValuePair`2[" + kindArg + ",[" + inner + ", " + core + "]]";
    // Keeps a member's name, declared type and value together, so that the object tables below
    // cannot get out of step.
    struct Field {
        std::string name;
        MemberType type;
        Value value;
    };
    // Splits the fields into a layout and a list of values. The two are matched by position, so
    // both are filled in the same pass. The fields are taken by value, which lets the values be
    // moved out.
    auto object = [](std::string name, std::string library, bool valueType, std::vector<Field> fields) {
        std::vector<std::pair<std::string, MemberType>> members;
        std::vector<Value> values;
        for (Field& field : fields) {
            members.emplace_back(field.name, field.type);
            values.push_back(std::move(field.value));
        }
        return NewObject(MakeLayout(std::move(name), std::move(library), std::move(members)), std::move(values),
                         valueType);
    };
    const MemberType i32 = MemberType::Primitive(PrimitiveType::Int32);
    const MemberType flag = MemberType::Primitive(PrimitiveType::Boolean);
    // Builds the complete Comparer member of a dictionary: an object without members of its own,
    // whose class name carries the key type.
    auto comparer = [&](const std::string& arg) {
        const std::string name = "System.Collections.Generic.EqualityComparer`1+DefaultComparer[" + arg + "]";
        return Field{"Comparer", MemberType::SystemClass(name), object(name, "", false, {})};
    };
    // An enumeration value is stored as a value type whose single member value__ holds the number.
    auto kind = [&](int value) {
        return object("Achivements+AchievementType", lib, true, {{"value__", i32, Primitive::Int32(value)}});
    };
    const MemberType kindType = MemberType::Class("Achivements+AchievementType", lib);
    // The null texts and the null id list are the cases of interest. The two list members are
    // declared with the bare class name "List" instead of the full generic name, and the test
    // below expects them to be read all the same.
    auto record = object("Achievement", lib, false,
                         {{"ID", i32, Primitive::Int32(4)},
                          {"Name", MemberType::String(), std::string("Ubica")},
                          {"Description", MemberType::String(), Null{}},
                          {"Type", kindType, kind(5)},
                          {"BasePoints", i32, Primitive::Int32(5)},
                          {"Completed", flag, Primitive::Boolean(false)},
                          {"PictureComplete", MemberType::String(), std::string("Achivements/Kills")},
                          {"PictureIncomplete", MemberType::String(), Null{}},
                          {"HasSteps", flag, Primitive::Boolean(true)},
                          {"CurrentStep", i32, Primitive::Int32(0)},
                          {"PreviousStep", i32, Primitive::Int32(0)},
                          {"StepList", MemberType::SystemClass("List"), MakeInt32List({0, 10})},
                          {"TrackingValue", i32, Primitive::Int32(3)},
                          {"hasUniques", flag, Primitive::Boolean(false)},
                          {"uniqueIDsCollected", MemberType::SystemClass("List"), Null{}}});
    // The pair array names its element type separately from the pairs it holds. The key 4 repeats
    // the ID inside the record.
    auto innerPairs = std::make_shared<ArrayObject>();
    const std::string innerPair = "System.Collections.Generic.KeyValuePair`2[" + intArg + "," + recordArg + "]";
    innerPairs->elementType = MemberType::SystemClass(innerPair);
    innerPairs->elements = {
        object(innerPair, "", true,
               {{"key", i32, Primitive::Int32(4)}, {"value", MemberType::Class("Achievement", lib), record}})};
    // HashSize is 3 although there is one entry, so it cannot be taken for the number of entries.
    // That has to come from the pair array.
    auto kills = object(inner, "", false,
                        {{"Version", i32, Primitive::Int32(1)},
                         comparer(intArg),
                         {"HashSize", i32, Primitive::Int32(3)},
                         {"KeyValuePairs", MemberType::SystemClass(innerPair + "[]"), innerPairs}});
    // Has the same class name as the dictionary above but three members instead of four. A reader
    // must therefore look members up by name and accept that KeyValuePairs is absent.
    auto never =
        object(inner, "", false,
               {{"Version", i32, Primitive::Int32(0)}, comparer(intArg), {"HashSize", i32, Primitive::Int32(0)}});
    auto outerPairs = std::make_shared<ArrayObject>();
    outerPairs->elementType = MemberType::SystemClass(outerPair);
    // Pairs each category number with its dictionary; the test below expects 5 to be read as
    // KillsPlayers and 8 as Others. Both pairs must deduce to the same type, or the braced list
    // would not compile.
    for (auto [category, map] : {std::pair{5, kills}, std::pair{8, never}}) {
        outerPairs->elements.push_back(object(
            outerPair, "", true, {{"key", kindType, kind(category)}, {"value", MemberType::SystemClass(inner), map}}));
    }
    // The outer dictionary has the same four members as the inner one, but its comparer and its
    // keys are of the enumeration type.
    auto root =
        object("System.Collections.Generic.Dictionary`2[" + kindArg + ",[" + inner + ", " + core + "]]", "", false,
               {{"Version", i32, Primitive::Int32(2)},
                comparer(kindArg),
                {"HashSize", i32, Primitive::Int32(3)},
                {"KeyValuePairs", MemberType::SystemClass(outerPair + "[]"), outerPairs}});
    return Base64Encode(WriteStream(root).value());
}

TEST(BinaryRecordsTest, ReadsAchievementsStoredByAnotherWriter) {
    auto read = DeserializeBinaryDataFromString<AchievementMap>(ForeignAchievements());
    ASSERT_TRUE(read) << read.error();
    const AchievementMap& map = read.value();
    // Both categories count, also the one that never held an entry.
    ASSERT_EQ(map.size(), 2u);
    // The category stored first is expected first in the map.
    EXPECT_EQ(map.begin()->first, AchievementType::KillsPlayers);
    const Achievement& kills = map.find(AchievementType::KillsPlayers)->second.find(4)->second;
    EXPECT_EQ(kills.Name, "Ubica");
    EXPECT_EQ(kills.Description, "");  // a null text reads as empty
    EXPECT_EQ(kills.Type, AchievementType::KillsPlayers);
    EXPECT_EQ(kills.StepList, (std::vector<int>{0, 10}));
    // A null list reads as no list at all, unlike a null text, which becomes an empty one.
    EXPECT_FALSE(kills.uniqueIDsCollected);
    // The dictionary without KeyValuePairs becomes an empty map under its category and is no
    // error.
    EXPECT_TRUE(map.find(AchievementType::Others)->second.empty());
}

// The name identifies the case in a failure message, and the error is a part of the message
// expected. Both are views and are given string literals, which outlive the table. The text is
// owned because most cases build it at run time.
struct BadText {
    std::string_view name;
    std::string text;
    std::string_view error;
};

// The trophy golden with some of its bytes replaced.
std::string PatchedTrophies(std::string_view from, std::string_view to) {
    std::string bytes = Base64Decode(kTwoTrophies).value();
    // Finds the first match only. The replacement may have another length, in which case the bytes
    // after it move along. If the pattern is absent, the expectation reports it and replace() then
    // throws, so a patch that no longer fits cannot pass unnoticed.
    const std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    return Base64Encode(bytes);
}

template <typename T>
void ExpectRefused(const std::vector<BadText>& cases) {
    // The first text that is wrongly accepted ends the loop, since there is no error to look at. A
    // wrong message is only recorded, and the remaining cases still run.
    for (const BadText& bad : cases) {
        auto read = DeserializeBinaryDataFromString<T>(bad.text);
        ASSERT_FALSE(read) << bad.name;
        EXPECT_NE(read.error().find(bad.error), std::string::npos) << bad.name << ": " << read.error();
    }
}

TEST(BinaryRecordsTest, BadStoredTextsGiveTheirErrors) {
    // The start of a message tells which stage refused the text: "unreadable record stream" comes
    // from reading the bytes, "not the stored record" from turning a readable stream into the map.
    // Text that is not Base64 fails before either stage.
    const std::string bytes = Base64Decode(kTwoTrophies).value();
    using namespace std::string_literals;
    // The patterns need the s suffix because they contain zero bytes, and a plain literal turned
    // into a view would end at the first one. The huge length takes five bytes with seven bits of
    // the number in each: four times FF gives 28 one bits and 07 adds three more, which makes
    // 2147483647. The repeated key is a well-formed stream, so it is refused only when the map is
    // filled.
    ExpectRefused<TrophyCounts>({
        {"not Base64", "{\"7\":1}", "not Base64 text"},
        {"empty", "", "unreadable record stream: stream header at byte 0 runs past the end"},
        {"truncated", Base64Encode(bytes.substr(0, 600)), "unreadable record stream: "},
        {"truncated before the end", Base64Encode(bytes.substr(0, bytes.size() - 1)),
         "unreadable record stream: the stream ends before its end record"},
        {"wrong class", SerializeBinaryDataToString(SomeSlots()),
         "unreadable record stream: the stream names the class "
         "'System.Collections.Generic.Dictionary`2[[System.String"},
        {"bad reference", PatchedTrophies("\x09\x02\x00\x00\x00"s, "\x09\x09\x00\x00\x00"s),
         "unreadable record stream: a reference names object 9, which the stream lacks"},
        {"huge length", PatchedTrophies("\xE0\x01"s, "\xFF\xFF\xFF\xFF\x07"s),
         "unreadable record stream: class name at byte 22 is 2147483647 bytes long, past the end of the stream"},
        {"repeated key",
         Base64Encode(nrbf::WriteStream(nrbf::MakeDictionary(nrbf::Int32Type(), nrbf::Int32Type(),
                                                             {{nrbf::Primitive::Int32(7), nrbf::Primitive::Int32(1)},
                                                              {nrbf::Primitive::Int32(7), nrbf::Primitive::Int32(2)}}))
                          .value()),
         "not the stored record: the dictionary holds the key 7 twice"},
    });
    // The same text reads without error as trophies. It is refused here because the classes
    // accepted depend on the type asked for.
    ExpectRefused<AchievementMap>({
        {"trophies read as achievements", std::string(kTwoTrophies),
         "the stream names the class 'System.Collections.Generic.Dictionary`2[[System.Int32"},
    });
    const nrbf::TypeRef slot = nrbf::ClassType("InventoryItemHelper", std::string(kRecordLibrary));
    // The stream itself is valid and its declared types are the expected ones; only the null in
    // place of the slot object is refused, during conversion. A null is thus an error for a
    // record, though a null text inside a record is accepted.
    ExpectRefused<InventorySlots>({
        {"a null slot",
         Base64Encode(
             nrbf::WriteStream(nrbf::MakeDictionary(nrbf::StringType(), slot, {{std::string("First"), nrbf::Null{}}}))
                 .value()),
         "not the stored record: a dictionary value: expected a 'InventoryItemHelper' but found no object"},
    });
}

}  // namespace
}  // namespace grell
