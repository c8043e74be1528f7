/*
 * Runs the client from its command line to its exit status. main refuses options it cannot follow,
 * then installs signal handling, platform services, servers and resources, and only then builds
 * the engine, registers the component types and loads the login scene. After that it steps a fixed
 * number of frames for a screenshot, runs in a window, or runs headless. One flag, stopRequested,
 * ends the last two: signals, the platform's quit callback and a finished road set it, and the
 * running loop is given it.
 */
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <variant>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "SdlRoadHands.h"
#include "app/RoadScript.h"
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
#include "platform/PlatformManager.h"
#include "platform/PlatformStartup.h"
#include "popups/PopupTypes.h"
#include "popups/Popup_Ranking.h"
#include "battle/BattleTypes.h"
#include "screens/ScreenTypes.h"
#include "social/SocialTypes.h"
#include "ui/UiTypes.h"

namespace {

std::atomic<bool> stopRequested{false};
// A signal can interrupt the very thread that holds a lock, and a flag with a lock inside could
// then hang the handler. On a platform without a lock-free bool the build stops here.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Storing the flag is all that is done here, because very little may be called from a signal
// handler. The loop does the actual stopping.
extern "C" void RequestStop(int) { stopRequested.store(true); }

void StopOnSignals() {
    // The braces zero the flags as well, so SA_RESTART is off and a blocking system call may
    // return early when a signal comes.
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The folder the program lives in, where its resources/ folder is shipped.
std::filesystem::path ProgramFolder(const char* invokedAs) {
    std::error_code error;
    // On Linux this link names the running binary, whatever the working directory or the way it
    // was started. Where it cannot be read, the name the program was invoked by is taken, relative
    // to the working directory.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = std::filesystem::absolute(invokedAs, error);
    return program.parent_path();
}

struct CommandLine {
    bool headless = false;
    bool helpAsked = false;
    // Draw this many frames headless, write the last one here, and stop.
    std::optional<std::filesystem::path> screenshot;
    // Empty when --frames was not given, which lets the parser refuse it without --screenshot and
    // lets the default apply later.
    std::optional<int> screenshotFrames;
    engine::ScreenInsets safeAreaInsets;
    // Servers other than the built-in ones: "host:port", and a URL ending in '/'.
    std::optional<std::string> worldServer;
    std::optional<std::string> updateUrl;
    // A road to play in the window (see app/RoadScript.h), its pictures' folder.
    std::optional<std::filesystem::path> road;
    std::filesystem::path roadShots = ".";
    // Where the web ranking board is asked for, in place of the web host.
    std::optional<std::string> rankingUrl;
};

constexpr int kDefaultScreenshotFrames = 30;
constexpr int kMostScreenshotFrames = 100000;
// The exit status of a command line the program cannot follow.
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: client [--help] [--headless] [--safe-area=LEFT,BOTTOM,RIGHT,TOP]\n"
    "              [--screenshot=FILE.png [--frames=N]] [--platform-fakes=FILE.json] [--picked-image=FILE]\n"
    "              [--world=HOST:PORT] [--update=URL] [--ranking=URL] [--road=SCRIPT [--road-shots=FOLDER]]\n";

void PrintUsage(std::FILE* stream) { std::fwrite(kUsage.data(), 1, kUsage.size(), stream); }

// "host:port" with a port from 1 to 65535.
bool IsHostAndPort(std::string_view text) {
    // The last colon divides host from port, so a host may contain colons itself.
    const auto colon = text.rfind(':');
    if (colon == 0 || colon == std::string_view::npos) return false;
    int port = 0;
    const std::string_view digits = text.substr(colon + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The number must use up all the text after the colon: "host:80x" is refused, and so are
    // "host:" and "host:70000".
    return error == std::errc() && end == digits.data() + digits.size() && port > 0 && port < 65536;
}

std::optional<int> ReadFrameCount(std::string_view text) {
    int frames = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frames);
    // Trailing characters are refused as well as text that is no number: "30s" gives none, and
    // does not count as 30.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (frames < 1 || frames > kMostScreenshotFrames) return std::nullopt;
    return frames;
}


// A command line the program cannot follow is refused rather than half
// followed: a typo would otherwise start a run that is not the one asked for.
std::variant<CommandLine, std::string> ReadCommandLine(int count, char** arguments) {
    CommandLine options;
    for (int i = 1; i < count; ++i) {
        const std::string_view argument = arguments[i];
        // Gives the text after "--option=" and none for any other argument. Testing for '=' right
        // after the name keeps "--road" from matching "--road-shots=x", where a '-' follows; the
        // size test comes first so that the index is in range.
        const auto valueOf = [&](std::string_view option) -> std::optional<std::string_view> {
            if (!argument.starts_with(option) || argument.size() <= option.size() || argument[option.size()] != '=') {
                return std::nullopt;
            }
            return argument.substr(option.size() + 1);
        };
        if (argument == "--help" || argument == "-h") {
            options.helpAsked = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (const auto insets = valueOf("--safe-area")) {
            const auto parsed = engine::Screen::ParseInsets(*insets);
            if (!parsed) return std::string("--safe-area wants four numbers of points, LEFT,BOTTOM,RIGHT,TOP");
            options.safeAreaInsets = *parsed;
        } else if (const auto path = valueOf("--screenshot")) {
            options.screenshot = std::filesystem::path(*path);
        } else if (const auto world = valueOf("--world")) {
            if (!IsHostAndPort(*world)) return std::string("--world wants HOST:PORT");
            options.worldServer = std::string(*world);
        } else if (const auto update = valueOf("--update")) {
            if (!PlatformManager::IsWebURL(*update)) return std::string("--update wants an http or https URL");
            options.updateUrl = std::string(*update);
            // The value is used as a prefix, so a missing slash is added: one that ends in
            // "/files" becomes "/files/".
            if (!options.updateUrl->ends_with('/')) *options.updateUrl += '/';
        } else if (const auto road = valueOf("--road")) {
            options.road = std::filesystem::path(*road);
        } else if (const auto shots = valueOf("--road-shots")) {
            options.roadShots = std::filesystem::path(*shots);
        } else if (argument.starts_with("--ranking=") || argument == "--ranking") {
            // This option also takes its value as the next argument. ++i consumes it, so the loop
            // does not read the URL as an option of its own.
            const std::string_view url = argument == "--ranking" ? (i + 1 < count ? arguments[++i] : "")
                                                                 : argument.substr(std::string_view("--ranking=").size());
            if (!PlatformManager::IsWebURL(url)) return std::string("--ranking wants the http or https URL of the ranking service");
            options.rankingUrl = std::string(url);
        } else if (valueOf("--platform-fakes") || valueOf("--picked-image")) {
            // The platform services read these themselves.
        } else if (const auto frames = valueOf("--frames")) {
            options.screenshotFrames = ReadFrameCount(*frames);
            if (!options.screenshotFrames) {
                return std::string("--frames wants a whole number from 1 to " +
                                       std::to_string(kMostScreenshotFrames));
            }
        } else {
            return std::string("unknown option " + std::string(argument));
        }
    }
    // Checked after the loop, so the options may come in either order.
    if (options.screenshotFrames && !options.screenshot) return std::string("--frames needs --screenshot");
    if (options.road && (options.headless || options.screenshot)) return std::string("--road plays in a window");
    return options;
}

// A desktop session has a display; CI machines and terminals over ssh do not.
bool DisplayAvailable() {
    // One of these being set is enough, whatever its value. SDL_VIDEODRIVER counts because it
    // names a video driver for SDL outright.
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

// A small text file whole; none, logged, when it cannot be read.
std::optional<std::string> ReadTextFile(const std::filesystem::path& file) {
    constexpr std::uintmax_t kMostBytes = 1 << 20;
    std::error_code error;
    // With an error code a missing file does not throw; the error is looked at below, together
    // with the size limit of 1 << 20 bytes (1 MiB) and the stream.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    std::ifstream in(file, std::ios::binary);
    if (error || size > kMostBytes || !in) {
        engine::Log::Error("client: Failed to read " + file.string());
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    return text;
}

// The servers the command line names, the built-in ones for the rest.
void UseServers(const CommandLine& options) {
    // With neither option given the endpoints are left untouched.
    if (!options.worldServer && !options.updateUrl) return;
    // The whole set is replaced at once, so what was not named is filled with its present value. A
    // single --update URL serves as both the update prefix and the origin prefix.
    Constants::SetEndpoints(Constants::Endpoints{
        .serverHost = options.worldServer.value_or(Constants::SERVER_HOST()),
        .updateUrlPrefix = options.updateUrl.value_or(Constants::UPDATE_URL_PREFIX()),
        .updateOriginUrlPrefix = options.updateUrl.value_or(Constants::UPDATE_ORIGIN_URL_PREFIX())});
}

// The road's steps, played by a runner kept across scene loads; the program
// stops when the road ends, with its outcome as the exit status.
bool StartRoad(const CommandLine& options, engine::Engine& engine, engine::platform::Window& window, int& exitStatus) {
    const std::optional<std::string> text = ReadTextFile(*options.road);
    // An unreadable file and a script that does not parse both end up as no steps, so one check
    // covers them.
    std::optional<std::vector<RoadStep>> steps = text ? ReadRoadScript(*text) : std::nullopt;
    if (!steps) {
        engine::Log::Error("client: Failed to read the road " + options.road->string());
        return false;
    }
    std::filesystem::create_directories(options.roadShots);
    engine::SceneObject& holder = engine::SceneObject::Create("RoadRunner");
    // A road goes on through scene changes, and the runner has to live as long as the road does.
    holder.KeepAcrossLoads();
    holder.AddComponent<RoadRunner>().Begin(std::move(*steps), std::make_unique<SdlRoadHands>(engine, window),
                                            options.roadShots, [&exitStatus](RoadRunner::Outcome outcome) {
                                                // The status is stored before the stop is asked for,
                                                // so it is in place when the loop ends. It is main's
                                                // own variable, held by reference, and so must
                                                // outlive the runner.
                                                exitStatus = outcome == RoadRunner::Outcome::Passed ? 0 : 1;
                                                stopRequested.store(true);
                                            });
    return true;
}

int RunHeadlessForScreenshot(engine::Engine& engine, const CommandLine& options) {
    const int frames = options.screenshotFrames.value_or(kDefaultScreenshotFrames);
    // Each step is a sixtieth of a second whatever time it really takes, so the same count always
    // covers the same engine time: the default 30 frames are half a second.
    for (int frame = 0; frame < frames; ++frame) engine.Step(1.0f / 60);
    if (!engine::platform::SaveScreenshot(engine, *options.screenshot)) return 1;
    engine::Log::Info("client: screenshot written to " + options.screenshot->string());
    return 0;
}

int main(int argc, char** argv) {
    const std::variant<CommandLine, std::string> read = ReadCommandLine(argc, argv);
    if (const auto* error = std::get_if<std::string>(&read)) {
        std::fprintf(stderr, "client: %s\n", error->c_str());
        PrintUsage(stderr);
        return kUsageError;
    }
    // Refers into `read`, which lives until main returns.
    const CommandLine& options = std::get<CommandLine>(read);
    // Help is given only after the whole line was accepted: --help beside an unknown option is
    // still a usage error.
    if (options.helpAsked) {
        PrintUsage(stdout);
        return 0;
    }
    // From here on Ctrl-C only sets the flag, so a stop leaves through the end of main and the
    // destructors run.
    StopOnSignals();
    PlatformStartupOptions platform;
    platform.developmentRun = Constants::IsDevelopmentRun();
    platform.ReadArguments(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
    // Only asks for the stop, as a signal does; the loop ends by itself.
    platform.quit = [] { stopRequested.store(true); };
    InstallPlatformServices(platform);
    engine::Screen::SetSafeAreaInsets(options.safeAreaInsets);
    UseServers(options);
    engine::Resources::SetRoot(ProgramFolder(argv[0]) / "resources");
    // A missing folder is logged and the start goes on.
    if (!std::filesystem::is_directory(engine::Resources::Root())) {
        engine::Log::Warning("client: no resources at " + engine::Resources::Root().string());
    }

    // Items without art of their own show faces drawn with these fonts.
    const engine::platform::SdlSession faceSession;
    engine::platform::Fonts faceFonts;
    std::mutex faceMutex;
    engine::SetFaceProvider([&faceFonts, &faceMutex](const engine::FaceSpec& spec) {
        // The fonts are shared by every call of the provider, so one face is made at a time,
        // whichever thread asks.
        const std::lock_guard lock(faceMutex);
        return engine::platform::MakeFace(faceFonts, spec);
    });
    // Takes the provider away before the mutex and the fonts it refers to are destroyed, since
    // locals go in reverse order. It must therefore stay below them, and above the engine, which
    // can then still ask for faces while it is torn down.
    struct FaceProviderRemoval {
        ~FaceProviderRemoval() { engine::SetFaceProvider(nullptr); }
    } faceProviderRemoval;

    engine::Engine engine;
    // The device's mixer, or silence with a warning where there is none; a
    // headless run stays silent.
    const bool headless = options.headless || options.screenshot || !DisplayAvailable();
    // Declared after the engine, so it is destroyed before it.
    engine::Audio audio(headless ? std::make_unique<engine::NullAudioBackend>()
                                 : engine::platform::SdlMixerAudio::Open());
    // Must come before the first scene is loaded, because templates find their components by the
    // registered names.
    RegisterComponentTypes();
    if (options.rankingUrl) Popup_Ranking::SetBaseUrl(*options.rankingUrl);
    RegisterScreens();
    RegisterBattleScenes();
    engine::Scenes::Get().Load("Scene_Login");
    // Leaves before a window would be opened.
    if (options.screenshot) return RunHeadlessForScreenshot(engine, options);

    std::unique_ptr<engine::platform::Window> window;
    // Opening may give no window. Without a road the client then runs headless, below; a road
    // needs the window and ends the program with status 1.
    if (!headless) window = engine::platform::Window::Open({});
    if (options.road && !window) {
        engine::Log::Error("client: Failed to open a window for the road");
        return 1;
    }
    // Stays 0 unless a road reports that it did not pass.
    int exitStatus = 0;
    // The login scene is already loaded when the road begins, so its first steps meet that scene.
    if (options.road && !StartRoad(options, engine, *window, exitStatus)) return 1;
    if (window) {
        // Gets each event the window hands on; the handler refers to this object, so it has to
        // exist for as long as RunWindowed runs.
        engine::platform::SdlInput input;
        window->SetEventHandler([&input](const SDL_Event& event) { input.Handle(event); });
        engine::Log::Info("client: running in a window; close it or press Ctrl-C to stop");
        engine::platform::RunWindowed(engine, *window, stopRequested);
    } else {
        engine::Log::Info("client: running headless; stop with Ctrl-C");
        engine.Run(stopRequested);
    }
    engine::Log::Info("client: stopped");
    return exitStatus;
}
