// The trophy room of hunter mode: the hunter-mode decision at menu creation, the stored trophies
// ("HunterTrophy", written by the hunting loot), one card per hunted creature with a live view of
// its model (the card's camera draws into the card's own render texture, which the card's raw image
// and the details panel show), the details panel and the switches between the room, its details
// and the main panel. The cards are pooled (10 made up front) and kept for the menu scene's life.
#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "data/constants.h"
#include "data/content_assets.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "match/trophies.h"
#include "menu/df_manager.h"
#include "menu/menu_components.h"
#include "menu/menu_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/services/camera.h"
#include "platform/services/render.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "world/world_names.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";

void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// A null root, an unknown path and a missing component all end in null, so lookups can be chained:
// SetupTrophyButton passes the view on even when it wasn't found.
template <class T>
T* PartOf(Transform* root, std::string_view path) {
    Transform* t = root ? root->Find(path) : nullptr;
    return t ? t->gameObject().GetComponent<T>() : nullptr;
}

// The result points into the caller's characters and is valid only as long as they are. A text of
// nothing but white space becomes empty. The casts to unsigned char are required, because
// std::isspace is undefined for negative char values.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

void DfManager::RegisterTrophyRoom(ClassBuilder<DfManager>& b) {
    b.Method("SetTrophiesFromMonsterList", &DfManager::SetTrophiesFromMonsterList);
    b.Method("GetAllPoinstForTrophy", &DfManager::GetAllPoinstForTrophy);
    b.Method("LoadAllTrophySprites", &DfManager::LoadAllTrophySprites);
    b.Method("PoolTrophyRoom", &DfManager::PoolTrophyRoom);
    b.Method("SetTrophyRoomInfo", &DfManager::SetTrophyRoomInfo);
    b.Method("DeserializeTrophyData", &DfManager::DeserializeTrophyData);
    b.Method("SubscribeTrophyButtonEvent", &DfManager::SubscribeTrophyButtonEvent);
    b.Method("TrophyDescriptionFromTrophyRoom", &DfManager::TrophyDescriptionFromTrophyRoom);
    b.Method("TrophyRoomFromMain", &DfManager::TrophyRoomFromMain);
    b.Method("MainFromTrophyRoom", &DfManager::MainFromTrophyRoom);
    b.Method("TrophyRoomFromTrophyInfo", &DfManager::TrophyRoomFromTrophyInfo);
    b.Method("ClickDetailButton", &DfManager::ClickDetailButton);
    b.Method("HideDinoDetailsPanel", &DfManager::HideDinoDetailsPanel);
    b.Method("ShowTrophyoDetailsPanel", &DfManager::ShowTrophyoDetailsPanel);
}

// --- set-up -------------------------------------------------------------------------------------

void DfManager::SetTrophiesFromMonsterList() {
    Engine& e = engine();
    auto content = Helpers::DataCont();
    // Without monsters in the content the method returns and HUNTER keeps the value it had.
    if (!content || !content->hasMonsters) return;
    auto characters = LoadCharactersAsset(e.resources());
    // An asset that can't be loaded counts as zero creatures and so switches hunter mode off.
    // PoolTrophyRoom reads the flag, so this decision has to come before the pooling.
    const std::size_t count = characters ? characters->allMonstersAvailable.size() : 0;
    Constants::HUNTER.Of(e) = count > 0;
    Log::Error(fmt::format("Hunter = {}. Count: {}", count > 0 ? "true" : "false", count), kTag);
}

// Called at the start of GetAllPoinstForTrophy, PoolTrophyRoom and SetTrophyRoomInfo, so none of
// them relies on another having fetched the references first.
void DfManager::TakeTrophyRoomFields() {
    TakeField("btnTrophyRoom", btnTrophyRoom);
    TakeField("pnlTrophyRoom", pnlTrophyRoom);
    TakeField("pnlTrophyDetails", pnlTrophyDetails);
    TakeField("btnBackTrophyRoom", btnBackTrophyRoom);
    TakeField("btnBackFromTrophyInfo", btnBackFromTrophyInfo);
    TakeField("txtTrophyRoomInfo", txtTrophyRoomInfo);
    TakeField("imgTrophyDetails", imgTrophyDetails);
    TakeField("m_nameTrophyDetails", m_nameTrophyDetails);
    TakeField("descTrophyDetails", descTrophyDetails);
    // The parent is kept as a transform and the card as a template, so these two are looked up
    // separately. If a lookup fails, the earlier value stays.
    if (GameObject* parent = MenuObject("trophyRoomParent")) trophyRoomParent = &parent->transform();
    if (auto it = menuTemplates.find("trophyPrefab"); it != menuTemplates.end()) trophyPrefab = it->second;
}

void DfManager::GetAllPoinstForTrophy() {
    TakeTrophyRoomFields();
    // Cleared before the checks, so a room with an unexpected layout leaves an empty list and not
    // the places of an earlier call.
    placeForTrophy.clear();
    GameObject* room = pnlTrophyRoom.Get();
    if (!room || room->transform().childCount() < 2) return;
    // The places are found by position, not by name: the children of the first child of the room's
    // second child. Reordering the panel's children changes what is collected here.
    Transform* second = room->transform().GetChild(1);
    if (!second || second->childCount() < 1) return;
    Transform* places = second->GetChild(0);
    for (int i = 0; places && i < places->childCount(); ++i) placeForTrophy.emplace_back(places->GetChild(i));
}

void DfManager::LoadAllTrophySprites() {
    // GetTrophyImageSprite searches only this list, so it finds nothing until this has run.
    trophySprites = engine().resources().LoadAll<Sprite>(TrophyNames::kIconsFolder);
}

void DfManager::PoolTrophyRoom() {
    TakeTrophyRoomFields();
    // Outside hunter mode no cards are made at all.
    if (!Constants::HUNTER.Of(engine())) return;
    const Template* card = trophyPrefab.get();
    if (!card) {
        Log::Error(fmt::format("Menu: no trophy card \"{}\"; the trophy room stays empty", N::kTrophyModel), kTag);
        return;
    }
    Helpers::Pool(*card, trophyRoomParent.Get(), trophyRoomPool, N::kTrophyPoolSize);
}

// --- the stored trophies and the cards ----------------------------------------------------------

void DfManager::DeserializeTrophyData() {
    // Absent or empty: no trophies. Unreadable: logged and left in the store for the hunting loot,
    // which keeps it aside before it writes the next trophy; the room stays as it was.
    TrophyCounts read;
    // The read goes into a local and is moved over only on success, so a failed one can't leave a
    // half-filled map in trophy.
    if (Helpers::DeserializeBinaryDataFromPrefs(read, WorldNames::kHunterTrophyKey)) trophy = std::move(read);
}

void DfManager::SetTrophyRoomInfo() {
    // The references and the stored trophies are refreshed first, since everything below depends
    // on them. Then either the empty-room text or the list is shown, never both.
    TakeTrophyRoomFields();
    DeserializeTrophyData();
    Transform* parent = trophyRoomParent.Get();
    // What gets hidden or shown is the object one level above the cards' parent, so whatever else
    // lies in it goes along with the cards.
    GameObject* list = parent && parent->parent() ? &parent->parent()->gameObject() : nullptr;
    UiText* info = txtTrophyRoomInfo.Get();
    if (trophy.empty()) {
        Show(list, false);
        if (info) {
            info->text = std::string(N::kEmptyTrophyRoom);
            info->gameObject().SetActive(true);
        }
        return;
    }
    // The asset's list decides the order; a count shows nothing more than one card, and an id of
    // no creature of the list is passed over.
    if (auto characters = LoadCharactersAsset(engine().resources()))
        for (const CharacterPtr& creature : characters->allMonstersAvailable) {
            // With creatures 4, 9 and 2 in the asset and trophies stored for 2 and 4, the cards
            // come out as 4, then 2; 9 has no trophy and is skipped.
            if (!creature || trophy.find(creature->ID()) == trophy.end()) continue;
            if (GameObject* card = GetTrophyItem()) SetupTrophyButton(*card, *creature);
        }
    Show(list, true);
    if (info) info->gameObject().SetActive(false);
}

GameObject* DfManager::GetTrophyItem() {
    const Template* card = trophyPrefab.get();
    if (!card) return nullptr;
    GameObject* taken = Helpers::GetFromPool(*card, trophyRoomParent.Get(), trophyRoomPool);
    // Set on each card taken, so its size doesn't depend on the scale the pool hands it back with.
    if (taken) taken->transform().SetLocalScale({1, 1, 1});
    return taken;
}

// Reads three numbers separated by semicolons, with white space allowed around each: "0.5; -1 ;2"
// gives (0.5, -1, 2). "1;2" fails, because no piece is left for the third round. Text after a
// third semicolon isn't looked at.
std::optional<Vector3> DfManager::TrophyOffset(std::string_view text) {
    float parts[3] = {};
    // Tells whether a semicolon followed the last piece, and so whether there is another one to
    // read.
    bool more = true;
    for (float& part : parts) {
        if (!more) return std::nullopt;
        const std::size_t semicolon = text.find(';');
        more = semicolon != std::string_view::npos;
        const std::string_view piece = Trimmed(text.substr(0, semicolon));
        // One decimal number with a point, whatever the machine's language.
        const char* end = piece.data() + piece.size();
        auto [at, error] = std::from_chars(piece.data(), end, part, std::chars_format::general);
        // The end check refuses trailing characters, so "0,5" fails at its comma. from_chars also
        // accepts "inf" and "nan", which would make a useless position; isfinite turns them away.
        if (piece.empty() || error != std::errc() || at != end || !std::isfinite(part)) return std::nullopt;
        if (more) text = text.substr(semicolon + 1);
    }
    return Vector3{parts[0], parts[1], parts[2]};
}

// Fills one card for one creature. Each part is looked up on its own and tested before use, so a
// card lacking a camera, say, still gets its name, model and button.
void DfManager::SetupTrophyButton(GameObject& card, const CharacterData& creature) {
    Engine& e = engine();
    Transform* root = &card.transform();
    UiText* name = PartOf<UiText>(root, N::kTrophyCardName);
    Transform* view = root->Find(N::kTrophyCardImage);
    UiRawImage* image = view ? view->gameObject().GetComponent<UiRawImage>() : nullptr;
    // The camera and the mount lie below the image, not directly below the card, so both are
    // searched from the view.
    Camera* camera = PartOf<Camera>(view, N::kTrophyCardCamera);
    Transform* mount = view ? view->Find(N::kTrophyCardMount) : nullptr;

    // The children are destroyed from the last to the first, so the indices still to be visited
    // stay valid whether or not Destroy detaches a child at once. A model that can't be loaded is
    // logged and the rest of the card is still set up.
    if (mount) {
        // A card taken again shows only its new creature.
        for (int i = mount->childCount() - 1; i >= 0; --i) e.scene().Destroy(&mount->GetChild(i)->gameObject());
        const std::string path = std::string(N::kCharactersFolder) + creature.PrefabPath();
        if (auto source = e.resources().Load<Template>(path)) {
            if (GameObject* model = e.scene().Instantiate(*source, mount)) {
                // The model is placed neutrally under its mount. The turn and the offset further
                // down are applied to the mount, so they work the same for each model.
                model->transform().SetLocalScale({1, 1, 1});
                model->transform().SetLocalRotation(Quat::Identity());
                model->transform().SetLocalPosition({0, 0, 0});
            }
        } else {
            Log::Error(fmt::format("Menu: no model \"{}\" for the trophy of {}", path, creature.Name()), kTag);
        }
    }
    // The live view: the camera draws into the card's own texture, which the card shows.
    auto texture = std::make_shared<RenderTexture>(N::kTrophyViewSize, N::kTrophyViewSize, N::kTrophyViewDepthBits);
    // Camera and image share one texture, and each card gets its own. With a texture common to
    // several cards, their cameras would draw over each other and the cards would show the same
    // creature.
    if (camera) camera->targetTexture = texture;
    if (image) image->texture = texture;
    if (name) name->text = creature.Name();
    if (mount) mount->SetLocalEulerAngles({0, N::kTrophyMountYaw, 0});
    // Creatures without offsets leave the camera's projection and the mount's position untouched.
    if (creature.hasTrophyOffsets) {
        if (camera) {
            camera->orthographic = true;
            camera->orthographicSize = creature.cameraSize;
        }
        // An unreadable offset costs only the shift: the projection and size set just before stay
        // in force.
        if (auto offset = TrophyOffset(creature.offsetPosition)) {
            if (mount) mount->SetLocalPosition(*offset);
        } else {
            Log::Error(fmt::format("Menu: the trophy view offset \"{}\" of {} is not three numbers separated by "
                                   "\";\"; the model stays at its mount",
                                   creature.offsetPosition, creature.Name()),
                       kTag);
        }
    }
    SubscribeTrophyButtonEvent(PartOf<UiButton>(root, N::kTrophyCardInfo), image, creature.Name(),
                               creature.Description());
}

void DfManager::SubscribeTrophyButtonEvent(UiButton* button, UiRawImage* image, const std::string& name,
                                           const std::string& description) {
    if (!button) return;
    // A card taken again may still carry the listener of its former creature, which would open the
    // wrong details as well.
    button->onClick.RemoveAllListeners();
    // The listener runs long after this call, so it keeps Refs that it resolves at the click and
    // its own copies of both strings. Passing the image rather than its texture means the details
    // get whatever the card shows at that moment.
    Ref<DfManager> self = this;
    Ref<UiRawImage> view = image;
    button->onClick.AddListener(*this, [self, view, name, description] {
        if (DfManager* m = self.Get()) m->TrophyDescriptionFromTrophyRoom(view.Get(), name, description);
    });
}

// --- navigation ---------------------------------------------------------------------------------

void DfManager::TrophyRoomFromMain() {
    Click();
    Show(pnlMain.Get(), false);
    ShowTitle(false);
    Show(pnlTrophyRoom.Get(), true);
    // Hidden along with the title; MainFromTrophyRoom has to bring both back, or the main panel
    // would appear without them.
    Show(backgroundFront.Get(), false);
}

void DfManager::MainFromTrophyRoom() {
    Click();
    Show(pnlTrophyRoom.Get(), false);
    Show(pnlMain.Get(), true);
    ShowTitle(true);
    ShowFrontBackground();
}

void DfManager::TrophyDescriptionFromTrophyRoom(UiRawImage* image, const std::string& name,
                                                const std::string& description) {
    Show(pnlTrophyDetails.Get(), true);
    Show(pnlTrophyRoom.Get(), false);
    // The same live view as the card's.
    if (UiRawImage* details = imgTrophyDetails.Get()) details->texture = image ? image->texture : nullptr;
    if (UiText* text = m_nameTrophyDetails.Get()) text->text = name;
    if (UiText* text = descTrophyDetails.Get()) text->text = description;
}

void DfManager::TrophyRoomFromTrophyInfo() {
    Show(pnlTrophyDetails.Get(), false);
    Show(pnlTrophyRoom.Get(), true);
    // The main panel and the title are hidden again, so the room ends up alone on the screen
    // whatever was visible before.
    Show(pnlMain.Get(), false);
    ShowTitle(false);
}

// --- the details while a card's button is held --------------------------------------------------

void DfManager::ClickDetailButton(UiButton* /*button*/, DetailsButtonTrophyRoom* details) {
    // Hiding first means the texts change while the panel is out of sight. Null details leave the
    // old texts in place and the panel is shown all the same.
    HideDinoDetailsPanel();
    if (details) {
        if (UiText* text = m_nameTrophyDetails.Get()) text->text = details->Name;
        if (UiText* text = descTrophyDetails.Get()) text->text = details->Description;
    }
    ShowTrophyoDetailsPanel();
}

void DfManager::HideDinoDetailsPanel() {
    // If the field isn't filled yet, the panel is searched below the main page and remembered, so
    // this works before TakeTrophyRoomFields has run and later calls skip the search.
    if (!pnlTrophyDetails)
        if (GameObject* root = mainpage.Get())
            if (Transform* found = root->transform().Find(N::kTrophyDetailsPanel))
                pnlTrophyDetails = &found->gameObject();
    Show(pnlTrophyDetails.Get(), false);
}

void DfManager::ShowTrophyoDetailsPanel() {
    // The same search as in HideDinoDetailsPanel, since this method is also registered by name and
    // can't count on the other having run.
    if (!pnlTrophyDetails)
        if (GameObject* root = mainpage.Get())
            if (Transform* found = root->transform().Find(N::kTrophyDetailsPanel))
                pnlTrophyDetails = &found->gameObject();
    Show(pnlTrophyDetails.Get(), true);
}

// --- small helpers ------------------------------------------------------------------------------

std::shared_ptr<Sprite> DfManager::GetTrophyImageSprite(const std::string& name, const std::string& state) const {
    // The match is exact, including case: name "rex" and state "big" find only a sprite called
    // "rex_big". The first match wins, and null means there is none.
    const std::string wanted = name + "_" + state;
    for (const auto& sprite : trophySprites)
        if (sprite && sprite->name() == wanted) return sprite;
    return nullptr;
}

std::string DfManager::FirstCharUpperCase(const std::string& text) {
    if (text.empty()) return {};
    std::string out = text;
    const auto first = static_cast<unsigned char>(out.front());
    // Only an ASCII first letter is raised: "rex" becomes "Rex". A byte from 0x80 up belongs to a
    // longer UTF-8 character, and changing it alone would break that character.
    if (first < 0x80) out.front() = static_cast<char>(std::toupper(first));
    return out;
}

// --- the hold-to-show component -----------------------------------------------------------------

GRELL_REGISTER(DetailsButtonTrophyRoom, Component) {
    b.Field("df", &DetailsButtonTrophyRoom::df);
    b.Field("btn", &DetailsButtonTrophyRoom::btn);
    b.Field("Name", &DetailsButtonTrophyRoom::Name);
    b.Field("Description", &DetailsButtonTrophyRoom::Description);
    b.Method("ClickMe", &DetailsButtonTrophyRoom::ClickMe);
}

void DetailsButtonTrophyRoom::Start() {
    // A second Start would add another pair of listeners, and each press would then be handled
    // twice.
    if (bound_) return;
    bound_ = true;
    df = engine().scene().FindObjectOfType<DfManager>();
    btn = gameObject().GetComponent<UiButton>();
    UiPointerTrigger* trigger = gameObject().GetComponent<UiPointerTrigger>();
    // The trigger is added when the object has none, so a button needs no special preparation.
    if (!trigger) trigger = gameObject().AddComponent<UiPointerTrigger>();
    eventTrigger = trigger;
    if (!trigger) return;
    // A press hands this component to the manager, which reads Name and Description at that
    // moment; both may therefore be set or changed after Start.
    trigger->AddEntry(PointerKind::Down).AddListener(*this, [this](const PointerEvent&) { ClickMe(); });
    trigger->AddEntry(PointerKind::Up).AddListener(*this, [this](const PointerEvent&) {
        // The manager may not have been there at Start or may have gone since, so an empty
        // reference is searched again before use.
        if (!df) df = engine().scene().FindObjectOfType<DfManager>();
        if (DfManager* manager = df.Get()) manager->HideDinoDetailsPanel();
    });
}

void DetailsButtonTrophyRoom::ClickMe() {
    // ClickMe can also be called by its registered name, possibly before Start has filled df.
    if (!df) df = engine().scene().FindObjectOfType<DfManager>();
    if (DfManager* manager = df.Get()) manager->ClickDetailButton(btn.Get(), this);
}

}  // namespace grell
