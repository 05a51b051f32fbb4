#pragma once
// The makers' other games on the main menu's cross-promotion page: `VarnelGame`, the record of one
// promoted game, and `VarnelGameBinder`, the component of one item of the grid "GamesScroller".
// An item's press builds the record from the binder's scene values and hands it to the menu
// manager, which fills the preview and points its link button at the binder's store page.
#include <memory>
#include <string>

#include "data/data_container.h"
#include "menu/master_notification.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"

namespace grell {

class DfManager;

// One promoted game. The promotion settings (from `promoted` on) are carried along; nothing reads
// them.
struct VarnelGame {
    int gameID = 0;
    std::string gameName;
    std::string gameDescription;
    std::string iTunesStore;
    std::string androidBundleStore;
    std::shared_ptr<Sprite> image;
    bool visible = false;
    bool promoted = false;
    std::string promotionDescription;
    MasterNotification::MasterNotificationVisibility promotionVisibility =
        MasterNotification::MasterNotificationVisibility::Session;
    int promotionDays = 0;
    int sessions = 0;
    std::string promotionLink;
    DataContainer::RatingPlatform myPlatform = DataContainer::RatingPlatform::Amazon;
    int iOSID = 0;
    std::string promotionBundleID;

    VarnelGame() = default;
    VarnelGame(int gameID, std::string gameName, std::string gameDescription, std::shared_ptr<Sprite> imageSprite,
               bool isVisible, std::string iStore, std::string androidBundleStore);

    const std::string& Description() const { return gameDescription; }
    void SetDescription(std::string value) { gameDescription = std::move(value); }
    const std::string& Name() const { return gameName; }
    void SetName(std::string value) { gameName = std::move(value); }
    // The store id in the Apple store.
    const std::string& iTunesStoreLink() const { return iTunesStore; }
    void SetiTunesStoreLink(std::string value) { iTunesStore = std::move(value); }
    // The store id in the two Android stores.
    const std::string& AndroidBundleStore() const { return androidBundleStore; }
    void SetAndroidBundleStore(std::string value) { androidBundleStore = std::move(value); }
    const std::shared_ptr<Sprite>& Image() const { return image; }
    void SetImage(std::shared_ptr<Sprite> value) { image = std::move(value); }
    bool IsVisible() const { return visible; }
    void SetIsVisible(bool value) { visible = value; }
    bool IsPromoted() const { return promoted; }
    void SetIsPromoted(bool value) { promoted = value; }
    const std::string& PromotionDescription() const { return promotionDescription; }
    void SetPromotionDescription(std::string value) { promotionDescription = std::move(value); }
    MasterNotification::MasterNotificationVisibility PromotionVisibility() const { return promotionVisibility; }
    void SetPromotionVisibility(MasterNotification::MasterNotificationVisibility value) { promotionVisibility = value; }
    int GameID() const { return gameID; }
    int PromotionDays() const { return promotionDays; }
    void SetPromotionDays(int value) { promotionDays = value; }
    int Sessions() const { return sessions; }
    void SetSessions(int value) { sessions = value; }
    const std::string& PromotionLink() const { return promotionLink; }
    void SetPromotionLink(std::string value) { promotionLink = std::move(value); }
    const std::string& PromotionBundleID() const { return promotionBundleID; }
    void SetPromotionBundleID(std::string value) { promotionBundleID = std::move(value); }
};

// On one item of the grid: the game's values (scene data), the store link of its last preview and
// the menu manager. At start its button's clicks are replaced by one that calls `CallMe`.
class VarnelGameBinder : public Component {
    GRELL_COMPONENT(VarnelGameBinder)
public:
    int gameID = 0;
    std::string gameName;
    std::string gameDescription;
    std::string iTunesStore;
    std::string androidBundleStore;
    std::shared_ptr<Sprite> image;
    bool visible = false;
    // The store link of the last preview of this item.
    std::string url;
    Ref<DfManager> dman;

    void Start() override;
    // The item was pressed: the preview of its game.
    void CallMe();
    // Opens `url` (the preview's link button).
    void OpenURL();
};

}  // namespace grell
