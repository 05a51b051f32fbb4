#pragma once
// The headset mode's HUD: drawn twice, side by side. The HUD's camera ("UI Camera" beside the HUD
// panel) becomes the left eye's and a copy of it the right eye's. The humanoid controllers start
// the waiting routine when the headset mode is switched on.
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace grell {

class Camera;
class GameObject;

// Splits the HUD camera under `hudParent` at once: the left half for the HUD camera, the right
// half for its copy (viewport x 0.5, width 1: the part beyond the screen is not drawn). A copy
// made earlier is used again, so there is never more than one right-eye camera. The right eye's
// camera, or none without a "UI Camera".
Camera* SplitHeadsetCameras(GameObject& hudParent);

// Waits, one test at the end of each frame, until `hudParent` is active in the scene, then splits.
// When it is active at the start, the split happens inside the start call.
Routine WaitAndSplitHeadsetCameras(Ref<GameObject> hudParent);

}  // namespace grell
