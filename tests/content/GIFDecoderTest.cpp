/*
 * Builds small GIFs in memory with giflib and checks that DecodeGIF returns the picture's pixels
 * as RGBA. Write makes the file, plain or interlaced, with Append as giflib's output callback. The
 * second test patches false sizes into such a file and expects a refusal.
 */
#include "content/GIFDecoder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// giflib takes a return value other than count as a failed write.
int Append(GifFileType* gif, const GifByteType* data, int count) {
    auto& out = *static_cast<Bytes*>(gif->UserData);
    out.insert(out.end(), data, data + count);
    return count;
}

// A 3 x 5 picture on a canvas of 4 x 6 whose row y has colour y % 4, of red,
// green, blue and white, green transparent; interlaced rows are written in
// their passes' order, as the format stores them.
Bytes Write(bool interlaced) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &Append, &error);
    const std::array<GifColorType, 4> colours = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};
    ColorMapObject* table = GifMakeMapObject(4, colours.data());
    // True selects GIF89a, the version that has the graphics control extension used for
    // transparency.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 6, 2, 0, table);
    GraphicsControlBlock control{};
    control.TransparentColor = 1;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension);
    EGifPutImageDesc(gif, 1, 1, 3, 5, interlaced, nullptr);
    std::vector<int> rows = {0, 1, 2, 3, 4};
    // The passes take every eighth row from 0, every eighth from 4, every fourth from 2, then the
    // odd rows.
    if (interlaced) rows = {0, 4, 2, 1, 3};
    for (const int y : rows) {
        std::array<GifPixelType, 3> line;
        line.fill(static_cast<GifPixelType>(y % 4));
        EGifPutLine(gif, line.data(), 3);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(table);
    return out;
}

TEST(GIFDecoderTest, TheFirstPictureComesOutInRowOrderWithItsTransparentColourClear) {
    // Transparent green keeps its colour and loses only its alpha.
    const std::array<std::array<std::uint8_t, 4>, 4> expected = {
        {{255, 0, 0, 255}, {0, 255, 0, 0}, {0, 0, 255, 255}, {255, 255, 255, 255}}};
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        const GIFPixels pixels = DecodeGIF(Write(interlaced));
        ASSERT_EQ(pixels.width, 3);
        ASSERT_EQ(pixels.height, 5);
        for (int y = 0; y < 5; ++y) {
            // The result has the picture's size, not the canvas's, so a row takes 12 bytes and row
            // 2 starts at byte 24.
            const std::uint8_t* at = pixels.rgba.data() + y * 3 * 4;
            EXPECT_EQ(Bytes(at, at + 4), Bytes(expected[y % 4].begin(), expected[y % 4].end())) << y;
        }
    }
}

TEST(GIFDecoderTest, DataTooShortForThePictureItClaimsIsRefusedUnread) {
    Bytes file = Write(false);
    // The canvas and the picture claim 16000 x 4000 with the same few bytes of data.
    file[6] = 0x80, file[7] = 0x3E, file[8] = 0xA0, file[9] = 0x0F;
    std::size_t descriptor = 0;
    // Header and screen descriptor take 13 bytes and the four palette colours 12; starting past
    // them keeps a 0x2C in there from passing for the image separator.
    for (std::size_t at = 13 + 12; at < file.size(); ++at) {
        if (file[at] == 0x2C) {
            descriptor = at;
            break;
        }
    }
    ASSERT_NE(descriptor, 0u);
    // With offsets of 0 the picture fits the enlarged canvas exactly, which leaves the missing
    // data as the reason to refuse.
    file[descriptor + 1] = 0, file[descriptor + 3] = 0;
    file[descriptor + 5] = 0x80, file[descriptor + 6] = 0x3E, file[descriptor + 7] = 0xA0, file[descriptor + 8] = 0x0F;
    try {
        DecodeGIF(file);
        FAIL() << "decoded";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("bytes of data can fill"), std::string::npos) << error.what();
    }
}

}  // namespace
