#include "net/Frame.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace net::Frame {

void MakeXor(std::span<std::uint8_t> bytes, std::uint8_t key) {
    // Eight bytes at a time: the key repeated in every byte of a word is the
    // same in either byte order, so each byte meets the key as before. The
    // fixed inner run of four words lets the compiler use vector registers.
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    constexpr std::size_t kRun = 4 * kWord;
    const std::uint64_t wideKey = 0x0101010101010101ULL * key;
    std::uint8_t* at = bytes.data();
    std::uint8_t* const end = at + bytes.size();
    for (; end - at >= static_cast<std::ptrdiff_t>(kRun); at += kRun) {
        std::uint64_t words[4];
        std::memcpy(words, at, kRun);
        for (std::uint64_t& word : words) word ^= wideKey;
        std::memcpy(at, words, kRun);
    }
    for (; end - at >= static_cast<std::ptrdiff_t>(kWord); at += kWord) {
        std::uint64_t word;
        std::memcpy(&word, at, kWord);
        word ^= wideKey;
        std::memcpy(at, &word, kWord);
    }
    for (; at != end; ++at) *at ^= key;
}

void PutHeader(std::uint8_t* out, std::size_t bodySize) {
    if (bodySize > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("frame body too long");
    }
    const auto length = static_cast<std::uint32_t>(bodySize);
    out[0] = static_cast<std::uint8_t>(length >> 24);
    out[1] = static_cast<std::uint8_t>(length >> 16);
    out[2] = static_cast<std::uint8_t>(length >> 8);
    out[3] = static_cast<std::uint8_t>(length);
}

std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> body, std::uint8_t key) {
    std::uint8_t header[kHeaderSize];
    PutHeader(header, body.size());
    std::vector<std::uint8_t> frame;
    frame.reserve(kHeaderSize + body.size());
    for (const std::uint8_t byte : header) frame.push_back(byte);
    frame.insert(frame.end(), body.begin(), body.end());
    MakeXor(std::span(frame).subspan(kHeaderSize), key);
    return frame;
}

std::int32_t ReadLength(const std::uint8_t* header) {
    const std::uint32_t value = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                                (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    return static_cast<std::int32_t>(value);
}

}  // namespace net::Frame
