/*
 * Loads pictures by URL and shows them in widgets. LoadImage notes what the widget wants, answers
 * from the cache if it can, and otherwise hands RequestLoadImage a callback. Built-in pictures are
 * answered at once; data files and downloads wait in _loadingCallbacks, are decoded on the worker
 * and come back through Deliver, which stores the result and calls everyone waiting. Two checks
 * drop late answers: pendingLoads for a widget that has moved on to another URL, and generation_
 * for decoding begun before a Clear.
 */
#include "content/TextureManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "app/core/UtilityResources.h"
#include "app/core/UtilityText.h"
#include "content/JPEGDecoder.h"
#include "content/PNGFallback.h"
#include "content/PNGImageDataDecoder.h"
#include "content/PlatformImageDecoder.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/Worker.h"
#include "platform/WebRequest.h"

namespace {

engine::Handle<TextureManager> singleton;

constexpr std::string_view kBuiltIn = "res://";
constexpr std::string_view kDataFile = "data://";

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> signature) {
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

bool IsFetchable(const std::string& url) {
    const auto hasScheme = [&url](std::string_view scheme) {
        return url.size() > scheme.size() && Utility::EqualsIgnoringCase(std::string_view(url).substr(0, scheme.size()), scheme);
    };
    return hasScheme("http://") || hasScheme("https://");
}

// The centred square of a picture, as wide as its shorter side.
engine::TexturePtr CentredSquare(const engine::TexturePtr& picture) {
    const int width = picture->Width();
    const int height = picture->Height();
    // Returns the same texture, not a copy.
    if (width == height) return picture;
    const int side = std::min(width, height);
    // A 640x480 picture gives side 480, x 80 and y 0. An odd difference rounds down, so 5x4 starts
    // at column 0 and loses its last column.
    const int x = width > height ? (width - height) / 2 : 0;
    const int y = width > height ? 0 : (height - width) / 2;
    const std::size_t bytes = static_cast<std::size_t>(engine::BytesPerPixel(picture->Format()));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side * bytes);
    for (int row = 0; row < side; ++row) {
        const std::uint8_t* from = picture->Pixels().data() + ((static_cast<std::size_t>(y) + row) * width + x) * bytes;
        std::memcpy(pixels.data() + static_cast<std::size_t>(row) * side * bytes, from, side * bytes);
    }
    return std::make_shared<engine::Texture>(side, side, picture->Format(), std::move(pixels));
}

// Null and an exception mean different things to Decode: null, for a format not read here, lets
// the platform's decoder try, while an exception ends the decoding. A JPEG refused here therefore
// gets no second reader.
engine::TexturePtr DecodeWhole(std::span<const std::uint8_t> bytes) {
    switch (TextureManager::GetImageFormat(bytes)) {
        case TextureManager::ImageFormat::png: {
            PNGPixels pixels;
            try {
                pixels = DecodePNG(bytes);
            } catch (const PNGException&) {
                // Forms our decoder does not read, and files it refuses, get libpng's view.
                pixels = DecodePNGWithLibpng(bytes);
            }
            return std::make_shared<engine::Texture>(pixels.width, pixels.height, engine::PixelFormat::RGBA32,
                                                     std::move(pixels.rgba));
        }
        case TextureManager::ImageFormat::jpeg: {
            JPEGPixels pixels = DecodeJPEG(bytes);
            return std::make_shared<engine::Texture>(pixels.width, pixels.height, engine::PixelFormat::RGB24,
                                                     std::move(pixels.rgb));
        }
        default:
            return nullptr;
    }
}

}  // namespace

TextureManager& TextureManager::Get() {
    // A handle rather than a plain pointer, so a manager that has been destroyed reads as none and
    // a new one is made.
    if (TextureManager* existing = singleton.Get()) return *existing;
    TextureManager& created = engine::SceneObject::Create("[TextureManager]").AddComponent<TextureManager>();
    singleton = created;
    return created;
}

TextureManager::~TextureManager() = default;

void TextureManager::OnCreate() { Owner().KeepAcrossLoads(); }

engine::Worker& TextureManager::Worker() {
    // Made on first need, so a manager that serves only built-in pictures starts no worker.
    if (!worker_) worker_ = std::make_unique<engine::Worker>();
    return *worker_;
}

TextureManager::ImageFormat TextureManager::GetImageFormat(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {'B', 'M'})) return ImageFormat::bmp;
    if (StartsWith(bytes, {'G', 'I', 'F'})) return ImageFormat::gif;
    if (StartsWith(bytes, {0x89, 0x50, 0x4E, 0x47})) return ImageFormat::png;
    // TIFF is recognised but has no reader: DecodeWhole and the platform's decoder both answer
    // null for it.
    if (StartsWith(bytes, {0x49, 0x49, 0x2A}) || StartsWith(bytes, {0x4D, 0x4D, 0x2A})) return ImageFormat::tiff;
    // A JPEG whose fourth byte is neither E0 nor E1 comes out as unknown, which is how it reaches
    // the platform's decoder.
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF, 0xE0}) || StartsWith(bytes, {0xFF, 0xD8, 0xFF, 0xE1})) {
        return ImageFormat::jpeg;
    }
    return ImageFormat::unknown;
}

// The input is left as it is and the result is a new buffer. With stride 4 and 10 bytes there are
// two rows: bytes 4 to 7 come first, then 0 to 3, and the last two stay zero.
std::vector<std::uint8_t> TextureManager::ReverseFrameInPlace2(int stride, std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> result(pixels.size());
    // Guards the division below; the result is then all zeros.
    if (stride <= 0) return result;
    const std::size_t rowBytes = static_cast<std::size_t>(stride);
    const std::size_t rows = pixels.size() / rowBytes;
    for (std::size_t k = 0; k < rows; ++k) {
        std::memcpy(result.data() + k * rowBytes, pixels.data() + (rows - 1 - k) * rowBytes, rowBytes);
    }
    return result;
}

// Uses no member state, which lets the worker run it while the main thread goes on using the
// manager. Readers' exceptions end here as a logged warning and a null picture, so a damaged file
// looks to the caller like an unreadable one.
engine::TexturePtr TextureManager::Decode(std::span<const std::uint8_t> bytes, bool square) {
    try {
        engine::TexturePtr picture = DecodeWhole(bytes);
        // What the worker's readers do not take, the platform may.
        if (!picture) picture = DecodeWithPlatform(bytes);
        if (!picture || picture->IsEmpty()) return nullptr;
        return square ? CentredSquare(picture) : picture;
    } catch (const std::exception& error) {
        engine::Log::Warning(std::string("TextureManager: the picture cannot be decoded: ") + error.what());
        return nullptr;
    }
}

std::string TextureManager::CacheKey(const std::string& url, bool square) {
    return url + "_" + (square ? "True" : "False");
}

void TextureManager::LoadImage(const std::string& url, engine::Image* widget, bool square, bool cache,
                               engine::Sprite loadingSprite, engine::Sprite failSprite, SpriteCallback callback) {
    if (!failSprite) failSprite = spriteDefault;
    const std::uint64_t key = widget != nullptr ? widget->Id().Raw() : 0;
    // Recorded before any early return, so that even an empty or cached URL outdates an earlier
    // request. If a widget asks for A and then for a cached B, B shows at once and A's later
    // answer finds B here and is dropped.
    if (widget != nullptr) pendingLoads[key] = url;
    if (url.empty()) {
        if (widget != nullptr) widget->sprite = failSprite;
        if (callback) callback(failSprite);
        return;
    }
    // The test of the sprite itself makes a stored failure count as a miss, so the URL is tried
    // again.
    if (const auto cached = spriteCacheMap.find(CacheKey(url, square)); cached != spriteCacheMap.end() && cached->second) {
        if (widget != nullptr) widget->sprite = cached->second;
        if (callback) callback(cached->second);
        return;
    }
    // Set before the request, because RequestLoadImage may run the callback before it returns and
    // the loading picture would then cover the result.
    if (widget != nullptr) widget->sprite = loadingSprite;
    // The widget may be destroyed before the answer comes; the handle then gives null where a raw
    // pointer would dangle.
    const engine::Handle<engine::Image> target(widget);
    RequestLoadImage(url, square, cache,
                     [this, target, key, url, failSprite, callback](const engine::Sprite& result) {
                         engine::Image* live = target.Get();
                         if (!StillWaitedFor(live != nullptr, key, url)) return;
                         const engine::Sprite shown = result ? result : failSprite;
                         if (live != nullptr) live->sprite = shown;
                         if (callback) callback(shown);
                     });
}

// Follows the same steps as the sprite form, but turns each sprite into a texture with TextureOf,
// since a built-in sprite may carry only a name.
void TextureManager::LoadImage(const std::string& url, engine::RawImage* widget, bool square, bool cache,
                               engine::TexturePtr loadingTex, engine::TexturePtr failTex, TextureCallback callback) {
    const std::uint64_t key = widget != nullptr ? widget->Id().Raw() : 0;
    if (widget != nullptr) pendingLoads[key] = url;
    const auto show = [](engine::RawImage* shownOn, const engine::TexturePtr& texture, const TextureCallback& heard) {
        if (shownOn != nullptr) shownOn->SetTexture(texture);
        if (heard) heard(texture);
    };
    if (url.empty()) {
        show(widget, failTex, callback);
        return;
    }
    if (const auto cached = spriteCacheMap.find(CacheKey(url, square)); cached != spriteCacheMap.end() && cached->second) {
        show(widget, TextureOf(cached->second), callback);
        return;
    }
    if (widget != nullptr) widget->SetTexture(loadingTex);
    const engine::Handle<engine::RawImage> target(widget);
    RequestLoadImage(url, square, cache, [this, target, key, url, failTex, callback, show](const engine::Sprite& result) {
        engine::RawImage* live = target.Get();
        if (!StillWaitedFor(live != nullptr, key, url)) return;
        // The texture is tested again below, because a sprite that was found may still have a file
        // that cannot be decoded.
        engine::TexturePtr texture = result ? TextureOf(result) : nullptr;
        show(live, texture ? texture : failTex, callback);
    });
}

// A request made without a widget also arrives with widgetLives false. It recorded no entry, so
// the erase has nothing of its own to remove and the callback runs.
bool TextureManager::StillWaitedFor(bool widgetLives, std::uint64_t key, const std::string& url) {
    // A live widget's entry stays, so that the answer to a URL it asked for
    // before, arriving after the later one's, is still dropped; a gone
    // widget's entry goes with the first answer that finds it gone.
    if (!widgetLives) {
        pendingLoads.erase(key);
        return true;
    }
    const auto pending = pendingLoads.find(key);
    return pending == pendingLoads.end() || pending->second == url;
}

// A sprite with only a name is a built-in one. Its file is loaded and decoded whole on the calling
// thread, each time this is called.
engine::TexturePtr TextureManager::TextureOf(const engine::Sprite& sprite) {
    if (sprite.texture || sprite.name.empty()) return sprite.texture;
    const auto bytes = engine::Resources::LoadBytes(sprite.name);
    return bytes ? Decode(*bytes, false) : nullptr;
}

// The callback may run before this returns: for an empty, cached, built-in or unfetchable URL, and
// for a data file that cannot be loaded. Callers must have their state ready first. Otherwise it
// runs after the worker has decoded the picture, or after a download fails, and not at all if
// Clear comes first.
void TextureManager::RequestLoadImage(const std::string& url, bool square, bool cache, SpriteCallback callback) {
    if (url.empty()) {
        callback(spriteDefault);
        return;
    }
    if (const auto cached = spriteCacheMap.find(CacheKey(url, square)); cached != spriteCacheMap.end() && cached->second) {
        callback(cached->second);
        return;
    }
    if (url.starts_with(kBuiltIn)) {
        const std::filesystem::path path(url.substr(kBuiltIn.size()));
        const std::string name = (path.parent_path() / path.stem()).generic_string();
        const engine::Sprite sprite = engine::Resources::Find(name) ? engine::Sprite(name) : engine::Sprite();
        Store(url, square, cache, sprite);
        callback(sprite);
        return;
    }
    if (const auto waiting = _loadingCallbacks.find(url); waiting != _loadingCallbacks.end()) {
        waiting->second.push_back(std::move(callback));
        return;
    }
    // The entry marks the URL as under way and must exist before the work starts, since a missing
    // data file is delivered within this very call.
    _loadingCallbacks[url].push_back(std::move(callback));
    if (url.starts_with(kDataFile)) {
        // The file is read here on the calling thread; only its decoding goes to the worker.
        std::optional<Utility::Bytes> bytes = Utility::LoadResource<Utility::Bytes>(url.substr(kDataFile.size()));
        if (!bytes) {
            Deliver(url, square, cache, {});
            return;
        }
        DecodeThenDeliver(std::move(*bytes), url, square, cache, generation_);
        return;
    }
    if (!IsFetchable(url)) {
        engine::Log::Warning("TextureManager: " + url + " is no http or https URL");
        const auto waiting = std::move(_loadingCallbacks[url]);
        _loadingCallbacks.erase(url);
        // A failed download hands out an empty sprite, which makes LoadImage show the caller's
        // fail picture. Here spriteDefault is handed out and shown instead.
        for (const SpriteCallback& each : waiting) each(spriteDefault);
        return;
    }
    StartRoutine(Download(url, square, cache));
}

// The URL is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first co_await.
engine::Routine TextureManager::Download(std::string url, bool square, bool cache) {
    auto request = WebRequest::Get(url, {}, maxImageBytes);
    engine::WaitUntil until([&request] { return request->IsDone(); });
    co_await until;
    if (!request->error().empty()) {
        engine::Log::Warning("TextureManager: " + url + " cannot be downloaded: " + request->error());
        const auto waiting = std::move(_loadingCallbacks[url]);
        // Erased before the callbacks run, so one that asks for the same URL again starts a new
        // download instead of joining a finished one.
        _loadingCallbacks.erase(url);
        for (const SpriteCallback& each : waiting) each({});
        co_return;
    }
    const std::string& text = request->text();
    // The bytes are copied because the request ends with this routine while the worker is still
    // decoding. Clear stops routines, so generation_ read here is the current one.
    DecodeThenDeliver(std::vector<std::uint8_t>(text.begin(), text.end()), url, square, cache, generation_);
}

void TextureManager::DecodeThenDeliver(std::vector<std::uint8_t> bytes, std::string url, bool square, bool cache,
                                       std::uint64_t generation) {
    const engine::Handle<TextureManager> self(this);
    // The worker's part holds only its own bytes and a flag. The second part touches the manager's
    // maps and so belongs on the main thread.
    Worker().Run([bytes = std::move(bytes), square] { return Decode(bytes, square); },
                 [self, url = std::move(url), square, cache, generation](engine::TexturePtr picture) {
                     TextureManager* manager = self.Get();
                     // If Clear ran during decoding, the captured generation is, say, 0 and the
                     // manager's is 1. Without this test the old picture would refill the emptied
                     // cache, or answer a newer request for the same URL.
                     if (manager == nullptr || manager->generation_ != generation) return;
                     manager->Deliver(url, square, cache, picture ? engine::Sprite(picture) : engine::Sprite());
                 });
}

void TextureManager::Store(const std::string& url, bool square, bool cache, const engine::Sprite& sprite) {
    if (cache) spriteCacheMap[CacheKey(url, square)] = sprite;
}

void TextureManager::Deliver(const std::string& url, bool square, bool cache, const engine::Sprite& sprite) {
    // Stored before the callbacks run, so that one asking again for a cached URL finds it there.
    Store(url, square, cache, sprite);
    const auto found = _loadingCallbacks.find(url);
    if (found == _loadingCallbacks.end()) return;
    // The list is moved out and its entry erased first, because a callback may request pictures
    // and so change the map during the loop.
    const std::vector<SpriteCallback> waiting = std::move(found->second);
    _loadingCallbacks.erase(found);
    for (const SpriteCallback& each : waiting) each(sprite);
}

// Waiting callbacks are discarded without being called, and widgets keep whatever they show, even
// a loading picture.
void TextureManager::Clear() {
    StopAllRoutines();
    spriteCacheMap.clear();
    pendingLoads.clear();
    _loadingCallbacks.clear();
    // Stopping the routines does not reach decoding already handed to the worker; the new number
    // makes its result be ignored.
    ++generation_;
}

namespace TextureManagerUtility {

// Takes the widget by reference, so unlike the member function it has no form without a widget.
// The first call also creates the manager.
void LoadImage(engine::Image& widget, const std::string& url, bool square, bool cache, engine::Sprite loading,
               engine::Sprite fail, TextureManager::SpriteCallback callback) {
    TextureManager::Get().LoadImage(url, &widget, square, cache, std::move(loading), std::move(fail),
                                    std::move(callback));
}

void LoadImage(engine::RawImage& widget, const std::string& url, bool square, bool cache, engine::TexturePtr loading,
               engine::TexturePtr fail, TextureManager::TextureCallback callback) {
    TextureManager::Get().LoadImage(url, &widget, square, cache, std::move(loading), std::move(fail),
                                    std::move(callback));
}

}  // namespace TextureManagerUtility
