#pragma once
// The small components of the menu scene: the button binder by method name
// (`EventBinderDefaultGUI`), the markers and the stand-ins of services the menu once called.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {

class ClassInfo;
class DfManager;
class GameObject;
class UiButton;
class UiPointerTrigger;

// On a button: its click calls the public method `mName` (no arguments) of `comp`, the scene's
// menu manager unless set otherwise. The method is looked up once, at creation; a name the
// component lacks fails only when clicked.
class EventBinderDefaultGUI : public Component {
    GRELL_COMPONENT(EventBinderDefaultGUI)
public:
    Ref<Component> comp;
    const ClassInfo* mType = nullptr;
    std::string mName;
    Ref<UiButton> me;

    void Awake() override;
};

class FBholder : public Component {
    GRELL_COMPONENT(FBholder)
};
class FBholderFromGame : public Component {
    GRELL_COMPONENT(FBholderFromGame)
};
class ScreenshotComponent : public Component {
    GRELL_COMPONENT(ScreenshotComponent)
};

class CallAdsController : public Component {
    GRELL_COMPONENT(CallAdsController)
public:
    void Awake() override;
    void CallAds() {}
    void StopAds() {}
};

// A plain class: the notification calls do nothing in this build.
class CallNotificationManager {
public:
    static void Initalize() {}
    static void DeleteNotification(int /*types*/) {}
};

class pleyGame : public Component {
    GRELL_COMPONENT(pleyGame)
public:
    Ref<GameObject> FrstScena;
    void Start() override;
    void Update() override {}
};

// Steps a material's main texture through a list, both ways round.
class brisiMalaGlupaSkripta : public Component {
    GRELL_COMPONENT(brisiMalaGlupaSkripta)
public:
    std::vector<std::shared_ptr<Texture>> nizTextura;
    std::shared_ptr<Material> terenMat;
    int counter = 0;

    void LeftTexture();
    void RightTexture();

private:
    void ShowCounter();
};

// On a trophy card's button: while it is held, the details panel shows `Name` and `Description`
// (pressed: `DfManager::ClickDetailButton`; lifted: `DfManager::HideDinoDetailsPanel`).
class DetailsButtonTrophyRoom : public Component {
    GRELL_COMPONENT(DetailsButtonTrophyRoom)
public:
    Ref<DfManager> df;
    Ref<UiButton> btn;
    std::string Name;
    std::string Description;
    Ref<UiPointerTrigger> eventTrigger;

    void Start() override;
    void ClickMe();

private:
    bool bound_ = false;
};

}  // namespace grell
