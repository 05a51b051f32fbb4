// The menu manager's binding: every panel and control of the canvas by child name, in the order of
// the binding table (menu_canvas.h), with the clicks bound in code and the set-up steps between.
#include <ctime>

#include <fmt/format.h>

#include "data/constants.h"
#include "data/data_container.h"
#include "data/helpers.h"
#include "menu/df_manager.h"
#include "menu/master_notification.h"
#include "menu/menu_canvas.h"
#include "menu/menu_names.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/core/transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/prize_card.h"
#include "progression/progression_names.h"
#include "progression/shop.h"
#include "toolkit/orv_tween.h"

namespace grell {

namespace N = MenuNames;

namespace {
constexpr std::string_view kTag = "menu";

// Operations of later menu Parts the binding reaches by name (no-ops until they are there).
constexpr std::string_view kRateUsRate = "RateUsRate";
constexpr std::string_view kRateUsLater = "RateUsLater";
constexpr std::string_view kRateUsNever = "RateUsNever";
constexpr std::string_view kMainFromTrophyRoom = "MainFromTrophyRoom";
constexpr std::string_view kTrophyRoomFromTrophyInfo = "TrophyRoomFromTrophyInfo";
constexpr std::string_view kOpenMasterNotifications = "OpenMasterNotifications";
constexpr std::string_view kCloseMasterNotifications = "CloseMasterNotifications";
constexpr std::string_view kOpenMasterPopup = "OpenMasterPopup";
constexpr std::string_view kResetNotificationTimes = "ResetAllNotificationTimesIfExpired";
constexpr std::string_view kSetMasterNotificationsSidebar = "SetMasterNotificationsSidebar";
constexpr std::string_view kPopulateOnlyPopups = "PopulateOnlyPopups";
constexpr std::string_view kCallGetTimeDate = "CallGetTimeDate";
constexpr std::string_view kCheckLogin = "CheckLogin";

// A null object is accepted, so a child that was not bound can be shown or hidden without a check
// at each call.
void Show(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The component's operation by name, when its class has it.
void CallIfBuilt(Component& c, std::string_view method, const Args& args = {}) {
    // A name the class does not have is passed over in silence, so a misspelt name leaves no trace
    // in the log.
    if (c.GetClass().HasMethod(method)) c.Call(method, args);
}

// A click that calls the manager's operation by name once that operation is there.
void BindClick(GameObject* object, DfManager& manager, std::string_view method) {
    // An object without a button gets no listener, and nothing is logged about it.
    auto* button = object ? object->GetComponent<UiButton>() : nullptr;
    if (!button) return;
    // The listener keeps a reference it tests at each click and its own copy of the name, so it
    // relies neither on the manager still being there nor on the storage behind the string view.
    // The operation is looked up when the click comes, not when it is bound.
    Ref<DfManager> target = &manager;
    std::string name(method);
    button->onClick.AddListener(manager, [target, name] {
        if (DfManager* m = target.Get()) CallIfBuilt(*m, name);
    });
}

// The n-th tween of an object.
OrvTween* NthTween(GameObject* object, std::size_t n) {
    if (!object) return nullptr;
    // The count starts at zero and follows the order GetComponents returns, so index 1 is the
    // second tween on the object. Fewer tweens than that give null, which the callers test.
    auto tweens = object->GetComponents<OrvTween>();
    return n < tweens.size() ? tweens[n] : nullptr;
}

}  // namespace

// Walks the table from top to bottom, and the order carries meaning: a row that looks below
// another field needs that field in menuObjects already, and the steps read objects bound by rows
// above them. The typed fields are taken only after the walk, so code that runs during it looks
// objects up by name through MenuObject.
void DfManager::Initialize() {
    // Emptying all three lets the menu be bound again: no object of an earlier pass stays
    // reachable by name, and missingBindings reports this pass alone.
    menuObjects.clear();
    menuTemplates.clear();
    missingBindings.clear();
    int lastStep = 0;
    for (const MenuEntry& entry : MenuBindingTable()) {
        // A step row binds nothing; it only runs code at its place in the order. Rows picked out
        // by IsOurGamesBinding are passed over in this walk, and the step kOurGamesStep calls
        // OurGamesReferences.
        if (entry.kind == MenuKind::Step) {
            RunBindingStep(entry.step);
        } else if (!IsOurGamesBinding(entry)) {
            Bind(entry);
        }
        lastStep = entry.step;
    }
    (void)lastStep;
    TakeTypedFields();
    // The prize panel's next card.
    if (GameObject* prizes = pnlChestPrize.Get())
        if (Transform* next = prizes->transform().Find(ProgressionNames::kPrizeNextButton))
            ScriptBinder(next->gameObject().GetComponent<UiButton>(), this, "NextPrize");
}

// Resolves one row by its root kind, stores the object under the row's field name and hands it to
// AfterBinding. Resource and Scene rows return inside the switch: templates go to menuTemplates
// and components to their own members, so neither kind reaches menuObjects or AfterBinding.
void DfManager::Bind(const MenuEntry& entry) {
    Engine& e = engine();
    Scene& scene = e.scene();
    // Outside hunter mode such a row is skipped before any search, so it does not count as
    // missing.
    if (entry.hunterOnly && !Constants::HUNTER.Of(e)) return;
    GameObject* found = nullptr;
    std::string where;
    switch (entry.root) {
        case MenuRoot::Canvas: {
            // Canvas rows depend on mainpage, which a Global row sets. While it is null, each of
            // them ends as not found.
            GameObject* canvas = mainpage.Get();
            Transform* t = canvas ? canvas->transform().Find(entry.path) : nullptr;
            found = t ? &t->gameObject() : nullptr;
            where = fmt::format("{}/{}", N::kCanvas, entry.path);
            break;
        }
        case MenuRoot::Field:
        case MenuRoot::FirstChildOf: {
            // The parent is a field name, not a path, so its row must come earlier in the table.
            // With FirstChildOf the search starts one level lower: if the parent holds A and then
            // B, the path is followed from A and B is not looked at. A parent without children
            // counts as not found.
            GameObject* parent = MenuObject(entry.parent);
            if (parent && entry.root == MenuRoot::FirstChildOf)
                parent =
                    parent->transform().childCount() > 0 ? &parent->transform().GetChild(0)->gameObject() : nullptr;
            Transform* t = parent ? parent->transform().Find(entry.path) : nullptr;
            found = t ? &t->gameObject() : nullptr;
            where = fmt::format("{}/{}", entry.parent, entry.path);
            break;
        }
        case MenuRoot::Global:
            found = scene.Find(entry.path);
            where = std::string(entry.path);
            // Stored at once because Canvas rows search below it. A failed search stores null, so
            // a canvas from an earlier pass is not kept.
            if (entry.field == "mainpage") mainpage = found;
            break;
        case MenuRoot::Resource: {
            // A template that does not load is logged and listed as missing even on an optional
            // row, since the optional flag is read only further down. Code that makes rows later
            // finds its template by this field name, as step 101 does with "AchivementPrefab".
            auto made = e.resources().Load<Template>(entry.path);
            if (!made) {
                Log::Error(fmt::format("Menu: no template \"{}\" for {}", entry.path, entry.field), kTag);
                missingBindings.emplace_back(entry.field);
                return;
            }
            menuTemplates[std::string(entry.field)] = std::move(made);
            return;
        }
        case MenuRoot::Scene: {
            // For a Scene row the path is the name of a component class. The first object in scene
            // order that has it wins; if none has it, the last assignment in the loop leaves null
            // here.
            Component* c = nullptr;
            for (const auto& object : scene.objects())
                if ((c = object->GetComponent(entry.path))) break;
            // The cast of a null pointer is null, so these two members are cleared when the
            // component is absent instead of keeping an earlier one.
            if (entry.field == "shop") shop = dynamic_cast<Shop*>(c);
            if (entry.field == "serverCtrl") serverCtrl = dynamic_cast<ServerControl*>(c);
            if (!c) {
                Log::Error(fmt::format("Menu: no {} in the scene for {}", entry.path, entry.field), kTag);
                missingBindings.emplace_back(entry.field);
            }
            return;
        }
        default: return;
    }
    if (!found) {
        // An optional row that is not found leaves no entry and no log line, so MenuObject is the
        // place where its absence shows.
        if (entry.optional) return;
        Log::Error(fmt::format("Menu: \"{}\" not found for {}", where, entry.field), kTag);
        missingBindings.emplace_back(entry.field);
        return;
    }
    menuObjects[std::string(entry.field)] = found;
    // A second field name is an alias: both names lead to the same object, while AfterBinding runs
    // once and tests the first name only.
    if (!entry.field2.empty()) menuObjects[std::string(entry.field2)] = found;
    AfterBinding(entry, *found);
}

// Set-up tied to single fields, run as soon as the row is stored. A branch that reads another
// object by name therefore needs that object's row above its own, as "btnSurvival" does with
// "btnTrophyRoom".
void DfManager::AfterBinding(const MenuEntry& entry, GameObject& found) {
    Engine& e = engine();
    const std::string_view f = entry.field;
    if (f == "txtRateText") {
        if (auto* text = found.GetComponent<UiText>()) text->text = Constants::RATE_US_TEXT.Of(e);
    } else if (f == "btnRate") {
        BindClick(&found, *this, kRateUsRate);
    } else if (f == "btnRateLater") {
        BindClick(&found, *this, kRateUsLater);
    } else if (f == "btnRateNever") {
        BindClick(&found, *this, kRateUsNever);
    } else if (f == "btnBackTrophyRoom" || f == "btnBackFromTrophyInfo") {
        // Listeners the button already has are removed first, so that a click runs just the
        // operation bound here.
        if (auto* button = found.GetComponent<UiButton>()) button->onClick.RemoveAllListeners();
        BindClick(&found, *this, f == "btnBackTrophyRoom" ? kMainFromTrophyRoom : kTrophyRoomFromTrophyInfo);
    } else if (f == "btnFacebook") {
        // Taken here and not in TakeTypedFields, so the member is set before the visibility call
        // on the next line.
        btnFacebook = found.GetComponent<UiButton>();
        SetFacebookVisibility();
    } else if (f == "btnSurvival") {
        // Hunter mode shows the trophy room; the detail widgets are bound only then.
        Show(MenuObject("btnTrophyRoom"), Constants::HUNTER.Of(e));
        if (Constants::HUNTER.Of(e)) {
            GetAllPoinstForTrophy();
            LoadAllTrophySprites();
        }
    } else if (f == "splash") {
        // It is the parent of the splash object that is switched off, which hides everything
        // beside it under that parent as well.
        if (Transform* root = found.transform().parent()) root->gameObject().SetActive(false);
    } else if (f == "imgGameName") {
        Log::Info(N::kFoundImgName, kTag);
    } else if (f == "btnOurGames") {
        auto* button = found.GetComponent<UiButton>();
        ScriptBinder(button, this, std::string(N::kOpenOurGames));
        GameObject* scroller = e.scene().Find(N::kGamesScroller);
        // The button appears only if the scroller has something to show: a missing scroller and
        // one with no children both hide it.
        const bool any = scroller && scroller->transform().childCount() > 0;
        found.SetActive(any);
        if (any)
            if (auto content = Helpers::DataCont()) {
                // The name stays empty for a company that neither test matches, and the button
                // then keeps the image it has.
                std::string_view sprite;
                if (content->selectedCompany == DataContainer::OurGameCompany::VarnelGames)
                    sprite = N::kVarnelGamesSprite;
                if (content->selectedCompany == DataContainer::OurGameCompany::Quorel) sprite = N::kQuorelSprite;
                if (!sprite.empty())
                    if (auto* image = found.GetComponent<UiImage>()) image->sprite = e.resources().Load<Sprite>(sprite);
            }
    } else if (f == "btnBackFromOurGames") {
        ScriptBinder(found.GetComponent<UiButton>(), this, std::string(N::kCloseOurGames));
    } else if (f == "btnBackToOurGames") {
        ScriptBinder(found.GetComponent<UiButton>(), this, std::string(N::kCloseGamesPreview));
    } else if (f == "pnlChestPrize") {
        found.SetActive(false);
    } else if (f == "txtOpenBeforeTime") {
        // The panel is looked up by name because its typed field is not filled until the walk is
        // over.
        Show(MenuObject("pnlOpenChestBeforeTimer"), false);
    } else if (f == "btnMasterNotifications") {
        BindClick(&found, *this, kOpenMasterNotifications);
    } else if (f == "btnCloseMasterNotifications") {
        BindClick(&found, *this, kCloseMasterNotifications);
    } else if (f == "twnMasterNotificationPopupsContentScaleIn") {
        // Index 1 is the second tween on the object. Its handlers are cleared before the new one
        // is added, so binding the menu again does not open the popup twice for one tween.
        if (OrvTween* out = NthTween(&found, 1)) {
            out->onTweenFinished.Clear();
            Ref<DfManager> self = this;
            out->onTweenFinished.Add(*this, [self] {
                if (DfManager* m = self.Get()) CallIfBuilt(*m, kOpenMasterPopup);
            });
        }
    } else if (f == "btnCloseMasterNotificationPopup") {
        if (auto* button = found.GetComponent<UiButton>()) {
            // The object is resolved now, but its second tween is looked up at the click. If the
            // slide-out object was not bound by an earlier row or is gone by then, the click plays
            // nothing.
            Ref<GameObject> content = MenuObject("twnMasterNotificationPopupsContentSlideOut");
            button->onClick.AddListener(*this, [content] {
                if (OrvTween* out = NthTween(content.Get(), 1)) out->Play();
            });
        }
    } else if (f == "backgroundFront") {
        if (!HasFrontBackground()) found.SetActive(false);
    }
}

// The numbers are places in the binding table, so moving a row there means changing the case here.
// A step without a case does nothing.
void DfManager::RunBindingStep(int step) {
    Engine& e = engine();
    auto content = Helpers::DataCont();
    switch (step) {
        case 1:
        case 109: FindAllCoins(); break;
        case 12: SetUpVisionControl(); break;
        case kOurGamesStep: OurGamesReferences(); break;
        case 98: {
            // Without the data container or with the feature switched off, the rest of this step
            // is left out, the session count included.
            if (!content || !content->useMasterNotifications) {
                // Taken from the field bound at step 84.
                Show(MenuObject("pnlBtnMasterNotificationsContainer"), false);
                break;
            }
            // The stored count is loaded before it is raised: a stored 4 becomes 5 in memory and
            // in the preferences. Entering the menu again in the same launch loads 5 and stops
            // there, because sessionCounted is set.
            if (Prefs::HasKey(N::kCurrentSessionKey))
                Constants::CURRENT_SESSION.Of(e) = Prefs::GetInt(N::kCurrentSessionKey, 0);
            // One launch is counted once, however often the menu is entered in it.
            if (MasterNotifications& run = MasterNotifications::Of(e);
                !run.sessionCounted && !Constants::POPUPS_FOR_THIS_SESSION_SHOWN.Of(e)) {
                run.sessionCounted = true;
                const int session = ++Constants::CURRENT_SESSION.Of(e);
                Prefs::SetInt(N::kCurrentSessionKey, session);
                const std::time_t now = std::time(nullptr);
                std::tm local{};
                localtime_r(&now, &local);
                Log::Error(fmt::format("{}{}", N::kSessionLog, session), kTag);
                Log::Error(fmt::format("{}{}", N::kLocalHourLog, local.tm_hour), kTag);
            }
            // The handler is added before the time is requested further down in this step, so even
            // an answer that comes at once finds it in place.
            if (GetClass().HasMethod(kResetNotificationTimes)) {
                Ref<DfManager> self = this;
                onTimeReceived.Add(*this, [self](std::string time) {
                    if (DfManager* m = self.Get()) m->Call(kResetNotificationTimes, {time});
                });
            }
            CallIfBuilt(*this, kSetMasterNotificationsSidebar);
            CallIfBuilt(*this, kPopulateOnlyPopups);
            Show(MenuObject("pnlBtnMasterNotificationsContainer"), true);
            CallIfBuilt(*this, kCallGetTimeDate);
            break;
        }
        case 101: {
            // The pool is emptied first, so without the template or the list it stays empty.
            // Otherwise up to ten rows are made under the list and kept inactive until they are
            // needed.
            achivementsPool.clear();
            auto row = menuTemplates.find("AchivementPrefab");
            GameObject* parent = MenuObject("spnlAchivements");
            if (row == menuTemplates.end() || !row->second || !parent) break;
            for (int i = 0; i < 10; ++i)
                if (GameObject* made = e.scene().Instantiate(*row->second, &parent->transform())) {
                    made->SetActive(false);
                    achivementsPool.emplace_back(made);
                }
            break;
        }
        case 102: CallIfBuilt(*this, kCheckLogin); break;
        case 110:
            PoolTrophyRoom();
            SetTrophyRoomInfo();
            break;
        default: break;
    }
}

// Moves the objects from the by-name map into the typed members that the other methods read. The
// strings must match the field names of the table exactly, and a new typed member needs its own
// line here.
void DfManager::TakeTypedFields() {
    TakeField("pnlGlobalRooms", pnlGlobalRooms);
    TakeField("pnlLocalRooms", pnlLocalRooms);
    TakeField("pnlAvatar", pnlAvatar);
    TakeField("pnlMain", pnlMain);
    TakeField("pnlMultiplayer", pnlMultiplayer);
    TakeField("pnlSelectTeam", pnlSelectTeam);
    TakeField("pnlOptions", pnlOptions);
    TakeField("pnlShop", pnlShop);
    TakeField("pnlSurvival", pnlSurvival);
    TakeField("pnlAds", pnlAds);
    TakeField("pnlRateUs", pnlRateUs);
    TakeField("pnlChestPrize", pnlChestPrize);
    TakeField("pnlChest", pnlChest);
    TakeField("btnSurvival", btnSurvival);
    TakeField("pnlAchivements", pnlAchivements);
    TakeField("pnlLeaderBoard", pnlLeaderBoard);
    TakeField("coverflowMaps", coverflowMaps);
    TakeField("coverflowMapsSurvival", coverflowMapsSurvival);
    TakeField("pnlOpenChestBeforeTimer", pnlOpenChestBeforeTimer);
    TakeField("pnlBtnMasterNotificationsContainer", pnlBtnMasterNotificationsContainer);
    TakeField("pnlScrollerGuns", pnlScrollerGuns);
    TakeField("backgroundFront", backgroundFront);
    TakeField("pnlParticles", pnlParticles);
    TakeField("pnlDoublePrice", pnlDoublePrice);
    TakeField("pnlGlobalNotification", pnlGlobalNotification);
    TakeField("lblGNotificationText", lblGNotificationText);
    TakeField("cbxAds", cbxAds);
    TakeField("btnBuyAdsControl", btnBuyAdsControl);
    TakeField("maxEnemiesTexBox", maxEnemiesTexBox);
    TakeField("btnMultiplayer", btnMultiplayer);
    TakeField("btnAvatar", btnAvatar);
    TakeField("btnOptions", btnOptions);
    TakeField("btnShop", btnShop);
    TakeField("btnLeaderboard", btnLeaderboard);
    TakeField("btnYesOpenBeforeTime", btnYesOpenBeforeTime);
    TakeField("btnNoOpenBeforeTime", btnNoOpenBeforeTime);
    TakeField("txtOpenBeforeTime", txtOpenBeforeTime);
    TakeField("splash", splash);
    TakeField("imgGameName", imgGameName);
    TakeField("prizeCard", prizeCard);
    // Only the transform is kept, and only when the object was bound; otherwise the member keeps
    // its previous value.
    if (GameObject* place = MenuObject("avatarPosition")) avatarPosition = &place->transform();
}

}  // namespace grell
