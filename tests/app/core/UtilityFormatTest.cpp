/*
 * Checks composite formatting with numbered items, mostly through tables. Each row pairs a format
 * and its arguments with the expected text, and one parameterised test body serves both tables. A
 * text whose items cannot be applied is expected back unchanged and logged. The rows assume a
 * comma between groups and a point before decimals; these separators are shared state, so a test
 * that changes them has to restore them.
 */
#include "app/core/UtilityFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

using Utility::FormatArg;
using Utility::SFormat;

// FormatArg lets a single row mix integers, floating-point values and strings.
struct Case {
    std::string format;
    std::vector<FormatArg> args;
    std::string expected;
};

// GoogleTest finds this function through the type's namespace and prints the format for a case
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.format << '"'; }

// The index serves as the name because formats contain braces and colons, which test names may
// not.
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); }

class FormatCases : public ::testing::TestWithParam<Case> {};

TEST_P(FormatCases, FormatsAsExpected) {
    const Case& c = GetParam();
    EXPECT_EQ(Utility::Format(c.format, c.args), c.expected) << c.format;
}

INSTANTIATE_TEST_SUITE_P(
    Composite, FormatCases,
    ::testing::Values(
        Case{"{0} {1}", {7, "seven"}, "7 seven"},
        Case{"{1}{0}{1}", {"a", "b"}, "bab"},
        Case{"{0:00}:{1:00}", {5, 7}, "05:07"},
        Case{"{0:00}", {123}, "123"},
        Case{"{0:00}", {-5}, "-05"},
        Case{"{0:D2}:{1:D2}", {3, 45}, "03:45"},
        Case{"{0:d3}", {-7}, "-007"},
        Case{"{0:n0}", {1234567}, "1,234,567"},
        Case{"{0:n0}", {-1234}, "-1,234"},
        Case{"{0:n0}", {999}, "999"},
        Case{"{0:n1} {1} ", {1.75f, "hours"}, "1.8 hours "},
        Case{"{0:n1}", {1234.56}, "1,234.6"},
        Case{"{0:n1}", {3}, "3.0"},
        Case{"{0:N2}", {-0.001}, "0.00"},
        Case{"{0:#,##0}", {0}, "0"},
        Case{"{0:#,##0}", {1000}, "1,000"},
        Case{"{0:#,##0}", {-9876543210LL}, "-9,876,543,210"},
        Case{"{0:#,##0}", {std::numeric_limits<std::int64_t>::min()}, "-9,223,372,036,854,775,808"},
        Case{"{0:#,##0}", {std::numeric_limits<std::uint64_t>::max()}, "18,446,744,073,709,551,615"},
        Case{"{0:#,##0}", {1234.5}, "1,234"},
        Case{"{0:0.0#}", {2.5}, "2.5"},
        Case{"{0:0.0#}", {2.125}, "2.12"},
        Case{"{0:00}", {5.6}, "06"},
        Case{"{0}", {1.5}, "1.5"},
        Case{"{0}", {0.1f}, "0.1"},
        Case{"{0}", {-2.0}, "-2"},
        Case{"{0}", {1e15}, "1E+15"},
        Case{"{0}", {0.00001}, "1E-05"},
        Case{"{0}", {123456.789}, "123456.789"},
        Case{"{0:D2}", {"text"}, "text"},
        Case{"{{{0}}}", {1}, "{1}"},
        Case{"no items", {}, "no items"},
        Case{"{0}", {0.0001}, "0.0001"},
        Case{"{0}", {static_cast<const char*>(nullptr)}, ""}),
    CaseName);

// Texts from the data files that do not fit their arguments show as they stand.
INSTANTIATE_TEST_SUITE_P(
    Mismatches, FormatCases,
    ::testing::Values(
        Case{"Rank {1}", {1}, "Rank {1}"},
        Case{"Rank {0}", {}, "Rank {0}"},
        Case{"{0:D2}", {1.5}, "{0:D2}"},
        Case{"{0:x2}", {255}, "{0:x2}"},
        Case{"{0:n}", {1}, "1.00"},
        Case{"open {0", {1}, "open {0"},
        Case{"close }", {1}, "close }"},
        Case{"{a}", {1}, "{a}"},
        Case{"{}", {1}, "{}"},
        Case{"{-1}", {1}, "{-1}"},
        Case{"{0:n999}", {1}, "{0:n999}"},
        Case{"{0:N-9}", {1}, "{0:N-9}"},
        Case{"{0:D-1}", {1}, "{0:D-1}"},
        Case{"{0:#,}", {1}, "{0:#,}"},
        // Fraction digits past what the standard formats take: refused, never
        // a text to_chars could not write.
        Case{"{0:0." + std::string(100, '0') + "}", {1.5}, "{0:0." + std::string(100, '0') + "}"},
        Case{"{0:0." + std::string(300, '#') + "}", {1e300}, "{0:0." + std::string(300, '#') + "}"}),
    CaseName);

// 99 fraction digits is the accepted maximum; the table above has 100 refused.
TEST(UtilityFormatTest, TheMostFractionDigitsFitTheLargestDouble) {
    const std::string digits = std::string(99, '0');
    for (const std::string& format : {"{0:0." + digits + "}", std::string("{0:n99}")}) {
        // The largest double has 309 digits before the point. That divides evenly by three, so the
        // grouped form also begins with a full group and both formats start with "-179".
        const std::string text = SFormat(format, -std::numeric_limits<double>::max());
        // Has to stop the test on failure: a refused format such as "{0:n99}" is shorter than 100
        // characters, and the subtraction below would wrap.
        ASSERT_EQ(text.substr(0, 4), "-179") << format;
        EXPECT_EQ(text.substr(text.size() - 100), "." + digits) << format;
    }
}

TEST(UtilityFormatTest, AMismatchIsLogged) {
    engine::LogCapture log;
    // {0} has an argument but {2} has none. One bad item leaves the whole text untouched, so {0}
    // is not filled in either.
    EXPECT_EQ(SFormat("MinLevel {0} {2}", 3), "MinLevel {0} {2}");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MinLevel {0} {2}"));
}

TEST(UtilityFormatTest, DisplaySeparatorsFollowTheDeviceFormat) {
    const Utility::NumberFormat previous = Utility::DisplayNumberFormat();
    // The group separator comes first and the decimal separator second, as 1.234,5 below shows.
    Utility::SetDisplayNumberFormat({".", ","});
    EXPECT_EQ(Utility::ToMoneyNum(1234567), "1.234.567");
    EXPECT_EQ(SFormat("{0:n1}", 1234.5), "1.234,5");
    // An item without a format also follows the display separators.
    EXPECT_EQ(SFormat("{0}", 0.25), "0,25");
    Utility::SetDisplayNumberFormat(previous);
    EXPECT_EQ(Utility::ToComma(1234567), "1,234,567");
}

// The sign must stay out of the grouping: six digits behind a minus give "-123,456", with no comma
// straight after the sign.
TEST(UtilityFormatTest, MoneyNumbersKeepTheirSign) {
    EXPECT_EQ(Utility::ToMoneyNum(0), "0");
    EXPECT_EQ(Utility::ToMoneyNum(-1), "-1");
    EXPECT_EQ(Utility::ToMoneyNum(-1000), "-1,000");
    EXPECT_EQ(Utility::ToComma(-123456), "-123,456");
}

}  // namespace
