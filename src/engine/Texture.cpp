/*
 * Stores pixel buffers whose size matches their dimensions and turns every other input into an
 * empty texture.
 */
#include "engine/Texture.h"

#include <cstddef>
#include <string>

#include "engine/Log.h"

namespace engine {

Texture::Texture(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels) {
    SetPixels(width, height, format, std::move(pixels));
}

void Texture::SetPixels(int width, int height, PixelFormat format, std::vector<std::uint8_t> pixels) {
    // Negative sides count as 0 before the cast, which would otherwise make them huge. A 2 x 2
    // RGB24 image expects 12 bytes.
    const auto expected = static_cast<std::size_t>(width < 0 ? 0 : width) *
                          static_cast<std::size_t>(height < 0 ? 0 : height) *
                          static_cast<std::size_t>(BytesPerPixel(format));
    if (width <= 0 || height <= 0 || pixels.size() != expected) {
        // 0 x 0 without pixels is a valid way to ask for an empty texture, so it passes silently.
        if (width != 0 || height != 0 || !pixels.empty()) {
            Log::Warning("Texture: " + std::to_string(width) + " x " + std::to_string(height) + " pixels do not fit " +
                         std::to_string(pixels.size()) + " bytes; the texture is empty");
        }
        width = 0;
        height = 0;
        pixels.clear();
    }
    width_ = width;
    height_ = height;
    format_ = format;
    pixels_ = std::move(pixels);
    ++revision_;
}

}  // namespace engine
