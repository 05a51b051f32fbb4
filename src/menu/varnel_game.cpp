/*
 * Connects one item of the promotion grid to the menu manager. Start finds the manager and takes
 * over the item's button, a press runs CallMe, and CallMe hands over a freshly built record
 * together with the binder itself. OpenURL is a separate step that acts on whatever link the
 * binder holds by then.
 */
#include "menu/varnel_game.h"

#include "menu/df_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/services/device.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

namespace {
constexpr std::string_view kTag = "menu";
}  // namespace

// Inside the initialisers a name such as gameName means the parameter, not the member it shadows.
// The promotion fields keep the defaults from the class.
VarnelGame::VarnelGame(int gameID, std::string gameName, std::string gameDescription,
                       std::shared_ptr<Sprite> imageSprite, bool isVisible, std::string iStore,
                       std::string androidBundleStore)
    : gameID(gameID),
      gameName(std::move(gameName)),
      gameDescription(std::move(gameDescription)),
      iTunesStore(std::move(iStore)),
      androidBundleStore(std::move(androidBundleStore)),
      image(std::move(imageSprite)),
      visible(isVisible) {}

GRELL_REGISTER(VarnelGameBinder, Component) {
    b.Field("gameID", &VarnelGameBinder::gameID);
    b.Field("gameName", &VarnelGameBinder::gameName);
    b.Field("gameDescription", &VarnelGameBinder::gameDescription);
    b.Field("iTunesStore", &VarnelGameBinder::iTunesStore);
    b.Field("androidBundleStore", &VarnelGameBinder::androidBundleStore);
    b.Field("image", &VarnelGameBinder::image);
    b.Field("visible", &VarnelGameBinder::visible);
    b.Field("url", &VarnelGameBinder::url);
    b.Field("dman", &VarnelGameBinder::dman);
    b.Method("CallMe", &VarnelGameBinder::CallMe);
    b.Method("OpenURL", &VarnelGameBinder::OpenURL);
}

void VarnelGameBinder::Start() {
    dman = engine().scene().FindObjectOfType<DfManager>();
    UiButton* button = gameObject().GetComponent<UiButton>();
    if (!button) return;
    // Clearing first leaves CallMe as the only reaction to a click, whatever was attached to the
    // button before.
    button->onClick.RemoveAllListeners();
    // The reference is resolved at the time of the press, so a click after the binder is gone does
    // nothing.
    Ref<VarnelGameBinder> self = this;
    button->onClick.AddListener(*this, [self] {
        if (VarnelGameBinder* binder = self.Get()) binder->CallMe();
    });
}

void VarnelGameBinder::CallMe() {
    // Repeats the search from Start in case the manager was not there yet or has since gone.
    if (!dman) dman = engine().scene().FindObjectOfType<DfManager>();
    DfManager* manager = dman.Get();
    if (!manager) {
        Log::Error("Cross-promotion: no menu manager for " + gameObject().name(), kTag);
        return;
    }
    // The record lives only until this method returns, so the handler has to copy what it wants to
    // keep.
    const VarnelGame game(0, gameName, gameDescription, image, visible, iTunesStore, androidBundleStore);
    manager->GameClickHandler(game, this);
}

void VarnelGameBinder::OpenURL() {
    Device::Of(engine()).OpenUrl(url);
    Log::Info("Opening URL: " + url, kTag);
}

}  // namespace grell
