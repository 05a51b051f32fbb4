/*
 * Runs a multiplayer session as host or client over a message transport, and keeps a separate link
 * to a master server. Poll gathers transport events into one inbox and passes each to HandleMaster
 * or HandleGame, which decode it and act by role: the host checks, applies and relays what clients
 * send, and a client applies what the host sends. The host also keeps an ordered backlog that a
 * joiner receives right after its welcome. Views tie network ids to scene components and must be
 * registered before a message can reach them. Sender rules live in one mutex-guarded table shared
 * by the whole process.
 */
#include "platform/net/network.h"

#include <fmt/format.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/base/guard.h"
#include "platform/base/log.h"
#include "platform/core/game_object.h"
#include "platform/core/resources.h"

namespace grell {

using net::SendMode;

namespace {

std::uint32_t ViewValue(NetworkViewId id) {
    return id.id;
}
NetworkViewId MakeViewId(std::uint32_t value) {
    return NetworkViewId{value};
}

// A resource path a peer may name: relative, no parent steps, printable.
bool IsSafeResourcePath(std::string_view path) {
    // The size limit counts bytes, so a path of exactly 512 still passes. The emptiness test has
    // to come first, because front() needs at least one character.
    if (path.empty() || path.size() > 512 || path.front() == '/') return false;
    for (char c : path) {
        // Compared as unsigned, since a plain char may be signed: a UTF-8 byte such as 0xC3 would
        // then be negative and be refused as a control character.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f || c == '\\' || c == ':') return false;
    }
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught. For "a/" the first part is "a"
    // and start becomes 2, equal to the size; the next round then finds an empty part and refuses
    // the path. For "a/b" start ends at 4, past the size of 3, and the loop stops.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part == ".." || part == "." || part.empty()) return false;
        start = end + 1;
    }
    return true;
}

// The remote handler of `method` for exactly these arguments (whole numbers may widen to floats),
// or none; methods not marked remote cannot be reached from another machine.
const MethodInfo* StrictMethod(const ClassInfo& info, std::string_view method, const Args& args) {
    const MethodInfo* m = info.FindMethodStrict(method, args);
    return m && m->remote ? m : nullptr;
}

// Ignores the arguments on purpose: together with StrictMethod it lets HasHandler tell a call
// whose name is unknown from one whose name is known but whose arguments do not fit.
bool HasRemoteNamed(const ClassInfo& info, std::string_view method) {
    if (const auto* named = info.MethodsNamed(method))
        for (const MethodInfo* m : *named)
            if (m->remote) return true;
    return false;
}

// Holds what was declared about remote methods. Several rules may stand under one name, and
// CheckSender wants all of them met, hence the multimap; a method has one mode at most. The
// transparent comparator allows lookup by string_view without building a string.
struct RuleTable {
    std::mutex mutex;
    std::multimap<std::string, RemoteRule, std::less<>> rules;
    std::map<std::string, SendMode, std::less<>> modes;
    std::vector<std::unique_ptr<std::string>> names;  // owns the method names the rules point at
};
// Built on first use, so a declaration made while other globals are still being initialised finds
// a finished table.
RuleTable& Rules() {
    static RuleTable table;
    return table;
}

// Reads a player number from an argument that may be a player, an integer or decimal text. Text
// "42" is built up as 4, then 4 * 10 + 2 = 42. Signs, spaces and empty text give no player, which
// CheckSender treats as a failed rule.
std::optional<int> PlayerOf(const Value& v) {
    if (const auto* p = v.As<NetworkPlayer>()) return p->index;
    if (const auto* i = v.As<std::int32_t>()) return *i;
    if (const auto* t = v.As<std::string>()) {
        int n = 0;
        if (t->empty() || t->size() > 10) return std::nullopt;
        for (char c : *t) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    }
    return std::nullopt;
}

// The same idea for view ids, with the range of an unsigned 32-bit value. Negative integers give
// nothing.
std::optional<std::uint32_t> ViewOf(const Value& v) {
    if (const auto* id = v.As<NetworkViewId>()) return ViewValue(*id);
    if (const auto* i = v.As<std::int32_t>()) return *i < 0 ? std::nullopt : std::optional<std::uint32_t>(*i);
    if (const auto* t = v.As<std::string>()) {
        std::uint64_t n = 0;
        // The largest id, 4294967295, has ten digits, so longer text is refused at once. Ten
        // digits can still exceed it, which is why the sum is kept in 64 bits and compared
        // afterwards: "4294967296" gives nothing.
        if (t->empty() || t->size() > 10) return std::nullopt;
        for (char c : *t) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (n > 0xffffffffull) return std::nullopt;
        return static_cast<std::uint32_t>(n);
    }
    return std::nullopt;
}

bool IsPublicV4(std::uint32_t a) {
    const auto b0 = a >> 24, b1 = (a >> 16) & 0xff;
    if (b0 == 10 || b0 == 127 || b0 == 0) return false;
    if (b0 == 172 && b1 >= 16 && b1 < 32) return false;
    if (b0 == 192 && b1 == 168) return false;
    if (b0 == 169 && b1 == 254) return false;
    if (b0 == 100 && b1 >= 64 && b1 < 128) return false;
    return b0 < 224;
}

bool IsPublicV6(const in6_addr& a) {
    const std::uint8_t* b = a.s6_addr;
    static const std::uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (std::memcmp(b, kLoopback, 16) == 0) return false;
    // Keeps the top three bits of the first byte. An address starting 2001: has first byte 0x20
    // and passes; a link-local one starting fe80: gives 0xe0 and does not.
    return (b[0] & 0xe0) == 0x20;  // global unicast 2000::/3
}

// The local interfaces' IPv4 addresses other than loopback, as text.
std::vector<std::string> LocalAddresses() {
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    // A failed query gives an empty list, the same answer as a machine with no fitting interface.
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        const auto a = ntohl(reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr);
        if ((a >> 24) == 127) continue;
        out.push_back(fmt::format("{}.{}.{}.{}", a >> 24, (a >> 16) & 0xff, (a >> 8) & 0xff, a & 0xff));
        // At most four addresses are reported. Leaving by break rather than return keeps
        // freeifaddrs on the path, since the list belongs to this function.
        if (out.size() >= 4) break;
    }
    freeifaddrs(list);
    return out;
}

void LogNatStandIn() {
    // StartHosting and Connect both come here; the flag is shared by the whole process, so the
    // note appears once however many sessions are started.
    static std::once_flag once;
    std::call_once(once, [] {
        Log::Info(
            "NAT punch-through stand-in: games are reached by direct connection; the useNat flag is only passed "
            "to the master server");
    });
}

}  // namespace

// --- names --------------------------------------------------------------------------------------

std::string_view ConnectErrorName(ConnectError error) {
    switch (error) {
        case ConnectError::None: return "None";
        case ConnectError::ConnectionFailed: return "ConnectionFailed";
        case ConnectError::ServerFull: return "ServerFull";
        case ConnectError::VersionMismatch: return "VersionMismatch";
        case ConnectError::ServerNotReady: return "ServerNotReady";
        case ConnectError::AlreadyConnected: return "AlreadyConnected";
        case ConnectError::BadAddress: return "BadAddress";
        case ConnectError::NatPunchthroughFailed: return "NatPunchthroughFailed";
    }
    // Reached when the value is none of the enumerators, which an enum made by a cast can be. The
    // switch has no default, so a compiler can warn when a new enumerator lacks a name.
    return "UnknownError";
}

std::string_view ConnectErrorName(int error) {
    // The upper bound is written as the last error in the range; an enumerator placed after it
    // would be reported as unknown until this bound moves with it.
    if (error < 0 || error > static_cast<int>(ConnectError::NatPunchthroughFailed)) return "UnknownError";
    return ConnectErrorName(static_cast<ConnectError>(error));
}

// The remote-call names both ends must share: a digest of the registered classes and their
// methods, compared at connect.
std::uint64_t Network::MethodTableDigest() {
    // Worked out once, at the first call, and kept. Classes registered after that would not count,
    // so registration has to be finished before the first greeting is sent or checked.
    static const std::uint64_t digest = [] {
        std::uint64_t hash = 1469598103934665603ull;
        auto mix = [&hash](std::string_view text) {
            for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
            // A closing byte after each text keeps the boundaries in the digest: without it the
            // names "ab", "c" and "a", "bc" would mix the same bytes. 0xff does not occur in UTF-8
            // text.
            hash = (hash ^ 0xff) * 1099511628211ull;
        };
        // Classes come sorted by name; methods in registration order.
        for (const ClassInfo* info : Registry::Instance().All()) {
            mix(info->name());
            for (const MethodInfo& m : info->OwnMethods()) {
                // Methods that cannot be called from another machine are left out, so two builds
                // that differ only in those still match. A changed parameter kind, or another
                // order of remote methods within a class, does change the digest.
                if (!m.remote) continue;
                mix(m.name);
                for (ValueKind kind : m.params) mix(ValueKindName(kind));
            }
        }
        return hash;
    }();
    return digest;
}

// --- sender rules -------------------------------------------------------------------------------

bool RemoteRules::Declare(std::span<const RemoteRule> rules) {
    // Rules add up: declaring a method again adds a further rule and replaces none.
    RuleTable& table = Rules();
    std::lock_guard lock(table.mutex);
    for (const RemoteRule& rule : rules) {
        // The rule holds only a view of its method name, so the table keeps its own copy and
        // points the stored rule at it. Each string sits in its own allocation because growing the
        // vector would move the strings themselves, and a short string's characters move with it.
        table.names.push_back(std::make_unique<std::string>(rule.method));
        RemoteRule copy = rule;
        copy.method = *table.names.back();
        table.rules.emplace(std::string(rule.method), copy);
    }
    return true;
}

// Returns copies, so the caller can walk them after the lock is released. Their method names still
// point into the table and last only until Clear.
std::vector<RemoteRule> RemoteRules::For(std::string_view method) {
    RuleTable& table = Rules();
    std::lock_guard lock(table.mutex);
    std::vector<RemoteRule> out;
    auto [begin, end] = table.rules.equal_range(method);
    for (auto it = begin; it != end; ++it) out.push_back(it->second);
    return out;
}

bool RemoteRules::DeclareModes(std::span<const RemoteMode> modes) {
    RuleTable& table = Rules();
    std::lock_guard lock(table.mutex);
    // Unlike the sender rules, a later declaration for the same method replaces the earlier one.
    for (const RemoteMode& mode : modes) table.modes[std::string(mode.method)] = mode.mode;
    return true;
}

std::optional<SendMode> RemoteRules::ModeOf(std::string_view method) {
    RuleTable& table = Rules();
    std::lock_guard lock(table.mutex);
    auto it = table.modes.find(method);
    if (it == table.modes.end()) return std::nullopt;
    return it->second;
}

// The rules go before the names they point at, all under one lock, so no reader meets a rule whose
// name is gone.
void RemoteRules::Clear() {
    RuleTable& table = Rules();
    std::lock_guard lock(table.mutex);
    table.rules.clear();
    table.modes.clear();
    table.names.clear();
}

// Cuts to at most limit code points, not bytes, and never inside a UTF-8 sequence. Bytes of the
// form 10xxxxxx continue a character and are not counted. With limit 1, "éa" is the bytes C3 A9
// 61: C3 counts as one, A9 is skipped, and at 61 the limit is reached, so the first two bytes are
// returned.
std::string CutText(std::string_view text, std::size_t limit) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (points == limit) return std::string(text.substr(0, i));
        ++points;
    }
    return std::string(text);
}

// --- the service --------------------------------------------------------------------------------

Network::Network(Engine& engine) : engine_(engine) {
    SetBackend(nullptr);
    // Receiving happens in the network phase. The second hook flushes at the end of the frame, so
    // what scripts send after Poll does not wait for the next one. Both hooks hold a bare pointer
    // to this service, which must therefore live as long as the engine runs those phases.
    engine_.OnPhase(Phase::Network, [this] { Poll(); });
    engine_.OnPhase(Phase::EndOfFrame, [this] { Flush(); });
}

Network::~Network() {
    // The session is closed quietly here: EndSession raises no events, so no handler is called
    // while the service is being torn down. The master link is separate and has to be closed on
    // its own.
    EndSession();
    if (masterTransport_ && masterPeer_) masterTransport_->Disconnect(masterPeer_);
    if (masterTransport_) masterTransport_->Flush();
}

bool Network::isConnected() const {
    // A host counts as connected as soon as it listens, even with nobody joined. A client counts
    // only after the welcome, because until then it has no player number to sign messages with.
    return role_ == NetworkRole::Host || (role_ == NetworkRole::Client && clientState_ == ClientState::Connected);
}

int Network::connectionCount() const {
    if (role_ == NetworkRole::Client) return clientState_ == ClientState::Connected ? 1 : 0;
    int count = 0;
    // Links that have not been greeted yet are in peers_ too but are not players; counting them
    // would let waiting joiners fill the game.
    for (const auto& [id, peer] : peers_) count += peer.welcomed ? 1 : 0;
    return count;
}

std::vector<NetworkPlayer> Network::connections() const {
    std::vector<NetworkPlayer> out;
    // A client sees one connection, the host, which is player 0 in every session.
    if (role_ == NetworkRole::Client && clientState_ == ClientState::Connected) out.push_back(NetworkPlayer{0});
    for (const auto& [id, peer] : peers_)
        if (peer.welcomed) out.push_back(NetworkPlayer{peer.player});
    return out;
}

bool Network::dispatchHeld() const {
    // While this is true, Poll leaves events in the inbox in their order, so that messages for a
    // scene still to be loaded are not applied to the old one.
    return held_ || engine_.sceneLoadPending();
}

// True when no interface has a public address, and also when the interfaces cannot be read. The
// loop stops at the first public address, IPv4 or IPv6.
bool Network::UseNat() {
    bool isPublic = false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;
    for (ifaddrs* it = list; it && !isPublic; it = it->ifa_next) {
        if (!it->ifa_addr) continue;
        if (it->ifa_addr->sa_family == AF_INET) {
            isPublic = IsPublicV4(ntohl(reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr));
        } else if (it->ifa_addr->sa_family == AF_INET6) {
            isPublic = IsPublicV6(reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr);
        }
    }
    freeifaddrs(list);
    return !isPublic;
}

Status Network::StartHosting(int connections, std::uint16_t port, bool useNat) {
    if (role_ != NetworkRole::None) return Error{"the network is already in use"};
    // Checked before the conversion to size_t below, where a negative number would turn into a
    // huge slot count.
    if (connections < 0) return Error{"a negative connection count"};
    LogNatStandIn();
    auto transport = backend().MakeTransport();
    // Slots over the limit: a joiner of a full game hears why it was refused, and one address's
    // joiners waiting to greet never take the last free slot.
    if (Status listening =
            transport->Listen(bindAddress_, port, static_cast<std::size_t>(connections) + kMaxUngreetedPerAddress + 1);
        !listening) {
        return listening;
    }
    // The members change only once listening has succeeded, so a failed start leaves the network
    // unused and ready for another try.
    transport_ = std::move(transport);
    role_ = NetworkRole::Host;
    player_ = 0;
    maxConnections_ = connections;
    useNat_ = useNat;
    // The host is player 0 and joiners are numbered from 1. Numbers only go up within a session,
    // so a newcomer never inherits the number, or the view id range, of a player who left.
    nextPlayer_ = 1;
    viewCounter_ = 0;
    backlog_.clear();
    return {};
}

std::uint16_t Network::serverPort() const {
    return role_ == NetworkRole::Host && transport_ ? transport_->port() : 0;
}

// Only begins the connection. Success here means the attempt is under way; the outcome comes later
// through Poll, as connectedToHost or connectFailed. Failures known at once raise connectFailed as
// well as returning an error.
Status Network::Connect(std::string_view host, std::uint16_t port) {
    if (role_ != NetworkRole::None) {
        connectFailed.Raise(ConnectError::AlreadyConnected);
        Broadcast(NetworkEvents::kConnectFailed, {static_cast<int>(ConnectError::AlreadyConnected)});
        return Error{"the network is already in use"};
    }
    LogNatStandIn();
    auto transport = backend().MakeTransport();
    Result<net::PeerId> peer = transport->Connect(host, port);
    if (!peer) {
        connectFailed.Raise(ConnectError::BadAddress);
        Broadcast(NetworkEvents::kConnectFailed, {static_cast<int>(ConnectError::BadAddress)});
        return Error{peer.error()};
    }
    transport_ = std::move(transport);
    role_ = NetworkRole::Client;
    clientState_ = ClientState::Connecting;
    hostPeer_ = peer.value();
    // No number yet: the host assigns one in its welcome, and isConnected stays false until then.
    player_ = -1;
    return {};
}

// Brings the session back to its starting state without raising anything; callers raise the
// fitting event afterwards, when role() already reads None and a handler may start a new session.
// It does nothing harmful when no session is running. The link to the master server is left alone.
void Network::EndSession() {
    if (transport_) {
        if (role_ == NetworkRole::Host) {
            for (const auto& [id, peer] : peers_) transport_->Disconnect(id);
        } else if (hostPeer_) {
            transport_->Disconnect(hostPeer_);
        }
        // Must come before the reset below, since after that there is no transport left to carry
        // the goodbyes out.
        transport_->Flush();
    }
    transport_.reset();
    role_ = NetworkRole::None;
    player_ = -1;
    peers_.clear();
    backlog_.clear();
    instances_.clear();
    deferred_.clear();
    clientState_ = ClientState::Idle;
    hostPeer_ = 0;
    // What the link had delivered is of the old session.
    std::erase_if(inbox_, [](const Incoming& in) { return !in.fromMaster; });
}

void Network::Disconnect() {
    // Read before EndSession, which resets both the role and the client state. Without these
    // copies the decision to report the loss of the host would come too late.
    const NetworkRole role = role_;
    const bool wasConnected = role == NetworkRole::Client && clientState_ == ClientState::Connected;
    if (role == NetworkRole::Host) UnregisterGame();
    EndSession();
    if (wasConnected) {
        disconnectedFromHost.Raise(DisconnectCause::Closed);
        Broadcast(NetworkEvents::kDisconnectedFromHost, {static_cast<int>(DisconnectCause::Closed)});
    }
}

// --- sending ------------------------------------------------------------------------------------

void Network::SendToPeer(net::PeerId peer, const net::Message& message) {
    // Goes straight to one link, past the deferral that SendToClients applies. The handshake uses
    // it, on links that may not be welcomed yet.
    net::Encoded encoded = net::Encode(message);
    if (!encoded.ok()) {
        Log::Error(fmt::format("Network: message not sent ({})", net::WireFaultName(encoded.fault)));
        return;
    }
    transport_->Send(peer, encoded.bytes);
}

void Network::SendToHost(const net::Bytes& bytes) {
    if (transport_ && hostPeer_) transport_->Send(hostPeer_, bytes);
}

// Sends to each welcomed player but one. Passing 0 leaves nobody out, since 0 is the host itself.
// While the host is running a handler for a call it may relay, the bytes are queued instead, so
// that the relayed call reaches the clients first.
void Network::SendToClients(const net::Bytes& bytes, int exceptPlayer) {
    if (!transport_) return;
    if (deferring_) {
        deferred_.push_back(Deferred{bytes, exceptPlayer, -1});
        return;
    }
    for (const auto& [id, peer] : peers_)
        if (peer.welcomed && peer.player != exceptPlayer) transport_->Send(id, bytes);
}

void Network::SendDeferred() {
    std::vector<Deferred> waiting;
    // Swapping empties the member before anything else, so entries are also discarded when the
    // handler ended the session and there is no one left to send to.
    waiting.swap(deferred_);
    if (role_ != NetworkRole::Host || !transport_) return;
    for (const Deferred& d : waiting) {
        // A negative onlyPlayer marks a message for everybody but exceptPlayer; otherwise it is an
        // answer to one player, who may have left in the meantime and is then skipped.
        if (d.onlyPlayer < 0) {
            SendToClients(d.bytes, d.exceptPlayer);
            continue;
        }
        for (const auto& [id, peer] : peers_)
            if (peer.welcomed && peer.player == d.onlyPlayer) transport_->Send(id, d.bytes);
    }
}

// The order number comes from the counter shared with HostRelayRpc, so appending keeps the backlog
// sorted by order, as KeepBuffered needs for its search.
void Network::AddBacklog(bool instantiate, int sender, std::uint32_t view, const net::Bytes& bytes) {
    backlog_.push_back(BacklogEntry{backlogOrder_++, instantiate, sender, view, bytes});
}

// Stores a client's relayed call for later joiners, at the place it would have had if it had been
// stored before its handler ran. If the call took order 7 and its handler buffered one with order
// 8, the search finds the entry with 8 and inserts in front of it.
void Network::KeepBuffered(int sender, std::uint32_t view, const net::Bytes& bytes, std::uint64_t order) {
    const auto kept =
        static_cast<std::size_t>(std::count_if(backlog_.begin(), backlog_.end(), [sender](const BacklogEntry& e) {
            // Only calls count toward the share; objects have a limit of their own in HostReceive.
            return !e.instantiate && e.sender == sender;
        }));
    if (kept >= kMaxBufferedCallsPerSender) {
        Drop(sender, "a buffered call past the sender's share: relayed, not kept for joiners");
        return;
    }
    // In its place among what its handler kept meanwhile.
    auto at = std::upper_bound(backlog_.begin(), backlog_.end(), order,
                               [](std::uint64_t o, const BacklogEntry& e) { return o < e.order; });
    backlog_.insert(at, BacklogEntry{order, false, sender, view, bytes});
}

// Finds the view and reports why not when it returns null, so the caller just stops.
NetworkView* Network::ViewOwnedBy(int sender, std::uint32_t viewId) const {
    NetworkView* view = FindView(MakeViewId(viewId));
    if (!view) {
        Drop(sender, "unknown view");
        return nullptr;
    }
    if (view->owner_ != sender) {
        Drop(sender, "sender does not own the view");
        return nullptr;
    }
    return view;
}

void Network::Drop(int fromPlayer, std::string_view what) const {
    // Drops are noted under the player's label and written out from Poll. HostPeerLeft builds the
    // same label to forget them, so the two formats must stay alike.
    drops_.Note(fmt::format("player {}", fromPlayer), what, engine_.clock().unscaledTimeAsDouble());
}

// A joiner without a welcome has no player number, so it is noted under its address instead.
void Network::DropJoiner(const Peer& peer, std::string_view what) const {
    const std::string who = peer.welcomed ? fmt::format("player {}", peer.player)
                                          : fmt::format("a joiner at {}", peer.address.empty() ? "?" : peer.address);
    drops_.Note(who, what, engine_.clock().unscaledTimeAsDouble());
}

std::string Network::MethodName(const net::RpcMessage& message) const {
    // Id 0 means the name itself was sent; other ids are one above the registry's own number, as
    // MakeRpc writes them. An id outside the table gives empty text.
    if (message.methodId == 0) return message.method;
    auto name = Registry::Instance().MethodName(static_cast<std::uint16_t>(message.methodId - 1));
    return name ? std::string(*name) : std::string();
}

// Runs a call here, sends it, or both, as the mode and the role decide. A client runs its own copy
// and sends the bytes to the host, which relays them. A host stores buffered calls, runs its copy
// and sends to the clients. The call is encoded before anything runs, so one that cannot travel
// has no effect here either.
void Network::Rpc(NetworkViewId viewId, std::string_view method, SendMode mode, const Args& args) {
    Engine::Scope scope(engine_);  // handlers and new objects answer for this machine
    if (!isConnected()) {
        Log::Warning(fmt::format("Network: remote call {} not sent: no connection", method));
        return;
    }
    NetworkView* view = FindView(viewId);
    if (!view) {
        Log::Warning(fmt::format("Network: remote call {} not sent: no view {}", method, ViewValue(viewId)));
        return;
    }
    const bool runsHere = RunsHere(mode);
    // A host with nobody to hear the call keeps no bytes of it: it only runs here. The call is
    // refused alike either way (arguments that cannot travel, a message over the limit).
    const bool sendsBytes = SendsBytes(mode);
    if (!sendsBytes) {
        if (auto fault = RpcFault(method, args)) {
            Log::Error(fmt::format("Network: remote call {} not sent ({})", method, net::WireFaultName(*fault)));
            return;
        }
        if (runsHere) DispatchLocal(*view, std::string(method), args, player_);
        return;
    }
    net::RpcMessage message = MakeRpc(viewId, method, mode, args);
    net::Encoded encoded = net::Encode(message);
    if (!encoded.ok()) {
        Log::Error(fmt::format("Network: remote call {} not sent ({})", method, net::WireFaultName(encoded.fault)));
        return;
    }
    if (role_ == NetworkRole::Client) {
        // The sender's own copy runs first, inside the send.
        if (runsHere) DispatchLocal(*view, message.method, message.args, player_);
        SendToHost(encoded.bytes);
        return;
    }
    // Stored before the handler runs, so anything the handler buffers itself comes after this call
    // when a joiner replays the backlog.
    if (net::IsBuffered(mode)) AddBacklog(false, 0, message.view, encoded.bytes);
    if (runsHere) DispatchLocal(*view, message.method, message.args, player_);
    // The handler may have destroyed the view or ended the session.
    if (role_ == NetworkRole::Host) SendToClients(encoded.bytes, 0);
}

// Sends a call to a single player, which only the host can do because clients have no links to
// each other. Naming the host itself runs the call here, after the same check on its arguments.
// Such a call is not kept for joiners.
void Network::RpcTo(NetworkPlayer target, NetworkViewId viewId, std::string_view method, const Args& args) {
    Engine::Scope scope(engine_);
    if (role_ != NetworkRole::Host) {
        Log::Warning(
            fmt::format("Network: remote call {} to player {} not sent: only the hosting machine answers "
                        "one machine",
                        method, target.index));
        return;
    }
    NetworkView* view = FindView(viewId);
    if (!view) {
        Log::Warning(fmt::format("Network: remote call {} not sent: no view {}", method, ViewValue(viewId)));
        return;
    }
    if (target.index == player_) {
        if (auto fault = RpcFault(method, args)) {
            Log::Error(fmt::format("Network: remote call {} not sent ({})", method, net::WireFaultName(*fault)));
            return;
        }
        DispatchLocal(*view, std::string(method), args, player_);
        return;
    }
    net::Encoded encoded = net::Encode(MakeRpc(viewId, method, SendMode::Others, args));
    if (!encoded.ok()) {
        Log::Error(fmt::format("Network: remote call {} not sent ({})", method, net::WireFaultName(encoded.fault)));
        return;
    }
    for (const auto& [id, peer] : peers_) {
        if (!peer.welcomed || peer.player != target.index) continue;
        // Queued under the target's number while a relay is pending, so the answer does not
        // overtake the call that caused it. The bytes can be moved out because the loop returns
        // after the first match.
        if (deferring_) {
            deferred_.push_back(Deferred{std::move(encoded.bytes), -1, target.index});
        } else {
            transport_->Send(id, encoded.bytes);
        }
        return;
    }
    Log::Warning(fmt::format("Network: remote call {} not sent: player {} is not connected", method, target.index));
}

// Called from inside a handler to stop the call being dispatched. HostRelayRpc reads the reason
// once the handler returns, then neither relays nor stores the call. Outside a dispatch there is
// nothing to refuse and the reason is ignored.
void Network::RefuseCurrent(std::string_view reason) {
    if (current_) refused_ = std::string(reason);
}

bool Network::RunsHere(SendMode mode) const {
    return mode == SendMode::All || mode == SendMode::AllBuffered ||
           (mode == SendMode::Host && role_ == NetworkRole::Host);
}

bool Network::SendsBytes(SendMode mode) const {
    // A client always sends, since the host does the relaying. A host sends when someone is
    // welcomed or the call must be stored, but never for a call meant for the host alone.
    return role_ == NetworkRole::Client || (mode != SendMode::Host && (net::IsBuffered(mode) || HasWelcomedPeer()));
}

// False means exactly one thing: connected, the view exists, and the call would neither run here
// nor be sent, such as Others on a host with no players. Without a connection or a view it answers
// true, so those cases still reach Rpc and its warnings.
bool Network::Heard(NetworkViewId viewId, SendMode mode) const {
    if (!isConnected() || !FindView(viewId)) return true;
    return RunsHere(mode) || SendsBytes(mode);
}

net::RpcMessage Network::MakeRpc(NetworkViewId viewId, std::string_view method, SendMode mode, const Args& args) const {
    net::RpcMessage message;
    message.view = ViewValue(viewId);
    message.method = std::string(method);
    // Both ends share the method table (the greeting checks it), so a known name travels as its id.
    if (auto id = Registry::Instance().MethodId(method); id && *id < 0xffff)
        message.methodId = static_cast<std::uint16_t>(*id + 1);
    message.mode = mode;
    message.sender = player_;
    message.args = args;
    return message;
}

// Gives the reason a call could not be encoded, or nothing. It matters for calls that are not
// sent, which should fail alike with or without listeners.
std::optional<net::WireFault> Network::RpcFault(std::string_view method, const Args& args) const {
    // Plainly fine: few arguments of kinds that travel, far below the size limit (each argument
    // other than a text takes at most 20 bytes, the rest of the message at most 32 besides the
    // name). Anything else is encoded for the exact answer.
    bool plain = args.size() <= net::kMaxArguments;
    // An upper estimate that avoids encoding in the common case. A method name of 8 characters
    // with two arguments gives 32 + 8 + 40 = 80; if one of them is a text of 100 bytes, that is
    // added, making 180.
    std::size_t bound = 32 + method.size() + 20 * args.size();
    for (const Value& v : args) {
        switch (v.Kind()) {
            case ValueKind::Int:
            case ValueKind::Float:
            case ValueKind::Bool:
            case ValueKind::Vector3:
            case ValueKind::Quaternion:
            case ValueKind::NetworkPlayer:
            case ValueKind::NetworkViewId: break;
            case ValueKind::Text: bound += v.As<std::string>()->size(); break;
            default: plain = false; break;
        }
    }
    if (plain && bound <= net::kMaxMessageSize) return std::nullopt;
    // The view and the mode are placeholders: only the fault is wanted and the bytes are thrown
    // away.
    net::Encoded encoded = net::Encode(MakeRpc(NetworkViewId{}, method, SendMode::Host, args));
    if (encoded.ok()) return std::nullopt;
    return encoded.fault;
}

bool Network::HasWelcomedPeer() const {
    for (const auto& [id, peer] : peers_)
        if (peer.welcomed) return true;
    return false;
}

// --- views and objects --------------------------------------------------------------------------

NetworkView* Network::FindView(NetworkViewId id) const {
    auto it = views_.find(ViewValue(id));
    if (it == views_.end()) return nullptr;
    // The newest live view of that id (a kept object and its successor may share a scene id).
    for (auto v = it->second.rbegin(); v != it->second.rend(); ++v)
        if (NetworkView* view = v->Get()) return view;
    return nullptr;
}

// Enters the view under its current id, so id_ must be set first and must not change while it is
// registered, or Unregister would look under the wrong key. Entries of destroyed views are cleared
// on the way.
void Network::Register(NetworkView& view) {
    auto& list = views_[ViewValue(view.id_)];
    std::erase_if(list, [](const Ref<NetworkView>& r) { return r.IsNone(); });
    list.push_back(&view);
    view.registered_ = true;
}

void Network::Unregister(NetworkView& view) {
    // Often called twice for one view: DestroyObject takes it out first, and OnDestroy calls again
    // when the component goes. The flag makes the second call do nothing.
    if (!view.registered_) return;
    view.registered_ = false;
    auto it = views_.find(ViewValue(view.id_));
    if (it == views_.end()) return;
    std::erase_if(it->second, [&view](const Ref<NetworkView>& r) { return r.IsNone() || r.Get() == &view; });
    if (it->second.empty()) views_.erase(it);
}

// Hands out a run of consecutive ids from this player's own range, so machines can create objects
// without asking each other. With B for kInstantiatedViewBase, player 2 has base 3B; its first
// object with three views takes 3B+1 to 3B+3 and the next begins at 3B+4. Ids below B belong to
// the scene, and 0 means the range is used up.
std::uint32_t Network::AllocateViewIds(std::size_t count) {
    const std::uint32_t base = static_cast<std::uint32_t>(player_ + 1) * kInstantiatedViewBase;
    if (viewCounter_ + count + 1 >= kInstantiatedViewBase) return 0;
    const std::uint32_t first = base + viewCounter_ + 1;
    viewCounter_ += static_cast<std::uint32_t>(count);
    return first;
}

// Builds a networked object from a message. With an announce callback this machine is the creator:
// ids are allocated here and written into the message before the callback sends it. Without one
// the ids come from the message. Returns null when the template cannot be loaded.
GameObject* Network::MakeInstance(net::InstantiateMessage& message, const std::function<void()>& announce) {
    const bool allocate = static_cast<bool>(announce);
    auto source = engine_.resources().Load<Template>(message.path);
    if (!source) return nullptr;
    bool clash = false;
    GameObject* made =
        engine_.scene().Instantiate(*source, message.position, message.rotation, nullptr, [&](GameObject& root) {
            auto views = root.GetComponentsInChildren<NetworkView>(true);
            if (allocate) {
                // An object without views still takes one id, so that it can be named later when
                // it is destroyed.
                message.view = AllocateViewIds(std::max<std::size_t>(views.size(), 1));
                if (message.view == 0) {
                    Log::Error("Network: no view ids left on this machine");
                    return;
                }
            }
            std::uint32_t next = message.view;
            // Ids are given out in the order the views are found in the object, and only the first
            // one travels. Both ends therefore need the same template with its views in the same
            // order, or calls would reach the wrong view.
            for (NetworkView* view : views) {
                // Looked up before the view is registered, since afterwards the search would find
                // the view itself.
                if (FindView(MakeViewId(next))) clash = true;
                view->id_ = MakeViewId(next++);
                view->owner_ = message.owner;
                Register(*view);
            }
            if (announce) announce();
        });
    if (clash) Log::Warning(fmt::format("Network: instantiated view {} was already in use", message.view));
    if (made && message.view != 0) {
        std::erase_if(instances_, [](const auto& i) { return i.second.object.IsNone(); });
        // Remembers the object under its first id, which is the only way to find one that has no
        // views. Entries of objects already gone are cleared just before, so the map does not grow
        // with them.
        instances_[message.view] = Instance{made, message.owner};
    }
    return made;
}

GameObject* Network::Instantiate(std::string_view templatePath, const Vector3& position, const Quaternion& rotation,
                                 int group) {
    Engine::Scope scope(engine_);
    if (!isConnected()) {
        Log::Warning(fmt::format("Network: {} not instantiated: no connection", templatePath));
        return nullptr;
    }
    // Loaded here as well as in MakeInstance, so that a missing template is reported before any
    // message is made.
    auto source = engine_.resources().Load<Template>(templatePath);
    if (!source) {
        Log::Error(fmt::format("Network: no template {} to instantiate", templatePath));
        return nullptr;
    }
    net::InstantiateMessage message;
    message.owner = player_;
    message.path = std::string(templatePath);
    message.position = position;
    message.rotation = rotation;
    message.group = group;
    if (message.path.size() > 4096) {
        Log::Error("Network: template path too long to instantiate");
        return nullptr;
    }
    // Sent once the ids are bound and before the copy's creation steps, so that a call those steps
    // send never overtakes the object.
    return MakeInstance(message, [this, &message] {
        net::Encoded encoded = net::Encode(message);
        if (!encoded.ok()) return;
        if (role_ == NetworkRole::Host) {
            AddBacklog(true, 0, message.view, encoded.bytes);
            SendToClients(encoded.bytes, 0);
        } else {
            SendToHost(encoded.bytes);
        }
    });
}

// Accepts the id of any registered view, giving the object that view sits on, or the first id of
// an instantiated object without views.
GameObject* Network::ObjectOf(std::uint32_t id) const {
    if (NetworkView* view = FindView(MakeViewId(id))) return &view->gameObject();
    auto it = instances_.find(id);
    return it == instances_.end() ? nullptr : it->second.object.Get();
}

std::optional<int> Network::OwnerOf(std::uint32_t id) const {
    if (NetworkView* view = FindView(MakeViewId(id))) return view->owner_;
    auto it = instances_.find(id);
    if (it == instances_.end() || it->second.object.IsNone()) return std::nullopt;
    return it->second.owner;
}

// Takes an object out of the tables and then out of the scene. If a list is given, it receives the
// id asked for and those of the views underneath, each view id added beside it once, so the caller
// can clear the backlog for the whole object.
void Network::DestroyObject(std::uint32_t id, std::vector<std::uint32_t>* views) {
    GameObject* root = ObjectOf(id);
    if (!root) return;
    if (views) views->push_back(id);
    for (NetworkView* v : root->GetComponentsInChildren<NetworkView>(true)) {
        if (views && ViewValue(v->id_) != id) views->push_back(ViewValue(v->id_));
        // Done before the scene is told to destroy the object, so messages handled from here on no
        // longer find these views.
        Unregister(*v);
    }
    std::erase_if(instances_, [root](const auto& i) { return i.second.object.Get() == root; });
    engine_.scene().Destroy(root);
}

std::size_t Network::InstancesOf(int owner) const {
    return static_cast<std::size_t>(std::count_if(instances_.begin(), instances_.end(), [owner](const auto& i) {
        return i.second.owner == owner && !i.second.object.IsNone();
    }));
}

// Removes the creation as well as the calls for those views. A later joiner then never hears of
// the object, which is why destructions themselves need not be stored.
void Network::ForgetBacklogOf(const std::vector<std::uint32_t>& views) {
    std::erase_if(backlog_, [&views](const BacklogEntry& e) {
        return std::find(views.begin(), views.end(), e.view) != views.end();
    });
}

// A host may destroy any object with a known owner, a client only its own. The object goes here
// first and the others are told afterwards.
void Network::Destroy(NetworkViewId viewId) {
    Engine::Scope scope(engine_);  // handlers and new objects answer for this machine
    if (!isConnected()) {
        Log::Warning(fmt::format("Network: view {} not destroyed: no connection", ViewValue(viewId)));
        return;
    }
    const std::optional<int> owner = OwnerOf(ViewValue(viewId));
    if (!owner) {
        Log::Warning(fmt::format("Network: no view {} to destroy", ViewValue(viewId)));
        return;
    }
    if (role_ == NetworkRole::Client && *owner != player_) {
        Log::Warning(fmt::format("Network: view {} not destroyed: another machine owns it", ViewValue(viewId)));
        return;
    }
    net::Encoded encoded = net::Encode(net::DestroyMessage{ViewValue(viewId)});
    // The ids have to be collected during destruction, because afterwards the object can no longer
    // be asked which views it had.
    std::vector<std::uint32_t> gone;
    DestroyObject(ViewValue(viewId), &gone);
    if (role_ == NetworkRole::Host) {
        ForgetBacklogOf(gone);
        SendToClients(encoded.bytes, 0);
    } else {
        SendToHost(encoded.bytes);
    }
}

void Network::RemoveBufferedCalls(NetworkPlayer player) {
    if (role_ != NetworkRole::Host) return;
    std::erase_if(backlog_, [player](const BacklogEntry& e) { return !e.instantiate && e.sender == player.index; });
}

void Network::DestroyPlayerObjects(NetworkPlayer player) {
    if (role_ != NetworkRole::Host) return;
    // By owner, views or none: the objects themselves, then what the backlog still holds of them.
    std::vector<std::uint32_t> owned;
    // Ids are gathered first and destroyed afterwards, since destroying changes both maps being
    // walked. Scene views, whose ids lie below the base, are left alone.
    for (const auto& [id, list] : views_) {
        for (const auto& ref : list) {
            NetworkView* view = ref.Get();
            if (view && view->owner_ == player.index && id >= kInstantiatedViewBase) owned.push_back(id);
        }
    }
    for (const auto& [id, instance] : instances_)
        if (instance.owner == player.index && !instance.object.IsNone()) owned.push_back(id);
    // An object with views is found through both maps, so its first id can appear twice; sorting
    // brings equal ids together for unique to remove.
    std::sort(owned.begin(), owned.end());
    owned.erase(std::unique(owned.begin(), owned.end()), owned.end());
    // Destroying one object may take views with later ids along with it, so each id is checked
    // again before it is used; otherwise Destroy would warn about views already gone.
    for (std::uint32_t id : owned)
        if (ObjectOf(id)) Destroy(MakeViewId(id));
    std::erase_if(backlog_, [player](const BacklogEntry& e) { return e.instantiate && e.sender == player.index; });
}

// --- dispatch -----------------------------------------------------------------------------------

bool Network::HasHandler(const GameObject& object, std::string_view method, const Args& args, bool* nameKnown) const {
    bool any = false;
    *nameKnown = false;
    for (const auto& c : object.components()) {
        const ClassInfo& info = c->GetClass();
        if (!HasRemoteNamed(info, method)) continue;
        *nameKnown = true;
        if (StrictMethod(info, method, args)) any = true;
    }
    return any;
}

// Runs a call on the components of the view's object that have a fitting remote handler. Pass
// checked as true only when HasHandler has already answered for the same method and arguments, as
// HostRelayRpc does. The sender is handed to the handlers in the MessageInfo.
void Network::DispatchLocal(NetworkView& view, const std::string& method, const Args& args, int sender, bool checked) {
    GameObject& object = view.gameObject();
    bool nameKnown = false;
    if (!checked && !HasHandler(object, method, args, &nameKnown)) {
        Drop(sender, nameKnown ? "arguments do not fit the handler" : "unknown method");
        return;
    }
    MessageInfo info{NetworkPlayer{sender}, engine_.clock().unscaledTime(), view.id_};
    // The call being dispatched is this one until the dispatch ends, however it ends.
    struct Restore {
        const MessageInfo*& slot;
        const MessageInfo* outer;
        ~Restore() { slot = outer; }
    } restore{current_, current_};
    // Points at a local, which is valid only until this function returns. Restore puts the outer
    // call back, so a handler that makes another call finds its own call current again afterwards.
    current_ = &info;
    // Every component of the object with a handler of that name, enabled or not; the list is taken
    // first, since a handler may add or remove components.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object.components()) targets.emplace_back(c.get());
    for (const Ref<Component>& ref : targets) {
        // Empty when an earlier handler of this same call destroyed the component.
        Component* c = ref.Get();
        if (!c) continue;
        const MethodInfo* m = StrictMethod(c->GetClass(), method, args);
        if (!m) continue;
        Guarded([&] { return fmt::format("remote call {}", method); }, [&] { c->Run(*m, args, &info); });
    }
}

// Applies the rules declared for the method; each must hold, and a method without rules passes. It
// may change the message, because a text over its limit is shortened rather than refused. Changes
// made here are what the host runs and what it relays.
bool Network::CheckSender(net::RpcMessage& message, const NetworkView& view) const {
    const int sender = message.sender;
    for (const RemoteRule& rule : RemoteRules::For(message.method)) {
        switch (rule.check) {
            case SenderCheck::HostOnly:
                // Client calls are the ones checked here, and their players are numbered from 1,
                // so this rule refuses each of them. The host's own calls do not pass this way.
                if (sender != 0) return false;
                break;
            case SenderCheck::PlayerArgument: {
                if (rule.argument < 0 || static_cast<std::size_t>(rule.argument) >= message.args.size()) return false;
                auto player = PlayerOf(message.args[static_cast<std::size_t>(rule.argument)]);
                // The argument has to name the sender itself, so a client cannot speak in another
                // player's name.
                if (!player || *player != sender) return false;
                break;
            }
            case SenderCheck::OwnsView:
                if (view.owner_ != sender) return false;
                break;
            case SenderCheck::OwnsViewArgument:
            case SenderCheck::OwnsViewOrViewArgument: {
                // Owning the addressed view is enough. The break leaves the switch and not the
                // loop, so the remaining rules are still checked.
                if (rule.check == SenderCheck::OwnsViewOrViewArgument && view.owner_ == sender) break;
                if (rule.argument < 0 || static_cast<std::size_t>(rule.argument) >= message.args.size()) return false;
                auto id = ViewOf(message.args[static_cast<std::size_t>(rule.argument)]);
                const NetworkView* named = id ? FindView(MakeViewId(*id)) : nullptr;
                if (!named || named->owner_ != sender) return false;
                break;
            }
            case SenderCheck::TextLimit: {
                if (rule.argument < 0 || static_cast<std::size_t>(rule.argument) >= message.args.size()) return false;
                Value& arg = message.args[static_cast<std::size_t>(rule.argument)];
                // The byte count is a cheap first test: a text has at least as many bytes as code
                // points, so one within the limit by bytes needs no cutting. One over it by bytes
                // may still fit, and then CutText returns it whole and the argument stays as it
                // was.
                if (const auto* text = arg.As<std::string>(); text && text->size() > rule.limit) {
                    std::string cut = CutText(*text, rule.limit);
                    if (cut.size() != text->size()) arg = Value(std::move(cut));
                }
                break;
            }
        }
    }
    return true;
}

// Handles a client's call on the host: fixes the sender, checks handler and rules, settles the
// mode, runs the call here, then relays it unless it was for the host alone or was refused.
void Network::HostRelayRpc(Peer& from, net::RpcMessage& message) {
    // Copied because the handler may end the session, which clears peers_ and leaves the reference
    // without an object. After the dispatch only this copy is used.
    const int fromPlayer = from.player;
    message.sender = fromPlayer;  // the true sender, whatever the client claimed
    NetworkView* view = FindView(MakeViewId(message.view));
    if (!view) {
        Drop(fromPlayer, "unknown view");
        return;
    }
    bool nameKnown = false;
    if (!HasHandler(view->gameObject(), message.method, message.args, &nameKnown)) {
        Drop(fromPlayer, nameKnown ? "arguments do not fit the handler" : "unknown method");
        return;
    }
    if (!CheckSender(message, *view)) {
        Drop(fromPlayer, "sender not allowed for this message");
        return;
    }
    // Relayed in the mode the message is declared with, not the one the client wrote.
    if (auto declared = RemoteRules::ModeOf(message.method)) message.mode = *declared;
    // A call answered by the host alone also costs a token from the second, separate bucket, on
    // top of the message token taken in HostReceive.
    if (message.mode == SendMode::Host && !TakeToken(from, true)) {
        Drop(fromPlayer, "questions faster than a joiner asks");
        return;
    }
    // The host's handler checks the call first; what it sends meanwhile goes out behind the call.
    const bool relay = message.mode != SendMode::Host;
    const bool outerDeferring = deferring_;
    deferring_ = deferring_ || relay;
    // Taken before the handler runs, to hold this call's place in the backlog. Whether it is
    // stored is known only afterwards.
    const std::uint64_t order = backlogOrder_++;
    refused_.reset();
    DispatchLocal(*view, message.method, message.args, fromPlayer, true);
    // Put back to what it was rather than cleared, so an outer relay still in progress keeps
    // deferring.
    deferring_ = outerDeferring;
    std::optional<std::string> refused = std::move(refused_);
    // Moving out of an optional leaves it holding an emptied value, so without this reset the next
    // call would look refused.
    refused_.reset();
    if (refused) Drop(fromPlayer, "refused by its handler: " + *refused);
    if (relay && !refused && role_ == NetworkRole::Host) {
        // Encoded only now, so the clients receive the true sender, the declared mode and any
        // shortened text. The sender is left out of the relay, having run its own copy when it
        // sent the call.
        net::Encoded encoded = net::Encode(message);
        if (encoded.ok()) {
            if (net::IsBuffered(message.mode)) KeepBuffered(fromPlayer, message.view, encoded.bytes, order);
            SendToClients(encoded.bytes, fromPlayer);
        }
    }
    // Reached after a refusal too: the call is not passed on, but what the handler sent, perhaps
    // an answer to the player, still goes out.
    if (!deferring_) SendDeferred();
}

// Two token buckets per player, one for messages and one for questions. Both are refilled for the
// time since the last call, up to their burst size, before one is charged. At a rate of R per
// second, half a second adds R / 2; a message needs a whole token, and what is left over stays for
// later.
bool Network::TakeToken(Peer& peer, bool question) {
    const double now = engine_.clock().unscaledTimeAsDouble();
    const double elapsed = std::max(0.0, now - peer.filledAt);
    peer.filledAt = now;
    peer.messages = std::min(kPeerMessageBurst, peer.messages + elapsed * kPeerMessagesPerSecond);
    peer.questions = std::min(kPeerQuestionBurst, peer.questions + elapsed * kPeerQuestionsPerSecond);
    double& bucket = question ? peer.questions : peer.messages;
    if (bucket < 1.0) return false;
    bucket -= 1.0;
    return true;
}

void Network::DropSilentPeers() {
    // While dispatch is held a greeting may be waiting in the queue: nobody is judged then.
    if (role_ != NetworkRole::Host || !transport_ || dispatchHeld()) return;
    const double now = engine_.clock().unscaledTimeAsDouble();
    // Collected first, because erasing from peers_ while walking it would invalidate the loop.
    std::vector<net::PeerId> silent;
    for (const auto& [id, peer] : peers_)
        if (!peer.welcomed && now - peer.connectedAt > kGreetingSeconds) silent.push_back(id);
    for (net::PeerId id : silent) {
        DropJoiner(peers_[id], "no greeting in time");
        transport_->Disconnect(id);
        peers_.erase(id);
    }
}

void Network::HostHello(net::PeerId peer, Peer& from, const net::HelloMessage& hello) {
    if (from.welcomed) {
        Drop(from.player, "a second greeting");
        return;
    }
    std::optional<net::RejectReason> reject;
    // The version is judged first, so a build that does not match hears that reason even when the
    // game is also full or not accepting.
    if (hello.protocolVersion != net::kProtocolVersion || hello.methodTable != MethodTableDigest()) {
        reject = net::RejectReason::Version;
    } else if (!accepting_) {
        reject = net::RejectReason::NotReady;
    } else if (connectionCount() >= maxConnections_) {
        reject = net::RejectReason::Full;
    }
    if (reject) {
        Log::Info(fmt::format("Network: a joiner at {} was refused ({})", from.address.empty() ? "?" : from.address,
                              net::RejectReasonName(*reject)));
        SendToPeer(peer, net::RejectMessage{*reject});
        transport_->Disconnect(peer);
        // Destroys the object that from refers to, so the function has to return without touching
        // it again.
        peers_.erase(peer);
        return;
    }
    from.player = nextPlayer_++;
    from.welcomed = true;
    // The welcome has to be first on the link, since a client drops other messages until it has
    // one. The backlog follows, and the join events come last, so whatever their handlers send
    // arrives after the objects it may refer to.
    SendToPeer(peer, net::WelcomeMessage{from.player});
    // Everything buffered, in its original order, before any live traffic.
    for (const BacklogEntry& entry : backlog_) transport_->Send(peer, entry.bytes);
    MasterUpdate();
    const NetworkPlayer joined{from.player};
    playerJoined.Raise(joined);
    Broadcast(NetworkEvents::kPlayerJoined, {joined});
}

void Network::HostPeerLeft(net::PeerId peer) {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    // Copied and erased before any handler runs: connectionCount is then already right, and
    // nothing sent during the clean-up goes to the closed link.
    const Peer left = it->second;
    peers_.erase(it);
    if (!left.welcomed) return;
    const NetworkPlayer player{left.player};
    // What its objects carry can still be let go (or handed on) while they exist.
    Broadcast(NetworkEvents::kPlayerLeaving, {player});
    // Calls and objects go before playerLeft is raised, so its handlers see the game without them.
    RemoveBufferedCalls(player);
    DestroyPlayerObjects(player);
    drops_.Forget(fmt::format("player {}", left.player), engine_.clock().unscaledTimeAsDouble());
    MasterUpdate();
    playerLeft.Raise(player);
    Broadcast(NetworkEvents::kPlayerLeft, {player});
}

// Sorts a client's message by type. A greeting is taken before the welcome check and without a
// token; everything else needs a welcomed player with a token left. Ownership claims in messages
// are replaced or checked against the link the message came from.
void Network::HostReceive(net::PeerId peer, Peer& from, net::Message& message) {
    if (auto* hello = std::get_if<net::HelloMessage>(&message)) {
        HostHello(peer, from, *hello);
        return;
    }
    if (!from.welcomed) {
        DropJoiner(from, "sent before the greeting");
        return;
    }
    const int sender = from.player;
    if (!TakeToken(from, false)) {
        Drop(sender, "messages faster than a player sends");
        return;
    }
    if (auto* rpc = std::get_if<net::RpcMessage>(&message)) {
        rpc->method = MethodName(*rpc);
        HostRelayRpc(from, *rpc);
        return;
    }
    if (auto* inst = std::get_if<net::InstantiateMessage>(&message)) {
        inst->owner = sender;
        // The quotient tells whose range an id lies in. With base B, player 2 may use 3B up to 4B
        // - 1, where the division gives 3 = 2 + 1; any other quotient is dropped.
        if (inst->view / kInstantiatedViewBase != static_cast<std::uint32_t>(sender + 1)) {
            Drop(sender, "view id outside the sender's range");
            return;
        }
        if (FindView(MakeViewId(inst->view))) {
            Drop(sender, "view id already in use");
            return;
        }
        if (!IsSafeResourcePath(inst->path) || !engine_.resources().Load<Template>(inst->path)) {
            Drop(sender, "unknown template");
            return;
        }
        // A further filter that the game can set; without one, any template that loads is
        // accepted.
        if (clientTemplates_ && !clientTemplates_(inst->path)) {
            Drop(sender, "a template clients do not make");
            return;
        }
        if (InstancesOf(sender) >= kMaxInstancesPerClient) {
            Drop(sender, "more objects than a client makes");
            return;
        }
        net::Encoded encoded = net::Encode(*inst);
        if (!encoded.ok()) return;
        // Stored and relayed before the copy is made here, so that calls sent by the copy's
        // creation steps come after the object, both live and in the backlog.
        AddBacklog(true, sender, inst->view, encoded.bytes);
        SendToClients(encoded.bytes, sender);
        MakeInstance(*inst, {});
        return;
    }
    if (auto* destroy = std::get_if<net::DestroyMessage>(&message)) {
        const std::optional<int> owner = OwnerOf(destroy->view);
        if (!owner || *owner != sender) {
            Drop(sender, owner ? "sender does not own the view" : "unknown view");
            return;
        }
        std::vector<std::uint32_t> gone;
        DestroyObject(destroy->view, &gone);
        ForgetBacklogOf(gone);
        net::Encoded encoded = net::Encode(*destroy);
        SendToClients(encoded.bytes, sender);
        return;
    }
    if (auto* state = std::get_if<net::StateMessage>(&message)) {
        // States are applied and passed on but not stored; a joiner learns them from the regular
        // refresh in StreamStates.
        NetworkView* view = ViewOwnedBy(sender, state->view);
        if (!view) return;
        ApplyState(*view, state->state);
        net::Encoded encoded = net::Encode(*state);
        if (encoded.ok()) SendToClients(encoded.bytes, sender);
        return;
    }
    Drop(sender, "not a message a client sends");
}

void Network::ClientReceive(net::Message& message) {
    if (clientState_ != ClientState::Connected) {
        // Player 0 is the host, so a welcome must carry a number above it to count.
        if (auto* welcome = std::get_if<net::WelcomeMessage>(&message); welcome && welcome->player > 0) {
            player_ = welcome->player;
            clientState_ = ClientState::Connected;
            // The number just assigned sets a new id range, which starts from its beginning.
            viewCounter_ = 0;
            connectedToHost.Raise();
            Broadcast(NetworkEvents::kConnectedToHost, {});
            return;
        }
        if (auto* reject = std::get_if<net::RejectMessage>(&message)) {
            ConnectError error = ConnectError::ConnectionFailed;
            switch (reject->reason) {
                case net::RejectReason::Full: error = ConnectError::ServerFull; break;
                case net::RejectReason::Version: error = ConnectError::VersionMismatch; break;
                case net::RejectReason::NotReady: error = ConnectError::ServerNotReady; break;
            }
            // Ends the session first, so a handler of connectFailed finds the network free and can
            // try again.
            EndSession();
            connectFailed.Raise(error);
            Broadcast(NetworkEvents::kConnectFailed, {static_cast<int>(error)});
            return;
        }
        Drop(0, "sent before the welcome");
        return;
    }
    if (auto* rpc = std::get_if<net::RpcMessage>(&message)) {
        NetworkView* view = FindView(MakeViewId(rpc->view));
        if (!view) {
            Drop(rpc->sender, "unknown view");
            return;
        }
        // The sender shown to handlers is the one the host wrote into the message, not the link it
        // came over, which is the host's in any case.
        DispatchLocal(*view, MethodName(*rpc), rpc->args, rpc->sender);
        return;
    }
    if (auto* inst = std::get_if<net::InstantiateMessage>(&message)) {
        if (!IsSafeResourcePath(inst->path) || !MakeInstance(*inst, {})) Drop(0, "unknown template");
        return;
    }
    if (auto* destroy = std::get_if<net::DestroyMessage>(&message)) {
        if (ObjectOf(destroy->view)) {
            DestroyObject(destroy->view, nullptr);
        } else {
            Drop(0, "unknown view");
        }
        return;
    }
    if (auto* state = std::get_if<net::StateMessage>(&message)) {
        NetworkView* view = FindView(MakeViewId(state->view));
        if (!view) {
            Drop(0, "unknown view");
            return;
        }
        // The owner's own copy is the source of the state, so an update from outside must not
        // overwrite it.
        if (view->owner_ == player_) {
            Drop(0, "state of an own view");
            return;
        }
        ApplyState(*view, state->state);
        return;
    }
    Drop(0, "not a message the host sends");
}

void Network::HandleGame(net::TransportEvent& event) {
    switch (event.kind) {
        // On a host, a new link is only recorded and is no player until it greets. On a client,
        // the link being up is the moment to send the greeting.
        case net::TransportEvent::Kind::Connected:
            if (role_ == NetworkRole::Host) {
                Peer peer;
                peer.connectedAt = peer.filledAt = engine_.clock().unscaledTimeAsDouble();
                peer.address = transport_->PeerAddress(event.peer);
                // The newcomer is not in the table yet and is not counted, so with a limit of N
                // the link refused is the one that finds N others waiting. Its later disconnect
                // event finds no entry and is ignored.
                const auto waiting =
                    static_cast<std::size_t>(std::count_if(peers_.begin(), peers_.end(), [&](const auto& p) {
                        return !p.second.welcomed && p.second.address == peer.address;
                    }));
                if (waiting >= kMaxUngreetedPerAddress) {
                    DropJoiner(peer, "too many joiners from one address waiting to greet");
                    transport_->Disconnect(event.peer);
                    return;
                }
                peers_[event.peer] = peer;
            } else if (role_ == NetworkRole::Client && event.peer == hostPeer_) {
                clientState_ = ClientState::Handshaking;
                SendToPeer(hostPeer_, net::HelloMessage{net::kProtocolVersion, buildTag_, MethodTableDigest()});
            }
            return;
        case net::TransportEvent::Kind::Disconnected:
            if (role_ == NetworkRole::Host) {
                HostPeerLeft(event.peer);
            } else if (role_ == NetworkRole::Client && event.peer == hostPeer_) {
                const bool wasConnected = clientState_ == ClientState::Connected;
                // The link is already gone; clearing the id keeps EndSession from disconnecting it
                // again.
                hostPeer_ = 0;
                EndSession();
                // A loss before the welcome means the attempt failed, so connectFailed is raised
                // instead of disconnectedFromHost.
                if (wasConnected) {
                    const DisconnectCause cause =
                        event.cause == net::DisconnectCause::Lost ? DisconnectCause::Lost : DisconnectCause::Closed;
                    disconnectedFromHost.Raise(cause);
                    Broadcast(NetworkEvents::kDisconnectedFromHost, {static_cast<int>(cause)});
                } else {
                    connectFailed.Raise(ConnectError::ConnectionFailed);
                    Broadcast(NetworkEvents::kConnectFailed, {static_cast<int>(ConnectError::ConnectionFailed)});
                }
            }
            return;
        case net::TransportEvent::Kind::Received: {
            net::Decoded decoded = net::Decode(event.data);
            if (role_ == NetworkRole::Host) {
                auto it = peers_.find(event.peer);
                // Messages may still be queued from a link that was refused or dropped; they have
                // no entry and are passed over.
                if (it == peers_.end()) return;
                if (!decoded.message) {
                    Drop(it->second.player, net::WireFaultName(decoded.fault));
                    return;
                }
                HostReceive(event.peer, it->second, *decoded.message);
            } else if (role_ == NetworkRole::Client && event.peer == hostPeer_) {
                if (!decoded.message) {
                    Drop(0, net::WireFaultName(decoded.fault));
                    return;
                }
                ClientReceive(*decoded.message);
            }
            return;
        }
    }
}

// Calls a method on this machine's components, not across the network. Objects inactive in the
// hierarchy are left out. The targets are collected first, since a handler may create or destroy
// objects while the loop runs.
void Network::Broadcast(std::string_view method, const Args& args) {
    std::vector<Ref<Component>> targets;
    for (const auto& object : engine_.scene().objects()) {
        if (!object->activeInHierarchy()) continue;
        for (const auto& c : object->components())
            if (c->GetClass().HasMethod(method)) targets.emplace_back(c.get());
    }
    // The call being dispatched stays the current one, whatever a handler throws.
    struct Restore {
        const MessageInfo*& slot;
        const MessageInfo* outer;
        ~Restore() { slot = outer; }
    } restore{current_, current_};
    for (const Ref<Component>& ref : targets) {
        Component* c = ref.Get();
        if (!c) continue;
        Guarded(method, [&] { c->Call(method, args); });
    }
}

// --- the movement stream ------------------------------------------------------------------------

void Network::ApplyState(NetworkView& view, const net::Bytes& state) {
    // Views without a callback take no part in the state stream. The same callback reads here and
    // writes in StreamStates, so the two directions use one field order.
    if (!view.serialise) return;
    net::StateStream stream = net::StateStream::Reader(state);
    view.serialise(stream);
    if (!stream.ok()) Log::Warning(fmt::format("Network: state of view {} unreadable", ViewValue(view.id_)));
}

void Network::StreamStates() {
    if (!isConnected() || sendRate_ <= 0) return;
    const double now = engine_.clock().unscaledTime();
    // The small allowance keeps rounding from costing a frame. At 20 sends a second the gap is
    // 0.05 s; a measured 0.0499995 s plus 0.000001 s passes, where the bare value would wait for
    // the next frame.
    if (now - lastStream_ + 1e-6 < 1.0 / sendRate_) return;
    // Counts from now and not from the time that was due, so a long frame is not followed by a
    // burst of catching up.
    lastStream_ = now;
    std::vector<NetworkView*> mine;
    for (const auto& [id, list] : views_)
        for (const auto& ref : list)
            if (NetworkView* v = ref.Get(); v && v->serialise && v->owner_ == player_) mine.push_back(v);
    // A fixed order by id, independent of the order in which views were registered.
    std::sort(mine.begin(), mine.end(), [](NetworkView* a, NetworkView* b) { return a->id_.id < b->id_.id; });
    for (NetworkView* view : mine) {
        net::StateStream stream = net::StateStream::Writer();
        view->serialise(stream);
        if (!stream.ok()) {
            Log::Warning(
                fmt::format("Network: state of view {} is over {} bytes", ViewValue(view->id_), net::kMaxStateBytes));
            continue;
        }
        // An unchanged state goes again now and then, so that a joiner learns where things stand.
        if (stream.bytes() == view->lastSent_ && now - view->lastSentAt_ < kStateRefresh) continue;
        view->lastSent_ = stream.bytes();
        view->lastSentAt_ = now;
        net::Encoded encoded = net::Encode(net::StateMessage{ViewValue(view->id_), stream.bytes()});
        if (!encoded.ok()) continue;
        if (role_ == NetworkRole::Host) {
            SendToClients(encoded.bytes, 0);
        } else {
            SendToHost(encoded.bytes);
        }
    }
}

// --- the frame ----------------------------------------------------------------------------------

void Network::Poll() {
    Engine::Scope scope(engine_);  // handlers and new objects answer for this machine
    std::vector<net::TransportEvent> events;
    if (transport_) {
        transport_->Poll(events);
        for (auto& e : events) inbox_.push_back(Incoming{false, std::move(e)});
        events.clear();
    }
    if (masterTransport_) {
        masterTransport_->Poll(events);
        for (auto& e : events) inbox_.push_back(Incoming{true, std::move(e)});
    }
    // Asked again before each event, because a handler may start a scene load. What is left stays
    // in the inbox, in order, for a later frame.
    while (!inbox_.empty() && !dispatchHeld()) {
        // Taken out before it is handled: the handler may end the session, and EndSession erases
        // game events from this same queue.
        Incoming in = std::move(inbox_.front());
        inbox_.pop_front();
        if (in.fromMaster) {
            HandleMaster(in.event);
        } else {
            HandleGame(in.event);
        }
    }
    DropSilentPeers();
    RetryRegistration();
    drops_.Flush(engine_.clock().unscaledTimeAsDouble());
    StreamStates();
    Flush();
}

void Network::Flush() {
    if (transport_) transport_->Flush();
    if (masterTransport_) masterTransport_->Flush();
}

// --- the master server --------------------------------------------------------------------------

void Network::SetMasterServer(std::string host, std::uint16_t port) {
    // A new address drops the old link together with the requests queued for it. The next request
    // opens a link to the new server; setting the same address again changes nothing.
    if (host != masterHost_ || port != masterPort_) {
        if (masterTransport_ && masterPeer_) masterTransport_->Disconnect(masterPeer_);
        masterTransport_.reset();
        masterPeer_ = 0;
        masterConnected_ = false;
        masterPending_.clear();
    }
    masterHost_ = std::move(host);
    masterPort_ = port;
}

// Opens the link on the first request, so nothing connects until something is asked. Requests made
// before the link is up wait in masterPending_, and HandleMaster sends them in order.
void Network::SendMaster(const net::Message& message) {
    net::Encoded encoded = net::Encode(message, net::kMaxMasterRequestSize);
    if (!encoded.ok()) {
        Log::Error(fmt::format("Network: master-server request not sent ({})", net::WireFaultName(encoded.fault)));
        return;
    }
    if (!masterTransport_) {
        masterTransport_ = backend().MakeTransport();
        Result<net::PeerId> peer = masterTransport_->Connect(masterHost_, masterPort_);
        if (!peer) {
            masterTransport_.reset();
            // Only a registration is tried again later; a failed list request is just reported.
            if (registration_) masterRetryAt_ = engine_.clock().unscaledTimeAsDouble() + kMasterRetrySeconds;
            if (!masterRetrying_)
                Broadcast(NetworkEvents::kMasterServerUnreachable, {static_cast<int>(ConnectError::BadAddress)});
            return;
        }
        masterPeer_ = peer.value();
        masterConnected_ = false;
    }
    if (masterConnected_) {
        masterTransport_->Send(masterPeer_, encoded.bytes);
    } else {
        masterPending_.push_back(std::move(encoded.bytes));
    }
}

// Lists the hosted game with the master server. The outcome arrives later as a notice, apart from
// the refusal when not hosting, which is raised at once.
void Network::RegisterGame(std::string_view gameType, std::string_view gameName, std::string_view comment) {
    if (role_ != NetworkRole::Host) {
        Log::Warning("Network: a game is registered only while hosting");
        Broadcast(NetworkEvents::kMasterServerNotice, {static_cast<int>(MasterServerNotice::RefusedNoServer)});
        return;
    }
    net::HostEntry entry;
    entry.gameType = std::string(gameType);
    entry.gameName = std::string(gameName);
    entry.comment = std::string(comment);
    entry.connectedPlayers = connectionCount();
    entry.playerLimit = maxConnections_;
    entry.addresses = ListedAddresses();
    entry.port = serverPort();
    entry.useNat = useNat_;
    // Kept before sending, because SendMaster schedules a retry only when a registration exists.
    // It also serves later updates of the player count.
    registration_ = entry;
    SendMaster(net::RegisterMessage{entry});
}

std::vector<std::string> Network::ListedAddresses() const {
    // A host bound to one address is reached there only; bound to all, at every interface's.
    if (bindAddress_.empty() || bindAddress_ == "0.0.0.0" || bindAddress_ == "::") return LocalAddresses();
    return {bindAddress_};
}

void Network::UnregisterGame() {
    // A negative time means no retry is due. The registration is cleared before the request is
    // sent, so a failed connection here does not schedule another attempt.
    masterRetryAt_ = -1;
    masterRetrying_ = false;
    if (!registration_) return;
    registration_.reset();
    registered_ = false;
    SendMaster(net::UnregisterMessage{});
}

void Network::RetryRegistration() {
    // Waits while a link exists or is being opened, so at most one attempt runs at a time.
    if (!registration_ || masterTransport_ || masterRetryAt_ < 0) return;
    if (engine_.clock().unscaledTimeAsDouble() < masterRetryAt_) return;
    masterRetryAt_ = -1;
    if (role_ != NetworkRole::Host) {
        registration_.reset();
        return;
    }
    // Marks the attempt as a repeat, which keeps SendMaster and HandleMaster from announcing the
    // server as unreachable again on each failure. A successful registration clears it.
    masterRetrying_ = true;
    net::HostEntry entry = *registration_;
    // The stored entry holds the count from the first registration; players may have come or gone
    // since.
    entry.connectedPlayers = connectionCount();
    SendMaster(net::RegisterMessage{entry});
}

void Network::MasterUpdate() {
    if (registration_) SendMaster(net::UpdateMessage{connectionCount()});
}

void Network::RequestHostList(std::string_view gameType) {
    SendMaster(net::RequestHostListMessage{std::string(gameType)});
}

void Network::HandleMaster(net::TransportEvent& event) {
    // Events of an earlier link, left in the inbox after the server was changed, carry another
    // peer id and are ignored.
    if (event.peer != masterPeer_) return;
    switch (event.kind) {
        case net::TransportEvent::Kind::Connected:
            masterConnected_ = true;
            for (const net::Bytes& bytes : masterPending_) masterTransport_->Send(masterPeer_, bytes);
            masterPending_.clear();
            return;
        case net::TransportEvent::Kind::Disconnected: {
            const bool wasConnected = masterConnected_;
            const bool wasListed = registered_;
            // Letting the transport go is what allows RetryRegistration to act, since it waits for
            // as long as one exists. Poll has finished reading from it by then, so nothing still
            // uses it.
            masterTransport_.reset();
            masterPeer_ = 0;
            masterConnected_ = false;
            masterPending_.clear();
            registered_ = false;
            // A hosted game is registered again once the master server answers (it may have restarted).
            if (registration_ && role_ == NetworkRole::Host) {
                if (wasListed)
                    Log::Info(
                        "Network: the link to the master server ended; the game is registered again when it "
                        "answers");
                masterRetryAt_ = engine_.clock().unscaledTimeAsDouble() + kMasterRetrySeconds;
            }
            // Reported only when the link never came up and this was not a retry; the loss of a
            // working link is logged above if the game was listed.
            if (!wasConnected && !masterRetrying_)
                Broadcast(NetworkEvents::kMasterServerUnreachable, {static_cast<int>(ConnectError::ConnectionFailed)});
            return;
        }
        case net::TransportEvent::Kind::Received: break;
    }
    net::Decoded decoded = net::Decode(event.data);
    if (!decoded.message) {
        Log::Warning(fmt::format("Network: master-server reply dropped ({})", net::WireFaultName(decoded.fault)));
        return;
    }
    if (auto* listed = std::get_if<net::RegisteredMessage>(&*decoded.message)) {
        registered_ = true;
        registrationId_ = listed->id;
        if (masterRetrying_) Log::Info("Network: the game is registered with the master server again");
        masterRetrying_ = false;
        Broadcast(NetworkEvents::kMasterServerNotice, {static_cast<int>(MasterServerNotice::Registered)});
    } else if (auto* failed = std::get_if<net::RegistrationFailedMessage>(&*decoded.message)) {
        // A refused registration is forgotten, so it is neither tried again nor updated when the
        // player count changes.
        registration_.reset();
        MasterServerNotice notice = MasterServerNotice::RefusedNoServer;
        if (failed->reason == net::RegistrationFailure::GameNameMissing) notice = MasterServerNotice::RefusedNoGameName;
        if (failed->reason == net::RegistrationFailure::GameTypeMissing) notice = MasterServerNotice::RefusedNoGameType;
        Broadcast(NetworkEvents::kMasterServerNotice, {static_cast<int>(notice)});
    } else if (auto* list = std::get_if<net::HostListMessage>(&*decoded.message)) {
        hostList_ = std::move(list->entries);
        Broadcast(NetworkEvents::kMasterServerNotice, {static_cast<int>(MasterServerNotice::HostListArrived)});
    } else {
        Log::Warning("Network: master-server reply dropped (not a master-server reply)");
    }
}

// --- the view component -------------------------------------------------------------------------

GRELL_REGISTER(NetworkView, Component) {
    b.Field("viewId", &NetworkView::sceneViewId);
}

bool NetworkView::isMine() const {
    const Network* net = engine().Service<Network>();
    // Without a session each view counts as this machine's own, so scripts that ask behave in a
    // local game as they do for the owner.
    if (!net || net->role() == NetworkRole::None) return true;
    return owner_ == net->player().index;
}

void NetworkView::RPC(std::string_view method, SendMode mode, const Args& args) {
    Network::Of(engine()).Rpc(id_, method, mode, args);
}

void NetworkView::Awake() {
    // Instantiated copies arrive here already registered, because MakeInstance gives them their
    // ids before the creation steps run. A scene id of zero or below leaves the view without a
    // network id.
    if (registered_ || sceneViewId <= 0) return;
    // Ids from the base upward belong to instantiated objects. A scene id among them could be
    // taken for a player's object, so the view is left unregistered.
    if (static_cast<std::uint32_t>(sceneViewId) >= Network::kInstantiatedViewBase) {
        Log::Error(fmt::format("Scene view id {} of '{}' is outside the scene range", sceneViewId, name()));
        return;
    }
    id_ = MakeViewId(static_cast<std::uint32_t>(sceneViewId));
    // Scene objects belong to player 0, the host, on each machine, which makes them agree on the
    // owner without a message.
    owner_ = 0;
    Network::Of(engine()).Register(*this);
}

void NetworkView::OnDestroy() {
    if (Network* net = engine().Service<Network>()) net->Unregister(*this);
}

}  // namespace grell
