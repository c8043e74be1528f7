/*
 * Checks collection, vector and stream helpers at the ends of their ranges: indexes outside a
 * container, curve parameters 0 and 1, and inputs shorter than a marker. The helpers are called
 * directly, and the tests share no state. For streams, the encrypting helper produces the input
 * that the decrypting one must turn back, so both have to agree on the marker and the key.
 */
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/UtilityCollections.h"
#include "app/core/UtilityStream.h"
#include "app/core/UtilityVector.h"

namespace {

using engine::Vec2;
using engine::Vec3;

TEST(UtilityCollections, GetSafeAndSubArrayAnswerForEveryIndex) {
    const std::vector<int> five = {1, 2, 3, 4, 5};
    const std::array<int, 2> two = {7, 8};
    // The last argument is the answer for an index outside the container. With five elements, -1
    // and 5 fall outside and 4 is the last valid one.
    EXPECT_EQ(Utility::GetSafe(five, -1, 0), 0);
    EXPECT_EQ(Utility::GetSafe(five, 5, 0), 0);
    EXPECT_EQ(Utility::GetSafe(five, 4, 0), 5);
    EXPECT_EQ(Utility::GetSafe(two, 1, -1), 8);

    struct Case {
        int index;
        int length;
        std::vector<int> expected;
    };
    // A length of -1 means up to the end, and a length that is too large is clipped: start 3 with
    // length 10 gives {4, 5}. A negative start gives an empty result and is not moved to 0.
    for (const Case& c : {Case{2, -1, {3, 4, 5}}, Case{0, 2, {1, 2}}, Case{3, 10, {4, 5}}, Case{5, 1, {}},
                          Case{-1, 2, {}}, Case{1, 0, {}}}) {
        EXPECT_EQ(Utility::SubArray(five, c.index, c.length), c.expected) << c.index << " " << c.length;
    }

    std::string a = "a", b = "b";
    Utility::Swap(a, b);
    EXPECT_EQ(a + b, "ba");
}

TEST(UtilityVector, RotationsBytesAndSplinesMeetTheirEnds) {
    // The point lies at (1, 0) from the pivot (1, 1). A quarter turn makes that (0, 1), so the
    // result is (1, 2); z is kept from the point.
    const Vec3 turned = Utility::RotateVector2D({2, 1, 5}, {1, 1, 0}, 90);
    EXPECT_NEAR(turned.x, 1, 1e-6f);
    EXPECT_NEAR(turned.y, 2, 1e-6f);
    EXPECT_EQ(turned.z, 5);
    EXPECT_EQ(Utility::ToVector2(std::vector<float>{3, 4, 5}), (Vec2{3, 4}));
    // A missing component becomes 0, while the surplus third one above is ignored.
    EXPECT_EQ(Utility::ToVector2(std::vector<float>{3}), (Vec2{3, 0}));
    // The second triple holds half sizes: 10 - 5 and 20 - 2 give the corner (5, 18), and doubling
    // gives the size (10, 4).
    EXPECT_EQ(Utility::ToRect({{10, 20, 0}, {5, 2, 1}}), (engine::Rect{{5, 18}, {10, 4}}));
    EXPECT_EQ(Utility::ReverseBytes(0x12345678u), 0x78563412u);

    // The curve runs from the second value to the third, so parameter 0 gives 1 and parameter 1
    // gives 3. The outer two only shape it in between.
    EXPECT_FLOAT_EQ(Utility::ScalarCubicInterpolate(0, 1, 3, 4, 0), 1);
    EXPECT_FLOAT_EQ(Utility::ScalarCubicInterpolate(0, 1, 3, 4, 1), 3);
    // On a straight line of equal steps the spline is the line.
    EXPECT_FLOAT_EQ(Utility::ScalarCubicInterpolate(0, 1, 2, 3, 0.25f), 1.25f);
    const Vec3 middle = Utility::Vector3CubicInterpolate({0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}, 0.5f);
    EXPECT_NEAR(middle.y, 3, 1e-5f);
    EXPECT_EQ(Utility::Vector2CubicInterpolate({0, 0}, {1, 1}, {2, 2}, {3, 3}, 1), (Vec2{2, 2}));

    // The last two arguments are set to nonzero values to show that they bend the curve without
    // moving its ends.
    const Vec3 start = Utility::HermiteInterpolate({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, 0, 0.3f, -0.2f);
    const Vec3 end = Utility::HermiteInterpolate({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, 1, 0.3f, -0.2f);
    EXPECT_EQ(start, (Vec3{1, 0, 0}));
    EXPECT_EQ(end, (Vec3{2, 1, 0}));
    const Vec3 line = Utility::HermiteInterpolate({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0.5f, 0, 0);
    EXPECT_NEAR(line.x, 1.5f, 1e-6f);
}

std::string Encrypted(const std::string& plain, std::uint8_t key) {
    std::istringstream input(plain);
    std::ostringstream output;
    Utility::StreamEncrypt(input, output, key);
    return output.str();
}

TEST(UtilityStream, ScrambledStreamsRoundTripAndUnmarkedOnesAreCopiedOrRefused) {
    // Past one block, so that the blocks join up.
    std::string plain(5000, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7);
    const std::string scrambled = Encrypted(plain, 0x5A);
    // The four extra bytes are the marker; the scrambled body is as long as the input.
    ASSERT_EQ(scrambled.size(), plain.size() + 4);
    EXPECT_EQ(scrambled.substr(0, 4), "SCRB");
    EXPECT_EQ(static_cast<unsigned char>(scrambled[4]), 0x5Au);  // byte 0 of the input is 0

    // marked is the expected return value, and output is what must have been written.
    struct Case {
        std::string input;
        Utility::UnmarkedInput unmarked;
        bool marked;
        std::string output;
    };
    // "SC" ends inside the marker, so the bytes consumed while looking for it must still reach the
    // output under Copy. "SCRB" alone is a marked stream with an empty body, which counts as
    // success even under Refuse.
    for (const Case& c : {Case{scrambled, Utility::UnmarkedInput::Refuse, true, plain},
                          Case{"plain text", Utility::UnmarkedInput::Copy, false, "plain text"},
                          Case{"plain text", Utility::UnmarkedInput::Refuse, false, ""},
                          Case{"SC", Utility::UnmarkedInput::Copy, false, "SC"},
                          Case{"SCRB", Utility::UnmarkedInput::Refuse, true, ""}}) {
        std::istringstream input(c.input);
        std::ostringstream output;
        // The label is cut to ten characters because the first input is 5004 bytes of binary data.
        EXPECT_EQ(Utility::StreamDecrypt(input, output, 0x5A, c.unmarked), c.marked) << c.input.substr(0, 10);
        EXPECT_EQ(output.str(), c.output) << c.input.substr(0, 10);
    }
}

}  // namespace
