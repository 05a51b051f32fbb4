/*
 * Turns local poses into world poses along the parent line, edits the object tree, and logs
 * changed transforms for registered readers. A pose write takes a new stamp from one shared
 * counter and marks descendants out of date; the next world rotation or scale read compares stamps
 * and recomputes only on a difference. World setters convert into the parent's space and end in
 * the local setters, which do the stamping and logging. The log, its base place and the readers
 * are static, shared by all transforms and used here without a lock.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/base/log.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace grell {

// --- the list of changed transforms ---------------------------------------------------

PoseChangeReader::PoseChangeReader() {
    // Starts at the end of the log, so entries already there are not reported: with base 100 and 5
    // entries, at place 105.
    next_ = Transform::changesBase_ + Transform::changes_->size();
    Transform::readers_->push_back(this);
}

PoseChangeReader::~PoseChangeReader() {
    // Unregistered before the drop, so that this reader's place no longer holds entries back.
    std::erase(*Transform::readers_, this);
    Transform::DropReadChanges();
}

Transform::~Transform() {
    // The entry is emptied, not erased, because erasing would shift the places of later ones. With
    // base 100 and listedAt_ 103 it is index 2; a listedAt_ at or below the base means the entry
    // is gone already.
    if (listedAt_ > changesBase_) (*changes_)[listedAt_ - 1 - changesBase_] = nullptr;
}

void Transform::ListChange() {
    if (readers_->empty()) return;
    std::vector<Transform*>& changes = *changes_;
    if (listedAt_ > changesBase_) changes[listedAt_ - 1 - changesBase_] = nullptr;
    changes.push_back(this);
    listedAt_ = changesBase_ + changes.size();
    // A reader that stopped reading: the ones behind look at everything at their next read.
    if (changes.size() > kPoseChangeListLimit) {
        // Moving the base past every entry leaves each reader's next_ below it, which makes
        // ReadPoseChanges return false. Places keep growing and are not reused.
        changesBase_ += changes.size();
        changes.clear();
    }
}

void Transform::TreeChanged() {
    if (readers_->empty()) return;
    // An empty entry marks the place; one is enough until something else is listed after it.
    std::vector<Transform*>& changes = *changes_;
    // With the list empty, equal places mean that the last mark was already dropped, so a new one
    // is needed.
    if (treeChangedAt_ == changesBase_ + changes.size() && !changes.empty()) return;
    changes.push_back(nullptr);
    // The place just after the mark: if that is 13, a reader at 12 must look at everything and one
    // at 13 reads on.
    treeChangedAt_ = changesBase_ + changes.size();
}

// Drops the entries every reader has read: all of them once the readers are up to date (the
// usual case with one reader), else the front half when it has been read.
void Transform::DropReadChanges() {
    std::vector<Transform*>& changes = *changes_;
    const std::uint64_t end = changesBase_ + changes.size();
    std::uint64_t least = end;
    // A reader behind the base is raised to it, which keeps the subtraction below from wrapping
    // around.
    for (const PoseChangeReader* reader : *readers_) least = std::min(least, std::max(reader->next_, changesBase_));
    if (least == end) {
        changesBase_ = end;
        changes.clear();
        return;
    }
    const std::size_t read = static_cast<std::size_t>(least - changesBase_);
    // Erasing the front moves the rest, so it waits for a large share: 1500 read of 4000 stay,
    // 2000 of 4000 go.
    if (read < 1024 || read < changes.size() / 2) return;
    changes.erase(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(read));
    changesBase_ = least;
}

// Up the line of ancestors, each in turn: the same steps as a call on each parent, without the
// calls.
Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 point = local;
    // Scale, then rotation, then position at each level. Without rotation, x = 1 with scale 2 and
    // position 5 gives 7, and a parent at 10 with scale 1 makes it 17.
    for (const Transform* t = this; t; t = t->parent_)
        point = t->localPosition_ + t->localRotation_ * (t->localScale_ * point);
    return point;
}

// A change of this transform's pose or parent, or of an ancestor's, gives it a new world stamp
// (a count no change had before), so a copy made at the stamp it has now is the answer.
Quaternion Transform::WorldRotation() const {
    // Needs a parent; rotation() calls this only below a root.
    const std::uint64_t stamp = worldPoseStamp();
    if (rotationAt_ != stamp) {
        worldRotation_ = parent_->rotation() * localRotation_;
        rotationAt_ = stamp;
    }
    return worldRotation_;
}

// Scales multiply axis by axis without regard to rotation, so skew from an unevenly scaled,
// rotated ancestor is not represented.
Vector3 Transform::WorldScale() const {
    const std::uint64_t stamp = worldPoseStamp();
    if (scaleAt_ != stamp) {
        worldScale_ = parent_->lossyScale() * localScale_;
        scaleAt_ = stamp;
    }
    return worldScale_;
}

void Transform::SetPosition(const Vector3& world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(const Quaternion& world) {
    // Normalized so that rounding does not build up in the stored rotation over repeated calls.
    SetLocalRotation(parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world);
}

Vector3 Transform::eulerAngles() const {
    return Quat::EulerAngles(rotation());
}
void Transform::SetEulerAngles(const Vector3& degrees) {
    SetRotation(Quat::Euler(degrees));
}
Vector3 Transform::localEulerAngles() const {
    return Quat::EulerAngles(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    SetLocalRotation(Quat::Euler(degrees));
}

Vector3 Transform::forward() const {
    return rotation() * Vec3::Forward;
}
Vector3 Transform::right() const {
    return rotation() * Vec3::Right;
}
Vector3 Transform::up() const {
    return rotation() * Vec3::Up;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    // Undoes TransformPoint in reverse: the ancestors first, from the root down, then this
    // position, rotation and scale.
    Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vector3 unrotated = glm::inverse(localRotation_) * (inParent - localPosition_);
    // A zero scale flattens its axis, so the coordinate cannot be recovered; 0 stands in for an
    // infinity or NaN.
    auto safeDiv = [](float v, float s) { return s == 0.0f ? 0.0f : v / s; };
    return {safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
            safeDiv(unrotated.z, localScale_.z)};
}

Vector3 Transform::TransformDirection(const Vector3& local) const {
    return rotation() * local;
}
Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // A local delta is turned but not scaled, so its length stays in world units even below a
    // scaled parent.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion q = Quat::Euler(eulerDegrees);
    // The order picks the axes: q on the left turns about the world's, q on the right about the
    // transform's own.
    if (worldSpace)
        SetRotation(q * rotation());
    else
        SetLocalRotation(glm::normalize(localRotation_ * q));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 direction = worldTarget - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (glm::dot(direction, direction) < 1e-12f) return;
    SetRotation(Quat::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    // Leaves the siblings' slot numbers valid until CompactChildren renumbers them.
    parent_->children_[siblingSlot_] = nullptr;
    ++parent_->emptyChildSlots_;
    parent_ = nullptr;
    TreeChanged();
    poseStamp_ = ++poseChanges_;
    Touched();
}

// Does not touch an old parent or take a pose stamp: SetParent detaches before this call and
// stamps after it.
void Transform::AddChild(Transform& child) {
    TreeChanged();
    child.parent_ = this;
    child.siblingSlot_ = children_.size();
    children_.push_back(&child);
    // Its line of ancestors is new.
    if (!child.lineStale_) {
        child.lineStale_ = true;
        child.MarkChildrenStale();
    }
}

void Transform::MarkChildrenStale() const {
    for (Transform* child : children_) {
        if (!child || child->lineStale_) continue;
        child->lineStale_ = true;
        if (!child->children_.empty()) child->MarkChildrenStale();
    }
}

std::uint64_t Transform::RefreshWorldStamp() const {
    // Recursion stops at the first ancestor that is up to date. Stamps share one counter, so the
    // larger is the later change: own 7 and above 12 give 12.
    const std::uint64_t above = parent_ ? parent_->worldPoseStamp() : 0;
    worldStamp_ = poseStamp_ > above ? poseStamp_ : above;
    lineStale_ = false;
    return worldStamp_;
}

void Transform::CompactChildren() const {
    if (emptyChildSlots_ == 0) return;
    std::size_t out = 0;
    // Keeps the order: A, empty, B becomes A in slot 0 and B in slot 1. Writing never overtakes
    // reading.
    for (Transform* child : children_) {
        if (!child) continue;
        child->siblingSlot_ = out;
        children_[out++] = child;
    }
    children_.resize(out);
    emptyChildSlots_ = 0;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (gameObject_->destroyed() || (parent && parent->gameObject_->destroyed())) {
        Log::Error(fmt::format("Cannot move '{}' under '{}': {} is being destroyed", gameObject_->name(),
                               parent ? parent->gameObject_->name() : std::string("the scene root"),
                               gameObject_->destroyed() ? "the object" : "the parent"));
        return;
    }
    // A transform cannot go under itself or one of its descendants.
    for (Transform* t = parent; t; t = t->parent_)
        if (t == this) return;
    // Read before detaching, while the old ancestors still determine them.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();
    DetachFromParent();
    if (parent) parent->AddChild(*this);
    ++parentChanges_;
    // A former root got no stamp from DetachFromParent, which returns at once without a parent, so
    // it is taken here.
    poseStamp_ = ++poseChanges_;
    Touched();
    if (keepWorldPose) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3{1, 1, 1};
        // World scale 6 under parent scale 2 gives 3; under a zero parent scale the world value
        // itself is kept.
        auto safeDiv = [](float v, float s) { return s == 0.0f ? v : v / s; };
        localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)};
        // The scale was written without a new stamp, so an existing copy could otherwise still
        // pass as current.
        ForgetWorldCopies();
    }
    gameObject_->scene().OnActiveChanged(*gameObject_);
}

Transform* Transform::GetChild(int index) const {
    // childCount squeezes out empty slots first, so an index in range names a real child.
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    parent_->CompactChildren();
    return static_cast<int>(siblingSlot_);
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    parent_->CompactChildren();
    auto& siblings = parent_->children_;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(siblingSlot_));
    // Clamped after the removal: with 4 siblings, SetAsLastSibling passes 4 and gets 3.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
    for (std::size_t i = 0; i < siblings.size(); ++i) siblings[i]->siblingSlot_ = i;
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->childCount());
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Extra slashes are skipped, so "/a//b" means "a/b".
        if (part.empty()) continue;
        const Transform* next = nullptr;
        // The first match in sibling order is final: if a second "a" holds the "b", "a/b" still
        // finds nothing.
        for (const Transform* child : current->children()) {
            if (child->gameObject_->name() == part && !child->gameObject_->destroyed()) {
                next = child;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    // An empty path, or one of slashes alone, finds nothing rather than this transform.
    return current == this ? nullptr : const_cast<Transform*>(current);
}

}  // namespace grell
