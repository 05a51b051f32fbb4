// The weapon models of the committed content: every gun of the catalogue has its model and its shot
// sound, and each model has the muzzle, the visible part, the clips and (beam weapons) the bolt the
// hub and the controllers use.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "character/character_names.h"
#include "character/weapon_models.h"
#include "combat/combat_names.h"
#include "combat/thunderbolt.h"
#include "combat/weapon_pos.h"
#include "data/data_container.h"
#include "data/gun.h"
#include "data/helpers.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/particles.h"
#include "support/content_fixture.h"

namespace grell {
namespace {

using WeaponModelsTest = testing::CommittedContentTest;

// Walks the whole catalogue, makes each model once in the scene and looks at what hangs on it.
// Several entries may share a model; their names, paths and sounds are still checked one by one.
TEST_F(WeaponModelsTest, EveryGunOfTheCatalogueHasItsModelWithMuzzlePartsAndClips) {
    // Makes this engine the current one for calls that are given no engine, such as
    // Helpers::DataCont.
    Engine::Scope scope(engine);
    // Made before the catalogue is fetched, so the zero counts at the end also cover messages from
    // loading the content.
    LogRecorder log;
    auto content = Helpers::DataCont();
    ASSERT_TRUE(content);
    // An empty catalogue would skip the loop and pass without having checked anything.
    ASSERT_FALSE(content->allGuns.empty());
    std::set<std::string> checked;
    for (const GunPtr& gun : content->allGuns) {
        SCOPED_TRACE(gun->NameStatic);
        EXPECT_EQ(gun->PathToPrefab, "Weapons/" + gun->NameStatic);
        EXPECT_TRUE(engine.resources().Load<AudioClip>(gun->PathToWeaponAudio)) << gun->PathToWeaponAudio;
        auto model = engine.resources().Load<Template>(gun->PathToPrefab);
        ASSERT_TRUE(model) << gun->PathToPrefab << " is missing";
        // insert reports false for a path already in the set. The skip comes after the path, sound
        // and template checks, so only the costly look at the made object is saved.
        if (!checked.insert(gun->PathToPrefab).second) continue;
        GameObject* made = engine.scene().Instantiate(*model, Vector3{0, 0, 0}, Quat::Identity());
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name(), gun->NameStatic + "(Clone)");
        auto* pos = made->GetComponent<WeaponPos>();
        ASSERT_TRUE(pos);
        ASSERT_TRUE(pos->vrh);
        EXPECT_EQ(pos->vrh->gameObject().name(), WeaponModelParts::kMuzzle);
        EXPECT_GT(pos->vrh->localPosition().z, 0);  // at the front
        // Exactly one rendered object is allowed, and the next line reads it by index, which is
        // why this check stops the test on failure.
        ASSERT_EQ(pos->renderedObjects.size(), 1u);
        EXPECT_EQ(pos->renderedObjects[0]->name(), WeaponModelParts::kBody);
        ASSERT_TRUE(pos->animationObj);
        EXPECT_TRUE(pos->animationObj->HasClip(CharacterNames::kClipShoot));
        EXPECT_TRUE(pos->animationObj->HasClip(CharacterNames::kClipReload));
        // The beam weapons fire the bolt on their muzzle.
        const bool beam =
            gun->Type == GunType::kTesla || gun->Type == GunType::kForceLightning || gun->Type == GunType::kEffectSword;
        auto* bolt = pos->vrh->gameObject().GetComponent<Thunderbolt>();
        // Holds in both directions: a beam weapon without a bolt fails, and so does any other gun
        // that carries one.
        EXPECT_EQ(bolt != nullptr, beam);
        if (bolt) {
            // The bolt needs both children under the muzzle, found by name.
            EXPECT_TRUE(pos->vrh->Find(CombatNames::kChildEmitter));
            EXPECT_TRUE(pos->vrh->Find(CombatNames::kChildTarget));
        }
        // Removed at once, so the scene holds one model at a time.
        engine.scene().DestroyImmediate(made);
    }
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_EQ(log.Count(LogType::Warning), 0u);
}

TEST_F(WeaponModelsTest, TheMuzzleFlashIsThereUnderBothSpellingsOfItsPath) {
    Engine::Scope scope(engine);
    // Two constants spell the path differently, and both have to load a template with a particle
    // system.
    for (std::string_view path : {CombatNames::kSparkleTemplate, CharacterNames::kOwnSparkleTemplate}) {
        SCOPED_TRACE(std::string(path));
        auto flash = engine.resources().Load<Template>(path);
        ASSERT_TRUE(flash);
        GameObject* made = engine.scene().Instantiate(*flash, Vector3{0, 0, 0}, Quat::Identity());
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->GetComponent<ParticleSystem>());
    }
}

}  // namespace
}  // namespace grell
