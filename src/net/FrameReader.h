#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace net {

// Cuts a byte stream into frame bodies, however the stream was split. The
// cost is linear in the bytes received: a partial frame left over after a
// read is not copied again on every read; it is moved to the front of the
// buffer only once at least as many bytes have been consumed before it.
class FrameReader {
public:
    using BodyHandler = std::function<void(std::span<std::uint8_t> body)>;

    enum class Result { Ok, BadLength };

    FrameReader(std::uint8_t key, std::int32_t maxFrameLength);
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;

    // Appends the bytes and hands every completed body, unscrambled, to
    // onBody in order. A declared length below 0 or above the cap stops the
    // reader for good: nothing after it can be framed.
    Result Feed(std::span<const std::uint8_t> bytes, const BodyHandler& onBody);

    // The offending length after Feed returned BadLength.
    std::int32_t badLength() const { return badLength_; }
    std::size_t bufferedBytes() const { return buffer_.size() - readPosition_; }
    std::size_t bufferCapacity() const { return buffer_.capacity(); }

private:
    // Reads the next header; false when its length is out of bounds.
    bool TakeHeader();
    void Compact();

    std::uint8_t key_;
    std::int32_t maxFrameLength_;
    std::vector<std::uint8_t> buffer_;
    std::size_t readPosition_ = 0;
    // Body length of the frame whose header has been read; -1 when none is.
    std::int32_t pendingLength_ = -1;
    std::int32_t badLength_ = 0;
    bool broken_ = false;
};

}  // namespace net
