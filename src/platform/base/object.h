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

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    ObjectId Id() const { return id_; }
    // Looks an id up; nullptr once the object is gone.
    static Object* Resolve(ObjectId id);

protected:
    // Releases the id before the object is torn down, so handles read as none while its
    // destructors run.
    void Retire();

private:
    ObjectId id_;
    bool retired_ = false;
};

}  // namespace grell
