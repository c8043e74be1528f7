#pragma once

#include "net/Connection.h"
#include "net/ConnectionSettings.h"
#include "server/Listener.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace loopback {

// A game server on 127.0.0.1 for tests and local play. It speaks the frames
// of the client through the same wire code, accepts any number of clients
// and talks to the newest one.
class LoopbackServer {
public:
    struct Settings {
        int port = 0;
        std::uint8_t key = net::kDefaultScrambleKey;
        std::int32_t maxFrameLength = net::ConnectionSettings{}.maxFrameLength;
    };

    explicit LoopbackServer(Settings settings);
    LoopbackServer() : LoopbackServer(Settings{}) {}
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return listener_.port(); }

    // True once `count` clients have connected since the start.
    bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout);
    // Frames and sends one body to the newest client.
    bool SendBody(std::span<const std::uint8_t> body);
    // Sends bytes as they are to the newest client (split or hostile frames).
    bool SendBytes(std::span<const std::uint8_t> bytes);
    // Ends every client connection, as a server that goes away.
    void DisconnectClients();
    // True when the newest client's connection has ended from its side.
    bool WaitForClientGone(std::chrono::milliseconds timeout);

    // Every body received from any client, in arrival order.
    std::vector<std::vector<std::uint8_t>> ReceivedBodies() const;
    bool WaitForBodies(std::size_t count, std::chrono::milliseconds timeout);

private:
    void AcceptLoop();
    void OnBody(net::Connection& connection, std::span<const std::uint8_t> body);
    std::shared_ptr<net::Connection> Newest() const;

    Settings settings_;
    Listener listener_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<net::Connection>> clients_;
    std::size_t acceptedCount_ = 0;
    std::vector<std::vector<std::uint8_t>> received_;
    std::thread acceptThread_;
};

}  // namespace loopback
