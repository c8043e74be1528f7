#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/platform/TextureCache.h"
#include "engine/widgets/Label.h"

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

// Draws the engine's scene into an SDL renderer whose logical size it sets
// to the engine's screen size. World sprites and camera and world canvases
// come first, by sorting layer, order and hierarchy; then the overlays by
// sorting order and hierarchy. Within a canvas objects draw in hierarchy
// order: an inactive object, a disabled graphic or a group faded to nothing
// draws nothing below it; group alphas multiply down the tree; a rect mask
// clips everything below it to its rectangle's bounds on the screen (nested
// masks intersect). A label is rasterised again only when what it shows
// changed. Main thread only.
class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer& renderer, Fonts& fonts);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    Color clearColor{0.08f, 0.09f, 0.12f, 1};

    void Draw(const Engine& engine);
    TextureCache& Textures() { return textures_; }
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
    struct LabelEntry {
        std::string text;
        int fontSize = 0;
        Color color;
        float width = 0;
        // The rectangle a fitted label fits into (zero for one that overflows).
        Vec2 box;
        TextFit fit = TextFit::Overflow;
        int minFontSize = 0;
        float lineSpacing = 0;
        bool richText = false;
        bool wrap = false;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool withMask = false;
        TexturePtr colour;
        TexturePtr mask;
        Vec2 size;
        std::uint64_t lastFrame = 0;
    };
    struct UvFrame {
        Rect local;
        Vec2 uvAtMin;
        Vec2 uvAtMax;
        Vec2 At(Vec2 point) const;
    };

    void Collect(SceneObject& object, std::uint32_t& sequence);
    void DrawTree(const SceneObject& object, const Affine2& view, float alpha);
    void DrawLines(const Affine2& view);
    void DrawImage(const Image& image, const Affine2& world, float alpha);
    void DrawLabel(const Label& label, const Affine2& world, float alpha);
    void DrawSprite(const SpriteRenderer& renderer, const Affine2& view);
    LabelEntry& Rasterised(const Label& label, Vec2 rectSize, bool withMask);

    SDL_Texture* Resolve(const Sprite& sprite, bool greyscale, TexturePtr& texture);
    void AddVertex(const Affine2& world, Vec2 local, Vec2 uv, SDL_Color color);
    bool CutToScreen(const Affine2& world, UvFrame& frame) const;
    void AddQuad(const Affine2& world, const UvFrame& whole, SDL_Color color);
    void AddSliced(const Affine2& world, const UvFrame& frame, const Sprite& sprite, Vec2 textureSize, SDL_Color color);
    void AddFilled(const Affine2& world, const UvFrame& frame, const Image& image, SDL_Color color);
    void AddRadial(const Affine2& world, const UvFrame& frame, const Image& image, SDL_Color color);
    void Flush(SDL_Texture* texture);
    bool PushClip(const SceneObject& object, const Affine2& world, SDL_Rect& saved, bool& savedOn);
    void PopClip(const SDL_Rect& saved, bool savedOn);

    SDL_Renderer& renderer_;
    Fonts& fonts_;
    TextureCache textures_;
    float screenWidth_ = 0;
    float screenHeight_ = 0;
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
    std::unordered_map<std::uint64_t, LabelEntry> labels_;
};

}  // namespace engine::platform
