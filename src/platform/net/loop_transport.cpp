/*
 * Links transports within one process, with no sockets. Listen enters a transport in the shared
 * network's port table, and Connect looks it up there and gives both ends a link that names the
 * other end and its peer id. Send hands a copy of the bytes straight to the remote end, where
 * events wait in an inbox until that end's Poll. Links hold plain pointers to each other, so
 * closing one has to remove both halves.
 */
#include <fmt/format.h>

#include "platform/net/transport.h"

namespace grell::net {

void LoopNetwork::Sever(LoopTransport& endpoint) {
    // The ids are gathered first because Drop erases from the map being walked.
    std::vector<PeerId> peers;
    for (const auto& [peer, link] : endpoint.links_) peers.push_back(peer);
    for (PeerId peer : peers) {
        auto it = endpoint.links_.find(peer);
        if (it == endpoint.links_.end()) continue;
        // Copied because Drop erases the entry, and the remote end is still needed after it. Both
        // ends are told Lost, as when a connection breaks, whereas Disconnect tells only the other
        // end, and with Closed.
        LoopTransport::Link link = it->second;
        endpoint.Drop(peer, DisconnectCause::Lost, false);
        endpoint.Deliver({TransportEvent::Kind::Disconnected, peer, DisconnectCause::Lost, {}});
        if (link.remote) {
            link.remote->Drop(link.remotePeer, DisconnectCause::Lost, false);
            link.remote->Deliver({TransportEvent::Kind::Disconnected, link.remotePeer, DisconnectCause::Lost, {}});
        }
    }
}

void LoopNetwork::SeverListener(std::uint16_t port) {
    if (auto it = listeners_.find(port); it != listeners_.end()) Sever(*it->second);
}

LoopTransport::LoopTransport(std::shared_ptr<LoopNetwork> network, std::string address)
    : network_(std::move(network)), address_(std::move(address)) {}

LoopTransport::~LoopTransport() {
    std::vector<PeerId> peers;
    for (const auto& [peer, link] : links_) peers.push_back(peer);
    // Tells each remote end and removes its link, which would otherwise point at a destroyed
    // transport; the port table entry goes for the same reason.
    for (PeerId peer : peers) Disconnect(peer);
    if (listening_) network_->listeners_.erase(port_);
}

Status LoopTransport::Listen(std::string_view, std::uint16_t port, std::size_t maxPeers) {
    if (listening_) return Error{"already listening"};
    // Port 0 asks for any free port: numbers already listened on are stepped over, and port_ holds
    // the one taken.
    if (port == 0) {
        while (network_->listeners_.contains(network_->nextPort_)) ++network_->nextPort_;
        port = network_->nextPort_++;
    }
    if (network_->listeners_.contains(port)) return Error{fmt::format("port {} is in use", port)};
    network_->listeners_[port] = this;
    port_ = port;
    maxPeers_ = maxPeers;
    listening_ = true;
    return {};
}

Result<PeerId> LoopTransport::Connect(std::string_view host, std::uint16_t port) {
    const PeerId mine = nextPeer_++;
    auto it = network_->listeners_.find(port);
    LoopTransport* listener = it == network_->listeners_.end() ? nullptr : it->second;
    // "loop" (or nothing) reaches whoever listens on the port; an address, only the one there.
    if (listener && !host.empty() && host != "loop" && host != listener->address_) listener = nullptr;
    std::size_t open = 0;
    if (listener) {
        for (const auto& [peer, link] : listener->links_) open += link.remote ? 1 : 0;
    }
    // A refused attempt still returns an id, and the refusal arrives as a Disconnected event at
    // the next Poll. With maxPeers of 2 and two links open, a third attempt ends this way.
    if (!listener || listener == this || open >= listener->maxPeers_) {
        Deliver({TransportEvent::Kind::Disconnected, mine, DisconnectCause::Lost, {}});
        return mine;
    }
    // Each end numbers its peers itself, so the two ids of one link may differ.
    const PeerId theirs = listener->nextPeer_++;
    links_[mine] = Link{listener, theirs, true};
    listener->links_[theirs] = Link{this, mine, true};
    listener->Deliver({TransportEvent::Kind::Connected, theirs, DisconnectCause::Closed, {}});
    Deliver({TransportEvent::Kind::Connected, mine, DisconnectCause::Closed, {}});
    return mine;
}

bool LoopTransport::Send(PeerId peer, std::span<const std::uint8_t> bytes) {
    auto it = links_.find(peer);
    if (it == links_.end() || !it->second.remote) return false;
    *it->second.pending += bytes.size();
    it->second.remote->Deliver({TransportEvent::Kind::Received, it->second.remotePeer, DisconnectCause::Closed,
                                Bytes(bytes.begin(), bytes.end())},
                               it->second.pending);
    return true;
}

std::string LoopTransport::PeerAddress(PeerId peer) const {
    auto it = links_.find(peer);
    return it == links_.end() || !it->second.remote ? std::string() : it->second.remote->address_;
}

std::size_t LoopTransport::Pending(PeerId peer) const {
    auto it = links_.find(peer);
    return it == links_.end() ? 0 : *it->second.pending;
}

// Erases this end before telling the other, and erases the remote half directly instead of through
// its own Drop, so the notice does not bounce back.
void LoopTransport::Drop(PeerId peer, DisconnectCause, bool tellRemote) {
    auto it = links_.find(peer);
    if (it == links_.end()) return;
    Link link = it->second;
    links_.erase(it);
    if (tellRemote && link.remote) {
        link.remote->links_.erase(link.remotePeer);
        link.remote->Deliver({TransportEvent::Kind::Disconnected, link.remotePeer, DisconnectCause::Closed, {}});
    }
}

void LoopTransport::Disconnect(PeerId peer) {
    Drop(peer, DisconnectCause::Closed, true);
}

void LoopTransport::Poll(std::vector<TransportEvent>& out) {
    while (!inbox_.empty()) {
        Queued& queued = inbox_.front();
        // Taken off the sender's count before the move below empties the data. After a send of 10
        // bytes the sender's Pending includes those 10 until this runs.
        if (queued.senderPending) *queued.senderPending -= queued.event.data.size();
        out.push_back(std::move(queued.event));
        inbox_.pop_front();
    }
}

}  // namespace grell::net
