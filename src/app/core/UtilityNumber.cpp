#include "app/core/UtilityNumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "app/core/UtilityText.h"

namespace Utility {

namespace {

// Of a text already trimmed and without its plus sign: the common forms
// "-12" and "3.25", read without from_chars where the result is exact
// anyway. An integer of at most nine (or eighteen) digits cannot overflow;
// a decimal whose digits fit the mantissa and whose fraction has few enough
// digits that the power of ten is exact is one correctly rounded division,
// as from_chars would round it. Anything else is none, and goes the long way.
template <class T>
std::optional<T> ParseSimple(std::string_view text) {
    const bool negative = text.front() == '-';
    const char* at = text.data() + (negative ? 1 : 0);
    const char* const end = text.data() + text.size();
    const char* const digitsStart = at;
    std::uint64_t mantissa = 0;
    // At most 18 digits, which cannot overflow the mantissa.
    const char* const digitsLimit = at + std::min<std::ptrdiff_t>(end - at, 18);
    while (at != digitsLimit && static_cast<unsigned char>(*at - '0') < 10) mantissa = mantissa * 10 + (*at++ - '0');
    const auto whole = static_cast<std::size_t>(at - digitsStart);
    if (whole == 0) return std::nullopt;
    if constexpr (std::is_integral_v<T>) {
        if (at != end || whole > static_cast<std::size_t>(std::numeric_limits<T>::digits10)) return std::nullopt;
        const auto value = static_cast<T>(mantissa);
        return negative ? static_cast<T>(-value) : value;
    } else {
        std::size_t fraction = 0;
        if (at != end) {
            if (*at != '.') return std::nullopt;
            const char* const fractionStart = ++at;
            const char* const fractionLimit = at + std::min<std::ptrdiff_t>(end - at, 18 - static_cast<std::ptrdiff_t>(whole));
            while (at != fractionLimit && static_cast<unsigned char>(*at - '0') < 10) mantissa = mantissa * 10 + (*at++ - '0');
            fraction = static_cast<std::size_t>(at - fractionStart);
            if (at != end || fraction == 0) return std::nullopt;
        }
        // The powers of ten a T holds exactly, and the largest mantissa it does.
        constexpr std::size_t kExactPowers = std::is_same_v<T, float> ? 10 : 22;
        constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << std::numeric_limits<T>::digits;
        if (fraction > kExactPowers || mantissa > kExactMantissa) return std::nullopt;
        constexpr auto kPowers = [] {
            std::array<T, kExactPowers + 1> powers{};
            T power = 1;
            for (T& entry : powers) {
                entry = power;
                power *= 10;
            }
            return powers;
        }();
        const T value = static_cast<T>(mantissa) / kPowers[fraction];
        return negative ? -value : value;
    }
}

// White space is no character above the space: a text whose ends are such
// characters needs no trimming.
bool MayNeedTrim(std::string_view text) {
    return !text.empty() &&
           (static_cast<unsigned char>(text.front()) <= ' ' || static_cast<unsigned char>(text.back()) <= ' ');
}

template <class T>
std::optional<T> Parse(std::string_view text) {
    if (MayNeedTrim(text)) text = Trim(text);
    // A leading plus sign is allowed, but not before a minus sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    if (const std::optional<T> simple = ParseSimple<T>(text)) return simple;
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) { return Parse<std::int32_t>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text) { return Parse<std::int64_t>(text); }
std::optional<float> ParseFloat(std::string_view text) { return Parse<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return Parse<double>(text); }

std::optional<bool> ParseBoolean(std::string_view text) {
    text = Trim(text);
    if (EqualsIgnoringCase(text, "true")) return true;
    if (EqualsIgnoringCase(text, "false")) return false;
    return std::nullopt;
}

std::string DoubleToString(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<double> StringToDouble(std::string_view text) {
    if (text.empty()) return 0.0;
    return ParseDouble(text);
}

}  // namespace Utility
