#pragma once

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace test_support {

// PNG files made by libpng itself, so that our decoder is checked against
// the reference library's own encoding: any colour type, depth, filter,
// compression level and interlacing.
struct PngForm {
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    int filters = PNG_ALL_FILTERS;
    int level = 6;
    bool interlaced = false;
};

// Pixels in the form's own layout, rows from the top; for a palette image
// the palette is a grey ramp of 256 entries and a tRNS making entry 0 clear.
inline std::vector<std::uint8_t> WritePng(const PngForm& form, const std::vector<std::uint8_t>& pixels) {
    struct Out {
        std::vector<std::uint8_t> bytes;
    } out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test image");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* target = static_cast<Out*>(png_get_io_ptr(p));
            target->bytes.insert(target->bytes.end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, form.width, form.height, form.bitDepth, form.colorType,
                 form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette(256);
    png_byte transparent = 0;
    if (form.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < 256; ++i) palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(i), static_cast<png_byte>(255 - i)};
        png_set_PLTE(png, info, palette.data(), 1 << std::min(form.bitDepth, 8));
        png_set_tRNS(png, info, &transparent, 1, nullptr);
    }
    png_set_filter(png, PNG_FILTER_TYPE_BASE, form.filters);
    png_set_compression_level(png, form.level);
    png_write_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(form.height);
    for (int y = 0; y < form.height; ++y) rows[y] = const_cast<png_bytep>(pixels.data()) + y * stride;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// Pixels of a picture with smooth areas and noise, so that every filter
// finds work: `bytes` of them, made from a seed.
inline std::vector<std::uint8_t> SamplePixels(std::size_t bytes, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> pixels(bytes);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < bytes; ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = static_cast<std::uint8_t>((i / 7) + ((state >> 24) & 0x0F));
    }
    return pixels;
}

}  // namespace test_support
