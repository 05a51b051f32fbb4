#pragma once
// The network of a hosted game: a star of one hosting machine (player 0) and its clients (1, 2, …
// in connection order, never reused while the game is hosted). Single player has no network: every
// call is a logged no-op. Remote calls go by method name to a network view, with a send mode;
// network instantiation, destruction and buffered calls are kept in the host's backlog and replayed
// to a joiner before live traffic. Everything received is queued and dispatched at the network
// poll point of the frame (Phase::Network), in arrival order; dispatch is held while a scene loads.
//
//   Network& net = Network::Of(engine);
//   net.StartHosting(5, 25002, Network::UseNat());           // host
//   net.Connect("192.0.2.7", 25002);                         // client
//   view->RPC("UpdateMyTeamEverywhere", net::SendMode::All, {2});
//
// Only methods registered as remote (`b.Method(...).Remote()`) can be called from another machine,
// with the strict look-up (exact kinds, or whole numbers widened). Handlers learn the true sender
// from a trailing MessageInfo parameter or from Network::currentMessage(). Scene components hear of
// the connection by method name (NetworkEvents below), like any call by name.
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/event.h"
#include "platform/base/result.h"
#include "platform/core/engine_service.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/net/drop_tally.h"
#include "platform/net/transport.h"
#include "platform/net/wire.h"

namespace grell {

class NetworkView;

enum class NetworkRole : std::uint8_t { None, Host, Client };

// Why a connection attempt failed; the value is what OnConnectFailed receives.
enum class ConnectError : std::int32_t {
    None = 0,
    ConnectionFailed = 1,  // no answer, refused, or the link dropped while joining
    ServerFull = 2,
    VersionMismatch = 3,
    ServerNotReady = 4,
    AlreadyConnected = 5,
    BadAddress = 6,
    NatPunchthroughFailed = 7,  // never raised by the direct-connection stand-in
};
std::string_view ConnectErrorName(ConnectError error);
std::string_view ConnectErrorName(int error);

enum class DisconnectCause : std::int32_t { Closed = 0, Lost = 1 };

// What OnMasterServerNotice receives.
enum class MasterServerNotice : std::int32_t {
    Registered = 0,
    RefusedNoGameName = 1,
    RefusedNoGameType = 2,
    RefusedNoServer = 3,
    HostListArrived = 4,
};

// The methods scene components declare (in their class registration) to hear of the network.
struct NetworkEvents {
    static constexpr std::string_view kConnectedToHost = "OnConnectedToHost";            // ()
    static constexpr std::string_view kConnectFailed = "OnConnectFailed";                // (int ConnectError)
    static constexpr std::string_view kDisconnectedFromHost = "OnDisconnectedFromHost";  // (int DisconnectCause)
    static constexpr std::string_view kPlayerJoined = "OnPlayerJoined";                  // (NetworkPlayer), host
    static constexpr std::string_view kPlayerLeft = "OnPlayerLeft";                      // (NetworkPlayer), host
    // (NetworkPlayer), host: a player is leaving, before the objects it made are destroyed.
    static constexpr std::string_view kPlayerLeaving = "OnPlayerLeaving";
    static constexpr std::string_view kMasterServerNotice = "OnMasterServerNotice";  // (int MasterServerNotice)
    static constexpr std::string_view kMasterServerUnreachable = "OnMasterServerUnreachable";  // (int ConnectError)
};

// --- sender checks ------------------------------------------------------------------------------
// The hosting machine checks every call a client sends before running or relaying it. A message's
// rules are declared with the message (the game's message table), e.g.
//   {"StopGameOverNetwork", SenderCheck::HostOnly}, {"AddPlayerToList", SenderCheck::PlayerArgument, 0},
//   {"updateMovement", SenderCheck::OwnsView}, {"EditPlayerListWithNameAndSkin", SenderCheck::OwnsViewArgument, 0}
enum class SenderCheck : std::uint8_t {
    HostOnly,                // dropped when a client sends it
    PlayerArgument,          // argument `argument` (a network player or a player number) equals the sender
    OwnsView,                // the sender owns the target view
    OwnsViewArgument,        // the sender owns the view in argument `argument` (a view id or its decimal text)
    OwnsViewOrViewArgument,  // the sender owns the target view, or the view in argument `argument`
    TextLimit,               // argument `argument`, a text, is cut to `limit` characters before it is relayed
};
struct RemoteRule {
    std::string_view method;
    SenderCheck check;
    int argument = -1;
    std::size_t limit = 0;  // TextLimit: characters (code points) kept
};
// The send mode a message is declared with; the hosting machine relays a client's call in that
// mode, whatever mode the client wrote (so a client cannot have an unbuffered call kept for joiners).
struct RemoteMode {
    std::string_view method;
    net::SendMode mode;
};
class RemoteRules {
public:
    // Adds rules; a method may have several, all of which must pass. Returns true (for static use).
    static bool Declare(std::span<const RemoteRule> rules);
    static bool Declare(std::initializer_list<RemoteRule> rules) {
        return Declare(std::span<const RemoteRule>(rules.begin(), rules.size()));
    }
    static std::vector<RemoteRule> For(std::string_view method);
    static bool DeclareModes(std::span<const RemoteMode> modes);
    static bool DeclareModes(std::initializer_list<RemoteMode> modes) {
        return DeclareModes(std::span<const RemoteMode>(modes.begin(), modes.size()));
    }
    // The declared mode, or none for a method declared without one.
    static std::optional<net::SendMode> ModeOf(std::string_view method);
    static void Clear();  // tests
};
// `text` cut to at most `limit` code points, never inside a character.
std::string CutText(std::string_view text, std::size_t limit);

// --- backends -----------------------------------------------------------------------------------

class NetworkBackend {
public:
    virtual ~NetworkBackend() = default;
    virtual std::string Describe() const = 0;
    virtual std::unique_ptr<net::Transport> MakeTransport() = 0;
};
class EnetNetworkBackend final : public NetworkBackend {
public:
    std::string Describe() const override { return "Network: ENet over UDP"; }
    std::unique_ptr<net::Transport> MakeTransport() override { return std::make_unique<net::EnetTransport>(); }
};
class LoopNetworkBackend final : public NetworkBackend {
public:
    // `address`: what peers see of the endpoints this backend makes.
    explicit LoopNetworkBackend(std::shared_ptr<net::LoopNetwork> loop, std::string address = "127.0.0.1")
        : loop_(std::move(loop)), address_(std::move(address)) {}
    std::string Describe() const override { return "Network: in-process loop"; }
    std::unique_ptr<net::Transport> MakeTransport() override {
        return std::make_unique<net::LoopTransport>(loop_, address_);
    }

private:
    std::shared_ptr<net::LoopNetwork> loop_;
    std::string address_;
};

// --- the service --------------------------------------------------------------------------------

class Network : public EngineService<Network>, public BackendSlot<NetworkBackend, EnetNetworkBackend> {
public:
    // Views made by network instantiation have ids (owner + 1) * 2^20 + a counter; scene views
    // have fixed ids below that, the same on every machine.
    static constexpr std::uint32_t kInstantiatedViewBase = 1u << 20;
    // Seconds after which the movement stream sends an unchanged state again.
    static constexpr double kStateRefresh = 1.0;

    // What the hosting machine allows a peer. A joiner greets at once; one that has not within
    // this many seconds is closed, so silent links cannot hold the game's slots.
    static constexpr double kGreetingSeconds = 5.0;
    // Links from one address that have not greeted yet: a few joiners behind one NAT at once.
    static constexpr std::size_t kMaxUngreetedPerAddress = 4;
    // Messages a client may send: a steady rate and a burst. An avatar's owner sends at most two
    // movement updates a frame, its shots and its state stream: a few hundred a second at most.
    static constexpr double kPeerMessagesPerSecond = 1000;
    static constexpr double kPeerMessageBurst = 2000;
    // Questions (calls to the hosting machine alone, each answered): a joiner asks for every
    // character's health and gun once, a few dozen at once; then seldom.
    static constexpr double kPeerQuestionsPerSecond = 20;
    static constexpr double kPeerQuestionBurst = 200;
    // Buffered calls kept for later joiners per sender: far more than a match's elevator trips and
    // loot changes; the calls past it are still relayed live.
    static constexpr std::size_t kMaxBufferedCallsPerSender = 256;
    // Objects one client may have made at once: its avatar, with room for one more.
    static constexpr std::size_t kMaxInstancesPerClient = 2;
    // Seconds between attempts to register the hosted game again after the master-server link ends.
    static constexpr double kMasterRetrySeconds = 5.0;

    explicit Network(Engine& engine);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // --- roles ---
    NetworkRole role() const { return role_; }
    bool isHost() const { return role_ == NetworkRole::Host; }
    bool isClient() const { return role_ == NetworkRole::Client; }
    // Hosting, or a client the host has welcomed.
    bool isConnected() const;
    NetworkPlayer player() const { return NetworkPlayer{player_}; }
    // Host: welcomed clients; client: 1 while connected; else 0.
    int connectionCount() const;
    std::vector<NetworkPlayer> connections() const;

    // --- hosting and joining ---
    // The address hosting listens on (empty: every interface; tests use 127.0.0.1).
    void SetBindAddress(std::string address) { bindAddress_ = std::move(address); }
    const std::string& bindAddress() const { return bindAddress_; }
    // The templates a client may instantiate (its avatar); unset, any template a peer may name.
    void SetClientTemplates(std::function<bool(std::string_view)> allowed) { clientTemplates_ = std::move(allowed); }
    void SetBuildTag(std::string tag) { buildTag_ = std::move(tag); }
    Status StartHosting(int connections, std::uint16_t port, bool useNat);
    std::uint16_t serverPort() const;
    // While false, joiners are refused as "not ready".
    void SetAcceptingConnections(bool accepting) { accepting_ = accepting; }
    Status Connect(std::string_view host, std::uint16_t port);
    // Ends hosting or the connection; a client hears OnDisconnectedFromHost(Closed).
    void Disconnect();
    // True when no local interface has a public address (NAT is then assumed).
    static bool UseNat();
    // What a joiner's greeting must match: a digest of the component classes and their methods.
    static std::uint64_t MethodTableDigest();

    // --- remote calls and network objects ---
    void Rpc(NetworkViewId view, std::string_view method, net::SendMode mode, const Args& args = {});
    // Hosting machine: the answer to one machine alone (a call of mode others that only `target`
    // receives; on the host itself it runs here). Elsewhere it is refused with a warning.
    void RpcTo(NetworkPlayer target, NetworkViewId view, std::string_view method, const Args& args = {});
    // Inside a remote call's handler: the call is not what it claims (a pose off the map, ...). On
    // the hosting machine a refused client call is not relayed; the drop is tallied for its sender.
    void RefuseCurrent(std::string_view reason);
    // Whether a remote call of `mode` on `view` with arguments that travel would do anything: run
    // here or send bytes. A call that would only be refused with a warning (no connection, no such
    // view) counts as heard, so that it is still made and reported.
    bool Heard(NetworkViewId view, net::SendMode mode) const;
    // Loads the template, makes it with its views bound to new ids owned by this machine, and
    // sends it to every machine (always buffered). None without a connection or a template.
    GameObject* Instantiate(std::string_view templatePath, const Vector3& position, const Quaternion& rotation,
                            int group);
    // Destroys the object of a view on every machine and forgets its buffered messages.
    void Destroy(NetworkViewId view);
    // Host: forget the buffered calls P sent; destroy every object P instantiated (with or
    // without a network view).
    void RemoveBufferedCalls(NetworkPlayer player);
    void DestroyPlayerObjects(NetworkPlayer player);
    // The call being dispatched, or none outside a remote call's handler.
    const MessageInfo* currentMessage() const { return current_; }
    std::size_t backlogSize() const { return backlog_.size(); }

    // --- dispatch and the movement stream ---
    // Held while a scene loads, and while this is set.
    void SetDispatchHeld(bool held) { held_ = held; }
    bool dispatchHeld() const;
    // State updates per second that owners send for views with a serialise callback.
    void SetSendRate(float perSecond) { sendRate_ = perSecond; }
    float sendRate() const { return sendRate_; }

    // --- views ---
    NetworkView* FindView(NetworkViewId id) const;
    void Register(NetworkView& view);
    void Unregister(NetworkView& view);

    // --- the master server ---
    void SetMasterServer(std::string host, std::uint16_t port);
    const std::string& masterServerHost() const { return masterHost_; }
    std::uint16_t masterServerPort() const { return masterPort_; }
    // Host only: registers the hosted game; the master replies with a notice.
    void RegisterGame(std::string_view gameType, std::string_view gameName, std::string_view comment);
    void UnregisterGame();
    void RequestHostList(std::string_view gameType);
    const std::vector<net::HostEntry>& hostList() const { return hostList_; }
    void ClearHostList() { hostList_.clear(); }
    // The id the master server gave the hosted game, while it is listed.
    std::optional<std::uint32_t> registrationId() const {
        if (!registered_) return std::nullopt;
        return registrationId_;
    }

    // The frame's network work (the engine calls these; tests and tools may too).
    void Poll();
    void Flush();

    // --- the same events for engine code ---
    Event<> connectedToHost;
    Event<ConnectError> connectFailed;
    Event<DisconnectCause> disconnectedFromHost;
    Event<NetworkPlayer> playerJoined;
    Event<NetworkPlayer> playerLeft;

private:
    struct Peer {
        int player = -1;
        bool welcomed = false;
        double connectedAt = 0;
        std::string address;
        // Token buckets of the rate limits, and when they were last filled.
        double messages = kPeerMessageBurst;
        double questions = kPeerQuestionBurst;
        double filledAt = 0;
    };
    struct Instance {
        Ref<GameObject> object;
        int owner = -1;
    };
    struct Deferred {
        net::Bytes bytes;
        int exceptPlayer = -1;  // to every client but this one, or
        int onlyPlayer = -1;    // to this one alone
    };
    struct BacklogEntry {
        std::uint64_t order;
        bool instantiate;
        int sender;
        std::uint32_t view;
        net::Bytes bytes;
    };
    struct Incoming {
        bool fromMaster;
        net::TransportEvent event;
    };
    enum class ClientState : std::uint8_t { Idle, Connecting, Handshaking, Connected };

    void HandleGame(net::TransportEvent& event);
    void HandleMaster(net::TransportEvent& event);
    void HostReceive(net::PeerId peer, Peer& from, net::Message& message);
    void ClientReceive(net::Message& message);
    void HostHello(net::PeerId peer, Peer& from, const net::HelloMessage& hello);
    void HostPeerLeft(net::PeerId peer);
    void HostRelayRpc(Peer& from, net::RpcMessage& message);
    net::RpcMessage MakeRpc(NetworkViewId view, std::string_view method, net::SendMode mode, const Args& args) const;
    // Why a remote call with these arguments cannot be sent; none when it can.
    std::optional<net::WireFault> RpcFault(std::string_view method, const Args& args) const;
    bool HasWelcomedPeer() const;
    bool RunsHere(net::SendMode mode) const;
    bool SendsBytes(net::SendMode mode) const;
    // Applies the message's rules; false when one fails (a text rule cuts its argument).
    bool CheckSender(net::RpcMessage& message, const NetworkView& view) const;
    GameObject* MakeInstance(net::InstantiateMessage& message, const std::function<void()>& announce);
    void ForgetBacklogOf(const std::vector<std::uint32_t>& views);
    bool HasHandler(const GameObject& object, std::string_view method, const Args& args, bool* nameKnown) const;
    void DispatchLocal(NetworkView& view, const std::string& method, const Args& args, int sender,
                       bool checked = false);
    void StreamStates();
    void ApplyState(NetworkView& view, const net::Bytes& state);
    void SendToHost(const net::Bytes& bytes);
    void SendToClients(const net::Bytes& bytes, int exceptPlayer);
    void SendToPeer(net::PeerId peer, const net::Message& message);
    void AddBacklog(bool instantiate, int sender, std::uint32_t view, const net::Bytes& bytes);
    void Broadcast(std::string_view method, const Args& args);
    void EndSession();
    void SendMaster(const net::Message& message);
    void MasterUpdate();
    std::uint32_t AllocateViewIds(std::size_t count);
    std::string MethodName(const net::RpcMessage& message) const;
    void Drop(int fromPlayer, std::string_view what) const;
    // The view `viewId` when `sender` owns it; otherwise the message is dropped with its reason.
    NetworkView* ViewOwnedBy(int sender, std::uint32_t viewId) const;
    // What a view id names: a view's object, or an instantiated object without views.
    GameObject* ObjectOf(std::uint32_t id) const;
    std::optional<int> OwnerOf(std::uint32_t id) const;  // none: nothing of that id
    void DestroyObject(std::uint32_t id, std::vector<std::uint32_t>* views);
    std::size_t InstancesOf(int owner) const;
    void SendDeferred();
    // Keeps a client's buffered call in the backlog at `order`, within the sender's share.
    void KeepBuffered(int sender, std::uint32_t view, const net::Bytes& bytes, std::uint64_t order);
    void DropJoiner(const Peer& peer, std::string_view what) const;
    bool TakeToken(Peer& peer, bool question);
    void DropSilentPeers();
    void RetryRegistration();
    std::vector<std::string> ListedAddresses() const;

    Engine& engine_;
    NetworkRole role_ = NetworkRole::None;
    int player_ = -1;
    std::unique_ptr<net::Transport> transport_;
    std::string bindAddress_;
    std::string buildTag_;
    bool accepting_ = true;
    bool held_ = false;
    bool useNat_ = false;
    int maxConnections_ = 0;
    // host
    std::map<net::PeerId, Peer> peers_;
    int nextPlayer_ = 1;
    std::vector<BacklogEntry> backlog_;
    std::uint64_t backlogOrder_ = 0;
    std::function<bool(std::string_view)> clientTemplates_;
    // While a client's call runs here before it is relayed, what the handlers send waits behind it.
    bool deferring_ = false;
    std::vector<Deferred> deferred_;
    std::optional<std::string> refused_;
    mutable net::DropTally drops_{"Network: message from {0} dropped ({1})", "messages"};
    // client
    ClientState clientState_ = ClientState::Idle;
    net::PeerId hostPeer_ = 0;
    // both
    std::deque<Incoming> inbox_;
    std::unordered_map<std::uint32_t, std::vector<Ref<NetworkView>>> views_;
    std::map<std::uint32_t, Instance> instances_;  // instantiated objects by their first view id
    std::uint32_t viewCounter_ = 0;
    const MessageInfo* current_ = nullptr;
    float sendRate_ = 15.0f;
    double lastStream_ = -1e9;
    // master server
    std::string masterHost_ = "127.0.0.1";
    std::uint16_t masterPort_ = 23466;
    std::unique_ptr<net::Transport> masterTransport_;
    net::PeerId masterPeer_ = 0;
    bool masterConnected_ = false;
    std::vector<net::Bytes> masterPending_;
    bool registered_ = false;
    std::uint32_t registrationId_ = 0;
    std::optional<net::HostEntry> registration_;
    double masterRetryAt_ = -1;  // when to register again; < 0: not waiting
    bool masterRetrying_ = false;
    std::vector<net::HostEntry> hostList_;
};

// --- the network view ---------------------------------------------------------------------------

// Gives an object its network-wide id and owner. Scene views take their id from scene data
// ("viewId", the same on every machine; their owner is the host); network instantiation binds
// new ids before the object's creation steps run.
class NetworkView : public Component {
    GRELL_COMPONENT(NetworkView)
public:
    NetworkViewId viewID() const { return id_; }
    NetworkPlayer owner() const { return NetworkPlayer{owner_}; }
    // This machine owns the view (always, in single player).
    bool isMine() const;
    void RPC(std::string_view method, net::SendMode mode, const Args& args = {});

    // The movement stream: the owner writes the state at the network's send rate, the others
    // read it back with the same calls.
    std::function<void(net::StateStream&)> serialise;

    int sceneViewId = 0;  // from scene data; 0: none

    void Awake() override;
    void OnDestroy() override;

private:
    friend class Network;
    NetworkViewId id_{};
    int owner_ = 0;
    bool registered_ = false;
    net::Bytes lastSent_;
    double lastSentAt_ = -1e9;
};

}  // namespace grell
