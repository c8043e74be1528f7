/*
 * Checks the frame format and the incremental reader without any sockets. Frame::Encode builds the
 * input, FrameReader::Feed takes it in pieces of different sizes, and Collected keeps a copy of
 * each body the reader hands out. The tests vary where the stream is cut, which lengths it
 * declares and how large the bodies are. The last ones look at buffer capacity and at BufferPool,
 * whose count is shared by the whole process.
 */
#include "net/BufferPool.h"
#include "net/Frame.h"
#include "net/FrameReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace net {
namespace {

constexpr std::uint8_t kKey = 0xA7;
using Bytes = std::vector<std::uint8_t>;

Bytes BodyOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Joins the parts in order into one stream, so that a single Feed can hold several frames or a
// frame followed by a bare header.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct Collected {
    std::vector<Bytes> bodies;
    // The returned handler points at this object, so the Collected must outlive each Feed that
    // uses it. Handlers made by separate calls add to the same list.
    FrameReader::BodyHandler handler() {
        return [this](std::span<std::uint8_t> body) { bodies.emplace_back(body.begin(), body.end()); };
    }
};

TEST(FrameTest, HeaderIsBigEndianAndOnlyTheBodyIsScrambled) {
    // 300 is 0x012C, which fills two different header bytes, so a swapped byte order would show.
    // The length counts the body alone, not the 4 header bytes that make the frame 304 long.
    const Bytes body(300, 0x11);
    const Bytes frame = Frame::Encode(body, kKey);
    ASSERT_EQ(frame.size(), 304u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0x00, 0x00, 0x01, 0x2C}));
    // 0x11 ^ 0xA7 is 0xB6. The first and last body bytes are checked to show that the scramble
    // starts right after the header and reaches the end.
    EXPECT_EQ(frame[4], 0x11 ^ kKey);
    EXPECT_EQ(frame.back(), 0x11 ^ kKey);
    EXPECT_EQ(Frame::ReadLength(frame.data()), 300);
}

TEST(FrameTest, ScramblingTwiceGivesTheBytesBack) {
    Bytes bytes = BodyOf("keep-alive");
    Frame::MakeXor(bytes, kKey);
    EXPECT_NE(bytes, BodyOf("keep-alive"));
    Frame::MakeXor(bytes, kKey);
    EXPECT_EQ(bytes, BodyOf("keep-alive"));
}

// The word-wide scramble must match the byte-wise one at every length and
// starting alignment, word runs and leftover tails alike.
TEST(FrameTest, ScrambleMatchesByteWiseXorAtEveryLengthAndAlignment) {
    Bytes source(100);
    // 37 is odd, so these 100 values are all different modulo 256, and a byte that was moved or
    // skipped cannot pass for its neighbour.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t length = 0; length + offset <= source.size(); ++length) {
            Bytes scrambled = source;
            Frame::MakeXor(std::span(scrambled).subspan(offset, length), kKey);
            Bytes expected = source;
            for (std::size_t i = offset; i < offset + length; ++i) expected[i] ^= kKey;
            // The whole buffer is compared, not just the scrambled range, so a word-wide write
            // that spills past either end is caught as well.
            ASSERT_EQ(scrambled, expected) << "offset " << offset << ", length " << length;
        }
    }
}

TEST(FrameReaderTest, TwoFramesSplitAtEveryByteOffsetComeOutWholeAndInOrder) {
    const Bytes stream = Concat({Frame::Encode(BodyOf("first body"), kKey), Frame::Encode(BodyOf("second"), kKey)});
    // The cuts include 0 and the full size, so one of the two feeds is empty at each end of the
    // range. An empty feed must be Ok and hand out nothing.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameReader reader(kKey, 1024);
        Collected out;
        const std::span<const std::uint8_t> all(stream);
        ASSERT_EQ(reader.Feed(all.first(cut), out.handler()), FrameReader::Result::Ok);
        ASSERT_EQ(reader.Feed(all.subspan(cut), out.handler()), FrameReader::Result::Ok);
        ASSERT_EQ(out.bodies, (std::vector<Bytes>{BodyOf("first body"), BodyOf("second")})) << "cut at " << cut;
        EXPECT_EQ(reader.bufferedBytes(), 0u);
    }
}

TEST(FrameReaderTest, ByteByByteAndManyFramesInOneFeedGiveTheSameBodies) {
    std::vector<Bytes> expected;
    for (int i = 0; i < 200; ++i) {
        expected.push_back(BodyOf("body " + std::to_string(i)));
        // Happens at 0, 50, 100 and 150, which makes 204 bodies in all, four of them empty and
        // each between or next to ordinary ones.
        if (i % 50 == 0) expected.push_back({});  // a declared length of 0 is an empty body
    }
    Bytes stream;
    for (const Bytes& body : expected) {
        const Bytes frame = Frame::Encode(body, kKey);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    FrameReader whole(kKey, 1024);
    Collected atOnce;
    ASSERT_EQ(whole.Feed(stream, atOnce.handler()), FrameReader::Result::Ok);
    EXPECT_EQ(atOnce.bodies, expected);

    FrameReader trickle(kKey, 1024);
    Collected byByte;
    // Each byte is a feed of its own, so even the 4-byte length has to be put together across
    // calls.
    for (const std::uint8_t byte : stream) {
        ASSERT_EQ(trickle.Feed(std::span(&byte, 1), byByte.handler()), FrameReader::Result::Ok);
    }
    EXPECT_EQ(byByte.bodies, expected);
}

TEST(FrameReaderTest, LengthsOutsideZeroToTheCapStopTheReaderForGood) {
    struct Case {
        const char* name;
        Bytes header;
        FrameReader::Result result;
        // Compared only in the rows that expect BadLength; the 0 in the Ok row is a filler.
        std::int32_t badLength;
    };
    // The reader's cap is 1024, or 0x0400, so 0x0401 is the first length refused. The header with
    // exactly 0x0400 has no body behind it, so the reader just waits and reports Ok.
    const Case cases[] = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFE}, FrameReader::Result::BadLength, -2},
        {"smallest", {0x80, 0x00, 0x00, 0x00}, FrameReader::Result::BadLength, INT32_MIN},
        {"one above the cap", {0x00, 0x00, 0x04, 0x01}, FrameReader::Result::BadLength, 1025},
        {"largest", {0x7F, 0xFF, 0xFF, 0xFF}, FrameReader::Result::BadLength, INT32_MAX},
        {"the cap itself", {0x00, 0x00, 0x04, 0x00}, FrameReader::Result::Ok, 0},
    };
    for (const Case& c : cases) {
        FrameReader reader(kKey, 1024);
        Collected out;
        // A good frame goes ahead of the tested header in the same feed: its body must still be
        // delivered although the feed as a whole reports BadLength.
        const Bytes stream = Concat({Frame::Encode(BodyOf("before"), kKey), c.header});
        EXPECT_EQ(reader.Feed(stream, out.handler()), c.result) << c.name;
        EXPECT_EQ(out.bodies, std::vector<Bytes>{BodyOf("before")}) << c.name;
        if (c.result == FrameReader::Result::BadLength) {
            EXPECT_EQ(reader.badLength(), c.badLength) << c.name;
            // A valid frame after the bad length is refused too, because once a length is wrong
            // the reader can't tell where the next frame begins.
            EXPECT_EQ(reader.Feed(Frame::Encode(BodyOf("after"), kKey), out.handler()), c.result) << c.name;
            EXPECT_EQ(out.bodies.size(), 1u) << c.name;
        }
    }
}

TEST(FrameReaderTest, AnIncompleteBodyWaitsBufferedAndCompletesLater) {
    FrameReader reader(kKey, 1 << 20);
    Collected out;
    const Bytes frame = Frame::Encode(Bytes(5000, 0x42), kKey);
    const std::span<const std::uint8_t> all(frame);
    ASSERT_EQ(reader.Feed(all.first(4000), out.handler()), FrameReader::Result::Ok);
    EXPECT_TRUE(out.bodies.empty());
    // Of the 4000 bytes fed, the 4 header bytes are already consumed, which leaves 3996 body bytes
    // waiting for the other 1004.
    EXPECT_EQ(reader.bufferedBytes(), 3996u);
    ASSERT_EQ(reader.Feed(all.subspan(4000), out.handler()), FrameReader::Result::Ok);
    ASSERT_EQ(out.bodies.size(), 1u);
    EXPECT_EQ(out.bodies[0], Bytes(5000, 0x42));
}

TEST(FrameReaderTest, ABufferGrownByALargeFrameIsReleasedAndSmallOnesAreKept) {
    FrameReader reader(kKey, 4 << 20);
    Collected out;
    ASSERT_EQ(reader.Feed(Frame::Encode(Bytes(100, 1), kKey), out.handler()), FrameReader::Result::Ok);
    const std::size_t smallCapacity = reader.bufferCapacity();
    // The first frame takes 100 + 4 bytes, and the buffer must have held all of it. The 14-byte
    // frame that follows fits in the same room, so the capacity must not change.
    EXPECT_GE(smallCapacity, 104u);
    ASSERT_EQ(reader.Feed(Frame::Encode(Bytes(10, 2), kKey), out.handler()), FrameReader::Result::Ok);
    EXPECT_EQ(reader.bufferCapacity(), smallCapacity);

    // The two extra bytes are the start of another header. They must survive when the large buffer
    // is let go, which is why 2 buffered bytes are expected below.
    const Bytes large = Concat({Frame::Encode(Bytes(1 << 20, 3), kKey), Bytes{0, 0}});
    ASSERT_EQ(reader.Feed(large, out.handler()), FrameReader::Result::Ok);
    EXPECT_EQ(out.bodies.size(), 3u);
    EXPECT_EQ(reader.bufferedBytes(), 2u);
    EXPECT_LT(reader.bufferCapacity(), BufferPool::kBlockSize);
}

TEST(BufferPoolTest, KeepsBuffersBelowABlockAndReleasesLargerOnes) {
    // Other tests in the process may have left buffers in the pool, so only changes from this
    // count are checked.
    const std::size_t before = BufferPool::PooledCount();
    Bytes large;
    // The vector has capacity but no elements, so it is the capacity that decides whether a buffer
    // is kept.
    large.reserve(BufferPool::kBlockSize);
    BufferPool::ReturnBuffer(std::move(large));
    EXPECT_EQ(BufferPool::PooledCount(), before);

    Bytes small(1000, 9);
    BufferPool::ReturnBuffer(std::move(small));
    EXPECT_EQ(BufferPool::PooledCount(), before + 1);
    const Bytes reused = BufferPool::PopBuffer();
    // The buffer went back with 1000 elements, and whoever takes one from the pool must get it
    // without the old contents.
    EXPECT_TRUE(reused.empty());
    EXPECT_EQ(BufferPool::PooledCount(), before);
}

}  // namespace
}  // namespace net
