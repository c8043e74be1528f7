// The URL loader on outside input. The first byte picks the form: the
// decode of a downloaded file (whole or square), a "res://" URL naming a
// built-in picture, or a "data://" URL whose name runs to the first NUL
// and whose data file is what follows. Every load reports exactly once, a built-in URL at once, and a
// picture is a whole texture (a square one when asked).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "app/core/UtilityResources.h"
#include "content/TextureManager.h"
#include "engine/Engine.h"
#include "engine/Resources.h"

namespace {

engine::Image* const kNoWidget = nullptr;

// Any data file's bytes are the input's.
struct InputFiles : Utility::ResourceSource {
    std::span<const std::uint8_t> bytes;
    std::optional<Utility::Bytes> FindDataFile(std::string_view) override {
        return Utility::Bytes(bytes.begin(), bytes.end());
    }
};

void CheckPicture(const engine::TexturePtr& picture, bool square) {
    if (!picture) return;
    fuzz_support::Check(!picture->IsEmpty(), "an empty picture");
    fuzz_support::Check(!square || picture->Width() == picture->Height(), "a square picture that is not square");
    fuzz_support::Check(picture->Pixels().size() == static_cast<std::size_t>(picture->Width()) * picture->Height() *
                                                       static_cast<std::size_t>(engine::BytesPerPixel(picture->Format())),
                        "the pixels do not fill the picture");
}

// Loads the URL, stepping frames until it reports, as the game would.
void Load(engine::Engine& engine, const std::string& url, bool square) {
    int reports = 0;
    engine::Sprite result;
    TextureManager::Get().LoadImage(url, kNoWidget, square, false, {}, {}, [&](const engine::Sprite& sprite) {
        ++reports;
        result = sprite;
    });
    // Well inside libFuzzer's time-out, which reports a decode slower still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (reports == 0 && std::chrono::steady_clock::now() < deadline) engine.Step(1.0f / 60);
    fuzz_support::Check(reports == 1, "a load did not report exactly once");
    CheckPicture(result.texture, square);
}

}  // namespace

// SDL keeps a buffer per thread for its error texts, which the loader's
// worker thread leaves behind when it ends. SDL's frames cannot be
// unwound, so its leaks are told apart only by its library: they are the
// platform image fuzzer's to find, whose decoding runs on the main thread.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool silenced = (fuzz_support::SilenceLog(), true);
    (void)silenced;
    static engine::Engine engine;
    static InputFiles files;
    if (size == 0) return 0;
    const std::uint8_t form = data[0];
    const bool square = (form & 0x80) != 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    switch (form & 0x03) {
        case 0:
            CheckPicture(TextureManager::Decode(rest, square), square);
            break;
        case 1: {
            // A built-in picture is answered at once, whatever its path.
            static const bool rooted = (engine::Resources::SetRoot(fuzz_support::Scratch()), true);
            (void)rooted;
            const std::string path(fuzz_support::Text(rest.data(), rest.size()));
            int reports = 0;
            TextureManager::Get().LoadImage("res://" + path, kNoWidget, square, false, {}, {},
                                            [&reports](const engine::Sprite&) { ++reports; });
            fuzz_support::Check(reports == 1, "a built-in picture did not report at once");
            break;
        }
        default: {
            const std::string_view text = fuzz_support::Text(rest.data(), rest.size());
            const std::size_t end = text.find('\0');
            const std::string name(end == std::string_view::npos ? std::string_view("picture") : text.substr(0, end));
            files.bytes = end == std::string_view::npos ? rest : rest.subspan(end + 1);
            Utility::SetResourceSource(&files);
            Load(engine, "data://" + name, square);
            Utility::SetResourceSource(nullptr);
            break;
        }
    }
    return 0;
}
