// Versions, clocks, numbers, colours and text encodings.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/UtilityColor.h"
#include "app/core/UtilityFormat.h"
#include "app/core/UtilityNumber.h"
#include "app/core/UtilityText.h"
#include "app/core/UtilityTime.h"
#include "app/core/UtilityVersion.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace {

// A part weighs a thousand times the one after it: 1.2.3 is 1 * 1000000 + 2 * 1000 + 3 = 1002003.
// Parts may exceed 999 and then spill over, so 1.1000 is 1000 + 1000 = 2000, the same as 2.0.
TEST(UtilityVersionTest, WeighsPartsByThousandsFromTheLast) {
    // The large cases sit at the 64-bit limit: 9 * 10^18 fits and 10 * 10^18 does not, and
    // 9223372036854775.808 comes to one more than INT64_MAX. Zero parts must not overflow however
    // heavy their place, as the nine-part version shows.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"2.601", 2601},
        {"7", 7},
        {"1.2.3", 1002003},
        {"1.1000", 2000},
        {"0.0.0.0.0.0.0.0.1", 1},
        {"9.0.0.0.0.0.0", 9000000000000000000},
        {"9223372036854775807", INT64_MAX},
        {"10.0.0.0.0.0.0", std::nullopt},
        {"9223372036854775.808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"1..2", std::nullopt},
        {"2.", std::nullopt},
        {"a.b", std::nullopt},
    };
    engine::LogCapture log;
    for (const auto& [version, expected] : cases) EXPECT_EQ(Utility::GetVersionInt(version), expected) << version;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"10.0.0.0.0.0.0\""));
}

TEST(UtilityTimeTest, ConvertsBetweenUnixSecondsAndMoments) {
    using namespace std::chrono;
    EXPECT_EQ(Utility::FromSeconds(0), Utility::UtcTime{});
    EXPECT_DOUBLE_EQ(Utility::ToSeconds(Utility::FromSeconds(1.5)), 1.5);
    // 1970 had 365 days, so this many seconds end exactly at the start of 1971.
    EXPECT_EQ(Utility::FromSeconds(86400 * 365.0), Utility::UtcTime(sys_days(1971y / January / 1)));
    EXPECT_DOUBLE_EQ(Utility::ToSeconds(Utility::FromMilliseconds(1700000000123)), 1700000000.123);
    EXPECT_DOUBLE_EQ(Utility::ToSeconds(Utility::FromMilliseconds(-1500)), -1.5);

    // Time stamps no calendar can hold are clamped instead of overflowing.
    EXPECT_EQ(year_month_day(floor<days>(Utility::FromSeconds(1e300))).year(), 9999y);
    EXPECT_EQ(year_month_day(floor<days>(Utility::FromSeconds(-1e300))).year(), 1y);
    // NaN fails every range comparison, so clamping alone would not catch it; it maps to the
    // epoch.
    EXPECT_EQ(Utility::FromSeconds(std::nan("")), Utility::UtcTime{});
}

TEST(UtilityTimeTest, GetTimeIsTheDeviceWallClock) {
    // The setter returns the clock it replaces, which is put back at the end because the clock is
    // shared. A fraction of .25 is exact in binary.
    const auto previous = engine::Time::SetWallClock([] { return 1712345678.25; });
    EXPECT_DOUBLE_EQ(Utility::GetTime(), 1712345678.25);
    EXPECT_DOUBLE_EQ(Utility::ToSeconds(Utility::Now()), 1712345678.25);
    engine::Time::SetWallClock(previous);
}

TEST(UtilityNumberTest, DataNumbersAreInvariantWhateverTheDisplayFormat) {
    const Utility::NumberFormat previous = Utility::DisplayNumberFormat();
    // The display format is switched to a decimal comma to show that parsing and DoubleToString
    // ignore it: "1,5" is refused and "1.000" is not taken as a grouped thousand.
    Utility::SetDisplayNumberFormat({".", ","});
    EXPECT_EQ(Utility::ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(Utility::ParseDouble(" -0.25\n"), -0.25);
    EXPECT_EQ(Utility::ParseDouble("1,5"), std::nullopt);
    EXPECT_EQ(Utility::ParseInt32("1.000"), std::nullopt);
    EXPECT_EQ(Utility::DoubleToString(0.5), "0.5");
    Utility::SetDisplayNumberFormat(previous);
}

TEST(UtilityNumberTest, ParsesTheFormsOfTheDataFiles) {
    EXPECT_EQ(Utility::ParseInt32(" 42 "), 42);
    EXPECT_EQ(Utility::ParseInt32("+7"), 7);
    EXPECT_EQ(Utility::ParseInt32("-7"), -7);
    // One sign at most is accepted.
    EXPECT_EQ(Utility::ParseInt32("+-7"), std::nullopt);
    // One above the largest 32-bit integer: refused, not wrapped, while the 64-bit parser takes
    // it.
    EXPECT_EQ(Utility::ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(Utility::ParseInt64("2147483648"), 2147483648);
    EXPECT_EQ(Utility::ParseInt32(""), std::nullopt);
    EXPECT_EQ(Utility::ParseInt32("12x"), std::nullopt);
    // Letter case and surrounding spaces do not matter, but the word itself is required; "1" is no
    // boolean.
    EXPECT_EQ(Utility::ParseBoolean("tRUe"), true);
    EXPECT_EQ(Utility::ParseBoolean(" False "), false);
    EXPECT_EQ(Utility::ParseBoolean("1"), std::nullopt);
}

// Plain decimals take a shorter road than from_chars; both must give the
// same bits, at the edges of that road (mantissa and power-of-ten limits,
// signs, zeros, leading zeros) and on many ordinary values.
template <class T>
void ExpectSameAsFromChars(const std::string& text) {
    T expected{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
    // Guards the reference itself: the text must be one that from_chars reads to its end, so no
    // leading plus or spaces.
    ASSERT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << text;
    std::optional<T> parsed;
    // One of these four branches applies to a supported type. Any other type leaves the optional
    // empty and fails the check below.
    if constexpr (std::is_same_v<T, float>) parsed = Utility::ParseFloat(text);
    if constexpr (std::is_same_v<T, double>) parsed = Utility::ParseDouble(text);
    if constexpr (std::is_same_v<T, std::int32_t>) parsed = Utility::ParseInt32(text);
    if constexpr (std::is_same_v<T, std::int64_t>) parsed = Utility::ParseInt64(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    // Bytes are compared because 0.0 == -0.0 holds, and a lost sign on zero would pass an ordinary
    // comparison.
    EXPECT_EQ(std::memcmp(&*parsed, &expected, sizeof(T)), 0) << text;
}

TEST(UtilityNumberTest, PlainDecimalsReadAsFromCharsReadsThem) {
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and 9007199254740993 is
    // 2^53 + 1, the same for a double. Both force rounding, where a shortcut could differ in the
    // last bit.
    for (const char* text : {"0", "-0", "0.0", "-0.0", "007.50", "16777216", "16777217", "16777217.5", "0.1",
                             "1.0000000001", "0.00000000001", "1234567.891", "-3.4028235", "999999999999999999",
                             "9007199254740993", "0.3", "2.675", "1.1", "100"}) {
        ExpectSameAsFromChars<float>(text);
        ExpectSameAsFromChars<double>(text);
    }
    // Includes both ends of the 32-bit range, which the 64-bit parser must read as well.
    for (const char* text : {"0", "-0", "999999999", "-999999999", "2147483647", "-2147483648", "0012"}) {
        ExpectSameAsFromChars<std::int32_t>(text);
        ExpectSameAsFromChars<std::int64_t>(text);
    }
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t whole = random() % 100000000;
        const std::uint64_t decimals = random() % 1000000;
        // The decimals carry no leading zeros, so 42 becomes .42; this does no harm, since both
        // parsers read the same text.
        const std::string text = (random() % 2 ? "-" : "") + std::to_string(whole) + "." + std::to_string(decimals);
        ExpectSameAsFromChars<float>(text);
        ExpectSameAsFromChars<double>(text);
    }
}

TEST(UtilityNumberTest, PreferenceDoublesReadBackExactly) {
    // 1/3 and DBL_MAX need up to 17 significant digits, so a text with fewer would not read back
    // equal.
    for (const double value : {0.1, 1.0 / 3.0, -2.5e-300, DBL_MAX, 1712345678.123456, 0.0}) {
        EXPECT_EQ(Utility::StringToDouble(Utility::DoubleToString(value)), value);
    }
    EXPECT_EQ(Utility::StringToDouble(""), 0.0);
    EXPECT_EQ(Utility::StringToDouble("abc"), std::nullopt);
}

TEST(UtilityColorTest, PackedColoursAndHexTexts) {
    // Packed colours are alpha, red, green, blue from the top byte down. Zero is a special case
    // that gives opaque black, while 0x00FF0000 keeps its alpha of 0.
    EXPECT_EQ(Utility::ColorFrom(0u), (Color{0, 0, 0, 1}));
    EXPECT_EQ(Utility::ColorFrom(0xFFFF0000u), (Color{1, 0, 0, 1}));
    EXPECT_EQ(Utility::ColorFrom(0x00FF0000u), (Color{1, 0, 0, 0}));
    // Bits above the lower 32 are dropped, leaving 0xFF00FF00, opaque green.
    EXPECT_EQ(Utility::ColorFrom(std::int64_t{0x1FF00FF00}), (Color{0, 1, 0, 1}));

    EXPECT_EQ(Utility::ToColor(Color32{0x12, 0x34, 0x56, 0x78}), 0x78123456u);
    // 0.5 * 255 is 127.5, which rounds up to 128, or 0x80.
    EXPECT_EQ(Utility::ToColor(Color{1, 0, 0.5f, 1}), 0xFFFF0080u);
    // Components are clamped to 0..1 before packing, so 2 and -1 do not spill into neighbouring
    // bytes.
    EXPECT_EQ(Utility::ToColor(Color{2, -1, 0, 1}), 0xFFFF0000u);
    // Zero would not survive this round trip, because it unpacks to opaque black.
    for (const std::uint32_t packed : {0x80402010u, 0xFF000001u, 0x01FFFFFFu}) {
        EXPECT_EQ(Utility::ToColor(Utility::ColorFrom(packed)), packed);
    }

    // This text puts alpha last, while HexToColor below reads alpha first, so the two are not
    // inverses of each other.
    EXPECT_EQ(Utility::ColorToHex(Color32{255, 0, 0, 255}), "FF0000FF");
    EXPECT_EQ(Utility::HexToColor("FF00FF00"), (Color{0, 1, 0, 1}));
    // Only the first eight characters are read; 80 is an alpha of 128 of 255.
    EXPECT_EQ(Utility::HexToColor("80ff0000 trailing"), (Color{1, 0, 0, 128 / 255.0f}));
    // The packed colour has alpha first and the tag has it last, so FF00FF00 turns into 00FF00FF.
    EXPECT_EQ(Utility::ColorText("Hi", 0xFF00FF00u), "<color=#00FF00FF>Hi</color>");

    engine::LogCapture log;
    EXPECT_EQ(Utility::HexToColor("FF00FF0"), std::nullopt);
    EXPECT_EQ(Utility::HexToColor("FF00FG00"), std::nullopt);
    // Eight characters long, so the sign has to be refused as a digit and not by the length check.
    EXPECT_EQ(Utility::HexToColor("+F00FF00"), std::nullopt);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "FF00FG00"));
}

TEST(UtilityTextTest, LetterCase) {
    // FirstLetterToUpper also lowers the rest, while ToTitleCase touches the first letter and
    // nothing else.
    EXPECT_EQ(Utility::FirstLetterToUpper("hELLO wORLD"), "Hello world");
    EXPECT_EQ(Utility::ToTitleCase("hELLO wORLD"), "HELLO wORLD");
    EXPECT_EQ(Utility::FirstLetterToUpper("a"), "A");
    EXPECT_EQ(Utility::ToTitleCase(""), "");
    // The first three bytes are one UTF-8 character. They must pass unchanged, and the x after
    // them is not treated as the first letter.
    EXPECT_EQ(Utility::FirstLetterToUpper("\xEA\xB0\x80x"), "\xEA\xB0\x80x");
}

TEST(UtilityTextTest, Base64OfTheStandardVectors) {
    // The last text contains a zero byte, so its length is given explicitly; otherwise the string
    // would end there.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff", 2), "AP8="},
    };
    for (const auto& [text, base64] : vectors) {
        EXPECT_EQ(Utility::EncodeBase64(text), base64);
        EXPECT_EQ(Utility::DecodeBase64(base64), text) << base64;
    }
    engine::LogCapture log;
    // In turn: incomplete padding, a foreign character, a single digit before the padding, data
    // after the padding, and a space inside.
    for (const char* bad : {"Zg=", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm 9v"}) {
        EXPECT_EQ(Utility::DecodeBase64(bad), std::nullopt) << bad;
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Zm9v!A=="));
}

TEST(UtilityTextTest, HexStringsToBytes) {
    EXPECT_EQ(Utility::ConvertHexStringToByteArray("0aFF10"), (std::vector<std::uint8_t>{0x0a, 0xff, 0x10}));
    EXPECT_EQ(Utility::ConvertHexStringToByteArray(""), std::vector<std::uint8_t>{});
    engine::LogCapture log;
    EXPECT_EQ(Utility::ConvertHexStringToByteArray("abc"), std::nullopt);
    EXPECT_TRUE(log.Contains("The binary key cannot have an odd number of digits: abc"));
    EXPECT_EQ(Utility::ConvertHexStringToByteArray("zz"), std::nullopt);
    // The length is even, so this must fail on the minus sign: a sign is not a hex digit.
    EXPECT_EQ(Utility::ConvertHexStringToByteArray("-1"), std::nullopt);
}

}  // namespace
