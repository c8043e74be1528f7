#pragma once

#include "net/schema/WireObject.h"
#include "net/schema/WireType.h"

#include <cstddef>
#include <cstdint>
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
    uint32_t ReadFieldHeader();
    WireType CurrentWireType() const { return wireType_; }
    uint32_t CurrentFieldNumber() const { return fieldNumber_; }

    // Integers and bools accept a varint or a fixed 4- or 8-byte value;
    // floating point accepts either fixed width.
    int32_t ReadInt32();
    int64_t ReadInt64();
    uint32_t ReadUInt32();
    uint64_t ReadUInt64();
    bool ReadBool();
    float ReadFloat();
    double ReadDouble();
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
    SubItem StartSubItem();
    void EndSubItem(SubItem item);

    // Keeps the current field, header and value as received.
    void AppendExtensionData(WireObject& object);
    void SkipField();
    // The payload of the current length-delimited field, not copied.
    std::span<const uint8_t> ReadBytesView();
    // Bytes consumed since the start of the input.
    size_t Offset() const { return static_cast<size_t>(position_ - begin_); }

private:
    uint64_t ReadVarint();
    uint64_t ReadFixed(size_t size);
    // The integer value of the current field, whatever its numeric wire type.
    uint64_t ReadIntegerBits(bool isSigned32, bool isUnsigned32);
    size_t ReadLength();
    [[noreturn]] void ThrowWrongWireType(const char* what) const;

    const uint8_t* begin_;
    const uint8_t* position_;
    const uint8_t* end_;
    const uint8_t* fieldStart_ = nullptr;
    uint32_t fieldNumber_ = 0;
    WireType wireType_ = WireType::Varint;
    int depth_ = 0;
};
