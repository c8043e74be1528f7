/*
 * Accepts loopback connections, records every body they send and answers with the handler's
 * packets or, without a handler, with a preset login result. One thread accepts and another, if
 * wanted, sends pings, while incoming bodies pass through OnBody to Answer. The lists of clients
 * and bodies, the results and the stop flag share mutex_, and changed_ wakes those waiting for
 * them. Sending, closing and running the handler happen outside that lock. Packets pushed from
 * outside go to the newest client only, pings of the keep-alive thread to all.
 */
#include "server/LoopbackServer.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "net/schema/UtilityPacket.h"

#include <exception>

namespace loopback {

namespace {

// A body that cannot be decoded gives null instead of an exception, so callers skip it.
std::shared_ptr<const Packet> Decode(std::span<const std::uint8_t> body) {
    try {
        return std::make_shared<const Packet>(Utility::DeserializePacket(body));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The reply repeats the request's id, which ties it to that request.
Packet ReplyTo(const Packet& request, Packet::Type type, const WireObject& body) {
    Packet reply;
    reply.id = request.id;
    reply.type = type;
    Utility::AppendValue(reply, body);
    return reply;
}

}  // namespace

LoopbackServer::LoopbackServer(Settings settings) : settings_(settings), listener_(settings.port) {
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    // An interval of zero means no keep-alive thread, hence the joinable check in the destructor.
    if (settings_.keepAliveInterval.count() > 0) keepAliveThread_ = std::thread([this] { KeepAliveLoop(); });
}

// The order matters: the accept thread must have ended before the clients are closed, or a
// connection accepted late would be added after the list was emptied.
LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }
    if (keepAliveThread_.joinable()) keepAliveThread_.join();
    listener_.Stop();
    acceptThread_.join();
    DisconnectClients();
}

void LoopbackServer::SetLoginResult(LoginResult result) {
    std::lock_guard lock(mutex_);
    loginResult_ = std::move(result);
}

void LoopbackServer::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void LoopbackServer::SetLoginEdgeResult(LoginEdge::Result result) {
    std::lock_guard lock(mutex_);
    loginEdgeResult_ = std::move(result);
}

void LoopbackServer::AcceptLoop() {
    while (std::optional<net::Socket> socket = listener_.Accept()) {
        socket->SetNoDelay();
        auto connection = std::make_shared<net::Connection>(
            std::move(*socket), settings_.key, settings_.maxFrameLength,
            [this](net::Connection& from, std::span<std::uint8_t> body) { OnBody(from, body); });
        std::vector<std::shared_ptr<net::Connection>> ended;
        {
            std::lock_guard lock(mutex_);
            // Clients that hung up go, so a long run keeps none of their
            // descriptors or threads.
            std::erase_if(clients_, [&](const std::shared_ptr<net::Connection>& client) {
                if (client->open()) return false;
                // Holding the pointer here also keeps the connection from being destroyed while
                // mutex_ is held.
                ended.push_back(client);
                return true;
            });
            clients_.push_back(std::move(connection));
            ++acceptedCount_;
            changed_.notify_all();
        }
        // Outside the lock: their read threads may be waiting for it.
        for (const std::shared_ptr<net::Connection>& client : ended) client->Close();
    }
}

void LoopbackServer::KeepAliveLoop() {
    std::unique_lock lock(mutex_);
    // The wait returns false when the interval runs out, which is the time to ping, and true once
    // stopping_ is set, which ends the loop without waiting out the interval.
    while (!changed_.wait_for(lock, settings_.keepAliveInterval, [this] { return stopping_; })) {
        // Clients takes mutex_ itself, so holding it here would deadlock. A slow send also holds
        // up nobody else this way.
        lock.unlock();
        Packet ping;
        ping.type = Packet::Type::Ping;
        Ping body;
        body.time = engine::Time::WallClock();
        Utility::AppendValue(ping, body);
        const std::vector<std::uint8_t> bytes = Utility::SerializePacket(ping);
        for (const std::shared_ptr<net::Connection>& client : Clients()) client->Send(bytes);
        lock.lock();
    }
}

void LoopbackServer::OnBody(net::Connection& connection, std::span<const std::uint8_t> body) {
    {
        std::lock_guard lock(mutex_);
        // The raw bytes are kept before decoding, so WaitForBodies also counts bodies that are no
        // valid packet.
        received_.emplace_back(body.begin(), body.end());
        changed_.notify_all();
    }
    if (const std::shared_ptr<const Packet> request = Decode(body)) Answer(connection, *request);
}

void LoopbackServer::Answer(net::Connection& connection, const Packet& request) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is copied and run without the lock, so it may call back into this server,
        // and SetHandler can replace it during a call.
        handler = handler_;
    }
    if (handler) {
        // A set handler takes over completely: the preset login results are not used, and an empty
        // list sends nothing.
        for (const Packet& packet : handler(request)) connection.Send(Utility::SerializePacket(packet));
        return;
    }
    std::vector<std::uint8_t> reply;
    {
        std::lock_guard lock(mutex_);
        // Without a handler each role answers only its own login request; other packets are
        // recorded but get no reply.
        if (settings_.role == Role::World && request.type == Packet::Type::Login) {
            reply = Utility::SerializePacket(ReplyTo(request, Packet::Type::LoginResult, loginResult_));
        } else if (settings_.role == Role::Edge && request.type == Packet::Type::LoginEdge) {
            reply = Utility::SerializePacket(ReplyTo(request, Packet::Type::LoginEdgeResult, loginEdgeResult_));
        } else {
            return;
        }
    }
    connection.Send(reply);
}

// Counts every connection accepted so far, so one that has since hung up still counts.
bool LoopbackServer::WaitForClients(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return acceptedCount_ >= count; });
}

// The last accepted client, which may already have hung up, or null when the list is empty.
std::shared_ptr<net::Connection> LoopbackServer::Newest() const {
    std::lock_guard lock(mutex_);
    return clients_.empty() ? nullptr : clients_.back();
}

std::vector<std::shared_ptr<net::Connection>> LoopbackServer::Clients() const {
    std::lock_guard lock(mutex_);
    return clients_;
}

bool LoopbackServer::SendPacket(const Packet& packet) {
    const std::shared_ptr<net::Connection> client = Newest();
    return client != nullptr && client->Send(Utility::SerializePacket(packet));
}

bool LoopbackServer::SendPing(double serverTime, std::uint32_t latency) {
    Packet ping;
    ping.type = Packet::Type::Ping;
    Ping body;
    body.time = serverTime;
    body.latency = latency;
    Utility::AppendValue(ping, body);
    return SendPacket(ping);
}

bool LoopbackServer::SendBytes(std::span<const std::uint8_t> bytes) {
    const std::shared_ptr<net::Connection> client = Newest();
    return client != nullptr && client->WriteBytes(bytes);
}

// The client is chosen once at the start, so a connection made during the script does not receive
// the remaining steps. The call blocks for the length of the pauses.
void LoopbackServer::Play(const Script& script) {
    const std::shared_ptr<net::Connection> client = Newest();
    if (client == nullptr) return;
    for (const Script::Step& step : script.steps()) {
        switch (step.kind) {
            case Script::Step::Kind::Body: client->Send(step.bytes); break;
            case Script::Step::Kind::Bytes: client->WriteBytes(step.bytes); break;
            case Script::Step::Kind::Pause: std::this_thread::sleep_for(step.pause); break;
            // Closes all clients, not just the one played to, and drops any steps that follow.
            case Script::Step::Kind::Disconnect: DisconnectClients(); return;
        }
    }
}

void LoopbackServer::DisconnectClients() {
    std::vector<std::shared_ptr<net::Connection>> clients;
    {
        std::lock_guard lock(mutex_);
        // The list is emptied under the lock but closed outside it, as a read thread may be
        // waiting for mutex_ in OnBody.
        clients.swap(clients_);
    }
    for (const std::shared_ptr<net::Connection>& client : clients) client->Close();
}

// Polls, since a hang-up does not notify changed_. An empty list does not count as gone, so after
// DisconnectClients this waits until the timeout and returns false.
bool LoopbackServer::WaitForClientGone(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::shared_ptr<net::Connection> client = Newest();
        if (client != nullptr && !client->open()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::vector<std::vector<std::uint8_t>> LoopbackServer::ReceivedBodies() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::shared_ptr<const Packet>> LoopbackServer::ReceivedPackets() const {
    std::vector<std::shared_ptr<const Packet>> packets;
    for (const std::vector<std::uint8_t>& body : ReceivedBodies()) {
        // Undecodable bodies are left out, so this list can be shorter than ReceivedBodies.
        if (std::shared_ptr<const Packet> packet = Decode(body)) packets.push_back(std::move(packet));
    }
    return packets;
}

bool LoopbackServer::WaitForBodies(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

// On a timeout this returns the matches found so far, so the caller must check the size. More than
// count may come back as well.
std::vector<std::shared_ptr<const Packet>> LoopbackServer::WaitForPackets(Packet::Type type, std::size_t count,
                                                                          std::chrono::milliseconds timeout) {
    std::vector<std::shared_ptr<const Packet>> found;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] {
        // The test runs again at each wake-up over all bodies. Without the clearing, one Login
        // seen on two wake-ups would pass for two.
        found.clear();
        for (const std::vector<std::uint8_t>& body : received_) {
            std::shared_ptr<const Packet> packet = Decode(body);
            if (packet && packet->type == type) found.push_back(std::move(packet));
        }
        return found.size() >= count;
    });
    return found;
}

}  // namespace loopback
