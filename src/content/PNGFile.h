#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// The reading side of PNG files (ISO/IEC 15948): the signature, chunks and
// the image header. Input comes from downloads, so every length is checked
// against the bytes that are really there before anything is read or
// allocated. A reader works on its own buffers only, so any thread may use
// one; the CRC table is built once and only read afterwards.

// The decoder's error; the loader answers any of them the same way.
class PNGException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class PNGHeaderException : public PNGException {
public:
    using PNGException::PNGException;
};
class PNGChunkException : public PNGException {
public:
    using PNGException::PNGException;
};

// CRC-32 as PNG uses it (ISO 3309, polynomial EDB88320).
class PNGCRC {
public:
    // Over the four type bytes, then the data.
    static std::uint32_t Check(std::span<const std::uint8_t> type, std::span<const std::uint8_t> data);

private:
    static const std::array<std::uint32_t, 256>& crcTable();
};

// One chunk. Its data is a view into the file's bytes, which must outlive it.
struct PNGChunk {
    std::int32_t Length = 0;
    std::array<std::uint8_t, 4> chunkType{};
    // Bit 5 of type bytes 0, 1, 2 and 3.
    bool ancillaryBit = false;
    bool privateBit = false;
    bool reservedBit = false;
    bool safeToCopyBit = false;
    std::span<const std::uint8_t> data;
    std::uint32_t crc = 0;

    // The four type bytes as text ("IDAT").
    std::string chunkName() const;
    bool CheckCRC() const;
    // Appends the inflated data to `out`, 4096 bytes at a time; a broken
    // zlib stream throws PNGChunkException.
    void DecompressData(std::vector<std::uint8_t>& out) const;
};

// Chunks in file order over the bytes of a whole file, which must outlive
// the reader and its chunks.
class PNGFileAccess {
public:
    static constexpr std::array<std::uint8_t, 8> correctHeaderBytes = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

    // Positioned after the signature; a wrong or short signature throws
    // PNGHeaderException "Incorrect header byte at position {0}".
    explicit PNGFileAccess(std::span<const std::uint8_t> bytes);

    // The next chunk; one whose length passes the end of the file throws
    // PNGChunkException.
    PNGChunk ReadChunk();
    bool eof() const { return position_ >= bytes_.size(); }
    void Close() { position_ = bytes_.size(); }

private:
    std::uint32_t ReadUInt32();

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The image header, from the first chunk, which must be an IHDR of 13 bytes
// whose width and height lie in 1..kMaxSide with at most kMaxPixels pixels.
class PNGImageHeader {
public:
    static constexpr std::int64_t kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = 64ll * 1024 * 1024;

    // Throws PNGHeaderException for a chunk that is no valid header.
    explicit PNGImageHeader(const PNGChunk& chunk);

    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int compressionMethod = 0;
    int filterMethod = 0;
    int interlaceMethod = 0;

    // Bits per pixel.
    int pixelSize() const;
    // Bytes of the unfiltered image, ceil(pixelSize × width / 8) × height.
    std::int64_t imageDataSize() const;
    bool hasPalette() const { return (colorType & 1) != 0; }
    bool greyscale() const { return (colorType & 2) == 0; }
    bool hasAlphaChannel() const { return (colorType & 4) != 0; }
    // 8-bit RGBA without interlacing: the one form the decoder decodes.
    bool IsPlainRGBA8() const;

    // Deflate makes at most 1032 bytes of one (zlib's own bound), so a file
    // of n bytes holds no image whose pixels take more than 1032 n bytes
    // before filtering. One whose header claims more is refused before room
    // is made for it: a 70-byte file must not cost 256 MiB to turn down.
    static constexpr std::int64_t kMostInflatedPerByte = 1032;
    // Throws PNGHeaderException when `compressedBytes` cannot inflate to
    // this image's pixels.
    void CheckFillableBy(std::uint64_t compressedBytes) const;

    // The header's values, one a line, to the console.
    void Dump() const;
};
