// Serves the build's content packs on 127.0.0.1 until interrupted, where a
// development run looks for them ("http://127.0.0.1:24080/patch/"), and the
// web ranking board ("/ranking.php"), with the development world's players
// of FILE among its rivals:
//   update-server [--port N] [--root DIR] [--players FILE]
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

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
    std::filesystem::path players;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--port") {
            port = std::atoi(argv[i + 1]);
        } else if (name == "--root") {
            root = argv[i + 1];
        } else if (name == "--players") {
            players = argv[i + 1];
        } else {
            std::cerr << "usage: update-server [--port N] [--root DIR] [--players FILE]\n";
            return 2;
        }
    }
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    try {
        loopback::UpdateServer server(root, port);
        // The development run's web ranking board lives beside the packs.
        // The players file is read at each request, as the world changes it.
        server.SetRoute("/ranking.php", [players](const std::string& query) {
            return loopback::RankingBoard(query, players.empty() ? std::vector<loopback::RankingEntrant>{}
                                                                 : loopback::ReadDevPlayers(players));
        });
        std::cout << "update-server: serving " << root << " at " << server.UrlPrefix() << std::endl;
        while (stopRequested == 0) ::pause();
    } catch (const std::exception& error) {
        std::cerr << "update-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
