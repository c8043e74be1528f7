#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/ContentPack.h"

// One content pack the manager knows: its file, what the manifest expects
// of it, whether it is fetched and loaded at start, and the loaded pack.
struct AssetBundleRef {
    // The file name suffix of every content pack, a setting.
    static constexpr std::string_view kSuffix = ".pack";

    // Pack name, then the pack suffix.
    std::string fileName;
    // 32 lower-case hexadecimal digits, once a manifest was read.
    std::optional<std::string> md5;
    // From the manifest; 0 when it gave none.
    std::uint64_t size = 0;
    bool required = false;
    bool preload = false;
    std::shared_ptr<ContentPack> assetBundle;

    // The pack name: the file name without its suffix.
    std::string Name() const;
    // Where the downloaded file lives: the user data folder and the file name.
    std::filesystem::path path() const;

    // The digest stored after the last good download ("AssetHash_" + name),
    // "" when none. SetLocalMD5 does not save the preferences store.
    std::string GetLocalMD5() const;
    void SetLocalMD5(const std::string& digest) const;

    // Drops the loaded pack, with everything read from it; nothing when
    // none is loaded.
    void Unload() { assetBundle.reset(); }
};
