#pragma once
// The link under the game's network: connections to peers and whole messages over one reliable,
// ordered channel. Two implementations stand behind the same interface: ENet over UDP, and an
// in-process loop that hands messages between endpoints of one LoopNetwork (tests, benchmarks).
// Nothing here blocks; Poll() collects what has arrived.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/net/wire.h"

namespace grell::net {

using PeerId = std::uint32_t;

enum class DisconnectCause : std::uint8_t { Closed, Lost };

struct TransportEvent {
    enum class Kind : std::uint8_t { Connected, Disconnected, Received };
    Kind kind = Kind::Received;
    PeerId peer = 0;
    DisconnectCause cause = DisconnectCause::Closed;
    Bytes data;
};

class Transport {
public:
    virtual ~Transport() = default;
    virtual std::string Describe() const = 0;

    // Accepts up to `maxPeers` connections on `port` (0: any free port; see port()).
    virtual Status Listen(std::string_view bindHost, std::uint16_t port, std::size_t maxPeers) = 0;
    // Starts a connection; Connected or Disconnected for the returned peer follows from Poll().
    virtual Result<PeerId> Connect(std::string_view host, std::uint16_t port) = 0;
    virtual bool Send(PeerId peer, std::span<const std::uint8_t> bytes) = 0;
    // A graceful close after what was sent; no event follows for this peer.
    virtual void Disconnect(PeerId peer) = 0;
    // Appends what happened since the last poll, in order.
    virtual void Poll(std::vector<TransportEvent>& out) = 0;
    // Pushes out what was sent. `waitMs` lets a server loop sleep until traffic arrives.
    virtual void Flush() = 0;
    virtual void Wait(int /*waitMs*/) {}
    // The address a peer is seen from, as text.
    virtual std::string PeerAddress(PeerId peer) const = 0;
    virtual std::uint16_t port() const = 0;
    // Bytes sent to a peer that it has not taken yet (not acknowledged, or not polled on the loop).
    virtual std::size_t Pending(PeerId /*peer*/) const { return 0; }
    // The largest message taken from a peer and the largest sent to one; set before Listen or
    // Connect. A server whose requests are small keeps peers from queuing large ones with it.
    virtual void SetMessageLimits(std::size_t /*incoming*/, std::size_t /*outgoing*/) {}
};

// --- ENet ---------------------------------------------------------------------------------------

struct EnetState;

class EnetTransport final : public Transport {
public:
    EnetTransport();
    ~EnetTransport() override;
    std::string Describe() const override { return "Network transport: ENet over UDP"; }
    Status Listen(std::string_view bindHost, std::uint16_t port, std::size_t maxPeers) override;
    Result<PeerId> Connect(std::string_view host, std::uint16_t port) override;
    bool Send(PeerId peer, std::span<const std::uint8_t> bytes) override;
    void Disconnect(PeerId peer) override;
    void Poll(std::vector<TransportEvent>& out) override;
    void Flush() override;
    void Wait(int waitMs) override;
    std::string PeerAddress(PeerId peer) const override;
    std::uint16_t port() const override;
    std::size_t Pending(PeerId peer) const override;
    void SetMessageLimits(std::size_t incoming, std::size_t outgoing) override;

private:
    std::unique_ptr<EnetState> state_;
};

// --- the in-process loop ------------------------------------------------------------------------

class LoopTransport;

// The "wire" between loop endpoints: endpoints listen on a port number; messages go into the
// receiver's queue at once and come out of its next Poll, in order. Each endpoint has an address
// of its own (127.0.0.1 unless given), which its peers see; a connection to "loop" (or "") reaches
// the listener of the port whatever its address, one to an address only a listener there.
class LoopNetwork {
public:
    // Cuts every link of an endpoint as if the network had failed: both sides see Lost.
    void Sever(LoopTransport& endpoint);
    // The same for the endpoint listening on `port`.
    void SeverListener(std::uint16_t port);

private:
    friend class LoopTransport;
    std::map<std::uint16_t, LoopTransport*> listeners_;
    std::uint16_t nextPort_ = 40000;
};

class LoopTransport final : public Transport {
public:
    explicit LoopTransport(std::shared_ptr<LoopNetwork> network, std::string address = "127.0.0.1");
    ~LoopTransport() override;
    std::string Describe() const override { return "Network transport: in-process loop"; }
    Status Listen(std::string_view bindHost, std::uint16_t port, std::size_t maxPeers) override;
    Result<PeerId> Connect(std::string_view host, std::uint16_t port) override;
    bool Send(PeerId peer, std::span<const std::uint8_t> bytes) override;
    void Disconnect(PeerId peer) override;
    void Poll(std::vector<TransportEvent>& out) override;
    void Flush() override {}
    std::string PeerAddress(PeerId peer) const override;
    std::uint16_t port() const override { return port_; }
    // What this endpoint sent to `peer` that the other end has not polled yet.
    std::size_t Pending(PeerId peer) const override;

    friend class LoopNetwork;
    struct Link {
        LoopTransport* remote = nullptr;
        PeerId remotePeer = 0;
        bool open = false;  // accepted by the listener
        std::shared_ptr<std::size_t> pending = std::make_shared<std::size_t>(0);
    };

private:
    struct Queued {
        TransportEvent event;
        std::shared_ptr<std::size_t> senderPending;  // the sending link's count, for received data
    };
    void Deliver(TransportEvent event, std::shared_ptr<std::size_t> senderPending = nullptr) {
        inbox_.push_back(Queued{std::move(event), std::move(senderPending)});
    }
    void Drop(PeerId peer, DisconnectCause cause, bool tellRemote);

    std::shared_ptr<LoopNetwork> network_;
    std::string address_;
    std::uint16_t port_ = 0;
    std::size_t maxPeers_ = 0;
    bool listening_ = false;
    std::map<PeerId, Link> links_;
    PeerId nextPeer_ = 1;
    std::deque<Queued> inbox_;
};

}  // namespace grell::net
