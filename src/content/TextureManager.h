#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RawImage.h"
#include "engine/widgets/Sprite.h"

namespace engine {
class Worker;
}

// Puts a picture named by a URL into an image widget, with a picture while
// it loads, one when it fails, a cache, and one download per URL however
// many widgets ask at once. URL forms: "res://" + path, a built-in image;
// "data://" + file name, a data file read through Utility::LoadResource (the
// content packs first); an http or https URL, downloaded (no other scheme
// is fetched). Downloaded and data files are decoded on the engine worker:
// PNG by the decoder of this folder (libpng for the forms it does not read),
// JPEG by libjpeg-turbo, GIF and BMP by the platform's own decoding; anything
// else gives no picture. The picture is a
// texture (rows from the top, as the renderer wants them), which the
// renderer uploads on the main thread. Its scene object, "[TextureManager]",
// is made on first use and kept across scene loads. Main thread only.
class TextureManager : public engine::Component {
public:
    using SpriteCallback = std::function<void(const engine::Sprite& sprite)>;
    using TextureCallback = std::function<void(const engine::TexturePtr& texture)>;

    enum class ImageFormat { bmp = 0, jpeg = 1, gif = 2, tiff = 3, png = 4, unknown = 5 };

    static TextureManager& Get();
    ~TextureManager() override;

    // Fills the widget (may be null); every argument after url may be empty.
    // A result that arrives after the widget asked for another URL is
    // dropped, callback and all; a widget destroyed meanwhile is skipped
    // and the callback still runs.
    void LoadImage(const std::string& url, engine::Image* widget, bool square = false, bool cache = false,
                   engine::Sprite loadingSprite = {}, engine::Sprite failSprite = {}, SpriteCallback callback = {});
    // The same for a raw image, with textures; a failure shows `failTex`,
    // which has no default. A built-in picture ("res://") is decoded from
    // its file, so a raw image gets its pixels like any other.
    void LoadImage(const std::string& url, engine::RawImage* widget, bool square = false, bool cache = false,
                   engine::TexturePtr loadingTex = {}, engine::TexturePtr failTex = {}, TextureCallback callback = {});
    // Empties the cache, the waiting widgets and the downloads under way.
    void Clear();

    static ImageFormat GetImageFormat(std::span<const std::uint8_t> bytes);
    // A buffer of the input's length whose row k is the input's k-th row
    // from the end (whole rows of `stride` bytes; the rest stays zero).
    static std::vector<std::uint8_t> ReverseFrameInPlace2(int stride, std::span<const std::uint8_t> pixels);
    // The decoded picture, cut to its centred square when asked; null when
    // the bytes are no picture this loader reads. Any thread.
    static engine::TexturePtr Decode(std::span<const std::uint8_t> bytes, bool square);

    // Caps on what a picture may cost, settings.
    std::uint64_t maxImageBytes = 16u * 1024 * 1024;

    // The built-in picture given when a URL cannot be fetched.
    engine::Sprite spriteDefault{std::string("img_preview")};

protected:
    void OnCreate() override;

private:
    void RequestLoadImage(const std::string& url, bool square, bool cache, SpriteCallback callback);
    engine::Routine Download(std::string url, bool square, bool cache);
    void DecodeThenDeliver(std::vector<std::uint8_t> bytes, std::string url, bool square, bool cache,
                           std::uint64_t generation);
    void Deliver(const std::string& url, bool square, bool cache, const engine::Sprite& sprite);
    void Store(const std::string& url, bool square, bool cache, const engine::Sprite& sprite);
    static std::string CacheKey(const std::string& url, bool square);
    // Whether a result for `url` still concerns the widget of `key`: not when
    // it asked for another URL since; always when the widget is gone, whose
    // wait is then forgotten.
    bool StillWaitedFor(bool widgetLives, std::uint64_t key, const std::string& url);
    static engine::TexturePtr TextureOf(const engine::Sprite& sprite);
    engine::Worker& Worker();

    // Results by URL + "_True" or "_False"; a stored none counts as not cached.
    std::map<std::string, engine::Sprite> spriteCacheMap;
    // The URL each widget last asked for, by the widget's id, kept while it lives.
    std::map<std::uint64_t, std::string> pendingLoads;
    // Downloads under way, with everyone waiting for each, in asking order.
    std::map<std::string, std::vector<SpriteCallback>> _loadingCallbacks;
    // Bumped by Clear, so that results of forgotten work are dropped.
    std::uint64_t generation_ = 0;
    std::unique_ptr<engine::Worker> worker_;
};

// The loader's operation on the widget itself.
namespace TextureManagerUtility {
void LoadImage(engine::Image& widget, const std::string& url, bool square = false, bool cache = false,
               engine::Sprite loading = {}, engine::Sprite fail = {}, TextureManager::SpriteCallback callback = {});
void LoadImage(engine::RawImage& widget, const std::string& url, bool square = false, bool cache = false,
               engine::TexturePtr loading = {}, engine::TexturePtr fail = {},
               TextureManager::TextureCallback callback = {});
}
