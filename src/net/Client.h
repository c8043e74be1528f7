#pragma once

#include "app/core/EventPublisher.h"
#include "app/core/GameEventType.h"
#include "app/core/UtilityTime.h"
#include "net/Connection.h"
#include "net/ConnectionSettings.h"
#include "net/LoadingIndicator.h"
#include "net/schema/WireEnvelope.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class WireObject;
namespace Utility {
class PacketEncoding;
}

// One framed, scrambled TCP connection to one game server, with request ids,
// reply callbacks, time-outs, the keep-alive echo and the server clock. Its
// read thread queues decoded packets; the main thread drains them once a
// frame through Pump, which hands them to reply callbacks and publishes them
// as SOCKET_GOT_PACKET events. The queue is bounded (ConnectionSettings): when
// it is full the read thread stops reading until the next pump, and the time
// it waits does not count against the keep-alive watchdog, since a full queue
// shows the peer is there. The client never reconnects by itself.
//
// Everything but the read thread runs on the main thread.
class Client : public EventPublisher {
public:
    // Packets are shared: the packet event carries one as its first argument,
    // e.Arg<Client::PacketPtr>(0).
    using PacketPtr = std::shared_ptr<const Packet>;
    // Runs exactly once on the main thread: with the reply, or with null when
    // the request timed out or the client was not connected.
    using PacketCallback = std::function<void(const PacketPtr& reply)>;

    struct PacketCallbackInfo {
        double untilAt;  // monotonic seconds
        PacketCallback callback;
    };

    // The events a client raises about its own connection.
    struct ConnectionEvents {
        GameEventType connected;
        GameEventType disconnected;
        GameEventType connectFailed;
    };

    // Limits in seconds of the monotonic, unscaled clock, so that neither a
    // paused game nor a change of the device clock stops or fires them.
    static constexpr double kRequestTimeout = 15.0;
    static constexpr double kKeepAliveLimit = 120.0;
    // A keep-alive this far from our estimate resets the server clock.
    static constexpr double kServerClockJump = 5.0;

    Client(std::string name, ConnectionEvents events);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The scramble key of every client; it must equal the servers' key.
    static std::uint8_t Key();
    static void SetKey(std::uint8_t key);
    // The overlay shown by requests sent with loading; none by default.
    static void SetLoadingIndicator(LoadingIndicator* indicator);

    void SetSettings(const net::ConnectionSettings& settings) { settings_ = settings; }

    // Closes any open connection (raising its disconnected event), connects
    // within the connect time-out, starts reading and raises the connected
    // event; on failure logs and raises the connect-failed event.
    void Connect(const std::string& address, int port);
    // Closes the socket and raises the disconnected event; nothing when there is no socket.
    void Close();
    // As Close, without the event.
    void CloseSilently();
    bool connected() const;

    // Serialises, scrambles and writes one frame, or drops the packet.
    void SendPacket(const Packet& p);
    // Builds and sends one request; a callback or loading makes it wait for
    // its reply under the next request id.
    void SendPacket(Packet::Type type, const WireObject& ext, PacketCallback callback = {}, bool withLoading = false);

    // The per-frame step: queued packets, expired requests, connection checks.
    void Pump();
    // Reply matching; true when the packet was consumed (a keep-alive).
    bool HandlePacket(const PacketPtr& packet);

    // The server's clock in Unix seconds, estimated from the keep-alives.
    double serverTime() const;
    Utility::UtcTime serverDateTime() const;
    // The latency the last keep-alive carried, as the server sent it.
    std::uint32_t latency() const;
    // Packets received and waiting for the next pump.
    std::size_t queuedPackets() const;
    // Whether the read thread waits for the pump to make room in the queue.
    bool readerPaused() const;

private:
    // Sends a measured envelope, or drops it when there is no connection;
    // throws when a value in it does not encode.
    void SendEncoding(const Utility::PacketEncoding& encoding);
    void HandleConnected();
    void Clear();
    void HandleQueuedPackets();
    void ExpireRequests();
    void CheckConnection();

    // Lets a read thread waiting for room go on: the connection is closing.
    void ReleaseReader();

    // Read thread.
    void OnBody(net::Connection& connection, std::span<const std::uint8_t> body);
    // Hands the packets of one read to the queue, waiting for room first.
    void QueueIncoming();
    bool QueueHasRoomLocked() const;
    void KeepAlive(net::Connection& connection, const Packet& ping);
    double ServerTimeLocked(double now) const;

    const std::string name_;
    const ConnectionEvents events_;
    net::ConnectionSettings settings_;
    std::unique_ptr<net::Connection> connection_;
    // Counts connects, so a pump step notices that a handler reconnected.
    std::uint64_t generation_ = 0;

    mutable std::mutex packetsMutex_;
    std::condition_variable queueRoom_;
    std::vector<PacketPtr> packets_;
    // Whether packets_ holds any, readable without the lock.
    std::atomic<bool> packetsQueued_{false};
    std::size_t queuedBytes_ = 0;
    // Set while the read thread waits for room: since when (monotonic seconds).
    std::optional<double> readerPausedSince_;
    // The connection is closing; the read thread no longer waits.
    bool readerReleased_ = false;
    // Handled packets, given back for the read thread to free: it allocated
    // them, and freeing on the allocating thread keeps the allocator fast.
    std::vector<PacketPtr> spent_;
    // The storage of the last pumped batch (main thread).
    std::vector<PacketPtr> spareBatch_;
    // The read thread's packets of the current read, not yet queued, and
    // the spent packets it is freeing.
    std::vector<PacketPtr> incoming_;
    std::vector<PacketPtr> freeing_;
    std::size_t incomingBytes_ = 0;
    // The queue's bounds, taken from the settings when connecting, so that the
    // read thread never reads settings the main thread may change.
    std::size_t maxQueuedPackets_ = 0;
    std::size_t maxQueuedBytes_ = 0;

    std::map<std::uint64_t, PacketCallbackInfo> callbacks_;
    std::vector<std::uint64_t> removables_;
    std::uint64_t packetID_ = 1;

    // Written by the read thread, read by the main thread.
    mutable std::mutex clockMutex_;
    double lastPingAt_;  // monotonic seconds
    std::uint32_t latency_ = 0;
    struct ServerClockAnchor {
        double serverSeconds = 0;
        double localSeconds = 0;  // wall clock when the server had serverSeconds
    } serverTime_;
};
