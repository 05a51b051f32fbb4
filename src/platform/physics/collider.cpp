/*
 * Describes scene objects' shapes to the physics service and tells it when they appear, change or
 * go. Enabling a collider adds it and disabling removes it; in between, the setters write their
 * field first and then report through ShapeChanged. Each kind fills a ShapeSpec in shape(), and
 * its ShapeIs compares the same fields without building one, so a new shape field belongs in both.
 */
#include "platform/physics/collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/core/game_object.h"
#include "platform/physics/bullet_shapes.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"

namespace grell {
namespace {

std::uint64_t NextCreationOrder() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace

Collider::Collider() : creationOrder_(NextCreationOrder()) {}
Collider::~Collider() = default;

void Collider::SetTrigger(bool trigger) {
    isTrigger = trigger;
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    // Most scenes have no body at all most of the time: then there is nothing to look for.
    if (Rigidbody::count() == 0) return nullptr;
    // Looked up on each call and not stored here, so a body added later or a new parent needs no
    // notice to this collider.
    return gameObject().GetComponentInParent<Rigidbody>();
}

bool Collider::ContainsPoint(const Vector3& worldPoint) const {
    ShapeSpec spec = shape();
    // Leaving before MakeBulletShape spares building a triangle shape for an answer that is
    // already known.
    if (spec.kind == ShapeKind::Mesh) return false;
    const Transform& t = transform();
    BulletShape s = MakeBulletShape(spec, t.lossyScale());
    Quaternion rotation = t.rotation();
    // The offset is turned but not scaled here, since the scale already went into MakeBulletShape.
    // An object at (10, 0, 0) turned 180 degrees about y with offset (1, 0, 0) puts the shape's
    // centre at (9, 0, 0).
    btTransform pose(ToBt(rotation), ToBt(t.position() + rotation * s.offset));
    return BulletShapeContains(s, pose, ToBt(worldPoint));
}

void Collider::OnEnable() {
    Physics& physics = Physics::Of(engine());
    physics.Add(*this);
    // Comes after Add, so the service already holds this collider when it hears that the object's
    // body changed; OnDisable likewise removes first.
    physics.BodyChanged(gameObject());
}

void Collider::OnDisable() {
    Physics& physics = Physics::Of(engine());
    physics.Remove(*this);
    physics.BodyChanged(gameObject());
}

void Collider::ShapeChanged() {
    // A collider out of play has nothing to update: the setters still store their values, and
    // OnEnable hands the collider over with them.
    if (!isActiveAndEnabled()) return;
    Physics& physics = Physics::Of(engine());
    physics.ShapeChanged(*this);
    physics.BodyChanged(gameObject());
}

GRELL_REGISTER(Collider, Component) {
    b.Field("isTrigger", &Collider::isTrigger);
}

// --- box ---------------------------------------------------------------------------

void BoxCollider::SetCenter(const Vector3& value) {
    center = value;
    ShapeChanged();
}
void BoxCollider::SetSize(const Vector3& value) {
    size = value;
    ShapeChanged();
}
// Fields that a box does not use keep the ShapeSpec defaults, so two specs from the same box
// differ only where the box itself changed.
ShapeSpec BoxCollider::shape() const {
    ShapeSpec s;
    s.kind = ShapeKind::Box;
    s.center = center;
    s.size = size;
    return s;
}

// Exact float comparison suits this, because the spec holds plain copies of these fields: any
// difference means that one was written since.
bool BoxCollider::ShapeIs(const ShapeSpec& spec) const {
    return spec.kind == ShapeKind::Box && spec.center == center && spec.size == size;
}

GRELL_REGISTER(BoxCollider, Collider) {
    b.Field("center", &BoxCollider::center);
    b.Field("size", &BoxCollider::size);
}

// --- sphere ------------------------------------------------------------------------

void SphereCollider::SetCenter(const Vector3& value) {
    center = value;
    ShapeChanged();
}
void SphereCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}
ShapeSpec SphereCollider::shape() const {
    ShapeSpec s;
    s.kind = ShapeKind::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

bool SphereCollider::ShapeIs(const ShapeSpec& spec) const {
    return spec.kind == ShapeKind::Sphere && spec.center == center && spec.radius == radius;
}

GRELL_REGISTER(SphereCollider, Collider) {
    b.Field("center", &SphereCollider::center);
    b.Field("radius", &SphereCollider::radius);
}

// --- capsule -----------------------------------------------------------------------

void CapsuleCollider::SetCenter(const Vector3& value) {
    center = value;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float value) {
    height = value;
    ShapeChanged();
}
ShapeSpec CapsuleCollider::shape() const {
    ShapeSpec s;
    s.kind = ShapeKind::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

// `direction` has no setter, so comparing it here is what reveals a change to the axis at run
// time.
bool CapsuleCollider::ShapeIs(const ShapeSpec& spec) const {
    return spec.kind == ShapeKind::Capsule && spec.center == center && spec.radius == radius && spec.height == height &&
           spec.direction == direction;
}

GRELL_REGISTER(CapsuleCollider, Collider) {
    b.Field("center", &CapsuleCollider::center);
    b.Field("radius", &CapsuleCollider::radius);
    b.Field("height", &CapsuleCollider::height);
    b.Field("direction", &CapsuleCollider::direction);
}

// --- mesh --------------------------------------------------------------------------

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // The member vectors keep their addresses when their contents are replaced, so only this
    // number tells the new mesh from the old. It has to rise before ShapeChanged reports the
    // change.
    ++meshVersion_;
    ShapeChanged();
}
// The spec points at this collider's own lists instead of copying them, so it must not be used
// after the collider is gone.
ShapeSpec MeshCollider::shape() const {
    ShapeSpec s;
    s.kind = ShapeKind::Mesh;
    s.vertices = &vertices;
    s.triangles = &triangles;
    s.meshVersion = meshVersion_;
    return s;
}

// Compares addresses and the version, never the vertices, so the check costs the same for a mesh
// of any size.
bool MeshCollider::ShapeIs(const ShapeSpec& spec) const {
    return spec.kind == ShapeKind::Mesh && spec.vertices == &vertices && spec.triangles == &triangles &&
           spec.meshVersion == meshVersion_;
}

GRELL_REGISTER(MeshCollider, Collider) {
    b.Field("vertices", &MeshCollider::vertices);
    b.Field("triangles", &MeshCollider::triangles);
}

}  // namespace grell
