#include "menu/df_manager.h"

#include <fmt/format.h>

#include "data/content_assets.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "progression/achievements.h"
#include "progression/daily_quests.h"
#include "toolkit/menu_audio.h"

namespace grell {

GRELL_REGISTER(DfManager, Component) {
    b.Field("cm", &DfManager::cm);
    b.Method("DisplayAchievement", &DfManager::DisplayAchievement);
}

void DfManager::Start() {
    Engine& e = engine();
    Achivements& tracker = Achivements::Of(e);
    tracker.ResetAllGUIEventListeners();
    tracker.onAchievementGranted.Add(this, &DfManager::DisplayAchievement);
    if (!e.FindState<DailyQuestsManager>()) DailyQuestsManager::Of(e).Initialize(LoadCharactersAsset(e.resources()));
}

void DfManager::DisplayAchievement(std::string name, std::string description, std::string /*imagePath*/, int points) {
    Log::Info(fmt::format("Achievement: {} ({}), {} points", name, description, points), "menu");
}

void DfManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    if (Achivements* tracker = Achivements::IfMade(engine())) tracker->SaveAchievements();
}

void DfManager::OnApplicationQuit() {
    if (Achivements* tracker = Achivements::IfMade(engine())) tracker->SaveAchievements();
}

}  // namespace grell
