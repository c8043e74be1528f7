/*
 * Derives a pack's name, its place on disk and its preference key from fileName alone, so changing
 * that field moves all three: "Units.pack" gives "Units" and "AssetHash_Units".
 */
#include "content/AssetBundleRef.h"

#include "engine/Preferences.h"
#include "engine/UserData.h"

std::string AssetBundleRef::Name() const {
    const std::string_view file(fileName);
    return std::string(file.ends_with(kSuffix) ? file.substr(0, file.size() - kSuffix.size()) : file);
}

std::filesystem::path AssetBundleRef::path() const { return engine::UserData::Folder() / fileName; }

std::string AssetBundleRef::GetLocalMD5() const {
    return engine::Preferences::Get().GetString("AssetHash_" + Name(), "");
}

void AssetBundleRef::SetLocalMD5(const std::string& digest) const {
    engine::Preferences::Get().SetString("AssetHash_" + Name(), digest);
}
