#include "screens/LoginPatcher.h"

namespace {

// Until the content patcher is in: the built-in data set stands, and there is
// nothing to fetch or load.
class BuiltInContent final : public LoginPatcher {
public:
    void FetchStatus(Finish onFinish) override { onFinish(true); }
    void DownloadAll(Progress onProgress, Finish onFinish) override {
        onProgress(1.0f);
        onFinish(true);
    }
    void LoadAll(Finish onFinish) override { onFinish(true); }
};

std::shared_ptr<LoginPatcher>& Installed() {
    static std::shared_ptr<LoginPatcher> patcher;
    return patcher;
}

}  // namespace

LoginPatcher& LoginPatcher::Get() {
    if (!Installed()) Installed() = std::make_shared<BuiltInContent>();
    return *Installed();
}

void LoginPatcher::Set(std::shared_ptr<LoginPatcher> patcher) { Installed() = std::move(patcher); }
