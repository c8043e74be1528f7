#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/EventListener.h"
#include "app/core/EventPublisher.h"
#include "app/core/GameEvent.h"
#include "engine/Engine.h"
#include "platform/LinuxServices.h"
#include "platform/PlatformHost.h"
#include "platform/PlatformServices.h"
#include "platform/ScriptedServices.h"

namespace platform_test {

// The hub as the platform services see it: a publisher, a player that signs
// in and out, and records of what they asked for. Forwarded purchases wait
// here until the test answers them.
class TestHost final : public PlatformHost, public EventListener {
public:
    struct Forward {
        int itemID;
        std::string receipt;
        bool withLoading;
        PurchaseAnswer answer;
    };

    TestHost() {
        events.AddListener(*this);
        PlatformHost::Set(this);
    }
    ~TestHost() override { PlatformHost::Set(nullptr); }

    // Each sign-in is a session of its own.
    void SignIn(std::int64_t id = 42, int level = 7) {
        sessions_.emplace_back();
        player_ = SignedInPlayer{&sessions_.back(), id, level};
    }
    void SignOut() { player_.reset(); }

    EventPublisher& Events() override { return events; }
    std::optional<SignedInPlayer> Player() override { return player_; }
    void HandlePushToken(const std::string& pushToken) override { pushTokens.push_back(pushToken); }
    void ShowAlert(const std::string& text, std::function<void()> closed) override {
        alerts.push_back(text);
        alertClosed = std::move(closed);
    }
    void ShowLoading() override { ++loadingShown; }
    void HideLoading() override { ++loadingHidden; }
    void ForwardPurchase(int itemID, const std::string& receipt, bool withLoading, PurchaseAnswer answered) override {
        forwards.push_back({itemID, receipt, withLoading, std::move(answered)});
    }
    void HandleEvent(GameEvent& e) override {
        raised.push_back(e.type);
        if (e.type == GameEventType::PURCHASE_COMPLETED) {
            const std::string* receipt = e.Arg<std::string>(1);
            completedReceipts.push_back(receipt ? *receipt : std::string("<none>"));
        }
    }

    EventPublisher events;
    std::vector<std::string> pushTokens;
    std::vector<std::string> alerts;
    std::function<void()> alertClosed;
    int loadingShown = 0;
    int loadingHidden = 0;
    std::vector<Forward> forwards;
    std::vector<GameEventType> raised;
    std::vector<std::string> completedReceipts;

private:
    std::deque<int> sessions_;  // stable addresses: one a sign-in
    std::optional<SignedInPlayer> player_;
};

// Installs a scripted set for the test and goes back to the defaults after
// it; the device keeps its id in a folder of the test's own.
class ScriptedServicesScope {
public:
    explicit ScriptedServicesScope(const scripted::Script& script = {})
        : deviceFolder(std::filesystem::temp_directory_path() / ("device-" + NewUuid())) {
        PlatformServices services = scripted::MakeServices(script);
        services.device = std::make_unique<LinuxDevice>(deviceFolder);
        store = static_cast<scripted::Store*>(services.store.get());
        video = static_cast<scripted::Video*>(services.video.get());
        offerwall = static_cast<scripted::Offerwall*>(services.offerwall.get());
        push = static_cast<scripted::Push*>(services.push.get());
        review = static_cast<scripted::Review*>(services.review.get());
        googlePlay = static_cast<scripted::Social*>(services.googlePlay.get());
        facebook = static_cast<scripted::Social*>(services.facebook.get());
        apple = static_cast<scripted::Social*>(services.apple.get());
        PlatformServices::Install(std::move(services));
    }
    ~ScriptedServicesScope() {
        PlatformServices::Reset();
        std::filesystem::remove_all(deviceFolder);
    }

    const std::filesystem::path deviceFolder;
    scripted::Store* store;
    scripted::Video* video;
    scripted::Offerwall* offerwall;
    scripted::Push* push;
    scripted::Review* review;
    scripted::Social* googlePlay;
    scripted::Social* facebook;
    scripted::Social* apple;
};

// One frame: the fakes' answers come with it.
inline void Frame(engine::Engine& engine) { engine.Step(1.0f / 60); }

}  // namespace platform_test
