#include "content/PNGFallback.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Reader {
    std::span<const std::uint8_t> file;
    std::size_t position = 0;
    std::string error;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto& reader = *static_cast<Reader*>(png_get_io_ptr(png));
    if (reader.file.size() - reader.position < count) png_error(png, "the file ends early");
    std::memcpy(out, reader.file.data() + reader.position, count);
    reader.position += count;
}

void KeepError(png_structp png, png_const_charp message) {
    static_cast<Reader*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's own buffers (a row, a chunk's data) stay far below this, as the
// pixels are written into room of ours. A chunk that claims more is refused
// before anything is reserved: without a bound a 70-byte file had it ask for
// 2 GB, and the chunk limit below does not cover every chunk.
constexpr png_alloc_size_t kMaxLibpngAllocation = 16u * 1024 * 1024;

png_voidp Allocate(png_structp, png_alloc_size_t size) {
    return size > kMaxLibpngAllocation ? nullptr : std::malloc(size);
}

void Release(png_structp, png_voidp memory) { std::free(memory); }

// Everything that must survive a longjmp lives outside the frames that
// call setjmp; those frames hold nothing but the library calls, so no C++
// object is ever left half-made by a jump.
struct Decode {
    Reader reader;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~Decode() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

bool ReadInfo(Decode& decode) {
    if (setjmp(png_jmpbuf(decode.png)) != 0) return false;
    png_set_read_fn(decode.png, &decode.reader, &ReadFromMemory);
    png_set_user_limits(decode.png, PNGImageHeader::kMaxSide, PNGImageHeader::kMaxSide);
    png_set_chunk_malloc_max(decode.png, 8u * 1024 * 1024);
    png_read_info(decode.png, decode.info);
    return true;
}

// Every form to 8-bit RGBA, rows from the top.
bool ExpandToRGBA8(Decode& decode) {
    if (setjmp(png_jmpbuf(decode.png)) != 0) return false;
    png_set_expand(decode.png);
    png_set_strip_16(decode.png);
    png_set_gray_to_rgb(decode.png);
    png_set_add_alpha(decode.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(decode.png);
    png_read_update_info(decode.png, decode.info);
    return true;
}

bool ReadImage(Decode& decode, png_bytepp rows) {
    if (setjmp(png_jmpbuf(decode.png)) != 0) return false;
    png_read_image(decode.png, rows);
    png_read_end(decode.png, nullptr);
    return true;
}

}  // namespace

PNGPixels DecodePNGWithLibpng(std::span<const std::uint8_t> file) {
    // libpng makes room for the whole image before its data is read.
    PNGFileAccess access(file);
    PNGImageHeader(access.ReadChunk()).CheckFillableBy(file.size());
    Decode decode;
    decode.reader.file = file;
    decode.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &decode.reader, &KeepError, &IgnoreWarning, nullptr,
                                          &Allocate, &Release);
    if (decode.png == nullptr) throw PNGException("libpng cannot start");
    decode.info = png_create_info_struct(decode.png);
    if (decode.info == nullptr) throw PNGException("libpng cannot start");
    const auto fail = [&decode] { return PNGException("libpng: " + decode.reader.error); };
    if (!ReadInfo(decode)) throw fail();
    const png_uint_32 width = png_get_image_width(decode.png, decode.info);
    const png_uint_32 height = png_get_image_height(decode.png, decode.info);
    if (static_cast<std::int64_t>(width) * height > PNGImageHeader::kMaxPixels) {
        throw PNGException("libpng: the image has more pixels than are decoded");
    }
    if (!ExpandToRGBA8(decode)) throw fail();
    if (png_get_rowbytes(decode.png, decode.info) != std::size_t{width} * 4) {
        throw PNGException("libpng: the image does not expand to 8-bit RGBA");
    }
    PNGPixels pixels;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.rgba.resize(std::size_t{width} * 4 * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.rgba.data() + std::size_t{y} * width * 4;
    if (!ReadImage(decode, rows.data())) throw fail();
    return pixels;
}
