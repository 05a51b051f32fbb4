/*
 * Runs the lifecycle of a match: creation, start, clock, spawn points and the binding of HUD
 * objects. Awake and Start run a fixed list of steps through Step, which notes their names in
 * lifecycleLog, and later steps rely on what earlier ones stored. Initialize resolves the binding
 * table into hudObjects, and HudObject is how other methods then reach panels and labels. The
 * spawn lists made at creation serve GetSpawnPosition and GetSpawnPositionAsFarAsCan, which look
 * for a point nobody stands on. Once SetupModeHud sets timerRunning, FixedUpdate advances the
 * visible clock, while the CountTimePlayed routine adds up total play time and stores it.
 */
#include "match/game_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "character/joystick.h"
#include "character/touch_look.h"
#include "combat/weapon_list.h"
#include "data/constants.h"
#include "data/helpers.h"
#include "match/hud_canvas.h"
#include "match/legacy_windows.h"
#include "match/match_names.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/settings.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui_graphics.h"
#include "platform/ui/ui_widgets.h"
#include "progression/shop.h"
#include "toolkit/camera_audio.h"
#include "toolkit/orv_tween.h"
#include "toolkit/orv_tween_queue.h"

namespace grell {

namespace Names = MatchNames;

// Methods are registered under text names because parts of this class start them by name, as
// Invoke, StartRoutine and Call do here. Renaming a method means changing its string and the
// places that use that string together.
GRELL_REGISTER(GameManager, Component) {
    b.Field("cAudio", &GameManager::cAudio);
    b.Field("joined", &GameManager::joined);
    b.Field("tdmTimer", &GameManager::tdmTimer);
    b.Method("CountTimePlayed", &GameManager::CountTimePlayed);
    b.Method("SetMaxHealth", &GameManager::SetMaxHealth);
    b.Method("RefreshPlayersSinglePlayer", &GameManager::RefreshPlayersSinglePlayer);
    b.Method("GameStopStart", &GameManager::GameStopStart);
    b.Method("ShooterIsCreated", &GameManager::ShooterIsCreated);
    b.Method("SetMaxMana", &GameManager::SetMaxMana);
    // HUD panels and their buttons.
    b.Method("MenuOptionsShow", &GameManager::MenuOptionsShow);
    b.Method("MenuOptionsHide", &GameManager::MenuOptionsHide);
    b.Method("OpenConformationWindow", &GameManager::OpenConformationWindow);
    b.Method("CloseConfirmationWindow", &GameManager::CloseConfirmationWindow);
    b.Method("BackToMainMenu", &GameManager::BackToMainMenu);
    b.Method("DisableVRCamera", &GameManager::DisableVRCamera);
    b.Method("SetMapSpecific", &GameManager::SetMapSpecific);
    b.Method("ToggleCamera", &GameManager::ToggleCamera);
    b.Method("TurnOffUnsusedPanels", &GameManager::TurnOffUnsusedPanels);
    b.Method("WaitForPnlHud", &GameManager::WaitForPnlHud);
    // Notifications, shop panel, weapon list and quick bar.
    b.Method("Notification", &GameManager::Notification);
    b.Method("NotificationVisibility", &GameManager::NotificationVisibility);
    // ChickNotification is overloaded, so the cast picks the version taking a string; without it
    // the member pointer would be ambiguous.
    b.Method("ChickNotification",
             static_cast<void (GameManager::*)(const std::string&)>(&GameManager::ChickNotification));
    b.Method("GlobalNotification", &GameManager::GlobalNotification);
    b.Method("GlobalNotificationVisibility", &GameManager::GlobalNotificationVisibility);
    b.Method("UpdateAllCoinsTextValues", &GameManager::UpdateAllCoinsTextValues);
    b.Method("DisplayAchievement", &GameManager::DisplayAchievement);
    b.Method("AnimateAchievementDisplay", &GameManager::AnimateAchievementDisplay);
    b.Method("ShopShow", &GameManager::ShopShow);
    b.Method("ShopHide", &GameManager::ShopHide);
    b.Method("ShopFromHud", &GameManager::ShopFromHud);
    b.Method("HudFromShop", &GameManager::HudFromShop);
    b.Method("WeaponsFromHud", &GameManager::WeaponsFromHud);
    b.Method("SetWeaponsScrollRect", &GameManager::SetWeaponsScrollRect);
    b.Method("SlideWeaponRight", &GameManager::SlideWeaponRight);
    b.Method("SlideWeaponLeft", &GameManager::SlideWeaponLeft);
    b.Method("SerializeInvontoryData", &GameManager::SerializeInvontoryData);
    b.Method("RefreshQuickBarSlots", &GameManager::RefreshQuickBarSlots);
    b.Method("AssasinSpecial", &GameManager::AssasinSpecial);
    b.Method("AssasinSpecialOverNetwork", &GameManager::AssasinSpecialOverNetwork);
    // Hit feedback.
    b.Method("ShowHitedEffect", &GameManager::ShowHitedEffect);
    b.Method("ShowHitIndicator", &GameManager::ShowHitIndicator);
    b.Method("ResetLayoutAdjustingKillInfo", &GameManager::ResetLayoutAdjustingKillInfo);
    b.Method("AnimateHitCross", &GameManager::AnimateHitCross);
    b.Method("HitIndicatiorCoroutine", &GameManager::HitIndicatiorCoroutine);
    // Score panel.
    b.Method("SetDMPanel", &GameManager::SetDMPanel);
    b.Method("OpenDeathMatchPanel", &GameManager::OpenDeathMatchPanel);
    b.Method("ShowScoreDeathMatchPanel", &GameManager::ShowScoreDeathMatchPanel);
    b.Method("HideScoreDeathMatchPanel", &GameManager::HideScoreDeathMatchPanel);
    b.Method("LeaveDeathMatch", &GameManager::LeaveDeathMatch);
    GameManager::RegisterShooting(b);
    GameManager::RegisterMultiplayer(b);
    GameManager::RegisterJoin(b);
    GameManager::RegisterSurvival(b);
    GameManager::RegisterSupplements(b);
    GameManager::RegisterRewards(b);
    GameManager::RegisterScoreUpload(b);
    GameManager::RegisterTrophies(b);
}

// --- properties ---------------------------------------------------------------------------------

void GameManager::SetIsGameFinished(bool finished) {
    // The flag is stored before the event is raised, so a listener that asks for the state already
    // sees the new one. The event is raised on each call, even when the value has not changed.
    isGameFinished_ = finished;
    onGameIsFinished.Raise(finished);
}

// The new value is bounded by the current health, not by maxHealth: at 80, a call with 100 keeps
// 80, one with 50 gives 50 and one with -5 gives 0. Refilling goes through SetMaxHealth, which
// writes myHealth directly.
void GameManager::SetHealth(int value) {
    myHealth = std::max(0, std::min(myHealth, value));
    SetHealthSlider();
}

void GameManager::SetMana(int value) {
    myMana = std::max(0, std::min(myMana, value));
}

void GameManager::SetExperience(int value) {
    myExperience = std::max(0, std::min(myExperience, value));
}

std::string GameManager::TwoDigits(int value) {
    return value < 10 ? fmt::format("0{}", value) : fmt::format("{}", value);
}

// Takes the new seconds reading of the running minute, not a total. The text fields keep their
// last value between calls, so only the parts that change are formatted again. While timeReset is
// set, each call puts the whole clock back to zero.
void GameManager::SetTimeSpent(float value) {
    secGui = value;
    if (timeReset) {
        secGui = 0;
        minGui = 0;
        hourGui = 0;
        seconds = minutes = hours = "00";
        value = 0;
    }
    // At most one minute is carried per call, which suits the small steps of FixedUpdate. With
    // secGui at 59.99 and a step of 0.02, s becomes 60: minGui goes from 4 to 5, minutes to "05",
    // and the seconds restart from exactly 0.
    int s = static_cast<int>(value);
    if (s >= 60) {
        minGui += 1;
        // The hour is carried before the minutes text is made, so 59 minutes turn into "01" hours
        // and "00" minutes in the same call and "60" is not shown.
        if (minGui == 60) {
            hourGui += 1;
            hours = TwoDigits(hourGui);
            minGui = 0;
        }
        minutes = TwoDigits(minGui);
        secGui = 0;
        s = 0;
    }
    seconds = TwoDigits(s);
    if (Constants::IS_SINGLE_PLAYER.Of(engine()) && lblTime) lblTime->text = hours + ":" + minutes + ":" + seconds;
}

// A second clock, kept as numbers in min and sec without any text. It carries minutes as
// SetTimeSpent does but has no hours, so min goes on past 59.
void GameManager::SetTimer(float value) {
    sec = value;
    if (timeReset) {
        sec = 0;
        min = 0;
        value = 0;
    }
    if (static_cast<int>(value) >= 60) {
        sec = 0;
        min += 1;
    }
}

bool GameManager::LoggedIn() {
    return Prefs::GetInt(Names::kLoggedInKey, 0) == 1;
}

int GameManager::TimesDied() {
    return Prefs::GetInt(Names::kTimesDiedKey, 0);
}

void GameManager::SetTimesDied(int value) {
    Prefs::SetInt(Names::kTimesDiedKey, value);
}

// --- health -------------------------------------------------------------------------------------

void GameManager::SetMaxHealth() {
    myHealth = maxHealth;
    SetHealthSlider();
}

void GameManager::SetHealthSlider() {
    // The bar is only a display, so input on it is switched off. The range is set before the value
    // so that the value is applied against the current maxHealth.
    if (playerProgressBar) {
        playerProgressBar->interactable = false;
        playerProgressBar->SetMinValue(0);
        playerProgressBar->SetMaxValue(static_cast<float>(maxHealth));
        playerProgressBar->SetValue(static_cast<float>(myHealth));
    }
    if (lblHealth) lblHealth->text = fmt::format("{}/{}", myHealth, maxHealth);
}

// --- spawn points -------------------------------------------------------------------------------

int GameManager::Draw(int minInclusive, int maxExclusive) {
    // A randomRange that has been set replaces the shared random source for the draws in this
    // class. The upper bound is exclusive, so a list of 4 is drawn with (0, 4) and gives 0 to 3;
    // callers check for an empty list first.
    return randomRange ? randomRange(minInclusive, maxExclusive) : Random::Range(minInclusive, maxExclusive);
}

float GameManager::DrawValue() {
    return randomValue ? randomValue() : Random::Value();
}

void GameManager::MakeSpawnLists() {
    // The scene's colliders join the physics world in their enable step, which runs after every
    // creation step; the spawn rays are cast during creation, so the enabled colliders on active
    // objects are brought into play first (adding one twice is harmless).
    auto& physics = Physics::Of(engine());
    for (Collider* collider : engine().scene().FindObjectsOfType<Collider>())
        if (collider->enabled()) physics.Add(*collider);
    MakeSpawnList(Names::kRedSpawns, "RED ", redSpawns);
    MakeSpawnList(Names::kBlueSpawns, "BLUE", blueSpawns);
}

void GameManager::MakeSpawnList(std::string_view team, std::string_view logPrefix, std::vector<Ref<Transform>>& list) {
    // Emptied before the search for the parent, so a scene without this team's points leaves an
    // empty list and no references from an earlier run.
    list.clear();
    GameObject* root = engine().scene().Find(Names::kSpawnPos);
    Transform* parent = root ? root->transform().Find(team) : nullptr;
    if (!parent) {
        Log::Error(fmt::format("No spawn points \"{}/{}\" in this scene", Names::kSpawnPos, team), "match");
        return;
    }
    auto& physics = Physics::Of(engine());
    for (Transform* child : parent->children()) {
        // An inactive point is left out without a log line, which lets a scene switch single
        // points off.
        if (!child->gameObject().activeInHierarchy()) continue;
        RaycastHit hit;
        const Vector3 at = child->position();
        // The ray starts at the point itself and looks straight down. A point with nothing below
        // it within kSpawnRayLength is dropped, since a character placed there would have no
        // ground to stand on.
        if (!physics.Raycast(at, Vec3::Down, hit, Names::kSpawnRayLength, kAllLayers)) {
            Log::Info(fmt::format("{}{}{}", Names::kNothingBelowSpawn, logPrefix, child->gameObject().name()));
            continue;
        }
        // Points end up exactly kSpawnHeight above what the ray hit, whatever height the scene
        // gave them; x and z stay. The exact comparison only spares a write when the height
        // already fits.
        if (at.y - hit.point.y != Names::kSpawnHeight)
            child->SetPosition({at.x, hit.point.y + Names::kSpawnHeight, at.z});
        list.push_back(child);
    }
}

namespace {
// The live entries of a spawn list.
std::vector<Transform*> Live(const std::vector<Ref<Transform>>& list) {
    // Stored order is kept but dead references are dropped, so an index drawn for the result
    // belongs to this filtered list and not to redSpawns or blueSpawns.
    std::vector<Transform*> out;
    for (const auto& ref : list)
        if (ref) out.push_back(ref.Get());
    return out;
}
}  // namespace

bool GameManager::SpawnPointTaken(const Vector3& point, const GameObject* except) const {
    for (GameObject* other : engine().scene().FindGameObjectsWithTags({Names::kPlayerTag, Names::kCreatureTag})) {
        // Characters are compared by their root object, because the tagged object may sit below
        // the root of the one to be ignored. Inactive characters do not occupy a point.
        if (!other->activeInHierarchy() || (except && &other->transform().root().gameObject() == except)) continue;
        const Vector3 at = other->transform().position();
        const CharacterController* body = other->GetComponent<CharacterController>();
        // The reach is the sum of two radii, the standing body's and that of the one about to
        // spawn. A character without a controller counts with the default body radius.
        const float reach = (body ? body->radius : Names::kSpawnBodyRadius) + Names::kSpawnBodyRadius;
        // Height is taken out of the distance and tested separately below, so someone on another
        // floor right above or below the point does not block it once the gap is large enough.
        const float across = Vec3::Distance(Vector3{at.x, 0, at.z}, Vector3{point.x, 0, point.z});
        if (across < reach && std::abs(at.y - point.y) < Names::kSpawnHeight + Names::kSpawnBodyHeight) return true;
    }
    return false;
}

Transform* GameManager::FreeSpawn(const std::vector<Transform*>& list, std::size_t start) const {
    // Walks the list once from start and wraps round: with 4 points and start 2 the order is 2, 3,
    // 0, 1. For an empty list the loop does not run, so there is no division by zero and the
    // result is null.
    for (std::size_t k = 0; k < list.size(); ++k) {
        Transform* point = list[(start + k) % list.size()];
        if (!SpawnPointTaken(point->position())) return point;
    }
    return nullptr;
}

// The drawn point unless a character stands on it; then the next free one in list order (and for
// a spawn on either side, the other side's), so two characters never start on one point while a
// point is free. The draws are those of a plain random choice.
Vector3 GameManager::GetSpawnPosition(int team) {
    auto red = Live(redSpawns);
    auto blue = Live(blueSpawns);
    // Must be given a list with at least one entry, as the index is used on it afterwards.
    auto draw = [this](const std::vector<Transform*>& list) {
        return static_cast<std::size_t>(Draw(0, static_cast<int>(list.size())));
    };
    // Falls back to the drawn point when all are occupied, so a spawn is still given and the
    // result is not null for a list with entries.
    auto pick = [&](const std::vector<Transform*>& list, std::size_t drawn) {
        Transform* free = FreeSpawn(list, drawn);
        return free ? free : list[drawn];
    };
    if (team == 1 && !red.empty()) return pick(red, draw(red))->position();
    if (team == 2 && !blue.empty()) return pick(blue, draw(blue))->position();
    // Any team number other than 1 and 2 may start on either side, provided both sides have
    // points. With points on one side only, the fallbacks further down take that side.
    if (team != 1 && team != 2 && !red.empty() && !blue.empty()) {
        // Both indexes and the side are drawn before any point is tested, in the order blue, red,
        // side. The number and order of draws therefore do not depend on who stands where, and a
        // replaced or seeded source gives a repeatable sequence.
        const std::size_t b = draw(blue);
        const std::size_t r = draw(red);
        const bool useRed = DrawValue() > 0.5f;
        const std::vector<Transform*>& first = useRed ? red : blue;
        const std::vector<Transform*>& second = useRed ? blue : red;
        if (Transform* free = FreeSpawn(first, useRed ? r : b)) return free->position();
        if (Transform* free = FreeSpawn(second, useRed ? b : r)) return free->position();
        // With every point on both sides taken, the result is the point the draws chose in the
        // first place, not the last one tried.
        return (useRed ? red[r] : blue[b])->position();
    }
    // A team without points of its own takes the other list; a scene with none at all, the manager.
    if (!red.empty()) return pick(red, draw(red))->position();
    if (!blue.empty()) return pick(blue, draw(blue))->position();
    Log::Error("No spawn points in this scene", "match");
    return transform().position();
}

// The farthest point no other character stands on; the farthest of all when every one is taken.
Vector3 GameManager::GetSpawnPositionAsFarAsCan(Transform* playerTransform, int teamId) {
    std::vector<Transform*> candidates;
    auto red = Live(redSpawns);
    auto blue = Live(blueSpawns);
    // Team 1 keeps only red points and team 2 only blue ones; any other number gets both. If that
    // leaves nothing, GetSpawnPosition takes over with its own fallbacks to the other side or the
    // manager.
    if (teamId != 2) candidates.insert(candidates.end(), red.begin(), red.end());
    if (teamId != 1) candidates.insert(candidates.end(), blue.begin(), blue.end());
    if (candidates.empty()) return GetSpawnPosition(teamId);
    // Without a player there is nothing to measure from, so the first candidate is given without
    // testing whether it is taken.
    if (!playerTransform) return candidates.front()->position();
    const Vector3 from = playerTransform->position();
    // The player's own body is ignored in the test; otherwise the point it stands on would count
    // as taken by itself.
    const GameObject* self = &playerTransform->root().gameObject();
    // With points at distances 10, 30 and 20, of which the one at 30 is taken, the search for free
    // points gives the one at 20 and the search over all gives the one at 30. On equal distances
    // the earlier candidate stays.
    auto farthest = [&](bool freeOnly) -> std::optional<Vector3> {
        std::optional<Vector3> best;
        float bestDistance = 0;
        for (Transform* t : candidates) {
            if (freeOnly && SpawnPointTaken(t->position(), self)) continue;
            const float d = Vec3::Distance(t->position(), from);
            if (!best || d > bestDistance) {
                bestDistance = d;
                best = t->position();
            }
        }
        return best;
    };
    if (auto free = farthest(true)) return *free;
    // This search skips nothing and candidates has at least one entry here, so the optional holds
    // a value.
    return *farthest(false);
}

Transform* GameManager::GetSniperPosition() {
    // Awake looks for the posts only outside single player, so this can find no parent at all. The
    // caller must be ready for null.
    if (!sniperPositions || sniperPositions->childCount() == 0) {
        Log::Error("No sniper positions in this scene", "match");
        return nullptr;
    }
    return sniperPositions->GetChild(Draw(0, sniperPositions->childCount()));
}

void GameManager::RefreshPlayersSinglePlayer() {
    // The list is rebuilt with the keys "0", "1", "2" in the order the tag search gives. A key is
    // therefore a position in the latest search and not a lasting identity for a player.
    allPlayers.clear();
    int index = 0;
    for (GameObject* player : engine().scene().FindGameObjectsWithTag(Names::kPlayerTag))
        allPlayers[std::to_string(index++)] = player;
}

std::string GameManager::ChatColor(int value) {
    // Hexadecimal digits, filled up at the front with '1' to three: 10 gives "A" and then "#11A",
    // while 4094 gives "#FFE" without filling.
    std::string digits = fmt::format("{:X}", value);
    while (digits.size() < 3) digits.insert(digits.begin(), '1');
    return "#" + digits;
}

// --- time played and the clock ------------------------------------------------------------------

Routine GameManager::CountTimePlayed() {
    for (;;) {
        co_await EndOfFrame{};
        // The sum is kept in double because a float gets too coarse for single frames: around
        // 360000 seconds neighbouring floats lie about 0.03 apart, and adding a frame of 0.01
        // would change nothing.
        timePlayedTotal_ += static_cast<double>(Time::deltaTime());
        timePlayed = static_cast<float>(timePlayedTotal_);
        // A store write every frame would cost more than the rest of the frame: the stored value
        // runs at most a second behind (the menu shows whole minutes).
        if (timePlayedTotal_ - storedTimePlayed_ >= 1.0) StoreTimePlayed();
    }
}

void GameManager::StoreTimePlayed() {
    // Before the start has read the stored total there is nothing of this match's to keep, and
    // writing would put 0 over it.
    if (!timePlayedRead_) return;
    storedTimePlayed_ = timePlayedTotal_;
    Prefs::SetFloat(Names::kTimePlayedKey, static_cast<float>(timePlayedTotal_));
}

void GameManager::FixedUpdate() {
    if (!timerRunning) return;
    const float step = Time::fixedDeltaTime();
    // The setters store what they are given, so the current field plus the step is passed, not the
    // step alone. The hour clock runs in both modes, the minute timer in single player only.
    SetTimeSpent(secGui + step);
    if (Constants::IS_SINGLE_PLAYER.Of(engine())) SetTimer(sec + step);
}

// --- creation and start -------------------------------------------------------------------------

void GameManager::Step(std::string_view name, void (GameManager::*step)()) {
    // The name is noted before the step runs, so a step that stops partway is still the last entry
    // in the log.
    lifecycleLog.emplace_back(name);
    (this->*step)();
}

void GameManager::Awake() {
    // The order matters. Initialize must come before the steps that use HudObject or the fields it
    // binds, such as the loading picture and HideHudUntilJoined.
    const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
    Step("CollectCoinLabels", &GameManager::CollectCoinLabels);
    Step("LoadCharacterContainer", &GameManager::LoadCharacterContainer);
    Step("Initialize", &GameManager::Initialize);
    Step("SetKillInfos", &GameManager::SetKillInfos);
    Step("SetupDamageDisplay", &GameManager::SetupDamageDisplay);
    Step("GetAllQuickBarSlots", &GameManager::GetAllQuickBarSlots);
    Step("SetLoadingPnlImageFromDataContainer", &GameManager::SetLoadingPnlImageFromDataContainer);
    Step("MakeSpawnLists", &GameManager::MakeSpawnLists);
    Step("PoolScoreRows", &GameManager::PoolScoreRows);
    if (!single) Step("FindSniperPositions", &GameManager::FindSniperPositions);
    Step("LoadSkinMaterials", &GameManager::LoadSkinMaterials);
    Step("LoadHitAndVisionSkins", &GameManager::LoadHitAndVisionSkins);
    Step("ReadPlayerName", &GameManager::ReadPlayerName);
    Step("FindQuestChick", &GameManager::FindQuestChick);
    if (!single) Step("HideHudUntilJoined", &GameManager::HideHudUntilJoined);
    Step("MakeBulletHoles", &GameManager::MakeBulletHoles);
    if (single) Step("SetupSurvivalGame", &GameManager::SetupSurvivalGame);
    Step("FindSpinAround", &GameManager::FindSpinAround);
    Step("PickChatColor", &GameManager::PickChatColor);
    Step("SetSecretsOnTheMap", &GameManager::SetSecretsOnTheMap);
    if (Constants::HUNTER.Of(engine())) Step("LoadAllTrophySprites", &GameManager::LoadAllTrophySprites);
}

void GameManager::Start() {
    // The stored total has to be read before the counting routine starts, because StoreTimePlayed
    // refuses to write until then.
    Step("ReadTimePlayed", &GameManager::ReadTimePlayed);
    Step("StartCountTimePlayed", &GameManager::StartCountTimePlayed);
    Step("NoteAchievementStart", &GameManager::NoteAchievementStart);
    Step("SetupModeHud", &GameManager::SetupModeHud);
    Step("FindActiveGuns", &GameManager::FindActiveGuns);
    Step("DeserializeInventoryData", &GameManager::DeserializeInventoryData);
    Step("TurnOffUnsusedPanels", &GameManager::TurnOffUnsusedPanels);
    if (Constants::HUNTER.Of(engine())) Step("CreateTrophyTimerLabels", &GameManager::CreateTrophyTimerLabels);
}

// Steps of the creation and the start: the coin labels, the loading picture, the scene's spinning
// decoration and the weapon list (the others live with their subjects).
void GameManager::CollectCoinLabels() {
    allCoinsFromGame.clear();
    for (CoinsControl* label : engine().scene().FindObjectsOfType<CoinsControl>())
        if (UiText* text = label->gameObject().GetComponent<UiText>()) allCoinsFromGame.emplace_back(text);
}
void GameManager::LoadCharacterContainer() {}
void GameManager::SetLoadingPnlImageFromDataContainer() {
    // The picture is expected on the first child of the loading panel. If the panel, the child,
    // its image or the content is missing, the texture stays as it was.
    GameObject* loading = HudObject("pnlLoading");
    Transform* first = loading && loading->transform().childCount() > 0 ? loading->transform().GetChild(0) : nullptr;
    auto* picture = first ? first->gameObject().GetComponent<UiRawImage>() : nullptr;
    std::shared_ptr<DataContainer> content = Helpers::DataCont();
    if (picture && content) picture->texture = content->GetMeBackgroundForMap();
}
void GameManager::FindSpinAround() {
    sAround = nullptr;
    // The component is looked up by its class name, and the first object that has one wins.
    // Destroyed objects can still be in the scene's list and are passed over.
    for (const auto& object : engine().scene().objects()) {
        if (object->destroyed()) continue;
        if (Component* spin = object->GetComponent(Names::kSpinAroundClass)) {
            sAround = spin;
            return;
        }
    }
}
void GameManager::FindActiveGuns() {
    aGuns = nullptr;
    GetActiveGuns();
}

// --- the HUD binding ----------------------------------------------------------------------------

GameObject* GameManager::HudObject(std::string_view field) const {
    // Gives null both for a name the table does not have and for an entry whose object was not
    // found, so callers test the result before using it.
    auto it = hudObjects.find(field);
    return it == hudObjects.end() ? nullptr : it->second.Get();
}

void GameManager::Initialize() {
    hudObjects.clear();
    Scene& scene = engine().scene();
    GameObject* canvas = scene.Find(Names::kHudCanvas);
    // Without a canvas nothing is bound and hudObjects stays empty, so each later HudObject call
    // gives null and the steps that check for it do nothing.
    if (!canvas) {
        Log::Error(fmt::format("No HUD canvas \"{}\" in this scene", Names::kHudCanvas), "match");
        return;
    }
    HudParent = &canvas->transform();
    GameObject* first = scene.Find(kQuickBarSlots[0]);
    pnlFirst = first ? &first->transform() : nullptr;
    // A row finds its parent among the rows already bound, so a parent must stand before its
    // children in the table. When one is missing, its whole branch is skipped with a single report
    // instead of one for each descendant.
    for (const HudEntry& e : HudBindingTable()) {
        GameObject* base = e.parent.empty() ? canvas : HudObject(e.parent);
        if (!base) continue;  // its parent was reported missing
        // An empty path means the base object itself, and firstChild then goes one level further
        // down. A base without children counts as not found.
        Transform* found = e.path.empty() ? &base->transform() : base->transform().Find(e.path);
        if (found && e.firstChild) found = found->childCount() > 0 ? found->GetChild(0) : nullptr;
        if (!found) {
            if (e.field == "lblHealth")
                Log::Error(Names::kNoLblHealth);
            else
                Log::Error(fmt::format("No HUD object \"{}\" for {}", e.path, e.field), "match");
            continue;
        }
        hudObjects[std::string(e.field)] = &found->gameObject();
    }
    // The component type follows from the reference passed in. A missing object or component sets
    // the reference to null, so no earlier binding survives.
    auto component = [this]<class T>(std::string_view field, Ref<T>& into) {
        GameObject* object = HudObject(field);
        into = object ? object->GetComponent<T>() : nullptr;
    };
    hud = HudObject("hud");
    pnlOptions = HudObject("pnlOptions");
    SetFacebookVisibility();
    if (GameObject* rotator = HudObject("hitDirectionRotator")) rotator->SetActive(false);
    component("lblHealth", lblHealth);
    component("lblTime", lblTime);
    component("playerProgressBar", playerProgressBar);
    component("pnlJoystick", joystick);
    component("camOptions", camOptions);
    // Needs HudParent and camOptions, so it must come after both have been bound above.
    BindLookArea();
    BindHudComponents();
    btnScore = HudObject("btnScore");
    ChatInMenuOptions = HudObject("ChatInMenuOptions");
    lblMonstersKilled = HudObject("lblMonstersKilled");
    sprtMonsters = HudObject("sprtMonsters");
    sprtTime = HudObject("sprtTime");
    // The vision set-up and its buttons (vision part of the match), the achievement pop-up
    // listener, the gun-experience panel's close button and the HUD buttons' actions.
    BindVisionButtons();
    ListenToAchievements();
    if (GameObject* close = HudObject("btnCloseXPRewardPanel"))
        if (auto* button = close->GetComponent<UiButton>())
            button->onClick.AddListener(*this, [this] { Call("CloseXPRewardPanel"); });
    BindHudButtons();
    Invoke(Names::kGetAvailableCollectableSuplements, Names::kSupplementsDelay);
}

// The HUD's components that refer to other HUD objects get them here, by the binding's names, so
// the canvas works both as a template and inline: the weapon list's ammunition label, the chat's
// send control and option switch with their buttons, and the toast's tween queue.
void GameManager::BindHudComponents() {
    GameObject* list = HudObject("spnlWeapons");
    // References already set on these components are kept and only empty ones are filled from the
    // binding, so a canvas that brings its own links is not overruled. The search includes
    // inactive children.
    if (ActiveGuns* guns = list ? list->GetComponentInChildren<ActiveGuns>(true) : nullptr)
        if (!guns->labelGunName) guns->labelGunName = HudWidget<UiText>("lblItemName");
    GameObject* send = HudObject("btnSend");
    if (auto* sender = send ? send->GetComponent<grell::SendMessageToEveryone>() : nullptr) {
        if (!sender->textBox) sender->textBox = HudWidget<UiInputField>("tbChat");
        if (auto* button = send->GetComponent<UiButton>()) {
            // The handler holds a checked reference and not the plain pointer, so a click after
            // the component has gone does nothing instead of reaching into freed memory.
            Ref<grell::SendMessageToEveryone> target = sender;
            button->onClick.AddListener(*sender, [target] {
                if (grell::SendMessageToEveryone* s = target.Get()) s->ClickCall();
            });
        }
    }
    GameObject* option = HudObject("ChatInMenuOptions");
    if (auto* chat = option ? option->GetComponent<MenuOptions>() : nullptr) {
        if (!chat->con) chat->con = HudObject("pnlChat");
        if (!chat->btnChatShowHide) chat->btnChatShowHide = HudObject("btnChatShowHide");
        if (!chat->btnSend) chat->btnSend = send;
        if (!chat->tbChat) chat->tbChat = HudObject("tbChat");
        if (auto* button = HudWidget<UiButton>("btnChatShowHide")) {
            Ref<MenuOptions> target = chat;
            button->onClick.AddListener(*chat, [target] {
                if (MenuOptions* m = target.Get()) m->Show();
            });
        }
    }
    GameObject* toast = engine().scene().Find(Names::kQuestPicoka);
    // The queue is filled only when it is empty. Tweens set up in the scene keep their order, and
    // a second run does not add the same ones twice.
    if (auto* queue = toast ? toast->GetComponent<OrvTweenQueue>() : nullptr; queue && queue->tweens.empty())
        for (OrvTween* tween : toast->GetComponents<OrvTween>()) queue->tweens.emplace_back(tween);
}

void GameManager::BindLookArea() {
    CameraOptions* options = camOptions.Get();
    Transform* area = HudParent ? HudParent->Find(kLookAreaPath) : nullptr;
    CameraControl* look = area ? area->gameObject().GetComponent<CameraControl>() : nullptr;
    if (!options || !look) return;
    // The same control must not be listed twice, and it may already be there from the scene.
    const bool listed = std::any_of(options->controles.begin(), options->controles.end(),
                                    [look](const Ref<CameraControl>& c) { return c.Get() == look; });
    if (!listed) options->controles.emplace_back(look);
    // The slider's component may have handed out the stored sensitivity before the list had it.
    if (options->inGame && options->sensitivity > 0) look->sensitivityTouch = options->sensitivity;
}

void GameManager::TurnOffUnsusedPanels() {
    // The bindings stay in hudObjects while the panels are inactive, so they can be shown later
    // without searching the scene again.
    for (std::string_view field :
         {"pnlGameOver", "pnlOptions", "pnlTeam", "pnlDeathMatch", "pnlShop", "pnlWarning", "pnlLoading"})
        if (GameObject* panel = HudObject(field)) panel->SetActive(false);
    // The label's parent is switched off and not the label itself, so showing this notification
    // again means activating the parent.
    if (GameObject* label = HudObject("lblGNotificationText"))
        if (Transform* parent = label->transform().parent()) parent->gameObject().SetActive(false);
    for (std::string_view field : {"pnlHitFlash", "sniper", "spnlWeapons", "radarMain"})
        if (GameObject* panel = HudObject(field)) panel->SetActive(false);
}

void GameManager::SetFacebookVisibility() {
    if (GameObject* facebook = HudObject("btnFacebook")) facebook->SetActive(false);
}

void GameManager::FindSniperPositions() {
    GameObject* found = engine().scene().Find(Names::kSniperPos);
    sniperPositions = found ? &found->transform() : nullptr;
}

void GameManager::ReadPlayerName() {
    playerName = Prefs::GetString(Names::kPlayerNameKey);
}

void GameManager::FindQuestChick() {
    GameObject* found = engine().scene().Find(Names::kQuestPicoka);
    questChick = found ? found->GetComponent<UiRawImage>() : nullptr;
}

void GameManager::HideHudUntilJoined() {
    if (pnlOptions) pnlOptions->SetActive(false);
    if (hud) hud->SetActive(false);
    // Shooting is blocked along with the hidden HUD. The flag belongs to the engine and not to
    // this object, so it holds for other code that reads it too.
    Constants::CAN_SHOOT.Of(engine()) = false;
}

void GameManager::MakeBulletHoles() {
    // The holes are created once, inactive and under a common parent, so that a shot can reuse
    // one. The pool is empty without the template and shorter than kBulletHoles if an instance
    // fails, so its own size is the one to count with.
    bulletHolePool.clear();
    auto bulletHole = engine().resources().Load<Template>(Names::kBulletHoleTemplate);
    if (!bulletHole) return;  // the shooting part brings the template
    GameObject* parent = engine().scene().CreateObject("BulletHoles");
    for (int i = 0; i < Names::kBulletHoles; ++i) {
        GameObject* hole =
            engine().scene().Instantiate(*bulletHole, Vector3{0, 0, 0}, Quat::Identity(), &parent->transform());
        if (!hole) continue;
        hole->SetActive(false);
        bulletHolePool.push_back(hole);
    }
}

void GameManager::PickChatColor() {
    // The upper bound is exclusive, so values run from 1 to 4094 and "#FFF" is not drawn.
    colorChatName = ChatColor(Draw(1, 4095));
}

void GameManager::ReadTimePlayed() {
    if (Prefs::HasKey(Names::kTimePlayedKey)) {
        timePlayed = Prefs::GetFloat(Names::kTimePlayedKey);
    } else {
        timePlayed = 0;
        Prefs::SetFloat(Names::kTimePlayedKey, 0.0f);
    }
    // Total and stored value start out equal, so the first write comes after a full second of
    // play. The flag is set last, once there is a real total for StoreTimePlayed to keep.
    timePlayedTotal_ = timePlayed;
    storedTimePlayed_ = timePlayedTotal_;
    timePlayedRead_ = true;
}

void GameManager::StartCountTimePlayed() {
    StartRoutine(Names::kCountTimePlayed);
}

void GameManager::NoteAchievementStart() {
    timerForAchievementStart = Time::time();
}

void GameManager::SetupModeHud() {
    const bool single = Constants::IS_SINGLE_PLAYER.Of(engine());
    // From here on FixedUpdate advances the clocks; before this step they stand still unless the
    // flag was already set.
    timerRunning = true;
    if (btnScore) btnScore->SetActive(!single);
    if (ChatInMenuOptions) ChatInMenuOptions->SetActive(!single);
    // The kill counter and the time display belong to single player and are hidden otherwise. The
    // clock still runs then, but SetTimeSpent does not write its label.
    if (!single) {
        for (const Ref<GameObject>* shown : {&lblMonstersKilled, &sprtMonsters, &sprtTime})
            if (*shown) (*shown)->SetActive(false);
        if (lblTime) lblTime->gameObject().SetActive(false);
    }
}

}  // namespace grell
