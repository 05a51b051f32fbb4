#pragma once
// The local player as the shot sounds and the footstep zones see it: the avatar object and the
// object of its main camera. They are the game's shared registry of the local player
// (Helpers::GetShooter and GetMainCameraGO); until that registry is in, the match registers them
// here when it creates the local player, and this is the one place to point at it afterwards.
#include "platform/game_object.h"
#include "platform/ref.h"

namespace grell {

class LocalPlayer {
public:
    LocalPlayer() = delete;

    // None until registered, and once the object is gone.
    static GameObject* Avatar() { return avatar_.Get(); }
    static GameObject* MainCameraObject() { return mainCamera_.Get(); }

    static void SetAvatar(GameObject* avatar) { avatar_ = avatar; }
    static void SetMainCameraObject(GameObject* camera) { mainCamera_ = camera; }

private:
    static inline Ref<GameObject> avatar_;
    static inline Ref<GameObject> mainCamera_;
};

}  // namespace grell
