#pragma once

#include "../support/FramesUntil.h"

#include "app/core/EventListener.h"
#include "app/core/GameEvent.h"
#include "engine/Time.h"
#include "net/Client.h"
#include "net/LoadingIndicator.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace net_test {

// Puts the monotonic and wall clocks in the test's hands, so that the 15 s
// and 120 s limits pass without waiting; both are read from the read thread too.
class ManualClocks {
public:
    ManualClocks() {
        previousMonotonic_ = engine::Time::SetMonotonicClock([this] { return monotonic_.load(); });
        previousWall_ = engine::Time::SetWallClock([this] { return wall_.load(); });
    }
    ~ManualClocks() {
        engine::Time::SetMonotonicClock(std::move(previousMonotonic_));
        engine::Time::SetWallClock(std::move(previousWall_));
    }

    void Advance(double seconds) {
        monotonic_.store(monotonic_.load() + seconds);
        wall_.store(wall_.load() + seconds);
    }
    void SetWall(double seconds) { wall_.store(seconds); }
    double wall() const { return wall_.load(); }

private:
    std::atomic<double> monotonic_{5000.0};
    std::atomic<double> wall_{1.7e9};
    engine::Time::Source previousMonotonic_;
    engine::Time::Source previousWall_;
};

// Records every event of the publishers it listens to, and can act on them.
class EventRecorder : public EventListener {
public:
    struct Seen {
        GameEventType type;
        Client::PacketPtr packet;
    };

    void HandleEvent(GameEvent& e) override {
        const Client::PacketPtr* packet = e.Arg<Client::PacketPtr>(0);
        seen.push_back({e.type, packet != nullptr ? *packet : nullptr});
        if (onEvent) onEvent(seen.back());
    }

    std::vector<GameEventType> types() const {
        std::vector<GameEventType> result;
        for (const Seen& s : seen) result.push_back(s.type);
        return result;
    }

    std::vector<Seen> seen;
    std::function<void(const Seen&)> onEvent;
};

class CountingIndicator : public LoadingIndicator {
public:
    void ShowLoading() override { calls.push_back("show"); }
    void HideLoading() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
};

// Pumps the client as the frame loop would until the condition holds.
inline bool PumpUntil(Client& client, const std::function<bool()>& condition) {
    return test_support::StepsUntil([&client] { client.Pump(); }, condition);
}

}  // namespace net_test
