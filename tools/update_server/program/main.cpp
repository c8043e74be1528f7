// Serves the build's content packs on 127.0.0.1 until interrupted, where a
// development run looks for them ("http://127.0.0.1:24080/patch/"), and the
// web ranking board ("/ranking.php"):
//   update-server [--port N] [--root DIR]
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "update_server/RankingBoard.h"
#include "update_server/UpdateServer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void RequestStop(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
    int port = 24080;
    std::filesystem::path root = loopback::UpdateServer::BuiltContent();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--port") {
            port = std::atoi(argv[i + 1]);
        } else if (name == "--root") {
            root = argv[i + 1];
        } else {
            std::cerr << "usage: update-server [--port N] [--root DIR]\n";
            return 2;
        }
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    try {
        loopback::UpdateServer server(root, port);
        // The development run's web ranking board lives beside the packs.
        server.SetRoute("/ranking.php", loopback::RankingBoard);
        std::cout << "update-server: serving " << root << " at " << server.UrlPrefix() << std::endl;
        while (stopRequested == 0) ::pause();
    } catch (const std::exception& error) {
        std::cerr << "update-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
