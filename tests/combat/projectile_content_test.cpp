// The projectile templates: committed as generated, the pool of every match scene, and the pool
// built from the committed content with a copy set for each projectile kind of this game's guns,
// whose copies end when they fall off the map.
#include <gtest/gtest.h>

#include <filesystem>

#include "combat/bomb_pool.h"
#include "combat/explosive.h"
#include "combat/projectile_content.h"
#include "combat/weapon_behaviour.h"
#include "data/constants.h"
#include "data/content_generator.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "data/map_scenes.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "support/temp_dir.h"

namespace grell {
namespace {

using testing::ReadFile;

// Root that the generated template paths are joined to; the macro is set at build time, so the
// test reads the same files whatever the working directory.
const std::filesystem::path kResources = std::filesystem::path(GRELL_CONTENT_DIR) / "resources";

TEST(ProjectileContentTest, CommittedFilesAreWhatTheGeneratorMakes) {
    // After a change to the projectile templates: grell content
    const auto made = MakeProjectileTemplates();
    // Without this an empty result would skip the loop below and pass without comparing a file.
    EXPECT_FALSE(made.empty());
    // The comparison runs from generated to committed, so a leftover file the generator no longer
    // makes goes unnoticed. Comparing inside EXPECT_TRUE keeps both file texts out of a failure
    // message, which names the path instead.
    for (const auto& [path, json] : made)
        EXPECT_TRUE(ReadFile(kResources / path) == AssetText(json))
            << "content/resources/" << path << " is out of date";
}

TEST(ProjectileContentTest, EveryMatchSceneHasOneThrowablePool) {
    for (const MapSceneInfo& map : kMapScenes) {
        SCOPED_TRACE(std::string(map.sceneName));
        int pools = 0;
        const Json scene = MakeMapScene(map);
        // Counts components on the scene's top-level objects; a pool nested in a child object
        // would not be counted.
        for (const Json& o : scene["objects"])
            for (const Json& c : o.value("components", Json::array()))
                if (c.value("class", "") == "BombPool") ++pools;
        EXPECT_EQ(pools, 1);
    }
}

class ThrowablePoolContentTest : public ::testing::Test {
protected:
    ThrowablePoolContentTest() {
        Constants::Reset();
        Constants::IS_SINGLE_PLAYER = true;
        GunDefinition::Reset();
        // Called for its loading, with the result discarded. It has to follow the Reset above, and
        // precede the frame in which the pool builds its sets.
        GunDefinition::FindByID(0);  // the guns of this game, from the committed content asset
        pool = engine.scene().CreateObject("Bombs")->AddComponent<BombPool>();
        engine.Step(0.02f);  // the pool's first frame
    }
    // This body runs before the engine member is destroyed, so the shared state is cleared while
    // the engine still exists, and the next test starts without this one's guns or data pointer.
    ~ThrowablePoolContentTest() override {
        GunDefinition::Reset();
        Helpers::SetDataCont(nullptr);
        Constants::Reset();
    }

    Engine engine{EngineOptions{GRELL_CONTENT_DIR}};
    BombPool* pool = nullptr;
};

TEST_F(ThrowablePoolContentTest, EachThrowingGunOfThisGameHasItsKindWithAFullSetOfCopies) {
    struct Row {
        int gunId;
        const char* gun;
        int kind;
        bool charge;
    };
    const Row rows[] = {
        {7, "Shuriken", WeaponBehaviour::snowball, false},
        {82, "Fire Sword", WeaponBehaviour::fireBallSword, false},
        {97, "Egg", WeaponBehaviour::egg, false},
        {91, "TNT", WeaponBehaviour::redDynamite, true},
    };
    // With the lookup of each row's distinct kind below, the equal size proves the pool holds
    // these four kinds and no other.
    EXPECT_EQ(pool->allTrowables.size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gun);
        EXPECT_EQ(pool->GetThrowableID(row.gunId), row.kind);
        auto it = pool->allTrowables.find(row.kind);
        ASSERT_NE(it, pool->allTrowables.end());
        EXPECT_EQ(static_cast<int>(it->second.size()), pool->nMax);
        GameObject* copy = pool->FreeCopy(row.kind);
        ASSERT_NE(copy, nullptr);
        EXPECT_FALSE(copy->activeSelf());
        auto* behaviour = copy->GetComponent<WeaponBehaviour>();
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->weaponType, row.kind);
        EXPECT_TRUE(behaviour->force);
        EXPECT_NE(copy->GetComponent<BoxCollider>(), nullptr);
        // Checked both ways: a charge such as the TNT must have the component and the child, and
        // the other three must have neither.
        EXPECT_EQ(copy->GetComponent<Explosive>() != nullptr, row.charge);
        EXPECT_EQ(copy->transform().Find("Explosion") != nullptr, row.charge);
    }
    // A gun that throws nothing maps to kind 0 without a set of its own.
    EXPECT_EQ(pool->GetThrowableID(35), 0);
}

TEST_F(ThrowablePoolContentTest, AProjectileThatFellOffTheMapEndsAndFreesItsCopy) {
    struct Row {
        float y;
        bool ends;
    };
    // One unit to either side of the limit: the first copy must survive the frame, the second must
    // end in it.
    for (const Row row : {Row{WeaponBehaviour::kLostBelow + 1, false}, Row{WeaponBehaviour::kLostBelow - 1, true}}) {
        SCOPED_TRACE(row.y);
        GameObject* copy = pool->FreeCopy(WeaponBehaviour::snowball);
        ASSERT_NE(copy, nullptr);
        // Placed before it is activated, so the single step below already sees this height.
        copy->transform().SetPosition({0, row.y, 0});
        copy->SetActive(true);
        engine.Step(0.02f);
        EXPECT_EQ(copy->activeSelf(), !row.ends);
        // A copy in flight must not be handed out again, while an ended one is the next to be
        // given.
        EXPECT_EQ(pool->FreeCopy(WeaponBehaviour::snowball) == copy, row.ends);
        // The first row's copy is still active here; putting it back lets the second row start
        // with a full set.
        copy->SetActive(false);
    }
}

}  // namespace
}  // namespace grell
