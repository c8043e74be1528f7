/*
 * Picks a reader by the file's leading bytes and wraps the pixels it returns in a texture. GIF and
 * JPEG pixels are moved straight in. A BMP first has the size in its header checked, then goes
 * through SDL2_image as a surface, which ToTexture converts to RGBA and copies out.
 */
#include "content/PlatformImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "content/GIFDecoder.h"
#include "content/JPEGDecoder.h"
#include "content/PNGFile.h"

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// The caller must have checked that at + count lies within the bytes; count is at most 4. The
// bytes 10 02 00 00 (hex) give 0x10 + 0x200 = 528.
std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

bool WithinLimits(std::int64_t width, std::int64_t height) {
    // The sides are bounded before they are multiplied, and in 64 bits, so the product cannot
    // overflow.
    return width >= 1 && height >= 1 && width <= PNGImageHeader::kMaxSide && height <= PNGImageHeader::kMaxSide &&
           width * height <= PNGImageHeader::kMaxPixels;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// A negative height stores the rows from the top.
bool BmpSizeWithinLimits(std::span<const std::uint8_t> bytes) {
    // The height field ends at 22 + 4 = 26, the last byte read below.
    if (bytes.size() < 26) return false;
    const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
    // Widened before negating, since -2147483648 has no positive 32-bit counterpart. A negative
    // width stays negative and is refused.
    return WithinLimits(width, height < 0 ? -std::int64_t{height} : std::int64_t{height});
}

engine::TexturePtr ToTexture(SDL_Surface& loaded) {
    const Surface rgba(SDL_ConvertSurfaceFormat(&loaded, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!rgba || SDL_LockSurface(rgba.get()) != 0) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        // A surface's pitch may exceed its row of pixels, so rows are copied one by one and any
        // padding is left behind.
        std::memcpy(pixels.data() + y * rowBytes, static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, rowBytes);
    }
    SDL_UnlockSurface(rgba.get());
    return std::make_shared<engine::Texture>(rgba->w, rgba->h, engine::PixelFormat::RGBA32, std::move(pixels));
}

}  // namespace

engine::TexturePtr DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
        GIFPixels pixels = DecodeGIF(bytes);
        return std::make_shared<engine::Texture>(pixels.width, pixels.height, engine::PixelFormat::RGBA32,
                                                 std::move(pixels.rgba));
    }
    // The loader's sniff takes only JPEGs that open with a JFIF or Exif
    // marker; many cameras and encoders open with another (tables, Adobe),
    // and those are JPEGs all the same, read by the same bounded decoder.
    if (StartsWith(bytes, "\xFF\xD8\xFF")) {
        JPEGPixels pixels = DecodeJPEG(bytes);
        return std::make_shared<engine::Texture>(pixels.width, pixels.height, engine::PixelFormat::RGB24,
                                                 std::move(pixels.rgb));
    }
    // The size check runs before SDL allocates a surface, and the INT_MAX test guards the cast to
    // int below.
    if (!StartsWith(bytes, "BM") || !BmpSizeWithinLimits(bytes) || bytes.size() > INT_MAX) return nullptr;
    // The stream reads the caller's bytes in place. IMG_LoadBMP_RW leaves it open, so the
    // unique_ptr closes it.
    const std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> stream(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), &SDL_RWclose);
    if (!stream) return nullptr;
    const Surface loaded(IMG_LoadBMP_RW(stream.get()), &SDL_FreeSurface);
    if (!loaded) return nullptr;
    return ToTexture(*loaded);
}
