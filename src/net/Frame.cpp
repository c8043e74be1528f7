#include "net/Frame.h"

#include <limits>
#include <stdexcept>

namespace net::Frame {

void MakeXor(std::span<std::uint8_t> bytes, std::uint8_t key) {
    for (std::uint8_t& byte : bytes) byte ^= key;
}

std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> body, std::uint8_t key) {
    if (body.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("frame body too long");
    }
    const auto length = static_cast<std::uint32_t>(body.size());
    std::vector<std::uint8_t> frame;
    frame.reserve(kHeaderSize + body.size());
    frame.push_back(static_cast<std::uint8_t>(length >> 24));
    frame.push_back(static_cast<std::uint8_t>(length >> 16));
    frame.push_back(static_cast<std::uint8_t>(length >> 8));
    frame.push_back(static_cast<std::uint8_t>(length));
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
