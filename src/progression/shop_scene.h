#pragma once
// What the shop's pieces (gun cards, the gun list, prize cards, chests) need of the manager of
// their scene: the match manager `GameManager` in a match, the menu manager `DfManager` in the
// menu. Both implement this one interface; the quick-bar refresh and the ammunition label exist only
// in a match, so the menu keeps the empty defaults.
#include <string>

namespace grell {

class Component;
class Engine;

class ShopSceneManager {
public:
    virtual ~ShopSceneManager() = default;

    // The scene's central message: green for good news, red for bad.
    virtual void GlobalNotification(const std::string& message, bool good) = 0;
    // Starts a server-time request; the gun's boost starts from the server time (at once when one
    // is known in this scene, else from the reply of that request).
    virtual void SetBoosterActivated(int gunID, bool bActive) = 0;
    virtual void RefreshQuickBarSlots() {}
    virtual void ShowBullets(const std::string& /*gunNameStatic*/) {}
    // Asks the game's web service for the time; the reply reaches the scene's gun list.
    virtual void CallGetTimeDate() = 0;
    // Whether a server time has been received in this scene.
    virtual bool HasServerTime() const = 0;
    virtual void UpdateAllCoinsTextValues(int currentCoins) = 0;

    // The manager component of the scene of `engine`: the menu manager in the menu scene (index 0),
    // the match manager elsewhere; none when the scene has neither.
    static Component* FindIn(Engine& engine);
    // The interface of a manager component (none for none or another component).
    static ShopSceneManager* Of(Component* manager);
    static ShopSceneManager* Of(Engine& engine) { return Of(FindIn(engine)); }
};

}  // namespace grell
