#pragma once

#include <filesystem>
#include <memory>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/platform/SdlSession.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {
class Engine;
}

namespace engine::platform {

// An RGBA picture in memory with SDL's software renderer drawing into it:
// frames drawn without any display, for screenshots, tests and benchmarks.
class Offscreen {
public:
    // Null, logged, when the surface or the renderer cannot be made.
    static std::unique_ptr<Offscreen> Make(int width, int height);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    SDL_Renderer& Renderer() { return *renderer_; }
    int Width() const;
    int Height() const;
    // The colour at a point of the engine's screen (origin lower left, y up);
    // clear black outside the picture.
    Color PixelAt(Vec2 screenPoint);
    // Writes the picture as a PNG; false, logged, when it cannot.
    bool SavePng(const std::filesystem::path& path);

private:
    Offscreen() = default;

    SdlSession session_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Draws the engine's current frame off-screen at its screen size and writes
// it as a PNG; false, logged, when it cannot.
bool SaveScreenshot(const Engine& engine, const std::filesystem::path& path);

}  // namespace engine::platform
