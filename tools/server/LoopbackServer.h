#pragma once

#include "net/Connection.h"
#include "net/ConnectionSettings.h"
#include "net/schema/WireMessages.h"
#include "server/Listener.h"
#include "server/Script.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace loopback {

// A game server on 127.0.0.1 for tests and local play. It speaks the frames
// of the client through the same wire code, accepts any number of clients
// and talks to the newest one. As the world server it answers Login, as an
// edge server LoginEdge, each with a result that the caller may set.
class LoopbackServer {
public:
    enum class Role { World, Edge };

    struct Settings {
        Role role = Role::World;
        int port = 0;
        std::uint8_t key = net::kDefaultScrambleKey;
        std::int32_t maxFrameLength = net::ConnectionSettings{}.maxFrameLength;
        // How often every client gets a keep-alive; zero sends none by itself.
        std::chrono::milliseconds keepAliveInterval{0};
    };

    explicit LoopbackServer(Settings settings);
    LoopbackServer() : LoopbackServer(Settings{}) {}
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return listener_.port(); }

    // Answers every request in place of the built-in sign-in answers: the
    // packets it returns go to the client that asked, in order. It runs on
    // that client's read thread, outside the server's lock.
    using Handler = std::function<std::vector<Packet>(const Packet& request)>;
    void SetHandler(Handler handler);

    // The answers to sign-in requests; the reply takes the request's id.
    void SetLoginResult(LoginResult result);
    void SetLoginEdgeResult(LoginEdge::Result result);

    // True once `count` clients have connected since the start.
    bool WaitForClients(std::size_t count, std::chrono::milliseconds timeout);
    // Sends to the newest client; false when there is none or the write failed.
    bool SendPacket(const Packet& packet);
    bool SendPing(double serverTime, std::uint32_t latency);
    // Sends bytes as they are to the newest client (split or hostile frames).
    bool SendBytes(std::span<const std::uint8_t> bytes);
    // Plays the steps to the newest client on the calling thread.
    void Play(const Script& script);
    // Ends every client connection, as a server that goes away.
    void DisconnectClients();
    // True when the newest client's connection has ended from its side.
    bool WaitForClientGone(std::chrono::milliseconds timeout);

    // Every body received from any client, in arrival order, and those of
    // them that decode as packets.
    std::vector<std::vector<std::uint8_t>> ReceivedBodies() const;
    std::vector<std::shared_ptr<const Packet>> ReceivedPackets() const;
    bool WaitForBodies(std::size_t count, std::chrono::milliseconds timeout);
    // The received packets of that type once there are `count` of them, or
    // those that came before the time-out.
    std::vector<std::shared_ptr<const Packet>> WaitForPackets(Packet::Type type, std::size_t count,
                                                              std::chrono::milliseconds timeout);

private:
    void AcceptLoop();
    void KeepAliveLoop();
    void OnBody(net::Connection& connection, std::span<const std::uint8_t> body);
    void Answer(net::Connection& connection, const Packet& request);
    std::shared_ptr<net::Connection> Newest() const;
    std::vector<std::shared_ptr<net::Connection>> Clients() const;

    Settings settings_;
    Listener listener_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<std::shared_ptr<net::Connection>> clients_;
    std::size_t acceptedCount_ = 0;
    std::vector<std::vector<std::uint8_t>> received_;
    LoginResult loginResult_;
    LoginEdge::Result loginEdgeResult_;
    Handler handler_;
    std::thread acceptThread_;
    std::thread keepAliveThread_;
};

}  // namespace loopback
