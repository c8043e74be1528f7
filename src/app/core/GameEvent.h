#pragma once

#include <any>
#include <array>
#include <cstddef>
#include <memory>

#include "app/core/GameEventType.h"

// A pooled event record. Records are reused oldest-recycled first, so after
// warm-up a dispatch allocates no record. A listener must copy what it needs
// out of a record: the arguments it holds (a shared packet, a boxed number)
// stay valid, the record itself goes back to the pool after the dispatch.
//
// The pool is used on the main thread only and is not locked.
class GameEvent {
public:
    // Owns a record between Get and the end of its use; letting go of it
    // recycles the record, so even a record handed to one listener directly
    // returns to the pool.
    struct Recycler {
        void operator()(GameEvent* event) const;
    };
    using Handle = std::unique_ptr<GameEvent, Recycler>;

    GameEventType type = GameEventType::SOCKET_CONNECTED;
    // Either may be empty, which stands for a null argument.
    std::array<std::any, 2> args;
    bool used = false;

    static Handle Get(GameEventType type, std::any first = {}, std::any second = {});

    // Appends the record to the end of the pool.
    static void Recycle(Handle event);

    void Use() { used = true; }

    // The argument at `index` as a T, or null when it is empty or of another type.
    template <class T>
    const T* Arg(std::size_t index) const {
        return index < args.size() ? std::any_cast<T>(&args[index]) : nullptr;
    }

    // The number of records waiting for reuse.
    static std::size_t PoolSize();

private:
    GameEvent() = default;
};
