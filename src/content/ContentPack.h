#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The kinds of asset a content pack hands out: the data files of the game
// are text assets, read as bytes.
enum class AssetType { TextAsset };

// A downloaded content pack, loaded: a zip archive whose files are its
// assets, found by file name whatever folder they are in and whatever their
// letter case. A pack of map scenes holds ".scene" files and is asked for
// no asset. Main thread only.
class ContentPack {
public:
    // Null, logged, when the file is not a readable zip archive.
    static std::shared_ptr<ContentPack> Open(const std::filesystem::path& path);

    ~ContentPack();
    ContentPack(const ContentPack&) = delete;
    ContentPack& operator=(const ContentPack&) = delete;

    bool HoldsScenes() const { return holdsScenes_; }

    // The bytes of the asset of that file name, none when the pack has no
    // such file; a file that cannot be read whole (a damaged archive) throws
    // std::runtime_error.
    std::optional<std::vector<std::uint8_t>> Load(std::string_view name, AssetType type) const;

private:
    struct Archive;
    explicit ContentPack(std::unique_ptr<Archive> archive);

    std::unique_ptr<Archive> archive_;
    bool holdsScenes_ = false;
};
