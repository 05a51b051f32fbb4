/*
 * Finds the active scene's manager component, then crosses from it to the interface that shop code
 * calls.
 */
#include "progression/shop_scene.h"

#include "match/game_manager.h"
#include "menu/df_manager.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

namespace grell {

Component* ShopSceneManager::FindIn(Engine& engine) {
    Scene& scene = engine.scene();
    if (engine.activeSceneIndex() == 0) return scene.FindObjectOfType<DfManager>();
    return scene.FindObjectOfType<GameManager>();
}

ShopSceneManager* ShopSceneManager::Of(Component* manager) {
    // The cast yields null for null input, so FindIn's result needs no check first.
    return dynamic_cast<ShopSceneManager*>(manager);
}

}  // namespace grell
