#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "engine/Math.h"
#include "engine/platform/SdlSession.h"

namespace engine::platform {

struct WindowOptions {
    std::string title = "Client";
    // The window's first size on the desktop; the picture keeps its
    // portrait proportions however the window is resized.
    int width = 450;
    int height = 800;
    bool vsync = true;
    // The logical size the picture is laid out in: the engine's screen.
    int logicalWidth = 720;
    int logicalHeight = 1280;
};

// A resizable, high-DPI aware desktop window with a renderer whose logical
// size is the engine's screen, letterboxed into the window. Keeps the screen
// saver off while it is open. Main thread only.
class Window {
public:
    using EventHandler = std::function<void(const SDL_Event&)>;

    // Null, with a warning, when no window can be made (no display).
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Renderer& Renderer() { return *renderer_; }
    bool HasVsync() const { return vsync_; }

    // Events the window does not handle itself (quitting, window changes)
    // go to this handler: input translation installs it.
    void SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }
    // Handles every pending event; false once the window was closed or the
    // program asked to quit.
    bool PumpEvents();
    void Present();
    // Whether the window was shown, uncovered or resized since last asked:
    // its picture must be drawn again even if the scene did not change.
    bool TakeExposed();

    // From window coordinates (pixels from the window's top left; what
    // SDL reports before the renderer's scaling) to the engine's screen
    // (origin lower left, y up); none in the letterbox bars. SDL already
    // scales mouse events into the logical size (y down): LogicalToScreen
    // turns those into screen points. Touch events come normalised to the
    // window: NormalisedToScreen.
    std::optional<Vec2> WindowToScreen(Vec2 windowPoint) const;
    Vec2 LogicalToScreen(Vec2 logicalPoint) const;
    std::optional<Vec2> NormalisedToScreen(Vec2 normalised) const;
    // The other way: where on the window a screen point is shown, for
    // events made up by the program to arrive as the window system's would.
    Vec2 ScreenToWindow(Vec2 screenPoint) const;
    std::uint32_t Id() const { return SDL_GetWindowID(window_); }

private:
    Window() = default;

    SdlSession session_{SdlSession::Options{.video = true}};
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    bool exposed_ = true;
    EventHandler handler_;
};

}  // namespace engine::platform
