/*
 * Opens a TCP socket bound to the loopback address and hands out its connections one by one. The
 * constructor either leaves it listening with its real port known or throws; Accept then blocks,
 * usually on a thread of its own, until another thread calls Stop.
 */
#include "server/Listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <system_error>

namespace loopback {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::generic_category().message(errno));
}

}  // namespace

Listener::Listener(int port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!socket_.valid()) Fail("cannot create the listening socket");
    const int on = 1;
    // Lets a restarted server take the same port while connections of the last run still linger in
    // TIME_WAIT.
    setsockopt(socket_.descriptor(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socket_.descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        Fail("cannot bind 127.0.0.1:" + std::to_string(port));
    }
    if (listen(socket_.descriptor(), SOMAXCONN) != 0) Fail("cannot listen");
    // With port 0 the system chooses the port during bind, so the real number is read back.
    socklen_t size = sizeof(address);
    if (getsockname(socket_.descriptor(), reinterpret_cast<sockaddr*>(&address), &size) != 0) Fail("getsockname");
    port_ = ntohs(address.sin_port);
}

std::optional<net::Socket> Listener::Accept() {
    while (true) {
        const int descriptor = accept4(socket_.descriptor(), nullptr, nullptr, SOCK_CLOEXEC);
        if (descriptor >= 0) return net::Socket(descriptor);
        // A signal or a client that left before it was accepted is no reason to end, so the loop
        // tries again. Any other error, including the one after Stop, ends accepting.
        if (errno != EINTR && errno != ECONNABORTED) return std::nullopt;
    }
}

void Listener::Stop() { socket_.Shutdown(); }

}  // namespace loopback
