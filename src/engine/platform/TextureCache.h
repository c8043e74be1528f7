#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Texture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::platform {

// Decodes a built-in image (a PNG file) into a texture;
// null, logged, when the file is missing or does not decode.
TexturePtr LoadImageFile(const std::string& path);

// The renderer's copies of textures: each is uploaded the first time it is
// drawn and again when its revision changes, with a greyed copy made on
// demand; copies of textures nobody holds any more are dropped. Built-in
// sprites are loaded by resource name once, a missing one logged once.
// Main thread only.
class TextureCache {
public:
    explicit TextureCache(SDL_Renderer& renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null for an empty texture or one the renderer refuses.
    SDL_Texture* Upload(const TexturePtr& texture, bool greyscale);
    // Another copy of an RGBA texture with its alpha scaled by `alpha`
    // (0..255) as SDL's alpha modulation scales it, made again when `alpha`
    // changes: SDL's software renderer blends a modulated picture several
    // times slower than a plain one, and maps it again (allocating) each
    // time its modulation is switched on or off.
    SDL_Texture* UploadFaded(const TexturePtr& texture, std::uint8_t alpha);
    // Null when no image of that name loads.
    const TexturePtr& BuiltIn(const std::string& name);
    // How many times pixels were uploaded so far.
    std::uint64_t Uploads() const { return uploads_; }
    // Drops the copies whose texture is gone; the renderer calls it now and then.
    void DropUnused();

private:
    struct Uploaded {
        std::weak_ptr<Texture> source;
        std::uint64_t revision = 0;
        SDL_Texture* colour = nullptr;
        std::uint64_t greyRevision = 0;
        SDL_Texture* grey = nullptr;
        std::uint64_t fadedRevision = 0;
        int fadedAlpha = -1;
        SDL_Texture* faded = nullptr;
    };
    Uploaded& EntryFor(const TexturePtr& texture);
    SDL_Texture* Make(const Texture& texture, const std::vector<std::uint8_t>& pixels, SDL_Texture* reuse);
    static void Release(Uploaded& uploaded);

    SDL_Renderer& renderer_;
    std::unordered_map<const Texture*, Uploaded> uploaded_;
    std::unordered_map<std::string, TexturePtr> builtIn_;
    std::vector<std::uint8_t> greyPixels_;
    std::vector<std::uint8_t> fadedPixels_;
    std::uint64_t uploads_ = 0;
};

}  // namespace engine::platform
