/*
 * Decodes a JPEG from memory to RGB with libjpeg, turning its fatal errors into exceptions by way
 * of longjmp. DecodeJPEG installs the hooks, then runs ReadHeader, StartRGB and ReadRows in that
 * order; each sets its own jump target and returns false on failure. They share one Decode record
 * holding the library's state, the message and the limits. The image size is checked between the
 * first two steps, before the library reserves its decoding buffers.
 */
#include "content/JPEGDecoder.h"

#include <cstdio>
#include <jpeglib.h>

#include <chrono>
#include <csetjmp>
#include <string>

#include "content/PNGFile.h"

namespace {

// `base` comes first so that the library's err pointer can be cast back to the whole record.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library requires that error_exit does not return. The text is formatted before the jump,
// while the error's details are still at hand.
void ExitWithMessage(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

// Called by the library as it goes, between scans too: a file past its
// limits ends in the library's own error path. The first member lets the
// library's pointer be taken back to the whole record.
struct ProgressWatch {
    jpeg_progress_mgr base{};
    JPEGLimits limits;
    // One fixed moment for the whole decode, on a clock that changes of the system time do not
    // move.
    std::chrono::steady_clock::time_point deadline;
};

void WatchProgress(j_common_ptr info) {
    const auto* watch = reinterpret_cast<const ProgressWatch*>(info->progress);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    // Scans count from 1, so with a limit of 100 the 101st is refused.
    if (decompress->input_scan_number > watch->limits.maxScans) {
        std::snprintf(errors->message, sizeof(errors->message), "the file has more than %d scans",
                      watch->limits.maxScans);
    } else if (std::chrono::steady_clock::now() >= watch->deadline) {
        std::snprintf(errors->message, sizeof(errors->message), "decoding takes longer than %lld ms",
                      static_cast<long long>(watch->limits.maxTime.count()));
    } else {
        return;
    }
    // Jumps directly, since error_exit would format its own text over the message just written.
    std::longjmp(errors->jump, 1);
}

// What must outlive a longjmp sits in this record, outside the frames that
// call setjmp; those frames hold nothing but the library calls, so no
// C++ object is ever left half-made by a jump.
struct Decode {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    ProgressWatch watch{};

    // If creation never got as far as a memory manager, the zeroed record makes this call release
    // nothing.
    ~Decode() { jpeg_destroy_decompress(&info); }
};

bool ReadHeader(Decode& decode, std::span<const std::uint8_t> file) {
    if (setjmp(decode.errors.jump) != 0) return false;
    jpeg_create_decompress(&decode.info);
    // Creation clears the record except for its error manager, so the progress hook can only be
    // set after it.
    decode.info.progress = &decode.watch.base;
    jpeg_mem_src(&decode.info, file.data(), static_cast<unsigned long>(file.size()));
    // TRUE makes a file that holds only tables an error.
    jpeg_read_header(&decode.info, TRUE);
    return true;
}

bool StartRGB(Decode& decode) {
    if (setjmp(decode.errors.jump) != 0) return false;
    // Reading the header sets a default output colour space, so the choice must come after it and
    // before the start. For a progressive file, the start call takes in all the scans.
    decode.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decode.info);
    return true;
}

bool ReadRows(Decode& decode, std::uint8_t* pixels, std::size_t stride) {
    if (setjmp(decode.errors.jump) != 0) return false;
    while (decode.info.output_scanline < decode.info.output_height) {
        JSAMPROW row = pixels + std::size_t{decode.info.output_scanline} * stride;
        jpeg_read_scanlines(&decode.info, &row, 1);
    }
    jpeg_finish_decompress(&decode.info);
    return true;
}

}  // namespace

JPEGPixels DecodeJPEG(std::span<const std::uint8_t> file, const JPEGLimits& limits) {
    Decode decode;
    decode.watch.base.progress_monitor = &WatchProgress;
    decode.watch.limits = limits;
    decode.watch.deadline = std::chrono::steady_clock::now() + limits.maxTime;
    // Fills in every default handler, so the two replacements must follow it.
    decode.info.err = jpeg_std_error(&decode.errors.base);
    decode.errors.base.error_exit = &ExitWithMessage;
    decode.errors.base.output_message = &IgnoreMessage;
    const auto fail = [&decode](const std::string& why) {
        return std::runtime_error("JPEG: " + (why.empty() ? std::string(decode.errors.message) : why));
    };
    if (!ReadHeader(decode, file)) throw fail("");
    const std::int64_t width = decode.info.image_width;
    const std::int64_t height = decode.info.image_height;
    if (width < 1 || height < 1 || width > PNGImageHeader::kMaxSide || height > PNGImageHeader::kMaxSide ||
        width * height > PNGImageHeader::kMaxPixels) {
        throw fail("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                   ", outside what is decoded");
    }
    if (!StartRGB(decode)) throw fail("");
    // The buffer below has three bytes a pixel, and the library writes output_components of them.
    if (decode.info.output_components != 3) throw fail("the image does not decode to RGB");
    JPEGPixels pixels;
    const std::size_t stride = static_cast<std::size_t>(decode.info.output_width) * 3;
    pixels.width = static_cast<int>(decode.info.output_width);
    pixels.height = static_cast<int>(decode.info.output_height);
    pixels.rgb.resize(stride * decode.info.output_height);
    if (!ReadRows(decode, pixels.rgb.data(), stride)) throw fail("");
    return pixels;
}
