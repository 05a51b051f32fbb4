#pragma once
// The coin balance as the match sees it. The balance itself belongs to the shop of the scene
// (`Shop`, progression/shop.h), which fills this hook when it is made and empties it when it goes:
// `get` reads the balance, `set` stores a new one (and refreshes the coin labels). Without a hook
// the match's coin rewards are logged and not paid, and purchases with coins are refused.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/base/object.h"

namespace grell {

class Engine;

struct CoinBalance {
    std::function<int()> get;
    std::function<void(int)> set;
    // The shop that filled the hook; none for a stand-in (tests), which a shop leaves in place.
    ObjectId owner{};

    bool Present() const { return get && set; }
    // A balance after a payment (a negative amount charges): it stops at the ends of an int rather
    // than wrapping round, so a huge reward never turns a fortune into a debt.
    static int Sum(int balance, int amount) {
        const std::int64_t sum = std::int64_t{balance} + amount;
        return static_cast<int>(
            std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    // The hook of the engine in use, or of `engine`.
    static CoinBalance& Current();
    static CoinBalance& Of(Engine& engine);
};

}  // namespace grell
