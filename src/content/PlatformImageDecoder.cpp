#include "content/PlatformImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "content/PNGFile.h"

namespace {

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// Width and height as the file's header states them; none when the header
// is not there or the format is not one this decoder takes.
std::optional<std::pair<std::int64_t, std::int64_t>> ClaimedSize(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 10 && std::memcmp(bytes.data(), "GIF", 3) == 0) {
        return std::pair{std::int64_t{LittleEndian(bytes, 6, 2)}, std::int64_t{LittleEndian(bytes, 8, 2)}};
    }
    if (bytes.size() >= 26 && std::memcmp(bytes.data(), "BM", 2) == 0) {
        // A negative height stores the rows from the top.
        const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
        const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
        return std::pair{std::int64_t{width}, height < 0 ? -std::int64_t{height} : std::int64_t{height}};
    }
    return std::nullopt;
}

}  // namespace

engine::TexturePtr DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    const auto size = ClaimedSize(bytes);
    if (!size) return nullptr;
    const auto [width, height] = *size;
    if (width < 1 || height < 1 || width > PNGImageHeader::kMaxSide || height > PNGImageHeader::kMaxSide ||
        width * height > PNGImageHeader::kMaxPixels) {
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) return nullptr;
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load_RW(stream, 1), &SDL_FreeSurface);
    if (!loaded) return nullptr;
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
        SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!rgba || SDL_LockSurface(rgba.get()) != 0) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(pixels.data() + y * rowBytes, static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, rowBytes);
    }
    SDL_UnlockSurface(rgba.get());
    return std::make_shared<engine::Texture>(rgba->w, rgba->h, engine::PixelFormat::RGBA32, std::move(pixels));
}
