#pragma once

#include <chrono>
#include <cstdint>

namespace net {

// The scramble key of every frame body. A deployment setting: it must equal
// the servers' key, so our loopback server starts from the same value.
inline constexpr std::uint8_t kDefaultScrambleKey = 0x5A;

// Limits of one connection that a deployment may tune.
struct ConnectionSettings {
    // A connect that has not completed by then fails like a refused one.
    std::chrono::milliseconds connectTimeout{10'000};
    // Any larger declared frame length ends the connection: the stream can no
    // longer be trusted, and memory must stay bounded whatever the peer sends.
    std::int32_t maxFrameLength = 16 * 1024 * 1024;
};

}  // namespace net
