/*
 * Turns data-file text into numbers and UTC moments, answering nullopt for text it cannot read.
 * Float and Double take grouping commas out before the Utility parsers see the text. Date moves
 * one cursor, `at`, from left to right: Digits advances it past each number, and the code between
 * checks the separators.
 */
#include "data/InvariantParse.h"

#include <algorithm>
#include <string>

#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"

namespace InvariantParse {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text without the commas that group the digits before the point; none
// when a comma stands anywhere else.
std::optional<std::string> WithoutGroupSeparators(std::string_view text) {
    std::string plain(Utility::Trim(text));
    const std::size_t end = std::min(plain.find_first_of(".eE"), plain.size());
    for (std::size_t at = plain.find(','); at != std::string::npos; at = plain.find(',', at)) {
        // A comma needs a digit on both sides, so ",5" and "1,,5" are refused. Group size is not
        // checked: "1,50" becomes "150".
        if (at >= end || at == 0 || !IsDigit(plain[at - 1]) || at + 1 >= plain.size() || !IsDigit(plain[at + 1])) {
            return std::nullopt;
        }
        // The erase moves the following digit to `at`, so the search can go on from the same
        // index.
        plain.erase(at, 1);
    }
    return plain;
}

// Reads a run of exactly `width` digits (or 1 to `width` when `exact` is
// false) at `at`.
std::optional<int> Digits(std::string_view text, std::size_t& at, std::size_t width, bool exact) {
    const std::size_t start = at;
    int value = 0;
    while (at < text.size() && at - start < width && IsDigit(text[at])) value = value * 10 + (text[at++] - '0');
    const std::size_t count = at - start;
    // A longer run is no error here; the rest is left for the caller. In "2025-03-011" the day
    // reads as 01 and the spare "1" fails Date's end-of-text check.
    if (count == 0 || (exact && count != width)) return std::nullopt;
    return value;
}

// Values are a few characters long: a plain scan beats a call to memchr.
bool HasComma(std::string_view text) { return std::find(text.begin(), text.end(), ',') != text.end(); }

}  // namespace

std::optional<float> Float(std::string_view text) {
    // Almost no value groups its digits: those are read as they stand.
    if (!HasComma(text)) return Utility::ParseFloat(text);
    const std::optional<std::string> plain = WithoutGroupSeparators(text);
    return plain ? Utility::ParseFloat(*plain) : std::nullopt;
}

std::optional<double> Double(std::string_view text) {
    if (!HasComma(text)) return Utility::ParseDouble(text);
    const std::optional<std::string> plain = WithoutGroupSeparators(text);
    return plain ? Utility::ParseDouble(*plain) : std::nullopt;
}

std::optional<DateTime> Date(std::string_view text) {
    using namespace std::chrono;
    text = Utility::Trim(text);
    std::size_t at = 0;
    const auto year = Digits(text, at, 4, true);
    if (!year || at >= text.size() || (text[at] != '-' && text[at] != '/')) return std::nullopt;
    const char separator = text[at++];
    const auto month = Digits(text, at, 2, false);
    // The second separator must match the first: "2025-03/01" is refused.
    if (!month || at >= text.size() || text[at++] != separator) return std::nullopt;
    const auto day = Digits(text, at, 2, false);
    if (!day) return std::nullopt;
    const year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                              std::chrono::day{static_cast<unsigned>(*day)}};
    // Digits limits only the length; this refuses month 13 or February 30.
    if (!date.ok()) return std::nullopt;
    seconds timeOfDay{0};
    if (at < text.size() && (text[at] == ' ' || text[at] == 'T')) {
        ++at;
        // Once a space or "T" is consumed a time must follow. The hour may have one digit but the
        // minute needs two: "9:05" is read, "9:5" is not.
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
                // A point must be followed by at least one digit, though the digits' value is not
                // used.
                if (at == fractionStart) return std::nullopt;
            }
        }
        // Neither 24:00 nor a leap second written as 60 is accepted.
        if (*hour > 23 || *minute > 59 || second > 59) return std::nullopt;
        timeOfDay = hours{*hour} + minutes{*minute} + seconds{second};
    }
    if (at < text.size() && text[at] == 'Z') ++at;
    // Leftover characters make the whole text invalid, rather than being ignored.
    if (at != text.size()) return std::nullopt;
    // "2025-03-01 12:30" gives that day's midnight plus 45000 seconds.
    return sys_days{date} + timeOfDay;
}

}  // namespace InvariantParse
