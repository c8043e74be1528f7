#include "engine/platform/FaceArt.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "engine/platform/Fonts.h"
#include "engine/platform/TextureCache.h"

namespace engine::platform {

namespace {

// An RGBA picture that shapes are blended into, y down from the top.
class Picture {
public:
    explicit Picture(int size) : size_(size), pixels_(static_cast<std::size_t>(size) * size * 4, 0) {}

    // Blends `color` where `inside` holds, by the share of 4 × 4 samples
    // of each pixel that fall inside, so edges are smooth.
    void Fill(const std::function<bool(float, float)>& inside, Color color) {
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                int hits = 0;
                for (int s = 0; s < 16; ++s) hits += inside(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4) ? 1 : 0;
                if (hits) Blend(x, y, color, static_cast<float>(hits) / 16);
            }
        }
    }

    // Blends a text picture at (left, top): in its own colours, or all in
    // `tint` (a shadow).
    void Stamp(const Texture& text, int left, int top, std::optional<Color> tint = std::nullopt) {
        const std::vector<std::uint8_t>& source = text.Pixels();
        for (int y = 0; y < text.Height(); ++y) {
            for (int x = 0; x < text.Width(); ++x) {
                const std::uint8_t* pixel = source.data() + (static_cast<std::size_t>(y) * text.Width() + x) * 4;
                if (pixel[3] == 0) continue;
                const Color color = tint.value_or(Color{pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, 1});
                Blend(left + x, top + y, color, pixel[3] / 255.0f);
            }
        }
    }

    // Blends `color` by the alpha of `mask` scaled into the square box at
    // (left, top) of side `side`, each target pixel averaging the mask's
    // pixels under it (or the nearest one when the mask is the smaller).
    void StampMask(const Texture& mask, float left, float top, float side, Color color) {
        const int width = mask.Width();
        const int height = mask.Height();
        if (width <= 0 || height <= 0 || side <= 0) return;
        const float step = static_cast<float>(std::max(width, height)) / side;
        const float offsetX = left + (side - static_cast<float>(width) / step) / 2;
        const float offsetY = top + (side - static_cast<float>(height) / step) / 2;
        const std::vector<std::uint8_t>& source = mask.Pixels();
        const auto alphaAt = [&](int x, int y) {
            return source[(static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)) * 4 + 3];
        };
        const int span = std::max(1, static_cast<int>(std::ceil(step)));
        for (int y = static_cast<int>(offsetY); y < static_cast<int>(std::ceil(offsetY + height / step)); ++y) {
            for (int x = static_cast<int>(offsetX); x < static_cast<int>(std::ceil(offsetX + width / step)); ++x) {
                const int sx = static_cast<int>((static_cast<float>(x) - offsetX) * step);
                const int sy = static_cast<int>((static_cast<float>(y) - offsetY) * step);
                int sum = 0;
                for (int dy = 0; dy < span; ++dy) {
                    for (int dx = 0; dx < span; ++dx) sum += alphaAt(sx + dx, sy + dy);
                }
                if (sum) Blend(x, y, color, static_cast<float>(sum) / (255.0f * static_cast<float>(span * span)));
            }
        }
    }

    TexturePtr Finish() { return std::make_shared<Texture>(size_, size_, PixelFormat::RGBA32, std::move(pixels_)); }

private:
    void Blend(int x, int y, Color color, float coverage) {
        if (x < 0 || y < 0 || x >= size_ || y >= size_) return;
        BlendOver(pixels_.data() + (static_cast<std::size_t>(y) * size_ + x) * 4, ToByte(color.r), ToByte(color.g), ToByte(color.b),
                  coverage * color.a);
    }

    int size_;
    std::vector<std::uint8_t> pixels_;
};

Color Scaled(Color color, float factor) {
    return {std::min(1.0f, color.r * factor), std::min(1.0f, color.g * factor), std::min(1.0f, color.b * factor), 1};
}

std::function<bool(float, float)> RoundedSquare(float inset, float size, float radius) {
    return [=](float x, float y) {
        const float cx = std::clamp(x, inset + radius, size - inset - radius);
        const float cy = std::clamp(y, inset + radius, size - inset - radius);
        return x >= inset && y >= inset && x <= size - inset && y <= size - inset &&
               (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

std::function<bool(float, float)> Disc(float cx, float cy, float radius) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

// The pictogram's white mask, none when the face names none or it is not
// among the built-in images.
TexturePtr LoadPictogram(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::optional<std::filesystem::path> path = Resources::Find(name);
    return path ? LoadImageFile(path->string()) : nullptr;
}

void DrawFrame(Picture& picture, const FaceSpec& spec, float s) {
    const Color edge = Scaled(spec.gradeColor, 0.55f);
    if (spec.shape == FaceSpec::Shape::Card) {
        picture.Fill(RoundedSquare(0, s, s * 0.16f), edge);
        picture.Fill(RoundedSquare(s * 0.05f, s, s * 0.12f), spec.gradeColor);
        picture.Fill(RoundedSquare(s * 0.1f, s, s * 0.08f), Scaled(spec.gradeColor, 0.42f));
    } else {
        picture.Fill(Disc(s / 2, s / 2, s / 2), edge);
        picture.Fill(Disc(s / 2, s / 2, s * 0.46f), spec.gradeColor);
        picture.Fill(Disc(s / 2, s / 2, s * 0.4f), Scaled(spec.gradeColor, 0.42f));
    }
}

// One pip per grade step along the top, small enough to leave the
// pictogram and the name their room.
void DrawPips(Picture& picture, const FaceSpec& spec, float s) {
    const int pips = std::clamp(spec.grade + 1, 1, 6);
    for (int pip = 0; pip < pips; ++pip) {
        const float x = s / 2 + (static_cast<float>(pip) - static_cast<float>(pips - 1) / 2) * s * 0.09f;
        picture.Fill(Disc(x, s * 0.17f, s * 0.03f), {1, 1, 1, 0.95f});
    }
}

// The name in white on a dark band below the middle, as large as fits the
// band: it must stay readable where a card is drawn at a third of its size,
// and leave the bottom edge to the level that cells write there.
void DrawName(Picture& picture, Fonts& fonts, const FaceSpec& spec, float s) {
    const float bandTop = s * 0.58f;
    const float bandBottom = s * 0.82f;
    const float inset = spec.shape == FaceSpec::Shape::Card ? s * 0.1f : s * 0.14f;
    picture.Fill([=](float x, float y) { return y >= bandTop && y <= bandBottom && x >= inset && x <= s - inset; },
                 {0, 0, 0, 0.55f});
    if (spec.shortName.empty()) return;
    const float room = s - 2 * inset - s * 0.04f;
    int fontSize = std::max(8, static_cast<int>((bandBottom - bandTop) * 0.95f));
    while (fontSize > 8 && fonts.LineWidth(spec.shortName, fontSize) > room) --fontSize;
    const TextLines lines =
        LayOutText(spec.shortName, {{0, spec.shortName.size(), Color{1, 1, 1, 1}}}, TextStyle{fontSize, 1, room}, fonts);
    const TexturePtr text = fonts.Rasterise(lines, fontSize, TextAnchor::MiddleCenter, false);
    if (!text) return;
    const int left = (static_cast<int>(s) - text->Width()) / 2;
    const int top = static_cast<int>((bandTop + bandBottom) / 2) - text->Height() / 2;
    // A dark copy one pixel down keeps thin strokes apart from the band when scaled down.
    picture.Stamp(*text, left, top + 1, Color{0, 0, 0, 0.8f});
    picture.Stamp(*text, left, top);
}

}  // namespace

TexturePtr MakeFace(Fonts& fonts, const FaceSpec& spec) {
    const int size = std::clamp(spec.size, 16, 1024);
    const float s = static_cast<float>(size);
    Picture picture(size);
    DrawFrame(picture, spec, s);
    DrawPips(picture, spec, s);
    if (const TexturePtr pictogram = LoadPictogram(spec.pictogram)) {
        const float side = s * 0.34f;
        picture.StampMask(*pictogram, (s - side) / 2, s * 0.22f, side, {1, 1, 1, 0.95f});
    }
    DrawName(picture, fonts, spec, s);
    return picture.Finish();
}

}  // namespace engine::platform
