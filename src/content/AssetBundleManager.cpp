#include "content/AssetBundleManager.h"

#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace {

engine::Handle<AssetBundleManager> singleton;

}  // namespace

AssetBundleManager& AssetBundleManager::Get() {
    if (AssetBundleManager* existing = singleton.Get()) return *existing;
    AssetBundleManager& created =
        engine::SceneObject::Create("[AssetBundleManager]").AddComponent<AssetBundleManager>();
    singleton = created;
    return created;
}

void AssetBundleManager::OnCreate() {
    Owner().KeepAcrossLoads();
}

std::optional<std::vector<std::uint8_t>> AssetBundleManager::GetAsset(std::string_view name, AssetType type) const {
    for (const auto& [packName, pack] : assetBundles) {
        if (!pack.assetBundle || pack.assetBundle->HoldsScenes()) continue;
        if (std::optional<std::vector<std::uint8_t>> asset = pack.assetBundle->Load(name, type)) return asset;
    }
    return std::nullopt;
}

AssetBundleRef& AssetBundleManager::PrepareAssetBundle(const std::string& name) {
    for (auto& [known, pack] : assetBundles) {
        if (known == name) return pack;
    }
    AssetBundleRef pack;
    pack.fileName = name + std::string(kPackSuffix);
    pack.required = true;
    pack.preload = true;
    return assetBundles.emplace_back(name, std::move(pack)).second;
}
