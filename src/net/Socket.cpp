/*
 * Opens and drives one TCP connection over the POSIX socket calls. Connect resolves the host, then
 * tries its addresses in turn under one deadline, with a non-blocking connect and poll so that the
 * wait can be cut short. The socket it returns is blocking again, as SendAll and Receive expect. A
 * descriptor has one owner at a time: a move leaves -1 behind, which Close and Shutdown take as
 * nothing to do.
 */
#include "net/Socket.h"

#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

// AF_UNSPEC lets both IPv4 and IPv6 addresses into the list, which is why Connect creates a socket
// per address, with that address's own family.
AddressList Resolve(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (status != 0) throw std::runtime_error("cannot resolve " + host + ": " + gai_strerror(status));
    return AddressList(list);
}

bool SetBlocking(int descriptor, bool blocking) {
    const int flags = fcntl(descriptor, F_GETFL, 0);
    if (flags < 0) return false;
    return fcntl(descriptor, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// 0 when connected, else the errno of the failure (ETIMEDOUT past the deadline).
int ConnectOne(int descriptor, const addrinfo& address, Clock::time_point deadline) {
    if (!SetBlocking(descriptor, false)) return errno;
    if (connect(descriptor, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS) return errno;
        pollfd waiting{descriptor, POLLOUT, 0};
        while (true) {
            // Rounded up, so that 0.4 ms left waits 1 ms; rounding down would give 0 and end the
            // attempt early. The time left is worked out again after each interrupted poll.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return ETIMEDOUT;
            const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
            if (ready > 0) break;
            if (ready < 0 && errno != EINTR) return errno;
        }
        // Poll reports a refused connect as ready too, so only SO_ERROR tells success from
        // failure.
        int error = 0;
        socklen_t size = sizeof(error);
        if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
        if (error != 0) return error;
    }
    return SetBlocking(descriptor, true) ? 0 : errno;
}

}  // namespace

Socket::~Socket() { Close(); }

Socket::Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

Socket Socket::Connect(const std::string& host, int port, std::chrono::milliseconds timeout) {
    // Taken before Resolve, so time spent on the lookup leaves less for connecting.
    const Clock::time_point deadline = Clock::now() + timeout;
    const AddressList addresses = Resolve(host, port);
    // The reason reported if the loop has no address to try.
    int lastError = EADDRNOTAVAIL;
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        // The Socket owns the descriptor from here on, so a failed attempt closes it at the end of
        // its round.
        Socket socket(::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
        if (!socket.valid()) {
            lastError = errno;
            continue;
        }
        lastError = ConnectOne(socket.descriptor(), *address, deadline);
        if (lastError == 0) return socket;
        if (lastError == ETIMEDOUT) break;
    }
    throw std::runtime_error("cannot connect to " + host + ":" + std::to_string(port) + ": " +
                             std::generic_category().message(lastError));
}

bool Socket::SetNoDelay() {
    const int on = 1;
    return setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0;
}

bool Socket::SendAll(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The kernel may take only a part: 600 of 1000 bytes sent leaves the last 400 for the next
        // round.
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return true;
}

std::ptrdiff_t Socket::Receive(std::span<std::uint8_t> buffer) {
    while (true) {
        const ssize_t received = recv(descriptor_, buffer.data(), buffer.size(), 0);
        if (received >= 0 || errno != EINTR) return received;
    }
}

// The descriptor stays open, so its number cannot be reused while another thread still reads from
// it; Close releases it.
void Socket::Shutdown() {
    if (valid()) shutdown(descriptor_, SHUT_RDWR);
}

void Socket::Close() {
    if (valid()) ::close(std::exchange(descriptor_, -1));
}

}  // namespace net
