#pragma once

#include <functional>
#include <memory>

// The three steps of patching the content packs as the login scene runs
// them, one after another: the status document, the downloads, the loading.
// Each step answers exactly once, on the main thread. The content patcher
// (AssetBundleManager) answers them in the game; tests put in scripted ones.
class LoginPatcher {
public:
    using Finish = std::function<void(bool success)>;
    using Progress = std::function<void(float progress)>;  // 0..1

    virtual ~LoginPatcher() = default;
    // Any answer lets the downloads start: a missing status document leaves
    // the packs of the last run in place.
    virtual void FetchStatus(Finish onFinish) = 0;
    virtual void DownloadAll(Progress onProgress, Finish onFinish) = 0;
    virtual void LoadAll(Finish onFinish) = 0;

    // What the login scene patches with; the content patcher unless set.
    static LoginPatcher& Get();
    // Null goes back to the content patcher.
    static void Set(std::shared_ptr<LoginPatcher> patcher);
};
