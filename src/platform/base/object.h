#pragma once
// The root of everything the scene owns (objects and components): a stable id that handles use to
// tell whether the target still exists.
#include <cstdint>
#include <string>

namespace grell {

// Index into the process-wide object table plus the generation the slot had when the object was
// made. A destroyed object's slot gets a new generation, so old ids stop resolving.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
    bool IsNone() const { return generation == 0; }
};

class Object;

namespace object_detail {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// The process-wide table behind ids, single-threaded by design (every object lives on the main
// thread). Plain storage that is never freed, so an object torn down during the process's exit
// still finds it; slot 0 is never used, so a zero id is none.
struct Table {
    Slot* slots = nullptr;
    std::uint32_t size = 0;
    std::uint32_t capacity = 0;
    std::uint32_t* free = nullptr;
    std::uint32_t freeCount = 0;
    std::uint32_t freeCapacity = 0;
};
inline constinit Table table;

}  // namespace object_detail

// What kind of scene thing an object is, so a handle resolves to its class without a cast that
// asks the run-time type.
enum class ObjectKind : std::uint8_t { Other, GameObject, Transform, Component };

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId Id() const { return id_; }
    ObjectKind kind() const { return kind_; }
    // Looks an id up; nullptr once the object is gone.
    static Object* Resolve(ObjectId id) {
        const object_detail::Table& t = object_detail::table;
        if (id.IsNone() || id.index >= t.size) return nullptr;
        const object_detail::Slot& slot = t.slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }

protected:
    explicit Object(ObjectKind kind) : Object() { kind_ = kind; }
    // Releases the id before the object is torn down, so handles read as none while its
    // destructors run.
    void Retire();

private:
    ObjectId id_;
    ObjectKind kind_ = ObjectKind::Other;
    bool retired_ = false;
};

}  // namespace grell
