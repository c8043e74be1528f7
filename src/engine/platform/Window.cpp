#include "engine/platform/Window.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine::platform {

namespace {

void SetApplicationPaused(bool paused) {
    if (Engine::Exists()) Engine::Get().SetApplicationPaused(paused);
}

// Mesa's GL drivers without a graphics card (llvmpipe, softpipe, swrast)
// report themselves as accelerated but draw on the processor, with a JIT
// compiler some 60 MB large; SDL's software renderer, drawing the scene's
// pictures scaled once, is faster and smaller there.
bool DrawsOnTheProcessor(SDL_Renderer& renderer, std::string& driver) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(&renderer, &info);
    if (!info.name || std::string_view(info.name).find("opengl") == std::string_view::npos) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kRendererName = 0x1F01;
    const unsigned char* name = getString ? getString(kRendererName) : nullptr;
    if (!name) return false;
    driver = reinterpret_cast<const char*>(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (driver.find(software) != std::string::npos) return true;
    }
    return false;
}

SDL_Renderer* MakeSoftwareRenderer(SDL_Window& window) {
    // Into the window's own pixels: not through a GL texture, which would
    // bring the processor-bound GL driver back.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(&window, -1, SDL_RENDERER_SOFTWARE);
}

// On Linux a graphics card shows as a device of the kernel's rendering
// manager; without one any GL driver draws on the processor, and loading it
// alone costs its memory, so it is not tried.
bool HasGraphicsDevice() {
#ifdef __linux__
    std::error_code error;
    return std::filesystem::exists("/dev/dri", error);
#else
    return true;
#endif
}

SDL_Renderer* MakeRenderer(SDL_Window& window, bool vsync, bool& gotVsync) {
    gotVsync = false;
    // Unless SDL_RENDER_DRIVER names one: then SDL's choice holds.
    if (!HasGraphicsDevice() && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        Log::Info("window: no graphics device; drawing in software");
        return MakeSoftwareRenderer(window);
    }
    const Uint32 accelerated = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (SDL_Renderer* renderer = SDL_CreateRenderer(&window, -1, accelerated)) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        std::string driver;
        if (DrawsOnTheProcessor(*renderer, driver)) {
            Log::Info("window: the GL driver (" + driver + ") draws on the processor; drawing in software");
            SDL_DestroyRenderer(renderer);
            return MakeSoftwareRenderer(window);
        }
        // A software renderer (asked for by SDL_RENDER_DRIVER) shows at once: the loop keeps the pace.
        gotVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        Log::Info(std::string("window: drawing with ") + (info.name ? info.name : "?") + (gotVsync ? ", vsync on" : ", no vsync"));
        return renderer;
    }
    Log::Warning(std::string("window: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    return MakeSoftwareRenderer(window);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    std::unique_ptr<Window> made(new Window());
    if (!made->session_.Ok()) {
        Log::Warning("window: no display; running headless");
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    made->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                     options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!made->window_) {
        Log::Warning(std::string("window: not created (") + SDL_GetError() + "); running headless");
        return nullptr;
    }
    made->renderer_ = MakeRenderer(*made->window_, options.vsync, made->vsync_);
    if (!made->renderer_) {
        Log::Warning(std::string("window: no renderer (") + SDL_GetError() + "); running headless");
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(made->renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetLogicalSize(made->renderer_, options.logicalWidth, options.logicalHeight);
    // A phone game keeps the screen lit while it runs.
    SDL_DisableScreenSaver();
    return made;
}

Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_EnableScreenSaver();
}

bool Window::PumpEvents() {
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            open = false;
        } else if (event.type == SDL_WINDOWEVENT) {
            if (event.window.windowID != SDL_GetWindowID(window_)) continue;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESTORED) {
                exposed_ = true;
            }
            // A desktop window put away stands for a phone game sent to the background.
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) SetApplicationPaused(true);
            if (event.window.event == SDL_WINDOWEVENT_RESTORED) SetApplicationPaused(false);
        } else if (event.type == SDL_APP_WILLENTERBACKGROUND || event.type == SDL_APP_DIDENTERFOREGROUND) {
            SetApplicationPaused(event.type == SDL_APP_WILLENTERBACKGROUND);
        } else if (handler_) {
            handler_(event);
        }
    }
    return open;
}

void Window::Present() { SDL_RenderPresent(renderer_); }

bool Window::TakeExposed() {
    const bool exposed = exposed_;
    exposed_ = false;
    return exposed;
}

Vec2 Window::LogicalToScreen(Vec2 logicalPoint) const {
    int width = 0;
    int height = 0;
    SDL_RenderGetLogicalSize(renderer_, &width, &height);
    return {logicalPoint.x, static_cast<float>(height) - logicalPoint.y};
}

std::optional<Vec2> Window::WindowToScreen(Vec2 windowPoint) const {
    float x = 0;
    float y = 0;
    SDL_RenderWindowToLogical(renderer_, static_cast<int>(windowPoint.x), static_cast<int>(windowPoint.y), &x, &y);
    int width = 0;
    int height = 0;
    SDL_RenderGetLogicalSize(renderer_, &width, &height);
    if (x < 0 || y < 0 || x > static_cast<float>(width) || y > static_cast<float>(height)) return std::nullopt;
    return LogicalToScreen({x, y});
}

Vec2 Window::ScreenToWindow(Vec2 screenPoint) const {
    int width = 0;
    int height = 0;
    SDL_RenderGetLogicalSize(renderer_, &width, &height);
    int x = 0;
    int y = 0;
    SDL_RenderLogicalToWindow(renderer_, screenPoint.x, static_cast<float>(height) - screenPoint.y, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

std::optional<Vec2> Window::NormalisedToScreen(Vec2 normalised) const {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return WindowToScreen({normalised.x * static_cast<float>(width), normalised.y * static_cast<float>(height)});
}

}  // namespace engine::platform
