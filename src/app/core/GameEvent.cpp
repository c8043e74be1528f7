#include "app/core/GameEvent.h"

#include <deque>

namespace {

// Never destroyed, so that a record let go of during static destruction still
// has a pool to return to.
std::deque<std::unique_ptr<GameEvent>>& Pool() {
    static auto* pool = new std::deque<std::unique_ptr<GameEvent>>();
    return *pool;
}

}  // namespace

void GameEvent::Recycler::operator()(GameEvent* event) const { Pool().emplace_back(event); }

GameEvent::Handle GameEvent::Get(GameEventType type, std::any first, std::any second) {
    auto& pool = Pool();
    Handle event;
    if (pool.empty()) {
        event.reset(new GameEvent());
    } else {
        event.reset(pool.front().release());
        pool.pop_front();
    }
    event->type = type;
    event->args[0] = std::move(first);
    event->args[1] = std::move(second);
    event->used = false;
    return event;
}

void GameEvent::Recycle(Handle event) { event.reset(); }

std::size_t GameEvent::PoolSize() { return Pool().size(); }
