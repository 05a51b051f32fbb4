#pragma once
// The coin balance as the match sees it. The balance itself belongs to the shop of the progression
// part of the game, which fills this hook when it exists: `get` reads the balance, `set` stores a
// new one (and refreshes its labels). Until then there is no balance: the match's coin rewards are
// logged and not paid, and purchases with coins are refused.
#include <functional>

namespace grell {

struct CoinBalance {
    std::function<int()> get;
    std::function<void(int)> set;

    bool Present() const { return get && set; }
    // The hook of the engine in use.
    static CoinBalance& Current();
};

}  // namespace grell
