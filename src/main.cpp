#include <atomic>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scenes.h"

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void RequestStop(int) { stopRequested.store(true); }

void StopOnSignals() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The folder the program lives in, where its resources/ folder is shipped.
std::filesystem::path ProgramFolder(const char* invokedAs) {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = std::filesystem::absolute(invokedAs, error);
    return program.parent_path();
}

}  // namespace

int main(int, char** argv) {
    StopOnSignals();
    engine::Resources::SetRoot(ProgramFolder(argv[0]) / "resources");
    if (!std::filesystem::is_directory(engine::Resources::Root())) {
        engine::Log::Warning("client: no resources at " + engine::Resources::Root().string());
    }

    engine::Engine engine;
    engine::Scenes::Get().Register("Start", [] {});
    engine::Scenes::Get().Load("Start");
    engine::Log::Info("client: running; stop with Ctrl-C");
    engine.Run(stopRequested);
    engine::Log::Info("client: stopped");
    return 0;
}
