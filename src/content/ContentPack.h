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
    // such file. A file that cannot be read whole (a damaged archive), or
    // whose size passes the entry cap or what its compressed bytes can hold,
    // throws std::runtime_error; nothing is allocated for a size the archive
    // only claims.
    std::optional<std::vector<std::uint8_t>> Load(std::string_view name, AssetType type) const;

    // The most bytes one entry may hold once read, a setting (64 MiB).
    static std::uint64_t MaxEntryBytes();
    static void SetMaxEntryBytes(std::uint64_t bytes);

private:
    struct Archive;
    ContentPack(std::unique_ptr<Archive> archive, std::uint64_t fileSize);
    void CheckEntrySize(const std::string& name, std::uint64_t size, std::uint64_t compressedSize,
                        std::uint16_t method) const;

    std::unique_ptr<Archive> archive_;
    std::uint64_t fileSize_ = 0;
    bool holdsScenes_ = false;
};
