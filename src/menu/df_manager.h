#pragma once
// The main menu's manager, one per menu scene, found by type. Only what the toolkit and the shop
// reach of it is here so far (the message panel, the coin labels, the shop and its gun list, the
// server time, boosts and the chests' early opening), with its start-up's part in progression; the
// full class comes with the menus.
//
// Start: the engine's achievement tracker is made and loaded on the first entry into the menu and
// kept across scenes; every entry drops the tracker's display listeners and adds this menu's
// achievement toast, so only the scene in use shows achievements. The daily quests manager is made
// once, with the character catalogue, and left dormant.
#include <string>
#include <utility>
#include <vector>

#include "platform/base/event.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"
#include "progression/shop_scene.h"

namespace grell {

class CameraAudioMainMenu;
class ChestItem;
class GameObject;
class SetGunsModule;
class Shop;
class UiButton;
class UiText;
class UiToggle;

class DfManager : public Component, public ShopSceneManager {
    GRELL_COMPONENT(DfManager)
public:
    using GetTimeReceived = Event<std::string>;

    // The scene's menu sound hub (none when the scene has none); the slideshow clicks through it.
    Ref<CameraAudioMainMenu> cm;
    // The menu's shop and its gun list; unset, the scene's own (found by type).
    Ref<Shop> shop;
    Ref<SetGunsModule> scrollerGuns;
    // The message panel and its text.
    Ref<GameObject> pnlGlobalNotification;
    Ref<UiText> lblGNotificationText;
    // The shop's purchase buttons.
    Ref<UiButton> btnBuyAdsControl;
    Ref<UiToggle> cbxAds;
    Ref<GameObject> btnThermalZui;
    Ref<GameObject> btnNightVisionZui;
    // The confirmation of a chest opened before its time.
    Ref<GameObject> pnlOpenChestBeforeTimer;
    Ref<UiButton> btnYesOpenBeforeTime;
    Ref<UiButton> btnNoOpenBeforeTime;
    Ref<UiText> txtOpenBeforeTime;
    // Every coin label of the scene (FindAllCoins).
    std::vector<Ref<UiText>> allCoinsFromMain;

    // Raised with the server's date-time text, or the machine's when the server gives none.
    GetTimeReceived onTimeReceived;
    // A server time was received in this menu.
    bool hadResponse = false;
    // Paid boosts waiting for a server time: (gun id, bActive).
    std::vector<std::pair<int, bool>> pendingBoosts;

    void Awake() override;
    void Start() override;
    // The menu's achievement toast; until the menus draw it, the announcement goes to the log.
    void DisplayAchievement(std::string name, std::string description, std::string imagePath, int points);
    // Achievement progress reported in the menu (the shop's upgrades) is stored at pause and quit.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void FindAllCoins();
    Shop* GetShop();
    SetGunsModule* GetSetGunsModule();

    // ShopSceneManager.
    void GlobalNotification(const std::string& message, bool good) override;
    // The boost starts from "timeAndDateNow" (3 days) when a server time is known; a paid boost
    // asked for before one waits for the reply of the request this starts, and is refunded when
    // none comes. An unowned gun is logged and left alone.
    void SetBoosterActivated(int gunID, bool bActive) override;
    void CallGetTimeDate() override;
    bool HasServerTime() const override { return hadResponse; }
    void UpdateAllCoinsTextValues(int currentCoins) override;

    // The server-time request: stores the reply under "timeAndDateNow" (Now) or
    // "lastPlayedDateTime", hands it to the shop's gun list and raises onTimeReceived. Without a
    // readable reply the machine's time is raised instead and nothing is stored.
    Routine GetTimeDate(bool Now);

    // The chests: the prize cards of an opened chest (the prize panel comes with the menus), and
    // the confirmation of an early opening for coins.
    void GivePrize(bool silverChest);
    void SetAndOpenChestBeforeTime(ChestItem* item, bool silver);
    void HideOpenChestBeforeTIme();

private:
    void ApplyBoost(int gunID, bool bActive);
    void SettlePendingBoosts(bool timeKnown);
};

}  // namespace grell
