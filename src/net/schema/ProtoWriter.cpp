#include "net/schema/ProtoWriter.h"

#include "net/schema/WireError.h"

#include <algorithm>
#include <cstdlib>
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
        uint8_t* start = buffer_.get() + token;
        std::memmove(start + lengthSize, start + 1, length);
        position_ += lengthSize - 1;
    }
    uint8_t* out = buffer_.get() + token;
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

void ProtoWriter::EndDirect(uint8_t* end) {
    // A measure that disagrees with the write is a fault of the generated
    // routines; the bytes cannot be trusted, and past the room nothing can.
    if (end != directEnd_) {
        if (end > directEnd_) {
            std::abort();
        }
        throw WireError(WireErrorKind::Malformed, "a record wrote fewer bytes than it measured");
    }
    position_ = end;
}

std::vector<uint8_t> ProtoWriter::TakeBytes() {
    std::vector<uint8_t> bytes(Data(), Data() + Size());
    buffer_.reset();
    position_ = nullptr;
    end_ = nullptr;
    depth_ = 0;
    return bytes;
}

void ProtoWriter::Grow(size_t n) {
    const size_t size = Size();
    const size_t capacity = static_cast<size_t>(end_ - buffer_.get());
    // A prepared writer asks once for exactly what it needs; piecemeal writes
    // grow by doubling.
    const size_t wanted = capacity == 0 ? size + n : std::max({capacity * 2, size + n, size_t{64}});
    std::unique_ptr<uint8_t[]> grown = std::make_unique_for_overwrite<uint8_t[]>(wanted);
    if (size != 0) {
        std::memcpy(grown.get(), buffer_.get(), size);
    }
    buffer_ = std::move(grown);
    position_ = buffer_.get() + size;
    end_ = buffer_.get() + wanted;
}
