/*
 * Draws random numbers, texts and byte arrays from one shared engine. For edge values a draw first
 * picks a category and then a value in it, so zeros and extremes come up often; typical draws of
 * numbers and texts stay in plain ranges without them. Draws advance the engine, so adding,
 * dropping or reordering calls changes the later values of a seed.
 */
#include "RandomValues.h"

#include <array>
#include <limits>

namespace crosscheck {

bool RandomValues::Chance(double probability) {
    return std::bernoulli_distribution(probability)(engine_);
}

int RandomValues::Between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

template <class T>
T RandomValues::Integer() {
    using Limits = std::numeric_limits<T>;
    if (spread_ == Spread::Typical) {
        return static_cast<T>(Chance(0.5) ? Between(1, 100) : Between(1000, 2000000000));
    }
    switch (Between(0, 5)) {
    case 0:
        return 0;
    case 1:
        return static_cast<T>(Between(1, 127));
    case 2:
        return static_cast<T>(Between(128, 1 << 20));
    case 3:
        // For unsigned types min() is 0, so this case can give zero as well.
        return Chance(0.5) ? Limits::max() : Limits::min();
    case 4:
        return static_cast<T>(-Between(1, 300));  // wraps for unsigned types: the top values
    default:
        // The 32-bit types keep only the low 32 bits of this draw.
        return static_cast<T>(std::uniform_int_distribution<uint64_t>()(engine_));
    }
}

int32_t RandomValues::Int32() { return Integer<int32_t>(); }
int64_t RandomValues::Int64() { return Integer<int64_t>(); }
uint32_t RandomValues::UInt32() { return Integer<uint32_t>(); }
uint64_t RandomValues::UInt64() { return Integer<uint64_t>(); }

// Narrows after drawing: the smallest denormal double becomes 0 as a float, while NaN, the
// infinities and negative zero survive.
float RandomValues::Float() {
    return static_cast<float>(Double());
}

double RandomValues::Double() {
    using Limits = std::numeric_limits<double>;
    if (spread_ == Spread::Typical) {
        return std::uniform_real_distribution<double>(1.0, 1e4)(engine_);
    }
    switch (Between(0, 7)) {
    case 0:
        return 0.0;
    case 1:
        return -0.0;
    case 2:
        return 1.0;
    case 3:
        return Limits::quiet_NaN();
    case 4:
        return Chance(0.5) ? Limits::infinity() : -Limits::infinity();
    case 5:
        return Limits::denorm_min();
    default:
        return std::uniform_real_distribution<double>(-1e6, 1e6)(engine_);
    }
}

std::string RandomValues::Text() {
    // Each piece is one whole character of one to four bytes, so joining them in any order stays
    // valid UTF-8.
    static constexpr std::array<const char*, 8> pieces = {"a", "Z", "7", " ", "\xC3\xA9", "\xEA\xB0\x80",
                                                          "\xF0\x9F\x98\x80", "\n"};
    std::string text;
    if (spread_ == Spread::Typical) {
        for (int n = Between(6, 16); n > 0; --n) {
            text += static_cast<char>('a' + Between(0, 25));
        }
        return text;
    }
    for (int n = Between(0, 12); n > 0; --n) {
        text += pieces[static_cast<size_t>(Between(0, static_cast<int>(pieces.size()) - 1))];
    }
    return text;
}

std::vector<uint8_t> RandomValues::Bytes() {
    // The spread is not consulted here, so typical arrays can be empty too.
    std::vector<uint8_t> bytes(static_cast<size_t>(Between(0, 12)));
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(Between(0, 255));
    }
    return bytes;
}

}  // namespace crosscheck
