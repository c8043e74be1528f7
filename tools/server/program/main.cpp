// Runs a world server and an edge server on 127.0.0.1 until interrupted:
//   loopback-server [--world-port N] [--edge-port N] [--keep-alive-seconds N]
// The world server answers Login with a success that announces the edge
// server as edge server 0; the edge server answers LoginEdge with a success.
#include "engine/Log.h"
#include "net/schema/StatusCode.h"
#include "server/LoopbackServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// These values hold for options left off the command line.
struct Options {
    int worldPort = 7100;
    int edgePort = 7101;
    int keepAliveSeconds = 10;
};

// Reads pairs of name and value; false on an unknown name or a value that atoi does not turn into
// a positive number, such as "0" or "abc". Pairs before the bad one are already stored by then, so
// the options must not be used after a false.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (value <= 0) return false;
        if (name == "--world-port") {
            options.worldPort = value;
        } else if (name == "--edge-port") {
            options.edgePort = value;
        } else if (name == "--keep-alive-seconds") {
            options.keepAliveSeconds = value;
        } else {
            return false;
        }
    }
    // The program name plus whole pairs makes argc odd. A lone "--edge-port" gives argc 2: the
    // loop does not run, and the even count refuses it.
    return argc % 2 == 1;
}

LoginResult SignedIn(int edgePort) {
    LoginResult result;
    result.status = StatusCode::SUCCESS;
    result.didSignup = true;
    TEdgeServer edge;
    edge.id = 0;
    edge.name = "Loopback";
    edge.host = "127.0.0.1:" + std::to_string(edgePort);
    result.edgeServers.push_back(std::move(edge));
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: loopback-server [--world-port N] [--edge-port N] [--keep-alive-seconds N]\n";
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // New threads inherit this mask. Without it a signal could be delivered to a server thread and
    // end the process at once; blocked, it stays pending until sigwait below takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread starts

    const std::chrono::seconds keepAlive(options.keepAliveSeconds);
    loopback::LoopbackServer world({.role = loopback::LoopbackServer::Role::World,
                                    .port = options.worldPort,
                                    .keepAliveInterval = keepAlive});
    loopback::LoopbackServer edge({.role = loopback::LoopbackServer::Role::Edge,
                                   .port = options.edgePort,
                                   .keepAliveInterval = keepAlive});
    // The edge server has to be built first, since the port its listener reports goes into the
    // world's answer.
    world.SetLoginResult(SignedIn(edge.port()));
    LoginEdge::Result edgeSignedIn;
    edgeSignedIn.status = StatusCode::SUCCESS;
    edgeSignedIn.serverName = "Loopback";
    edge.SetLoginEdgeResult(std::move(edgeSignedIn));

    engine::Log::Info("loopback-server: world on 127.0.0.1:" + std::to_string(world.port()) + ", edge on 127.0.0.1:" +
                      std::to_string(edge.port()));
    int signal = 0;
    // Main sleeps here while the servers' own threads work. Returning afterwards destroys the edge
    // server first, then the world server.
    sigwait(&stopSignals, &signal);
    engine::Log::Info("loopback-server: stopping");
    return 0;
}
