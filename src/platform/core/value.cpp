#include "platform/core/value.h"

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
    }
    return "none";
}

}  // namespace grell
