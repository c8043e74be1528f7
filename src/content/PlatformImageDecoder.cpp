#include "content/PlatformImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "content/PNGFile.h"

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

std::uint32_t LittleEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

bool WithinLimits(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= PNGImageHeader::kMaxSide && height <= PNGImageHeader::kMaxSide &&
           width * height <= PNGImageHeader::kMaxPixels;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view signature) {
    return bytes.size() >= signature.size() && std::memcmp(bytes.data(), signature.data(), signature.size()) == 0;
}

// The GIF's blocks as far as they go: every picture is allocated at its own
// size, which may be far larger than the canvas, so each picture's size is
// checked, not just the canvas's. A file that ends inside a block's
// header is refused; one that ends inside a picture's data or lacks its
// trailer is left to the library, which decodes what is there.
class GifWalk {
public:
    explicit GifWalk(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool EverySizeWithinLimits() {
        constexpr std::size_t kScreenDescriptorEnd = 13;
        if (bytes_.size() < kScreenDescriptorEnd) return false;
        if (!WithinLimits(LittleEndian(bytes_, 6, 2), LittleEndian(bytes_, 8, 2))) return false;
        at_ = kScreenDescriptorEnd;
        if (!SkipColourTable(bytes_[10])) return false;
        while (at_ < bytes_.size()) {
            const std::uint8_t introducer = bytes_[at_++];
            if (introducer == kTrailer) return true;
            if (introducer == kExtension) {
                if (!Take(1) || !SkipSubBlocks()) return false;
            } else if (introducer == kPicture) {
                if (!Picture()) return false;
            }
            // The library passes over a byte no block starts with and looks
            // for a picture behind it, so the walk does too.
        }
        return true;
    }

private:
    static constexpr std::uint8_t kExtension = 0x21;
    static constexpr std::uint8_t kPicture = 0x2C;
    static constexpr std::uint8_t kTrailer = 0x3B;
    static constexpr std::uint8_t kLeastCodeSize = 2;
    static constexpr std::uint8_t kMostCodeSize = 8;

    bool Take(std::size_t count) {
        if (bytes_.size() - at_ < count) return false;
        at_ += count;
        return true;
    }

    bool SkipColourTable(std::uint8_t flags) {
        if ((flags & 0x80) == 0) return true;
        return Take(3u << ((flags & 0x07) + 1));
    }

    // Sub-blocks up to the empty one; the end of the file ends them too.
    bool SkipSubBlocks() {
        while (at_ < bytes_.size()) {
            const std::uint8_t length = bytes_[at_++];
            if (length == 0) return true;
            if (!Take(length)) at_ = bytes_.size();
        }
        return true;
    }

    bool Picture() {
        constexpr std::size_t kDescriptorBytes = 9;
        if (bytes_.size() - at_ < kDescriptorBytes) return false;
        const std::size_t descriptor = at_;
        at_ += kDescriptorBytes;
        if (!WithinLimits(LittleEndian(bytes_, descriptor + 4, 2), LittleEndian(bytes_, descriptor + 6, 2))) return false;
        // The colour table, then the LZW code size, then the data. The
        // library refuses a picture of a code size past the format's and
        // then looks for another picture inside its data, where this walk
        // does not look: such a file is refused here.
        if (!SkipColourTable(bytes_[descriptor + 8]) || at_ == bytes_.size()) return false;
        const std::uint8_t codeSize = bytes_[at_++];
        return codeSize >= kLeastCodeSize && codeSize <= kMostCodeSize && SkipSubBlocks();
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// A negative height stores the rows from the top.
bool BmpSizeWithinLimits(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 26) return false;
    const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
    return WithinLimits(width, height < 0 ? -std::int64_t{height} : std::int64_t{height});
}

// The one reader of the file's format, once its sizes are known to be
// within the limits; none for any other file.
using Reader = SDL_Surface* (*)(SDL_RWops*);
Reader ReaderOf(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) {
        return GifWalk(bytes).EverySizeWithinLimits() ? &IMG_LoadGIF_RW : nullptr;
    }
    if (StartsWith(bytes, "BM")) return BmpSizeWithinLimits(bytes) ? &IMG_LoadBMP_RW : nullptr;
    return nullptr;
}

engine::TexturePtr ToTexture(SDL_Surface& loaded) {
    const Surface rgba(SDL_ConvertSurfaceFormat(&loaded, SDL_PIXELFORMAT_RGBA32, 0), &SDL_FreeSurface);
    if (!rgba || SDL_LockSurface(rgba.get()) != 0) return nullptr;
    const std::size_t rowBytes = static_cast<std::size_t>(rgba->w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(rgba->h));
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(pixels.data() + y * rowBytes, static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, rowBytes);
    }
    SDL_UnlockSurface(rgba.get());
    return std::make_shared<engine::Texture>(rgba->w, rgba->h, engine::PixelFormat::RGBA32, std::move(pixels));
}

}  // namespace

engine::TexturePtr DecodeWithPlatform(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > INT_MAX) return nullptr;
    const Reader reader = ReaderOf(bytes);
    if (reader == nullptr) return nullptr;
    const std::unique_ptr<SDL_RWops, decltype(&SDL_RWclose)> stream(
        SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), &SDL_RWclose);
    if (!stream) return nullptr;
    const Surface loaded(reader(stream.get()), &SDL_FreeSurface);
    if (!loaded) return nullptr;
    return ToTexture(*loaded);
}
