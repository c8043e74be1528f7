/*
 * Resamples textures on the CPU to the exact pixel size they are drawn at and keeps the results as
 * SDL textures in a map. Find looks up a key: the first request only records it, and a request in
 * a later frame runs Make, which gets RGBA bytes from MakeScaled, packs them in the renderer's
 * format and uploads them. MakeScaled runs Resample for the whole picture or for nine slices into
 * one float picture in premultiplied alpha, then flips, unpremultiplies and tints it. Find and
 * DropUnused must be given numbers from the same rising frame counter, since ages are found by
 * comparing them.
 */
#include "engine/platform/ScaledSprites.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

namespace engine::platform {

namespace {

// Pictures drawn for none of this many frames are dropped.
constexpr std::uint64_t kKeepFrames = 120;
// Larger pictures are drawn directly (and no renderer need take them).
constexpr int kLargestSide = 4096;

// For each output pixel of an axis, the source texels it mixes and how much
// of each, over the texels [lowest, highest].
struct Taps {
    std::vector<int> first;  // into index and weight, one more than there are outputs
    // Already clamped, so near an edge one output may list the same texel several times.
    std::vector<int> index;
    // Normalised: the weights of one output add up to 1, apart from rounding.
    std::vector<float> weight;
};

// The weight falls in a straight line from 1 at the output's centre to 0 at `radius`. Four texels
// into two outputs: step 2, radius 2, output 0 centred on 1. Texels -1, 0, 1 and 2 weigh 0.25,
// 0.75, 0.75 and 0.25, then an eighth, three, three and one after division by 2; clamping gives
// texel -1's share to texel 0.
void AxisTaps(float from, float to, int outputs, int lowest, int highest, Taps& taps) {
    taps.first.assign(1, 0);
    taps.index.clear();
    taps.weight.clear();
    const float step = (to - from) / static_cast<float>(outputs);
    // When enlarging, step is below 1 and the tent stays one texel in radius, which is plain
    // linear interpolation. When shrinking it widens with the step, so that texels between two
    // output centres still count.
    const float radius = std::max(1.0f, step);
    for (int out = 0; out < outputs; ++out) {
        const float centre = from + (static_cast<float>(out) + 0.5f) * step;
        // Both ends are rounded outwards; the texels this takes in too many have no positive
        // weight and are skipped below.
        const int begin = static_cast<int>(std::floor(centre - radius - 0.5f));
        const int end = static_cast<int>(std::ceil(centre + radius - 0.5f));
        float total = 0;
        const std::size_t start = taps.weight.size();
        for (int texel = begin; texel <= end; ++texel) {
            const float weight = 1 - std::abs(static_cast<float>(texel) + 0.5f - centre) / radius;
            if (weight <= 0) continue;
            // Outside the part its edge texel is repeated with the full weight, so the edges do
            // not fade.
            taps.index.push_back(std::clamp(texel, lowest, highest));
            taps.weight.push_back(weight);
            total += weight;
        }
        // Gives an output without a tap its nearest texel, so that the total divided by below is
        // not zero.
        if (taps.weight.size() == start) {
            taps.index.push_back(std::clamp(static_cast<int>(std::floor(centre)), lowest, highest));
            taps.weight.push_back(1);
            total = 1;
        }
        for (std::size_t i = start; i < taps.weight.size(); ++i) taps.weight[i] /= total;
        taps.first.push_back(static_cast<int>(taps.weight.size()));
    }
}

// A texel in premultiplied alpha, greyed as the renderer's grey copies are.
void Fetch(const Texture& texture, int x, int y, bool greyscale, float* out) {
    const int bytes = BytesPerPixel(texture.Format());
    const std::uint8_t* texel =
        texture.Pixels().data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.Width()) + static_cast<std::size_t>(x)) * bytes;
    int r = texel[0], g = texel[1], b = texel[2];
    // The weights add up to 256, so white stays 255 after the shift.
    if (greyscale) r = g = b = (r * 77 + g * 150 + b * 29) >> 8;
    const float alpha = bytes == 4 ? static_cast<float>(texel[3]) / 255.0f : 1.0f;
    // Colours stay on the scale 0 to 255 while alpha runs from 0 to 1, so MakeScaled gets bytes
    // back by dividing one by the other.
    out[0] = static_cast<float>(r) * alpha;
    out[1] = static_cast<float>(g) * alpha;
    out[2] = static_cast<float>(b) * alpha;
    out[3] = alpha;
}

// A source rectangle in texels and the output pixels it fills; right and bottom lie just past the
// last pixel.
struct Part {
    float sourceLeft, sourceTop, sourceRight, sourceBottom;
    int left, top, right, bottom;  // output pixels
};

// One part resampled into the premultiplied picture `sum` (`width` wide),
// separably: the rows it reads first, then down the columns.
void Resample(const Texture& texture, const Part& part, bool greyscale, int width, std::vector<float>& sum) {
    const int outputs = part.right - part.left;
    const int rows = part.bottom - part.top;
    // A slice whose border is 0 has no extent and adds nothing. The negated comparisons turn NaN
    // away too.
    if (outputs <= 0 || rows <= 0 || !(part.sourceRight > part.sourceLeft) || !(part.sourceBottom > part.sourceTop)) return;
    // Texels of the part only: a slice never bleeds into its neighbour.
    const int lowestX = std::clamp(static_cast<int>(std::floor(part.sourceLeft)), 0, texture.Width() - 1);
    // The right edge is exclusive: 8.0 ends at texel 7, 8.5 still reads texel 8.
    const int highestX = std::clamp(static_cast<int>(std::ceil(part.sourceRight)) - 1, lowestX, texture.Width() - 1);
    const int lowestY = std::clamp(static_cast<int>(std::floor(part.sourceTop)), 0, texture.Height() - 1);
    const int highestY = std::clamp(static_cast<int>(std::ceil(part.sourceBottom)) - 1, lowestY, texture.Height() - 1);
    Taps across;
    Taps down;
    AxisTaps(part.sourceLeft, part.sourceRight, outputs, lowestX, highestX, across);
    AxisTaps(part.sourceTop, part.sourceBottom, rows, lowestY, highestY, down);
    const int sourceRows = highestY - lowestY + 1;
    // One row for each source row from lowestY to highestY and one column for each output, which
    // is why lowestY is subtracted when the rows are read back.
    std::vector<float> wide(static_cast<std::size_t>(sourceRows) * static_cast<std::size_t>(outputs) * 4, 0);
    float texel[4];
    for (int row = 0; row < sourceRows; ++row) {
        float* into = wide.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(outputs) * 4;
        for (int out = 0; out < outputs; ++out) {
            for (int tap = across.first[out]; tap < across.first[out + 1]; ++tap) {
                Fetch(texture, across.index[tap], lowestY + row, greyscale, texel);
                for (int c = 0; c < 4; ++c) into[out * 4 + c] += texel[c] * across.weight[tap];
            }
        }
    }
    for (int out = 0; out < rows; ++out) {
        float* into = sum.data() + (static_cast<std::size_t>(part.top + out) * static_cast<std::size_t>(width) + static_cast<std::size_t>(part.left)) * 4;
        for (int tap = down.first[out]; tap < down.first[out + 1]; ++tap) {
            const float* from = wide.data() + static_cast<std::size_t>(down.index[tap] - lowestY) * static_cast<std::size_t>(outputs) * 4;
            const float weight = down.weight[tap];
            for (int i = 0; i < outputs * 4; ++i) into[i] += from[i] * weight;
        }
    }
}

}  // namespace

void MakeScaled(const Texture& texture, const ScaledKey& key, std::vector<std::uint8_t>& out) {
    const int width = key.width;
    const int height = key.height;
    // Filled with zeros before the checks, so an empty texture gives a transparent picture and an
    // empty size gives no bytes.
    out.assign(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)) * 4, 0);
    if (width <= 0 || height <= 0 || texture.IsEmpty()) return;
    std::vector<float> sum(out.size(), 0);
    if (!key.sliced) {
        Resample(texture, {key.sourceLeft, key.sourceTop, key.sourceRight, key.sourceBottom, 0, 0, width, height}, key.greyscale,
                 width, sum);
    } else {
        // Corners map border texels to the pixels outside the cuts and the middle stretches. With
        // a source from 0 to 32, borders of 8, cuts at 8 and 92 and width 100, the middle 16
        // texels fill 84 pixels.
        const float us[] = {key.sourceLeft, key.sourceLeft + key.borderLeft, key.sourceRight - key.borderRight, key.sourceRight};
        const float vs[] = {key.sourceTop, key.sourceTop + key.borderTop, key.sourceBottom - key.borderBottom, key.sourceBottom};
        // The cuts must lie in order within the picture, as Resample writes to these positions
        // unchecked; SlicedCuts clamps them so.
        const int xs[] = {0, key.cutLeft, key.cutRight, width};
        const int ys[] = {0, key.cutTop, key.cutBottom, height};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                Resample(texture,
                         {us[column], vs[row], us[column + 1], vs[row + 1], xs[column], ys[row], xs[column + 1], ys[row + 1]},
                         key.greyscale, width, sum);
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        // Mirroring reads the finished picture backwards, so the source edges and cuts of a key
        // describe the picture before it is flipped.
        const int fromY = key.flipY ? height - 1 - y : y;
        for (int x = 0; x < width; ++x) {
            const int fromX = key.flipX ? width - 1 - x : x;
            const float* pixel = sum.data() + (static_cast<std::size_t>(fromY) * static_cast<std::size_t>(width) + static_cast<std::size_t>(fromX)) * 4;
            std::uint8_t* to = out.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            const float alpha = std::clamp(pixel[3], 0.0f, 1.0f);
            to[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
            // A transparent pixel keeps its zero colour, and the division by alpha below is
            // avoided.
            if (to[3] == 0) continue;
            for (int c = 0; c < 3; ++c) {
                // Undoes the premultiplication: a red sum of 127.5 at alpha 0.5 gives 255 again.
                const long straight = std::clamp(std::lround(pixel[c] / pixel[3]), 0L, 255L);
                // As SDL modulates a colour.
                to[c] = static_cast<std::uint8_t>(straight * key.tint[c] / 255);
            }
        }
    }
}

// Xors and multiplies byte by byte in the manner of FNV-1a. The fields are gathered into arrays so
// that no padding bytes get in. Border sizes are not mixed in: keys that differ only there collide
// and are told apart by operator==.
std::size_t ScaledSprites::KeyHash::operator()(const ScaledKey& key) const {
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    mix(&key.texture, sizeof key.texture);
    mix(&key.revision, sizeof key.revision);
    const float sources[] = {key.sourceLeft, key.sourceTop, key.sourceRight, key.sourceBottom};
    mix(sources, sizeof sources);
    const int sizes[] = {key.width, key.height, key.cutLeft, key.cutTop, key.cutRight, key.cutBottom};
    mix(sizes, sizeof sizes);
    const std::uint8_t flags[] = {key.tint[0], key.tint[1], key.tint[2], key.greyscale, key.flipX, key.flipY, key.sliced};
    mix(flags, sizeof flags);
    return static_cast<std::size_t>(hash);
}

ScaledSprites::ScaledSprites(SDL_Renderer& renderer) : renderer_(renderer) {
    // The target's own layout (with alpha), so copies need no conversion;
    // a renderer into a surface draws RGBA, as Offscreen makes it.
    Uint32 format = SDL_PIXELFORMAT_RGBA32;
    if (SDL_Window* window = SDL_RenderGetWindow(&renderer)) {
        const Uint32 native = SDL_GetWindowPixelFormat(window);
        if (SDL_BITSPERPIXEL(native) >= 24 && SDL_BYTESPERPIXEL(native) == 4) {
            SDL_PixelFormat* probe = SDL_AllocFormat(native);
            if (probe) {
                // Red in bits 16 to 23 means ARGB order, anything else is taken as ABGR; both
                // carry alpha even where the window's own format has none.
                format = probe->Rmask == 0x00FF0000 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_ABGR8888;
                SDL_FreeFormat(probe);
            }
        }
    }
    format_ = SDL_AllocFormat(format);
}

// The renderer must still exist here, as the textures made from it are destroyed.
ScaledSprites::~ScaledSprites() {
    for (auto& [key, entry] : entries_) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
    if (format_) SDL_FreeFormat(format_);
}

ScaledSprites::Found ScaledSprites::Find(const TexturePtr& texture, const ScaledKey& key, std::uint64_t frame) {
    if (!texture || !format_ || key.width <= 0 || key.height <= 0 || key.width > kLargestSide || key.height > kLargestSide) {
        return {};
    }
    auto [at, added] = entries_.try_emplace(key);
    Entry& entry = at->second;
    // Another texture at the address of one that went: start afresh.
    const bool sameSource = !entry.source.owner_before(texture) && !texture.owner_before(entry.source);
    // Owners can be compared after the texture is gone, and the weak pointer keeps the old control
    // block allocated, so a new texture cannot be taken for the old one.
    if (added || !sameSource) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry = Entry{texture, nullptr, false, false, frame, frame};
        return {};
    }
    entry.lastFrame = frame;
    // A picture that failed is not tried again while its entry lives, and a second request within
    // the first frame still counts as the first.
    if (!entry.texture && (entry.failed || entry.firstFrame == frame || !Make(*texture, key, entry))) return {};
    return {entry.texture, entry.opaque};
}

bool ScaledSprites::Make(const Texture& texture, const ScaledKey& key, Entry& entry) {
    MakeScaled(texture, key, rgba_);
    packed_.resize(static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height));
    bool opaque = true;
    for (std::size_t i = 0; i < packed_.size(); ++i) {
        const std::uint8_t* pixel = rgba_.data() + i * 4;
        // One pixel below 255 makes the whole picture a blended one.
        opaque = opaque && pixel[3] == 255;
        packed_[i] = (static_cast<Uint32>(pixel[0]) << format_->Rshift) | (static_cast<Uint32>(pixel[1]) << format_->Gshift) |
                     (static_cast<Uint32>(pixel[2]) << format_->Bshift) | (static_cast<Uint32>(pixel[3]) << format_->Ashift);
    }
    SDL_Texture* made = SDL_CreateTexture(&renderer_, format_->format, SDL_TEXTUREACCESS_STATIC, key.width, key.height);
    if (!made) {
        Log::Warning(std::string("renderer: a scaled picture does not upload: ") + SDL_GetError());
        // Stops Find from repeating the attempt and the warning in each frame.
        entry.failed = true;
        return false;
    }
    SDL_UpdateTexture(made, nullptr, packed_.data(), key.width * 4);
    SDL_SetTextureBlendMode(made, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    entry.texture = made;
    entry.opaque = opaque;
    // SceneRenderer hashes this count, since a new texture may get the address of a destroyed one.
    ++made_;
    return true;
}

void ScaledSprites::DropUnused(std::uint64_t frame) {
    std::erase_if(entries_, [frame](const auto& item) {
        const Entry& entry = item.second;
        // An entry last asked for in frame 10 goes from frame 12 on if it has no texture, and from
        // frame 131 on if it has one.
        const bool stale = entry.source.expired() || entry.lastFrame + (entry.texture ? kKeepFrames : 1) < frame;
        if (stale && entry.texture) SDL_DestroyTexture(entry.texture);
        return stale;
    });
}

}  // namespace engine::platform
