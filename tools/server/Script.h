#pragma once

#include "net/schema/WireMessages.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace loopback {

// What the server plays to a client, step by step: packets, bytes as they
// are (split or hostile frames), pauses, and hanging up.
class Script {
public:
    struct Step {
        enum class Kind { Body, Bytes, Pause, Disconnect };
        Kind kind;
        std::vector<std::uint8_t> bytes;
        std::chrono::milliseconds pause{0};
    };

    // The packet is serialised at once, so it may change afterwards.
    Script& Send(const Packet& packet);
    Script& SendBytes(std::vector<std::uint8_t> bytes);
    Script& Pause(std::chrono::milliseconds pause);
    Script& Disconnect();

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::vector<Step> steps_;
};

}  // namespace loopback
