#pragma once

#include "net/FrameReader.h"
#include "net/Socket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace net {

// One open TCP connection that speaks frames: a read thread of its own cuts
// the stream into bodies, and a write lock keeps frames from different
// threads from interleaving. Once anything goes wrong (the peer closed, a
// read or write failed, a hostile length arrived) the connection is ended
// for good: no further frame is written after a partial one.
class Connection {
public:
    // Runs on the read thread, once per body, in arrival order.
    using BodyHandler = std::function<void(Connection& connection, std::span<std::uint8_t> body)>;
    // Runs on the read thread after the bodies of one socket read, so that a
    // handler may hand them on in one batch.
    using ReadDoneHandler = std::function<void(Connection& connection)>;

    static constexpr std::size_t kReadBufferSize = 81'920;

    // Starts reading at once.
    Connection(Socket socket, std::uint8_t key, std::int32_t maxFrameLength, BodyHandler onBody,
               ReadDoneHandler onReadDone = {});
    // Closes; must not run on the read thread.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Frames, scrambles and writes one body; false when it was not written
    // whole, which ends the connection.
    bool Send(std::span<const std::uint8_t> body);
    // The same for a body that write puts straight into the frame, so that a
    // body built only to be sent is not copied: write gets room for exactly
    // bodySize bytes and fills all of it. When write throws, nothing is sent
    // and the exception passes on.
    using BodyWriter = std::function<void(std::span<std::uint8_t> room)>;
    bool Send(std::size_t bodySize, const BodyWriter& write);
    // Writes bytes as they are, under the same lock as Send.
    bool WriteBytes(std::span<const std::uint8_t> bytes);

    bool open() const { return open_.load(); }

    // Ends the stream both ways and waits for the read thread; idempotent.
    // Must not run on the read thread.
    void Close();

private:
    void ReadLoop();

    Socket socket_;
    std::uint8_t key_;
    FrameReader reader_;
    BodyHandler onBody_;
    ReadDoneHandler onReadDone_;
    std::mutex writeMutex_;
    std::atomic<bool> open_{true};
    std::atomic<bool> closing_{false};
    std::thread readThread_;
};

}  // namespace net
