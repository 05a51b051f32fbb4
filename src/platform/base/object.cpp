#include "platform/base/object.h"

#include <vector>

namespace grell {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Single-threaded by design: every object lives on the main thread.
struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a zero id is none
    std::vector<std::uint32_t> free;

    ObjectId Add(Object* object) {
        std::uint32_t index;
        if (!free.empty()) {
            index = free.back();
            free.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots.size());
            slots.push_back(Slot{});
        }
        slots[index].object = object;
        return ObjectId{index, slots[index].generation};
    }

    void Remove(ObjectId id) {
        Slot& slot = slots[id.index];
        slot.object = nullptr;
        if (++slot.generation == 0) slot.generation = 1;
        free.push_back(id.index);
    }
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() : id_(Table().Add(this)) {}

Object::~Object() {
    if (!retired_) Table().Remove(id_);
}

void Object::Retire() {
    if (retired_) return;
    retired_ = true;
    Table().Remove(id_);
}

Object* Object::Resolve(ObjectId id) {
    if (id.IsNone()) return nullptr;
    ObjectTable& table = Table();
    if (id.index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace grell
