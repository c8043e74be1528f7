#pragma once

#include "net/schema/WireObject.h"
#include "net/schema/WireType.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reads protocol-buffers fields from a byte range that it does not own. Every
// length is checked against the bytes that remain before anything is copied
// or allocated; any fault throws WireError.
//
// The common cases (one-byte values, one- and two-byte field headers, values
// of the field's usual wire type) are forced inline into the generated field
// readers; everything else goes out of line.
class ProtoReader {
public:
    explicit ProtoReader(std::span<const uint8_t> data)
        : begin_(data.data()), position_(data.data()), end_(data.data() + data.size()), inputEnd_(end_) {}

    // The next field's number, or 0 at the end of the message or of the
    // current sub-item. The field's value must be read or kept before the next
    // call.
    [[gnu::always_inline]] uint32_t ReadFieldHeader() {
        if (position_ == end_) {
            return 0;
        }
        fieldStart_ = position_;
        // Field numbers up to 15 take one byte, up to 2047 two; anything else
        // (and field number 0) goes the long way.
        uint32_t header = position_[0];
        size_t size = 1;
        if (header >= 0x80) {
            if (end_ - position_ < 2 || position_[1] >= 0x80) {
                return ReadLongFieldHeader();
            }
            header = (header & 0x7F) | (uint32_t{position_[1]} << 7);
            size = 2;
        }
        if ((header >> 3) == 0) {
            return ReadLongFieldHeader();
        }
        position_ += size;
        fieldNumber_ = header >> 3;
        wireType_ = static_cast<WireType>(header & 7);
        return fieldNumber_;
    }
    WireType CurrentWireType() const { return wireType_; }
    uint32_t CurrentFieldNumber() const { return fieldNumber_; }

    // Integers and bools accept a varint or a fixed 4- or 8-byte value;
    // floating point accepts either fixed width.
    [[gnu::always_inline]] int32_t ReadInt32() {
        return static_cast<int32_t>(wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(Int32));
    }
    [[gnu::always_inline]] int64_t ReadInt64() {
        return static_cast<int64_t>(wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(Int64));
    }
    [[gnu::always_inline]] uint32_t ReadUInt32() {
        return static_cast<uint32_t>(wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(UInt32));
    }
    [[gnu::always_inline]] uint64_t ReadUInt64() { return wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(UInt64); }
    bool ReadBool();
    [[gnu::always_inline]] float ReadFloat() {
        if (wireType_ == WireType::Fixed32 && end_ - position_ >= 4) {
            uint32_t bits;
            std::memcpy(&bits, position_, 4);
            position_ += 4;
            return std::bit_cast<float>(bits);
        }
        return ReadOtherFloat();
    }
    [[gnu::always_inline]] double ReadDouble() {
        if (wireType_ == WireType::Fixed64 && end_ - position_ >= 8) {
            uint64_t bits;
            std::memcpy(&bits, position_, 8);
            position_ += 8;
            return std::bit_cast<double>(bits);
        }
        return ReadOtherDouble();
    }
    void ReadString(std::string& text);
    void ReadString(std::optional<std::string>& text);
    // Repeated occurrences of a bytes field concatenate.
    void AppendBytes(std::optional<std::vector<uint8_t>>& bytes);
    // The packed form of a list of numbers: the whole run is appended.
    void ReadPacked(std::vector<int32_t>& values);
    void ReadPacked(std::vector<float>& values);
    // How often the current field occurs from its header to the end of the
    // enclosing record, this occurrence included: lets a list take its room
    // once instead of growing element by element. Counting stops early at
    // input that the reading will refuse anyway.
    size_t CountOccurrences() const;

    struct SubItem {
        const uint8_t* outerEnd;
    };
    // Enters the current length-delimited field; EndSubItem returns to the
    // enclosing record once the sub-item has been read to its end.
    [[gnu::always_inline]] SubItem StartSubItem() {
        size_t length = ReadLength();
        if (++depth_ > kMaxRecordDepth) {
            ThrowTooDeep();
        }
        SubItem item{end_};
        end_ = position_ + length;
        return item;
    }
    [[gnu::always_inline]] void EndSubItem(SubItem item) {
        if (position_ != end_) {
            ThrowNotReadToEnd();
        }
        end_ = item.outerEnd;
        --depth_;
    }

    // Keeps the current field, header and value as received.
    void AppendExtensionData(WireObject& object);
    [[gnu::always_inline]] void SkipField() {
        switch (wireType_) {
        case WireType::Varint:
            ReadVarint();
            return;
        case WireType::Fixed64:
            SkipFixed(8);
            return;
        case WireType::Fixed32:
            SkipFixed(4);
            return;
        case WireType::LengthDelimited:
            position_ += ReadLength();
            return;
        }
        ThrowUnusedWireType();
    }
    // The payload of the current length-delimited field, not copied.
    std::span<const uint8_t> ReadBytesView();
    // Bytes consumed since the start of the input.
    size_t Offset() const { return static_cast<size_t>(position_ - begin_); }

private:
    [[gnu::always_inline]] uint64_t ReadVarint() {
        if (position_ != end_ && *position_ < 0x80) {
            return *position_++;
        }
        // Up to eight bytes at once, without a branch per byte: the lowest
        // clear continuation bit ends the value, and the 7-bit groups below
        // it are packed together in three steps.
        if constexpr (std::endian::native == std::endian::little) {
            if (inputEnd_ - position_ >= 8) {
                uint64_t word;
                std::memcpy(&word, position_, 8);
                const uint64_t stops = ~word & 0x8080808080808080;
                const int bits = std::countr_zero(stops) + 1;
                if (stops != 0 && bits / 8 <= end_ - position_) {
                    word &= ~uint64_t{0} >> (64 - bits);
                    word = ((word & 0x7F007F007F007F00) >> 1) | (word & 0x007F007F007F007F);
                    word = ((word & 0x3FFF00003FFF0000) >> 2) | (word & 0x00003FFF00003FFF);
                    word = ((word & 0x0FFFFFFF00000000) >> 4) | (word & 0x000000000FFFFFFF);
                    position_ += bits / 8;
                    return word;
                }
            }
        }
        return ReadLongVarint();
    }
    // Values of nine or ten bytes, or near the end of the input.
    uint64_t ReadLongVarint();
    uint32_t ReadLongFieldHeader();
    float ReadOtherFloat();
    double ReadOtherDouble();
    [[noreturn]] static void ThrowTooDeep();
    [[noreturn]] static void ThrowNotReadToEnd();
    uint64_t ReadFixed(size_t size);
    [[gnu::always_inline]] void SkipFixed(size_t size) {
        if (static_cast<size_t>(end_ - position_) < size) {
            ThrowTruncated();
        }
        position_ += size;
    }
    [[noreturn]] static void ThrowTruncated();
    [[noreturn]] void ThrowUnusedWireType() const;
    enum IntegerKind { Int32, UInt32, Int64, UInt64 };
    // An integer field that arrived as a 4- or 8-byte value: a 4-byte value
    // widens as the 32-bit type it holds, an 8-byte one must fit the field.
    uint64_t ReadFixedInteger(IntegerKind kind);
    [[gnu::always_inline]] size_t ReadLength() {
        if (wireType_ != WireType::LengthDelimited) {
            ThrowWrongWireType("a length-delimited value");
        }
        uint64_t length = ReadVarint();
        if (length > static_cast<uint64_t>(end_ - position_)) {
            ThrowPastTheEnd(length);
        }
        return static_cast<size_t>(length);
    }
    [[noreturn]] void ThrowPastTheEnd(uint64_t length) const;
    [[noreturn]] void ThrowWrongWireType(const char* what) const;

    const uint8_t* begin_;
    const uint8_t* position_;
    const uint8_t* end_;
    // The end of the whole input: words may be loaded up to here, though
    // values end within end_.
    const uint8_t* inputEnd_;
    const uint8_t* fieldStart_ = nullptr;
    uint32_t fieldNumber_ = 0;
    WireType wireType_ = WireType::Varint;
    int depth_ = 0;
};
