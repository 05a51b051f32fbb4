// The achievements panel (five category pages of rows over the engine's tracker), the rank ladder
// of the total achievement points and the achievement toast.
#include <array>

#include <fmt/format.h>

#include "data/constants.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/achievements.h"
#include "toolkit/menu_audio.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";

// A null object is ignored, so callers can pass the result of a failed lookup or an unset
// reference without testing it first.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Gives null both when the row has no such child and when the child lacks a T component, so every
// caller has to test the result before using it.
template <class T>
T* ChildWidget(GameObject& row, std::string_view child) {
    Transform* t = row.transform().Find(child);
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// The position in this array is the page number. It must keep the same order as kEvents in
// ShowAchievementPage and the cases in AchievementPage, or the wrong button is highlighted.
constexpr std::array<std::string_view, 5> kCategoryButtons = {"btnWeaponsAch", "btnMapsAch", "btnExplorationAch",
                                                              "btnKills", "btnOther"};

}  // namespace

// Walks the thresholds from the highest down and returns at the first match, so it relies on them
// rising with the rank. The ranks from Specialist to Colonel need more points than their
// threshold: a total exactly equal to TO_COLONEL still gives Major. General and Private 2 are
// reached on the exact value.
MenuRank DfManager::RankFor(Engine& engine, int points) {
    // decltype(auto) passes on whatever Of returns, reference or value, so one lambda serves both
    // the numeric thresholds and the rank names.
    auto c = [&engine](auto& setting) -> decltype(auto) { return setting.Of(engine); };
    const int p = points;
    if (p >= c(Constants::TO_GENERAL))
        return {c(Constants::TO_GENERAL_STRING), c(Constants::TO_OVERGENERAL_STRING), "Rank/General"};
    if (p > c(Constants::TO_COLONEL))
        return {c(Constants::TO_COLONEL_STRING), c(Constants::TO_GENERAL_STRING), "Rank/Colonel"};
    if (p > c(Constants::TO_MAJOR))
        return {c(Constants::TO_MAJOR_STRING), c(Constants::TO_COLONEL_STRING), "Rank/Major"};
    if (p > c(Constants::TO_CAPTAIN))
        return {c(Constants::TO_CAPTAIN_STRING), c(Constants::TO_MAJOR_STRING), "Rank/Captain"};
    if (p > c(Constants::TO_LIEUTENANT))
        return {c(Constants::TO_LIEUTENANT_STRING), c(Constants::TO_CAPTAIN_STRING), "Rank/Lieutenant"};
    if (p > c(Constants::TO_OFFICER))
        return {c(Constants::TO_OFFICER_STRING), c(Constants::TO_LIEUTENANT_STRING), "Rank/Officer"};
    if (p > c(Constants::TO_SERGEANT))
        return {c(Constants::TO_SERGEANT_STRING), c(Constants::TO_OFFICER_STRING), "Rank/Sergeant"};
    if (p > c(Constants::TO_CORPORAL))
        return {c(Constants::TO_CORPORAL_STRING), c(Constants::TO_SERGEANT_STRING), "Rank/Corporal"};
    if (p > c(Constants::TO_SPECIALIST))
        return {c(Constants::TO_SPECIALIST_STRING), c(Constants::TO_CORPORAL_STRING), "Rank/Specialist"};
    if (p >= c(Constants::TO_PRIVATE2))
        return {c(Constants::TO_PRIVATE2_STRING), c(Constants::TO_SPECIALIST_STRING), "Rank/Private 2"};
    // Catches every total below TO_PRIVATE2, zero included, so a rank always comes back.
    return {c(Constants::TO_PRIVATE_STRING), c(Constants::TO_PRIVATE2_STRING), "Rank/Private"};
}

void DfManager::RegisterAchievements(ClassBuilder<DfManager>& b) {
    b.Method("AchivementsFromMain", &DfManager::AchivementsFromMain);
    b.Method("MainFromAchivements", &DfManager::MainFromAchivements);
    b.Method("WeaponAchivements", &DfManager::WeaponAchivements);
    b.Method("MapAchivements", &DfManager::MapAchivements);
    b.Method("ExplorationAchivements", &DfManager::ExplorationAchivements);
    b.Method("KillsAchivements", &DfManager::KillsAchivements);
    b.Method("OtherAchivements", &DfManager::OtherAchivements);
    b.Method("ClearAchivementsList", &DfManager::ClearAchivementsList);
    b.Method("SetRankProgressAchievements", &DfManager::SetRankProgressAchievements);
    b.Method("StopAchievementsDisplayAnimation", &DfManager::StopAchievementsDisplayAnimation);
    // Registered under the same constant that StartRoutine and StopRoutine use for the toast, so
    // the three must change together.
    b.Method(std::string(N::kAnimateAchievementDisplay), &DfManager::AnimateAchievementDisplay);
}

// --- the panel ------------------------------------------------------------------------------------

void DfManager::AchivementsFromMain() {
    Analytics::Of(engine()).Design(N::kAchievementClick);
    Click();
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    SetChestVisibility();
    // The panel goes active before the page is filled. GetFreeAchivementPrefab recognises a used
    // row by activeInHierarchy, which stays false under an inactive parent, so filling rows inside
    // a hidden panel would hand out the same row for every record.
    Show(pnlAchivements.Get(), true);
    // Opens on the weapons page without a category event, since opening the panel has already sent
    // its own click event.
    ShowAchievementPage(0, false);
    Show(backgroundFront.Get(), false);
}

void DfManager::MainFromAchivements() {
    Click();
    Show(pnlAchivements.Get(), false);
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    ShowFrontBackground();
    SetChestVisibility();
}

void DfManager::WeaponAchivements() {
    ShowAchievementPage(0, true);
}
void DfManager::MapAchivements() {
    ShowAchievementPage(1, true);
}
void DfManager::ExplorationAchivements() {
    ShowAchievementPage(2, true);
}
void DfManager::KillsAchivements() {
    ShowAchievementPage(3, true);
}
void DfManager::OtherAchivements() {
    ShowAchievementPage(4, true);
}

// Maps a page number to the record types listed on it. The kills page includes monsters only when
// the HUNTER setting is on, and any number outside 0 to 3 gets the last page's types.
std::vector<AchievementType> DfManager::AchievementPage(int page) const {
    using T = AchievementType;
    switch (page) {
        case 0: return {T::WeaponKill, T::WeaponUpgrade};
        case 1: return {T::MapPlay, T::MapWin};
        case 2: return {T::Secret};
        case 3:
            if (Constants::HUNTER.Of(engine())) return {T::KillsPlayers, T::KillsMonsters};
            return {T::KillsPlayers};
        default: return {T::Others, T::Supplements};
    }
}

// Refills the rows, then recolours the five category labels so that only the chosen one has the
// active colour. The page must be 0 to 4 when sendEvent is true, because it indexes kEvents
// directly.
void DfManager::ShowAchievementPage(int page, bool sendEvent) {
    static constexpr std::array<std::string_view, 5> kEvents = {
        N::kAchievementWeapon, N::kAchievementMaps, N::kAchievementExplore, N::kAchievementKills, N::kAchievementOther};
    GetAchievements(AchievementPage(page));
    auto content = Helpers::DataCont();
    for (std::size_t i = 0; i < kCategoryButtons.size(); ++i) {
        GameObject* button = MenuObject(kCategoryButtons[i]);
        // A missing button or data container only skips the colouring; the rows are already filled
        // by then.
        if (!button || !content) continue;
        if (UiText* label = ChildWidget<UiText>(*button, "Label"))
            label->color = static_cast<int>(i) == page ? content->clrAchivementActive : content->clrAchivementInactive;
    }
    if (sendEvent) Analytics::Of(engine()).Design(kEvents[static_cast<std::size_t>(page)]);
}

// Hides all pooled rows, then claims one per record and overwrites its widgets. A widget missing
// from the row is skipped, and the rest are still filled.
void DfManager::GetAchievements(std::vector<AchievementType> categories) {
    ClearAchivementsList();
    Engine& e = engine();
    for (Achievement* record : Achivements::Of(e).GetAchievementCollection(categories)) {
        if (!record) continue;
        // An empty path gives a null texture, which is still assigned below, so a reused row does
        // not keep the picture of its previous record.
        auto picture = record->PictureComplete.empty() ? nullptr : e.resources().Load<Texture>(record->PictureComplete);
        GameObject* row = GetFreeAchivementPrefab();
        if (!row) continue;
        if (auto* name = ChildWidget<UiText>(*row, "lblName")) name->text = record->Name;
        if (auto* image = ChildWidget<UiRawImage>(*row, "AchivementPicture")) image->texture = picture;
        if (auto* counter = ChildWidget<UiText>(*row, "lblCounter")) counter->text = record->GetCounterText();
        if (auto* description = ChildWidget<UiText>(*row, "lblDescription"))
            description->text = record->GetDescription();
        if (auto* progress = ChildWidget<UiSlider>(*row, "Progress")) {
            // For example, a reused row left at 0 to 10 that now needs 50 to 100 goes to minimum
            // 0, maximum 100, then minimum 50, and takes its value last. Using max(high, low)
            // keeps the maximum from falling below the minimum.
            const auto [low, high, value] = record->GetProgressValues();
            // The range first opened wide so the new minimum and maximum are both taken.
            progress->SetMinValue(std::min(low, progress->minValue()));
            progress->SetMaxValue(std::max(high, low));
            progress->SetMinValue(low);
            progress->SetValueWithoutNotify(value);
        }
    }
}

// Rows are hidden, not destroyed. Being inactive is what marks them as free for
// GetFreeAchivementPrefab.
void DfManager::ClearAchivementsList() {
    for (const auto& row : achivementsPool) Show(row.Get(), false);
}

// Reuses the first inactive row in the pool and clones the template only when none is left, so the
// pool grows to the largest page shown. Returns null when the template or the parent is missing,
// and the caller then skips that record.
GameObject* DfManager::GetFreeAchivementPrefab() {
    GameObject* free = nullptr;
    for (const auto& row : achivementsPool)
        if (GameObject* r = row.Get(); r && !r->activeInHierarchy()) {
            free = r;
            break;
        }
    if (!free) {
        auto source = menuTemplates.find("AchivementPrefab");
        GameObject* parent = MenuObject("spnlAchivements");
        if (source == menuTemplates.end() || !source->second || !parent) return nullptr;
        free = engine().scene().Instantiate(*source->second, &parent->transform());
        if (!free) return nullptr;
        // A new row joins the pool inactive and is then switched on by the same closing steps as a
        // reused one.
        free->SetActive(false);
        achivementsPool.emplace_back(free);
    }
    free->transform().SetLocalScale({1, 1, 1});
    // Activation claims the row: the next call passes over it until ClearAchivementsList hides it
    // again.
    free->SetActive(true);
    return free;
}

// --- the rank ladder ------------------------------------------------------------------------------

void DfManager::SetRankProgressAchievements(int /*points*/) {
    Engine& e = engine();
    GameObject* bar = e.scene().Find(N::kExpBar);
    const int points = AchivementPoints();
    const MenuRank rank = RankFor(e, points);
    rankPicture = rank.picture;
    auto sprite = e.resources().Load<Sprite>(rank.picture);
    for (std::string_view field : {"lblCurrentRank", "lblYourRank"})
        if (auto* label = MenuWidget<UiText>(field)) label->text = rank.current;
    for (std::string_view field : {"sprtRankAchivements", "sprtRank"})
        if (auto* image = MenuWidget<UiImage>(field)) image->sprite = sprite;
    if (auto* label = MenuWidget<UiText>("lblFutureRank")) label->text = rank.next;
    // The bar receives the raw point total, not a fraction, and its range is not set here.
    if (UiSlider* slider = bar ? bar->GetComponent<UiSlider>() : nullptr)
        slider->SetValueWithoutNotify(static_cast<float>(points));
}

// --- the toast --------------------------------------------------------------------------------------

void DfManager::DisplayAchievement(std::string name, std::string description, std::string imagePath, int points) {
    Engine& e = engine();
    Log::Info(fmt::format("Achievement: {} ({}), {} points", name, description, points), kTag);
    if (auto* text = MenuWidget<UiText>("txtAchievementDisplayName")) text->text = name;
    if (auto* text = MenuWidget<UiText>("txtAchievementDisplayDescription")) text->text = description;
    if (auto* image = MenuWidget<UiRawImage>("imgAchievementDisplay"))
        image->texture = imagePath.empty() ? nullptr : e.resources().Load<Texture>(imagePath);
    if (auto* text = MenuWidget<UiText>("txtAchievementDisplayPoints")) text->text = std::to_string(points);
    // Ends a run still in progress and puts the slider back at its start, so two runs never drive
    // the same slider and icon.
    StopAchievementsDisplayAnimation();
    // The toast's panel is shown while the toast runs.
    if (GameObject* toast = MenuObject("pnlAchievementDisplay"))
        if (Transform* holder = toast->transform().parent()) holder->gameObject().SetActive(true);
    StartRoutine(N::kAnimateAchievementDisplay);
}

// Leaves the toast's parent active and the icon's scale and angle as they were; the next run
// resets the icon in its first frame.
void DfManager::StopAchievementsDisplayAnimation() {
    if (auto* slider = MenuWidget<UiSlider>("pnlAchievementDisplay")) slider->SetValueWithoutNotify(slider->minValue());
    StopRoutine(N::kAnimateAchievementDisplay);
}

// Runs across many frames, so the slider and icon are held as Ref and looked up again at each use;
// if either is gone, its steps do nothing while the timing carries on.
Routine DfManager::AnimateAchievementDisplay() {
    Engine& e = engine();
    Ref<UiSlider> slider = MenuWidget<UiSlider>("pnlAchievementDisplay");
    GameObject* iconObject = MenuObject("imgAchievementDisplay");
    Ref<Transform> icon = iconObject ? &iconObject->transform() : nullptr;
    // Linear blend from one end to the other: f = 0 gives from, f = 1 gives to.
    auto setValue = [&slider](float from, float to, float f) {
        if (UiSlider* s = slider.Get()) s->SetValueWithoutNotify(from + (to - from) * f);
    };
    auto range = [&slider] {
        UiSlider* s = slider.Get();
        return s ? std::pair{s->minValue(), s->maxValue()} : std::pair{0.f, 1.f};
    };
    auto scale = [&icon](float v) {
        if (Transform* t = icon.Get()) t->SetLocalScale({v, v, v});
    };
    auto turn = [&icon](float degrees) {
        if (Transform* t = icon.Get()) t->SetLocalEulerAngles({0, 0, degrees});
    };
    // 1. The slide-in with four turns and the icon growing.
    for (float t = 0; t < 1.0f; t += e.clock().deltaTime()) {
        // The slide lasts one second, so t serves both as elapsed time and as the fraction done.
        // At t = 0.25 the slider is a quarter of the way, the icon has made one full turn and its
        // scale is 0.25.
        const auto [low, high] = range();
        setValue(low, high, t);
        turn(1440.0f * t);
        scale(t);
        co_await EndOfFrame{};
    }
    // The loop stops before drawing its end state: with 0.4 s frames it draws t = 0, 0.4 and 0.8,
    // then exits at 1.2. The exact end values are therefore set here, as they are after each later
    // loop.
    setValue(range().second, range().second, 1);
    turn(0);
    scale(1);
    // 2-3. The icon swells and comes back.
    for (float t = 0; t < 0.2f; t += e.clock().deltaTime()) {
        // The first 0.2 is the added size and the second the duration in seconds, so t = 0.1 gives
        // a scale of 1.1.
        scale(1 + 0.2f * t / 0.2f);
        co_await EndOfFrame{};
    }
    scale(1.2f);
    for (float t = 0; t < 0.2f; t += e.clock().deltaTime()) {
        scale(1.2f - 0.2f * t / 0.2f);
        co_await EndOfFrame{};
    }
    scale(1);
    // 4. Shown for two seconds.
    co_await WaitSeconds{2.0f};
    // 5. The slide-out.
    for (float t = 0; t < 0.5f; t += e.clock().deltaTime()) {
        const auto [low, high] = range();
        // The ends are swapped to run backwards, and dividing by the half-second duration turns t
        // into a fraction: t = 0.25 is halfway out.
        setValue(high, low, t / 0.5f);
        co_await EndOfFrame{};
    }
    setValue(range().first, range().first, 1);
    // Hides the same parent that DisplayAchievement activates, and only once the slide-out has
    // finished.
    if (UiSlider* s = slider.Get())
        if (Transform* holder = s->gameObject().transform().parent()) holder->gameObject().SetActive(false);
}

}  // namespace grell
