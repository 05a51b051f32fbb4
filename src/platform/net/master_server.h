#pragma once
// The master server: hosting machines register their games, clients ask for the games of a game
// type. In memory only; an entry lives as long as its host's link. `grell master` runs one.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/net/transport.h"

namespace grell::net {

inline constexpr std::uint16_t kDefaultMasterServerPort = 23466;
inline constexpr std::uint16_t kDefaultNatFacilitatorPort = 50005;

class MasterServer {
public:
    // Peers the master keeps at once (hosts and asking clients).
    static constexpr std::size_t kMaxPeers = 1024;
    // Entries in one host-list reply.
    static constexpr std::size_t kMaxListed = 500;

    explicit MasterServer(std::unique_ptr<Transport> transport);
    Status Start(std::string_view bindHost, std::uint16_t port);
    // Handles everything that has arrived; returns the number of events handled.
    std::size_t Poll();
    // Runs until `stop` becomes true, waiting up to `waitMs` between polls.
    void Run(const std::atomic<bool>& stop, int waitMs = 100);

    std::uint16_t port() const { return transport_->port(); }
    std::size_t EntryCount() const { return entries_.size(); }

private:
    void Handle(PeerId peer, const Message& message);
    void Reply(PeerId peer, const Message& message);

    std::unique_ptr<Transport> transport_;
    std::map<PeerId, HostEntry> entries_;  // by the host's link
    std::uint32_t nextId_ = 1;
};

}  // namespace grell::net
