#include "content/PNGImageDataDecoder.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kBytesPerPixel = 4;

// The Paeth predictor with |p - a| = |b - c|, |p - b| = |a - c| and
// |p - c| = |a + b - 2c|, so it needs no wider intermediate than int.
inline std::uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// On the first row north and northwest are 0: Up is no filter, and Paeth
// always picks west, as Sub does.
std::uint8_t EffectiveFilter(std::uint8_t filter, bool firstRow) {
    if (!firstRow) return filter;
    if (filter == 2) return 0;
    if (filter == 4) return 1;
    return filter;
}

// Undoes one row's filter into `row`; `prior` is the row above, unfiltered,
// or null for the first row.
void Unfilter(std::uint8_t filter, const std::uint8_t* x, std::uint8_t* row, const std::uint8_t* prior,
              std::size_t length) {
    constexpr std::size_t bpp = kBytesPerPixel;
    switch (EffectiveFilter(filter, prior == nullptr)) {
        case 1:
            for (std::size_t j = 0; j < bpp && j < length; ++j) row[j] = x[j];
            for (std::size_t j = bpp; j < length; ++j) row[j] = static_cast<std::uint8_t>(x[j] + row[j - bpp]);
            return;
        case 2:
            for (std::size_t j = 0; j < length; ++j) row[j] = static_cast<std::uint8_t>(x[j] + prior[j]);
            return;
        case 3:
            for (std::size_t j = 0; j < bpp && j < length; ++j) {
                row[j] = static_cast<std::uint8_t>(x[j] + (prior != nullptr ? prior[j] >> 1 : 0));
            }
            for (std::size_t j = bpp; j < length; ++j) {
                const int north = prior != nullptr ? prior[j] : 0;
                row[j] = static_cast<std::uint8_t>(x[j] + ((row[j - bpp] + north) >> 1));
            }
            return;
        case 4:
            for (std::size_t j = 0; j < bpp && j < length; ++j) row[j] = static_cast<std::uint8_t>(x[j] + prior[j]);
            for (std::size_t j = bpp; j < length; ++j) {
                row[j] = static_cast<std::uint8_t>(x[j] + Paeth(row[j - bpp], prior[j], prior[j - bpp]));
            }
            return;
        default:
            std::memcpy(row, x, length);
            return;
    }
}

}  // namespace

std::vector<std::uint8_t> PNGImageDataDecoder::DecodeToByteRGBA(const PNGImageHeader& header) const {
    if (!header.IsPlainRGBA8()) {
        throw PNGException("only 8-bit RGBA without interlacing is decoded here (colour type " +
                           std::to_string(header.colorType) + ", depth " + std::to_string(header.bitDepth) +
                           ", interlace " + std::to_string(header.interlaceMethod) + ")");
    }
    std::uint64_t compressed = 0;
    for (const std::span<const std::uint8_t> piece : dataList) compressed += piece.size();
    header.CheckFillableBy(compressed);
    const std::size_t rowBytes = static_cast<std::size_t>(header.width) * kBytesPerPixel;
    const std::size_t rows = static_cast<std::size_t>(header.height);

    // Each row is inflated, filter byte first, and unfiltered into the
    // image at once: only the image and one row are ever held.
    std::vector<std::uint8_t> filtered(rowBytes + 1);
    std::vector<std::uint8_t> out(rowBytes * rows);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw PNGException("zlib cannot start");
    std::size_t nextPiece = 0;
    int result = Z_OK;
    std::size_t rowsDone = 0;
    const std::uint8_t* prior = nullptr;
    for (; rowsDone < rows; ++rowsDone) {
        stream.next_out = filtered.data();
        stream.avail_out = static_cast<uInt>(filtered.size());
        while (stream.avail_out > 0 && result == Z_OK) {
            if (stream.avail_in == 0) {
                if (nextPiece == dataList.size()) break;
                const std::span<const std::uint8_t> piece = dataList[nextPiece++];
                stream.next_in = const_cast<Bytef*>(piece.data());
                stream.avail_in = static_cast<uInt>(piece.size());
                continue;
            }
            result = inflate(&stream, Z_NO_FLUSH);
        }
        if (stream.avail_out != 0) break;
        std::uint8_t* row = out.data() + rowsDone * rowBytes;
        Unfilter(filtered[0], filtered.data() + 1, row, prior, rowBytes);
        prior = row;
    }
    inflateEnd(&stream);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
        throw PNGException("the image data's zlib stream is broken");
    }
    if (rowsDone < rows) {
        const std::size_t missing = (rows - rowsDone) * (rowBytes + 1) - (filtered.size() - stream.avail_out);
        throw PNGException("the image data ends " + std::to_string(missing) + " bytes early");
    }
    return out;
}

PNGPixels DecodePNG(std::span<const std::uint8_t> file) {
    PNGFileAccess access(file);
    const PNGImageHeader header(access.ReadChunk());
    PNGImageDataDecoder decoder;
    // What follows the end chunk is no part of the image.
    while (!access.eof()) {
        const PNGChunk chunk = access.ReadChunk();
        if (chunk.chunkName() == "IDAT") decoder.Accumulate(chunk.data);
        if (chunk.chunkName() == "IEND") break;
    }
    PNGPixels pixels;
    pixels.rgba = decoder.DecodeToByteRGBA(header);
    pixels.width = header.width;
    pixels.height = header.height;
    return pixels;
}
