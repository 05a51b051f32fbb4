#pragma once
// Static utilities of the game. The content asset is reached through DataCont() from everywhere.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/binary_records.h"
#include "data/data_container.h"
#include "platform/base/date_time.h"
#include "platform/base/result.h"
#include "platform/core/ref.h"

namespace grell {

class Camera;
class GameObject;
class Template;
class Transform;

class Helpers {
public:
    Helpers() = delete;

    // The content asset and the local player below are per engine (a host and a client in one
    // process each have their own; platform/core/engine_local.h): they answer for the engine in use.

    // --- the content asset ---------------------------------------------------------------------
    // The loaded content asset. The first read loads "dataContainer" through the resources of the
    // engine in use and keeps it for that engine's life; while the asset cannot be found the result
    // is none and the next read tries again.
    static std::shared_ptr<DataContainer> DataCont();
    static void SetDataCont(std::shared_ptr<DataContainer> value);

    // Start-up: the content asset must be there. Loads it and fails with kMissingDataContainer
    // (and the resource folder searched) when it is not.
    static Status CheckDataCont();
    static constexpr std::string_view kMissingDataContainer =
        "The content asset \"dataContainer\" is missing or unreadable; the game cannot start without it.";

    // --- the local player ----------------------------------------------------------------------
    // Set by the match manager when it creates the local player; kept across scene loads until set
    // again. An object or camera that has been destroyed since reads as none.
    static void SetShooter(GameObject* avatar);
    static GameObject* GetShooter();
    static void SetMainCameraGO(GameObject* kamera);
    static GameObject* GetMainCameraGO();
    static void SetMainCamera(Camera* main);
    static Camera* GetMainCamera();
    // The network view id of the local player's avatar, as text.
    static const std::string& NetViewID();
    static void SetNetViewID(std::string id);

    // --- random numbers ------------------------------------------------------------------------
    // Uniform in [min, max), max excluded (min when max <= min), from the game's one seeded
    // generator.
    static int RandomNumber(int min, int max);
    // Both bounds truncated toward zero, then as above.
    static float RandomNumber(float min, float max);

    // --- grenade counts ------------------------------------------------------------------------
    // Stored under "Flashbang", "SmokeGrenade" and "FragGrenade". A set of 0 stores -1; a read of
    // -1 gives 0, of 0 or a missing key the starting stock 3, of anything else the stored value.
    static void SetFlashbang(int i);
    static void SetSmokeGrenade(int i);
    static void SetFragGrenade(int i);
    static int GetFlashbang();
    static int GetSmokeGrenade();
    static int GetFragGrenade();
    // Stores `i` as it is (0 included) for "Flashbang", "SmokeGrenade" or "Frag_Grenade"; any other
    // name stores nothing.
    static void SetBomb(std::string_view name, int i);

    // --- daily visit ---------------------------------------------------------------------------
    // Stores the current local time, in the general date-time text, under "lastPlayedDateTime".
    static void SetDateTime();
    // The daily prize: DAILY_PLAYER_PRIZE when the stored visit fell on another day of the month
    // than today, else 0 (also for a missing, empty or unreadable value). Records today's visit.
    static int CheckDateTime();

    // --- server date-time texts ----------------------------------------------------------------
    // The time in a server reply, tried with the server patterns in order. The server's empty date
    // logs "pogresno vreme", any other unreadable text "ne radi   ."; both give the current time.
    static DateTime GetTimeFromString(std::string_view response);
    // The same reading without the fallback: none for the server's empty date and for unreadable
    // text, so callers that store the time can keep what they had. Logs nothing.
    static std::optional<DateTime> TryGetTimeFromString(std::string_view response);
    static constexpr std::string_view kServerEmptyDate = "1/1/0001 12:00:00 AM";
    // A date-time the game stored itself (a chest's end, a boost's end): read with its fixed
    // `pattern` first, then with the server patterns, which older stored texts used; none for an
    // empty or unreadable text and for the server's empty date. Logs nothing.
    static std::optional<DateTime> ReadStoredTime(std::string_view text, std::string_view pattern);

    // --- list pools (interface items) ----------------------------------------------------------
    using PoolList = std::vector<Ref<GameObject>>;
    // Destroys every object of `toList` (last first), then fills a new list with `count` inactive
    // copies of `prefab` under `objectParent`.
    static void Pool(const Template& prefab, Transform* objectParent, PoolList& toList, int count);
    static void Pool(const GameObject& prefab, Transform* objectParent, PoolList& toList, int count);
    // The first object of the list whose own active flag is off, else a new copy appended to the
    // list; activated.
    static GameObject* GetFromPool(const Template& prefab, Transform* objectParent, PoolList& fromList);
    static GameObject* GetFromPool(const GameObject& prefab, Transform* objectParent, PoolList& fromList);
    // Deactivates every object of the list.
    static void ClearPool(const PoolList& poolList);

    // --- binary records ------------------------------------------------------------------------
    // T is one of the stored maps of data/binary_records.h.
    template <typename T>
    static std::string SerializeBinaryDataToString(const T& item) {
        return ::grell::SerializeBinaryDataToString(item);
    }
    // An error value for a text that is not Base64, not a readable stream or not a T.
    template <typename T>
    static Result<T> DeserializeBinaryDataFromString(std::string_view serializedObject) {
        return ::grell::DeserializeBinaryDataFromString<T>(serializedObject);
    }

    template <typename T>
    static Status SerializeBinaryData(const T& item, std::string_view playerPrefsName) {
        return StoreText(playerPrefsName, SerializeBinaryDataToString(item));
    }
    template <typename T>
    static Status SerializeBinaryDataToPrefs(const T& item, std::string_view playerPrefsName) {
        return SerializeBinaryData(item, playerPrefsName);
    }

    // Reads the record stored under `fromPlayerPrefs` into `mObj` and returns true. A missing or
    // empty value leaves `mObj` as it is; so does an unreadable one, which is logged with the key
    // and left in the store until the owner saves a good value.
    template <typename T>
    static bool DeserializeBinaryData(T& mObj, std::string_view fromPlayerPrefs) {
        const std::string text = StoredText(fromPlayerPrefs);
        if (text.empty()) return false;
        Result<T> read = DeserializeBinaryDataFromString<T>(text);
        if (!read) {
            ReportUnreadable(fromPlayerPrefs, read.error());
            return false;
        }
        mObj = std::move(read).value();
        return true;
    }
    template <typename T>
    static bool DeserializeBinaryDataFromPrefs(T& mObj, std::string_view fromPlayerPrefs) {
        return DeserializeBinaryData(mObj, fromPlayerPrefs);
    }

    // A deep copy made by writing the binary form and reading it back.
    template <typename T>
    static Result<T> CloneObject(const T& other) {
        return DeserializeBinaryDataFromString<T>(SerializeBinaryDataToString(other));
    }

private:
    static std::string StoredText(std::string_view key);
    static Status StoreText(std::string_view key, std::string_view text);
    static void ReportUnreadable(std::string_view key, const std::string& why);
};

}  // namespace grell
