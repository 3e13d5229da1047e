/*
 * Keeps the process-wide table that turns object ids into live pointers. Constructing an object
 * takes a slot, the most recently freed one first. Invalidating it empties the slot and raises its
 * generation, so ids handed out earlier no longer match when Resolve compares them.
 */
#include "engine/core/object.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

struct ObjectTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so that index 0 is never valid
    std::vector<uint32_t> freeSlots;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

ObjectId Register(Object* object) {
    ObjectTable& table = Table();
    uint32_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    table.slots[index].object = object;
    return ObjectId{index, table.slots[index].generation};
}

void Release(ObjectId id) {
    ObjectTable& table = Table();
    Slot& slot = table.slots[id.index];
    assert(slot.generation == id.generation);
    slot.object = nullptr;
    // A counter that wraps skips 0, because an id with generation 0 is the null id.
    if (++slot.generation == 0) {
        slot.generation = 1;
    }
    table.freeSlots.push_back(id.index);
}

}  // namespace

Object::Object() : mId(Register(this)) {}

Object::Object(const Object& other) : mId(Register(this)), mName(other.mName) {}

Object::~Object() {
    Invalidate();
}

void Object::Invalidate() {
    // The destructor also comes here after an earlier Invalidate. Clearing mId keeps the slot from
    // entering the free list twice, which would give two objects the same slot.
    if (!mId.IsNull()) {
        Release(mId);
        mId = ObjectId{};
    }
}

Object* Object::Resolve(ObjectId id) {
    if (id.IsNull()) {
        return nullptr;
    }
    ObjectTable& table = Table();
    if (id.index >= table.slots.size()) {
        return nullptr;
    }
    const Slot& slot = table.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace engine
