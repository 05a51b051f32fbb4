#pragma once
// The master server: hosting machines register their games, clients ask for the games of a game
// type. In memory only; an entry lives as long as its host's link. `grell master` runs one.
//
// What any peer can send is bounded: a request is small (kMaxMasterRequestSize); a game type's
// list is encoded once and kept until the entries change; a link has at most kReplyBudget bytes of
// answers on the way, and its further requests wait (one per game type) until they drain; links
// and games per source address are limited; a link that registers no game goes once it has been
// idle a few seconds. Every game lists the address its registration came from first.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/drop_tally.h"
#include "platform/net/transport.h"

namespace grell::net {

inline constexpr std::uint16_t kDefaultMasterServerPort = 23466;
inline constexpr std::uint16_t kDefaultNatFacilitatorPort = 50005;

class MasterServer {
public:
    // Peers the master keeps at once (hosts and asking clients).
    static constexpr std::size_t kMaxPeers = 1024;
    // Entries in one host-list reply: the newest registrations first.
    static constexpr std::size_t kMaxListed = 500;
    // Links from one source address: a household or an office behind one NAT, with room to spare,
    // but never enough for one source to take every slot.
    static constexpr std::size_t kMaxLinksPerAddress = 32;
    // Games listed from one source address at once.
    static constexpr std::size_t kMaxGamesPerAddress = 8;
    // Seconds a link without a registered game may stay idle (since it connected or last asked).
    static constexpr double kIdleLinkSeconds = 10.0;
    // Bytes of answers a link may have on the way before its next requests wait: a joiner asks
    // for a few dozen game types at once, which fit; a flood waits on itself.
    static constexpr std::size_t kReplyBudget = 64u << 10;
    // Requests a link may have waiting (distinct game types; a repeated one is answered once).
    static constexpr std::size_t kMaxWaitingRequests = 64;

    // `now` gives seconds on a steady clock (tests pass their own).
    explicit MasterServer(std::unique_ptr<Transport> transport, std::function<double()> now = nullptr);
    Status Start(std::string_view bindHost, std::uint16_t port);
    // Handles everything that has arrived; returns the number of events handled.
    std::size_t Poll();
    // Runs until `stop` becomes true, waiting up to `waitMs` between polls.
    void Run(const std::atomic<bool>& stop, int waitMs = 100);

    std::uint16_t port() const { return transport_->port(); }
    std::size_t EntryCount() const { return entries_.size(); }
    std::size_t LinkCount() const { return links_.size(); }
    // The most bytes sent to one link and not yet taken by it.
    std::size_t LargestQueue() const;
    // Requests waiting over all links.
    std::size_t WaitingRequests() const;

private:
    struct Link {
        std::string address;
        double lastHeard = 0;
        std::vector<std::string> waiting;  // game types asked for, oldest first
    };

    void Connected(PeerId peer);
    void Handle(PeerId peer, Link& link, const Message& message);
    void Reply(PeerId peer, const Message& message);
    void Answer(PeerId peer, Link& link);
    const Bytes& ListOf(const std::string& gameType);
    void Close(PeerId peer, std::string_view reason);
    void Forget(PeerId peer);
    void DropIdle();
    std::size_t GamesFrom(const std::string& address, PeerId except) const;
    void Changed() { lists_.clear(); }

    std::unique_ptr<Transport> transport_;
    std::function<double()> now_;
    std::map<PeerId, Link> links_;
    std::map<PeerId, HostEntry> entries_;              // by the host's link
    std::map<std::string, Bytes, std::less<>> lists_;  // encoded host lists by game type
    std::uint32_t nextId_ = 1;
    DropTally drops_{"Master server: request dropped ({1}) from {0}", "requests"};
};

}  // namespace grell::net
