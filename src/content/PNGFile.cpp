/*
 * Reads the container of a PNG: its signature, chunks, checksums and image header. PNGFileAccess
 * moves one position through the caller's bytes and hands out chunks that view them without
 * copying. The first chunk goes to PNGImageHeader, which validates the dimensions and can then
 * tell whether an amount of compressed data could fill the image. ReadChunk stores a chunk's
 * checksum without comparing it; CheckCRC does that on request.
 */
#include "content/PNGFile.h"

#include <zlib.h>

#include <algorithm>
#include <iostream>
#include <limits>

namespace {

// Needs four readable bytes. Each is widened before its shift, as a byte of 0x80 or more shifted
// by 24 would not fit an int. Bytes 00 00 01 2C give 300.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

}  // namespace

const std::array<std::uint32_t, 256>& PNGCRC::crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Eight steps of bitwise division, low bit first. For n = 128 seven shifts bring the
            // bit down to 1 and the eighth leaves EDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    return table;
}

std::uint32_t PNGCRC::Check(std::span<const std::uint8_t> type, std::span<const std::uint8_t> data) {
    const auto& table = crcTable();
    // The register runs on from type to data without a restart, so the result is that of the two
    // joined. An IEND without data gives AE426082.
    std::uint32_t c = 0xFFFFFFFFu;
    for (const std::uint8_t b : type) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    for (const std::uint8_t b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string PNGChunk::chunkName() const { return std::string(chunkType.begin(), chunkType.end()); }

bool PNGChunk::CheckCRC() const { return PNGCRC::Check(chunkType, data) == crc; }

void PNGChunk::DecompressData(std::vector<std::uint8_t>& out) const {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw PNGChunkException("zlib cannot start");
    // zlib declares its input pointer non-const but only reads through it.
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    std::uint8_t buffer[4096];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // Appended before the result is judged, so `out` keeps what was inflated even when the
        // call then throws. A stream of 10000 bytes can arrive as 4096, 4096 and 1808.
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    // A stream that merely stops short ends in Z_BUF_ERROR and is accepted with what it gave;
    // corrupt data, or a stream that wants a preset dictionary, throws.
    if (result != Z_STREAM_END && result != Z_BUF_ERROR) throw PNGChunkException("the chunk's zlib stream is broken");
}

PNGFileAccess::PNGFileAccess(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    for (std::size_t i = 0; i < correctHeaderBytes.size(); ++i) {
        // The length is tested first, so an empty file fails at position 0 and a correct but
        // 3-byte one at position 3.
        if (i >= bytes.size() || bytes[i] != correctHeaderBytes[i]) {
            throw PNGHeaderException("Incorrect header byte at position " + std::to_string(i));
        }
    }
    position_ = correctHeaderBytes.size();
}

std::uint32_t PNGFileAccess::ReadUInt32() {
    // position_ never passes the size, so the bytes left are found by subtraction without
    // wrapping; the other length checks rely on this too.
    if (bytes_.size() - position_ < 4) throw PNGChunkException("the file ends inside a chunk");
    const std::uint32_t value = BigEndian32(bytes_.data() + position_);
    position_ += 4;
    return value;
}

PNGChunk PNGFileAccess::ReadChunk() {
    PNGChunk chunk;
    const std::uint32_t length = ReadUInt32();
    // Checked while still unsigned, since a larger value would turn negative in the signed Length.
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        throw PNGChunkException("a chunk length passes 2^31 - 1");
    }
    chunk.Length = static_cast<std::int32_t>(length);
    if (bytes_.size() - position_ < 4) throw PNGChunkException("the file ends inside a chunk");
    for (std::size_t i = 0; i < 4; ++i) chunk.chunkType[i] = bytes_[position_ + i];
    position_ += 4;
    // 0x20 is the bit that makes an ASCII letter lower case: IDAT sets none of the four flags,
    // tEXt sets ancillaryBit and safeToCopyBit.
    chunk.ancillaryBit = (chunk.chunkType[0] & 0x20) != 0;
    chunk.privateBit = (chunk.chunkType[1] & 0x20) != 0;
    chunk.reservedBit = (chunk.chunkType[2] & 0x20) != 0;
    chunk.safeToCopyBit = (chunk.chunkType[3] & 0x20) != 0;
    // The data and the CRC after it must both be there.
    if (bytes_.size() - position_ < std::size_t{length} + 4) {
        throw PNGChunkException("the " + chunk.chunkName() + " chunk claims " + std::to_string(length) +
                                " bytes, more than the file holds");
    }
    // A 13-byte IHDR takes 4 + 4 + 13 + 4 = 25 bytes, so the position goes from 8 to 33.
    chunk.data = bytes_.subspan(position_, length);
    position_ += length;
    chunk.crc = ReadUInt32();
    return chunk;
}

PNGImageHeader::PNGImageHeader(const PNGChunk& chunk) {
    // The size test also keeps the fixed offsets below, up to 12, inside the data.
    if (chunk.chunkName() != "IHDR" || chunk.data.size() != 13) {
        throw PNGHeaderException("the first chunk is no IHDR of 13 bytes");
    }
    const std::uint32_t w = BigEndian32(chunk.data.data());
    const std::uint32_t h = BigEndian32(chunk.data.data() + 4);
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide ||
        static_cast<std::int64_t>(w) * static_cast<std::int64_t>(h) > kMaxPixels) {
        throw PNGHeaderException("the image is " + std::to_string(w) + " x " + std::to_string(h) +
                                 ", outside what is decoded");
    }
    // Narrowed only after the range check. The five fields after these are stored as found,
    // without validation.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    bitDepth = chunk.data[8];
    colorType = chunk.data[9];
    compressionMethod = chunk.data[10];
    filterMethod = chunk.data[11];
    interlaceMethod = chunk.data[12];
}

int PNGImageHeader::pixelSize() const {
    switch (colorType) {
        case 0: return bitDepth;
        case 2: return 3 * bitDepth;
        // A palette pixel counts as 8 bits whatever the bit depth.
        case 3: return 8;
        case 4: return 2 * bitDepth;
        default: return 4 * bitDepth;
    }
}

std::int64_t PNGImageHeader::imageDataSize() const {
    // Each row is rounded up to whole bytes before the height is applied: 10 grey pixels of 1 bit
    // take 2 bytes, so 3 rows take 6. Filter bytes are not counted.
    return (std::int64_t{pixelSize()} * width + 7) / 8 * height;
}

bool PNGImageHeader::IsPlainRGBA8() const {
    return colorType == 6 && bitDepth == 8 && compressionMethod == 0 && filterMethod == 0 && interlaceMethod == 0;
}

void PNGImageHeader::CheckFillableBy(std::uint64_t compressedBytes) const {
    // The fewest bytes the pixels can take: a palette's index is one sample,
    // and rows, passes and filter bytes only add to it.
    const int samples = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    const std::int64_t leastPixelBytes = std::int64_t{width} * height * samples * bitDepth / 8;
    // The cap of 2^40 keeps the cast and the product within 64 bits.
    const std::int64_t mostInflated =
        static_cast<std::int64_t>(std::min<std::uint64_t>(compressedBytes, std::uint64_t{1} << 40)) * kMostInflatedPerByte;
    // 70 bytes inflate to at most 72240, so 100 x 100 in RGBA8, 40000 bytes, passes and 8192 x
    // 8192 is refused. Passing does not prove that the data is complete.
    if (leastPixelBytes > mostInflated) {
        throw PNGHeaderException("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                                 ", more than " + std::to_string(compressedBytes) + " bytes of data can hold");
    }
}

void PNGImageHeader::Dump() const {
    std::cout << "Width: " << width << "\nHeight: " << height << "\nBit depth: " << bitDepth
              << "\nColor type: " << colorType << "\nCompression method: " << compressionMethod
              << "\nFilter method: " << filterMethod << "\nInterlace method: " << interlaceMethod << std::endl;
}
