#pragma once
// The two gun lists: `allGuns`, the catalogue guns available in this game (the shared catalogue
// records themselves), and `allMyGuns`, the player's own guns (copies, records restored from
// "GunData", or in the more-characters mode the chosen character's weapons). Both fill themselves
// on first use and live across scene loads. Like the content asset they come from, they are per
// engine (platform/core/engine_local.h): the lists of the engine in use.
#include <string_view>
#include <vector>

#include "data/data_container.h"
#include "platform/core/engine_local.h"

namespace grell {

// The gun lists of one engine.
struct GunLists {
    std::vector<GunPtr> allGuns;
    std::vector<GunPtr> allMyGuns;
};

class GunDefinition {
public:
    GunDefinition() = delete;

    static constexpr EngineLocalField<GunLists, std::vector<GunPtr>, &GunLists::allGuns> allGuns{};
    static constexpr EngineLocalField<GunLists, std::vector<GunPtr>, &GunLists::allMyGuns> allMyGuns{};

    // Both lists back to empty (tests, a new profile).
    static void Reset();

    // Fill `allGuns` when empty, then the first gun with that NameStatic / ID (the catalogue record).
    static GunPtr FindByName(std::string_view Name);
    static GunPtr FindByID(int gunID);
    // Sets the catalogue record's level to `lvlGun` and returns a copy of it at that level.
    static GunPtr FindByID(int gunID, int lvlGun);
    // The player's gun with that ID. An empty owned list is first restored from "GunData", or else
    // made of copies of the unlocked available guns.
    static GunPtr FindMyByID(int gunID);
    // A new list of the player's unlocked guns, in owned order.
    static std::vector<GunPtr> AllActivateGuns();
    // DefaultStats, then the player owns a copy of every gun of `allGuns`, locked ones included.
    static void SetMyGunsFirstTime();
    // Every available catalogue gun gets its level re-applied (full refill); `allGuns` is refilled.
    static void DefaultStats();

    // A bot's main weapon: a random-level copy of a gun that is neither a pistol (1) nor melee (10),
    // or of any gun when there is none of those; none when this game offers no gun.
    static GunPtr ShooseAIWepon();
    // A bot's starting weapon of a type: a random-level copy of a gun of that type, or of any other
    // gun when there is none; none when this game offers no gun.
    static GunPtr FindByNameInitial(int type);
    // A copy at a random level from 0 to the number of rows minus 2 (never the last level).
    static GunPtr GetRandomRankingForGun(const GunClass& gClass);

    // Every unlocked owned gun but melee gets a full clip (1 bullet for a sniper) and full spare.
    static void FullAmmo();
    static void BuyClip(int gunID, int value);
    // Ammunition pick-up of `value` (2 to 6 give value x 10 percent of the capacity, anything else
    // 20 percent) for the owned gun and for its entries in the in-match weapon list `aGuns`.
    static void AddKlip(int gunId, int value, std::vector<GunPtr>* aGuns);
    static void UpgradeById(int gunID, int gunLevel);
    static void SetGunsFromPrefs(std::vector<GunPtr> allPrefsGuns) { allMyGuns = std::move(allPrefsGuns); }

private:
    static void FillAvailable();
    // The owned guns from "GunData"; false when the store gave none.
    static bool RestoreStored();
};

}  // namespace grell
