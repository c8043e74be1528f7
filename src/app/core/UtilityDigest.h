#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// MD5 digests as 32 lower-case hexadecimal digits, the form the patch
// manifest compares.
namespace Utility {

std::string MD5(std::span<const std::uint8_t> bytes);
std::string MD5(std::string_view bytes);
// The digest of a file's bytes, read as a stream; a missing or unreadable
// file is logged and gives none.
std::optional<std::string> MD5FromFile(const std::filesystem::path& path);

}  // namespace Utility
