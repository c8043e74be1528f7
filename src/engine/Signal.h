#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Guard.h"
#include "engine/Object.h"

namespace engine {

// A list of callbacks raised together (a click, a scene load). Connecting or
// disconnecting during a raise is safe: callbacks connected meanwhile wait for
// the next raise, those disconnected meanwhile are skipped. A callback bound to
// an owner is dropped once the owner is gone. Each callback runs guarded.
// Copying a signal copies none of its callbacks: they belong to the original.
template <class... Args>
class Signal {
public:
    using Callback = std::function<void(Args...)>;
    using Connection = std::uint64_t;

    Signal() = default;
    Signal(const Signal&) {}
    Signal& operator=(const Signal&) { return *this; }

    Connection Connect(Callback callback, Handle<Object> owner = {}) {
        slots_.push_back({++lastConnection_, std::move(callback), owner, !owner.Id().IsNull()});
        return lastConnection_;
    }

    void Disconnect(Connection connection) {
        for (Slot& slot : slots_) {
            if (slot.connection == connection) Drop(slot);
        }
        Compact();
    }

    void DisconnectAll() {
        for (Slot& slot : slots_) Drop(slot);
        Compact();
    }

    std::size_t Count() const {
        std::size_t count = 0;
        for (const Slot& slot : slots_) count += IsLive(slot) ? 1 : 0;
        return count;
    }

    void Raise(Args... args) {
        ++raising_;
        for (std::size_t i = 0, end = slots_.size(); i < end; ++i) {
            if (!IsLive(slots_[i])) continue;
            // A copy: the callback may disconnect itself or grow the list.
            Callback callback = slots_[i].callback;
            Guarded("Signal callback", [&] { callback(args...); });
        }
        --raising_;
        Compact();
    }

private:
    struct Slot {
        Connection connection;
        Callback callback;
        Handle<Object> owner;
        bool owned;
    };

    static bool IsLive(const Slot& slot) { return slot.callback && (!slot.owned || slot.owner); }
    static void Drop(Slot& slot) { slot.callback = nullptr; }

    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(slots_, [](const Slot& slot) { return !IsLive(slot); });
    }

    std::vector<Slot> slots_;
    Connection lastConnection_ = 0;
    int raising_ = 0;
};

}  // namespace engine
