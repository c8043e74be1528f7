#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "content/ContentPack.h"

// One content pack the manager knows: its file, what the manifest expects
// of it, whether it is fetched and loaded at start, and the loaded pack.
struct AssetBundleRef {
    std::string fileName;
    // 32 lower-case hexadecimal digits, once a manifest was read.
    std::optional<std::string> md5;
    std::uint64_t size = 0;
    bool required = false;
    bool preload = false;
    std::shared_ptr<ContentPack> assetBundle;

    void Unload() { assetBundle.reset(); }
};
