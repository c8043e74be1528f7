#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Names in the data files are matched ignoring the letter case of their ASCII
// letters, the same on every device.
namespace CaseInsensitive {

constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool Equals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLower(a[i]) != ToLower(b[i])) return false;
    }
    return true;
}

// Hash and equality for maps keyed by such names; both take any string-like
// key, so a lookup needs no lower-cased copy of it.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::size_t hash = 14695981039346656037ull;
        for (char c : text) hash = (hash ^ static_cast<unsigned char>(ToLower(c))) * 1099511628211ull;
        return hash;
    }
};

struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return Equals(a, b); }
};

}  // namespace CaseInsensitive
