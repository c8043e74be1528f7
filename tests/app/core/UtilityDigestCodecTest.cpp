/*
 * Checks the digest and compression helpers against known outputs, round trips and damaged input.
 * Digests are compared as lowercase hex, whether taken from text, bytes or a file. Compression
 * produces zlib streams, which the tests inflate again and compare with the source data. Failures
 * show as an empty optional together with a logged error, so the tests that provoke them capture
 * the log first. The default inflation limit is shared state and is put back after use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/Constants.h"
#include "app/core/UtilityCodec.h"
#include "app/core/UtilityDigest.h"
#include "engine/Log.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Text and byte overloads must agree. The 80-character input is longer than one 64-byte MD5 block,
// so state carried between blocks is covered too.
TEST(UtilityDigestTest, MD5OfTheReferenceVectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [input, digest] : vectors) {
        EXPECT_EQ(Utility::MD5(input), digest);
        EXPECT_EQ(Utility::MD5(Bytes(input)), digest);
    }
}

TEST(UtilityDigestTest, AFileDigestEqualsTheDigestOfItsBytes) {
    // The process id keeps test processes running at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("md5-test-" + std::to_string(::getpid()));
    // Larger than one read, with every byte value.
    std::string content;
    // 7 and 256 have no common factor, so the low byte passes through all 256 values before it
    // repeats.
    for (int i = 0; i < 600000; ++i) content += static_cast<char>(i * 7);
    // The stream is a temporary and closes at the end of this statement, so the whole content is
    // on disk before the digest reads it.
    std::ofstream(path, std::ios::binary) << content;
    EXPECT_EQ(Utility::MD5FromFile(path), Utility::MD5(content));
    std::filesystem::remove(path);

    engine::LogCapture log;
    EXPECT_EQ(Utility::MD5FromFile(path), std::nullopt);
    EXPECT_EQ(Utility::MD5FromFile(std::filesystem::temp_directory_path()), std::nullopt);
    // The directory's path lacks the file name, so this message must come from the missing file.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, path.string()));
}

TEST(UtilityCodecTest, CompressWritesZlibStreamsThatInflateBack) {
    // Level -1 is zlib's default. 78 9c is the stream header and the last four bytes are the
    // Adler-32 checksum of "hello".
    EXPECT_EQ(Utility::Compress(Bytes("hello"), -1),
              (std::vector<std::uint8_t>{0x78, 0x9c, 0xcb, 0x48, 0xcd, 0xc9, 0xc9, 0x07, 0x00, 0x06, 0x2c, 0x02, 0x15}));
    std::vector<std::uint8_t> data;
    // The square passes 32 bits from i = 65536 on; unsigned arithmetic wraps, so the data is well
    // defined.
    for (std::uint32_t i = 0; i < 300000; ++i) data.push_back(static_cast<std::uint8_t>((i * i) >> 3));
    for (const int level : {0, 1, 6, 9}) {
        const auto stream = Utility::Compress(data, level);
        ASSERT_TRUE(stream);
        EXPECT_EQ(Utility::Decompress(*stream), data) << level;
    }
    EXPECT_EQ(Utility::Decompress(*Utility::Compress({}, 6)), std::vector<std::uint8_t>{});
    engine::LogCapture log;
    // zlib levels end at 9.
    EXPECT_EQ(Utility::Compress(data, 10), std::nullopt);
}

TEST(UtilityCodecTest, CorruptOrTruncatedStreamsFailCleanly) {
    const auto stream = *Utility::Compress(Bytes(std::string(5000, 'x') + "tail"), 6);
    engine::LogCapture log;
    // Cutting three bytes leaves the compressed data whole but breaks into the four-byte checksum,
    // so a stream with complete content is still refused.
    EXPECT_EQ(Utility::Decompress(std::span(stream).first(stream.size() - 3)), std::nullopt);
    EXPECT_EQ(Utility::Decompress(Bytes("not a zlib stream")), std::nullopt);
    auto flipped = stream;
    flipped[flipped.size() / 2] ^= 0x55;
    EXPECT_EQ(Utility::Decompress(flipped), std::nullopt);
    EXPECT_EQ(Utility::Decompress({}), std::nullopt);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Utility::Decompress() truncated stream"));
}

TEST(UtilityCodecTest, InflatingPastTheCapFails) {
    const std::vector<std::uint8_t> zeros(1 << 20, 0);
    const auto bomb = *Utility::Compress(zeros, 9);
    // The cap is inclusive: 1048576 zeros pass a cap of 1048576 and fail at 1048575.
    EXPECT_EQ(Utility::Decompress(bomb, zeros.size()), zeros);

    engine::LogCapture log;
    EXPECT_EQ(Utility::Decompress(bomb, zeros.size() - 1), std::nullopt);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "exceeds"));

    // Without an explicit cap the limit from Constants applies, read at the time of the call. It
    // is restored because other tests share it, and the last check shows that the full megabyte
    // inflates again.
    const std::size_t previous = Constants::DecompressLimit();
    Constants::SetDecompressLimit(4096);
    EXPECT_EQ(Utility::Decompress(bomb), std::nullopt);
    Constants::SetDecompressLimit(previous);
    EXPECT_EQ(Utility::Decompress(bomb), zeros);
}

}  // namespace
