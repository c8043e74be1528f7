#include "data/InvariantParse.h"

#include <charconv>
#include <string>
#include <system_error>

#include "data/CaseInsensitive.h"

namespace InvariantParse {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

template <class Integer>
std::optional<Integer> ParseInteger(std::string_view text) {
    text = Trim(text);
    // One optional sign, then digits only; from_chars reads a '-' itself.
    std::size_t at = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) at = 1;
    if (at == text.size() || !IsDigit(text[at])) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Checks the decimal form and hands from_chars the digits without their
// group separators; from_chars itself never looks at the locale.
template <class Floating>
std::optional<Floating> ParseFloating(std::string_view text) {
    text = Trim(text);
    std::string plain;
    plain.reserve(text.size());
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        if (text[at] == '-') plain.push_back('-');
        ++at;
    }
    bool digits = false;
    bool lastWasDigit = false;
    for (; at < text.size() && (IsDigit(text[at]) || text[at] == ','); ++at) {
        if (text[at] == ',') {
            if (!lastWasDigit) return std::nullopt;
            lastWasDigit = false;
            continue;
        }
        plain.push_back(text[at]);
        digits = lastWasDigit = true;
    }
    if (at < text.size() && text[at] == '.') {
        plain.push_back('.');
        for (++at; at < text.size() && IsDigit(text[at]); ++at) {
            plain.push_back(text[at]);
            digits = true;
        }
    }
    if (!digits) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        plain.push_back('e');
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) plain.push_back(text[at++]);
        const std::size_t exponentStart = at;
        for (; at < text.size() && IsDigit(text[at]); ++at) plain.push_back(text[at]);
        if (at == exponentStart) return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    Floating value{};
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    return value;
}

// Reads a run of exactly `width` digits (or 1 to `width` when `exact` is
// false) at `at`.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t width, bool exact) {
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && at - start < width && IsDigit(text[at])) value = value * 10 + (text[at++] - '0');
    const std::size_t count = at - start;
    if (count == 0 || (exact && count != width)) return std::nullopt;
    return value;
}

}  // namespace

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> Int32(std::string_view text) { return ParseInteger<std::int32_t>(text); }
std::optional<std::int64_t> Int64(std::string_view text) { return ParseInteger<std::int64_t>(text); }
std::optional<float> Float(std::string_view text) { return ParseFloating<float>(text); }
std::optional<double> Double(std::string_view text) { return ParseFloating<double>(text); }

std::optional<bool> Boolean(std::string_view text) {
    text = Trim(text);
    if (CaseInsensitive::Equals(text, "true")) return true;
    if (CaseInsensitive::Equals(text, "false")) return false;
    return std::nullopt;
}

std::optional<std::chrono::sys_seconds> Date(std::string_view text) {
    using namespace std::chrono;
    text = Trim(text);
    std::size_t at = 0;
    const auto year = Digits(text, at, 4, true);
    if (!year || at >= text.size() || (text[at] != '-' && text[at] != '/')) return std::nullopt;
    const char separator = text[at++];
    const auto month = Digits(text, at, 2, false);
    if (!month || at >= text.size() || text[at++] != separator) return std::nullopt;
    const auto day = Digits(text, at, 2, false);
    if (!day) return std::nullopt;
    const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok()) return std::nullopt;
    seconds timeOfDay{0};
    if (at < text.size() && (text[at] == ' ' || text[at] == 'T')) {
        ++at;
        const auto hour = Digits(text, at, 2, false);
        if (!hour || at >= text.size() || text[at++] != ':') return std::nullopt;
        const auto minute = Digits(text, at, 2, true);
        if (!minute) return std::nullopt;
        int second = 0;
        if (at < text.size() && text[at] == ':') {
            ++at;
            const auto read = Digits(text, at, 2, true);
            if (!read) return std::nullopt;
            second = *read;
            if (at < text.size() && text[at] == '.') {
                ++at;
                const std::size_t fractionStart = at;
                while (at < text.size() && IsDigit(text[at])) ++at;
                if (at == fractionStart) return std::nullopt;
            }
        }
        if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
        timeOfDay = hours{*hour} + minutes{*minute} + seconds{second};
    }
    if (at < text.size() && text[at] == 'Z') ++at;
    if (at != text.size()) return std::nullopt;
    return sys_days{date} + timeOfDay;
}

}  // namespace InvariantParse
