/*
 * Turns PNG files into RGBA pixels and pixels into SDL textures, kept in a map by the source
 * texture's address. An upload request finds the entry, compares the stored revision with the
 * texture's, and remakes only the copy asked for when it is stale. The plain, grey and faded
 * copies share an entry but go stale separately. The entry holds its source weakly, so the cache
 * never keeps a texture alive.
 */
#include "engine/platform/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine::platform {

namespace {

Uint32 SdlFormat(PixelFormat format) {
    return format == PixelFormat::RGBA32 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
}

// Luminance in every colour channel, alpha kept.
void Greyed(const Texture& texture, std::vector<std::uint8_t>& out) {
    const std::vector<std::uint8_t>& in = texture.Pixels();
    const int bytes = BytesPerPixel(texture.Format());
    out.resize(in.size());
    for (std::size_t at = 0; at + static_cast<std::size_t>(bytes) <= in.size(); at += static_cast<std::size_t>(bytes)) {
        // The weights add up to 256, so the shift by 8 divides them out and white stays 255. For
        // example (200, 100, 50) gives 31850 >> 8 = 124.
        const int grey = (in[at] * 77 + in[at + 1] * 150 + in[at + 2] * 29) >> 8;
        out[at] = out[at + 1] = out[at + 2] = static_cast<std::uint8_t>(grey);
        if (bytes == 4) out[at + 3] = in[at + 3];
    }
}

}  // namespace

TexturePtr LoadImageFile(const std::string& path) {
    // Read as PNG whatever its bytes say: the library's guess would decode
    // any format it knows, and built-in images are PNG files only.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* loaded = file != nullptr ? IMG_LoadPNG_RW(file) : nullptr;
    if (file != nullptr) SDL_RWclose(file);
    if (!loaded) {
        Log::Warning("image: " + path + " does not decode: " + IMG_GetError());
        return nullptr;
    }
    // Palette, grey and RGB pictures all become four bytes a pixel here, which the row size below
    // relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Warning("image: " + path + " does not convert: " + SDL_GetError());
        return nullptr;
    }
    const int rowBytes = rgba->w * 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be wider than its pixels, while the
    // texture's rows are packed without gaps.
    for (int row = 0; row < rgba->h; ++row) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes),
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                    static_cast<std::size_t>(rowBytes));
    }
    SDL_UnlockSurface(rgba);
    auto texture = std::make_shared<Texture>(rgba->w, rgba->h, PixelFormat::RGBA32, std::move(pixels));
    SDL_FreeSurface(rgba);
    return texture;
}

// Has to run while the renderer still exists, since destroying an SDL renderer frees its textures
// too.
TextureCache::~TextureCache() {
    for (auto& [key, uploaded] : uploaded_) Release(uploaded);
}

void TextureCache::Release(Uploaded& uploaded) {
    if (uploaded.colour) SDL_DestroyTexture(uploaded.colour);
    if (uploaded.grey) SDL_DestroyTexture(uploaded.grey);
    if (uploaded.faded) SDL_DestroyTexture(uploaded.faded);
    uploaded.colour = uploaded.grey = uploaded.faded = nullptr;
}

SDL_Texture* TextureCache::Make(const Texture& texture, const std::vector<std::uint8_t>& pixels, SDL_Texture* reuse) {
    ++uploads_;
    int width = 0;
    int height = 0;
    Uint32 format = 0;
    // Pixels go into the old SDL texture only when size and format both match. Otherwise the old
    // one is destroyed, so callers must replace their pointer with the result, even when that is
    // null.
    if (reuse && SDL_QueryTexture(reuse, &format, nullptr, &width, &height) == 0 && width == texture.Width() &&
        height == texture.Height() && format == SdlFormat(texture.Format())) {
        SDL_UpdateTexture(reuse, nullptr, pixels.data(), texture.Width() * BytesPerPixel(texture.Format()));
        return reuse;
    }
    if (reuse) SDL_DestroyTexture(reuse);
    SDL_Texture* made =
        SDL_CreateTexture(&renderer_, SdlFormat(texture.Format()), SDL_TEXTUREACCESS_STATIC, texture.Width(), texture.Height());
    if (!made) {
        Log::Warning(std::string("renderer: a texture does not upload: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(made, nullptr, pixels.data(), texture.Width() * BytesPerPixel(texture.Format()));
    return made;
}

TextureCache::Uploaded& TextureCache::EntryFor(const TexturePtr& texture) {
    // A first use creates an empty entry, whose unset source differs from the texture, so new and
    // reused addresses both take the branch below.
    Uploaded& uploaded = uploaded_[texture.get()];
    // Another texture at the address of one that went: start afresh.
    if (uploaded.source.lock() != texture) {
        Release(uploaded);
        uploaded = Uploaded{};
        uploaded.source = texture;
    }
    return uploaded;
}

SDL_Texture* TextureCache::UploadFaded(const TexturePtr& texture, std::uint8_t alpha) {
    if (!texture || texture->IsEmpty() || texture->Format() != PixelFormat::RGBA32) return nullptr;
    Uploaded& uploaded = EntryFor(texture);
    // One is added so that a texture at revision 0 does not match the 0 of an entry not yet
    // uploaded.
    const std::uint64_t wanted = texture->Revision() + 1;
    if (uploaded.fadedRevision != wanted || uploaded.fadedAlpha != alpha || !uploaded.faded) {
        fadedPixels_ = texture->Pixels();
        for (std::size_t at = 3; at < fadedPixels_.size(); at += 4) {
            // Only every fourth byte, the alpha, is scaled; colours stay as they are because the
            // blend mode multiplies them by alpha when drawing. An alpha of 200 faded by 128
            // becomes 25600 / 255 = 100, rounded down.
            fadedPixels_[at] = static_cast<std::uint8_t>(fadedPixels_[at] * alpha / 255);
        }
        uploaded.faded = Make(*texture, fadedPixels_, uploaded.faded);
        uploaded.fadedRevision = wanted;
        uploaded.fadedAlpha = alpha;
    }
    return uploaded.faded;
}

SDL_Texture* TextureCache::Upload(const TexturePtr& texture, bool greyscale) {
    if (!texture || texture->IsEmpty()) return nullptr;
    Uploaded& uploaded = EntryFor(texture);
    const std::uint64_t wanted = texture->Revision() + 1;
    if (!greyscale) {
        // The null check makes a failed upload be tried again at the next call, even though its
        // revision was recorded.
        if (uploaded.revision != wanted || !uploaded.colour) {
            uploaded.colour = Make(*texture, texture->Pixels(), uploaded.colour);
            uploaded.revision = wanted;
        }
        return uploaded.colour;
    }
    if (uploaded.greyRevision != wanted || !uploaded.grey) {
        Greyed(*texture, greyPixels_);
        uploaded.grey = Make(*texture, greyPixels_, uploaded.grey);
        uploaded.greyRevision = wanted;
    }
    return uploaded.grey;
}

const TexturePtr& TextureCache::BuiltIn(const std::string& name) {
    if (const auto found = builtIn_.find(name); found != builtIn_.end()) return found->second;
    TexturePtr texture;
    if (const auto path = Resources::Find(name)) {
        texture = LoadImageFile(path->string());
    } else {
        Log::Warning("renderer: no image resource " + name);
    }
    // A null result is stored as well, so a missing image is not looked for again. The returned
    // reference stays valid as more names are added, because the map does not move its elements.
    return builtIn_.emplace(name, std::move(texture)).first->second;
}

void TextureCache::DropUnused() {
    for (auto it = uploaded_.begin(); it != uploaded_.end();) {
        if (it->second.source.expired()) {
            // The entry holds plain pointers and frees nothing itself, so its SDL textures must be
            // released before it is erased.
            Release(it->second);
            it = uploaded_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::platform
