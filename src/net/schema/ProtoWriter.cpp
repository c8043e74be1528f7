#include "net/schema/ProtoWriter.h"

#include "net/schema/WireError.h"

#include <algorithm>
#include <utility>

namespace {

size_t VarintSize(uint64_t value) {
    size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

}  // namespace

size_t ProtoWriter::StartSubItem() {
    if (++depth_ > kMaxRecordDepth) {
        throw WireError(WireErrorKind::TooDeep, "records nested deeper than " + std::to_string(kMaxRecordDepth));
    }
    // One byte is kept for the length, which is enough for most records; a
    // longer record moves its bytes up when it ends.
    Reserve(1);
    size_t token = Size();
    ++position_;
    return token;
}

void ProtoWriter::EndSubItem(size_t token) {
    --depth_;
    size_t length = Size() - token - 1;
    size_t lengthSize = VarintSize(length);
    if (lengthSize > 1) {
        Reserve(lengthSize - 1);
        uint8_t* start = buffer_.data() + token;
        std::memmove(start + lengthSize, start + 1, length);
        position_ += lengthSize - 1;
    }
    uint8_t* out = buffer_.data() + token;
    while (length >= 0x80) {
        *out++ = static_cast<uint8_t>(length | 0x80);
        length >>= 7;
    }
    *out = static_cast<uint8_t>(length);
}

void ProtoWriter::AppendExtensionData(const WireObject& object) {
    if (const ExtensionData* kept = object.GetExtensionObject()) {
        WriteRaw(kept->bytes.data(), kept->bytes.size());
    }
}

void ProtoWriter::WriteRaw(const uint8_t* data, size_t size) {
    if (size == 0) {
        return;
    }
    uint8_t* out = Reserve(size);
    std::memcpy(out, data, size);
    position_ = out + size;
}

std::vector<uint8_t> ProtoWriter::TakeBytes() {
    buffer_.resize(Size());
    std::vector<uint8_t> bytes = std::exchange(buffer_, {});
    position_ = buffer_.data();
    end_ = buffer_.data();
    depth_ = 0;
    return bytes;
}

void ProtoWriter::Grow(size_t n) {
    size_t size = Size();
    buffer_.resize(std::max({buffer_.size() * 2, size + n, size_t{64}}));
    position_ = buffer_.data() + size;
    end_ = buffer_.data() + buffer_.size();
}
