/*
 * Checks the texts that Utility makes from durations: clock forms, countdowns, ages and time left.
 * The suite writes its own small string table to a temporary folder and loads it into Localizer
 * once, so expected texts do not depend on the game's real strings. The cases sit mostly at the
 * edges where a unit, a plural or the rounding changes. All tests share the loaded table, so one
 * that replaces it has to put it back.
 */
#include "app/text/UtilityDuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/Localizer.h"
#include "engine/Resources.h"

namespace {

using namespace std::chrono;

// Short, distinct words for every key, so a text shows which key it used.
constexpr const char* kStrings = R"(<Strings>
  <String Key="Time_JustNow">now</String>
  <String Key="Time_Day">day</String>
  <String Key="Time_Days">days</String>
  <String Key="Time_Hour">hour</String>
  <String Key="Time_Hours">hours</String>
  <String Key="Time_Minute">minute</String>
  <String Key="Time_Minutes">minutes</String>
  <String Key="TimeAgo_JustNow">just now</String>
  <String Key="TimeAgo_Day">d</String>
  <String Key="TimeAgo_Days">ds</String>
  <String Key="TimeAgo_Hour">h</String>
  <String Key="TimeAgo_Hours">hs</String>
  <String Key="TimeAgo_Minute">m</String>
  <String Key="TimeAgo_Minutes">ms</String>
  <String Key="TimeAgo_Second">s</String>
  <String Key="TimeAgo_Seconds">ss</String>
  <String Key="String_DayLeft">{0} days left</String>
  <String Key="String_TimeLeft">{0} left</String>
</Strings>)";

class UtilityDurationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps runs side by side from writing to the same folder.
        root_ = std::filesystem::temp_directory_path() / ("duration-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "EmbeddedResources");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Localizer reads it below.
        std::ofstream(root_ / "EmbeddedResources" / "Strings.xml") << kStrings;
        // Kept so that the teardown can restore the root before it deletes the folder.
        previousRoot_ = engine::Resources::Root();
        engine::Resources::SetRoot(root_);
        Localizer::Get().Initialize(true);
    }
    static void TearDownTestSuite() {
        engine::Resources::SetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
    }
    static inline std::filesystem::path root_;
    static inline std::filesystem::path previousRoot_;
};

Utility::TimeSpan Span(days d, hours h = hours(0), minutes m = minutes(0), seconds s = seconds(0)) {
    return d + h + m + s;
}

TEST_F(UtilityDurationTest, ClockTexts) {
    EXPECT_EQ(Utility::BeautyTime(0), "00:00");
    // Minutes do not roll over into hours: 3725 = 62 * 60 + 5.
    EXPECT_EQ(Utility::BeautyTime(3725), "62:05");
    EXPECT_EQ(Utility::BeautyTime2(65.25f), "01:05:25");
    // The last part is not padded: a fraction of .25 shows as "25", but none shows as "0".
    EXPECT_EQ(Utility::BeautyTime2(5.0f), "00:05:0");
    EXPECT_EQ(Utility::BeautyTime3(86399), "23:59:59");
    // From one full day on, the seconds give way to a day count: 90061 = 86400 + 3600 + 60 + 1
    // becomes "1d 01:01".
    EXPECT_EQ(Utility::BeautyTime3(86400), "1d 00:00");
    EXPECT_EQ(Utility::BeautyTime3(90061), "1d 01:01");
    EXPECT_EQ(Utility::BeautyTime3(5), "00:00:05");
}

TEST_F(UtilityDurationTest, Countdowns) {
    // Each input is a number of seconds and the most parts to show, where 0 means no limit. Parts
    // start at the largest unit that is not zero, and zeros after it are kept, so 3600 with three
    // parts gives "1h 0m 0s".
    const std::pair<std::pair<int, int>, std::string> cases[] = {
        {{3725, 2}, "1h 2m"},         {{90061, 1}, "1d"},      {{45, 2}, "45s"},
        {{3600, 3}, "1h 0m 0s"},      {{172800, 1}, "2d"},     {{90061, 4}, "1d 1h 1m 1s"},
        {{90061, 9}, "1d 1h 1m 1s"},  {{0, 2}, "0s"},          {{61, 0}, "1m 1s"},
        {{90061, 0}, "1d 1h 1m 1s"},  {{45, 0}, "45s"},        {{0, 0}, "0s"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(Utility::BeautyTimeHHMMSS(input.first, input.second), expected) << input.first << "/" << input.second;
    }
}

TEST_F(UtilityDurationTest, SingleUnitDurations) {
    EXPECT_EQ(Utility::ToPrettyFormat(0), "now");
    EXPECT_EQ(Utility::ToPrettyFormat(59), "now");
    EXPECT_EQ(Utility::ToPrettyFormat(-3600), "now");
    // Days are rounded: 36 hours are 1.5 days and give 2, one minute less gives 1. Hours and
    // minutes are cut off instead, so 2:59 stays "2 hours ". Those two units also end in a space,
    // which days do not.
    EXPECT_EQ(Utility::ToPrettyFormat(36 * 3600), "2 days");
    EXPECT_EQ(Utility::ToPrettyFormat(35 * 3600 + 59 * 60), "1 day");
    EXPECT_EQ(Utility::ToPrettyFormat(3600), "1 hour ");
    EXPECT_EQ(Utility::ToPrettyFormat(2 * 3600 + 59 * 60), "2 hours ");
    EXPECT_EQ(Utility::ToPrettyFormat(60), "1 minute ");
    EXPECT_EQ(Utility::ToPrettyFormat(150), "2 minutes ");
    // The flag adds one decimal to hours: 1:45 is 1.75 and shows as 1.8, still with the singular
    // word. Days stay whole even with the flag.
    EXPECT_EQ(Utility::ToPrettyFormat(Span(days(0), hours(1), minutes(45)), true), "1.8 hour ");
    EXPECT_EQ(Utility::ToPrettyFormat(Span(days(0), hours(12), minutes(6)), true), "12.1 hours ");
    EXPECT_EQ(Utility::ToPrettyFormat(Span(days(3), hours(11)), true), "3 days");
}

TEST_F(UtilityDurationTest, Ages) {
    EXPECT_EQ(Utility::ToPrettyFormatAgo(0), "just now");
    EXPECT_EQ(Utility::ToPrettyFormatAgo(-120), "just now");
    // Ages cut days off where ToPrettyFormat rounds them: 2 days and 23 hours are still 2.
    EXPECT_EQ(Utility::ToPrettyFormatAgo(Span(days(2), hours(23))), "2ds");
    EXPECT_EQ(Utility::ToPrettyFormatAgo(Span(days(1))), "1d");
    EXPECT_EQ(Utility::ToPrettyFormatAgo(Span(days(0), hours(5))), "5hs ");
    EXPECT_EQ(Utility::ToPrettyFormatAgo(60), "1m ");
    EXPECT_EQ(Utility::ToPrettyFormatAgo(59), "just now");
}

TEST_F(UtilityDurationTest, ThreePartDurations) {
    // Up to three units are shown from the largest that is not zero, with zeros between them kept.
    // The plural word is used even for 1, hence "1ds".
    EXPECT_EQ(Utility::ToPrettyFormat3(Span(days(1), hours(0), minutes(5))), "1ds 0hs 5ms");
    EXPECT_EQ(Utility::ToPrettyFormat3(Span(days(0), hours(2), minutes(0), seconds(7))), "2hs 0ms 7ss");
    EXPECT_EQ(Utility::ToPrettyFormat3(Span(days(0), hours(0), minutes(3), seconds(1))), "3ms 1ss");
    EXPECT_EQ(Utility::ToPrettyFormat3(seconds(42)), "42ss");
    EXPECT_EQ(Utility::ToPrettyFormat3(seconds(0)), "0ss");
}

TEST_F(UtilityDurationTest, TimeLeft) {
    EXPECT_EQ(Utility::ToLeftTimeFormat(0), "");
    // The results fit adding one minute and rounding up to a whole minute: 30 seconds become
    // 00:02, 5:07 becomes 05:08, and 23:59 reaches a full day. Zero gives an empty text.
    EXPECT_EQ(Utility::ToLeftTimeFormat(23 * 3600 + 59 * 60), "1 days left");
    EXPECT_EQ(Utility::ToLeftTimeFormat(30), "00:02 left");
    EXPECT_EQ(Utility::ToLeftTimeFormat(Span(days(0), hours(5), minutes(7))), "05:08 left");
    EXPECT_EQ(Utility::ToLeftTimeFormat(Span(days(3), hours(23), minutes(59))), "4 days left");
}

TEST_F(UtilityDurationTest, MissingWordsShowTheirKeys) {
    std::ofstream(root_ / "EmbeddedResources" / "Strings.xml") << "<Strings/>";
    Localizer::Get().Initialize(true);
    EXPECT_EQ(Utility::ToPrettyFormat(60), "1 Time_Minute ");
    // The key stands in for the whole pattern, and as it has no {0}, the time itself does not
    // appear.
    EXPECT_EQ(Utility::ToLeftTimeFormat(30), "String_TimeLeft");
    // The table is loaded once for the suite, so without this the tests that run later would see
    // keys in place of words.
    std::ofstream(root_ / "EmbeddedResources" / "Strings.xml") << kStrings;
    Localizer::Get().Initialize(true);
}

}  // namespace
