/*
 * Feed appends each read to one pooled buffer, then alternates between TakeHeader and cutting out
 * a body until the bytes run short. readPosition_ marks what is consumed, and pendingLength_
 * remembers a header whose body is incomplete, so the next Feed resumes there. Compact runs after
 * the loop because the bodies handed to onBody point into the buffer; they are valid only during
 * the call.
 */
#include "net/FrameReader.h"

#include "net/BufferPool.h"
#include "net/Frame.h"

#include <algorithm>

namespace net {

FrameReader::FrameReader(std::uint8_t key, std::int32_t maxFrameLength)
    : key_(key), maxFrameLength_(maxFrameLength), buffer_(BufferPool::PopBuffer()) {}

FrameReader::~FrameReader() { BufferPool::ReturnBuffer(std::move(buffer_)); }

FrameReader::Result FrameReader::Feed(std::span<const std::uint8_t> bytes, const BodyHandler& onBody) {
    if (broken_) return Result::BadLength;
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    while (true) {
        if (pendingLength_ < 0) {
            if (bufferedBytes() < Frame::kHeaderSize) break;
            if (!TakeHeader()) return Result::BadLength;
        }
        const auto length = static_cast<std::size_t>(pendingLength_);
        if (bufferedBytes() < length) break;
        const std::span<std::uint8_t> body(buffer_.data() + readPosition_, length);
        // The state moves on before the handler runs, so a handler that throws is not given the
        // same body, unscrambled twice, by a later Feed.
        readPosition_ += length;
        pendingLength_ = -1;
        Frame::MakeXor(body, key_);
        onBody(body);
    }
    Compact();
    return Result::Ok;
}

bool FrameReader::TakeHeader() {
    const std::int32_t length = Frame::ReadLength(buffer_.data() + readPosition_);
    readPosition_ += Frame::kHeaderSize;
    if (length < 0 || length > maxFrameLength_) {
        badLength_ = length;
        broken_ = true;
        return false;
    }
    pendingLength_ = length;
    return true;
}

// With 100 bytes consumed and 300 left nothing moves; with 300 consumed and 100 left, the 100 go
// to the front.
void FrameReader::Compact() {
    const std::size_t leftover = bufferedBytes();
    if (leftover == 0) {
        if (buffer_.capacity() >= BufferPool::kBlockSize) {
            BufferPool::ReturnBuffer(std::move(buffer_));
            buffer_ = BufferPool::PopBuffer();
        } else {
            buffer_.clear();
        }
        readPosition_ = 0;
        return;
    }
    // Moving the leftover costs no more than the bytes consumed before it.
    if (readPosition_ < leftover) return;
    if (buffer_.capacity() >= BufferPool::kBlockSize && leftover < BufferPool::kBlockSize) {
        std::vector<std::uint8_t> fresh = BufferPool::PopBuffer();
        fresh.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(readPosition_), buffer_.end());
        BufferPool::ReturnBuffer(std::move(buffer_));
        buffer_ = std::move(fresh);
    } else {
        // readPosition_ is at least leftover here, so source and destination do not overlap.
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(readPosition_), buffer_.end(), buffer_.begin());
        buffer_.resize(leftover);
    }
    readPosition_ = 0;
}

}  // namespace net
