#include "server/LoopbackServer.h"

#include "engine/Log.h"

namespace loopback {

LoopbackServer::LoopbackServer(Settings settings) : settings_(settings), listener_(settings.port) {
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    listener_.Stop();
    acceptThread_.join();
    DisconnectClients();
}

void LoopbackServer::AcceptLoop() {
    while (std::optional<net::Socket> socket = listener_.Accept()) {
        socket->SetNoDelay();
        auto connection = std::make_shared<net::Connection>(
            std::move(*socket), settings_.key, settings_.maxFrameLength,
            [this](net::Connection& from, std::span<std::uint8_t> body) { OnBody(from, body); });
        std::lock_guard lock(mutex_);
        clients_.push_back(std::move(connection));
        ++acceptedCount_;
        changed_.notify_all();
    }
}

void LoopbackServer::OnBody(net::Connection&, std::span<const std::uint8_t> body) {
    std::lock_guard lock(mutex_);
    received_.emplace_back(body.begin(), body.end());
    changed_.notify_all();
}

bool LoopbackServer::WaitForClients(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return acceptedCount_ >= count; });
}

std::shared_ptr<net::Connection> LoopbackServer::Newest() const {
    std::lock_guard lock(mutex_);
    return clients_.empty() ? nullptr : clients_.back();
}

bool LoopbackServer::SendBody(std::span<const std::uint8_t> body) {
    const std::shared_ptr<net::Connection> client = Newest();
    return client != nullptr && client->Send(body);
}

bool LoopbackServer::SendBytes(std::span<const std::uint8_t> bytes) {
    const std::shared_ptr<net::Connection> client = Newest();
    return client != nullptr && client->WriteBytes(bytes);
}

void LoopbackServer::DisconnectClients() {
    std::vector<std::shared_ptr<net::Connection>> clients;
    {
        std::lock_guard lock(mutex_);
        clients.swap(clients_);
    }
    clients.clear();
}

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

bool LoopbackServer::WaitForBodies(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

}  // namespace loopback
