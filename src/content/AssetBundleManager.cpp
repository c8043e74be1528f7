/*
 * Fetches, verifies and opens content packs through coroutines that share the ordered list
 * assetBundles and the number _version. The public calls start an outer routine, which runs a
 * download or load routine for one pack at a time and polls a shared Outcome until that routine
 * reports. FetchStatus goes first because its version ends up in the later URLs; DownloadAll then
 * rebuilds the list, and LoadAll opens the preload packs in it. Once opened, a pack answers
 * GetAsset, and through FindDataFile the lookups of Utility.
 */
#include "content/AssetBundleManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <random>
#include <system_error>

#include "app/core/Constants.h"
#include "app/core/UtilityDigest.h"
#include "app/core/UtilityTime.h"
#include "content/PatchDocuments.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Preferences.h"
#include "engine/SceneObject.h"
#include "engine/UserData.h"
#include "engine/Worker.h"
#include "platform/WebRequest.h"

namespace {

namespace fs = std::filesystem;

engine::Handle<AssetBundleManager> singleton;

// The order counts twice: packs are downloaded in it and GetAsset asks them in it, so an asset
// found in both Commons and Maps is taken from Commons.
constexpr std::array<const char*, 3> kStartPacks = {"Commons", "Units", "Maps"};
// The status document and a manifest are a few dozen bytes; a longer answer
// is no document of the patch protocol.
constexpr std::uint64_t kMaxDocumentBytes = 64 * 1024;

// A random fraction in 0..1 in its shortest decimal form, the status
// document's cache-buster.
std::string RandomFraction() {
    // The generator is seeded once and kept between calls. to_chars writes no terminating NUL, so
    // the string is cut at the end pointer it returns.
    static std::mt19937 generator{std::random_device{}()};
    const float value = std::uniform_real_distribution<float>(0.0f, 1.0f)(generator);
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// What the worker found of a pack file: whether it is the one the manifest
// describes, and its digest for the log.
struct Verification {
    // Stays false on the early returns, so a file that could not be checked counts as a wrong one.
    bool matches = false;
    std::string digest;
    std::string why;
};

// Size first: a file of the wrong size is not read through at all.
Verification VerifyPackFile(const fs::path& file, std::uint64_t size, const std::optional<std::string>& md5) {
    Verification result;
    std::error_code error;
    const std::uintmax_t actual = fs::file_size(file, error);
    if (error) {
        result.why = "the file cannot be read";
        return result;
    }
    // A size of 0 means the manifest gave none, and then the digest alone decides.
    if (size != 0 && actual != size) {
        result.why = "the file holds " + std::to_string(actual) + " bytes, the manifest says " + std::to_string(size);
        return result;
    }
    result.digest = Utility::MD5FromFile(file).value_or("");
    // Without an expected digest nothing matches, so a pack whose manifest was never read is
    // refused whatever its file holds.
    result.matches = md5.has_value() && result.digest == *md5;
    if (!result.matches) result.why = "the digest differs";
    return result;
}

// Control characters become question marks, so a line break in a name cannot start a new log line.
void ReportUnsafeName(std::string_view name) {
    std::string shown(name);
    std::replace_if(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    engine::Log::Error("Refused the content pack name \"" + shown + "\": it could leave the data folder");
}

// Prefers the request's own figure and counts bytes while that is still 0. Against the assumed
// 15728640 bytes, 7864320 received give 0.5; the clamp holds the result at 1 when more arrive than
// assumed.
float TransferProgress(const WebRequest& request, std::uint64_t size) {
    if (const float own = request.downloadProgress(); own > 0) return own;
    const double total = static_cast<double>(size != 0 ? size : AssetBundleManager::kAssumedPackBytes);
    return static_cast<float>(std::clamp(static_cast<double>(request.downloadedBytes()) / total, 0.0, 1.0));
}

}  // namespace

AssetBundleManager& AssetBundleManager::Get() {
    if (AssetBundleManager* existing = singleton.Get()) return *existing;
    AssetBundleManager& created =
        engine::SceneObject::Create("[AssetBundleManager]").AddComponent<AssetBundleManager>();
    singleton = created;
    return created;
}

AssetBundleManager::~AssetBundleManager() {
    // Another source may have been set since, so only this object's own registration is withdrawn.
    // OnDestroy makes the same check, and whichever runs second finds nothing left to do.
    if (Utility::GetResourceSource() == this) Utility::SetResourceSource(nullptr);
}

void AssetBundleManager::OnCreate() {
    Owner().KeepAcrossLoads();
    // Cut to whole seconds, 1234.9 becoming 1234, this stands in as the version until a status
    // document supplies one.
    _version = static_cast<std::int64_t>(std::trunc(Utility::GetTime()));
    Utility::SetResourceSource(this);
}

void AssetBundleManager::OnDestroy() {
    if (Utility::GetResourceSource() == this) Utility::SetResourceSource(nullptr);
}

engine::Worker& AssetBundleManager::Worker() {
    if (!worker_) worker_ = std::make_unique<engine::Worker>();
    return *worker_;
}

std::string AssetBundleManager::GetFolder() { return Constants::IsDevelopmentRun() ? "android_dev/" : "android/"; }

std::string AssetBundleManager::UpdatePrefix() {
    return Constants::IsDevelopmentRun() ? Constants::UPDATE_ORIGIN_URL_PREFIX() : Constants::UPDATE_URL_PREFIX();
}

// The name becomes part of a path, a URL and a preference key, hence one check for all three. The
// explicit length 3 keeps the NUL in the searched set; a view made from the bare literal would
// stop before it. Two dots are refused even inside a name such as "a..b".
bool AssetBundleManager::IsSafePackName(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos && !fs::path(name).is_absolute();
}

AssetBundleManager::Pack AssetBundleManager::PrepareAssetBundle(const std::string& name) {
    for (const auto& [known, pack] : assetBundles) {
        if (known == name) return pack;
    }
    if (!IsSafePackName(name)) {
        ReportUnsafeName(name);
        return nullptr;
    }
    auto pack = std::make_shared<AssetBundleRef>();
    pack->fileName = name + std::string(kPackSuffix);
    pack->required = true;
    pack->preload = true;
    assetBundles.emplace_back(name, pack);
    return pack;
}

// Compares records, not names: a pack prepared again under the same name after a Clear() is a new
// record, and the old one stays unknown.
bool AssetBundleManager::IsKnown(const Pack& pack) const {
    for (const auto& [name, known] : assetBundles) {
        if (known == pack) return true;
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> AssetBundleManager::GetAsset(std::string_view name, AssetType type) const {
    for (const auto& [packName, pack] : assetBundles) {
        // Records whose pack is not open yet are passed over, so lookups work while downloads are
        // still under way.
        if (!pack->assetBundle || pack->assetBundle->HoldsScenes()) continue;
        if (std::optional<std::vector<std::uint8_t>> asset = pack->assetBundle->Load(name, type)) return asset;
    }
    return std::nullopt;
}

std::optional<Utility::Bytes> AssetBundleManager::FindDataFile(std::string_view fileName) {
    return GetAsset(fileName, AssetType::TextAsset);
}

void AssetBundleManager::Clear() {
    for (const auto& [name, pack] : assetBundles) {
        // The record is emptied before the list drops it, because a routine or caller may still
        // hold it through its shared pointer and must then see a pack that is not loaded.
        pack->Unload();
        pack->SetLocalMD5("");
    }
    assetBundles.clear();
    engine::Preferences::Get().Save();
}

// Ties a pack routine to the one waiting for it. Both hold the Outcome through a shared pointer,
// so it lasts as long as either needs it. The given function is called once, before this returns,
// which is why callers may capture their locals by reference; the routine itself must take its
// arguments by value.
std::shared_ptr<AssetBundleManager::Outcome> AssetBundleManager::StartPackRoutine(
    const std::function<engine::Routine(Finish)>& routine) {
    auto outcome = std::make_shared<Outcome>();
    StartRoutine(routine([outcome](bool success) {
        outcome->success = success;
        outcome->done = true;
    }));
    return outcome;
}

void AssetBundleManager::FetchStatus(Callback onFinish) { StartRoutine(FetchStatusRoutine(std::move(onFinish))); }

void AssetBundleManager::DownloadAll(ProgressCallback onProgress, Callback onFinish) {
    StartRoutine(DownloadRoutine(std::move(onProgress), std::move(onFinish)));
}

void AssetBundleManager::LoadAll(Callback onFinish) {
    std::vector<Pack> packs;
    for (const auto& [name, pack] : assetBundles) {
        if (pack->preload) packs.push_back(pack);
    }
    StartRoutine(LoadRoutine(std::move(packs), std::move(onFinish)));
}

void AssetBundleManager::DownloadAndLoad(const std::string& name, Callback onFinish, ProgressCallback onProgress) {
    Pack pack;
    for (const auto& [known, existing] : assetBundles) {
        if (known == name) pack = existing;
    }
    if (!pack) {
        if (!IsSafePackName(name)) {
            ReportUnsafeName(name);
            if (onFinish) onFinish(false, nullptr);
            return;
        }
        // The flags required and preload stay false, so LoadAll leaves this pack out. Appended at
        // the end, it is asked for assets after the packs already known.
        pack = std::make_shared<AssetBundleRef>();
        pack->fileName = name + std::string(kPackSuffix);
        assetBundles.emplace_back(name, pack);
    }
    StartRoutine(DownloadAndLoadRoutine(std::move(pack), std::move(onFinish), std::move(onProgress)));
}

engine::Routine AssetBundleManager::FetchStatusRoutine(Callback onFinish) {
    // The status document comes from the origin in every kind of run, unlike manifests and packs,
    // which go through UpdatePrefix().
    auto request = WebRequest::Get(Constants::UPDATE_ORIGIN_URL_PREFIX() + "status.json?t=" + RandomFraction(), {},
                                   kMaxDocumentBytes);
    engine::WaitUntil until([&request] { return request->IsDone(); });
    co_await until;
    if (const std::optional<std::int64_t> version = patch::ReadStatusVersion(request->text())) _version = *version;
    request.reset();
    if (onFinish) onFinish(true, nullptr);
}

engine::Routine AssetBundleManager::DownloadRoutine(ProgressCallback onProgress, Callback onFinish) {
    co_await engine::WaitFrames{1};
    bool success = true;
    // Unlike Clear(), this keeps the stored digests, which DownloadAssetBundle compares with the
    // new manifests to skip unchanged packs.
    for (const auto& [name, pack] : assetBundles) pack->Unload();
    assetBundles.clear();
    for (const char* name : kStartPacks) PrepareAssetBundle(name);

    // The loop runs over a copy: DownloadAndLoad can append to assetBundles during a co_await,
    // which would invalidate iterators into it.
    const std::vector<std::pair<std::string, Pack>> packs = assetBundles;
    struct Count {
        int done = 0;
        int count = 0;
    };
    auto progress = std::make_shared<Count>();
    for (const auto& [name, pack] : packs) progress->count += (pack->required || pack->preload) ? 1 : 0;

    for (const auto& [name, pack] : packs) {
        if (!success) break;
        if (!pack->required && !pack->preload) continue;
        ProgressCallback packProgress;
        if (onProgress) {
            // Fits one pack's progress into its share of the whole: with one of three packs done
            // and the second at 0.5, the caller hears (1 + 0.5) / 3 = 0.5.
            packProgress = [onProgress, progress](float v) {
                onProgress((static_cast<float>(progress->done) + v) / static_cast<float>(progress->count));
            };
        }
        const Pack current = pack;
        auto outcome = StartPackRoutine([&](Finish finish) { return DownloadAssetBundle(current, finish, packProgress); });
        engine::WaitUntil until([outcome] { return outcome->done; });
        co_await until;
        if (outcome->success) {
            ++progress->done;
            if (onProgress) onProgress(static_cast<float>(progress->done) / static_cast<float>(progress->count));
        } else {
            success = false;
        }
    }
    engine::Preferences::Get().Save();
    if (onFinish) onFinish(success, nullptr);
}

// Works in stages: manifest, check of the file already there, transfer, check of the new file,
// rename. A return must be preceded by finish, since the starting routine polls for that report
// and would otherwise wait for ever.
engine::Routine AssetBundleManager::DownloadAssetBundle(Pack pack, Finish finish, ProgressCallback onProgress) {
    co_await engine::WaitFrames{1};
    const std::string prefix = UpdatePrefix() + GetFolder();
    const std::string version = std::to_string(_version);
    {
        auto manifest = WebRequest::Get(prefix + pack->Name() + ".json?t=" + version, {}, kMaxDocumentBytes);
        engine::WaitUntil until([&manifest] { return manifest->IsDone(); });
        co_await until;
        // A manifest that does not arrive or parse does not end the routine: md5 and size keep
        // what they held, which for a new record is no digest and 0.
        if (manifest->error().empty()) {
            try {
                const patch::Manifest read = patch::ReadManifest(manifest->text());
                pack->md5 = read.md5;
                pack->size = read.size;
            } catch (const std::exception& error) {
                engine::Log::Warning("The manifest of " + pack->fileName + " cannot be read: " + error.what());
            }
        }
    }

    if (pack->size > maxPackBytes) {
        // A size past the cap would lift it: the pack is refused unfetched.
        engine::Log::Warning("The manifest of " + pack->fileName + " gives " + std::to_string(pack->size) +
                             " bytes, more than the " + std::to_string(maxPackBytes) + " a pack may have");
        engine::Log::Warning("Failed to download " + pack->fileName);
        finish(false);
        co_return;
    }

    const std::string stored = pack->GetLocalMD5();
    const fs::path target = pack->path();
    // Equal digests only say what was once downloaded. The file may have been changed or deleted
    // since, so it is checked too, and a mismatch falls through to the transfer below.
    if (pack->md5 && stored == *pack->md5) {
        auto verified = std::make_shared<Verification>();
        // The job gets copies of the path, size and digest instead of the record, which the main
        // thread may change meanwhile.
        const engine::WaitFor verifying(Worker().Run(
            [target, size = pack->size, md5 = pack->md5] { return VerifyPackFile(target, size, md5); },
            [verified](Verification result) { *verified = std::move(result); }));
        co_await verifying;
        if (verified->matches) {
            engine::Log::Info("Skipping " + pack->fileName + " = " + stored);
            finish(true);
            co_return;
        }
        engine::Log::Warning("The stored " + pack->fileName + " is not the one its digest names (" + verified->why +
                             "); downloading it again");
    }

    std::error_code folderError;
    fs::create_directories(target.parent_path(), folderError);
    // Lying in the target's folder, the temporary file can replace it by a plain rename: Maps.pack
    // arrives as Maps.pack.download.
    const fs::path temporary = target.string() + ".download";
    const std::string url = prefix + pack->fileName + "?t=" + version;
    auto request = WebRequest::GetToFile(url, temporary, pack->size != 0 ? std::min(pack->size, maxPackBytes) : maxPackBytes);
    while (true) {
        // Reporting comes before the test for completion, so the final state is reported as well.
        if (onProgress) onProgress(TransferProgress(*request, pack->size));
        if (request->IsDone()) break;
        co_await engine::WaitFrames{1};
    }
    std::error_code ignored;
    if (!request->error().empty()) {
        engine::Log::Debug("url = " + url + ": " + request->error());
        engine::Log::Warning("Failed to download " + pack->fileName);
        // The request is let go before the file it was writing is removed.
        request.reset();
        fs::remove(temporary, ignored);
        finish(false);
        co_return;
    }
    request.reset();

    auto verified = std::make_shared<Verification>();
    const engine::WaitFor verifying(Worker().Run(
        [temporary, size = pack->size, md5 = pack->md5] { return VerifyPackFile(temporary, size, md5); },
        [verified](Verification result) { *verified = std::move(result); }));
    co_await verifying;
    if (!verified->matches) {
        engine::Log::Debug("local md5 = " + verified->digest);
        engine::Log::Debug("origin md5 = " + pack->md5.value_or(""));
        engine::Log::Debug("url = " + url + " (" + verified->why + ")");
        engine::Log::Warning("Failed to download " + pack->fileName);
        fs::remove(temporary, ignored);
        finish(false);
        co_return;
    }
    std::error_code renameError;
    fs::rename(temporary, target, renameError);
    if (renameError) {
        engine::Log::Debug("cannot replace " + target.string() + ": " + renameError.message());
        engine::Log::Warning("Failed to download " + pack->fileName);
        fs::remove(temporary, ignored);
        finish(false);
        co_return;
    }
    // Stored only after the rename. If the run ends between the two, the old digest disagrees with
    // the manifest and the pack is fetched again; the reverse order could leave a new digest
    // beside an old file.
    pack->SetLocalMD5(*pack->md5);
    engine::Preferences::Get().Save();
    engine::Log::Info("Downloaded " + pack->fileName);
    finish(true);
}

engine::Routine AssetBundleManager::LoadRoutine(std::vector<Pack> packs, Callback onFinish) {
    co_await engine::WaitFrames{1};
    bool success = true;
    for (const Pack& pack : packs) {
        // A Clear() earlier in this run forgot it: nothing could reach it.
        if (!IsKnown(pack)) continue;
        auto outcome = StartPackRoutine([&](Finish finish) { return LoadAssetBundle(pack, finish); });
        engine::WaitUntil until([outcome] { return outcome->done; });
        co_await until;
        if (!outcome->success) {
            // Clear() empties assetBundles but not this routine's own list, so the loop can go on;
            // the packs still ahead are no longer known and are skipped. If Units fails, the
            // opened Commons is dropped and Maps is not opened.
            Clear();
            engine::Log::Warning("Failed to load " + pack->fileName);
            success = false;
        }
    }
    if (success) loadedAll = true;
    if (onFinish) onFinish(success, nullptr);
}

engine::Routine AssetBundleManager::LoadAssetBundle(Pack pack, Finish finish) {
    co_await engine::WaitFrames{1};
    if (pack->assetBundle) {
        finish(true);
        co_return;
    }
    std::shared_ptr<ContentPack> loaded;
    // Open gives null for an archive it cannot open. Exceptions are caught here so that finish is
    // still reached and the waiting routine hears false.
    try {
        loaded = ContentPack::Open(pack->path());
    } catch (const std::exception& error) {
        engine::Log::Warning("Content pack " + pack->fileName + " cannot be taken: " + error.what());
    }
    if (loaded && !pack->assetBundle) {
        pack->assetBundle = std::move(loaded);
        engine::Log::Info("Loaded " + pack->fileName);
        finish(true);
    } else {
        finish(false);
    }
}

// A pack already open is reported as a success without any request. Otherwise loading starts only
// after a successful download, so a failed one ends the routine even when an older file is on
// disk.
engine::Routine AssetBundleManager::DownloadAndLoadRoutine(Pack pack, Callback onFinish,
                                                           ProgressCallback onProgress) {
    if (pack->assetBundle) {
        if (onFinish) onFinish(true, nullptr);
        co_return;
    }
    auto downloaded = StartPackRoutine([&](Finish finish) { return DownloadAssetBundle(pack, finish, onProgress); });
    engine::WaitUntil untilDownloaded([downloaded] { return downloaded->done; });
    co_await untilDownloaded;
    if (!downloaded->success) {
        if (onFinish) onFinish(false, nullptr);
        co_return;
    }
    auto loaded = StartPackRoutine([&](Finish finish) { return LoadAssetBundle(pack, finish); });
    engine::WaitUntil untilLoaded([loaded] { return loaded->done; });
    co_await untilLoaded;
    if (onFinish) onFinish(loaded->success, nullptr);
}
