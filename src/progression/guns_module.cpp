/*
 * Fills the node it sits on with gun cards, each instantiated from one template and bound to a
 * gun. Awake decides which guns to show and passes them to GenerateInternaly, which makes the
 * cards, widens the row through FitContent and asks for the server's time if a gun is boosted.
 * RegenerateData repeats that for another list after removing the present cards. Two lists are
 * shared between the methods: pnlsForZORder holds the card objects for layout and removal,
 * gunChildren their Gun components for lookups and updates.
 */
#include "progression/guns_module.h"

#include <fmt/format.h>

#include <algorithm>

#include "data/constants.h"
#include "data/content_assets.h"
#include "data/gun_definition.h"
#include "data/helpers.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_layout.h"
#include "progression/progression_names.h"
#include "progression/shop_gun.h"
#include "progression/shop_scene.h"

namespace grell {

namespace Names = ProgressionNames;

namespace {
constexpr std::string_view kTag = "progression";
constexpr std::string_view kAvatarSkinKey = "AvatarSkin";
}  // namespace

GRELL_REGISTER(SetGunsModule, Component) {
    b.Field("inMainScene", &SetGunsModule::inMainScene);
    b.Method("SetBoosterDataAftherGetTimeResponce", &SetGunsModule::SetBoosterDataAftherGetTimeResponce);
    b.Method("SetGunPrefabOnOff", &SetGunsModule::SetGunPrefabOnOff);
}

// Chooses between two sources: the saved character's weapons when MORE_CHARACTERS is on, otherwise
// the player's own guns. A template that fails to load doesn't stop it here; GenerateInternaly
// logs that and makes no cards.
void SetGunsModule::Awake() {
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    Resources& resources = engine().resources();
    modelPrefab = resources.Load<Template>(Names::kGunCardTemplate);
    if (!modelPrefab) modelPrefab = resources.Load<Template>(Names::kGunCardTemplate);
    // Scene index 0 counts as the menu.
    const bool menu = engine().activeSceneIndex() == 0;

    std::vector<GunPtr> guns;
    if (Constants::MORE_CHARACTERS.Of(engine())) {
        inMainScene = menu;
        std::shared_ptr<Characters> characters = LoadCharactersAsset(resources, Characters::kAssetNameAlt);
        CharacterPtr character = characters && Prefs::HasKey(kAvatarSkinKey)
                                     ? characters->GetCharDataById(Prefs::GetInt(kAvatarSkinKey))
                                     : nullptr;
        if (!character) return;  // no character chosen yet: no card
        guns = character->weapons;
    } else {
        if (menu && content) inMainScene = true;
        // The menu reads the stored guns anew; a match takes the owned guns, loading them only when
        // nothing has yet.
        if (content && (menu || GunDefinition::allMyGuns->empty())) {
            // The load is tried only when something is stored. The first-start guns are set only
            // if that gave nothing and the list is still empty, so guns already in memory are
            // kept.
            const bool loaded = Prefs::HasKey(DataContainer::kGunDataKey) && content->LoadGunData();
            if (!loaded && GunDefinition::allMyGuns->empty()) GunDefinition::SetMyGunsFirstTime();
        }
        guns = *GunDefinition::allMyGuns;
    }
    GenerateInternaly(guns);
}

// Null guns are passed over, and a problem with one card skips that card, not the rest of the
// list.
void SetGunsModule::GenerateInternaly(const std::vector<GunPtr>& gunsAvailable) {
    pnlsForZORder.clear();
    if (!modelPrefab) {
        Log::Error(fmt::format("No gun card template \"{}\": the shop shows no guns", Names::kGunCardTemplate), kTag);
        return;
    }
    bool anyBoosted = false;
    Scene& scene = gameObject().scene();
    for (const GunPtr& gun : gunsAvailable) {
        if (!gun) continue;
        GameObject* card =
            scene.Instantiate(*modelPrefab, transform().position(), transform().rotation(), &transform());
        if (!card) continue;
        card->SetActive(true);
        // Recorded before the Gun component is looked up, so a card without one still counts in
        // the row's width and is removed by RegenerateData.
        pnlsForZORder.emplace_back(card);
        card->SetName(gun->Name);
        Gun* view = card->GetComponent<Gun>();
        if (!view) {
            Log::Error(fmt::format("The gun card template has no {} component", Names::kGunClass), kTag);
            continue;
        }
        gunChildren.emplace_back(view);
        view->AwakeCall(gun);
        card->SetActive(true);
        // Without this child neither the icon nor the scale is set. An icon that fails to load
        // leaves the template's picture in place.
        if (Transform* sprite = card->transform().Find(Names::kModelSprite)) {
            if (auto* image = sprite->gameObject().GetComponent<UiRawImage>())
                if (auto icon = engine().resources().Load<Texture>(gun->PathToIcon)) image->texture = icon;
            card->transform().SetLocalScale({1, 1, 1});
        }
        anyBoosted = anyBoosted || gun->BoostActive;
    }
    FitContent();
    // Asked at most once per call however many guns are boosted, and after the loop, when the new
    // cards are already in gunChildren.
    if (anyBoosted)
        if (ShopSceneManager* manager = ShopSceneManager::Of(engine())) manager->CallGetTimeDate();
}

// Works only for a grid with a fixed number of rows; with any other layout the width is left
// alone.
void SetGunsModule::FitContent() {
    auto* grid = gameObject().GetComponent<UiGridLayout>();
    auto* rect = gameObject().GetComponent<UiRect>();
    if (!grid || !rect || grid->constraint != UiGridLayout::Constraint::FixedRowCount) return;
    const int rows = std::max(1, grid->constraintCount);
    // Rounds up, so a part-filled column counts in full: 7 cards in 2 rows give (7 + 2 - 1) / 2 =
    // 4 columns. No cards give 0.
    const int columns = (static_cast<int>(pnlsForZORder.size()) + rows - 1) / rows;
    // Here padding.x and padding.y are the two horizontal margins, and gaps lie only between
    // columns. With margins of 5 and 5, 4 columns of 100 and a spacing of 10, the width is 10 +
    // 400 + 30 = 440.
    const float width = grid->padding.x + grid->padding.y + static_cast<float>(columns) * grid->cellSize.x +
                        static_cast<float>(std::max(0, columns - 1)) * grid->spacing.x;
    rect->SetSizeDelta({width, rect->sizeDelta().y});
    // The scroll list above slides this row.
    if (Transform* parent = transform().parent())
        if (auto* view = parent->gameObject().GetComponent<UiScrollView>(); view && !view->content)
            view->content = rect;
}

void SetGunsModule::RegenerateData(const std::vector<GunPtr>& gunsForCharacter) {
    for (const Ref<GameObject>& card : pnlsForZORder) {
        if (GameObject* object = card.Get()) {
            // Out of the list at once, so the new cards are laid out alone.
            object->transform().SetParent(nullptr);
            Destroy(object);
        }
    }
    pnlsForZORder.clear();
    // GenerateInternaly only appends to this list, so without the clear it would keep entries for
    // the removed cards.
    gunChildren.clear();
    GenerateInternaly(gunsForCharacter);
}

// Skips cards that no longer exist. The pointer belongs to the card and is lost when
// RegenerateData removes it.
Gun* SetGunsModule::FindGunByID(int id) {
    for (const Ref<Gun>& card : gunChildren)
        if (Gun* gun = card.Get(); gun && gun->gunID == id) return gun;
    return nullptr;
}

// Cards that are gone, have no gun yet or have no active boost are passed over. The same response
// text is parsed again for each boosted card.
void SetGunsModule::SetBoosterDataAftherGetTimeResponce(const std::string& responce) {
    for (const Ref<Gun>& card : gunChildren) {
        Gun* gun = card.Get();
        if (!gun || !gun->myGunClass || !gun->myGunClass->BoostActive) continue;
        if (gun->myGunClass->boostEndTime.empty()) {
            Log::Info("item.myGunClass.boostEndTime !!!!!!");
            continue;
        }
        gun->GunIsInBooster(Helpers::GetTimeFromString(responce));
    }
}

// Passes the switch on to each card that still exists.
void SetGunsModule::SetGunPrefabOnOff(bool onOff) {
    for (const Ref<Gun>& card : gunChildren)
        if (Gun* gun = card.Get()) gun->SetGunPrefabOnOff(onOff);
}

}  // namespace grell
