// Named animation states and the cut-out skin of a character model.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "character/anim_helper.h"
#include "character/character_names.h"
#include "platform/animation/animation.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/services/render.h"

namespace grell {
namespace {

// Checks how an animation helper turns a state id into a clip and how it puts a material on its
// renderer. The fixture builds a model with a clip player and the helper, and a child object with
// the skinned renderer. Each test then calls the helper and reads the outcome from its fields, the
// log or the renderer.
ClipPtr Clip(std::string name, float length) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->length = length;
    return c;
}

class AnimHelperTest : public ::testing::Test {
protected:
    AnimHelperTest() {
        model = engine.scene().CreateObject("Model");
        model->AddComponent<Animation>();
        mesh = engine.scene().CreateObject("Mesh", &model->transform())->AddComponent<SkinnedMeshRenderer>();
        helper = model->AddComponent<AnimHelper>();
        helper->clips = {Clip("Walk", 1), Clip("Run", 2), Clip("Run", 3)};
        // State 0 names a clip present twice, with lengths 2 and 3, so the length tells which one
        // was picked; state 1 names a clip that isn't in the list.
        helper->AnimStates = {AnimState{0, "Run"}, AnimState{1, "Fly"}};
    }
    Engine engine;
    GameObject* model = nullptr;
    SkinnedMeshRenderer* mesh = nullptr;
    AnimHelper* helper = nullptr;
};

TEST_F(AnimHelperTest, AStatePicksTheFirstClipOfItsNameAndAMissKeepsTheClip) {
    helper->SetState(0);  // before any Refresh: binds the clip player first
    EXPECT_EQ(helper->anim.Get(), model->GetComponent<Animation>());
    EXPECT_EQ(helper->clipNames, (std::vector<std::string>{"Walk", "Run", "Run"}));
    ASSERT_TRUE(helper->currentClip);
    EXPECT_FLOAT_EQ(helper->currentClip->length, 2);
    // Two kinds of miss: id 1 has a state but no clip called "Fly", while 2 and -1 have no state
    // at all. Length 2 is still the clip from SetState(0).
    for (int id : {1, 2, -1}) {
        SCOPED_TRACE(id);
        LogRecorder log;
        helper->SetState(id);
        EXPECT_TRUE(log.Contains(CharacterNames::kLogNoSuchAnimation));
        EXPECT_FLOAT_EQ(helper->currentClip->length, 2);
    }
}

TEST_F(AnimHelperTest, ANewSkinIsShownWithTheCutoutShaderAndTheSameOneChangesNothing) {
    auto skin = std::make_shared<Material>();
    skin->shader = "Standard";
    helper->SetSkin(skin);
    EXPECT_EQ(mesh->material(), skin);
    EXPECT_EQ(skin->shader, CharacterNames::kCutoutShader);
    // The same material again: the renderer is not touched.
    auto other = std::make_shared<Material>();
    // Swapping the renderer's material behind the helper's back makes a repeated assignment
    // visible: had SetSkin applied the skin again, it would replace this one.
    mesh->SetMaterial(other);
    helper->SetSkin(skin);
    EXPECT_EQ(mesh->material(), other);
}

TEST_F(AnimHelperTest, ARendererWithoutAMaterialGetsACutoutOne) {
    helper->ChangeSkin();
    ASSERT_NE(mesh->material(), nullptr);
    EXPECT_EQ(mesh->material()->shader, CharacterNames::kCutoutShader);
}

}  // namespace
}  // namespace grell
