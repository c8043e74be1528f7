// The frame reader against a plain reading of the whole stream. The input's
// first byte is the scramble key, the next two seed the cut points, the rest
// is the stream. Fed in those chunks, the reader must hand over exactly the
// bodies the plain reading finds, in order, and stop at the same bad length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "net/FrameReader.h"

namespace {

// Small enough that fuzzed lengths reach past it.
constexpr std::int32_t kMaxFrame = 1 << 12;

struct Reading {
    std::vector<std::vector<std::uint8_t>> bodies;
    std::optional<std::int32_t> badLength;
};

// The frame format read in the most direct way: a 4-byte big-endian signed
// length, then the body xor-ed with the key.
Reading ReadWhole(std::span<const std::uint8_t> stream, std::uint8_t key) {
    Reading reading;
    std::size_t at = 0;
    while (stream.size() - at >= 4) {
        const std::uint32_t raw = (std::uint32_t{stream[at]} << 24) | (std::uint32_t{stream[at + 1]} << 16) |
                                  (std::uint32_t{stream[at + 2]} << 8) | std::uint32_t{stream[at + 3]};
        const auto length = static_cast<std::int32_t>(raw);
        at += 4;
        if (length < 0 || length > kMaxFrame) {
            reading.badLength = length;
            break;
        }
        if (stream.size() - at < static_cast<std::size_t>(length)) break;
        std::vector<std::uint8_t> body(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                       stream.begin() + static_cast<std::ptrdiff_t>(at) + length);
        for (std::uint8_t& byte : body) byte ^= key;
        reading.bodies.push_back(std::move(body));
        at += static_cast<std::size_t>(length);
    }
    return reading;
}

// Cuts from a small generator, so that one input tries many chunkings:
// mostly short reads, now and then a long one.
Reading ReadInChunks(std::span<const std::uint8_t> stream, std::uint8_t key, std::uint16_t seed) {
    Reading reading;
    net::FrameReader reader(key, kMaxFrame);
    std::uint32_t state = seed * 2654435761u + 1;
    std::size_t at = 0;
    while (at < stream.size()) {
        state = state * 1664525u + 1013904223u;
        const std::size_t longest = (state >> 28) == 0 ? 9000 : 17;
        const std::size_t chunk = std::min<std::size_t>(stream.size() - at, 1 + (state >> 8) % longest);
        const auto result = reader.Feed(stream.subspan(at, chunk), [&](std::span<std::uint8_t> body) {
            reading.bodies.emplace_back(body.begin(), body.end());
        });
        at += chunk;
        if (result == net::FrameReader::Result::BadLength) {
            reading.badLength = reader.badLength();
            // Stopped for good: more bytes change nothing.
            fuzz_support::Check(reader.Feed(stream.subspan(at), [&](std::span<std::uint8_t>) {
                fuzz_support::Check(false, "a body after a bad length");
            }) == net::FrameReader::Result::BadLength, "read on after a bad length");
            break;
        }
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t key = data[0];
    const auto seed = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
    const std::span<const std::uint8_t> stream(data + 3, size - 3);
    const Reading whole = ReadWhole(stream, key);
    for (std::uint16_t round = 0; round < 4; ++round) {
        const Reading chunked = ReadInChunks(stream, key, static_cast<std::uint16_t>(seed + round));
        fuzz_support::Check(chunked.bodies == whole.bodies, "the bodies differ from the whole-stream reading");
        fuzz_support::Check(chunked.badLength == whole.badLength, "the bad length differs");
    }
    return 0;
}
