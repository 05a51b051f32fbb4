#pragma once
// Colliders: the shapes the physics service knows a scene object by. A collider follows its
// object's world pose (also as a child of a moving object) and is in play while it is enabled and
// its object is active. Shapes are scaled by the object's world scale.
//
// Scene data fields:
//   every collider:   "isTrigger" (bool)
//   BoxCollider:      "center" [x, y, z], "size" [x, y, z] (a zero size leaves nothing in play)
//   SphereCollider:   "center", "radius"
//   CapsuleCollider:  "center", "radius", "height" (whole length, caps included),
//                     "direction" (0 x, 1 y, 2 z)
//   MeshCollider:     "vertices" [[x, y, z], ...], "triangles" [i0, i1, i2, ...] (local space)
//
// Changes made at run time go through the setters, which the next query already sees; a field
// written directly is picked up at the next fixed step.
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/field_codec.h"
#include "platform/core/registry.h"

namespace grell {

class Rigidbody;

// A list of whole numbers in scene data (mesh triangles): read element by element. Both general
// forms (lists, JSON-ready types) fit std::vector<int>, so it is named here.
template <>
struct FieldCodec<std::vector<int>> {
    static bool Load(const Json& j, std::vector<int>& out, LoadContext& ctx) {
        if (!j.is_array()) return false;
        std::vector<int> items(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!FieldCodec<int>::Load(j[i], items[i], ctx)) return false;
        out = std::move(items);
        return true;
    }
    static Json Save(const std::vector<int>& v, SaveContext&) { return Json(v); }
};

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

// What a collider's shape is, in the object's local space (before its world scale).
struct ShapeSpec {
    ShapeKind kind = ShapeKind::Box;
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};                           // box
    float radius = 0.5f;                             // sphere, capsule
    float height = 2.0f;                             // capsule
    int direction = 1;                               // capsule axis: 0 x, 1 y, 2 z
    const std::vector<Vector3>* vertices = nullptr;  // mesh
    const std::vector<int>* triangles = nullptr;
    std::uint64_t meshVersion = 0;

    friend bool operator==(const ShapeSpec&, const ShapeSpec&) = default;
};

class Collider : public Component {
    GRELL_COMPONENT(Collider)
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;

    void SetTrigger(bool trigger);
    // The rigid body that moves this collider: one on its own object or on an ancestor.
    Rigidbody* attachedRigidbody() const;
    // The order colliders were made in; events and overlap results follow it.
    std::uint64_t creationOrder() const { return creationOrder_; }

    virtual ShapeSpec shape() const = 0;
    // Whether `shape()` would give `spec` now, for a spec this collider gave before (the physics
    // service asks it of every collider each fixed step: the kinds compare their own fields).
    virtual bool ShapeIs(const ShapeSpec& spec) const { return shape() == spec; }
    // Whether the shape encloses the world point (a mesh encloses nothing).
    bool ContainsPoint(const Vector3& worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Tells the physics service that the shape changed.
    void ShapeChanged();

private:
    std::uint64_t creationOrder_;
};

class BoxCollider : public Collider {
    GRELL_COMPONENT(BoxCollider)
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};

    void SetCenter(const Vector3& value);
    void SetSize(const Vector3& value);
    ShapeSpec shape() const final;
    bool ShapeIs(const ShapeSpec& spec) const final;
};

class SphereCollider : public Collider {
    GRELL_COMPONENT(SphereCollider)
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;

    void SetCenter(const Vector3& value);
    void SetRadius(float value);
    ShapeSpec shape() const final;
    bool ShapeIs(const ShapeSpec& spec) const final;
};

class CapsuleCollider : public Collider {
    GRELL_COMPONENT(CapsuleCollider)
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    void SetCenter(const Vector3& value);
    void SetRadius(float value);
    void SetHeight(float value);
    ShapeSpec shape() const final;
    bool ShapeIs(const ShapeSpec& spec) const final;
};

// Level geometry as triangles.
class MeshCollider : public Collider {
    GRELL_COMPONENT(MeshCollider)
public:
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles);
    ShapeSpec shape() const final;
    bool ShapeIs(const ShapeSpec& spec) const final;

private:
    std::uint64_t meshVersion_ = 0;
};

}  // namespace grell
