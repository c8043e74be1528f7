#include "app/core/UtilityStream.h"

#include <algorithm>

namespace Utility {

namespace {

constexpr std::size_t kBlockSize = 4096;

// Copies the rest of `input`, each byte combined with `key` (0 copies as is).
void Pipe(std::istream& input, std::ostream& output, std::uint8_t key) {
    std::array<char, kBlockSize> block;
    while (input) {
        input.read(block.data(), block.size());
        const std::streamsize read = input.gcount();
        if (read <= 0) break;
        if (key != 0) {
            std::for_each(block.begin(), block.begin() + read, [key](char& c) { c = static_cast<char>(c ^ key); });
        }
        output.write(block.data(), read);
    }
}

}  // namespace

void StreamEncrypt(std::istream& input, std::ostream& output, std::uint8_t key) {
    output.write(kScrambleMarker.data(), kScrambleMarker.size());
    Pipe(input, output, key);
}

bool StreamDecrypt(std::istream& input, std::ostream& output, std::uint8_t key, UnmarkedInput unmarked) {
    std::array<char, kScrambleMarker.size()> head{};
    input.read(head.data(), head.size());
    const std::streamsize read = input.gcount();
    if (read == static_cast<std::streamsize>(head.size()) && head == kScrambleMarker) {
        Pipe(input, output, key);
        return true;
    }
    if (unmarked == UnmarkedInput::Refuse) return false;
    // What was read to look for the marker belongs to the copy.
    output.write(head.data(), read);
    input.clear(input.rdstate() & ~std::ios::failbit);
    Pipe(input, output, 0);
    return false;
}

}  // namespace Utility
