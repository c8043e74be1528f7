#include <atomic>
#include <csignal>
#include <filesystem>
#include <span>
#include <system_error>

#include "app/Scene_Base.h"
#include "app/core/Constants.h"
#include "app/components/SceneComponentTypes.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/audio/Audio.h"
#include "engine/sdlaudio/SdlMixerAudio.h"
#include "platform/PlatformStartup.h"
#include "popups/PopupTypes.h"
#include "screens/ScreenTypes.h"
#include "social/SocialTypes.h"
#include "ui/UiTypes.h"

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

// Every component the templates may name.
void RegisterComponentTypes() {
    RegisterUiTypes();
    RegisterSceneComponentTypes();
    RegisterPopupTypes();
    RegisterSocialTypes();
    RegisterScreenTypes();
}

}  // namespace

int main(int argc, char** argv) {
    StopOnSignals();
    PlatformStartupOptions platform;
    platform.developmentRun = Constants::IsDevelopmentRun();
    platform.ReadArguments(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
    platform.quit = [] { stopRequested.store(true); };
    InstallPlatformServices(platform);
    engine::Resources::SetRoot(ProgramFolder(argv[0]) / "resources");
    if (!std::filesystem::is_directory(engine::Resources::Root())) {
        engine::Log::Warning("client: no resources at " + engine::Resources::Root().string());
    }

    engine::Engine engine;
    // The device's mixer, or silence with a warning where there is none.
    engine::Audio audio(engine::platform::SdlMixerAudio::Open());
    RegisterComponentTypes();
    RegisterScreens();
    engine::Scenes::Get().Load("Scene_Login");
    engine::Log::Info("client: running; stop with Ctrl-C");
    engine.Run(stopRequested);
    engine::Log::Info("client: stopped");
    return 0;
}
