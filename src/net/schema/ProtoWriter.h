#pragma once

#include "net/schema/WireObject.h"
#include "net/schema/WireType.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// Appends protocol-buffers fields to a growing buffer. A failed write throws
// WireError; the caller then discards the writer, so nothing partial escapes.
class ProtoWriter {
public:
    void WriteFieldHeader(uint32_t fieldNumber, WireType type) {
        WriteVarint((static_cast<uint64_t>(fieldNumber) << 3) | static_cast<uint8_t>(type));
    }
    void WriteInt32(int32_t value) { WriteVarint(static_cast<uint64_t>(static_cast<int64_t>(value))); }
    void WriteInt64(int64_t value) { WriteVarint(static_cast<uint64_t>(value)); }
    void WriteUInt32(uint32_t value) { WriteVarint(value); }
    void WriteUInt64(uint64_t value) { WriteVarint(value); }
    void WriteBool(bool value) { WriteVarint(value ? 1 : 0); }
    void WriteFloat(float value) { WriteLittleEndian(std::bit_cast<uint32_t>(value)); }
    void WriteDouble(double value) { WriteLittleEndian(std::bit_cast<uint64_t>(value)); }
    void WriteString(std::string_view text) { WriteLengthDelimited(text.data(), text.size()); }
    void WriteBytes(const std::vector<uint8_t>& bytes) { WriteLengthDelimited(bytes.data(), bytes.size()); }

    // A nested record: StartSubItem, the record's fields, then EndSubItem with
    // the token, which puts the record's length in front of its bytes.
    size_t StartSubItem();
    void EndSubItem(size_t token);

    // Copies the object's kept fields, byte for byte.
    void AppendExtensionData(const WireObject& object);
    void WriteRaw(const uint8_t* data, size_t size);

    size_t Size() const { return size_; }
    const uint8_t* Data() const { return buffer_.data(); }
    std::vector<uint8_t> TakeBytes();

    void WriteVarint(uint64_t value) {
        uint8_t* out = Reserve(10);
        size_t n = 0;
        while (value >= 0x80) {
            out[n++] = static_cast<uint8_t>(value | 0x80);
            value >>= 7;
        }
        out[n++] = static_cast<uint8_t>(value);
        size_ += n;
    }

private:
    template <class U>
    void WriteLittleEndian(U bits) {
        uint8_t* out = Reserve(sizeof(U));
        for (size_t i = 0; i < sizeof(U); ++i) {
            out[i] = static_cast<uint8_t>(bits >> (8 * i));
        }
        size_ += sizeof(U);
    }
    void WriteLengthDelimited(const void* data, size_t size) {
        WriteVarint(size);
        WriteRaw(static_cast<const uint8_t*>(data), size);
    }
    // Room for n more bytes at the end; the returned pointer is valid until
    // the next write.
    uint8_t* Reserve(size_t n) {
        if (buffer_.size() - size_ < n) {
            Grow(n);
        }
        return buffer_.data() + size_;
    }
    void Grow(size_t n);

    std::vector<uint8_t> buffer_;
    size_t size_ = 0;
    int depth_ = 0;
};
