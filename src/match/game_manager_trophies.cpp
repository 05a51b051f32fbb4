// The match manager's side of hunting: the loot in play, the hunter HUD's trophy panels (one per
// creature kind, the kinds caught in this match, the details of one), the countdown labels, the
// pick-up that the hosting machine decides and every machine applies, and the loot a joining
// player is told of.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "character/movement_input.h"
#include "combat/char_connector.h"
#include "data/constants.h"
#include "data/content_assets.h"
#include "data/helpers.h"
#include "match/game_manager.h"
#include "match/match_names.h"
#include "match/trophies.h"
#include "net/message_set.h"
#include "net/player_database.h"
#include "net/server_control.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/net/network.h"
#include "platform/physics/character_motor.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "world/enviromental_damage.h"
#include "world/raid_loot.h"
#include "world/world_names.h"

namespace grell {

namespace T = TrophyNames;
namespace W = WorldNames;

namespace {

constexpr std::string_view kTag = "match";

// The whole text must be a number: "12" gives 12, while "", "12a", " 7" and a value too large for
// an int give nullopt. Callers can so tell a missing number from a real 0.
std::optional<int> ReadInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// Panels are identified by their object name, which is the kind's id in decimal digits. The first
// live panel with that name wins, and a reference that yields null is skipped.
Transform* Named(const std::vector<Ref<Transform>>& list, int id) {
    const std::string name = std::to_string(id);
    for (const Ref<Transform>& ref : list)
        if (Transform* t = ref.Get(); t && t->gameObject().name() == name) return t;
    return nullptr;
}

// The count label of a panel ("dinoInfoButton/dinoLeft").
UiText* CountLabel(Transform& panel) {
    Transform* label = panel.Find(std::string(T::kPanelButton) + "/" + std::string(T::kPanelCount));
    // A panel without the button child may still hold the count label directly below itself, so
    // that place is tried second.
    if (!label) label = panel.Find(T::kPanelCount);
    return label ? label->gameObject().GetComponent<UiText>() : nullptr;
}

// Null when the panel has no button child or the button has no image; callers test the result
// before they set a sprite.
UiImage* ButtonImage(Transform& panel) {
    Transform* button = panel.Find(T::kPanelButton);
    return button ? button->gameObject().GetComponent<UiImage>() : nullptr;
}

}  // namespace

// Binds methods to the text names by which they can be called. Names taken from NetNames,
// NetworkEvents or MatchNames are shared constants, so a change there changes the binding here
// too.
void GameManager::RegisterTrophies(ClassBuilder<GameManager>& b) {
    b.Method("AddLoot", &GameManager::AddLoot);
    b.Method("SetTrophyData", &GameManager::SetTrophyData);
    b.Method(std::string(NetNames::kGmMakeTrophyInfoButtons), &GameManager::MakeTrophyInfoButtons);
    b.Method(std::string(NetNames::kGmRemoveTrophyInfoButtons), &GameManager::RemoveTrophyInfoButtons);
    b.Method("ShowTrophyDetailsPanel", &GameManager::ShowTrophyDetailsPanel);
    b.Method("HideTrophyDetailsPanel", &GameManager::HideTrophyDetailsPanel);
    b.Method("AddTrophyToCatchedList", &GameManager::AddTrophyToCatchedList);
    b.Method("ServerControlLootTest", &GameManager::ServerControlLootTest);
    b.Method(std::string(NetNames::kGmDecideLootPickUp), &GameManager::DecideLootPickUp);
    b.Method(std::string(NetNames::kGmAttachLootToPlayerWhoPicked), &GameManager::AttachLootToPlayerWhoPicked);
    b.Method("ApplyPendingLootState", &GameManager::ApplyPendingLootState);
    // The network tells the host of a leaver before the leaver's objects (and what they carry) go.
    b.Method(std::string(NetworkEvents::kPlayerLeaving), &GameManager::ReleaseLootOf);
    b.Method("SetTimeForNetViewID", &GameManager::SetTimeForNetViewID);
    // Two overloads share this one name, with and without a character argument. The cast picks the
    // overload, since the bare method address would be ambiguous.
    b.Method(std::string(MatchNames::kClearAllTrophyIfIHave),
             static_cast<void (GameManager::*)(GameObject*)>(&GameManager::ClearAllTrophyIfIHave));
    b.Method(std::string(MatchNames::kClearAllTrophyIfIHave),
             static_cast<void (GameManager::*)()>(&GameManager::ClearAllTrophyIfIHave));
}

// --- set-up -------------------------------------------------------------------------------------

void GameManager::LoadAllTrophySprites() {
    Resources& resources = engine().resources();
    trophySprites = resources.LoadAll<Sprite>(T::kIconsFolder);
    trophyPanelPrefab = resources.Load<Template>(T::kPanelTemplate);
    // Loaded only when still unset. SetTrophyData and AddTrophyToCatchedList carry the same guard,
    // so neither depends on this method having run first.
    if (!charContainer) charContainer = LoadCharactersAsset(resources, MatchNames::kCharactersData);
    // The joiner's loot table and the host's answer to a joiner go through the network service.
    if (ServerControl* server = Server()) {
        // The two callbacks hold a reference that is checked at each call, not a bare this, so a
        // call that comes after the manager is gone yields an empty list or does nothing.
        Ref<GameManager> self(this);
        server->lootsForJoiner = [self] {
            GameManager* gm = self.Get();
            return gm ? gm->LootsForJoiner() : std::vector<MatchRelays::LootState>{};
        };
        server->setLootsFromServer = [self](const std::vector<MatchRelays::LootState>& loots) {
            if (GameManager* gm = self.Get()) gm->SetLootsFromServer(loots);
        };
    }
}

void GameManager::CreateTrophyTimerLabels() {
    trophyTimerLblPrefab = engine().resources().Load<Template>(T::kTimerTemplate);
    GameObject* hudObject = hud.Get();
    GameObject* pool =
        engine().scene().CreateObject(std::string(T::kTimersPool), hudObject ? &hudObject->transform() : nullptr);
    if (!pool) return;
    // The parent is kept before the template check, because GetFirstAvailableTrophyTimer hangs
    // labels it makes later under this same pool.
    trophyTimerLblParent = &pool->transform();
    if (!trophyTimerLblPrefab) {
        Log::Error(fmt::format("No trophy countdown label \"{}\"", T::kTimerTemplate), kTag);
        return;
    }
    for (int i = 0; i < T::kTimerLabels; ++i) {
        GameObject* label = engine().scene().Instantiate(*trophyTimerLblPrefab, &pool->transform());
        if (!label) continue;
        // Inactive means free: GetFirstAvailableTrophyTimer hands out only labels from the list
        // that are switched off, or makes a new one.
        label->SetActive(false);
        trophyTimerLbls.emplace_back(label);
    }
}

// --- panels -------------------------------------------------------------------------------------

Transform* GameManager::HuntPanel(int id) const {
    return Named(trophyPanelList, id);
}

Transform* GameManager::CaughtPanel(int id) const {
    return Named(trophyCatchedPanelList, id);
}

// The sprite name must equal name, underscore and state exactly, so "x" with state "y" looks for
// "x_y". Null when no loaded sprite matches.
std::shared_ptr<Sprite> GameManager::GetTrophyImageSprite(const std::string& name, const std::string& state) const {
    const std::string wanted = name + "_" + state;
    for (const auto& sprite : trophySprites)
        if (sprite && sprite->name() == wanted) return sprite;
    return nullptr;
}

// The argument is not used. Adding and removing both recount everything in SetTrophyData, so the
// panels follow the roster and not the order in which the calls arrive.
void GameManager::MakeTrophyInfoButtons(int) {
    SetTrophyData();
}

void GameManager::RemoveTrophyInfoButtons(int) {
    SetTrophyData();
}

void GameManager::SetTrophyData() {
    // Outside hunter mode nothing is counted and no panel is touched. Otherwise the kinds are
    // counted first, then stale panels are hidden, and last the present kinds are shown or given a
    // new panel.
    if (!Constants::HUNTER.Of(engine())) return;
    // Creatures in the roster by kind, and the kinds present only as loot.
    std::map<int, int> counts;
    if (PlayerDatabase* db = Roster())
        for (const PlayerDataClass& record : db->GetAllMonsters()) counts[record.idCharacter] += 1;
    // try_emplace leaves a count from the roster alone and adds a 0 only for a kind not yet there.
    // Two creatures of kind 3 in the roster plus loot of kinds 3 and 5 give 3 -> 2 and 5 -> 0, so
    // kind 5 keeps a panel that reads 0.
    for (const auto& [key, ref] : lootList)
        if (RaidLoot* loot = ref.Get()) counts.try_emplace(loot->id, 0);
    // Panels are never destroyed; a kind no longer present hides its panel.
    for (const Ref<Transform>& ref : trophyPanelList) {
        Transform* panel = ref.Get();
        if (!panel) continue;
        // A panel whose name is not a number cannot match a kind and is hidden like one whose kind
        // is gone.
        auto id = ReadInt(panel->gameObject().name());
        if (!id || !counts.contains(*id)) panel->gameObject().SetActive(false);
    }
    if (!charContainer) charContainer = LoadCharactersAsset(engine().resources(), MatchNames::kCharactersData);
    GameObject* container = HudObject("trophyPanelContainer");
    for (const auto& [key, count] : counts) {
        CharacterPtr creature = charContainer ? charContainer->GetMonsterForID(key) : nullptr;
        // A kind that the character data does not know gets no panel, and the other kinds go on.
        if (!creature) continue;
        // A panel hidden by an earlier pass is found again by name and switched back on, so a kind
        // that returns does not get a second panel.
        if (Transform* panel = HuntPanel(creature->ID())) {
            panel->gameObject().SetActive(true);
            if (UiText* label = CountLabel(*panel)) {
                label->gameObject().SetActive(true);
                label->text = std::to_string(count);
            }
            continue;
        }
        if (!trophyPanelPrefab || !container) continue;
        GameObject* made = engine().scene().Instantiate(*trophyPanelPrefab, &container->transform());
        if (!made) continue;
        // HuntPanel finds panels by this name. Without it the next refresh would not recognise the
        // panel and would make another for the same kind.
        made->SetName(std::to_string(creature->ID()));
        trophyPanelList.emplace_back(&made->transform());
        // A new kind's count shows from the next refresh on.
        if (UiText* label = CountLabel(made->transform())) {
            label->text = std::to_string(count);
            label->gameObject().SetActive(false);
        }
        if (UiImage* image = ButtonImage(made->transform()))
            image->overrideSprite = GetTrophyImageSprite(creature->prefabPath, std::string(T::kHuntState));
        if (Transform* button = made->transform().Find(T::kPanelButton)) {
            if (auto* info = button->gameObject().GetComponent<DinoButtonInfo>()) {
                // The button carries the id as digits, not the creature's display name, because
                // ClickTrophyButton reads this field back as a number to find the creature.
                info->Name = std::to_string(creature->ID());
                info->Description = creature->Description();
            }
        }
    }
}

void GameManager::ClickTrophyButton(UiButton*, DinoButtonInfo* dbi) {
    if (!dbi) return;
    // Hidden while the name, description and picture are replaced; ShowTrophyDetailsPanel switches
    // it on again at the end.
    if (Transform* panel = dinoInfoPanel.Get()) panel->gameObject().SetActive(false);
    auto id = ReadInt(dbi->Name);
    CharacterPtr creature = id && charContainer ? charContainer->GetMonsterForID(*id) : nullptr;
    if (creature) {
        if (auto* name = HudWidget<UiText>("m_nameDinoDetails")) name->text = creature->Name();
        if (auto* description = HudWidget<UiText>("descDinoDetails")) description->text = creature->Description();
        if (auto* image = HudWidget<UiImage>("imgDinoDetails"))
            image->sprite = GetTrophyImageSprite(creature->Name(), std::string(T::kDetailsState));
    }
    ShowTrophyDetailsPanel();
}

void GameManager::ShowTrophyDetailsPanel() {
    // The panel is looked up when first needed and then kept: first by its HUD field name, then by
    // its path below the HUD object.
    if (!dinoInfoPanel) {
        if (GameObject* details = HudObject("dinoInfoPanel")) dinoInfoPanel = &details->transform();
    }
    if (!dinoInfoPanel) {
        if (GameObject* hudObject = hud.Get())
            if (Transform* details = hudObject->transform().Find(T::kDetailsPanel)) dinoInfoPanel = details;
    }
    if (Transform* panel = dinoInfoPanel.Get()) panel->gameObject().SetActive(true);
    // The pause flag, the motor's control and the fire gate are set together here, even if no
    // panel was found. HideTrophyDetailsPanel is the counterpart that gives them back.
    paused = true;
    if (GameObject* avatar = shooter.Get())
        if (auto* motor = avatar->GetComponent<CharacterMotor>()) motor->canControl = false;
    Constants::CAN_SHOOT.Of(engine()) = false;
}

void GameManager::HideTrophyDetailsPanel() {
    if (Transform* panel = dinoInfoPanel.Get()) panel->gameObject().SetActive(false);
    // Cleared before the death check, so a player who died with the panel open does not stay
    // paused; only control and firing remain withheld.
    paused = false;
    // Control and the fire gate come back only to a living player who is not reloading.
    if (iAmDead) return;
    if (GameObject* avatar = shooter.Get())
        if (auto* motor = avatar->GetComponent<CharacterMotor>()) motor->canControl = true;
    if (!isReloading) Constants::CAN_SHOOT.Of(engine()) = true;
}

void GameManager::AddTrophyToCatchedList(int id) {
    GameObject* container = HudObject("trophyPanelContainerCatched");
    if (Transform* caught = CaughtPanel(id)) {
        if (UiText* label = CountLabel(*caught)) {
            label->gameObject().SetActive(true);
            // The label's text is itself the counter. The first catch stores a hidden "1", the
            // second reads 1, writes "2" and shows it. Text that is not a number counts as 0 and
            // becomes "1".
            label->text = std::to_string(ReadInt(label->text).value_or(0) + 1);
        }
        return;
    }
    Transform* hunt = HuntPanel(id);
    GameObject* made = nullptr;
    if (hunt && container) {
        // Copying the hunt panel brings its button and icon along, but also its name, count and
        // running countdowns, which the steps below replace or remove.
        made = engine().scene().Instantiate(hunt->gameObject(), &container->transform());
    } else if (trophyPanelPrefab && container) {
        // A kind without a hunt panel gets a panel of its own.
        made = engine().scene().Instantiate(*trophyPanelPrefab, &container->transform());
    }
    if (!made) return;
    // CaughtPanel searches by this name, so the next catch of the same kind raises the count
    // instead of adding a panel.
    made->SetName(std::to_string(id));
    made->SetActive(true);
    // The number shows from the second catch on.
    if (UiText* label = CountLabel(made->transform())) {
        label->text = "1";
        label->gameObject().SetActive(false);
    }
    trophyCatchedPanelList.emplace_back(&made->transform());
    if (Transform* times = made->transform().Find(T::kTimeContainer)) {
        // The copied countdowns are not this panel's.
        std::vector<Transform*> copied(times->children().begin(), times->children().end());
        // The walk goes over a copied list because detaching a child changes the children() list
        // it came from.
        for (Transform* child : copied) {
            child->SetParent(nullptr, false);
            engine().scene().Destroy(&child->gameObject());
        }
        times->gameObject().SetActive(false);
    }
    if (!charContainer) charContainer = LoadCharactersAsset(engine().resources(), MatchNames::kCharactersData);
    CharacterPtr creature = charContainer ? charContainer->GetMonsterForID(id) : nullptr;
    if (UiImage* image = ButtonImage(made->transform()); image && creature) {
        image->sprite = GetTrophyImageSprite(creature->Name(), std::string(T::kCaughtState));
        // SetTrophyData puts the hunt icon in overrideSprite, which is shown in place of sprite.
        // The caught icon must therefore go into both, or a copied panel would keep the hunt icon.
        image->overrideSprite = image->sprite;
    }
}

// --- countdown labels ---------------------------------------------------------------------------

GameObject* GameManager::GetFirstAvailableTrophyTimer(const std::string& name) {
    // Labels that no longer exist are dropped first, so the list does not gather dead references
    // over a match.
    std::erase_if(trophyTimerLbls, [](const Ref<GameObject>& r) { return !r; });
    std::vector<GameObject*> free;
    for (const Ref<GameObject>& ref : trophyTimerLbls)
        if (GameObject* label = ref.Get(); label && !label->activeSelf()) free.push_back(label);
    // Used when every label is taken: the pool grows by one, and the new label joins the list so
    // that later calls can find it. Null when the template cannot be loaded.
    auto make = [&]() -> GameObject* {
        if (!trophyTimerLblPrefab) trophyTimerLblPrefab = engine().resources().Load<Template>(T::kTimerTemplate);
        if (!trophyTimerLblPrefab) return nullptr;
        GameObject* label = engine().scene().Instantiate(*trophyTimerLblPrefab, trophyTimerLblParent.Get());
        if (label) trophyTimerLbls.emplace_back(label);
        return label;
    };
    Transform* panel = nullptr;
    if (auto id = ReadInt(name)) panel = HuntPanel(*id);
    // The second search compares the text as it stands. A name of "007" is read as 7 and sought as
    // "7" above, while here only a panel really named "007" matches.
    if (!panel) {
        for (const Ref<Transform>& ref : trophyPanelList)
            if (Transform* t = ref.Get(); t && t->gameObject().name() == name) panel = t;
    }
    // Without a panel the label is neither moved nor switched on here, so one taken from the free
    // list still counts as free at the next call.
    if (!panel) return free.empty() ? make() : free.back();
    GameObject* label = free.empty() ? make() : free.front();
    if (!label) return nullptr;
    Transform* times = panel->Find(T::kTimeContainer);
    label->transform().SetParent(times ? times : panel, false);
    // Switching the label on is what marks it as taken; the next call then skips it.
    label->SetActive(true);
    return label;
}

void GameManager::SetTimeForNetViewID(const std::string& netId, float timeOnServer) {
    for (const auto& [key, ref] : lootList) {
        RaidLoot* loot = ref.Get();
        // Matched by the creature id stored in the loot, not by the table's key, and the loop goes
        // on after a match, so several entries of one creature all get the time.
        if (!loot || loot->myParentViewID != netId) continue;
        RemainingTimer* timer = loot->rm.Get();
        if (!timer) continue;
        // The text and the start value are set before StartTime, so the countdown begins from the
        // time the server gave.
        if (UiText* text = timer->timerText.Get()) text->text = FloatToString(timeOnServer);
        timer->SetCustomStartTime(timeOnServer);
        timer->StartTime();
    }
}

// --- loot in play -------------------------------------------------------------------------------

void GameManager::AddLoot(const std::string& creatureViewId, GameObject* lootObject) {
    RaidLoot* loot = lootObject ? lootObject->GetComponent<RaidLoot>() : nullptr;
    if (!loot) return;
    loot->ReadCreature();
    loot->LieHere();
    // The key is the creature's view id, the same one DecideLootPickUp looks up. A second loot for
    // the same creature replaces the first in the table.
    lootList[creatureViewId] = loot;
}

void GameManager::ServerControlLootTest(const std::string& id, const std::string& parentViewID) {
    if (ServerControl* server = Server()) server->CallGameManagerLoot(id, parentViewID);
}

// The id is the picker's and parentViewID the dead creature's. The first request to be handled
// wins: if A and B both ask, A's is applied, and B's then finds the loot carried and is refused.
void GameManager::DecideLootPickUp(const std::string& id, const std::string& parentViewID) {
    auto it = lootList.find(parentViewID);
    RaidLoot* loot = it == lootList.end() ? nullptr : it->second.Get();
    if (!loot) {
        Log::Info(fmt::format("Loot of {} is not in play; the pick-up by {} is refused", parentViewID, id), kTag);
        return;
    }
    if (loot->IsCarried()) {
        Log::Info(
            fmt::format("Loot of {} is carried by {}; the pick-up by {} is refused", parentViewID, loot->carrier(), id),
            kTag);
        return;
    }
    AttachLootToPlayerWhoPicked(id, parentViewID);
    // AttachLootToPlayerWhoPicked returns nothing and can leave early when the picker or the
    // creature is not found, so the carrier is read back to learn whether the pick-up took place.
    if (loot->carrier() != id) return;  // not applied here: nobody else is told
    if (ServerControl* server = Server()) server->AnnounceLootCarrier(id, parentViewID);
}

void GameManager::AttachLootToPlayerWhoPicked(const std::string& id, const std::string& parentViewID) {
    GameObject* creature = nullptr;
    for (GameObject* dead : engine().scene().FindGameObjectsWithTag(W::kRespawnTag))
        if (CharacterViewId(dead) == parentViewID) creature = dead;
    // The table is rebuilt before the lookup, so a picker who has only just appeared can be found.
    RefreshPlayers();
    auto found = allPlayers.find(id);
    GameObject* picker = found == allPlayers.end() ? nullptr : found->second.Get();
    if (!picker) {
        Log::Error(T::kPlayerIsNull, kTag);
        return;
    }
    auto* hub = creature ? creature->GetComponent<CharConnector>() : nullptr;
    GameObject* lootObject = hub ? hub->myLoot.Get() : nullptr;
    RaidLoot* loot = lootObject ? lootObject->GetComponent<RaidLoot>() : nullptr;
    if (!loot) {
        Log::Error(T::kNoCharConnector, kTag);
        return;
    }
    loot->ReadCreature();
    // An entry already in the table is kept; loot that was never added on this machine is listed
    // now, so the later passes over lootList can meet it.
    if (!lootList.contains(parentViewID)) lootList[parentViewID] = loot;
    auto* pickerHub = picker->GetComponent<CharConnector>();
    const std::string pickerName = pickerHub && pickerHub->character ? pickerHub->character->Name() : picker->name();
    ChickNotification(pickerName + std::string(T::kPickedUpBy) + loot->c_name);
    loot->UpdateEverywhere(true, id);
    GameObject* label = GetFirstAvailableTrophyTimer(std::to_string(loot->id));
    RemainingTimer* timer = label ? label->GetComponent<RemainingTimer>() : nullptr;
    if (timer) timer->StartTime();
    // Loot and countdown are tied both ways: rm leads to the timer and timer->loot back to the
    // loot. With no label to be had, rm becomes null and the pick-up still goes on.
    for (const auto& [key, ref] : lootList) {
        RaidLoot* listed = ref.Get();
        if (!listed || listed->myParentViewID != parentViewID) continue;
        listed->rm = timer;
        if (timer) timer->loot = loot;
    }
    loot->InvokePickedUp();
}

void GameManager::ReleaseLootOf(NetworkPlayer leaver) {
    if (!Constants::HUNTER.Of(engine())) return;
    PlayerDatabase* db = Roster();
    if (!db) return;
    for (const std::string& id : db->GetAllDiscPlayers(leaver)) {
        auto it = allPlayers.find(id);
        if (it != allPlayers.end()) ClearAllTrophyIfIHave(it->second.Get());
    }
}

void GameManager::ClearAllTrophyIfIHave() {
    ClearAllTrophyIfIHave(nullptr);
}

// A null argument stands for the local shooter, which is how the version without arguments works.
void GameManager::ClearAllTrophyIfIHave(GameObject* go) {
    GameObject* carrier = go ? go : Helpers::GetShooter();
    if (!carrier) return;
    // The loot is gathered first and released afterwards, so the child list is not being walked
    // while ParentDied runs and may change it.
    std::vector<RaidLoot*> carried;
    for (Transform* child : carrier->transform().children()) {
        GameObject& object = child->gameObject();
        if (!object.activeSelf() || !object.CompareTag(W::kLootTag)) continue;
        if (auto* loot = object.GetComponent<RaidLoot>()) carried.push_back(loot);
    }
    for (RaidLoot* loot : carried) loot->ParentDied(false, std::string());
}

// --- the join state -----------------------------------------------------------------------------

std::vector<MatchRelays::LootState> GameManager::LootsForJoiner() const {
    std::vector<MatchRelays::LootState> out;
    for (const auto& [key, ref] : lootList) {
        RaidLoot* loot = ref.Get();
        if (!loot) continue;
        MatchRelays::LootState state;
        state.id = key;
        state.characterId = loot->id;
        // Each entry has one of two shapes: carried loot sends carrier and time, lying loot sends
        // a position. ApplyLootState tells them apart by these fields.
        if (loot->IsCarried()) {
            state.carrier = loot->carrier();
            RemainingTimer* timer = loot->rm.Get();
            UiText* text = timer ? timer->timerText.Get() : nullptr;
            // The countdown's shown text is preferred, and CarryLeft fills in when there is no
            // timer or its text is empty. The joiner parses this text back into a number.
            state.time = text && !text->text.empty() ? text->text : FloatToString(loot->CarryLeft());
        } else {
            state.position = loot->transform().position();
        }
        out.push_back(std::move(state));
    }
    return out;
}

void GameManager::SetLootsFromServer(const std::vector<MatchRelays::LootState>& loots) {
    // The host answers every joiner to all machines: a machine takes the loot state once, at its
    // own join, and the later answers change nothing here.
    if (lootStateReceived_) return;
    // Set before the check for an empty list, so an empty first answer also counts as the one this
    // machine takes.
    lootStateReceived_ = true;
    if (loots.empty()) return;
    lootList.clear();
    pendingLootState_.clear();
    // An entry whose creature is not yet known here is put aside for ApplyPendingLootState, not
    // dropped.
    for (const MatchRelays::LootState& entry : loots)
        if (!ApplyLootState(entry)) pendingLootState_.push_back(entry);
    SetTrophyData();
    StartRoutine(MatchNames::kWaitForPnlHud);
}

void GameManager::ApplyPendingLootState() {
    if (pendingLootState_.empty()) return;
    // Entries that fail again are pushed back into pendingLootState_, so the walk must go over a
    // separate list. Each call tries each entry once; with three pending and one applied, two wait
    // for the next call.
    auto pending = std::move(pendingLootState_);
    pendingLootState_.clear();
    for (const MatchRelays::LootState& entry : pending)
        if (!ApplyLootState(entry)) pendingLootState_.push_back(entry);
    SetTrophyData();
    StartRoutine(MatchNames::kWaitForPnlHud);
}

// False means "try again later", because the roster record, the object or its connector is not
// here yet. True means the entry is finished, even when there was no loot to show.
bool GameManager::ApplyLootState(const MatchRelays::LootState& entry) {
    // The entry's creature: a dead creature of the roster that this machine has.
    PlayerDatabase* db = Roster();
    bool known = false;
    if (db)
        for (const PlayerDataClass& record : db->GetAllMonstersForServer())
            if (record.networkViewID && *record.networkViewID == entry.id) known = true;
    if (!known) return false;
    GameObject* creature = nullptr;
    // Both tags are searched, since a creature dead on the host may still carry the player tag
    // here. If both searches find the id, the object with the respawn tag is kept.
    for (std::string_view tag : {W::kPlayerTag, W::kRespawnTag})
        for (GameObject* object : engine().scene().FindGameObjectsWithTag(tag))
            if (CharacterViewId(object) == entry.id) creature = object;
    auto* hub = creature ? creature->GetComponent<CharConnector>() : nullptr;
    if (!hub) return false;
    // Such a creature has not been stopped on this machine yet, so its roster record is handed to
    // the connector before its loot is placed.
    if (creature->CompareTag(W::kPlayerTag)) {
        for (const PlayerDataClass& record : db->GetAllMonstersForServer())
            if (record.networkViewID && *record.networkViewID == entry.id) hub->StopMonstersFromServer(&record);
    }
    GameObject* lootObject = hub->myLoot.Get();
    if (!lootObject)
        if (Transform* child = creature->transform().Find(W::kLootChild)) lootObject = &child->gameObject();
    RaidLoot* loot = lootObject ? lootObject->GetComponent<RaidLoot>() : nullptr;
    if (!loot) return true;  // nothing to show: the entry is done
    // The host's ids are written over the local ones before ReadCreature runs, and the loot is
    // listed before the two cases part, so the SetTrophyData call that follows in both callers
    // counts its kind.
    loot->myParentViewID = entry.id;
    loot->id = entry.characterId;
    loot->ReadCreature();
    lootList[entry.id] = loot;
    const std::optional<float> left = entry.time ? TryParseFloat(*entry.time) : std::nullopt;
    RefreshPlayers();
    const bool carrierHere = entry.carrier && allPlayers.contains(*entry.carrier);
    // Both a readable time and a carrier present here are needed. Otherwise the entry is treated
    // as lying loot; a carried entry has no position, so its loot then stays where it is on this
    // machine.
    if (left && carrierHere) {
        loot->timer = *left;
        lootObject->SetActive(true);
        loot->UpdateEverywhere(true, *entry.carrier);
        GameObject* label = GetFirstAvailableTrophyTimer(std::to_string(entry.characterId));
        if (auto* timer = label ? label->GetComponent<RemainingTimer>() : nullptr) {
            // The timer gets its start value but is not started here, unlike in
            // AttachLootToPlayerWhoPicked; it is collected in tmpStartupTimers instead.
            timer->SetCustomStartTime(*left);
            timer->loot = loot;
            loot->rm = timer;
            tmpStartupTimers.emplace_back(timer);
        }
        // The carry ends when the host's does.
        loot->InvokePickedUpAfter(*left);
        return true;
    }
    // Lying loot, where the host has it.
    lootObject->transform().SetParent(nullptr, true);
    // The loot was detached with its world placement kept, so without a position from the host it
    // does not jump.
    if (entry.position) lootObject->transform().SetPosition(*entry.position);
    lootObject->SetActive(true);
    loot->LieHere();
    return true;
}

}  // namespace grell
