#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

// Guards for JSON read from files: how deep a text nests, and numbers that
// must fit the type they are read into.
namespace engine {

// Whether the arrays and objects of `text` nest no deeper than `maxDepth`
// (a flat object is depth 1). Reading, writing and copying a parsed value
// recurse once per level, so a text of thousands of levels would overflow
// the stack later; this checks it without building anything. A text that is
// not JSON passes: its parse fails on its own.
bool JsonDepthWithin(std::string_view text, std::size_t maxDepth);

// The number `json` holds as a T, or std::out_of_range when T cannot hold
// it (a plain cast would be undefined for a float and would wrap an
// integer); nlohmann's type_error when it is no number. A fraction read as
// an integer is dropped, as a conversion does.
template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
T CheckedNumber(const nlohmann::json& json) {
    const auto refuse = [&json]() -> T {
        throw std::out_of_range("the number " + json.dump() + " is out of range");
    };
    if (json.is_number_unsigned()) {
        const auto value = json.get<std::uint64_t>();
        if constexpr (std::is_integral_v<T>) return std::in_range<T>(value) ? static_cast<T>(value) : refuse();
        else return static_cast<T>(value);
    }
    if (json.is_number_integer()) {
        const auto value = json.get<std::int64_t>();
        if constexpr (std::is_integral_v<T>) return std::in_range<T>(value) ? static_cast<T>(value) : refuse();
        else return static_cast<T>(value);
    }
    if (json.is_number_float()) {
        const double value = json.get<double>();
        if constexpr (std::is_integral_v<T>) {
            // The value truncates to a T when it lies strictly between min - 1
            // and max + 1; max + 1 is a power of two, exact as a double.
            const double low = static_cast<double>(std::numeric_limits<T>::min()) - 1.0;
            const double high = (static_cast<double>(std::numeric_limits<T>::max() / 2) + 1.0) * 2.0;
            return value > low && value < high ? static_cast<T>(value) : refuse();
        } else {
            const bool fits = value >= std::numeric_limits<T>::lowest() && value <= std::numeric_limits<T>::max();
            return fits ? static_cast<T>(value) : refuse();
        }
    }
    throw nlohmann::json::type_error::create(302, "type must be number, but is " + std::string(json.type_name()), &json);
}

}  // namespace engine
