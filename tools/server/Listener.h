#pragma once

#include "net/Socket.h"

#include <optional>

namespace loopback {

// A listening TCP socket on 127.0.0.1 only: the loopback server is never
// reachable from another machine.
class Listener {
public:
    // Port 0 picks a free port; port() tells which.
    explicit Listener(int port);

    int port() const { return port_; }

    // The next connection, or none once Stop was called.
    std::optional<net::Socket> Accept();
    // Wakes a thread blocked in Accept; every later Accept returns none.
    void Stop();

private:
    net::Socket socket_;
    int port_ = 0;
};

}  // namespace loopback
