#pragma once

#include <cstddef>
#include <string_view>

#include "app/core/UtilityText.h"

// Hash and equality for maps keyed by names of the data files, which are
// matched ignoring the case of their ASCII letters. Both take any
// string-like key, so a lookup needs no lower-cased copy of it.
namespace CaseInsensitive {

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        std::size_t hash = 14695981039346656037ull;
        for (char c : text) {
            const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            hash = (hash ^ static_cast<unsigned char>(lower)) * 1099511628211ull;
        }
        return hash;
    }
};

struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return Utility::EqualsIgnoringCase(a, b); }
};

}  // namespace CaseInsensitive
