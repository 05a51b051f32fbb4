/*
 * Runs the loading screen between the menu and a match. `StartSplash` keeps the screen alive
 * across the load, shows the map's picture and a few random recommended guns, and starts a routine
 * that waits, loads the scene and schedules `StartLevel`. Meanwhile `Update` writes the load's
 * progress to the label. `StartLevel` then removes the screen and hands its picture to the match's
 * game-over panel. The data container held by `Helpers` supplies the pictures, map sizes and guns,
 * so `Awake` makes sure it is loaded first.
 */
#include "menu/splash_screen.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "platform/ui/ui_graphics.h"

namespace grell {

namespace N = MenuNames;

GRELL_REGISTER(SplashScreen, Component) {
    b.Field("splashText", &SplashScreen::splashText);
    b.Field("lblProgress", &SplashScreen::lblProgress);
    b.Field("splash", &SplashScreen::splash);
    b.Field("gunImages", &SplashScreen::gunImages);
    b.Field("gunNames", &SplashScreen::gunNames);
    b.Method("StartSplash", &SplashScreen::StartSplash);
    b.Method(std::string(N::kStartLevel), &SplashScreen::StartLevel);
    b.Method("StartVRCamera", &SplashScreen::StartVRCamera);
    b.Method("CreateVRCamera", &SplashScreen::CreateVRCamera);
    b.Method("StartAsync", &SplashScreen::StartAsync);
}

void SplashScreen::Awake() {
    LoadDataFromGameBank();
    weponsForSmallMap.assign(std::begin(N::kGunsForSmallMap), std::end(N::kGunsForSmallMap));
    weponsForMediumMap.assign(std::begin(N::kGunsForMediumMap), std::end(N::kGunsForMediumMap));
    weponsForLargeMap.assign(std::begin(N::kGunsForLargeMap), std::end(N::kGunsForLargeMap));
    weponsForExtraLargeMap.assign(std::begin(N::kGunsForExtraLargeMap), std::end(N::kGunsForExtraLargeMap));
}

void SplashScreen::LoadDataFromGameBank() {
    // Loads the container only if none is set yet, so one set earlier is kept and shared.
    if (!Helpers::DataCont()) Helpers::SetDataCont(LoadDataContainerAsset(engine().resources()));
    auto content = Helpers::DataCont();
    if (UiRawImage* picture = splash.Get(); picture && content)
        if (auto back = content->GetMeBackground()) picture->texture = back;
}

// Takes a fraction and rounds to whole percent: 0.456 becomes 45.6 and shows as "46 %".
std::string SplashScreen::ProgressText(float progress) {
    return fmt::format("{} %", Math::RoundToInt(progress * 100));
}

void SplashScreen::Update() {
    // Empty until `StartAsync` begins the load, so the label keeps its initial text during the
    // first delay.
    if (!async) return;
    if (UiText* label = lblProgress.Get()) label->text = ProgressText(async->progress);
}

void SplashScreen::StartSplash(int level) {
    // -1 means no level: nothing is kept, shown or loaded.
    if (level == -1) return;
    Engine& e = engine();
    // The root goes on into the match scene with the load that runs under it (marked here rather
    // than at creation, so a menu left without a load keeps no stray screen in the next scene).
    e.scene().KeepAcrossLoads(gameObject());
    // Recorded before the load starts, since `StartAsync` first waits out its delay.
    Constants::LEVEL_NUMBER_FROM_SCENES.Of(e) = level;
    auto content = Helpers::DataCont();
    if (UiRawImage* picture = splash.Get(); picture && content) {
        const std::string path = content->GetMeBackgroundForMap(level);
        // A map without a picture clears the texture, so the general background set in `Awake`
        // does not stay on screen.
        picture->texture = path.empty() ? nullptr : e.resources().Load<Texture>(path);
    }
    HighlightedWeapons(level);
    StartRoutine(StartAsync(level));
}

// Sizes 1, 2 and 3 are small, medium and large; any other value, 0 included, gets the extra large
// list.
const std::vector<int>& SplashScreen::GunsForMapSize(int size) const {
    switch (size) {
        case 1: return weponsForSmallMap;
        case 2: return weponsForMediumMap;
        case 3: return weponsForLargeMap;
        default: return weponsForExtraLargeMap;
    }
}

void SplashScreen::HighlightedWeapons(int level) {
    auto content = Helpers::DataCont();
    if (!content) return;
    std::vector<GunPtr> recommended;
    for (int id : GunsForMapSize(content->GetMeMapSizeForCurrentMap(level)))
        for (const GunPtr& gun : content->allGunsAvailable)
            if (gun && gun->ID == id) recommended.push_back(gun);
    // If no listed ID matches an available gun, the draw is made from all guns, so the icons do
    // not stay empty just because a list is out of step with the data.
    if (recommended.empty()) recommended = content->allGunsAvailable;
    CheckIfRecomendedGunsExist(recommended);
    SetRandomedGunsOnIcons(recommended);
}

void SplashScreen::CheckIfRecomendedGunsExist(std::vector<GunPtr>& guns) {
    if (!guns.empty()) return;
    if (auto content = Helpers::DataCont()) guns = content->allGunsAvailable;
}

// Draws only from guns not yet in `picked`, so repeated calls do not pick the same gun object
// twice. When all have been picked, the list stays as it is.
void SplashScreen::GetRandomGun(const std::vector<GunPtr>& guns, std::vector<GunPtr>& picked) {
    std::vector<GunPtr> candidates;
    for (const GunPtr& gun : guns)
        if (std::find(picked.begin(), picked.end(), gun) == picked.end()) candidates.push_back(gun);
    if (candidates.empty()) return;
    picked.push_back(candidates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())))]);
}

void SplashScreen::SetRandomedGunsOnIcons(const std::vector<GunPtr>& guns) {
    shown_.clear();
    // With only two guns to choose from, the third draw adds nothing and `shown_` ends with two
    // entries.
    for (int i = 0; i < N::kSplashPicks; ++i) GetRandomGun(guns, shown_);
    Resources& resources = engine().resources();
    for (std::size_t i = 0; i < gunImages.size(); ++i) {
        UiRawImage* icon = gunImages[i].Get();
        if (!icon) continue;
        // Widgets beyond the number of picks are hidden, and the others are switched on again in
        // case an earlier call hid them. Icons and names use the same index, so each name belongs
        // to the icon at its position.
        if (i < shown_.size()) {
            icon->gameObject().SetActive(true);
            icon->texture = resources.Load<Texture>(shown_[i]->PathToIcon);
        } else {
            icon->gameObject().SetActive(false);
        }
    }
    for (std::size_t i = 0; i < gunNames.size(); ++i) {
        UiText* name = gunNames[i].Get();
        if (!name) continue;
        if (i < shown_.size()) {
            name->gameObject().SetActive(true);
            name->text = shown_[i]->Name;
        } else {
            name->gameObject().SetActive(false);
        }
    }
}

// Waits, starts the load and then checks it once per frame. The hand-over is scheduled by name and
// the routine ends, leaving `StartLevel` to run after the second delay.
Routine SplashScreen::StartAsync(int level) {
    co_await WaitSeconds{N::kSplashLoadDelay};
    async = engine().LoadSceneAsync(level);
    for (;;) {
        if (async->isDone) {
            Invoke(N::kStartLevel, N::kSplashHandOverDelay);
            co_return;
        }
        co_await NextFrame{};
    }
}

void SplashScreen::StartLevel() {
    Engine& e = engine();
    e.resources().UnloadUnused();
    GameObject& root = transform().parent() ? transform().parent()->gameObject() : gameObject();
    // Taken before the screen is destroyed; the shared pointer keeps the texture alive for the
    // game-over panel.
    const std::shared_ptr<Texture> picture = splash ? splash->texture : nullptr;
    GameManager* manager = e.scene().FindObjectOfType<GameManager>();
    // Comes before the manager check, so the loading screen also goes away when the loaded scene
    // has no match.
    Destroy(&root);
    if (!manager) {
        // The load did not bring a match (a scene without its manager): nothing takes the picture.
        Log::Error(fmt::format("The loaded scene {} has no match manager", e.activeSceneIndex()), "menu");
        return;
    }
    manager->joined = true;
    if (GameObject* gameOver = manager->HudObject("pnlGameOver"))
        if (Transform* sprite = gameOver->transform().Find(N::kGameOverPicture))
            if (auto* image = sprite->gameObject().GetComponent<UiRawImage>()) image->texture = picture;
}

// Needs a parent with at least two children, the second carrying a camera; otherwise nothing is
// made.
void SplashScreen::CreateVRCamera() {
    Transform* root = transform().parent();
    if (!root || root->childCount() < 2) return;
    Camera* first = root->GetChild(1)->gameObject().GetComponent<Camera>();
    if (!first) return;
    GameObject* copy = engine().scene().CreateObject("VRCamera", first->transform().parent());
    if (!copy) return;
    copy->transform().SetPosition(first->transform().position());
    Camera* second = copy->AddComponent<Camera>();
    // The settings are copied before the view rectangles are set, so the copy cannot overwrite the
    // second camera's own rectangle.
    second->CopyFrom(*first);
    first->rect = {0, 0, 0.5f, 1};
    second->rect = {0.5f, 0, 1, 1};
}

}  // namespace grell
