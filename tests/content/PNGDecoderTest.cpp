/*
 * Tests two PNG decoders against each other: DecodePNG, which takes only 8-bit RGBA without
 * interlacing, and DecodePNGWithLibpng, which covers the other forms. TextureManager::Decode is
 * checked as the entry that still gives a texture when the first refuses a form, and null when the
 * file is malformed. Well-formed files come from WritePng; those with odd filters, false sizes or
 * broken streams are put together by hand from PutChunk, Header and Compress. Expected pixels are
 * worked out apart from both decoders, so a mistake they share would still show.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/PngWriter.h"
#include "content/PNGFallback.h"
#include "content/PNGFile.h"
#include "content/PNGImageDataDecoder.h"
#include "content/TextureManager.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::PngForm;
using test_support::SamplePixels;
using test_support::WritePng;

void PutBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The length counts the data alone, while the CRC covers type and data. A chunk is thus 12 bytes
// longer than its data, and even a false header carries a matching CRC.
void PutChunk(Bytes& out, const std::string& type, const Bytes& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const Bytes typeBytes(type.begin(), type.end());
    out.insert(out.end(), typeBytes.begin(), typeBytes.end());
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, PNGCRC::Check(typeBytes, data));
}

// The three zeros are compression, filter method and no interlacing; the default colour 6 is RGBA.
// With both sides that makes the 13 bytes an IHDR must have.
Bytes Header(std::uint32_t width, std::uint32_t height, std::uint8_t depth = 8, std::uint8_t colour = 6) {
    Bytes data;
    PutBigEndian(data, width);
    PutBigEndian(data, height);
    data.insert(data.end(), {depth, colour, 0, 0, 0});
    return data;
}

Bytes Compress(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// An RGBA8 file of the rows given as they are stored: filter byte, then the
// filtered bytes.
Bytes RawPng(std::uint32_t width, std::uint32_t height, const Bytes& filteredRows) {
    Bytes file(PNGFileAccess::correctHeaderBytes.begin(), PNGFileAccess::correctHeaderBytes.end());
    PutChunk(file, "IHDR", Header(width, height));
    // The rows go in unchecked, so filter types that libpng would not write can be tested too.
    PutChunk(file, "IDAT", Compress(filteredRows));
    PutChunk(file, "IEND", {});
    return file;
}

TEST(PNGDecoderTest, EveryFilterAndLevelDecodesByteForByteAsLibpngDoes) {
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {2, 2}, {17, 5}, {64, 33}};
    const std::vector<int> filters = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                                      PNG_ALL_FILTERS};
    // In the smallest sizes most pixels lie at an edge, where a filter finds no neighbour to the
    // west or north and must take 0. Level 0 stores without compressing.
    for (const auto& [width, height] : sizes) {
        for (const int filter : filters) {
            for (const int level : {0, 6, 9}) {
                SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " filter " + std::to_string(filter) +
                             " level " + std::to_string(level));
                const Bytes pixels = SamplePixels(static_cast<std::size_t>(width) * height * 4, width + filter);
                const Bytes file = WritePng({.width = width, .height = height, .filters = filter, .level = level}, pixels);
                const PNGPixels ours = DecodePNG(file);
                EXPECT_EQ(ours.width, width);
                EXPECT_EQ(ours.height, height);
                EXPECT_EQ(ours.rgba, pixels);
                EXPECT_EQ(ours.rgba, DecodePNGWithLibpng(file).rgba);
            }
        }
    }
}

TEST(PNGDecoderTest, FiltersPredictAsThePngRulesSay) {
    // A stored row of two pixels is 9 bytes, so rows[9] is the second row's filter type. Decoded
    // rows have no filter byte and take 8, so the second row's second pixel starts at 8 + 4 = 12.
    struct Case {
        const char* name;
        Bytes rows;  // two rows of a 2 x 2 image, filter bytes included
        std::size_t at;  // the second row's second pixel, its first byte
        std::uint8_t expected;
    };
    const Bytes row0 = {0, 15, 15, 15, 15, 20, 20, 20, 20};  // north-west 15, north 20
    // The second pixel is stored as 0, so what comes out is the filter's prediction itself. For
    // paeth the first pixel is predicted from its north, 15: to become 10 it stores 10 - 15, which
    // wraps to 251, and 251 + 15 wraps back to 10.
    const auto withRow1 = [&row0](std::uint8_t filter, std::uint8_t west) {
        Bytes rows = row0;
        rows.insert(rows.end(), {filter, west, west, west, west, 0, 0, 0, 0});
        return rows;
    };
    // The sum needs more than 8 bits: 200 + 255 = 455 halves to 227, while a sum wrapped to 199
    // would give 99.
    const Bytes average = {0, 1, 1, 1, 1, 255, 255, 255, 255, 3, 200, 200, 200, 200, 0, 0, 0, 0};
    const std::vector<Case> cases = {
        // (west 200 + north 255) / 2, where the row's first pixel adds north / 2 to 200 - 0.
        {"average", average, 12, 227},
        {"sub adds the byte four before", withRow1(1, 9), 12, 9},
        {"unknown filter 5 reads as none", withRow1(5, 9), 12, 0},
        {"paeth picks north-west", withRow1(4, 10 - 15), 12, 15},
        // west 20 north 20 north-west 15: pa = pb = 5 <= pc = 10, so west.
        {"paeth tie picks west", withRow1(4, 20 - 15), 12, 20},
        // west 25, north 20, north-west 15: pa 5, pb 10, pc 15: west.
        {"paeth picks west", withRow1(4, 25 - 15), 12, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PNGPixels decoded = DecodePNG(RawPng(2, 2, c.rows));
        EXPECT_EQ(decoded.rgba[c.at], c.expected);
        // libpng refuses filter types past 4; every other row reads as it does.
        if (c.rows[9] <= 4) {
            EXPECT_EQ(decoded.rgba, DecodePNGWithLibpng(RawPng(2, 2, c.rows)).rgba);
        }
    }
    // Paeth ties: pa = pb <= pc picks west; pb = pc < pa picks north.
    const auto paethOf = [](std::uint8_t west, std::uint8_t north, std::uint8_t northWest) {
        Bytes rows = {0, northWest, 0, 0, 0, north, 0, 0, 0, 4, west, 0, 0, 0, 0, 0, 0, 0};
        // The first pixel's predictor is its north, so it stores west - north-west.
        rows[10] = static_cast<std::uint8_t>(west - northWest);
        return DecodePNG(RawPng(2, 2, rows)).rgba[12];
    };
    // The estimate is 10 + 20 - 15 = 15, at distances 5, 5 and 0 from west, north and north-west.
    EXPECT_EQ(paethOf(10, 20, 15), 15);
    EXPECT_EQ(paethOf(10, 10, 10), 10);
    EXPECT_EQ(paethOf(30, 20, 10), 30);
    // The estimate is 14 + 2 - 10 = 6, at distances 8, 4 and 4: north wins the tie over
    // north-west.
    EXPECT_EQ(paethOf(14, 2, 10), 2);
}

TEST(PNGDecoderTest, TheSignatureAndTheCrcAreThoseOfThePngRules) {
    const auto messageOf = [](Bytes bytes) {
        try {
            PNGFileAccess access(bytes);
        } catch (const PNGHeaderException& error) {
            return std::string(error.what());
        }
        return std::string("<accepted>");
    };
    Bytes wrong(PNGFileAccess::correctHeaderBytes.begin(), PNGFileAccess::correctHeaderBytes.end());
    wrong[3] = 0x46;
    EXPECT_EQ(messageOf(wrong), "Incorrect header byte at position 3");
    // A file that stops short is reported at its first missing byte, so three good bytes fail at
    // position 3 and an empty file at 0.
    EXPECT_EQ(messageOf({0x89, 0x50, 0x4E}), "Incorrect header byte at position 3");
    EXPECT_EQ(messageOf({}), "Incorrect header byte at position 0");

    const Bytes iend = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(PNGCRC::Check(iend, {}), 0xAE426082u);
    const Bytes file = RawPng(1, 1, {0, 1, 2, 3, 4});
    PNGFileAccess access(file);
    // ReadChunk moves on by one chunk per call, so the checks below must follow the file's order:
    // IHDR, IDAT, IEND, then the end.
    const PNGChunk header = access.ReadChunk();
    EXPECT_EQ(header.chunkName(), "IHDR");
    EXPECT_TRUE(header.CheckCRC());
    EXPECT_FALSE(header.ancillaryBit);
    const PNGChunk data = access.ReadChunk();
    Bytes inflated;
    data.DecompressData(inflated);
    EXPECT_EQ(inflated, (Bytes{0, 1, 2, 3, 4}));
    EXPECT_EQ(access.ReadChunk().chunkName(), "IEND");
    EXPECT_TRUE(access.eof());
}

// Files that lie about themselves are refused, by our decoder and then by
// the loader as a whole, before anything is allocated for what they claim.
TEST(PNGDecoderTest, MalformedFilesAreRefusedWithoutReadingOrAllocatingWhatTheyClaim) {
    const Bytes signature(PNGFileAccess::correctHeaderBytes.begin(), PNGFileAccess::correctHeaderBytes.end());
    const Bytes rows = {0, 1, 2, 3, 4};
    // Keeps all but the first chunk well-formed, so that a case fails over what it changes there.
    const auto file = [&](const Bytes& ihdr, const std::string& firstType = "IHDR") {
        Bytes out = signature;
        PutChunk(out, firstType, ihdr);
        PutChunk(out, "IDAT", Compress(rows));
        PutChunk(out, "IEND", {});
        return out;
    };
    Bytes shortHeader = Header(1, 1);
    shortHeader.pop_back();
    Bytes longChunk = signature;
    // The length is below PNG's limit of 2^31 - 1 and so legal in itself; only the 8 bytes that
    // follow prove it false.
    PutBigEndian(longChunk, 0x7FFFFFF0u);
    longChunk.insert(longChunk.end(), {'I', 'H', 'D', 'R', 0, 0, 0, 1});
    Bytes shortImage = signature;
    // 4 x 4 needs 4 rows of 1 + 16 bytes, 68 in all, but the stream inflates to 5.
    PutChunk(shortImage, "IHDR", Header(4, 4));
    PutChunk(shortImage, "IDAT", Compress(rows));
    Bytes brokenZlib = signature;
    PutChunk(brokenZlib, "IHDR", Header(1, 1));
    // 78 9C is a valid zlib header; the FF after it names a reserved block type, so it is the
    // inflating that fails.
    PutChunk(brokenZlib, "IDAT", {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF});

    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"first chunk not IHDR", file(Header(1, 1), "IDAT")},
        {"IHDR of 12 bytes", file(shortHeader)},
        {"width 0", file(Header(0, 1))},
        {"height 0", file(Header(1, 0))},
        {"width past 2^31", file(Header(0x80000000u, 1))},
        {"sides within bounds but too many pixels", file(Header(16384, 16384))},
        {"a chunk longer than the file", longChunk},
        {"image data that ends early", shortImage},
        {"a broken zlib stream", brokenZlib},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(DecodePNG(bytes), PNGException);
        // Decode answers a file that no decoder takes with null instead of letting the exception
        // out.
        EXPECT_EQ(TextureManager::Decode(bytes, false), nullptr);
    }

    // 70 bytes claiming 16384 x 4096 are refused for what their data can
    // hold, before the 256 MiB the image would take, by the decoder of
    // their form.
    for (const std::uint8_t colour : {6, 2}) {
        SCOPED_TRACE(colour);
        const Bytes claims = file(Header(16384, 4096, 8, colour));
        // The signature takes 8 bytes, IHDR 25, IDAT 25 with its 13 compressed bytes, and IEND 12.
        // Deflate yields at most about 1032 bytes for one, so 13 can never fill 256 MiB.
        ASSERT_EQ(claims.size(), 70u);
        const auto refusal = [](const auto& decode) {
            try {
                decode();
            } catch (const PNGException& error) {
                return std::string(error.what());
            }
            return std::string("decoded");
        };
        // Colour 2 is RGB, a form DecodePNG refuses at any size, so its message about the data is
        // checked for 6 only.
        if (colour == 6) {
            EXPECT_NE(refusal([&] { DecodePNG(claims); }).find("bytes of data can hold"), std::string::npos);
        }
        EXPECT_NE(refusal([&] { DecodePNGWithLibpng(claims); }).find("bytes of data can hold"),
                  std::string::npos);
    }
}

// Every form but 8-bit RGBA without interlacing is decoded by libpng and
// expanded, so each shows its real colours.
TEST(PNGDecoderTest, OtherFormsAreRefusedByTheDecoderAndComeOutRightThroughTheFallback) {
    constexpr int w = 5;
    constexpr int h = 3;
    const Bytes rgba = SamplePixels(w * h * 4, 7);
    struct Case {
        const char* name;
        PngForm form;
        Bytes stored;
        Bytes expected;
    };
    // Each pixel of the sample in the stored layout, and what it expands to.
    const auto each = [&](auto make) {
        Bytes stored;
        Bytes expected;
        for (int p = 0; p < w * h; ++p) make(&rgba[p * 4], stored, expected);
        return std::pair{stored, expected};
    };
    const auto [rgbStored, rgbExpected] = each([](const std::uint8_t* px, Bytes& s, Bytes& e) {
        s.insert(s.end(), px, px + 3);
        e.insert(e.end(), {px[0], px[1], px[2], 255});
    });
    const auto [greyStored, greyExpected] = each([](const std::uint8_t* px, Bytes& s, Bytes& e) {
        s.push_back(px[0]);
        e.insert(e.end(), {px[0], px[0], px[0], 255});
    });
    const auto [greyAlphaStored, greyAlphaExpected] = each([](const std::uint8_t* px, Bytes& s, Bytes& e) {
        s.insert(s.end(), {px[0], px[3]});
        e.insert(e.end(), {px[0], px[0], px[0], px[3]});
    });
    const auto [wideStored, wideExpected] = each([](const std::uint8_t* px, Bytes& s, Bytes& e) {
        // 16-bit samples are big-endian, and the high byte alone is expected. The inverted low
        // byte exposes rounding: 0x00FF must become 0, where scaling to the nearest would give 1.
        for (int c = 0; c < 4; ++c) s.insert(s.end(), {px[c], static_cast<std::uint8_t>(~px[c])});
        e.insert(e.end(), px, px + 4);
    });
    const auto [paletteStored, paletteExpected] = each([](const std::uint8_t* px, Bytes& s, Bytes& e) {
        // Index i is expected to show as (i, i, 255 - i), with only index 0 transparent: index 10
        // becomes (10, 10, 245, 255).
        s.push_back(px[1]);
        e.insert(e.end(), {px[1], px[1], static_cast<std::uint8_t>(255 - px[1]), static_cast<std::uint8_t>(px[1] == 0 ? 0 : 255)});
    });
    // Two-bit grey: four pixels a byte, most significant first; rows padded.
    Bytes twoBitStored;
    Bytes twoBitExpected;
    for (int y = 0; y < h; ++y) {
        std::uint8_t packed = 0;
        for (int x = 0; x < w; ++x) {
            const std::uint8_t v = rgba[(y * w + x) * 4] & 3;
            packed |= static_cast<std::uint8_t>(v << (6 - 2 * (x % 4)));
            // A row of five pixels takes two bytes: the first goes out at x = 3, the second at x =
            // 4 with its one pixel in the top two bits and the rest 0.
            if (x % 4 == 3 || x == w - 1) {
                twoBitStored.push_back(packed);
                packed = 0;
            }
            // Spreads 0 to 3 over the full range: 3 * 85 = 255.
            const auto grey = static_cast<std::uint8_t>(v * 85);
            twoBitExpected.insert(twoBitExpected.end(), {grey, grey, grey, 255});
        }
    }
    const std::vector<Case> cases = {
        {"RGB", {.width = w, .height = h, .colorType = PNG_COLOR_TYPE_RGB}, rgbStored, rgbExpected},
        {"grey", {.width = w, .height = h, .colorType = PNG_COLOR_TYPE_GRAY}, greyStored, greyExpected},
        {"grey and alpha", {.width = w, .height = h, .colorType = PNG_COLOR_TYPE_GRAY_ALPHA}, greyAlphaStored,
         greyAlphaExpected},
        {"16-bit RGBA", {.width = w, .height = h, .bitDepth = 16}, wideStored, wideExpected},
        {"palette with transparency", {.width = w, .height = h, .colorType = PNG_COLOR_TYPE_PALETTE}, paletteStored,
         paletteExpected},
        {"2-bit grey", {.width = w, .height = h, .colorType = PNG_COLOR_TYPE_GRAY, .bitDepth = 2}, twoBitStored,
         twoBitExpected},
        {"interlaced RGBA", {.width = w, .height = h, .interlaced = true}, rgba, rgba},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = WritePng(c.form, c.stored);
        // The refusal here shows that the texture below can only come from the fallback.
        EXPECT_THROW(DecodePNG(file), PNGException);
        const engine::TexturePtr texture = TextureManager::Decode(file, false);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), w);
        EXPECT_EQ(texture->Height(), h);
        EXPECT_EQ(texture->Format(), engine::PixelFormat::RGBA32);
        EXPECT_EQ(texture->Pixels(), c.expected);
    }
}

}  // namespace
