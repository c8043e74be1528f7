#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/AssetBundleRef.h"
#include "content/ContentPack.h"
#include "engine/Component.h"

// The downloadable content packs and their assets. Its scene object,
// "[AssetBundleManager]", is made on first use and kept across scene
// loads. Main thread only.
class AssetBundleManager : public engine::Component {
public:
    static AssetBundleManager& Get();

    // The asset of that file name and type from the first loaded pack, in
    // the order the packs are known, that holds one; packs of scenes are not
    // asked. None when no loaded pack has it; a pack's read error travels
    // to the caller.
    std::optional<std::vector<std::uint8_t>> GetAsset(std::string_view name, AssetType type) const;

    // A new pack of that name is known from now on, to be fetched and loaded
    // at start; a known name changes nothing. Returns the pack's record.
    AssetBundleRef& PrepareAssetBundle(const std::string& name);

    // The known packs by name, in the order they became known.
    std::vector<std::pair<std::string, AssetBundleRef>> assetBundles;

    // The file name suffix of every content pack, a setting.
    static constexpr std::string_view kPackSuffix = ".pack";

protected:
    void OnCreate() override;
};
