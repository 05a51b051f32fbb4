// The message codec: every message survives a round trip; malformed input is refused by kind and
// never read past its end; the movement update stays small.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/net/wire.h"

namespace grell::net {
namespace {

std::vector<Message> Samples() {
    RpcMessage rpc;
    rpc.view = 1048577;
    rpc.method = "UpdateMyCurrentAttackerEverywhere";
    rpc.mode = SendMode::AllBuffered;
    rpc.sender = 3;
    rpc.args = {Value(7),
                Value(2.5f),
                Value(true),
                Value(std::string("Fuel Barrel")),
                Value(Vector3{1, 2, 3}),
                Value(Quaternion{1, 0, 0, 0}),
                Value(NetworkPlayer{2}),
                Value(NetworkViewId{42})};
    HostEntry entry{"Kelvo153", "Ana's room", "Kelvo15coorporate", 1, 5, {"10.0.0.2", "127.0.0.1"}, 25002, true, 9};
    return {
        HelloMessage{kProtocolVersion, "0.1.0", 0x1234567890abcdefull},
        WelcomeMessage{4},
        RejectMessage{RejectReason::Full},
        InstantiateMessage{2097153, 1, "Players/Avatar", {1, 0, -4}, {0.7071f, 0, 0.7071f, 0}, 1},
        DestroyMessage{2097153},
        rpc,
        StateMessage{1048577, Bytes(19, 0xab)},
        RegisterMessage{entry},
        RegisteredMessage{9},
        RegistrationFailedMessage{RegistrationFailure::GameTypeMissing},
        UpdateMessage{2},
        UnregisterMessage{},
        RequestHostListMessage{"Kelvo15DM12"},
        HostListMessage{{entry, entry}},
    };
}

TEST(WireTest, EveryMessageRoundTripsAndEveryTruncationIsRefused) {
    for (const Message& sample : Samples()) {
        Encoded encoded = Encode(sample);
        ASSERT_TRUE(encoded.ok()) << static_cast<int>(KindOf(sample));
        Decoded decoded = Decode(encoded.bytes);
        ASSERT_TRUE(decoded.message) << WireFaultName(decoded.fault);
        EXPECT_EQ(Encode(*decoded.message).bytes, encoded.bytes);
        // Every proper prefix is refused (a message never reads past its end), and so is a
        // trailing byte.
        for (std::size_t n = 0; n < encoded.bytes.size(); ++n) {
            Bytes prefix(encoded.bytes.begin(), encoded.bytes.begin() + static_cast<std::ptrdiff_t>(n));
            Decoded cut = Decode(prefix);
            if (std::holds_alternative<StateMessage>(sample) && n >= 7) continue;  // a shorter state is valid
            if (std::holds_alternative<UnregisterMessage>(sample) && n == 1) continue;
            EXPECT_FALSE(cut.message) << "kind " << static_cast<int>(KindOf(sample)) << " prefix " << n;
        }
        Bytes longer = encoded.bytes;
        longer.push_back(0);
        if (!std::holds_alternative<StateMessage>(sample)) {
            EXPECT_EQ(Decode(longer).fault, WireFault::TrailingBytes);
        }
    }
    const auto rpc = std::get<RpcMessage>(*Decode(Encode(Samples()[5]).bytes).message);
    EXPECT_EQ(rpc.args.size(), 8u);
    EXPECT_EQ(*rpc.args[3].As<std::string>(), "Fuel Barrel");
    EXPECT_EQ(rpc.args[6].As<NetworkPlayer>()->index, 2);
}

TEST(WireTest, MalformedInputIsRefusedByKind) {
    struct Case {
        Bytes bytes;
        WireFault fault;
    };
    const std::vector<Case> cases = {
        {{}, WireFault::Empty},
        {{99}, WireFault::UnknownKind},
        {{static_cast<std::uint8_t>(MessageKind::Reject), 9}, WireFault::BadEnumValue},
        // An RPC with an argument tag no codec knows.
        {{6, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 0, 0, 0, 0, 1, 77}, WireFault::BadArgumentTag},
        // A text claiming 4 GiB.
        {{6, 1, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, WireFault::TooLong},
        // A bool that is neither 0 nor 1.
        {{6, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'A', 1, 0, 0, 0, 0, 1, 3, 2}, WireFault::BadEnumValue},
        // A host list claiming a million entries.
        {{38, 0x40, 0x42, 0x0f, 0x00}, WireFault::TooManyItems},
    };
    for (const Case& c : cases) {
        Decoded decoded = Decode(c.bytes);
        EXPECT_FALSE(decoded.message);
        EXPECT_EQ(decoded.fault, c.fault) << WireFaultName(decoded.fault);
    }
}

// Replaces the bytes of one float in an encoded message with those of another, as a forger would.
Bytes Forge(Bytes bytes, float marker, std::uint32_t bits) {
    std::uint8_t from[4];
    std::memcpy(from, &marker, 4);
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(from), std::end(from));
    EXPECT_NE(at, bytes.end()) << "marker not in the message";
    for (int i = 0; i < 4 && at != bytes.end(); ++i) *at++ = static_cast<std::uint8_t>(bits >> (8 * i));
    return bytes;
}

TEST(WireTest, AFloatThatIsNotFiniteMakesTheMessageMalformed) {
    constexpr float kMarker = 1234.5f;
    const std::uint32_t kNotFinite[] = {0x7fc00000u /* quiet NaN */, 0x7f800001u /* signalling NaN */,
                                        0xffc00000u /* negative NaN */, 0x7f800000u /* +inf */, 0xff800000u /* -inf */};
    auto rpc = [](Args args) {
        RpcMessage m;
        m.view = 7;
        m.method = "GiveMeDamage";
        m.mode = SendMode::All;
        m.args = std::move(args);
        return Message(m);
    };
    // The marker stands in one float of each place a float travels.
    const std::vector<Message> carriers = {
        rpc({Value(3), Value(kMarker)}),
        rpc({Value(Vector3{0, 0, kMarker})}),
        rpc({Value(Quaternion{kMarker, 0, 0, 0}), Value(true)}),
        InstantiateMessage{9, 1, "Players/Avatar", {kMarker, 0, 0}, {1, 0, 0, 0}, 0},
        InstantiateMessage{9, 1, "Players/Avatar", {0, 0, 0}, {1, 0, kMarker, 0}, 0},
    };
    for (const Message& carrier : carriers) {
        Encoded honest = Encode(carrier);
        ASSERT_TRUE(honest.ok());
        ASSERT_TRUE(Decode(honest.bytes).message);
        for (std::uint32_t bits : kNotFinite) {
            Decoded forged = Decode(Forge(honest.bytes, kMarker, bits));
            EXPECT_FALSE(forged.message) << static_cast<int>(KindOf(carrier)) << " " << std::hex << bits;
            EXPECT_EQ(forged.fault, WireFault::NotFinite) << WireFaultName(forged.fault);
        }
        // The largest finite float still travels.
        EXPECT_TRUE(Decode(Forge(honest.bytes, kMarker, 0x7f7fffffu)).message);
    }
    EXPECT_EQ(WireFaultName(WireFault::NotFinite), "number that is not finite");

    // The movement stream: a bad component fails the read and leaves the whole vector alone.
    Vector3 position{1, 2, kMarker};
    StateStream writer = StateStream::Writer();
    writer.Serialize(position);
    float timer = kMarker;
    for (std::uint32_t bits : kNotFinite) {
        const Bytes forged = Forge(writer.bytes(), kMarker, bits);
        StateStream reader = StateStream::Reader(forged);
        Vector3 kept{5, 6, 7};
        reader.Serialize(kept);
        EXPECT_FALSE(reader.ok());
        EXPECT_EQ(kept, (Vector3{5, 6, 7}));
        StateStream one = StateStream::Reader(std::span<const std::uint8_t>(forged).subspan(8));
        one.Serialize(timer);
        EXPECT_FALSE(one.ok());
        EXPECT_EQ(timer, kMarker);
    }
}

TEST(WireTest, SizeLimitsHoldOnBothEnds) {
    RpcMessage big;
    big.view = 1;
    big.method = "ReturnDataToPlayer";
    big.args = {Value(std::string(kMaxMessageSize, 'x'))};
    EXPECT_EQ(Encode(big).fault, WireFault::TooLarge);
    big.args = {Value(std::string(kMaxMessageSize - 64, 'x'))};
    Encoded fits = Encode(big);
    ASSERT_TRUE(fits.ok());
    EXPECT_TRUE(Decode(fits.bytes).message);

    Bytes oversized(kMaxMessageSize + 1, 0);
    oversized[0] = static_cast<std::uint8_t>(MessageKind::Rpc);
    EXPECT_EQ(Decode(oversized).fault, WireFault::TooLarge);

    RpcMessage object;
    object.method = "X";
    object.args = {Value(ObjectHandle{})};
    EXPECT_EQ(Encode(object).fault, WireFault::UnsendableArgument);
}

TEST(WireTest, MovementUpdateIsSmallAndKeepsThePose) {
    Vector3 position{12.5f, -3.25f, 100.0f};
    Quaternion rotation = Quat::Normalize(Quaternion{0.3f, -0.5f, 0.7f, 0.1f});
    StateStream writer = StateStream::Writer();
    writer.Serialize(position);
    writer.Serialize(rotation);
    ASSERT_TRUE(writer.ok());
    Encoded encoded = Encode(StateMessage{2097153, writer.bytes(), 65535});
    ASSERT_TRUE(encoded.ok());
    // The kind byte, the view id, the state's number and the pose: the whole message within 32 bytes.
    EXPECT_LE(encoded.bytes.size(), 32u);
    EXPECT_EQ(encoded.bytes.size(), 26u);

    auto decoded = std::get<StateMessage>(*Decode(encoded.bytes).message);
    EXPECT_EQ(decoded.sequence, 65535);
    StateStream reader = StateStream::Reader(decoded.state);
    Vector3 p;
    Quaternion q;
    reader.Serialize(p);
    reader.Serialize(q);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(p, position);
    EXPECT_LT(Quat::Angle(q, rotation), 0.05f);
    // -q is the same rotation.
    StateStream negated = StateStream::Writer();
    Quaternion minus = -rotation;
    negated.Serialize(minus);
    StateStream back = StateStream::Reader(negated.bytes());
    back.Serialize(q);
    EXPECT_LT(Quat::Angle(q, rotation), 0.05f);

    // Reading past the end fails and leaves the value alone; writing past the cap fails.
    const Bytes five(5, 0);
    StateStream shortRead = StateStream::Reader(five);
    Vector3 untouched{1, 1, 1};
    shortRead.Serialize(untouched);
    EXPECT_FALSE(shortRead.ok());
    StateStream tooMuch = StateStream::Writer();
    for (int i = 0; i < 3; ++i) tooMuch.Serialize(position);
    EXPECT_FALSE(tooMuch.ok());
}

TEST(WireTest, SliceBufferIsEmptiedAfterEachTextAndCapped) {
    SliceBuffer buffer(10);
    EXPECT_FALSE(buffer.Add("abc", 3));
    EXPECT_FALSE(buffer.Add("def", 2));
    EXPECT_EQ(buffer.Add("g", 0), "abcdefg");
    EXPECT_EQ(buffer.size(), 0u);
    // A second text in the same connection stands alone.
    EXPECT_EQ(buffer.Add("xyz", 0), "xyz");
    // Over the cap: dropped, and the next text starts clean.
    EXPECT_FALSE(buffer.Add("123456", 3));
    EXPECT_FALSE(buffer.Add("123456", 2));
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.Add("ok", 0), "ok");
    // After an unreadable text the caller clears it.
    buffer.Add("bro", 2);
    buffer.Clear();
    EXPECT_EQ(buffer.Add("{}", 0), "{}");
}

}  // namespace
}  // namespace grell::net
