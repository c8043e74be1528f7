/*
 * Turns a number of seconds or a signed microsecond span into short display text. The formatters
 * that need separate units pass the span through one splitting helper, then choose a layout by the
 * largest component that reaches 1. The int overloads only convert to a span and forward, so both
 * forms give the same text. Nothing is kept between calls; words are looked up in the localiser
 * each time.
 */
#include "app/text/UtilityDuration.h"

#include <cmath>
#include <string_view>

#include "app/core/UtilityFormat.h"
#include "data/LocalizerUtility.h"

namespace Utility {

namespace {

using std::chrono::days;
using std::chrono::duration_cast;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// The components of a span, each truncated toward zero, so a negative span
// has components at or below zero.
struct Parts {
    std::int64_t days;
    std::int64_t hours;
    std::int64_t minutes;
    std::int64_t seconds;
};

// Each remainder is taken against the next larger unit, so the parts add up to the span without
// its fraction of a second. 93784 seconds gives 1 day, 2 hours, 3 minutes and 4 seconds.
Parts Split(TimeSpan span) {
    return {duration_cast<days>(span).count(), duration_cast<hours>(span % days(1)).count(),
            duration_cast<minutes>(span % hours(1)).count(), duration_cast<seconds>(span % minutes(1)).count()};
}

// Widening to microseconds is exact, and any int number of seconds fits the 64-bit count.
TimeSpan FromWholeSeconds(int value) { return seconds(value); }

// Only exactly 1 takes the singular key; 0 and negative numbers take the plural.
std::string Word(std::int64_t number, std::string_view singular, std::string_view plural) {
    return LocalizerUtility::L(number == 1 ? singular : plural);
}

std::string TrimBlanks(std::string text) {
    const std::size_t first = text.find_first_not_of(' ');
    // Text that is empty or all blanks has no first character to keep, and substr would throw if
    // given npos as its start.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string BeautyTime(int seconds) { return SFormat("{0:00}:{1:00}", seconds / 60, seconds % 60); }

std::string BeautyTime2(float seconds) {
    const auto whole = static_cast<int>(seconds);
    // The whole seconds are subtracted first, so only the fraction is scaled: 65.5 leaves 0.5,
    // which becomes 50 and prints as "01:05:50".
    const auto hundredths = static_cast<int>((seconds - static_cast<float>(whole)) * 100.0f);
    return SFormat("{0:00}:{1:00}:{2}", whole / 60, whole % 60, hundredths);
}

std::string BeautyTime3(int seconds) {
    const Parts parts = Split(FromWholeSeconds(seconds));
    if (parts.days < 1) return SFormat("{0:00}:{1:00}:{2:00}", parts.hours, parts.minutes, parts.seconds);
    // The placeholders go by index, so the days come first although they are the last argument,
    // and the seconds are passed but not printed. 90061 gives "1d 01:01".
    return SFormat("{3}d {0:00}:{1:00}", parts.hours, parts.minutes, parts.seconds, parts.days);
}

std::string BeautyTimeHHMMSS(int seconds, int count) {
    const Parts parts = Split(FromWholeSeconds(seconds));
    const std::pair<std::int64_t, std::string_view> units[] = {{parts.days, "TimeAgo_Day"},
                                                               {parts.hours, "TimeAgo_Hour"},
                                                               {parts.minutes, "TimeAgo_Minute"},
                                                               {parts.seconds, "TimeAgo_Second"}};
    // The index of the largest unit reached, so the thresholds must stay in step with the order of
    // the table above. 3725 starts at the hours, and with a count of 2 writes the 1 hour and 2
    // minutes and drops the 5 seconds.
    const std::size_t first = seconds >= 86400 ? 0 : seconds >= 3600 ? 1 : seconds >= 60 ? 2 : 3;
    std::string text;
    int written = 0;
    // The count is checked after a unit is written: 0 (or less) never stops
    // the text before the seconds.
    for (std::size_t unit = first; unit < std::size(units); ++unit) {
        // A unit of zero after the first is still written and counted, so 3605 shows 0 minutes
        // between its hour and its seconds.
        text += std::to_string(units[unit].first) + LocalizerUtility::L(units[unit].second) + " ";
        if (++written == count) break;
    }
    return TrimBlanks(std::move(text));
}

std::string ToPrettyFormat(int seconds) { return ToPrettyFormat(FromWholeSeconds(seconds), false); }

// A span under a minute, negative ones included, reaches none of the units and gives the same text
// as zero.
std::string ToPrettyFormat(TimeSpan span, bool showDigits) {
    if (span == TimeSpan::zero()) return LocalizerUtility::L("Time_JustNow");
    Parts parts = Split(span);
    if (parts.days >= 1) {
        // Splitting again after adding 12 hours carries into the days: 1 day 13 hours becomes 2
        // days 1 hour. The word is picked afterwards, so it agrees with the rounded number. Spans
        // under a day do not get here, so 23 hours stays in hours.
        if (parts.hours >= 12) parts = Split(span + hours(12));
        return SFormat("{0} {1}", parts.days, Word(parts.days, "Time_Day", "Time_Days"));
    }
    if (parts.hours >= 1) {
        const std::string word = Word(parts.hours, "Time_Hour", "Time_Hours");
        if (!showDigits) return SFormat("{0} {1} ", parts.hours, word);
        // Minutes become a fraction of an hour and seconds are ignored: 2 hours 30 minutes gives
        // 2.5.
        const float hoursWithFraction = static_cast<float>(parts.hours) + static_cast<float>(parts.minutes) / 60.0f;
        return SFormat("{0:n1} {1} ", hoursWithFraction, word);
    }
    if (parts.minutes >= 1) return SFormat("{0} {1} ", parts.minutes, Word(parts.minutes, "Time_Minute", "Time_Minutes"));
    return LocalizerUtility::L("Time_JustNow");
}

std::string ToPrettyFormatAgo(int seconds) { return ToPrettyFormatAgo(FromWholeSeconds(seconds)); }

std::string ToPrettyFormatAgo(TimeSpan span) {
    const Parts parts = Split(span);
    if (span != TimeSpan::zero()) {
        // Unlike the duration text, an age is cut off and not rounded, so 1 day 13 hours still
        // counts as 1 day.
        if (parts.days >= 1) return SFormat("{0}{1}", parts.days, Word(parts.days, "TimeAgo_Day", "TimeAgo_Days"));
        if (parts.hours >= 1) {
            return SFormat("{0}{1} ", parts.hours, Word(parts.hours, "TimeAgo_Hour", "TimeAgo_Hours"));
        }
        if (parts.minutes >= 1) {
            return SFormat("{0}{1} ", parts.minutes, Word(parts.minutes, "TimeAgo_Minute", "TimeAgo_Minutes"));
        }
    }
    return LocalizerUtility::L("TimeAgo_JustNow");
}

std::string ToPrettyFormat3(TimeSpan span) {
    const Parts parts = Split(span);
    // Each piece brings its own leading blank, which separates joined pieces; the blank before the
    // first is trimmed at the end.
    const auto piece = [](std::int64_t number, std::string_view key) {
        return SFormat(" {0}{1}", number, LocalizerUtility::L(key));
    };
    std::string text;
    if (parts.days >= 1) {
        text = piece(parts.days, "TimeAgo_Days") + piece(parts.hours, "TimeAgo_Hours") +
               piece(parts.minutes, "TimeAgo_Minutes");
    } else if (parts.hours >= 1) {
        text = piece(parts.hours, "TimeAgo_Hours") + piece(parts.minutes, "TimeAgo_Minutes") +
               piece(parts.seconds, "TimeAgo_Seconds");
    } else if (parts.minutes >= 1) {
        text = piece(parts.minutes, "TimeAgo_Minutes") + piece(parts.seconds, "TimeAgo_Seconds");
    } else {
        // A zero span ends here and shows 0 seconds.
        text = piece(parts.seconds, "TimeAgo_Seconds");
    }
    return TrimBlanks(std::move(text));
}

std::string ToLeftTimeFormat(int seconds) { return ToLeftTimeFormat(FromWholeSeconds(seconds)); }

std::string ToLeftTimeFormat(TimeSpan span) {
    if (span == TimeSpan::zero()) return {};
    // The margin is added before the choice between days and clock, so it can move a span across
    // the boundary: 86310 seconds becomes 86400 and shows 1 day. 30 seconds becomes 120 and shows
    // 00:02.
    const TimeSpan left = span + seconds(90);
    const Parts parts = Split(left);
    if (parts.days >= 1) return LocalizerUtility::L("String_DayLeft", duration_cast<hours>(left).count() / 24);
    return LocalizerUtility::L("String_TimeLeft", SFormat("{0:D2}:{1:D2}", parts.hours, parts.minutes));
}

}  // namespace Utility
