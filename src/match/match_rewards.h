#pragma once
// The coin balance as the match sees it. The balance itself belongs to the shop of the scene
// (`Shop`, progression/shop.h), which fills this hook when it is made and empties it when it goes:
// `get` reads the balance, `set` stores a new one (and refreshes the coin labels). Without a hook
// the match's coin rewards are logged and not paid, and purchases with coins are refused.
#include <functional>

#include "platform/base/object.h"

namespace grell {

class Engine;

struct CoinBalance {
    std::function<int()> get;
    std::function<void(int)> set;
    // The shop that filled the hook; none for a stand-in (tests), which a shop leaves in place.
    ObjectId owner{};

    bool Present() const { return get && set; }
    // The hook of the engine in use, or of `engine`.
    static CoinBalance& Current();
    static CoinBalance& Of(Engine& engine);
};

}  // namespace grell
