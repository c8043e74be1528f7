#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "content/PNGFile.h"

// Turns the image data of a PNG file (the IDAT chunks, in order) into its
// pixel bytes, rows from the top. It decodes 8-bit RGBA without interlacing
// only; any other header throws PNGException, and the image loader then
// decodes the file with libpng instead, so that no form comes out wrong.
class PNGImageDataDecoder {
public:
    PNGImageDataDecoder() { dataList.reserve(8); }

    // One image-data piece, a view into the file's bytes, which must
    // outlive the decoder.
    void Accumulate(std::span<const std::uint8_t> bytes) { dataList.push_back(bytes); }

    // imageDataSize() bytes. Image data that inflates to fewer bytes than
    // the image needs, or a broken zlib stream, throws PNGException. An
    // unknown filter type reads as none.
    std::vector<std::uint8_t> DecodeToByteRGBA(const PNGImageHeader& header) const;

    std::vector<std::span<const std::uint8_t>> dataList;
};

// The pixels of a PNG file of the form the decoder reads: the reader, the
// header, the IDAT pieces and the decode, as the image loader runs them.
// Throws PNGException.
struct PNGPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
PNGPixels DecodePNG(std::span<const std::uint8_t> file);
