#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Texture.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::platform {

// Blends a colour with `alpha` (0..1) over an RGBA pixel, straight alpha.
void BlendOver(std::uint8_t* target, std::uint8_t r, std::uint8_t g, std::uint8_t b, float alpha);

// A 0..1 colour channel as a byte, out-of-range values clamped.
std::uint8_t ToByte(float channel);

// The Debian fonts the client draws with, first found first: Nanum Gothic
// covers Latin and Hangul, DejaVu Sans is the fallback.
std::vector<std::string> DefaultFontFiles();

// One font file opened at each size asked for, from the first of the files
// given that opens. No usable file is logged once; then there is no font,
// labels show nothing and the metrics are the fixed ones. Main thread only;
// needs an SdlSession.
class Fonts final : public TextMetrics {
public:
    explicit Fonts(std::vector<std::string> files = DefaultFontFiles());
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    bool HasFont() const { return !file_.empty(); }
    const std::string& File() const { return file_; }
    // Null without a font; sizes are clamped to 1..500.
    TTF_Font* At(int size);

    float LineWidth(std::string_view text, int fontSize) override;
    float LineHeight(int fontSize) override;

    // The text laid out at `fontSize` in RGBA pixels, each span in its colour, lines
    // aligned as `alignment` says within the widest; with `mask` every
    // letter is white instead (shadows and outlines tint it). With a
    // `scale` the letters are drawn at the font size it gives, the lines
    // where the layout put them scaled, so a label drawn smaller or larger
    // than its layout size still gets whole strokes. Null for an empty text
    // or without a font.
    TexturePtr Rasterise(const TextLines& lines, int fontSize, TextAnchor alignment, bool mask, float scale = 1);
    // The font size that letters of `fontSize` drawn `scale` times as large get.
    static int PixelSize(int fontSize, float scale);

private:
    std::string file_;
    std::map<int, TTF_Font*> opened_;
    FixedTextMetrics fixed_;
    std::string scratch_;
    std::vector<int> lineWidths_;
};

}  // namespace engine::platform
