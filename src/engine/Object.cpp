#include "engine/Object.h"

#include <vector>

namespace engine {

namespace {

struct Slot {
    std::uint32_t generation = 0;
    Object* object = nullptr;
};

struct ObjectTable {
    // Slot 0 stays empty so that the null id finds nothing.
    std::vector<Slot> slots{1};
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

// Generation 0 is the null id's, never a live object's.
void NextGeneration(Slot& slot) {
    if (++slot.generation == 0) ++slot.generation;
}

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}

}  // namespace

Object::Object() {
    ObjectTable& table = Table();
    std::uint32_t index;
    if (table.free.empty()) {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.emplace_back();
    } else {
        index = table.free.back();
        table.free.pop_back();
    }
    Slot& slot = table.slots[index];
    NextGeneration(slot);
    slot.object = this;
    id_ = {index, slot.generation};
    ++table.live;
}

Object::~Object() {
    ObjectTable& table = Table();
    Slot& slot = table.slots[id_.index];
    // A new generation at once, so the old id can never match again.
    NextGeneration(slot);
    slot.object = nullptr;
    table.free.push_back(id_.index);
    --table.live;
}

Object* Object::Find(ObjectId id) {
    const ObjectTable& table = Table();
    if (id.index >= table.slots.size()) return nullptr;
    const Slot& slot = table.slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return Table().live; }

}  // namespace engine
