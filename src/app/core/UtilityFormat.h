#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

// Composite formatting of display texts: "{0}", "{1:00}", "{0:D2}",
// "{0:n0}", "{0:n1}", custom patterns such as "#,##0", and "{{" / "}}" for
// literal braces.
namespace Utility {

// The separators that numbers are written with for display. They follow the
// device's locale; numbers read from data files never use them.
struct NumberFormat {
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
};

void SetDisplayNumberFormat(NumberFormat format);
NumberFormat DisplayNumberFormat();

// One argument of a format: an integer, a floating-point number or a text.
class FormatArg {
public:
    struct Integer {
        bool negative;
        std::uint64_t magnitude;
    };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T value) : value_(ToInteger(value)) {}
    FormatArg(float value) : value_(value) {}
    FormatArg(double value) : value_(value) {}
    FormatArg(std::string value) : value_(std::move(value)) {}
    FormatArg(std::string_view value) : value_(std::string(value)) {}
    // A null text formats as nothing.
    FormatArg(const char* value) : value_(std::string(value ? value : "")) {}

    const std::variant<Integer, float, double, std::string>& Value() const { return value_; }

private:
    template <class T>
    static Integer ToInteger(T value) {
        if constexpr (std::is_signed_v<T>) {
            if (value < 0) return {true, std::uint64_t{0} - static_cast<std::uint64_t>(value)};
        }
        return {false, static_cast<std::uint64_t>(value)};
    }

    std::variant<Integer, float, double, std::string> value_;
};

// The format with every item replaced by its argument. A format that does not
// fit its arguments (an index past them, a stray brace, a number format that
// the argument cannot take) is logged and returned as it stands, so a faulty
// text from the data files shows up on screen instead of breaking it.
std::string Format(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string SFormat(std::string_view format, const Args&... args) {
    const FormatArg list[sizeof...(Args) + 1] = {FormatArg(args)..., FormatArg(0)};
    return Format(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// An integer with a group separator every three digits ("#,##0").
std::string ToMoneyNum(std::int64_t value);
// The same through "{0:n0}".
std::string ToComma(std::int64_t value);

}  // namespace Utility
