// Achievement progress earned in a real match is kept: a survival match on a committed map, the
// local player shooting the monsters through the HUD's fire button, the kills reaching the
// weapon-kill and distance-kill records, and the records read back by the next launch over the
// same settings file (the game stopped at the game-over panel, before anything else stored them).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "data/constants.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/hud_fixture.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/storage/settings_store.h"
#include "progression/achievements.h"
#include "support/temp_dir.h"
#include "support/ui_driver.h"
#include "world/enviromental_damage.h"
#include "world/fuel_barrels.h"
#include "world/hazards.h"

namespace grell {
namespace {

using testing::Hud;

constexpr int kMiniGun = 36;
constexpr int kDistanceKills = 1;

struct Launch {
    explicit Launch(const std::filesystem::path& file) {
        auto opened = SqliteSettingsStore::Open(file);
        EXPECT_TRUE(opened) << opened.error();
        store = std::move(opened).value();
        engine = std::make_unique<Engine>(EngineOptions{GRELL_CONTENT_DIR, 11});
        engine->SetSettings(store.get());
    }
    ~Launch() {
        {
            Engine::Scope scope(*engine);
            Helpers::SetShooter(nullptr);
            Helpers::SetDataCont(nullptr);
            GunDefinition::Reset();
            Constants::Reset();
        }
        engine.reset();
    }
    int Tracker(AchievementType type, int id) {
        Engine::Scope scope(*engine);
        return Achivements::Of(*engine).GetAchivementTracker(type, id);
    }
    std::unique_ptr<SqliteSettingsStore> store;  // outlives the engine
    std::unique_ptr<Engine> engine;
};

GameObject* NearestActive(Engine& engine, const Vector3& from, float& distance) {
    GameObject* nearest = nullptr;
    distance = Math::Infinity;
    for (GameObject* monster : engine.scene().FindGameObjectsWithTag("Enemy")) {
        const float d = Vec3::Distance(monster->transform().position(), from);
        if (d < distance) {
            distance = d;
            nearest = monster;
        }
    }
    return nearest;
}

TEST(AchievementProgressTest, KillsOfASurvivalMatchMoveTheKillRecordsAndTheNextLaunchHasThem) {
    testing::TempDir data;
    const auto file = data.path() / "settings.db";
    auto first = std::make_unique<Launch>(file);
    Engine& engine = *first->engine;
    Engine::Scope scope(engine);
    Constants::IS_SINGLE_PLAYER = true;
    Constants::HUNTER = false;
    Constants::NUMBER_OF_ENEMIES = 0;
    ASSERT_TRUE(engine.LoadSceneNow(1));  // Subway
    // The map's barrels and hazards go: every monster here falls to the minigun.
    for (auto* barrels : engine.scene().FindObjectsOfType<FuelBarrelRPC>()) barrels->gameObject().SetActive(false);
    for (auto* hazard : engine.scene().FindObjectsOfType<EnviromentalDamage>()) hazard->gameObject().SetActive(false);
    for (auto* trap : engine.scene().FindObjectsOfType<ParticleTrap>()) trap->gameObject().SetActive(false);
    testing::UiDriver ui(engine);
    auto* gm = engine.scene().FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    GameObject* player = gm->shooter.Get();
    ASSERT_NE(player, nullptr);
    GameObject* camera = Helpers::GetMainCameraGO();
    ASSERT_NE(camera, nullptr);
    Achivements& achievements = Achivements::Of(engine);
    const int killsBefore = achievements.GetAchivementTracker(AchievementType::WeaponKill, kMiniGun);
    const int farBefore = achievements.GetAchivementTracker(AchievementType::Others, kDistanceKills);
    ASSERT_EQ(killsBefore, 0);
    ASSERT_EQ(farBefore, 0);

    // The starting gun comes after 2 s; then the player takes the minigun.
    ui.Frames(110);
    GunPtr miniGun = GunDefinition::FindMyByID(kMiniGun);
    ASSERT_TRUE(miniGun);
    gm->SetGunSelected(miniGun);

    // The player walks through a monster spot five times, which brings out the pool's monsters,
    // and waits for them away from it.
    GameObject* spot = engine.scene().Find("EnemyGenerator/MonsterSpot1");
    ASSERT_NE(spot, nullptr);
    const Vector3 inSpot = spot->transform().position() - Vector3{0, 1, 0};
    for (int entry = 0; entry < 5; ++entry) {
        player->transform().SetPosition(inSpot);
        ui.Frames(5);
        player->transform().SetPosition(inSpot + Vector3{12, 0, 0});
        ui.Frames(5);
    }
    player->transform().SetPosition(inSpot + Vector3{inSpot.x > 0 ? -25.0f : 25.0f, 0, 0});

    // Within 60 s: the player turns to the nearest monster (body and camera, as the look area
    // turns them) and taps fire while one is within 30 units, until the monsters kill him.
    GameObject* gameOver = gm->HudObject("pnlGameOver");
    ASSERT_NE(gameOver, nullptr);
    const float start = Time::time();
    while (Time::time() - start < 60 && !gameOver->activeSelf()) {
        float distance = 0;
        GameObject* target = NearestActive(engine, player->transform().position(), distance);
        if (!target || distance > 30 || gm->iAmDead) {
            ui.Frames(2);
            continue;
        }
        const Vector3 to = target->transform().position() - player->transform().position();
        player->transform().SetLocalEulerAngles({0, std::atan2(to.x, to.z) * Math::Rad2Deg, 0});
        const Vector3 aim = target->transform().position() + Vector3{0, 1, 0} - camera->transform().position();
        camera->transform().SetLocalEulerAngles(
            {-std::atan2(aim.y, std::sqrt(aim.x * aim.x + aim.z * aim.z)) * Math::Rad2Deg, 0, 0});
        ASSERT_TRUE(ui.Click(Hud("pnlHud/btnAttack")));
        ui.Frames(3);
    }
    ASSERT_TRUE(gameOver->activeSelf()) << "the player still stands after 60 s";
    // Every kill counts for the gun selected when the monster falls (one that falls after the
    // player's death counts for the gun selected then).
    int weaponKills = 0;
    for (const auto& [gun, count] : gm->weaponKillsPerMatch) weaponKills += count;
    EXPECT_EQ(weaponKills, gm->TempMonsterKills());
    const int kills = gm->weaponKillsPerMatch[kMiniGun];
    ASSERT_GE(kills, 3) << "the minigun downs monsters";
    EXPECT_EQ(achievements.GetAchivementTracker(AchievementType::WeaponKill, kMiniGun), kills);
    const int far = achievements.GetAchivementTracker(AchievementType::Others, kDistanceKills);
    EXPECT_GE(far, 1) << "some fell from beyond 15 units";
    EXPECT_LE(far, weaponKills);

    // The game stops here, at the game-over panel: the next launch reads the same file.
    {
        Launch next(file);
        EXPECT_EQ(next.Tracker(AchievementType::WeaponKill, kMiniGun), kills);
        EXPECT_EQ(next.Tracker(AchievementType::Others, kDistanceKills), far);
    }
    first.reset();
    Launch later(file);
    EXPECT_EQ(later.Tracker(AchievementType::WeaponKill, kMiniGun), kills);
}

}  // namespace
}  // namespace grell
