// The achievement tracker's steps, points and uniques, its stored form and what it does with an
// unreadable one, and the committed achievement definitions of this game.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/achievement_definitions.h"
#include "data/content_generator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/settings.h"
#include "progression/achievements.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

Achievement SteppedRecord() {
    Achievement a;
    a.ID = 3;
    a.Name = "Hunter";
    a.Description = "Kill _step_ creatures";
    a.BasePoints = 10;
    a.HasSteps = true;
    a.StepList = std::vector<int>{0, 5, 10, 20};
    return a;
}

class AchievementsTest : public ::testing::Test {
protected:
    Achivements& Tracker(AchievementMap records) {
        Achivements& t = Achivements::Of(engine);
        t.globalAchivements = std::move(records);
        t.onAchievementGranted.Add([this](std::string name, std::string description, std::string, int points) {
            granted.push_back({name, description, points});
        });
        return t;
    }
    struct Granted {
        std::string name, description;
        int points;
        bool operator==(const Granted&) const = default;
    };

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    std::vector<Granted> granted;
};

TEST_F(AchievementsTest, StepsAreAnnouncedOnceAndTheLastOneAlsoCompletes) {
    AchievementMap records;
    records[AchievementType::KillsMonsters][3] = SteppedRecord();
    Achivements& t = Tracker(records);
    struct Step {
        int add;
        std::vector<Granted> announced;
    };
    const Step steps[] = {{4, {}},
                          {1, {{"Hunter", "Kill 5 creatures", 10}}},
                          {20, {{"Hunter", "Kill 20 creatures", 30}, {"Hunter", "Kill 20 creatures", 30}}},
                          {7, {}}};
    for (const Step& s : steps) {
        granted.clear();
        t.UpdateAchievementProgress(AchievementType::KillsMonsters, 3, s.add);
        EXPECT_EQ(granted, s.announced) << s.add;
    }
    EXPECT_TRUE(t.globalAchivements[AchievementType::KillsMonsters][3].Completed);
    EXPECT_EQ(t.GetTotalAchivementPoints(), 30);
    EXPECT_EQ(t.GetAchivementTracker(AchievementType::KillsMonsters, 3), 32);
}

TEST_F(AchievementsTest, UniquesCountOnceAndMissingRecordsAreLoggedAndChangeNothing) {
    AchievementMap records;
    Achievement secret = SteppedRecord();
    secret.hasUniques = true;
    records[AchievementType::Secret][3] = secret;
    Achivements& t = Tracker(records);
    t.UpdateAchievementProgress(AchievementType::Secret, 3, 1, 7);
    t.UpdateAchievementProgress(AchievementType::Secret, 3, 1, 7);
    EXPECT_EQ(t.GetAchivementTracker(AchievementType::Secret, 3), 1);
    EXPECT_TRUE(t.CheckIfHasUnique(AchievementType::Secret, 3, 7));
    EXPECT_FALSE(t.CheckIfHasUnique(AchievementType::Secret, 3, 8));

    LogRecorder log;
    t.UpdateAchievementProgress(AchievementType::WeaponKill, 35, 1);
    t.UpdateAchievementProgress(AchievementType::Secret, 99, 1);
    EXPECT_TRUE(log.Contains("Type WeaponKill doesn't exist.", LogType::Error));
    EXPECT_TRUE(log.Contains("id 99 doesn't exist", LogType::Error));
    EXPECT_EQ(t.GetAchivementTracker(AchievementType::Secret, 99), -1);

    // An unstepped record is worth its points once it is unlocked.
    Achievement plain;
    plain.ID = 1;
    plain.Name = "First blood";
    plain.BasePoints = 15;
    t.globalAchivements[AchievementType::Others][1] = plain;
    EXPECT_EQ(t.GetTotalAchivementPoints(), 0);
    t.UpdateAchievementProgress(AchievementType::Others, 1, true);
    EXPECT_EQ(t.GetTotalAchivementPoints(), 15);
    // A record whose step lies outside its list counts nothing instead of stopping the game.
    t.globalAchivements[AchievementType::Secret][3].CurrentStep = 9;
    EXPECT_EQ(t.GetTotalAchivementPoints(), 15);
}

TEST_F(AchievementsTest, AFirstStartTakesTheDefinitionsAndAnUnreadableStoreIsKeptUntilTheNextSave) {
    Achivements& first = Achivements::Of(engine);
    ASSERT_FALSE(first.globalAchivements.empty());
    ASSERT_TRUE(Prefs::HasKey(Achivements::kStoreKey));
    const std::size_t categories = first.globalAchivements.size();

    Prefs::SetString(Achivements::kStoreKey, "not a stored form");
    LogRecorder log;
    first.SetOrConvertAllAvailableAchivements();
    EXPECT_EQ(first.globalAchivements.size(), categories);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_EQ(Prefs::GetString(Achivements::kStoreKey), "not a stored form");
    first.SaveAchievements();
    auto stored = DeserializeBinaryDataFromString<AchievementMap>(Prefs::GetString(Achivements::kStoreKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.value(), first.globalAchivements);
}

TEST(AchievementDefinitionsTest, TheCommittedDefinitionsAreTheContentsAndCoverEverythingReported) {
    DataContainer content;
    MakeContentAsset(content);
    ASSERT_TRUE(content.availableGlobalAchivements);
    Characters characters;
    MakeCharactersAsset(content, characters);
    for (const std::string& fault :
         CheckAchievementDefinitions(*content.availableGlobalAchivements, content, characters))
        ADD_FAILURE() << fault;

    testing::TempDir dir;
    ASSERT_TRUE(content.ExportAchievementsData(dir.path() / kAchievementsSettingsFile));
    const auto committed = std::filesystem::path(GRELL_CONTENT_DIR) / "resources" / kAchievementsSettingsFile;
    // After a change to the content: grell content
    EXPECT_EQ(testing::ReadFile(committed), testing::ReadFile(dir.path() / kAchievementsSettingsFile))
        << committed << " is out of date";
    auto read = DeserializeBinaryDataFromString<AchievementMap>(testing::ReadFile(committed));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value(), *content.availableGlobalAchivements);

    // The check finds a secret that counts a spot twice and steps that do not start at 0.
    AchievementMap broken = *content.availableGlobalAchivements;
    broken[AchievementType::Secret].begin()->second.hasUniques = false;
    broken[AchievementType::Others][2].StepList = std::vector<int>{1, 5};
    broken[AchievementType::Others].Erase(1);
    EXPECT_EQ(CheckAchievementDefinitions(broken, content, characters).size(), 3u);
}

}  // namespace
}  // namespace grell
