#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/UtilityResources.h"
#include "content/AssetBundleRef.h"
#include "content/ContentPack.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace engine {
class Worker;
}

// The downloadable content packs: the status document, one manifest per
// pack, downloads of the packs whose digest changed, and loading them so
// that data files are read from them first. Its scene object,
// "[AssetBundleManager]", is made on first use and kept across scene loads;
// while it lives it is the resource source of Utility::LoadResource.
//
// The patch protocol, under the URL prefix (the origin prefix in a
// development run): "status.json?t=<random>" from the origin, then per pack
// GetFolder() + name + ".json?t=<version>" ({"md5": ..., "size": ...}) and
// GetFolder() + file name + "?t=<version>".
//
// A pack is downloaded to a temporary file beside its own and verified
// there (size, then MD5, on the worker); only a verified file replaces the
// old one and its stored digest, so a failed or interrupted download leaves
// the last good pack as it was. A pack whose stored digest matches is
// verified the same way before it is skipped, and downloaded again when it
// does not match.
//
// Routines run on the main thread, one step a frame; callers run FetchStatus,
// DownloadAll and LoadAll one after another.
class AssetBundleManager : public engine::Component, public Utility::ResourceSource {
public:
    // success, and an error text that is always null.
    using Callback = std::function<void(bool success, const std::string* error)>;
    // 0..1
    using ProgressCallback = std::function<void(float progress)>;
    using Pack = std::shared_ptr<AssetBundleRef>;

    static AssetBundleManager& Get();
    ~AssetBundleManager() override;

    // Fetches the status document and takes its "version"; any failure is
    // ignored. onFinish(true, null) always.
    void FetchStatus(Callback onFinish);
    // Forgets every known pack, prepares "Commons", "Units" and "Maps" and
    // downloads those whose digest changed, one after another; the first
    // failure ends it. Saves the preferences store, then onFinish(success).
    void DownloadAll(ProgressCallback onProgress, Callback onFinish);
    // Loads every pack marked preload. A pack that fails clears every pack
    // and stored digest (so the next start downloads all again) and loading
    // goes on with the rest of the list; onFinish(all loaded).
    void LoadAll(Callback onFinish);
    // Fetches and loads one more pack on demand.
    void DownloadAndLoad(const std::string& name, Callback onFinish, ProgressCallback onProgress);
    // Unloads every known pack, sets every stored digest to "", forgets all
    // packs and saves the preferences store.
    void Clear();

    // The asset of that file name and type from the first loaded pack, in
    // the order the packs are known, that holds one; packs of scenes are not
    // asked. None when no loaded pack has it; a pack's read error travels
    // to the caller.
    std::optional<std::vector<std::uint8_t>> GetAsset(std::string_view name, AssetType type) const;
    std::optional<Utility::Bytes> FindDataFile(std::string_view fileName) override;

    // A new pack of that name is known from now on, fetched and loaded at
    // start; a known name changes nothing. Returns the pack's record, or
    // null (logged) for a name that could leave the data folder or change
    // the preference key: empty, "/", "\\", "..", NUL, absolute.
    Pack PrepareAssetBundle(const std::string& name);
    static bool IsSafePackName(std::string_view name);

    // "android_dev/" in a development run, else "android/".
    static std::string GetFolder();
    // The prefix of manifest and pack URLs.
    static std::string UpdatePrefix();

    // The known packs by name, in the order they became known.
    std::vector<std::pair<std::string, Pack>> assetBundles;
    // Cache-buster of manifest and pack URLs: the time of construction in
    // whole seconds, then the status document's "version".
    std::int64_t _version = 0;
    bool loadedAll = false;
    // The cap of a pack's body, a setting: a manifest may only lower it, and
    // one that gives more is refused.
    std::uint64_t maxPackBytes = 512ull * 1024 * 1024;

    static constexpr std::string_view kPackSuffix = AssetBundleRef::kSuffix;
    // Progress of a transfer whose size nobody gave is counted against this.
    static constexpr std::uint64_t kAssumedPackBytes = 15728640;

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // What a routine's finish callback gets: a pack routine's result.
    using Finish = std::function<void(bool success)>;
    // Routines share this with the routine that started them.
    struct Outcome {
        bool done = false;
        bool success = false;
    };

    engine::Routine FetchStatusRoutine(Callback onFinish);
    engine::Routine DownloadRoutine(ProgressCallback onProgress, Callback onFinish);
    engine::Routine LoadRoutine(std::vector<Pack> packs, Callback onFinish);
    engine::Routine DownloadAndLoadRoutine(Pack pack, Callback onFinish, ProgressCallback onProgress);
    engine::Routine DownloadAssetBundle(Pack pack, Finish finish, ProgressCallback onProgress);
    engine::Routine LoadAssetBundle(Pack pack, Finish finish);

    // Starts a pack routine and gives what it reports when it finishes.
    std::shared_ptr<Outcome> StartPackRoutine(
        const std::function<engine::Routine(Finish)>& routine);
    bool IsKnown(const Pack& pack) const;
    engine::Worker& Worker();

    std::unique_ptr<engine::Worker> worker_;
};
