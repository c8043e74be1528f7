/*
 * Builds display texts from a format and its arguments. Format calls Compose, which copies literal
 * characters and hands each item to FormatItem; numbers go on to FormatNumber, which reads the
 * number format into a Layout, rounds the value into Digits and has Lay write both out. An item
 * that does not fit throws FormatMismatch from any depth, and Format catches it. The separators
 * are shared state behind a mutex, and Compose works on a copy of them.
 */
#include "app/core/UtilityFormat.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>

#include "engine/Log.h"

namespace Utility {

namespace {

// Raised inside this file only, for a format that does not fit its arguments.
struct FormatMismatch {
    // Ends up in the log line that Format writes.
    std::string reason;
};

// A static inside the function is built on first use, so formatting also works while other files'
// globals are still being initialised.
std::mutex& DisplayFormatMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold DisplayFormatMutex while using this reference: the strings inside may be replaced by
// another thread.
NumberFormat& DisplayFormat() {
    static NumberFormat format;
    return format;
}

// How a number is laid out once it is rounded.
struct Layout {
    // Lay pads with leading zeros up to this count. With 0, a value below one shows no integer
    // digit at all, so 0.5 under "#.0" is ".5".
    int minIntegerDigits = 1;
    bool grouped = false;
    int minFractionDigits = 0;
    // FormatNumber rounds to this count before Lay runs; Lay only drops trailing zeros, down to
    // minFractionDigits.
    int maxFractionDigits = 0;
};

// A number rounded to a fixed count of fraction digits, without its sign.
struct Digits {
    // Kept apart because the sign is decided only after rounding, in Lay.
    bool negative = false;
    std::string integer;
    std::string fraction;
};

// Limits the digits that D pads to as well as the fraction digits. The buffer in FloatingDigits is
// sized by it: 309 + 1 + 99 characters fit into 512, so a larger limit needs a new sum there.
constexpr int kMaxPrecision = 99;

// An integer needs no rounding, so its fraction is just zeros for Lay to keep or drop: 5 under
// "n1" becomes "5" and "0", and is laid out as "5.0".
Digits IntegerDigits(const FormatArg::Integer& value, int fractionDigits) {
    return {value.negative, std::to_string(value.magnitude), std::string(static_cast<std::size_t>(fractionDigits), '0')};
}

// The text to_chars wrote, or a mismatch where it could not: its buffer is
// then undefined and must never be read.
std::string_view Written(const char* buffer, std::to_chars_result result) {
    if (result.ec != std::errc()) throw FormatMismatch{"the number does not fit its text"};
    return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

// Rounds by letting to_chars write a fixed count of decimals: 1234.567 with one digit becomes
// "1234" and "6". The value must be finite, since infinity and NaN have no digits to split.
Digits FloatingDigits(double value, int fractionDigits) {
    // Large enough for the 309 integer digits of any double, the point and
    // kMaxPrecision fraction digits.
    char buffer[512];
    const std::string_view text = Written(
        buffer, std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, fractionDigits));
    // With no fraction digits to_chars writes no point; substr then takes the whole text as the
    // integer and the fraction stays empty.
    const std::size_t point = text.find('.');
    Digits digits{std::signbit(value), std::string(text.substr(0, point)), ""};
    if (point != std::string_view::npos) digits.fraction = std::string(text.substr(point + 1));
    return digits;
}

std::string Group(const std::string& integer, const std::string& separator) {
    std::string grouped;
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three: in "1234567"
        // before index 1 (six left) and index 4 (three left). The test for i > 0 keeps "123" from
        // starting with one.
        if (i > 0 && (integer.size() - i) % 3 == 0) grouped += separator;
        grouped += integer[i];
    }
    return grouped;
}

std::string Lay(Digits digits, const Layout& layout, const NumberFormat& format) {
    // Leading zeros go first, so a plain "0" becomes empty and only minIntegerDigits brings it
    // back. The min covers a text of zeros alone, where the search gives npos and substr would
    // throw.
    std::string integer = digits.integer.substr(std::min(digits.integer.find_first_not_of('0'), digits.integer.size()));
    if (integer.size() < static_cast<std::size_t>(layout.minIntegerDigits)) {
        integer.insert(0, static_cast<std::size_t>(layout.minIntegerDigits) - integer.size(), '0');
    }
    std::string& fraction = digits.fraction;
    while (fraction.size() > static_cast<std::size_t>(layout.minFractionDigits) && fraction.back() == '0') fraction.pop_back();

    // A value that rounds to zero shows no sign.
    const bool allZero = (integer + fraction).find_first_not_of('0') == std::string::npos;
    std::string text = digits.negative && !allZero ? "-" : "";
    // Grouping comes after the padding, so padded zeros are grouped too: 7 under "0,000" is
    // "0,007".
    text += layout.grouped ? Group(integer, format.groupSeparator) : integer;
    if (!fraction.empty()) text += format.decimalSeparator + fraction;
    return text;
}

std::string NonFinite(double value) {
    // NaN must be tested first: it compares false with 0 and would otherwise come out as
    // "Infinity".
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// The shortest text that reads back to the value; scientific ("1E+15",
// "1E-05") outside the range where plain digits stay readable.
template <class Floating>
std::string DefaultFloatingText(Floating value, const NumberFormat& format) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Catches negative zero too, which therefore shows no sign.
    if (value == 0) return "0";
    char buffer[64];
    const std::string_view text =
        Written(buffer, std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific));
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos || e + 1 >= text.size()) throw FormatMismatch{"the number does not fit its text"};
    std::string mantissa(text.substr(0, e));
    // Without its point the mantissa is a bare row of digits, and the exponent alone says where
    // the point belongs: 123.45 is written as "1.2345e+02" and becomes "12345" with exponent 2.
    std::erase(mantissa, '.');
    int exponent = 0;
    // from_chars refuses a plus sign, so it is stepped over; a minus sign is left for it to read.
    const char* exponentText = text.data() + e + 1 + (text[e + 1] == '+');
    if (std::from_chars(exponentText, text.data() + text.size(), exponent).ec != std::errc()) {
        throw FormatMismatch{"the number does not fit its text"};
    }

    std::string out = value < 0 ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += mantissa.substr(0, 1);
        if (mantissa.size() > 1) out += format.decimalSeparator + mantissa.substr(1);
        const std::string power = std::to_string(std::abs(exponent));
        // The exponent has at least two digits, so 5 is padded to "05" while 100 stays as it is.
        out += std::string(exponent < 0 ? "E-" : "E+") + (power.size() < 2 ? "0" : "") + power;
    } else if (exponent >= 0) {
        // Exponent 3 means four integer digits: 1500 has the mantissa "15" and gets two zeros,
        // while 123.45 needs three digits and is cut into "123" and "45".
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (mantissa.size() <= integerDigits) {
            out += mantissa + std::string(integerDigits - mantissa.size(), '0');
        } else {
            out += mantissa.substr(0, integerDigits) + format.decimalSeparator + mantissa.substr(integerDigits);
        }
    } else {
        // Exponent -4 puts three zeros between the point and the mantissa, so 0.0001 comes out in
        // full.
        out += "0" + format.decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    return out;
}

// None means that no count was given, and the caller picks its own default: 1 for D and 2 for N.
std::optional<int> ParsePrecision(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    int value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Digits only: from_chars would also take a sign, and a negative count
    // of digits has no text.
    if (digits.front() == '-' || result.ec != std::errc() || result.ptr != digits.data() + digits.size() ||
        value > kMaxPrecision) {
        throw FormatMismatch{"unsupported precision"};
    }
    return value;
}

// A custom pattern of '0' (a digit always written), '#' (a digit written when
// significant), ',' (group separators) and one '.', such as "#,##0" or "00".
Layout CustomLayout(std::string_view pattern) {
    if (pattern.find_first_not_of("0#,.") != std::string_view::npos) throw FormatMismatch{"unknown number format"};
    const std::size_t point = pattern.find('.');
    const std::string_view integer = pattern.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    // A trailing comma divides by a thousand; no text of ours uses it.
    if (!integer.empty() && integer.back() == ',') throw FormatMismatch{"unsupported scaling"};
    // The pattern was split at its first point, so a second point lands in the fraction and is
    // refused here, as is a comma.
    if (fraction.find_first_not_of("0#") != std::string_view::npos) throw FormatMismatch{"unknown number format"};

    Layout layout;
    layout.grouped = integer.find(',') != std::string_view::npos;
    const std::size_t firstZero = integer.find('0');
    layout.minIntegerDigits = 0;
    if (firstZero != std::string_view::npos) {
        // From the first '0' on, each place counts, '#' included, but commas do not: "#,##0" gives
        // 1 and "0,000" gives 4.
        for (char c : integer.substr(firstZero)) layout.minIntegerDigits += c != ',';
    }
    // As many fraction digits as the standard formats take, no more.
    if (fraction.size() > static_cast<std::size_t>(kMaxPrecision)) throw FormatMismatch{"unsupported precision"};
    layout.maxFractionDigits = static_cast<int>(fraction.size());
    const std::size_t lastZero = fraction.rfind('0');
    // Digits up to the last '0' are kept even when zero. Under "0.0#" the limits are 1 and 2, so
    // 2.5 is rounded to "2.50" and then trimmed to "2.5".
    layout.minFractionDigits = lastZero == std::string_view::npos ? 0 : static_cast<int>(lastZero) + 1;
    return layout;
}

std::string FormatNumber(const FormatArg& arg, std::string_view spec, const NumberFormat& format) {
    const auto& value = arg.Value();
    const auto* integer = std::get_if<FormatArg::Integer>(&value);
    // A text would make std::get throw here; FormatItem returns texts before it calls this method.
    const double floating = integer ? 0.0 : std::holds_alternative<float>(value) ? std::get<float>(value) : std::get<double>(value);

    if (spec.empty()) {
        if (integer) return Lay(IntegerDigits(*integer, 0), Layout{}, format);
        // A float keeps its own type here, because the shortest text depends on it: 0.1f gives
        // "0.1", but widened to double it would show the digits of its rounding error.
        if (std::holds_alternative<float>(value)) return DefaultFloatingText(std::get<float>(value), format);
        return DefaultFloatingText(floating, format);
    }
    // Must come before FloatingDigits, which can only split real digits. It also comes before the
    // check for D, so NaN under "D2" is written as "NaN" and is no mismatch.
    if (!integer && !std::isfinite(floating)) return NonFinite(floating);

    Layout layout;
    const char kind = spec.front();
    if (kind == 'D' || kind == 'd') {
        if (!integer) throw FormatMismatch{"D takes integers only"};
        layout.minIntegerDigits = ParsePrecision(spec.substr(1)).value_or(1);
    } else if (kind == 'N' || kind == 'n') {
        const int precision = ParsePrecision(spec.substr(1)).value_or(2);
        layout.grouped = true;
        layout.minFractionDigits = layout.maxFractionDigits = precision;
    } else {
        layout = CustomLayout(spec);
    }
    const Digits digits = integer ? IntegerDigits(*integer, layout.maxFractionDigits) : FloatingDigits(floating, layout.maxFractionDigits);
    return Lay(digits, layout, format);
}

std::string FormatItem(const FormatArg& arg, std::string_view spec, const NumberFormat& format) {
    // Texts ignore number formats.
    if (const auto* text = std::get_if<std::string>(&arg.Value())) return *text;
    return FormatNumber(arg, spec, format);
}

std::string Compose(std::string_view format, std::span<const FormatArg> args) {
    // One copy for the whole text, so that its numbers share the same separators even if another
    // thread changes them meanwhile.
    const NumberFormat numbers = DisplayNumberFormat();
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 >= format.size() || format[i + 1] != '}') throw FormatMismatch{"unmatched '}'"};
            out += '}';
            i += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The first '}' closes the item, so a number format cannot contain one. In "{0}}}" the
        // item ends at the first brace and the other two make a literal '}'.
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos) throw FormatMismatch{"unmatched '{'"};
        const std::string_view item = format.substr(i + 1, close - i - 1);
        const std::size_t colon = item.find(':');
        const std::string_view index = item.substr(0, colon);
        const std::string_view spec = colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        std::size_t position = 0;
        const auto parsed = std::from_chars(index.data(), index.data() + index.size(), position);
        // The index must be digits through to its end: "{}", "{ 0}" and an alignment such as
        // "{0,5}" are all bad items.
        if (index.empty() || parsed.ec != std::errc() || parsed.ptr != index.data() + index.size()) {
            throw FormatMismatch{"bad item"};
        }
        if (spec.find('{') != std::string_view::npos) throw FormatMismatch{"bad item"};
        if (position >= args.size()) throw FormatMismatch{"index past the arguments"};
        out += FormatItem(args[position], spec, numbers);
        i = close + 1;
    }
    return out;
}

}  // namespace

// Affects only texts composed afterwards; those already built keep their old separators.
void SetDisplayNumberFormat(NumberFormat format) {
    std::lock_guard lock(DisplayFormatMutex());
    DisplayFormat() = std::move(format);
}

NumberFormat DisplayNumberFormat() {
    std::lock_guard lock(DisplayFormatMutex());
    return DisplayFormat();
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
    // Only a mismatch is turned into a logged result; other exceptions, such as a failed
    // allocation, reach the caller. The text composed so far is dropped.
    try {
        return Compose(format, args);
    } catch (const FormatMismatch& mismatch) {
        engine::Log::Error("Utility::Format() the format does not fit its arguments (" + mismatch.reason + "): " +
                           std::string(format));
        return std::string(format);
    }
}

// The closing '0' of the pattern makes zero show as "0" instead of an empty text.
std::string ToMoneyNum(std::int64_t value) { return SFormat("{0:#,##0}", value); }

std::string ToComma(std::int64_t value) { return SFormat("{0:n0}", value); }

}  // namespace Utility
