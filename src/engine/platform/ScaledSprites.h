#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

struct SDL_PixelFormat;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine::platform {

// What a picture is made from and the size it is drawn at. Source
// coordinates are texels from the texture's top left; a sliced picture
// also names its source borders and where, in pixels from the picture's
// top left, its inner edges fall.
struct ScaledKey {
    const Texture* texture = nullptr;
    std::uint64_t revision = 0;
    float sourceLeft = 0, sourceTop = 0, sourceRight = 0, sourceBottom = 0;
    float borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
    int cutLeft = 0, cutTop = 0, cutRight = 0, cutBottom = 0;
    int width = 0;
    int height = 0;
    // Red, green and blue bytes of the tint; alpha is applied when drawing.
    std::uint8_t tint[3] = {255, 255, 255};
    bool greyscale = false;
    bool flipX = false;
    bool flipY = false;
    bool sliced = false;

    friend bool operator==(const ScaledKey&, const ScaledKey&) = default;
};

// The pixels of a picture scaled (linear filtering: a tent as wide as a
// source texel or an output pixel, whichever is larger, in premultiplied
// alpha) and tinted as SDL tints, in `out` as RGBA bytes. The direct path
// for what ScaledSprites keeps.
void MakeScaled(const Texture& texture, const ScaledKey& key, std::vector<std::uint8_t>& out);

// Pictures scaled and tinted once to the size they are drawn at, so that a
// frame copies them a texel to a pixel instead of scaling and modulating
// each one again (what costs most in SDL's software renderer). A picture is
// made the second frame it is asked for: until then, and for sizes that
// change every frame (an animation), the caller draws it directly.
// Pictures not drawn for a while, or whose texture is gone, are dropped.
// Main thread only.
class ScaledSprites {
public:
    // Pictures are made in the format the renderer draws into.
    explicit ScaledSprites(SDL_Renderer& renderer);
    ~ScaledSprites();
    ScaledSprites(const ScaledSprites&) = delete;
    ScaledSprites& operator=(const ScaledSprites&) = delete;

    struct Found {
        SDL_Texture* texture = nullptr;
        bool opaque = false;
    };
    // Null texture when the picture is not made (yet) or cannot be.
    Found Find(const TexturePtr& texture, const ScaledKey& key, std::uint64_t frame);
    void DropUnused(std::uint64_t frame);
    // How many pictures were made so far.
    std::uint64_t Made() const { return made_; }

private:
    struct KeyHash {
        std::size_t operator()(const ScaledKey& key) const;
    };
    struct Entry {
        std::weak_ptr<Texture> source;
        SDL_Texture* texture = nullptr;
        bool opaque = false;
        bool failed = false;
        std::uint64_t firstFrame = 0;
        std::uint64_t lastFrame = 0;
    };
    bool Make(const Texture& texture, const ScaledKey& key, Entry& entry);

    SDL_Renderer& renderer_;
    SDL_PixelFormat* format_ = nullptr;
    std::unordered_map<ScaledKey, Entry, KeyHash> entries_;
    std::vector<std::uint8_t> rgba_;
    std::vector<std::uint32_t> packed_;
    std::uint64_t made_ = 0;
};

}  // namespace engine::platform
