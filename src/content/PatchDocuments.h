#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The two documents of the patch protocol, as the update server sends them.
// Both come from outside, so every field is checked before it is taken.
namespace patch {

// The "version" of a status document ({"version": 1766000000}): a whole
// number that fits 64 bits. None when the text is no JSON object or has no
// such number.
std::optional<std::int64_t> ReadStatusVersion(std::string_view text);

// A pack's manifest ({"md5": "<32 lower-case hex digits>", "size": 1234}).
// A missing "md5" leaves none, a missing "size" gives 0.
struct Manifest {
    std::optional<std::string> md5;
    std::uint64_t size = 0;
};

// Throws std::runtime_error saying why, when the text is no JSON object or a
// field has the wrong form.
Manifest ReadManifest(std::string_view text);

}  // namespace patch
