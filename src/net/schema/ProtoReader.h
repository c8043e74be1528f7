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
class ProtoReader {
public:
    explicit ProtoReader(std::span<const uint8_t> data)
        : begin_(data.data()), position_(data.data()), end_(data.data() + data.size()) {}

    // The next field's number, or 0 at the end of the message or of the
    // current sub-item. The field's value must be read or kept before the next
    // call.
    uint32_t ReadFieldHeader() {
        if (position_ == end_) {
            return 0;
        }
        fieldStart_ = position_;
        // Field numbers up to 15 take one byte; anything else goes the long way.
        uint8_t first = *position_;
        if (first < 0x80 && (first >> 3) != 0) {
            ++position_;
            fieldNumber_ = first >> 3;
            wireType_ = static_cast<WireType>(first & 7);
            return fieldNumber_;
        }
        return ReadLongFieldHeader();
    }
    WireType CurrentWireType() const { return wireType_; }
    uint32_t CurrentFieldNumber() const { return fieldNumber_; }

    // Integers and bools accept a varint or a fixed 4- or 8-byte value;
    // floating point accepts either fixed width.
    int32_t ReadInt32() {
        return static_cast<int32_t>(wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(Int32));
    }
    int64_t ReadInt64() {
        return static_cast<int64_t>(wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(Int64));
    }
    uint32_t ReadUInt32() {
        return static_cast<uint32_t>(wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(UInt32));
    }
    uint64_t ReadUInt64() { return wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(UInt64); }
    bool ReadBool();
    float ReadFloat() {
        if (wireType_ == WireType::Fixed32 && end_ - position_ >= 4) {
            uint32_t bits;
            std::memcpy(&bits, position_, 4);
            position_ += 4;
            return std::bit_cast<float>(bits);
        }
        return ReadOtherFloat();
    }
    double ReadDouble() {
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

    struct SubItem {
        const uint8_t* outerEnd;
    };
    // Enters the current length-delimited field; EndSubItem returns to the
    // enclosing record once the sub-item has been read to its end.
    SubItem StartSubItem() {
        size_t length = ReadLength();
        if (++depth_ > kMaxRecordDepth) {
            ThrowTooDeep();
        }
        SubItem item{end_};
        end_ = position_ + length;
        return item;
    }
    void EndSubItem(SubItem item) {
        if (position_ != end_) {
            ThrowNotReadToEnd();
        }
        end_ = item.outerEnd;
        --depth_;
    }

    // Keeps the current field, header and value as received.
    void AppendExtensionData(WireObject& object);
    void SkipField();
    // The payload of the current length-delimited field, not copied.
    std::span<const uint8_t> ReadBytesView();
    // Bytes consumed since the start of the input.
    size_t Offset() const { return static_cast<size_t>(position_ - begin_); }

private:
    uint64_t ReadVarint() {
        if (position_ != end_ && *position_ < 0x80) {
            return *position_++;
        }
        return ReadLongVarint();
    }
    uint64_t ReadLongVarint();
    uint32_t ReadLongFieldHeader();
    float ReadOtherFloat();
    double ReadOtherDouble();
    [[noreturn]] static void ThrowTooDeep();
    [[noreturn]] static void ThrowNotReadToEnd();
    uint64_t ReadFixed(size_t size);
    enum IntegerKind { Int32, UInt32, Int64, UInt64 };
    // An integer field that arrived as a 4- or 8-byte value: a 4-byte value
    // widens as the 32-bit type it holds, an 8-byte one must fit the field.
    uint64_t ReadFixedInteger(IntegerKind kind);
    size_t ReadLength() {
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
    const uint8_t* fieldStart_ = nullptr;
    uint32_t fieldNumber_ = 0;
    WireType wireType_ = WireType::Varint;
    int depth_ = 0;
};
