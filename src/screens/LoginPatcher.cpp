/*
 * Supplies the patcher the login scene works with, by default one that forwards each step to
 * AssetBundleManager. Get creates that default when none is installed.
 */
#include "screens/LoginPatcher.h"

#include <string>
#include <utility>

#include "content/AssetBundleManager.h"

namespace {

// The content patcher's packs: the status document, the three packs
// downloaded when their digest changed, then loaded.
class ContentPacks final : public LoginPatcher {
public:
    void FetchStatus(Finish onFinish) override {
        AssetBundleManager::Get().FetchStatus(Answer(std::move(onFinish)));
    }
    void DownloadAll(Progress onProgress, Finish onFinish) override {
        AssetBundleManager::Get().DownloadAll(std::move(onProgress), Answer(std::move(onFinish)));
    }
    void LoadAll(Finish onFinish) override { AssetBundleManager::Get().LoadAll(Answer(std::move(onFinish))); }

private:
    static AssetBundleManager::Callback Answer(Finish onFinish) {
        // The manager's callback also carries a text, which is dropped here: a Finish learns only
        // whether the step succeeded.
        return [onFinish = std::move(onFinish)](bool success, const std::string*) { onFinish(success); };
    }
};

std::shared_ptr<LoginPatcher>& Installed() {
    static std::shared_ptr<LoginPatcher> patcher;
    return patcher;
}

}  // namespace

LoginPatcher& LoginPatcher::Get() {
    if (!Installed()) Installed() = std::make_shared<ContentPacks>();
    return *Installed();
}

// Null empties the holder, and the next Get builds a new ContentPacks. A reference from an earlier
// Get does not keep the old patcher alive.
void LoginPatcher::Set(std::shared_ptr<LoginPatcher> patcher) { Installed() = std::move(patcher); }
