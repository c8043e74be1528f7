#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "app/Scene_Base.h"
#include "app/core/Constants.h"
#include "app/components/SceneComponentTypes.h"
#include "engine/Engine.h"
#include "engine/Faces.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Scenes.h"
#include "engine/Screen.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioBackend.h"
#include "engine/platform/FaceArt.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/Offscreen.h"
#include "engine/platform/SdlSession.h"
#include "engine/platform/Window.h"
#include "engine/sdlaudio/SdlMixerAudio.h"
#include "engine/sdlinput/SdlInput.h"
#include "platform/PlatformStartup.h"
#include "popups/PopupTypes.h"
#include "battle/BattleTypes.h"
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

struct CommandLine {
    bool headless = false;
    // Draw this many frames headless, write the last one here, and stop.
    std::optional<std::filesystem::path> screenshot;
    int screenshotFrames = 30;
    engine::ScreenInsets safeAreaInsets;
};

void PrintUsage() {
    engine::Log::Info(
        "usage: client [--headless] [--safe-area=LEFT,BOTTOM,RIGHT,TOP] [--screenshot=FILE.png [--frames=N]]");
}

// Unknown or malformed options are reported and ignored, so a typo never
// stops the program from starting.
CommandLine ReadCommandLine(int count, char** arguments) {
    CommandLine options;
    for (int i = 1; i < count; ++i) {
        const std::string_view argument = arguments[i];
        const auto valueOf = [&](std::string_view option) -> std::optional<std::string_view> {
            if (!argument.starts_with(option) || argument.size() <= option.size() || argument[option.size()] != '=') {
                return std::nullopt;
            }
            return argument.substr(option.size() + 1);
        };
        if (argument == "--headless") {
            options.headless = true;
        } else if (const auto insets = valueOf("--safe-area")) {
            if (const auto parsed = engine::Screen::ParseInsets(*insets)) {
                options.safeAreaInsets = *parsed;
            } else {
                engine::Log::Warning("client: --safe-area wants four numbers of points, LEFT,BOTTOM,RIGHT,TOP");
            }
        } else if (const auto path = valueOf("--screenshot")) {
            options.screenshot = std::filesystem::path(*path);
        } else if (argument.starts_with("--platform-fakes=") || argument.starts_with("--picked-image=")) {
            // The platform services read these themselves.
        } else if (const auto frames = valueOf("--frames")) {
            options.screenshotFrames = std::clamp(std::atoi(std::string(*frames).c_str()), 1, 100000);
        } else {
            engine::Log::Warning("client: unknown option " + std::string(argument));
            PrintUsage();
        }
    }
    return options;
}

// A desktop session has a display; CI machines and terminals over ssh do not.
bool DisplayAvailable() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

// Every component the templates may name.
void RegisterComponentTypes() {
    RegisterUiTypes();
    RegisterSceneComponentTypes();
    RegisterPopupTypes();
    RegisterSocialTypes();
    RegisterScreenTypes();
    RegisterBattleTypes();
}

}  // namespace

int RunHeadlessForScreenshot(engine::Engine& engine, const CommandLine& options) {
    for (int frame = 0; frame < options.screenshotFrames; ++frame) engine.Step(1.0f / 60);
    if (!engine::platform::SaveScreenshot(engine, *options.screenshot)) return 1;
    engine::Log::Info("client: screenshot written to " + options.screenshot->string());
    return 0;
}

int main(int argc, char** argv) {
    StopOnSignals();
    const CommandLine options = ReadCommandLine(argc, argv);
    PlatformStartupOptions platform;
    platform.developmentRun = Constants::IsDevelopmentRun();
    platform.ReadArguments(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
    platform.quit = [] { stopRequested.store(true); };
    InstallPlatformServices(platform);
    engine::Screen::SetSafeAreaInsets(options.safeAreaInsets);
    engine::Resources::SetRoot(ProgramFolder(argv[0]) / "resources");
    if (!std::filesystem::is_directory(engine::Resources::Root())) {
        engine::Log::Warning("client: no resources at " + engine::Resources::Root().string());
    }

    // Items without art of their own show faces drawn with these fonts.
    const engine::platform::SdlSession faceSession;
    engine::platform::Fonts faceFonts;
    std::mutex faceMutex;
    engine::SetFaceProvider([&faceFonts, &faceMutex](const engine::FaceSpec& spec) {
        const std::lock_guard lock(faceMutex);
        return engine::platform::MakeFace(faceFonts, spec);
    });
    struct FaceProviderRemoval {
        ~FaceProviderRemoval() { engine::SetFaceProvider(nullptr); }
    } faceProviderRemoval;

    engine::Engine engine;
    // The device's mixer, or silence with a warning where there is none; a
    // headless run stays silent.
    const bool headless = options.headless || options.screenshot || !DisplayAvailable();
    engine::Audio audio(headless ? std::make_unique<engine::NullAudioBackend>()
                                 : engine::platform::SdlMixerAudio::Open());
    RegisterComponentTypes();
    RegisterScreens();
    RegisterBattleScenes();
    engine::Scenes::Get().Load("Scene_Login");
    if (options.screenshot) return RunHeadlessForScreenshot(engine, options);

    std::unique_ptr<engine::platform::Window> window;
    if (!headless) window = engine::platform::Window::Open({});
    if (window) {
        engine::platform::SdlInput input;
        window->SetEventHandler([&input](const SDL_Event& event) { input.Handle(event); });
        engine::Log::Info("client: running in a window; close it or press Ctrl-C to stop");
        engine::platform::RunWindowed(engine, *window, stopRequested);
    } else {
        engine::Log::Info("client: running headless; stop with Ctrl-C");
        engine.Run(stopRequested);
    }
    engine::Log::Info("client: stopped");
    return 0;
}
