#pragma once

#include <cstdint>

// The wire types of the protocol-buffers encoding that the game protocol uses.
enum class WireType : uint8_t {
    Varint = 0,
    Fixed64 = 1,
    LengthDelimited = 2,
    Fixed32 = 5,
};

// Records may nest this deep; the reader refuses deeper input instead of
// running out of stack, and the writer refuses to produce what it would refuse.
inline constexpr int kMaxRecordDepth = 64;
