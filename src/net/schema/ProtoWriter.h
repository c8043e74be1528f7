#pragma once

#include "net/schema/WireObject.h"
#include "net/schema/WireType.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// Appends protocol-buffers fields to a growing buffer. A failed write throws
// WireError; the caller then discards the writer, so nothing partial escapes.
//
// The generated writers measure a message first and Prepare its exact size,
// so a fresh writer allocates once and nested lengths go straight in front of
// their records. The buffer is never zero-filled: every byte of it is written
// before it is read.
//
// The numeric writes are forced inline into the generated field writers, where
// the field headers are constants and fold to single stores.
class ProtoWriter {
public:
    ProtoWriter() = default;
    // The write position points into the writer's own buffer, so a copy
    // would write into the original's.
    ProtoWriter(const ProtoWriter&) = delete;
    ProtoWriter& operator=(const ProtoWriter&) = delete;

    [[gnu::always_inline]] void WriteFieldHeader(uint32_t fieldNumber, WireType type) {
        WriteVarint(Header(fieldNumber, type));
    }
    [[gnu::always_inline]] void WriteInt32(int32_t value) {
        WriteVarint(static_cast<uint64_t>(static_cast<int64_t>(value)));
    }
    [[gnu::always_inline]] void WriteInt64(int64_t value) { WriteVarint(static_cast<uint64_t>(value)); }
    [[gnu::always_inline]] void WriteUInt32(uint32_t value) { WriteVarint(value); }
    [[gnu::always_inline]] void WriteUInt64(uint64_t value) { WriteVarint(value); }
    [[gnu::always_inline]] void WriteBool(bool value) { WriteVarint(value ? 1 : 0); }
    [[gnu::always_inline]] void WriteFloat(float value) { WriteLittleEndian(std::bit_cast<uint32_t>(value)); }
    [[gnu::always_inline]] void WriteDouble(double value) { WriteLittleEndian(std::bit_cast<uint64_t>(value)); }
    // A whole number field, header and value under a single check for room.
    [[gnu::always_inline]] void WriteField(uint32_t fieldNumber, int32_t value) {
        WriteVarintField(fieldNumber, static_cast<uint64_t>(static_cast<int64_t>(value)));
    }
    [[gnu::always_inline]] void WriteField(uint32_t fieldNumber, int64_t value) {
        WriteVarintField(fieldNumber, static_cast<uint64_t>(value));
    }
    [[gnu::always_inline]] void WriteField(uint32_t fieldNumber, uint32_t value) { WriteVarintField(fieldNumber, value); }
    [[gnu::always_inline]] void WriteField(uint32_t fieldNumber, uint64_t value) { WriteVarintField(fieldNumber, value); }
    [[gnu::always_inline]] void WriteField(uint32_t fieldNumber, bool value) { WriteVarintField(fieldNumber, value ? 1 : 0); }
    [[gnu::always_inline]] void WriteField(uint32_t fieldNumber, float value) {
        WriteFixedField(fieldNumber, WireType::Fixed32, std::bit_cast<uint32_t>(value));
    }
    [[gnu::always_inline]] void WriteField(uint32_t fieldNumber, double value) {
        WriteFixedField(fieldNumber, WireType::Fixed64, std::bit_cast<uint64_t>(value));
    }
    void WriteString(std::string_view text) { WriteLengthDelimited(text.data(), text.size()); }
    void WriteBytes(const std::vector<uint8_t>& bytes) { WriteLengthDelimited(bytes.data(), bytes.size()); }

    // A nested record of unknown size: StartSubItem, the record's fields, then
    // EndSubItem with the token, which puts the record's length in front of
    // its bytes (moving them up when the length takes more than one byte).
    size_t StartSubItem();
    void EndSubItem(size_t token);
    // The records entered through StartSubItem and not yet ended; a size pass
    // counts its depth limit from here.
    int Depth() const { return depth_; }

    // Room for exactly bytes more, for a routine that has measured what it
    // writes and stores without checks; EndDirect takes the end of what it
    // wrote, which must be exactly that far on.
    uint8_t* BeginDirect(size_t bytes) {
        directEnd_ = Reserve(bytes) + bytes;
        return position_;
    }
    void EndDirect(uint8_t* end);

    // Copies the object's kept fields, byte for byte.
    void AppendExtensionData(const WireObject& object);
    void WriteRaw(const uint8_t* data, size_t size);

    size_t Size() const { return static_cast<size_t>(position_ - buffer_.get()); }
    const uint8_t* Data() const { return buffer_.get(); }
    std::span<const uint8_t> Bytes() const { return {buffer_.get(), Size()}; }
    // A copy of the bytes written, and the writer emptied; a caller that only
    // passes the bytes on uses Bytes() instead and saves the copy.
    std::vector<uint8_t> TakeBytes();

    [[gnu::always_inline]] void WriteVarint(uint64_t value) { position_ = PutVarint(Reserve(kMaxVarintSize), value); }

    // The raw encodings, for a caller that lays out bytes of its own room.
    static constexpr size_t kMaxVarintSize = 10;
    [[gnu::always_inline]] static uint64_t Header(uint32_t fieldNumber, WireType type) {
        return (static_cast<uint64_t>(fieldNumber) << 3) | static_cast<uint8_t>(type);
    }

    // The stores go through a local pointer: a byte store may alias the
    // writer's own members, so going through position_ would reload it after
    // every byte.
    [[gnu::always_inline]] static uint8_t* PutVarint(uint8_t* out, uint64_t value) {
        while (value >= 0x80) {
            *out++ = static_cast<uint8_t>(value | 0x80);
            value >>= 7;
        }
        *out++ = static_cast<uint8_t>(value);
        return out;
    }

private:
    static constexpr size_t kMaxHeaderSize = 5;

    template <class U>
    [[gnu::always_inline]] static uint8_t* PutLittleEndian(uint8_t* out, U bits) {
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &bits, sizeof(U));
        } else {
            for (size_t i = 0; i < sizeof(U); ++i) {
                out[i] = static_cast<uint8_t>(bits >> (8 * i));
            }
        }
        return out + sizeof(U);
    }
    template <class U>
    [[gnu::always_inline]] void WriteLittleEndian(U bits) {
        position_ = PutLittleEndian(Reserve(sizeof(U)), bits);
    }
    [[gnu::always_inline]] void WriteVarintField(uint32_t fieldNumber, uint64_t value) {
        uint8_t* out = Reserve(kMaxHeaderSize + kMaxVarintSize);
        out = PutVarint(out, Header(fieldNumber, WireType::Varint));
        position_ = PutVarint(out, value);
    }
    template <class U>
    [[gnu::always_inline]] void WriteFixedField(uint32_t fieldNumber, WireType type, U bits) {
        uint8_t* out = Reserve(kMaxHeaderSize + sizeof(U));
        out = PutVarint(out, Header(fieldNumber, type));
        position_ = PutLittleEndian(out, bits);
    }
    void WriteLengthDelimited(const void* data, size_t size) {
        WriteVarint(size);
        WriteRaw(static_cast<const uint8_t*>(data), size);
    }
    // Room for n more bytes at the end; the returned pointer is valid until
    // the next write.
    [[gnu::always_inline]] uint8_t* Reserve(size_t n) {
        if (static_cast<size_t>(end_ - position_) < n) {
            Grow(n);
        }
        return position_;
    }
    void Grow(size_t n);

    // Written bytes end at position_, the room for more at end_; both point
    // into buffer_, which only Grow replaces.
    std::unique_ptr<uint8_t[]> buffer_;
    uint8_t* position_ = nullptr;
    uint8_t* end_ = nullptr;
    uint8_t* directEnd_ = nullptr;
    int depth_ = 0;
};
