#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace net {

// One TCP stream socket, closed when the object goes. Blocking reads and
// writes; failures of connect are thrown as std::runtime_error with the
// system's reason, everything else reports through its result.
class Socket {
public:
    Socket() = default;
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Resolves the host and connects to the first address that answers
    // within the time-out, which bounds the whole attempt.
    static Socket Connect(const std::string& host, int port, std::chrono::milliseconds timeout);

    bool valid() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    // Sends each frame at once instead of holding it back for the next one.
    bool SetNoDelay();
    // Writes every byte or fails; never raises SIGPIPE.
    bool SendAll(std::span<const std::uint8_t> bytes);
    // Bytes read, 0 when the peer closed the stream, -1 on failure.
    std::ptrdiff_t Receive(std::span<std::uint8_t> buffer);
    // Ends both directions, which wakes a thread blocked in Receive.
    void Shutdown();
    void Close();

private:
    int descriptor_ = -1;
};

}  // namespace net
