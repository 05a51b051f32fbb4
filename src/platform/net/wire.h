#pragma once
// The bytes of the game's network messages: peer messages between a hosting machine and its
// clients, and the master-server requests and replies. Every message is one kind byte and its body;
// numbers are little-endian, texts are a u32 length and UTF-8 bytes, a call's arguments are a tag
// byte and the value. Decoding never trusts the input: any malformed message is refused with the
// kind of fault, which is what the receiver logs (never the peer's bytes). A float that is not a
// finite number (NaN, infinity) makes a message malformed wherever it stands (call arguments,
// poses, the movement stream), so none reaches positions, health or timers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/value.h"

namespace grell::net {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kProtocolVersion = 1;
// No message is larger (the join snapshot parts and the supplement list travel as long texts).
inline constexpr std::size_t kMaxMessageSize = 1u << 20;
// The owner's serialised state of one view in the movement stream.
inline constexpr std::size_t kMaxStateBytes = 32;
// Master-server requests are small; anything larger is refused.
inline constexpr std::size_t kMaxMasterRequestSize = 16u << 10;
inline constexpr std::size_t kMaxMasterText = 256;
inline constexpr std::size_t kMaxMasterAddresses = 8;
inline constexpr std::size_t kMaxArguments = 32;

enum class MessageKind : std::uint8_t {
    // client <-> hosting machine
    Hello = 1,
    Welcome = 2,
    Reject = 3,
    Instantiate = 4,
    Destroy = 5,
    Rpc = 6,
    State = 7,
    // host or client <-> master server
    Register = 32,
    Registered = 33,
    RegistrationFailed = 34,
    Update = 35,
    Unregister = 36,
    RequestHostList = 37,
    HostList = 38,
};

// Who runs a remote call: the hosting machine only; every machine but the sender; every machine;
// and the buffered forms, which the hosting machine keeps for later joiners.
enum class SendMode : std::uint8_t { Host = 0, Others = 1, All = 2, OthersBuffered = 3, AllBuffered = 4 };
bool IsBuffered(SendMode mode);
std::string_view SendModeName(SendMode mode);

enum class RejectReason : std::uint8_t { Full = 1, Version = 2, NotReady = 3 };
std::string_view RejectReasonName(RejectReason reason);

enum class RegistrationFailure : std::uint8_t { GameNameMissing = 1, GameTypeMissing = 2, NoServer = 3 };

struct HelloMessage {
    std::uint32_t protocolVersion = kProtocolVersion;
    std::string buildTag;
    std::uint64_t methodTable = 0;  // digest of the remote-call names both ends use
};
struct WelcomeMessage {
    std::int32_t player = -1;
};
struct RejectMessage {
    RejectReason reason = RejectReason::Version;
};
struct InstantiateMessage {
    std::uint32_t view = 0;  // the root's view; further views of the tree follow it
    std::int32_t owner = -1;
    std::string path;
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    std::int32_t group = 0;
};
struct DestroyMessage {
    std::uint32_t view = 0;
};
struct RpcMessage {
    std::uint32_t view = 0;
    // The method travels as its id in the shared method table, or as its name when the id is 0.
    std::uint16_t methodId = 0;
    std::string method;
    SendMode mode = SendMode::Others;
    std::int32_t sender = -1;  // stamped by the hosting machine; a client's claim is ignored
    Args args;
};
// A view's state from its owner, on the movement channel (unreliable: it may be lost, come twice
// or late). The owner numbers each view's states; a machine takes a state only when it is newer
// than the last it took for that view (16-bit numbers compared across their wrap).
struct StateMessage {
    std::uint32_t view = 0;
    Bytes state;  // at most kMaxStateBytes
    std::uint16_t sequence = 0;
};
// Whether state number `sequence` comes after `last`.
constexpr bool NewerState(std::uint16_t sequence, std::uint16_t last) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(sequence - last)) > 0;
}

struct HostEntry {
    std::string gameType;
    std::string gameName;
    std::string comment;
    std::int32_t connectedPlayers = 0;  // clients only
    std::int32_t playerLimit = 0;       // connections
    std::vector<std::string> addresses;
    std::uint16_t port = 0;
    bool useNat = false;
    std::uint32_t id = 0;
    friend bool operator==(const HostEntry&, const HostEntry&) = default;
};
struct RegisterMessage {
    HostEntry entry;  // addresses: the host's own; the master adds the one it observes; id unused
};
struct RegisteredMessage {
    std::uint32_t id = 0;
};
struct RegistrationFailedMessage {
    RegistrationFailure reason = RegistrationFailure::NoServer;
};
struct UpdateMessage {
    std::int32_t connectedPlayers = 0;
};
struct UnregisterMessage {};
struct RequestHostListMessage {
    std::string gameType;
};
struct HostListMessage {
    std::vector<HostEntry> entries;
};

using Message = std::variant<HelloMessage, WelcomeMessage, RejectMessage, InstantiateMessage, DestroyMessage,
                             RpcMessage, StateMessage, RegisterMessage, RegisteredMessage, RegistrationFailedMessage,
                             UpdateMessage, UnregisterMessage, RequestHostListMessage, HostListMessage>;

// What is wrong with a refused message; receivers log the name of the fault.
enum class WireFault : std::uint8_t {
    None,
    Empty,
    UnknownKind,
    Truncated,
    TooLarge,
    TrailingBytes,
    BadArgumentTag,
    BadEnumValue,
    TooManyItems,
    UnsendableArgument,
    TooLong,
    NotFinite,
};
std::string_view WireFaultName(WireFault fault);

struct Decoded {
    std::optional<Message> message;
    WireFault fault = WireFault::None;
};

// Encoding refuses arguments that cannot travel (objects, none) and messages over the size limit.
struct Encoded {
    Bytes bytes;
    WireFault fault = WireFault::None;
    bool ok() const { return fault == WireFault::None; }
};

Encoded Encode(const Message& message, std::size_t limit = kMaxMessageSize);
Decoded Decode(std::span<const std::uint8_t> bytes, std::size_t limit = kMaxMessageSize);
MessageKind KindOf(const Message& message);

// The movement stream's state of one view: the owner writes it, every other machine reads it, with
// the same calls in the same order (Serialize on a writing stream appends, on a reading one reads).
class StateStream {
public:
    static StateStream Writer() { return StateStream(true, {}); }
    static StateStream Reader(std::span<const std::uint8_t> bytes) { return StateStream(false, bytes); }

    bool isWriting() const { return writing_; }
    // False once a read ran past the end or met a float that is not finite, or a write ran past
    // kMaxStateBytes; later calls do nothing, and a failed read leaves its value alone.
    bool ok() const { return ok_; }
    const Bytes& bytes() const { return out_; }

    void Serialize(float& value);
    void Serialize(std::int32_t& value);
    void Serialize(bool& value);
    void Serialize(Vector3& value);
    // A unit rotation in 7 bytes: the largest component is dropped (its index in one byte), the
    // other three as 16-bit fixed point; q and -q are the same rotation.
    void Serialize(Quaternion& value);

private:
    StateStream(bool writing, std::span<const std::uint8_t> in) : writing_(writing), in_(in) {}
    bool Take(void* out, std::size_t size);
    void Put(const void* data, std::size_t size);

    bool writing_;
    bool ok_ = true;
    std::span<const std::uint8_t> in_;
    std::size_t read_ = 0;
    Bytes out_;
};

// The receiving end of a long text sent in numbered slices n, n-1, ..., 2 and last 0 (the join
// snapshot): slices are appended until slice 0 completes the text, which empties the buffer; the
// buffer is also emptied when the text turns out unreadable (Clear) and when it would outgrow its
// cap, so that a second text never joins the first and a peer cannot grow it without bound.
class SliceBuffer {
public:
    explicit SliceBuffer(std::size_t cap = kMaxMessageSize) : cap_(cap) {}
    // The whole text when `part` is 0; none while slices are still coming or after an overflow.
    std::optional<std::string> Add(std::string_view slice, int part);
    void Clear() { text_.clear(); }
    std::size_t size() const { return text_.size(); }

private:
    std::size_t cap_;
    std::string text_;
};

}  // namespace grell::net
