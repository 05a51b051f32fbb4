// The match manager on a machine that joins a hosted match late: the host's roster has arrived
// (the join snapshot), and the characters that were in the match before this machine came take
// their records. Their hubs wait for this (CharConnector::DataReceved); the loot in play comes
// with the hunter clock.
#include <fmt/format.h>

#include "match/game_manager.h"
#include "platform/base/log.h"

namespace grell {

namespace {
constexpr std::string_view kLogTag = "match";
}  // namespace

void GameManager::DataReceivedFromServerOnJoin() {
    serverDataReceived = true;
    Log::Info(fmt::format("The host's roster arrived; {} characters wait for it", onServerDataReceived.ListenerCount()),
              kLogTag);

    // The characters present: every hub still waiting looks its record up now and sets itself up
    // (name, rank, controller, role, health and team); each leaves the event as it does.
    if (onServerDataReceived.HasListeners()) onServerDataReceived.Raise();

    // The loot in play (hunter mode) comes with the hunter clock; entries whose creatures were not
    // known yet are placed now.
    ApplyPendingLootState();
}

void GameManager::RegisterJoin(ClassBuilder<GameManager>& b) {
    b.Method("DataReceivedFromServerOnJoin", &GameManager::DataReceivedFromServerOnJoin);
}

}  // namespace grell
