#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>

// A light scrambler for whole files: the marker "SCRB", then every byte of
// the input combined by exclusive-or with a one-byte key. It hides content
// from a casual look, nothing more.
namespace Utility {

inline constexpr std::array<char, 4> kScrambleMarker = {'S', 'C', 'R', 'B'};

// What StreamDecrypt does with input that does not start with the marker.
enum class UnmarkedInput {
    Copy,    // passes it through unchanged
    Refuse,  // writes nothing
};

// Writes the marker and the scrambled input.
void StreamEncrypt(std::istream& input, std::ostream& output, std::uint8_t key);

// Unscrambles marked input into `output`; unmarked input is copied or
// refused as asked. True when the input was marked.
bool StreamDecrypt(std::istream& input, std::ostream& output, std::uint8_t key,
                   UnmarkedInput unmarked = UnmarkedInput::Copy);

}  // namespace Utility
