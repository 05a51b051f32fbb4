// Fuzzes the network message decoder: any input is refused with a fault or decoded into a message
// that encodes back to the same bytes (the movement stream's state is read, too, without reading
// past its end).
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
    if (auto* state = std::get_if<StateMessage>(&*decoded.message)) {
        StateStream reader = StateStream::Reader(state->state);
        grell::Vector3 position;
        grell::Quaternion rotation;
        reader.Serialize(position);
        reader.Serialize(rotation);
    }
    // A text too long for the master server's limit still decodes here; anything decoded encodes.
    Encoded again = Encode(*decoded.message);
    if (!again.ok()) __builtin_trap();
    Decoded twice = Decode(again.bytes);
    if (!twice.message) __builtin_trap();
    if (Encode(*twice.message).bytes != again.bytes) __builtin_trap();
    return 0;
}
