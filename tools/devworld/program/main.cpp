// The world and edge servers of a development run, on 127.0.0.1 until
// interrupted:
//   dev-world --items ITEMS_XML [--data FOLDER] [--scenario MATCH_JSON] [--history HISTORY_JSON] [--rooms ROOMS_JSON] [--world-port N] [--edge-port N] [--request-log FILE] [--season-end]
// Player records are kept in FOLDER/players.json between runs; FOLDER is the
// client's data folder unless given. Every room joined on the edge server is
// the scripted match of MATCH_JSON (tools/devmatch/scenario.json unless given),
// but for the tutorial's joins (modes 500 and 501), which play
// tools/devmatch/tutorial.json and tutorial_coop.json; the world moves the
// player's tutorial level on as such a join arrives. An ended match pays the
// player its rewards. Prices, box contents and match costs come from
// ITEMS_XML, the levels from the GameData.xml beside it. The ports default to the development endpoints the
// client knows (world 24001, edge 24002). With --request-log, every request
// received is appended to FILE as a line "world NAME" or "edge NAME", for
// the window road test to check what the servers saw. With --season-end each
// player hears, once, of the last rank season that ended, with its rewards.
#include "devmatch/ItemCatalogue.h"
#include "devmatch/Match.h"
#include "devmatch/Rooms.h"
#include "devmatch/Scenario.h"
#include "devworld/DevEdge.h"
#include "devworld/DevWorld.h"
#include "devworld/PlayerStore.h"
#include "engine/Log.h"
#include "engine/UserData.h"
#include "net/schema/UtilityPacket.h"
#include "server/LoopbackServer.h"

#include <atomic>
#include <csignal>
#include <fstream>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

struct Options {
    std::string dataFolder;
    std::string itemsFile;
    std::string scenarioFile = DEV_MATCH_SCENARIO;
    std::string roomsFile = DEV_MATCH_ROOMS;
    std::string historyFile = DEV_WORLD_HISTORY;
    std::string requestLog;
    int worldPort = 24001;
    int edgePort = 24002;
    bool announceSeasonEnd = false;
};

bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value <= 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    // The one switch comes last, after the named values.
    if (argc > 1 && std::string_view(argv[argc - 1]) == "--season-end") {
        options.announceSeasonEnd = true;
        --argc;
    }
    if (argc % 2 != 1) return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        if (name == "--data") {
            options.dataFolder = argv[i + 1];
        } else if (name == "--items") {
            options.itemsFile = argv[i + 1];
        } else if (name == "--scenario") {
            options.scenarioFile = argv[i + 1];
        } else if (name == "--rooms") {
            options.roomsFile = argv[i + 1];
        } else if (name == "--history") {
            options.historyFile = argv[i + 1];
        } else if (name == "--request-log") {
            options.requestLog = argv[i + 1];
        } else if (name == "--world-port") {
            if (!ParsePort(argv[i + 1], options.worldPort)) return false;
        } else if (name == "--edge-port") {
            if (!ParsePort(argv[i + 1], options.edgePort)) return false;
        } else {
            return false;
        }
    }
    return !options.itemsFile.empty();
}

// Both servers' handlers note what they receive, each line written whole.
class RequestLog {
public:
    explicit RequestLog(const std::string& file) {
        if (file.empty()) return;
        out_.open(file, std::ios::app);
        if (!out_) engine::Log::Error("dev-world: Failed to open the request log " + file);
    }
    void Note(std::string_view server, const Packet& request) {
        if (!out_.is_open()) return;
        const char* name = MemberName(request.type);
        const std::lock_guard lock(mutex_);
        out_ << server << ' ' << (*name ? name : std::to_string(static_cast<int>(request.type))) << '\n' << std::flush;
    }

private:
    std::mutex mutex_;
    std::ofstream out_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: dev-world --items ITEMS_XML [--data FOLDER] [--scenario MATCH_JSON] [--history HISTORY_JSON] [--rooms ROOMS_JSON] [--world-port N] [--edge-port N] [--request-log FILE] [--season-end]\n";
        return 2;
    }
    const std::optional<devworld::StarterKit> kit = devworld::StarterKit::FromItemsFile(options.itemsFile, devworld::PlayerStore::kSingleDeckSize);
    if (!kit) return 1;
    std::optional<devmatch::ItemCatalogue> read = devmatch::ItemCatalogue::FromFile(options.itemsFile);
    if (!read) return 1;
    const auto items = std::make_shared<const devmatch::ItemCatalogue>(std::move(*read));
    std::optional<devmatch::Scenario> scenario = devmatch::Scenario::FromFile(options.scenarioFile);
    if (!scenario) return 1;
    std::vector<devmatch::Scenario> tutorials;
    for (const char* file : {"tutorial.json", "tutorial_coop.json"}) {
        std::optional<devmatch::Scenario> tutorial = devmatch::Scenario::FromFile(std::filesystem::path(DEV_MATCH_FOLDER) / file);
        if (!tutorial) return 1;
        tutorials.push_back(std::move(*tutorial));
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread starts

    const std::filesystem::path folder =
        options.dataFolder.empty() ? engine::UserData::Folder() / "devworld" : std::filesystem::path(options.dataFolder);
    devworld::PlayerStore store(folder / "players.json", *kit);
    const std::chrono::seconds keepAlive(10);
    loopback::LoopbackServer world({.role = loopback::LoopbackServer::Role::World,
                                    .port = options.worldPort,
                                    .keepAliveInterval = keepAlive});
    loopback::LoopbackServer edge({.role = loopback::LoopbackServer::Role::Edge,
                                   .port = options.edgePort,
                                   .keepAliveInterval = keepAlive});
    devworld::DevWorld dev(store, {.edgePort = edge.port(),
                                   .historyFile = options.historyFile,
                                   .announceSeasonEnd = options.announceSeasonEnd,
                                   .items = items,
                                   .dailyAttendance = true,
                                   .clansFile = folder / "clans.json"});
    RequestLog requestLog(options.requestLog);
    world.SetHandler([&dev, &requestLog](const Packet& request) {
        requestLog.Note("world", request);
        return dev.AnswerWorld(request);
    });
    devmatch::Match match(std::move(*scenario), [] {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    }, items);
    for (devmatch::Scenario& tutorial : tutorials) match.AddScenario(std::move(tutorial));
    // A room started from its lobby plays the scripted match of its mode.
    devmatch::DevRooms rooms(devworld::DevEdge::StartIn(match));
    std::optional<std::vector<devmatch::DevRooms::Room>> openRooms = devmatch::DevRooms::LoadRooms(options.roomsFile);
    if (!openRooms) return 1;
    for (devmatch::DevRooms::Room& room : *openRooms) rooms.AddRoom(std::move(room));
    devworld::DevEdge devEdge(store, dev, match, &rooms);
    edge.SetHandler([&devEdge, &requestLog](const Packet& request) {
        requestLog.Note("edge", request);
        return devEdge.Answer(request);
    });
    match.SetOnEnded([&devEdge, &world](const devmatch::Scenario& played) {
        for (const Packet& push : devEdge.MatchEnded(played)) world.SendPacket(push);
    });
    std::atomic<bool> stopping = false;
    std::thread matchClock([&] {
        while (!stopping) {
            for (const Packet& packet : match.Due()) edge.SendPacket(packet);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    engine::Log::Info("dev-world: world on 127.0.0.1:" + std::to_string(world.port()) + ", edge on 127.0.0.1:" +
                      std::to_string(edge.port()));
    int signal = 0;
    sigwait(&stopSignals, &signal);
    engine::Log::Info("dev-world: stopping");
    stopping = true;
    matchClock.join();
    return 0;
}
