#pragma once
// The main menu's manager, one per menu scene, found by type. Only what the toolkit reaches of it
// and its start-up's part in progression are here so far; the full class comes with the menus.
//
// Start: the engine's achievement tracker is made and loaded on the first entry into the menu and
// kept across scenes; every entry drops the tracker's display listeners and adds this menu's
// achievement toast, so only the scene in use shows achievements. The daily quests manager is made
// once, with the character catalogue, and left dormant.
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace grell {

class CameraAudioMainMenu;

class DfManager : public Component {
    GRELL_COMPONENT(DfManager)
public:
    // The scene's menu sound hub (none when the scene has none); the slideshow clicks through it.
    Ref<CameraAudioMainMenu> cm;

    void Start() override;
    // The menu's achievement toast; until the menus draw it, the announcement goes to the log.
    void DisplayAchievement(std::string name, std::string description, std::string imagePath, int points);
    // Achievement progress reported in the menu (the shop's upgrades) is stored at pause and quit.
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};

}  // namespace grell
