#include "platform/net/master_server.h"

#include <fmt/format.h>

#include "platform/base/log.h"

namespace grell::net {

MasterServer::MasterServer(std::unique_ptr<Transport> transport) : transport_(std::move(transport)) {}

Status MasterServer::Start(std::string_view bindHost, std::uint16_t port) {
    Status listening = transport_->Listen(bindHost, port, kMaxPeers);
    if (listening) Log::Info(fmt::format("Master server listening on port {}", transport_->port()));
    return listening;
}

std::size_t MasterServer::Poll() {
    std::vector<TransportEvent> events;
    transport_->Poll(events);
    for (TransportEvent& event : events) {
        switch (event.kind) {
            case TransportEvent::Kind::Connected: break;
            case TransportEvent::Kind::Disconnected: entries_.erase(event.peer); break;
            case TransportEvent::Kind::Received: {
                Decoded decoded = Decode(event.data, kMaxMasterRequestSize);
                if (!decoded.message) {
                    Log::Warning(fmt::format("Master server: request dropped ({})", WireFaultName(decoded.fault)));
                    break;
                }
                Handle(event.peer, *decoded.message);
                break;
            }
        }
    }
    transport_->Flush();
    return events.size();
}

void MasterServer::Run(const std::atomic<bool>& stop, int waitMs) {
    while (!stop) {
        if (Poll() == 0) transport_->Wait(waitMs);
    }
}

void MasterServer::Reply(PeerId peer, const Message& message) {
    Encoded encoded = Encode(message);
    if (!encoded.ok()) {
        Log::Error(fmt::format("Master server: reply not sent ({})", WireFaultName(encoded.fault)));
        return;
    }
    transport_->Send(peer, encoded.bytes);
}

void MasterServer::Handle(PeerId peer, const Message& message) {
    if (const auto* reg = std::get_if<RegisterMessage>(&message)) {
        HostEntry entry = reg->entry;
        if (entry.gameName.empty()) {
            Reply(peer, RegistrationFailedMessage{RegistrationFailure::GameNameMissing});
            return;
        }
        if (entry.gameType.empty()) {
            Reply(peer, RegistrationFailedMessage{RegistrationFailure::GameTypeMissing});
            return;
        }
        if (entry.port == 0 || entry.playerLimit < 0 || entry.connectedPlayers < 0) {
            Log::Warning("Master server: registration dropped (bad port or player counts)");
            Reply(peer, RegistrationFailedMessage{RegistrationFailure::NoServer});
            return;
        }
        const std::string observed = transport_->PeerAddress(peer);
        if (!observed.empty() && entry.addresses.size() < kMaxMasterAddresses) entry.addresses.push_back(observed);
        auto existing = entries_.find(peer);
        entry.id = existing != entries_.end() ? existing->second.id : nextId_++;
        entries_[peer] = entry;
        Reply(peer, RegisteredMessage{entry.id});
        return;
    }
    if (const auto* update = std::get_if<UpdateMessage>(&message)) {
        auto it = entries_.find(peer);
        if (it == entries_.end() || update->connectedPlayers < 0) {
            Log::Warning("Master server: update dropped (no registered game on this link or a bad count)");
            return;
        }
        it->second.connectedPlayers = update->connectedPlayers;
        return;
    }
    if (std::holds_alternative<UnregisterMessage>(message)) {
        entries_.erase(peer);
        return;
    }
    if (const auto* request = std::get_if<RequestHostListMessage>(&message)) {
        HostListMessage list;
        std::size_t size = 5;
        for (const auto& [host, entry] : entries_) {
            if (entry.gameType != request->gameType) continue;
            // The reply stays under the message limit: an entry's fixed part and its texts.
            std::size_t entrySize = 28 + entry.gameType.size() + entry.gameName.size() + entry.comment.size();
            for (const std::string& address : entry.addresses) entrySize += 4 + address.size();
            if (list.entries.size() >= kMaxListed || size + entrySize > kMaxMessageSize) break;
            size += entrySize;
            list.entries.push_back(entry);
        }
        Reply(peer, list);
        return;
    }
    Log::Warning(fmt::format("Master server: request dropped (message kind {} is not a master-server request)",
                             static_cast<int>(KindOf(message))));
}

}  // namespace grell::net
