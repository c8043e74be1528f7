/*
 * Wraps zlib so that failures are logged and come back as an empty optional. Compress works in one
 * call on a buffer of worst-case size, while Decompress inflates piece by piece through a fixed
 * chunk, because the output size is not known beforehand.
 */
#include "app/core/UtilityCodec.h"

#include <zlib.h>

#include <limits>
#include <string>

#include "app/core/Constants.h"
#include "engine/Log.h"

namespace Utility {

namespace {

std::optional<std::vector<std::uint8_t>> DecompressFailure(const std::string& reason) {
    engine::Log::Error("Utility::Decompress() " + reason);
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> bytes, int level) {
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(bytes.size())));
    // Passed in as the capacity and overwritten by compress2 with the size actually written, to
    // which the buffer is then cut.
    uLongf length = static_cast<uLongf>(out.size());
    const int result = compress2(out.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), level);
    if (result != Z_OK) {
        engine::Log::Error("Utility::Compress() failed at level " + std::to_string(level) + ": " + zError(result));
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> stream, std::size_t maxOutput) {
    // avail_in is a uInt, so a longer stream would have its length truncated by the cast below.
    if (stream.size() > std::numeric_limits<uInt>::max()) return DecompressFailure("stream too large");
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return DecompressFailure("cannot start inflating");
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());

    std::vector<std::uint8_t> out;
    std::uint8_t chunk[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        const std::size_t produced = sizeof chunk - z.avail_out;
        // Checked before appending, so the result never grows past maxOutput and at most one chunk
        // is inflated beyond it. An output of 150000 bytes takes rounds of 65536, 65536 and 18928.
        if (out.size() + produced > maxOutput) {
            inflateEnd(&z);
            return DecompressFailure("output exceeds " + std::to_string(maxOutput) + " bytes");
        }
        out.insert(out.end(), chunk, chunk + produced);
    }
    const char* message = z.msg;
    inflateEnd(&z);
    // The loop also ends on errors, so only Z_STREAM_END proves the stream complete. An empty
    // input lands here as truncated.
    if (result != Z_STREAM_END) {
        // Z_BUF_ERROR: the input ran out before the end of the stream.
        return DecompressFailure(result == Z_BUF_ERROR ? "truncated stream" : message ? message : zError(result));
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> stream) {
    return Decompress(stream, Constants::DecompressLimit());
}

}  // namespace Utility
