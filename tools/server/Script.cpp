/*
 * Builds a script as a list of steps in call order: each method appends one step, leaves the
 * fields its kind does not use empty or zero, and returns the script so that calls chain.
 */
#include "server/Script.h"

#include "net/schema/UtilityPacket.h"

namespace loopback {

Script& Script::Send(const Packet& packet) {
    steps_.push_back({Step::Kind::Body, Utility::SerializePacket(packet), {}});
    return *this;
}

Script& Script::SendBytes(std::vector<std::uint8_t> bytes) {
    steps_.push_back({Step::Kind::Bytes, std::move(bytes), {}});
    return *this;
}

Script& Script::Pause(std::chrono::milliseconds pause) {
    steps_.push_back({Step::Kind::Pause, {}, pause});
    return *this;
}

Script& Script::Disconnect() {
    steps_.push_back({Step::Kind::Disconnect, {}, {}});
    return *this;
}

}  // namespace loopback
