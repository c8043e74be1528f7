/*
 * Turns the engine's scene into a list of drawing commands in output pixels and plays it through
 * an SDL renderer. Record gathers sprites, lines, a camera and canvases, sorts them and walks the
 * canvas trees, adding clips, fills, copies and triangle batches; Replay marks what later opaque
 * drawings cover and issues the rest. Keeping the two apart lets DrawIfChanged hash a recorded
 * frame and skip Replay when nothing differs. The drawing methods share the view, the clip and the
 * vertex batch, which Record resets first, so they work only inside it.
 */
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

// The tint is multiplied in before the grey is taken, so a tint on a grey material changes only
// the brightness. The grey weights add up to 1, and alpha is left out of them.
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

// The first enabled component of the type, derived classes included; a disabled one is passed over
// and the search goes on.
template <class T>
const T* Find(const SceneObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        if (const auto* found = dynamic_cast<const T*>(&object.GetComponentAt(i)); found && found->Enabled()) return found;
    }
    return nullptr;
}

// Sequence numbers differ within a frame, so no two items tie and std::sort, which is not stable,
// gives the same order each time.
bool DrawsBefore(const auto& a, const auto& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
}

// A rectangle of the given proportions, as large as fits, centred in `rect`.
Rect Fitted(Rect rect, float aspect) {
    // Without a positive aspect and height there is nothing to divide by, and the rectangle stays
    // as it is.
    if (!(aspect > 0) || !(rect.size.y > 0)) return rect;
    Vec2 size = rect.size;
    // A rectangle of 200 by 100 with aspect 1 becomes 100 by 100, moved 50 to the right to stay
    // centred.
    if (size.x / size.y > aspect) {
        size.x = size.y * aspect;
    } else {
        size.y = size.x / aspect;
    }
    return {rect.min + (rect.size - size) * 0.5f, size};
}

// The part of `rect` a horizontal or vertical fill shows.
Rect FilledPart(const Rect& rect, const Image& image) {
    Rect shown = rect;
    const float amount = std::max(image.FillAmount(), 0.0f);
    if (image.fillMethod == Image::FillMethod::Horizontal) {
        shown.size.x *= amount;
        // Origin 1 fills from the far edge: a quarter of a width of 100 shows 75 to 100 instead of
        // 0 to 25.
        if (image.fillOrigin == 1) shown.min.x = rect.max().x - shown.size.x;
    } else {
        // Radial fills do not get here, as DrawImage and AddFilled sort them out before calling.
        shown.size.y *= amount;
        if (image.fillOrigin == 1) shown.min.y = rect.max().y - shown.size.y;
    }
    return shown;
}

// Whole pixels of an effect's distance on one axis. A distance that is not
// zero moves the copy one pixel at least: on a small label a ring that
// rounded to nothing would hide beneath the letters it should set apart.
int EffectPixels(float distance, float scale) {
    const long pixels = std::lround(distance * scale);
    if (pixels != 0 || distance == 0) return static_cast<int>(pixels);
    // A distance of 0.3 at scale 1 rounds to 0 and still moves the copy by 1; -0.3 moves it by -1.
    return distance > 0 ? 1 : -1;
}

// The share of the spare width left of the text: 0, a half or 1. It relies on the anchors being
// numbered in rows of three, so value 5 is the last column of the middle row.
float HorizontalShare(TextAnchor alignment) {
    const int column = static_cast<int>(alignment) % 3;
    return static_cast<float>(column) * 0.5f;
}

// The share of the spare height above the text, from the same numbering: value 5 is in row 1 and
// gives a half.
float VerticalShareFromTop(TextAnchor alignment) {
    const int row = static_cast<int>(alignment) / 3;
    return static_cast<float>(row) * 0.5f;
}

}  // namespace

// Interpolates between the two corners, and beyond them for a point outside. On an axis without
// extent the value at the lower corner is used, which avoids a division by zero.
Vec2 SceneRenderer::UvFrame::At(Vec2 point) const {
    const Vec2 share{local.size.x != 0 ? (point.x - local.min.x) / local.size.x : 0,
                     local.size.y != 0 ? (point.y - local.min.y) / local.size.y : 0};
    return uvAtMin + (uvAtMax - uvAtMin) * share;
}

SceneRenderer::SceneRenderer(SDL_Renderer& renderer, Fonts& fonts)
    : renderer_(renderer), fonts_(fonts), textures_(renderer), scaled_(renderer) {}

// Replays whatever the hash says, but stores it, so that a following DrawIfChanged compares with
// this frame.
void SceneRenderer::Draw(const Engine& engine) {
    Record(engine);
    Replay();
    drawnHash_ = FrameHash();
    drawnOnce_ = true;
}

// Recording happens in either case, so labels and scaled pictures keep their age up to date even
// while the frame on show is left alone.
bool SceneRenderer::DrawIfChanged(const Engine& engine) {
    Record(engine);
    const std::uint64_t hash = FrameHash();
    // Until a frame has been drawn the stored hash means nothing and must not count as a match.
    if (drawnOnce_ && hash == drawnHash_) return false;
    Replay();
    drawnHash_ = hash;
    drawnOnce_ = true;
    return true;
}

void SceneRenderer::Record(const Engine& engine) {
    // Has to rise with each recording: ScaledSprites makes a picture only when asked again under a
    // later number, and labels are aged by it.
    ++frame_;
    const Vec2 screen = engine.ScreenSize();
    screenWidth_ = screen.x;
    screenHeight_ = screen.y;
    logicalWidth_ = static_cast<int>(std::lround(screen.x));
    logicalHeight_ = static_cast<int>(std::lround(screen.y));
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(&renderer_, &outputWidth, &outputHeight);
    // Sets the viewport and scale that ToPixels needs, so it must come before anything is
    // recorded.
    FitView(outputWidth, outputHeight);
    clear_ = ToSdl(clearColor);
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    // The batch starts are positions in the lists just cleared and must go back to zero with them.
    batchVertex_ = batchIndex_ = 0;
    // The first command clips to the view, which keeps drawings out of the letterbox bars.
    clip_ = viewport_;
    clipOn_ = true;
    SetClip();

    engine.CollectRootObjects(roots_);
    world_.clear();
    overlays_.clear();
    lines_.clear();
    camera_ = nullptr;
    std::uint32_t sequence = 0;
    for (SceneObject* root : roots_) {
        if (!root->ActiveInHierarchy()) continue;
        Canvas* canvas = root->GetComponent<Canvas>();
        // A disabled canvas counts as none.
        if (canvas && !canvas->Enabled()) canvas = nullptr;
        // Fitted before the tree is walked, so that what lies beneath is drawn with the new size.
        if (canvas) canvas->FitToScreen();
        const bool inWorld = canvas && canvas->renderMode != Canvas::RenderMode::ScreenSpaceOverlay;
        // A root without a canvas joins the overlays at order 0, and its images and labels are
        // drawn in screen space. The number is taken before Collect, so a canvas comes before
        // sprites of its own tree at equal layer and order.
        const WorldItem item{nullptr, root, canvas, canvas ? canvas->sortingLayer : 0, canvas ? canvas->sortingOrder : 0,
                             sequence++};
        (inWorld ? world_ : overlays_).push_back(item);
        // Finds sprites, cameras and lines at any depth, beneath overlay canvases too; sprites go
        // to world_ wherever they are found.
        Collect(*root, sequence);
    }
    std::sort(world_.begin(), world_.end(), [](const WorldItem& a, const WorldItem& b) { return DrawsBefore(a, b); });
    // Overlays sort by order alone.
    std::sort(overlays_.begin(), overlays_.end(), [](const WorldItem& a, const WorldItem& b) {
        return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
    });

    // The identity: what it is used for has its coordinates in screen points already.
    const Affine2 onScreen;
    const Affine2 throughCamera = camera_ ? camera_->WorldToScreenMatrix() : Affine2{};
    for (const WorldItem& item : world_) {
        if (item.sprite) {
            if (camera_) DrawSprite(*item.sprite, throughCamera);
        } else if (item.canvas->renderMode == Canvas::RenderMode::ScreenSpaceCamera) {
            // Placed on the screen like an overlay, but sorted among the sprites and world
            // canvases.
            DrawTree(*item.canvasRoot, onScreen, 1);
        } else if (camera_) {
            DrawTree(*item.canvasRoot, throughCamera, 1);
        }
    }
    // Lines lie above the whole world and beneath the overlays. Without a camera neither they nor
    // sprites and world canvases are drawn.
    if (camera_) DrawLines(throughCamera);
    for (const WorldItem& item : overlays_) DrawTree(*item.canvasRoot, onScreen, 1);

    // The commands have not been replayed yet and still point at textures; scaled pictures and
    // labels used in this frame carry its number and are too young to go.
    if (frame_ % kLabelKeepFrames == 0) {
        textures_.DropUnused();
        scaled_.DropUnused(frame_);
        // A label last drawn in frame 120 outlives the sweep at 240, as 240 < 240 is false, and
        // goes at 360.
        std::erase_if(labels_, [this](const auto& entry) { return entry.second.lastFrame + kLabelKeepFrames < frame_; });
    }
}

namespace {

// Continues a running hash, so the order in which values are mixed matters.
void Mix(std::uint64_t& hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// Hashes the bytes of the value itself, so a type with padding between its fields has to be mixed
// field by field, as FrameHash does with commands.
template <class T>
void Mix(std::uint64_t& hash, const T& value) {
    Mix(hash, &value, sizeof value);
}

}  // namespace

// Everything a frame's pixels depend on: its commands, their vertices, the
// output, and whether any picture's pixels were made or changed since.
std::uint64_t SceneRenderer::FrameHash() const {
    std::uint64_t hash = 1469598103934665603ull;
    Mix(hash, viewport_);
    Mix(hash, clear_);
    Mix(hash, textures_.Uploads());
    Mix(hash, scaled_.Made());
    Mix(hash, rasterisations_);
    // What HideCovered fills in (shown, hidden and the pieces) is left out: it follows from the
    // other fields and is not known until Replay.
    for (const Command& command : commands_) {
        Mix(hash, command.kind);
        Mix(hash, command.blend);
        Mix(hash, command.color);
        // Only the address is mixed; new pixels behind the same address show in the three counters
        // above.
        Mix(hash, command.texture);
        Mix(hash, command.wholeSource);
        Mix(hash, command.source);
        Mix(hash, command.target);
        Mix(hash, command.firstVertex);
        Mix(hash, command.indexCount);
        Mix(hash, command.from);
        Mix(hash, command.to);
    }
    for (const SDL_Vertex& vertex : vertices_) {
        Mix(hash, vertex.position);
        Mix(hash, vertex.color);
        Mix(hash, vertex.tex_coord);
    }
    Mix(hash, indices_.data(), indices_.size() * sizeof(int));
    return hash;
}

namespace {

// Shared edges count as inside, so a rectangle contains itself.
bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

long Area(const SDL_Rect& rect) { return static_cast<long>(rect.w) * rect.h; }

// The parts of `rect` outside `hole` (which overlaps it) into `out`: the
// bands above and below the hole, then those beside it; at most four.
std::size_t Subtract(const SDL_Rect& rect, const SDL_Rect& hole, SDL_Rect* out) {
    SDL_Rect overlap;
    SDL_IntersectRect(&rect, &hole, &overlap);
    const int right = rect.x + rect.w, bottom = rect.y + rect.h;
    const int overlapRight = overlap.x + overlap.w, overlapBottom = overlap.y + overlap.h;
    std::size_t count = 0;
    // The bands take the full width and the sides only the height of the overlap, so no pixel is
    // in two parts; a translucent fill would otherwise be blended twice there. A hole of 20 by 20
    // at (40, 30) in 100 by 100 leaves 3000, 5000, 800 and 800 pixels, which is 10000 less 400.
    if (overlap.y > rect.y) out[count++] = {rect.x, rect.y, rect.w, overlap.y - rect.y};
    if (overlapBottom < bottom) out[count++] = {rect.x, overlapBottom, rect.w, bottom - overlapBottom};
    if (overlap.x > rect.x) out[count++] = {rect.x, overlap.y, overlap.x - rect.x, overlap.h};
    if (overlapRight < right) out[count++] = {overlapRight, overlap.y, right - overlapRight, overlap.h};
    return count;
}

}  // namespace

// The largest few opaque rectangles are kept to test against.
void SceneRenderer::Covers::Add(const SDL_Rect& rect) {
    // Once the list is full a larger rectangle takes the place of the smallest. A cover that is
    // lost only means that something hidden is drawn after all.
    if (count < rects.size()) {
        rects[count++] = rect;
        return;
    }
    auto smallest = std::min_element(rects.begin(), rects.end(), [](const SDL_Rect& a, const SDL_Rect& b) { return Area(a) < Area(b); });
    if (Area(*smallest) < Area(rect)) *smallest = rect;
}

// Drawings that opaque ones drawn later cover entirely are left out, as
// a popup's backdrop covers the screen below; of fills and copies a texel
// to a pixel only the parts left uncovered are drawn, as of the dimmer
// around a popup's panel.
void SceneRenderer::HideCovered() {
    // The first pass goes forwards, as a clip holds for the commands after it; the second goes
    // backwards, as a cover hides what was drawn before it.
    SDL_Rect clip = viewport_;
    for (Command& command : commands_) {
        if (command.kind == Command::Kind::Clip) {
            clip = command.target;
        } else if (!SDL_IntersectRect(&command.target, &clip, &command.shown)) {
            command.shown = {};
        }
    }
    // One list shared by all commands, each of which names its own range in it.
    pieces_.clear();
    Covers covers;
    for (auto it = commands_.rbegin(); it != commands_.rend(); ++it) {
        Command& command = *it;
        const bool fill = command.kind == Command::Kind::Fill;
        // Triangles and lines are neither hidden nor used as covers, and clips are always
        // replayed.
        if (!fill && command.kind != Command::Kind::Copy) continue;
        const SDL_Rect& shown = command.shown;
        if (shown.w <= 0 || shown.h <= 0) {
            command.hidden = true;
            continue;
        }
        const auto holds = [&shown](const SDL_Rect& cover) { return Contains(cover, shown); };
        // A single cover must hold the whole drawing here; several that hide it together are found
        // by CutAway.
        command.hidden = std::any_of(covers.rects.begin(), covers.rects.begin() + static_cast<std::ptrdiff_t>(covers.count), holds);
        if (!command.hidden && (fill || command.texelPerPixel)) CutAway(command, covers);
        // Blending off is not enough: the colour's alpha must be full as well.
        const bool opaque = command.blend == SDL_BLENDMODE_NONE && command.color.a == 255;
        // All of it is opaque once drawn, what covers cut away included.
        if (!command.hidden && opaque) covers.Add(shown);
    }
}

// What the covers leave of a drawing, as pieces, the largest covers cut
// first. A cover cuts a piece only where it hides a good share of it (small
// ones would break it up for few pixels), and only while the pieces stay
// few. No pieces when nothing was cut.
void SceneRenderer::CutAway(Command& command, const Covers& covers) {
    // Pointers are sorted rather than the covers, whose order in the list stays as it is.
    std::array<const SDL_Rect*, kMostCovers> order{};
    for (std::size_t c = 0; c < covers.count; ++c) order[c] = &covers.rects[c];
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(covers.count),
              [](const SDL_Rect* a, const SDL_Rect* b) { return Area(*a) > Area(*b); });
    // Starts from one piece, the visible part; each cover then turns the list into a new one in
    // `left`.
    std::array<SDL_Rect, kMostPieces> pieces{command.shown};
    std::size_t count = 1;
    bool cut = false;
    for (std::size_t c = 0; c < covers.count && count > 0; ++c) {
        const SDL_Rect& cover = *order[c];
        std::array<SDL_Rect, kMostPieces> left{};
        std::size_t kept = 0;
        for (std::size_t p = 0; p < count; ++p) {
            SDL_Rect parts[4];
            SDL_Rect hidden;
            // At least a quarter must be hidden: of a piece of 100 by 100, a strip 20 high is left
            // alone (8000 < 10000) and one 25 high is cut away.
            const bool worth = SDL_IntersectRect(&pieces[p], &cover, &hidden) && Area(hidden) * 4 >= Area(pieces[p]);
            std::size_t made = worth ? Subtract(pieces[p], cover, parts) : 1;
            // Too many pieces: this one stays whole.
            if (!worth || kept + made + (count - p - 1) > kMostPieces) {
                // The limit counts one place for each piece still to come, so `left` has room even
                // if all of those stay whole.
                parts[0] = pieces[p];
                made = 1;
            } else {
                cut = true;
            }
            std::copy(parts, parts + made, left.begin() + static_cast<std::ptrdiff_t>(kept));
            // `made` is 0 when the cover hides the piece completely; once no piece is left the
            // outer loop ends.
            kept += made;
        }
        pieces = left;
        count = kept;
    }
    // With its piece count untouched the command is drawn whole.
    if (!cut) return;
    // Several covers may hide a drawing that none hides alone. The flag is needed, as a piece
    // count of 0 would otherwise mean drawing all of it.
    command.hidden = count == 0;
    command.firstPiece = static_cast<int>(pieces_.size());
    command.pieceCount = static_cast<int>(count);
    pieces_.insert(pieces_.end(), pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(count));
}

// A copy, or of a copy a texel to a pixel the pieces left of it.
void SceneRenderer::ReplayCopy(const Command& command) {
    // Colour, alpha and blend mode are stored in the SDL texture, which other commands may share,
    // so they are set before each copy.
    SDL_SetTextureColorMod(command.texture, command.color.r, command.color.g, command.color.b);
    SDL_SetTextureAlphaMod(command.texture, command.color.a);
    SDL_SetTextureBlendMode(command.texture, command.blend);
    const SDL_Rect* source = command.wholeSource ? nullptr : &command.source;
    if (command.pieceCount == 0) {
        SDL_RenderCopy(&renderer_, command.texture, source, &command.target);
        return;
    }
    const SDL_Point origin = source ? SDL_Point{source->x, source->y} : SDL_Point{0, 0};
    for (int i = 0; i < command.pieceCount; ++i) {
        const SDL_Rect& piece = pieces_[static_cast<std::size_t>(command.firstPiece + i)];
        // Moves the piece from the output into the texture, one texel to a pixel: with the target
        // at x 100 and the source at 10, a piece at 130 reads from texel 40.
        const SDL_Rect part{origin.x + piece.x - command.target.x, origin.y + piece.y - command.target.y, piece.w, piece.h};
        SDL_RenderCopy(&renderer_, command.texture, &part, &piece);
    }
}

void SceneRenderer::Replay() {
    HideCovered();
    // Drawn in output pixels; the logical size is set again at the end,
    // as SDL maps pointer events through it.
    SDL_RenderSetScale(&renderer_, 1, 1);
    SDL_RenderSetViewport(&renderer_, nullptr);
    SDL_RenderSetClipRect(&renderer_, nullptr);
    SDL_SetRenderDrawColor(&renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    // SDL clears the whole target, so the letterbox bars take the clear colour too.
    SDL_RenderClear(&renderer_);
    for (const Command& command : commands_) {
        if (command.hidden) continue;
        switch (command.kind) {
            case Command::Kind::Clip:
                SDL_RenderSetClipRect(&renderer_, &command.target);
                break;
            case Command::Kind::Fill:
                SDL_SetRenderDrawBlendMode(&renderer_, command.blend);
                SDL_SetRenderDrawColor(&renderer_, command.color.r, command.color.g, command.color.b, command.color.a);
                // One by one: SDL takes many rectangles at once through the heap.
                for (int i = 0; i < command.pieceCount; ++i) {
                    SDL_RenderFillRect(&renderer_, &pieces_[static_cast<std::size_t>(command.firstPiece + i)]);
                }
                if (command.pieceCount == 0) SDL_RenderFillRect(&renderer_, &command.target);
                break;
            case Command::Kind::Copy:
                ReplayCopy(command);
                break;
            case Command::Kind::Geometry:
                // The indices count from the first vertex of their batch, so the vertex pointer is
                // moved there. Without a texture the triangles are filled with the vertex colours.
                SDL_RenderGeometry(&renderer_, command.texture, vertices_.data() + command.firstVertex, command.vertexCount,
                                   indices_.data() + command.firstIndex, command.indexCount);
                break;
            case Command::Kind::Line:
                SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(&renderer_, command.color.r, command.color.g, command.color.b, command.color.a);
                SDL_RenderDrawLineF(&renderer_, command.from.x, command.from.y, command.to.x, command.to.y);
                break;
        }
    }
    // Leaves the renderer blending and unclipped for whatever draws next.
    SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(&renderer_, nullptr);
    SDL_RenderSetLogicalSize(&renderer_, logicalWidth_, logicalHeight_);
}

// Recorded instead of set at once, so that the change of clip keeps its place among the drawings.
void SceneRenderer::SetClip() {
    Command command;
    command.kind = Command::Kind::Clip;
    command.target = clip_;
    commands_.push_back(command);
}

void SceneRenderer::Fill(const SDL_Rect& target, SDL_Color color) {
    Command command;
    command.kind = Command::Kind::Fill;
    // An opaque colour needs no blending, and turning it off is also what lets HideCovered use the
    // fill as a cover.
    command.blend = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    command.color = color;
    command.target = target;
    commands_.push_back(command);
}

void SceneRenderer::CopyTexture(SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect& target, SDL_Color color,
                                SDL_BlendMode blend) {
    // Without a texture, as after a failed upload, nothing is recorded.
    if (!texture) return;
    Command command;
    command.kind = Command::Kind::Copy;
    command.blend = blend;
    command.color = color;
    command.texture = texture;
    command.wholeSource = source == nullptr;
    if (source) command.source = *source;
    command.target = target;
    int width = 0, height = 0;
    if (source) {
        width = source->w;
        height = source->h;
    } else {
        // No source means the whole texture, so its own size is compared with the target.
        SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    }
    // HideCovered cuts only copies at this ratio into pieces, as their source rectangles stay
    // whole texels.
    command.texelPerPixel = width == target.w && height == target.h;
    commands_.push_back(command);
}

// The letterbox SDL's logical size makes (its rounding too, so that
// pointer events land where things are drawn).
void SceneRenderer::FitView(int outputWidth, int outputHeight) {
    // What holds for an empty screen or output: the whole output at scale 1.
    viewport_ = {0, 0, outputWidth, outputHeight};
    pixelScale_ = 1;
    if (!(screenWidth_ > 0) || !(screenHeight_ > 0) || outputWidth <= 0 || outputHeight <= 0) return;
    const float wanted = screenWidth_ / screenHeight_;
    const float real = static_cast<float>(outputWidth) / static_cast<float>(outputHeight);
    // Nearly equal proportions fill the output without bars that would come from rounding alone.
    if (std::abs(wanted - real) < 0.0001f) {
        pixelScale_ = static_cast<float>(outputWidth) / screenWidth_;
    } else if (wanted > real) {
        // Bars above and below: a screen of 1600 by 900 in 1000 by 1000 pixels gives scale 0.625,
        // height 562 after rounding down and y 219.
        pixelScale_ = static_cast<float>(outputWidth) / screenWidth_;
        viewport_.h = static_cast<int>(std::floor(screenHeight_ * pixelScale_));
        viewport_.y = (outputHeight - viewport_.h) / 2;
    } else {
        // The screen is narrower than the output, so its height decides the scale and the bars go
        // left and right.
        pixelScale_ = static_cast<float>(outputHeight) / screenHeight_;
        viewport_.w = static_cast<int>(std::floor(screenWidth_ * pixelScale_));
        viewport_.x = (outputWidth - viewport_.w) / 2;
    }
}

Vec2 SceneRenderer::ToPixels(Vec2 screenPoint) const {
    // The engine's y runs up, the renderer's down.
    return {static_cast<float>(viewport_.x) + screenPoint.x * pixelScale_,
            static_cast<float>(viewport_.y) + (screenHeight_ - screenPoint.y) * pixelScale_};
}

// Numbers sprites depth first, parents before children, so at equal layer and order a child is
// drawn over its parent. Images and labels are left to DrawTree.
void SceneRenderer::Collect(SceneObject& object, std::uint32_t& sequence) {
    if (!object.ActiveSelf()) return;
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.GetComponentAt(i);
        if (!component.Enabled()) continue;
        if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&component)) {
            world_.push_back({sprite, nullptr, nullptr, sprite->sortingLayer, sprite->sortingOrder, sequence++});
        } else if (const auto* camera = dynamic_cast<const Camera*>(&component)) {
            // The first main camera wins, or the first camera of all when none is main.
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
        Command command;
        command.kind = Command::Kind::Line;
        command.color = ToSdl(lines->color);
        for (const auto& [from, to] : lines->segments) {
            // From the object through the camera to the screen and then to pixels; xy() drops the
            // depth.
            const Vec2 a = ToPixels(world.Apply(from.xy()));
            const Vec2 b = ToPixels(world.Apply(to.xy()));
            command.from = {a.x, a.y};
            command.to = {b.x, b.y};
            commands_.push_back(command);
        }
    }
}

// Draws an object's own images and labels and then its children over them. Alpha multiplies down
// the tree: a group of 0.5 inside another of 0.5 draws at 0.25.
void SceneRenderer::DrawTree(const SceneObject& object, const Affine2& view, float alpha) {
    if (!object.ActiveSelf()) return;
    if (const CanvasGroup* group = Find<CanvasGroup>(object)) alpha *= group->Alpha();
    // Nothing below can become visible again, so the whole branch is left out.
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
    // The clip begins after the object's own images are recorded, so a mask cuts its children but
    // not itself. False means no child can show; the clip is then unchanged and needs no PopClip.
    if (!PushClip(object, world, saved, savedOn)) return;
    // The children get `view` and not `world`, as each one's LocalToWorld is applied in full on
    // its own.
    for (std::size_t i = 0; i < object.ChildCount(); ++i) DrawTree(object.GetChild(i), view, alpha);
    PopClip(saved, savedOn);
}

bool SceneRenderer::PushClip(const SceneObject& object, const Affine2& world, SDL_Rect& saved, bool& savedOn) {
    // Saved before any return, so that PopClip can compare even when there is no mask.
    saved = clip_;
    savedOn = clipOn_;
    if (!Find<RectMask>(object)) return true;
    const Rect local = object.Transform().LocalRect();
    // SDL clips only to upright rectangles, so a turned mask clips to the box around its four
    // corners.
    const Vec2 corners[] = {local.min, {local.min.x, local.max().y}, local.max(), {local.max().x, local.min.y}};
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const Vec2 corner : corners) {
        const Vec2 point = ToPixels(world.Apply(corner));
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    // Rounded outwards to keep pixels that are partly covered: edges at 10.4 and 20.2 give x 10
    // and width 11.
    SDL_Rect mask{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)), 0, 0};
    mask.w = static_cast<int>(std::ceil(right)) - mask.x;
    mask.h = static_cast<int>(std::ceil(bottom)) - mask.y;
    SDL_Rect clipped = mask;
    // A mask within a mask can only narrow the clip, never widen it.
    if (clipOn_ && !SDL_IntersectRect(&clip_, &mask, &clipped)) return false;
    // SDL reads an empty clip rectangle as no clipping at all.
    if (clipped.w <= 0 || clipped.h <= 0) return false;
    clip_ = clipped;
    clipOn_ = true;
    SetClip();
    return true;
}

void SceneRenderer::PopClip(const SDL_Rect& saved, bool savedOn) {
    // Objects without a mask left the clip alone, and no command is recorded for them.
    if (saved.x == clip_.x && saved.y == clip_.y && saved.w == clip_.w && saved.h == clip_.h && savedOn == clipOn_) return;
    clip_ = saved;
    clipOn_ = savedOn;
    SetClip();
}

// A picture is uploaded to the renderer only when drawn directly: most
// frames copy its scaled copies.
TexturePtr SceneRenderer::Resolve(const Sprite& sprite) {
    // A sprite's own texture comes before its name, which is looked up only when there is none.
    TexturePtr texture = sprite.texture ? sprite.texture : (sprite.name.empty() ? nullptr : textures_.BuiltIn(sprite.name));
    // An empty texture counts as none, so callers may divide by its width and height.
    return texture && !texture->IsEmpty() ? texture : nullptr;
}

void SceneRenderer::AddVertex(const Affine2& world, Vec2 local, Vec2 uv, SDL_Color color) {
    const Vec2 point = ToPixels(world.Apply(local));
    // Never past the texture's edge, not even by a rounding error: SDL's
    // software renderer reads outside the texture for such coordinates.
    vertices_.push_back({{point.x, point.y}, color, {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)}});
}

// An upright quad cut to the screen, so SDL never rasterises triangles
// reaching far past it (its software renderer misreads textures for some).
// False when nothing of it is on the screen.
bool SceneRenderer::CutToScreen(const Affine2& world, UvFrame& frame) const {
    // Only upright quads can be cut as rectangles; turned or flattened ones pass whole.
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
    // The exact comparison is sound, as min and max return one of their arguments unchanged; an
    // uncut quad so keeps its coordinates free of the rounding a trip through the inverse would
    // add.
    if (inside) return true;
    const Affine2 back = world.Inverse();
    const Vec2 a = back.Apply({left, bottom});
    const Vec2 b = back.Apply({right, top});
    const Rect cut{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
    // Both texture positions are read from the uncut frame before it is replaced. A quad from -50
    // to 150 on a screen 100 wide keeps u from 0.25 to 0.75.
    frame = UvFrame{cut, frame.At(cut.min), frame.At(cut.max())};
    return true;
}

// Adds to the open batch only; the caller must Flush with the texture before a drawing that uses
// another.
void SceneRenderer::AddQuad(const Affine2& world, const UvFrame& whole, SDL_Color color) {
    if (whole.local.size.x == 0 || whole.local.size.y == 0) return;
    UvFrame frame = whole;
    if (!CutToScreen(world, frame)) return;
    // Indices count from the start of the batch and not of the whole list, as Replay passes SDL a
    // moved vertex pointer.
    const int first = static_cast<int>(vertices_.size() - batchVertex_);
    const Vec2 min = frame.local.min;
    const Vec2 max = frame.local.max();
    AddVertex(world, min, frame.uvAtMin, color);
    AddVertex(world, {min.x, max.y}, {frame.uvAtMin.x, frame.uvAtMax.y}, color);
    AddVertex(world, max, frame.uvAtMax, color);
    AddVertex(world, {max.x, min.y}, {frame.uvAtMax.x, frame.uvAtMin.y}, color);
    // The corners go lower left, upper left, upper right, lower right; the two triangles share the
    // diagonal from 0 to 2.
    for (const int corner : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + corner);
}

void SceneRenderer::AddSliced(const Affine2& world, const UvFrame& frame, const Sprite& sprite, Vec2 textureSize,
                              SDL_Color color) {
    const SpriteBorder& border = sprite.border;
    const Rect rect = frame.local;
    // Borders wider than the rectangle shrink in proportion, as the
    // corners would otherwise overlap.
    const float fitX = border.left + border.right > rect.size.x ? rect.size.x / (border.left + border.right) : 1;
    // Borders of 20 and 20 in a height of 30 get the factor 0.75 and take 15 each, leaving no
    // middle.
    const float fitY = border.bottom + border.top > rect.size.y ? rect.size.y / (border.bottom + border.top) : 1;
    const float xs[] = {rect.min.x, rect.min.x + border.left * fitX, rect.max().x - border.right * fitX, rect.max().x};
    const float ys[] = {rect.min.y, rect.min.y + border.bottom * fitY, rect.max().y - border.top * fitY, rect.max().y};
    const Vec2 uvStep{textureSize.x > 0 ? 1 / textureSize.x : 0, textureSize.y > 0 ? 1 / textureSize.y : 0};
    // The texture side keeps the full borders even when those on the screen are shrunk, so corners
    // are scaled down and not cropped.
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
            // Cells without extent, as beside a border of 0, are dropped by AddQuad.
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
    const Rect shown = FilledPart(frame.local, image);
    // The texture is cut along with the rectangle, so a filling image is uncovered and not
    // stretched.
    AddQuad(world, {shown, frame.At(shown.min), frame.At(shown.max())}, color);
}

// Builds a fan of triangles around the centre, whose outer points follow the rectangle's edge from
// the start angle to the end of the sweep. A clockwise quarter of a square from the top gives the
// centre, the top middle, the upper right corner and the right middle, thus two triangles.
void SceneRenderer::AddRadial(const Affine2& world, const UvFrame& frame, const Image& image, SDL_Color color) {
    const Rect rect = frame.local;
    const Vec2 centre = rect.min + rect.size * 0.5f;
    const Vec2 half = rect.size * 0.5f;
    // Where a ray from the centre at `angle` leaves the rectangle.
    const auto edge = [&](float angle) {
        const Vec2 direction{std::cos(angle), std::sin(angle)};
        // Infinity for a ray along the other axis leaves the decision to that axis and avoids
        // dividing by almost nothing.
        const float reachX = std::abs(direction.x) > 1e-6f ? half.x / std::abs(direction.x) : INFINITY;
        const float reachY = std::abs(direction.y) > 1e-6f ? half.y / std::abs(direction.y) : INFINITY;
        return centre + direction * std::min(reachX, reachY);
    };
    // Up, right, down and left for origins 0 to 3; others are clamped to that range.
    const float originAngles[] = {kPi / 2, 0, -kPi / 2, kPi};
    const float start = originAngles[std::clamp(image.fillOrigin, 0, 3)];
    // Angles grow anticlockwise, as y runs up here, so a clockwise fill sweeps through negative
    // ones.
    const float sweep = image.FillAmount() * 2 * kPi * (image.fillClockwise ? -1.0f : 1.0f);
    // The corners' angles split the sweep so each triangle lies along one edge.
    const float cornerAngle = std::atan2(half.y, half.x);
    // In rising order: upper right, upper left, lower left, lower right.
    const float corners[] = {cornerAngle, kPi - cornerAngle, kPi + cornerAngle, 2 * kPi - cornerAngle};
    const int first = static_cast<int>(vertices_.size() - batchVertex_);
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
            // A clockwise sweep takes the corners backwards, so they come up in the order they are
            // passed.
            const int index = step > 0 ? i : 3 - i;
            const float corner = corners[index] + static_cast<float>(step > 0 ? turn : -turn) * 2 * kPi;
            // Strictly between the last point and the end, so a corner that coincides with either
            // is not added twice.
            if ((corner - previous) * step > 0 && (end - corner) * step > 0) {
                addEdgePoint(corner);
                previous = corner;
            }
        }
    }
    addEdgePoint(end);
    const int last = static_cast<int>(vertices_.size() - batchVertex_) - 1;
    // Each triangle joins the centre with two neighbouring edge points; `last` is the index of the
    // final one.
    for (int at = first + 1; at < last; ++at) {
        indices_.push_back(first);
        indices_.push_back(at);
        indices_.push_back(at + 1);
    }
}

// Closes the batch: all triangles added since the last call become one command with this texture.
// Nothing is recorded when no indices were added.
void SceneRenderer::Flush(SDL_Texture* texture) {
    if (indices_.size() > batchIndex_) {
        Command command;
        command.kind = Command::Kind::Geometry;
        command.texture = texture;
        command.firstVertex = static_cast<int>(batchVertex_);
        command.vertexCount = static_cast<int>(vertices_.size() - batchVertex_);
        command.firstIndex = static_cast<int>(batchIndex_);
        command.indexCount = static_cast<int>(indices_.size() - batchIndex_);
        commands_.push_back(command);
    }
    // Moved on even without a command, so stray vertices do not shift the next batch's indices.
    batchVertex_ = vertices_.size();
    batchIndex_ = indices_.size();
}

void SceneRenderer::DrawImage(const Image& image, const Affine2& world, float alpha) {
    const Color shaded = Shade(image.color, image.material, alpha);
    if (shaded.a <= 0) return;
    // An effect may hand an image its picture through the material.
    const Sprite& sprite = image.sprite ? image.sprite : image.material.GetTexture(Material::kMainTexture);
    const TexturePtr texture = sprite ? Resolve(sprite) : nullptr;
    // Without a usable texture the image is still drawn, as a rectangle in its plain colour.
    const bool textured = texture != nullptr;
    const Rect rect = image.Transform().LocalRect();
    Vec2 textureSize{1, 1};
    UvFrame frame{rect, {0, 1}, {1, 0}};
    if (textured) {
        textureSize = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
        const Rect source = sprite.RectIn(texture->Width(), texture->Height());
        // Sprite rectangles are measured from the bottom and v from the top: in a texture 64 high,
        // y from 16 to 32 gives v 0.75 at the bottom and 0.5 at the top.
        frame.uvAtMin = {source.min.x / textureSize.x, 1 - source.min.y / textureSize.y};
        frame.uvAtMax = {source.max().x / textureSize.x, 1 - source.max().y / textureSize.y};
        // A sliced image fills its rectangle whatever its proportions, as its middle is meant to
        // stretch.
        if (image.preserveAspect && image.type != Image::Type::Sliced && source.size.y > 0) {
            frame.local = Fitted(rect, source.size.x / source.size.y);
        }
    }
    // A grey sprite already carries its grey; the colour is still tinted grey.
    const SDL_Color color = ToSdl(shaded);
    const bool radial = image.type == Image::Type::Filled && image.fillMethod == Image::FillMethod::Radial360;
    if (!radial) {
        Upright drawing{frame.local, frame.local, nullptr, {}};
        if (textured) {
            drawing.texture = &texture;
            // Back to texels, now from the top left: v 0.5 to 0.75 of 64 rows becomes y 32 with
            // height 16.
            drawing.source = {{frame.uvAtMin.x * textureSize.x, frame.uvAtMax.y * textureSize.y},
                              {(frame.uvAtMax.x - frame.uvAtMin.x) * textureSize.x, (frame.uvAtMin.y - frame.uvAtMax.y) * textureSize.y}};
            drawing.greyscale = image.material.greyscale;
            if (image.type == Image::Type::Sliced && !sprite.border.IsZero()) drawing.border = &sprite.border;
        }
        // Only the shown part shrinks; `local` stays whole, so one scaled picture serves every
        // fill amount.
        if (image.type == Image::Type::Filled) drawing.shown = FilledPart(frame.local, image);
        // Falls through to triangles when the transform is turned or mirrored.
        if (DrawUpright(world, drawing, color)) return;
    }
    switch (image.type) {
        case Image::Type::Sliced:
            if (textured && !sprite.border.IsZero()) {
                AddSliced(world, frame, sprite, textureSize, color);
                break;
            }
            // Without borders to keep, a sliced image is a single stretched quad.
            AddQuad(world, frame, color);
            break;
        case Image::Type::Filled:
            AddFilled(world, frame, image, color);
            break;
        case Image::Type::Simple:
            AddQuad(world, frame, color);
            break;
    }
    // Uploaded only here, where triangles need the texture itself.
    Flush(textured ? textures_.Upload(texture, image.material.greyscale) : nullptr);
}

// The direct path: each part scaled by the renderer from its texels.
void SceneRenderer::CopyParts(SDL_Texture* texture, const ScaledKey& key, const SDL_Rect& whole, const SDL_Rect& shown,
                              SDL_Color color) {
    // The same edges as in MakeScaled, so a picture keeps its layout when its scaled copy takes
    // over.
    const float us[] = {key.sourceLeft, key.sourceLeft + key.borderLeft, key.sourceRight - key.borderRight, key.sourceRight};
    const float vs[] = {key.sourceTop, key.sourceTop + key.borderTop, key.sourceBottom - key.borderBottom, key.sourceBottom};
    const int xs[] = {0, key.cutLeft, key.cutRight, whole.w};
    const int ys[] = {0, key.cutTop, key.cutBottom, whole.h};
    const int parts = key.sliced ? 3 : 1;
    for (int row = 0; row < parts; ++row) {
        for (int column = 0; column < parts; ++column) {
            // One part: the whole picture, else the slice's own texels.
            const int first = key.sliced ? column : 0, last = key.sliced ? column + 1 : 3;
            const int top = key.sliced ? row : 0, bottom = key.sliced ? row + 1 : 3;
            const SDL_Rect part{whole.x + xs[first], whole.y + ys[top], xs[last] - xs[first], ys[bottom] - ys[top]};
            SDL_Rect target;
            // Also skips parts of no size, so the divisions by part.w and part.h below are by at
            // least 1.
            if (!SDL_IntersectRect(&part, &shown, &target)) continue;
            const float perX = (us[last] - us[first]) / static_cast<float>(part.w);
            const float perY = (vs[bottom] - vs[top]) / static_cast<float>(part.h);
            // Skips the texels of what was cut off: 50 texels over 100 pixels, shown from pixel 20
            // on, start at texel 10.
            const float left = us[first] + static_cast<float>(target.x - part.x) * perX;
            const float upper = vs[top] + static_cast<float>(target.y - part.y) * perY;
            const int x = static_cast<int>(std::lround(left));
            const int y = static_cast<int>(std::lround(upper));
            // Both ends are rounded and then subtracted, so neighbouring parts meet at the same
            // texel; the source is never less than one texel wide or high.
            const SDL_Rect source{x, y, std::max(1, static_cast<int>(std::lround(left + static_cast<float>(target.w) * perX)) - x),
                                  std::max(1, static_cast<int>(std::lround(upper + static_cast<float>(target.h) * perY)) - y)};
            CopyTexture(texture, &source, target, color, SDL_BLENDMODE_BLEND);
        }
    }
}

// Rounds edges and not sizes, so rectangles that touch in units touch in pixels: 0 to 10.4 and
// 10.4 to 20.8 become 0 to 10 and 10 to 21. Two corners suffice only for an upright transform.
SDL_Rect SceneRenderer::PixelRect(const Affine2& world, const Rect& local) const {
    const Vec2 a = ToPixels(world.Apply(local.min));
    const Vec2 b = ToPixels(world.Apply(local.max()));
    const int left = static_cast<int>(std::lround(std::min(a.x, b.x)));
    const int top = static_cast<int>(std::lround(std::min(a.y, b.y)));
    return {left, top, static_cast<int>(std::lround(std::max(a.x, b.x))) - left,
            static_cast<int>(std::lround(std::max(a.y, b.y))) - top};
}

// Where a sliced picture's inner edges fall in its pixels: the borders as
// the direct path lays them out, shrunk alike when they outgrow the rectangle.
void SceneRenderer::SlicedCuts(const Affine2& world, const Upright& drawing, const SDL_Rect& whole, ScaledKey& key) const {
    const SpriteBorder& border = *drawing.border;
    const Rect rect = drawing.local;
    const float fitX = border.left + border.right > rect.size.x ? rect.size.x / (border.left + border.right) : 1;
    const float fitY = border.bottom + border.top > rect.size.y ? rect.size.y / (border.bottom + border.top) : 1;
    // The middle cell in the rectangle's own units; its rounded pixel edges become the cuts.
    const Rect inner{{rect.min.x + border.left * fitX, rect.min.y + border.bottom * fitY},
                     {rect.size.x - (border.left + border.right) * fitX, rect.size.y - (border.bottom + border.top) * fitY}};
    const SDL_Rect cuts = PixelRect(world, inner);
    key.sliced = true;
    // The source borders stay at full size; a shrunk border shows only in the cuts.
    key.borderLeft = border.left;
    key.borderRight = border.right;
    key.borderTop = border.top;
    key.borderBottom = border.bottom;
    // Measured from the picture's own corner. The clamps keep 0 <= cutLeft <= cutRight <= width,
    // and the same downwards, which Resample needs in order to write inside the picture.
    key.cutLeft = std::clamp(cuts.x - whole.x, 0, whole.w);
    key.cutRight = std::clamp(cuts.x + cuts.w - whole.x, key.cutLeft, whole.w);
    key.cutTop = std::clamp(cuts.y - whole.y, 0, whole.h);
    key.cutBottom = std::clamp(cuts.y + cuts.h - whole.y, key.cutTop, whole.h);
}

// True means the drawing is dealt with, even if nothing of it is visible; false asks the caller to
// draw it as triangles.
bool SceneRenderer::DrawUpright(const Affine2& world, const Upright& drawing, SDL_Color color) {
    if (world.b != 0 || world.c != 0 || !(world.a > 0) || !(world.d > 0)) return false;
    const SDL_Rect whole = PixelRect(world, drawing.local);
    SDL_Rect shown = PixelRect(world, drawing.shown);
    // Returns before the cache is asked, so pictures outside the clip are neither scaled nor kept
    // alive.
    if (!SDL_IntersectRect(&shown, &whole, &shown) || !SDL_HasIntersection(&shown, &clip_)) return true;
    const bool opaqueColour = color.a == 255;
    if (!drawing.texture) {
        Fill(shown, color);
        return true;
    }
    const TexturePtr& texture = *drawing.texture;
    ScaledKey key;
    key.texture = texture.get();
    // Changed pixels get a new key; the picture made from the old ones is no longer asked for and
    // ages out.
    key.revision = texture->Revision();
    key.sourceLeft = drawing.source.min.x;
    key.sourceTop = drawing.source.min.y;
    key.sourceRight = drawing.source.max().x;
    key.sourceBottom = drawing.source.max().y;
    key.width = whole.w;
    key.height = whole.h;
    // Only the colour enters the key. Alpha is applied by the copy, so a fading picture keeps its
    // key.
    key.tint[0] = color.r;
    key.tint[1] = color.g;
    key.tint[2] = color.b;
    key.greyscale = drawing.greyscale;
    key.flipX = drawing.flipX;
    key.flipY = drawing.flipY;
    if (drawing.border) SlicedCuts(world, drawing, whole, key);
    const ScaledSprites::Found found = useScaled_ ? scaled_.Find(texture, key, frame_) : ScaledSprites::Found{};
    if (!found.texture) {
        // SDL_RenderCopy has no mirroring, so until a flipped picture is made the caller swaps
        // texture coordinates on triangles.
        if (key.flipX || key.flipY) return false;
        CopyParts(textures_.Upload(texture, drawing.greyscale), key, whole, shown, color);
        return true;
    }
    // The scaled picture is as large as `whole`, so the shown part is found in it by a plain
    // offset, one texel to a pixel.
    const SDL_Rect source{shown.x - whole.x, shown.y - whole.y, shown.w, shown.h};
    // White, as the tint is already in the pixels and would otherwise be applied twice.
    CopyTexture(found.texture, &source, shown, {255, 255, 255, color.a},
                found.opaque && opaqueColour ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return true;
}

SceneRenderer::LabelEntry& SceneRenderer::Rasterised(const Label& label, Vec2 rectSize, const LabelEffects& effects,
                                                     float scale) {
    LabelEntry& entry = labels_[label.Id().Raw()];
    entry.lastFrame = frame_;
    // Sizes that do not matter are set to zero: a label that neither wraps nor fits its box keeps
    // its pixels when the rectangle changes.
    const float width = label.wrap ? rectSize.x : 0;
    const Vec2 box = label.fit == TextFit::Overflow ? Vec2{} : rectSize;
    // The label's own alpha is applied when drawing, so a fade needs no new pixels.
    const Color opaque{label.color.r, label.color.g, label.color.b, 1};
    const int pixelSize = Fonts::PixelSize(label.fontSize, scale);
    // Must name each value that the letters depend on and that is copied below; one left out would
    // keep old letters on the screen.
    const bool same = entry.fontSize == label.fontSize && entry.pixelSize == pixelSize && entry.color == opaque &&
                      entry.width == width && entry.box == box && entry.fit == label.fit &&
                      entry.minFontSize == label.minFontSize && entry.lineSpacing == label.lineSpacing &&
                      entry.richText == label.richText && entry.wrap == label.wrap &&
                      entry.alignment == label.alignment && entry.effects == effects &&
                      entry.text == label.text;
    if (same) return entry;
    entry.text = label.text;
    entry.fontSize = label.fontSize;
    entry.pixelSize = pixelSize;
    entry.color = opaque;
    entry.width = width;
    entry.box = box;
    entry.fit = label.fit;
    entry.minFontSize = label.minFontSize;
    entry.lineSpacing = label.lineSpacing;
    entry.richText = label.richText;
    entry.wrap = label.wrap;
    entry.alignment = label.alignment;
    entry.effects = effects;
    FittedText fitted = label.Fit(rectSize, fonts_);
    TextLines& lines = fitted.lines;
    for (ColorSpan& span : lines.spans) {
        // Spans in the label's own colour carry its alpha, which DrawLabel applies later; left in,
        // it would count twice. Spans of other colours keep theirs.
        if (span.color == label.color) span.color = opaque;
    }
    entry.fittedFontSize = fitted.fontSize;
    entry.picture = fonts_.Rasterise(lines, fitted.fontSize, label.alignment, false, scale);
    // Counted for FrameHash, so a label with new pixels makes the frame a changed one.
    ++rasterisations_;
    entry.padLeft = entry.padTop = 0;
    // The entry keeps its inputs, so a label that gave no picture is not tried again until one of
    // them changes.
    if (!entry.picture) return entry;
    // Taken before effects enlarge the picture, as the label is aligned by its letters alone.
    entry.lettersWidth = entry.picture->Width();
    entry.lettersHeight = entry.picture->Height();
    if (effects.count > 0) BakeEffects(entry, lines, scale);
    return entry;
}

// The shadows and outlines laid beneath the letters once, in their order,
// so that a frame copies one picture per label.
void SceneRenderer::BakeEffects(LabelEntry& entry, const TextLines& lines, float scale) {
    // Only the mask's alpha is used below, the colour coming from the effect. Without a mask the
    // plain letters stay as the picture.
    const TexturePtr mask = fonts_.Rasterise(lines, entry.fittedFontSize, entry.alignment, true, scale);
    if (!mask) return;
    struct Offset {
        int x, y;
        Color color;
    };
    std::vector<Offset> offsets;
    int left = 0, right = 0, up = 0, down = 0;
    for (std::size_t i = 0; i < entry.effects.count; ++i) {
        const LabelEffect& effect = entry.effects.effects[i];
        // Pixels run down where the engine's y runs up.
        const int x = EffectPixels(effect.distance.x, scale);
        const int y = EffectPixels(-effect.distance.y, scale);
        // An outline stamps all four diagonal copies, a shadow just the first.
        const Offset ring[] = {{x, y, effect.color}, {-x, y, effect.color}, {x, -y, effect.color}, {-x, -y, effect.color}};
        for (int k = 0; k < (effect.outline ? 4 : 1); ++k) {
            offsets.push_back(ring[k]);
            // The padding is the farthest reach on each side: a shadow at (2, 3) adds 2 columns on
            // the right and 3 rows below, an outline of 1 adds one on every side.
            left = std::max(left, -ring[k].x);
            right = std::max(right, ring[k].x);
            up = std::max(up, -ring[k].y);
            down = std::max(down, ring[k].y);
        }
    }
    const Texture& letters = *entry.picture;
    const int width = letters.Width() + left + right;
    const int height = letters.Height() + up + down;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    const auto stamp = [&](const Texture& source, int atX, int atY, const Color* tint) {
        const std::vector<std::uint8_t>& from = source.Pixels();
        for (int y = 0; y < source.Height(); ++y) {
            for (int x = 0; x < source.Width(); ++x) {
                const std::uint8_t* pixel = from.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(source.Width()) + static_cast<std::size_t>(x)) * 4;
                if (pixel[3] == 0) continue;
                std::uint8_t* into = pixels.data() + (static_cast<std::size_t>(atY + y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(atX + x)) * 4;
                const float coverage = static_cast<float>(pixel[3]) / 255.0f;
                if (tint) {
                    BlendOver(into, ToByte(tint->r), ToByte(tint->g), ToByte(tint->b), coverage * tint->a);
                } else {
                    BlendOver(into, pixel[0], pixel[1], pixel[2], coverage);
                }
            }
        }
    };
    // Stamped in the order of the effects with the letters last, so these end up on top. Adding
    // the padding keeps the smallest offset at zero.
    for (const Offset& offset : offsets) stamp(*mask, left + offset.x, up + offset.y, &offset.color);
    stamp(letters, left, up, nullptr);
    // Replaced only after the last stamp, as `letters` refers to the old picture until then.
    entry.picture = std::make_shared<Texture>(width, height, PixelFormat::RGBA32, std::move(pixels));
    entry.padLeft = left;
    entry.padTop = up;
}

void SceneRenderer::Copy(SDL_Texture* texture, const SDL_Rect& target, SDL_Color color) {
    // The target is checked against the clip at recording, so unseen labels add no command.
    if (!texture || !SDL_HasIntersection(&target, &clip_)) return;
    CopyTexture(texture, nullptr, target, color, SDL_BLENDMODE_BLEND);
}

void SceneRenderer::DrawLabel(const Label& label, const Affine2& world, float alpha) {
    if (label.text.empty() || alpha * label.color.a <= 0) return;
    // Output pixels per unit of the label's rectangle: the letters are
    // made at that size and drawn one texel to a pixel.
    const float scale = pixelScale_ * std::sqrt(std::abs(world.a * world.d - world.b * world.c));
    // The scale is the square root of the transform's area factor, one number for both axes; a
    // label flattened to nothing has none to make letters at.
    if (!(scale > 0)) return;
    const SceneObject& object = label.Owner();
    LabelEffects effects;
    // Effects past kMostEffects are ignored.
    for (std::size_t i = 0; i < object.ComponentCount() && effects.count < kMostEffects; ++i) {
        const auto* effect = dynamic_cast<const Shadow*>(&object.GetComponentAt(i));
        if (!effect || !effect->Enabled()) continue;
        effects.effects[effects.count++] = {effect->effectColor, effect->effectDistance, dynamic_cast<const Outline*>(effect) != nullptr};
    }
    const Rect rect = label.Transform().LocalRect();
    const LabelEntry& entry = Rasterised(label, rect.size, effects, scale);
    if (!entry.picture) return;
    const Vec2 pixels{static_cast<float>(entry.lettersWidth), static_cast<float>(entry.lettersHeight)};
    const Vec2 size = pixels * (1 / scale);
    // Centred letters 60 wide in a rectangle of 100 start 20 from its left. When the text is wider
    // the difference is negative and it hangs over on the sides the alignment allows.
    const float left = rect.min.x + (rect.size.x - size.x) * HorizontalShare(label.alignment);
    const float top = rect.max().y - (rect.size.y - size.y) * VerticalShareFromTop(label.alignment);
    SDL_Color color = ToSdl(Color{1, 1, 1, alpha * label.color.a});
    // A fading label draws from a faded copy of its own.
    SDL_Texture* picture = textures_.Upload(entry.picture, false);
    if (color.a != 255) {
        picture = textures_.UploadFaded(entry.picture, color.a);
        // The fade is already in the copy, so drawing it at less than full alpha would apply it
        // twice.
        color.a = 255;
    }
    // Upright and not mirrored: whole pixels, so the letters stay as sharp as made.
    if (world.b == 0 && world.c == 0 && world.a > 0 && world.d > 0) {
        const Vec2 corner = ToPixels(world.Apply({left, top}));
        // The padding is taken off, so the letters and not their shadows stand at the rounded
        // corner.
        const SDL_Rect target{static_cast<int>(std::lround(corner.x)) - entry.padLeft,
                              static_cast<int>(std::lround(corner.y)) - entry.padTop, entry.picture->Width(),
                              entry.picture->Height()};
        Copy(picture, target, color);
        return;
    }
    const Vec2 whole{static_cast<float>(entry.picture->Width()) / scale, static_cast<float>(entry.picture->Height()) / scale};
    const Vec2 pad{static_cast<float>(entry.padLeft) / scale, static_cast<float>(entry.padTop) / scale};
    // The same placement in the label's units for a turned or mirrored one: the padding reaches
    // left and up, and the rectangle starts at its lower left, a full height below the padded top.
    const Rect placed{{left - pad.x, top + pad.y - whole.y}, whole};
    AddQuad(world, {placed, {0, 1}, {1, 0}}, color);
    Flush(picture);
}

void SceneRenderer::DrawSprite(const SpriteRenderer& renderer, const Affine2& view) {
    const TexturePtr texture = Resolve(renderer.sprite);
    // Unlike an image, a sprite without a texture draws nothing.
    if (!texture) return;
    const Color shaded = Shade(renderer.color, renderer.material, 1);
    if (shaded.a <= 0) return;
    const Sprite& sprite = renderer.sprite;
    const Vec2 textureSize{static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    const Rect source = sprite.RectIn(texture->Width(), texture->Height());
    // Texels to world units: 64 texels at 32 to the unit make 2 units.
    const Vec2 size = source.size * (1 / sprite.pixelsPerUnit);
    // Puts the pivot at the origin: a size of 2 with pivot 0.5 runs from -1 to 1.
    const Rect local{Vec2{} - size * sprite.pivot, size};
    UvFrame frame{local,
                  {source.min.x / textureSize.x, 1 - source.min.y / textureSize.y},
                  {source.max().x / textureSize.x, 1 - source.max().y / textureSize.y}};
    const RectTransform& transform = renderer.Transform();
    // A sprite sits at its object's pivot point, whatever its rectangle.
    const Affine2 world = view * transform.LocalToWorld();
    const SDL_Color color = ToSdl(shaded);
    // The source rectangle is turned from bottom-up to top-down texels, as scaled pictures count
    // rows from the top.
    Upright drawing{local, local, &texture, {{source.min.x, textureSize.y - source.max().y}, source.size}, nullptr};
    drawing.greyscale = renderer.material.greyscale;
    drawing.flipX = renderer.flipX;
    drawing.flipY = renderer.flipY;
    if (DrawUpright(world, drawing, color)) return;
    // The triangles mirror by exchanging texture coordinates; DrawUpright was given the flips
    // through `drawing` and needs them unswapped.
    if (renderer.flipX) std::swap(frame.uvAtMin.x, frame.uvAtMax.x);
    if (renderer.flipY) std::swap(frame.uvAtMin.y, frame.uvAtMax.y);
    AddQuad(world, frame, color);
    Flush(textures_.Upload(texture, renderer.material.greyscale));
}

}  // namespace engine::platform
