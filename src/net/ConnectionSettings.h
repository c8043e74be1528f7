#pragma once

#include <chrono>
#include <cstddef>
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
    // The packets received and not yet pumped, bounded by count and by body
    // bytes. A full queue stops the read thread until the next pump takes the
    // queue (TCP then holds the peer back); nothing is dropped, and a packet
    // larger than the bytes bound still passes on its own. Each pump takes the
    // whole queue, so a pause lasts at most until the next frame; the bounds
    // hold far more than a frame of ordinary traffic, so only a flood meets them.
    std::size_t maxQueuedPackets = 16'384;
    std::size_t maxQueuedBytes = 8 * 1024 * 1024;
};

}  // namespace net
