#pragma once
// The small set of argument types that calls by name carry: delayed calls, routines started by
// name, messages, remote procedures and button bindings all pass their arguments as Values.
#include <cstdint>
#include <string>
#include <string_view>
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
    int id = 0;
    friend bool operator==(NetworkViewId, NetworkViewId) = default;
};

// A handle to a scene object carried as an argument.
struct ObjectHandle {
    ObjectId id;
    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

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
    NetworkViewId
};

std::string_view ValueKindName(ValueKind kind);

using ValueVariant = std::variant<std::monostate, std::int32_t, float, bool, std::string, Vector3, Quaternion,
                                  ObjectHandle, NetworkPlayer, NetworkViewId>;

class Value : public ValueVariant {
public:
    using ValueVariant::ValueVariant;
    Value(const char* text) : ValueVariant(std::string(text)) {}
    Value(std::string_view text) : ValueVariant(std::string(text)) {}
    Value(const Object* object) : ValueVariant(ObjectHandle{object ? object->Id() : ObjectId{}}) {}

    ValueKind Kind() const { return static_cast<ValueKind>(index()); }
    template <class T>
    const T* As() const {
        return std::get_if<T>(static_cast<const ValueVariant*>(this));
    }
};

using Args = std::vector<Value>;

}  // namespace grell
