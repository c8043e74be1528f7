#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The zlib codec (RFC 1950 streams).
namespace Utility {

// The bytes at a zlib level from -1 (zlib's default) to 9; another level is
// logged and gives none.
std::optional<std::vector<std::uint8_t>> Compress(std::span<const std::uint8_t> bytes, int level);

// Inflates one complete stream. A corrupt or truncated stream, or one that
// inflates past `maxOutput` bytes, is logged and gives none, so a hostile
// stream cannot exhaust memory.
std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> stream, std::size_t maxOutput);
// The same, capped by the setting Constants::DecompressLimit().
std::optional<std::vector<std::uint8_t>> Decompress(std::span<const std::uint8_t> stream);

}  // namespace Utility
