/*
 * Names value kinds, wraps component pointers as id handles, and converts network players and view
 * ids to decimal text and back. Both parsers go through one helper that takes the text whole or
 * not at all, and then wrap the number.
 */
#include "platform/core/value.h"

#include <charconv>

#include "platform/core/component.h"

namespace grell {

std::string_view ValueKindName(ValueKind kind) {
    switch (kind) {
        case ValueKind::None: return "none";
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::Bool: return "bool";
        case ValueKind::Text: return "text";
        case ValueKind::Vector3: return "vector3";
        case ValueKind::Quaternion: return "quaternion";
        case ValueKind::Object: return "object";
        case ValueKind::NetworkPlayer: return "network player";
        case ValueKind::NetworkViewId: return "network view id";
        case ValueKind::Component: return "component";
    }
    // Reached by a number outside the enumeration, such as the 255 that Kind() makes of a
    // valueless variant's index.
    return "none";
}

// A null pointer gives a default id, yet the kind is still Component, not None.
Value::Value(const Component* component) : ValueVariant(ComponentHandle{component ? component->Id() : ObjectId{}}) {}

namespace {

template <class N>
std::optional<N> ParseWhole(std::string_view text) {
    N value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "42x" fails because parsing stops before the end, and "3000000000" because it overflows a
    // 32-bit signed number.
    if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::string ToString(NetworkPlayer player) {
    return std::to_string(player.index);
}

std::string ToString(NetworkViewId view) {
    return std::to_string(view.id);
}

std::optional<NetworkPlayer> ParseNetworkPlayer(std::string_view text) {
    // Signed, so "-1", the text of no player, parses back.
    auto index = ParseWhole<std::int32_t>(text);
    if (!index) return std::nullopt;
    return NetworkPlayer{*index};
}

std::optional<NetworkViewId> ParseNetworkViewId(std::string_view text) {
    // from_chars takes no sign for unsigned numbers, so "-1" is refused rather than wrapped.
    auto id = ParseWhole<std::uint32_t>(text);
    if (!id) return std::nullopt;
    return NetworkViewId{*id};
}

}  // namespace grell
