#include "engine/platform/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/LineRenderer.h"
#include "engine/SceneObject.h"
#include "engine/platform/Fonts.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/CanvasGroup.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/SpriteRenderer.h"
#include "engine/widgets/TextEffect.h"

namespace engine::platform {

namespace {

constexpr float kPi = 3.14159265358979f;
// Labels not drawn for this many frames give their pixels back.
constexpr std::uint64_t kLabelKeepFrames = 120;

Color Shade(Color color, const Material& material, float alpha) {
    Color shaded{color.r * material.tint.r, color.g * material.tint.g, color.b * material.tint.b,
                 color.a * material.tint.a * alpha};
    if (material.greyscale) {
        const float grey = shaded.r * 0.3f + shaded.g * 0.59f + shaded.b * 0.11f;
        shaded.r = shaded.g = shaded.b = grey;
    }
    return shaded;
}

SDL_Color ToSdl(Color color) { return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)}; }

template <class T>
const T* Find(const SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        if (const auto* found = dynamic_cast<const T*>(&object.GetComponentAt(i)); found && found->Enabled()) return found;
    }
    return nullptr;
}

bool DrawsBefore(const auto& a, const auto& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
}

// A rectangle of the given proportions, as large as fits, centred in `rect`.
Rect Fitted(Rect rect, float aspect) {
    if (!(aspect > 0) || !(rect.size.y > 0)) return rect;
    Vec2 size = rect.size;
    if (size.x / size.y > aspect) {
        size.x = size.y * aspect;
    } else {
        size.y = size.x / aspect;
    }
    return {rect.min + (rect.size - size) * 0.5f, size};
}

float HorizontalShare(TextAnchor alignment) {
    const int column = static_cast<int>(alignment) % 3;
    return static_cast<float>(column) * 0.5f;
}

float VerticalShareFromTop(TextAnchor alignment) {
    const int row = static_cast<int>(alignment) / 3;
    return static_cast<float>(row) * 0.5f;
}

}  // namespace

Vec2 SceneRenderer::UvFrame::At(Vec2 point) const {
    const Vec2 share{local.size.x != 0 ? (point.x - local.min.x) / local.size.x : 0,
                     local.size.y != 0 ? (point.y - local.min.y) / local.size.y : 0};
    return uvAtMin + (uvAtMax - uvAtMin) * share;
}

SceneRenderer::SceneRenderer(SDL_Renderer& renderer, Fonts& fonts)
    : renderer_(renderer), fonts_(fonts), textures_(renderer) {}

void SceneRenderer::Draw(const Engine& engine) {
    ++frame_;
    const Vec2 screen = engine.ScreenSize();
    screenWidth_ = screen.x;
    screenHeight_ = screen.y;
    int logicalWidth = 0;
    int logicalHeight = 0;
    SDL_RenderGetLogicalSize(&renderer_, &logicalWidth, &logicalHeight);
    const int width = static_cast<int>(std::lround(screen.x));
    const int height = static_cast<int>(std::lround(screen.y));
    if (logicalWidth != width || logicalHeight != height) SDL_RenderSetLogicalSize(&renderer_, width, height);
    SDL_RenderSetClipRect(&renderer_, nullptr);
    clipOn_ = false;
    const SDL_Color clear = ToSdl(clearColor);
    SDL_SetRenderDrawColor(&renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(&renderer_);

    engine.CollectRootObjects(roots_);
    world_.clear();
    overlays_.clear();
    lines_.clear();
    camera_ = nullptr;
    std::uint32_t sequence = 0;
    for (SceneObject* root : roots_) {
        if (!root->ActiveInHierarchy()) continue;
        Canvas* canvas = root->GetComponent<Canvas>();
        if (canvas && !canvas->Enabled()) canvas = nullptr;
        if (canvas) canvas->FitToScreen();
        const bool inWorld = canvas && canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay;
        const WorldItem item{nullptr, root, canvas, canvas ? canvas->sortingLayer : 0, canvas ? canvas->sortingOrder : 0,
                             sequence++};
        (inWorld ? world_ : overlays_).push_back(item);
        Collect(*root, sequence);
    }
    std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) { return DrawsBefore(a, b); });
    // Overlays sort by order alone.
    std::sort(overlays_.begin(), overlays_.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });

    const Affine2 onScreen;
    const Affine2 throughCamera = camera_ ? camera_->WorldToScreenMatrix() : Affine2{};
    for (const WorldItem& item : world_) {
        if (item.sprite) {
            if (camera_) DrawSprite(*item.sprite, throughCamera);
        } else if (item.canvas->renderMode == Canvas::RenderMode::ScreenSpaceCamera) {
            DrawTree(*item.canvasRoot, onScreen, 1);
        } else if (camera_) {
            DrawTree(*item.canvasRoot, throughCamera, 1);
        }
    }
    if (camera_) DrawLines(throughCamera);
    for (const WorldItem& item : overlays_) DrawTree(*item.canvasRoot, onScreen, 1);
    SDL_RenderSetClipRect(&renderer_, nullptr);
    clipOn_ = false;

    if (frame_ % kLabelKeepFrames == 0) {
        textures_.DropUnused();
        std::erase_if(labels_, [this](const auto& entry) { return entry.second.lastFrame + kLabelKeepFrames < frame_; });
    }
}

void SceneRenderer::Collect(SceneObject& object, std::uint32_t& sequence) {
    if (!object.ActiveSelf()) return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.GetComponentAt(i);
        if (!component.Enabled()) continue;
        if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&component)) {
            world_.push_back({sprite, nullptr, nullptr, sprite->sortingLayer, sprite->sortingOrder, sequence++});
        } else if (const auto* camera = dynamic_cast<const Camera*>(&component)) {
            if (!camera_ || (camera->isMain && !camera_->isMain)) camera_ = camera;
        } else if (const auto* lines = dynamic_cast<const LineRenderer*>(&component)) {
            lines_.push_back(lines);
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) Collect(object.GetChild(i), sequence);
}

void SceneRenderer::DrawLines(const Affine2& view) {
    for (const LineRenderer* lines : lines_) {
        const Affine2 world = view * lines->Transform().LocalToWorld();
        const SDL_Color color = ToSdl(lines->color);
        SDL_SetRenderDrawColor(&renderer_, color.r, color.g, color.b, color.a);
        for (const auto& [from, to] : lines->segments) {
            // The engine's y runs up, the renderer's down.
            const Vec2 a = world.Apply(from.xy());
            const Vec2 b = world.Apply(to.xy());
            SDL_RenderDrawLineF(&renderer_, a.x, screenHeight_ - a.y, b.x, screenHeight_ - b.y);
        }
    }
}

void SceneRenderer::DrawTree(const SceneObject& object, const Affine2& view, float alpha) {
    if (!object.ActiveSelf()) return;
    if (const CanvasGroup* group = Find<CanvasGroup>(object)) alpha *= group->Alpha();
    if (alpha <= 0) return;
    const Affine2 world = view * object.Transform().LocalToWorld();
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        const Component& component = object.GetComponentAt(i);
        if (!component.Enabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(&component)) {
            DrawImage(*image, world, alpha);
        } else if (const auto* label = dynamic_cast<const Label*>(&component)) {
            DrawLabel(*label, world, alpha);
        }
    }
    if (object.ChildCount() == 0) return;
    SDL_Rect saved{};
    bool savedOn = false;
    if (!PushClip(object, world, saved, savedOn)) return;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) DrawTree(object.GetChild(i), view, alpha);
    PopClip(saved, savedOn);
}

bool SceneRenderer::PushClip(const SceneObject& object, const Affine2& world, SDL_Rect& saved, bool& savedOn) {
    saved = clip_;
    savedOn = clipOn_;
    if (!Find<RectMask>(object)) return true;
    const Rect local = object.Transform().LocalRect();
    const Vec2 corners[] = {local.min, {local.min.x, local.max().y}, local.max(), {local.max().x, local.min.y}};
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const Vec2 corner : corners) {
        const Vec2 point = world.Apply(corner);
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, screenHeight_ - point.y);
        bottom = std::max(bottom, screenHeight_ - point.y);
    }
    SDL_Rect mask{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)), 0, 0};
    mask.w = static_cast<int>(std::ceil(right)) - mask.x;
    mask.h = static_cast<int>(std::ceil(bottom)) - mask.y;
    SDL_Rect clipped = mask;
    if (clipOn_ && !SDL_IntersectRect(&clip_, &mask, &clipped)) return false;
    // SDL reads an empty clip rectangle as no clipping at all.
    if (clipped.w <= 0 || clipped.h <= 0) return false;
    clip_ = clipped;
    clipOn_ = true;
    SDL_RenderSetClipRect(&renderer_, &clip_);
    return true;
}

void SceneRenderer::PopClip(const SDL_Rect& saved, bool savedOn) {
    if (saved.x == clip_.x && saved.y == clip_.y && saved.w == clip_.w && saved.h == clip_.h && savedOn == clipOn_) return;
    clip_ = saved;
    clipOn_ = savedOn;
    SDL_RenderSetClipRect(&renderer_, clipOn_ ? &clip_ : nullptr);
}

SDL_Texture* SceneRenderer::Resolve(const Sprite& sprite, bool greyscale, TexturePtr& texture) {
    texture = sprite.texture ? sprite.texture : (sprite.name.empty() ? nullptr : textures_.BuiltIn(sprite.name));
    return texture ? textures_.Upload(texture, greyscale) : nullptr;
}

void SceneRenderer::AddVertex(const Affine2& world, Vec2 local, Vec2 uv, SDL_Color color) {
    const Vec2 point = world.Apply(local);
    // Never past the texture's edge, not even by a rounding error: SDL's
    // software renderer reads outside the texture for such coordinates.
    vertices_.push_back({{point.x, screenHeight_ - point.y}, color, {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)}});
}

// An upright quad cut to the screen, so SDL never rasterises triangles
// reaching far past it (its software renderer misreads textures for some).
// False when nothing of it is on the screen.
bool SceneRenderer::CutToScreen(const Affine2& world, UvFrame& frame) const {
    if (world.b != 0 || world.c != 0 || world.a == 0 || world.d == 0) return true;
    const Vec2 corner = world.Apply(frame.local.min);
    const Vec2 opposite = world.Apply(frame.local.max());
    const float left = std::max(std::min(corner.x, opposite.x), 0.0f);
    const float right = std::min(std::max(corner.x, opposite.x), screenWidth_);
    const float bottom = std::max(std::min(corner.y, opposite.y), 0.0f);
    const float top = std::min(std::max(corner.y, opposite.y), screenHeight_);
    if (left >= right || bottom >= top) return false;
    const bool inside = left == std::min(corner.x, opposite.x) && right == std::max(corner.x, opposite.x) &&
                        bottom == std::min(corner.y, opposite.y) && top == std::max(corner.y, opposite.y);
    if (inside) return true;
    const Affine2 back = world.Inverse();
    const Vec2 a = back.Apply({left, bottom});
    const Vec2 b = back.Apply({right, top});
    const Rect cut{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
    frame = UvFrame{cut, frame.At(cut.min), frame.At(cut.max())};
    return true;
}

void SceneRenderer::AddQuad(const Affine2& world, const UvFrame& whole, SDL_Color color) {
    if (whole.local.size.x == 0 || whole.local.size.y == 0) return;
    UvFrame frame = whole;
    if (!CutToScreen(world, frame)) return;
    const int first = static_cast<int>(vertices_.size());
    const Vec2 min = frame.local.min;
    const Vec2 max = frame.local.max();
    AddVertex(world, min, frame.uvAtMin, color);
    AddVertex(world, {min.x, max.y}, {frame.uvAtMin.x, frame.uvAtMax.y}, color);
    AddVertex(world, max, frame.uvAtMax, color);
    AddVertex(world, {max.x, min.y}, {frame.uvAtMax.x, frame.uvAtMin.y}, color);
    for (const int corner : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + corner);
}

void SceneRenderer::AddSliced(const Affine2& world, const UvFrame& frame, const Sprite& sprite, Vec2 textureSize,
                              SDL_Color color) {
    const SpriteBorder& border = sprite.border;
    const Rect rect = frame.local;
    // Borders wider than the rectangle shrink in proportion, as the
    // corners would otherwise overlap.
    const float fitX = border.left + border.right > rect.size.x ? rect.size.x / (border.left + border.right) : 1;
    const float fitY = border.bottom + border.top > rect.size.y ? rect.size.y / (border.bottom + border.top) : 1;
    const float xs[] = {rect.min.x, rect.min.x + border.left * fitX, rect.max().x - border.right * fitX, rect.max().x};
    const float ys[] = {rect.min.y, rect.min.y + border.bottom * fitY, rect.max().y - border.top * fitY, rect.max().y};
    const Vec2 uvStep{textureSize.x > 0 ? 1 / textureSize.x : 0, textureSize.y > 0 ? 1 / textureSize.y : 0};
    const float us[] = {frame.uvAtMin.x, frame.uvAtMin.x + border.left * uvStep.x, frame.uvAtMax.x - border.right * uvStep.x,
                        frame.uvAtMax.x};
    // Texture rows run downwards, so the bottom border moves v up.
    const float vs[] = {frame.uvAtMin.y, frame.uvAtMin.y - border.bottom * uvStep.y, frame.uvAtMax.y + border.top * uvStep.y,
                        frame.uvAtMax.y};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const UvFrame cell{{{xs[column], ys[row]}, {xs[column + 1] - xs[column], ys[row + 1] - ys[row]}},
                               {us[column], vs[row]},
                               {us[column + 1], vs[row + 1]}};
            AddQuad(world, cell, color);
        }
    }
}

void SceneRenderer::AddFilled(const Affine2& world, const UvFrame& frame, const Image& image, SDL_Color color) {
    const float amount = image.FillAmount();
    if (amount <= 0) return;
    if (image.fillMethod == Image::FillMethod::Radial360) {
        AddRadial(world, frame, image, color);
        return;
    }
    Rect shown = frame.local;
    if (image.fillMethod == Image::FillMethod::Horizontal) {
        shown.size.x *= amount;
        if (image.fillOrigin == 1) shown.min.x = frame.local.max().x - shown.size.x;
    } else {
        shown.size.y *= amount;
        if (image.fillOrigin == 1) shown.min.y = frame.local.max().y - shown.size.y;
    }
    AddQuad(world, {shown, frame.At(shown.min), frame.At(shown.max())}, color);
}

void SceneRenderer::AddRadial(const Affine2& world, const UvFrame& frame, const Image& image, SDL_Color color) {
    const Rect rect = frame.local;
    const Vec2 centre = rect.min + rect.size * 0.5f;
    const Vec2 half = rect.size * 0.5f;
    // Where a ray from the centre at `angle` leaves the rectangle.
    const auto edge = [&](float angle) {
        const Vec2 direction{std::cos(angle), std::sin(angle)};
        const float reachX = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : INFINITY;
        const float reachY = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : INFINITY;
        return centre + direction * std::min(reachX, reachY);
    };
    const float originAngles[] = {kPi / 2, 0, -kPi / 2, kPi};
    const float start = originAngles[std::clamp(image.fillOrigin, 0, 3)];
    const float sweep = image.FillAmount() * 2 * kPi * (image.fillClockwise ? -1.0f : 1.0f);
    // The corners' angles split the sweep so each triangle lies along one edge.
    const float cornerAngle = std::atan2(half.y, half.x);
    const float corners[] = {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle};
    const int first = static_cast<int>(vertices_.size());
    AddVertex(world, centre, frame.At(centre), color);
    const auto addEdgePoint = [&](float angle) {
        const Vec2 point = edge(angle);
        AddVertex(world, point, frame.At(point), color);
    };
    addEdgePoint(start);
    const float step = sweep < 0 ? -1.0f : 1.0f;
    const float end = start + sweep;
    float previous = start;
    // Up to two turns of corner angles cover any start and sweep.
    for (int turn = -2; turn <= 2; ++turn) {
        for (int i = 0; i < 4; ++i) {
            const int index = step > 0 ? i : 3 - i;
            const float corner = corners[index] + static_cast<float>(step > 0 ? turn : -turn) * 2 * kPi;
            if ((corner - previous) * step > 0 && (end - corner) * step > 0) {
                addEdgePoint(corner);
                previous = corner;
            }
        }
    }
    addEdgePoint(end);
    const int last = static_cast<int>(vertices_.size()) - 1;
    for (int at = first + 1; at < last; ++at) {
        indices_.push_back(first);
        indices_.push_back(at);
        indices_.push_back(at + 1);
    }
}

void SceneRenderer::Flush(SDL_Texture* texture) {
    if (!indices_.empty()) {
        SDL_RenderGeometry(&renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    }
    vertices_.clear();
    indices_.clear();
}

void SceneRenderer::DrawImage(const Image& image, const Affine2& world, float alpha) {
    const Color shaded = Shade(image.color, image.material, alpha);
    if (shaded.a <= 0) return;
    TexturePtr texture;
    SDL_Texture* uploaded = image.sprite ? Resolve(image.sprite, image.material.greyscale, texture) : nullptr;
    const Rect rect = image.Transform().LocalRect();
    Vec2 textureSize{1, 1};
    UvFrame frame{rect, {0, 1}, {1, 0}};
    if (uploaded) {
        textureSize = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
        const Rect source = image.sprite.RectIn(texture->Width(), texture->Height());
        frame.uvAtMin = {source.min.x / textureSize.x, 1 - source.min.y / textureSize.y};
        frame.uvAtMax = {source.max().x / textureSize.x, 1 - source.max().y / textureSize.y};
        if (image.preserveAspect && image.type != Image::Type::Sliced && source.size.y > 0) {
            frame.local = Fitted(rect, source.size.x / source.size.y);
        }
    }
    // A grey sprite already carries its grey; the colour is still tinted grey.
    const SDL_Color color = ToSdl(shaded);
    switch (image.type) {
        case Image::Type::Sliced:
            if (uploaded && !image.sprite.border.IsZero()) {
                AddSliced(world, frame, image.sprite, textureSize, color);
                break;
            }
            AddQuad(world, frame, color);
            break;
        case Image::Type::Filled:
            AddFilled(world, frame, image, color);
            break;
        case Image::Type::Simple:
            AddQuad(world, frame, color);
            break;
    }
    Flush(uploaded);
}

SceneRenderer::LabelEntry& SceneRenderer::Rasterised(const Label& label, Vec2 rectSize, bool withMask) {
    LabelEntry& entry = labels_[label.Id().Raw()];
    entry.lastFrame = frame_;
    const float width = label.wrap ? rectSize.x : 0;
    const Vec2 box = label.fit == TextFit::Overflow ? Vec2{} : rectSize;
    // The label's own alpha is applied when drawing, so a fade needs no new pixels.
    const Color opaque{label.color.r, label.color.g, label.color.b, 1};
    const bool same = entry.fontSize == label.fontSize && entry.color == opaque && entry.width == width &&
                      entry.box == box && entry.fit == label.fit && entry.minFontSize == label.minFontSize &&
                      entry.lineSpacing == label.lineSpacing && entry.richText == label.richText &&
                      entry.wrap == label.wrap && entry.alignment == label.alignment && entry.withMask == withMask &&
                      entry.text == label.text;
    if (same) return entry;
    entry.text = label.text;
    entry.fontSize = label.fontSize;
    entry.color = opaque;
    entry.width = width;
    entry.box = box;
    entry.fit = label.fit;
    entry.minFontSize = label.minFontSize;
    entry.lineSpacing = label.lineSpacing;
    entry.richText = label.richText;
    entry.wrap = label.wrap;
    entry.alignment = label.alignment;
    entry.withMask = withMask;
    FittedText fitted = label.Fit(rectSize, fonts_);
    TextLines& lines = fitted.lines;
    for (ColorSpan& span : lines.spans) {
        if (span.color == label.color) span.color = opaque;
    }
    entry.size = lines.Size();
    entry.colour = fonts_.Rasterise(lines, fitted.fontSize, label.alignment, false);
    entry.mask = withMask ? fonts_.Rasterise(lines, fitted.fontSize, label.alignment, true) : nullptr;
    ++rasterisations_;
    return entry;
}

void SceneRenderer::DrawLabel(const Label& label, const Affine2& world, float alpha) {
    if (label.text.empty() || alpha * label.color.a <= 0) return;
    const SceneObject& object = label.Owner();
    bool withMask = false;
    for (std::size_t i = 0; i < object.ComponentCount() && !withMask; ++i) {
        const auto* effect = dynamic_cast<const Shadow*>(&object.GetComponentAt(i));
        withMask = effect && effect->Enabled();
    }
    const Rect rect = label.Transform().LocalRect();
    const LabelEntry& entry = Rasterised(label, rect.size, withMask);
    if (!entry.colour) return;
    const Vec2 size{static_cast<float>(entry.colour->Width()), static_cast<float>(entry.colour->Height())};
    const float left = rect.min.x + (rect.size.x - size.x) * HorizontalShare(label.alignment);
    const float top = rect.max().y - (rect.size.y - size.y) * VerticalShareFromTop(label.alignment);
    const Rect placed{{left, top - size.y}, size};
    const UvFrame frame{placed, {0, 1}, {1, 0}};
    if (entry.mask) {
        SDL_Texture* mask = textures_.Upload(entry.mask, false);
        for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
            const auto* effect = dynamic_cast<const Shadow*>(&object.GetComponentAt(i));
            if (!effect || !effect->Enabled()) continue;
            Color tint = effect->effectColor;
            tint.a *= alpha * label.color.a;
            const SDL_Color color = ToSdl(tint);
            const Vec2 d = effect->effectDistance;
            const bool outline = dynamic_cast<const Outline*>(effect) != nullptr;
            const Vec2 offsets[] = {d, {-d.x, d.y}, {d.x, -d.y}, {-d.x, -d.y}};
            for (int k = 0; k < (outline ? 4 : 1); ++k) {
                UvFrame moved = frame;
                moved.local.min = moved.local.min + offsets[k];
                AddQuad(world, moved, color);
            }
            Flush(mask);
        }
    }
    AddQuad(world, frame, ToSdl(Color{1, 1, 1, alpha * label.color.a}));
    Flush(textures_.Upload(entry.colour, false));
}

void SceneRenderer::DrawSprite(const SpriteRenderer& renderer, const Affine2& view) {
    TexturePtr texture;
    SDL_Texture* uploaded = Resolve(renderer.sprite, renderer.material.greyscale, texture);
    if (!uploaded) return;
    const Color shaded = Shade(renderer.color, renderer.material, 1);
    if (shaded.a <= 0) return;
    const Sprite& sprite = renderer.sprite;
    const Vec2 textureSize{static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    const Rect source = sprite.RectIn(texture->Width(), texture->Height());
    const Vec2 size = source.size * (1 / sprite.pixelsPerUnit);
    const Rect local{Vec2{} - size * sprite.pivot, size};
    UvFrame frame{local,
                  {source.min.x / textureSize.x, 1 - source.min.y / textureSize.y},
                  {source.max().x / textureSize.x, 1 - source.max().y / textureSize.y}};
    if (renderer.flipX) std::swap(frame.uvAtMin.x, frame.uvAtMax.x);
    if (renderer.flipY) std::swap(frame.uvAtMin.y, frame.uvAtMax.y);
    const RectTransform& transform = renderer.Transform();
    // A sprite sits at its object's pivot point, whatever its rectangle.
    const Affine2 world = view * transform.LocalToWorld();
    AddQuad(world, frame, ToSdl(shaded));
    Flush(uploaded);
}

}  // namespace engine::platform
