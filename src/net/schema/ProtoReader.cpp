/*
 * Backs the inline readers of the header with their slower paths, the reads of whole payloads and
 * the errors. A caller loops on ReadFieldHeader, which sets fieldStart_, fieldNumber_ and
 * wireType_, then makes one call that moves position_ past the value. end_ bounds the current
 * record and is narrowed for a sub-item or a packed run, so a value cannot take bytes beyond it.
 * Faults leave as WireError; only CountOccurrences catches them, on its own copy.
 */
#include "net/schema/ProtoReader.h"

#include "net/schema/WireError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

void ProtoReader::ThrowTruncated() {
    throw WireError(WireErrorKind::Truncated, "input ends inside a field");
}

// Takes headers of three or more bytes, cut-off ones and field number 0. Field 2048 as a varint is
// the first to need three bytes: 80 80 01 reads as 16384, and 16384 >> 3 is 2048.
uint32_t ProtoReader::ReadLongFieldHeader() {
    uint64_t header = ReadVarint();
    uint64_t number = header >> 3;
    if (number == 0 || number > (uint64_t{1} << 29) - 1) {
        throw WireError(WireErrorKind::Malformed, "invalid field number " + std::to_string(number));
    }
    fieldNumber_ = static_cast<uint32_t>(number);
    wireType_ = static_cast<WireType>(header & 7);
    return fieldNumber_;
}

uint64_t ProtoReader::ReadLongVarint() {
    uint64_t value = 0;
    // Each byte adds seven bits, lowest group first: AC 02 gives 44 + (2 << 7) = 300. Shifts 0 to
    // 63 make ten rounds, and of the tenth byte only the lowest bit still fits into the result.
    for (int shift = 0; shift < 70; shift += 7) {
        if (position_ == end_) {
            ThrowTruncated();
        }
        uint8_t byte = *position_++;
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return value;
        }
    }
    throw WireError(WireErrorKind::Malformed, "varint longer than ten bytes");
}

uint64_t ProtoReader::ReadFixed(size_t size) {
    if (static_cast<size_t>(end_ - position_) < size) {
        ThrowTruncated();
    }
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        // Built by shifts, so the little-endian wire order reads the same on any host.
        value |= static_cast<uint64_t>(position_[i]) << (8 * i);
    }
    position_ += size;
    return value;
}

uint64_t ProtoReader::ReadFixedInteger(IntegerKind kind) {
    const bool unsignedField = kind == UInt32 || kind == UInt64;
    switch (wireType_) {
    case WireType::Fixed32: {
        auto bits = static_cast<uint32_t>(ReadFixed(4));
        // FF FF FF FF becomes 4294967295 for an unsigned field and -1, sign-extended to 64 bits,
        // for a signed one.
        return unsignedField ? bits : static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits)));
    }
    case WireType::Fixed64: {
        uint64_t bits = ReadFixed(8);
        auto asSigned = static_cast<int64_t>(bits);
        // Only the 32-bit kinds are checked, since the callers cast the result down and would
        // otherwise drop the high half unnoticed.
        if ((kind == Int32 && (asSigned < std::numeric_limits<int32_t>::min() ||
                               asSigned > std::numeric_limits<int32_t>::max())) ||
            (kind == UInt32 && bits > std::numeric_limits<uint32_t>::max())) {
            throw WireError(WireErrorKind::Malformed,
                            "8-byte value does not fit the 32-bit field " + std::to_string(fieldNumber_));
        }
        return bits;
    }
    default:
        ThrowWrongWireType("an integer");
    }
}

bool ProtoReader::ReadBool() {
    // Read as unsigned, so a negative fixed value turns into a large number and is refused like 2.
    uint64_t value = wireType_ == WireType::Varint ? ReadVarint() : ReadFixedInteger(UInt64);
    if (value > 1) {
        throw WireError(WireErrorKind::Malformed,
                        "bool field " + std::to_string(fieldNumber_) + " holds " + std::to_string(value));
    }
    return value == 1;
}

float ProtoReader::ReadOtherFloat() {
    switch (wireType_) {
    case WireType::Fixed32:
        return std::bit_cast<float>(static_cast<uint32_t>(ReadFixed(4)));
    case WireType::Fixed64:
        return static_cast<float>(std::bit_cast<double>(ReadFixed(8)));
    default:
        ThrowWrongWireType("a float");
    }
}

double ProtoReader::ReadOtherDouble() {
    switch (wireType_) {
    case WireType::Fixed64:
        return std::bit_cast<double>(ReadFixed(8));
    case WireType::Fixed32:
        return std::bit_cast<float>(static_cast<uint32_t>(ReadFixed(4)));
    default:
        ThrowWrongWireType("a double");
    }
}

void ProtoReader::ThrowPastTheEnd(uint64_t length) const {
    throw WireError(WireErrorKind::Truncated, "length " + std::to_string(length) + " of field " +
                                                  std::to_string(fieldNumber_) + " runs past the end");
}

// The view points into the reader's input and must not outlive it. ReadLength has already checked
// that the payload fits into the current record.
std::span<const uint8_t> ProtoReader::ReadBytesView() {
    size_t length = ReadLength();
    std::span<const uint8_t> payload(position_, length);
    position_ += length;
    return payload;
}

void ProtoReader::ReadString(std::string& text) {
    size_t length = ReadLength();
    // Assigning replaces the earlier text, so the last occurrence of a repeated field wins, unlike
    // in AppendBytes.
    text.assign(reinterpret_cast<const char*>(position_), length);
    position_ += length;
}

void ProtoReader::ReadString(std::optional<std::string>& text) {
    if (!text) {
        // Engaged even for a zero length, which keeps an empty string distinct from an absent one.
        text.emplace();
    }
    ReadString(*text);
}

void ProtoReader::AppendBytes(std::optional<std::vector<uint8_t>>& bytes) {
    size_t length = ReadLength();
    if (!bytes) {
        bytes.emplace();
    }
    bytes->insert(bytes->end(), position_, position_ + length);
    position_ += length;
}

void ProtoReader::ReadPacked(std::vector<int32_t>& values) {
    size_t length = ReadLength();
    const uint8_t* outerEnd = end_;
    // With end_ at the end of the run, a value that crosses it is refused as truncated instead of
    // taking bytes of the next field.
    end_ = position_ + length;
    // Every value ends in one byte below 0x80.
    values.reserve(values.size() + static_cast<size_t>(std::count_if(
                                       position_, end_, [](uint8_t byte) { return byte < 0x80; })));
    while (position_ != end_) {
        // The cast keeps the low 32 bits, so a -1 sent as ten bytes comes out as -1.
        values.push_back(static_cast<int32_t>(ReadVarint()));
    }
    end_ = outerEnd;
}

void ProtoReader::ReadPacked(std::vector<float>& values) {
    size_t length = ReadLength();
    // Checked before any room is reserved: 10 bytes would hold two floats and two stray bytes.
    if (length % 4 != 0) {
        throw WireError(WireErrorKind::Truncated, "packed floats of field " + std::to_string(fieldNumber_) +
                                                      " end inside a value");
    }
    values.reserve(values.size() + length / 4);
    for (size_t i = 0; i < length; i += 4) {
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(ReadFixed(4))));
    }
}

void ProtoReader::ThrowTooDeep() {
    throw WireError(WireErrorKind::TooDeep, "records nested deeper than " + std::to_string(kMaxRecordDepth));
}

void ProtoReader::ThrowNotReadToEnd() {
    throw WireError(WireErrorKind::Malformed, "sub-record not read to its end");
}

void ProtoReader::ThrowUnusedWireType() const {
    throw WireError(WireErrorKind::WrongWireType, "field " + std::to_string(fieldNumber_) + " has wire type " +
                                                      std::to_string(static_cast<int>(wireType_)) +
                                                      ", which the protocol does not use");
}

size_t ProtoReader::CountOccurrences() const {
    // A copy walks the rest of the record the way the reading will. It stops
    // at the first fault, which the reading reaches and refuses as well.
    ProtoReader scan = *this;
    // Back to the current header, which this reader has already consumed, so that this occurrence
    // counts too. The reader's own position does not change.
    scan.position_ = fieldStart_;
    size_t count = 0;
    try {
        while (scan.ReadFieldHeader() != 0) {
            // An occurrence in another wire type is not counted, so a list that mixes packed and
            // single values may hold more elements than the result.
            const bool same = scan.fieldNumber_ == fieldNumber_ && scan.wireType_ == wireType_;
            scan.SkipField();
            count += same ? 1 : 0;
        }
    } catch (const WireError&) {
    }
    return count;
}

void ProtoReader::AppendExtensionData(WireObject& object) {
    // Skipping first checks the value and moves position_ past it; fieldStart_ to position_ then
    // spans the header and the value.
    SkipField();
    std::vector<uint8_t>& kept = object.GetExtensionObject(true)->bytes;
    kept.insert(kept.end(), fieldStart_, position_);
}

void ProtoReader::ThrowWrongWireType(const char* what) const {
    throw WireError(WireErrorKind::WrongWireType, "field " + std::to_string(fieldNumber_) + " has wire type " +
                                                      std::to_string(static_cast<int>(wireType_)) +
                                                      ", which cannot carry " + what);
}
