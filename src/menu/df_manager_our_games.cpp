// The cross-promotion page: the grid of the makers' other games ("GamesScroller", one item with a
// `VarnelGameBinder` per game), laid out once per menu start, and the preview of a pressed item,
// whose link button opens the game's page in this build's store.
#include <fmt/format.h>

#include "data/data_container.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "menu/menu_canvas.h"
#include "menu/menu_names.h"
#include "menu/varnel_game.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/device.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "toolkit/grid_children_scaler.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The label of a button: the text of its first child.
UiText* FirstChildText(UiButton* button) {
    if (!button || button->transform().childCount() == 0) return nullptr;
    return button->transform().GetChild(0)->gameObject().GetComponent<UiText>();
}
}  // namespace

void DfManager::RegisterOurGames(ClassBuilder<DfManager>& b) {
    b.Field("pnlOurGames", &DfManager::pnlOurGames);
    b.Field("pnlGamePreview", &DfManager::pnlGamePreview);
    b.Field("btnOurGames", &DfManager::btnOurGames);
    b.Field("btnBackFromOurGames", &DfManager::btnBackFromOurGames);
    b.Field("btnBackToOurGames", &DfManager::btnBackToOurGames);
    b.Field("btnGoToLink", &DfManager::btnGoToLink);
    b.Field("imgGameIcon", &DfManager::imgGameIcon);
    b.Field("lblOurGameTitle", &DfManager::lblOurGameTitle);
    b.Field("lblOurGameDescription", &DfManager::lblOurGameDescription);
    b.Method(std::string(N::kOurGamesReferences), &DfManager::OurGamesReferences);
    b.Method(std::string(N::kRescaleOurGamesItems), &DfManager::RescaleOurGamesItems);
    b.Method(std::string(N::kOpenOurGames), &DfManager::OpenOurGames);
    b.Method(std::string(N::kCloseOurGames), &DfManager::CloseOurGames);
    b.Method(std::string(N::kCloseGamesPreview), &DfManager::CloseGamesPreview);
    b.Method("EventSubscriberURL", &DfManager::EventSubscriberURL);
    b.Method("EventSubscriber", &DfManager::EventSubscriber);
}

void DfManager::OurGamesReferences() {
    // The entry button, the two back buttons (bound by name to this manager's operations as they
    // are found) and the page's panels and preview widgets.
    for (const MenuEntry& entry : MenuBindingTable())
        if (IsOurGamesBinding(entry)) Bind(entry);
    // The fields are filled after the loop has bound the page's entries. The page's handlers read
    // them through Get() and skip a widget that is missing, so an incomplete page still opens and
    // closes.
    TakeField("btnOurGames", btnOurGames);
    TakeField("btnBackFromOurGames", btnBackFromOurGames);
    TakeField("pnlOurGames", pnlOurGames);
    TakeField("btnGoToLink", btnGoToLink);
    TakeField("imgGameIcon", imgGameIcon);
    TakeField("lblOurGameTitle", lblOurGameTitle);
    TakeField("lblOurGameDescription", lblOurGameDescription);
    TakeField("btnBackToOurGames", btnBackToOurGames);
    TakeField("pnlGamePreview", pnlGamePreview);
}

// Measures a rectangle whatever its anchors are. While both anchors sit on one point, sizeDelta is
// the size itself and not a difference to the parent's size, so the anchors are moved to the top
// left corner, read and put back. Leaving out the restore would change the layout. A null
// rectangle gives {0, 0}.
Vector2 DfManager::GetRectSize(UiRect* rect) {
    if (!rect) return {0, 0};
    const Vector2 min = rect->anchorMin(), max = rect->anchorMax();
    rect->SetAnchorMin({0, 1});
    rect->SetAnchorMax({0, 1});
    const Vector2 size = rect->sizeDelta();
    rect->SetAnchorMin(min);
    rect->SetAnchorMax(max);
    return size;
}

void DfManager::RescaleOurGamesItems() {
    GameObject* grid = engine().scene().Find(N::kGamesScroller);
    // No grid or no items means nothing to lay out, and this is not logged as an error.
    if (!grid || grid->transform().childCount() == 0) return;
    const float width = GetRectSize(grid->GetComponent<UiRect>()).x;
    // Each item gets an equal share of the width less a fixed shrink. If a row held 3 items and
    // the shrink were 10, a width of 630 would give 630 / 3 - 10 = 200.
    const float cell = width / static_cast<float>(N::kOurGamesPerRow) - N::kOurGamesCellShrink;
    // Written as a negation so that a width that is not a number is turned away too, along with
    // zero and negative cells.
    if (!(cell > 0)) {
        // A grid without a width of its own would turn every item inside out.
        Log::Error(
            fmt::format("Cross-promotion: \"{}\" is {} wide, too narrow for its items", N::kGamesScroller, width),
            kTag);
        return;
    }
    // Column and row give the place of the next item, and laidOut counts the items done so far.
    int column = 0, row = 0, laidOut = 0;
    for (Transform* item : grid->transform().children()) {
        UiRect* rect = item->gameObject().GetComponent<UiRect>();
        ChangeRectSize(rect, cell, cell);
        // Rows grow downwards, hence the negative y. If a row held 3 items, the fourth would find
        // column 0 and row 1 and land at (0, -cell).
        ChangeRectPosition(rect, cell * static_cast<float>(column), -(cell * static_cast<float>(row)));
        // The place moves on before the picture is looked at, so an item without a picture still
        // takes up its cell and the next one does not land on top of it.
        if (++laidOut % N::kOurGamesPerRow == 0) {
            column = 0;
            ++row;
        } else {
            ++column;
        }
        // The item's picture covers it.
        if (item->childCount() == 0) continue;
        GameObject& picture = item->GetChild(0)->gameObject();
        // Only a first child that shows a raw image is stretched over the item; another kind of
        // child keeps its own size.
        if (!picture.GetComponent<UiRawImage>()) continue;
        UiRect* pictureRect = picture.GetComponent<UiRect>();
        // Read back from the item after it was resized, so the picture follows the size the item
        // really has.
        const Vector2 size = GetRectSize(rect);
        ChangeRectPosition(pictureRect, 0, 0);
        ChangeRectSize(pictureRect, size.x, size.y);
    }
}

void DfManager::OpenOurGames() {
    Click();
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    SetChestVisibility();
    Show(pnlOurGames.Get(), true);
    // The item scaler is switched on at each opening, once the page is visible. A grid without one
    // opens just the same.
    if (GameObject* grid = engine().scene().Find(N::kGamesScroller))
        if (auto* scaler = grid->GetComponent<GridChildrenScaler>()) scaler->SetEnabled(true);
    // Hidden while the page is open; CloseOurGames brings it back through ShowFrontBackground.
    Show(backgroundFront.Get(), false);
}

void DfManager::CloseOurGames() {
    Click();
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    SetChestVisibility();
    Show(pnlOurGames.Get(), false);
    ShowFrontBackground();
}

// Goes back one step only, to the grid that GameClickHandler hid. The main panel stays hidden
// until CloseOurGames.
void DfManager::CloseGamesPreview() {
    Click();
    Show(pnlGamePreview.Get(), false);
    Show(pnlOurGames.Get(), true);
}

// Fills the shared preview widgets from the pressed game and then decides what the link button
// does on this platform. A null binder is accepted: the preview still appears, but on a phone the
// button then opens nothing.
void DfManager::GameClickHandler(const VarnelGame& game, VarnelGameBinder* binder) {
    Click();
    Show(pnlOurGames.Get(), false);
    if (UiImage* icon = imgGameIcon.Get()) icon->sprite = game.Image();
    if (UiText* title = lblOurGameTitle.Get()) title->text = game.Name();
    if (UiText* description = lblOurGameDescription.Get()) description->text = game.Description();
    Show(pnlGamePreview.Get(), true);
    Log::Info(fmt::format("{}{}{}{}", N::kGameClickLog, game.Name(), N::kGameClickDescriptionLog, game.Description()),
              kTag);
    // This build's store: the game's id there and its page.
    auto content = Helpers::DataCont();
    // Without the game's data the store is taken to be Google Play.
    const auto store = content ? content->ratingPlatform : DataContainer::RatingPlatform::GooglePlay;
    // Only the Apple store uses the iTunes id; Google Play and Amazon share the Android bundle
    // name.
    const std::string id =
        store == DataContainer::RatingPlatform::AppleStore ? game.iTunesStoreLink() : game.AndroidBundleStore();
    // Set before the button is tied to the binder below, so the address is this game's by the time
    // of a press. It is written for an empty id as well, but the button is not tied to it then.
    if (binder) binder->url = StoreLink(store, id);
    UiButton* link = btnGoToLink.Get();
    UiText* label = FirstChildText(link);
    auto setLabel = [label](std::string_view text) {
        if (label) label->text = std::string(text);
    };
    // Without a page to open the button opens nothing, not the page of the item shown before.
    auto openNothing = [link] {
        if (link) link->onClick.RemoveAllListeners();
    };
    switch (Device::Of(engine()).platform()) {
        case RuntimePlatform::Android:
        case RuntimePlatform::Ios:
            // No id means the game is not in this store, so the label names the other platform: on
            // Android it reads kIosOnly, on iOS kAndroidOnly.
            if (id.empty() || !binder) {
                setLabel(Device::Of(engine()).platform() == RuntimePlatform::Android ? N::kIosOnly : N::kAndroidOnly);
                openNothing();
            } else {
                EventSubscriberURL(link, binder);
                setLabel(N::kVisitStore);
            }
            break;
        case RuntimePlatform::Windows:
            setLabel(N::kNotInWindows);
            openNothing();
            break;
        default: break;
    }
}

// The caller names the component, because the preview's link button serves every game and has to
// use the binder of the item that was pressed.
void DfManager::EventSubscriberURL(UiButton* button, Component* component) {
    ScriptBinder(button, component, std::string(N::kOpenURL));
}

// Here the binder is the one on the button's own game object, as each grid item carries its own,
// and the press is tied to kCallMe instead of kOpenURL.
void DfManager::EventSubscriber(UiButton* button) {
    if (!button) return;
    ScriptBinder(button, button->gameObject().GetComponent<VarnelGameBinder>(), std::string(N::kCallMe));
}

GameObject* DfManager::InstantiateRef(Transform* node, const Template& source) {
    return engine().scene().Instantiate(source, node);
}

}  // namespace grell
