/*
 * Shows the HUD once per eye by giving its camera and a copy of it half the screen each. The
 * routine waits for the HUD, then calls the split, which can be repeated because it finds its
 * earlier copy by name.
 */
#include "character/headset_cameras.h"

#include <string>

#include "character/character_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"

namespace grell {
namespace {

// The right eye's camera object: the copy of the HUD camera, named as copies are.
constexpr std::string_view kCopySuffix = "(Clone)";

}  // namespace

Camera* SplitHeadsetCameras(GameObject& hudParent) {
    Transform* found = hudParent.transform().Find(CharacterNames::kUiCamera);
    Camera* left = found ? found->gameObject().GetComponent<Camera>() : nullptr;
    if (!left) return nullptr;
    GameObject& original = left->gameObject();
    Transform* holder = original.transform().parent();
    const std::string copyName = original.name() + std::string(kCopySuffix);
    GameObject* copy = nullptr;
    if (holder)
        if (Transform* earlier = holder->Find(copyName)) copy = &earlier->gameObject();
    if (!copy) {
        copy = original.scene().Instantiate(original, holder);
        if (!copy) return nullptr;
        // The name is what the next call searches for; without it a second copy would be made.
        copy->SetName(copyName);
        copy->transform().SetPosition(original.transform().position());
    }
    Camera* right = copy->GetComponent<Camera>();
    if (!right) return nullptr;
    right->CopyFrom(*left);
    // Both viewports are set after CopyFrom, so a viewport it brings over cannot stay on the right
    // camera.
    left->rect = Rect{0, 0, 0.5f, 1};
    right->rect = Rect{0.5f, 0, 1, 1};
    return right;
}

Routine WaitAndSplitHeadsetCameras(Ref<GameObject> hudParent) {
    while (true) {
        // Fetched again after each wait, since the object may be destroyed between frames.
        GameObject* parent = hudParent.Get();
        if (parent && parent->activeInHierarchy()) break;
        co_await EndOfFrame{};
    }
    if (GameObject* parent = hudParent.Get()) SplitHeadsetCameras(*parent);
}

}  // namespace grell
