#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// How a texture's pixels are laid out, rows from the top, no padding.
enum class PixelFormat {
    RGBA32,  // four bytes a pixel: red, green, blue, alpha
    RGB24,   // three bytes a pixel: red, green, blue
};

inline constexpr int BytesPerPixel(PixelFormat format) { return format == PixelFormat::RGBA32 ? 4 : 3; }

// Decoded pixels that the renderer can draw: built-in images, downloaded
// pictures, rasterised text. Any thread may make one (decoders run on the
// worker); the renderer uploads it on the main thread the first time it is
// drawn, and again after `MarkChanged`. No mipmaps.
class Texture {
public:
    // Pixels whose size does not match width × height × the format's bytes
    // make an empty texture (0 × 0), never one that reads past its buffer.
    Texture(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    // Replaces the pixels (same rule as the constructor) and asks the
    // renderer to upload them again.
    void SetPixels(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels);
    // Counts every change of the pixels, so a renderer's uploaded copy knows
    // when it is stale.
    std::uint64_t Revision() const { return revision_; }

private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA32;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t revision_ = 0;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
