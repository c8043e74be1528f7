#include "engine/platform/FaceArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/platform/Fonts.h"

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

    void Stamp(const Texture& text, int left, int top) {
        const std::vector<std::uint8_t>& source = text.Pixels();
        for (int y = 0; y < text.Height(); ++y) {
            for (int x = 0; x < text.Width(); ++x) {
                const std::uint8_t* pixel = source.data() + (static_cast<std::size_t>(y) * text.Width() + x) * 4;
                if (pixel[3] == 0) continue;
                Blend(left + x, top + y, {pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, 1}, pixel[3] / 255.0f);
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

}  // namespace

TexturePtr MakeFace(Fonts& fonts, const FaceSpec& spec) {
    const int size = std::clamp(spec.size, 16, 1024);
    const float s = static_cast<float>(size);
    Picture picture(size);
    const Color edge = Scaled(spec.gradeColor, 0.55f);
    if (spec.shape == FaceSpec::Shape::Card) {
        picture.Fill(RoundedSquare(0, s, s * 0.16f), edge);
        picture.Fill(RoundedSquare(s * 0.05f, s, s * 0.12f), spec.gradeColor);
        picture.Fill(RoundedSquare(s * 0.12f, s, s * 0.08f), Scaled(spec.gradeColor, 0.75f));
    } else {
        picture.Fill(Disc(s / 2, s / 2, s / 2), edge);
        picture.Fill(Disc(s / 2, s / 2, s * 0.45f), spec.gradeColor);
        picture.Fill(Disc(s / 2, s / 2, s * 0.36f), Scaled(spec.gradeColor, 0.75f));
    }
    const int pips = std::clamp(spec.grade + 1, 1, 6);
    for (int pip = 0; pip < pips; ++pip) {
        const float x = s / 2 + (static_cast<float>(pip) - static_cast<float>(pips - 1) / 2) * s * 0.11f;
        picture.Fill(Disc(x, s * 0.8f, s * 0.04f), {1, 1, 1, 0.95f});
    }
    if (!spec.shortName.empty()) {
        const int fontSize = std::max(8, size / 4);
        const TextLines lines = LayOutText(spec.shortName, {{0, spec.shortName.size(), Color{1, 1, 1, 1}}},
                                           TextStyle{fontSize, 1, s * 0.8f}, fonts);
        if (const TexturePtr text = fonts.Rasterise(lines, fontSize, TextAnchor::MiddleCenter, false)) {
            picture.Stamp(*text, (size - text->Width()) / 2, static_cast<int>(s * 0.42f) - text->Height() / 2);
        }
    }
    return picture.Finish();
}

}  // namespace engine::platform
