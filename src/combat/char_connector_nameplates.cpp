// The hub's nameplate, ranks, kill notices and the death sound of hunted creatures.
#include <fmt/format.h>

#include "combat/char_connector.h"
#include "combat/combat_names.h"
#include "combat/health_and_damage.h"
#include "data/constants.h"
#include "match/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/services/audio.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"

namespace grell {

namespace Names = CombatNames;

// Ties names to members so that they can be reached by name. Where a name comes from a constant,
// the caller uses the same constant, so a change to it reaches both sides.
void RegisterNameplateMembers(ClassBuilder<CharConnector>& b) {
    b.Field("myRank", &CharConnector::myRank);
    b.Field("MyGuardCharConnector", &CharConnector::MyGuardCharConnector);
    b.Method("FindNamePlateIndicatorReferences", &CharConnector::FindNamePlateIndicatorReferences);
    // The name the set-up calls it by.
    b.Method("FindNameplate", &CharConnector::FindNamePlateIndicatorReferences);
    b.Method("PopulateRanksToList", &CharConnector::PopulateRanksToList);
    b.Method("SetPlayerRank", &CharConnector::SetPlayerRank);
    b.Method("SetRandomAIRank", &CharConnector::SetRandomAIRank);
    b.Method("SetMyNameplates", &CharConnector::SetMyNameplates);
    b.Method("DisableNameplatesForMyself", &CharConnector::DisableNameplatesForMyself);
    b.Method("DisableNameplates", &CharConnector::DisableNameplates);
    b.Method(std::string(Names::kKillNotice), &CharConnector::KillNotice);
    b.Method("SetMyGuard", &CharConnector::SetMyGuard);
    b.Method("StartPlayDeathSoundCoroutine", &CharConnector::StartPlayDeathSoundCoroutine);
    // StartPlayDeathSoundCoroutine starts the routine by this very name; without the entry there
    // would be nothing registered under it.
    b.Method(std::string(Names::kPlayDeathSoundCoroutine), &CharConnector::PlayDeathSoundCoroutine);
}

namespace {

// The rank titles in rank order with their sprite names; the twelfth title is not a rank here.
std::vector<std::pair<std::string, std::string>> RankTable() {
    // Built anew on each call, so it holds the titles as they are at that moment. The order
    // matters: SetRandomAIRank uses a position in this table as the rank.
    return {
        {Constants::TO_PRIVATE_STRING, "Private"},       {Constants::TO_PRIVATE2_STRING, "Private 2"},
        {Constants::TO_SPECIALIST_STRING, "Specialist"}, {Constants::TO_CORPORAL_STRING, "Corporal"},
        {Constants::TO_SERGEANT_STRING, "Sergeant"},     {Constants::TO_OFFICER_STRING, "Officer"},
        {Constants::TO_LIEUTENANT_STRING, "Lieutenant"}, {Constants::TO_CAPTAIN_STRING, "Captain"},
        {Constants::TO_MAJOR_STRING, "Major"},           {Constants::TO_COLONEL_STRING, "Colonel"},
        {Constants::TO_GENERAL_STRING, "General"},
    };
}

// Whether the list holds exactly the table's entries in rank order, read without building the
// table.
bool RanksListed(const OrderedMap<std::string, std::string>& list) {
    // Holds pointers to the title strings, so no title is copied; the casts give the stored string
    // itself rather than a temporary. Keep it in step with RankTable: an entry added to one alone
    // makes the comparison fail each time, and the list would be rebuilt with every refresh.
    const std::pair<const std::string*, std::string_view> entries[] = {
        {&static_cast<std::string&>(Constants::TO_PRIVATE_STRING), "Private"},
        {&static_cast<std::string&>(Constants::TO_PRIVATE2_STRING), "Private 2"},
        {&static_cast<std::string&>(Constants::TO_SPECIALIST_STRING), "Specialist"},
        {&static_cast<std::string&>(Constants::TO_CORPORAL_STRING), "Corporal"},
        {&static_cast<std::string&>(Constants::TO_SERGEANT_STRING), "Sergeant"},
        {&static_cast<std::string&>(Constants::TO_OFFICER_STRING), "Officer"},
        {&static_cast<std::string&>(Constants::TO_LIEUTENANT_STRING), "Lieutenant"},
        {&static_cast<std::string&>(Constants::TO_CAPTAIN_STRING), "Captain"},
        {&static_cast<std::string&>(Constants::TO_MAJOR_STRING), "Major"},
        {&static_cast<std::string&>(Constants::TO_COLONEL_STRING), "Colonel"},
        {&static_cast<std::string&>(Constants::TO_GENERAL_STRING), "General"},
    };
    // Must come before the loop: equal sizes are what keeps entries[i] within the array.
    if (list.size() != std::size(entries)) return false;
    std::size_t i = 0;
    for (const auto& [title, sprite] : list) {
        // A title constant that has changed since the list was filled differs here, and
        // PopulateRanksToList then fills the list again.
        if (title != *entries[i].first || sprite != entries[i].second) return false;
        ++i;
    }
    return true;
}

}  // namespace

void CharConnector::PopulateRanksToList() {
    // The nameplates are refreshed with every refresh of the match's players: the list is built
    // again only when it is not the table's already.
    if (RanksListed(rankList)) return;
    // Cleared first, or titles that are no longer in the table would stay behind as valid ranks.
    rankList.clear();
    for (const auto& [title, sprite] : RankTable()) rankList[title] = sprite;
}

// Looks up all parts afresh and overwrites the old references, with null for a part that is
// missing. Callers therefore test each part on its own. It also makes sure that the rank list is
// filled.
void CharConnector::FindNamePlateIndicatorReferences() {
    PopulateRanksToList();
    Transform& root = transform();
    auto find = [&](std::string_view path) -> GameObject* {
        Transform* t = root.Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    GameObject* rank = find(Names::kNameplateRank);
    worldPlayerRank = rank ? rank->GetComponent<UiText>() : nullptr;
    GameObject* rankImage = find(Names::kNameplateRankImage);
    worldPlayerRankImage = rankImage ? rankImage->GetComponent<UiImage>() : nullptr;
    GameObject* health = find(Names::kNameplateHealth);
    worldPlayerHealth = health ? health->GetComponent<UiSlider>() : nullptr;
    // This path starts at the health slider, not at the character, so without a slider there is no
    // fill image either.
    Transform* fill = health ? health->transform().Find(Names::kNameplateHealthFill) : nullptr;
    sliderColorReference = fill ? fill->gameObject().GetComponent<UiImage>() : nullptr;
    GameObject* name = find(Names::kNameplateName);
    worldPlayerName = name ? name->GetComponent<UiText>() : nullptr;
    // Names come from other machines: shown as plain text, never read as markup.
    if (UiText* text = worldPlayerName.Get()) text->richText = false;
}

namespace {
void ShowRank(CharConnector& hub, const std::string& title, const std::string& sprite) {
    // Stored before the widgets are looked at, so the rank is kept even on a character without
    // rank parts.
    hub.myRank = title;
    if (UiImage* image = hub.worldPlayerRankImage.Get()) {
        // Refreshes show the same rank again and again: a sprite loaded by that very path already
        // is the one the load would give.
        const std::string_view prefix = Names::kRankSprites;
        const Sprite* shown = image->sprite.get();
        // Equal length with both ends matching means that the path is exactly prefix plus sprite,
        // and no string has to be joined to find out. With a prefix of 10 characters and the
        // sprite "Major", the path must be 15 long.
        const bool same = shown && shown->path().size() == prefix.size() + sprite.size() &&
                          shown->path().starts_with(prefix) && shown->path().ends_with(sprite);
        if (!same) image->sprite = hub.engine().resources().Load<Sprite>(std::string(prefix) + sprite);
    }
    if (UiText* text = hub.worldPlayerRank.Get()) {
        const std::string& shown = text->text;
        // For the title "Major" the text must be "<Major>": 7 characters, brackets at both ends
        // and the title from position 1. The length test stands first, because front() and back()
        // must not be called on an empty string.
        const bool same = shown.size() == title.size() + 2 && shown.front() == '<' && shown.back() == '>' &&
                          shown.compare(1, title.size(), title) == 0;
        if (!same) text->text = "<" + title + ">";
    }
}
}  // namespace

// A title that is not in the list changes nothing. The list is not filled here, so
// PopulateRanksToList must have run before.
void CharConnector::SetPlayerRank(const std::string& rank) {
    auto it = rankList.find(rank);
    if (it == rankList.end()) return;
    const std::string sprite = it->second;
    ShowRank(*this, rank, sprite);
}

void CharConnector::SetRandomAIRank() {
    // The draw below uses the table, not this list; filling it lets a later SetPlayerRank find its
    // titles.
    if (rankList.empty()) PopulateRanksToList();
    // The n-th title in rank order (the table's order, not the map's).
    const auto table = RankTable();
    const int count = static_cast<int>(table.size());
    // A rankDraw that has been set replaces the engine's random numbers. With 11 titles the usable
    // results are 0 to 10; the check below drops a draw outside that range and the old rank stays.
    const int n = rankDraw ? rankDraw(0, count) : engine().random().Range(0, count);
    if (n < 0 || n >= count) return;
    // Both parts are needed here. If one is missing, myRank stays as it was too, since ShowRank is
    // not reached.
    if (!worldPlayerRankImage || !worldPlayerRank) {
        Log::Info(Names::kNoRankParts, Names::kLogTag);
        return;
    }
    const auto& entry = table[static_cast<std::size_t>(n)];
    ShowRank(*this, entry.first, entry.second);
}

void CharConnector::SetMyNameplates() {
    // Runs with every refresh of the match's players: the parts are looked up by path only while
    // one of them is missing (the character's own template never moves or renames them).
    if (!worldPlayerRank || !worldPlayerRankImage || !worldPlayerHealth || !sliderColorReference || !worldPlayerName)
        FindNamePlateIndicatorReferences();
    // Found once and kept. While the character has no HealthAndDamage the search is repeated at
    // each refresh, and the bar and the name are left as they are.
    if (!hDamage) hDamage = gameObject().GetComponent<HealthAndDamage>();
    HealthAndDamage* health = hDamage.Get();
    if (!health) return;
    if (UiSlider* bar = worldPlayerHealth.Get()) {
        // The limits are set before the value, so the new health is never set against an old
        // maximum: going from 100 to 150 with 130 health, the bar already reaches to 150 when 130
        // arrives.
        bar->SetMinValue(0);
        bar->SetMaxValue(static_cast<float>(health->MaxHealth()));
        bar->SetValueWithoutNotify(static_cast<float>(health->Health()));
    }
    if (UiText* name = worldPlayerName.Get()) name->text = health->playerName;
}

// Switches off the direct parent of the name text, which takes the other parts under that parent
// with it. This relies on the name sitting directly below the canvas.
void CharConnector::DisableNameplatesForMyself() {
    if (!worldPlayerName) FindNamePlateIndicatorReferences();
    if (UiText* name = worldPlayerName.Get()) {
        if (Transform* canvas = name->transform().parent()) canvas->gameObject().SetActive(false);
    }
}

// Works on the nameplate of another character, and true hides it. In single player it does
// nothing. A missing canvas is logged and the call ends there.
void CharConnector::DisableNameplates(CharConnector* target, bool disabled) {
    if (Constants::IS_SINGLE_PLAYER || !target) return;
    Transform* canvas = target->transform().Find(Names::kNameplateCanvas);
    if (!canvas) {
        Log::Error(Names::kNoNameplateCanvas, Names::kLogTag);
        return;
    }
    canvas->gameObject().SetActive(!disabled);
}

void CharConnector::KillNotice(const std::string& netviewId, const std::string& destroyedPlayer,
                               const std::string& attacker, const std::string& attackerViewID) {
    // The kill-feed row, with the gun icon of a registered attacker.
    GameManager* gm = gManager.Get();
    if (!gm) gm = engine().scene().FindObjectOfType<GameManager>();
    if (gm) {
        // The attacker is looked up by view id, not by name. If that id is not registered or its
        // object is gone, no row is added.
        if (auto it = gm->allPlayers.find(attackerViewID); it != gm->allPlayers.end() && it->second) {
            auto* killer = it->second->GetComponent<CharConnector>();
            const std::string icon = killer && killer->gunSelected ? killer->gunSelected->PathToIcon : std::string();
            // An attacker without a gun, or whose gun has no icon path, still gets a row, just
            // without an icon.
            gm->SetNewKillInfo(attacker, icon.empty() ? nullptr : engine().resources().Load<Sprite>(icon),
                               destroyedPlayer);
        }
    }

    // Hunting: a creature's loot stays in the world.
    if (Constants::HUNTER && character && !character->isCharacter) {
        if (GameObject* loot = myLoot.Get()) {
            // Taken off the creature before it is shown, so that it no longer moves, hides or
            // disappears together with the body.
            loot->transform().SetParent(nullptr);
            loot->SetActive(true);
            // The manager is reached by method name and gets the loot as an object handle next to
            // the view id passed in.
            if (gm) gm->Call("AddLoot", {netviewId, ObjectHandle{loot->Id()}});
            if (Transform* canvas = transform().Find(Names::kNameplateCanvas)) canvas->gameObject().SetActive(false);
        }
    }
}

void CharConnector::StartPlayDeathSoundCoroutine() {
    StartRoutine(Names::kPlayDeathSoundCoroutine);
}

// Picks one clip at random, plays it and keeps the source enabled for as long as the clip runs. It
// ends at once when there are no clips, no audio source or an empty entry was drawn.
Routine CharConnector::PlayDeathSoundCoroutine() {
    if (!monstersDeathAudioClips || monstersDeathAudioClips->empty()) co_return;
    const auto& clips = *monstersDeathAudioClips;
    const int k = engine().random().Range(0, static_cast<int>(clips.size()));
    DeathSound = clips[static_cast<std::size_t>(k)];
    auto* source = gameObject().GetComponent<AudioSource>();
    if (!source || !DeathSound) co_return;
    // The end of this routine switches the source off, so a later death has to switch it on again
    // before it can be heard.
    if (!source->enabled()) source->SetEnabled(true);
    // The saved effects volume counts even when it is 0; the 0.8 applies only while nothing has
    // been saved.
    source->volume = Prefs::HasKey(Names::kSoundEffectsKey) ? Prefs::GetFloat(Names::kSoundEffectsKey) : 0.8f;
    source->clip = DeathSound;
    source->Play();
    // Switching the source off without this wait would cut the sound short.
    co_await WaitSeconds{DeathSound->length};
    if (source) source->SetEnabled(false);
}

}  // namespace grell
