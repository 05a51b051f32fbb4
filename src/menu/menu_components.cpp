/*
 * Registers the menu scene's small components with the fields and methods that can be reached by
 * name, and defines what they do. A button binder turns a stored method name into a click handler,
 * one component switches on a chosen object at start, and another cycles a material's texture
 * through a list, its two step methods sharing one counter as the index.
 */
#include "menu/menu_components.h"

#include <filesystem>

#include <fmt/format.h>

#include "menu/df_manager.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

namespace N = MenuNames;

GRELL_REGISTER(EventBinderDefaultGUI, Component) {
    b.Field("comp", &EventBinderDefaultGUI::comp);
    b.Field("mName", &EventBinderDefaultGUI::mName);
    b.Field("me", &EventBinderDefaultGUI::me);
}

// Settles the receiver first: an unset `comp`, or one on an object named like the manager, is
// replaced by the `DfManager` found in the scene. Without a receiver, a method name or a button on
// this object, no listener is added.
void EventBinderDefaultGUI::Awake() {
    Component* target = comp.Get();
    if (!target || target->gameObject().name() == N::kManagerObject)
        comp = target = engine().scene().FindObjectOfType<DfManager>();
    if (!target) return;
    mType = &target->GetClass();
    if (mName.empty()) {
        Log::Error(std::string(N::kEmptyMethodName) + gameObject().name(), "menu");
        return;
    }
    me = gameObject().GetComponent<UiButton>();
    UiButton* button = me.Get();
    if (!button) return;
    const bool exists = mType->HasMethod(mName);
    // The listener keeps a Ref and copies of the strings and resolves the receiver at each click,
    // so a click after the receiver is gone does nothing.
    Ref<Component> receiver = target;
    const std::string name = mName;
    const std::string object = gameObject().name();
    button->onClick.AddListener(*this, [receiver, name, exists, object] {
        Component* c = receiver.Get();
        if (!c) return;
        if (!exists || c->Call(name) == CallResult::NoSuchMethod)
            Log::Error(fmt::format("{} has no method {} (clicked on {})", c->ClassName(), name, object), "menu");
    });
}

GRELL_REGISTER(FBholder, Component) {}
GRELL_REGISTER(FBholderFromGame, Component) {}
GRELL_REGISTER(ScreenshotComponent, Component) {}

GRELL_REGISTER(CallAdsController, Component) {
    b.Method("CallAds", &CallAdsController::CallAds);
    b.Method("StopAds", &CallAdsController::StopAds);
}

void CallAdsController::Awake() {
    Log::Info(std::string(N::kAdsDataPath) + engine().resources().root().parent_path().string(), "menu");
}

GRELL_REGISTER(pleyGame, Component) {
    b.Field("FrstScena", &pleyGame::FrstScena);
}

void pleyGame::Start() {
    if (GameObject* first = FrstScena.Get()) first->SetActive(true);
}

GRELL_REGISTER(brisiMalaGlupaSkripta, Component) {
    b.Field("nizTextura", &brisiMalaGlupaSkripta::nizTextura);
    b.Field("terenMat", &brisiMalaGlupaSkripta::terenMat);
    b.Field("counter", &brisiMalaGlupaSkripta::counter);
    b.Method("LeftTexture", &brisiMalaGlupaSkripta::LeftTexture);
    b.Method("RightTexture", &brisiMalaGlupaSkripta::RightTexture);
}

// Without a material, or with a counter outside the list, the material keeps the texture it has.
void brisiMalaGlupaSkripta::ShowCounter() {
    if (!terenMat || counter < 0 || counter >= static_cast<int>(nizTextura.size())) return;
    terenMat->mainTexture = nizTextura[static_cast<std::size_t>(counter)];
}

// Wraps before stepping down: with three textures, counter 0 becomes 3 and then 2, the last index.
void brisiMalaGlupaSkripta::LeftTexture() {
    if (nizTextura.empty()) return;
    if (counter == 0) counter = static_cast<int>(nizTextura.size());
    --counter;
    ShowCounter();
}

// Wraps at the upper end: with three textures, counter 2 goes to 0.
void brisiMalaGlupaSkripta::RightTexture() {
    if (nizTextura.empty()) return;
    counter = counter + 1 == static_cast<int>(nizTextura.size()) ? 0 : counter + 1;
    ShowCounter();
}

}  // namespace grell
