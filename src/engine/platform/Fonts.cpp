/*
 * Opens one font file at the sizes asked for and turns laid-out text into pictures. At hands out
 * the font: LineWidth and LineHeight measure with it, falling back on fixed metrics when there is
 * none, and Rasterise draws with it. Rasterise measures the lines first, sizes the picture from
 * them, then renders each coloured run and blends it in through Stamp and BlendOver. LineWidth and
 * Rasterise share a scratch string, so its content does not outlast a call.
 */
#include "engine/platform/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Log.h"

namespace engine::platform {

namespace {

// The share of a line's free width that goes to its left: none, half or all of it. The vertical
// part of the anchor plays no role here.
float HorizontalShare(TextAnchor alignment) {
    switch (alignment) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

std::uint8_t ToByte(float channel) { return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255)); }

void BlendOver(std::uint8_t* target, std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha) {
    // Straight (not premultiplied) alpha, as the renderer blends it: a
    // letter's soft edge over clear keeps the letter's colour.
    const float below = target[3] / 255.0f * (1 - alpha);
    // Half-opaque 200 over opaque 100 gives below 0.5, out 1 and a channel of 150; over a clear
    // pixel below is 0 and the new colour stays whole.
    const float out = alpha + below;
    // Both are clear: the pixel stays as it is, and the divisions below never see zero.
    if (out <= 0) return;
    target[0] = static_cast<std::uint8_t>(std::lround((r * alpha + target[0] * below) / out));
    target[1] = static_cast<std::uint8_t>(std::lround((g * alpha + target[1] * below) / out));
    target[2] = static_cast<std::uint8_t>(std::lround((b * alpha + target[2] * below) / out));
    target[3] = static_cast<std::uint8_t>(std::lround(out * 255));
}

namespace {

// Passed by value, but the pixels are a reference: every copy writes into the caller's buffer,
// which must outlive it.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t>& pixels;
};

// Lays a rendered run (ARGB8888, white on clear) into the RGBA canvas at
// (x, y), letters in `color`, blending over what is there.
void Stamp(SDL_Surface& run, Color color, int x, int y, Canvas canvas) {
    const std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b);
    SDL_LockSurface(&run);
    for (int row = 0; row < run.h; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= canvas.height) continue;
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond the
        // width.
        const auto* source = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(run.pixels) +
                                                             static_cast<std::ptrdiff_t>(row) * run.pitch);
        for (int column = 0; column < run.w; ++column) {
            const int tx = x + column;
            if (tx < 0 || tx >= canvas.width) continue;
            // The top byte of ARGB8888 is alpha, which carries the letter's shape; the run's own
            // colour is not read.
            const float coverage = static_cast<float>(source[column] >> 24) / 255.0f * color.a;
            if (coverage <= 0) continue;
            BlendOver(canvas.pixels.data() + (static_cast<std::size_t>(ty) * canvas.width + tx) * 4, r, g, b, coverage);
        }
    }
    SDL_UnlockSurface(&run);
}

}  // namespace

std::vector<std::string> DefaultFontFiles() {
    return {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

Fonts::Fonts(std::vector<std::string> files) {
    for (const std::string& file : files) {
        TTF_Font* probe = TTF_OpenFont(file.c_str(), 14);
        if (!probe) {
            Log::Warning("fonts: " + file + " does not open: " + TTF_GetError());
            continue;
        }
        // The probe is kept as the font of size 14, so At does not open that size again. An empty
        // file_ is what marks having no font.
        opened_.emplace(14, probe);
        file_ = file;
        return;
    }
    Log::Error("fonts: no usable font; labels will show nothing");
}

Fonts::~Fonts() {
    // Only the installed metrics are taken out, so another object installed since then stays in
    // place.
    if (&TextMetrics::Current() == this) TextMetrics::Install(nullptr);
    for (auto& [size, font] : opened_) TTF_CloseFont(font);
}

TTF_Font* Fonts::At(int size) {
    if (file_.empty()) return nullptr;
    size = std::clamp(size, 1, 500);
    if (const auto found = opened_.find(size); found != opened_.end()) return found->second;
    TTF_Font* font = TTF_OpenFont(file_.c_str(), size);
    if (!font) Log::Warning("fonts: " + file_ + " does not open at " + std::to_string(size) + ": " + TTF_GetError());
    // A failed open is stored as null too, so that size is warned about once and not tried again.
    opened_.emplace(size, font);
    return font;
}

float Fonts::LineWidth(std::string_view text, int fontSize) {
    TTF_Font* font = At(fontSize);
    if (!font) return fixed_.LineWidth(text, fontSize);
    // SDL_ttf wants a terminated string, which a string_view need not be; the member keeps its
    // capacity between calls.
    scratch_.assign(text);
    int width = 0;
    if (TTF_SizeUTF8(font, scratch_.c_str(), &width, nullptr) != 0) return fixed_.LineWidth(text, fontSize);
    return static_cast<float>(width);
}

float Fonts::LineHeight(int fontSize) {
    TTF_Font* font = At(fontSize);
    return font ? static_cast<float>(TTF_FontHeight(font)) : fixed_.LineHeight(fontSize);
}

int Fonts::PixelSize(int fontSize, float scale) {
    // Size 14 at scale 1.5 gives 21; a tiny scale still gives 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * scale)));
}

TexturePtr Fonts::Rasterise(const TextLines& text, int fontSize, TextAnchor alignment, bool mask, float scale) {
    const Vec2 size = text.Size();
    // Written as a negation so that a NaN scale is turned away as well.
    if (text.lines.empty() || size.x < 1 || size.y < 1 || !(scale > 0)) return nullptr;
    TTF_Font* font = At(PixelSize(fontSize, scale));
    if (!font) return nullptr;
    // Hinted letters at another size are not exactly the layout's widths
    // scaled: each line is measured again at the size it is drawn.
    std::vector<int>& widths = lineWidths_;
    widths.assign(text.lines.size(), 0);
    float widest = size.x * scale;
    for (std::size_t index = 0; index < text.lines.size(); ++index) {
        const TextLines::Line& line = text.lines[index];
        scratch_.assign(text.shown, line.begin, line.end - line.begin);
        if (!scratch_.empty()) TTF_SizeUTF8(font, scratch_.c_str(), &widths[index], nullptr);
        widest = std::max(widest, static_cast<float>(widths[index]));
    }
    const float lastLine = std::round(text.lineAdvance * scale * static_cast<float>(text.lines.size() - 1));
    // The font's height at the drawn size can exceed the scaled line advance, so the last line
    // gets room for its full height.
    const float tallest = std::max(size.y * scale, lastLine + static_cast<float>(TTF_FontHeight(font)));
    // Beyond this a text is cut rather than asking for a picture no
    // renderer takes (a pasted essay in a one-line label).
    constexpr float kLargestSide = 4096;
    const int width = static_cast<int>(std::ceil(std::min(widest, kLargestSide)));
    const int height = static_cast<int>(std::ceil(std::min(tallest, kLargestSide)));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 0);
    const Canvas canvas{width, height, pixels};
    for (std::size_t index = 0; index < text.lines.size(); ++index) {
        const TextLines::Line& line = text.lines[index];
        // Each line is rounded from its own index, so errors do not add up: an advance of 12.75
        // puts the fourth line at 38, where adding a rounded 13 would reach 39.
        const int y = static_cast<int>(std::lround(text.lineAdvance * scale * static_cast<float>(index)));
        const float x = (static_cast<float>(width) - static_cast<float>(widths[index])) * HorizontalShare(alignment);
        for (const ColorSpan& span : text.spans) {
            // The part of the span on this line: a span of 3 to 12 on a line of 5 to 10 draws 5 to
            // 10, and its remainder falls to the neighbouring lines.
            const std::size_t begin = std::max(span.begin, line.begin);
            const std::size_t end = std::min(span.end, line.end);
            if (begin >= end) continue;
            scratch_.assign(text.shown, line.begin, begin - line.begin);
            // The offset is measured from the line's start, not summed over earlier runs, so a run
            // that fails to render leaves a gap without shifting those after it.
            int before = 0;
            if (!scratch_.empty()) TTF_SizeUTF8(font, scratch_.c_str(), &before, nullptr);
            scratch_.assign(text.shown, begin, end - begin);
            SDL_Surface* run = TTF_RenderUTF8_Blended(font, scratch_.c_str(), SDL_Color{255, 255, 255, 255});
            if (!run) continue;
            // A mask drops the span's alpha along with its colour.
            const Color color = mask ? Color{1, 1, 1, 1} : span.color;
            Stamp(*run, color, static_cast<int>(std::lround(x)) + before, y, canvas);
            SDL_FreeSurface(run);
        }
    }
    return std::make_shared<Texture>(width, height, PixelFormat::RGBA32, std::move(pixels));
}

}  // namespace engine::platform
