/*
 * Draws a frame into memory instead of a window, to read single pixels back or save a PNG. Make
 * sets up the surface and then a software renderer that draws into its pixels, so both readers
 * flush the renderer before they look at the surface.
 */
#include "engine/platform/Offscreen.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/SceneRenderer.h"

namespace engine::platform {

std::unique_ptr<Offscreen> Offscreen::Make(int width, int height) {
    std::unique_ptr<Offscreen> made(new Offscreen());
    // On each early return the half-built object is destroyed, which is why the destructor checks
    // both pointers.
    if (!made->session_.Ok()) return nullptr;
    made->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!made->surface_) {
        Log::Error(std::string("offscreen: no surface: ") + SDL_GetError());
        return nullptr;
    }
    made->renderer_ = SDL_CreateSoftwareRenderer(made->surface_);
    if (!made->renderer_) {
        Log::Error(std::string("offscreen: no software renderer: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(made->renderer_, SDL_BLENDMODE_BLEND);
    return made;
}

Offscreen::~Offscreen() {
    // The renderer draws into the surface, so it goes first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

int Offscreen::Width() const { return surface_->w; }
int Offscreen::Height() const { return surface_->h; }

Color Offscreen::PixelAt(Vec2 screenPoint) {
    // SDL may still hold queued draw commands; without the flush the pixels could be out of date.
    SDL_RenderFlush(renderer_);
    const int x = static_cast<int>(std::floor(screenPoint.x));
    // Screen points count up from the bottom, surface rows down from the top: at height 100, y 0.5
    // reads row 99.
    const int y = surface_->h - 1 - static_cast<int>(std::floor(screenPoint.y));
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    SDL_LockSurface(surface_);
    const auto* pixel = static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch + x * 4;
    const Color color{pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f};
    SDL_UnlockSurface(surface_);
    return color;
}

bool Offscreen::SavePng(const std::filesystem::path& path) {
    SDL_RenderFlush(renderer_);
    if (IMG_SavePNG(surface_, path.string().c_str()) != 0) {
        Log::Error("offscreen: " + path.string() + " not written: " + IMG_GetError());
        return false;
    }
    return true;
}

bool SaveScreenshot(const Engine& engine, const std::filesystem::path& path) {
    const Vec2 size = engine.ScreenSize();
    auto target = Offscreen::Make(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
    if (!target) return false;
    // Declared after the target, so the renderer and then the fonts are gone before the target
    // ends its SDL session.
    Fonts fonts;
    SceneRenderer renderer(target->Renderer(), fonts);
    renderer.Draw(engine);
    return target->SavePng(path);
}

}  // namespace engine::platform
