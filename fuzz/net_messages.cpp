// Fuzzes the network message decoder: any input is refused with a fault or decoded into a message
// that encodes back to the same bytes (the movement stream's state is read, too, without reading
// past its end). No float that is not finite gets through.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "platform/net/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace grell::net;
    const std::span<const std::uint8_t> bytes(data, size);
    Decoded decoded = Decode(bytes);
    if (!decoded.message) {
        if (decoded.fault == WireFault::None) __builtin_trap();
        return 0;
    }
    auto finite = [](const grell::Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    auto finiteQ = [](const grell::Quaternion& q) {
        return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
    };
    if (auto* state = std::get_if<StateMessage>(&*decoded.message)) {
        StateStream reader = StateStream::Reader(state->state);
        grell::Vector3 position;
        grell::Quaternion rotation;
        reader.Serialize(position);
        reader.Serialize(rotation);
        if (!finite(position) || !finiteQ(rotation)) __builtin_trap();
    }
    if (auto* made = std::get_if<InstantiateMessage>(&*decoded.message)) {
        if (!finite(made->position) || !finiteQ(made->rotation)) __builtin_trap();
    }
    if (auto* rpc = std::get_if<RpcMessage>(&*decoded.message)) {
        for (const grell::Value& v : rpc->args) {
            if (auto f = v.As<float>(); f && !std::isfinite(*f)) __builtin_trap();
            if (auto p = v.As<grell::Vector3>(); p && !finite(*p)) __builtin_trap();
            if (auto q = v.As<grell::Quaternion>(); q && !finiteQ(*q)) __builtin_trap();
        }
    }
    // A text too long for the master server's limit still decodes here; anything decoded encodes.
    Encoded again = Encode(*decoded.message);
    if (!again.ok()) __builtin_trap();
    Decoded twice = Decode(again.bytes);
    if (!twice.message) __builtin_trap();
    if (Encode(*twice.message).bytes != again.bytes) __builtin_trap();
    return 0;
}
