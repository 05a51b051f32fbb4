/*
 * Gives the rest of the game one place for shared state and small services: the content asset,
 * local player references, random numbers, grenade counts, the daily prize, date parsing, object
 * pools and stored text. The asset and player references live in a per-engine state that State()
 * fetches on each call, while counts and dates go through Prefs. Pools are lists owned by the
 * caller, in which an inactive object is free and an active one is in use.
 */
#include "data/helpers.h"

#include <cmath>
#include <limits>

#include "data/constants.h"
#include "data/content_assets.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/engine_local.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"
#include "platform/services/camera.h"
#include "platform/storage/settings_store.h"

namespace grell {

namespace {

// What Helpers keeps for one engine: the content asset and the local player.
struct HelpersState {
    std::shared_ptr<DataContainer> dataCont;
    Ref<GameObject> shooter;
    Ref<GameObject> mainCameraGO;
    Ref<Camera> mainCamera;
    std::string networkViewId;
};

// Looks up the current engine's state each time, so don't keep the reference across a change of
// engine.
HelpersState& State() {
    return EngineLocal<HelpersState>::Current();
}

}  // namespace

// Loads on first use and then returns the same shared asset. A load that gives null is not
// remembered, so the next call tries again.
std::shared_ptr<DataContainer> Helpers::DataCont() {
    auto& dataCont = State().dataCont;
    if (!dataCont) {
        if (Engine* engine = Engine::CurrentOrNull()) dataCont = LoadDataContainerAsset(engine->resources());
    }
    return dataCont;
}

void Helpers::SetDataCont(std::shared_ptr<DataContainer> value) {
    // Setting null makes the next DataCont call load the asset afresh.
    State().dataCont = std::move(value);
}

Status Helpers::CheckDataCont() {
    // This call may itself load the asset, so the check can be the first use of the content.
    if (DataCont()) return {};
    Engine* engine = Engine::CurrentOrNull();
    const std::string folder = engine ? engine->resources().root().string() : std::string("(no engine)");
    return Error{std::string(kMissingDataContainer) + " Looked in: " + folder};
}

// --- the local player ----------------------------------------------------------------------------

void Helpers::SetShooter(GameObject* avatar) {
    State().shooter = avatar;
}
GameObject* Helpers::GetShooter() {
    return State().shooter.Get();
}
void Helpers::SetMainCameraGO(GameObject* kamera) {
    State().mainCameraGO = kamera;
}
GameObject* Helpers::GetMainCameraGO() {
    return State().mainCameraGO.Get();
}
void Helpers::SetMainCamera(Camera* main) {
    State().mainCamera = main;
}
Camera* Helpers::GetMainCamera() {
    return State().mainCamera.Get();
}
const std::string& Helpers::NetViewID() {
    return State().networkViewId;
}
void Helpers::SetNetViewID(std::string id) {
    State().networkViewId = std::move(id);
}

// --- random numbers ------------------------------------------------------------------------------

int Helpers::RandomNumber(int min, int max) {
    return Random::Range(min, max);
}

namespace {

// Truncation toward zero that stays defined for every float: out-of-range bounds stop at the int
// limits, and a bound that is not a number counts as 0.
int TruncateToInt(float value) {
    // Has to come first: NaN fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) return 0;
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    // The int maximum rounds up to 2147483648 as a float, which an int can't hold, so the test
    // must include equality. The next float down, 2147483520, converts normally.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

}  // namespace

// Yields whole numbers only. Bounds 1.9 and 5.7 become 1 and 5, and as the upper bound is
// exclusive the result is 1 to 4.
float Helpers::RandomNumber(float min, float max) {
    return static_cast<float>(RandomNumber(TruncateToInt(min), TruncateToInt(max)));
}

// --- grenade counts ------------------------------------------------------------------------------

namespace {

constexpr std::string_view kFlashbangKey = "Flashbang";
constexpr std::string_view kSmokeGrenadeKey = "SmokeGrenade";
constexpr std::string_view kFragGrenadeKey = "FragGrenade";
constexpr int kStartingGrenades = 3;
// What a set of 0 stores, so that it does not read back as the starting stock.
constexpr int kStoredNone = -1;

// In the store, 0 is taken to mean never set, so a real count of 0 has to be written as -1.
void SetGrenades(std::string_view key, int count) {
    Prefs::SetInt(key, count == 0 ? kStoredNone : count);
}

// Undoes the mapping of SetGrenades: -1 reads as 0, a missing key or 0 as the starting 3, and 5 as
// 5.
int GetGrenades(std::string_view key) {
    const int stored = Prefs::GetInt(key, 0);
    if (stored == kStoredNone) return 0;
    if (stored == 0) return kStartingGrenades;
    return stored;
}

}  // namespace

void Helpers::SetFlashbang(int i) {
    SetGrenades(kFlashbangKey, i);
}
void Helpers::SetSmokeGrenade(int i) {
    SetGrenades(kSmokeGrenadeKey, i);
}
void Helpers::SetFragGrenade(int i) {
    SetGrenades(kFragGrenadeKey, i);
}
int Helpers::GetFlashbang() {
    return GetGrenades(kFlashbangKey);
}
int Helpers::GetSmokeGrenade() {
    return GetGrenades(kSmokeGrenadeKey);
}
int Helpers::GetFragGrenade() {
    return GetGrenades(kFragGrenadeKey);
}

// The frag grenade is matched with an underscore here, unlike its storage key. A name that matches
// none of the three is ignored.
void Helpers::SetBomb(std::string_view name, int i) {
    if (name == "Flashbang") {
        Prefs::SetInt(kFlashbangKey, i);
    } else if (name == "SmokeGrenade") {
        Prefs::SetInt(kSmokeGrenadeKey, i);
    } else if (name == "Frag_Grenade") {
        Prefs::SetInt(kFragGrenadeKey, i);
    }
}

// --- daily visit ---------------------------------------------------------------------------------

namespace {

constexpr std::string_view kLastPlayedKey = "lastPlayedDateTime";

}  // namespace

void Helpers::SetDateTime() {
    Prefs::SetString(kLastPlayedKey, DateTime::Now().ToString());
}

int Helpers::CheckDateTime() {
    // Must be read before SetDateTime below overwrites it.
    const std::string stored = Prefs::GetString(kLastPlayedKey);
    int prize = 0;
    // On a first visit nothing is stored, so there is no prize, but the visit is still recorded.
    if (!stored.empty()) {
        if (std::optional<DateTime> last = ParseGeneralDateTime(stored)) {
            if (last->Day() != DateTime::Now().Day()) prize = Constants::DAILY_PLAYER_PRIZE;
        } else {
            Log::Error("The stored \"" + std::string(kLastPlayedKey) + "\" is unreadable (\"" + stored +
                       "\" is not a date); no daily prize, and today's visit replaces it.");
        }
    }
    // Runs on every path, so a second call on the same day finds today's date and returns 0.
    SetDateTime();
    return prize;
}

// --- server date-time texts ----------------------------------------------------------------------

DateTime Helpers::GetTimeFromString(std::string_view response) {
    // The server's empty date gets its own log line before any parsing. Both failures return the
    // present time, which a caller can't tell from a parsed one; TryGetTimeFromString returns
    // nullopt instead.
    if (response == kServerEmptyDate) {
        Log::Error("pogresno vreme");
        return DateTime::Now();
    }
    if (std::optional<DateTime> time = ParseServerDateTime(response)) return *time;
    Log::Error("ne radi   .");
    return DateTime::Now();
}

std::optional<DateTime> Helpers::TryGetTimeFromString(std::string_view response) {
    if (response == kServerEmptyDate) return std::nullopt;
    return ParseServerDateTime(response);
}

// Tries the given pattern first and the server format second, so text in either form can be read;
// nullopt means neither matched.
std::optional<DateTime> Helpers::ReadStoredTime(std::string_view text, std::string_view pattern) {
    if (std::optional<DateTime> time = ParseExact(text, pattern)) return time;
    return TryGetTimeFromString(text);
}

// --- list pools ----------------------------------------------------------------------------------

namespace {

// An inactive copy, its scale mended when an axis is 0 or less.
template <class Prefab>
GameObject* MakePooledCopy(const Prefab& prefab, Transform* objectParent) {
    // In the parent's scene when there is a parent (its engine may not be the one in use).
    Scene& scene = objectParent ? objectParent->gameObject().scene() : Engine::Current().scene();
    GameObject* copy = scene.Instantiate(prefab, objectParent);
    if (!copy) return nullptr;
    const Vector3 scale = copy->transform().localScale();
    // One bad axis resets all three: (2, 0, 2) becomes (1, 1, 1).
    if (scale.x <= 0 || scale.y <= 0 || scale.z <= 0) copy->transform().SetLocalScale(Vector3{1, 1, 1});
    // Inactive marks the copy as free for TakeFromPool.
    copy->SetActive(false);
    return copy;
}

template <class Prefab>
void FillPool(const Prefab& prefab, Transform* objectParent, Helpers::PoolList& toList, int count) {
    // Empties the old pool before filling it, including objects still in use, so callers must not
    // hold on to them. Entries whose object is gone are skipped.
    for (auto it = toList.rbegin(); it != toList.rend(); ++it) {
        if (GameObject* old = it->Get()) Destroy(old);  // in its own scene
    }
    toList = Helpers::PoolList{};
    // A count of 0 or less leaves the pool empty, and a failed copy makes it shorter than count.
    for (int i = 0; i < count; ++i) {
        if (GameObject* copy = MakePooledCopy(prefab, objectParent)) toList.emplace_back(copy);
    }
}

// Returns the first free entry, or grows the list by one when there is none. The caller gives an
// object back by deactivating it. Prefab and parent matter only when growing: a reused entry is
// neither moved nor reset.
template <class Prefab>
GameObject* TakeFromPool(const Prefab& prefab, Transform* objectParent, Helpers::PoolList& fromList) {
    GameObject* found = nullptr;
    for (const Ref<GameObject>& entry : fromList) {
        GameObject* candidate = entry.Get();
        if (candidate && !candidate->activeSelf()) {
            found = candidate;
            break;
        }
    }
    if (!found) {
        found = MakePooledCopy(prefab, objectParent);
        if (!found) return nullptr;
        // Listed so that the new copy can be reused once it is deactivated.
        fromList.emplace_back(found);
    }
    // Claims the object; without this the next call would hand out the same one.
    found->SetActive(true);
    return found;
}

}  // namespace

void Helpers::Pool(const Template& prefab, Transform* objectParent, PoolList& toList, int count) {
    FillPool(prefab, objectParent, toList, count);
}
void Helpers::Pool(const GameObject& prefab, Transform* objectParent, PoolList& toList, int count) {
    FillPool(prefab, objectParent, toList, count);
}
GameObject* Helpers::GetFromPool(const Template& prefab, Transform* objectParent, PoolList& fromList) {
    return TakeFromPool(prefab, objectParent, fromList);
}
GameObject* Helpers::GetFromPool(const GameObject& prefab, Transform* objectParent, PoolList& fromList) {
    return TakeFromPool(prefab, objectParent, fromList);
}

// Frees every entry without destroying it, so the list keeps its size and GetFromPool can reuse
// the objects.
void Helpers::ClearPool(const PoolList& poolList) {
    for (const Ref<GameObject>& entry : poolList) {
        if (GameObject* object = entry.Get()) object->SetActive(false);
    }
}

// --- binary records ------------------------------------------------------------------------------

std::string Helpers::StoredText(std::string_view key) {
    return Prefs::GetString(key);
}

Status Helpers::StoreText(std::string_view key, std::string_view text) {
    // Passes the store's status on, so the caller has to handle a failed write.
    return Prefs::SetString(key, text);
}

// Only logs; the stored text is not touched, so it remains available until something saves over
// the key.
void Helpers::ReportUnreadable(std::string_view key, const std::string& why) {
    Log::Error("The stored \"" + std::string(key) + "\" is unreadable (" + why +
               "); it is not used and stays as it is until the next save.");
}

}  // namespace grell
