/*
 * Gives each object a table slot on construction and takes it back once, in Retire or else in the
 * destructor. Freed indices go on a stack that Add pops before it extends the table.
 */
#include "platform/base/object.h"

#include <algorithm>

namespace grell {
namespace {

using object_detail::Slot;
using object_detail::table;

// Doubles the capacity, from a minimum of 64 (0, 64, 128), and frees the old block, so a Slot
// reference held across a call dangles.
template <class T>
void Grow(T*& items, std::uint32_t count, std::uint32_t& capacity) {
    const std::uint32_t grown = std::max<std::uint32_t>(64, capacity * 2);
    T* bigger = new T[grown];
    std::copy(items, items + count, bigger);
    delete[] items;
    items = bigger;
    capacity = grown;
}

ObjectId Add(Object* object) {
    if (table.size == 0) {  // slot 0 stays empty
        if (table.capacity == 0) Grow(table.slots, 0, table.capacity);
        table.slots[0] = Slot{};
        table.size = 1;
    }
    std::uint32_t index;
    if (table.freeCount > 0) {
        // The slot keeps the generation Remove gave it, so ids of its former object stay
        // unresolved.
        index = table.free[--table.freeCount];
    } else {
        if (table.size == table.capacity) Grow(table.slots, table.size, table.capacity);
        index = table.size++;
        table.slots[index] = Slot{};
    }
    table.slots[index].object = object;
    return ObjectId{index, table.slots[index].generation};
}

void Remove(ObjectId id) {
    Slot& slot = table.slots[id.index];
    slot.object = nullptr;
    // On wrap-around 0 is skipped, because generation 0 marks an id as none.
    if (++slot.generation == 0) slot.generation = 1;
    if (table.freeCount == table.freeCapacity) Grow(table.free, table.freeCount, table.freeCapacity);
    table.free[table.freeCount++] = id.index;
}

}  // namespace

Object::Object() : id_(Add(this)) {}

Object::~Object() {
    // A second Remove would push the index twice, and two later objects would share one slot.
    if (!retired_) Remove(id_);
}

void Object::Retire() {
    if (retired_) return;
    retired_ = true;
    Remove(id_);
}

}  // namespace grell
