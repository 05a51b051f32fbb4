#pragma once
// Position, rotation and scale of a scene object, and its place in the object tree.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/object.h"

namespace grell {

class GameObject;
class Transform;

// A reader of the transforms whose own pose or parent changed (see `Transform::ReadPoseChanges`):
// each reader sees every change once, whatever the others read. Registered for its whole life.
class PoseChangeReader {
public:
    PoseChangeReader();
    ~PoseChangeReader();
    PoseChangeReader(const PoseChangeReader&) = delete;
    PoseChangeReader& operator=(const PoseChangeReader&) = delete;

private:
    friend class Transform;
    std::uint64_t next_ = 0;  // the place of the first change not read yet
};

class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : Object(ObjectKind::Transform), gameObject_(&owner) {}
    ~Transform() override;

    GameObject& gameObject() const { return *gameObject_; }

    // World pose. A root's is its local pose, read inline. Below a root the position walks the
    // line of ancestors; the rotation and the scale are the parent's times the local one, and each
    // transform keeps its latest answer for as long as its world pose stamp stays (the same value,
    // bit for bit, without the walk).
    Vector3 position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
    void SetPosition(const Vector3& world);
    Quaternion rotation() const { return parent_ ? WorldRotation() : localRotation_; }
    void SetRotation(const Quaternion& world);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 lossyScale() const { return parent_ ? WorldScale() : localScale_; }

    // Pose relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    // A write of the value already held (bit for bit) changes nothing and counts as no change.
    void SetLocalPosition(const Vector3& local) {
        if (SameBits(localPosition_, local)) return;
        localPosition_ = local;
        poseStamp_ = ++poseChanges_;
        Touched();
    }
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& local) {
        if (SameBits(localRotation_, local)) return;
        localRotation_ = local;
        poseStamp_ = ++poseChanges_;
        Touched();
    }
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& scale) {
        if (SameBits(localScale_, scale)) return;
        localScale_ = scale;
        poseStamp_ = ++poseChanges_;
        Touched();
    }

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vec3::Up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vec3::Up);

    // Tree.
    Transform* parent() const { return parent_; }
    Transform& root();
    // Keeps the world pose when `keepWorldPose` is true, else keeps the local values. Refused
    // (with an error) for an object being destroyed or a parent being destroyed.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    // A child whose destroy is deferred counts until the end of the frame, when it is destroyed.
    int childCount() const { return static_cast<int>(children().size()); }
    // None when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const {
        CompactChildren();
        return children_;
    }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    // A descendant by name ("a") or by path ("a/b/c"), relative to this transform; inactive
    // descendants are found too; none on a miss.
    Transform* Find(std::string_view path) const;

    // Counts every change of any transform's pose or parent, in every engine: services that mirror
    // world poses (physics) compare it to know whether anything moved since they last looked. A
    // write of the value held already is no change.
    static std::uint64_t poseChanges() { return poseChanges_; }
    // Counts every change of any transform's parent, in every engine.
    static std::uint64_t parentChanges() { return parentChanges_; }
    // The count at this transform's own last change.
    std::uint64_t poseStamp() const { return poseStamp_; }
    // The latest change of this transform or of an ancestor: it grows whenever the world pose may
    // have changed. Kept per transform: a change marks the descendants' copies out of date (down to
    // those marked already), and a read brings an out-of-date copy up from its parent's.
    std::uint64_t worldPoseStamp() const { return lineStale_ ? RefreshWorldStamp() : worldStamp_; }

    // The transforms whose own pose or parent changed since `reader` last read, each once, in no
    // order to count on (a descendant moved along with its ancestor is not listed: its world pose
    // stamp tells). A destroyed transform leaves the list. Returns false, listing
    // nothing, when the reader has to look at every transform instead: the tree changed since
    // (a transform went under another or left its parent) or the list grew past
    // `kPoseChangeListLimit` while the reader did not read. Either way the reader is up to date after.
    template <class Fn>
    static bool ReadPoseChanges(PoseChangeReader& reader, Fn&& visit) {
        const bool listed = reader.next_ >= changesBase_ && reader.next_ >= treeChangedAt_;
        if (listed)
            for (std::size_t i = static_cast<std::size_t>(reader.next_ - changesBase_); i < changes_->size(); ++i)
                if (Transform* t = (*changes_)[i]) visit(*t);
        reader.next_ = changesBase_ + changes_->size();
        if (reader.next_ > changesRead_) changesRead_ = reader.next_;
        DropReadChanges();
        return listed;
    }
    // How long the list of changed transforms grows while a reader does not read.
    static constexpr std::size_t kPoseChangeListLimit = std::size_t{1} << 16;

private:
    friend class PoseChangeReader;
    friend class GameObject;
    friend class Scene;
    void DetachFromParent();
    void AddChild(Transform& child);
    void CompactChildren() const;
    // After this transform's own stamp changed: the newest stamp of all is its world stamp too.
    void Touched() {
        if (!lineStale_) worldStamp_ = poseStamp_;
        if (!children_.empty()) MarkChildrenStale();
        // Listed already where no reader has passed it.
        if (listedAt_ <= changesRead_) ListChange();
    }
    void ListChange();
    static void DropReadChanges();
    // A change of the tree: readers look at everything once.
    static void TreeChanged();
    void MarkChildrenStale() const;
    std::uint64_t RefreshWorldStamp() const;
    Quaternion WorldRotation() const;
    Vector3 WorldScale() const;
    // After the local pose was written without a change of stamp (scene data, a kept scale).
    void ForgetWorldCopies() const {
        rotationAt_ = kNoCopy;
        scaleAt_ = kNoCopy;
    }
    // Bit for bit: 0 and -0 differ, a NaN equals the same NaN.
    template <class V>
    static bool SameBits(const V& a, const V& b) {
        static_assert(sizeof(V) == sizeof(float) * V::length());
        return std::memcmp(&a, &b, sizeof(V)) == 0;
    }

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    // A detached child leaves an empty slot, squeezed out on the next read, so detaching many
    // children costs what they are.
    mutable std::vector<Transform*> children_;
    mutable std::size_t emptyChildSlots_ = 0;
    std::size_t siblingSlot_ = 0;  // position in the parent's children_
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    std::uint64_t poseStamp_ = 0;
    // worldPoseStamp while `lineStale_` is false. A transform marked out of date has all its
    // descendants marked too, so marking stops at the first one marked already.
    mutable std::uint64_t worldStamp_ = 0;
    mutable bool lineStale_ = false;
    // The latest world rotation and scale below a root, with the world pose stamp they were made at.
    static constexpr std::uint64_t kNoCopy = ~std::uint64_t{0};
    mutable std::uint64_t rotationAt_ = kNoCopy;
    mutable std::uint64_t scaleAt_ = kNoCopy;
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    static inline std::uint64_t poseChanges_ = 0;
    static inline std::uint64_t parentChanges_ = 0;
    // The list of changed transforms: entry k is at place `changesBase_ + k`; a transform's
    // latest entry is at `listedAt_ - 1` (0: none), its earlier ones are emptied. `changesRead_`
    // is the furthest place a reader has read to; `treeChangedAt_` the place of the latest change
    // of the tree (an empty entry), before which the list says nothing. Kept for the whole run
    // (transforms of engines that outlive these statics still leave it).
    std::uint64_t listedAt_ = 0;
    static inline std::vector<Transform*>* changes_ = new std::vector<Transform*>();
    static inline std::uint64_t changesBase_ = 0;
    static inline std::uint64_t changesRead_ = 0;
    static inline std::uint64_t treeChangedAt_ = 0;
    static inline std::vector<PoseChangeReader*>* readers_ = new std::vector<PoseChangeReader*>();
};

}  // namespace grell
