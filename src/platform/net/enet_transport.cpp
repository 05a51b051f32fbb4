#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/net/transport.h"

namespace grell::net {
namespace {

bool EnsureEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = enet_initialize() == 0;
        if (ready) std::atexit(enet_deinitialize);
    });
    return ready;
}

// ENet refuses larger packets itself; between our limit and this, we see the packet and log it.
constexpr std::size_t kEnetPacketLimit = 2 * kMaxMessageSize;
// Incoming data a peer may have waiting in ENet's reassembly, in packets of the incoming limit.
constexpr std::size_t kWaitingPackets = 4;
constexpr std::uint32_t kPeerTimeoutMs = 10000;
// A connection attempt that has no answer within this is given up: a joiner sent to a dead
// address hears so in seconds, and tries its next address.
constexpr std::uint32_t kConnectTimeoutMs = 3000;
constexpr enet_uint32 kClosedByChoice = 1;

}  // namespace

struct EnetState {
    ENetHost* host = nullptr;
    std::unordered_map<PeerId, ENetPeer*> peers;
    PeerId nextPeer = 1;
    std::uint16_t port = 0;
    std::size_t incomingLimit = kEnetPacketLimit;
    std::size_t outgoingLimit = kEnetPacketLimit;

    PeerId Adopt(ENetPeer* peer) {
        const PeerId id = nextPeer++;
        peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        peers[id] = peer;
        enet_peer_timeout(peer, 0, kPeerTimeoutMs / 2, kPeerTimeoutMs);
        return id;
    }
    static PeerId IdOf(const ENetPeer* peer) {
        return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
    }
    bool MakeHost(const ENetAddress* address, std::size_t maxPeers) {
        host = enet_host_create(address, maxPeers, 1, 0, 0);
        if (!host) return false;
        host->maximumPacketSize = incomingLimit;
        host->maximumWaitingData = kWaitingPackets * incomingLimit;
        return true;
    }
};

EnetTransport::EnetTransport() : state_(std::make_unique<EnetState>()) {
    if (!EnsureEnet()) Log::Error("ENet could not be initialised");
}

EnetTransport::~EnetTransport() {
    if (!state_->host) return;
    for (auto& [id, peer] : state_->peers) enet_peer_disconnect_now(peer, kClosedByChoice);
    enet_host_flush(state_->host);
    enet_host_destroy(state_->host);
}

Status EnetTransport::Listen(std::string_view bindHost, std::uint16_t port, std::size_t maxPeers) {
    if (state_->host) return Error{"the transport is already in use"};
    ENetAddress address{};
    address.port = port;
    if (bindHost.empty()) {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, std::string(bindHost).c_str()) != 0) {
        return Error{"the bind address is not an IP address"};
    }
    errno = 0;
    if (!state_->MakeHost(&address, maxPeers)) {
        // The socket's own reason: a port another program holds, or an address of another machine.
        const int why = errno;
        if (why == EADDRINUSE) return Error{fmt::format("port {} is in use", port)};
        if (why == EADDRNOTAVAIL)
            return Error{fmt::format("{} is not an address of this machine", bindHost.empty() ? "*" : bindHost)};
        return Error{fmt::format("cannot listen on port {}", port)};
    }
    ENetAddress bound{};
    if (enet_socket_get_address(state_->host->socket, &bound) == 0) state_->port = bound.port;
    return {};
}

Result<PeerId> EnetTransport::Connect(std::string_view host, std::uint16_t port) {
    if (!state_->host && !state_->MakeHost(nullptr, 4)) return Error{"cannot open a socket"};
    ENetAddress address{};
    address.port = port;
    if (enet_address_set_host(&address, std::string(host).c_str()) != 0) return Error{"the host name does not resolve"};
    ENetPeer* peer = enet_host_connect(state_->host, &address, 1, 0);
    if (!peer) return Error{"no free connection slot"};
    const PeerId id = state_->Adopt(peer);
    enet_peer_timeout(peer, 0, kConnectTimeoutMs, kConnectTimeoutMs);
    return id;
}

bool EnetTransport::Send(PeerId peer, std::span<const std::uint8_t> bytes) {
    auto it = state_->peers.find(peer);
    if (it == state_->peers.end()) return false;
    if (bytes.size() > state_->outgoingLimit) return false;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (!packet) return false;
    // ENet holds what it sends to the same packet limit as what it takes in; the outgoing one is
    // ours to choose, so it stands in for the call alone.
    const std::size_t incoming = state_->host->maximumPacketSize;
    state_->host->maximumPacketSize = std::max(incoming, state_->outgoingLimit);
    const int sent = enet_peer_send(it->second, 0, packet);
    state_->host->maximumPacketSize = incoming;
    if (sent != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

std::size_t EnetTransport::Pending(PeerId peer) const {
    auto it = state_->peers.find(peer);
    if (it == state_->peers.end()) return 0;
    // Queued commands and those sent but not acknowledged; a fragment counts its own length.
    std::size_t bytes = 0;
    auto add = [&bytes](ENetList& list) {
        for (ENetListIterator c = enet_list_begin(&list); c != enet_list_end(&list); c = enet_list_next(c))
            bytes += reinterpret_cast<const ENetOutgoingCommand*>(c)->fragmentLength;
    };
    add(it->second->outgoingCommands);
    add(it->second->sentReliableCommands);
    return bytes;
}

void EnetTransport::SetMessageLimits(std::size_t incoming, std::size_t outgoing) {
    state_->incomingLimit = std::min(incoming, kEnetPacketLimit);
    state_->outgoingLimit = std::min(outgoing, kEnetPacketLimit);
    if (!state_->host) return;
    state_->host->maximumPacketSize = state_->incomingLimit;
    state_->host->maximumWaitingData = kWaitingPackets * state_->incomingLimit;
}

void EnetTransport::Disconnect(PeerId peer) {
    auto it = state_->peers.find(peer);
    if (it == state_->peers.end()) return;
    enet_peer_disconnect_later(it->second, kClosedByChoice);
    it->second->data = nullptr;
    state_->peers.erase(it);
}

void EnetTransport::Poll(std::vector<TransportEvent>& out) {
    if (!state_->host) return;
    ENetEvent event;
    // One service call sends what is queued and takes in every datagram waiting; the events it
    // queued are then read without sending, so acknowledgements leave with the replies at Flush.
    int got = enet_host_service(state_->host, &event, 0);
    for (; got > 0; got = enet_host_check_events(state_->host, &event)) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                PeerId id = EnetState::IdOf(event.peer);
                if (id == 0) {
                    id = state_->Adopt(event.peer);  // a peer connecting to us
                } else {
                    enet_peer_timeout(event.peer, 0, kPeerTimeoutMs / 2, kPeerTimeoutMs);  // ours, now answered
                }
                out.push_back({TransportEvent::Kind::Connected, id, DisconnectCause::Closed, {}});
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const PeerId id = EnetState::IdOf(event.peer);
                if (id == 0) break;  // closed by us
                state_->peers.erase(id);
                event.peer->data = nullptr;
                // A graceful close carries the data the closing side gave (kClosedByChoice); a time-out
                // or a refused connection carries 0.
                const DisconnectCause cause =
                    event.data == kClosedByChoice ? DisconnectCause::Closed : DisconnectCause::Lost;
                out.push_back({TransportEvent::Kind::Disconnected, id, cause, {}});
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const PeerId id = EnetState::IdOf(event.peer);
                if (id != 0) {
                    out.push_back({TransportEvent::Kind::Received, id, DisconnectCause::Closed,
                                   Bytes(event.packet->data, event.packet->data + event.packet->dataLength)});
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void EnetTransport::Flush() {
    if (state_->host) enet_host_flush(state_->host);
}

void EnetTransport::Wait(int waitMs) {
    if (!state_->host) return;
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
    enet_socket_wait(state_->host->socket, &condition, static_cast<enet_uint32>(waitMs));
}

std::string EnetTransport::PeerAddress(PeerId peer) const {
    auto it = state_->peers.find(peer);
    if (it == state_->peers.end()) return {};
    char text[64] = {};
    if (enet_address_get_host_ip(&it->second->address, text, sizeof text) != 0) return {};
    return text;
}

std::uint16_t EnetTransport::port() const {
    return state_->port;
}

}  // namespace grell::net
