#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/platform/ScaledSprites.h"
#include "engine/platform/TextureCache.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Sprite.h"

namespace engine {
class Camera;
class Canvas;
class Engine;
class Image;
class LineRenderer;
class SceneObject;
class SpriteRenderer;
struct Material;
struct Sprite;
}  // namespace engine

namespace engine::platform {

class Fonts;

// Draws the engine's scene into an SDL renderer, the engine's screen
// letterboxed into the renderer's output as SDL's logical size would place
// it (the logical size stays set for input), but drawn in output pixels:
// labels are rasterised at the size they are drawn at, so a window smaller
// or larger than the screen, or a denser display, gets whole strokes. World sprites and camera and world canvases
// come first, by sorting layer, order and hierarchy; then the overlays by
// sorting order and hierarchy. Within a canvas objects draw in hierarchy
// order: an inactive object, a disabled graphic or a group faded to nothing
// draws nothing below it; group alphas multiply down the tree; a rect mask
// clips everything below it to its rectangle's bounds on the screen (nested
// masks intersect). A label is rasterised again only when what it shows
// or the size it is drawn at changed. Main thread only.
class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer& renderer, Fonts& fonts);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    Color clearColor{0.08f, 0.09f, 0.12f, 1};

    void Draw(const Engine& engine);
    // Draws only when the frame would differ from the one this renderer
    // drew last (what is drawn, where, the pictures' contents, the output's
    // size); false when the target already shows it. For a window whose
    // picture nothing else touches: an idle screen costs no drawing.
    bool DrawIfChanged(const Engine& engine);
    TextureCache& Textures() { return textures_; }
    // Off: every sprite is scaled by the renderer as it is drawn (the direct
    // path the scaled pictures are checked against).
    void SetScaledSprites(bool on) { useScaled_ = on; }
    const ScaledSprites& Scaled() const { return scaled_; }
    // How many times labels were rasterised so far.
    std::uint64_t Rasterisations() const { return rasterisations_; }

private:
    struct WorldItem {
        const SpriteRenderer* sprite;
        SceneObject* canvasRoot;
        const Canvas* canvas;
        int layer;
        int order;
        std::uint32_t sequence;
    };
    // A shadow or an outline, as the label's picture carries it.
    struct LabelEffect {
        Color color;
        Vec2 distance;
        bool outline = false;
        friend bool operator==(const LabelEffect&, const LabelEffect&) = default;
    };
    static constexpr std::size_t kMostEffects = 4;
    struct LabelEffects {
        std::array<LabelEffect, kMostEffects> effects{};
        std::size_t count = 0;
        friend bool operator==(const LabelEffects&, const LabelEffects&) = default;
    };
    struct LabelEntry {
        std::string text;
        int fontSize = 0;
        int pixelSize = 0;
        Color color;
        float width = 0;
        // The rectangle a fitted label fits into (zero for one that overflows).
        Vec2 box;
        TextFit fit = TextFit::Overflow;
        int minFontSize = 0;
        // The size the text was fitted at, which its effects are made at too.
        int fittedFontSize = 0;
        float lineSpacing = 0;
        bool richText = false;
        bool wrap = false;
        TextAnchor alignment = TextAnchor::UpperLeft;
        LabelEffects effects;
        // The letters with their shadows and outlines beneath, and where
        // the letters' own top left lies in it, in pixels.
        TexturePtr picture;
        int padLeft = 0;
        int padTop = 0;
        int lettersWidth = 0;
        int lettersHeight = 0;
        std::uint64_t lastFrame = 0;
    };
    struct UvFrame {
        Rect local;
        Vec2 uvAtMin;
        Vec2 uvAtMax;
        Vec2 At(Vec2 point) const;
    };

    // What a frame draws, recorded first so that an unchanged frame can be
    // told before anything is drawn, then replayed into the renderer.
    struct Command {
        enum class Kind : std::uint8_t { Clip, Fill, Copy, Geometry, Line };
        Kind kind = Kind::Clip;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Color color{255, 255, 255, 255};
        SDL_Texture* texture = nullptr;
        bool wholeSource = true;
        SDL_Rect source{};
        SDL_Rect target{};
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        SDL_FPoint from{}, to{};
        // A copy of one texel to a pixel, any part of which can be copied alone.
        bool texelPerPixel = false;
        // Where it draws after its clip, and whether later opaque drawings
        // cover all of that.
        SDL_Rect shown{};
        bool hidden = false;
        // When they cover some of it: the parts they leave, in pieces_,
        // which are all that is drawn of it.
        int firstPiece = 0;
        int pieceCount = 0;
    };
    static constexpr std::size_t kMostCovers = 8;
    static constexpr std::size_t kMostPieces = 16;
    struct Covers {
        std::array<SDL_Rect, kMostCovers> rects{};
        std::size_t count = 0;
        void Add(const SDL_Rect& rect);
    };
    void Record(const Engine& engine);
    std::uint64_t FrameHash() const;
    void Replay();
    void HideCovered();
    void CutAway(Command& command, const Covers& covers);
    void ReplayCopy(const Command& command);
    void SetClip();
    void Fill(const SDL_Rect& target, SDL_Color color);
    void CopyTexture(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& target, SDL_Color color, SDL_BlendMode blend);

    void Collect(SceneObject& object, std::uint32_t& sequence);
    void DrawTree(const SceneObject& object, const Affine2& view, float alpha);
    void DrawLines(const Affine2& view);
    void DrawImage(const Image& image, const Affine2& world, float alpha);
    void DrawLabel(const Label& label, const Affine2& world, float alpha);
    void DrawSprite(const SpriteRenderer& renderer, const Affine2& view);
    LabelEntry& Rasterised(const Label& label, Vec2 rectSize, const LabelEffects& effects, float scale);
    void BakeEffects(LabelEntry& entry, const TextLines& lines, float scale);
    void FitView(int outputWidth, int outputHeight);
    Vec2 ToPixels(Vec2 screenPoint) const;
    void Copy(SDL_Texture* texture, const SDL_Rect& target, SDL_Color color);

    TexturePtr Resolve(const Sprite& sprite);
    void AddVertex(const Affine2& world, Vec2 local, Vec2 uv, SDL_Color color);
    bool CutToScreen(const Affine2& world, UvFrame& frame) const;
    void AddQuad(const Affine2& world, const UvFrame& whole, SDL_Color color);
    void AddSliced(const Affine2& world, const UvFrame& frame, const Sprite& sprite, Vec2 textureSize, SDL_Color color);
    void AddFilled(const Affine2& world, const UvFrame& frame, const Image& image, SDL_Color color);
    void AddRadial(const Affine2& world, const UvFrame& frame, const Image& image, SDL_Color color);
    void Flush(SDL_Texture* texture);
    // A drawing in whole output pixels: what is cut away is skipped, a
    // plain colour filled, a picture copied from its scaled copy. False
    // when it must be drawn directly (turned or mirrored, or no scaled
    // copy yet).
    struct Upright {
        Rect local;
        Rect shown;  // the part of `local` a fill shows
        const TexturePtr* texture = nullptr;
        Rect source;  // texels from the top left
        const SpriteBorder* border = nullptr;
        bool greyscale = false;
        bool flipX = false;
        bool flipY = false;
    };
    bool DrawUpright(const Affine2& world, const Upright& drawing, SDL_Color color);
    SDL_Rect PixelRect(const Affine2& world, const Rect& local) const;
    void CopyParts(SDL_Texture* texture, const ScaledKey& key, const SDL_Rect& whole, const SDL_Rect& shown, SDL_Color color);
    void SlicedCuts(const Affine2& world, const Upright& drawing, const SDL_Rect& whole, ScaledKey& key) const;
    bool PushClip(const SceneObject& object, const Affine2& world, SDL_Rect& saved, bool& savedOn);
    void PopClip(const SDL_Rect& saved, bool savedOn);

    SDL_Renderer& renderer_;
    Fonts& fonts_;
    TextureCache textures_;
    ScaledSprites scaled_;
    bool useScaled_ = true;
    float screenWidth_ = 0;
    float screenHeight_ = 0;
    // Output pixels per screen point, and where the screen's top left lies.
    float pixelScale_ = 1;
    SDL_Rect viewport_{};
    std::uint64_t frame_ = 0;
    std::uint64_t rasterisations_ = 0;
    SDL_Rect clip_{};
    bool clipOn_ = false;
    const Camera* camera_ = nullptr;
    std::vector<SceneObject*> roots_;
    std::vector<WorldItem> world_;
    std::vector<WorldItem> overlays_;
    std::vector<const LineRenderer*> lines_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::size_t batchVertex_ = 0;
    std::size_t batchIndex_ = 0;
    std::vector<Command> commands_;
    std::vector<SDL_Rect> pieces_;
    SDL_Color clear_{};
    int logicalWidth_ = 0;
    int logicalHeight_ = 0;
    std::uint64_t drawnHash_ = 0;
    bool drawnOnce_ = false;
    std::unordered_map<std::uint64_t, LabelEntry> labels_;
};

}  // namespace engine::platform
