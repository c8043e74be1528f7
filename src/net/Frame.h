#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The frame on the wire, in both directions: a 4-byte big-endian signed body
// length (not scrambled), then the body with every byte xor-ed with the key.
namespace net::Frame {

inline constexpr std::size_t kHeaderSize = 4;

// Scrambles, or unscrambles, the bytes in place.
void MakeXor(std::span<std::uint8_t> bytes, std::uint8_t key);

// The header and the scrambled body, ready to write.
std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> body, std::uint8_t key);

// Puts the header of a body of bodySize bytes at out; a body longer than the
// header can tell throws std::length_error.
void PutHeader(std::uint8_t* out, std::size_t bodySize);

std::int32_t ReadLength(const std::uint8_t* header);

}  // namespace net::Frame
