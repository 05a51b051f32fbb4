#pragma once
// The loading screen between the menu and a match. It sits on the picture "Backgroundtexture" under
// its own root canvas, which survives the load of the match scene. `StartSplash` shows the map's
// picture and up to three guns recommended for the map's size, waits 1 s, loads the match scene in
// the background with "NN %" on the screen, and 0.5 s after the load is done hands over to the
// match: unused resources are unloaded, the screen goes and the match's game-over panel takes the
// map's picture.
#include <memory>
#include <string>
#include <vector>

#include "data/data_container.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace grell {

class UiRawImage;
class UiText;

class SplashScreen : public Component {
    GRELL_COMPONENT(SplashScreen)
public:
    std::shared_ptr<AsyncOperation> async;
    Ref<UiText> splashText;
    Ref<UiText> lblProgress;
    Ref<UiRawImage> splash;
    std::vector<Ref<UiRawImage>> gunImages;
    std::vector<Ref<UiText>> gunNames;
    std::vector<int> weponsForSmallMap, weponsForMediumMap, weponsForLargeMap, weponsForExtraLargeMap;

    void Awake() override;
    void Update() override;

    void StartSplash(int level);
    void StartLevel();
    void StartVRCamera() {}
    void CreateVRCamera();
    void LoadDataFromGameBank();
    void HighlightedWeapons(int level);
    static void CheckIfRecomendedGunsExist(std::vector<GunPtr>& guns);
    void SetRandomedGunsOnIcons(const std::vector<GunPtr>& guns);
    // Draws a gun of `guns` not yet in `picked` (integers in [0, candidates)) and appends it.
    void GetRandomGun(const std::vector<GunPtr>& guns, std::vector<GunPtr>& picked);
    Routine StartAsync(int level);

    // The guns the last `SetRandomedGunsOnIcons` showed, in display order.
    const std::vector<GunPtr>& shownGuns() const { return shown_; }
    // The percentage text of a load's progress: progress x 100, halves to even, then " %".
    static std::string ProgressText(float progress);

private:
    const std::vector<int>& GunsForMapSize(int size) const;
    std::vector<GunPtr> shown_;
};

}  // namespace grell
