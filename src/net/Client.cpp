#include "net/Client.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "net/schema/UtilityPacket.h"

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

std::uint8_t& SharedKey() {
    static std::uint8_t key = net::kDefaultScrambleKey;
    return key;
}

LoadingIndicator*& SharedIndicator() {
    static LoadingIndicator* indicator = nullptr;
    return indicator;
}

void ShowLoading() {
    if (LoadingIndicator* indicator = SharedIndicator()) indicator->ShowLoading();
}

void HideLoading() {
    if (LoadingIndicator* indicator = SharedIndicator()) indicator->HideLoading();
}

constexpr const char* kNotConnected = "Socket not connected.";

// Writes the measured envelope straight into its frame: one allocation per packet sent.
bool SendEncoded(net::Connection& connection, const Utility::PacketEncoding& encoding) {
    return connection.Send(encoding.Size(), [&encoding](std::span<std::uint8_t> room) { encoding.Write(room.data()); });
}

void WarnNotConnected(const std::exception& failure) {
    engine::Log::Warning(kNotConnected);
    engine::Log::Warning(failure.what());
}

}  // namespace

Client::Client(std::string name, ConnectionEvents events)
    : name_(std::move(name)), events_(events), lastPingAt_(engine::Time::Monotonic()) {
    Clear();
}

Client::~Client() {
    if (!connection_) return;
    ReleaseReader();
    connection_->Close();
}

std::uint8_t Client::Key() { return SharedKey(); }
void Client::SetKey(std::uint8_t key) { SharedKey() = key; }
void Client::SetLoadingIndicator(LoadingIndicator* indicator) { SharedIndicator() = indicator; }

void Client::Connect(const std::string& address, int port) {
    Close();
    try {
        net::Socket socket = net::Socket::Connect(address, port, settings_.connectTimeout);
        socket.SetNoDelay();  // a failure only costs latency
        Clear();
        ++generation_;
        maxQueuedPackets_ = settings_.maxQueuedPackets;
        maxQueuedBytes_ = settings_.maxQueuedBytes;
        connection_ = std::make_unique<net::Connection>(
            std::move(socket), Key(), settings_.maxFrameLength,
            [this](net::Connection& from, std::span<std::uint8_t> body) { OnBody(from, body); },
            [this](net::Connection&) { QueueIncoming(); });
        HandleConnected();
    } catch (const std::exception& failure) {
        connection_.reset();
        engine::Log::Warning("Cannot connect to server. (host=" + address + ", port=" + std::to_string(port) + ")");
        engine::Log::Warning(failure.what());
        DispatchEvent(events_.connectFailed);
    }
}

void Client::HandleConnected() {
    engine::Log::Info(name_ + ": Connection Succeeded");
    {
        std::lock_guard lock(clockMutex_);
        lastPingAt_ = engine::Time::Monotonic();
    }
    DispatchEvent(events_.connected);
}

void Client::Close() {
    if (!connection_) return;
    CloseSilently();
    DispatchEvent(events_.disconnected);
}

void Client::CloseSilently() {
    if (!connection_) return;
    // Forgotten before anyone hears of it, so listeners already see connected false.
    const std::unique_ptr<net::Connection> closing = std::move(connection_);
    ReleaseReader();
    closing->Close();
}

void Client::ReleaseReader() {
    {
        std::lock_guard lock(packetsMutex_);
        readerReleased_ = true;
    }
    queueRoom_.notify_all();
}

bool Client::connected() const { return connection_ && connection_->open(); }

void Client::Clear() {
    // No read thread runs here: the previous connection has been closed.
    incoming_.clear();
    incomingBytes_ = 0;
    freeing_.clear();
    {
        std::lock_guard lock(packetsMutex_);
        packets_.clear();
        packetsQueued_.store(false);
        spent_.clear();
        queuedBytes_ = 0;
        readerPausedSince_.reset();
        readerReleased_ = false;
    }
    callbacks_.clear();
    std::lock_guard lock(clockMutex_);
    serverTime_ = {};
}

void Client::SendPacket(const Packet& p) {
    try {
        SendEncoding(Utility::PacketEncoding(p));
    } catch (const std::exception& failure) {
        WarnNotConnected(failure);
    }
}

void Client::SendEncoding(const Utility::PacketEncoding& encoding) {
    if (!connection_) {
        // Moves go out every frame while a unit walks, and a lost connection
        // is reported by its own event: a warning per move would only flood
        // the log.
        if (encoding.type() != Packet::Type::UnitMove) engine::Log::Warning(kNotConnected);
        return;
    }
    if (!SendEncoded(*connection_, encoding)) engine::Log::Warning(kNotConnected);
}

void Client::SendPacket(Packet::Type type, const WireObject& ext, PacketCallback callback, bool withLoading) {
    const bool wantsReply = callback || withLoading;
    Packet packet;
    if (wantsReply) packet.id = packetID_++;
    packet.type = type;
    // The body is measured with its envelope and written straight into the
    // frame; an envelope kept for a resend would only copy it once more.
    bool encoded = true;
    try {
        SendEncoding(Utility::PacketEncoding(packet, ext));
    } catch (const WireError& failure) {
        engine::Log::Warning("Cannot encode the body of packet " + std::to_string(static_cast<int>(type)) + ": " +
                             failure.what());
        encoded = false;
    } catch (const std::exception& failure) {
        WarnNotConnected(failure);
    }
    if (!wantsReply) return;
    if (encoded && connected()) {
        if (withLoading) ShowLoading();
        auto wrapper = [withLoading, callback = std::move(callback)](const PacketPtr& reply) {
            if (withLoading) HideLoading();
            if (callback) callback(reply);
        };
        callbacks_[packet.id] = PacketCallbackInfo{engine::Time::Monotonic() + kRequestTimeout, std::move(wrapper)};
    } else if (callback) {
        callback(nullptr);
    }
}

void Client::Pump() {
    HandleQueuedPackets();
    ExpireRequests();
    CheckConnection();
}

void Client::HandleQueuedPackets() {
    // Nothing queued, nothing to lock: a reader that is paused has queued.
    if (!packetsQueued_.load(std::memory_order_acquire)) return;
    // A local, so that a handler that pumps again works on its own batch; it
    // takes over the storage of the last one.
    std::vector<PacketPtr> batch = std::move(spareBatch_);
    double pausedFor = 0;
    {
        std::lock_guard lock(packetsMutex_);
        batch.swap(packets_);
        packetsQueued_.store(false, std::memory_order_relaxed);
        queuedBytes_ = 0;
        if (readerPausedSince_) {
            const double now = engine::Time::Monotonic();
            pausedFor = now - *readerPausedSince_;
            readerPausedSince_ = now;
        }
    }
    queueRoom_.notify_all();
    if (pausedFor > 0) {
        // The reader could not see keep-alives meanwhile.
        std::lock_guard lock(clockMutex_);
        lastPingAt_ += pausedFor;
    }
    // Handlers run without the lock, so they may send, close or reconnect.
    const std::uint64_t generation = generation_;
    for (const PacketPtr& packet : batch) {
        if (generation_ != generation) break;  // the rest belongs to a connection that is gone
        try {
            HandlePacket(packet);
        } catch (const std::exception& failure) {
            engine::Log::Error(name_ + ": packet handling failed: " + failure.what());
        }
    }
    // The read thread frees them on its next read; listeners hold their own references.
    {
        std::lock_guard lock(packetsMutex_);
        spent_.insert(spent_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    }
    batch.clear();
    spareBatch_ = std::move(batch);
}

bool Client::HandlePacket(const PacketPtr& packet) {
    if (packet->type == Packet::Type::Ping) return true;
    if (packet->id != 0) {
        const auto pending = callbacks_.find(packet->id);
        if (pending != callbacks_.end()) {
            const PacketCallback callback = std::move(pending->second.callback);
            callbacks_.erase(pending);
            try {
                callback(packet);
            } catch (const std::exception& failure) {
                engine::Log::Warning(name_ + ": reply callback failed: " + failure.what());
            }
        }
    }
    DispatchEvent(GameEventType::SOCKET_GOT_PACKET, packet);
    return false;
}

void Client::ExpireRequests() {
    if (callbacks_.empty()) return;
    const double now = engine::Time::Monotonic();
    // Taken out while in use, so a callback that pumps again finds it empty.
    std::vector<std::uint64_t> due;
    due.swap(removables_);
    for (const auto& [id, info] : callbacks_) {
        if (info.untilAt < now) due.push_back(id);
    }
    for (const std::uint64_t id : due) {
        const auto pending = callbacks_.find(id);
        if (pending == callbacks_.end()) continue;  // a callback before it reconnected
        const PacketCallback callback = std::move(pending->second.callback);
        callbacks_.erase(pending);
        try {
            callback(nullptr);
        } catch (const std::exception& failure) {
            engine::Log::Error(name_ + ": time-out callback failed: " + failure.what());
        }
    }
    due.clear();
    removables_.swap(due);
}

void Client::CheckConnection() {
    if (!connection_) return;
    if (!connection_->open()) {
        Close();
        return;
    }
    double lastPingAt = 0;
    {
        std::lock_guard lock(clockMutex_);
        lastPingAt = lastPingAt_;
    }
    if (engine::Time::Monotonic() - lastPingAt > kKeepAliveLimit) {
        engine::Log::Warning(name_ + ": no keep-alive for " + std::to_string(static_cast<int>(kKeepAliveLimit)) +
                             " s; closing the connection.");
        Close();
    }
}

void Client::OnBody(net::Connection& connection, std::span<const std::uint8_t> body) {
    try {
        // Decoded in place, as DeserializePacket would, without moving it after.
        auto packet = std::make_shared<Packet>();
        ProtoReader reader(body);
        networkSerializer::Read(*packet, reader);
        // Echoed at once, whether or not the queue has room.
        if (packet->type == Packet::Type::Ping) KeepAlive(connection, *packet);
        incoming_.push_back(std::move(packet));
        incomingBytes_ += body.size();
    } catch (const std::exception& failure) {
        engine::Log::Warning("Failed to deserialize packet.");
        engine::Log::Error(failure.what());
    }
    // A read of many small frames is not held back until its end.
    if (incoming_.size() >= maxQueuedPackets_ || incomingBytes_ >= maxQueuedBytes_) {
        QueueIncoming();
    }
}

bool Client::QueueHasRoomLocked() const {
    // An empty queue takes any batch, so that a packet above the bytes bound passes.
    return packets_.empty() || (packets_.size() + incoming_.size() <= maxQueuedPackets_ &&
                                queuedBytes_ + incomingBytes_ <= maxQueuedBytes_);
}

void Client::QueueIncoming() {
    if (incoming_.empty()) return;
    std::unique_lock lock(packetsMutex_);
    if (!QueueHasRoomLocked() && !readerReleased_) {
        readerPausedSince_ = engine::Time::Monotonic();
        queueRoom_.wait(lock, [this] { return readerReleased_ || QueueHasRoomLocked(); });
        readerPausedSince_.reset();
    }
    // Every list keeps its storage from read to read and frame to frame.
    packets_.insert(packets_.end(), std::make_move_iterator(incoming_.begin()), std::make_move_iterator(incoming_.end()));
    incoming_.clear();
    packetsQueued_.store(true, std::memory_order_release);
    queuedBytes_ += incomingBytes_;
    incomingBytes_ = 0;
    freeing_.swap(spent_);
    lock.unlock();
    freeing_.clear();
}

void Client::KeepAlive(net::Connection& connection, const Packet& ping) {
    const auto body = Utility::Get<Ping>(ping);
    if (!body) throw std::runtime_error("keep-alive without its body");
    {
        std::lock_guard lock(clockMutex_);
        const double estimate = ServerTimeLocked(engine::Time::WallClock());
        const double server = body->time;
        const double now = engine::Time::WallClock();
        serverTime_.serverSeconds = std::abs(estimate - server) > kServerClockJump ? server : (estimate + server) * 0.5;
        serverTime_.localSeconds = now;
        latency_ = body->latency;
        lastPingAt_ = engine::Time::Monotonic();
    }
    // The echo takes the write lock and lets go of it before the packet list is locked.
    if (!SendEncoded(connection, Utility::PacketEncoding(ping))) engine::Log::Warning(kNotConnected);
}

double Client::ServerTimeLocked(double now) const {
    return serverTime_.serverSeconds + (now - serverTime_.localSeconds);
}

double Client::serverTime() const {
    std::lock_guard lock(clockMutex_);
    return ServerTimeLocked(engine::Time::WallClock());
}

Utility::UtcTime Client::serverDateTime() const { return Utility::FromSeconds(serverTime()); }

std::size_t Client::queuedPackets() const {
    std::lock_guard lock(packetsMutex_);
    return packets_.size();
}

bool Client::readerPaused() const {
    std::lock_guard lock(packetsMutex_);
    return readerPausedSince_.has_value();
}

std::uint32_t Client::latency() const {
    std::lock_guard lock(clockMutex_);
    return latency_;
}
