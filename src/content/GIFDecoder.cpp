/*
 * Drives giflib over a GIF held in memory and turns its first picture into RGBA. DecodeGIF walks
 * the records in file order, carries the transparent index from the latest graphic control to the
 * picture after it, and returns once that picture is read. The read callback moves the position in
 * a shared Reader, which ReadPicture also consults to see how much data is left. Library errors
 * and refused sizes leave as std::runtime_error, while the owning handle closes giflib's state.
 */
#include "content/GIFDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "content/PNGFile.h"

namespace {

// `at` never passes bytes.size(), because the callback clamps its count, so the subtraction of the
// two cannot wrap.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

// A short count tells giflib that the data ended: with 10 bytes left and 16 wanted, 10 are copied
// and 10 returned. A negative request becomes 0 before the unsigned cast.
int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto& reader = *static_cast<Reader*>(gif->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0)), reader.bytes.size() - reader.at);
    std::memcpy(out, reader.bytes.data() + reader.at, count);
    reader.at += count;
    return static_cast<int>(count);
}

// The colour tables belong to the handle and go with it, so pixels must be converted before it
// closes.
struct CloseGif {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using Gif = std::unique_ptr<GifFileType, CloseGif>;

std::runtime_error Failure(const std::string& why) { return std::runtime_error("GIF: " + why); }

// GifErrorString gives null for a code it does not know, and a std::string must not be built from
// null.
std::runtime_error LibraryFailure(int error) {
    const char* text = GifErrorString(error);
    return Failure(text != nullptr ? text : "error " + std::to_string(error));
}

// 16384 x 4096 is exactly the pixel limit and passes; 16384 x 4097 does not.
bool WithinLimits(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width <= PNGImageHeader::kMaxSide && height <= PNGImageHeader::kMaxSide &&
           width * height <= PNGImageHeader::kMaxPixels;
}

// An LZW code takes at least 3 bits and stands for at most 4096 pixels, so
// n bytes of picture data fill no more than about 11000 n pixels.
constexpr std::int64_t kMostPixelsPerByte = 8 * 4096 / 3 + 1;

// The transparent colour of the graphic control extension the block opens,
// or `current` for any other extension; the extension's blocks are read.
int ReadExtension(GifFileType& gif, int current) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(&gif, &code, &block) == GIF_ERROR) throw LibraryFailure(gif.Error);
    int transparent = current;
    // block[0] is the sub-block's length and its data starts at block + 1.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        GraphicsControlBlock control{};
        // A control without a transparent colour yields NO_TRANSPARENT_COLOR here, which clears an
        // index kept from an earlier control.
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
    }
    // The sub-blocks must be drained up to the null that marks their end, or the next record type
    // would be read from the middle of this extension.
    while (block != nullptr) {
        if (DGifGetExtensionNext(&gif, &block) == GIF_ERROR) throw LibraryFailure(gif.Error);
    }
    return transparent;
}

// Interlaced rows come in four passes: every eighth from 0, from 4, every
// fourth from 2, every second from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    // For a height of 10 the order is 0 8, 4, 2 6, 1 3 5 7 9. A pass that starts beyond the height
    // adds no row.
    constexpr std::array<std::pair<int, int>, 4> kPasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
    for (const auto& [start, step] : kPasses) {
        for (int y = start; y < height; y += step) order.push_back(y);
    }
    return order;
}

GIFPixels ReadPicture(GifFileType& gif, const Reader& reader, int transparent) {
    if (DGifGetImageDesc(&gif) == GIF_ERROR) throw LibraryFailure(gif.Error);
    const GifImageDesc& picture = gif.Image;
    const std::int64_t width = picture.Width;
    const std::int64_t height = picture.Height;
    if (!WithinLimits(width, height) || picture.Left < 0 || picture.Top < 0 || picture.Left + width > gif.SWidth ||
        picture.Top + height > gif.SHeight) {
        throw Failure("the picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " does not lie inside its canvas or is outside what is decoded");
    }
    // Everything after the descriptor counts, later records included, so the bound errs towards
    // accepting. With 10 bytes left it is 109230 pixels: 300 x 300 goes on, 400 x 300 is refused.
    const auto left = static_cast<std::int64_t>(reader.bytes.size() - reader.at);
    if (width * height > left * kMostPixelsPerByte) {
        throw Failure("the picture is " + std::to_string(width) + " x " + std::to_string(height) + ", more than " +
                      std::to_string(left) + " bytes of data can fill");
    }
    // The picture's own table takes precedence over the one shared by the file.
    const ColorMapObject* colours = picture.ColorMap != nullptr ? picture.ColorMap : gif.SColorMap;
    if (colours == nullptr) throw Failure("the picture has no colour table");

    const auto rowLength = static_cast<std::size_t>(width);
    std::vector<GifPixelType> indices(rowLength * static_cast<std::size_t>(height));
    // giflib delivers lines in stored order without undoing the interlace, so each goes straight
    // to its final row.
    for (const int y : RowOrder(static_cast<int>(height), picture.Interlace)) {
        if (DGifGetLine(&gif, indices.data() + static_cast<std::size_t>(y) * rowLength, static_cast<int>(width)) ==
            GIF_ERROR) {
            throw LibraryFailure(gif.Error);
        }
    }
    GIFPixels pixels;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.rgba.resize(indices.size() * 4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        std::uint8_t* out = pixels.rgba.data() + i * 4;
        // An index past the table shows black.
        if (indices[i] < colours->ColorCount) {
            const GifColorType& colour = colours->Colors[indices[i]];
            out[0] = colour.Red, out[1] = colour.Green, out[2] = colour.Blue;
        }
        // The index is compared as an int, so NO_TRANSPARENT_COLOR, which is -1, matches no pixel
        // and the picture stays opaque.
        out[3] = indices[i] == transparent ? 0 : 255;
    }
    return pixels;
}

}  // namespace

GIFPixels DecodeGIF(std::span<const std::uint8_t> file) {
    // Declared before the handle, so it outlives the giflib state that points to it.
    Reader reader{file};
    int error = 0;
    const Gif gif(DGifOpen(&reader, &ReadFromMemory, &error));
    if (!gif) throw LibraryFailure(error);
    if (!WithinLimits(gif->SWidth, gif->SHeight)) {
        throw Failure("the canvas is " + std::to_string(gif->SWidth) + " x " + std::to_string(gif->SHeight) +
                      ", outside what is decoded");
    }
    int transparent = NO_TRANSPARENT_COLOR;
    while (true) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) throw LibraryFailure(gif->Error);
        switch (type) {
            case EXTENSION_RECORD_TYPE:
                transparent = ReadExtension(*gif, transparent);
                break;
            case IMAGE_DESC_RECORD_TYPE:
                return ReadPicture(*gif, reader, transparent);
            // Reaching the trailer before any picture ends here.
            default:
                throw Failure("the file holds no picture");
        }
    }
}
