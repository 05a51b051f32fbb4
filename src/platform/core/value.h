#pragma once
// The small set of argument types that calls by name carry: delayed calls, routines started by
// name, messages, remote procedures and button bindings all pass their arguments as Values.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/object.h"

namespace grell {

// A machine taking part in a hosted game; -1 is none.
struct NetworkPlayer {
    int index = -1;
    friend bool operator==(NetworkPlayer, NetworkPlayer) = default;
};

// The network-wide id of a replicated object; 0 is none.
struct NetworkViewId {
    std::uint32_t id = 0;
    friend bool operator==(NetworkViewId, NetworkViewId) = default;
};

// Decimal text forms ("-1", "42") and their parses, which refuse anything else (signs on view ids,
// spaces, trailing characters, values out of range).
std::string ToString(NetworkPlayer player);
std::string ToString(NetworkViewId view);
std::optional<NetworkPlayer> ParseNetworkPlayer(std::string_view text);
std::optional<NetworkViewId> ParseNetworkViewId(std::string_view text);

// What a method called from another machine may learn about the call: its sender, when it was
// sent and the replicated object it was addressed to. A method reached by name may take it as an
// optional last parameter; dispatch fills it and it is never sent.
struct MessageInfo {
    NetworkPlayer sender;
    double timestamp = 0;
    NetworkViewId view;
};

// A handle to a scene object (or a transform) carried as an argument.
struct ObjectHandle {
    ObjectId id;
    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

// A handle to a component carried as an argument.
struct ComponentHandle {
    ObjectId id;
    friend bool operator==(ComponentHandle, ComponentHandle) = default;
};

class Component;

enum class ValueKind : std::uint8_t {
    None,
    Int,
    Float,
    Bool,
    Text,
    Vector3,
    Quaternion,
    Object,
    NetworkPlayer,
    NetworkViewId,
    Component
};

std::string_view ValueKindName(ValueKind kind);

using ValueVariant = std::variant<std::monostate, std::int32_t, float, bool, std::string, Vector3, Quaternion,
                                  ObjectHandle, NetworkPlayer, NetworkViewId, ComponentHandle>;

class Value : public ValueVariant {
public:
    using ValueVariant::ValueVariant;
    Value(const char* text) : ValueVariant(std::string(text)) {}
    Value(std::string_view text) : ValueVariant(std::string(text)) {}
    Value(const Object* object) : ValueVariant(ObjectHandle{object ? object->Id() : ObjectId{}}) {}
    Value(const Component* component);
    // Enumerations travel as whole numbers.
    template <class E>
    requires std::is_enum_v<E> Value(E value) : ValueVariant(static_cast<std::int32_t>(value)) {}

    ValueKind Kind() const { return static_cast<ValueKind>(index()); }
    template <class T>
    const T* As() const {
        return std::get_if<T>(static_cast<const ValueVariant*>(this));
    }
};

using Args = std::vector<Value>;

}  // namespace grell
