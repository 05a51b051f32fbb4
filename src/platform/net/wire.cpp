/*
 * Turns typed messages into bytes and back, packs movement state and joins sliced texts. A message
 * is one kind byte followed by a body whose fields have no names or padding, so the encoding
 * visitor and the decoding switch must handle the same fields in the same order. Errors do not
 * throw: the byte writer and reader each hold a fault, the code runs on to its end, and the outer
 * calls hand out a result only if no fault was set. State payloads pass through the message code
 * as opaque bytes; the movement stream gives them meaning with its own sticky failure flag.
 */
#include "platform/net/wire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <fmt/format.h>

#include "platform/base/log.h"

namespace grell::net {
namespace {

// These values travel as the byte before each RPC argument, so renumbering one breaks exchange
// with peers built on the old numbers. None is 0, so a zero byte is refused as an unknown tag.
enum class ArgTag : std::uint8_t { I32 = 1, F32 = 2, Bool = 3, Str = 4, Vec3 = 5, Quat = 6, Player = 7, ViewId = 8 };

using ViewIdValue = decltype(NetworkViewId::id);

// Appends little-endian fields to a growing buffer. A fault does not stop later writes, which
// leaves the buffer incomplete or inconsistent; Encode checks the fault and drops the bytes.
class Writer {
public:
    Bytes out;
    WireFault fault = WireFault::None;

    void U8(std::uint8_t v) { out.push_back(v); }
    void U16(std::uint16_t v) { Raw(v); }
    void U32(std::uint32_t v) { Raw(v); }
    void U64(std::uint64_t v) { Raw(v); }
    void I32(std::int32_t v) { Raw(static_cast<std::uint32_t>(v)); }
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Raw(bits);
    }
    // A 32-bit byte count, then the bytes with no terminator, so "ab" takes 6 bytes. The size
    // check comes before the cast that narrows the count; a refused text writes nothing, not even
    // its count.
    void Text(std::string_view text) {
        if (text.size() > kMaxMessageSize) {
            fault = WireFault::TooLarge;
            return;
        }
        U32(static_cast<std::uint32_t>(text.size()));
        out.insert(out.end(), text.begin(), text.end());
    }
    void Vec3(const Vector3& v) {
        F32(v.x);
        F32(v.y);
        F32(v.z);
    }
    // Order x, y, z, w.
    void Quat(const Quaternion& q) {
        F32(q.x);
        F32(q.y);
        F32(q.z);
        F32(q.w);
    }

private:
    // Lowest byte first whatever the machine's own order: the 32-bit value 0x01020304 goes out as
    // 04 03 02 01. Signed and float values are turned into unsigned bits before they get here.
    template <class T>
    void Raw(T v) {
        static_assert(std::is_unsigned_v<T>);
        for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Reads what Writer wrote, from bytes it does not own, so they must outlive it. After the first
// fault each number reads as 0 and each text as empty, which lets callers read a whole body and
// check once at the end. pos_ never passes the end of the input, so the subtraction that gives the
// remaining bytes cannot wrap.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}
    WireFault fault = WireFault::None;
    bool ok() const { return fault == WireFault::None; }
    bool AtEnd() const { return pos_ == in_.size(); }

    std::uint8_t U8() { return Raw<std::uint8_t>(); }
    std::uint16_t U16() { return Raw<std::uint16_t>(); }
    std::uint32_t U32() { return Raw<std::uint32_t>(); }
    std::uint64_t U64() { return Raw<std::uint64_t>(); }
    std::int32_t I32() { return static_cast<std::int32_t>(Raw<std::uint32_t>()); }
    float F32() {
        std::uint32_t bits = Raw<std::uint32_t>();
        float v;
        std::memcpy(&v, &bits, 4);
        // NaN and infinity are refused here, for floats, vectors and rotations alike, so code that
        // gets a decoded message need not test its numbers. The raw bytes of a State message do
        // not pass through here; StateStream makes the same test for its floats.
        if (!std::isfinite(v)) {
            Fail(WireFault::NotFinite);
            return 0.0f;
        }
        return v;
    }
    bool Bool() {
        std::uint8_t v = U8();
        if (v > 1) Fail(WireFault::BadEnumValue);
        return v == 1;
    }
    // The announced length is compared with the limit and then with the bytes left before the
    // string is built, so a false length cannot cause a large allocation or a read past the input.
    std::string Text(std::size_t maxLength = kMaxMessageSize) {
        std::uint32_t length = U32();
        if (!ok()) return {};
        if (length > maxLength) {
            Fail(WireFault::TooLong);
            return {};
        }
        if (length > in_.size() - pos_) {
            Fail(WireFault::Truncated);
            return {};
        }
        std::string text(reinterpret_cast<const char*>(in_.data() + pos_), length);
        pos_ += length;
        return text;
    }
    Vector3 Vec3() {
        Vector3 v;
        v.x = F32();
        v.y = F32();
        v.z = F32();
        return v;
    }
    Quaternion Quat() {
        Quaternion q;
        q.x = F32();
        q.y = F32();
        q.z = F32();
        q.w = F32();
        return q;
    }
    // Takes everything up to the end, so it can only serve the last field of a message. It does
    // not look at the fault; the caller does that first.
    Bytes Rest() {
        Bytes rest(in_.begin() + static_cast<std::ptrdiff_t>(pos_), in_.end());
        pos_ = in_.size();
        return rest;
    }
    // The first fault wins. Reads after it return zeros that may fail later checks: a Reject cut
    // off after its kind byte reads reason 0, which is out of range, yet the reported fault stays
    // Truncated.
    void Fail(WireFault f) {
        if (fault == WireFault::None) fault = f;
    }

private:
    template <class T>
    T Raw() {
        if (!ok()) return 0;
        if (in_.size() - pos_ < sizeof(T)) {
            Fail(WireFault::Truncated);
            pos_ = in_.size();
            return 0;
        }
        T v = 0;
        // Each byte is widened to T before the shift. Left as an int, it could not be shifted by
        // the 32 bits or more that the upper half of a 64-bit value needs.
        for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>(v | (static_cast<T>(in_[pos_ + i]) << (8 * i)));
        pos_ += sizeof(T);
        return v;
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};

// One tag byte, then the payload in the form ReadArg expects for that tag. A kind without a case
// writes nothing and sets a fault, which makes Encode refuse the whole message, not just this
// argument.
void WriteArg(Writer& w, const Value& v) {
    switch (v.Kind()) {
        case ValueKind::Int:
            w.U8(static_cast<std::uint8_t>(ArgTag::I32));
            w.I32(*v.As<std::int32_t>());
            return;
        case ValueKind::Float:
            w.U8(static_cast<std::uint8_t>(ArgTag::F32));
            w.F32(*v.As<float>());
            return;
        case ValueKind::Bool:
            w.U8(static_cast<std::uint8_t>(ArgTag::Bool));
            w.U8(*v.As<bool>() ? 1 : 0);
            return;
        case ValueKind::Text:
            w.U8(static_cast<std::uint8_t>(ArgTag::Str));
            w.Text(*v.As<std::string>());
            return;
        case ValueKind::Vector3:
            w.U8(static_cast<std::uint8_t>(ArgTag::Vec3));
            w.Vec3(*v.As<Vector3>());
            return;
        case ValueKind::Quaternion:
            w.U8(static_cast<std::uint8_t>(ArgTag::Quat));
            w.Quat(*v.As<Quaternion>());
            return;
        case ValueKind::NetworkPlayer:
            w.U8(static_cast<std::uint8_t>(ArgTag::Player));
            w.I32(v.As<NetworkPlayer>()->index);
            return;
        case ValueKind::NetworkViewId:
            w.U8(static_cast<std::uint8_t>(ArgTag::ViewId));
            w.U32(static_cast<std::uint32_t>(v.As<NetworkViewId>()->id));
            return;
        default: w.fault = WireFault::UnsendableArgument; return;
    }
}

// The value returned after a failed read is only a filler; the fault in the reader is what counts,
// and Decode then discards the message.
Value ReadArg(Reader& r) {
    const auto tag = static_cast<ArgTag>(r.U8());
    if (!r.ok()) return {};
    switch (tag) {
        case ArgTag::I32: return Value(r.I32());
        case ArgTag::F32: return Value(r.F32());
        case ArgTag::Bool: return Value(r.Bool());
        case ArgTag::Str: return Value(r.Text());
        case ArgTag::Vec3: return Value(r.Vec3());
        case ArgTag::Quat: return Value(r.Quat());
        case ArgTag::Player: return Value(NetworkPlayer{r.I32()});
        case ArgTag::ViewId: return Value(NetworkViewId{static_cast<ViewIdValue>(r.U32())});
    }
    // Reached for a byte that matches no tag, such as 0 or 9. The size of an unknown argument
    // cannot be known, so there is no way to skip it and go on.
    r.Fail(WireFault::BadArgumentTag);
    return {};
}

void WriteEntry(Writer& w, const HostEntry& e) {
    w.Text(e.gameType);
    w.Text(e.gameName);
    w.Text(e.comment);
    w.I32(e.connectedPlayers);
    w.I32(e.playerLimit);
    // The count has one byte, so it is capped at 255 and the loop below stops at the same number.
    // With 300 addresses the first 255 are written and the count says 255; if the two bounds
    // differed, the reader would take address bytes for the port.
    w.U8(static_cast<std::uint8_t>(std::min<std::size_t>(e.addresses.size(), 255)));
    for (std::size_t i = 0; i < e.addresses.size() && i < 255; ++i) w.Text(e.addresses[i]);
    w.U16(e.port);
    w.U8(e.useNat ? 1 : 0);
    w.U32(e.id);
}

// Field order mirrors WriteEntry. The limits on text length and address count are applied here on
// reading; WriteEntry does not check them.
HostEntry ReadEntry(Reader& r) {
    HostEntry e;
    e.gameType = r.Text(kMaxMasterText);
    e.gameName = r.Text(kMaxMasterText);
    e.comment = r.Text(kMaxMasterText);
    e.connectedPlayers = r.I32();
    e.playerLimit = r.I32();
    const std::size_t count = r.U8();
    if (count > kMaxMasterAddresses) {
        r.Fail(WireFault::TooManyItems);
        return e;
    }
    for (std::size_t i = 0; i < count && r.ok(); ++i) e.addresses.push_back(r.Text(kMaxMasterText));
    e.port = r.U16();
    e.useNat = r.Bool();
    e.id = r.U32();
    return e;
}

// One overload for each message type, so a new alternative in Message does not compile until it
// has one here. Its fields must then be read in the same order in DecodeBody, which the compiler
// cannot check.
struct EncodeVisitor {
    Writer& w;
    void operator()(const HelloMessage& m) {
        w.U32(m.protocolVersion);
        w.Text(m.buildTag);
        w.U64(m.methodTable);
    }
    void operator()(const WelcomeMessage& m) { w.I32(m.player); }
    void operator()(const RejectMessage& m) { w.U8(static_cast<std::uint8_t>(m.reason)); }
    void operator()(const InstantiateMessage& m) {
        w.U32(m.view);
        w.I32(m.owner);
        w.Text(m.path);
        w.Vec3(m.position);
        w.Quat(m.rotation);
        w.I32(m.group);
    }
    void operator()(const DestroyMessage& m) { w.U32(m.view); }
    void operator()(const RpcMessage& m) {
        w.U32(m.view);
        w.U16(m.methodId);
        // The name travels only when the id is 0. DecodeBody tests the same condition, so both
        // must change together.
        if (m.methodId == 0) w.Text(m.method);
        w.U8(static_cast<std::uint8_t>(m.mode));
        w.I32(m.sender);
        if (m.args.size() > kMaxArguments) {
            w.fault = WireFault::TooManyItems;
            return;
        }
        w.U8(static_cast<std::uint8_t>(m.args.size()));
        for (const Value& v : m.args) WriteArg(w, v);
    }
    // The state has no length field: it runs to the end of the message, after 7 bytes of kind,
    // view and sequence. A field added after it could not be told apart from the state.
    void operator()(const StateMessage& m) {
        if (m.state.size() > kMaxStateBytes) {
            w.fault = WireFault::TooLarge;
            return;
        }
        w.U32(m.view);
        w.U16(m.sequence);
        w.out.insert(w.out.end(), m.state.begin(), m.state.end());
    }
    void operator()(const RegisterMessage& m) { WriteEntry(w, m.entry); }
    void operator()(const RegisteredMessage& m) { w.U32(m.id); }
    void operator()(const RegistrationFailedMessage& m) { w.U8(static_cast<std::uint8_t>(m.reason)); }
    void operator()(const UpdateMessage& m) { w.I32(m.connectedPlayers); }
    void operator()(const UnregisterMessage&) {}
    void operator()(const RequestHostListMessage& m) { w.Text(m.gameType); }
    void operator()(const HostListMessage& m) {
        w.U32(static_cast<std::uint32_t>(m.entries.size()));
        for (const HostEntry& e : m.entries) WriteEntry(w, e);
    }
};

// Reads the body of one kind and may return a half-filled message when a read fails; Decode must
// test the reader's fault before using it. Enumerations are range-checked by hand because a cast
// accepts any byte.
std::optional<Message> DecodeBody(MessageKind kind, Reader& r) {
    switch (kind) {
        case MessageKind::Hello: {
            HelloMessage m;
            m.protocolVersion = r.U32();
            m.buildTag = r.Text(kMaxMasterText);
            m.methodTable = r.U64();
            return m;
        }
        case MessageKind::Welcome: return WelcomeMessage{r.I32()};
        case MessageKind::Reject: {
            const std::uint8_t reason = r.U8();
            if (reason < 1 || reason > 3) r.Fail(WireFault::BadEnumValue);
            return RejectMessage{static_cast<RejectReason>(reason)};
        }
        case MessageKind::Instantiate: {
            InstantiateMessage m;
            m.view = r.U32();
            m.owner = r.I32();
            m.path = r.Text(4096);
            m.position = r.Vec3();
            m.rotation = r.Quat();
            m.group = r.I32();
            return m;
        }
        case MessageKind::Destroy: return DestroyMessage{r.U32()};
        case MessageKind::Rpc: {
            RpcMessage m;
            m.view = r.U32();
            m.methodId = r.U16();
            if (m.methodId == 0) m.method = r.Text(kMaxMasterText);
            const std::uint8_t mode = r.U8();
            // The accepted modes are 0 to 4. A mode with a higher number is refused until this
            // bound is raised.
            if (mode > 4) r.Fail(WireFault::BadEnumValue);
            m.mode = static_cast<SendMode>(mode);
            m.sender = r.I32();
            const std::size_t count = r.U8();
            // The fault set here also keeps the loop below from starting, so a count over the
            // limit reads no arguments.
            if (count > kMaxArguments) r.Fail(WireFault::TooManyItems);
            for (std::size_t i = 0; i < count && r.ok(); ++i) m.args.push_back(ReadArg(r));
            return m;
        }
        case MessageKind::State: {
            StateMessage m;
            m.view = r.U32();
            m.sequence = r.U16();
            if (!r.ok()) return m;
            m.state = r.Rest();
            if (m.state.size() > kMaxStateBytes) r.Fail(WireFault::TooLarge);
            return m;
        }
        case MessageKind::Register: return RegisterMessage{ReadEntry(r)};
        case MessageKind::Registered: return RegisteredMessage{r.U32()};
        case MessageKind::RegistrationFailed: {
            const std::uint8_t reason = r.U8();
            if (reason < 1 || reason > 3) r.Fail(WireFault::BadEnumValue);
            return RegistrationFailedMessage{static_cast<RegistrationFailure>(reason)};
        }
        case MessageKind::Update: return UpdateMessage{r.I32()};
        case MessageKind::Unregister: return UnregisterMessage{};
        case MessageKind::RequestHostList: return RequestHostListMessage{r.Text(kMaxMasterText)};
        case MessageKind::HostList: {
            HostListMessage m;
            const std::uint32_t count = r.U32();
            // Each entry takes at least 27 bytes, which bounds the count by what is left.
            if (count > kMaxMessageSize / 27) r.Fail(WireFault::TooManyItems);
            // A count larger than the data can hold costs little: the loop stops after the first
            // entry that fails to read. If 1000 are announced and two are present, the third fails
            // and the whole list is dropped by Decode.
            for (std::uint32_t i = 0; i < count && r.ok(); ++i) m.entries.push_back(ReadEntry(r));
            return m;
        }
    }
    r.Fail(WireFault::UnknownKind);
    return std::nullopt;
}

}  // namespace

bool IsBuffered(SendMode mode) {
    return mode == SendMode::OthersBuffered || mode == SendMode::AllBuffered;
}

std::string_view SendModeName(SendMode mode) {
    switch (mode) {
        case SendMode::Host: return "host";
        case SendMode::Others: return "others";
        case SendMode::All: return "all";
        case SendMode::OthersBuffered: return "others buffered";
        case SendMode::AllBuffered: return "all buffered";
    }
    return "unknown";
}

std::string_view RejectReasonName(RejectReason reason) {
    switch (reason) {
        case RejectReason::Full: return "full";
        case RejectReason::Version: return "version";
        case RejectReason::NotReady: return "not ready";
    }
    return "unknown";
}

// The switch has no default, so compilers that check enumeration switches can warn when a new
// fault lacks a text. The last return covers values outside the enumeration.
std::string_view WireFaultName(WireFault fault) {
    switch (fault) {
        case WireFault::None: return "none";
        case WireFault::Empty: return "empty message";
        case WireFault::UnknownKind: return "unknown message kind";
        case WireFault::Truncated: return "truncated message";
        case WireFault::TooLarge: return "message too large";
        case WireFault::TrailingBytes: return "trailing bytes";
        case WireFault::BadArgumentTag: return "bad argument tag";
        case WireFault::BadEnumValue: return "bad enumeration value";
        case WireFault::TooManyItems: return "too many items";
        case WireFault::UnsendableArgument: return "argument of a kind that cannot travel";
        case WireFault::TooLong: return "text too long";
        case WireFault::NotFinite: return "number that is not finite";
    }
    return "unknown fault";
}

// The table is indexed by the position of the alternative in the Message variant, so its order
// must match the variant's. Inserting an alternative in one and not the other would label messages
// with the wrong kind.
MessageKind KindOf(const Message& message) {
    static constexpr MessageKind kKinds[] = {
        MessageKind::Hello,           MessageKind::Welcome,
        MessageKind::Reject,          MessageKind::Instantiate,
        MessageKind::Destroy,         MessageKind::Rpc,
        MessageKind::State,           MessageKind::Register,
        MessageKind::Registered,      MessageKind::RegistrationFailed,
        MessageKind::Update,          MessageKind::Unregister,
        MessageKind::RequestHostList, MessageKind::HostList,
    };
    return kKinds[message.index()];
}

Encoded Encode(const Message& message, std::size_t limit) {
    Writer w;
    w.U8(static_cast<std::uint8_t>(KindOf(message)));
    std::visit(EncodeVisitor{w}, message);
    // The limit applies to the whole message, kind byte included. An earlier fault is kept, since
    // it says more than the size of a buffer that may be incomplete.
    if (w.fault == WireFault::None && w.out.size() > limit) w.fault = WireFault::TooLarge;
    Encoded encoded;
    encoded.fault = w.fault;
    if (encoded.ok()) encoded.bytes = std::move(w.out);
    return encoded;
}

// The size checks come before any parsing, so the read of the kind byte cannot fail. The message
// is filled in only if the whole input was read without a fault.
Decoded Decode(std::span<const std::uint8_t> bytes, std::size_t limit) {
    Decoded decoded;
    if (bytes.empty()) {
        decoded.fault = WireFault::Empty;
        return decoded;
    }
    if (bytes.size() > limit) {
        decoded.fault = WireFault::TooLarge;
        return decoded;
    }
    Reader r(bytes);
    const auto kind = static_cast<MessageKind>(r.U8());
    std::optional<Message> message = DecodeBody(kind, r);
    // The body must use up the input exactly. A Destroy is 5 bytes, one for the kind and four for
    // the view; with a sixth byte it is refused.
    if (r.ok() && !r.AtEnd()) r.Fail(WireFault::TrailingBytes);
    decoded.fault = r.fault;
    if (r.ok()) decoded.message = std::move(message);
    return decoded;
}

// --- the movement stream ------------------------------------------------------------------------

bool StateStream::Take(void* out, std::size_t size) {
    if (!ok_ || in_.size() - read_ < size) {
        ok_ = false;
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, in_.data() + read_, size);
    read_ += size;
    return true;
}

// Appends all of the data or none, so the stream never exceeds kMaxStateBytes, the limit that
// Encode and Decode also apply to a state. Once something did not fit, later and smaller values
// are refused too, which keeps gaps out of the stream.
void StateStream::Put(const void* data, std::size_t size) {
    if (!ok_ || out_.size() + size > kMaxStateBytes) {
        ok_ = false;
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
}

// The same call writes or reads depending on writing_, so one sequence of Serialize calls serves
// both directions and keeps the field order equal. A failed read leaves the caller's value as it
// was; a float that is not finite also fails the stream.
void StateStream::Serialize(float& value) {
    if (writing_) {
        Put(&value, 4);
    } else {
        float v;
        if (!Take(&v, 4)) return;
        if (!std::isfinite(v)) {
            ok_ = false;
            return;
        }
        value = v;
    }
}

void StateStream::Serialize(std::int32_t& value) {
    if (writing_) {
        Put(&value, 4);
    } else {
        std::int32_t v;
        if (Take(&v, 4)) value = v;
    }
}

void StateStream::Serialize(bool& value) {
    if (writing_) {
        std::uint8_t b = value ? 1 : 0;
        Put(&b, 1);
    } else {
        std::uint8_t b;
        // Any byte other than 0 counts as true, while Reader::Bool refuses values above 1.
        if (Take(&b, 1)) value = b != 0;
    }
}

void StateStream::Serialize(Vector3& value) {
    // Read whole: a vector with one bad component is left alone.
    Vector3 v = value;
    Serialize(v.x);
    Serialize(v.y);
    Serialize(v.z);
    if (writing_ || ok_) value = v;
}

// Packs a rotation into 7 bytes instead of 16: the index of the largest component, then the other
// three as 16-bit fixed-point numbers. The missing one follows from the unit length. Identity,
// with x, y and z at 0 and w at 1, becomes index 3 and six zero bytes, and reads back with w =
// sqrt(1 - 0) = 1.
void StateStream::Serialize(Quaternion& value) {
    // If one of the three smaller components were above this, the largest would be too, and their
    // squares would add up to more than 1. Using only this range gives finer steps, about 0.00002
    // each.
    constexpr float kRange = 0.70710678f;  // no dropped-out component exceeds 1/sqrt(2)
    constexpr float kScale = 32767.0f / kRange;
    if (writing_) {
        Quaternion q = Quat::Normalize(value);
        float c[4] = {q.x, q.y, q.z, q.w};
        std::uint8_t largest = 0;
        for (std::uint8_t i = 1; i < 4; ++i)
            if (std::fabs(c[i]) > std::fabs(c[largest])) largest = i;
        // The decoder takes a positive root for the dropped component, so it must be positive
        // here. Negating all four components is allowed because q and -q are the same rotation.
        const float sign = c[largest] < 0 ? -1.0f : 1.0f;
        std::uint8_t packed[7];
        packed[0] = largest;
        int k = 1;
        for (std::uint8_t i = 0; i < 4; ++i) {
            if (i == largest) continue;
            // The clamp keeps the scaled value within 32767 either way, so it fits 16 bits even if
            // rounding left a component just over the range. A component of 0.5 becomes 23170, or
            // 0x5A82, stored as 82 5A.
            const float v = std::clamp(c[i] * sign, -kRange, kRange);
            const auto fixed = static_cast<std::int16_t>(std::lround(v * kScale));
            packed[k++] = static_cast<std::uint8_t>(fixed & 0xff);
            packed[k++] = static_cast<std::uint8_t>((fixed >> 8) & 0xff);
        }
        Put(packed, sizeof packed);
        return;
    }
    std::uint8_t packed[7];
    if (!Take(packed, sizeof packed)) return;
    // The byte is used as an index into c below, so it must be 0 to 3.
    if (packed[0] > 3) {
        ok_ = false;
        return;
    }
    float c[4];
    float sum = 0;
    int k = 1;
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (i == packed[0]) continue;
        // The cast to 16 bits brings the sign back: bytes 7E A5 join to 42366, which becomes
        // -23170, or about -0.5.
        const auto fixed = static_cast<std::int16_t>(packed[k] | (packed[k + 1] << 8));
        k += 2;
        c[i] = static_cast<float>(fixed) / kScale;
        sum += c[i] * c[i];
    }
    // The sum can exceed 1 through rounding or bytes no encoder would produce: three components at
    // full scale give 1.5. Without the max the root would be NaN. Normalizing afterwards restores
    // unit length in such cases.
    c[packed[0]] = std::sqrt(std::max(0.0f, 1.0f - sum));
    // The constructor takes w first, while c holds x, y, z, w.
    value = Quat::Normalize(Quaternion(c[3], c[0], c[1], c[2]));
}

// --- slices of a long text ---------------------------------------------------------------------

std::optional<std::string> SliceBuffer::Add(std::string_view slice, int part) {
    // Tested before appending, so the buffer never holds more than cap_ bytes. With a cap of 100
    // and 90 bytes held, a slice of 10 still fits and one of 11 drops the text.
    if (text_.size() + slice.size() > cap_) {
        text_.clear();
        Log::Error(fmt::format("A sliced text grew over {} bytes and was dropped", cap_));
        return std::nullopt;
    }
    text_.append(slice);
    if (part != 0) return std::nullopt;
    std::string whole;
    // Swapping with an empty string hands over the text and leaves the buffer empty for the next
    // one.
    whole.swap(text_);
    return whole;
}

}  // namespace grell::net
