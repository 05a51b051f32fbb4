/*
 * Keeps a list of hosted games and answers requests for it over a transport. Poll drives
 * everything: it takes in events, decodes and handles each message, retries answers that were held
 * back, closes idle links, and flushes last so that replies leave in the same round. Links and
 * entries are both keyed by peer id, so a game disappears with its host's link. Encoded lists are
 * cached by game type, and whatever alters the entries must call Changed, or clients would get
 * stale lists.
 */
#include "platform/net/master_server.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "platform/base/log.h"

namespace grell::net {
namespace {

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// An upper bound of an entry's encoded size: its fixed part and its texts.
std::size_t EntrySize(const HostEntry& entry) {
    std::size_t size = 28 + entry.gameType.size() + entry.gameName.size() + entry.comment.size();
    for (const std::string& address : entry.addresses) size += 4 + address.size();
    return size;
}

}  // namespace

MasterServer::MasterServer(std::unique_ptr<Transport> transport, std::function<double()> now)
    : transport_(std::move(transport)), now_(now ? std::move(now) : std::function<double()>(SteadySeconds)) {}

Status MasterServer::Start(std::string_view bindHost, std::uint16_t port) {
    // Requests are small; only the answers are long.
    transport_->SetMessageLimits(kMaxMasterRequestSize, kMaxMessageSize);
    Status listening = transport_->Listen(bindHost, port, kMaxPeers);
    if (listening) Log::Info(fmt::format("Master server listening on port {}", transport_->port()));
    return listening;
}

std::size_t MasterServer::Poll() {
    std::vector<TransportEvent> events;
    transport_->Poll(events);
    for (TransportEvent& event : events) {
        switch (event.kind) {
            case TransportEvent::Kind::Connected: Connected(event.peer); break;
            case TransportEvent::Kind::Disconnected: Forget(event.peer); break;
            case TransportEvent::Kind::Received: {
                auto link = links_.find(event.peer);
                // A link closed earlier in this batch may still have messages in it; they are
                // skipped.
                if (link == links_.end()) break;
                // Set before decoding, so even a malformed message counts as activity for the idle
                // check.
                link->second.lastHeard = now_();
                Decoded decoded = Decode(event.data, kMaxMasterRequestSize);
                if (!decoded.message) {
                    drops_.Note(link->second.address, WireFaultName(decoded.fault), now_());
                    break;
                }
                Handle(event.peer, link->second, *decoded.message);
                break;
            }
        }
    }
    // Answers that waited for their link to take the earlier ones.
    for (auto& [peer, link] : links_)
        if (!link.waiting.empty()) Answer(peer, link);
    DropIdle();
    drops_.Flush(now_());
    transport_->Flush();
    return events.size();
}

void MasterServer::Run(const std::atomic<bool>& stop, int waitMs) {
    // Waits only after a round without events, so a busy server polls again at once. A stop
    // request is noticed after the current wait, which is why waitMs bounds the delay.
    while (!stop) {
        if (Poll() == 0) transport_->Wait(waitMs);
    }
}

void MasterServer::Connected(PeerId peer) {
    const std::string address = transport_->PeerAddress(peer);
    // Counted before the new link is added: with 32 links from an address already open, the 33rd
    // is closed. It is still recorded first, because Close looks up the address there for the drop
    // log.
    const auto same = static_cast<std::size_t>(
        std::count_if(links_.begin(), links_.end(), [&](const auto& l) { return l.second.address == address; }));
    links_[peer] = Link{address, now_(), {}};
    if (same >= kMaxLinksPerAddress) Close(peer, "too many links from one address");
}

void MasterServer::Forget(PeerId peer) {
    links_.erase(peer);
    // The cached lists are thrown away only if the peer had a game; a client that merely asked
    // leaves them intact.
    if (entries_.erase(peer) > 0) Changed();
}

// The drop is noted while the link still holds its address. The transport reports no event for a
// disconnect made on this side, so Forget has to be called here. References to the link are
// invalid afterwards.
void MasterServer::Close(PeerId peer, std::string_view reason) {
    auto it = links_.find(peer);
    if (it != links_.end()) drops_.Note(it->second.address, reason, now_());
    transport_->Disconnect(peer);
    Forget(peer);
}

void MasterServer::DropIdle() {
    const double now = now_();
    // Gathered first, since Close erases from links_ and would break the loop over it.
    std::vector<PeerId> idle;
    for (const auto& [peer, link] : links_)
        if (!entries_.contains(peer) && link.waiting.empty() && now - link.lastHeard > kIdleLinkSeconds)
            idle.push_back(peer);
    for (PeerId peer : idle) Close(peer, "idle without a game");
}

// The peer itself is left out so that a host can register again at the limit: if its address has 8
// games and one is its own, 7 are counted and the registration passes.
std::size_t MasterServer::GamesFrom(const std::string& address, PeerId except) const {
    std::size_t games = 0;
    for (const auto& [peer, entry] : entries_) {
        if (peer == except) continue;
        auto link = links_.find(peer);
        if (link != links_.end() && link->second.address == address) ++games;
    }
    return games;
}

std::size_t MasterServer::LargestQueue() const {
    std::size_t largest = 0;
    for (const auto& [peer, link] : links_) largest = std::max(largest, transport_->Pending(peer));
    return largest;
}

std::size_t MasterServer::WaitingRequests() const {
    std::size_t waiting = 0;
    for (const auto& [peer, link] : links_) waiting += link.waiting.size();
    return waiting;
}

void MasterServer::Reply(PeerId peer, const Message& message) {
    Encoded encoded = Encode(message);
    if (!encoded.ok()) {
        Log::Error(fmt::format("Master server: reply not sent ({})", WireFaultName(encoded.fault)));
        return;
    }
    transport_->Send(peer, encoded.bytes);
}

// The returned reference points into the cache and holds until the next Changed.
const Bytes& MasterServer::ListOf(const std::string& gameType) {
    if (auto cached = lists_.find(gameType); cached != lists_.end()) return cached->second;
    std::vector<const HostEntry*> games;
    for (const auto& [host, entry] : entries_)
        if (entry.gameType == gameType) games.push_back(&entry);
    // The newest registrations first, so that old ones cannot push a new game off the list.
    std::sort(games.begin(), games.end(), [](const HostEntry* a, const HostEntry* b) { return a->id > b->id; });
    HostListMessage list;
    std::size_t size = 5;
    for (const HostEntry* entry : games) {
        const std::size_t entrySize = EntrySize(*entry);
        // Stops at the first entry that does not fit instead of trying smaller ones, so the list
        // is an unbroken run of the newest games. Of 501 small entries, the oldest is left out.
        if (list.entries.size() >= kMaxListed || size + entrySize > kMaxMessageSize) break;
        size += entrySize;
        list.entries.push_back(*entry);
    }
    Encoded encoded = Encode(list);
    if (!encoded.ok()) Log::Error(fmt::format("Master server: list not made ({})", WireFaultName(encoded.fault)));
    return lists_.emplace(gameType, std::move(encoded.bytes)).first->second;
}

// The budget is checked before each send, not against the answer's size, so one answer may go past
// it. With 65535 bytes pending another list is sent; at 65536 the rest wait for a later Poll.
void MasterServer::Answer(PeerId peer, Link& link) {
    while (!link.waiting.empty() && transport_->Pending(peer) < kReplyBudget) {
        const Bytes& bytes = ListOf(link.waiting.front());
        if (!bytes.empty()) transport_->Send(peer, bytes);
        link.waiting.erase(link.waiting.begin());
    }
}

void MasterServer::Handle(PeerId peer, Link& link, const Message& message) {
    if (const auto* reg = std::get_if<RegisterMessage>(&message)) {
        // A copy, because the addresses and the id are filled in here and the message is const.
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
            drops_.Note(link.address, "bad port or player counts", now_());
            Reply(peer, RegistrationFailedMessage{RegistrationFailure::NoServer});
            return;
        }
        if (GamesFrom(link.address, peer) >= kMaxGamesPerAddress) {
            drops_.Note(link.address, "too many games from one address", now_());
            Reply(peer, RegistrationFailedMessage{RegistrationFailure::NoServer});
            return;
        }
        // The address the registration came from, first and always; then the host's own claims.
        std::vector<std::string> addresses;
        if (!link.address.empty()) addresses.push_back(link.address);
        // Claims that repeat an address are skipped, and those past the limit are ignored. From
        // link address A with claims A and B, the entry lists A, then B.
        for (const std::string& claimed : entry.addresses)
            if (addresses.size() < kMaxMasterAddresses &&
                std::find(addresses.begin(), addresses.end(), claimed) == addresses.end())
                addresses.push_back(claimed);
        entry.addresses = std::move(addresses);
        auto existing = entries_.find(peer);
        // Registering again replaces the game but keeps its id, and with it its place in the
        // newest-first order; a host cannot climb the list by repeating itself.
        entry.id = existing != entries_.end() ? existing->second.id : nextId_++;
        entries_[peer] = entry;
        Changed();
        Reply(peer, RegisteredMessage{entry.id});
        return;
    }
    if (const auto* update = std::get_if<UpdateMessage>(&message)) {
        auto it = entries_.find(peer);
        // An update never creates an entry; the host must have registered on this same link.
        if (it == entries_.end() || update->connectedPlayers < 0) {
            drops_.Note(link.address, "an update without a registered game, or a bad count", now_());
            return;
        }
        it->second.connectedPlayers = update->connectedPlayers;
        Changed();
        return;
    }
    if (std::holds_alternative<UnregisterMessage>(message)) {
        if (entries_.erase(peer) > 0) Changed();
        return;
    }
    if (const auto* request = std::get_if<RequestHostListMessage>(&message)) {
        // Only requests still waiting are compared. Once an answer has been sent, the same game
        // type may be asked for again.
        if (std::find(link.waiting.begin(), link.waiting.end(), request->gameType) != link.waiting.end()) {
            drops_.Note(link.address, "the same list asked for again before the first answer left", now_());
            return;
        }
        if (link.waiting.size() >= kMaxWaitingRequests) {
            // Close erases the link that the reference here names, so nothing may use it before
            // returning.
            Close(peer, "too many requests waiting");
            return;
        }
        // Even a request that can be answered at once goes through the queue, so it cannot
        // overtake older ones.
        link.waiting.push_back(request->gameType);
        Answer(peer, link);
        return;
    }
    drops_.Note(link.address,
                fmt::format("message kind {} is not a master-server request", static_cast<int>(KindOf(message))),
                now_());
}

}  // namespace grell::net
