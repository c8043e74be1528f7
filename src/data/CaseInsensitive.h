#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

// Hash and equality for maps keyed by names of the data files, which are
// matched ignoring the case of their ASCII letters. Both take any
// string-like key, so a lookup needs no lower-cased copy of it.
namespace CaseInsensitive {

// Inline and locale-free: every record lookup of the definition load goes
// through them.
constexpr char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        // Names are almost always looked up as they are written.
        if (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (ToLower(a[i]) != ToLower(b[i])) return false;
        }
        return true;
    }
};

}  // namespace CaseInsensitive
